// The same program linked with Qt Core (and so with everything Qt Core
// loads): what loading Qt adds to a start-up.
#include <QString>

#include <cstdio>

int main(int argc, char **)
{
  if (argc > 99)
    std::puts(qPrintable(QString::number(argc)));
  return 0;
}
