/*
 * Shows the registers of a core's trace and debug hardware as a three-level tree and lets the user
 * edit or clear them. rebuild makes the rows from the description the access object gives, and
 * updateDisplay then reads each register and spreads its value over the field rows. Rows hold no
 * pointers, just indices into groups_, so the tree and groups_ have to be replaced together.
 * filling_ is set while the code itself changes items, so that itemChanged doesn't take a program
 * change for a user's edit.
 */
#include "ETMWindow.h"

#include "DebugWindowHost.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmPopupMenu.h"

#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

namespace {

ETMWindow *theWindow = nullptr;

// Item data that leads from a row back to groups_: group rows carry groupRole, register rows
// groupRole and registerRole, field rows fieldRole alone.
const int groupRole = Qt::UserRole + 1;
const int registerRole = Qt::UserRole + 2;
const int fieldRole = Qt::UserRole + 3;

// Prefers the value's name, then a plain digit for a single bit without names, then a number.
// Fields of more than four bits, extension included, are shown in hex: 18 in an 8-bit field gives
// 0x12, while 5 in a 3-bit field stays 5.
QString fieldText(const ETMField &field, uint32_t value)
{
  const QString name = field.valueName(value);
  if (!name.isEmpty())
    return name;
  if (field.values.isEmpty() && field.width + field.extensionWidth == 1)
    return value ? QStringLiteral("1") : QStringLiteral("0");
  return field.width + field.extensionWidth > 4 ? QStringLiteral("0x%1").arg(value, 0, 16) : QString::number(value);
}

} // namespace

ETMWindow::ETMWindow(DebugWindowHost *host, QWidget *parent)
  : DisplayWindow(host, QStringLiteral("ETM Registers"), QStringLiteral("ETMWindow"), parent,
                  QStringLiteral("$arm_ide_etm_window"))
{
  list_ = new TolmListView(this, QStringLiteral("ETMWindowListView"));
  list_->setColumnCount(3);
  list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Access")});
  list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  mainLayout()->addWidget(list_);
  setStateList(list_, QStringLiteral("No ETM Registers"));
  showStateText();
  connect(list_, &QTreeWidget::itemChanged, this, &ETMWindow::itemChanged);
  theWindow = this;
}

ETMWindow::~ETMWindow()
{
  // The list is a child widget, destroyed by the base class after this part of the object is gone;
  // by then no signal from it may reach itemChanged.
  list_->disconnect(this);
  // A window made later may have taken over the pointer, and then keeps it.
  if (theWindow == this)
    theWindow = nullptr;
}

ETMWindow *ETMWindow::instance()
{
  return theWindow;
}

QString ETMWindow::defaultDockSite(const QString &) const
{
  return QStringLiteral("DockBottom");
}

void ETMWindow::switched(ProjectElement *project, const QString &configuration)
{
  DisplayWindow::switched(project, configuration);
  rebuild();
}

// Without an access object or a description the tree stays empty and the state text shows.
// Otherwise the closing updateDisplay fills the value column, which is left blank here.
void ETMWindow::rebuild()
{
  filling_ = true;
  list_->clear();
  groups_.clear();
  resources_.clear();
  ETMTargetDescription description;
  if (access_ && access_->describe(description))
    groups_ = ETMRegisterModel::build(description, &resources_);
  for (int g = 0; g < groups_.size(); ++g) {
    auto *groupItem = new TolmListViewItem(list_);
    groupItem->setText(0, groups_[g].name);
    groupItem->setBold(true);
    groupItem->setData(0, groupRole, g);
    for (int r = 0; r < groups_[g].registers.size(); ++r) {
      const ETMRegister &reg = groups_[g].registers[r];
      auto *row = new TolmListViewItem(groupItem);
      row->setText(0, reg.name);
      row->setText(2, ETMRegisterModel::accessText(reg.access));
      row->setData(0, groupRole, g);
      row->setData(0, registerRole, r);
      row->setMonospace(true);
      if (reg.access == 0)
        row->setFlags(row->flags() | Qt::ItemIsEditable);
      for (int f = 0; f < reg.fields.size(); ++f) {
        auto *fieldItem = new TolmListViewItem(row);
        const ETMField &field = reg.fields[f];
        // Top bit for the label: low 4 and width 3 give [6:4], a single bit just [4]. Extension
        // bits aren't part of the label.
        const int high = field.low + field.width - 1;
        fieldItem->setText(0, field.width == 1 ? QStringLiteral("%1 [%2]").arg(field.name).arg(field.low)
                                               : QStringLiteral("%1 [%2:%3]").arg(field.name).arg(high).arg(field.low));
        fieldItem->setData(0, fieldRole, f);
      }
    }
    groupItem->setExpanded(true);
  }
  filling_ = false;
  if (groups_.isEmpty())
    showStateText();
  else
    updateDisplay();
}

const ETMRegister *ETMWindow::registerOf(QTreeWidgetItem *item) const
{
  // A missing role reads as 0 through toInt, so without the isValid test a group or field row
  // would pass for register 0.
  if (!item || !item->data(0, registerRole).isValid())
    return nullptr;
  const int g = item->data(0, groupRole).toInt();
  const int r = item->data(0, registerRole).toInt();
  if (g < 0 || g >= groups_.size() || r < 0 || r >= groups_[g].registers.size())
    return nullptr;
  // The pointer leads into groups_ and is good until groups_ is next cleared or rebuilt.
  return &groups_[g].registers[r];
}

// Updates a register's row and its field rows from a single read, so the fields agree with the
// word shown. A failed read blanks the fields.
void ETMWindow::refreshRegister(QTreeWidgetItem *item)
{
  const ETMRegister *reg = registerOf(item);
  if (!reg || !access_)
    return;
  uint32_t value = 0;
  const bool ok = access_->readRegister(reg->component, reg->index, value);
  filling_ = true;
  // Padded to eight digits. toUpper raises the prefix too, so it is put back: 0xdeadbeef becomes
  // 0XDEADBEEF, then 0xDEADBEEF.
  item->setText(1, ok ? QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x")
                      : QStringLiteral("unreadable"));
  for (int f = 0; f < item->childCount(); ++f) {
    QTreeWidgetItem *child = item->child(f);
    const int index = child->data(0, fieldRole).toInt();
    if (index >= 0 && index < reg->fields.size())
      child->setText(1, ok ? fieldText(reg->fields[index], reg->fields[index].valueIn(value)) : QString());
  }
  filling_ = false;
}

void ETMWindow::updateDisplay()
{
  // The empty list's text follows the target: stopped, it says the window
  // has no registers, not what it said while the target ran.
  showStateText();
  // Without a connected target the tree is dropped rather than left with old values; rebuild has
  // to run before registers appear again.
  if (!host() || !host()->isTargetConnected()) {
    filling_ = true;
    list_->clear();
    groups_.clear();
    filling_ = false;
    return;
  }
  // Folded rows are read too, so one update goes through every register.
  for (int g = 0; g < list_->topLevelItemCount(); ++g) {
    QTreeWidgetItem *group = list_->topLevelItem(g);
    for (int r = 0; r < group->childCount(); ++r)
      refreshRegister(group->child(r));
  }
  // The name column fits every row, folded or not, and its heading; the
  // value column a word's value and its heading.
  const QFontMetrics metrics(list_->font());
  const QFontMetrics headings(list_->header()->font());
  const int headingMargin = 2 * list_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list_->header()) + 24;
  auto headingWidth = [&](int column) {
    return headings.horizontalAdvance(list_->headerItem()->text(column)) + headingMargin;
  };
  int width = 0;
  for (int g = 0; g < list_->topLevelItemCount(); ++g) {
    QTreeWidgetItem *group = list_->topLevelItem(g);
    // Names are indented by depth: one step for a group, two for a register, three for a field.
    width = qMax(width, metrics.horizontalAdvance(group->text(0)) + list_->indentation());
    for (int r = 0; r < group->childCount(); ++r) {
      QTreeWidgetItem *row = group->child(r);
      width = qMax(width, metrics.horizontalAdvance(row->text(0)) + 2 * list_->indentation());
      for (int f = 0; f < row->childCount(); ++f)
        width = qMax(width, metrics.horizontalAdvance(row->child(f)->text(0)) + 3 * list_->indentation());
    }
  }
  list_->setColumnWidth(0, qMax(width + 24, headingWidth(0)));
  list_->setColumnWidth(1, qMax(metrics.horizontalAdvance(QStringLiteral("0x00000000")) + 40, headingWidth(1)));
}

void ETMWindow::itemChanged(QTreeWidgetItem *item, int column)
{
  if (filling_ || column != 1)
    return;
  const ETMRegister *reg = registerOf(item);
  if (!reg || !access_)
    return;
  bool ok = false;
  // Base 0 follows the C prefixes: 0x10 is 16, 010 is 8 and 10 is 10. Text that is no number, or
  // needs more than 32 bits, leaves ok false and nothing is written.
  const uint32_t value = item->text(1).trimmed().toUInt(&ok, 0);
  if (ok)
    access_->writeRegister(reg->component, reg->index, value);
  // Done in either case: after a write the row shows what the register now reads as, and after a
  // bad entry the typed text is replaced.
  refreshRegister(item);
}

void ETMWindow::addPopupItems(TolmPopupMenu *menu)
{
  if (registerOf(list_->currentItem()))
    menu->addAction(QStringLiteral("Clear Register"), this, &ETMWindow::clearRegister);
  DisplayWindow::addPopupItems(menu);
}

void ETMWindow::clearRegister()
{
  QTreeWidgetItem *item = list_->currentItem();
  const ETMRegister *reg = registerOf(item);
  if (!reg || !access_)
    return;
  access_->writeRegister(reg->component, reg->index, 0);
  refreshRegister(item);
}

// Takes the texts now in the tree without reading the target; the fields of folded rows are
// included.
QStringList ETMWindow::textLines() const
{
  QStringList lines;
  for (int g = 0; g < list_->topLevelItemCount(); ++g) {
    QTreeWidgetItem *group = list_->topLevelItem(g);
    lines << group->text(0);
    for (int r = 0; r < group->childCount(); ++r) {
      QTreeWidgetItem *row = group->child(r);
      lines << QStringLiteral("  %1 %2").arg(row->text(0), row->text(1));
      for (int f = 0; f < row->childCount(); ++f)
        lines << QStringLiteral("    %1 %2").arg(row->child(f)->text(0), row->child(f)->text(1));
    }
  }
  return lines;
}
