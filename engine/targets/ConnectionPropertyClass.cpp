#include "ConnectionPropertyClass.h"

#include "TargetInterface.h"

ConnectionPropertyClass::ConnectionPropertyClass(TargetInterface *target, const QString &page)
    : PropertyClass(QStringLiteral("Connection"), Enumeration, page, QStringLiteral("Target"),
                    QStringLiteral("Host Connection"), QStringLiteral("Use Selected Connection"), QString(), -1000),
      target(target)
{
  setEditable(true);
}

ConnectionPropertyClass::~ConnectionPropertyClass() = default;

QString ConnectionPropertyClass::connectionDefault() const
{
  const char *help = target->connectionHelpText();
  return help ? QString::fromUtf8(help) : QString();
}

QStringList ConnectionPropertyClass::enumerates() const
{
  return target->hasConnectionChoice() ? target->connections() : QStringList();
}
