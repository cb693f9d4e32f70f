#include "ProjectPropertyRows.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "NodePropertyValues.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyGridModel.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupValue.h"
#include "PropertyValueList.h"
#include "TolmListViewItem.h"
#include "XMLElement.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

namespace {
EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

int kindOf(const QTreeWidgetItem *row)
{
  return row ? row->data(0, ProjectPropertyRows::KindRole).toInt() : 0;
}

// A row that keeps its sort group in a sorted tree: the groups order the
// rows among themselves and among the node rows beside them, then the texts.
class GroupedRow : public QTreeWidgetItem
{
public:
  GroupedRow(const QString &text, int sortGroup) : QTreeWidgetItem(QStringList{text})
  {
    setData(0, TolmListViewItem::SortGroupRole, sortGroup);
  }
  bool operator<(const QTreeWidgetItem &other) const override
  {
    const int mine = TolmListViewItem::sortGroupOf(this), theirs = TolmListViewItem::sortGroupOf(&other);
    if (mine != theirs)
      return mine < theirs;
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return QString::localeAwareCompare(text(column), other.text(column)) < 0;
  }
};

bool isPropertyRowKind(int kind)
{
  return kind == ProjectPropertyRows::GroupKind || kind == ProjectPropertyRows::ConfigurationKind ||
         kind == ProjectPropertyRows::PropertyKind;
}

} // namespace

ProjectPropertyRows::Rows ProjectPropertyRows::rowsFor(ProjectElement *node)
{
  EnvironmentPropertyValue *display = option("Environment/Project Explorer/Properties Display");
  EnvironmentPropertyValue *common = option("Environment/Project Explorer/Common Properties Display");
  return rowsFor(node, display ? display->intValue() : 0, common && common->toBool());
}

ProjectPropertyRows::Rows ProjectPropertyRows::rowsFor(ProjectElement *node, int display, bool commonRow)
{
  Rows rows;
  if (!node || display == 0 || node->configurations.isEmpty())
    return rows;
  if (display == 2) {
    rows.groupRow = true;
    rows.groupText = (ProjectSystem::kindName(node) + QStringLiteral(" Properties")).simplified();
  }
  const bool favouritesGrouped = PropertyGridModel::favoritesGrouped();
  const QStringList favourites = PropertyGridModel::favorites();
  for (auto it = node->configurations.cbegin(); it != node->configurations.cend(); ++it) {
    const QString &c = it.key();
    ConfigurationRows configuration;
    configuration.configuration = c;
    configuration.hasRow = c != QLatin1String("Common") || commonRow;
    configuration.sortGroup = c == QLatin1String("Common") ? -2 : -1;
    const QStringList held = it.value() ? it.value()->attributeMap.keys() : QStringList();
    if (!held.isEmpty()) {
      std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(node, c));
      for (PropertyValue *value : *values) {
        if (!PropertyGridModel::projectValue(value) || !value->propertyClass() ||
            !held.contains(value->propertyClass()->name()))
          continue;
        PropertyRow row;
        row.propertyClass = value->propertyClass();
        row.text = value->propertyClass()->shortDescription() + QStringLiteral(": ") + value->valueText();
        row.sortGroup = favouritesGrouped && favourites.contains(value->propertyClass()->name()) ? -3 : -2;
        configuration.rows.append(row);
      }
    }
    if (!configuration.rows.isEmpty())
      rows.configurations.append(configuration);
  }
  return rows;
}

void ProjectPropertyRows::refresh(QTreeWidgetItem *nodeRow, ProjectElement *node)
{
  EnvironmentPropertyValue *display = option("Environment/Project Explorer/Properties Display");
  EnvironmentPropertyValue *common = option("Environment/Project Explorer/Common Properties Display");
  refresh(nodeRow, node, display ? display->intValue() : 0, common && common->toBool());
}

void ProjectPropertyRows::refresh(QTreeWidgetItem *nodeRow, ProjectElement *node, int display, bool commonRow)
{
  if (!nodeRow)
    return;
  // What was open before.
  bool groupOpen = false;
  QSet<QString> openConfigurations;
  QTreeWidgetItem *oldGroup = nullptr;
  for (int i = 0; i < nodeRow->childCount(); ++i)
    if (kindOf(nodeRow->child(i)) == GroupKind)
      oldGroup = nodeRow->child(i);
  if (oldGroup)
    groupOpen = oldGroup->isExpanded();
  QTreeWidgetItem *under = oldGroup ? oldGroup : nodeRow;
  for (int i = 0; i < under->childCount(); ++i)
    if (kindOf(under->child(i)) == ConfigurationKind && under->child(i)->isExpanded())
      openConfigurations.insert(under->child(i)->text(0));
  for (int i = nodeRow->childCount() - 1; i >= 0; --i)
    if (isPropertyRowKind(kindOf(nodeRow->child(i))))
      delete nodeRow->child(i);

  const Rows rows = rowsFor(node, display, commonRow);
  if (rows.configurations.isEmpty())
    return;
  // The rows go in front of the node's own children, in sort-group order;
  // the node's other rows are left where they are.
  auto makeAt = [](QTreeWidgetItem *parent, int index, const QString &text, int kind, int sortGroup) {
    auto *row = new GroupedRow(text, sortGroup);
    row->setData(0, ProjectPropertyRows::KindRole, kind);
    parent->insertChild(index, row);
    return row;
  };
  QTreeWidgetItem *parent = nodeRow;
  QTreeWidgetItem *group = nullptr;
  if (rows.groupRow) {
    group = makeAt(nodeRow, 0, rows.groupText, GroupKind, -99);
    parent = group;
  }
  QList<ConfigurationRows> configurations = rows.configurations;
  std::stable_sort(configurations.begin(), configurations.end(),
                   [](const ConfigurationRows &a, const ConfigurationRows &b) {
                     if (a.hasRow != b.hasRow)
                       return !a.hasRow;
                     if (a.sortGroup != b.sortGroup)
                       return a.sortGroup < b.sortGroup;
                     return QString::localeAwareCompare(a.configuration, b.configuration) < 0;
                   });
  QList<QTreeWidgetItem *> configurationRows;
  int at = 0;
  for (const ConfigurationRows &configuration : configurations) {
    QList<PropertyRow> properties = configuration.rows;
    std::stable_sort(properties.begin(), properties.end(), [](const PropertyRow &a, const PropertyRow &b) {
      if (a.sortGroup != b.sortGroup)
        return a.sortGroup < b.sortGroup;
      return QString::localeAwareCompare(a.text, b.text) < 0;
    });
    QTreeWidgetItem *holder = parent;
    int index = at;
    if (configuration.hasRow) {
      holder = makeAt(parent, at++, configuration.configuration, ConfigurationKind, configuration.sortGroup);
      configurationRows << holder;
      index = 0;
    }
    for (const PropertyRow &row : properties) {
      QTreeWidgetItem *item = makeAt(holder, index++, row.text, PropertyKind, row.sortGroup);
      item->setData(0, ClassRole, row.propertyClass ? row.propertyClass->name() : QString());
    }
    if (!configuration.hasRow)
      at = index;
  }
  for (QTreeWidgetItem *row : configurationRows)
    row->setExpanded(openConfigurations.contains(row->text(0)));
  if (group)
    group->setExpanded(groupOpen);
}

void ProjectPropertyRows::removePropertyRow(QTreeWidgetItem *row, ProjectElement *node)
{
  if (!row || kindOf(row) != PropertyKind)
    return;
  QTreeWidgetItem *parent = row->parent();
  const QString configuration =
      parent && kindOf(parent) == ConfigurationKind ? parent->text(0) : QStringLiteral("Common");
  ProjectSystem *system = ProjectSystem::instance();
  const PropertyClass *c = system ? system->propertyClass(row->data(0, ClassRole).toString()) : nullptr;
  if (system && node && c) {
    std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(node, configuration));
    const PropertyValue *value = values->findValue(c);
    if (const auto *group = dynamic_cast<const PropertyValueGroupValue *>(value)) {
      system->resetProperty(node, c, configuration);
      if (const PropertyValueGroupClass *groupClass = group->groupClass())
        if (const XMLElement *entry = groupClass->findGroupEntry(groupClass->defaultValue()))
          for (const XMLElement *child : PropertyValueGroupClass::childElements(entry)) {
            if (qstrcmp(child->value(), "property") != 0)
              continue;
            const PropertyClass *member = system->propertyClass(PropertyValueGroupClass::attributeText(child, "name"));
            const QString in = PropertyValueGroupClass::attributeText(child, "configuration");
            if (member)
              system->resetProperty(node, member, in.isEmpty() ? configuration : in);
          }
    } else {
      system->resetProperty(node, c, configuration);
    }
  }
  delete row;
  for (QTreeWidgetItem *up = parent; up && kindOf(up) == ConfigurationKind && up->childCount() == 0;) {
    QTreeWidgetItem *next = up->parent();
    delete up;
    up = next;
  }
}
