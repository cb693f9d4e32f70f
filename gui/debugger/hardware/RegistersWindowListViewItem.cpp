/*
 * Connects a register row to the debugger and call frame that are current at the moment of each
 * access. The row keeps only the host and asks it anew every time, so it follows a change of
 * debugger or frame. Without a debugger a read reports failure and a write does nothing.
 */
#include "RegistersWindowListViewItem.h"

#include "DebugWindowHost.h"
#include "RegistersWindowBitFieldListItem.h"
#include "SymbolicDebuggerInterface.h"

#include <cstring>

RegistersWindowListViewItem::RegistersWindowListViewItem(DebugWindowHost *host, QTreeWidgetItem *parent,
                                                         int location, int size, const QString &name, int access)
  : BitFieldListViewItem(parent, location, size, name, access), host_(host)
{
  SymbolicDebuggerInterface *debugger = host ? host->currentDebugger() : nullptr;
  // A size of 0 is replaced by the debugger's access size, or by 4 when there is no debugger or it
  // answers 0 as well. The parameter hides the member, hence the explicit this.
  if (this->size == 0 && debugger)
    this->size = debugger->accessSizeFor(0);
  if (this->size == 0)
    this->size = 4;
}

Frame *RegistersWindowListViewItem::currentFrame() const
{
  SymbolicDebuggerInterface *debugger = host_ ? host_->currentDebugger() : nullptr;
  if (!debugger)
    return nullptr;
  const int index = host_->currentCallFrame();
  // An index outside the debugger's frames gives a null frame, which the read and write calls
  // receive as it is.
  return index >= 0 && index < debugger->frameCount() ? debugger->frame(index) : nullptr;
}

void RegistersWindowListViewItem::writeTarget(int location, int size, uint64_t value)
{
  SymbolicDebuggerInterface *debugger = host_ ? host_->currentDebugger() : nullptr;
  if (debugger)
    debugger->writeRegister(currentFrame(), uint32_t(location), size, value, isRegisterNumber);
}

bool RegistersWindowListViewItem::readTarget(int location, int size, uint64_t &value)
{
  SymbolicDebuggerInterface *debugger = host_ ? host_->currentDebugger() : nullptr;
  if (!debugger)
    return false;
  value = debugger->readRegister(currentFrame(), uint32_t(location), size, isRegisterNumber);
  return true;
}

QString RegistersWindowListViewItem::valueText() const
{
  return radixText(value, size, 0, isFloatingPoint, radix_);
}

uint64_t RegistersWindowListViewItem::parseValue(const QString &text) const
{
  // Decimal text for a floating register becomes its bit pattern, not an integer: "1.0" gives
  // 0x3F800000 in a 4-byte register and 0x3FF0000000000000 in the other sizes.
  if (radix_ == 10 && isFloatingPoint) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
      return 0;
    if (size == 4) {
      const float f = float(d);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      return bits;
    }
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return bits;
  }
  return BitFieldListViewItem::parseValue(text);
}

void RegistersWindowListViewItem::setRadix(int radix)
{
  radix_ = radix;
  if (valid)
    setText(1, valueText());
}
