/*
 * Builds a tree of registers with their bit fields and handles editing, tool tips and the placing
 * of the group buttons. addRegister() picks a row type for each field. An edit runs from a press
 * or editValue() through the delegate's editor to onItemRenamed(), which parses the text and has
 * the row commit it. Button placement is put off to the event loop after layout changes, but done
 * at once while scrolling.
 */
#include "BitFieldListView.h"

#include "BitFieldControllerListItem.h"
#include "BitFieldListItem.h"
#include "BitFieldListViewItem.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ExpressionValue.h"
#include "HardwareIcons.h"
#include "RegisterGroupListItem.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

namespace
{
// Hands an edited value to the list instead of storing the text; the rows
// are painted and measured by the list's own delegate.
class ValueDelegate : public QStyledItemDelegate
{
public:
  // Wraps the delegate that the list had before; it is used for painting and measuring but not
  // owned here.
  ValueDelegate(BitFieldListView *list, QAbstractItemDelegate *rows)
    : QStyledItemDelegate(list), list_(list), rows_(rows)
  {
  }
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    rows_->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    return rows_->sizeHint(option, index);
  }
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
      line->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), list_->font().pointSize()));
    return editor;
  }
  // Does not call the base class, so the typed text never goes straight into the model; the cell
  // changes when the row shows its committed value.
  void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
  {
    auto *line = qobject_cast<QLineEdit *>(editor);
    QTreeWidgetItem *item = list_->itemForIndex(index);
    if (line && item)
      list_->onItemRenamed(item, index.column(), line->text());
  }

private:
  BitFieldListView *list_;
  QAbstractItemDelegate *rows_;
};

// Reads one tool tip format switch. The fallback applies when there are no settings or the key is
// unknown; a stored text other than "1" or "true" in any case means off.
bool tipFormatOn(const char *name, bool fallback)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  const QString key = QStringLiteral("Environment/Debugger/Extended Tooltip Display Mode/") + QLatin1String(name);
  EnvironmentPropertyValue *value = settings ? settings->findPropertyValue(key) : nullptr;
  if (!value)
    return fallback;
  const QString text = settings->value(value);
  return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString escaped(const QString &text)
{
  return text.toHtmlEscaped();
}
}

BitFieldListView::BitFieldListView(QWidget *parent) : TolmListView(parent)
{
  setColumnCount(2);
  setHeaderLabels(QStringList{QStringLiteral("Name"), QStringLiteral("Value")});
  setSorting(-1);
  // itemDelegate() is evaluated first and so still returns the list's former delegate. Qt does not
  // delete a replaced delegate, so the wrapper can go on using it.
  setItemDelegate(new ValueDelegate(this, itemDelegate()));
  // Editing starts from code alone, so that editValue() can decide which rows open an editor.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  connect(this, &QTreeWidget::itemExpanded, this, &BitFieldListView::schedulePlaceGroupButtons);
  connect(this, &QTreeWidget::itemCollapsed, this, &BitFieldListView::schedulePlaceGroupButtons);
  connect(this, &QTreeWidget::itemPressed, this, &BitFieldListView::itemPressed);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *current, QTreeWidgetItem *) { updateAdornments(current); });
}

QTreeWidgetItem *BitFieldListView::createControllerItem(BitFieldListViewItem *parent, int start, int size,
                                                        const QString &name, int access,
                                                        const std::vector<std::pair<QString, uint32_t>> &enumerators,
                                                        int start2, int size2)
{
  // Splits the pairs into two lists that share an index; the conversion to int keeps the 32 bits,
  // and the row converts back before comparing.
  QList<int> values;
  QStringList names;
  for (const auto &e : enumerators) {
    names << e.first;
    values << int(e.second);
  }
  auto *row = new BitFieldControllerListItem(parent, start, size, name, access, values, names);
  // The constructor takes one bit range; the second part of a split field is set afterwards.
  row->start2 = start2;
  row->size2 = size2;
  return row;
}

QTreeWidgetItem *BitFieldListView::createBitFieldItem(BitFieldListViewItem *parent, int start, int size,
                                                      const QString &name, int access)
{
  return new BitFieldListItem(parent, start, size, name, access);
}

static void prepareRow(QTreeWidgetItem *item, int access)
{
  if (auto *row = dynamic_cast<TolmListViewItem *>(item)) {
    row->setMonospace(true);
    row->setPixmap(0, HardwareIcons::registerIcon());
  }
  // The flag is what editValue() tests, so clearing it is what keeps a read-only row from opening
  // an editor.
  if (access != BitFieldListViewItemBase::ReadOnly)
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  else
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

// Adds a register and its fields under a group and returns the register row, or null when none was
// created, in which case no field is added either. The fields take over the access of the
// register.
BitFieldListViewItem *BitFieldListView::addRegister(QTreeWidgetItem *group, int location, const QString &name,
                                                    const QString &description, int access, int size,
                                                    const std::vector<BitFieldDescription> &fields)
{
  BitFieldListViewItem *reg = createRegisterItem(group, location, size, name, access);
  if (!reg)
    return nullptr;
  if (!description.isEmpty())
    reg->description = description;
  prepareRow(reg, access);
  for (const BitFieldDescription &f : fields) {
    QTreeWidgetItem *row;
    // Named values get a choice list, a single bit without names gets False and True, and wider
    // fields become plain numbers. A 1-bit field holding 1 is thus shown as True.
    if (!f.enumerators.empty())
      row = createControllerItem(reg, int(f.start), int(f.size), f.name, access, f.enumerators, int(f.start2),
                                 int(f.size2));
    else if (f.size == 1)
      row = createControllerItem(reg, int(f.start), 1, f.name, access,
                                 {{QStringLiteral("False"), 0}, {QStringLiteral("True"), 1}}, 0, 0);
    else
      row = createBitFieldItem(reg, int(f.start), int(f.size), f.name, access);
    if (!row)
      continue;
    if (BitFieldListViewItemBase *field = bitFieldRow(row)) {
      // Needed for the plain and the one-bit rows, which were created without the second range.
      field->start2 = int(f.start2);
      field->size2 = int(f.size2);
      // Tests for null rather than empty, so a description given as an empty text still replaces
      // the row's own.
      if (!f.description.isNull())
        field->description = f.description;
    }
    prepareRow(row, access);
  }
  return reg;
}

BitFieldListViewItem *BitFieldListView::addRegister(QTreeWidgetItem *group, int location, const QString &name,
                                                    int access, int size,
                                                    const std::vector<BitFieldDescription> &fields)
{
  // A null description leaves the one that the register row was created with.
  return addRegister(group, location, name, QString(), access, size, fields);
}

void BitFieldListView::refreshAll()
{
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (auto *group = dynamic_cast<RegisterGroupListItem *>(topLevelItem(i)))
      group->refresh();
  // Refreshing the groups may change rows all over the visible area, so the whole viewport is
  // repainted.
  viewport()->update();
}

void BitFieldListView::onItemRenamed(QTreeWidgetItem *item, int column, const QString &text)
{
  if (column != 1)
    return;
  // Register rows come first; for a field row registerRowOf() gives nothing, and the text goes to
  // the field instead.
  if (BitFieldListViewItem *reg = registerRowOf(item)) {
    reg->commitValue(reg->parseValue(text));
    return;
  }
  if (BitFieldListViewItemBase *field = bitFieldRow(item)) {
    BitFieldListViewItem *parentRow = registerRowOf(item->parent());
    // The register row parses the text for its fields. Without one, base 0 reads the prefix:
    // "0x1F" is 31, "010" is 8, and text that is no number gives 0.
    field->commitValue(parentRow ? parentRow->parseValue(text) : text.toULongLong(nullptr, 0));
  }
}

void BitFieldListView::editValue(QTreeWidgetItem *item)
{
  // Enumerated rows are left out, since they offer a choice list in place of a text editor. A null
  // item does nothing.
  if (item && (item->flags() & Qt::ItemIsEditable) && !dynamic_cast<BitFieldControllerListItem *>(item))
    editItem(item, 1);
}

void BitFieldListView::itemPressed(QTreeWidgetItem *item, int column)
{
  // A press on the value opens the editor for register rows; field rows do not react here.
  if (column == 1 && registerRowOf(item))
    editValue(item);
}

// Builds the tip as an HTML table of title, location, values and description; an empty result
// means no tip.
QString BitFieldListView::tipText(QTreeWidgetItem *item) const
{
  BitFieldListViewItemBase *row = bitFieldRow(item);
  if (!row)
    return QString();
  // In the same order as the table of texts below, as both are read with one index.
  const bool formats[6] = {tipFormatOn("Decimal", true),  tipFormatOn("Hexadecimal", true),
                           tipFormatOn("Binary", false),  tipFormatOn("Octal", false),
                           tipFormatOn("ASCII", false),   tipFormatOn("Unsigned Decimal", false)};
  bool any = false;
  for (bool f : formats)
    any = any || f;
  // With all formats off there is no tip at all, not even for a row that has a description.
  if (!any)
    return QString();
  // Names and descriptions go into HTML, so characters such as < must be escaped to appear as
  // text.
  const QString title = escaped(row->rowName());
  BitFieldListViewItem *reg = registerRowOf(item);
  QString location;
  if (reg) {
    // A register selected by number has no address to show.
    if (!reg->isRegisterNumber)
      location = QStringLiteral("0x") + QString::number(uint32_t(reg->location), 16);
  } else if (BitFieldListViewItemBase *parentRow = bitFieldRow(item->parent())) {
    // Shows the field as name[high:low]: location 4 and size 4 give [7:4].
    location = escaped(parentRow->rowName()) + QStringLiteral("[") +
               QString::number(row->location + row->size - 1) + QStringLiteral(":") + QString::number(row->location) +
               QStringLiteral("]");
  }
  QString values;
  if (row->valid) {
    // A register is as wide as its size in bytes, with 4 when none is set; a field is limited to
    // the bits of both its ranges.
    ExpressionValue v = reg ? ExpressionValue::fromUnsigned(row->value, reg->size > 0 ? reg->size : 4)
                            : ExpressionValue::fromUnsigned(row->value, 8, row->size + row->size2);
    if (reg && row->isFloatingPoint)
      v.setKind(ExpressionValue::Floating);
    // A separate signed copy feeds the decimal line, while the other lines read the original; a
    // floating-point value keeps its kind in both.
    ExpressionValue signedValue = v;
    if (!row->isFloatingPoint)
      signedValue.setKind(ExpressionValue::Signed);
    struct Format
    {
      const char *label;
      QString text;
    } table[6] = {
        {"Decimal:", signedValue.toText(10)},
        {"Hexadecimal:", v.toText(16)},
        {"Binary:", v.toText(2)},
        {"Octal:", v.toText(8)},
        {"ASCII:", QStringLiteral("'") + v.toText(10, false, true) + QStringLiteral("'")},
        {"Unsigned:", v.toText(10, true)},
    };
    QString rows;
    for (int i = 0; i < 6; ++i)
      if (formats[i])
        rows += QStringLiteral("<tr><td align=\"right\"><b>%1</b>&nbsp;</td><td>&nbsp;%2</td></tr>")
                    .arg(QLatin1String(table[i].label), escaped(table[i].text));
    values = QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">") + rows +
             QStringLiteral("</table>");
  }
  QString descriptionRow;
  if (!row->description.isEmpty())
    descriptionRow = QStringLiteral("<tr><td colspan=\"2\" width=\"100%\" align=\"left\"><p>") +
                     escaped(row->description) + QStringLiteral("</p></td></tr>");
  // A title alone is not worth a tip.
  if (location.isEmpty() && values.isEmpty() && descriptionRow.isEmpty())
    return QString();
  QString tip = QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
  // With a location the title shares its line with it; otherwise it spans both columns.
  if (!location.isEmpty())
    tip += QStringLiteral("<tr><td width=\"50%\" align=\"left\"><b>&nbsp;<u>") + title +
           QStringLiteral("</u></b></td><td width=\"50%\" align=\"right\"><b>") + location +
           QStringLiteral("</b>&nbsp;</td></tr>");
  else
    tip += QStringLiteral("<tr><td colspan=\"2\" width=\"100%\" align=\"center\"><b><u>") + title +
           QStringLiteral("</u></b></td></tr>");
  tip += QStringLiteral("<tr><td colspan=\"2\"></td></tr>");
  if (!values.isEmpty())
    tip += QStringLiteral("<tr><td colspan=\"2\" align=\"center\">") + values + QStringLiteral("</td></tr>");
  tip += descriptionRow;
  tip += QStringLiteral("</table>");
  return tip;
}

bool BitFieldListView::viewportEvent(QEvent *event)
{
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    QTreeWidgetItem *item = itemAt(help->pos());
    const QString tip = tipText(item);
    // Hides a tip still open from another row when this place has none.
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(item));
    return true;
  }
  return TolmListView::viewportEvent(event);
}

void BitFieldListView::schedulePlaceGroupButtons()
{
  // Several requests before the event loop runs again end in one placement.
  if (placeScheduled_)
    return;
  placeScheduled_ = true;
  // A zero timer fires after the pending layout work, when the row positions are final. With the
  // list as its context, the call is dropped if the list is destroyed first.
  QTimer::singleShot(0, this, [this] {
    // Cleared before placing, so that a request made during the placement schedules another pass.
    placeScheduled_ = false;
    placeGroupButtons();
  });
}

void BitFieldListView::placeGroupButtons()
{
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (auto *group = dynamic_cast<RegisterGroupListItem *>(topLevelItem(i)))
      group->placeButtons();
}

void BitFieldListView::updateGeometries()
{
  TolmListView::updateGeometries();
  // Deferred, because this runs in the middle of the view's own layout.
  schedulePlaceGroupButtons();
}

void BitFieldListView::scrollContentsBy(int dx, int dy)
{
  TolmListView::scrollContentsBy(dx, dy);
  // Placed at once after the base class has scrolled, so that the buttons move together with their
  // rows.
  placeGroupButtons();
}
