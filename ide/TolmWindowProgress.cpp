// The progress of long operations in the main window's status bar (a label
// with the operation's text, a bar and the time to go), the line with each
// operation's duration in the build log, and the build indicator with the
// last build's error, warning and note counts.

#include "ExecutionCountWindow.h"
#include "TraceWindow.h"
#include "TolmWindow.h"

#include "BuildLog.h"
#include "GlassBars.h"
#include "PunctuationProvider.h"
#include "TextHelpers.h"
#include "TolmApplication.h"
#include "TolmLabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStatusBar>

namespace {

// One open operation: what it reports when it ends.
struct Operation
{
  // Text and unit are kept per operation because the label is shared: a nested operation replaces
  // the label's text, and the line written at the end must still name the right one.
  QString text, unit;
  qint64 start = 0;
  // A guarded pointer: it turns null if the log is destroyed while the operation runs, and the end
  // of the operation then skips the log.
  QPointer<BuildLog> log; // where its group was opened
  // Set only once beginGroup was called, so that an operation opened without a log never closes a
  // group of another one.
  bool grouped = false;
};

// One main window per process: the progress state is the process's.
QPointer<ProgressLabel> label;
QPointer<TolmWindow> owner;
QList<Operation> operations; // outermost first
// Set by each call that opens an operation and kept for the calls without text that follow it.
bool traceFlag = false;
int countErrors = 0, countWarnings = 0, countNotes = 0;

// Milliseconds since the first call. Only differences between two readings mean anything, and
// changes of the system's clock do not disturb them.
qint64 monotonicMilliseconds()
{
  static QElapsedTimer timer;
  if (!timer.isValid())
    timer.start();
  return timer.elapsed();
}

// The clock read for all durations here. It can be replaced through setProgressClock, where an
// empty function brings the monotonic clock back.
std::function<qint64()> &progressClock()
{
  static std::function<qint64()> clock = monotonicMilliseconds;
  return clock;
}

enum IndicatorIcon { ErrorIcon, WarningIcon, NoteIcon, SuccessIcon };

// The indicator's 16 x 16 icons, drawn once.
QPixmap indicatorIcon(IndicatorIcon kind)
{
  static QPixmap icons[4];
  QPixmap &icon = icons[kind];
  if (!icon.isNull())
    return icon;
  // The pixmap gets the screen's density while the drawing below stays in 16 x 16 units: at a
  // ratio of 2 it holds 32 x 32 pixels. The ratio is read when an icon is first drawn and stays
  // with the cached pixmap.
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  icon = QPixmap(QSize(16, 16) * dpr);
  icon.setDevicePixelRatio(dpr);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  switch (kind) {
  case ErrorIcon: {
    // A white X on a red disc.
    QRadialGradient fill(QPointF(6, 5), 10);
    fill.setColorAt(0, QColor(0xf2, 0x5c, 0x54));
    fill.setColorAt(1, QColor(0xc4, 0x1e, 0x1a));
    p.setPen(QPen(QColor(0x8e, 0x12, 0x10), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    break;
  }
  case WarningIcon: {
    // A yellow triangle with an exclamation mark.
    QPainterPath triangle;
    triangle.moveTo(8, 1.5);
    triangle.lineTo(15, 14.5);
    triangle.lineTo(1, 14.5);
    triangle.closeSubpath();
    QLinearGradient fill(0, 1, 0, 15);
    fill.setColorAt(0, QColor(0xff, 0xe4, 0x5c));
    fill.setColorAt(1, QColor(0xf2, 0xb8, 0x0c));
    p.setPen(QPen(QColor(0xa0, 0x74, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(triangle);
    p.setPen(QPen(QColor(0x30, 0x24, 0x00), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
    p.drawPoint(QPointF(8, 12.2));
    break;
  }
  case NoteIcon: {
    // A blue i in a speech bubble.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1, 1, 14, 11), 3, 3);
    QPainterPath tail;
    tail.moveTo(4, 11);
    tail.lineTo(4, 15);
    tail.lineTo(8, 11);
    tail.closeSubpath();
    bubble = bubble.united(tail);
    QLinearGradient fill(0, 1, 0, 13);
    fill.setColorAt(0, QColor(0x6c, 0xa8, 0xf0));
    fill.setColorAt(1, QColor(0x1e, 0x5e, 0xc8));
    p.setPen(QPen(QColor(0x12, 0x3e, 0x8a), 1));
    p.setBrush(fill);
    p.drawPath(bubble);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(8, 3.8));
    p.drawLine(QPointF(8, 6.2), QPointF(8, 9.6));
    break;
  }
  case SuccessIcon: {
    // A green arrow pointing right.
    QPainterPath arrow;
    arrow.moveTo(1.5, 5.5);
    arrow.lineTo(8, 5.5);
    arrow.lineTo(8, 2);
    arrow.lineTo(14.5, 8);
    arrow.lineTo(8, 14);
    arrow.lineTo(8, 10.5);
    arrow.lineTo(1.5, 10.5);
    arrow.closeSubpath();
    QLinearGradient fill(0, 2, 0, 14);
    fill.setColorAt(0, QColor(0x7a, 0xd6, 0x5a));
    fill.setColorAt(1, QColor(0x2a, 0x96, 0x1e));
    p.setPen(QPen(QColor(0x1a, 0x62, 0x12), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(arrow);
    break;
  }
  }
  return icon;
}

} // namespace

// Below one second the value is shown whole, as "999 ms". From there it is rounded half up to
// tenths: 1250 becomes 1300 and shows "1.3 s", while 1249 becomes 1200 and shows "1.2 s".
QString TolmWindow::progressTime(qint64 ms)
{
  if (ms < 1000)
    return QStringLiteral("%1 ms").arg(ms);
  // Rounded to tenths of a second.
  const qint64 r = (ms + 50) - ((ms + 50) % 100);
  return QStringLiteral("%1.%2 s").arg(r / 1000).arg((r / 100) % 10);
}

QString TolmWindow::progressRate(qint64 ms, int count, const QString &unit)
{
  // A time of zero gives a rate of 0 instead of a division by zero, and a negative count is raised
  // to 0 before the unsigned conversion. The fraction is dropped: 50 in 2000 ms is 25, and 5 in
  // 2000 ms is 2.
  const unsigned perSecond = ms == 0 ? 0u : unsigned(qMax(0.0, count / (ms / 1000.0)));
  return formatThousands(perSecond) + QLatin1Char(' ') + unit + QStringLiteral("/sec");
}

void TolmWindow::setProgressClock(const std::function<qint64()> &clock)
{
  progressClock() = clock ? clock : std::function<qint64()>(monotonicMilliseconds);
}

ProgressLabel *TolmWindow::progressLabel() { return label; }

void TolmWindow::displayProgress(int done, int total, const char *text, const char *unit)
{
  displayProgress2(done, total, text, unit, BuildLog::buildLog(), true);
}

void TolmWindow::displayProgress2(int done, int total, const char *text, const char *unit, BuildLog *log)
{
  displayProgress2(done, total, text, unit, log, true);
}

// One entry point for the whole life of an operation. A call with text opens one inside those
// already open, a call without text moves the innermost, and a done that is negative or has
// reached the total ends it. Opening with done at or past the total therefore opens and ends it in
// the same call.
void TolmWindow::displayProgress2(int done, int total, const char *text, const char *unit, BuildLog *log,
                                  bool blockInput)
{
  if (!isDisplayEnabled())
    return;
  // The state belongs to one window at a time. When another window reports progress, the old label
  // is deleted and its open operations are dropped without a line in the log.
  if (owner != this || !label) {
    // A label of another window, or none: nothing of it is open here.
    if (label)
      delete label.data();
    operations.clear();
    owner = this;
  }
  // Progress without an open operation shows nothing.
  if (!text && (!label || operations.isEmpty()))
    return;
  QString opening;
  if (text) {
    // A leading "$" marks a traced operation and is not shown: "$Reading" sets the flag and
    // displays "Reading".
    traceFlag = text[0] == '$';
    opening = QString::fromUtf8(traceFlag ? text + 1 : text);
  }
  QStatusBar *status = statusBar();
  // The first operation makes the label and pushes nothing; each nested one pushes the label's
  // state first. The failing popState at the end relies on this to recognise the outermost
  // operation.
  if (!label) {
    label = new ProgressLabel(status, QStringLiteral("progress-label"));
    label->setFixedHeight(qMax(10, status->height() - 5));
    status->addWidget(label, 1);
    label->show();
    operations.clear();
  } else {
    if (text)
      label->pushState();
    label->show();
  }
  status->clearMessage();
  if (text) {
    label->setTotalSteps(total);
    label->setText(opening);
    // The start is read before events are processed, so the time spent on them counts in the
    // operation's duration.
    operations.append({opening, QString::fromUtf8(unit ? unit : ""), progressClock()(), log, false});
  }
  label->setProgress(done);
  if (traceFlag) {
    // A traced operation also shows in the trace and execution-count
    // windows' empty lists, in those that have been made.
    const double fraction = label->totalSteps() > 0 ? double(float(done) / float(label->totalSteps())) : 0.0;
    for (TraceWindow *trace : findChildren<TraceWindow *>())
      trace->showProgress(label->text(), fraction);
    for (ExecutionCountWindow *counts : findChildren<ExecutionCountWindow *>())
      counts->showProgress(label->text(), fraction);
  }
  {
    // Input other than Escape waits while the events are processed.
    auto *app = qobject_cast<TolmApplication *>(QCoreApplication::instance());
    // The earlier value is put back afterwards, not false, so that a call made while input was
    // already blocked does not unblock it.
    const bool wasBlocked = app && app->blockUserInput;
    if (app && blockInput)
      app->blockUserInput = true;
    QApplication::processEvents(QEventLoop::AllEvents, 3000);
    if (app)
      app->blockUserInput = wasBlocked;
  }
  // The events just processed may have run this method again or removed the label, so both are
  // tested once more. The reference to the last operation is taken only now for the same reason: a
  // change to the list could have left an earlier one dangling.
  if (!label || operations.isEmpty())
    return;
  Operation &current = operations.last();
  if (text && log) {
    log->beginGroup(opening, 0);
    current.grouped = true;
  }
  const qint64 elapsed = progressClock()() - current.start;
  // The total comes from the label, since calls that only report progress need not repeat it. A
  // total of 0 ends the operation at done 0.
  if (done < 0 || done >= label->totalSteps()) {
    // The operation that ends reports its own text and time, also when
    // it encloses others that ended before it.
    if (!current.text.isEmpty()) {
      QString line = current.text + QStringLiteral(" completed in ") + progressTime(elapsed);
      if (!current.unit.isEmpty())
        line += QLatin1Char(' ') + PunctuationProvider::global().dash() + QLatin1Char(' ') +
                progressRate(elapsed, label->totalSteps(), current.unit);
      // Only the group this operation opened is closed.
      if (current.grouped && current.log)
        current.log->endGroup(line);
    }
    operations.removeLast();
    // No state left to restore means the outermost operation has ended, and the label goes with
    // it. Otherwise the label shows the enclosing operation again.
    if (!label->popState()) {
      delete label.data();
      operations.clear();
    }
    return;
  }
  // An estimate needs a unit, some elapsed time and at least one finished step, which also keeps
  // the divisor from being zero.
  if (!current.unit.isEmpty() && elapsed >= 1 && done >= 1) {
    // Assumes the remaining steps take as long as the average so far. With 50 of 200 done in 2000
    // ms, a step takes 40 ms and the other 150 give 6000, shown as "6.0 s remaining" at 25 per
    // second.
    const qint64 remaining = qint64((double(elapsed) / done) * (label->totalSteps() - done));
    if (remaining >= 1) {
      label->setText(current.text + QLatin1Char(' ') + PunctuationProvider::global().dash() + QLatin1Char(' ') +
                     progressTime(remaining) + QStringLiteral(" remaining at ") +
                     progressRate(elapsed, done, current.unit));
      label->repaint();
    }
  }
}

QLabel *TolmWindow::newBuildIndicator(QWidget *parent)
{
  auto *indicator = new TextIconLabel(parent);
  indicator->setIconSpacing(2);
  indicator->setLeftMargin(4);
  return indicator;
}

TextIconLabel *TolmWindow::buildIndicator() const
{
  // Null when the status bar has no such item or it is of another type; the callers here then skip
  // the display.
  return qobject_cast<TextIconLabel *>(statusItem(QStringLiteral("Show Build Status")));
}

void TolmWindow::buildErrorCounts(int &errors, int &warnings, int &notes)
{
  errors = countErrors;
  warnings = countWarnings;
  notes = countNotes;
}

void TolmWindow::setBuildErrorCounts(int errors, int warnings, int notes)
{
  // Stored before the indicator is looked up, so the counts are right even with no indicator to
  // show them.
  countErrors = errors;
  countWarnings = warnings;
  countNotes = notes;
  TextIconLabel *cells = buildIndicator();
  if (!cells)
    return;
  auto cell = [cells](int index, int count, IndicatorIcon icon, bool shown) {
    cells->setText(index, shown ? QStringLiteral(" %1 ").arg(count) : QString());
    cells->setPixmap(index, shown ? indicatorIcon(icon) : QPixmap());
  };
  // Warnings alone still show the error cell: 0 errors and 3 warnings give " 0 " and " 3 ". Notes
  // alone leave the first two cells blank and use the third.
  if (errors != 0 || warnings != 0) {
    cell(0, errors, ErrorIcon, true);
    cell(1, warnings, WarningIcon, warnings != 0);
  } else {
    cell(0, 0, ErrorIcon, false);
    cell(1, 0, WarningIcon, false);
  }
  cell(2, notes, NoteIcon, notes != 0);
  // Runs after the cells were emptied and puts the arrow into the first one. The text " Building "
  // is added only while state() reports a build.
  if (errors == 0 && warnings == 0 && notes == 0) {
    cells->setPixmap(0, indicatorIcon(SuccessIcon));
    if (state() == Building)
      cells->setText(0, QStringLiteral(" Building "));
  }
  cells->setToolTip(QStringLiteral("%1 errors, %2 warnings, %3 notes").arg(errors).arg(warnings).arg(notes));
}

// Entering a build resets the counts. Leaving one with all counts still zero shows success; with
// any count set, the cells stay as setBuildErrorCounts left them.
void TolmWindow::showBuildStateInIndicator(int previous, int state)
{
  if (state == Building && previous != Building) {
    setBuildErrorCounts(0, 0, 0);
  } else if (previous == Building && state != Building && countErrors == 0 && countWarnings == 0 &&
             countNotes == 0) {
    if (TextIconLabel *cells = buildIndicator()) {
      cells->setPixmap(0, indicatorIcon(SuccessIcon));
      cells->setText(0, QStringLiteral(" Built OK "));
    }
  }
}

void TolmWindow::clearBuildIndicator()
{
  // Not the same as setting three zero counts, which would show the success arrow: here all cells
  // become blank.
  countErrors = countWarnings = countNotes = 0;
  if (TextIconLabel *cells = buildIndicator())
    for (int index = 0; index < 3; ++index) {
      cells->setText(index, QString());
      cells->setPixmap(index, QPixmap());
    }
}
