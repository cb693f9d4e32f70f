#include "TolmCodeEdit.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "guilanguage_tests";
  static char *argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

SourceFormatter::Option option(SourceFormatter::OptionType type, const QString &value) {
  SourceFormatter::Option o;
  o.type = type;
  o.value = value;
  return o;
}

class CodeEditFormat : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("led.c");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(source);
    f.close();
    ASSERT_TRUE(edit.loadFile(Path(path)));
    const QString p = SourceFormatter::keyPrefix();
    TolmCodeEdit::formattingOptions()[p + "IndentWidth"] = option(SourceFormatter::Integer, "4");
    TolmCodeEdit::formattingOptions()[p + "SpaceBeforeParens"] = option(SourceFormatter::Enumeration, "Always");
    TolmCodeEdit::formatterProgram() = QStandardPaths::findExecutable("clang-format-14");
    ASSERT_FALSE(TolmCodeEdit::formatterProgram().isEmpty());
  }
  void TearDown() override {
    TolmCodeEdit::formattingOptions().clear();
    TolmCodeEdit::formatterProgram().clear();
    TolmCodeEdit::services() = TolmCodeEdit::Services();
  }
  QString reference(const QStringList &extra) {
    QProcess p;
    p.start(TolmCodeEdit::formatterProgram(),
            QStringList{"-style={IndentWidth: 4, SpaceBeforeParens: Always}", path} + extra);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QApplication *app = application();
  QTemporaryDir dir;
  QString path;
  TolmCodeEdit edit;
  const QByteArray source = "void led_on(int n){if(n){gpio_set(n);}}\n"
                            "void led_off(int n){if(n){gpio_clear(n);}}\n"
                            "void led_toggle(int n){\n"
                            "if(n){gpio_toggle(n);}}\n";
};

TEST_F(CodeEditFormat, FormatsTheSelectedLinesAsClangFormatDoes) {
  // From inside line 1 to inside line 2 (0-based): lines 2 and 3 (1-based).
  edit.document()->setSelection(CodeBufferPosition(1, 4), CodeBufferPosition(2, 3));
  ASSERT_TRUE(edit.sourceFormat());
  const QString expected = reference({"-lines=2:3"});
  EXPECT_EQ(edit.text().toStdString(), expected.toStdString());
  EXPECT_TRUE(edit.text().startsWith("void led_on(int n){if(n){gpio_set(n);}}\n"));
  EXPECT_TRUE(edit.text().contains("void led_off (int n) {\n    if (n) {"));
  // One undo step gives the saved text back.
  edit.undo();
  EXPECT_EQ(edit.text().toUtf8(), source);
  // The whole document without a selection.
  edit.document()->clearSelection();
  ASSERT_TRUE(edit.sourceFormat());
  EXPECT_EQ(edit.text().toStdString(), reference({}).toStdString());
}

TEST_F(CodeEditFormat, AFailingFormatterLeavesTheText) {
  QSignalSpy messages(&edit, &CodeEdit::message);
  TolmCodeEdit::formattingOptions()[SourceFormatter::keyPrefix() + "UseTab"] =
      option(SourceFormatter::Enumeration, "Sometimes");
  EXPECT_FALSE(edit.sourceFormat());
  EXPECT_EQ(edit.text().toUtf8(), source);
  EXPECT_FALSE(edit.document()->canUndo());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0][0].toString().contains("unknown enumerated scalar")) << messages[0][0].toString().toStdString();
  TolmCodeEdit::formattingOptions().remove(SourceFormatter::keyPrefix() + "UseTab");
  TolmCodeEdit::formatterProgram() = dir.filePath("missing-clang-format");
  EXPECT_FALSE(edit.sourceFormat());
  EXPECT_EQ(edit.text().toUtf8(), source);
  EXPECT_FALSE(edit.document()->canUndo());
}

TEST_F(CodeEditFormat, QueriesEncodeTheSelection) {
  QStringList shown;
  TolmCodeEdit::services().showURL = [&](const QString &url) { shown << url; };
  const QString tmpl = "https://search.example.com/find?q=%1&site=docs";
  struct Case {
    const char *text;
  } cases[] = {{"gpio_set"}, {"a&site=evil#x"}, {"x y/../%1?z=1"}, {"caf\xc3\xa9 \"q\" 'r' ;rm -rf ~"}};
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    edit.setText(text + "\n");
    edit.document()->setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(0, int(text.size())));
    shown.clear();
    edit.executeQuery(tmpl);
    ASSERT_EQ(shown.size(), 1);
    const QUrl url(shown[0], QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << shown[0].toStdString();
    EXPECT_EQ(url.host(), "search.example.com");
    EXPECT_EQ(url.path(), "/find");
    EXPECT_TRUE(url.fragment().isEmpty());
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItems(QUrl::FullyDecoded).size(), 2) << shown[0].toStdString();
    EXPECT_EQ(q.queryItemValue("q", QUrl::FullyDecoded), text);
    EXPECT_EQ(q.queryItemValue("site"), "docs");
  }
  // Without a selection the word at the caret is taken; no word, no query.
  edit.setText("  led_toggle(n);\n");
  edit.document()->setCaret(0, 5);
  shown.clear();
  edit.executeQuery(tmpl);
  EXPECT_EQ(shown, QStringList{"https://search.example.com/find?q=led_toggle&site=docs"});
  edit.document()->clearSelection();
  edit.document()->setCaret(0, 0);
  shown.clear();
  edit.executeQuery(tmpl);
  EXPECT_TRUE(shown.isEmpty());
}

} // namespace
