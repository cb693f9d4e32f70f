#pragma once
// A linear gradient: colour stops along one axis, up to four one-pixel edge
// lines and a text colour.  Every painted surface of the toolkit is drawn
// with one, most of them made from a numbered fill.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

class TolmLinearGradient {
public:
  // Low byte: the fill number; flag bits choose the edges of fills that
  // take them.
  enum Fill {
    NoFill = 0,
    Red = 1, Orange, Peach, Yellow, Green, Teal, Olive, Blue, Purple, Maroon,
    Steel, DarkSteel, Gray, DarkGray, Charcoal, DarkRed, DarkOrange, DarkPeach,
    DarkYellow, DarkGreen, DarkTeal, DarkOlive, DarkBlue, DarkPurple, DarkMaroon = 25,
    LastPaletteFill = 25,
    ListFace = 27, PaleBlue = 28, WhiteFramed = 29, ComboFace = 30,
    BadgeWhite = 31, BadgeLight = 32, BadgeGray = 33, BadgeDark = 34,
    SolidGreen = 35, SolidYellow = 36, SolidRed = 37, RedFramed = 38,
    FocusedHighlight = 39,
    StatusGreen = 40, StatusYellow = 41, StatusRed = 42, StatusGray = 43,
    DialogHeading = 44, StatusAmber = 45, StatusBrightRed = 46,
    IceBlue = 47, DeepBlue = 48, LightGray = 49, SkyGlass = 50, Frost = 51,
    GlassGreen = 52, GlassRed = 53, GlassBlue = 54, GlassGray = 55,
    PaleGreen = 56, PaleRed = 57,
    LastFill = 57,
    TopEdge = 0x100, BottomEdge = 0x200, LeftEdge = 0x400, RightEdge = 0x800,
    AllEdges = 0xF00
  };

  TolmLinearGradient() = default;
  explicit TolmLinearGradient(int fill);

  void setFill(int fill);
  int fill() const { return fill_; }
  int fillNumber() const { return fill_ & 0xFF; }

  void addStop(const QColor &colour, float position);
  void clearStops();
  const QMap<float, QColor> &stops() const { return stops_; }

  void setEdgeColors(int flags, const QColor &colour);
  QColor leftEdge() const { return left_; }
  QColor rightEdge() const { return right_; }
  QColor topEdge() const { return top_; }
  QColor bottomEdge() const { return bottom_; }

  void setTextColor(const QColor &colour) { text_ = colour; }
  QColor textColor() const { return text_; }

  // Top to bottom over the inclusive rectangle, then the edge lines.
  void draw(QPainter &painter, const QRect &rect) const;
  // Left to right, without edge lines.
  void drawHorizontal(QPainter &painter, const QRect &rect) const;

  // The colour of one row (or column) at t, 0 <= t < 1.
  QColor colorAt(float t, bool clamp = true) const;

  // Texts, then stop positions and colours; edges and fill do not count.
  bool operator==(const TolmLinearGradient &other) const;
  bool operator!=(const TolmLinearGradient &other) const { return !(*this == other); }

  // The palette name of fills 1 to 25 ("Red" .. "Dark Maroon"), empty for others.
  static QString paletteName(int fill);
  // The fill of a palette name, 0 when the name is none of them.
  static int fillForName(const QString &name);

private:
  QMap<float, QColor> stops_;
  QColor left_, right_, top_, bottom_;
  QColor text_;
  int fill_ = 0;
};

// The gradient over the whole image with its corners cut, alpha channel.
QImage roundedGradientImage(const TolmLinearGradient &gradient, int width, int height);
QPixmap roundedGradientPixmap(const TolmLinearGradient &gradient, int width, int height);
// A rounded pixmap just large enough for the text plus the margins.
QPixmap gradientTextPixmap(const TolmLinearGradient &gradient, const QString &text,
                           const QFont &font, int horizontalMargin, int verticalMargin);
// A rounded pixmap of the given size with the text centred.
QPixmap centredTextGradientPixmap(const TolmLinearGradient &gradient, int width, int height,
                                  const QString &text, const QFont &font);
// A rounded pixmap 13 pixels high with the text in the built-in capital glyphs.
QPixmap letterBadgePixmap(const TolmLinearGradient &gradient, const QString &text);
// Width of a letter badge for the text (8 + 4 per space + glyph width + 2 per capital).
int letterBadgeWidth(const QString &text);
// Width in pixels of the built-in glyph of a capital letter, 0 for anything else.
int letterGlyphWidth(QChar letter);
