#pragma once

#include "Bookmark.h"
#include "EditorBookmarkTable.h"
#include "TolmDockWindow.h"

class EnvironmentPropertyValue;
class QDomElement;
class QMenu;
class QTreeWidgetItem;
class TolmListView;
class TolmToolButton;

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
  // The fill of new bookmarks ("Environment/Bookmark Default Fill").
  static int defaultFill();
  // Moving within one document: the bookmarks of the file at path, from
  // the caret's line (0-based).
  void nextBookmarkInDocument(const QString &path, int line);
  void prevBookmarkInDocument(const QString &path, int line);
  void firstBookmarkInDocument(const QString &path);
  void lastBookmarkInDocument(const QString &path);
  void clearAllBookmarksInDocument(const QString &path);

  // The context menu of a row: for the colour column only the palette,
  // for the others delete, go to, clear all and the "Fla&g" palette.  Null
  // for no row.  The caller runs and deletes it.
  QMenu *contextMenuFor(QTreeWidgetItem *item, int column);
  // What the edit dialog opens on: the row's place with line and column
  // counted from 1, the line's text as title.
  Bookmark bookmarkForEdit(int row) const;
  // The rows as session elements ("BookmarkItem" with the attributes
  // "path", "line", "column", "number", "fill" and "text"), and back: the
  // rows of the session replace the current ones without a question.
  void saveSession(QDomElement &element) const;
  void restoreSession(const QDomElement &element);
  TolmToolButton *defaultFillButton() const { return defaultFill_; }
  EnvironmentPropertyValue *autoconfirmSetting() const { return autoconfirm_; }

public slots:
  void nextBookmark();
  void prevBookmark();
  void firstBookmark();
  void lastBookmark();
  void deleteBookmark();
  void goToBookmark();
  void editorLinesChanged(const QString &path, int line, int delta);
  void setBookmarkFlag(const QString &paletteName);
  void clearAllBookmarks(bool noConfirm = false);
  void editBookmark();
  void setDefaultBookmarkFill(const QString &paletteName);
  void settingChanged(const QString &key);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

signals:
  void locateBookmark(const Bookmark &bookmark);
  void message(const QString &text);
  // A bookmark went: the editor of the file clears its line mark.
  void bookmarkRemoved(const QString &path, int line);
  // The rows changed (added, removed, moved, restored).
  void bookmarksChanged();
  // The rows of a session replaced the old ones.
  void bookmarksRestored();

private:
  void refill(int currentIndex);
  int currentIndex() const;
  void goToRow(int row, const QString &text);
  // The row of the file's bookmark at a line, -1 for none.
  int rowOf(const QString &path, int line) const;

  EditorBookmarkTable table_;
  TolmListView *list_;
  TolmToolButton *defaultFill_ = nullptr;
  EnvironmentPropertyValue *autoconfirm_ = nullptr;
  int settingsConnection_ = 0;
  QPoint pressPos_;

public:
  ~BookmarksWindow() override;
};
