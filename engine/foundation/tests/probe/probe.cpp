// Prints where this program finds itself and its installation directory.
#include "HostPlatform.h"

#include <QFile>

#include <cstdio>

int main(int, char **)
{
  const QByteArray self = QFile::encodeName(executablePath());
  initInstallDirectories(self.constData(), 1);
  printf("exe=%s\n", self.constData());
  printf("bin=%s\n", QFile::encodeName(executableDirectoryPath()).constData());
  printf("install=%s\n", QFile::encodeName(installDirectory()).constData());
  return 0;
}
