#pragma once
// The progress picture the trace and profile windows show in their empty
// list while the main window's progress runs: the progress text as a badge
// in two styles, the first up to the done fraction, the second after it.

#include <QImage>
#include <QString>

namespace ProgressPicture
{
// The picture and the x where the two styles meet.
QImage make(const QString &text, double fraction, int *split = nullptr);
} // namespace ProgressPicture
