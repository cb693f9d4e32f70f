#include "FavoritePropertiesMenu.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "NodePropertyValues.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyDescriptions.h"
#include "PropertyEditorDelegate.h"
#include "PropertyGridModel.h"
#include "PropertyIcons.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "PropertyWindowServices.h"
#include "TolmPopupMenu.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {
bool showFavorites()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
      settings ? settings->option(QStringLiteral("Environment/Project Explorer/Context Menu Show Favorites")) : nullptr;
  return value && value->toBool();
}

bool commonFolder()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
      settings ? settings->option(QStringLiteral("Environment/Project Explorer/Context Menu Common Folder")) : nullptr;
  return value && value->toBool();
}
} // namespace

int FavoritePropertiesMenu::addFavoriteProperties(QObject *owner, QMenu *menu, ProjectElement *node,
                                                  const QString &configuration)
{
  if (!showFavorites() || !node || !menu)
    return 0;
  const QStringList favourites = PropertyGridModel::favorites();
  QStringList held;
  if (ProjectElement *element = node->configurationNode(configuration))
    held = element->attributeMap.keys();
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(node, configuration));
  int count = 0;
  for (PropertyValue *value : *values) {
    const PropertyClass *c = value->propertyClass();
    if (!c || !favourites.contains(c->name()))
      continue;
    if (!c->isPerConfiguration() && configuration != QLatin1String("Common"))
      continue;
    QString text;
    QString full;
    if (held.contains(c->name())) {
      full = value->displayText();
      text = c->shortDescription() + QStringLiteral(": ") + full;
      if (text.size() > 42)
        text = text.left(40) + QStringLiteral("...");
      else
        full.clear();
    } else {
      text = c->shortDescription() + QChar(0x21E5) + QStringLiteral("Not set");
    }
    QAction *action = menu->addAction(QIcon(PropertyIcons::favorite()), text);
    if (!full.isEmpty())
      action->setWhatsThis(PropertyDescriptions::escaped(full));
    auto *delegate = new PropertyEditorDelegate(value, owner);
    QObject::connect(action, &QAction::triggered, delegate, &PropertyEditorDelegate::editProperty);
    ++count;
  }
  return count;
}

int FavoritePropertiesMenu::addFavoritePropertiesMenus(QMenu *menu, ProjectElement *node)
{
  if (!showFavorites() || !menu || !node)
    return 0;
  // The build configuration, then those it inherits, in lookup order.
  const QString build = PropertyWindowServices::buildConfiguration();
  QStringList configurations = ProjectSystem::inheritedConfigurations(node, build);
  if (build != QLatin1String("Common") && !configurations.contains(build))
    configurations.prepend(build);
  configurations.removeAll(QStringLiteral("Common"));
  int count = 0;
  if (commonFolder())
    configurations.prepend(QStringLiteral("Common"));
  else
    count = addFavoriteProperties(menu, menu, node, QStringLiteral("Common"));
  for (const QString &configuration : configurations) {
    auto *submenu = new TolmPopupMenu(menu, QStringLiteral("favorites-") + configuration);
    if (addFavoriteProperties(menu, submenu, node, configuration) > 0) {
      submenu->QMenu::setTitle(configuration);
      submenu->setIcon(QIcon(PropertyIcons::privateConfiguration()));
      menu->addMenu(submenu);
      ++count;
    } else {
      delete submenu;
    }
  }
  return count;
}
