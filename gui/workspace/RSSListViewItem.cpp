/*
 * Shows feed articles in a tree list as two kinds of row: a bold, wrapped title and a rich text
 * document with the content. Each row works out its height for a given width and stores it as the
 * size hint of column 0. ArticleDelegate hands that hint to the view and picks the paint method by
 * the item's type. Painting uses the widths from the last layout, so setWidth() or layOut() has to
 * run first, and again when the list's width changes.
 */
#include "RSSListViewItem.h"

#include "BookmarkIcons.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLocale>
#include <QPainter>

// The description goes in as HTML because the document renders it, while the date and the feed's
// name are plain text and are escaped. An article without a valid publication time shows its
// creation time. The C locale keeps the date's form independent of the user's language.
QString articleRichText(const Bookmark &b)
{
  const QDateTime when = b.published().isValid() ? b.published() : b.createdValue();
  QString text = b.description().trimmed();
  text += QStringLiteral("<p><font color=\"#808080\">Published: <b>");
  text += QLocale::c().toString(when, QLocale::ShortFormat).toHtmlEscaped();
  text += QStringLiteral("</b>");
  if (!b.channel().isEmpty())
    text += QStringLiteral("&nbsp;&nbsp; Feed: <b><u><a href=\"\">") + b.channel().toHtmlEscaped() +
            QStringLiteral("</a></u></b>");
  text += QStringLiteral("</font></p>");
  return text;
}

RSSListViewItem::RSSListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const Bookmark &bookmark)
  : HistoryListViewItem(parent, after, bookmark)
{
  Bookmark copy = bookmark;
  icon_ = BookmarkIcons::cachedIcon(copy, 1);
  setText(0, bookmark.title());
  // ArticleDelegate casts any history row with this mark to RSSListViewItem, so no other class may
  // set it.
  setArticle(true);
}

void RSSListViewItem::setWidth(int width)
{
  // Only a new width triggers measuring; a title changed at the same width keeps the old height.
  if (width == width_ && height_ > 0)
    return;
  width_ = width;
  const int iconWidth = icon_.isNull() ? 16 : icon_.width();
  // With a 16 pixel icon and a width of 300 the title gets 252: paint() starts it at 32, which
  // leaves 16 free on the right. The lower limit of 20 keeps very narrow lists from giving a zero
  // or negative width.
  titleWidth_ = qMax(20, width - iconWidth - 32);
  QFont bold = treeWidget() ? treeWidget()->font() : QApplication::font();
  bold.setWeight(QFont::Bold);
  const QFontMetrics fm(bold);
  // The great height leaves the wrapping bounded by the width alone. The font must be the bold one
  // paint() uses, or the measured lines would differ from the drawn ones.
  const QRect r = fm.boundingRect(QRect(0, 0, titleWidth_, 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                  text(0));
  // paint() leaves 8 pixels above and 8 below the title; the other 3 are spare.
  height_ = r.height() + 19;
  setSizeHint(0, QSize(width, height_));
}

void RSSListViewItem::paint(QPainter *p, const QRect &rect, bool selected, bool lineBelow) const
{
  const QPalette pal = treeWidget() ? treeWidget()->palette() : QApplication::palette();
  p->fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  const int h = rect.height();
  // Centres the icon vertically: with a height of 51 and a 16 pixel icon, 19 / 2 + 8 puts it 17
  // from the top, with 18 left below.
  if (!icon_.isNull())
    p->drawPixmap(rect.left() + 8, rect.top() + (h - icon_.height() - 16) / 2 + 8, icon_);
  QFont bold = treeWidget() ? treeWidget()->font() : QApplication::font();
  bold.setWeight(QFont::Bold);
  p->setFont(bold);
  p->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
  const int iconWidth = icon_.isNull() ? 16 : icon_.width();
  p->drawText(QRect(rect.left() + iconWidth + 16, rect.top() + 8, titleWidth_, h - 16),
              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text(0));
  if (lineBelow) {
    p->setPen(QColor(204, 204, 204));
    p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  }
}

RichTextItem::RichTextItem(QTreeWidget *parent, QTreeWidgetItem *after, const Bookmark &bookmark,
                           const QString &richText, const QFont &font)
  : TolmListViewItem(parent, after, QStringList(), ItemType), bookmark_(bookmark), html_(richText),
    document_(std::make_unique<QTextDocument>())
{
  document_->setDefaultFont(font);
  // Feed content may name images and other resources: nothing is fetched.
  document_->setHtml(richText);
  // Leaving out ItemIsSelectable keeps the content row from being selected.
  setFlags(Qt::ItemIsEnabled);
}

// The width starts at -1, so the first call with a real width does the layout. A false result
// means that the height is unchanged too.
bool RichTextItem::layOut(int width)
{
  if (width == width_)
    return false;
  width_ = width;
  // A list width of 400 gives the text 360, and narrow lists still get 40.
  document_->setTextWidth(qMax(40, width - LeftOffset - 8));
  // Of the 10 extra pixels, TopOffset takes 4 above the text and the rest stays below it, where
  // paint() draws the line.
  height_ = int(document_->size().height()) + 10;
  setSizeHint(0, QSize(width, height_));
  return true;
}

// Turns item coordinates into document coordinates with the offsets paint() draws at; the two must
// change together, or links would react beside their text.
QString RichTextItem::anchorAt(const QPoint &point) const
{
  const QPointF at(point.x() - LeftOffset, point.y() - TopOffset);
  return document_->documentLayout()->anchorAt(at);
}

void RichTextItem::paint(QPainter *p, const QRect &rect) const
{
  const QPalette pal = treeWidget() ? treeWidget()->palette() : QApplication::palette();
  p->fillRect(rect, pal.color(QPalette::Base));
  p->save();
  p->translate(rect.left() + LeftOffset, rect.top() + TopOffset);
  const QRectF clip(0, 0, rect.width(), document_->size().height() + 2);
  document_->drawContents(p, clip);
  // Ends the shift to document coordinates, since the line below is placed in the view's.
  p->restore();
  p->setPen(QColor(204, 204, 204));
  p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

ArticleDelegate::ArticleDelegate(HistoryListView *list) : QStyledItemDelegate(list), list_(list) {}

void ArticleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
  // The casts below rest on the type number alone, so each ItemType must belong to one class in
  // this list.
  QTreeWidgetItem *item = list_->itemForIndex(index);
  if (item && item->type() == RichTextItem::ItemType) {
    static_cast<RichTextItem *>(item)->paint(painter, option.rect);
    return;
  }
  if (item && item->type() == HistoryListViewItem::ItemType &&
      static_cast<HistoryListViewItem *>(item)->isArticle()) {
    // A line is drawn only between two adjacent titles. An article with its content row open gets
    // none, as the content row draws its own at the bottom, and neither does the last row.
    QTreeWidgetItem *below = list_->itemBelow(item);
    const bool line = below && below->type() == HistoryListViewItem::ItemType &&
                      static_cast<HistoryListViewItem *>(below)->isArticle();
    static_cast<RSSListViewItem *>(item)->paint(painter, option.rect, option.state & QStyle::State_Selected, line);
    return;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

QSize ArticleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
  QTreeWidgetItem *item = list_->itemForIndex(index);
  // A row not yet laid out has an empty hint and falls through to the default size, at least 22
  // pixels high.
  if (item && !item->sizeHint(0).isEmpty())
    return item->sizeHint(0);
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  s.setHeight(qMax(s.height(), 22));
  return s;
}
