/*
 * Paints the star pictures of the rating scale and builds the two scales offered in combo boxes.
 * ratingIcon draws through drawStar and keeps each picture in a static cache; ratingScale joins
 * those pictures to the texts of BookmarkAttributes, and importanceScale joins its texts to null
 * pixmaps. Both scales are built on first use and stay for the life of the process, and
 * fillComboBox turns either one into rows.
 */
#include "RatingIcons.h"

#include "BookmarkRecord.h"

#include <QComboBox>
#include <QIcon>

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

void drawStar(QPainter &p, const QPointF &centre, qreal radius, bool filled)
{
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    // Even steps are the tips and odd steps the inner corners. Starting at -90 degrees and turning
    // 36 degrees a step puts the first tip straight up.
    const qreal r = i % 2 ? radius * 0.45 : radius;
    const qreal a = -M_PI / 2 + i * M_PI / 5;
    const QPointF pt(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  p.setPen(QPen(filled ? QColor(0xb0, 0x7a, 0x00) : QColor(0xa0, 0xa0, 0xa0), 0.8));
  p.setBrush(filled ? QColor(0xf5, 0xb8, 0x00) : QColor(0xf0, 0xf0, 0xf0));
  p.drawPath(path);
}

} // namespace

QPixmap ratingIcon(int rating)
{
  static QPixmap cache[6];
  // A rating outside 1 to 5 falls to slot 0, so -1 and 7 both give five unfilled stars and the
  // cache index stays in range.
  const int r = rating >= 1 && rating <= 5 ? rating : 0;
  if (!cache[r].isNull())
    return cache[r];
  // Five star places, filled up to the rating, 16 pixels apart: a press
  // in the cell rates by its distance from the left edge.
  QPixmap pixmap(80, 13);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Rating 3 fills the stars centred at x 8, 24 and 40 and leaves those at 56 and 72 grey.
  for (int i = 0; i < 5; ++i)
    drawStar(p, QPointF(8 + i * 16, 6.8), 5.8, i < r);
  p.end();
  cache[r] = pixmap;
  return pixmap;
}

const QList<BookmarkScaleEntry> &importanceScale()
{
  static const QList<BookmarkScaleEntry> scale = [] {
    QList<BookmarkScaleEntry> steps;
    for (const QString &text : BookmarkAttributes::importanceTexts())
      steps.append({QPixmap(), text});
    return steps;
  }();
  return scale;
}

const QList<BookmarkScaleEntry> &ratingScale()
{
  static const QList<BookmarkScaleEntry> scale = [] {
    QList<BookmarkScaleEntry> steps;
    const QStringList texts = BookmarkAttributes::ratingTexts();
    // The index doubles as the rating, so the texts must start with the unrated one.
    for (int i = 0; i < texts.size(); ++i)
      steps.append({ratingIcon(i), texts[i]});
    return steps;
  }();
  return scale;
}

void fillComboBox(QComboBox *combo, const QList<BookmarkScaleEntry> &scale, int mode)
{
  if (!combo)
    return;
  for (const BookmarkScaleEntry &step : scale) {
    const QIcon icon = mode == 1 || step.icon.isNull() ? QIcon() : QIcon(step.icon);
    combo->addItem(icon, mode == 0 ? QString() : step.text);
  }
}
