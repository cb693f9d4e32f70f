#pragma once
// The small pictures of the registers and memory windows, drawn once.

#include <QIcon>
#include <QPixmap>

namespace HardwareIcons
{
QPixmap registerIcon();
QPixmap changedIcon();
QPixmap shownIcon();
QPixmap notShownIcon();
// Tool-strip pictures by name: "groups", "cpu-show", "cpu-hide", "read",
// "refresh", "auto-refresh", "memory", "watch", "properties", "export",
// "radix", "width", "layout", "order", "hide", "select".
QIcon icon(const QString &name);
}
