// The tools of the main window: the built-in ones, the user's from
// $(TolmUserDir)/tools.xml read at start-up, the menu that offers them for
// a node or a file, and user tools running their programs with each
// argument a word of its own.

#include "Bookmark.h"
#include "BuildLog.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HostPlatform.h"
#include "IdeTestSupport.h"
#include "EnvironmentPropertyValue.h"
#include "ProjectItem.h"
#include "PropertyClass.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SystemMacros.h"
#include "CodeEditDocument.h"
#include "OutputWindow.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "Tools.h"
#include "Path.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Drives a real main window, built from the installed GUI description, against a temporary copy of
// the hello sample and a tools.xml written for the run. The fixture writes that file before it
// makes the window, because the user tools are read while the window is made. A test then aims the
// tools at a project node or a file location, triggers them through a menu or directly, and reads
// back the log, the exit statuses or the opened editor. Expected output mostly comes from running
// the same program (wc, printf, gcc) directly, so the figures follow the sample's contents.
// Message boxes are answered and recorded by the fixture, so none can hold up a run.
const QString kRepo = QStringLiteral(MORVALEN_TEST_DATA "/../..");

// Replaces the whole file. The QFile closes when the function returns, so the text is on disk
// before the caller starts a program or a window that reads it. The assertion leaves this helper
// and not the calling test, which runs on with the failure recorded.
void writeFile(const QString &path, const QByteArray &text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text);
}

// The lines a program writes to its standard output.
QString reference(const QStringList &command)
{
  QProcess process;
  // The first word is the program and the rest are its arguments. No shell is involved, so an
  // argument holding a blank or a backslash arrives as it stands; the list must not be empty.
  process.start(command.first(), command.mid(1));
  // Waits up to 60 seconds. The expectation is not fatal: a program that fails to start or to
  // finish is recorded as a failure, and whatever output was read is still returned.
  EXPECT_TRUE(process.waitForFinished(60000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Searches the descendants depth first, testing an element before its own children, so of several
// matches the first in document order wins. The starting node itself is not tested. This finds
// main.c from the solution or the project although a folder lies between them.
ProjectElement *child(ProjectElement *node, const QString &attribute, const QString &value)
{
  for (ProjectElement *c = ProjectSystem::firstChild(node); c; c = ProjectSystem::nextSibling(c)) {
    if (ProjectSystem::attribute(c, attribute) == value)
      return c;
    if (ProjectElement *inner = child(c, attribute, value))
      return inner;
  }
  return nullptr;
}

// The first item sets every field the tests read back, and its message keeps line breaks and
// indentation so that trimming can be checked. The second has no wait attribute and a match
// pattern with a blank in it. The doubled backslash leaves \n as two characters in the file, for
// printf itself to turn into a line end.
const char kTools[] =
  "<tools>\n"
  "  <item name=\"Tool.CountLines\" wait=\"YES\">\n"
  "    <menu>&amp;Count Lines</menu>\n"
  "    <text>Count Lines</text>\n"
  "    <tip>Count the lines of the selected files</tip>\n"
  "    <key>Ctrl+L, Ctrl+C</key>\n"
  "    <match>*.c;*.h</match>\n"
  "    <message>\n      Counting\n      lines\n    </message>\n"
  "    <commands>wc -l $(InputPath)</commands>\n"
  "  </item>\n"
  "  <if host_os=\"win\">\n"
  "    <item name=\"Tool.WindowsOnly\"><text>Windows Only</text><commands>cmd /c dir</commands></item>\n"
  "  </if>\n"
  "  <item name=\"Tool.Words\">\n"
  "    <text>Show Words</text>\n"
  "    <match>my stats.c</match>\n"
  "    <message>Showing words</message>\n"
  "    <commands>printf [%s]\\n $(InputFileName) \"two words\" $(InputPath)</commands>\n"
  "  </item>\n"
  "</tools>\n";

// Gives each test its own user directory, its own copy of the sample and its own window. Nothing a
// test writes into the sample's sources or the tools file outlasts it.
class ToolsMenu : public ::testing::Test
{
protected:
  // The order matters: the user directory is redirected before the settings and macros are set up,
  // so that $(TolmUserDir) expands into the temporary root, and the tools file exists before the
  // window that reads it. When an assertion here fails, the test body is skipped but TearDown
  // still runs, with window_ possibly still null.
  void SetUp() override
  {
    testApplication();
    // An existing macro object is shared; one is made, and owned by the fixture, when there is
    // none.
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    defineTolmMacros(installDirectory());
    toolsFile_ = SystemMacros::instance()->expandMacros({}, "$(TolmUserDir)/tools.xml");
    // A macro that did not expand would leave the text starting with "$(", and the tools file
    // would then be written to a relative path of that name.
    ASSERT_FALSE(toolsFile_.startsWith("$(")) << toolsFile_.toStdString();
    QDir().mkpath(QFileInfo(toolsFile_).absolutePath());
    writeFile(toolsFile_, kTools);
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    window_->setPerspective("Standard");
    window_->resize(1280, 800);
    // Records each box's text and answers Ok, so a modal box cannot block an unattended run. Tests
    // that expect no complaint check that boxes_ stayed empty. The lambda holds this fixture, so
    // TearDown has to remove it.
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes_ << box.text();
      return int(TolmDialog::Ok);
    });
    // The tests append to main.c and rewrite the project file, so they work on a copy and the
    // repository's sample stays as it is.
    ASSERT_EQ(QProcess::execute("cp", {"-r", kRepo + "/resources/samples/hello", work_.path()}), 0);
    dir_ = work_.filePath("hello");
    // The tools are offered for the bare program's project in Debug: the
    // example's session (hello_debugio in DebugIO, where hello is excluded
    // from the build) is not restored.
    QFile::remove(dir_ + "/hello.kqs");
    // A file whose name holds a blank, in the project.
    ASSERT_TRUE(QFile::copy(dir_ + "/stats.c", dir_ + "/my stats.c"));
    QFile kqp(dir_ + "/hello.kqp");
    ASSERT_TRUE(kqp.open(QIODevice::ReadOnly));
    QByteArray text = kqp.readAll();
    kqp.close();
    // Works on the text of the project file: the new entry goes right after stats.c, in the same
    // folder. It depends on the exact spelling of the stats.c entry; without a match the text
    // would stay unchanged and the project would have no "my stats.c". The file is closed
    // beforehand because writeFile opens the same path.
    text.replace("<file file_name=\"stats.c\" />", "<file file_name=\"stats.c\" />\n      <file file_name=\"my stats.c\" />");
    writeFile(dir_ + "/hello.kqp", text);
  }
  // The answerer refers to this fixture, and an opener set by a test refers to that test's locals,
  // which are already gone here, so both are cleared first. Next goes the window, then the
  // settings, and last the previous user directory is put back for whatever runs next in this
  // process.
  void TearDown() override
  {
    TolmMessageBox::setAnswerer({});
    DefaultBrowserTool::setOpener(nullptr);
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  // Writes a menu as one word per entry: "-" for a separator, otherwise the action's object name,
  // with " (off)" added when it is disabled. A disabled reader becomes "Tool.RSSReader (off)", so
  // a single list comparison covers presence, order and state.
  static QStringList menuEntries(QMenu *menu)
  {
    QStringList entries;
    for (QAction *a : menu->actions())
      entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + (a->isEnabled() ? "" : " (off)"));
    return entries;
  }
  // Reads the log through its text view, so a test compares the lines as the log shows them.
  static QStringList logLines(BuildLog *log)
  {
    QStringList lines;
    for (int i = 0; i < log->textLog()->lineCount(); ++i)
      lines << log->textLog()->line(i);
    return lines;
  }

  // Declared first and so destroyed last: the directories and the files in them outlast the
  // macros, settings and builder below.
  QTemporaryDir root_, work_;
  QString before_, toolsFile_, dir_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  // Owned by the fixture through a plain pointer. A test that replaces the window deletes the old
  // one and sets this to null first; TearDown deletes whatever is left here, and deleting null
  // does nothing.
  TolmWindow *window_ = nullptr;
  // The texts of the message boxes shown since SetUp, in order.
  QStringList boxes_;
};

// The order counts as well as the names: tests reach the tools by position, with the code editor
// at 1, the system web browser at 3, the preprocessor at 6 and the syntax checker at 7.
const QStringList kBuiltIn{"Tool.Disassembler",    "Tool.CodeEditor",   "Tool.BinaryEditor",
                           "Tool.SystemWebBrowser", "Tool.RSSReader",    "Tool.CodeAnalyzer",
                           "Tool.Preprocessor",     "Tool.SyntaxChecker", "Tool.CodeFormatter"};
} // namespace

// Checks how the tools file becomes tool objects, then aims one and the same menu at five
// contexts, and lastly triggers two built-in tools on a file location and a URL.
TEST_F(ToolsMenu, TheToolsFileIsReadAtStartUpAndTheMenuOffersWhatApplies)
{
  // The user tools file's items in file order; the item for another host
  // is left out by the preprocessor.
  QStringList user;
  for (ExternalTool *tool : window_->userTools())
    user << tool->objectName();
  EXPECT_EQ(user, (QStringList{"Tool.CountLines", "Tool.Words"}));
  // Fatal, because the lines below index the list directly.
  ASSERT_EQ(window_->userTools().size(), 2);
  ExternalTool *count = window_->userTools()[0];
  EXPECT_EQ(count->menuText(), "&Count Lines");
  EXPECT_EQ(count->toolTip(), "Count the lines of the selected files");
  // One shortcut of two strokes, not two alternative shortcuts.
  EXPECT_EQ(count->shortcut(), QKeySequence("Ctrl+L, Ctrl+C"));
  EXPECT_TRUE(count->waits());
  // White space is trimmed at both ends of the message, while the line break and the indentation
  // inside it are kept.
  EXPECT_EQ(count->message(), "Counting\n      lines");
  EXPECT_TRUE(window_->userTools()[1]->waits()); // no wait attribute: it waits

  QStringList internal;
  for (Tool *tool : window_->internalTools())
    internal << tool->objectName();
  EXPECT_EQ(internal, kBuiltIn);
  EXPECT_EQ(window_->internalTools()[1]->menuText(), "&Code Editor");

  // The menu hangs in the menu bar's Tools menu.
  QMenu *openWith = window_->openWithMenu();
  ASSERT_NE(openWith, nullptr);
  // Compares menu pointers, so it is this very menu object that hangs in the Tools menu and not a
  // copy with the same entries.
  bool inToolsMenu = false;
  for (QAction *top : window_->menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == "ToolsMenu")
      for (QAction *a : top->menu()->actions())
        inToolsMenu = inToolsMenu || a->menu() == openWith;
  EXPECT_TRUE(inToolsMenu);

  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  ProjectSystem *ps = ProjectSystem::instance();
  ASSERT_NE(ps, nullptr);
  ProjectElement *project = child(ps->solution(), "Name", "hello");
  ProjectElement *main = child(project, "file_name", "main.c");
  ProjectElement *startup = child(project, "file_name", "startup.s");
  ASSERT_NE(project, nullptr);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(startup, nullptr);

  // What each tool offers for a node and for a file.
  const struct
  {
    const char *context; // "project", "main.c", "startup.s", a bookmark "file:", "url:"
    QStringList entries;
  } table[] = {
    {"project",
     {"Tool.Disassembler (off)", "Tool.CodeEditor (off)", "Tool.BinaryEditor (off)", "Tool.SystemWebBrowser (off)",
      "Tool.RSSReader (off)", "Tool.CodeAnalyzer", "Tool.Preprocessor (off)", "Tool.SyntaxChecker",
      "Tool.CodeFormatter (off)", "-", "Tool.CountLines", "Tool.Words"}},
    {"main.c",
     {"Tool.Disassembler (off)", "Tool.CodeEditor", "Tool.BinaryEditor", "Tool.SystemWebBrowser (off)",
      "Tool.RSSReader (off)", "Tool.CodeAnalyzer", "Tool.Preprocessor", "Tool.SyntaxChecker",
      "Tool.CodeFormatter", "-", "Tool.CountLines", "Tool.Words"}},
    {"startup.s",
     {"Tool.Disassembler (off)", "Tool.CodeEditor", "Tool.BinaryEditor", "Tool.SystemWebBrowser (off)",
      "Tool.RSSReader (off)", "Tool.CodeAnalyzer (off)", "Tool.Preprocessor", "Tool.SyntaxChecker (off)",
      "Tool.CodeFormatter (off)", "-", "Tool.CountLines", "Tool.Words"}},
    {"file:",
     {"Tool.Disassembler (off)", "Tool.CodeEditor", "Tool.BinaryEditor", "Tool.SystemWebBrowser",
      "Tool.RSSReader", "Tool.CodeAnalyzer (off)", "Tool.Preprocessor (off)", "Tool.SyntaxChecker (off)",
      "Tool.CodeFormatter (off)", "-", "Tool.CountLines", "Tool.Words"}},
    {"url:",
     {"Tool.Disassembler (off)", "Tool.CodeEditor (off)", "Tool.BinaryEditor (off)", "Tool.SystemWebBrowser",
      "Tool.RSSReader (off)", "Tool.CodeAnalyzer (off)", "Tool.Preprocessor (off)", "Tool.SyntaxChecker (off)",
      "Tool.CodeFormatter (off)", "-", "Tool.CountLines (off)", "Tool.Words (off)"}},
  };
  // The contexts follow one another on the same window, so each row also shows that nothing of the
  // previous aim is left in the menu.
  for (const auto &row : table) {
    const QString context = QString::fromLatin1(row.context);
    if (context == "project")
      window_->setContextElement(project);
    else if (context == "main.c")
      window_->setContextElement(main);
    else if (context == "startup.s")
      window_->setContextElement(startup);
    else if (context == "file:")
      window_->setContextBookmark(Bookmark(dir_ + "/stats.h", 0));
    else
      window_->setContextBookmark(Bookmark(QStringLiteral("https://example.org/datasheet.pdf"), 0));
    EXPECT_EQ(menuEntries(openWith), row.entries) << row.context;
  }

  // A file location opens in the code editor; a URL goes to the desktop's
  // browser unchanged.
  window_->setContextBookmark(Bookmark(dir_ + "/stats.h", 0));
  // Position 1 is Tool.CodeEditor. The cast below also checks the kind of editor, not just that
  // the file is open.
  window_->internalTools()[1]->trigger();
  EXPECT_NE(qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(dir_ + "/stats.h"))), nullptr);
  QStringList opened;
  // Takes the place of the desktop's browser and reports success, so no browser starts. The
  // address below holds a blank, an ampersand and quotes, which would show any encoding or
  // splitting on the way.
  DefaultBrowserTool::setOpener([&](const QString &url) {
    opened << url;
    return true;
  });
  window_->setContextBookmark(Bookmark(QStringLiteral("https://example.org/a b?x=1&y='2'"), 0));
  window_->internalTools()[3]->trigger();
  EXPECT_EQ(opened, QStringList{"https://example.org/a b?x=1&y='2'"});
  // After a run the tools are reset: nothing is left for a node tool.
  EXPECT_EQ(window_->userTools()[0]->node(), nullptr);
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n").toStdString();
}

// Runs both user tools on the project and compares their logs with what wc and printf print when
// started directly. The blank in "my stats.c" is what would expose a command line split in the
// wrong place.
TEST_F(ToolsMenu, AUserToolRunsItsProgramWithEachArgumentAWordOfItsOwn)
{
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *project = child(ps->solution(), "Name", "hello");
  ASSERT_NE(project, nullptr);
  // value() gives null for a position past the end, where operator[] would not be allowed, so a
  // missing tool fails the assertions below instead of crashing.
  ExternalTool *count = window_->userTools().value(0);
  ExternalTool *words = window_->userTools().value(1);
  ASSERT_NE(count, nullptr);
  ASSERT_NE(words, nullptr);

  // Through the menu, on the project: wc -l on each matching file, the
  // counts as wc gives them.
  window_->setContextElement(project);
  // The tool waits for its programs, so the counts, statuses and log can be read as soon as
  // trigger() returns.
  count->trigger();
  // The patterns *.c and *.h match main.c, stats.c, my stats.c and stats.h in the project;
  // startup.s is passed over. There is one exit status for each file.
  EXPECT_EQ(count->processed(), 4);
  EXPECT_EQ(count->statuses(), (QList<int>{0, 0, 0, 0}));
  ASSERT_NE(count->log(), nullptr);
  const QStringList lines = logLines(count->log());
  for (const char *file : {"main.c", "stats.c", "my stats.c", "stats.h"}) {
    const QString path = QFileInfo(dir_ + "/" + file).absoluteFilePath();
    // wc prints the count and the path on one line. Trimming drops the line end, so the text can
    // be looked up as one whole line of the log.
    const QString expected = reference({"wc", "-l", path}).trimmed();
    EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << lines.join("\n").toStdString();
  }
  // The message, which kept its inner line break above, is folded onto one line in the log:
  // "Counting", a break, six blanks and "lines" become "Counting lines".
  EXPECT_EQ(count->log()->topLevelItems().last()->message(), "Finished Counting lines");

  // The file name with a blank stays one argument, and so does the quoted
  // text: printf prints each argument in brackets.
  window_->setContextElement(project);
  words->trigger();
  // The pattern "my stats.c" is taken as one pattern, blank included, and selects just that file.
  EXPECT_EQ(words->processed(), 1);
  const QString path = QFileInfo(dir_ + "/my stats.c").absoluteFilePath();
  // printf uses its format again for each further argument, so three arguments give three
  // bracketed lines: [my stats.c], [two words] and the full path. An argument split at its blank
  // would give a fourth line.
  const QString expected = reference({"printf", "[%s]\\n", "my stats.c", "two words", path});
  QStringList printed;
  // Keeps the program's own output and leaves out the other rows of the log, which do not start
  // with a bracket.
  for (const QString &l : logLines(words->log()))
    if (l.startsWith('['))
      printed << l;
  // Joining puts no line end after the last line, while printf writes one, so it is added before
  // comparing.
  EXPECT_EQ(printed.join('\n') + '\n', expected);
  EXPECT_EQ(printed.size(), 3);
}

// Two kinds of bad file: one that is not well-formed XML, and one that is but has the wrong root
// element. Neither yields a tool, and each error begins with the path and a line number.
TEST_F(ToolsMenu, ABrokenToolsFileNamesItsPlaceAndAddsNoTools)
{
  // The tools are read while a window is made, so the fixture's window has to go before a new one
  // can meet the broken file.
  delete window_;
  window_ = nullptr;
  // The item is still open when </tools> comes on the fourth line, which is where the ":4:"
  // expected below comes from.
  writeFile(toolsFile_, "<tools>\n  <item name=\"Tool.Broken\">\n    <commands>true</commands>\n  </tools>\n");
  QStringList errors;
  window_ = makeMainWindow(builder_);
  EXPECT_TRUE(window_->userTools().isEmpty());
  QString error;
  // Reads the same file directly, because the window shows only that it has no tools, while this
  // call also hands back the error text.
  EXPECT_TRUE(readToolsFile(window_, toolsFile_, &error).isEmpty());
  EXPECT_TRUE(error.startsWith(toolsFile_ + ":4:")) << error.toStdString();
  writeFile(toolsFile_, "<menus><item name=\"Tool.X\"><commands>true</commands></item></menus>\n");
  EXPECT_TRUE(readToolsFile(window_, toolsFile_, &error).isEmpty());
  EXPECT_TRUE(error.startsWith(toolsFile_ + ":1:")) << error.toStdString();
  EXPECT_TRUE(error.contains("\"menus\"")) << error.toStdString();
}

// Opens files of four kinds and compares the Open With menu as a context menu on a node with the
// same menu reached through the Tools menu, saving pictures on the way.
TEST_F(ToolsMenu, PictureOfTheOpenWithMenuAndEditorsOfEachKind)
{
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  for (const char *name : {"main.c", "stats.h", "startup.s", "memory_map.xml"})
    ASSERT_NE(window_->openFile(Path(dir_ + "/" + name), 0), nullptr) << name;
  ProjectElement *main = child(ProjectSystem::instance()->solution(), "file_name", "main.c");
  ASSERT_NE(main, nullptr);
  window_->setContextElement(main);
  window_->show();
  // Lets the pending show and layout events run, so that positions mapped from the window and the
  // grabs further down use the final geometry.
  QApplication::processEvents();
  QMenu *menu = window_->openWithMenu();
  // popup() returns at once, unlike exec(), so the test can inspect and grab the menu while it is
  // open.
  menu->popup(window_->mapToGlobal(QPoint(200, 120)));
  QApplication::processEvents();
  // As a context menu it keeps the node it was given.
  EXPECT_TRUE(menuEntries(menu).contains("Tool.Preprocessor")) << menuEntries(menu).join(", ").toStdString();
  EXPECT_TRUE(menuEntries(menu).contains("Tool.CodeFormatter")) << menuEntries(menu).join(", ").toStdString();
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/build-tools");
  const QPixmap shot = menu->grab();
  EXPECT_FALSE(shot.isNull());
  shot.save(screensDirectory() + "/tools-open-with-menu.png");
  shot.save(MORVALEN_BUILD_DIR "/screens/build-tools/tools-open-with-menu.png");
  menu->hide();
  // From the menu bar's Tools menu it offers the tools for the editor in
  // front: its file as a location.
  QMenu *tools = nullptr;
  for (QAction *top : window_->menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == "ToolsMenu")
      tools = top->menu();
  ASSERT_NE(tools, nullptr);
  tools->popup(window_->mapToGlobal(QPoint(300, 20)));
  QApplication::processEvents();
  // Only the Tools menu is open here, not the submenu, so the handler that aims the submenu is
  // called by hand. It has to run while the Tools menu is showing.
  window_->openWithMenuAboutToShow();
  // The same start as for a file location in the first test: browser and RSS reader on, code
  // analyzer off. For the node main.c it was the other way round.
  EXPECT_EQ(menuEntries(menu).mid(0, 6),
            (QStringList{"Tool.Disassembler (off)", "Tool.CodeEditor", "Tool.BinaryEditor", "Tool.SystemWebBrowser",
                         "Tool.RSSReader", "Tool.CodeAnalyzer (off)"}));
  EXPECT_TRUE(menuEntries(menu).contains("Tool.Preprocessor (off)"));
  const QPixmap toolsShot = tools->grab();
  toolsShot.save(screensDirectory() + "/tools-menu.png");
  toolsShot.save(MORVALEN_BUILD_DIR "/screens/build-tools/tools-menu.png");
  tools->hide();
  const QPixmap frame = window_->grab();
  frame.save(screensDirectory() + "/editors-by-file-type.png");
  frame.save(MORVALEN_BUILD_DIR "/screens/build-tools/editors-by-file-type.png");
  window_->hide();
}

namespace {
// The explorer's row of a node.
ProjectItem *explorerRow(ProjectWindow *explorer, ProjectElement *node)
{
  // Visits the rows at every depth, skips those the cast does not recognise, and compares element
  // pointers, so another node with the same name is not mistaken for this one.
  for (QTreeWidgetItemIterator it(explorer->tree()); *it; ++it)
    if (ProjectItem *item = ProjectItem::cast(*it); item && item->element() == node)
      return item;
  return nullptr;
}

// Looks at the menu's direct entries only and gives null when none fits. The title must match
// exactly, including the ampersand of the mnemonic: "Open Wit&h" and "Open &With" are different
// titles.
QMenu *popupTitled(QMenu &menu, const QString &title)
{
  for (QAction *a : menu.actions())
    if (a->menu() && a->text() == title)
      return a->menu();
  return nullptr;
}

// Every entry of a menu and its popups that shows a key.
QStringList entriesWithKeys(QMenu *menu)
{
  QStringList keyed;
  for (QAction *a : menu->actions()) {
    // An action that opens a popup is not asked for a key of its own; the search goes on inside
    // the popup.
    if (a->menu())
      keyed += entriesWithKeys(a->menu());
    else if (!a->shortcut().isEmpty())
      keyed << a->objectName() + " " + a->shortcut().toString();
  }
  return keyed;
}
} // namespace

// The favourite properties of a node are offered in the properties block of
// its context menu, each with its setting as the project file holds it;
// choosing one opens its editor and stores what the editor accepts.
TEST_F(ToolsMenu, TheExplorersContextMenuOffersTheFavouritePropertiesOfItsRow)
{
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *project = child(ps->solution(), "Name", "hello");
  ASSERT_NE(project, nullptr);
  const PropertyClass *stack = ps->propertyClass("arm_linker_stack_size");
  ASSERT_NE(stack, nullptr);
  ASSERT_TRUE(stack->isPerConfiguration());
  const QString configuration = window_->buildConfiguration();
  // The test needs two separate settings, one in Common and one in the active configuration. Under
  // the same name the second would overwrite the first.
  ASSERT_NE(configuration, "Common");
  // hello.kqp sets 1024 in Common; a second setting in the build configuration.
  ps->setLocalValue(project, "arm_linker_stack_size", configuration, "2048");
  settings_->option("Environment/Project Explorer/Favorite Properties")->setStringList({"arm_linker_stack_size"});
  // An integer reads grouped in thousands, with the class's unit.
  const QString unit = stack->suffix().isEmpty() ? QString() : " " + stack->suffix();
  // The project file holds 1024 and the menu shows "1,024", followed by a blank and the unit when
  // the property has one.
  const QString common = stack->shortDescription() + ": 1,024" + unit;
  const QString own = stack->shortDescription() + ": 2,048" + unit;
  ProjectItem *row = explorerRow(explorer, project);
  ASSERT_NE(row, nullptr);
  explorer->tree()->setCurrentItem(row);
  // Where each favourite goes, by the two settings of the menu.
  const struct
  {
    bool show, commonFolder;
    const char *commonIn; // the popup holding the Common setting ("" the menu itself, nullptr none)
    bool ownPopup;
  } rows[] = {
    {true, false, "", true},
    {true, true, "Common", true},
    {false, false, nullptr, false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::to_string(r.show) + std::to_string(r.commonFolder));
    settings_->option("Environment/Project Explorer/Context Menu Show Favorites")->setValue(r.show);
    settings_->option("Environment/Project Explorer/Context Menu Common Folder")->setValue(r.commonFolder);
    // A fresh menu for each combination, so no entry made under the previous settings can be found
    // by mistake.
    QMenu menu;
    explorer->fillContextMenu(menu, row);
    auto itemIn = [](QMenu *m, const QString &text) -> QAction * {
      if (m)
        for (QAction *a : m->actions())
          if (a->text() == text)
            return a;
      return nullptr;
    };
    // Null means no menu to look in, an empty name the context menu itself, and any other name the
    // popup with that title. itemIn returns null for a null menu, so the row with favourites
    // switched off passes through the same comparison.
    QMenu *commonMenu = !r.commonIn ? nullptr : *r.commonIn ? popupTitled(menu, r.commonIn) : &menu;
    EXPECT_EQ(itemIn(commonMenu, common) != nullptr, r.commonIn != nullptr);
    // An executable project's row also has its Debug popup of commands, so
    // the configuration's popup is any popup of that title that holds it.
    bool inOwnPopup = false;
    for (QAction *a : menu.actions())
      if (a->menu() && a->text() == configuration)
        inOwnPopup = inOwnPopup || itemIn(a->menu(), own) != nullptr;
    EXPECT_EQ(inOwnPopup, r.ownPopup);
    // With favourites off, no direct entry may start with the property's description, whatever its
    // value.
    if (!r.show)
      for (QAction *a : menu.actions())
        EXPECT_FALSE(a->text().startsWith(stack->shortDescription())) << a->text().toStdString();
  }

  // Where the block goes: first with the command before the favourites, or
  // last with the favourites before the command.
  settings_->option("Environment/Project Explorer/Context Menu Show Favorites")->setValue(true);
  settings_->option("Environment/Project Explorer/Context Menu Common Folder")->setValue(false);
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first" : "last");
    settings_->option("Environment/Project Explorer/Context Menu Properties Position")->setValue(first);
    QMenu menu;
    explorer->fillContextMenu(menu, row);
    QStringList texts, sections;
    for (QAction *a : menu.actions()) {
      texts << a->text();
      // A separator with text is a section title; separators without text are passed over.
      if (a->isSeparator() && !a->text().isEmpty())
        sections << a->text();
    }
    ASSERT_FALSE(sections.isEmpty()) << texts.join(", ").toStdString();
    // Last, it follows the platform's own entries and is titled plainly.
    EXPECT_EQ(first ? sections.first() : sections.last(), first ? "Project Properties" : "Properties")
      << sections.join(", ").toStdString();
    const int command = int(texts.indexOf("&Properties..."));
    const int favourite = int(texts.indexOf(common));
    // indexOf gives -1 for a missing entry, and -1 would count as "before" in the comparison
    // below, so both positions are checked first.
    ASSERT_GE(command, 0) << texts.join(", ").toStdString();
    ASSERT_GE(favourite, 0) << texts.join(", ").toStdString();
    EXPECT_EQ(command < favourite, first) << texts.join(", ").toStdString();
  }

  // Chosen: the editor opens on the setting; what it accepts is stored.
  settings_->option("Environment/Project Explorer/Context Menu Show Favorites")->setValue(true);
  settings_->option("Environment/Project Explorer/Context Menu Common Folder")->setValue(false);
  QMenu menu;
  explorer->fillContextMenu(menu, row);
  QAction *item = nullptr;
  for (QAction *a : menu.actions())
    if (a->text() == common)
      item = a;
  ASSERT_NE(item, nullptr);
  bool edited = false;
  // Queued before the trigger, because trigger() does not return until the editor dialog is
  // closed. The timer fires inside the dialog's own event loop and works the dialog from there.
  QTimer::singleShot(0, window_, [&] {
    QWidget *dialog = QApplication::activeModalWidget();
    auto *spin = dialog ? dialog->findChild<QSpinBox *>() : nullptr;
    if (spin) {
      // True only if the editor opened on the Common value 1024; the configuration's 2048 would
      // leave it false.
      edited = spin->value() == 1024;
      spin->setValue(4096);
      qobject_cast<QDialog *>(dialog)->accept();
    } else if (dialog) {
      // Closes a dialog without a spin box, so that trigger() returns and the test fails on
      // `edited` instead of hanging.
      dialog->close();
    }
  });
  item->trigger();
  EXPECT_TRUE(edited);
  // The new value lands in Common, where the chosen entry came from, and the configuration's own
  // setting keeps its 2048.
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, stack, "Common"), "4096");
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, stack, configuration), "2048");
}

// Compares the tools popup of the explorer's context menu with the main window's menu for the same
// node, then checks the keys, a run from the popup, and the open, edit and run entries by file
// type.
TEST_F(ToolsMenu, TheExplorersContextMenuOffersTheToolsOfItsRowWithoutKeys)
{
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *solution = ps->solution();
  ProjectElement *project = child(solution, "Name", "hello");
  ProjectElement *main = child(project, "file_name", "main.c");
  ASSERT_NE(project, nullptr);
  ASSERT_NE(main, nullptr);
  ProjectElement *folder = ProjectSystem::parent(main);
  ExternalTool *count = window_->userTools().value(0);
  ASSERT_NE(count, nullptr);
  // Taken before any context menu is built. The tool's shortcut is compared with it after each
  // step, since hiding the keys in a menu must not take them from the tool.
  const QKeySequence countKeys = count->shortcut();
  ASSERT_FALSE(countKeys.isEmpty());

  const QStringList mainTools{"Tool.Disassembler (off)", "Tool.CodeEditor", "Tool.BinaryEditor",
                              "Tool.SystemWebBrowser (off)", "Tool.RSSReader (off)", "Tool.CodeAnalyzer",
                              "Tool.Preprocessor", "Tool.SyntaxChecker", "Tool.CodeFormatter", "-",
                              "Tool.CountLines", "Tool.Words"};
  const QStringList projectTools{"Tool.Disassembler (off)", "Tool.CodeEditor (off)", "Tool.BinaryEditor (off)",
                                 "Tool.SystemWebBrowser (off)", "Tool.RSSReader (off)", "Tool.CodeAnalyzer",
                                 "Tool.Preprocessor (off)", "Tool.SyntaxChecker", "Tool.CodeFormatter (off)", "-",
                                 "Tool.CountLines", "Tool.Words"};
  const struct
  {
    ProjectElement *node;
    const char *popup;
    QStringList tools; // empty: the main window's menu for the node
  } table[] = {
    {main, "Open Wit&h", mainTools},
    {project, "Open &With (Recursive)", projectTools},
    {folder, "Open &With (Recursive)", {}},
    {solution, "Open &With (Recursive)", {}},
  };
  for (const auto &row : table) {
    ProjectItem *item = explorerRow(explorer, row.node);
    ASSERT_NE(item, nullptr) << row.popup;
    explorer->tree()->setCurrentItem(item);
    QMenu menu;
    explorer->fillContextMenu(menu, item);
    QMenu *tools = popupTitled(menu, row.popup);
    ASSERT_NE(tools, nullptr) << row.popup << " on " << item->text(0).toStdString();
    // The main window's menu now aims at the row's node.
    QStringList expected = row.tools;
    if (expected.isEmpty()) {
      // Folder and solution rows carry no list of their own; the main window's menu, aimed at the
      // same node, supplies it. The popup is looked up again afterwards because the context menu
      // has been filled anew.
      window_->setContextElement(row.node);
      expected = menuEntries(window_->openWithMenu());
      explorer->fillContextMenu(menu, item); // aim again
      tools = popupTitled(menu, row.popup);
    }
    EXPECT_EQ(menuEntries(tools), expected) << item->text(0).toStdString();
    // No key shows in the context menu; the tools keep theirs.
    EXPECT_EQ(entriesWithKeys(&menu), QStringList()) << item->text(0).toStdString();
    EXPECT_EQ(count->shortcut(), countKeys);
  }

  // Chosen from main.c's popup, the line counter runs on main.c alone, as
  // wc counts it.
  ProjectItem *mainRow = explorerRow(explorer, main);
  explorer->tree()->setCurrentItem(mainRow);
  QMenu menu;
  explorer->fillContextMenu(menu, mainRow);
  QMenu *tools = popupTitled(menu, "Open Wit&h");
  ASSERT_NE(tools, nullptr);
  QAction *countCopy = nullptr;
  for (QAction *a : tools->actions())
    if (a->objectName() == "Tool.CountLines")
      countCopy = a;
  ASSERT_NE(countCopy, nullptr);
  // The popup holds an action of its own under the tool's object name. The copy can therefore go
  // without a key while the tool keeps its shortcut, and triggering the copy still runs the tool,
  // as the counts below show.
  EXPECT_NE(countCopy, static_cast<QAction *>(count));
  countCopy->trigger();
  // One file, where the run on the whole project in the earlier test processed four: the popup
  // aims the tool at the row it was opened on.
  EXPECT_EQ(count->processed(), 1);
  EXPECT_EQ(count->statuses(), QList<int>{0});
  ASSERT_NE(count->log(), nullptr);
  const QString expected = reference({"wc", "-l", QFileInfo(dir_ + "/main.c").absoluteFilePath()}).trimmed();
  EXPECT_TRUE(logLines(count->log()).contains(expected)) << logLines(count->log()).join("\n").toStdString();
  EXPECT_EQ(count->shortcut(), countKeys);

  // Shown on its own as a context menu (as the history window does), the
  // main window's menu shows no keys either, and the tools keep theirs.
  window_->setContextElement(main);
  window_->show();
  QMenu *openWith = window_->openWithMenu();
  openWith->popup(window_->mapToGlobal(QPoint(100, 100)));
  QApplication::processEvents();
  EXPECT_EQ(entriesWithKeys(openWith), QStringList());
  EXPECT_EQ(menuEntries(openWith), mainTools);
  EXPECT_EQ(count->shortcut(), countKeys);
  openWith->hide();
  window_->hide();

  // Pictures: the file row's menu with its tools popup open, and the
  // build configuration chooser.
  {
    window_->show();
    QDir().mkpath(MORVALEN_BUILD_DIR "/screens/tools-menus");
    QMenu shown;
    explorer->fillContextMenu(shown, mainRow);
    shown.popup(window_->mapToGlobal(QPoint(200, 150)));
    QApplication::processEvents();
    QMenu *sub = popupTitled(shown, "Open Wit&h");
    ASSERT_NE(sub, nullptr);
    // Placed by hand at the right edge of the menu, four pixels inside it, because nothing hovers
    // over the entry to open the popup.
    sub->popup(shown.mapToGlobal(QPoint(shown.width() - 4, 0)));
    QApplication::processEvents();
    shown.grab().save(MORVALEN_BUILD_DIR "/screens/tools-menus/explorer-file-menu.png");
    sub->grab().save(MORVALEN_BUILD_DIR "/screens/tools-menus/explorer-open-with.png");
    shown.grab().save(screensDirectory() + "/explorer-file-menu.png");
    sub->hide();
    shown.hide();
    auto *configurations = qobject_cast<QMenu *>(GUIBuilder::findObject("BuildConfigurationMenu"));
    ASSERT_NE(configurations, nullptr);
    configurations->popup(window_->mapToGlobal(QPoint(300, 60)));
    QApplication::processEvents();
    configurations->grab().save(MORVALEN_BUILD_DIR "/screens/tools-menus/build-configuration-menu.png");
    configurations->hide();
    auto *projects = qobject_cast<QMenu *>(GUIBuilder::findObject("ActiveProjectMenu"));
    ASSERT_NE(projects, nullptr);
    projects->popup(window_->mapToGlobal(QPoint(300, 60)));
    QApplication::processEvents();
    projects->grab().save(MORVALEN_BUILD_DIR "/screens/tools-menus/active-project-menu.png");
    projects->hide();
    window_->hide();
  }

  // A file row opens or edits by its file type: "&Open" where editing is
  // the default, "&Edit" where it is not, neither where the type can't
  // edit; "Run" where the type runs.
  const QString libraryDir = work_.filePath("extra");
  QDir().mkpath(libraryDir);
  const struct
  {
    const char *name;
    const char *open; // "&Open", "&Edit" or ""
    bool run;
  } files[] = {
    {"main.c", "&Open", false},
    {"image.bin", "&Edit", false},
    {"check.js", "&Open", true},
    {"bundle.kqq", "", false},
  };
  ProjectItem *folderRow = explorerRow(explorer, folder);
  ASSERT_NE(folderRow, nullptr);
  for (const auto &f : files) {
    ProjectItem *row = nullptr;
    if (QString::fromLatin1(f.name) == "main.c") {
      row = mainRow;
    } else {
      const QString path = libraryDir + "/" + f.name;
      // The added files all have the same two bytes of content, so it is the name that decides the
      // file type and with it the entries.
      writeFile(path, "x\n");
      row = explorer->addFile(folderRow, path, true);
    }
    ASSERT_NE(row, nullptr) << f.name;
    const QStringList entries = explorer->contextMenuEntries(row);
    // Looks at the entries from the "#Item" marker on, leaving aside what the menu lists before
    // it.
    const QStringList item = entries.mid(entries.indexOf("#Item"));
    EXPECT_EQ(item.contains("&Open"), QString::fromLatin1(f.open) == "&Open") << f.name;
    EXPECT_EQ(item.contains("&Edit"), QString::fromLatin1(f.open) == "&Edit") << f.name;
    EXPECT_EQ(item.contains("Run"), f.run) << f.name;
    EXPECT_TRUE(item.contains(">Open Wit&h")) << f.name;
  }

  // Generated rows (outputs of a build) likewise, their tools aimed at the
  // file: "Open &With" holds what the main window offers for the path.
  const struct
  {
    const char *name;
    const char *open;
  } outputs[] = {{"hello.bin", "&Edit"}, {"hello.xml", "&Open"}, {"hello.o", ""}, {"hello.map", "&Open"}};
  for (const auto &o : outputs) {
    const QString path = libraryDir + "/" + o.name;
    writeFile(path, "x\n");
    // Made with a path and a kind instead of a project element, so its tools are compared with
    // those the main window offers for a bookmark on that path.
    auto *generated = new ProjectItem(folderRow, path, ProjectItem::GeneratedFileKind);
    const QStringList entries = explorer->contextMenuEntries(generated);
    EXPECT_EQ(entries.contains("&Open"), QString::fromLatin1(o.open) == "&Open") << o.name;
    EXPECT_EQ(entries.contains("&Edit"), QString::fromLatin1(o.open) == "&Edit") << o.name;
    explorer->tree()->setCurrentItem(generated);
    QMenu generatedMenu;
    explorer->fillContextMenu(generatedMenu, generated);
    QMenu *generatedTools = popupTitled(generatedMenu, "Open &With");
    ASSERT_NE(generatedTools, nullptr) << o.name;
    // Kept as strings before the window is aimed at the path below, so the comparison does not
    // depend on what that does to the popup.
    const QStringList shown = menuEntries(generatedTools);
    window_->setContextBookmark(Bookmark(path, 0));
    EXPECT_EQ(shown, menuEntries(window_->openWithMenu())) << o.name;
    EXPECT_TRUE(shown.contains("Tool.CodeEditor")) << o.name << " " << shown.join(", ").toStdString();
    EXPECT_EQ(entriesWithKeys(&generatedMenu), QStringList()) << o.name;
    // Deleting the item also takes it out of the tree, so the next output starts from the same
    // folder row.
    delete generated;
  }
}

// Follows seven commands and the configuration box through the states no solution, loaded,
// running, stopped, idle and closed.
TEST_F(ToolsMenu, TheCommandsOnASolutionAreOfferedOnlyWhileOneIsLoaded)
{
  // A menu is judged by the action that opens it, any other command by its own state. A name that
  // is not found gives "missing", which equals neither "on" nor "off" and so fails the comparison
  // with its name shown.
  auto enabled = [](const char *name) {
    auto *object = GUIBuilder::findObject(QString::fromLatin1(name));
    if (auto *menu = qobject_cast<QMenu *>(object))
      return menu->menuAction()->isEnabled() ? QString("on") : QString("off");
    if (auto *action = qobject_cast<QAction *>(object))
      return action->isEnabled() ? QString("on") : QString("off");
    return QString("missing");
  };
  // (Compile follows the file it would compile, not only the solution: it
  // is checked with the explorer's selection and the editors elsewhere.)
  const char *const commands[] = {"BuildBuildSolution",        "BuildBuildProject",       "ViewProjectConfigurations",
                                  "ViewProjectDependencies",   "ProjectSetActiveProject", "BuildConfigurationMenu",
                                  "ActiveProjectMenu"};
  auto states = [&] {
    QStringList s;
    for (const char *name : commands)
      s << QString::fromLatin1(name) + " " + enabled(name);
    return s;
  };
  // Builds the expected list. With the default -1 each command gets `state`; otherwise those from
  // position `except` on get `other`. all("on", 4, "off") gives "on" for positions 0 to 3 and
  // "off" for 4 to 6.
  auto all = [&](const QString &state, int except = -1, const QString &other = QString()) {
    QStringList s;
    for (int i = 0; i < int(std::size(commands)); ++i)
      s << QString::fromLatin1(commands[i]) + " " + (i >= except && except >= 0 ? other : state);
    return s;
  };
  // Before any solution.
  EXPECT_EQ(states(), all("off"));
  ASSERT_NE(window_->configurationCombo(), nullptr);
  EXPECT_FALSE(window_->configurationCombo()->isEnabled());
  // The hello sample loaded.
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  EXPECT_EQ(states(), all("on"));
  EXPECT_TRUE(window_->configurationCombo()->isEnabled());
  // While a program runs or stands stopped the build commands stay, the
  // choices of configuration and active project do not.
  for (int state : {int(TolmWindow::Running), int(TolmWindow::Stopped)}) {
    window_->setState(state);
    EXPECT_EQ(states(), all("on", 4, "off")) << state;
    EXPECT_FALSE(window_->configurationCombo()->isEnabled()) << state;
  }
  window_->setState(TolmWindow::Idle);
  EXPECT_EQ(states(), all("on"));
  // Closed again.
  window_->closeSolution();
  // Closing may leave no project system at all or one without a solution; both count as closed.
  ASSERT_FALSE(ProjectSystem::instance() && ProjectSystem::instance()->hasSolution());
  EXPECT_EQ(states(), all("off"));
  EXPECT_FALSE(window_->configurationCombo()->isEnabled());
}

// Plants one error in main.c and expects the syntax checker to report what gcc reports when run
// directly, then has the preprocessor tool write its output and show it three times over.
TEST_F(ToolsMenu, TheSyntaxCheckerAndThePreprocessorRunOnASourceFileOfTheProject)
{
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  window_->setBuildConfiguration("Debug");
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *main = child(ps->solution(), "file_name", "main.c");
  ASSERT_NE(main, nullptr);
  // The compilers of the installation.
  ps->setLocalValue(child(ps->solution(), "Name", "hello"), "build_toolchain_directory", "Common",
                    MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  // One planted error.
  {
    // In a block of its own so that the file is closed, and the added line on disk, before gcc and
    // the tools read it.
    QFile file(dir_ + "/main.c");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("int broken = ;\n");
  }
  QProcess gcc;
  gcc.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-fsyntax-only", "-I", dir_, dir_ + "/main.c"});
  ASSERT_TRUE(gcc.waitForFinished(60000));
  // gcc's errors as "line: message".
  auto errorsOf = [](const QStringList &lines) {
    QStringList found;
    // Captures the line number and the message and drops the column: "main.c:40:14: error:
    // expected expression" becomes "40: expected expression". The pattern is not tied to the start
    // of the line, so any directory may precede the name.
    const QRegularExpression error(R"(main\.c:(\d+):\d+: error: (.*)$)");
    for (const QString &line : lines) {
      const QRegularExpressionMatch m = error.match(line);
      if (m.hasMatch())
        found << m.captured(1) + ": " + m.captured(2);
    }
    return found;
  };
  const QStringList gccErrors = errorsOf(QString::fromUtf8(gcc.readAllStandardError()).split('\n'));
  // Exactly one error is needed here: an empty list would let the later comparison succeed against
  // a checker that found nothing.
  ASSERT_EQ(gccErrors.size(), 1);

  Tool *checker = window_->internalTools().value(7);
  ASSERT_NE(checker, nullptr);
  ASSERT_EQ(checker->objectName(), "Tool.SyntaxChecker");
  window_->setContextElement(main);
  ASSERT_TRUE(checker->isEnabled());
  checker->trigger();
  BuildLog *log = checker->log();
  ASSERT_NE(log, nullptr);
  int errors = 0;
  // Errors are counted over all top-level rows, so it does not matter under which of them the
  // checker files the message.
  for (BuildLogItem *row : log->topLevelItems())
    errors += row->errorCount();
  EXPECT_EQ(errors, 1) << logLines(log).join("\n").toStdString();
  EXPECT_EQ(errorsOf(logLines(log)), gccErrors) << logLines(log).join("\n").toStdString();
  EXPECT_EQ(window_->outputWindow()->findLog("Syntax Checker"), log);
  // Nothing of the run went to the build transcript.
  if (BuildLog *transcript = BuildLog::buildLog())
    for (BuildLogItem *row : transcript->topLevelItems())
      EXPECT_FALSE(row->message().contains("main.c")) << row->message().toStdString();

  // The preprocessor shows the file with its header read in.
  auto *preprocessor = qobject_cast<PreprocessorTool *>(window_->internalTools().value(6));
  ASSERT_NE(preprocessor, nullptr);
  window_->setContextElement(main);
  ASSERT_TRUE(preprocessor->isEnabled());
  preprocessor->trigger();
  ASSERT_FALSE(preprocessor->output().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(preprocessor->output())) << preprocessor->output().toStdString() << "\n" << (BuildLog::buildLog() ? logLines(BuildLog::buildLog()).join("\n").toStdString() : std::string("no transcript"));
  auto *shown = qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(preprocessor->output())));
  ASSERT_NE(shown, nullptr);
  QFile header(dir_ + "/stats.h");
  ASSERT_TRUE(header.open(QIODevice::ReadOnly));
  // Every function the header declares is in the output, as gcc -E has it.
  QProcess cpp;
  cpp.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-E", "-P", "-I", dir_, dir_ + "/main.c"});
  ASSERT_TRUE(cpp.waitForFinished(60000));
  // This local hides the helper function of the same name for the rest of the test.
  const QString reference = QString::fromUtf8(cpp.readAllStandardOutput());
  for (const char *name : {"count_primes", "weight_sum", "write_text"}) {
    EXPECT_TRUE(reference.contains(name)) << name;
    EXPECT_TRUE(shown->document()->text().contains(name)) << name;
  }
  // A second run reads the new output into the open editor; an edit made
  // there is never thrown away.
  {
    QFile file(dir_ + "/main.c");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("int added_after_the_first_run;\n");
  }
  // The target has to be set again before each trigger, since a tool lets go of its node after a
  // run.
  preprocessor->setTarget(main, "Debug");
  preprocessor->trigger();
  // Pointer comparison: the output is read into the editor that is already open, and no second one
  // appears.
  EXPECT_EQ(window_->findEditor(Path(preprocessor->output())), shown);
  EXPECT_TRUE(shown->document()->text().contains("added_after_the_first_run"));
  shown->document()->insertText(CodeBufferPosition(0, 0), QStringLiteral("/* mine */"));
  ASSERT_TRUE(shown->isModified());
  preprocessor->setTarget(main, "Debug");
  preprocessor->trigger();
  EXPECT_TRUE(shown->document()->text().startsWith("/* mine */"));
}

// The element belongs to the solution, so after closeSolution() the pointer `file` must not be
// followed any more; the tool has to have dropped it too.
TEST_F(ToolsMenu, ANodeGoneAfterTheMenuWasFilledIsNeverUsed)
{
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *file = child(ps->solution(), "file_name", "my stats.c");
  ASSERT_NE(file, nullptr);
  ExternalTool *words = window_->userTools().value(1);
  ASSERT_NE(words, nullptr);
  window_->setContextElement(file);
  EXPECT_EQ(words->node(), file);
  // The solution closes while the tools still hold the file; the tool's
  // shortcut then runs it.
  window_->closeSolution();
  ASSERT_FALSE(window_->isSolutionLoaded());
  words->trigger();
  // Triggering without a target does nothing: no file processed, no status recorded, no node held.
  EXPECT_EQ(words->processed(), 0);
  EXPECT_EQ(words->node(), nullptr);
  EXPECT_TRUE(words->statuses().isEmpty());
}

// Replaces the search providers in the shipped GUI description with two known ones and checks that
// a window built from it offers these in the same order.
TEST_F(ToolsMenu, SearchProvidersOfTheGuiDescriptionFillTheWebSearchMenu)
{
  delete window_;
  window_ = nullptr;
  QFile shipped(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(shipped.readAll());
  ASSERT_TRUE(text.contains("</tolm>"));
  // Only the providers below.
  text.remove(QRegularExpression(QStringLiteral("<searchproviders>.*</searchproviders>"),
                                 QRegularExpression::DotMatchesEverythingOption));
  // The new block goes in front of the closing root tag. %1 marks the place of the search words
  // and has to reach the tool unfilled.
  text.replace("</tolm>", "  <searchproviders>\n"
                          "    <item name=\"Search.Datasheets\">\n"
                          "      <menu>&amp;Datasheets</menu>\n"
                          "      <query>https://example.org/find?q=%1</query>\n"
                          "    </item>\n"
                          "    <item name=\"Search.Errata\"><menu>&amp;Errata</menu>"
                          "<query>https://example.org/errata?part=%1</query></item>\n"
                          "  </searchproviders>\n</tolm>");
  GUIBuilder builder;
  ASSERT_TRUE(builder.loadText(text, QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  window_ = makeMainWindow(builder);
  QStringList names, queries;
  for (WebSearchTool *tool : window_->webSearchTools()) {
    names << tool->objectName();
    queries << tool->query();
  }
  EXPECT_EQ(names, (QStringList{"Search.Datasheets", "Search.Errata"}));
  EXPECT_EQ(queries, (QStringList{"https://example.org/find?q=%1", "https://example.org/errata?part=%1"}));
  QMenu *web = window_->searchWithMenu();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->title(), "On the &Web");
  QStringList entries;
  for (QAction *a : web->actions())
    entries << a->text();
  EXPECT_EQ(entries, (QStringList{"&Datasheets", "&Errata"}));
  // The user tools are there as before.
  EXPECT_EQ(window_->userTools().size(), 2);
  // This window was built from the local builder, so it goes before the builder is destroyed at
  // the end of the test, instead of waiting for TearDown.
  delete window_;
  window_ = nullptr;
}

// The shipped web searches, chosen from Search > Find In > On the Web and
// from the
// editor's Find Extras submenu: the browser of the setting gets the
// provider's address with the selection (or the word at the caret)
// percent-encoded as one argument of its own, never through a shell.
TEST_F(ToolsMenu, AWebSearchHandsTheBrowserTheQueryOfTheWordAtTheCaret)
{
  const QString bin = work_.filePath("bin");
  QDir().mkpath(bin);
  const QString record = work_.filePath("browser.txt");
  // Stands in for a browser: writes each argument on a line of its own, first to a .part file that
  // is then renamed. The record thus appears complete, and a test that waits for it to exist
  // cannot read half of it.
  writeFile(bin + "/record-browser", QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.part\"\n"
                                                    "mv \"%1.part\" \"%1\"\n")
                                         .arg(record)
                                         .toUtf8());
  QFile::setPermissions(bin + "/record-browser", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The setting is a command line: the program's path in quotes, followed by an option that must
  // reach the program as a separate argument.
  settings_->option("Environment/External Web Browser")->setValue("\"" + bin + "/record-browser\" --new-tab");
  // Column 6 of the first line lies inside uart_init. Columns 11 to 27 of the second hold a
  // b&c;$(touch x), text in which a shell would see separators and a command to run.
  writeFile(work_.filePath("words.c"), "int uart_init(void);\nchar *s = \"a b&c;$(touch x)\";\n");
  TolmCodeEdit *edit = window_->openTextFile(Path(work_.filePath("words.c")));
  ASSERT_NE(edit, nullptr);
  auto entryOf = [](QMenu *menu, const QString &text) -> QAction * {
    for (QAction *a : menu ? menu->actions() : QList<QAction *>())
      if (a->text() == text)
        return a;
    return nullptr;
  };
  struct Case {
    const char *how;
    int line, column, selectTo; // selectTo < 0: no selection
    const char *entry;
    bool fromEditor;
    const char *url;
  } cases[] = {
    {"Search menu, word at caret", 0, 6, -1, "&Web Search", false, "https://duckduckgo.com/?q=uart_init"},
    {"Find Extras, word at caret", 0, 6, -1, "&Code Search", true, "https://github.com/search?type=code&q=uart_init"},
    {"Find Extras, selection", 1, 11, 27, "&Web Search", true,
     "https://duckduckgo.com/?q=a%20b%26c%3B%24%28touch%20x%29"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    // The record of the previous case would end the wait below at once.
    QFile::remove(record);
    window_->focusEdit(edit);
    edit->document()->clearSelection();
    edit->document()->setCaret(c.line, c.column);
    if (c.selectTo >= 0)
      // Selected from its end, the caret on the word "a" it starts with.
      edit->document()->setSelection(CodeBufferPosition(c.line, c.selectTo), CodeBufferPosition(c.line, c.column));
    QAction *entry = nullptr;
    // Owns the editor's context menu until the end of the case, because the entry taken from it is
    // triggered further down.
    std::unique_ptr<QMenu> context;
    if (c.fromEditor) {
      context.reset(edit->contextMenu(QPoint()));
      QMenu *extras = nullptr;
      for (QAction *a : context->actions())
        if (a->menu() && a->text() == "Find E&xtras")
          extras = a->menu();
      ASSERT_NE(extras, nullptr);
      QStringList sections;
      for (QAction *a : extras->actions())
        if (a->isSeparator() && !a->text().isEmpty())
          sections << a->text();
      EXPECT_EQ(sections, (QStringList{"In Sarnel...", "On the Web..."}));
      entry = entryOf(extras, c.entry);
    } else {
      QMenu *search = nullptr;
      for (QAction *a : window_->menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == "SearchMenu")
          search = a->menu();
      ASSERT_NE(search, nullptr);
      QAction *findIn = entryOf(search, "Find In");
      ASSERT_NE(findIn, nullptr);
      QAction *web = entryOf(findIn->menu(), "On the &Web");
      ASSERT_NE(web, nullptr);
      entry = entryOf(web->menu(), c.entry);
    }
    ASSERT_NE(entry, nullptr) << c.entry;
    ASSERT_TRUE(edit->document()->hasSelection() || c.selectTo < 0);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    // The browser is started without waiting for it, so the test waits up to 30 seconds for its
    // record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000))
      << "the browser was not started: " << boxes_.join('\n').toStdString();
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Exactly two lines: the option and the whole address. A blank or semicolon passed on
    // unencoded, or a split address, would show here.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts), (QStringList{"--new-tab", c.url}));
  }
  EXPECT_FALSE(QFile::exists(work_.filePath("x")));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// Tools > Check Syntax in the editor of a source file of the solution: the
// project system's syntax check of that file, its compiler errors (as gcc
// -fsyntax-only gives them) in the Syntax Checker's pane.  The same
// command is off in a file that is no part of the solution.
TEST_F(ToolsMenu, CheckSyntaxInASourceEditorChecksTheFileThroughItsProject)
{
  ASSERT_TRUE(window_->openSolution(dir_ + "/hello.kqp"));
  // The check compiles the file as part of its project, so the configuration is fixed, and the
  // toolchain directory below is set on the project.
  window_->setBuildConfiguration("Debug");
  ProjectSystem *ps = ProjectSystem::instance();
  ps->setLocalValue(child(ps->solution(), "Name", "hello"), "build_toolchain_directory", "Common",
                    MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  {
    QFile file(dir_ + "/main.c");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("static int broken = ;\n");
  }
  QProcess gcc;
  gcc.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-fsyntax-only", "-I", dir_, dir_ + "/main.c"});
  ASSERT_TRUE(gcc.waitForFinished(60000));
  const QRegularExpression error(R"(main\.c:(\d+):\d+: error: (.*)$)");
  auto errorsOf = [&error](const QStringList &lines) {
    QStringList found;
    for (const QString &line : lines)
      if (const QRegularExpressionMatch m = error.match(line); m.hasMatch())
        found << m.captured(1) + ": " + m.captured(2);
    return found;
  };
  const QStringList gccErrors = errorsOf(QString::fromUtf8(gcc.readAllStandardError()).split('\n'));
  // Rules out an empty expected list, which a check that did nothing would also match.
  ASSERT_EQ(gccErrors.size(), 1);

  window_->show();
  auto *edit = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(dir_ + "/main.c")));
  ASSERT_NE(edit, nullptr);
  // An editor gains the focus only in an active window, and that may take a while, so the window
  // is activated and the focus waited for. updateGUI() then brings the commands' enabled state
  // into line with the editor in front.
  auto focus = [this](TolmCodeEdit *e) {
    window_->activateWindow();
    window_->focusEdit(e);
    ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }, 30000));
    window_->updateGUI();
  };
  focus(edit);
  // One action serves all editors; the same object is looked at again below, when the file outside
  // the solution has the focus.
  QAction *check = qobject_cast<QAction *>(GUIBuilder::findObject("ToolCheckSyntax"));
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(check->isEnabled());
  check->trigger();
  Tool *checker = nullptr;
  for (Tool *tool : window_->internalTools())
    if (tool->objectName() == "Tool.SyntaxChecker")
      checker = tool;
  ASSERT_NE(checker, nullptr);
  ASSERT_NE(checker->log(), nullptr);
  EXPECT_EQ(errorsOf(logLines(checker->log())), gccErrors) << logLines(checker->log()).join("\n").toStdString();

  // A file outside the solution: no check.
  QFile other(work_.filePath("elsewhere.c"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("int x;\n");
  // Closed so that the content is on disk before the editor opens the file.
  other.close();
  auto *outside = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(other.fileName())));
  ASSERT_NE(outside, nullptr);
  focus(outside);
  EXPECT_FALSE(check->isEnabled());
}
