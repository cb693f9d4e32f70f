#pragma once

#include "PropertyValue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class EnvironmentSettings;
class PropertyClass;

// The value of one environment option.  The text is read lazily from the
// settings store of the value's scope and cached; every change is written
// back through the settings object, which drops a text equal to the default.
// An environment value is never copied: clone returns the value itself.
class EnvironmentPropertyValue : public QObject, public PropertyValue
{
public:
  // Scopes: which settings file holds the value.
  enum Scope
  {
    RootScope = 0,   // shared by every installed version
    VersionScope = 1 // the per-version user directory
  };

  // Registers the value with the settings object (the process's one when
  // none is given) under its class's page, unless the page is empty or
  // "(Internal)".
  EnvironmentPropertyValue(const PropertyClass *propertyClass, int scope,
                           EnvironmentSettings *settings = nullptr);
  ~EnvironmentPropertyValue() override;

  PropertyValue *clone() const override;
  // Reads through the cache.
  QString propertyValue() const override;
  // Writes a changed text: cache, menu action group, store (or removal of a
  // default text), the settings' change notification, then this value's own.
  void setPropertyValue(const QString &text) override;

  int scope() const { return scope_; }
  bool isCached() const { return cached_; }
  void invalidateCache() { cached_ = false; }
  EnvironmentSettings *settings() const { return settings_; }

  // Notification after the value's text changed through setPropertyValue.
  typedef std::function<void(EnvironmentPropertyValue *)> ChangedHandler;
  int connectChanged(ChangedHandler handler);
  void disconnectChanged(int connection);

private:
  QString cachedValue() const;

  EnvironmentSettings *settings_;
  mutable bool cached_ = false;
  mutable QString cachedText_;
  int scope_;
  std::vector<std::pair<int, ChangedHandler>> changedHandlers_;
  int nextConnection_ = 1;
};
