#include "TolmLinearGradient.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <cstring>
#include <vector>

namespace {

enum EdgeRule { Flags, AllFour, TopOnly, NoEdges };

struct StopDef {
  float position;
  QRgb colour;
};

struct FillDef {
  int number;
  const char *name;
  std::vector<StopDef> stops;
  QRgb edge;
  EdgeRule edges;
  bool hasText;
  QRgb text;
};

const std::vector<FillDef> &fillTable() {
  static const std::vector<FillDef> table = {
      {1, "Red", {{0, 0xF2B1B1}, {1, 0xE56A6F}}, 0xA71D23, Flags, true, 0xFFFFFF},
      {2, "Orange", {{0, 0xF9CCA7}, {1, 0xF49758}}, 0xAD4D0D, Flags, true, 0x202020},
      {3, "Peach", {{0, 0xFFE9A8}, {1, 0xFFCC53}}, 0xB48002, Flags, false, 0},
      {4, "Yellow", {{0, 0xFFFCB3}, {1, 0xFFF959}}, 0x9A9519, Flags, false, 0},
      {5, "Green", {{0, 0xC4E8BE}, {1, 0x86D27E}}, 0x377E2D, Flags, false, 0},
      {6, "Teal", {{0, 0xB9E8DA}, {1, 0x7FD3B7}}, 0x2C7E65, Flags, false, 0},
      {7, "Olive", {{0, 0xD8E1C6}, {1, 0xB3C38E}}, 0x64743E, Flags, false, 0},
      {8, "Blue", {{0, 0xB7C9EE}, {1, 0x769DDA}}, 0x28518E, Flags, false, 0},
      {9, "Purple", {{0, 0xCABBE8}, {1, 0x957BD2}}, 0x4D318D, Flags, true, 0xFFFFFF},
      {10, "Maroon", {{0, 0xE3C4D2}, {1, 0xC587A5}}, 0x813D5F, Flags, true, 0xFFFFFF},
      {11, "Steel", {{0, 0xEBE9ED}, {1, 0xC7CEDE}}, 0x455677, Flags, false, 0},
      {12, "Dark Steel", {{0, 0x7C89A4}, {1, 0x4B5978}}, 0x2F394D, Flags, false, 0},
      {13, "Gray", {{0, 0xD1D1D1}, {1, 0xA8A8A8}}, 0x4F4F4F, Flags, true, 0x000000},
      {14, "Dark Gray", {{0, 0x808080}, {1, 0x505050}}, 0x333333, Flags, true, 0xFFFFFF},
      {15, "Charcoal", {{0, 0x5B5B5B}, {1, 0x070707}}, 0x000000, Flags, true, 0xFFFFFF},
      {16, "Dark Red", {{0, 0xD62430}, {1, 0xAA1D24}}, 0x661217, Flags, true, 0xFFFFFF},
      {17, "Dark Orange", {{0, 0xF06D15}, {1, 0xB14F0D}}, 0x662E08, Flags, true, 0xFFFFFF},
      {18, "Dark Peach", {{0, 0xD8AA40}, {1, 0xAB7B05}}, 0x664901, Flags, false, 0},
      {19, "Dark Yellow", {{0, 0xCAC400}, {1, 0x999400}}, 0x7A7A1D, Flags, false, 0},
      {20, "Dark Green", {{0, 0x44A639}, {1, 0x35792B}}, 0x2C6625, Flags, true, 0xFFFFFF},
      {21, "Dark Teal", {{0, 0x3CB08B}, {1, 0x2E7D64}}, 0x266652, Flags, false, 0},
      {22, "Dark Olive", {{0, 0x869A55}, {1, 0x5F6C3A}}, 0x434D29, Flags, false, 0},
      {23, "Dark Blue", {{0, 0x3467B8}, {1, 0x2A5191}}, 0x1F3A66, Flags, true, 0xFFFFFF},
      {24, "Dark Purple", {{0, 0x694AB3}, {1, 0x50328F}}, 0x2B1B4D, Flags, true, 0xFFFFFF},
      {25, "Dark Maroon", {{0, 0xA44F79}, {1, 0x82375F}}, 0x4D2539, Flags, true, 0xFFFFFF},
      {27, nullptr, {{0, 0xFAFBFD}, {1, 0xEBF3FD}}, 0xB8D6FB, AllFour, true, 0x000000},
      {28, nullptr, {{0, 0xDCEBFC}, {1, 0xC1DBFC}}, 0x7DA2CE, Flags, true, 0x082163},
      {29, nullptr, {{0, 0xFFFFFF}}, 0x7DA2CE, AllFour, true, 0x000000},
      {30, nullptr, {{0, 0xEFF3F9}, {1, 0xB9D6FC}}, 0x7DA2CE, Flags, true, 0x000000},
      {31, nullptr, {{0, 0xFFFFFF}}, 0xC0C0C0, Flags, true, 0x404040},
      {32, nullptr, {{0, 0xF0F0F0}}, 0xE0E0E0, Flags, true, 0x606060},
      {33, nullptr, {{0, 0xE8E8E8}}, 0xE0E0E0, Flags, true, 0x606060},
      {34, nullptr, {{0, 0xA0A0A0}}, 0x808080, Flags, true, 0xFFFFFF},
      {35, nullptr, {{0, 0x6ECA62}}, 0, NoEdges, true, 0xFFFFFF},
      {36, nullptr, {{1, 0xFFD34A}}, 0, NoEdges, true, 0x000000},
      {37, nullptr, {{0, 0xAD0000}}, 0, NoEdges, true, 0xFFFFFF},
      {38, nullptr, {{0, 0xFFFFFF}}, 0xAD0000, Flags, true, 0xAD0000},
      {39, nullptr, {{0, 0xFFF5CC}, {1, 0xFFDA75}}, 0xFFDA75, TopOnly, true, 0x000000},
      {40, nullptr, {{0, 0x177715}, {1, 0x40B13C}}, 0, NoEdges, true, 0xFFFFFF},
      {41, nullptr, {{0, 0xF2B100}, {1, 0xFECD48}}, 0, NoEdges, true, 0x000000},
      {42, nullptr, {{0, 0xAC0000}, {1, 0xDD0000}}, 0, NoEdges, true, 0xFFFFFF},
      {43, nullptr, {{0, 0xA8A8A8}, {1, 0xD1D1D1}}, 0, NoEdges, true, 0x000000},
      {44, nullptr, {{0, 0x084173}, {1, 0x18799C}}, 0, NoEdges, true, 0xFFFFFF},
      {45, nullptr, {{0, 0xF7B200}, {1, 0xFFD34A}}, 0, NoEdges, true, 0x000000},
      {46, nullptr, {{0, 0xAD0000}, {1, 0xEB0200}}, 0, NoEdges, true, 0xFFFFFF},
      {47, nullptr, {{0, 0xE2F6FC}, {1, 0xB8C8D9}}, 0x6593CF, Flags, false, 0},
      {48, nullptr, {{0, 0x5D94D5}, {1, 0x1956AD}}, 0x4580C8, Flags, true, 0xFFFFFF},
      {49, nullptr, {{0, 0xF5F5F5}, {1, 0xD6D6D6}}, 0xBDBDBD, Flags, false, 0},
      {50, nullptr, {{0, 0x8AB0E4}, {0.49f, 0x9CCCEF}, {0.5f, 0x5AAEE6}, {1, 0x82DEF9}}, 0, NoEdges, false, 0},
      {51, nullptr, {{0, 0xF9FCFD}, {1, 0xD3DBE9}}, 0x9EB6CE, Flags, false, 0},
      {52, nullptr, {{0, 0xC5FFC2}, {0.4f, 0x8EDC98}, {0.41f, 0x22CF1D}, {1, 0x28C823}}, 0, NoEdges, true, 0xFFFFFF},
      {53, nullptr, {{0, 0xFFC5C2}, {0.4f, 0xF9A083}, {0.41f, 0xE41707}, {1, 0xF71F0F}}, 0, NoEdges, false, 0},
      {54, nullptr, {{0, 0xCEDDF0}, {0.4f, 0x92BCED}, {0.41f, 0x549CE6}, {1, 0xAEDBFA}}, 0, NoEdges, false, 0},
      {55, nullptr, {{0, 0xF0F0F0}, {0.4f, 0xD1D1D1}, {0.41f, 0xBDB5BD}, {1, 0xE5E5E5}}, 0, NoEdges, false, 0},
      {56, nullptr, {{0, 0xAFFCA5}, {1, 0xAFFCA5}}, 0, NoEdges, true, 0xFFFFFF},
      {57, nullptr, {{0, 0xFFE5E5}, {1, 0xFFE5E5}}, 0, NoEdges, false, 0},
  };
  return table;
}

const FillDef *findFill(int number) {
  for (const FillDef &def : fillTable())
    if (def.number == number)
      return &def;
  return nullptr;
}

int channel(float value, bool clamp) {
  if (!clamp)
    return qBound(0, int(value), 255);  // an interpolation between two stops stays in range
  if (value <= 0.0f)
    return 0;
  if (value >= 255.0f)
    return 255;
  return int(value);
}

}  // namespace

TolmLinearGradient::TolmLinearGradient(int fill) { setFill(fill); }

void TolmLinearGradient::setFill(int fill) {
  fill_ = fill;
  clearStops();
  const FillDef *def = findFill(fill & 0xFF);
  if (!def)
    return;
  for (const StopDef &stop : def->stops)
    addStop(QColor::fromRgb(stop.colour), stop.position);
  switch (def->edges) {
  case Flags: setEdgeColors(fill, QColor::fromRgb(def->edge)); break;
  case AllFour: setEdgeColors(AllEdges, QColor::fromRgb(def->edge)); break;
  case TopOnly: setEdgeColors(TopEdge, QColor::fromRgb(def->edge)); break;
  case NoEdges: break;
  }
  if (def->hasText)
    text_ = QColor::fromRgb(def->text);
}

void TolmLinearGradient::addStop(const QColor &colour, float position) {
  stops_.insert(position, colour);  // QMap detaches a shared map first
}

void TolmLinearGradient::clearStops() { stops_ = QMap<float, QColor>(); }

void TolmLinearGradient::setEdgeColors(int flags, const QColor &colour) {
  if (flags & LeftEdge)
    left_ = colour;
  if (flags & RightEdge)
    right_ = colour;
  if (flags & TopEdge)
    top_ = colour;
  if (flags & BottomEdge)
    bottom_ = colour;
}

QColor TolmLinearGradient::colorAt(float t, bool clamp) const {
  if (stops_.isEmpty())
    return Qt::black;
  if (stops_.size() == 1)
    return stops_.first();
  auto it = stops_.constBegin();
  auto lower = it;
  auto upper = stops_.constEnd();
  for (++it; it != stops_.constEnd(); ++it) {
    if (it.key() < t) {
      lower = it;
    } else {
      upper = it;
      break;
    }
  }
  if (upper == stops_.constEnd())
    return lower.value();
  const float f = (t - lower.key()) / (upper.key() - lower.key());
  const QColor &a = lower.value();
  const QColor &b = upper.value();
  return QColor(channel(a.red() + (b.red() - a.red()) * f, clamp),
                channel(a.green() + (b.green() - a.green()) * f, clamp),
                channel(a.blue() + (b.blue() - a.blue()) * f, clamp));
}

void TolmLinearGradient::draw(QPainter &painter, const QRect &rect) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
  if (y2 >= y1) {
    if (stops_.size() <= 1) {
      painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colorAt(0));
    } else {
      const float height = float(y2 - y1 + 1);
      for (int y = y1; y <= y2; ++y) {
        painter.setPen(colorAt(float(y - y1) / height));
        painter.drawLine(x1, y, x2, y);
      }
    }
  }
  if (left_.isValid()) {
    painter.setPen(left_);
    painter.drawLine(x1, y1, x1, y2);
  }
  if (bottom_.isValid()) {
    painter.setPen(bottom_);
    painter.drawLine(x1, y2, x2, y2);
  }
  if (top_.isValid()) {
    painter.setPen(top_);
    painter.drawLine(x1, y1, x2, y1);
  }
  if (right_.isValid()) {
    painter.setPen(right_);
    painter.drawLine(x2, y1, x2, y2);
  }
  painter.restore();
}

void TolmLinearGradient::drawHorizontal(QPainter &painter, const QRect &rect) const {
  const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
  if (x2 < x1)
    return;
  if (stops_.size() <= 1) {
    painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colorAt(0));
    return;
  }
  const float width = float(x2 - x1 + 1);
  for (int x = x1; x <= x2; ++x) {
    painter.setPen(colorAt(float(x - x1) / width, false));
    painter.drawLine(x, y1, x, y2);
  }
}

bool TolmLinearGradient::operator==(const TolmLinearGradient &other) const {
  if (text_ != other.text_)
    return false;
  if (stops_.size() != other.stops_.size())
    return false;
  for (auto a = stops_.constBegin(), b = other.stops_.constBegin(); a != stops_.constEnd(); ++a, ++b)
    if (a.key() != b.key() || a.value() != b.value())
      return false;
  return true;
}

QString TolmLinearGradient::paletteName(int fill) {
  const FillDef *def = findFill(fill & 0xFF);
  return def && def->name ? QString::fromLatin1(def->name) : QString();
}

int TolmLinearGradient::fillForName(const QString &name) {
  for (const FillDef &def : fillTable())
    if (def.name && name == QLatin1String(def.name))
      return def.number;
  return 0;
}

QImage roundedGradientImage(const TolmLinearGradient &gradient, int width, int height) {
  if (width <= 0 || height <= 0)
    return QImage();
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    gradient.draw(painter, QRect(0, 0, width, height));
  }
  for (int y = 0; y < height; ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < width; ++x)
      line[x] |= 0xFF000000u;
  }
  auto clear = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      image.setPixel(x, y, 0);
  };
  const int w = width, h = height;
  clear(0, 0), clear(0, 1), clear(1, 0);
  clear(0, h - 1), clear(1, h - 1), clear(0, h - 2);
  clear(w - 1, 0), clear(w - 2, 0), clear(w - 1, 1);
  clear(w - 1, h - 1), clear(w - 2, h - 1), clear(w - 1, h - 2);
  if (gradient.leftEdge().isValid()) {
    const QRgb edge = gradient.leftEdge().rgb() | 0xFF000000u;
    for (QPoint p : {QPoint(1, 1), QPoint(1, h - 2), QPoint(w - 2, 1), QPoint(w - 2, h - 2)})
      if (p.x() >= 0 && p.y() >= 0 && p.x() < w && p.y() < h)
        image.setPixel(p, edge);
  }
  return image;
}

QPixmap roundedGradientPixmap(const TolmLinearGradient &gradient, int width, int height) {
  return QPixmap::fromImage(roundedGradientImage(gradient, width, height));
}

QPixmap gradientTextPixmap(const TolmLinearGradient &gradient, const QString &text, const QFont &font,
                           int horizontalMargin, int verticalMargin) {
  const QFontMetrics metrics(font);
  const int width = metrics.boundingRect(text).width() + 2 * horizontalMargin;
  const int height = metrics.height() + 2 * verticalMargin;
  QImage image = roundedGradientImage(gradient, qMax(width, 1), qMax(height, 1));
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(gradient.textColor().isValid() ? gradient.textColor() : QColor(Qt::black));
  painter.drawText(horizontalMargin, verticalMargin + metrics.ascent(), text);
  painter.end();
  return QPixmap::fromImage(image);
}

QPixmap centredTextGradientPixmap(const TolmLinearGradient &gradient, int width, int height,
                                  const QString &text, const QFont &font) {
  QImage image = roundedGradientImage(gradient, width, height);
  if (image.isNull())
    return QPixmap();
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(gradient.textColor().isValid() ? gradient.textColor() : QColor(Qt::black));
  painter.drawText(QRect(1, 1, width - 2, height - 2), Qt::AlignCenter, text);
  painter.end();
  return QPixmap::fromImage(image);
}

namespace {

// The 26 capital letters, six rows each; '#' is ink.
const char *const glyphRows[26][6] = {
    {".#.", "#.#", "#.#", "###", "#.#", "#.#"},            // A
    {"##.", "#.#", "##.", "#.#", "#.#", "##."},            // B
    {".##", "#..", "#..", "#..", "#..", ".##"},            // C
    {"##.", "#.#", "#.#", "#.#", "#.#", "##."},            // D
    {"###", "#..", "##.", "#..", "#..", "###"},            // E
    {"###", "#..", "##.", "#..", "#..", "#.."},            // F
    {".##.", "#...", "#...", "#.##", "#..#", ".##."},      // G
    {"#.#", "#.#", "###", "#.#", "#.#", "#.#"},            // H
    {"###", ".#.", ".#.", ".#.", ".#.", "###"},            // I
    {"..#", "..#", "..#", "..#", "#.#", ".#."},            // J
    {"#..#", "#.#.", "##..", "#.#.", "#..#", "#..#"},      // K
    {"#..", "#..", "#..", "#..", "#..", "###"},            // L
    {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#"}, // M
    {"#..#", "##.#", "#.##", "#..#", "#..#", "#..#"},      // N
    {".##.", "#..#", "#..#", "#..#", "#..#", ".##."},      // O
    {"##.", "#.#", "#.#", "##.", "#..", "#.."},            // P
    {".##.", "#..#", "#..#", "#..#", "#.#.", ".#.#"},      // Q
    {"##.", "#.#", "#.#", "##.", "#.#", "#.#"},            // R
    {".##", "#..", ".#.", "..#", "..#", "##."},            // S
    {"###", ".#.", ".#.", ".#.", ".#.", ".#."},            // T
    {"#.#", "#.#", "#.#", "#.#", "#.#", "###"},            // U
    {"#.#", "#.#", "#.#", "#.#", "#.#", ".#."},            // V
    {"#...#", "#...#", "#...#", "#.#.#", "##.##", "#...#"}, // W
    {"#.#", "#.#", ".#.", ".#.", "#.#", "#.#"},            // X
    {"#.#", "#.#", ".#.", ".#.", ".#.", ".#."},            // Y
    {"###", "..#", ".#.", ".#.", "#..", "###"},            // Z
};

// The glyph strip: 160 x 8, glyph pixels have red 0; row 7 marks each glyph's
// first column in green and its last in red.
QImage buildGlyphStrip() {
  QImage strip(160, 8, QImage::Format_RGB32);
  strip.fill(qRgb(255, 255, 255));
  for (int x = 0; x < 160; ++x)
    strip.setPixel(x, 7, qRgb(0, 0, 0));
  int x = 0;
  for (int g = 0; g < 26; ++g) {
    const int width = int(strlen(glyphRows[g][0]));
    for (int row = 0; row < 6; ++row)
      for (int c = 0; c < width; ++c)
        if (glyphRows[g][row][c] == '#')
          strip.setPixel(x + c, row, qRgb(0, 0, 0));
    if (width == 1) {
      strip.setPixel(x, 7, qRgb(255, 255, 0));
    } else {
      strip.setPixel(x, 7, qRgb(0, 255, 0));
      strip.setPixel(x + width - 1, 7, qRgb(255, 0, 0));
    }
    x += width + 1;
  }
  return strip;
}

struct Glyph {
  int first = 0, last = 0, width = 0;
};

struct GlyphTable {
  QImage strip;
  Glyph glyphs[26];
};

const GlyphTable &glyphTable() {
  static const GlyphTable table = [] {
    GlyphTable t;
    t.strip = buildGlyphStrip();
    int x = 0;
    for (int g = 0; g < 26; ++g) {
      while (x < t.strip.width() && qGreen(t.strip.pixel(x, 7)) == 0)
        ++x;
      const int first = x;
      while (x < t.strip.width() && qRed(t.strip.pixel(x, 7)) == 0)
        ++x;
      t.glyphs[g] = {first, x, x - first + 1};
      ++x;
    }
    return t;
  }();
  return table;
}

}  // namespace

int letterGlyphWidth(QChar letter) {
  const ushort u = letter.unicode();
  if (u < 'A' || u > 'Z')
    return 0;
  return glyphTable().glyphs[u - 'A'].width;
}

int letterBadgeWidth(const QString &text) {
  int width = 8;
  for (QChar c : text) {
    if (c == QLatin1Char(' '))
      width += 4;
    else if (c.unicode() >= 'A' && c.unicode() <= 'Z')
      width += letterGlyphWidth(c) + 2;
  }
  return width;
}

QPixmap letterBadgePixmap(const TolmLinearGradient &gradient, const QString &text) {
  const GlyphTable &table = glyphTable();
  QImage image = roundedGradientImage(gradient, letterBadgeWidth(text), 13);
  const QRgb ink = (gradient.textColor().isValid() ? gradient.textColor() : QColor(Qt::black)).rgb() | 0xFF000000u;
  int x = 5;
  for (QChar c : text) {
    if (c == QLatin1Char(' ')) {
      x += 4;
      continue;
    }
    const ushort u = c.unicode();
    if (u < 'A' || u > 'Z')
      continue;
    const Glyph &glyph = table.glyphs[u - 'A'];
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < glyph.width; ++col)
        if (qRed(table.strip.pixel(glyph.first + col, row)) == 0 && x + col < image.width())
          image.setPixel(x + col, row + 4, ink);
    x += glyph.width + 2;
  }
  return QPixmap::fromImage(image);
}
