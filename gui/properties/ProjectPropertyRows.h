#pragma once
// The settings made on a node shown in the Project Explorer's tree: under
// the node's row one row per configuration in which the node holds
// settings, and under it one row per property set there ("Name: value").
// The rows to make are worked out without widgets (rowsFor); refresh()
// makes them under a tree row, keeping open rows open.

#include <QList>
#include <QString>
#include <QStringList>

class PropertyClass;
class ProjectElement;
class QTreeWidgetItem;

class ProjectPropertyRows
{
public:
  // The kinds of the rows made, kept in the rows' data (Qt::UserRole).
  enum Kind { GroupKind = 7, ConfigurationKind = 9, PropertyKind = 10 };
  static constexpr int KindRole = 0x0100 + 7;
  static constexpr int ClassRole = 0x0100 + 8;

  struct PropertyRow
  {
    QString text;
    int sortGroup = -2;
    const PropertyClass *propertyClass = nullptr;
  };
  struct ConfigurationRows
  {
    QString configuration;
    // False: "Common" without a row of its own; its rows go to the parent.
    bool hasRow = true;
    int sortGroup = -1;
    QList<PropertyRow> rows;
  };
  struct Rows
  {
    // With "Properties Display" 2: the group row above the configurations.
    bool groupRow = false;
    QString groupText;
    QList<ConfigurationRows> configurations;
  };

  // display: 0 none, 1 configuration rows under the node row, 2 under a
  // group row; commonRow: "Common" gets a row of its own.
  static Rows rowsFor(ProjectElement *node, int display, bool commonRow);
  // The same from the environment settings.
  static Rows rowsFor(ProjectElement *node);

  // Rebuilds the property rows under a node's tree row.
  static void refresh(QTreeWidgetItem *nodeRow, ProjectElement *node);
  static void refresh(QTreeWidgetItem *nodeRow, ProjectElement *node, int display, bool commonRow);
  // Removes the setting a property row shows, the row, and configuration
  // rows left empty; the node is found above the row.
  static void removePropertyRow(QTreeWidgetItem *row, ProjectElement *node);
};
