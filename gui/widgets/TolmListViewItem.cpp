/*
 * Paints, measures and orders the rows of a tree list. paintCell gets the row height from
 * height(), which recomputes a cached value only after a change has marked it stale, and then
 * picks a painter by item style. Plain kinds of row go to paintRow when the list shows focus
 * across all columns, and to paintCellMethod otherwise. Setters store the new state, mark the
 * height stale where it can change, and let the view redraw through the item's data-changed
 * signal. Palette, fonts, display flags and the hovered row are read from the list at paint time,
 * so a row also has to work outside a list.
 */
#include "TolmListViewItem.h"

#include "PaintHelpers.h"
#include "TolmLinearGradient.h"
#include "TolmListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>

namespace {
// Shared by the rule under a title and by the row and column lines, so that they match where they
// meet.
const QColor gridColour(204, 204, 204);

// Open gives a filled triangle with its right angle at the lower right, closed an outlined one
// pointing right. Coordinates ending in .5 lie on pixel centres, which keeps the straight edges of
// the one-pixel outline sharp under antialiasing.
QPixmap disclosureIcon(bool open) {
  QImage image(6, 9, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF triangle;
  if (open)
    triangle << QPointF(5.5, 1.5) << QPointF(5.5, 7.5) << QPointF(0.5, 7.5);
  else
    triangle << QPointF(0.5, 0.5) << QPointF(5, 4.5) << QPointF(0.5, 8.5);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(open ? QColor(60, 60, 60) : QColor(Qt::transparent));
  p.drawPolygon(triangle);
  // Painting has to be finished before the image is converted; without this the painter would
  // still be active on it during the return expression.
  p.end();
  return QPixmap::fromImage(image);
}

// The single-line flag turns line breaks in the text into spaces, so a text holding them still
// stays on its row's one line.
void drawAligned(QPainter *p, const QRect &r, int alignment, const QString &text) {
  p->drawText(r, alignment | Qt::TextSingleLine, text);
}
}  // namespace

// The focus of the whole list decides between the gradient and the flat pale blue. A null item, or
// a row outside any list, gets the flat colour.
void paintItemSelection(const QTreeWidgetItem *item, QPainter *painter, const QPalette &, const QRect &rect) {
  const QTreeWidget *list = item ? item->treeWidget() : nullptr;
  if (list && list->hasFocus()) {
    TolmLinearGradient(39).draw(*painter, rect);
  } else {
    painter->fillRect(rect, QColor(227, 237, 255));
  }
}

// Both edge lines lie inside the rectangle, since bottom() is the last pixel row: a 20 pixel high
// band at y 0 has them at y 0 and y 19. The painter is left with a white pen, so callers set their
// own pen or restore the painter afterwards.
void paintCurrentGroupBackground(QPainter *painter, const QRect &rect) {
  QLinearGradient g(rect.topLeft(), rect.bottomLeft());
  g.setColorAt(0, QColor(249, 247, 159));
  g.setColorAt(1, QColor(241, 193, 95));
  painter->fillRect(rect, g);
  painter->setPen(QColor(242, 149, 54));
  painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  painter->setPen(Qt::white);
  painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
}

// The three gradients are built on the first call and handed out as copies. A selected row in a
// list without focus gets the same gradient as a hovered one, and only the plain gradient is given
// a text colour here.
TolmLinearGradient badgeGradient(bool listHasFocus, bool selected, bool hovered) {
  static const TolmLinearGradient focused(0xF02);
  static const TolmLinearGradient other(0xF1C);
  static const TolmLinearGradient plain = [] {
    TolmLinearGradient g(0xF21);
    g.setTextColor(QColor(48, 48, 48));
    return g;
  }();
  if (selected && listHasFocus)
    return focused;
  if (selected || hovered)
    return other;
  return plain;
}

TolmListViewItem::TolmListViewItem(QTreeWidget *parent, const QStringList &texts, int type)
    : QTreeWidgetItem(parent, texts, type) {
  init();
}
TolmListViewItem::TolmListViewItem(QTreeWidgetItem *parent, const QStringList &texts, int type)
    : QTreeWidgetItem(parent, texts, type) {
  init();
}
TolmListViewItem::TolmListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const QStringList &texts, int type)
    : QTreeWidgetItem(parent, after, type) {
  // The base constructor that places a row after another one takes no texts, so they are set one
  // by one.
  for (int i = 0; i < texts.size(); ++i)
    setText(i, texts[i]);
  init();
}
TolmListViewItem::TolmListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts,
                                   int type)
    : QTreeWidgetItem(parent, after, type) {
  for (int i = 0; i < texts.size(); ++i)
    setText(i, texts[i]);
  init();
}

void TolmListViewItem::init() { list_ = qobject_cast<TolmListView *>(treeWidget()); }

// The list has to be told here, because the base destructor, which runs after this one, takes the
// row out of the list, and treeWidget() would then find nothing. The decoration and the two fill
// maps belong to the row.
TolmListViewItem::~TolmListViewItem() {
  // A row out of any list can be hovered in none (the list keeps the
  // hovered row by model index, which a removal invalidates).
  if (TolmListView *list = qobject_cast<TolmListView *>(treeWidget()))
    list->forgetItem(this);
  delete decoration_;
  delete cellFills_;
  delete textFills_;
}

// Looked up on each call, so the answer follows a row that is moved to another list. It is null
// for a row in a plain QTreeWidget or in none.
TolmListView *TolmListViewItem::listView() const { return qobject_cast<TolmListView *>(treeWidget()); }

void TolmListViewItem::setItemStyle(int style) {
  if (style == style_)
    return;
  // Depth is turned into a real style once, at this call: a top-level row becomes Title, its child
  // Group, anything deeper Plain. style_ therefore never holds ByDepth, and moving the row later
  // does not change its style.
  if (style == ByDepth)
    style = !parent() ? Title : !parent()->parent() ? Group : Plain;
  style_ = style;
  // paintTitle and paintGroup accordingly highlight the current row instead of a selected one.
  if (style != Plain && style != FirstColumnSelect)
    setFlags(flags() & ~Qt::ItemIsSelectable);
  heightDirty_ = true;
  repaint();
}

// Bold leaves the cached height alone, as updateHeight measures a bold plain row with the list's
// own font, like any other plain row.
void TolmListViewItem::setBold(bool on) {
  if (on == bold_)
    return;
  bold_ = on;
  repaint();
}

void TolmListViewItem::setItalic(bool on) {
  if (on == italic_)
    return;
  italic_ = on;
  heightDirty_ = true;
  repaint();
}

void TolmListViewItem::setMonospace(bool on) {
  if (on == fixedPitch_)
    return;
  fixedPitch_ = on;
  heightDirty_ = true;
  repaint();
}

void TolmListViewItem::setWordWrap(bool on) {
  if (on == wordWrap_)
    return;
  wordWrap_ = on;
  heightDirty_ = true;
  repaint();
}

void TolmListViewItem::setCheckable(bool on) {
  if (on == checkable_)
    return;
  checkable_ = on;
  repaint();
}

void TolmListViewItem::setChecked(bool on) {
  if (on == checked_)
    return;
  checked_ = on;
  repaint();
}

void TolmListViewItem::setSortGroup(int group) {
  if (group == sortGroup_)
    return;
  // Each change sorts the whole list again while sorting is on, so giving groups to many rows
  // costs less with sorting switched off.
  sortGroup_ = group;
  QTreeWidget *list = treeWidget();
  if (list && list->isSortingEnabled())
    list->sortItems(list->header()->sortIndicatorSection(), list->header()->sortIndicatorOrder());
}

// The group decides before any text is looked at: a row of group 1 comes before one of group 2
// whatever the column holds. The other row must not be null, since the final text comparison reads
// it.
int TolmListViewItem::compare(const QTreeWidgetItem *other, int column) const {
  if (const auto *o = dynamic_cast<const TolmListViewItem *>(other); o && o->sortGroup_ != sortGroup_)
    return sortGroup_ < o->sortGroup_ ? -1 : 1;
  if (other && !dynamic_cast<const TolmListViewItem *>(other) && other->data(0, SortGroupRole).isValid()) {
    const int theirs = other->data(0, SortGroupRole).toInt();
    if (theirs != sortGroup_)
      return sortGroup_ < theirs ? -1 : 1;
  }
  return QString::localeAwareCompare(text(column), other->text(column));
}

// A null row counts as group 0, and so does a foreign row without a value in the role, because an
// invalid variant converts to 0.
int TolmListViewItem::sortGroupOf(const QTreeWidgetItem *row) {
  if (const auto *item = dynamic_cast<const TolmListViewItem *>(row))
    return item->sortGroup_;
  return row ? row->data(0, SortGroupRole).toInt() : 0;
}

// Goes through the virtual compare, so a subclass that overrides compare also changes how the list
// sorts. Outside a list, column 0 is compared.
bool TolmListViewItem::operator<(const QTreeWidgetItem &other) const {
  const QTreeWidget *list = treeWidget();
  const int column = list ? list->sortColumn() : 0;
  return compare(&other, column) < 0;
}

void TolmListViewItem::setMatch(int start, int length, const QColor &colour) {
  // Two invalid colours count as equal. rgb() leaves out the alpha, so a new colour that differs
  // only in alpha is not taken over while the range stays the same.
  const bool sameColour = (!colour.isValid() && !matchColour_.isValid()) ||
                          (colour.isValid() && matchColour_.isValid() && colour.rgb() == matchColour_.rgb());
  if (start == matchStart_ && length == matchLength_ && sameColour)
    return;
  matchStart_ = start;
  matchLength_ = length;
  matchColour_ = colour;
  repaint();
}

// A start below 0 makes paintRow draw the text in one piece, and the colour passed here is then
// not used for drawing.
void TolmListViewItem::clearMatch() { setMatch(-1, 0, Qt::red); }

void TolmListViewItem::setColumnFill(int column, int fill) {
  // Only -1 stands for all columns here, while setColumnStyle accepts any negative number. In a
  // list of three columns it sets 0, 1 and 2; outside a list the row's own column count is used.
  if (column == -1) {
    const int count = treeWidget() ? treeWidget()->columnCount() : columnCount();
    for (int c = 0; c < count; ++c)
      setColumnFill(c, fill);
    return;
  }
  if (!cellFills_)
    cellFills_ = new QMap<int, int>;
  // value() also gives 0 for a missing column, so contains() is needed to tell a stored 0 from no
  // entry.
  if (cellFills_->contains(column) && cellFills_->value(column) == fill)
    return;
  cellFills_->insert(column, fill);
  repaint();
}

int TolmListViewItem::columnFill(int column) const { return cellFills_ ? cellFills_->value(column, 0) : 0; }

void TolmListViewItem::setTextFill(int column, int fill) {
  if (column == -1) {
    const int count = treeWidget() ? treeWidget()->columnCount() : columnCount();
    for (int c = 0; c < count; ++c)
      setTextFill(c, fill);
    return;
  }
  if (!textFills_)
    textFills_ = new QMap<int, int>;
  if (textFills_->contains(column) && textFills_->value(column) == fill)
    return;
  textFills_->insert(column, fill);
  repaint();
}

int TolmListViewItem::textFill(int column) const { return textFills_ ? textFills_->value(column, 0) : 0; }

void TolmListViewItem::setColumnStyle(int column, int fill) {
  if (column < 0) {
    const int count = treeWidget() ? treeWidget()->columnCount() : columnCount();
    for (int c = 0; c < count; ++c)
      setColumnStyle(c, fill);
    return;
  }
  // A column without an entry reads as 0, so clearing a highlight that was never set neither
  // creates the map nor repaints.
  if (textFill(column) != fill)
    setTextFill(column, fill);
}

// No repaint() is needed, as setData reports the change to the model itself. The height is marked
// stale because a taller pixmap can make the row taller.
void TolmListViewItem::setPixmap(int column, const QPixmap &pixmap) {
  setData(column, Qt::DecorationRole, pixmap);
  heightDirty_ = true;
}

QPixmap TolmListViewItem::pixmap(int column) const { return data(column, Qt::DecorationRole).value<QPixmap>(); }

void TolmListViewItem::setDecorationPixmap(const QPixmap &pixmap) {
  // The row keeps its own copy, and a null pixmap removes the decoration. A pointer obtained
  // earlier from decorationPixmap() is invalid after this call. Row heights do not count the
  // decoration, so the cached height stays.
  delete decoration_;
  decoration_ = pixmap.isNull() ? nullptr : new QPixmap(pixmap);
  repaint();
}

QPixmap TolmListViewItem::badgePixmap(int, int) const { return QPixmap(); }

QColor TolmListViewItem::textColor(int column) const {
  const QTreeWidget *list = treeWidget();
  const QPalette pal = list ? list->palette() : QApplication::palette();
  if (column == 0 || isSelected())
    return pal.color(QPalette::Text);
  // The other columns in the Shadow colour a colour scheme gives; without
  // one, the shadow of the default palette, black (Qt's own styles make it
  // a mid grey that reads as a disabled row).
  if (!pal.isBrushSet(QPalette::Active, QPalette::Shadow))
    return QColor(Qt::black);
  return pal.color(QPalette::Shadow);
}

QFont TolmListViewItem::cellFont(int column) const {
  const QTreeWidget *list = treeWidget();
  QFont f = list ? list->font() : QApplication::font();
  if (column > 0 && !fixedPitch_)
    return f;
  if (fixedPitch_) {
    // pointSize() is -1 for a font whose size was set in pixels; 9 points are used then. The size
    // is set again on the result, so it holds whatever size the font that was found carries.
    QFont fixed = findFixedPitchFont(f.pointSize() > 0 ? f.pointSize() : 9);
    fixed.setPointSize(f.pointSize() > 0 ? f.pointSize() : 9);
    f = fixed;
  }
  f.setWeight(bold_ ? QFont::Bold : QFont::Normal);
  f.setItalic(italic_);
  return f;
}

bool TolmListViewItem::isHovered() const {
  const TolmListView *list = listView();
  return list && list->hoveredItem() == this;
}

bool TolmListViewItem::isCurrent() const {
  const QTreeWidget *list = treeWidget();
  return list && list->currentItem() == this;
}

// Not const, because with alternating rows the colour is worked out and stored at each call, for
// the row below to read.
QColor TolmListViewItem::rowColor() {
  TolmListView *list = listView();
  if (list && (list->displayFlags() & TolmListView::AlternateRows)) {
    updateRowColor();
    return rowColour_;
  }
  return (list ? list->palette() : QApplication::palette()).color(QPalette::Base);
}

void TolmListViewItem::updateRowColor() {
  TolmListView *list = listView();
  if (!list || !(list->displayFlags() & TolmListView::AlternateRows))
    return;
  // Painting runs from top to bottom, so each row follows the one above.
  const QTreeWidgetItem *above = list->itemAbove(this);
  const auto *t = dynamic_cast<const TolmListViewItem *>(above);
  // The first row is white, the second grey because the one above is white, the third white again.
  // A row below one of another class, or below one that has no colour yet, starts over with white.
  const bool grey = above && this != list->topLevelItem(0) && t && t->rowColour_ == QColor(Qt::white);
  rowColour_ = grey ? QColor(240, 240, 240) : QColor(Qt::white);
}

bool TolmListViewItem::hasRowLine() const {
  const TolmListView *list = listView();
  return list && (list->displayFlags() & TolmListView::RowLines);
}

int TolmListViewItem::baseHeight() const {
  const QTreeWidget *list = treeWidget();
  const QFontMetrics fm(list ? list->font() : QApplication::font());
  int ph = 0;
  // Sizes are taken in device-independent pixels, so a pixmap made for a high-density screen does
  // not double the row height.
  for (int c = 0; c < columnCount(); ++c)
    ph = qMax(ph, pixmap(c).deviceIndependentSize().toSize().height());
  // The list's item margin is 0: rows are as tall as the font or the
  // tallest pixmap, made even; a list with row lines has the line's pixel
  // row under the font's (see paintRow).
  int h = qMax(fm.height() + (hasRowLine() ? 1 : 0), ph);
  // An odd height gains one pixel: a 16 pixel font with a row line needs 17 and gets 18, while a
  // 20 pixel pixmap stays at 20.
  return h + (h % 2);
}

int TolmListViewItem::height() {
  // The work is put off until someone asks, so several setters in a row cost one computation.
  // updateHeight is virtual; an override stores its result with setRowHeight.
  if (heightDirty_) {
    updateHeight();
    heightDirty_ = false;
  }
  // A list of uniform row heights gives every row the first row's height:
  // a row paints (and places its text) in the height it is given, or what
  // it draws past that is covered by the row below.
  const QTreeWidget *list = treeWidget();
  // The call goes one level deep at most, since the first row does not pass the question on. If
  // the first top-level row is of another class, the row keeps its own height.
  if (list && list->uniformRowHeights())
    if (auto *first = dynamic_cast<TolmListViewItem *>(list->topLevelItem(0)); first && first != this)
      return first->height();
  return height_;
}

void TolmListViewItem::updateHeight() {
  const QTreeWidget *list = treeWidget();
  const QFontMetrics fm(list ? list->font() : QApplication::font());
  if (style_ == Title) {
    // A 16 pixel font gives a title of 40 pixels; paintTitle puts the text near the bottom of that
    // space.
    height_ = int(fm.height() * 2.5);
    return;
  }
  // The two extra pixel rows are where paintHeading draws its double line, with the text kept
  // above it.
  if (style_ == Heading || style_ == Group || style_ == Subgroup) {
    height_ = fm.height() + 2;
    return;
  }
  if (style_ == Plain && !italic_ && !fixedPitch_ && !wordWrap_) {
    height_ = baseHeight();
    return;
  }
  // Measured in the row's own font, because an italic or fixed-pitch font can be taller than the
  // list's.
  const QFontMetrics cell(cellFont(0));
  const QPixmap pm = pixmap(0);
  const QSize ps = pm.deviceIndependentSize().toSize();
  int h = qMax(ps.height(), cell.height());
  if (wordWrap_ && list) {
    // This is the left edge at which paintRow starts the text: 4 without a pixmap, otherwise 2
    // plus the pixmap's advance, which is 21 for one narrower than 16 pixels and its width plus 5
    // for others. Keep the two in step.
    const int indent = pm.isNull() ? 4 : (ps.width() < 16 ? 23 : ps.width() + 7);
    const int columnWidth = list->columnWidth(0);
    int x = 0;
    for (const QString &word : text(0).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const int w = cell.horizontalAdvance(word + QLatin1Char(' '));
      // paintRow breaks lines with the same test, using its text position as the indent, so change
      // both together. With a 200 pixel column and indent 4 the limit is 186: at x 100 a word of
      // 80 stays (184), one of 90 starts a new line (194). The first word is taken however wide it
      // is.
      if (x == 0 || x + w + indent < columnWidth - indent - 10) {
        x += w;
      } else {
        h += cell.height();
        x = w;
      }
    }
  }
  // Makes room under the text, where paintCellMethod keeps the last 10 pixel rows free for its
  // coloured band.
  if (style_ == Described)
    h += 30;
  // The row line under the text (see paintRow).
  if (hasRowLine())
    h = qMax(h, cell.height() + 1);
  height_ = h;
}

// Adds up what the cell shows plus fixed margins. A plain text 80 pixels wide without a pixmap
// needs 95. If the row is bold and the text takes 92 in bold, the difference of 12 and a further
// 10 are added, which makes 117.
int TolmListViewItem::width(const QFontMetrics &metrics, int column) const {
  int w = metrics.horizontalAdvance(text(column));
  const QPixmap pm = pixmap(column);
  if (!pm.isNull())
    w += pm.deviceIndependentSize().toSize().width();
  w += pm.isNull() ? 15 : 18;
  if (column == 0 && decoration_)
    w += decoration_->deviceIndependentSize().toSize().width() + 3;
  const QTreeWidget *list = treeWidget();
  if (checkable_)
    w += (list ? list->style() : QApplication::style())->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) + 3;
  // A bold, italic or fixed-pitch row paints in its own font (column 0 of a
  // bold row is the active project's name): measure the text in that font.
  if (listView() && (bold_ || italic_ || fixedPitch_))
    w += QFontMetrics(cellFont(column)).horizontalAdvance(text(column)) - metrics.horizontalAdvance(text(column)) + 10;
  return w;
}

// Walks the subtree depth first, two more spaces per level: 0 for this row, 2 for a child, 4 for
// its child. A child of another class adds its own line, but its children are not visited.
void TolmListViewItem::appendTextLines(int indent, QStringList &lines) const {
  lines << QString(indent, QLatin1Char(' ')) + text(0);
  for (int i = 0; i < childCount(); ++i)
    if (auto *child = dynamic_cast<const TolmListViewItem *>(this->child(i)))
      child->appendTextLines(indent + 2, lines);
    else
      lines << QString(indent + 2, QLatin1Char(' ')) + this->child(i)->text(0);
}

// The style painters for titles, headings and groups change font and pen, so they run between save
// and restore. The other two painters do not, and return with the painter's pen, and possibly its
// font or clipping, changed.
void TolmListViewItem::paintCell(QPainter *p, const QPalette &pal, int column, int w, int alignment) {
  const int h = height();
  switch (style_) {
  case Title:
    p->save();
    paintTitle(p, pal, column, w, h);
    p->restore();
    return;
  case Heading:
    p->save();
    paintHeading(p, pal, column, w, h);
    p->restore();
    return;
  case Group:
  case Subgroup:
    p->save();
    paintGroup(p, pal, column, w, h);
    p->restore();
    return;
  default:
    break;
  }
  const QTreeWidget *list = treeWidget();
  if (list && list->allColumnsShowFocus())
    paintRow(p, pal, column, w, h, alignment);
  else
    paintCellMethod(p, pal, column, w, h, alignment);
}

// Repeats the backgrounds of paintHeading and paintGroup with the same colours and line positions,
// so that branch area and cell look like one band. A change to one side has to be made on the
// other too.
bool TolmListViewItem::paintBranchBackground(QPainter *p, const QPalette &pal, const QRect &rect) {
  const int h = rect.height();
  p->save();
  // With the origin at the area's corner, the coordinates below are the same as in the cell
  // painters.
  p->translate(rect.topLeft());
  const int w = rect.width();
  switch (style_) {
  case Title:
    p->fillRect(0, 0, w, h, pal.color(QPalette::Base));
    p->setPen(gridColour);
    p->drawLine(0, h - 1, w, h - 1);
    break;
  case Heading:
    p->fillRect(0, 0, w, h, pal.color(QPalette::Midlight));
    p->setPen(pal.color(QPalette::Dark));
    p->drawLine(0, h - 1, w - 1, h - 1);
    p->drawLine(0, h - 2, w - 1, h - 2);
    break;
  case Group:
  case Subgroup:
    if (isCurrent()) {
      paintCurrentGroupBackground(p, QRect(0, 0, w, h));
    } else if (style_ == Group) {
      QLinearGradient g(0, 0, 0, h);
      g.setColorAt(0, QColor(249, 252, 253));
      g.setColorAt(1, QColor(211, 219, 233));
      p->fillRect(0, 0, w, h, g);
      p->setPen(QColor(158, 182, 206));
      p->drawLine(0, h - 1, w - 1, h - 1);
      p->setPen(Qt::white);
      p->drawLine(0, 0, w - 1, 0);
    } else {
      p->fillRect(0, 0, w, h, QColor(235, 242, 247));
      p->setPen(QColor(207, 216, 235));
      p->drawLine(0, h - 1, w - 1, h - 1);
      p->setPen(pal.color(QPalette::Base));
      p->drawLine(0, 1, w - 1, 1);
    }
    break;
  default:
    // The painter goes back to the caller unchanged, so that the style can draw the branches as
    // usual.
    p->restore();
    return false;
  }
  p->restore();
  return true;
}

void TolmListViewItem::paintTitle(QPainter *p, const QPalette &pal, int column, int w, int h) {
  QFont bold = p->font();
  bold.setWeight(QFont::Bold);
  p->setFont(bold);
  const QTreeWidget *list = treeWidget();
  if (isCurrent() && list && list->hasFocus())
    paintItemSelection(this, p, pal, QRect(0, 0, w, h));
  else
    p->fillRect(0, 0, w, h, pal.color(QPalette::Base));
  int x = 13;
  // Each column draws the whole title, moved left by its own start, so the pieces join into one
  // text across the columns. A column starting at 120 draws from 13 - 120 = -107.
  if (column > 0 && list)
    x = 13 - list->header()->sectionPosition(column);
  const int fontHeight = QFontMetrics(list ? list->font() : p->font()).height();
  // The mark is lined up with the text, which ends 4 pixels above the row's foot. In a 40 pixel
  // row with a 16 pixel font it starts at y 23 and is 9 high, level with text that spans 20 to 36.
  if (childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
    p->drawPixmap(x - 3, h - (fontHeight + 14) / 2 - 2, disclosureIcon(isExpanded()));
    x += 11;
  }
  const QPixmap pm = pixmap(0);
  if (!pm.isNull()) {
    const int P = QFontMetrics(p->font()).height();
    // Centres the pixmap on the text line: with a row of 40, a font of 16 and a pixmap of 24
    // pixels, y is 36 - 20 = 16, and both centre on 28.
    p->drawPixmap(x, h - 4 - (P + pm.deviceIndependentSize().toSize().height()) / 2, pm);
    x += pm.deviceIndependentSize().toSize().width() + 9;
  }
  p->setPen(pal.color(QPalette::Text));
  // The viewport's width, not the column's, lets the text and the rule below it run on over the
  // following columns.
  const int listWidth = list ? list->viewport()->width() : w;
  p->drawText(QRect(x, 0, listWidth, h - 4), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text(0));
  if (column == 0) {
    const QPixmap badge = badgePixmap(0, 0);
    const QSize bs = badge.deviceIndependentSize().toSize();
    // The badge gives way to the title. With x 13, a text of 100, a cell of 200 and a badge of 16,
    // 118 is below 184 and the badge goes to 179; a text reaching under it leaves it out.
    if (!badge.isNull() && QFontMetrics(p->font()).horizontalAdvance(text(0)) + x + 5 < w - bs.width())
      p->drawPixmap(w - bs.width() - 5, h - bs.height() - 5, badge);
  }
  p->setPen(gridColour);
  p->drawLine(0, h - 1, listWidth, h - 1);
}

// Unlike a title, a heading shows each column's own text, always from 13 pixels into the cell.
void TolmListViewItem::paintHeading(QPainter *p, const QPalette &pal, int column, int w, int h) {
  QFont bold = p->font();
  bold.setWeight(QFont::Bold);
  p->setFont(bold);
  p->fillRect(0, 0, w, h, pal.color(QPalette::Midlight));
  p->setPen(pal.color(QPalette::Shadow));
  drawAligned(p, QRect(13, 0, w - 13, h - 2), Qt::AlignLeft | Qt::AlignVCenter, text(column));
  p->setPen(pal.color(QPalette::Dark));
  p->drawLine(0, h - 1, w - 1, h - 1);
  p->drawLine(0, h - 2, w - 1, h - 2);
}

void TolmListViewItem::paintGroup(QPainter *p, const QPalette &pal, int column, int w, int h) {
  QFont bold = p->font();
  bold.setWeight(QFont::Bold);
  p->setFont(bold);
  const bool current = isCurrent();
  if (current) {
    paintCurrentGroupBackground(p, QRect(0, 0, w, h));
  } else if (style_ == Group) {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(249, 252, 253));
    g.setColorAt(1, QColor(211, 219, 233));
    p->fillRect(0, 0, w, h, g);
    p->setPen(QColor(158, 182, 206));
    p->drawLine(0, h - 1, w - 1, h - 1);
    p->setPen(Qt::white);
    p->drawLine(0, 0, w - 1, 0);
  } else {
    p->fillRect(0, 0, w, h, QColor(235, 242, 247));
    p->setPen(QColor(207, 216, 235));
    p->drawLine(0, h - 1, w - 1, h - 1);
    p->setPen(pal.color(QPalette::Base));
    p->drawLine(0, 1, w - 1, 1);
  }
  int x = 13;
  const QColor ink = current ? QColor(30, 30, 30) : QColor(39, 65, 62);
  if (column == 0 && (childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)) {
    QStyleOption option;
    option.rect = QRect(4, h / 2 - 4, 9, 9);
    option.state = QStyle::State_Enabled;
    option.palette = pal;
    // Qt's common style draws arrows in the ButtonText colour, so this gives the arrow the colour
    // of the text beside it.
    option.palette.setColor(QPalette::ButtonText, ink);
    const QTreeWidget *list = treeWidget();
    (list ? list->style() : QApplication::style())
        ->drawPrimitive(isExpanded() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &option, p, list);
    x = 18;
  }
  // The pale copy one pixel lower has to be drawn first, so that the real text covers it and only
  // a light lower edge remains.
  p->setPen(QColor(229, 229, 229));
  drawAligned(p, QRect(x, 1, w - x, h), Qt::AlignLeft | Qt::AlignVCenter, text(column));
  p->setPen(ink);
  drawAligned(p, QRect(x, 0, w - x, h), Qt::AlignLeft | Qt::AlignVCenter, text(column));
}

// The box is centred by the indicator size s: with h 20 and s 16, y is 2 and the box starts at 4
// with sides of 13. It is drawn as enabled only if both the row and its list are. Callers place
// the tick one pixel right of the box position.
void TolmListViewItem::paintCheckBox(QPainter *p, const QPalette &pal, int boxX, int tickX, int h, int s) {
  const QTreeWidget *list = treeWidget();
  const bool enabled = !(flags() & Qt::ItemIsEnabled) ? false : (!list || list->isEnabled());
  p->setPen(QPen(enabled ? pal.color(QPalette::Text) : pal.color(QPalette::Disabled, QPalette::Text), 2));
  p->setBrush(Qt::NoBrush);
  const int y = (h - s) / 2;
  p->drawRect(boxX, y + 2, s - 3, s - 3);
  if (checked_) {
    // Seven short strokes, shifted by (2, 2).
    static const int a[] = {5, 6, 7, 6, 5, 4, 3};
    // The strokes go down for three steps and up for four, which makes the tick: the first spans y
    // + 7 to y + 9, the lowest y + 9 to y + 11, the last y + 5 to y + 7.
    for (int i = 0; i < 7; ++i)
      p->drawLine(tickX + i + 2, y + a[i] + 2, tickX + i + 2, y + a[i] + 4);
  }
}

void TolmListViewItem::paintRow(QPainter *p, const QPalette &pal, int column, int w, int h, int alignment) {
  const QRect r(0, 0, w, h);
  const int fill = columnFill(column);
  // The first match wins: selection, column fill, hover, then the row colour. A filled column
  // other than the first keeps its fill in a selected row, while column 0 always shows the
  // selection.
  if (isSelected() && (column == 0 || fill == 0)) {
    paintItemSelection(this, p, pal, r);
  } else if (fill != 0) {
    TolmLinearGradient(fill).draw(*p, r);
  } else if (isHovered()) {
    TolmLinearGradient hover(27 | 0x300);
    hover.draw(*p, r);
  } else {
    p->fillRect(r, rowColor());
  }
  const int m = 0;
  int x = m;
  int a = w;
  const QTreeWidget *list = treeWidget();
  if (column == 0 && checkable_) {
    const int s = (list ? list->style() : QApplication::style())->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
    paintCheckBox(p, pal, 2 * m + 5, 2 * m + 6, h, s);
    x = s + m + 9;
    a = w - 4 - s;
  }
  const QPixmap pm = pixmap(column);
  if (!pm.isNull() || (column == 0 && decoration_)) {
    x += column == 0 ? 2 : 8;
    if (column == 0 && decoration_) {
      const QSize ds = decoration_->deviceIndependentSize().toSize();
      p->drawPixmap(x, (h - ds.height()) / 2, *decoration_);
      x += ds.width() + 2;
      a -= ds.width() + 2;
    }
  } else {
    x += 4;
  }
  if (!pm.isNull()) {
    const QSize ps = pm.deviceIndependentSize().toSize();
    // A narrow pixmap is set to the right in a slot of 16, so texts below each other line up: one
    // 10 wide is drawn 6 further right and advances 21. One 20 wide fills its own space and
    // advances 25.
    p->drawPixmap(x + qMax(16, ps.width()) - ps.width(), (h - ps.height()) / 2, pm);
    const int advance = ps.width() < 16 ? 21 : ps.width() + 5;
    x += advance;
    a -= advance;
  }
  p->setPen(textColor(column));
  if (listView())
    p->setFont(cellFont(column));
  // Taken after the cell font is set, since the highlight, the badges and the match below are
  // placed by the width of the text in that font.
  const QFontMetrics fm(p->font());
  const QString t = text(column);
  const int tw = fm.horizontalAdvance(t);
  // Has to come before the text, which is drawn on top of it. The gradient's own text colour, when
  // it has one, replaces the pen set above. Both corner points are included: x 10, a text of 50
  // and h 20 cover 8 to 62 across and 1 to 18 down.
  if (const int tf = textFill(column)) {
    TolmLinearGradient badge(tf);
    badge.draw(*p, QRect(QPoint(x - 2, 1), QPoint(x + tw + 2, h - 2)));
    if (badge.textColor().isValid())
      p->setPen(badge.textColor());
  }
  // Badges follow the text with gaps of 8: after a text ending at 60 the first is at 68, and if it
  // is 12 wide the next is at 88. A null badge takes no space.
  int bx = x + tw + 8;
  for (int i = 0; i < 3; ++i) {
    const QPixmap badge = badgePixmap(column, i);
    if (badge.isNull())
      continue;
    const QSize bs = badge.deviceIndependentSize().toSize();
    p->drawPixmap(bx, (h - bs.height()) / 2, badge);
    bx += bs.width() + 8;
  }
  const int columnAlign = column == 0 ? int(Qt::AlignLeft) : (alignment & Qt::AlignHorizontal_Mask);
  // A row line is drawn across the row's last pixel row: the text goes
  // above it, where the font's descenders and underscores stay in sight.
  const bool rowLine = hasRowLine();
  const int th = rowLine ? h - 1 : h;
  if ((alignment & Qt::AlignRight) && column != 0) {
    drawAligned(p, QRect(x, 0, a - 4, th), Qt::AlignRight | Qt::AlignVCenter, t);
  } else if (column == 0 && matchStart_ >= 0 && matchLength_ >= 1) {
    // Start 4 and length 3 split "toolbar" into "tool", "bar" and an empty rest. A range past the
    // end of the text only yields empty parts. A match is drawn on one line even when the row
    // wraps words.
    const QString parts[3] = {t.left(matchStart_), t.mid(matchStart_, matchLength_), t.mid(matchStart_ + matchLength_)};
    const QColor pen = p->pen().color();
    int px = x;
    for (int i = 0; i < 3; ++i) {
      p->setPen(i == 1 ? matchColour_ : pen);
      // Each part gets the space left over by those before it; the lower bound of 0 keeps the
      // rectangle from turning negative once they have used it up.
      drawAligned(p, QRect(px, 0, qMax(0, x + a - px), th), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
      px += fm.horizontalAdvance(parts[i]);
    }
    p->setPen(pen);
  } else if (column == 0 && wordWrap_) {
    // drawText with a point takes the baseline, so the first line lies one ascent below the top of
    // the row and the others follow at the font height.
    int y = fm.ascent();
    int run = 0;
    const int columnWidth = list ? list->columnWidth(0) : w;
    for (const QString &word : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const int u = fm.horizontalAdvance(word + QLatin1Char(' '));
      if (run == 0 || x + run + u < columnWidth - x - 10) {
        p->drawText(x + run, y, word);
        run += u;
      } else {
        y += fm.height();
        p->drawText(x, y, word);
        run = u;
      }
    }
  } else {
    drawAligned(p, QRect(x, 0, a, th), columnAlign | Qt::AlignVCenter, t);
  }
  if (listView()) {
    // The lines come last, since the background and text highlight would otherwise paint over
    // them.
    p->setPen(gridColour);
    // Starting at -99 lets the line reach into the indentation left of the cell, as far as the
    // painter's clipping allows.
    if (rowLine)
      p->drawLine(-99, h - 1, w - 1, h - 1);
    if ((listView()->displayFlags() & TolmListView::ColumnLines) && column > 0)
      p->drawLine(0, 0, 0, h - 1);
  }
}

// The variant for lists that do not show focus across all columns: the background stays in the
// base colour, and a selection appears only as a box around the text of column 0.
void TolmListViewItem::paintCellMethod(QPainter *p, const QPalette &pal, int column, int w, int h, int alignment) {
  if (listView())
    p->setFont(cellFont(column));
  p->fillRect(0, 0, w, h, isHovered() && style_ != Described ? pal.color(QPalette::Base) : pal.color(QPalette::Base));
  const int hh = style_ == Described ? h - 10 : h;
  int a = w - 4;
  int x = 4;
  const QTreeWidget *list = treeWidget();
  if (column == 0 && checkable_) {
    const int s = (list ? list->style() : QApplication::style())->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
    paintCheckBox(p, pal, 4, 5, h, s);
    x = s + 8;
    a = w - 8 - s;
  }
  const QPixmap pm = pixmap(column);
  if (!pm.isNull()) {
    const QSize ps = pm.deviceIndependentSize().toSize();
    p->drawPixmap(x - 2, style_ == Described ? hh - ps.height() : (hh - ps.height()) / 2, pm);
    x += ps.width() + 5;
    a -= ps.width() + 5;
  }
  const QFontMetrics fm(p->font());
  const QString t = fixedPitch_ ? text(column) : elideText(text(column), fm, a);
  if (style_ == Described) {
    p->fillRect(0, 0, a, h, pal.color(QPalette::Active, QPalette::Base));
  } else if (isSelected() && column == 0) {
    // The box is as wide as the text plus 2 pixels on each side, not as wide as the cell.
    QRect box = fm.boundingRect(t);
    box = QRect(x - 2, 0, box.width() + 4, hh);
    if (list && list->hasFocus()) {
      p->setPen(QColor(255, 189, 105));
      p->setBrush(QColor(255, 231, 162));
    } else {
      p->setPen(Qt::NoPen);
      p->setBrush(pal.color(QPalette::Midlight));
    }
    // With a one-pixel pen drawRect covers one pixel more to the right and below than the
    // rectangle's size, so it is made smaller first.
    p->drawRect(box.adjusted(0, 0, -1, -1));
  }
  p->setPen(textColor(column));
  const int align = column == 0 ? int(Qt::AlignLeft | (style_ == Described ? Qt::AlignBottom : Qt::AlignVCenter))
                                : int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
  // The text is drawn unclipped, neither at the cell nor at its rectangle:
  // a text that is not shortened (fixed pitch) runs on past its cell, where
  // the next cell, painted after this one, covers it with its own.
  p->setClipping(false);
  drawAligned(p, QRect(x, 0, a, hh), align | Qt::TextDontClip, t);
  if (style_ == Described && column == 0) {
    // The band starts at the text and fades into the background over 400 pixels, directly under
    // the text area: in a row of 50 it covers y 40 and 41. Clipping is still off, so it can run
    // past a narrower column.
    QLinearGradient band(x, 0, x + 399, 0);
    band.setColorAt(0, pal.color(QPalette::Active, QPalette::Highlight));
    band.setColorAt(1, pal.color(QPalette::Base));
    p->fillRect(QRect(x, hh, 400, 2), band);
  }
  if (listView() && (listView()->displayFlags() & TolmListView::ColumnLines) && column > 0) {
    p->setPen(gridColour);
    p->drawLine(0, 0, 0, h - 1);
  }
}
