#pragma once
// The icons of the editor's icon column: the breakpoint kinds (a round set
// for breakpoints and a diamond set for trace points), the small place mark
// of a line that can take a breakpoint, the error and warning marks of
// build diagnostics and the execution arrow.  Drawn once, 16 x 16, shared by
// every editor.

#include <QPixmap>

namespace CodeEditMarks {

enum Icon {
  BreakpointEnabled,
  BreakpointDisabled,
  BreakpointInvalid,
  TraceEnabled,
  TraceDisabled,
  TraceInvalid,
  Place,
  Error,
  Warning,
  ExecutionArrow,
  IconCount
};

const QPixmap &pixmap(Icon icon);
// The colour the icon is filled with at its centre (for the arrow, its body).
QColor centreColour(Icon icon);

// The 16 x 16 rounded swatch of a bookmark colour (a gradient fill number).
QPixmap bookmarkSwatch(int fill);

// The icon as drawn in a row of the given height: unchanged when it fits,
// else scaled down smoothly to the row's height (kept for the next paint).
QPixmap fitted(const QPixmap &icon, int height);

} // namespace CodeEditMarks
