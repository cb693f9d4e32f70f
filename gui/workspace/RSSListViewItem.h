#pragma once

#include "HistoryWindow.h"

#include <QStyledItemDelegate>
#include <QTextDocument>

#include <memory>

// An article row of a flat history list: the bookmark's icon and its title
// in bold, word-wrapped to the list's width.
class RSSListViewItem : public HistoryListViewItem
{
public:
  RSSListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const Bookmark &bookmark);
  // Lays the title out for the width; the item height follows.
  void setWidth(int width);
  int currentWidth() const { return width_; }
  int itemHeight() const { return height_; }
  int titleWidth() const { return titleWidth_; }
  void paint(QPainter *painter, const QRect &rect, bool selected, bool lineBelow) const;

private:
  int width_ = 0;
  int height_ = 0;
  int titleWidth_ = 0;
  QPixmap icon_;
};

// The content of an article under its title row: rich text with the
// publication date and the feed, not selectable.
class RichTextItem : public TolmListViewItem
{
public:
  enum { ItemType = QTreeWidgetItem::UserType + 77 };
  static constexpr int LeftOffset = 32;
  static constexpr int TopOffset = 4;
  RichTextItem(QTreeWidget *parent, QTreeWidgetItem *after, const Bookmark &bookmark, const QString &richText,
               const QFont &font);
  const Bookmark &bookmark() const { return bookmark_; }
  QString richText() const { return html_; }
  QTextDocument *document() const { return document_.get(); }
  // Lays the text out for the list width (minus the offsets); returns true
  // when the width changed.
  bool layOut(int width);
  int laidOutWidth() const { return width_; }
  int itemHeight() const { return height_; }
  // The link target at a point of the item (relative to the item), or empty.
  QString anchorAt(const QPoint &point) const;
  void paint(QPainter *painter, const QRect &rect) const;

private:
  Bookmark bookmark_;
  QString html_;
  std::unique_ptr<QTextDocument> document_;
  int width_ = -1;
  int height_ = -1;
};

// Paints the article and content rows of a flat history list.
class ArticleDelegate : public QStyledItemDelegate
{
  Q_OBJECT
public:
  ArticleDelegate(HistoryListView *list);
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  HistoryListView *list_;
};

// The rich text of an article's content: the description, then the
// publication time and the feed's name (escaped).
QString articleRichText(const Bookmark &bookmark);
