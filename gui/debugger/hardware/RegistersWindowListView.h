#pragma once
// The register list of the registers window: register rows that read and
// write through the current debugger, and field rows with a radix.

#include "BitFieldListView.h"

class DebugWindowHost;

class RegistersWindowListView : public BitFieldListView
{
  Q_OBJECT
public:
  RegistersWindowListView(DebugWindowHost *host, QWidget *parent = nullptr);
  DebugWindowHost *host() const { return host_; }

  BitFieldListViewItem *createRegisterItem(QTreeWidgetItem *parent, int location, int size, const QString &name,
                                           int access) override;
  QTreeWidgetItem *createBitFieldItem(BitFieldListViewItem *parent, int start, int size, const QString &name,
                                      int access) override;

protected:
  bool viewportEvent(QEvent *event) override;

private:
  // The names keep their room while the values have enough beside them.
  void fitColumns();

  DebugWindowHost *host_;
};
