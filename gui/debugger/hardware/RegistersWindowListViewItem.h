#pragma once
// A register row of the registers window: read and written through the
// current debugger in the selected call frame, shown in its radix.

#include "BitFieldListViewItem.h"
#include "Radix.h"

class DebugWindowHost;
class Frame;

class RegistersWindowListViewItem : public BitFieldListViewItem, public Radix
{
public:
  RegistersWindowListViewItem(DebugWindowHost *host, QTreeWidgetItem *parent, int location, int size,
                              const QString &name, int access);

  void writeTarget(int location, int size, uint64_t value) override;
  bool readTarget(int location, int size, uint64_t &value) override;
  QString valueText() const override;
  uint64_t parseValue(const QString &text) const override;
  void setRadix(int radix) override;

private:
  Frame *currentFrame() const;
  DebugWindowHost *host_;
};
