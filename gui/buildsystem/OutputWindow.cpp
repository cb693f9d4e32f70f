/*
 * Keeps the log selector and the widget stack in step, so that one index means the same log in
 * both. addLog() fills them side by side, and raiseWidget() is the one place that switches: it
 * moves both, applies the chosen view and rebuilds the options menu. The view is a single choice
 * for the whole window, kept in view_ and in the environment settings, and reaches a log only when
 * that log is on top. View changes, clearing and stepping act on the current widget and do nothing
 * if it is not a BuildLog. Two free functions at the end format address ranges and the find
 * status.
 */
#include "OutputWindow.h"

#include "BuildLog.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "PunctuationProvider.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

LocateInterface::~LocateInterface() = default;

OutputWindow::OutputWindow(QWidget *parent, const QPixmap &icon)
  : TolmDockWindow(QStringLiteral("&Output"), QStringLiteral("OutputWindow"), parent,
                   QStringLiteral("$ide_output_window"), icon)
{
  setWindowTitle(QStringLiteral("Output"));
  stack_ = new QStackedWidget(this);
  mainLayout()->addWidget(stack_, 100);
  // Owned by the parent window if there is one, so the action can outlive this window; the
  // connection ends with either object.
  clearAll_ = new QAction(QStringLiteral("Clear All"), parent ? static_cast<QObject *>(parent) : this);
  clearAll_->setToolTip(QStringLiteral("Clear All"));
  connect(clearAll_, &QAction::triggered, this, &OutputWindow::clearAll);

  logs_ = new QComboBox(this);
  logs_->setObjectName(QStringLiteral("build-log-combo::gradient"));
  logs_->setFixedWidth(150);
  views_ = new QComboBox(this);
  views_->setObjectName(QStringLiteral("output-view-combo-box:gradient"));
  views_->addItems({QStringLiteral("Tasks"), QStringLiteral("Output")});
  optionsMenu_ = new QMenu(this);
  options_ = new QAction(QStringLiteral("Options"), this);
  options_->setMenu(optionsMenu_);

  WidgetStrip *strip = toolStrip();
  strip->addSpacing(4);
  strip->addWidget(new QLabel(QStringLiteral("Show:"), this), 0, Qt::Alignment());
  strip->addSpacing(8);
  strip->addWidget(logs_, 0, Qt::Alignment());
  // activated is emitted for the user's choices only, so the setCurrentIndex() call in
  // raiseWidget() does not call back into it. The view selector relies on the same.
  connect(logs_, qOverload<int>(&QComboBox::activated), this, &OutputWindow::raiseWidget);
  strip->addSpacing(3);
  strip->addSeparator();
  // A command that is not registered when this window is built simply gets no button.
  for (const char *name : {"EditLocatePrev", "EditLocateNext"})
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))) {
      auto *button = new QToolButton(this);
      button->setDefaultAction(action);
      button->setAutoRaise(true);
      strip->addWidget(button, 0, Qt::Alignment());
    }
  strip->addSeparator();
  strip->addSpacing(3);
  strip->addWidget(views_, 0, Qt::Alignment());
  connect(views_, qOverload<int>(&QComboBox::activated), this, &OutputWindow::showView);
  strip->addStretch(100);
  optionsButton_ = new QToolButton(this);
  optionsButton_->setDefaultAction(options_);
  optionsButton_->setPopupMode(QToolButton::InstantPopup);
  optionsButton_->setAutoRaise(true);
  strip->addWidget(optionsButton_, 0, Qt::Alignment());
  // Stays off and hidden until raiseWidget() brings up a log that has options.
  options_->setEnabled(false);
  optionsButton_->hide();

  QString chosen = QStringLiteral("Tasks");
  if (EnvironmentSettings *s = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *v = s->option(QStringLiteral("Environment/Output Window View")))
      if (!v->valueText().isEmpty())
        chosen = v->valueText();
  // An unknown saved text leaves the first entry and view 0. view_ is set directly, not through
  // showView(), which would write the setting back; addLog() applies it to the first log.
  const int index = views_->findText(chosen);
  if (index >= 0) {
    views_->setCurrentIndex(index);
    view_ = index;
  }
  constructed_ = 1;
}

OutputWindow::~OutputWindow() = default;

QString OutputWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockBottom"); }

QString OutputWindow::displayName(const QString &name) { return QString(name).remove(QLatin1Char('&')); }

void OutputWindow::addLog(const QString &name, QWidget *log, const QList<QAction *> &options)
{
  // Inserting at logCount_ in both places keeps the indexes equal. The stack becomes the log's
  // parent and deletes it.
  stack_->insertWidget(logCount_, log);
  logs_->insertItem(logCount_, displayName(name));
  // byName_ is keyed by the name as given, ampersand included, but the options by the display
  // name, because raiseWidget() looks them up by the selector's text.
  byName_.insert(name, log);
  if (!options.isEmpty())
    optionsByName_.insert(displayName(name), options);
  ++logCount_;
  if (logCount_ == 1)
    raiseWidget(0);
}

QWidget *OutputWindow::findLog(const QString &name) const
{
  if (QWidget *w = byName_.value(name))
    return w;
  // No exact match: compare without ampersands, so "Network Log" finds a log added as "&Network
  // Log".
  for (auto it = byName_.begin(); it != byName_.end(); ++it)
    if (displayName(it.key()) == displayName(name))
      return it.value();
  return nullptr;
}

void OutputWindow::raiseWidget(int index)
{
  if (index < 0 || index >= stack_->count())
    return;
  logs_->setCurrentIndex(index);
  stack_->setCurrentIndex(index);
  // Must follow the switch of the stack, since applyView() works on the current widget. A log that
  // was hidden when the view changed catches up here.
  applyView(view_);
  // Actions added as pointers are not owned by the menu, so clearing it leaves them alive for the
  // next time.
  optionsMenu_->clear();
  const auto it = optionsByName_.find(logs_->currentText());
  const bool has = it != optionsByName_.end();
  if (has)
    for (QAction *a : *it)
      optionsMenu_->addAction(a);
  options_->setEnabled(has);
  optionsButton_->setVisible(has);
}

void OutputWindow::showLog(const QString &name)
{
  // An unknown name changes nothing. The loop does not stop at a match, so of logs with equal
  // display names the last one ends on top.
  for (int i = 0; i < logs_->count(); ++i)
    if (logs_->itemText(i) == displayName(name))
      raiseWidget(i);
}

void OutputWindow::showView(int view)
{
  view_ = view;
  // Saved as the entry's text, which is what the constructor looks up with findText().
  if (EnvironmentSettings *s = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *v = s->option(QStringLiteral("Environment/Output Window View")))
      v->setValue(views_->itemText(view));
  views_->setCurrentIndex(view);
  applyView(view);
}

void OutputWindow::applyView(int view)
{
  if (auto *log = qobject_cast<BuildLog *>(stack_->currentWidget()))
    log->showView(view == 1 ? 1 : 0);
}

void OutputWindow::clearAll()
{
  // Affects only the log on top; the others keep their content.
  if (auto *log = qobject_cast<BuildLog *>(stack_->currentWidget()))
    log->clear();
}

bool OutputWindow::isCurrentLog(const QString &name) const { return displayName(name) == logs_->currentText(); }

// Raw names with their ampersands, in no particular order, as they come from a QHash.
QStringList OutputWindow::logNames() const { return byName_.keys(); }

QWidget *OutputWindow::currentLog() const { return stack_->currentWidget(); }

bool OutputWindow::locateNext()
{
  auto *log = qobject_cast<BuildLog *>(stack_->currentWidget());
  // False both when the current widget is no BuildLog and when that log has no further place to go
  // to.
  return log && log->locateNext();
}

bool OutputWindow::locatePrevious()
{
  auto *log = qobject_cast<BuildLog *>(stack_->currentWidget());
  return log && log->locatePrevious();
}

QString addressRangeText(unsigned start, unsigned size)
{
  QString text = QString::asprintf("%08x", start);
  // The end is inclusive, and a size of 0 has no last byte, so only the start is written. A range
  // up to the top of the address space still works: ff000000 plus 01000000 wraps to 0, and minus 1
  // gives ffffffff.
  if (size != 0)
    text += QString::asprintf("-%08x", start + size - 1);
  return text;
}

QString findStatusText(const FindStatus &status, const PunctuationProvider &punctuation)
{
  // Searching takes precedence if both flags are set.
  QString text = status.searching ? QStringLiteral("Searching")
                 : status.interrupted ? QStringLiteral("Interrupted")
                                      : QStringLiteral("Search complete");
  const QString dash = QLatin1Char(' ') + punctuation.dash() + QLatin1Char(' ');
  text += dash;
  if (status.matches > 0) {
    text += QStringLiteral("%1 match").arg(status.matches) + (status.matches > 1 ? QStringLiteral("es") : QString());
    // A file count of 0 drops the "in ... files" part. Filtered-out matches are mentioned only
    // beside at least one match.
    if (status.files > 0)
      text += QStringLiteral(" in %1 file").arg(status.files) + (status.files > 1 ? QStringLiteral("s") : QString());
    if (status.filteredOut > 0)
      text += QLatin1Char(' ') + punctuation.dash() + QStringLiteral(" %1 filtered out").arg(status.filteredOut);
  } else {
    text += QStringLiteral("no matches");
  }
  return text;
}
