#pragma once
// The memory usage list: segment rows whose sections open and close with a
// click of the left button or from the context menu.

#include "TolmListView.h"

class TolmPopupMenu;

class MemoryUsageListView : public TolmListView
{
  Q_OBJECT
public:
  explicit MemoryUsageListView(QWidget *parent = nullptr, const QString &name = QString());
  // The menu for a row; null when there is none to show.
  TolmPopupMenu *makeContextMenu(QTreeWidgetItem *item);

public slots:
  void mouseButtonPressed(int button, QTreeWidgetItem *item);

protected:
  void mousePressEvent(QMouseEvent *event) override;
};
