// The Debug tool bar's call-stack selector and the Debug menu's Auto Step,
// on the built-in simulator: the selector lists the frames outermost first
// with the functions arm-none-eabi-addr2line gives for their addresses, and
// choosing one shows that frame; Auto Step steps at each stop until Break.
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmComboAction.h"
#include "TolmLineEdit.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The line of a file that holds the comment "/* marker */", or -1.
int markerLine(const QString &file, const char *marker)
{
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return -1;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(QStringLiteral("/* %1 */").arg(QLatin1String(marker))))
      return i + 1;
  return -1;
}

// addr2line's function name for an address.
QString addr2lineFunction(const QString &elf, uint32_t pc)
{
  const QString out = toolOutput("arm-none-eabi-addr2line", {"-f", "-e", elf, QStringLiteral("0x%1").arg(pc, 0, 16)});
  return out.section(QLatin1Char('\n'), 0, 0).trimmed();
}

class DebugToolBarCommands : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  // Opens the variables example and stops in combine(), called by main.
  void stopInCombine()
  {
    open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(startToStop());
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    ASSERT_NE(d, nullptr);
    const QString source = QFileInfo(sample_ + "/vars.c").absoluteFilePath();
    const int line = markerLine(source, "combine-sum");
    ASSERT_GT(line, 0);
    DebuggerBreakpoint *b = d->setLineBreakpoint(QString(), source, line, 0, true, 0, "Stop", QString());
    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop());
    d->deleteBreakpoint(b);
    ASSERT_EQ(window_->stopLine(), line);
  }

  // The selector's combo box in the Debug tool bar.
  QComboBox *toolBarSelector()
  {
    auto *selector = qobject_cast<TolmComboAction *>(GUIBuilder::findObject(QStringLiteral("DebugCallFrame")));
    if (!selector)
      return nullptr;
    for (TolmComboBox *box : selector->comboBoxes())
      for (QObject *up = box->parent(); up; up = up->parent())
        if (up->objectName() == QLatin1String("DebugToolBar"))
          return box;
    return nullptr;
  }
};

TEST_F(DebugToolBarCommands, TheCallFrameSelectorListsTheFramesOutermostFirstAndSelectsOne)
{
  QComboBox *box = toolBarSelector();
  ASSERT_NE(box, nullptr) << "no call-stack selector in the Debug tool bar";
  EXPECT_EQ(box->count(), 0);
  EXPECT_EQ(box->placeholderText(), QStringLiteral("Not debugging"));
  ASSERT_NO_FATAL_FAILURE(stopInCombine());
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  const int n = d->frameCount();
  ASSERT_GE(n, 2);
  ASSERT_EQ(box->count(), n);
  // Item i is frame n - i - 1: the last item the innermost frame, combine.
  for (int i = 0; i < n; ++i) {
    QString function, returnType, file;
    int line = 0;
    uint32_t pc = 0, sp = 0;
    d->describeFrame(d->frame(n - i - 1), function, returnType, file, line, pc, sp);
    const QString named = addr2lineFunction(elf_, pc);
    if (named != QLatin1String("??"))
      EXPECT_TRUE(box->itemText(i).startsWith(named + QLatin1Char('('))) << i << ": " << box->itemText(i).toStdString()
                                                                        << " vs " << named.toStdString();
  }
  EXPECT_EQ(box->currentIndex(), n - 1);
  EXPECT_TRUE(box->itemText(n - 1).startsWith(QStringLiteral("combine(")));
  // Choosing main's item (the one before combine) selects frame 1.
  box->setCurrentIndex(n - 2);
  Q_EMIT box->activated(n - 2);
  QApplication::processEvents();
  EXPECT_EQ(window_->currentCallFrame(), 1);
  EXPECT_EQ(window_->stopLine(), markerLine(sample_ + "/vars.c", "main-call"));
}

TEST_F(DebugToolBarCommands, AutoStepStepsAtEachStopUntilBreak)
{
  ASSERT_NO_FATAL_FAILURE(stopInCombine());
  QAction *autoStep = menuAction(window_->menuBar(), {"Debug", "Auto Step"});
  QAction *breakItem = menuAction(window_->menuBar(), {"Debug", "Break"});
  ASSERT_NE(autoStep, nullptr);
  ASSERT_NE(breakItem, nullptr);
  ASSERT_TRUE(autoStep->isEnabled());
  // Each stop the stepping makes is seen here; after three, Break.
  QList<uint32_t> stops = {pc()};
  QElapsedTimer clock;
  clock.start();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (window_->state() == TolmWindow::Stopped && pc() != stops.last())
      stops << pc();
    if (stops.size() >= 4 || clock.elapsed() > 30000) {
      watch.stop();
      breakItem->setEnabled(true);
      breakItem->trigger();
    }
  });
  watch.start(0);
  autoStep->trigger();
  watch.stop();
  EXPECT_GE(stops.size(), 4) << "stops seen: " << stops.size();
  EXPECT_FALSE(autoStep->isChecked());
  EXPECT_FALSE(window_->isAutoStepping());
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Stopped; }, 10000));
  // The window shows the line addr2line gives for where the stepping ended.
  const QString where = toolOutput("arm-none-eabi-addr2line", {"-e", elf_, QStringLiteral("0x%1").arg(pc(), 0, 16)});
  EXPECT_EQ(where.section(QLatin1Char(':'), -1).section(QLatin1Char(' '), 0, 0).toInt(), window_->stopLine())
    << where.toStdString();
}

} // namespace
