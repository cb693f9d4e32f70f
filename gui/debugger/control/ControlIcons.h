#pragma once
// The small pictures of the control windows, drawn: breakpoint states
// (plain and trace), groups, the current-location and selected-frame
// arrows, and two pictures laid over each other.

#include <QPixmap>

namespace ControlIcons
{
// state 2, 3 or 4; trace: the tracepoint shape.  A null pixmap for others.
QPixmap breakpoint(int state, bool trace = false);
QPixmap group(bool exceptionGroup);
QPixmap newBreakpoint();
QPixmap currentLocation();
QPixmap selectedFrame();
QPixmap blank();
// The overlay over the background; flags 0x1 left, 0x2 right, else centred;
// 0x10 top, 0x20 bottom, else centred.
QPixmap combine(const QPixmap &overlay, const QPixmap &background, int flags = 0);
} // namespace ControlIcons
