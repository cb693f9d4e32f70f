// The Debug menu's Raise Interrupt submenu on the simulator with a classic
// ARM core: it offers the core's two interrupt inputs, and raising each at
// a stop sends the run into that exception's handler in the mode the ARM
// architecture enters for it.
#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "EvaluationContext.h"
#include "Frame.h"
#include "IdeTestFixture.h"
#include "LocationOpener.h"
#include "RecordingOpener.h"
#include "SymbolicDebuggerInterface.h"
#include "TargetInterface.h"
#include "TolmDialog.h"
#include "TolmWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

class InterruptRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions_, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setLocationOpener(&opener_);
  }
  void TearDown() override { tearDownIde(); }

  QStringList questions_;
  RecordingOpener opener_;
};

TEST_F(InterruptRoad, IrqAndFiqRaisedFromTheDebugMenuEnterTheirHandlersOnAnARM7)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-nm not found";
  open(MORVALEN_TEST_DATA "/debugirq", "irq.kqp", "irq", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  // The handlers' addresses by nm.
  QMap<QString, uint32_t> functions;
  for (const QString &row : toolOutput("arm-none-eabi-nm", {elf_}).split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = row.split(' ', Qt::SkipEmptyParts);
    if (f.size() == 3 && f[1].toUpper() == "T")
      functions[f[2]] = f[0].toUInt(nullptr, 16);
  }
  ASSERT_TRUE(functions.contains("irq_handler") && functions.contains("fiq_handler")) << elf_.toStdString();

  auto *menu = window_->findChild<QMenu *>("DebugRaiseInterrupt");
  ASSERT_NE(menu, nullptr);
  QAction *raise = command("DebugRaiseInterruptDropdown");
  ASSERT_NE(raise, nullptr);
  QMap<QString, QAction *> sources;
  for (QAction *a : menu->actions())
    if (a->isCheckable())
      sources[a->text()] = a;
  // An ARM7TDMI has two interrupt inputs, IRQ and FIQ.
  EXPECT_EQ(sources.keys(), (QStringList{"FIQ", "IRQ"}));
  EXPECT_TRUE(menu->menuAction()->isVisible());
  // The line of main's loop.
  int loopLine = 0;
  {
    QFile source(sample_ + "/irq.c");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(source.readAll()).split('\n');
    for (int i = 0; i < lines.size() && !loopLine; ++i)
      if (lines[i].contains("/* main-loop */"))
        loopLine = i + 1;
  }
  ASSERT_GT(loopLine, 0);
  const int cpsr = d->registerNumber("cpsr");
  ASSERT_GE(cpsr, 0);

  // Each interrupt: the mode the architecture enters (CPSR[4:0]) and the
  // masks it sets (IRQ sets I; FIQ sets I and F).
  const struct
  {
    const char *source, *handler;
    uint32_t mode, masks;
  } cases[] = {{"IRQ", "irq_handler", 0x12, 0x80}, {"FIQ", "fiq_handler", 0x11, 0xC0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_TRUE(sources.contains(c.source));
    sources[c.source]->setChecked(true);
    EXPECT_EQ(raise->text(), QString("Raise ") + c.source);
    ASSERT_TRUE(raise->isEnabled());
    // Before the raise the stopped program runs in supervisor mode with
    // both kinds taken.
    const uint32_t before = uint32_t(d->readRegister(d->frame(0), uint32_t(cpsr), 4, true));
    EXPECT_EQ(before & 0x1F, 0x13u);
    EXPECT_EQ(before & 0xC0, 0u);
    raise->trigger();
    DebuggerBreakpoint *b = nullptr;
    try {
      EvaluationContext context;
      b = d->setExpressionBreakpoint(context, QStringLiteral("0x%1").arg(functions[c.handler], 0, 16),
                                     d->defaultBreakpointAccess(), 0, false, 0, "Stop", QString());
    } catch (const DebuggerBreakpointFailure &failure) {
      FAIL() << failure.message;
    }
    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop());
    d->deleteBreakpoint(b);
    EXPECT_EQ(function(), c.handler);
    EXPECT_EQ(pc(), functions[c.handler]);
    const uint32_t in = uint32_t(d->readRegister(d->frame(0), uint32_t(cpsr), 4, true));
    EXPECT_EQ(in & 0x1F, c.mode) << std::hex << in;
    EXPECT_EQ(in & c.masks, c.masks) << std::hex << in;
    // Back to main's loop for the next one.
    DebuggerBreakpoint *loop = nullptr;
    try {
      loop = d->setLineBreakpoint(QString(), QFileInfo(sample_ + "/irq.c").absoluteFilePath(), loopLine, 0, false, 0,
                                  "Stop", QString());
    } catch (const DebuggerBreakpointFailure &failure) {
      FAIL() << failure.message;
    }
    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop());
    d->deleteBreakpoint(loop);
    EXPECT_EQ(function(), "main");
  }
  window_->debugStopClicked();
}
