#pragma once

#include "Bookmark.h"
#include "TolmLabel.h"

// A link button that stands for a bookmark: the bookmark's icon and a text,
// an optional badge after the text, the location as tooltip; dragging it
// drags the bookmark.
class BookmarkLinkButton : public LinkButton
{
  Q_OBJECT
public:
  BookmarkLinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark, double fontScale = 1.0);

  void setBadge(const QPixmap &badge);
  const QPixmap &badge() const { return badge_; }
  // True when a move of that distance from the press starts a drag.
  static bool startsDrag(const QPoint &press, const QPoint &now);

protected:
  void mouseMoveEvent(QMouseEvent *event) override;

private:
  QPixmap badge_;
};
