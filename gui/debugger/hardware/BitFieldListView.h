#pragma once
// A two-column list ("Name", "Value") of hardware registers, each register
// row opening into one row per bit field.  It reads, shows, compares, splits,
// edits and writes back register values; where the values come from is the
// derived register row's business.  The tooltip of a row shows its place,
// its value in the enabled formats and its description.

#include "BitFieldDescription.h"
#include "TolmListView.h"

#include <vector>

class BitFieldListViewItem;
class BitFieldListViewItemBase;
class RegisterGroupListItem;

class BitFieldListView : public TolmListView
{
  Q_OBJECT
public:
  explicit BitFieldListView(QWidget *parent = nullptr);

  virtual BitFieldListViewItem *createRegisterItem(QTreeWidgetItem *parent, int location, int size,
                                                   const QString &name, int access) = 0;
  virtual QTreeWidgetItem *createControllerItem(BitFieldListViewItem *parent, int start, int size,
                                                const QString &name, int access,
                                                const std::vector<std::pair<QString, uint32_t>> &enumerators,
                                                int start2, int size2);
  virtual QTreeWidgetItem *createBitFieldItem(BitFieldListViewItem *parent, int start, int size,
                                              const QString &name, int access);

  BitFieldListViewItem *addRegister(QTreeWidgetItem *group, int location, const QString &name,
                                    const QString &description, int access, int size,
                                    const std::vector<BitFieldDescription> &fields);
  BitFieldListViewItem *addRegister(QTreeWidgetItem *group, int location, const QString &name, int access, int size,
                                    const std::vector<BitFieldDescription> &fields);

  void refreshAll();
  // The rich text of a row's tooltip; empty when none is shown.
  QString tipText(QTreeWidgetItem *item) const;
  // Starts editing a row's value, as a press on its value does.
  void editValue(QTreeWidgetItem *item);

signals:
  void pinToggled(BitFieldListViewItem *item);

public slots:
  virtual void onItemRenamed(QTreeWidgetItem *item, int column, const QString &text);
  void itemPressed(QTreeWidgetItem *item, int column);

  // Puts the group rows' buttons at the right end of their rows, now or
  // once the current batch of changes is done.
  void placeGroupButtons();
  void schedulePlaceGroupButtons();

protected:
  bool placeScheduled_ = false;
  bool viewportEvent(QEvent *event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
};
