#pragma once

#include "TolmListView.h"

#include <QHash>

class HelpContentsItem;
class QMimeData;
class HelpSystem;

// The tree of the help contents window: one row per entry of the help
// system's contents, column 0 the title (column 1, hidden, the link).
class ContentsListView : public TolmListView
{
  Q_OBJECT

public:
  ContentsListView(HelpSystem *help, QWidget *parent);

  // Rebuilds the rows from the help system, keeping the current entry
  // when it is still there.
  void refill();
  HelpContentsItem *entryOf(const QTreeWidgetItem *row) const;
  QTreeWidgetItem *rowOf(const HelpContentsItem *entry) const { return rows_.value(entry); }
  QTreeWidgetItem *findItemByLink(const QString &link) const;
  // What dragging the current entry carries: a bookmark of its resolved
  // link and title (the bookmark drag format), or null for an entry
  // without a page.
  QMimeData *currentEntryDragData() const;

signals:
  void openExternally(const QString &link);

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void startDrag(Qt::DropActions actions) override;

private:
  void addRows(HelpContentsItem *entry, QTreeWidgetItem *parentRow);
  QIcon iconFor(const HelpContentsItem *entry, bool expanded) const;
  void setRowIcon(QTreeWidgetItem *row, bool expanded);
  QPixmap groupBadge(int count) const;

  HelpSystem *help_;
  QHash<const HelpContentsItem *, QTreeWidgetItem *> rows_;
};
