// A program under the debugger asks the host, through debug I/O, to load
// another program's symbols (with a breakpoint where it will stop), to
// unload them again, and reports its own errors: each request reaches the
// session in the main window. The second program's symbol names come from
// arm-none-eabi-nm, the stops from the program's own source lines.
#include "BreakpointList.h"
#include "BreakpointWindow.h"
#include "IdeTestFixture.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "SymbolsWindow.h"
#include "TolmListView.h"
#include "TolmLabel.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The example's debug I/O program, replaced: request 120 loads symbols
// (path, load offset, breakpoint expression), 121 unloads them and 5
// reports an error text.
const char program[] = R"src(#include <stdlib.h>
#include "stats.h"

int debugio_request(int op, void *arguments);
int debugio_word(int op, int value);

struct load_request { const char *path; unsigned offset; const char *at; };
struct unload_request { const char *path; };

int main(void)
{
  const struct load_request load = {"$(ProjectDir)/extra.o", 0, "%1"};
  debugio_request(120, (void *)&load);
  const int primes = count_primes(STATS_LIMIT);
  const struct unload_request unload = {"$(ProjectDir)/extra.o"};
  debugio_request(121, (void *)&unload);
  const int weights = weight_sum(); /* unloaded */
  debugio_word(5, (int)"sensor 3 lost");
  exit(primes + weights);
}
)src";

QStringList nmNames(const QString &file)
{
  QStringList names;
  for (const QString &text : toolOutput("arm-none-eabi-nm", {file}).split('\n')) {
    const QStringList f = text.split(' ', Qt::SkipEmptyParts);
    if (f.size() >= 2 && !f.last().startsWith('$'))
      names << f.last();
  }
  names.removeDuplicates();
  names.sort();
  return names;
}

QStringList browserNames(SymbolsWindow *symbols)
{
  QStringList names;
  for (int i = 0; i < symbols->listView()->topLevelItemCount(); ++i) {
    const QString name = symbols->listView()->topLevelItem(i)->text(0);
    if (!name.startsWith('.'))
      names << name;
  }
  names.removeDuplicates();
  names.sort();
  return names;
}

int lineOf(const QString &text, const char *marker)
{
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(QLatin1String(marker)))
      return i + 1;
  return -1;
}

class DebugIOSymbols : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // Each box as its caption, heading and text; the status bar's error
    // text is kept as each box shows.
    ASSERT_NO_FATAL_FAILURE(setUpIde([this](TolmMessageBox &box) {
      QString heading;
      for (QLabel *label : box.findChildren<QLabel *>())
        if (label != static_cast<QLabel *>(box.bodyLabel()) && !label->text().isEmpty() && heading.isEmpty())
          heading = label->text();
      boxes_ << box.windowTitle() + ": " + heading + ": " + box.text();
      if (window_)
        errorsAtBoxes_ << static_cast<TolmStatusBar *>(window_->statusBar())->messageText();
      return int(TolmDialog::Yes);
    }));
    makeWindow();
    window_->setLocationOpener(&opener_);
  }
  void TearDown() override { tearDownIde(); }

  // The example with the program above, its breakpoint expression given;
  // extra.o (the C library's start-up object) beside it.
  void openWith(const QString &breakAt)
  {
    copySample(MORVALEN_INSTALL_TREE "/samples/hello");
    ASSERT_FALSE(HasFatalFailure());
    source_ = QString::fromLatin1(program).arg(breakAt);
    QFile file(sample_ + "/debugio_main.c");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(source_.toUtf8());
    file.close();
    extra_ = sample_ + "/extra.o";
    const QString crt0 = toolOutput("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-print-file-name=crt0.o"});
    ASSERT_TRUE(QFileInfo(crt0).isAbsolute() && QFile::copy(crt0, extra_)) << crt0.toStdString();
    activate("hello.kqp", "hello_debugio", "DebugIO");
    ASSERT_FALSE(HasFatalFailure());
    elf_ = ProjectSystem::instance()->outputFileName(project_, "DebugIO", true);
    window_->show();
  }

  QStringList loaded()
  {
    QStringList names;
    if (SymbolicDebuggerInterface *d = window_->currentDebugger())
      for (const QString &path : d->loadedFiles())
        names << QFileInfo(path).fileName();
    return names;
  }

  bool goToStop()
  {
    window_->debugGoClicked();
    return waitForStop();
  }

  QStringList boxes_, errorsAtBoxes_;
  RecordingOpener opener_;
  QString source_, extra_;
};

TEST_F(DebugIOSymbols, TheProgramLoadsAndUnloadsSymbolsAndReportsItsErrors)
{
  ASSERT_NO_FATAL_FAILURE(openWith("count_primes"));
  auto *symbols = window_->findChild<SymbolsWindow *>();
  ASSERT_NE(symbols, nullptr);
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  // The start's own question (build the changed program first) is behind.
  boxes_.clear();
  EXPECT_EQ(loaded(), QStringList{QFileInfo(elf_).fileName()});

  // The load request: the second program's symbols are there, and the
  // program stops at the breakpoint the request named.
  ASSERT_TRUE(goToStop()) << boxes_.join("; ").toStdString();
  EXPECT_EQ(function(), "count_primes");
  EXPECT_EQ(loaded(), (QStringList{QFileInfo(elf_).fileName(), "extra.o"}));
  symbols->showWindow();
  symbols->groupByNone();
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return symbols->executablesComboBox()->count() == 2; }, 30000));
  EXPECT_EQ(browserNames(symbols), nmNames(extra_));

  // The unload request drops them and the debugger's breakpoints; the
  // user's breakpoint is set again, and the program stops there.
  const int unloadedLine = lineOf(source_, "/* unloaded */");
  ASSERT_NE(window_->breakpointWindow()->model()->setBreakpoint(Path(sample_ + "/debugio_main.c"), unloadedLine,
                                                                 BreakpointEnabled),
            nullptr);
  window_->setUserBreakpoints();
  ASSERT_TRUE(goToStop()) << boxes_.join("; ").toStdString();
  EXPECT_EQ(window_->stopLine(), unloadedLine);
  EXPECT_EQ(loaded(), QStringList{QFileInfo(elf_).fileName()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return symbols->executablesComboBox()->count() == 1; }, 30000));
  EXPECT_EQ(browserNames(symbols), nmNames(elf_));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();

  // The program's error text stops it and is shown in a box and in the
  // status bar.
  window_->debugGoClicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.isEmpty(); }, 30000)) << window_->state();
  EXPECT_EQ(boxes_, QStringList{QCoreApplication::applicationName() + ": Target server error: sensor 3 lost"});
  EXPECT_EQ(errorsAtBoxes_.value(errorsAtBoxes_.size() - 1), "sensor 3 lost");
  ASSERT_TRUE(waitForStop());
  window_->debugStopClicked();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
}

TEST_F(DebugIOSymbols, ABreakpointThatCannotBeSetIsReportedAndTheProgramGoesOn)
{
  ASSERT_NO_FATAL_FAILURE(openWith("no_such_function"));
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  // The start's own question (build the changed program first) is behind.
  boxes_.clear();
  const int unloadedLine = lineOf(source_, "/* unloaded */");
  ASSERT_NE(window_->breakpointWindow()->model()->setBreakpoint(Path(sample_ + "/debugio_main.c"), unloadedLine,
                                                                 BreakpointEnabled),
            nullptr);
  window_->setUserBreakpoints();
  ASSERT_TRUE(goToStop()) << boxes_.join("; ").toStdString();
  EXPECT_EQ(window_->stopLine(), unloadedLine);
  // An error goes to the status bar or, by the error display setting, to a
  // box.
  const QString shown = boxes_.isEmpty() ? static_cast<TolmStatusBar *>(window_->statusBar())->messageText()
                                         : boxes_.join("; ");
  EXPECT_LE(boxes_.size(), 1) << shown.toStdString();
  EXPECT_TRUE(shown.contains("failed to set debug_load breakpoint at ")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("no_such_function")) << shown.toStdString();
  window_->debugStopClicked();
}

} // namespace
