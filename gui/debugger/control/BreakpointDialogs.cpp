/*
 * Builds the breakpoint dialogs around one scheme: the text of an edit field filters a list, and
 * the row selected in the list is copied back into the field. A subclass constructor creates its
 * widgets, calls addChoiceRows for the action and hardware rows, and calls finish last to connect
 * the signals and fill the list through the virtual items. The debugger may be null, in which case
 * the list and the choices it would supply stay empty. The code here asks the debugger for choices
 * but sets no breakpoint; the results are read from the widgets.
 */
#include "BreakpointDialogs.h"

#include "SymbolicDebuggerInterface.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <fnmatch.h>
#include <set>

namespace
{
// The debugger's lists for all its program files: the empty program-file
// name, and where a debugger answers that with nothing, each loaded file.
QStringList sourceFilesOfAll(SymbolicDebuggerInterface *d)
{
  // The fallback asks program by program and drops repeats, so a source file shared by two
  // programs is listed once. The debugger must not be null; items checks that before calling.
  QStringList list = d->sourceFiles(QString());
  if (list.isEmpty())
    for (const QString &program : d->loadedFiles())
      for (const QString &f : d->sourceFiles(program))
        if (!list.contains(f))
          list << f;
  return list;
}

QStringList symbolNamesOfAll(SymbolicDebuggerInterface *d, bool functions)
{
  // In the fallback the names are appended without a check for repeats, so a symbol reported for
  // two programs appears twice.
  QStringList list = d->symbolNames(QString(), functions);
  if (list.isEmpty())
    for (const QString &program : d->loadedFiles())
      list << d->symbolNames(program, functions);
  return list;
}

std::vector<int> linesWithCodeOfAll(SymbolicDebuggerInterface *d, const QString &source)
{
  std::vector<int> lines;
  // The numbers stay in the debugger's order and can repeat;
  // SourceCodeBreakpointDialog::selectionChanged drops the repeats.
  d->linesWithCode(QString(), source, lines);
  if (lines.empty())
    for (const QString &program : d->loadedFiles())
      d->linesWithCode(program, source, lines);
  return lines;
}
} // namespace

BreakpointDialogBase::BreakpointDialogBase(SymbolicDebuggerInterface *debugger, QWidget *parent, const QString &name,
                                           const QString &heading)
  : TolmDialog(parent, name, true, name), debugger_(debugger)
{
  setWindowTitle(QStringLiteral("Debugger"));
  setHeading(heading);
}

// The list's rows go with the widgets: no selection signal reaches the
// dialog on its way out.
BreakpointDialogBase::~BreakpointDialogBase()
{
  // QWidget's destructor deletes the child widgets when this class's part is already gone, while
  // the connections last until QObject's destructor. A selection signal in between would call
  // selectionChanged on a half-destroyed dialog.
  if (list_)
    list_->disconnect(this);
}

// Takes two grid rows, row and row + 1. The source dialog passes 0; the expression dialog passes 1
// because its trigger type sits in row 0. Both combo boxes start disabled and follow the check box
// through toggled.
void BreakpointDialogBase::addChoiceRows(QGridLayout *grid, int row)
{
  auto *actionLabel = new QLabel(QStringLiteral("&When breakpoint is hit:"), mainFrame());
  action_ = new QComboBox(mainFrame());
  action_->setObjectName(QStringLiteral("breakpoint-action:flat"));
  if (debugger_)
    action_->addItems(debugger_->breakpointActions());
  action_->setEnabled(false);
  actionLabel->setBuddy(action_);
  grid->addWidget(actionLabel, row, 0);
  grid->addWidget(action_, row, 1);
  useHardware_ = new QCheckBox(QStringLiteral("&Use hardware breakpoint:"), mainFrame());
  hardware_ = new QComboBox(mainFrame());
  hardware_->setObjectName(QStringLiteral("breakpoint-hardware:flat"));
  hardware_->setEnabled(false);
  grid->addWidget(useHardware_, row + 1, 0);
  grid->addWidget(hardware_, row + 1, 1);
  grid->setColumnStretch(1, 1);
  connect(useHardware_, &QCheckBox::toggled, this, &BreakpointDialogBase::toggled);
  connect(action_, &QComboBox::textActivated, this, &BreakpointDialogBase::actionChanged);
}

// Needs edit_, list_ and action_ to exist. It is called from the subclass constructors and not
// from the base one, because filter calls items, which is still pure virtual while the base is
// being constructed.
void BreakpointDialogBase::finish()
{
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  connect(edit_, &QLineEdit::textChanged, this, &BreakpointDialogBase::filter);
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { selectionChanged(item); });
  filter();
  // textActivated is emitted only for a choice made by the user, so the units for the initial
  // action are filled in by hand.
  actionChanged(action_->currentText());
  edit_->setFocus();
}

QStringList BreakpointDialogBase::listTexts() const
{
  QStringList texts;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    texts << list_->topLevelItem(i)->text(0);
  return texts;
}

void BreakpointDialogBase::filter()
{
  const QString text = edit_->text().trimmed();
  list_->clear();
  if (!debugger_)
    return;
  // The pattern matches from an item's first character; it need not cover
  // the whole item.
  const QByteArray pattern = (text + QLatin1Char('*')).toUtf8();
  // The pattern is a shell wildcard and case-sensitive: "ma" finds "main.c" but not "/src/main.c",
  // while "*main" finds both. Without FNM_PATHNAME a star also matches slashes.
  for (const QString &item : items())
    if (text.isEmpty() || fnmatch(pattern.constData(), item.toUtf8().constData(), 0) == 0)
      new TolmListViewItem(list_, {item});
}

void BreakpointDialogBase::selectionChanged(QTreeWidgetItem *item)
{
  // Clearing the list can report a null current item; the text being typed must survive that.
  if (!item)
    return;
  // With signals on, setText would run filter, which clears the list and deletes the item whose
  // selection is still being handled. The previous blocking state is restored, not simply switched
  // off.
  const bool blocked = edit_->blockSignals(true);
  edit_->setText(item->text(0));
  edit_->blockSignals(blocked);
}

void BreakpointDialogBase::toggled(bool on)
{
  hardware_->setEnabled(on);
  action_->setEnabled(on);
}

void BreakpointDialogBase::actionChanged(const QString &action)
{
  // The units depend on the action, so a unit chosen earlier is dropped when the action changes.
  hardware_->clear();
  if (debugger_)
    hardware_->addItems(debugger_->breakpointExtraChoices(action));
}

SourceCodeBreakpointDialog::SourceCodeBreakpointDialog(SymbolicDebuggerInterface *debugger, QWidget *parent)
  : BreakpointDialogBase(debugger, parent, QStringLiteral("Source Code Breakpoint Dialog"),
                         QStringLiteral("Break at source line"))
{
  auto *main = new QVBoxLayout(mainFrame());
  main->setContentsMargins(11, 11, 11, 4);
  auto *top = new QHBoxLayout;
  auto *fileLabel = new QLabel(QStringLiteral("&Filename"), mainFrame());
  edit_ = new QLineEdit(mainFrame());
  edit_->setObjectName(QStringLiteral("breakpoint-file:flat"));
  fileLabel->setBuddy(edit_);
  auto *lineLabel = new QLabel(QStringLiteral("&Line number"), mainFrame());
  line_ = new QComboBox(mainFrame());
  line_->setEditable(true);
  line_->setMinimumContentsLength(6);
  lineLabel->setBuddy(line_);
  top->addWidget(fileLabel);
  top->addWidget(edit_, 1);
  top->addSpacing(8);
  top->addWidget(lineLabel);
  top->addWidget(line_);
  main->addLayout(top);
  list_ = new TolmListView(mainFrame(), QStringLiteral("SourceFiles"));
  list_->setHeaderLabels({QString()});
  list_->header()->hide();
  list_->setRootIsDecorated(false);
  list_->setFrameStyle(QFrame::Box | QFrame::Plain);
  list_->setLineWidth(1);
  main->addWidget(list_, 1);
  auto *grid = new QGridLayout;
  addChoiceRows(grid, 0);
  main->addLayout(grid);
  finish();
}

QStringList SourceCodeBreakpointDialog::items() const
{
  return debugger_ ? sourceFilesOfAll(debugger_) : QStringList();
}

void SourceCodeBreakpointDialog::selectionChanged(QTreeWidgetItem *item)
{
  BreakpointDialogBase::selectionChanged(item);
  if (!item || !debugger_)
    return;
  line_->clear();
  // The debugger lists a line once per row of the line table (a loop's
  // line has several); the box offers each line once, in that order.
  std::set<int> listed;
  for (int n : linesWithCodeOfAll(debugger_, item->text(0)))
    if (listed.insert(n).second)
      line_->addItem(QString::number(n));
}

ExpressionBreakpointDialog::ExpressionBreakpointDialog(SymbolicDebuggerInterface *debugger, bool function,
                                                       QWidget *parent)
  : BreakpointDialogBase(debugger, parent,
                         function ? QStringLiteral("Function Breakpoint Dialog") : QStringLiteral("Expression Breakpoint Dialog"),
                         function ? QStringLiteral("Break at function") : QStringLiteral("Break on data breakpoint")),
    function_(function)
{
  auto *main = new QVBoxLayout(mainFrame());
  main->setContentsMargins(11, 11, 11, 4);
  auto *top = new QHBoxLayout;
  auto *label = new QLabel(QStringLiteral("&Expression"), mainFrame());
  edit_ = new QLineEdit(mainFrame());
  edit_->setObjectName(QStringLiteral("breakpoint-expression:flat"));
  label->setBuddy(edit_);
  top->addWidget(label);
  top->addWidget(edit_, 1);
  main->addLayout(top);
  list_ = new TolmListView(mainFrame(), QStringLiteral("Symbols"));
  list_->setHeaderLabels({QStringLiteral("symbol")});
  list_->setRootIsDecorated(false);
  list_->setSortingEnabled(false);
  main->addWidget(list_, 1);
  auto *grid = new QGridLayout;
  auto *triggerLabel = new QLabel(QStringLiteral("&Breakpoint trigger type:"), mainFrame());
  trigger_ = new QComboBox(mainFrame());
  // This first choice is added to the debugger's own access types; BreakpointList::restore turns
  // the same word into an empty trigger.
  trigger_->addItem(QStringLiteral("Default"));
  if (debugger)
    trigger_->addItems(debugger->breakpointAccessTypes());
  triggerLabel->setBuddy(trigger_);
  grid->addWidget(triggerLabel, 0, 0);
  grid->addWidget(trigger_, 0, 1);
  addChoiceRows(grid, 1);
  main->addLayout(grid);
  finish();
}

QStringList ExpressionBreakpointDialog::items() const
{
  return debugger_ ? symbolNamesOfAll(debugger_, function_) : QStringList();
}
