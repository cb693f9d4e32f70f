#pragma once
// The row of small widgets that serves as the tool bar of dock windows,
// dialogs and popups; its separator; a slider between minus and plus
// buttons; a tool button with a three-state switch image.

#include "TolmFrame.h"

#include <QBoxLayout>
#include <QSlider>
#include <QToolButton>

class WidgetStrip : public TolmFrame {
  Q_OBJECT
public:
  explicit WidgetStrip(QWidget *parent = nullptr, const QString &name = QString());
  // Starts a new row below the others; later additions go there.
  void newRow();
  void addWidget(QWidget *widget, int stretch = 0, Qt::Alignment alignment = {});
  void addSeparator();
  void addSpacing(int size);
  void addStretch(int stretch = 0);
  void addLayout(QLayout *layout);
  void addItem(QLayoutItem *item);
  // The rows' margin, not the frame's.
  void setMargin(int margin);
  int rowCount() const;

private:
  QVBoxLayout *outer_ = nullptr;
  QHBoxLayout *row_ = nullptr;
};

class WidgetStripSeparator : public QWidget {
  Q_OBJECT
public:
  explicit WidgetStripSeparator(WidgetStrip *strip, const QString &name = QString());
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
};

class TolmSlider : public WidgetStrip {
  Q_OBJECT
public:
  explicit TolmSlider(QWidget *parent = nullptr, const QString &name = QString());
  QSlider *slider() const { return slider_; }
  QToolButton *decrementButton() const { return decrement_; }
  QToolButton *incrementButton() const { return increment_; }

private:
  QToolButton *increment_;
  QToolButton *decrement_;
  QSlider *slider_;
};

class CheckSlider : public QToolButton {
  Q_OBJECT
public:
  explicit CheckSlider(QWidget *parent = nullptr, const QString &name = QString());
  CheckSlider(const QString &text, QWidget *parent = nullptr, const QString &name = QString());
  void setState(int state);
  int state() const { return state_; }
  bool isOn() const { return state_ != 0; }
  QSize sizeHint() const override;
  // The switch image of a state: on (1), partial (2), off (any other).
  static QPixmap stateImage(int state);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int state_ = 0;
};
