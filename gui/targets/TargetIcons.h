#pragma once

#include <QPixmap>

// The small pictures of the target windows, drawn rather than loaded: a
// target board (connected: with a green lamp), the favourites star.
class TargetIcons
{
public:
  static QPixmap target(bool connected);
  static QPixmap favourite();
};
