/*
 * Tests the IDE's source editor widget: parser choice, per-column colours and decorations, mouse
 * chords and the Edit interface. Expected columns are worked out by hand from short texts, while
 * the picture tests save screenshots and compare no pixels. Several tests change state that
 * outlives one editor, namely the color scheme, the spell checker, the settings directory and the
 * chord settings. They keep the old scheme, checker or directory and put it back after an inner
 * block has destroyed the editors that used it.
 */
#include "TolmCodeEdit.h"

#include "CodeEditAssemblyParser.h"
#include "CodeEditCParser.h"
#include "CodeEditForthParser.h"
#include "CodeEditCommentServices.h"
#include "CodeEditXMLParser.h"
#include "EditorColorScheme.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "MySpellChecker.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reuses the application another test may have created, since Qt allows one per process.
// QApplication keeps references to argc and argv, so both are static, and the object itself is
// never deleted.
QApplication *app() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "guilanguage_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *a = new QApplication(argc, argv);
  return a;
}

// The ASSERT inside the loop returns from this helper only: a failed save marks the test as
// failed, but the calling test goes on.
void shoot(QWidget &w, const QString &name) {
  for (const QString &dir : {QStringLiteral(MORVALEN_BUILD_DIR "/screens"), QStringLiteral(MORVALEN_BUILD_DIR "/screens/syntax")}) {
    QDir().mkpath(dir);
    ASSERT_TRUE(w.grab().save(dir + "/" + name + ".png"));
  }
}

// Members are initialised in declaration order, so application must stay ahead of edit: a QWidget
// cannot be constructed before the QApplication exists.
struct Editor {
  QApplication *application = app();
  TolmCodeEdit edit;
  explicit Editor(const QString &path) {
    edit.resize(900, 560);
    EXPECT_TRUE(edit.loadFile(Path(path))) << path.toStdString();
    edit.show();
    // Handles the events queued by show() before a caller reads lines or takes a picture.
    QApplication::processEvents();
  }
};

// The choice rests on the name alone, as none of these files is opened. A name without an
// extension leaves the editor with a null parser.
TEST(TolmCodeEdit, ChoosesTheParserByExtension) {
  app();
  TolmCodeEdit e;
  e.chooseParser("/x/board.c");
  EXPECT_TRUE(dynamic_cast<CodeEditCParser *>(e.parser()));
  EXPECT_TRUE(e.completionEnabled());
  e.chooseParser("start.S");
  EXPECT_TRUE(dynamic_cast<CodeEditAssemblyParser *>(e.parser()));
  EXPECT_FALSE(e.completionEnabled());
  e.chooseParser("readme");
  EXPECT_EQ(e.parser(), nullptr);
}

TEST(TolmCodeEdit, LineColoursFollowTheParser) {
  app();
  TolmCodeEdit e;
  e.chooseParser("a.c");
  // The first line has 14 characters: "int" at 0 to 2, "x" at 4, ";" at 5 and the comment from 7
  // to 13, so index 8 is the "*" that opens it.
  e.setText("int x; /* c */\n\tfoo(\"s\");");
  QVector<QRgb> c = e.lineColours(0, e.lines().at(0));
  ASSERT_EQ(c.size(), 14);
  EXPECT_EQ(QColor::fromRgba(c[0]), TolmCodeEdit::styleColour(3));  // keyword
  EXPECT_EQ(QColor::fromRgba(c[4]), TolmCodeEdit::styleColour(0));  // name
  EXPECT_EQ(QColor::fromRgba(c[5]), TolmCodeEdit::styleColour(7));  // ";"
  EXPECT_EQ(QColor::fromRgba(c[8]), TolmCodeEdit::styleColour(2));  // comment
  // The standard scheme draws keywords bold and comments italic.
  EXPECT_EQ(qAlpha(c[0]), 254);
  // The alpha byte carries the font style rather than transparency: 254 is bold, 253 italic and
  // 255 plain.
  EXPECT_EQ(qAlpha(c[8]), 253);
  EXPECT_EQ(qAlpha(c[4]), 255);
  // A tab takes the display columns it expands to.
  const QString display = QString(e.tabSize(), ' ') + "foo(\"s\");";
  // The caller passes the line with its tabs already expanded, and gets one colour for each
  // display column.
  c = e.lineColours(1, display);
  ASSERT_EQ(c.size(), display.size());
  EXPECT_EQ(QColor::fromRgba(c[e.tabSize()]), TolmCodeEdit::styleColour(9));     // function name
  // "foo(" takes four columns after the tab, so this is the opening quote. With a tab size of 4
  // that is column 8.
  EXPECT_EQ(QColor::fromRgba(c[e.tabSize() + 4]), TolmCodeEdit::styleColour(1)); // string
}

TEST(TolmCodeEdit, MisspeltCommentWordsAreUnderlined) {
  app();
  MySpellChecker checker(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/en_us.aff"),
                         QStringLiteral(MORVALEN_INSTALL_TREE "/bin/en_us.dic"));
  // The skip returns from the test here, before any shared spelling state has been changed.
  if (!checker.isLoaded()) GTEST_SKIP() << "no dictionary in the install tree (hunspell-en-us)";
  // The checker lives on this test's stack, so the previous one has to be put back before the
  // function ends.
  CodeEditSpellChecker *before = CodeEditCommentServices::setSpellChecker(&checker);
  CodeEditCommentServices::setSpellCheckingSetting(1);
  {
    QTemporaryDir dir;
    const QString path = dir.filePath("spell.c");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("/* The UART's handler: teh byte is recieved here. */\nint x;\t// a seperate count\n");
    // Closing flushes the text to disk, so that the editor then loads the whole of it.
    f.close();
    Editor e(path);
    const QString first = e.edit.lines().at(0);
    // Gives a half-open column range for the first occurrence of the word: "teh" starts at 23 in
    // the first line and yields (23, 26).
    const auto range = [&](const QString &line, const char *word) {
      const int at = int(line.indexOf(QLatin1String(word)));
      return qMakePair(at, at + int(qstrlen(word)));
    };
    // The words `hunspell -l` rejects in that line: "UART's" too (the
    // dictionary has no UART), not "The", "byte" or "here".
    EXPECT_EQ(e.edit.lineDecoration(0, first).misspelt,
              (QVector<QPair<int, int>>{range(first, "UART's"), range(first, "teh"), range(first, "recieved")}));
    EXPECT_FALSE(e.edit.lineDecoration(0, first).band);
    // Display columns: the tab before the comment takes its columns.
    QString second = e.edit.lines().at(1);
    // "int x;" ends at column 6, so the tab fills up to the next tab stop. With a tab size of 4 it
    // takes 4 - 6 % 4 = 2 columns, and the comment starts at column 8.
    second.replace('\t', QString(e.edit.tabSize() - 6 % e.edit.tabSize(), ' '));
    EXPECT_EQ(e.edit.lineDecoration(1, second).misspelt, (QVector<QPair<int, int>>{range(second, "seperate")}));
    shoot(e.edit, "code-edit-spelling");
  }
  CodeEditCommentServices::setSpellCheckingSetting(-1);
  CodeEditCommentServices::setSpellChecker(before);
}

TEST(TolmCodeEdit, StyleBackgroundsAndUnderlinesOfTheScheme) {
  app();
  // This is a reference to the current scheme, so the edits below reach the editor, while saved is
  // a full copy. The entries have the same numbers as styleColour(): 2 for comments, 3 for
  // keywords.
  EditorColorScheme &scheme = EditorColorScheme::current();
  const EditorColorScheme saved = scheme;
  scheme.entries[2].background = QColor(255, 255, 192); // comments on pale yellow
  scheme.entries[3].flags |= ColorSchemeEntry::Underline; // keywords underlined
  {
    TolmCodeEdit e;
    e.chooseParser("a.c");
    e.setText("int x; /* c */");
    const QString line = e.lines().at(0);
    const CodeEdit::LineDecoration d = e.lineDecoration(0, line);
    ASSERT_EQ(d.backgrounds.size(), line.size());
    // Columns 0 to 6 hold "int x; " and have no background, which is the fully transparent value
    // 0. The comment starts at column 7.
    for (int column = 0; column < line.size(); ++column)
      EXPECT_EQ(QColor::fromRgba(d.backgrounds[column]),
                column >= 7 ? QColor(255, 255, 192) : QColor::fromRgba(0)) << column;
    EXPECT_EQ(d.underlined, (QVector<QPair<int, int>>{{0, 3}})); // "int"
    EXPECT_TRUE(d.misspelt.isEmpty());
    // Painted: the comment's cells carry the background.
    e.resize(300, 60);
    e.show();
    QApplication::processEvents();
    const QImage image = e.grab().toImage();
    bool yellow = false;
    // Scans one pixel row through the first text line and stops at the first exact match.
    for (int x = 0; x < image.width() && !yellow; ++x)
      yellow = QColor(image.pixel(x, 3)) == QColor(255, 255, 192);
    EXPECT_TRUE(yellow) << "the comment's background is painted";
  }
  scheme = saved;
}

TEST(TolmCodeEdit, PicturesOfColouredFiles) {
  {
    Editor e(QStringLiteral(MORVALEN_TEST_DATA "/../../../engine/language/tests/fixtures/cortexm4.c"));
    shoot(e.edit, "code-edit-c");
  }
  {
    Editor e(QStringLiteral(MORVALEN_TEST_DATA "/../../../resources/tolm.xml"));
    shoot(e.edit, "code-edit-xml");
  }
  {
    QTemporaryDir dir;
    const QString out = dir.filePath("cortexm4.s");
    QProcess gcc;
    gcc.start("arm-none-eabi-gcc", {"-S", "-O2", "-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16", "-w", "-o", out,
                                    MORVALEN_TEST_DATA "/../../../engine/language/tests/fixtures/cortexm4.c"});
    // This is also false when the compiler could not be started, so the exit code is read only for
    // a process that has finished.
    ASSERT_TRUE(gcc.waitForFinished(60000));
    ASSERT_EQ(gcc.exitCode(), 0) << gcc.readAllStandardError().toStdString();
    Editor e(out);
    e.edit.setTopLine(20);
    shoot(e.edit, "code-edit-asm");
  }
  {
    const QStringList fs = QDir("/usr/share/gforth/0.7.3").entryList({"*.fs"}, QDir::Files, QDir::Name);
    // Must come before the file is chosen, because front() on an empty list is undefined.
    ASSERT_FALSE(fs.isEmpty());
    const QString file = fs.contains("see.fs") ? "see.fs" : fs.front();
    Editor e("/usr/share/gforth/0.7.3/" + file);
    e.edit.setTopLine(20);
    shoot(e.edit, "code-edit-forth");
  }
}

} // namespace

namespace {
class NoSavingSettings : public EnvironmentSettings::SaveScheduler {
public:
  // Drops the callback, so a save scheduled through this object never runs.
  void start(int, std::function<void()>) override {}
};
}  // namespace

// Mouse chords run the action their setting names, at the place clicked:
// the defaults (Alt+Left Go To Definition, Alt+Middle the functions menu,
// Shift+Middle the include menu), a setting changed to Paste, and
// "Default" leaving the editor's own handling (Ctrl+Left selects a word).
TEST(TolmCodeEdit, MouseChordsRunTheActionsOfTheirSettings) {
  app();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  // Redirected before the settings object is created, and put back only after the inner block has
  // destroyed it.
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSavingSettings);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    TolmCodeEdit e;
    TolmCodeEdit::readSettings(settings);
    // The numbers used in this test fit three per modifier, starting at 0 for none, 3 for Shift, 6
    // for Ctrl and 9 for Alt, plus 0, 1 or 2 for left, middle or right. Shift+Middle is thus 3 + 1
    // = 4. An unsupported button gives -1.
    EXPECT_EQ(CodeEdit::chordNumber(Qt::AltModifier, Qt::LeftButton), 9);
    EXPECT_EQ(CodeEdit::chordNumber(Qt::ShiftModifier, Qt::MiddleButton), 4);
    EXPECT_EQ(CodeEdit::chordNumber(Qt::NoModifier, Qt::RightButton), 2);
    EXPECT_EQ(CodeEdit::chordNumber(Qt::NoModifier, Qt::BackButton), -1);
    struct Case {
      int chord;
      const char *action;  // nullptr: none
    } defaults[] = {{9, "EditGoToDefinition"}, {10, "EditFindMethod"}, {4, "EditFindInclude"}, {11, "EditFindReferences"},
                    {1, nullptr},             {6, nullptr},            {0, nullptr},           {2, nullptr}};
    for (const Case &c : defaults) {
      // A chord without an action gives a null pointer, which is compared as an empty name.
      QAction *a = e.chordMenu(c.chord);
      EXPECT_EQ(a ? a->objectName() : QString(), c.action ? QString(c.action) : QString()) << c.chord;
    }
    settings.option("Environment/Project Explorer/Ctrl+Left Click Action")->setPropertyValue("Paste");
    // The settings are read again after each change, before the chord is tried.
    TolmCodeEdit::readSettings(settings);
    ASSERT_NE(e.chordMenu(6), nullptr);
    EXPECT_EQ(e.chordMenu(6)->objectName(), "EditPaste");

    // Clicked as a user does: Ctrl+Left pastes at the place clicked.
    e.resize(600, 300);
    e.setText("alpha beta gamma\nsecond line");
    e.show();
    QApplication::processEvents();
    QApplication::clipboard()->setText("X");
    // Column 6 is the "b" of "beta", and the extra pixel puts the click inside that cell. The
    // paste therefore lands just before "beta".
    const int y = e.lineHeight() / 2, x = e.gutterWidth() + e.characterWidth() * 6 + 1;
    QTest::mouseClick(&e, Qt::LeftButton, Qt::ControlModifier, QPoint(x, y));
    EXPECT_EQ(e.lines().at(0), "alpha Xbeta gamma");
    // "Default" again: Ctrl+Left selects the word under the mouse.
    settings.option("Environment/Project Explorer/Ctrl+Left Click Action")->setPropertyValue("Default");
    TolmCodeEdit::readSettings(settings);
    // The pasted "X" has moved "gamma" from column 11 to 12, so column 13 is its second letter.
    QTest::mouseClick(&e, Qt::LeftButton, Qt::ControlModifier, QPoint(e.gutterWidth() + e.characterWidth() * 13 + 1, y));
    EXPECT_EQ(e.document()->selectedText(), "gamma");
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

// The IDE's editor through the editors' interface: its path is the file's
// Path, and it takes the two commands the plain editor never does.
TEST(TolmCodeEditAsEdit, PathAndItsOwnCommands) {
  app();
  QTemporaryDir dir;
  const QString path = dir.filePath("a.c");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int a;\n");
  }
  TolmCodeEdit editor;
  // Calls through this base reference check what code that knows only the Edit interface gets.
  Edit &edit = editor;
  ASSERT_TRUE(editor.loadFile(Path(path)));
  EXPECT_EQ(edit.filePath(), Path(path));
  EXPECT_EQ(editor.path(), path);
  CodeEdit plain;
  for (int command : {28, 29}) {
    EXPECT_TRUE(edit.isCommandEnabled(command)) << command;
    EXPECT_FALSE(static_cast<Edit &>(plain).isCommandEnabled(command)) << command;
  }
  EXPECT_FALSE(edit.isCommandEnabled(1));
}
