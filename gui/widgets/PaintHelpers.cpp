#include "PaintHelpers.h"

#include "TolmLinearGradient.h"

#include <QApplication>
#include <QBitmap>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QVariant>
#include <QWidget>

QFont defaultFontFrom(const QStringList &families, int pointSize) {
  struct Choice {
    const char *family;
    int size;  // 0: the requested size
  } const choices[] = {{"Segoe UI", 0}, {"Application", 10}, {"Sans", 9}, {"Sans Serif", 9}};
  for (const Choice &choice : choices)
    if (families.contains(QLatin1String(choice.family)))
      return QFont(QLatin1String(choice.family), choice.size ? choice.size : pointSize);
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

QFont defaultFont(int pointSize) { return defaultFontFrom(QFontDatabase::families(), pointSize); }

namespace {
// Whether text in the font is drawn fixed pitch: the font engine Qt
// resolves it to calls itself so and every printable ASCII character
// advances by the width of a blank.  A family name may be an alias of the
// font configuration for a proportional font, and a "mono" font may be one
// its engine does not call fixed pitch; both are caught here.
bool equalAdvances(const QFont &font) {
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QLatin1Char(' '));
  if (width <= 0)
    return false;
  for (char c = 33; c < 127; ++c)
    if (metrics.horizontalAdvance(QLatin1Char(c)) != width)
      return false;
  return true;
}

bool drawnFixedPitch(const QFont &font) { return QFontInfo(font).fixedPitch() && equalAdvances(font); }
} // namespace

QFont findFixedPitchFont(int pointSize) {
  const int size = pointSize > 0 ? pointSize : QFont().pointSize();
  for (const char *family : {"Consolas", "Monospace", "Courier New", "courier", "Courier"}) {
    QFont font(QLatin1String(family), size);
    if (font.exactMatch() && drawnFixedPitch(font))
      return font;
  }
  // None of the named families is installed as a fixed-pitch font: "Courier"
  // as the font configuration resolves it, the system's fixed font, then the
  // installed families the font database calls fixed pitch, each as drawn.
  QList<QFont> others{QFont(QStringLiteral("Courier"), size)};
  QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  system.setPointSize(size);
  others << system;
  for (const QString &family : QFontDatabase::families())
    if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
      others << QFont(family, size);
  for (const QFont &font : others)
    if (drawnFixedPitch(font))
      return QFont(QFontInfo(font).family(), size);
  // Equal advances alone, for a font whose engine does not say fixed pitch.
  for (const QFont &font : others)
    if (equalAdvances(font))
      return QFont(QFontInfo(font).family(), size);
  return QFont(QStringLiteral("Courier"), size);
}

QFont &fixedPitchFont() {
  static QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return font;
}

namespace {
const char followsFixedPitch[] = "followsFixedPitchFont";
} // namespace

void setFixedPitchFont(const QFont &font) {
  fixedPitchFont() = font;
  for (QWidget *widget : QApplication::allWidgets())
    if (widget->property(followsFixedPitch).toBool())
      widget->setFont(font);
}

void followFixedPitchFont(QWidget *widget) {
  if (!widget)
    return;
  widget->setProperty(followsFixedPitch, true);
  widget->setFont(fixedPitchFont());
}

QPixmap joinPixmaps(const QPixmap &left, const QPixmap &right, int a, int b, int c) {
  if (left.isNull())
    return right;
  const QImage l = left.toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage r = right.toImage().convertToFormat(QImage::Format_ARGB32);
  const int width = l.width() + r.width() + a + b + c;
  QImage joined(width, l.height(), QImage::Format_ARGB32);
  joined.fill(Qt::transparent);
  auto copy = [&](const QImage &from, int dx) {
    for (int y = 0; y < from.height() && y < joined.height(); ++y)
      for (int x = 0; x < from.width(); ++x) {
        const QRgb pixel = from.pixel(x, y);
        const int tx = dx + x;
        if (qAlpha(pixel) == 255 && tx >= 0 && tx < width)
          joined.setPixel(tx, y, pixel);
      }
  };
  copy(l, a);
  if (!r.isNull())
    copy(r, a + l.width() + b);
  return QPixmap::fromImage(joined);
}

void drawGradientBox(QPainter &painter, const QRect &rect, const TolmLinearGradient &gradient,
                     const QColor &frame, const QColor &textColour, const QString &text) {
  gradient.draw(painter, rect);
  if (frame.isValid()) {
    painter.save();
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
  }
  if (textColour.isValid()) {
    painter.save();
    painter.setPen(textColour);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
  }
}

bool isSameOrAncestor(const QObject *object, const QObject *candidate) {
  for (const QObject *o = object; o; o = o->parent())
    if (o == candidate)
      return true;
  return false;
}

QPixmap lightenedPixmap(const QPixmap &pixmap) {
  const QImage source = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  QImage result(source.size(), QImage::Format_ARGB32);
  result.fill(Qt::transparent);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) {
      const QRgb pixel = source.pixel(x, y);
      if (qAlpha(pixel) == 255)
        result.setPixel(x, y, QColor::fromRgb(pixel).lighter(150).rgb() | 0xFF000000u);
    }
  QPixmap lighter = QPixmap::fromImage(result);
  const QBitmap mask = pixmap.mask();
  if (!mask.isNull())
    lighter.setMask(mask);
  return lighter;
}

QString elideText(const QString &text, const QFontMetrics &metrics, int maxWidth) {
  if (maxWidth <= 0)
    return QString();
  if (metrics.horizontalAdvance(text) <= maxWidth)
    return text;
  QString result = text;
  while (result.size() > 1 && metrics.horizontalAdvance(result.left(result.size() / 2)) > maxWidth)
    result.truncate(result.size() / 2);
  const QString dots = QStringLiteral("...");
  while (result.size() > 1 && metrics.horizontalAdvance(result + dots) > maxWidth)
    result.chop(1);
  result += dots;
  while (result.size() > 2 && metrics.horizontalAdvance(result) > maxWidth)
    result.chop(1);
  return result;
}
