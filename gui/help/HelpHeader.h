#pragma once

#include <QFont>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QStringList>

// The band above a help page: the page title and the clickable path of
// its ancestors in the contents ("Manual > Getting Started").
class HelpHeader : public QFrame
{
  Q_OBJECT

public:
  explicit HelpHeader(QWidget *parent = nullptr);

  void setTitle(const QString &title);
  const QString &title() const { return title_; }
  void setPath(const QStringList &path);
  const QStringList &path() const { return path_; }
  // The breadcrumbs drawn: titles and their rectangles.
  QStringList breadcrumbTitles() const;
  const QList<QRect> &breadcrumbRects() const { return rects_; }
  int hovered() const { return hovered_; }
  int repaintCount() const { return repaints_; }

signals:
  void linkClicked(const QString &link);
  void linkHighlighted(const QString &link);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void layoutBreadcrumbs();
  QString linkOf(int i) const { return path_.value(2 * i + 1); }

  QString title_;
  QStringList path_;
  QList<QRect> rects_;
  int hovered_ = -1;
  int repaints_ = 0;
  QFont titleFont_;
  QFont pathFont_;
};
