#pragma once
// The small pictures of the property windows, drawn once at 16 by 16.

#include <QPixmap>

class PropertyIcons
{
public:
  static QPixmap group();
  static QPixmap favorite();
  static QPixmap publicConfiguration();
  static QPixmap privateConfiguration();
  static QPixmap categorized();
  static QPixmap alphabetic();
  static QPixmap favoritesGroup();
  static QPixmap description();
  static QPixmap propertiesWindow();
};
