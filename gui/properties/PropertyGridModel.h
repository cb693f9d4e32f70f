#pragma once
// What the property grid shows, worked out without any widget: which values
// a fill keeps and under which group row, the state badges of a project
// value from its lookup trace, and the is-set test.  The grid
// (PropertyListView) turns these rows into list rows.

#include "PropertyTraceEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

class EnvironmentSettings;
class ProjectElement;
class ProjectPropertyValue;
class PropertyValue;
class PropertyValueList;

class PropertyGridModel
{
public:
  struct Row
  {
    QString group;
    int sortGroup = 0;
    PropertyValue *value = nullptr;
  };

  // The rows of a fill grouped by the classes' groups: values outside the
  // page or group (when given), values that miss a search word, and, with
  // modifiedOnly, project values set nowhere are left out.
  static QList<Row> groupedRows(const PropertyValueList &values, const QString &page,
                                const QString &search, bool noFavoritesGroup, const QString &group,
                                bool modifiedOnly, EnvironmentSettings *settings = nullptr);
  // The rows of a fill grouped by state: "Overridden Options", "Default
  // Options" and "(Information)".
  static QList<Row> rowsByState(const PropertyValueList &values, const QString &search);

  // The sort group of a group row: the favourites, information and build
  // macro groups come first, in that order.
  static int groupSortGroup(const QString &name);

  // The value as a project value, and its node; null for other values.
  static const ProjectPropertyValue *projectValue(const PropertyValue *value);
  static ProjectElement *nodeOf(const PropertyValue *value);
  // Where the project system found the value, in lookup order.
  static PropertyTrace trace(const PropertyValue *value);
  // "modified", "inherits", "modified;inherits" or nothing.
  static QString badgeText(const PropertyValue *value);
  static QString badgeText(const PropertyValue *value, const PropertyTrace &trace);
  // Whether a project value is set on some node.
  static bool isSetSomewhere(const PropertyValue *value);
  static bool isSetSomewhere(const PropertyTrace &trace);

  // The user's favourite property names, and whether they are grouped.
  static QStringList favorites(EnvironmentSettings *settings = nullptr);
  static bool favoritesGrouped(EnvironmentSettings *settings = nullptr);
  static bool isFavorite(const PropertyValue *value, EnvironmentSettings *settings = nullptr);
  // Adds the name to the favourites or removes every occurrence of it.
  static void toggleFavorite(const QString &name, EnvironmentSettings *settings = nullptr);

  // The lower-cased words of a search text.
  static QStringList searchWords(const QString &search);
  static bool matchesWords(const PropertyValue *value, const QStringList &words);
};
