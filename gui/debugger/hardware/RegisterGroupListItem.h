#pragma once
// A top-level title row of a bit-field list named after a register group;
// its children are register rows.  It carries small buttons at its right
// end (hide the group, choose its registers).

#include "TitleItemWithButtons.h"

class QToolButton;

class RegisterGroupListItem : public TitleItemWithButtons
{
public:
  static constexpr int Type = TolmListViewItem::Type + 0x43;
  enum ButtonKind { HideButton = 2, SelectButton = 3 };

  RegisterGroupListItem(QTreeWidget *list, const QString &name);

  static RegisterGroupListItem *findOrCreate(QTreeWidget *list, const QString &name);
  // Rereads the register rows (not the write-only or read-sensitive ones).
  void refresh();
  // The embedded button of a kind 0 to 4, made on first use.
  QToolButton *button(int kind);

private:
  QToolButton *buttons_[5] = {};
};
