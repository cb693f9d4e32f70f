/*
 * Maps an access kind to its property-page text; a number outside the four kinds gives an empty
 * string.
 */
#include "BitFieldListViewItemBase.h"

QString BitFieldListViewItemBase::accessText(int access)
{
  switch (access) {
  case ReadWrite:
    return QStringLiteral("Read/Write");
  case ReadOnly:
    return QStringLiteral("ReadOnly");
  case WriteOnly:
    return QStringLiteral("WriteOnly");
  case ReadSensitive:
    return QStringLiteral("None");
  default:
    return QString();
  }
}
