#include "EnvironmentTargetDefinitionStore.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "StringListText.h"

namespace {

EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

} // namespace

QString EnvironmentTargetDefinitionStore::targetsText()
{
  EnvironmentPropertyValue *value = option("Target/Targets");
  return value ? value->valueText() : QString();
}

void EnvironmentTargetDefinitionStore::setTargetsText(const QString &text)
{
  if (EnvironmentPropertyValue *value = option("Target/Targets"))
    value->setValue(text);
}

QStringList EnvironmentTargetDefinitionStore::initialisedTargets()
{
  EnvironmentPropertyValue *value = option("Target/Initialised Targets");
  return value ? splitPropertyStringList(value->valueText(), false) : QStringList();
}

void EnvironmentTargetDefinitionStore::setInitialisedTargets(const QStringList &names)
{
  if (EnvironmentPropertyValue *value = option("Target/Initialised Targets"))
    value->setValue(joinStringList(names));
}

bool EnvironmentTargetDefinitionStore::backgroundScan()
{
  EnvironmentPropertyValue *value = option("Environment/Targets Window/Background Target Scan");
  return value && value->valueText() == QLatin1String("Yes");
}

QString EnvironmentTargetDefinitionStore::setAsideDirectory()
{
  return EnvironmentSettings::rootUserDirectory();
}
