// The main window's side of the language-service windows: the outline
// shows the current code editor, the documentation generator reads the
// unsaved text of open editors, and the symbol browser is handed the
// active project's executable.

#include "ARMSarnelEnvironmentSettings.h"
#include "BreakpointList.h"
#include "BreakpointWindow.h"
#include "BuildLog.h"
#include "ClangDLL.h"
#include "ClangInterface.h"
#include "CodeEditDocument.h"
#include "DocGen.h"
#include "DocGenSystem.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "OutlineWindow.h"
#include "OutputWindow.h"
#include "SourceNavigatorWindow.h"
#include "SymbolsWindow.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

void createDockWindows(TolmWindow *window);

namespace
{
QStringList shown(const OutlineWindow &window)
{
  QStringList rows;
  for (QTreeWidgetItemIterator it(window.listView()); *it; ++it)
    rows << (*it)->text(0);
  return rows;
}

class LanguageWindows : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    window_ = new TolmWindow(&builder_, QString());
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    window_->attachLanguageWindows();
  }
  void TearDown() override
  {
    delete window_;
    TolmMessageBox::setAnswerer({});
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  QString writeFile(const QString &name, const QByteArray &text)
  {
    QFile f(root_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  }

  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
};
} // namespace

// Shown, the outline lists the current editor's file, and follows the
// focus to another editor; once attached, attaching again changes nothing.
TEST_F(LanguageWindows, OutlineShowsTheCurrentEditor)
{
  const QString led = writeFile("led.c", "int ticks;\nvoid led_on(void);\n");
  const QString uart = writeFile("uart.c", "void uart_init(unsigned baud);\n");
  TolmCodeEdit *ledEditor = window_->openTextFile(Path(led));
  ASSERT_NE(ledEditor, nullptr);
  auto *outline = window_->findChild<OutlineWindow *>();
  ASSERT_NE(outline, nullptr);
  window_->attachLanguageWindows();
  window_->show();
  outline->showWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(outline->editor(), ledEditor);
  EXPECT_EQ(shown(*outline), QStringList({"ticks", "led_on (void)"}));

  TolmCodeEdit *uartEditor = window_->openTextFile(Path(uart));
  ASSERT_NE(uartEditor, nullptr);
  // The focus moving into the editor is what the window follows.
  emit qApp->focusChanged(ledEditor, uartEditor);
  EXPECT_EQ(outline->editor(), uartEditor);
  EXPECT_EQ(shown(*outline), QStringList({"uart_init (unsigned baud)"}));
  // Focus outside any editor keeps the last one.
  emit qApp->focusChanged(uartEditor, outline->listView());
  EXPECT_EQ(outline->editor(), uartEditor);
}

// The documentation generator reads a file open in an editor from the
// editor, unsaved changes included; a file no editor shows from the disk.
TEST_F(LanguageWindows, DocumentationReadsTheOpenEditors)
{
  const QString header = writeFile("api.h", "/*! \\brief On disk.\n\\synopsis */\nvoid on_disk(void);\n");
  const QString closed = writeFile("closed.h", "/*! \\brief Closed.\n\\synopsis */\nvoid closed_one(void);\n");
  TolmCodeEdit *editor = window_->openTextFile(Path(header));
  ASSERT_NE(editor, nullptr);
  editor->setText("/*! \\brief Typed.\n\\synopsis */\nvoid typed_not_saved(void);\n");
  QStringList lines;
  ASSERT_TRUE(DocGenSystem::instance()->editorLines(header, lines));
  EXPECT_EQ(lines, editor->lines());
  EXPECT_FALSE(DocGenSystem::instance()->editorLines(closed, lines));

  DocGen preview;
  const QString html = preview.preview(0, header, nullptr, 0);
  EXPECT_TRUE(html.contains("typed_not_saved")) << html.toStdString();
  EXPECT_FALSE(html.contains("on_disk"));
  DocGen other;
  EXPECT_TRUE(other.preview(0, closed, nullptr, 0).contains("closed_one"));

  // The window gone, the engine's own answers are back.
  delete window_;
  window_ = nullptr;
  EXPECT_FALSE(DocGenSystem::instance()->editorLines(header, lines));
}

// Without an active project the symbol browser has no program to list.
TEST_F(LanguageWindows, SymbolBrowserWithoutProject)
{
  auto *symbols = window_->findChild<SymbolsWindow *>();
  ASSERT_NE(symbols, nullptr);
  symbols->update();
  EXPECT_EQ(symbols->listView()->topLevelItemCount(), 0);
  EXPECT_EQ(symbols->listView()->emptyText(), QString("No symbols"));
}

// The symbol browser's breakpoint command opens the breakpoint window's
// function form with the symbol's name; the navigator's log is the output
// window's "Source Navigator" pane, shown by Show Source Navigator Log.
TEST_F(LanguageWindows, SymbolBreakpointFormAndNavigatorLogPane)
{
  auto *symbols = window_->findChild<SymbolsWindow *>();
  ASSERT_NE(symbols, nullptr);
  BreakpointWindow *breakpoints = window_->breakpointWindow();
  ASSERT_NE(breakpoints, nullptr);
  QString expression;
  BreakpointWindow::setDialogRunner([&](QDialog *dialog) {
    if (auto *edit = dialog->findChild<QLineEdit *>())
      expression = edit->text();
    return int(QDialog::Accepted);
  });
  emit symbols->expressionBreakpointRequested(QStringLiteral("uart_write"));
  BreakpointWindow::setDialogRunner(nullptr);
  EXPECT_EQ(expression, QString("uart_write"));
  BreakpointEntry *entry = breakpoints->model()->findExpressionEntry(QStringLiteral("uart_write"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->functionBreakpoint);

  auto *navigator = window_->findChild<SourceNavigatorWindow *>();
  ASSERT_NE(navigator, nullptr);
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  navigator->action("SourceBrowserShowLog")->trigger();
  EXPECT_EQ(output->findLog(QStringLiteral("Source Navigator")), navigator->navigatorLog());
  EXPECT_TRUE(output->isCurrentLog(QStringLiteral("Source Navigator")));
}

// The navigator's libclang bridge lives as long as the solution it was made
// for: loading one makes it, closing the solution (through the main
// window's Close Solution) deletes it, and the next load makes a new one.
TEST(LanguageWindowsSolutions, TheBridgeGoesWithItsSolution)
{
  testApplication();
  std::unique_ptr<SystemMacros> macros;
  if (!SystemMacros::instance())
    macros = std::make_unique<SystemMacros>();
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.filePath("user"));
  auto settings = std::make_unique<ARMSarnelEnvironmentSettings>(new NoSaving);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  auto answerer = TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::No); });
  // The in-process bridge, so that its life can be seen here.
  setClangConfiguration(false, defaultLibclangPath());
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  TolmWindow *window = makeMainWindow(builder);
  const QString sample = root.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample}), 0);

  EXPECT_EQ(ClangDLL::inProcessBridge(), nullptr);
  ASSERT_TRUE(window->openSolution(sample + "/hello.kqp"));
  ClangDLL *first = ClangDLL::inProcessBridge();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(clangBridge, first);

  window->closeSolution();
  EXPECT_FALSE(window->isSolutionLoaded());
  EXPECT_EQ(ClangDLL::inProcessBridge(), nullptr);
  EXPECT_EQ(clangBridge, nullptr);

  ASSERT_TRUE(window->openSolution(sample + "/hello.kqp"));
  EXPECT_NE(ClangDLL::inProcessBridge(), nullptr);
  EXPECT_EQ(clangBridge, ClangDLL::inProcessBridge());
  delete window;
  EXPECT_EQ(ClangDLL::inProcessBridge(), nullptr);
  EXPECT_EQ(clangBridge, nullptr);

  setClangConfiguration(true, QString());
  TolmMessageBox::setAnswerer(answerer);
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(before);
}
