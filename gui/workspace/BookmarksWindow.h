#pragma once

#include "Bookmark.h"
#include "EditorBookmarkTable.h"
#include "TolmDockWindow.h"

class QTreeWidgetItem;
class TolmListView;

// The editor bookmarks: one row per marked line, with its fill, file and
// line and the line's text.  Moves through the whole list, drops and goes to
// the numbered bookmarks 1 to 9, follows line edits of the files, and asks
// the main window to open a bookmark's place.
class BookmarksWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  explicit BookmarksWindow(QWidget *parent);

  QString defaultDockSite(const QString &perspective) const override;
  EditorBookmarkTable &table() { return table_; }
  TolmListView *listView() const { return list_; }

  // Adds a bookmark (replacing one on that line) and selects its row.
  void addBookmark(const QString &path, int line, int column, int number, int fill,
                   const QString &lineText = QString());
  void clearBookmark(const QString &path, int line);
  // Numbered bookmark k (1 to 9) at a place.
  void dropBookmark(int k, const QString &path, int line, int column, const QString &lineText = QString());
  void goToBookmark(int k);

public slots:
  void nextBookmark();
  void prevBookmark();
  void firstBookmark();
  void lastBookmark();
  void deleteBookmark();
  void goToBookmark();
  void editorLinesChanged(const QString &path, int line, int delta);
  void setBookmarkFlag(const QString &paletteName);

signals:
  void locateBookmark(const Bookmark &bookmark);
  void message(const QString &text);

private:
  void refill(int currentIndex);
  int currentIndex() const;
  void goToRow(int row, const QString &text);

  EditorBookmarkTable table_;
  TolmListView *list_;
};
