// identity: prints what this build of the product is.
#include "HostPlatform.h"
#include "ProductIdentity.h"

#include <QFile>

#include <cstdio>

int main(int, char **)
{
  initInstallDirectories(QFile::encodeName(executablePath()).constData(), 1);
  printReleaseBannerStdout("identity");
  printf("Product:        %s (%s)\n", productName(), productNameShort());
  printf("IDE:            %s (%s)\n", tolmName(), tolmNameShort());
  printf("Maker:          %s, %s\n", companyName(), companyWebAddress());
  printf("Version:        %s (release %s)\n", versionString(), longVersionString());
  printf("Build:          number %s, %s %s, source revision %s\n", buildNumberString(), buildDateString(),
         buildTimeString(), sourceRevisionString());
  printf("Platform:       %s (product family %d)\n", platformName(), productFamilyCode());
  printf("Host:           %s, %s\n", hostOperatingSystem().toLocal8Bit().constData(),
         hostMachineName().toLocal8Bit().constData());
  printf("Installation:   %s\n", QFile::encodeName(installDirectory()).constData());
  printf("Packages from:  %s\n", packagesDownloadAddress(false));
  return 0;
}
