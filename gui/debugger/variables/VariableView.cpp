/*
 * Shows expressions as a tree whose rows outlive a listing, so that changed values can be marked.
 * A listing marks the rows stale, lets the debugger call back with values, structures and arrays,
 * and deletes what no callback confirmed. The callbacks meet in merge, which reuses or creates a
 * row under currentParent_; the pending flags carry a pointer or array question over to the merge
 * that follows it. Edits and data operations go to the debugger and then make the windows list
 * again.
 */
#include "VariableView.h"

#include "DebugWindowHost.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "Frame.h"
#include "ParserException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SimplePropertiesDialog.h"
#include "SimplePropertyValue.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmAction.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "TolmPopupMenu.h"
#include "VariableViewItem.h"
#include "WidgetStrip.h"
#include "XMLElement.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLineEdit>
#include "FlowLayout.h"
#include "TolmMacStyle.h"
#include <QMetaProperty>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

#include <cstring>
#include <memory>
#include <vector>

namespace {

QString setting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *v = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  return v ? v->valueText() : QString();
}

// Only Yes, 1 and true count as on; other text is off, and the fallback covers an option that is
// missing or empty.
bool boolSetting(const char *key, bool fallback)
{
  const QString text = setting(key);
  if (text.isEmpty())
    return fallback;
  return text == QLatin1String("Yes") || text == QLatin1String("1") || text == QLatin1String("true");
}

// Returns a new[] copy with its terminating zero, so "next" takes five bytes.
char *copyText(const QString &text)
{
  const QByteArray bytes = text.toUtf8();
  char *copy = new char[size_t(bytes.size()) + 1];
  std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
  return copy;
}

// The Value column's editor hands the edited text to the view, which writes
// it to the program; the list's own text changes only through a listing.
class ValueEditDelegate : public QStyledItemDelegate
{
public:
  explicit ValueEditDelegate(VariableView *view) : QStyledItemDelegate(view), view_(view) {}
  // Values are edited in editable rows; names only as a watch's expression.
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    auto *row = dynamic_cast<VariableViewItem *>(view_->itemForIndex(index));
    // A Value cell needs an expression to assign to and a numeric or boolean value; a structure
    // has neither kind and stays closed. In a watch list the name can be edited at the top level,
    // but not for members below it.
    const bool editable = (index.column() == VariableView::ValueColumn && row && !row->expression.isEmpty() &&
                           (row->value.isNumeric() || row->value.kind() == ExpressionValue::Boolean)) ||
                          (index.column() == VariableView::ExpressionColumn && view_->isWatchView() &&
                           !index.parent().isValid());
    if (!editable)
      return nullptr;
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The cell being edited shows a box around the typed text.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
      line->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(dark); padding: 0px 1px; "
                                         "background: palette(base); }"));
    return editor;
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
  {
    if (index.column() != VariableView::ValueColumn) {
      QStyledItemDelegate::setModelData(editor, model, index);
      return;
    }
    // The user property is the one an editor declares for its edited value, so this works for
    // whichever editor the base class created.
    const QByteArray property = editor->metaObject()->userProperty().name();
    view_->renamedItem(view_->itemForIndex(index), index.column(), editor->property(property.constData()).toString());
  }

private:
  VariableView *view_;
};

} // namespace

VariableView::VariableView(DebugWindowHost *host, QWidget *parent, int flags)
  : TolmListView(parent), host_(host), flags_(flags)
{
  setColumnCount(5);
  setHeaderLabels({QStringLiteral("Expression"), QStringLiteral("Value"), QStringLiteral("Address"),
                   QStringLiteral("Size"), QStringLiteral("Type")});
  setDisplayFlags(0x0C00);
  setRootIsDecorated(true);
  setAllColumnsShowFocus(true);
  setSorting(-1);
  header()->setStretchLastSection(true);

  struct Format
  {
    const char *name, *menu, *tip;
    // The radix doubles as a format code throughout the view: 2, 8, 10 and 16 are number bases, 11
    // is unsigned decimal and 1 is character. It is kept as the action's data, by which
    // formatAction and selectionChanged find the action.
    int radix;
    void (VariableView::*slot)(bool);
  };
  static const Format formats[] = {
    {"Binary", "&Binary", "Show the selected item as binary.", 2, &VariableView::showAsBinary},
    {"Octal", "&Octal", "Show the selected item as octal.", 8, &VariableView::showAsOctal},
    {"Decimal", "&Decimal", "Show the selected item as decimal.", 10, &VariableView::showAsDecimal},
    {"Hexadecimal", "&Hexadecimal", "Show the selected item as hexadecimal.", 16, &VariableView::showAsHexadecimal},
    {"Unsigned", "&Unsigned", "Show as the selected item as unsigned decimal.", 11, &VariableView::showAsUnsigned},
    {"Character", "&Character", "Show the selected item as a character.", 1, &VariableView::showAsAscii},
  };
  auto *group = new QActionGroup(this);
  group->setExclusive(true);
  popup_ = new TolmPopupMenu(this);
  for (const Format &f : formats) {
    auto *a = new TolmAction(QString::fromLatin1(f.name), QString::fromLatin1(f.menu), QKeySequence(), this,
                             QString::fromLatin1(f.name), true);
    a->setStatusTip(QString::fromLatin1(f.tip));
    a->setData(f.radix);
    group->addAction(a);
    // The toggled signal also reaches the slot of the action that loses its check mark;
    // formatRadix ignores that call.
    connect(a, &QAction::toggled, this, f.slot);
    formatActions_ << a;
    popup_->addAction(a);
  }
  popup_->appendSeparator();
  struct Mode
  {
    const char *name, *menu, *tip;
    void (VariableView::*slot)();
  };
  // The order String, Array, Value, List must match the states table in selectionChanged, which
  // addresses these actions by index.
  static const Mode modes[] = {
    {"String", "&String", "Show the selected pointer item as a null terminated string.", &VariableView::showAsString},
    {"Array", "A&rray", "Show the selected pointer item as an array.", &VariableView::showAsArray},
    {"Value", "Va&lue", "Show the value of the selected pointer item.", &VariableView::showAsValue},
    {"List", "L&ist", "Show the selected pointer item as a list.", &VariableView::showAsList},
  };
  auto *modeGroup = new QActionGroup(this);
  modeGroup->setExclusive(true);
  for (const Mode &m : modes) {
    auto *a = new TolmAction(QString::fromLatin1(m.name), QString::fromLatin1(m.menu), QKeySequence(), this,
                             QString::fromLatin1(m.name), false);
    a->setStatusTip(QString::fromLatin1(m.tip));
    // Checkable only to show the row's mode; choosing one runs the slot.
    a->setCheckable(true);
    modeGroup->addAction(a);
    connect(a, &QAction::triggered, this, m.slot);
    modeActions_ << a;
    popup_->addAction(a);
  }
  popup_->appendSeparator();
  struct Operation
  {
    const char *menu;
    void (VariableView::*slot)();
  };
  static const Operation operations[] = {
    {"Set To &Zero", &VariableView::dataSetToZero}, {"Set To &One", &VariableView::dataSetToOne},
    {"&Increment", &VariableView::dataIncrement},   {"&Decrement", &VariableView::dataDecrement},
    {"In&vert", &VariableView::dataInvert},         {"&Negate", &VariableView::dataNegate},
  };
  for (const Operation &o : operations)
    connect(popup_->addAction(QString::fromLatin1(o.menu)), &QAction::triggered, this, o.slot);
  popup_->appendSeparator();
  locateAction_ = new TolmAction(QStringLiteral("Locate in Memory"), QStringLiteral("Locate in &Memory"),
                                 QKeySequence(), this, QStringLiteral("VariableLocateMemory"), false);
  locateAction_->setStatusTip(QStringLiteral("Show the selected item in the memory window"));
  connect(locateAction_, &QAction::triggered, this, &VariableView::locateMemory);
  popup_->addAction(locateAction_);
  if (isWatchView()) {
    popup_->appendSeparator();
    connect(popup_->addAction(QStringLiteral("Delete &All Watches")), &QAction::triggered, this,
            &VariableView::deleteAllWatches);
    connect(popup_->addAction(QStringLiteral("&Delete Watch")), &QAction::triggered, this, &VariableView::deleteWatch);
  }
  popup_->appendSeparator();
  connect(popup_->addAction(QStringLiteral("Pr&operties")), &QAction::triggered, this, &VariableView::properties);
  connect(this, &QTreeWidget::currentItemChanged, this, &VariableView::selectionChanged);
  connect(this, &QTreeWidget::itemExpanded, this, &VariableView::itemExpanded);
  // One click on an editable cell opens its editor: a Value cell, and in a
  // watch list an Expression cell (the empty last row's starts a watch).
  setItemDelegate(new ValueEditDelegate(this));
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  // The delegate has the last word: for a cell that it refuses, no editor opens here either.
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
    const bool cell = column == ValueColumn || (column == ExpressionColumn && isWatchView());
    if (item && cell && (item->flags() & Qt::ItemIsEditable))
      editItem(item, column);
  });
  // No row is current yet, so this starts with the format, mode and locate actions disabled.
  selectionChanged();
  // The column settings take effect at once, not at the next resize.
  if (EnvironmentSettings *environment = EnvironmentSettings::instance()) {
    // Remembered so that the destructor can tell whether the settings it connected to are still
    // the current ones.
    settings_ = environment;
    settingsConnection_ = environment->connectSettingChanged([this](const QString &key) {
      if (key.startsWith(QLatin1String("Environment/Variable Window/Show ")))
        updateColumnWidths();
    });
  }
}

VariableView::~VariableView()
{
  // The connection number belongs to the settings object it came from, so it is given back only if
  // that object is still the instance.
  if (settings_ && settings_ == EnvironmentSettings::instance() && settingsConnection_ >= 0)
    settings_->disconnectSettingChanged(settingsConnection_);
  // The rows go with the list's base: no selection changes reach this
  // part of it then.
  disconnect(this, &QTreeWidget::currentItemChanged, this, &VariableView::selectionChanged);
  // The list templates were created by listTemplate and belong to the view.
  qDeleteAll(templates_);
}

// ---- Listing ------------------------------------------------------------------------------

void VariableView::begin(const EvaluationContext &context, const ExpressionValue &) { context_ = context; }

// Looks under the current parent, and the parent itself counts as a match before its children.
// This is how relist gets an expression back into the very row it made the parent. Without a
// parent the top-level rows are searched; deeper rows are never looked at.
VariableViewItem *VariableView::childByExpression(const QString &expression) const
{
  if (currentParent_) {
    if (currentParent_->expression == expression)
      return currentParent_;
    for (int i = 0; i < currentParent_->childCount(); ++i)
      if (auto *row = dynamic_cast<VariableViewItem *>(currentParent_->child(i)); row && row->expression == expression)
        return row;
    return nullptr;
  }
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (auto *row = dynamic_cast<VariableViewItem *>(topLevelItem(i)); row && row->expression == expression)
      return row;
  return nullptr;
}

// Puts currentParent_ right before a row is looked up, for pointers that are shown as what they
// point at. Such a pointer has no begin and end calls, so its members are recognised by their
// text: after p, "p->x" goes under the row of p, and a following "q" returns to the outer parent
// and takes p off the stack. The loop goes on with the next entry, since q may leave several
// pointers at once.
void VariableView::followPointee(const QString &expression, const QString *name)
{
  while (!pointees_.isEmpty()) {
    const Pointee top = pointees_.last();
    // A member of the pointed-to structure, or a base class part of it
    // (the structure's expression under another name).
    const bool member = expression.startsWith(top.row->expression + QLatin1String("->")) ||
                        (name && expression == top.row->expression && *name != top.row->text(ExpressionColumn));
    if (currentParent_ == top.row) {
      if (member)
        return;
      currentParent_ = top.outer;
      pointees_.removeLast();
    } else if (currentParent_ == top.outer) {
      if (member) {
        currentParent_ = top.row;
        return;
      }
      pointees_.removeLast();
    } else {
      // The parent is neither the pointer's row nor its outer one, so a nested structure is being
      // listed, and its own end call restores the parent.
      return;
    }
  }
}

// Answers how a pointer is to be listed: 0 is a closed pointer, 1 the pointed-to value, 2 an array
// and 3 a string. A known row answers with its own mode and count. For an unknown one the answer
// is left in the pending flags, which the next merge writes into the row it creates.
int VariableView::pointerDisplay(const QString &expression, const QString &pointeeType, uint32_t pointer,
                                 uint32_t &elementCount)
{
  followPointee(expression, nullptr);
  if (VariableViewItem *row = childByExpression(expression)) {
    row->isPointer = true;
    elementCount = row->elementCount;
    // When relist has already made the row the parent, its members go there without an entry on
    // the stack.
    if (row->displayMode == 1 && row != currentParent_) {
      // Shown as what it points at: a structure's members follow with no
      // row of the pointer's own, so the row takes the pointer's value here.
      pointees_.append(Pointee{row, currentParent_});
      // A row that has no sized value yet counts as a four-byte pointer.
      const ExpressionValue value = ExpressionValue::fromUnsigned(pointer, row->value.size() > 0 ? row->value.size() : 4);
      if (!row->value.equals(value)) {
        row->previousValue = row->value;
        row->value = value;
        row->setText(ValueColumn, formatValue(value, row->radix));
        row->markChanged();
      } else if (row->state != VariableViewItem::Error) {
        row->markUnchanged();
      }
      // No merge follows for this row, so it is confirmed here; left stale, it would be deleted by
      // endListing.
      row->state = VariableViewItem::Unchanged;
    }
    return row->displayMode;
  }
  pendingPointer_ = true;
  // The type text has to match exactly, so other spellings such as "unsigned char" stay ordinary
  // pointers.
  pendingString_ = (pointeeType == QLatin1String("char") || pointeeType == QLatin1String("const char")) &&
                   boolSetting("Environment/Debugger/Display Char Ptr As String", true);
  return pendingString_ ? 3 : 0;
}

// A count chosen for the row replaces the one passed in; a row count of 0 leaves the debugger's
// count standing. For a new row the count waits in pendingCount_ until merge has created it.
int VariableView::arrayDisplay(const QString &expression, const QString &, uint32_t &elementCount)
{
  followPointee(expression, nullptr);
  if (VariableViewItem *row = childByExpression(expression)) {
    row->isArray = true;
    elementCount = row->elementCount ? row->elementCount : elementCount;
    return row->displayMode;
  }
  pendingArray_ = true;
  pendingCount_ = elementCount;
  return 0;
}

// Finds or creates the row for one reported value and records whether it changed. A row that
// agrees in name, type, address and size is the same variable, so only its value is compared. A
// row that agrees in the expression alone is filled again and marked as changed. If there is no
// row, one is added behind its siblings, which keeps the debugger's order in an unsorted list.
VariableViewItem *VariableView::merge(const QString &name, const QString &expression, const ExpressionValue &value,
                                      const QString &typeText, const QString &locationText, unsigned size,
                                      int bitSize, bool aggregate)
{
  followPointee(expression, &name);
  VariableViewItem *row = childByExpression(expression);
  // A base class part of an object has the object's expression (its
  // members are the object's) but its own name: it is a row under the
  // object's, not the object's row again.
  if (aggregate && row && row == currentParent_ && row->text(ExpressionColumn) != name) {
    row = nullptr;
    for (int i = 0; i < currentParent_->childCount() && !row; ++i)
      if (auto *child = dynamic_cast<VariableViewItem *>(currentParent_->child(i));
          child && child->expression == expression && child->text(ExpressionColumn) == name)
        row = child;
  }
  if (row && row->text(ExpressionColumn) == name && row->typeText == typeText &&
      row->text(AddressColumn) == locationText && row->byteSize == size) {
    if (row->state == VariableViewItem::Error || row->value.equals(value)) {
      // The cell of an error row holds a message, so it is written even if the value is the same
      // as before.
      if (row->state == VariableViewItem::Error)
        row->setText(ValueColumn, formatValue(value, row->radix));
      row->value = value;
      row->markUnchanged();
    } else {
      row->state = VariableViewItem::Unchanged;
      // The old value is saved before it is overwritten, for the properties dialog.
      row->previousValue = row->value;
      row->value = value;
      row->setText(ValueColumn, formatValue(value, row->radix));
      row->markChanged();
      row->age = 0;
    }
  } else {
    const bool found = row != nullptr;
    if (!row) {
      if (currentParent_) {
        QTreeWidgetItem *last = currentParent_->childCount() ? currentParent_->child(currentParent_->childCount() - 1)
                                                             : nullptr;
        row = new VariableViewItem(currentParent_, last);
        // A new child takes over its parent's format, so members of a structure shown in
        // hexadecimal appear in hexadecimal too. At the top level -1 stands for the default
        // format.
        row->radix = currentParent_->radix;
      } else if (spareItem_) {
        // The spare row is used up before a new one is made, and the pointer is cleared so that
        // the next expression cannot take the same row.
        row = spareItem_;
        row->empty();
        spareItem_ = nullptr;
        row->radix = -1;
      } else {
        QTreeWidgetItem *last = topLevelItemCount() ? topLevelItem(topLevelItemCount() - 1) : nullptr;
        row = new VariableViewItem(this, last);
        row->radix = -1;
      }
      // The position is kept from the listing that created the row; rowContext uses it whenever
      // the row is evaluated later.
      row->fileContext = Path(context_.sourceFile);
      row->lineContext = context_.line;
    }
    row->state = VariableViewItem::Unchanged;
    row->setText(ExpressionColumn, name);
    row->expression = expression;
    // This has to come before the value is replaced. A new row has no previous value, which
    // propertyRows shows as empty text.
    row->previousValue = found ? row->value : ExpressionValue();
    row->value = value;
    row->typeText = typeText;
    row->setText(TypeColumn, typeText);
    row->setText(AddressColumn, locationText);
    row->byteSize = size;
    row->setText(SizeColumn, QString::number(size));
    row->bitSize = bitSize;
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    if (!name.isEmpty())
      row->setText(ValueColumn, formatValue(value, row->radix));
    // A row seen for the first time is not a change.
    if (found)
      row->markChanged();
    else
      row->markUnchanged();
    row->age = 0;
  }
  // The answers given by pointerDisplay and arrayDisplay before this row existed are stored now
  // and then cleared, so that the next row does not inherit them.
  if (pendingPointer_) {
    row->isPointer = true;
    row->displayMode = pendingString_ ? 3 : 0;
  }
  if (pendingArray_) {
    row->displayMode = 0;
    row->isArray = true;
    row->elementCount = pendingCount_;
  }
  pendingPointer_ = pendingArray_ = pendingString_ = false;
  // Whichever branch was taken, a merged row must not stay stale, or the end of the listing would
  // delete it.
  if (row->state == VariableViewItem::Stale)
    row->state = VariableViewItem::Unchanged;
  return row;
}

void VariableView::addValue(const QString &name, const QString &expression, const ExpressionValue &value,
                            const QString &typeText, const QString &locationText)
{
  VariableViewItem *row = merge(name, expression, value, typeText, locationText, unsigned(value.size()),
                                value.bitWidth());
  // The cell shows the string and not the pointer's number, so there is nothing to edit in place.
  if (row->isPointer && row->displayMode == 3)
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
  // A pointer and an array with elements list their rows when opened: they
  // show the arrow before they have any.
  if ((row->isPointer && row->displayMode != 3) || (row->isArray && row->elementCount > 0))
    row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  else if (!row->isArray && row->childCount() == 0)
    row->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Makes the structure's row the parent for the callbacks that follow. The previous parent is
// returned as the handle and has to come back through endStruct, which lets structures nest to any
// depth without a stack in the view.
void *VariableView::beginStruct(const QString &name, const QString &expression, const ExpressionValue &value,
                                const QString &typeText, const QString &locationText, uint32_t size)
{
  VariableViewItem *previous = currentParent_;
  currentParent_ = merge(name, expression, value, typeText, locationText, size, 0, true);
  return previous;
}

void VariableView::endStruct(void *handle) { currentParent_ = static_cast<VariableViewItem *>(handle); }

void *VariableView::beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                               const QString &typeText, const QString &locationText, uint32_t size)
{
  VariableViewItem *previous = currentParent_;
  VariableViewItem *row = merge(name, expression, value, typeText, locationText, size, 0);
  row->setFlags(row->flags() & ~Qt::ItemIsEditable);
  // For an array reported with size 0 the old children are marked, and endArray deletes those not
  // listed again. The array's own row is left out, because merge has just confirmed it.
  if (size == 0)
    markStale(row, false);
  currentParent_ = row;
  return previous;
}

void VariableView::endArray(void *handle)
{
  // This is the same test as in beginArray, since merge stores the size in the row. Stale children
  // go first, then the remaining ones are sorted by their expression column.
  if (currentParent_ && currentParent_->byteSize == 0) {
    deleteStale(currentParent_);
    currentParent_->sortChildren(0, Qt::AscendingOrder);
  }
  currentParent_ = static_cast<VariableViewItem *>(handle);
}

void VariableView::note() { clear(); }

// The field name "next" gives "(*($(T))CURRENT).next".
QString VariableView::listNextExpression(const QString &nextField)
{
  return QStringLiteral("(*($(T))CURRENT).") + nextField;
}

// Returns null for a row without a next field, which means that it is not shown as a list.
// Templates are built once for each field name and kept, so rows using the same field share one
// and the returned pointer stays valid as long as the view.
const void *VariableView::listTemplate(const QString &expression)
{
  VariableViewItem *row = childByExpression(expression);
  if (!row || row->nextField.isEmpty())
    return nullptr;
  XMLElement *&element = templates_[row->nextField];
  if (!element) {
    element = new XMLElement(copyText(QStringLiteral("List")));
    element->setAttribute(copyText(QStringLiteral("Head")), copyText(QStringLiteral("*($(T)*)HEAD")));
    element->setAttribute(copyText(QStringLiteral("Data")), copyText(QStringLiteral("*($(T))CURRENT")));
    element->setAttribute(copyText(QStringLiteral("Next")), copyText(listNextExpression(row->nextField)));
  }
  return element;
}

// Marks the whole subtree. Without withSelf the row itself keeps its state, so its children can be
// listed again while it stays.
void VariableView::markStale(VariableViewItem *row, bool withSelf)
{
  if (!row)
    return;
  if (withSelf)
    row->state = VariableViewItem::Stale;
  for (int i = 0; i < row->childCount(); ++i)
    markStale(dynamic_cast<VariableViewItem *>(row->child(i)), true);
}

void VariableView::deleteStale(VariableViewItem *parent)
{
  // The rows are collected first, because deleting one during the walk would shift the indexes of
  // those behind it. Children of a stale row are not visited, as they are deleted along with it.
  QList<VariableViewItem *> doomed;
  const int count = parent ? parent->childCount() : topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    auto *row = dynamic_cast<VariableViewItem *>(parent ? parent->child(i) : topLevelItem(i));
    if (!row)
      continue;
    if (row->state == VariableViewItem::Stale)
      doomed << row;
    else
      deleteStale(row);
  }
  for (VariableViewItem *row : doomed) {
    // Neither pointer may outlive the row it refers to, or the next merge would use a deleted row.
    if (row == currentParent_)
      currentParent_ = nullptr;
    if (row == spareItem_)
      spareItem_ = nullptr;
    forgetItem(row);
    delete row;
  }
}

void VariableView::beginListing()
{
  for (VariableViewItem *row : topLevelRows())
    markStale(row, true);
  // An exception can end a listing halfway, so nothing left over from the last one may reach this
  // one.
  pendingPointer_ = pendingArray_ = pendingString_ = false;
  pointees_.clear();
  currentParent_ = nullptr;
}

void VariableView::endListing()
{
  if (!pointees_.isEmpty()) {
    // The outer parent of the first entry is the one that was in force before any pointer was
    // opened.
    currentParent_ = pointees_.first().outer;
    pointees_.clear();
  }
  deleteStale(nullptr);
  // The current row may have been deleted or its value replaced, so the actions are set again.
  selectionChanged();
}

// Throws when there is no debugger, with an empty message, so callers need the same catch as for a
// failed evaluation. The rows land under currentParent_, which the caller sets beforehand.
void VariableView::evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d)
    throw ParserException(QString());
  pendingPointer_ = pendingArray_ = pendingString_ = false;
  d->evaluateInto(context, name, expression, this);
}

// Turns the setting into a format code: unset is 16, "Unsigned Decimal" is 11 and "ASCII" is 1.
// Text that is not listed here gives 8.
int VariableView::defaultRadix()
{
  const QString mode = setting("Environment/Debugger/Default Variable Display Mode");
  if (mode.isEmpty() || mode == QLatin1String("Hexadecimal"))
    return 16;
  if (mode == QLatin1String("Decimal"))
    return 10;
  if (mode == QLatin1String("Binary"))
    return 2;
  if (mode == QLatin1String("Unsigned Decimal"))
    return 11;
  if (mode == QLatin1String("ASCII"))
    return 1;
  return 8;
}

QString VariableView::formatValue(const ExpressionValue &value, int radix) const
{
  // Floating values use 10 whatever the default is; with a hexadecimal default, a float without a
  // format of its own is still shown in decimal.
  if (radix == -1)
    radix = value.kind() == ExpressionValue::Floating ? 10 : defaultRadix();
  // Code 11 is no number base, so it is replaced by base 10 with the unsigned flag.
  if (radix == 11)
    return value.toText(10, true, false);
  QString format = setting("Environment/Debugger/Floating Point Format Display");
  if (format.isEmpty())
    format = QStringLiteral("%g");
  const QByteArray directive = format.toLatin1();
  return value.toText(radix, false, radix == 1, directive.constData());
}

void VariableView::ageRows()
{
  for (VariableViewItem *row : topLevelRows())
    ++row->age;
}

// Level 0 drops every top-level row, as ages count up from 0; level 2 keeps the rows at 0 and 1.
// Marked rows take their children with them. Calling endListing also deletes rows that were stale
// before.
void VariableView::dropAgedRows(int level)
{
  for (VariableViewItem *row : topLevelRows())
    if (row->age >= level)
      markStale(row, true);
  endListing();
}

QList<VariableViewItem *> VariableView::topLevelRows() const
{
  QList<VariableViewItem *> rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (auto *row = dynamic_cast<VariableViewItem *>(topLevelItem(i)))
      rows << row;
  return rows;
}

// Unlike childByExpression this ignores the current parent, so it can be used to choose one.
VariableViewItem *VariableView::findTopLevel(const QString &expression) const
{
  for (VariableViewItem *row : topLevelRows())
    if (row->expression == expression)
      return row;
  return nullptr;
}

EvaluationContext VariableView::frameContext() const
{
  EvaluationContext context;
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (d && host_->state() == DebugWindowHost::Stopped) {
    // A negative index means the first frame. An index past the last frame leaves the context
    // without one, and callers then show nothing or an error.
    const int index = host_->currentCallFrame() < 0 ? 0 : host_->currentCallFrame();
    if (index < d->frameCount())
      context.frame = d->frame(index);
  }
  return context;
}

// ---- Display formats ----------------------------------------------------------------------

TolmAction *VariableView::formatAction(int radix) const
{
  for (TolmAction *a : formatActions_)
    if (a->data().toInt() == radix)
      return a;
  return nullptr;
}

void VariableView::setRadix(VariableViewItem *row, int radix)
{
  if (!row)
    return;
  // The format is stored even in an error row, whose message stays in the cell; the next value
  // that arrives there is written in the new format.
  row->radix = radix;
  if (!row->text(ExpressionColumn).isEmpty() && row->state != VariableViewItem::Error)
    row->setText(ValueColumn, formatValue(row->value, radix));
  for (int i = 0; i < row->childCount(); ++i)
    setRadix(dynamic_cast<VariableViewItem *>(row->child(i)), radix);
}

void VariableView::rewriteValues()
{
  // Formats the stored values again without asking the debugger, so this also works while no
  // program is stopped.
  for (QTreeWidgetItem *item : allItems())
    if (auto *row = dynamic_cast<VariableViewItem *>(item))
      if (!row->text(ExpressionColumn).isEmpty() && row->state != VariableViewItem::Error && row->value.isNumeric())
        row->setText(ValueColumn, formatValue(row->value, row->radix));
  selectionChanged();
}

void VariableView::formatRadix(int radix, bool on)
{
  if (on)
    setRadix(dynamic_cast<VariableViewItem *>(currentItem()), radix);
}

void VariableView::showAsBinary(bool on) { formatRadix(2, on); }
void VariableView::showAsOctal(bool on) { formatRadix(8, on); }
void VariableView::showAsDecimal(bool on) { formatRadix(10, on); }
void VariableView::showAsUnsigned(bool on) { formatRadix(11, on); }
void VariableView::showAsHexadecimal(bool on) { formatRadix(16, on); }
void VariableView::showAsAscii(bool on) { formatRadix(1, on); }

TolmAction *VariableView::modeAction(const QString &name) const
{
  // The name may be the object name or the menu text without its ampersands; text() returns a
  // copy, so the action's own text stays as it is.
  for (TolmAction *a : modeActions_)
    if (a->objectName() == name || a->text().remove(QLatin1Char('&')) == name)
      return a;
  return nullptr;
}

// Returns a reference, so that a caller can put in a function that answers the input dialogs in
// place of exec.
std::function<int(QInputDialog &)> &VariableView::dialogRunner()
{
  static std::function<int(QInputDialog &)> runner;
  return runner;
}

namespace {

int runInputDialog(QInputDialog &dialog)
{
  return VariableView::dialogRunner() ? VariableView::dialogRunner()(dialog) : dialog.exec();
}

} // namespace

bool VariableView::askElementCount(unsigned current, unsigned &count)
{
  QInputDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Array display"));
  dialog.setLabelText(QStringLiteral("Number of elements"));
  dialog.setInputMode(QInputDialog::IntInput);
  dialog.setIntRange(1, 2147483647);
  dialog.setIntStep(1);
  // A row without a count has 0, which the dialog's range does not allow, so it starts at 1.
  dialog.setIntValue(int(qBound(1u, current, 2147483647u)));
  if (runInputDialog(dialog) != QDialog::Accepted)
    return false;
  count = unsigned(qBound(1, dialog.intValue(), 2147483647));
  return true;
}

bool VariableView::askNextField(QString &nextField)
{
  QInputDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("List display"));
  dialog.setLabelText(QStringLiteral("Name of next field"));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(QStringLiteral("next"));
  if (runInputDialog(dialog) != QDialog::Accepted)
    return false;
  // If the accepted text is empty the field name is empty too, and listTemplate then treats the
  // row as no list.
  nextField = dialog.textValue().trimmed();
  return true;
}

// Evaluates one row again in a changed display mode, leaving the rest of the tree alone. The row
// becomes the current parent, so childByExpression finds it by its own expression and the
// debugger's questions get the new mode. Children not listed again are deleted: if four elements
// arrive where ten were, the other six go.
void VariableView::relist(VariableViewItem *row, int mode, unsigned count, const QString &nextField)
{
  if (!row || row->expression.isEmpty())
    return;
  const int state = row->state;
  markStale(row, false);
  if (row->isPointer)
    row->displayMode = mode;
  // A count always means array display, whatever mode was passed. It also applies to arrays, whose
  // mode the line above leaves alone.
  if (count) {
    row->elementCount = count;
    row->displayMode = 2;
  }
  // Modes other than the list pass an empty name, which ends a list display.
  row->nextField = nextField;
  VariableViewItem *parent = currentParent_;
  currentParent_ = row;
  try {
    evaluateInto(rowContext(row), row->text(ExpressionColumn), row->expression);
  } catch (const ParserException &) {
  }
  // There is no endListing here, so pointers still open are dropped before the old parent comes
  // back.
  pointees_.clear();
  currentParent_ = parent;
  if (row->state == VariableViewItem::Stale)
    row->state = state;
  deleteStale(row);
  // Expanding calls itemExpanded, which returns at once because the row has children by now.
  if (row->childCount())
    row->setExpanded(true);
  selectionChanged();
}

void VariableView::showAsValue()
{
  relist(dynamic_cast<VariableViewItem *>(currentItem()), 1, 0, QString());
}

void VariableView::showAsString()
{
  relist(dynamic_cast<VariableViewItem *>(currentItem()), 3, 0, QString());
}

void VariableView::showAsArray()
{
  auto *row = dynamic_cast<VariableViewItem *>(currentItem());
  unsigned count = 0;
  if (!row || !askElementCount(row->elementCount, count)) {
    // Choosing the command has already moved its check mark, so after a cancel the marks are set
    // back to the row's real mode.
    selectionChanged();
    return;
  }
  relist(row, 2, count, QString());
}

void VariableView::showAsList()
{
  auto *row = dynamic_cast<VariableViewItem *>(currentItem());
  QString nextField;
  if (!row || !askNextField(nextField)) {
    selectionChanged();
    return;
  }
  // Mode 0 leaves the display to the template that listTemplate builds from the field name.
  relist(row, 0, 0, nextField);
}

// Lists the contents of a pointer or array when it is first opened; a row that has children is
// left as it is. This is why addValue gives such rows an arrow before they have anything below
// them.
void VariableView::itemExpanded(QTreeWidgetItem *item)
{
  auto *row = dynamic_cast<VariableViewItem *>(item);
  if (!row || row->childCount() || (!row->isPointer && row->elementCount == 0))
    return;
  unsigned count = row->elementCount;
  const QString prompt = setting("Environment/Debugger/Array Elements Prompt Size");
  bool ok = false;
  const unsigned limit = prompt.toUInt(&ok);
  // With a prompt size of 100, an array of 250 asks for the number and one of 80 opens directly.
  // Without a numeric setting the question is never asked.
  if (count && ok && count > limit && !askElementCount(count, count)) {
    row->setExpanded(false);
    return;
  }
  // A pointer not opened before is shown as what it points at; the count, if there is one, makes
  // it an array.
  relist(row, row->displayMode == 0 ? 1 : row->displayMode, count, QString());
}

void VariableView::selectionChanged()
{
  auto *row = dynamic_cast<VariableViewItem *>(currentItem());
  // A row with children can be formatted even if it has no number itself, since setRadix passes
  // the format down to them.
  const bool numeric = row && (row->value.isNumeric() || row->childCount() > 0);
  const int radix = row ? (row->radix == -1 ? (row->value.kind() == ExpressionValue::Floating ? 10 : defaultRadix())
                                            : row->radix)
                        : -1;
  for (TolmAction *a : formatActions_) {
    // Without the block, setChecked would emit toggled and the format slot would write the format
    // into the row, although the user only moved the selection.
    const QSignalBlocker block(a);
    a->setEnabled(numeric);
    a->setChecked(numeric && a->data().toInt() == radix);
  }
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  const bool pointer = row && (row->isPointer || !row->nextField.isEmpty());
  // One line for each mode action, in the order in which they were created: the first value
  // enables the action and the second checks it. A list also needs a debugger that reports itself
  // runnable.
  const bool states[4][2] = {
    {pointer, row && row->displayMode == 3},
    {pointer || (row && row->isArray), row && (row->displayMode == 2 || row->isArray)},
    {pointer, row && row->displayMode == 1},
    {pointer && d && d->isRunnable(), row && !row->nextField.isEmpty()},
  };
  for (int i = 0; i < modeActions_.size() && i < 4; ++i) {
    const QSignalBlocker block(modeActions_[i]);
    modeActions_[i]->setEnabled(states[i][0]);
    modeActions_[i]->setChecked(states[i][0] && states[i][1]);
  }
  if (locateAction_)
    locateAction_->setEnabled(row && !row->text(AddressColumn).trimmed().isEmpty());
}

namespace {
// One function shared by all views, created on first use; while it is empty, locateMemory does
// nothing.
VariableView::MemoryLocator &memoryLocator()
{
  static VariableView::MemoryLocator locator;
  return locator;
}
} // namespace

void VariableView::setMemoryLocator(MemoryLocator locator) { memoryLocator() = std::move(locator); }

void VariableView::locateMemory()
{
  auto *row = dynamic_cast<VariableViewItem *>(currentItem());
  if (!row || !memoryLocator())
    return;
  const QString address = row->text(AddressColumn).trimmed();
  if (address.isEmpty())
    return;
  // A row listed without its size (an array not yet expanded) asks the
  // debugger for the size of its expression.
  const QString size = row->byteSize > 0 || row->expression.isEmpty()
                         ? QString::number(row->byteSize)
                         : QStringLiteral("sizeof(%1)").arg(row->expression);
  memoryLocator()(address, size);
}

namespace {
VariableView::PropertiesRunner &propertiesRunner()
{
  static VariableView::PropertiesRunner runner;
  return runner;
}

// The read-only rows of the properties dialog, one class each.
const PropertyClass *variablePropertyClass(int index)
{
  // The order of these entries must match the texts in propertyRows, because name and value are
  // paired by index.
  static const char *const definitions[][3] = {
    {"name", "Name", "The name of the variable."},
    {"expression", "Expression", "The expression the variable is evaluated by."},
    {"type", "Type", "The type of the variable."},
    {"address", "Address", "The address of the variable."},
    {"byteSize", "Size", "The size of the variable in bytes."},
    {"value", "Value", "The value of the variable."},
    {"previousValue", "Previous Value", "The value of the variable before it last changed."},
    {"filename", "File Name", "The source file the expression is evaluated in."},
    {"linenumber", "Line Number", "The line the expression is evaluated at."},
  };
  // Built once and kept until the program ends, so the pointers handed out stay valid for dialogs
  // opened later.
  static const std::vector<std::unique_ptr<PropertyClass>> classes = [] {
    std::vector<std::unique_ptr<PropertyClass>> c;
    for (const auto &d : definitions)
      c.push_back(std::make_unique<PropertyClass>(QLatin1String(d[0]), PropertyClass::String,
                                                  QStringLiteral("Variable Properties"), QString(),
                                                  QLatin1String(d[1]), QLatin1String(d[2])));
    return c;
  }();
  return index >= 0 && index < int(classes.size()) ? classes[size_t(index)].get() : nullptr;
}
} // namespace

void VariableView::setPropertiesRunner(PropertiesRunner runner) { propertiesRunner() = std::move(runner); }

QList<QPair<QString, QString>> VariableView::propertyRows() const
{
  QList<QPair<QString, QString>> rows;
  auto *row = dynamic_cast<VariableViewItem *>(currentItem());
  if (!row)
    return rows;
  const int radix = row->radix == -1 ? defaultRadix() : row->radix;
  const QString texts[] = {
    row->text(ExpressionColumn),
    row->expression,
    row->typeText,
    row->text(AddressColumn),
    QString::number(row->byteSize),
    row->text(ValueColumn),
    row->previousValue.kind() != ExpressionValue::Undefined ? formatValue(row->previousValue, radix) : QString(),
    row->fileContext.toString(),
    row->lineContext > 0 ? QString::number(row->lineContext) : QString(),
  };
  for (int i = 0; i < int(std::size(texts)); ++i)
    rows << qMakePair(variablePropertyClass(i)->shortDescription(), texts[i]);
  return rows;
}

void VariableView::properties()
{
  const QList<QPair<QString, QString>> rows = propertyRows();
  if (rows.isEmpty())
    return;
  // Declared before the dialog that is given its address, so it is destroyed after it.
  PropertyValueList values;
  for (int i = 0; i < rows.size(); ++i)
    values.append(new SimplePropertyValue(variablePropertyClass(i), rows[i].second));
  SimplePropertiesDialog dialog(QStringLiteral("Variable Properties"), this, &values);
  dialog.setWindowTitle(QStringLiteral("Set variable properties"));
  if (propertiesRunner())
    propertiesRunner()(dialog);
  else
    dialog.exec();
}

// ---- Data operations ------------------------------------------------------------------------

EvaluationContext VariableView::rowContext(VariableViewItem *row) const
{
  // The frame is the one selected now, while file and line are those the row was created with.
  EvaluationContext context = frameContext();
  context.sourceFile = row->fileContext.toString();
  context.line = row->lineContext;
  return context;
}

// The program's memory changed through the view: every debugger window
// lists its variables again.
void VariableView::programChanged()
{
  emit valuesChanged();
  if (host_) {
    emit host_->invalidateDisplayWindows();
    emit host_->invalidateMemoryWindows();
  }
}

void VariableView::refuse(const QString &text)
{
  TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Edit Value"), QString(), text, TolmDialog::Ok);
}

// Writes an edited value to the program. The cell is not changed here: it keeps its old text until
// the windows list again, so it shows what the program really holds. A refused edit ends in a
// message that gives the reason.
void VariableView::renamedItem(QTreeWidgetItem *item, int column, const QString &edited)
{
  auto *row = dynamic_cast<VariableViewItem *>(item);
  if (!row || column != ValueColumn || row->expression.isEmpty())
    return;
  const QString text = edited.trimmed();
  // Nothing typed, or the text shown: nothing to write.
  if (text.isEmpty() || text == row->text(ValueColumn))
    return;
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d || host_->state() != DebugWindowHost::Stopped) {
    refuse(QStringLiteral("The value of %1 can be changed only while the program is stopped.").arg(row->expression));
    return;
  }
  const int radix = row->radix == -1 ? defaultRadix() : row->radix;
  ExpressionValue value;
  if (radix == 1) {
    // In character format the first character typed is the value, so A writes 65.
    const uint code = text.at(0).unicode();
    value = ExpressionValue::fromSigned(code > 255 ? 0 : int64_t(code), row->value.size(), 0);
  } else {
    // Text that is no value of the row's kind is refused, never written.
    value = ExpressionValue::fromText(row->value, text);
    if (value.kind() == ExpressionValue::Undefined || value.kind() != row->value.kind()) {
      refuse(QStringLiteral("\"%1\" is not a value of %2 (%3).").arg(text, row->expression, row->typeText));
      return;
    }
  }
  const EvaluationContext context = rowContext(row);
  QString failure;
  try {
    d->assignExpression(context, row->expression, value);
    // The evaluator stores only into a variable: read it back to know.
    ExpressionValue stored;
    // Floating-point values compare in the precision a float keeps.
    auto comparable = [](const ExpressionValue &v) {
      return v.kind() == ExpressionValue::Floating ? v.toText(10, false, false, "%.6g") : v.toText(16, false, false);
    };
    // Both sides are compared as text: 0.1 written to a float reads back slightly larger, but with
    // six digits both give 0.1.
    if (!d->evaluate(context, row->expression, stored) || comparable(stored) != comparable(value))
      failure = QStringLiteral("%1 could not be changed to %2.").arg(row->expression, text);
  } catch (const ParserException &e) {
    failure = e.message().isEmpty() ? QStringLiteral("%1 could not be changed to %2.").arg(row->expression, text)
                                    : e.detailedText();
  }
  // This also runs after a failure, so that the rows show the value actually stored. Listing again
  // may delete the row, so the failure text was completed before and the row is not used after
  // this.
  programChanged();
  if (!failure.isEmpty())
    refuse(failure);
}

// Appends an operator to the row's expression and lets the debugger evaluate it for its effect:
// count with "=0" becomes "count=0". The result is ignored, because the new value arrives with the
// listing that follows. An error changes nothing on the screen.
void VariableView::dataOperation(const QString &suffix)
{
  auto *row = dynamic_cast<VariableViewItem *>(currentItem());
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!row || !d || row->expression.isEmpty())
    return;
  EvaluationContext context = frameContext();
  context.sourceFile = row->fileContext.toString();
  context.line = row->lineContext;
  try {
    ExpressionValue result;
    d->evaluate(context, row->expression + suffix, result);
  } catch (const ParserException &) {
  }
  programChanged();
  setFocus();
}

void VariableView::dataSetToZero() { dataOperation(QStringLiteral("=0")); }
void VariableView::dataSetToOne() { dataOperation(QStringLiteral("=1")); }
void VariableView::dataIncrement() { dataOperation(QStringLiteral("++")); }
void VariableView::dataDecrement() { dataOperation(QStringLiteral("--")); }

void VariableView::dataInvert()
{
  // The expression is needed on both sides: flags becomes "flags=~flags".
  if (auto *row = dynamic_cast<VariableViewItem *>(currentItem()))
    dataOperation(QStringLiteral("=~") + row->expression);
}

void VariableView::dataNegate()
{
  if (auto *row = dynamic_cast<VariableViewItem *>(currentItem()))
    dataOperation(QStringLiteral("=-") + row->expression);
}

void VariableView::deleteWatch()
{
  if (!isWatchView())
    return;
  QTreeWidgetItem *item = currentItem();
  // A member cannot be deleted alone, so the command acts on the watch that contains it.
  while (item && item->parent())
    item = item->parent();
  auto *row = dynamic_cast<VariableViewItem *>(item);
  if (row && !row->text(ExpressionColumn).isEmpty()) {
    const int index = indexOfTopLevelItem(row);
    markStale(row, true);
    deleteStale(nullptr);
    // The row that moved up into the gap becomes current, or the new last row if the last was
    // deleted: with rows 0 to 3, deleting 1 selects the old 2 and deleting 3 selects 2. An empty
    // list gives null.
    QTreeWidgetItem *next = topLevelItem(index < topLevelItemCount() ? index : topLevelItemCount() - 1);
    if (next)
      setCurrentItem(next);
  }
  selectionChanged();
}

void VariableView::deleteAllWatches()
{
  for (VariableViewItem *row : topLevelRows())
    markStale(row, true);
  deleteStale(nullptr);
  // The empty row for typing a new watch was deleted with the others, so it is added again.
  appendEmptyRow();
  selectionChanged();
}

// ---- Tips, menu and columns ---------------------------------------------------------------

QString VariableView::tipText(VariableViewItem *row) const
{
  if (!row)
    return QString();
  // These values go straight to toText, so unsigned decimal is base 10 with its flag here and not
  // the view's code 11.
  static const struct
  {
    const char *key, *label;
    int radix;
    bool unsignedDecimal, character;
  } formats[] = {
    {"Environment/Debugger/Extended Tooltip Display Mode/Decimal", "Decimal:", 10, false, false},
    {"Environment/Debugger/Extended Tooltip Display Mode/Hexadecimal", "Hexadecimal:", 16, false, false},
    {"Environment/Debugger/Extended Tooltip Display Mode/Binary", "Binary:", 2, false, false},
    {"Environment/Debugger/Extended Tooltip Display Mode/Octal", "Octal:", 8, false, false},
    {"Environment/Debugger/Extended Tooltip Display Mode/ASCII", "ASCII:", 1, false, true},
    {"Environment/Debugger/Extended Tooltip Display Mode/Unsigned Decimal", "Unsigned:", 10, true, false},
  };
  bool any = false;
  for (const auto &f : formats)
    any = any || boolSetting(f.key, true);
  // Switching off all the formats switches off the whole tip, including address, size and type.
  if (!any)
    return QString();
  const QString rowFormat =
    QStringLiteral("<tr><td align=\"right\" width=\"50%\"><b>%1</b></td><td width=\"50%\">%2</td></tr>");
  QString formatRows, detailRows;
  // An error row or a value that is no integer gets no format lines, but can still show the
  // details below.
  if (row->state != VariableViewItem::Error && row->value.isInteger())
    for (const auto &f : formats)
      if (boolSetting(f.key, true))
        formatRows += rowFormat.arg(QString::fromLatin1(f.label),
                                    row->value.toText(f.radix, f.unsignedDecimal, f.character).toHtmlEscaped());
  if (!row->expression.isEmpty()) {
    if (!row->text(AddressColumn).isEmpty())
      detailRows += rowFormat.arg(QStringLiteral("Address:"), row->text(AddressColumn).toHtmlEscaped());
    if (!row->text(SizeColumn).isEmpty() && row->text(SizeColumn) != QLatin1String("0"))
      detailRows += rowFormat.arg(QStringLiteral("Size:"), row->text(SizeColumn).toHtmlEscaped());
    if (!row->typeText.isEmpty())
      detailRows += rowFormat.arg(QStringLiteral("Type:"), row->typeText.toHtmlEscaped());
  }
  if (formatRows.isEmpty() && detailRows.isEmpty())
    return QString();
  // The expression is the user's or the program's text: escaped like every
  // other value, so that "a<b" or "<img ...>" shows as typed.
  return QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>") + row->expression.toHtmlEscaped() +
         QStringLiteral("</u>&nbsp;&nbsp;&nbsp;</b></center><p><table border=\"0\" cellpadding=\"0\" "
                        "cellspacing=\"0\">") +
         formatRows + (!formatRows.isEmpty() && !detailRows.isEmpty() ? QStringLiteral("<tr><td/><td/></tr>") : QString()) +
         detailRows + QStringLiteral("</table></p>");
}

bool VariableView::viewportEvent(QEvent *event)
{
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    auto *row = dynamic_cast<VariableViewItem *>(itemAt(help->pos()));
    const QString tip = tipText(row);
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(row));
    // The event is taken even without a tip, so the base class shows none of its own.
    return true;
  }
  return TolmListView::viewportEvent(event);
}

void VariableView::contextMenuEvent(QContextMenuEvent *event)
{
  // The actions are brought up to date with the current row before the menu shows them.
  selectionChanged();
  popup_->popup(event->globalPos());
}

void VariableView::addToStrip(WidgetStrip *strip)
{
  if (!strip)
    return;
  // The buttons wrap into a second row in a narrow window rather than being
  // cut at its edge; the window adds its own buttons to the same rows.
  auto *buttons = new QWidget(strip);
  buttons->setObjectName(QStringLiteral("VariableStripButtons"));
  buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto *flow = new FlowLayout(buttons, 0, 2);
  // The buttons use the same actions as the context menu, so check marks and enabled states agree
  // in both places.
  for (int radix : {2, 8, 11, 16, 10, 1})
    if (TolmAction *a = formatAction(radix)) {
      static const QMap<int, QString> shortNames = {{2, "Bin"}, {8, "Oct"}, {11, "Uns"},
                                                    {16, "Hex"}, {10, "Dec"}, {1, "Chr"}};
      // A button takes its text and tip from its command's icon text and
      // tool tip whenever the command changes (checked, enabled), signals
      // blocked or not; menus show the command's menu text.
      a->setIconText(shortNames.value(radix));
      a->setToolTip(a->statusTip());
      auto *button = new QToolButton(buttons);
      button->setDefaultAction(a);
      button->setAutoRaise(true);
      flow->addWidget(button);
    }
  if (locateAction_) {
    if (!qobject_cast<TolmMacStyle *>(strip->style()))
      flow->addWidget(new WidgetStripSeparator(strip));
    // A short label as the formats have, kept by the command itself.
    locateAction_->setIconText(QStringLiteral("Mem"));
    locateAction_->setToolTip(locateAction_->statusTip());
    auto *button = new QToolButton(buttons);
    button->setDefaultAction(locateAction_);
    button->setAutoRaise(true);
    flow->addWidget(button);
  }
  strip->addWidget(buttons, 100);
}

void VariableView::resizeEvent(QResizeEvent *event)
{
  TolmListView::resizeEvent(event);
  updateColumnWidths();
}

// Splits the width left by the shown detail columns between Value and Expression. With a character
// width of 7 and a viewport of 600, address, size and type take 70, 49 and 105, and the remaining
// 376 give 188 each.
void VariableView::updateColumnWidths()
{
  const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 1;
  auto shown = [](const char *key) { return boolSetting(key, true); };
  const int a = shown("Environment/Variable Window/Show Address Column") ? 10 * charWidth : 0;
  const int s = shown("Environment/Variable Window/Show Size Column") ? 7 * charWidth : 0;
  const int t = shown("Environment/Variable Window/Show Type Column") ? 15 * charWidth : 0;
  const int d = viewport()->width() - a - s - t;
  // The minimum widths win in a narrow view: at 300 only 76 remain, yet Value gets 84 and
  // Expression 70, so the columns are wider than the viewport.
  const int value = qMax(12 * charWidth, d / 2);
  const int expression = qMax(10 * charWidth, d - value);
  setColumnWidth(ExpressionColumn, expression);
  setColumnWidth(ValueColumn, value);
  setColumnWidth(AddressColumn, a);
  setColumnWidth(SizeColumn, s);
  setColumnWidth(TypeColumn, t);
  setColumnHidden(AddressColumn, a == 0);
  setColumnHidden(SizeColumn, s == 0);
  setColumnHidden(TypeColumn, t == 0);
}
