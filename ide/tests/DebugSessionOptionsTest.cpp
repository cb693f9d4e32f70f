// The Debugging options read as a session starts and stops on the
// simulator, changed through Tools > Options as the user changes them:
// "Verify Program After Download" adds the verification to the target's
// transcript, "Clear Debug Terminal On Run" empties the debug terminal,
// "Automatically Disconnect When Stopping Debug" leaves the target
// disconnected after Stop; "Step Using Hardware Step" decides how a step
// of the focused disassembly listing goes one instruction, "Close
// Disassembly On Mode Switch" whether the listing goes when the user
// switches back to the source.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "BuildLog.h"
#include "DebugWindowHost.h"
#include "DisassemblyCodeEdit.h"
#include "DisassemblyWindow.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "OutputWindow.h"
#include "TargetIOServerTerminalInterface.h"
#include "TargetIOServerWindow.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DebugSessionOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([this](TolmMessageBox &box) {
      boxes_ << box.text();
      return int(TolmDialog::Yes);
    }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  // The rows of the transcript, with the rows under them, that begin with
  // the text.
  static int rowsStarting(const QList<BuildLogItem *> &rows, const QString &text)
  {
    int n = 0;
    for (BuildLogItem *row : rows) {
      if (row->message().startsWith(text))
        ++n;
      QList<BuildLogItem *> children;
      for (int i = 0; i < row->childCount(); ++i)
        if (auto *child = dynamic_cast<BuildLogItem *>(row->child(i)))
          children << child;
      n += rowsStarting(children, text);
    }
    return n;
  }

  QStringList boxes_;
};

} // namespace

TEST_F(DebugSessionOptions, TheStartAndStopFollowTheOptionsOfTheMoment)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  window_->setState(TolmWindow::Idle);
  ASSERT_TRUE(window_->build(7, false, false));
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  auto *targetLog = qobject_cast<BuildLog *>(output->findLog("&Target"));
  ASSERT_NE(targetLog, nullptr);
  auto *terminal = window_->findChild<TargetIOServerWindow *>();
  ASSERT_NE(terminal, nullptr);
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  const struct
  {
    const char *verify, *clear, *disconnect;
  } cases[] = {{"Yes", "Yes", "No"}, {"No", "No", "Yes"}, {"Yes", "No", "Yes"}, {"No", "Yes", "No"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("verify ") + c.verify + ", clear " + c.clear + ", disconnect " + c.disconnect);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Target/Enable Load Verification", c.verify},
                                                               {"Environment/Clear Debug Terminal On Run", c.clear},
                                                               {"Target/Auto Disconnect", c.disconnect},
                                                               {"Debugging/Show Transcript On Load", "Yes"}}));
    terminal->terminal()->writeText(QStringLiteral("left from before\n"));
    QApplication::processEvents();
    ASSERT_TRUE(terminal->text().contains("left from before"));
    start->trigger();
    ASSERT_TRUE(waitForStop()) << boxes_.join("; ").toStdString();
    ASSERT_EQ(function(), "main");
    QApplication::processEvents();
    // The program's file is downloaded, then verified when asked.
    EXPECT_GT(rowsStarting(targetLog->topLevelItems(), "Downloading"), 0);
    EXPECT_EQ(rowsStarting(targetLog->topLevelItems(), "Verifying") > 0, QString(c.verify) == "Yes");
    EXPECT_EQ(terminal->text().contains("left from before"), QString(c.clear) == "No") << terminal->text().toStdString();
    window_->debugStopClicked();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
    EXPECT_EQ(window_->isTargetConnected(), QString(c.disconnect) == "No");
  }
  if (window_->isTargetConnected())
    window_->connectTargetInterface(nullptr, false, nullptr, QString());
}

namespace {
// objdump's instruction at the address: its bytes' count, mnemonic and,
// for a direct branch, its target (0 for none).
struct Instruction
{
  int size = 0;
  QString mnemonic;
  uint32_t target = 0;
};

Instruction objdumpAt(const QString &elf, uint32_t address)
{
  const QString listing =
    toolOutput("arm-none-eabi-objdump", {"-d", "--start-address=0x" + QString::number(address, 16),
                                         "--stop-address=0x" + QString::number(address + 4, 16), elf});
  Instruction in;
  const QRegularExpression line(QStringLiteral("^\\s*%1:\\t([0-9a-f ]+)\\t(\\S+)\\s*([^\\n]*)$")
                                  .arg(QString::number(address, 16)),
                                QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = line.match(listing);
  if (!m.hasMatch())
    return in;
  in.size = int(QString(m.captured(1)).remove(' ').size() / 2);
  in.mnemonic = m.captured(2);
  if (in.mnemonic == "bl" || in.mnemonic == "b" || in.mnemonic == "b.n" || in.mnemonic == "b.w")
    in.target = m.captured(3).section(' ', 0, 0).toUInt(nullptr, 16);
  return in;
}
} // namespace

// With the disassembly listing focused Step Into and Step Over go one
// instruction, to the address objdump gives for the next one (a call's
// target for Step Into), by a hardware step or by breakpoints as "Step
// Using Hardware Step" says; with the source focused a step goes a line.
TEST_F(DebugSessionOptions, StepsInTheListingGoOneInstruction)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1400, 900);
  window_->show();
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  auto *listing = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(listing, nullptr);
  listing->showWindow();
  // The main window active again after each Options dialog, the widget
  // focused in it.
  auto focus = [this](QWidget *widget) {
    window_->activateWindow();
    QApplication::setActiveWindow(window_);
    widget->setFocus();
  };
  const struct
  {
    const char *hardware;
    bool into;
  } steps[] = {{"No", true}, {"Yes", true}, {"No", false}, {"Yes", false}, {"Yes", true}, {"No", true}};
  for (const auto &s : steps) {
    const uint32_t at = pc();
    const Instruction in = objdumpAt(elf_, at);
    SCOPED_TRACE(QStringLiteral("0x%1 %2, hardware %3, %4")
                   .arg(QString::number(at, 16), in.mnemonic, s.hardware, s.into ? "into" : "over")
                   .toStdString());
    ASSERT_GT(in.size, 0);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Debugger/Step Using Hardware Step", s.hardware}}));
    focus(listing->view());
    ASSERT_TRUE(QTest::qWaitFor([listing] { return QApplication::focusWidget() == listing->view(); }, 10000));
    if (s.into)
      window_->debugStepIntoClicked();
    else
      window_->debugStepOverClicked();
    ASSERT_TRUE(waitForStop());
    const uint32_t expected = in.target && (in.mnemonic != "bl" || s.into) ? in.target : at + uint32_t(in.size);
    EXPECT_EQ(pc(), expected) << "0x" << QString::number(pc(), 16).toStdString();
  }
  // From the source a step goes to the next line, past several
  // instructions.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Debugger/Step Using Hardware Step", "No"}}));
  ASSERT_EQ(function(), "main");
  const int line = window_->stopLine();
  TolmCodeEdit *edit = window_->openTextFile(Path(window_->stopFile()));
  ASSERT_NE(edit, nullptr);
  focus(edit);
  ASSERT_TRUE(QTest::qWaitFor([edit] { return QApplication::focusWidget() == edit; }, 10000));
  window_->debugStepOverClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_NE(window_->stopLine(), line);
  // Switch Debug Mode from the focused listing puts it away when "Close
  // Disassembly On Mode Switch" says so, and gives the focus to the source.
  for (const char *close : {"Yes", "No"}) {
    SCOPED_TRACE(close);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Debugger/Close Disassembly On Mode Switch", close}}));
    listing->showWindow();
    focus(listing->view());
    ASSERT_TRUE(QTest::qWaitFor([listing] { return QApplication::focusWidget() == listing->view(); }, 10000));
    trigger("Debug.SwitchDebugMode");
    QApplication::processEvents();
    EXPECT_EQ(listing->isVisible(), QString(close) == "No");
    EXPECT_NE(QApplication::focusWidget(), listing->view());
  }
  window_->debugStopClicked();
}
