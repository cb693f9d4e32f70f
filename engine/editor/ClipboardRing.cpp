#include "ClipboardRing.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "StringListText.h"

namespace {
const QString contentsKey = QStringLiteral("Environment/Clipboard Ring/Contents");
}

ClipboardRing::ClipboardRing(EnvironmentSettings *settings, QObject *parent)
    : QObject(parent), settings_(settings ? settings : EnvironmentSettings::instance()) {}

bool ClipboardRing::saving() const {
  return settings_ && booleanSetting(*settings_, QStringLiteral("Environment/Clipboard Ring/Save"));
}

int ClipboardRing::maxEntries() const {
  if (!settings_) return 12;
  const EnvironmentPropertyValue *v = settings_->option(QStringLiteral("Environment/Clipboard Ring/Max Entries"));
  bool ok = false;
  const int n = v ? settings_->value(v).toInt(&ok) : 12;
  return ok ? qBound(5, n, 20) : 12;
}

void ClipboardRing::restore() {
  items_.clear();
  current_ = -1;
  if (!settings_) return;
  EnvironmentPropertyValue *v = settings_->option(contentsKey);
  if (!v) return;
  const QStringList saved = saving() ? splitPropertyStringList(settings_->value(v), false) : QStringList();
  if (!settings_->value(v).isEmpty()) settings_->setValue(v, QString());
  for (const QString &text : saved) addClipboardItem(text);
  emit changed();
}

QString ClipboardRing::currentItemText() const {
  return current_ >= 0 && current_ < items_.size() ? items_.at(current_) : QString();
}

void ClipboardRing::setCurrentIndex(int index) {
  if (index >= 0 && index < items_.size()) current_ = index;
  emit changed();
}

void ClipboardRing::selectPreviousItem() {
  const int n = int(items_.size());
  if (n == 0) return;
  current_ = (n + qMax(0, current_) - 1) % n;
  emit changed();
}

void ClipboardRing::store() {
  if (!settings_) return;
  EnvironmentPropertyValue *v = settings_->option(contentsKey);
  if (!v) return;
  const QString text = saving() ? joinStringList(items_) : QString();
  if (settings_->value(v) != text) settings_->setValue(v, text);
}

void ClipboardRing::addClipboardItem(const QString &text) {
  if (text.isEmpty() || text == currentItemText() || text == QLatin1String("\n") || text == QLatin1String("\r"))
    return;
  while (items_.size() > maxEntries()) items_.removeFirst();
  items_.append(text);
  current_ = int(items_.size()) - 1;
  store();
  emit changed();
}

void ClipboardRing::removeItem(int index) {
  if (index < 0 || index >= items_.size()) return;
  items_.removeAt(index);
  if (current_ >= items_.size()) current_ = int(items_.size()) - 1;
  else if (current_ > index) --current_;
  store();
  emit changed();
}

void ClipboardRing::clearRing() {
  items_.clear();
  current_ = -1;
  store();
  emit changed();
}
