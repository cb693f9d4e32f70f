// Lines the preprocessor leaves out are greyed in the code editor: the lines
// clang's preprocessor drops from a file are those the editor shows in light
// grey, they follow lines inserted above them, and the option turns it off.

#include "ClangDLL.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TolmCodeEdit.h"

#include "GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  return testApplication();
}

class NoSaving : public EnvironmentSettings::SaveScheduler {
public:
  void start(int, std::function<void()>) override {}
};

struct TestSettings {
  QTemporaryDir root;
  QString before = EnvironmentSettings::rootUserDirectory();
  std::unique_ptr<EnvironmentSettings> settings;
  TestSettings() {
    EnvironmentSettings::setRootUserDirectory(root.path());
    settings.reset(new EnvironmentSettings(new NoSaving));
    settings->setSaveEnabled(false);
    settings->defineSettings();
  }
  ~TestSettings() {
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(before);
  }
};

// Line (0-based) -> whether clang's preprocessor keeps it, for every line of
// the file that names itself ("int lineN;").
QMap<int, bool> preprocessorLines(const QString &path) {
  QProcess clang;
  clang.start(QStringLiteral(GUILANGUAGE_CLANG), {QStringLiteral("-E"), QStringLiteral("-P"), path});
  EXPECT_TRUE(clang.waitForFinished(60000));
  const QString output = QString::fromUtf8(clang.readAllStandardOutput());
  QSet<int> kept;
  static const QRegularExpression name(QStringLiteral("\\bline(\\d+)\\b"));
  for (auto it = name.globalMatch(output); it.hasNext();) kept.insert(it.next().captured(1).toInt());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  QMap<int, bool> out;
  for (int i = 0; i < lines.size(); ++i) {
    const auto m = name.match(lines[i]);
    if (m.hasMatch()) out.insert(i, kept.contains(m.captured(1).toInt()));
  }
  return out;
}

// The darkest pixel of the text area in the row of the line.
int darkestInRow(TolmCodeEdit &edit, int line) {
  const QImage image = edit.grab().toImage();
  const int top = (line - edit.topLine()) * edit.lineHeight();
  int darkest = 255;
  for (int y = qMax(0, top); y < qMin(image.height(), top + edit.lineHeight()); ++y)
    for (int x = edit.gutterWidth() + 1; x < image.width() - 20; ++x) {
      const QColor c = image.pixelColor(x, y);
      darkest = qMin(darkest, qMin(c.red(), qMin(c.green(), c.blue())));
    }
  return darkest;
}

} // namespace

TEST(SkippedCode, TheLinesThePreprocessorDropsAreGreyed) {
  application();
  TestSettings s;
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  const QString file = QStringLiteral(GUILANGUAGE_FIXTURES "/skipped.c");
  const QMap<int, bool> expected = preprocessorLines(file);
  ASSERT_GE(expected.size(), 10);
  ASSERT_GE(std::count(expected.begin(), expected.end(), false), 4);
  ASSERT_GE(std::count(expected.begin(), expected.end(), true), 4);
  {
    TolmCodeEdit edit;
    edit.resize(500, edit.lineHeight() * 40);
    ASSERT_TRUE(edit.loadFile(Path(file)));
    edit.show();
    // The ranges are asked for from the event loop once the file is loaded.
    QElapsedTimer waited;
    waited.start();
    while (edit.skippedRanges().isEmpty() && waited.elapsed() < 30000) QApplication::processEvents();
    ASSERT_FALSE(edit.skippedRanges().isEmpty()) << "no skipped ranges after 30 s";

    // State and pixels: a kept line has dark text, a dropped one only the
    // light grey of skipped code.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      SCOPED_TRACE("line " + std::to_string(it.key() + 1));
      EXPECT_EQ(edit.isLineSkipped(it.key()), !it.value());
      const int darkest = darkestInRow(edit, it.key());
      if (it.value())
        EXPECT_LT(darkest, 110);
      else
        EXPECT_GE(darkest, 150);
    }
    QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/clang-notes"));
    edit.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/clang-notes/skipped-code.png"));

    // Edits above, inside and below skipped code: the greying follows the
    // text as the preprocessor would read the edited text.
    const struct {
      const char *what;
      CodeBufferPosition at;
      const char *inserted;  // null: the line at "at" is removed
    } edits[] = {
        {"two lines above everything", {0, 0}, "// one\n// two\n"},
        {"a line inside #if 0", {7, 0}, "int line99;\n"},
        {"a line of #if 0 removed", {8, 0}, nullptr},
        {"a line at the end of an #else block", {14, 0}, "int line98;\n"},
        {"the first lines removed", {0, 0}, nullptr},
    };
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    for (const auto &e : edits) {
      SCOPED_TRACE(e.what);
      if (e.inserted)
        edit.document()->insertText(e.at, QString::fromLatin1(e.inserted));
      else
        edit.document()->deleteText(e.at, CodeBufferPosition(e.at.line + 1, 0));
      QApplication::processEvents();
      const QString copy = temp.filePath(QStringLiteral("edited.c"));
      QFile f(copy);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(edit.text().toUtf8());
      f.close();
      const QMap<int, bool> now = preprocessorLines(copy);
      ASSERT_GE(now.size(), 10);
      for (auto it = now.begin(); it != now.end(); ++it)
        EXPECT_EQ(edit.isLineSkipped(it.key()), !it.value()) << "line " << it.key() + 1;
    }
    // The file's own text two lines lower, its ranges asked for afresh.
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    edit.document()->replaceAllText(QStringLiteral("// one\n// two\n") + QString::fromUtf8(original.readAll()));
    edit.getSkippedRanges();
    for (auto it = expected.begin(); it != expected.end(); ++it)
      EXPECT_EQ(edit.isLineSkipped(it.key() + 2), !it.value()) << "line " << it.key() + 3;

    // Switching the option off shows every line in its own colours; on
    // again asks the index for the ranges of the edited text.
    EnvironmentPropertyValue *grey = s.settings->option(QStringLiteral("Text Editor/Grey Out Skipped Code"));
    ASSERT_TRUE(grey);
    s.settings->setValue(grey, QStringLiteral("No"));
    QApplication::processEvents();
    EXPECT_TRUE(edit.skippedRanges().isEmpty());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      SCOPED_TRACE("option off, line " + std::to_string(it.key() + 3));
      EXPECT_FALSE(edit.isLineSkipped(it.key() + 2));
      EXPECT_LT(darkestInRow(edit, it.key() + 2), 110);
    }
    s.settings->setValue(grey, QStringLiteral("Yes"));
    QApplication::processEvents();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      SCOPED_TRACE("option on, line " + std::to_string(it.key() + 3));
      EXPECT_EQ(edit.isLineSkipped(it.key() + 2), !it.value());
    }
  }
  clangBridge = nullptr;
}
