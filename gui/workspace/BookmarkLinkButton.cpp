/*
 * A link button that carries a bookmark and can be dragged. The constructor gives the base class
 * the bookmark's icon and keeps the bookmark; a move with the left button held, far enough from
 * the press, hands that bookmark to BookmarkDrag.
 */
#include "BookmarkLinkButton.h"

#include "BookmarkDrag.h"
#include "BookmarkIcons.h"

#include <QApplication>
#include <QMouseEvent>

namespace {
// Works on a copy, as cachedIcon() stores its answer in the bookmark and the argument is const.
QPixmap iconOf(const Bookmark &bookmark)
{
  Bookmark copy = bookmark;
  return BookmarkIcons::cachedIcon(copy, 1);
}
} // namespace

BookmarkLinkButton::BookmarkLinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark,
                                       double fontScale)
  : LinkButton(parent, text, QString(), fontScale, iconOf(bookmark))
{
  // The member belongs to the base class, so it can only be assigned once that is built; the icon
  // above is therefore taken from the argument.
  bookmark_ = bookmark;
  setMouseTracking(true);
  // Tooltips interpret text that looks like markup, so the location is escaped to show literally.
  setToolTip(bookmark.location().toHtmlEscaped());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BookmarkLinkButton::setBadge(const QPixmap &badge)
{
  badge_ = badge;
  setTrailingPixmap(badge);
}

// Adds the horizontal and vertical distance. With a start distance of 10, a move by (6, 4) starts
// a drag and one by (5, 4) does not.
bool BookmarkLinkButton::startsDrag(const QPoint &press, const QPoint &now)
{
  return (now - press).manhattanLength() >= QApplication::startDragDistance();
}

void BookmarkLinkButton::mouseMoveEvent(QMouseEvent *event)
{
  // Moves without the left button, or too close to the press, keep their normal link behaviour.
  if (!(event->buttons() & Qt::LeftButton) || !startsDrag(pressPos_, event->position().toPoint())) {
    LinkButton::mouseMoveEvent(event);
    return;
  }
  event->accept();
  // The drag runs until the drop and takes over the mouse, so the button is released first;
  // otherwise it would stay drawn as pressed.
  setDown(false);
  BookmarkDrag::start(this, bookmark_);
}
