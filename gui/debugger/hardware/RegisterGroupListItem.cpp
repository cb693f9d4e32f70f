/*
 * Builds the title rows of register groups and the small icon buttons they carry. Both the lookup
 * by name and the refresh walk rows from the front and stop at the first one of a foreign type, so
 * rows of other kinds may only come after.
 */
#include "RegisterGroupListItem.h"

#include "BitFieldListViewItem.h"
#include "HardwareIcons.h"
#include "TolmToolButton.h"

#include <QTreeWidget>

RegisterGroupListItem::RegisterGroupListItem(QTreeWidget *list, const QString &name)
  : TitleItemWithButtons(list, QStringList{name})
{
  setExpanded(true);
  QToolButton *hide = button(HideButton);
  hide->setToolTip(QStringLiteral("Hide"));
}

RegisterGroupListItem *RegisterGroupListItem::findOrCreate(QTreeWidget *list, const QString &name)
{
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    auto *row = dynamic_cast<RegisterGroupListItem *>(list->topLevelItem(i));
    if (!row)
      break;
    if (row->text(0) == name)
      return row;
  }
  return new RegisterGroupListItem(list, name);
}

void RegisterGroupListItem::refresh()
{
  for (int i = 0; i < childCount(); ++i) {
    BitFieldListViewItem *reg = registerRowOf(child(i));
    if (!reg)
      break;
    reg->refreshValue(false);
  }
}

QToolButton *RegisterGroupListItem::button(int kind)
{
  // The kind indexes both the icon names and the cache, so it must stay below 5.
  if (kind < 0 || kind > 4)
    return nullptr;
  if (!buttons_[kind]) {
    QTreeWidget *list = treeWidget();
    // A row that is in no tree yet gets a parentless button.
    auto *b = new TolmToolButton(list ? list->viewport() : nullptr);
    static const char *const names[5] = {"properties", "refresh", "hide", "select", "export"};
    b->setIcon(HardwareIcons::icon(QLatin1String(names[kind])));
    b->setAutoRaise(true);
    b->setFixedSize(20, 20);
    b->setIconSize(QSize(14, 14));
    b->show();
    buttons_[kind] = b;
    addButton(b);
  }
  return buttons_[kind];
}
