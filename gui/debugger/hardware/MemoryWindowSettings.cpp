/*
 * Writes the settings as attributes of one DOM element and reads them back. Both functions spell
 * the attribute names out, so a name has to be changed in both or the value is lost on loading.
 */
#include "MemoryWindowSettings.h"

#include <QDomDocument>
#include <QDomElement>

// The element is created but not yet placed in the tree; the caller has to append it. Numbers are
// written in decimal, as fromElement expects.
QDomElement MemoryWindowSettings::toElement(QDomDocument &document) const
{
  QDomElement e = document.createElement(QStringLiteral("MemoryWindow"));
  e.setAttribute(QStringLiteral("name"), name);
  e.setAttribute(QStringLiteral("addressText"), addressText);
  e.setAttribute(QStringLiteral("sizeText"), sizeText);
  e.setAttribute(QStringLiteral("columnsText"), columnsText);
  e.setAttribute(QStringLiteral("addressSpace"), addressSpace);
  e.setAttribute(QStringLiteral("radix"), QString::number(radix));
  e.setAttribute(QStringLiteral("dataSize"), QString::number(dataSize));
  e.setAttribute(QStringLiteral("autoEvaluate"), QString::number(autoEvaluate));
  e.setAttribute(QStringLiteral("refreshPeriod"), QString::number(refreshPeriod));
  e.setAttribute(QStringLiteral("viewMode"), QString::number(viewMode));
  e.setAttribute(QStringLiteral("addressOrder"), QString::number(addressOrder));
  return e;
}

MemoryWindowSettings MemoryWindowSettings::fromElement(const QDomElement &e)
{
  MemoryWindowSettings s;
  // A missing or unreadable number becomes 0 and replaces the default in the structure. A radix of
  // 0, for instance, is taken as 16 by MemoryWindowView::setRadix.
  auto number = [&e](const char *name) { return e.attribute(QLatin1String(name)).toInt(nullptr, 10); };
  s.name = e.attribute(QStringLiteral("name"));
  s.addressText = e.attribute(QStringLiteral("addressText"));
  s.sizeText = e.attribute(QStringLiteral("sizeText"));
  s.columnsText = e.attribute(QStringLiteral("columnsText"));
  s.addressSpace = e.attribute(QStringLiteral("addressSpace"));
  s.radix = number("radix");
  s.dataSize = number("dataSize");
  s.autoEvaluate = number("autoEvaluate");
  s.refreshPeriod = number("refreshPeriod");
  s.viewMode = number("viewMode");
  s.addressOrder = number("addressOrder");
  return s;
}
