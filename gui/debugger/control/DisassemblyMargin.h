#pragma once
// The margin of the disassembly listing: its view paints it (addresses,
// breakpoint marks, the execution arrow) and hears of its clicks.

#include <QWidget>

class DisassemblyView;

class DisassemblyMargin : public QWidget
{
  Q_OBJECT
public:
  explicit DisassemblyMargin(DisassemblyView *view);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  DisassemblyView *view_;
};
