/*
 * Lists the entries of a source path map and lets the user delete them. The constructor copies the
 * map, and update() builds the rows from that copy, file mappings first and root pairs after them.
 * Each row carries its key or index in a data role, which deleteCurrentMapping uses to find the
 * entry before it has the rows built again. The caller reads the result from pathMap().
 */
#include "PathMapEdit.h"

#include "TolmListViewItem.h"
#include "TolmPopupMenu.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace
{
// Rows keep what they show: a file-map key or a root pair's index.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int RootRole = Qt::UserRole + 2;
} // namespace

PathMapEdit::PathMapEdit(const SourcePathMap &map, QWidget *parent, const QString &name)
  : TolmListView(parent, name), map_(map)
{
  setHeaderLabels({QStringLiteral("Path"), QString(), QStringLiteral("Mapping")});
  header()->hide();
  setSortingEnabled(false);
  setRootIsDecorated(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    QTreeWidgetItem *item = itemAt(p);
    // The delete action works on the current row, so the row under the mouse has to become current
    // first.
    if (item)
      setCurrentItem(item);
    TolmPopupMenu *menu = makeContextMenu(item);
    menu->exec(viewport()->mapToGlobal(p));
    // exec() returns once the menu has closed, so the menu can go here.
    delete menu;
  });
  update();
}

// Hides QWidget::update(): a call on this class rebuilds the rows instead of asking for a repaint.
void PathMapEdit::update()
{
  clear();
  for (auto it = map_.files.constBegin(); it != map_.files.constEnd(); ++it) {
    auto *row = new TolmListViewItem(this, {it.key().toString(), QStringLiteral("->"),
                                            it.value().isEmpty() ? QStringLiteral("[File does not exist]")
                                                                 : it.value().toString()});
    row->setData(0, KeyRole, it.key().toString());
  }
  for (int i = 0; i < map_.roots.size(); ++i) {
    auto *row = new TolmListViewItem(this, {map_.roots[i].first.join(QLatin1Char('/')), QStringLiteral("->"),
                                            map_.roots[i].second.join(QLatin1Char('/'))});
    // The index holds until a pair is removed: with pairs 0, 1 and 2, removing 1 turns 2 into 1,
    // which is why a deletion ends in update().
    row->setData(0, RootRole, i);
  }
  for (int c = 0; c < 3; ++c)
    resizeColumnToContents(c);
}

QStringList PathMapEdit::rowTexts() const
{
  QStringList rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
    rows << topLevelItem(i)->text(0) + QLatin1Char(' ') + topLevelItem(i)->text(1) + QLatin1Char(' ') +
                topLevelItem(i)->text(2);
  return rows;
}

TolmPopupMenu *PathMapEdit::makeContextMenu(QTreeWidgetItem *item)
{
  auto *menu = new TolmPopupMenu(this);
  if (item) {
    menu->addAction(QStringLiteral("&Delete Mapping"), this, &PathMapEdit::deleteCurrentMapping);
    menu->appendSeparator();
  }
  menu->addAction(QStringLiteral("Delete &All Mappings"), this, &PathMapEdit::deleteAllMappings);
  return menu;
}

void PathMapEdit::deleteCurrentMapping()
{
  QTreeWidgetItem *row = currentItem();
  if (!row)
    return;
  // A row has one of the two roles set. The test is for a valid value, not a nonzero one, so root
  // pair 0 is found as well.
  if (row->data(0, KeyRole).isValid())
    map_.files.remove(Path(row->data(0, KeyRole).toString()));
  else if (row->data(0, RootRole).isValid())
    map_.roots.removeAt(row->data(0, RootRole).toInt());
  update();
}

void PathMapEdit::keyPressEvent(QKeyEvent *event)
{
  TolmListView::keyPressEvent(event);
  if (event->key() == Qt::Key_Delete)
    deleteCurrentMapping();
}

void PathMapEdit::deleteAllMappings()
{
  clear();
  map_.clear();
}
