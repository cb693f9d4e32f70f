#include "PropertyListViewItem.h"

#include "PaintHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "TextHelpers.h"
#include "TolmListView.h"

#include <QFont>
#include <QPainter>

namespace {
// A read-only value is greyed out, in the palette's mid colour, but never
// lighter than the mid grey that disabled text had, so it stays readable
// on the white rows.
QColor readOnlyColor(const QPalette &pal) {
  const QColor mid = pal.color(QPalette::Mid);
  return qGray(mid.rgb()) > 128 ? QColor(128, 128, 128) : mid;
}

// The default property icon: a small dark dot.
const QPixmap &propertyIcon() {
  static const QPixmap icon = [] {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    p.drawEllipse(QRectF(6, 6, 4, 4));
    p.end();
    return QPixmap::fromImage(image);
  }();
  return icon;
}
}  // namespace

PropertyListViewItem::PropertyListViewItem(QTreeWidget *list, QTreeWidgetItem *after, PropertyValue *value)
    : AdornedListViewItem(list, after), value_(value) {
  init();
}

PropertyListViewItem::PropertyListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, PropertyValue *value)
    : AdornedListViewItem(parent, after), value_(value) {
  init();
}

void PropertyListViewItem::init() {
  if (value_ && value_->propertyClass())
    setText(0, value_->propertyClass()->shortDescription());
  refresh();
}

void PropertyListViewItem::refresh() { setText(1, displayText(value_)); }

QString PropertyListViewItem::displayText(const PropertyValue *value, bool *none) {
  if (none)
    *none = false;
  if (!value)
    return QString();
  const QString text = value->valueText();
  if (text.isEmpty()) {
    if (none)
      *none = true;
    return QStringLiteral("None");
  }
  const PropertyClass *c = value->propertyClass();
  const int type = c ? c->type() : PropertyClass::String;
  if (type == PropertyClass::Font || type == PropertyClass::FixedPitchFont) {
    QFont font;
    font.fromString(text);
    QString shown = QStringLiteral("%1, %2pt").arg(font.family()).arg(font.pointSize());
    const bool bold = font.weight() > QFont::Normal;
    if (bold && font.italic())
      shown += QStringLiteral(", Bold Italic");
    else if (bold)
      shown += QStringLiteral(", Bold");
    else if (font.italic())
      shown += QStringLiteral(", Italic");
    return shown;
  }
  const bool integer = type == PropertyClass::Integer || type == PropertyClass::IntegerRange;
  if ((integer || type == PropertyClass::IntegerHex) && c && !c->specialValue().isEmpty() && value->intValue() == 0)
    return c->specialValue();
  QString shown = text;
  if (type == PropertyClass::String)
    shown.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  else if (integer)
    shown = formatSignedThousands(value->intValue(), false);
  if (c && !c->suffix().isEmpty())
    shown += QLatin1Char(' ') + c->suffix();
  return shown;
}

void PropertyListViewItem::updateHeight() {
  AdornedListViewItem::updateHeight();
  // The grid's line is drawn across a row's last pixel row (see paintCell):
  // the row has that row under the text of either column's font.
  const int text = qMax(QFontMetrics(cellFont(0)).height(), QFontMetrics(cellFont(1)).height());
  if (rowHeight() < text + 1)
    setRowHeight(text + 1);
}

void PropertyListViewItem::paintCell(QPainter *p, const QPalette &pal, int column, int w, int) {
  placeAdornments();
  const int h = height();
  if (isCurrent())
    paintItemSelection(this, p, pal, QRect(0, 0, w, h));
  else
    p->fillRect(0, 0, w, h, pal.color(QPalette::Base));
  QFont font = listView() ? cellFont(column) : p->font();
  p->setFont(font);
  int x = column == 0 && QTreeWidgetItem::parent() ? 15 : 4;
  QPixmap pm = pixmap(column);
  if (column == 0 && pm.isNull())
    pm = propertyIcon();
  if (!pm.isNull()) {
    const QSize ps = pm.deviceIndependentSize().toSize();
    p->drawPixmap(x, (h - ps.height()) / 2, pm);
    x += ps.width() + 4;
  }
  // Above the grid's line, where descenders and underscores stay in sight.
  const QRect textRect(x, 0, qMax(0, w - x), h - 1);
  if (column == 1) {
    bool none = false;
    const QString shown = displayText(value_, &none);
    const bool readOnly = value_ && value_->isReadOnly();
    if (none) {
      font.setItalic(true);
      p->setFont(font);
      if (readOnly)
        p->setPen(readOnlyColor(pal));
    } else {
      p->setPen(readOnly ? readOnlyColor(pal) : QColor(Qt::black));
    }
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    int bx = shown.isEmpty() ? x : x + QFontMetrics(font).horizontalAdvance(shown) + 8;
    for (int i = 0; i < 3; ++i) {
      const QPixmap badge = badgePixmap(1, i);
      if (badge.isNull())
        continue;
      const QSize bs = badge.deviceIndependentSize().toSize();
      p->drawPixmap(bx, (h - bs.height()) / 2, badge);
      bx += bs.width() + 8;
    }
  } else {
    // A name wider than its column is cut short with "...".
    p->setPen(pal.color(QPalette::Text));
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                elideText(text(column), QFontMetrics(font), textRect.width()));
  }
  p->setPen(QColor(240, 240, 240));
  p->drawLine(-99, h - 1, w - 1, h - 1);
  if (column > 0)
    p->drawLine(0, 0, 0, h - 1);
}
