// Prints the font findFixedPitchFont chooses at 10 points under the font
// configuration of its environment (FONTCONFIG_FILE): the family Qt draws
// it in, its point size, whether its font engine calls it fixed pitch, and
// the advance in pixels of every printable ASCII character.  Then what the
// IDE makes of that family when it keeps it: the family drawn after the
// font is written as a setting and read back, and the family the font
// dialog shows for it, named as chosen and named without its foundry.
#include "FontDialog.h"
#include "PaintHelpers.h"
#include "TolmLineEdit.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QFont font = findFixedPitchFont(10);
  const QFontInfo info(font);
  std::printf("family=%s\nsize=%d\nfixed=%d\nadvances=", info.family().toUtf8().constData(), font.pointSize(),
              info.fixedPitch() ? 1 : 0);
  const QFontMetricsF metrics(font);
  for (char c = 32; c < 127; ++c)
    std::printf("%s%g", c > 32 ? " " : "", metrics.horizontalAdvance(QLatin1Char(c)));
  std::printf("\n");
  QFont restored;
  restored.fromString(font.toString());
  std::printf("restored=%s\n", QFontInfo(restored).family().toUtf8().constData());
  auto shown = [](const QString &family) {
    FontDialog dialog(true);
    dialog.setFont(QFont(family, 10));
    return dialog.familyEdit()->text() + QLatin1Char('|') + QFontInfo(dialog.font()).family();
  };
  std::printf("dialog=%s\n", shown(font.family()).toUtf8().constData());
  QString bare = font.family();
  bare.remove(QRegularExpression(QStringLiteral("\\s*\\[[^\\]]*\\]$")));
  std::printf("bare=%s\ndialog-bare=%s\n", bare.toUtf8().constData(), shown(bare).toUtf8().constData());
  return 0;
}
