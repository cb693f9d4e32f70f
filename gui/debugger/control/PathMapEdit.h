#pragma once
// The list of a source path map's entries for editing: each looked-for
// path with the file found ("[File does not exist]" when none was), then
// each pair of root directories; the edits change the list's own copy.

#include "SourcePathMap.h"
#include "TolmListView.h"

class TolmPopupMenu;

class PathMapEdit : public TolmListView
{
  Q_OBJECT
public:
  PathMapEdit(const SourcePathMap &map, QWidget *parent = nullptr, const QString &name = QString());

  const SourcePathMap &pathMap() const { return map_; }
  QStringList rowTexts() const;
  // The popup for a row (null: the list) that contextMenuRequested shows.
  TolmPopupMenu *makeContextMenu(QTreeWidgetItem *item);

public slots:
  void update();
  void deleteCurrentMapping();
  void deleteAllMappings();

protected:
  // Delete removes the current mapping.
  void keyPressEvent(QKeyEvent *event) override;

private:
  SourcePathMap map_;
};
