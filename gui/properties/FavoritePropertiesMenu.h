#pragma once
// The favourite properties of a node in the Project Explorer's context
// menu: one item per favourite, showing its setting, that opens its editor.

#include <QString>

class ProjectElement;
class QMenu;
class QObject;

class FavoritePropertiesMenu
{
public:
  // The favourites of "Common" and of the configurations the current build
  // configuration inherits; the number of entries added.
  static int addFavoritePropertiesMenus(QMenu *menu, ProjectElement *node);
  // The favourites of the node for one configuration; the number of items.
  static int addFavoriteProperties(QObject *owner, QMenu *menu, ProjectElement *node, const QString &configuration);
};
