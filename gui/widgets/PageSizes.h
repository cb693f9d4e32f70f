#pragma once
// The 30 page sizes of the print settings and the page set-up dialog,
// indexed as the page-size setting stores them, and their Qt page sizes.

#include <QPageSize>
#include <QSize>
#include <QString>

namespace PageSizes {
constexpr int Count = 30;
// The name shown in the page set-up dialog; "Custom" for 30, "Unknown"
// for any other index.
QString name(int index);
// Portrait width x height in points (1/72 inch); "Ledger" is stored wider
// than tall.
QSize points(int index);
// Portrait width x height in millimetres, as the print preview lays out.
QSize millimetres(int index);
// The Qt page size of an index (QPageSize::Custom for none).
QPageSize::PageSizeId pageSizeId(int index);
} // namespace PageSizes

// Sets up a description for a device of the given resolution: page size in
// millimetres (swapped for landscape), the millimetre area from the
// margins and the pixel rectangle.
struct PrintDescription;
void layOutPrintDescription(PrintDescription &description, int pageSizeIndex, bool landscape, int leftMargin,
                            int rightMargin, int topMargin, int bottomMargin, int dpiX, int dpiY);
