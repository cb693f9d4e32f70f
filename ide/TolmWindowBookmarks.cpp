// The editors' line bookmarks and the Bookmarks window kept in step: a
// line marked in an editor becomes a row of the window, a row deleted in
// the window clears its line's mark, edits move the rows with their lines
// and a row's place opens in its editor.

#include "BinaryEdit.h"
#include "BookmarksWindow.h"
#include "CodeEditBuffer.h"
#include "CodeEditCommands.h"
#include "GUIBuilder.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"
#include "WindowSession.h"

#include <QAction>
#include <QDomElement>
#include <QPointer>

#include <functional>

namespace {

BookmarksWindow *bookmarksWindowOf(TolmWindow *window)
{
  return window->findChild<BookmarksWindow *>(QString(), Qt::FindChildrenRecursively);
}

// The editor's margin shows the window's bookmarks of its file.
void markEditorBookmarks(BookmarksWindow *bookmarks, TolmCodeEdit *editor)
{
  const QString path = editor->filePath();
  if (path.isEmpty())
    return;
  for (const EditorBookmarkTable::Mark &m : bookmarks->table().marks())
    if (Path(m.path) == Path(path))
      editor->setLineBookmark(m.line, m.fill);
}

// One editor's part: its margin shows the rows of its file, its toggled
// lines become rows or leave.
void connectEditorToBookmarks(BookmarksWindow *bookmarks, TolmCodeEdit *editor)
{
  markEditorBookmarks(bookmarks, editor);
  QObject::connect(editor, &CodeEdit::bookmarkToggled, bookmarks, [bookmarks, editor](int line, int fill) {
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
}

} // namespace

void TolmWindow::connectEditorBookmarks(TolmCodeEdit *editor)
{
  BookmarksWindow *bookmarks = bookmarksWindowOf(this);
  if (!bookmarks)
    return;
  if (editor)
    connectEditorToBookmarks(bookmarks, editor);
  // The window's own connections, once.
  if (property("bookmarksConnected").toBool())
    return;
  setProperty("bookmarksConnected", true);
  // The window's rows are the solution's bookmarks, gone when another
  // solution's session is read.
  new WindowSession(
    this, bookmarks, QStringLiteral("Bookmarks"),
    [bookmarks](QDomDocument &, QDomElement &element, const QString &) { bookmarks->saveSession(element); },
    [bookmarks](const QDomElement &element, const QString &) { bookmarks->restoreSession(element); },
    [bookmarks] { bookmarks->clearAllBookmarks(true); });
  // Restored rows mark the lines of the editors already open.
  connect(bookmarks, &BookmarksWindow::bookmarksRestored, this, [this, bookmarks] {
    for (TolmCodeEdit *code : codeEditors())
      markEditorBookmarks(bookmarks, code);
  });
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
  connectBookmarkCommands(bookmarks);
}


void TolmWindow::connectBookmarkCommands(BookmarksWindow *bookmarks)
{
  // The commands on the active code editor's file and caret line; without
  // one nothing happens.
  auto onEditor = [this](const char *name, std::function<void(TolmCodeEdit *)> run) {
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))) {
      action->setEnabled(true);
      connect(action, &QAction::triggered, this, [this, run] {
        TolmCodeEdit *editor = currentCodeEdit(false);
        if (editor && !editor->filePath().isEmpty())
          run(editor);
      });
    }
  };
  for (int k = 1; k <= 9; ++k) {
    // Numbered bookmark k: the caret line, marked with the default fill.
    onEditor(QStringLiteral("BookmarkSet%1").arg(k).toLatin1().constData(), [bookmarks, k](TolmCodeEdit *editor) {
      const int line = editor->document()->caret().line;
      const CodeEditBuffer &buffer = editor->document()->buffer();
      const QString text = line < buffer.lineCount() ? buffer.peekLine(line)->text.simplified() : QString();
      editor->setLineBookmark(line, BookmarksWindow::defaultFill());
      bookmarks->dropBookmark(k, editor->filePath(), line, editor->document()->caret().column, text);
    });
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("BookmarkGoTo%1").arg(k)))) {
      action->setEnabled(true);
      connect(action, &QAction::triggered, bookmarks, [bookmarks, k] { bookmarks->goToBookmark(k); });
    }
  }
  onEditor("BookmarkNextInDocument", [bookmarks](TolmCodeEdit *e) {
    bookmarks->nextBookmarkInDocument(e->filePath(), e->document()->caret().line);
  });
  onEditor("BookmarkPrevInDocument", [bookmarks](TolmCodeEdit *e) {
    bookmarks->prevBookmarkInDocument(e->filePath(), e->document()->caret().line);
  });
  onEditor("BookmarkFirstInDocument", [bookmarks](TolmCodeEdit *e) { bookmarks->firstBookmarkInDocument(e->filePath()); });
  onEditor("BookmarkLastInDocument", [bookmarks](TolmCodeEdit *e) { bookmarks->lastBookmarkInDocument(e->filePath()); });
  onEditor("BookmarkClearAllInDocument",
           [bookmarks](TolmCodeEdit *e) { bookmarks->clearAllBookmarksInDocument(e->filePath()); });
  onEditor("BookmarkClear", [bookmarks](TolmCodeEdit *e) {
    const int line = e->document()->caret().line;
    e->clearLineBookmark(line);
    bookmarks->clearBookmark(e->filePath(), line);
  });
  // The moves through the whole list go through the window's rows (a
  // current binary editor moves through its own bookmarks instead); they
  // are there while the window has rows.
  const std::pair<const char *, void (BookmarksWindow::*)()> moves[] = {{"BookmarkNext", &BookmarksWindow::nextBookmark},
                                                                        {"BookmarkPrev", &BookmarksWindow::prevBookmark},
                                                                        {"BookmarkFirst", &BookmarksWindow::firstBookmark},
                                                                        {"BookmarkLast", &BookmarksWindow::lastBookmark}};
  for (const auto &[name, move] : moves)
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      connect(action, &QAction::triggered, bookmarks, [this, bookmarks, move = move] {
        if (!qobject_cast<BinaryEdit *>(currentEdit(false)))
          (bookmarks->*move)();
      });
  auto refreshMoves = [this, bookmarks] {
    const bool rows = !bookmarks->table().marks().isEmpty();
    const bool binary = qobject_cast<BinaryEdit *>(currentEdit(false)) != nullptr;
    for (const char *name : {"BookmarkNext", "BookmarkPrev", "BookmarkFirst", "BookmarkLast"})
      if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))) {
        action->setEnabled(rows || binary);
        // Enabled for the rows, not only for a binary editor.
        if (rows)
          action->setProperty("enabledForBinaryEditor", false);
      }
  };
  connect(bookmarks, &BookmarksWindow::bookmarksChanged, this, refreshMoves);
  refreshMoves();
}
