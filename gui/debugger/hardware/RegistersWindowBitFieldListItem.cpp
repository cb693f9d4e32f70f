/*
 * Formats raw register and field values in the radix a row has chosen, and puts a field row's text
 * back in place when that radix changes.
 */
#include "RegistersWindowBitFieldListItem.h"

#include "ExpressionValue.h"

QString radixText(uint64_t value, int bytes, int bits, bool floating, int radix)
{
  // A width of 1 to 63 bits is passed beside an 8-byte size; otherwise the byte size counts alone,
  // as 4 when it is not positive.
  ExpressionValue v = bits > 0 && bits < 64 ? ExpressionValue::fromUnsigned(value, 8, bits)
                                            : ExpressionValue::fromUnsigned(value, bytes > 0 ? bytes : 4);
  // A floating value keeps that kind in every radix. For the rest only radix 10 marks the value
  // signed, so 11 shows the same bits unsigned.
  if (floating)
    v.setKind(ExpressionValue::Floating);
  else if (radix == 10)
    v.setKind(ExpressionValue::Signed);
  switch (radix) {
  case 11:
    return v.toText(10, true);
  case 1:
    return QStringLiteral("'") + v.toText(10, false, true) + QStringLiteral("'");
  case 16:
    return QStringLiteral("0x") + v.toText(16).mid(2).toUpper();
  case 8:
  case 2:
    return v.toText(radix);
  default:
    return v.toText(10);
  }
}

RegistersWindowBitFieldListItem::RegistersWindowBitFieldListItem(QTreeWidgetItem *parent, int start, int size,
                                                                 const QString &name, int access)
  : BitFieldListItem(parent, start, size, name, access)
{
}

QString RegistersWindowBitFieldListItem::valueText() const
{
  // Both parts of a split field count: sizes 4 and 1 give a width of 5.
  const int width = size + size2;
  if (radix_ == 16)
    return BitFieldListItem::valueText();
  return radixText(value, width == 32 ? 4 : 8, width == 32 ? 0 : width, false, radix_);
}

void RegistersWindowBitFieldListItem::setRadix(int radix)
{
  radix_ = radix;
  if (valid)
    setText(1, valueText());
}
