#include "PropertyGridModel.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"

namespace {
const char favoritesKey[] = "Environment/Project Explorer/Favorite Properties";
const char favoritesGroupedKey[] = "Environment/Properties Windows/Favorites Grouped";

EnvironmentSettings *settingsOr(EnvironmentSettings *settings)
{
  return settings ? settings : EnvironmentSettings::instance();
}

EnvironmentPropertyValue *option(EnvironmentSettings *settings, const char *key)
{
  settings = settingsOr(settings);
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}
} // namespace

const ProjectPropertyValue *PropertyGridModel::projectValue(const PropertyValue *value)
{
  return dynamic_cast<const ProjectPropertyValue *>(value);
}

ProjectElement *PropertyGridModel::nodeOf(const PropertyValue *value)
{
  const ProjectPropertyValue *project = projectValue(value);
  return project ? dynamic_cast<ProjectElement *>(project->node()) : nullptr;
}

PropertyTrace PropertyGridModel::trace(const PropertyValue *value)
{
  PropertyTrace result;
  const ProjectPropertyValue *project = projectValue(value);
  ProjectElement *node = nodeOf(value);
  ProjectSystem *system = ProjectSystem::instance();
  if (project && node && system && value->propertyClass())
    system->propertyValue(node, value->propertyClass(), project->configuration(), &result);
  return result;
}

QString PropertyGridModel::badgeText(const PropertyValue *value)
{
  if (!projectValue(value))
    return QString();
  return badgeText(value, trace(value));
}

QString PropertyGridModel::badgeText(const PropertyValue *value, const PropertyTrace &trace)
{
  const ProjectPropertyValue *project = projectValue(value);
  if (!project)
    return QString();
  ProjectElement *own = nodeOf(value);
  QString text;
  for (const PropertyTraceEntry &entry : trace) {
    if (!entry.node)
      continue;
    if (entry.node == own && entry.where == project->configuration()) {
      if (!text.contains(QLatin1String("modified")))
        text = QStringLiteral("modified");
      continue;
    }
    text += text.isEmpty() ? QStringLiteral("inherits") : QStringLiteral(";inherits");
    break;
  }
  return text;
}

bool PropertyGridModel::isSetSomewhere(const PropertyTrace &trace)
{
  return trace.size() > 1 || (trace.size() == 1 && trace.first().node);
}

bool PropertyGridModel::isSetSomewhere(const PropertyValue *value)
{
  return projectValue(value) && isSetSomewhere(trace(value));
}

QStringList PropertyGridModel::favorites(EnvironmentSettings *settings)
{
  EnvironmentPropertyValue *value = option(settings, favoritesKey);
  return value ? value->stringListValue() : QStringList();
}

bool PropertyGridModel::favoritesGrouped(EnvironmentSettings *settings)
{
  EnvironmentPropertyValue *value = option(settings, favoritesGroupedKey);
  return value && value->toBool();
}

bool PropertyGridModel::isFavorite(const PropertyValue *value, EnvironmentSettings *settings)
{
  return value && value->propertyClass() &&
         favorites(settings).contains(value->propertyClass()->name());
}

void PropertyGridModel::toggleFavorite(const QString &name, EnvironmentSettings *settings)
{
  EnvironmentPropertyValue *value = option(settings, favoritesKey);
  if (!value)
    return;
  QStringList list = value->stringListValue();
  if (list.contains(name))
    list.removeAll(name);
  else
    list.append(name);
  value->setStringList(list);
}

QStringList PropertyGridModel::searchWords(const QString &search)
{
  return search.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool PropertyGridModel::matchesWords(const PropertyValue *value, const QStringList &words)
{
  if (words.isEmpty())
    return true;
  const QString classText = value->propertyClass() ? value->propertyClass()->searchText() : QString();
  const QString valueText = value->lowerValueText();
  for (const QString &word : words)
    if (!classText.contains(word) && !valueText.contains(word))
      return false;
  return true;
}

int PropertyGridModel::groupSortGroup(const QString &name)
{
  if (name == QLatin1String("(Favorites)"))
    return -3;
  if (name == QLatin1String("(Information)"))
    return -2;
  if (name == QLatin1String("(Build Macro Values)"))
    return -1;
  return 0;
}

QList<PropertyGridModel::Row> PropertyGridModel::groupedRows(const PropertyValueList &values,
                                                             const QString &page,
                                                             const QString &search,
                                                             bool noFavoritesGroup,
                                                             const QString &group,
                                                             bool modifiedOnly,
                                                             EnvironmentSettings *settings)
{
  QList<Row> rows;
  const QStringList words = searchWords(search);
  const bool grouped = !noFavoritesGroup && favoritesGrouped(settings);
  const QStringList favoriteNames = grouped ? favorites(settings) : QStringList();
  for (PropertyValue *value : values) {
    const PropertyClass *c = value ? value->propertyClass() : nullptr;
    if (!c)
      continue;
    if (!page.isEmpty() && page != c->page())
      continue;
    if (!group.isEmpty() && group != c->group())
      continue;
    if (!matchesWords(value, words))
      continue;
    if (modifiedOnly && projectValue(value) && !isSetSomewhere(value))
      continue;
    Row row;
    row.value = value;
    row.group = c->group().isEmpty() ? QStringLiteral("(Miscellaneous)") : c->group();
    if (grouped && favoriteNames.contains(c->name()))
      row.group = QStringLiteral("(Favorites)");
    row.sortGroup = groupSortGroup(row.group);
    rows.append(row);
  }
  return rows;
}

QList<PropertyGridModel::Row> PropertyGridModel::rowsByState(const PropertyValueList &values,
                                                             const QString &search)
{
  QList<Row> rows;
  const QString lower = search.toLower();
  for (PropertyValue *value : values) {
    const PropertyClass *c = value ? value->propertyClass() : nullptr;
    if (!c)
      continue;
    if (!lower.isEmpty() && !c->shortDescription().toLower().contains(lower) &&
        !value->lowerValueText().contains(lower))
      continue;
    Row row;
    row.value = value;
    if (!projectValue(value)) {
      row.group = QStringLiteral("(Information)");
      row.sortGroup = 2;
    } else if (isSetSomewhere(value)) {
      row.group = QStringLiteral("Overridden Options");
      row.sortGroup = 0;
    } else {
      row.group = QStringLiteral("Default Options");
      row.sortGroup = 1;
    }
    rows.append(row);
  }
  return rows;
}
