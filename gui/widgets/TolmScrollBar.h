#pragma once
// A scroll bar for views whose data goes on past its range (the memory
// view): a line arrow pressed at the end of the range, or a click on a
// scroll bar without range, emits a movement signal, repeated while the
// button is held. It can leave the wheel to its parent.

#include <QScrollBar>
#include <QTimer>

class TolmScrollBar : public QScrollBar {
  Q_OBJECT
public:
  TolmScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr, const QString &name = QString());
  void setWheelEnabled(bool on) { wheelEnabled_ = on; }
  bool wheelEnabled() const { return wheelEnabled_; }
  int pendingMove() const { return pendingMove_; }
  QTimer *repeatTimer() const { return repeatTimer_; }

public slots:
  void repeaterTimeout();

signals:
  void moveUp();
  void moveDown();
  void moveLeft();
  void moveRight();
  void moveUpPage();
  void moveDownPage();
  void moveLeftPage();
  void moveRightPage();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void emitMove();
  QTimer *repeatTimer_;
  int pendingMove_ = 0;
  bool wheelEnabled_ = true;
};
