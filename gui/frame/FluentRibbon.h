#pragma once
// The ribbon: a row of captioned panels of command buttons above the work
// area.  A panel arranges its buttons in columns (a "stack" in the GUI
// description) and rows (a "group"); its caption never widens it.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>

class QBoxLayout;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

class FluentRibbon : public QWidget
{
  Q_OBJECT
public:
  explicit FluentRibbon(QWidget *parent = nullptr, const QString &name = QString(), Qt::WindowFlags flags = {});
  void addPanel(QWidget *panel);
  void addStretch();

private:
  QHBoxLayout *layout_;
};

class FluentPanelLabel : public QLabel
{
  Q_OBJECT
public:
  FluentPanelLabel(const QString &text, QWidget *parent, const QString &name = QString());
  explicit FluentPanelLabel(QWidget *parent, const QString &name = QString());

  // The caption as drawn: elided at its end when it is wider than the
  // label (the caption never widens its panel, so it is cut to the
  // panel's width).
  QString shownText() const;

protected:
  void paintEvent(QPaintEvent *event) override;
};

class FluentPanel : public QFrame
{
  Q_OBJECT
public:
  FluentPanel(const QString &caption, FluentRibbon *ribbon);

  void newColumn();
  void newRow();
  void addButton(QToolButton *button);
  void setFrameColor(const QColor &color);
  QColor frameColor() const { return frameColor_; }
  FluentPanelLabel *label() const { return label_; }
  // The pen the frame is drawn with.
  QColor framePen() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void drawFrame(QPainter *painter);

private:
  QVBoxLayout *mainLayout_;
  QHBoxLayout *buttonArea_;
  QPointer<QVBoxLayout> column_;
  QPointer<QHBoxLayout> row_;
  QColor frameColor_;
  FluentPanelLabel *label_;
};
