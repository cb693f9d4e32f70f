#pragma once
// The list inside the undo and redo drop-downs: hovering a row selects it
// and every row above it, releasing the left button over a row chooses it
// (and closes the drop-down), a press does nothing.

#include <QListWidget>

class QMyListBox : public QListWidget
{
  Q_OBJECT
public:
  explicit QMyListBox(QWidget *parent = nullptr);

signals:
  // The row chosen: undo (or redo) that many steps plus one.
  void selected(int row);
  void hoveredRow(int row);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
};
