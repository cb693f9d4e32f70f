// The editors' line bookmarks and the Bookmarks window kept in step: a
// line marked in an editor becomes a row of the window, a row deleted in
// the window clears its line's mark, edits move the rows with their lines
// and a row's place opens in its editor.

#include "BookmarksWindow.h"
#include "CodeEditBuffer.h"
#include "CodeEditCommands.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

namespace {

BookmarksWindow *bookmarksWindowOf(TolmWindow *window)
{
  return window->findChild<BookmarksWindow *>(QString(), Qt::FindChildrenRecursively);
}

} // namespace

void TolmWindow::connectEditorBookmarks(TolmCodeEdit *editor)
{
  BookmarksWindow *bookmarks = bookmarksWindowOf(this);
  if (!bookmarks || !editor)
    return;
  connect(editor, &CodeEdit::bookmarkToggled, bookmarks, [bookmarks, editor](int line, int fill) {
    const QString path = editor->filePath();
    if (path.isEmpty())
      return;
    if (fill > 0) {
      const CodeEditBuffer &buffer = editor->document()->buffer();
      const QString text = line < buffer.lineCount() ? buffer.peekLine(line)->text.simplified() : QString();
      bookmarks->addBookmark(path, line, editor->document()->caret().column, 0, fill, text);
    } else {
      bookmarks->clearBookmark(path, line);
    }
  });
  // The window's own connections, once.
  if (property("bookmarksConnected").toBool())
    return;
  setProperty("bookmarksConnected", true);
  connect(bookmarks, &BookmarksWindow::bookmarkRemoved, this, [this](const QString &path, int line) {
    for (TolmCodeEdit *code : codeEditors())
      if (Path(code->filePath()) == Path(path)) {
        code->commands().clearLineBookmark(line);
        code->update();
      }
  });
  connect(this, &TolmWindow::fileLinesChanged, bookmarks,
          [bookmarks](const Path &path, int line, int delta) { bookmarks->editorLinesChanged(path.toString(), line, delta); });
  connect(bookmarks, &BookmarksWindow::locateBookmark, this, &TolmWindow::locateBookmark);
  connect(bookmarks, &BookmarksWindow::message, this, &TolmWindow::showMessage);
}
