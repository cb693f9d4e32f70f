// The editors' per-language settings: a file's language comes from the end
// of its name ("C and C++", "Assembly Language", "Java", else "Default"),
// and its editor indents and expands tabs by that language's settings in
// the environment, at once when a setting changes.
#include "EnvironmentPropertyValue.h"
#include "IdeTestSupport.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QAction>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QImage>
#include <QSet>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

class EditorLanguageSettings : public SampleSolutionTest
{
protected:
  TolmCodeEdit *open(const QString &name)
  {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x\n");
    f.close();
    auto *edit = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(path)));
    EXPECT_NE(edit, nullptr) << name.toStdString();
    return edit;
  }
  void set(const QString &key, const QString &value)
  {
    EnvironmentPropertyValue *v = settings_->option(key);
    ASSERT_NE(v, nullptr) << key.toStdString();
    v->setValue(value);
  }
  // Tab typed at the start of the first line, then the line and the
  // status text, then undone.
  QString tabbed(TolmCodeEdit *edit, QString *status = nullptr)
  {
    window_->activateWindow();
    window_->focusEdit(edit);
    EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Tab);
    const QString line = edit->lines().value(0);
    if (status)
      *status = edit->statusText();
    edit->undo();
    return line;
  }
  QTemporaryDir dir_;
};

} // namespace

TEST_F(EditorLanguageSettings, EachLanguageIndentsByItsOwnSettings)
{
  window_->show();
  struct Case {
    const char *file;
    const char *language;
  };
  const QList<Case> files = {{"main.c", "C and C++"},          {"list.cpp", "C and C++"},
                             {"start.S", "Assembly Language"}, {"vectors.s", "Assembly Language"},
                             {"defs.inc", "Assembly Language"}, {"Main.java", "Java"},
                             {"notes.txt", "Default"},          {"upper.C", "Default"}};
  QList<TolmCodeEdit *> editors;
  for (const Case &c : files) {
    TolmCodeEdit *edit = open(c.file);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->language(), c.language) << c.file;
    EXPECT_EQ(edit->isAssembly(), QString(c.language) == "Assembly Language") << c.file;
    editors << edit;
  }
  // Every language's defaults: Indent Size 2, no tabs, Tab Size 8.
  for (int i = 0; i < editors.size(); ++i) {
    EXPECT_EQ(tabbed(editors[i]), "  x") << files[i].file;
    EXPECT_EQ(editors[i]->tabSize(), 8) << files[i].file;
  }

  // C and C++ by 3 columns; assembly with tabs 4 columns apart and an
  // indent of one tab.  Only the editors of those languages follow.
  set("Text Editor/Indent/C and C++/Size", "3");
  set("Text Editor/Indent/Assembly Language/Tab Size", "4");
  set("Text Editor/Indent/Assembly Language/Size", "4");
  set("Text Editor/Indent/Assembly Language/Use Tabs", "Yes");
  QApplication::processEvents();
  const QMap<QString, QString> after = {{"C and C++", "   x"}, {"Assembly Language", "\tx"},
                                        {"Java", "  x"},       {"Default", "  x"}};
  for (int i = 0; i < editors.size(); ++i) {
    QString status;
    EXPECT_EQ(tabbed(editors[i], &status), after.value(files[i].language)) << files[i].file;
    // The caret after a tab stands in the column after the tab stop.
    if (QString(files[i].language) == "Assembly Language") {
      EXPECT_EQ(editors[i]->tabSize(), 4) << files[i].file;
      EXPECT_EQ(status, "Ln 1 Col 5") << files[i].file;
    }
  }

  // An editor opened later takes the settings too.
  TolmCodeEdit *later = open("later.h");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(tabbed(later), "   x");

  // A text saved under an assembly file's name becomes an assembly file.
  TolmCodeEdit *renamed = open("renamed.txt");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(tabbed(renamed), "  x");
  ASSERT_TRUE(renamed->saveAs(Path(dir_.filePath("renamed.S"))));
  EXPECT_EQ(renamed->language(), "Assembly Language");
  EXPECT_TRUE(renamed->isAssembly());
  EXPECT_EQ(tabbed(renamed), "\tx");
}

// The settings are environment options of the "Languages" page, one group
// per language, with the defaults and ranges the editor relies on.
TEST_F(EditorLanguageSettings, TheLanguageSettingsAreEnvironmentOptions)
{
  ASSERT_NE(open("main.c"), nullptr);
  for (const char *language : {"Default", "Java", "C and C++", "Assembly Language"}) {
    SCOPED_TRACE(language);
    const QString base = QStringLiteral("Text Editor/Indent/") + language;
    const struct {
      const char *suffix;
      const char *value;
    } defaults[] = {{"/Tab Size", "8"},       {"/Size", "2"},        {"/Use Tabs", "No"},
                    {"/Indent Mode", "Indent"}, {"/Open Brace", "No"}, {"/Close Brace", "No"},
                    {"/Context Lines", "100"}};
    for (const auto &d : defaults) {
      EnvironmentPropertyValue *v = settings_->option(base + d.suffix);
      ASSERT_NE(v, nullptr) << d.suffix;
      EXPECT_EQ(settings_->value(v), d.value) << d.suffix;
      ASSERT_NE(v->propertyClass(), nullptr);
    }
    EXPECT_NE(settings_->option(base + "/Keywords"), nullptr);
    EXPECT_NE(settings_->option(base + "/Column Guides"), nullptr);
  }
}

namespace {
// xmllint's verdict on a file: 0 when well formed, else the line of its
// first error.
int xmllintErrorLine(const QString &path)
{
  QProcess p;
  p.start(QStandardPaths::findExecutable("xmllint"), {"--noout", path});
  p.waitForFinished(60000);
  if (p.exitCode() == 0)
    return 0;
  const QString out = QString::fromUtf8(p.readAllStandardError());
  const QRegularExpressionMatch m = QRegularExpression(":(\\d+): parser error").match(out);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

// Tools > Check Syntax on an XML document: a well-formed one (as xmllint
// finds it) gives "No syntax errors detected"; a broken one the error in
// the status bar and the caret on the line xmllint names.  A plain text
// has no checker and the command is off.
TEST_F(EditorLanguageSettings, CheckSyntaxReportsAnXMLDocumentsFirstError)
{
  if (QStandardPaths::findExecutable("xmllint").isEmpty())
    GTEST_SKIP() << "xmllint not found";
  window_->show();
  auto *status = qobject_cast<TolmStatusBar *>(window_->statusBar());
  ASSERT_NE(status, nullptr);
  QAction *check = command("ToolCheckSyntax");
  ASSERT_NE(check, nullptr);
  auto focus = [this](TolmCodeEdit *edit) {
    window_->activateWindow();
    window_->focusEdit(edit);
    EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
    window_->updateGUI();
  };
  struct Case {
    const char *name;
    const char *text;
  };
  const QList<Case> cases = {
      {"good.xml", "<?xml version=\"1.0\"?>\n<a>\n  <b x=\"1\"/>\n</a>\n"},
      {"unclosed.xml", "<?xml version=\"1.0\"?>\n<a>\n  <b>\n    <c/>\n</a>\n"},
      {"attribute.xml", "<a>\n<b x=1/>\n</a>\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir_.filePath(c.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.text);
    f.close();
    const int reference = xmllintErrorLine(path);
    ASSERT_GE(reference, 0);
    auto *edit = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(path)));
    ASSERT_NE(edit, nullptr);
    focus(edit);
    ASSERT_TRUE(check->isEnabled());
    check->trigger();
    if (reference == 0) {
      EXPECT_EQ(status->messageText(), "No syntax errors detected");
    } else {
      EXPECT_TRUE(status->messageText().startsWith("Syntax error: ")) << status->messageText().toStdString();
      EXPECT_GT(status->messageText().size(), QString("Syntax error: ").size());
      EXPECT_EQ(edit->document()->caret().line, reference - 1);
    }
  }
  TolmCodeEdit *text = open("plain.txt");
  ASSERT_NE(text, nullptr);
  focus(text);
  EXPECT_FALSE(check->isEnabled());
}

// "Column Guide Columns": a text of column numbers split at ",", ";" or
// ":" (empty pieces dropped); each is a vertical line in the Midlight
// colour at its column, over rows with and without text.
TEST_F(EditorLanguageSettings, ColumnGuidesAreDrawnAtTheirColumns)
{
  window_->show();
  TolmCodeEdit *c = open("guides.c");
  TolmCodeEdit *txt = open("guides.txt");
  ASSERT_TRUE(c && txt);
  set("Text Editor/Indent/C and C++/Column Guides", "80;120,,132");
  QApplication::processEvents();
  EXPECT_EQ(c->guideColumns(), (QList<int>{80, 120, 132}));
  EXPECT_TRUE(txt->guideColumns().isEmpty());

  set("Text Editor/Indent/C and C++/Column Guides", "4:12");
  window_->focusEdit(c);
  QApplication::processEvents();
  ASSERT_EQ(c->guideColumns(), (QList<int>{4, 12}));
  const QImage shot = c->grab().toImage();
  const QColor guide = c->palette().color(QPalette::Midlight);
  const QColor background = c->palette().color(QPalette::Base);
  ASSERT_NE(guide.rgb(), background.rgb());
  const int cw = c->characterWidth();
  const int y = shot.height() / 2;  // below the one line of text
  for (int column : {4, 12}) {
    const int x = c->gutterWidth() + cw * (column - c->leftColumn());
    EXPECT_EQ(QColor(shot.pixel(x, y)).rgb(), guide.rgb()) << column;
    EXPECT_EQ(QColor(shot.pixel(x + cw / 2, y)).rgb(), background.rgb()) << column;
    // Through the caret line's band too.
    EXPECT_EQ(QColor(shot.pixel(x, 2)).rgb(), guide.rgb()) << column;
  }
  shot.save(screensDirectory() + "/editor-column-guides.png");
}

namespace {
// Pixels of the editor's picture of the colour's hue, strongly coloured
// (glyph edges blend with the background, so few have the exact colour).
int pixelsOf(QWidget *widget, QRgb colour)
{
  const QImage image = widget->grab().toImage();
  const int hue = QColor(colour).hsvHue();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int d = qAbs(c.hsvHue() - hue);
      n += c.hsvSaturation() > 80 && qMin(d, 360 - d) < 20;
    }
  return n;
}
} // namespace

// A language's "User-Defined Keywords" colour as keywords in its open
// editors as soon as the setting changes: every character of such a word
// takes the keyword colour (as the language's own "int" does), any other
// name stays plain, and the editors of other languages are not touched.
// Emptied, the setting gives the plain colouring back.
TEST_F(EditorLanguageSettings, UserDefinedKeywordsColourAsKeywords)
{
  window_->show();
  struct Case {
    const char *file;
    const char *language;
    const char *text;
  };
  const QList<Case> files = {{"board.c", "C and C++", "int widget, gadget;"},
                             {"board.hpp", "Default", "int widget, gadget;"},
                             {"Board.java", "Java", "int widget, gadget;"},
                             {"start.S", "Assembly Language", "  ldr widget, gadget"}};
  QList<TolmCodeEdit *> editors;
  for (const Case &c : files) {
    const QString path = dir_.filePath(c.file);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(c.text) + "\n");
    f.close();
    auto *edit = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(path)));
    ASSERT_NE(edit, nullptr) << c.file;
    ASSERT_NE(edit->parser(), nullptr) << c.file;
    EXPECT_EQ(edit->language(), c.language) << c.file;
    editors << edit;
  }
  const QRgb keyword = TolmCodeEdit::styleColour(3).rgba();
  const QRgb plain = TolmCodeEdit::styleColour(0).rgba();
  ASSERT_NE(keyword, plain);
  // The pictures tell the keyword colour by its hue.
  ASSERT_GT(QColor(keyword).hsvSaturation(), 100);
  // Whether each character of the word in the editor's first line has the
  // colour.
  auto coloured = [](TolmCodeEdit *edit, const QString &word, QRgb colour) {
    const QString line = edit->lines().value(0);
    const int at = int(line.indexOf(word));
    EXPECT_GE(at, 0) << word.toStdString();
    const QVector<QRgb> colours = edit->lineColours(0, line);
    if (at < 0 || colours.size() < at + word.size())
      return false;
    for (int i = at; i < at + word.size(); ++i)
      if (colours[i] != colour)
        return false;
    return true;
  };
  auto expectColours = [&](const QSet<QString> &withWidget) {
    for (int i = 0; i < editors.size(); ++i) {
      SCOPED_TRACE(files[i].file);
      const bool on = withWidget.contains(files[i].language);
      EXPECT_TRUE(coloured(editors[i], "widget", on ? keyword : plain));
      EXPECT_TRUE(coloured(editors[i], "gadget", plain));
      if (QString(files[i].language) != "Assembly Language")
        EXPECT_TRUE(coloured(editors[i], "int", keyword));
    }
  };
  expectColours({});
  TolmCodeEdit *c = editors.first();
  window_->focusEdit(c);
  // The caret blinks: at the end of the line it covers no character, so
  // every picture below has the same text showing.
  c->document()->setCaret(0, int(c->lines().value(0).size()));
  QApplication::processEvents();
  const int keywordPixelsBefore = pixelsOf(c, keyword);

  auto setWords = [this](const char *language, const QStringList &words) {
    EnvironmentPropertyValue *v = settings_->option(QStringLiteral("Text Editor/Indent/") + language + "/Keywords");
    ASSERT_NE(v, nullptr) << language;
    v->setStringList(words);
    QApplication::processEvents();
  };
  setWords("C and C++", {"widget", "unused"});
  expectColours({"C and C++"});
  c->grab().save(screensDirectory() + "/user-keywords.png");
  EXPECT_GT(pixelsOf(c, keyword), keywordPixelsBefore);

  setWords("Java", {"widget"});
  setWords("Assembly Language", {"widget"});
  setWords("Default", {"widget"});
  expectColours({"C and C++", "Java", "Assembly Language", "Default"});

  // Case matters in C: "Widget" is another word.
  setWords("C and C++", {"Widget"});
  expectColours({"Java", "Assembly Language", "Default"});

  for (const char *language : {"C and C++", "Java", "Assembly Language", "Default"})
    setWords(language, {});
  expectColours({});
  EXPECT_EQ(pixelsOf(c, keyword), keywordPixelsBefore);

  // An editor opened later takes the words too.
  setWords("C and C++", {"gadget"});
  const QString later = dir_.filePath("later.h");
  QFile f(later);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("int widget, gadget;\n");
  f.close();
  auto *edit = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(later)));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(coloured(edit, "gadget", keyword));
  EXPECT_TRUE(coloured(edit, "widget", plain));
}
