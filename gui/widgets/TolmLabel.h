#pragma once
// Text widgets: a label that can paint a gradient behind its text, a label
// of up to 20 text and icon pairs in a row, hyperlink-like buttons and a
// small icon-and-text link.

#include "Bookmark.h"
#include "TolmLinearGradient.h"

#include <QLabel>
#include <QToolButton>

class TolmLabel : public QLabel {
  Q_OBJECT
public:
  explicit TolmLabel(QWidget *parent = nullptr, const QString &name = QString());
  TolmLabel(const QString &text, QWidget *parent = nullptr, const QString &name = QString());
  void setGradient(const TolmLinearGradient &gradient);
  const TolmLinearGradient &gradient() const { return gradient_; }

signals:
  void doubleClicked();
  void contextMenuRequested(const QPoint &globalPos);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  TolmLinearGradient gradient_;
};

class TextIconLabel : public TolmLabel {
  Q_OBJECT
public:
  static constexpr int pairs = 20;
  explicit TextIconLabel(QWidget *parent = nullptr, const QString &name = QString());
  virtual void setPixmap(int index, const QPixmap &pixmap);
  virtual void setText(int index, const QString &text);
  virtual void setBold(int index, bool bold);
  // The text and the icon of one pair (empty outside 0..19).
  QString cellText(int index) const { return index >= 0 && index < pairs ? texts_[index] : QString(); }
  QPixmap cellPixmap(int index) const { return index >= 0 && index < pairs ? pixmaps_[index] : QPixmap(); }
  void setIconSpacing(int spacing) { iconSpacing_ = spacing; updateGeometry(); update(); }
  void setIconPlacement(int placement) { iconPlacement_ = placement; update(); }
  void setLeftMargin(int margin) { leftMargin_ = margin; updateGeometry(); update(); }
  void setVerticalMargin(int margin) { verticalMargin_ = margin; updateGeometry(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString texts_[pairs];
  QPixmap pixmaps_[pairs];
  bool bold_[pairs] = {};
  int iconSpacing_ = 0;
  int iconPlacement_ = 1;
  int leftMargin_ = 2;
  int verticalMargin_ = 0;
  QFont boldFont_;
};

// A flat tool button that looks like a hyperlink: navy text, underlined and
// lighter blue under the pointer.
class PlainLinkButton : public QToolButton {
  Q_OBJECT
public:
  PlainLinkButton(QWidget *parent, const QString &text, const QString &secondaryText, double fontScale = 1.0);
  PlainLinkButton(QWidget *parent, const QString &text, const QObject *receiver, double fontScale, const char *slot);
  PlainLinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark, double fontScale = 1.0);
  QString linkText() const { return linkText_; }
  QString secondaryText() const { return secondaryText_; }
  const Bookmark &bookmark() const { return bookmark_; }
  QSize sizeHint() const override { return minimumSizeHint(); }
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  // Paints the link text in r; returns the width of the drawn text.
  int paintLink(QPainter &painter, const QRect &r);
  void init(double fontScale);

  QString linkText_;
  QString secondaryText_;
  Bookmark bookmark_;
  QPoint pressPos_;
};

class LinkButton : public PlainLinkButton {
  Q_OBJECT
public:
  LinkButton(QWidget *parent, const QString &text, const QString &secondaryText, double fontScale,
             const QPixmap &icon);
  LinkButton(QWidget *parent, const QString &text, const QObject *receiver, double fontScale, const char *slot,
             const QPixmap &icon);
  void setTrailingPixmap(const QPixmap &pixmap) { trailing_ = pixmap; update(); }
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPixmap icon_;
  QPixmap trailing_;
};

// A small icon and a text that acts as a link.
class PixmapLabel : public QWidget {
  Q_OBJECT
public:
  explicit PixmapLabel(QWidget *parent = nullptr);
  void setPixmap(const QPixmap &pixmap) { pixmap_ = pixmap; update(); }
  void setText(const QString &text);
  void setLink(const QString &link) { link_ = link; }
  QPixmap pixmap() const { return pixmap_; }
  QString text() const { return text_; }
  QString link() const { return link_; }
  virtual void setSpacing(int spacing);
  virtual void setMargin(int margin);
  bool isHovered() const { return hovered_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(22, 22); }

signals:
  void linkClicked(const QString &link);
  void linkHighlighted(const QString &link);
  void contextMenuRequested(const QPoint &globalPos);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  QPixmap pixmap_;
  QString text_;
  QString link_;
  int margin_ = 2;
  int spacing_ = 4;
  bool hovered_ = false;
};
