// The cycle counter of the status bar: the cycles (or instructions) the
// connected target has counted since the counter was reset, not counting
// the time it was paused.  Shown while a target that counts is connected.
#include "TolmWindow.h"

#include "TargetInterface.h"
#include "TolmDebugSession.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>

namespace {

// The count shown is the target's own counter value minus a baseline, so a reset moves the
// baseline and leaves the target's counter alone. No separate flag says whether counting is on:
// the enabled states of the Pause and Start actions hold it, and cycleCount, cycleCounterPause and
// cycleCounterStart all read it from there. Changing those enabled states therefore changes what
// is counted, not just what can be clicked. attachCycleCounter builds the label and its actions
// once, and reset, pause and start each finish in updateCycleCounter, which redraws the label or
// hides it.
constexpr unsigned countsCycles = 0x200, countsInstructions = 0x1000;

// Decimal digits in groups of three separated by ",".
QString grouped(uint64_t value)
{
  QString digits = QString::number(value);
  // Goes from right to left so that an inserted comma does not shift the positions still to come.
  // 1234567 has 7 digits: commas go in at 4 and then at 1, giving 1,234,567. With three digits or
  // fewer the loop does not run.
  for (int i = int(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(i, QLatin1Char(','));
  return digits;
}

// A double click on the label resets the counter.
class ResetOnDoubleClick : public QObject
{
public:
  ResetOnDoubleClick(TolmWindow *window, QObject *parent) : QObject(parent), window_(window) {}
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() == QEvent::MouseButtonDblClick) {
      window_->cycleCounterReset();
      // True ends the event here, so the label itself never handles the double click.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  TolmWindow *window_;
};

} // namespace

void TolmWindow::attachCycleCounter()
{
  DebugFields *f = debugFields();
  if (f->cycleLabel)
    return;
  auto *label = new QLabel(this);
  label->setObjectName(QStringLiteral("CycleCounterLabel"));
  label->setToolTip(tr("Counted since the counter was reset; double-click to reset"));
  label->hide();
  const struct
  {
    const char *name, *text, *status;
    void (TolmWindow::*slot)();
    QAction **action;
  } rows[] = {
    {"DebugCycleCounterStart", "&Start Counting", "Start the cycle counter again", &TolmWindow::cycleCounterStart,
     &f->cycleStart},
    {"DebugCycleCounterPause", "&Pause Counting", "Pause the cycle counter", &TolmWindow::cycleCounterPause,
     &f->cyclePause},
    {"DebugCycleCounterReset", "&Reset Counter", "Reset the cycle counter to 0", &TolmWindow::cycleCounterReset,
     &f->cycleReset},
  };
  for (const auto &row : rows) {
    auto *action = new QAction(tr(row.text), this);
    action->setObjectName(QString::fromLatin1(row.name));
    action->setStatusTip(tr(row.status));
    // Pause and Start both disabled is a state of its own, not yet counting, which
    // updateCycleCounter looks for when a counting target appears.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, row.slot);
    label->addAction(action);
    *row.action = action;
  }
  // With this policy Qt builds the label's context menu from the actions added to it above.
  label->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Installing a filter does not hand over ownership; the label is given as parent so that the
  // filter goes when the label does.
  label->installEventFilter(new ResetOnDoubleClick(this, label));
  statusBar()->addPermanentWidget(label);
  f->cycleLabel = label;
}

// Whether the connected target counts cycles or instructions.
static unsigned counterKind(TargetInterface *t)
{
  if (!t || !t->isConnected())
    return 0;
  const unsigned flags = t->flags();
  // Cycles win when the target sets both bits.
  return flags & countsCycles ? countsCycles : flags & countsInstructions ? countsInstructions : 0;
}

// While paused, or before counting has begun, the answer is the frozen cyclePaused and the target
// is not read. While counting it is the live difference from the baseline, or 0 once no counting
// target is connected.
quint64 TolmWindow::cycleCount()
{
  DebugFields *f = debugFields();
  const bool counting = f->cyclePause && f->cyclePause->isEnabled();
  if (!counting)
    return f->cyclePaused;
  TargetInterface *t = counterKind(f->target) ? f->target : nullptr;
  return t ? t->counterValue() - f->cycleBaseline : 0;
}

// Also ends a pause, since Pause is enabled and Start disabled again. With the target's counter at
// 5000 the baseline becomes 5000 and the count 0; at 5300 the count is 300. Without a counting
// target both actions end up disabled.
void TolmWindow::cycleCounterReset()
{
  DebugFields *f = debugFields();
  TargetInterface *t = counterKind(f->target) ? f->target : nullptr;
  f->cycleBaseline = t ? t->counterValue() : 0;
  f->cyclePaused = 0;
  if (f->cyclePause)
    f->cyclePause->setEnabled(t);
  if (f->cycleStart)
    f->cycleStart->setEnabled(false);
  updateCycleCounter();
}

void TolmWindow::cycleCounterPause()
{
  DebugFields *f = debugFields();
  TargetInterface *t = counterKind(f->target) ? f->target : nullptr;
  if (!t || !f->cyclePause || !f->cyclePause->isEnabled())
    return;
  // Must come before Pause is disabled: after that cycleCount would take the counter for paused
  // and return the old cyclePaused.
  f->cyclePaused = cycleCount();
  f->cycleAtPause = t->counterValue();
  f->cyclePause->setEnabled(false);
  f->cycleStart->setEnabled(true);
  updateCycleCounter();
}

// Moves the baseline forward by the length of the pause. With baseline 1000 and a pause at 1500
// the label shows 500; a start at 1800 adds 300 to the baseline, and 1800 - 1300 goes on from 500.
void TolmWindow::cycleCounterStart()
{
  DebugFields *f = debugFields();
  TargetInterface *t = counterKind(f->target) ? f->target : nullptr;
  if (!t || !f->cycleStart || !f->cycleStart->isEnabled())
    return;
  // The paused interval does not count.
  f->cycleBaseline += t->counterValue() - f->cycleAtPause;
  f->cyclePaused = 0;
  f->cyclePause->setEnabled(true);
  f->cycleStart->setEnabled(false);
  updateCycleCounter();
}

void TolmWindow::updateCycleCounter()
{
  DebugFields *f = debugFields();
  if (!f->cycleLabel)
    return;
  const unsigned kind = counterKind(f->target);
  if (!kind) {
    f->cycleLabel->hide();
    for (QAction *a : {f->cyclePause, f->cycleStart, f->cycleReset})
      if (a)
        a->setEnabled(false);
    return;
  }
  if (f->cycleReset)
    f->cycleReset->setEnabled(true);
  // Neither action enabled means that a counting target has just appeared, so counting begins.
  // This has to precede the text below, because cycleCount reads the enabled state of Pause.
  if (f->cyclePause && f->cycleStart && !f->cyclePause->isEnabled() && !f->cycleStart->isEnabled())
    f->cyclePause->setEnabled(true);
  f->cycleLabel->setText((kind == countsCycles ? QStringLiteral(" %1 Cycles ") : QStringLiteral(" %1 Instructions "))
                           .arg(grouped(cycleCount())));
  f->cycleLabel->show();
}
