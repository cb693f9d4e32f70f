#include "HelpHeader.h"

#include "PaintHelpers.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
const QString separator = QStringLiteral(" > ");
}

HelpHeader::HelpHeader(QWidget *parent)
    : QFrame(parent), titleFont_(QStringLiteral("Verdana"), 16), pathFont_(QStringLiteral("Verdana"), 8)
{
  setFrameShape(QFrame::NoFrame);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setMouseTracking(true);
  titleFont_.setWeight(QFont::Normal);
  pathFont_.setWeight(QFont::Normal);
  setFixedHeight(QFontMetrics(titleFont_).height() + QFontMetrics(pathFont_).height() + 20);
}

void HelpHeader::setTitle(const QString &title)
{
  if (title == title_)
    return;
  title_ = title;
  update();
}

void HelpHeader::setPath(const QStringList &list)
{
  QStringList path = list;
  while (path.size() <= 3) {
    const QString first = path.value(0), second = path.value(1);
    path << first << second;
  }
  if (path == path_)
    return;
  path_ = path;
  hovered_ = -1;
  layoutBreadcrumbs();
  unsetCursor();
  update();
}

void HelpHeader::layoutBreadcrumbs()
{
  rects_.clear();
  const QFontMetrics fm(pathFont_);
  const int top = contentsRect().top() + 5;
  int x = 10;
  for (int i = 0; i < path_.size() / 2 - 1; ++i) {
    const int w = fm.horizontalAdvance(path_[2 * i]);
    rects_.append(QRect(QPoint(x, top), QPoint(x + w - 1, top + fm.height() - 1)));
    x += w + fm.horizontalAdvance(separator);
  }
}

QStringList HelpHeader::breadcrumbTitles() const
{
  QStringList titles;
  for (int i = 0; i < rects_.size(); ++i)
    titles << path_[2 * i];
  return titles;
}

void HelpHeader::paintEvent(QPaintEvent *event)
{
  QFrame::paintEvent(event);
  ++repaints_;
  QPainter p(this);
  const QFontMetrics pm(pathFont_);
  for (int i = 0; i < rects_.size(); ++i) {
    QFont f = pathFont_;
    if (i == hovered_) {
      f.setUnderline(true);
      p.setPen(QColor(19, 100, 196));
    } else
      p.setPen(palette().color(QPalette::Shadow));
    p.setFont(f);
    p.drawText(rects_[i], Qt::AlignLeft | Qt::AlignTop, path_[2 * i]);
    if (i + 1 < rects_.size()) {
      p.setFont(pathFont_);
      p.setPen(palette().color(QPalette::Shadow));
      p.drawText(rects_[i].right() + 1, rects_[i].top() + pm.ascent(), separator);
    }
  }
  p.setFont(titleFont_);
  p.setPen(palette().color(QPalette::WindowText));
  const QRect r = contentsRect();
  const QFontMetrics tm(titleFont_);
  p.drawText(QRect(10, r.top() + pm.height() + 10, r.width() - 19, tm.height()), Qt::AlignLeft | Qt::AlignTop,
             elideText(title_, tm, r.width() - 19));
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void HelpHeader::mouseMoveEvent(QMouseEvent *event)
{
  int now = -1;
  for (int i = 0; i < rects_.size(); ++i)
    if (rects_[i].contains(event->position().toPoint()) && !linkOf(i).isEmpty())
      now = i;
  if (now != hovered_) {
    hovered_ = now;
    update();
    emit linkHighlighted(now >= 0 ? linkOf(now) : QString());
  }
  if (now >= 0)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void HelpHeader::mouseReleaseEvent(QMouseEvent *event)
{
  if (event->button() == Qt::LeftButton && hovered_ >= 0 &&
      rects_[hovered_].contains(event->position().toPoint()))
    emit linkClicked(linkOf(hovered_));
}

void HelpHeader::leaveEvent(QEvent *)
{
  if (hovered_ >= 0) {
    hovered_ = -1;
    update();
  }
  unsetCursor();
}
