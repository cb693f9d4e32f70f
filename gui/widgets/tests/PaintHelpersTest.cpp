#include "PaintHelpers.h"
#include "TestApplication.h"
#include "TolmLinearGradient.h"

#include <QBitmap>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Fonts, DefaultFontFollowsItsListOfFamilies) {
  testApplication();
  struct Case {
    QStringList families;
    const char *family;  // nullptr: the system's general font
    int size;
  } cases[] = {{{"Segoe UI", "Sans"}, "Segoe UI", 12},
               {{"Application", "Sans"}, "Application", 10},
               {{"DejaVu Sans", "Sans"}, "Sans", 9},
               {{"Sans Serif"}, "Sans Serif", 9},
               {{"DejaVu Sans"}, nullptr, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.families.join(","));
    const QFont font = defaultFontFrom(c.families, 12);
    if (c.family) {
      EXPECT_EQ(font.family(), c.family);
      EXPECT_EQ(font.pointSize(), c.size);
    } else {
      EXPECT_EQ(font, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
  }
  // On a Debian system without the named families the result is a real,
  // installed font (DejaVu from fonts-dejavu-core).
  const QFontInfo info(defaultFont(12));
  EXPECT_FALSE(info.family().isEmpty());
  EXPECT_TRUE(QFontDatabase::families().contains(info.family())) << info.family().toStdString();
}

TEST(Fonts, FixedPitchFontIsFixedPitch) {
  testApplication();
  const QFont font = findFixedPitchFont(10);
  EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
  EXPECT_EQ(font.pointSize(), 10);
  QFont chosen("DejaVu Sans Mono", 11);
  setFixedPitchFont(chosen);
  EXPECT_EQ(fixedPitchFont(), chosen);
  EXPECT_EQ(&fixedPitchFont(), &fixedPitchFont());
}

namespace {

// fontconfig's own answer for a pattern: the first family and its spacing
// ("100" for a monospaced font, empty for a proportional one).
QStringList fontconfigMatch(const QString &configuration, const QString &pattern) {
  QProcess fc;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FONTCONFIG_FILE", configuration);
  fc.setProcessEnvironment(env);
  fc.start("fc-match", {"-f", "%{family[0]}|%{spacing}", pattern});
  if (!fc.waitForFinished(60000))
    return {};
  return QString::fromUtf8(fc.readAllStandardOutput()).split('|');
}

// Qt names a family that more than one foundry's files provide with the
// foundry in brackets ("Nimbus Mono PS [urw]"); fontconfig's pattern for the
// same font names the foundry as a property of its own.
struct FamilyName {
  QString family, foundry;
};
FamilyName splitFoundry(const QString &name) {
  static const QRegularExpression qualified(QStringLiteral("^(.*\\S)\\s*\\[([^\\]]+)\\]$"));
  const QRegularExpressionMatch m = qualified.match(name);
  return m.hasMatch() ? FamilyName{m.captured(1), m.captured(2)} : FamilyName{name, QString()};
}
QString fontconfigPattern(const QString &qtFamily) {
  const FamilyName name = splitFoundry(qtFamily);
  QString family = name.family;
  // A fontconfig pattern escapes its separators.
  family.replace('\\', "\\\\").replace('-', "\\-").replace(':', "\\:").replace(',', "\\,");
  return name.foundry.isEmpty() ? family : family + ":foundry=" + name.foundry;
}

}  // namespace

// The choice made under font configurations that alias the generic
// "monospace" and every family the choice names to another family: the
// font chosen is one that fontconfig calls monospaced and whose printable
// characters all advance alike; kept as a setting and read back, and shown
// in the font dialog, it is the same font.  Under the last configuration
// the family chosen comes from two foundries' files, so Qt names it with
// its foundry (as a desktop's Type 1 and OpenType copies of one family are).
TEST(Fonts, FixedPitchFontIsFixedPitchWhenMonospaceIsAProportionalFamily) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const char *const named[] = {"monospace", "Consolas", "Courier New", "courier", "Courier"};
  const QString dejaVuMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  ASSERT_TRUE(QFile::exists(dejaVuMono));
  struct Case {
    const char *name;
    const char *alias;    // the family every named one becomes; nullptr: the system's configuration alone
    const char *spacing;  // fontconfig's spacing of the alias
    bool secondFoundry;   // a copy of the alias's file under a foundry of its own
  } cases[] = {{"system", nullptr, nullptr, false},
               {"monospace-is-sans", "DejaVu Sans", "", false},
               {"monospace-is-serif", "DejaVu Serif", "", false},
               {"two-foundries", "DejaVu Sans Mono", "100", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString configuration = dir.filePath(QString::fromLatin1(c.name) + ".conf");
    {
      QFile f(configuration);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n");
      if (c.secondFoundry) {
        const QString fonts = dir.filePath(QString::fromLatin1(c.name) + "-fonts");
        ASSERT_TRUE(QDir().mkpath(fonts));
        const QString copy = fonts + "/DejaVuSansMono.ttf";
        ASSERT_TRUE(QFile::copy(dejaVuMono, copy));
        f.write(QStringLiteral("<dir>%1</dir>\n<match target=\"scan\"><test name=\"file\"><string>%2</string></test>"
                               "<edit name=\"foundry\" mode=\"assign\"><string>second</string></edit></match>\n")
                    .arg(fonts, copy)
                    .toUtf8());
      }
      // Before the system's rules: a request that starts with the name gets
      // the alias first, while one for any other family keeps it.
      for (const char *family : named)
        if (c.alias)
          f.write(QStringLiteral("<match target=\"pattern\"><test qual=\"first\" name=\"family\"><string>%1</string>"
                                 "</test><edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>%2</string>"
                                 "</edit></match>\n")
                      .arg(family, c.alias)
                      .toUtf8());
      f.write(("<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n<cachedir>" + dir.filePath("cache") +
               "</cachedir>\n</fontconfig>\n")
                  .toUtf8());
    }
    if (c.alias) {
      // The fixture does what it says: every family the choice names is
      // the alias under it.
      for (const char *pattern : {"monospace", "Monospace", "Consolas", "Courier New", "courier", "Courier"})
        EXPECT_EQ(fontconfigMatch(configuration, pattern), (QStringList{c.alias, c.spacing})) << pattern;
    }
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FONTCONFIG_FILE", configuration);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(FIXED_PITCH_PROBE, QStringList());
    ASSERT_TRUE(probe.waitForFinished(120000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QMap<QString, QString> answer;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      answer.insert(line.section('=', 0, 0), line.section('=', 1));
    const QString family = answer.value("family");
    EXPECT_EQ(answer.value("size"), "10");
    EXPECT_EQ(answer.value("fixed"), "1") << family;
    const QStringList advances = answer.value("advances").split(' ');
    ASSERT_EQ(advances.size(), 95);
    EXPECT_GT(advances[0].toDouble(), 0);
    QString unlike;  // the characters wider or narrower than a blank
    for (int i = 1; i < advances.size(); ++i)
      if (advances[i] != advances[0])
        unlike += QChar(32 + i);
    EXPECT_EQ(unlike, "") << family;
    // fontconfig, asked for that family (and its foundry, when Qt names
    // one) under the same configuration, gives it back and calls it
    // monospaced.
    const FamilyName name = splitFoundry(family);
    EXPECT_EQ(fontconfigMatch(configuration, fontconfigPattern(family)), (QStringList{name.family, "100"})) << family;
    if (c.secondFoundry) {
      EXPECT_EQ(name.family, c.alias);
      EXPECT_FALSE(name.foundry.isEmpty()) << family;
    }
    // Kept and read back, and shown in the font dialog, it is the same font.
    EXPECT_EQ(answer.value("restored"), family);
    EXPECT_EQ(answer.value("dialog"), family + "|" + family);
    // Named without its foundry (as a setting written by hand or on another
    // machine may name it), the dialog shows a family of that name that it
    // lists and gives back the font it shows.
    EXPECT_EQ(answer.value("bare"), name.family);
    const QStringList bare = answer.value("dialog-bare").split('|');
    ASSERT_EQ(bare.size(), 2);
    EXPECT_EQ(bare[0], bare[1]);
    EXPECT_EQ(splitFoundry(bare[0]).family, name.family) << bare[0].toStdString();
  }
}

TEST(PaintHelpers, JoinPixmapsCopiesOnlyOpaquePixels) {
  testApplication();
  QImage left(16, 16, QImage::Format_ARGB32);
  left.fill(qRgba(255, 0, 0, 255));
  left.setPixel(3, 3, qRgba(10, 20, 30, 128));
  QImage right(16, 16, QImage::Format_ARGB32);
  right.fill(Qt::transparent);
  right.setPixel(0, 0, qRgba(0, 0, 255, 255));
  right.setPixel(5, 5, qRgba(0, 255, 0, 200));
  const QImage joined = joinPixmaps(QPixmap::fromImage(left), QPixmap::fromImage(right), 2, 2, 0).toImage();
  ASSERT_EQ(joined.size(), QSize(36, 16));
  EXPECT_EQ(qAlpha(joined.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(joined.pixel(1, 8)), 0);
  EXPECT_EQ(joined.pixel(2, 0), qRgba(255, 0, 0, 255));
  EXPECT_EQ(qAlpha(joined.pixel(5, 3)), 0);      // semi-transparent: left empty
  EXPECT_EQ(qAlpha(joined.pixel(18, 8)), 0);     // gap b
  EXPECT_EQ(joined.pixel(20, 0), qRgba(0, 0, 255, 255));
  EXPECT_EQ(qAlpha(joined.pixel(25, 5)), 0);
  // No left picture: the right one unchanged.
  EXPECT_EQ(joinPixmaps(QPixmap(), QPixmap::fromImage(right), 2, 2, 0).size(), QSize(16, 16));
}

TEST(PaintHelpers, AncestorsAndLightenedPixmaps) {
  testApplication();
  QDialog dialog;
  auto *edit = new QLineEdit(&dialog);
  EXPECT_TRUE(isSameOrAncestor(edit, &dialog));
  EXPECT_TRUE(isSameOrAncestor(edit, edit));
  EXPECT_FALSE(isSameOrAncestor(&dialog, edit));
  EXPECT_FALSE(isSameOrAncestor(nullptr, &dialog));

  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0x80, 0x40, 0x20, 255));
  image.setPixel(1, 0, qRgba(0x80, 0x40, 0x20, 100));
  const QImage light = lightenedPixmap(QPixmap::fromImage(image)).toImage();
  EXPECT_EQ(light.pixel(0, 0), QColor(0x80, 0x40, 0x20).lighter(150).rgb());
  EXPECT_EQ(qAlpha(light.pixel(1, 0)), 0);
}

TEST(PaintHelpers, GradientBoxFramesAndWrites) {
  testApplication();
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    drawGradientBox(p, QRect(0, 0, 40, 20), TolmLinearGradient(36), QColor(0x102030), QColor(),
                    "x");
  }
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(image.pixel(39, 19) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(image.pixel(20, 10) & 0xFFFFFF, 0xFFD34Au);  // no text without a text colour

  // Text centred in the text colour; no outline without a frame colour.
  QImage written(60, 24, QImage::Format_RGB32);
  written.fill(Qt::white);
  {
    QPainter p(&written);
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    p.setFont(font);
    drawGradientBox(p, QRect(0, 0, 60, 24), TolmLinearGradient(36), QColor(), QColor(0x0000C0), "HH");
  }
  EXPECT_EQ(written.pixel(0, 0) & 0xFFFFFF, 0xFFD34Au);
  int left = 60, right = -1;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x)
      if ((written.pixel(x, y) & 0xFFFFFF) == 0x0000C0u) {
        left = qMin(left, x);
        right = qMax(right, x);
      }
  ASSERT_GE(right, 0) << "no text drawn";
  EXPECT_LE(std::abs((left + right) / 2 - 30), 2) << left << ".." << right;
}

TEST(PaintHelpers, JoinedPixmapsAreAsHighAsTheLeftOne) {
  testApplication();
  QImage left(4, 4, QImage::Format_ARGB32);
  left.fill(qRgba(255, 0, 0, 255));
  QImage right(3, 8, QImage::Format_ARGB32);
  right.fill(qRgba(0, 0, 255, 255));
  const QImage joined = joinPixmaps(QPixmap::fromImage(left), QPixmap::fromImage(right), 1, 0, 2).toImage();
  ASSERT_EQ(joined.size(), QSize(1 + 4 + 0 + 3 + 2, 4));  // rows below the left picture are dropped
  EXPECT_EQ(joined.pixel(5, 3), qRgba(0, 0, 255, 255));
  EXPECT_EQ(joined.pixel(4, 3), qRgba(255, 0, 0, 255));
  EXPECT_EQ(qAlpha(joined.pixel(8, 0)), 0);
  EXPECT_EQ(qAlpha(joined.pixel(9, 3)), 0);
}

TEST(PaintHelpers, LightenedPixmapsKeepTheMask) {
  testApplication();
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(qRgb(0x40, 0x40, 0x40));
  QPixmap masked = QPixmap::fromImage(image);
  QBitmap mask(2, 2);
  mask.fill(Qt::color1);
  {
    QPainter p(&mask);
    p.setPen(Qt::color0);
    p.drawPoint(1, 1);
  }
  masked.setMask(mask);
  const QPixmap light = lightenedPixmap(masked);
  ASSERT_FALSE(light.mask().isNull());
  const QImage out = light.toImage();
  EXPECT_EQ(out.pixel(0, 0), QColor(0x40, 0x40, 0x40).lighter(150).rgb());
  EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);
}

TEST(ElideText, FollowsTheShorteningRules) {
  testApplication();
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(10);
  const QFontMetrics m(font);
  const int w = m.horizontalAdvance('x');
  ASSERT_GT(w, 0);
  ASSERT_EQ(m.horizontalAdvance("xxxxxxxxxx"), 10 * w) << "a fixed-pitch font is needed";
  struct Case {
    QString text;
    int width;  // in character cells
    QString expected;
  } cases[] = {
      {"Hello", 0, ""},
      {"Hello", 5, "Hello"},
      {"Hello world", 8, "Hello..."},
      {"Hello world", 10, "Hello w..."},
      {QString(1000, 'x'), 10, "xxxxxxx..."},
      {"abcdef", 2, "a."},
      {"abcdef", 4, "a..."},
      {"ab", 1, "a."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.left(20).toStdString() + " / " + std::to_string(c.width));
    const QString result = elideText(c.text, m, c.width * w);
    EXPECT_EQ(result, c.expected);
    if (result.size() > 2)
      EXPECT_LE(m.horizontalAdvance(result), c.width * w);
  }
  EXPECT_EQ(elideText("Hello", m, -3), "");
}
