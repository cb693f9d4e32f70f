#include "DocGenSystem.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"

#include <QFile>

namespace {

DocGenSystem *installed = nullptr;

void readTextScheme(const QDomElement &scheme, QMap<QString, QString> &table)
{
  for (QDomElement item = scheme.firstChildElement(QStringLiteral("item")); !item.isNull();
       item = item.nextSiblingElement(QStringLiteral("item"))) {
    const QString name = item.attribute(QStringLiteral("name"));
    for (QDomElement child = item.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
      table.insert(name + QLatin1Char('.') + child.tagName(), child.text());
  }
}

bool isMenuParent(const QDomElement &e)
{
  const QString tag = e.tagName();
  return tag == QLatin1String("definemenu") || tag == QLatin1String("menu") || tag == QLatin1String("definemenubar");
}

// The first "item" of that name, depth-first in document order, whose parent
// is a menu.
QDomElement findMenuItem(const QDomElement &root, const QString &action)
{
  QDomNode node = root.firstChild();
  while (!node.isNull()) {
    const QDomElement e = node.toElement();
    if (!e.isNull() && e.tagName() == QLatin1String("item") && e.attribute(QStringLiteral("name")) == action &&
        isMenuParent(e.parentNode().toElement()))
      return e;
    if (node.hasChildNodes()) {
      node = node.firstChild();
      continue;
    }
    while (!node.isNull() && node.nextSibling().isNull()) {
      node = node.parentNode();
      if (node == root)
        return QDomElement();
    }
    if (!node.isNull())
      node = node.nextSibling();
  }
  return QDomElement();
}

QString withoutMarkers(QString text)
{
  text.remove(QLatin1Char('&'));
  return text;
}

} // namespace

DocGenSystem::~DocGenSystem()
{
  if (installed == this)
    installed = nullptr;
}

DocGenSystem *DocGenSystem::instance()
{
  static DocGenSystem engine;
  return installed ? installed : &engine;
}

void DocGenSystem::install(DocGenSystem *system) { installed = system; }

QString DocGenSystem::guiString(const QString &key) const { return strings_.value(key); }

QString DocGenSystem::menuPath(const QString &action, QStringList &warnings) const
{
  QString path = guiString(action + QLatin1String(".text"));
  if (path.isEmpty()) {
    warnings << QStringLiteral("Can't find %1 in message scheme").arg(action);
    return QString();
  }
  path = withoutMarkers(path);
  QDomElement item = findMenuItem(gui_.documentElement(), action);
  if (item.isNull()) {
    warnings << QStringLiteral("Can't find %1 in any menu").arg(action);
    return QString();
  }
  for (QDomElement parent = item.parentNode().toElement(); !parent.isNull();
       parent = parent.parentNode().toElement()) {
    const QString tag = parent.tagName();
    if (tag == QLatin1String("menu") || tag == QLatin1String("definemenu")) {
      path = withoutMarkers(parent.attribute(QStringLiteral("caption"))) + QLatin1String(" > ") + path;
      if (tag == QLatin1String("definemenu"))
        break;
    } else {
      warnings << QStringLiteral("Unprocessed tag%1").arg(tag);
      break;
    }
  }
  return path;
}

bool DocGenSystem::settingDisplayName(const QString &name, QString &displayName) const
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->findPropertyValue(name) : nullptr;
  if (!value || !value->propertyClass())
    return false;
  displayName = value->propertyClass()->shortDescription();
  return true;
}

QList<DocGenSystem::Setting> DocGenSystem::settingsOnPage(const QString &page) const
{
  QList<Setting> result;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return result;
  const PropertyValueList *values = settings->pages().value(page);
  if (!values)
    return result;
  for (const PropertyValue *value : *values) {
    const PropertyClass *cls = value ? value->propertyClass() : nullptr;
    if (!cls)
      continue;
    result.append(Setting{cls->shortDescription(), cls->name(), cls->type(), cls->longDescription()});
  }
  return result;
}

bool DocGenSystem::editorLines(const QString &, QStringList &) const { return false; }

bool DocGenSystem::loadGuiDefinitions(const QString &path, QString &error)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("%1: cannot open for reading").arg(path);
    return false;
  }
  QDomDocument document;
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(&file, &message, &line, &column)) {
    error = QStringLiteral("%1:%2:%3: %4").arg(path).arg(line).arg(column).arg(message);
    return false;
  }
  gui_ = document;
  strings_.clear();
  const QDomNodeList messages = gui_.elementsByTagName(QStringLiteral("messagescheme"));
  if (!messages.isEmpty())
    readTextScheme(messages.at(0).toElement(), strings_);
  const QDomNodeList keys = gui_.elementsByTagName(QStringLiteral("keyscheme"));
  if (!keys.isEmpty())
    readTextScheme(keys.at(0).toElement(), strings_);
  return true;
}
