// Prints the font findFixedPitchFont chooses at 10 points under the font
// configuration of its environment (FONTCONFIG_FILE): the family Qt draws
// it in, its point size, whether its font engine calls it fixed pitch, and
// the advance in pixels of every printable ASCII character.
#include "PaintHelpers.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QFont font = findFixedPitchFont(10);
  const QFontInfo info(font);
  std::printf("family=%s\nsize=%d\nfixed=%d\nadvances=", info.family().toUtf8().constData(), font.pointSize(),
              info.fixedPitch() ? 1 : 0);
  const QFontMetricsF metrics(font);
  for (char c = 32; c < 127; ++c)
    std::printf("%s%g", c > 32 ? " " : "", metrics.horizontalAdvance(QLatin1Char(c)));
  std::printf("\n");
  return 0;
}
