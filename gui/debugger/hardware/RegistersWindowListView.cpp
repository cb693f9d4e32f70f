#include "RegistersWindowListView.h"

#include "RegistersWindowBitFieldListItem.h"
#include "RegistersWindowListViewItem.h"

RegistersWindowListView::RegistersWindowListView(DebugWindowHost *host, QWidget *parent)
  : BitFieldListView(parent), host_(host)
{
  setDisplayFlags(displayFlags() | ColumnLines);
}

BitFieldListViewItem *RegistersWindowListView::createRegisterItem(QTreeWidgetItem *parent, int location, int size,
                                                                  const QString &name, int access)
{
  return new RegistersWindowListViewItem(host_, parent, location, size, name, access);
}

QTreeWidgetItem *RegistersWindowListView::createBitFieldItem(BitFieldListViewItem *parent, int start, int size,
                                                             const QString &name, int access)
{
  return new RegistersWindowBitFieldListItem(parent, start, size, name, access);
}
