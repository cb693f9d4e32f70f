#include "EnvironmentPropertyValue.h"

#include "EnvironmentSettings.h"
#include "PropertyClass.h"

#include <algorithm>

EnvironmentPropertyValue::EnvironmentPropertyValue(const PropertyClass *propertyClass, int scope,
                                                   EnvironmentSettings *settings)
  : QObject(nullptr), PropertyValue(propertyClass),
    settings_(settings ? settings : EnvironmentSettings::instance()), scope_(scope)
{
  setObjectName(propertyClass ? propertyClass->name() : QString());
  if (!settings_ || !propertyClass)
    return;
  const QString &page = propertyClass->page();
  if (!page.isEmpty() && page != QLatin1String("(Internal)"))
    settings_->addPropertyValue(page, this);
}

EnvironmentPropertyValue::~EnvironmentPropertyValue()
{
  // The menu items of the group look at this value as they go.
  setActionGroup(nullptr);
}

PropertyValue *EnvironmentPropertyValue::clone() const
{
  return const_cast<EnvironmentPropertyValue *>(this);
}

QString EnvironmentPropertyValue::propertyValue() const
{
  if (propertyClass())
    EnvironmentSettings::noteRead(propertyClass()->name());
  return cachedValue();
}

QString EnvironmentPropertyValue::cachedValue() const
{
  if (!cached_) {
    // Filling the cache is no reading of the option: a writer compares
    // through here too, and a reader notes its read itself.
    EnvironmentSettings::ReadObserver observer = EnvironmentSettings::setReadObserver(nullptr);
    cachedText_ = settings_ ? settings_->value(this)
                            : (propertyClass() ? propertyClass()->defaultValue() : QString());
    EnvironmentSettings::setReadObserver(std::move(observer));
    cached_ = true;
  }
  return cachedText_;
}

void EnvironmentPropertyValue::setPropertyValue(const QString &text)
{
  // The comparison is the writer's, not a reading of the option.
  if (cachedValue() == text)
    return;
  cachedText_ = text;
  cached_ = true;
  notifyActionGroup(text);
  if (settings_)
    settings_->setValue(this, text);
  // A handler may disconnect itself: walk a copy.
  const auto handlers = changedHandlers_;
  for (const auto &handler : handlers)
    handler.second(this);
}

int EnvironmentPropertyValue::connectChanged(ChangedHandler handler)
{
  int connection = nextConnection_++;
  changedHandlers_.emplace_back(connection, std::move(handler));
  return connection;
}

void EnvironmentPropertyValue::disconnectChanged(int connection)
{
  changedHandlers_.erase(std::remove_if(changedHandlers_.begin(), changedHandlers_.end(),
                                        [connection](const auto &h) { return h.first == connection; }),
                         changedHandlers_.end());
}
