#include "PageSizes.h"

#include "PrintInterface.h"

namespace {
struct Size {
  const char *name;
  int pw, ph;   // points
  int mw, mh;   // millimetres
  QPageSize::PageSizeId id;
};
const Size kSizes[PageSizes::Count] = {
    {"A4", 595, 842, 210, 297, QPageSize::A4},
    {"B5 (JIS)", 499, 709, 176, 250, QPageSize::B5},
    {"Letter", 612, 792, 215, 279, QPageSize::Letter},
    {"Legal", 612, 1008, 215, 355, QPageSize::Legal},
    {"Executive", 540, 720, 190, 254, QPageSize::Executive},
    {"A0", 2384, 3370, 841, 1189, QPageSize::A0},
    {"A1", 1684, 2384, 594, 841, QPageSize::A1},
    {"A2", 1191, 1684, 420, 594, QPageSize::A2},
    {"A3", 842, 1191, 297, 420, QPageSize::A3},
    {"A5", 420, 595, 148, 210, QPageSize::A5},
    {"A6", 298, 420, 105, 148, QPageSize::A6},
    {"A7", 210, 298, 74, 105, QPageSize::A7},
    {"A8", 147, 210, 52, 74, QPageSize::A8},
    {"A9", 105, 147, 37, 52, QPageSize::A9},
    {"B0", 2835, 4008, 1000, 1414, QPageSize::B0},
    {"B1", 2004, 2835, 707, 1000, QPageSize::B1},
    {"B10", 88, 125, 31, 44, QPageSize::B10},
    {"B2", 1417, 2004, 500, 707, QPageSize::B2},
    {"B3", 1001, 1417, 353, 500, QPageSize::B3},
    {"B4", 709, 1001, 250, 353, QPageSize::B4},
    {"B6", 354, 499, 125, 176, QPageSize::B6},
    {"B7", 249, 354, 88, 125, QPageSize::B7},
    {"B8", 176, 249, 62, 88, QPageSize::B8},
    {"B9", 125, 176, 44, 62, QPageSize::B9},
    {"Envelope C5", 462, 649, 163, 229, QPageSize::C5E},
    {"Envelope #10", 298, 683, 105, 241, QPageSize::Comm10E},
    {"Envelope DL", 312, 624, 110, 220, QPageSize::DLE},
    {"Folio", 595, 935, 210, 330, QPageSize::Folio},
    {"Ledger", 1225, 791, 432, 279, QPageSize::Ledger},
    {"Tabloid", 791, 1225, 279, 432, QPageSize::Tabloid},
};
} // namespace

QString PageSizes::name(int index) {
  if (index >= 0 && index < Count)
    return QString::fromLatin1(kSizes[index].name);
  return index == Count ? QStringLiteral("Custom") : QStringLiteral("Unknown");
}

QSize PageSizes::points(int index) {
  return index >= 0 && index < Count ? QSize(kSizes[index].pw, kSizes[index].ph) : QSize();
}

QSize PageSizes::millimetres(int index) {
  return index >= 0 && index < Count ? QSize(kSizes[index].mw, kSizes[index].mh) : QSize(210, 297);
}

QPageSize::PageSizeId PageSizes::pageSizeId(int index) {
  return index >= 0 && index < Count ? kSizes[index].id : QPageSize::Custom;
}

void layOutPrintDescription(PrintDescription &d, int pageSizeIndex, bool landscape, int leftMargin, int rightMargin,
                            int topMargin, int bottomMargin, int dpiX, int dpiY) {
  const QSize mm = PageSizes::millimetres(pageSizeIndex);
  d.pageWidth = landscape ? mm.height() : mm.width();
  d.pageHeight = landscape ? mm.width() : mm.height();
  d.areaLeft = leftMargin;
  d.areaTop = topMargin;
  d.areaRight = d.pageWidth - rightMargin - 1;
  d.areaBottom = d.pageHeight - bottomMargin - 1;
  d.left = int(d.areaLeft * dpiX / 25.4);
  d.top = int(d.areaTop * dpiY / 25.4);
  d.right = d.left + int(dpiX * (d.areaRight - d.areaLeft + 1) / 25.4) - 1;
  d.bottom = d.top + int(dpiY * (d.areaBottom - d.areaTop + 1) / 25.4) - 1;
}
