#pragma once
// The plain frame of composite widgets: a thin one-colour box or rule and
// an optional size grip pinned to the bottom-right corner.  The widget
// stack with a plain frame, and the flat disabled look of icons.

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>

class QSizeGrip;

class TolmFrame : public QFrame {
  Q_OBJECT
public:
  explicit TolmFrame(QWidget *parent = nullptr, const QString &name = QString());
  void setFrameColor(const QColor &colour);
  QColor frameColor() const { return frameColour_; }
  void addSizeGrip();
  QWidget *cornerChild() const { return corner_; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QColor frameColour_;
  QPointer<QWidget> corner_;
};

class TolmWidgetStack : public QStackedWidget {
  Q_OBJECT
public:
  explicit TolmWidgetStack(QWidget *parent = nullptr, const QString &name = QString());

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The disabled form of an icon: its opaque pixels that are neither white
// nor silver in one dark colour, everything else transparent.
QPixmap disabledIconPixmap(const QPixmap &pixmap, const QColor &dark);
