#include "WindowSetting.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"

#include <QObject>

namespace {
// Deletes the definition after the value that uses it.
class DefinitionHolder : public QObject
{
public:
  DefinitionHolder(PropertyClass *definition, QObject *parent) : QObject(parent), definition_(definition) {}
  ~DefinitionHolder() override { delete definition_; }

private:
  PropertyClass *definition_;
};
} // namespace

EnvironmentPropertyValue *windowSetting(PropertyClass *definition, QObject *owner)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (settings) {
    if (EnvironmentPropertyValue *existing = settings->findPropertyValue(definition->name())) {
      delete definition;
      return existing;
    }
  }
  QObject *parent = settings ? static_cast<QObject *>(settings) : owner;
  // The holder is made first, so that it goes after the value.
  auto *holder = new DefinitionHolder(definition, nullptr);
  auto *value = new EnvironmentPropertyValue(definition, EnvironmentPropertyValue::VersionScope, settings);
  holder->setParent(parent);
  value->setParent(parent);
  return value;
}
