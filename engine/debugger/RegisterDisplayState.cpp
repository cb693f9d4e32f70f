#include "RegisterDisplayState.h"

#include <QDomDocument>
#include <QDomElement>

void RegisterDisplayState::clearLists()
{
  openNodes.clear();
  binaryNodes.clear();
  octalNodes.clear();
  decimalNodes.clear();
  unsignedNodes.clear();
  asciiNodes.clear();
  visibleNodes.clear();
}

QStringList *RegisterDisplayState::radixList(int radix)
{
  switch (radix) {
  case 1:
    return &asciiNodes;
  case 2:
    return &binaryNodes;
  case 8:
    return &octalNodes;
  case 10:
    return &decimalNodes;
  case 11:
    return &unsignedNodes;
  default:
    return nullptr;
  }
}

QDomElement RegisterDisplayState::toElement(QDomDocument &document) const
{
  QDomElement e = document.createElement(QStringLiteral("RegisterWindow"));
  const QString sep = QStringLiteral(";");
  e.setAttribute(QStringLiteral("name"), name);
  e.setAttribute(QStringLiteral("openNodes"), openNodes.join(sep));
  e.setAttribute(QStringLiteral("binaryNodes"), binaryNodes.join(sep));
  e.setAttribute(QStringLiteral("octalNodes"), octalNodes.join(sep));
  e.setAttribute(QStringLiteral("decimalNodes"), decimalNodes.join(sep));
  e.setAttribute(QStringLiteral("unsignedNodes"), unsignedNodes.join(sep));
  e.setAttribute(QStringLiteral("asciiNodes"), asciiNodes.join(sep));
  e.setAttribute(QStringLiteral("visibleNodes"), visibleNodes.join(sep));
  return e;
}

static QStringList splitList(const QDomElement &e, const char *attribute)
{
  const QString text = e.attribute(QLatin1String(attribute));
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

RegisterDisplayState RegisterDisplayState::fromElement(const QDomElement &e)
{
  RegisterDisplayState s;
  s.name = e.attribute(QStringLiteral("name"));
  s.openNodes = splitList(e, "openNodes");
  s.binaryNodes = splitList(e, "binaryNodes");
  s.octalNodes = splitList(e, "octalNodes");
  s.decimalNodes = splitList(e, "decimalNodes");
  s.unsignedNodes = splitList(e, "unsignedNodes");
  s.asciiNodes = splitList(e, "asciiNodes");
  s.visibleNodes = splitList(e, "visibleNodes");
  return s;
}
