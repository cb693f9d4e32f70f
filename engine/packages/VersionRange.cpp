#include "VersionRange.h"

#include <QStringList>

void VersionRange::parse(const QString &text)
{
  if (text.contains(QLatin1Char('-')))
  {
    const QStringList pieces = text.split(QLatin1Char('-'));
    from.parse(pieces.value(0));
    to.parse(pieces.value(1));
  }
  else
  {
    from.parse(text);
    to.parse(text);
  }
}

QString VersionRange::toString() const
{
  if (from.isNull() && to.isNull())
    return QString();
  if (from.isNull())
    return to.toString(true, false, false) + QLatin1String(" or earlier");
  if (to.isNull())
    return from.toString(true, false, false) + QLatin1String(" or later");
  if (from.compare(to) == 0)
    return from.toString(true, false, false) + QLatin1String(" only");
  return from.toString(true, false, false) + QLatin1String(" to ") + to.toString(true, false, false);
}

bool VersionRange::contains(const VersionNumber &v) const
{
  if (!from.isNull())
  {
    if (to.isNull())
      return v >= from;
    if (from == to)
      return v == from;
    if (v < from)
      return false;
  }
  return v <= to;
}
