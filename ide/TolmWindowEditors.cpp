// The main window's editors: how a file becomes an editor window, the
// untitled documents, the header and source switch, the editor lists and
// the window list, saving all, closing, and the reload of files changed
// outside the IDE.

#include "EditorFields.h"
#include "TolmLabel.h"
#include "Bookmark.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "QMyListBox.h"
#include "SessionObject.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"
#include "ElfDisassemblyCodeEdit.h"
#include "LoadFileDisassemblyCodeEdit.h"
#include "BinaryEdit.h"

#include "FileDialog.h"
#include "HelpContentsWindow.h"
#include "WindowGroup.h"
#include "WindowsWindow.h"
#include "WorkspaceWindows.h"
#include "HistoryManager.h"
#include "Waypoints.h"

#include <QRegularExpression>
#include <QApplication>
#include <QDomDocument>
#include <QWindowStateChangeEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <tuple>

namespace {
// A function-local static holds the factory, so one is shared by the whole process and it exists
// from the first call, whatever the order of static initialisation. It stays empty until
// setBinaryEditorFactory assigns through this reference, which is why both binary open paths test
// it before calling it.
TolmWindow::BinaryEditorFactory &binaryFactory()
{
  static TolmWindow::BinaryEditorFactory factory;
  return factory;
}

// Looks the action up by name at each call. Null when no object has the name or the object is not
// a QAction, so callers test the result before using it.
QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))); }

// Null when there is no settings object, or when option() gives null for the key. Each caller then
// falls back on its own default.
EnvironmentPropertyValue *environmentOption(const QString &key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(key) : nullptr;
}

// The setting is forced into 1 to 9: a stored 0 gives 1, a stored 20 gives 9, and a missing option
// gives 9.
int maxWindowMenuItems()
{
  EnvironmentPropertyValue *value = environmentOption(QStringLiteral("Environment/Max Window Menu Items"));
  return value ? qBound(1, value->intValue(), 9) : 9;
}

QString caption() { return QString::fromUtf8(tolmName()); }

// The path elided to a width in characters, from the left or the middle.
QString elided(const QString &path, int width, bool middle)
{
  // With width 40, a path of 50 characters becomes "..." and its last 37 characters. Elided in the
  // middle it keeps 18 at the head (37 / 2 rounded down) and 19 at the tail, and 18 + 3 + 19 is
  // again 40.
  if (path.size() <= width)
    return path;
  if (!middle)
    return QStringLiteral("...") + path.right(width - 3);
  const int head = (width - 3) / 2;
  return path.left(head) + QStringLiteral("...") + path.right(width - 3 - head);
}

// Empty while no solution is loaded, so a caller that needs a real path checks for a solution
// first.
QString solutionFilePath()
{
  ProjectSystem *ps = ProjectSystem::instance();
  return ps && ps->solution() ? ps->path(ps->solution(), QStringLiteral("Common")).absFilePath() : QString();
}

// The fallback serves both when there is no GUIBuilder yet and when its text for the key is empty.
QString textFromDescription(const QString &key, const QString &fallback)
{
  const QString text = GUIBuilder::instance() ? GUIBuilder::instance()->text(key) : QString();
  return text.isEmpty() ? fallback : text;
}
} // namespace

// Builds the editor state on first use and does the one-time wiring that depends on it. It is
// const because const queries such as editors() come through here, hence the const_cast. The
// member is assigned before anything is connected, so a callback that calls editorFields() finds
// the finished object and does not build a second one.
EditorFields *TolmWindow::editorFields() const
{
  if (!editorFields_) {
    auto *self = const_cast<TolmWindow *>(this);
    editorFields_ = new EditorFields(self);
    // An opener that was set earlier is kept; the built-in one only fills the gap.
    if (!self->locationOpener())
      self->setLocationOpener(&editorFields_->opener);
    // The activation list follows the focus into editors.
    editorFields_->focusConnection = connect(qApp, &QApplication::focusChanged, self, [self](QWidget *, QWidget *now) {
      // When focus goes nowhere (now is null) the order stays as it is, so the last editor used
      // remains first in the list.
      if (self->isClosing() || !now)
        return;
      EditorFields *f = self->editorFields();
      // Focus often lands on a child widget of the editor, so the walk goes up the parents until
      // it meets a registered editor. A code editor that addEditor has not registered is passed
      // over.
      for (QWidget *w = now; w; w = w->parentWidget()) {
        auto *code = qobject_cast<TolmCodeEdit *>(w);
        if ((code && f->code.contains(code)) || f->binary.contains(w)) {
          // Removing before prepending moves the editor to the front without leaving a duplicate.
          // Index 0 is thus the editor in use and index 1 the one before it, which
          // windowSwitchPreviousClicked relies on.
          f->activation.removeAll(w);
          f->activation.prepend(w);
          // The status bar's fields are those of the editor the user is in
          // now (its caret, its insert mode).
          self->updateEditInfo();
          self->syncExplorerToEditor(w);
          return;
        }
      }
    });
    // The Windows window and the explorer reach the editors while this
    // window lives.
    QPointer<TolmWindow> guard(self);
    // The callbacks are handed to WindowsWindow and may be called after this window is gone, so
    // they hold the QPointer guard. The lists then come back empty, the current editor is null and
    // the focus request does nothing.
    WindowsWindow::setEditorSource(EditorSource{
      [guard] {
        QList<EditorEntry> list;
        if (guard)
          for (QWidget *e : guard->editors())
            list.append(windowsEditorEntry(e));
        return list;
      },
      [guard] {
        QList<EditorEntry> list;
        if (guard)
          for (QWidget *e : guard->editorsByActivation())
            list.append(windowsEditorEntry(e));
        return list;
      },
      [guard]() -> QWidget * { return guard ? guard->currentEdit(true) : nullptr; },
      [](QWidget *e) {
        if (auto *code = qobject_cast<CodeEdit *>(e))
          return code->save();
        // An editor that is no CodeEdit is saved through an invokable method found by name. If the
        // call can't be made, saved keeps its false and the save counts as failed.
        bool saved = false;
        QMetaObject::invokeMethod(e, "save", Q_RETURN_ARG(bool, saved));
        return saved;
      },
      [](QWidget *e) { return e->close(); },
      [guard](QWidget *e) {
        if (guard)
          guard->focusEdit(e);
      }});
    // Alt+0 shows or hides the bottom area, wherever the focus is.
    auto *toggle = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_0), self);
    toggle->setContext(Qt::WindowShortcut);
    connect(toggle, &QShortcut::activated, self, [self] {
      // isHidden() tells whether the area itself was hidden, where isVisible() would also be false
      // because of a hidden parent. Passing it to setVisible() therefore flips the area's own
      // state.
      if (auto *bottom = self->findChild<QWidget *>(QStringLiteral("Bottom Splitter")))
        bottom->setVisible(bottom->isHidden());
    });
    // Places of build results and explorer rows open in the code editor.
    ProjectWindow::setTextFileOpener([guard](const QString &path, int line, int column) {
      if (guard)
        guard->openFileAtLine(Path(path), column + 1, line + 1);
    });
  }
  return editorFields_;
}

// Opens the file through openFileAtLine and then refines the caret from what the bookmark carries.
// The answer tells only whether an editor was opened: a quoted name that isn't found still gives
// true, while a refused or unreadable file leaves both pointers null, skips the refinements and
// gives false.
bool EditorLocationOpener::openLocation(const Bookmark &bookmark)
{
  auto *editor = window_->openFileAtLine(Path(bookmark.location()), bookmark.column(), bookmark.line());
  auto *code = qobject_cast<TolmCodeEdit *>(editor);
  // The caret stays on the bookmark's column (or where the line put it),
  // and what the place was found by becomes the editor's find text.
  if (code && bookmark.line() > 0 && !bookmark.findText().isEmpty())
    code->putCursorOn(bookmark.column() > 0 ? bookmark.column() - 1 : code->document()->caret().column,
                      bookmark.findText());
  // A diagnostic that quotes a name ("... before 'x'", "variable 'count'")
  // puts the caret on that name in its line, else in the line above.
  const int kind = bookmark.kind();
  if (code && bookmark.line() > 0 && kind >= Bookmark::Note && kind <= Bookmark::Error + 1) {
    QString word;
    // The order of the patterns matters. For "expected ';' before 'x'" the first one captures x,
    // while the second alone would capture the semicolon. "unused variable 'count'" fails the
    // first and gives count by the second. With no quotes the word stays empty and the caret is
    // left alone.
    for (const char *pattern : {".*? before '(.*?)'", ".*?'(.*?)'"}) {
      const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(bookmark.title());
      if (match.hasMatch()) {
        word = match.captured(1);
        break;
      }
    }
    CodeEditDocument *document = code->document();
    if (!word.isEmpty()) {
      for (int line = bookmark.line() - 1; line >= 0 && line >= bookmark.line() - 2; --line) {
        // The file may have become shorter since the diagnostic was made. A line past the end is
        // skipped, not given up on, because the line above may still exist.
        if (line >= document->lineCount())
          continue;
        const int at = int(document->buffer().lineText(line).indexOf(word));
        if (at >= 0) {
          document->beginTransaction();
          document->setCaret(line, at);
          document->endTransaction();
          code->ensureCaretVisible();
          break;
        }
      }
    }
  }
  // A note, warning or error shows its message at the place.
  if (code)
    code->showDiagnosticPopup(bookmark);
  return editor != nullptr;
}

// Replaces the one factory used for binary editors from now on; editors already open keep the
// widget they have.
void TolmWindow::setBinaryEditorFactory(BinaryEditorFactory factory) { binaryFactory() = std::move(factory); }

QList<TolmCodeEdit *> TolmWindow::codeEditors() const { return editorFields()->code; }
QList<QWidget *> TolmWindow::binaryEditors() const { return editorFields()->binary; }

// Code editors come first, then binary ones, each in the order they were added. The window list
// depends on this: refreshWindowActions numbers its entries by this order and selectEditorByIndex
// turns a number back into an editor with it. The result is a separate list, so callers can close
// editors while they loop over it.
QList<QWidget *> TolmWindow::editors() const
{
  QList<QWidget *> all;
  for (TolmCodeEdit *e : editorFields()->code)
    all.append(e);
  all += editorFields()->binary;
  return all;
}

// Editors that have not had the focus yet are appended at the end, so the answer covers the open
// editors, most recently used first. The stored list is completed in passing, which is why this
// method is not const.
QList<QWidget *> TolmWindow::editorsByActivation()
{
  EditorFields *f = editorFields();
  for (QWidget *e : editors())
    if (!f->activation.contains(e))
      f->activation.append(e);
  return f->activation;
}

// Takes the document's path for a code editor whose document has one, else the widget's "path"
// property. Empty for a null editor or when that property is unset; findEditor skips such editors
// and refreshWindowActions shows their title instead.
QString TolmWindow::editorPath(QWidget *editor)
{
  // A listing of a file is no document of that file (it is never saved
  // there): its path is the one its opener gave it.
  if (auto *code = qobject_cast<TolmCodeEdit *>(editor); code && code->document()->hasPath())
    return code->filePath().toString();
  return editor ? editor->property("path").toString() : QString();
}

// A CodeEdit answers for itself; other editors are asked through their "modified" property. Null,
// or an editor without the property, counts as unmodified.
bool TolmWindow::isEditorModified(QWidget *editor)
{
  if (auto *code = qobject_cast<CodeEdit *>(editor))
    return code->isModified();
  return editor && editor->property("modified").toBool();
}

// Editors of both kinds are searched, which lets openTextFile and openBinaryFile keep a file open
// in one editor at a time. Editors without a path are left out first, so an empty path can't match
// an untitled document.
QWidget *TolmWindow::findEditor(const Path &path) const
{
  for (QWidget *e : editors())
    if (!editorPath(e).isEmpty() && Path(editorPath(e)) == path)
      return e;
  return nullptr;
}

// Compares path(), which can differ from filePath() when the debugger knows the file by another
// name. openTextFile clears that other name once the file is opened by its own path.
TolmCodeEdit *TolmWindow::findCodeEditByDebugPath(const Path &path) const
{
  for (TolmCodeEdit *e : editorFields()->code)
    if (Path(e->path()) == path)
      return e;
  return nullptr;
}

WindowGroup *TolmWindow::editGroup() const { return dockSite(QStringLiteral("DockEditLeft")); }

// Starts with the object itself and climbs the QObject parents. Null in gives null out, so a focus
// widget can be passed without a check.
WindowGroup *TolmWindow::groupOf(QObject *object)
{
  for (QObject *o = object; o; o = o->parent())
    if (auto *group = qobject_cast<WindowGroup *>(o))
      return group;
  return nullptr;
}

// With true it is the window shown in the edit group, wherever the focus is; with false it is the
// one shown in the group around the focus. It may be something other than an editor, so callers
// check it against the editor lists.
QWidget *TolmWindow::currentGroupWidget(bool inEditGroup) const
{
  WindowGroup *group = inEditGroup ? editGroup() : groupOf(QApplication::focusWidget());
  return group ? group->currentWindow() : nullptr;
}

// An editor around the focus wins in both modes; the flag only picks the group that is asked when
// there is none. The contains test turns a group's window that is no editor, or a null one, into
// null.
QWidget *TolmWindow::currentEdit(bool inEditGroup) const
{
  const QList<QWidget *> all = editors();
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (all.contains(w))
      return w;
  QWidget *top = currentGroupWidget(inEditGroup);
  return all.contains(top) ? top : nullptr;
}

// Passing false searches further than true: the focus, then the focused group, then the edit group
// as a last resort. A command given from a dock window thus still reaches the code editor in view.
// currentEdit(false) lacks that last step, so the two can differ.
TolmCodeEdit *TolmWindow::currentCodeEdit(bool inEditGroup) const
{
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto *code = qobject_cast<TolmCodeEdit *>(w); code && editorFields()->code.contains(code))
      return code;
  auto *top = qobject_cast<TolmCodeEdit *>(currentGroupWidget(inEditGroup));
  if (!top && !inEditGroup)
    top = qobject_cast<TolmCodeEdit *>(currentGroupWidget(true));
  return top && editorFields()->code.contains(top) ? top : nullptr;
}

// The editor deletes itself when closed, so nobody may keep a plain pointer to it past that. It is
// in no list until addEditor registers it; a caller that gives up before then deletes it.
TolmCodeEdit *TolmWindow::newCodeEdit(QWidget *parent)
{
  auto *editor = new TolmCodeEdit(parent, 0);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  return editor;
}

// Registers an editor, connects it to the window, puts it in a group and gives it the focus. A
// code editor is appended without a check for duplicates, so it must come here once. Binary
// editors may already be listed, since both functions that create them append them first, hence
// the contains test on that branch.
void TolmWindow::addEditor(QWidget *editor, WindowGroup *group)
{
  EditorFields *f = editorFields();
  connect(editor, &QObject::destroyed, this, &TolmWindow::editorDestroyed);
  if (auto *code = qobject_cast<TolmCodeEdit *>(editor)) {
    f->code.append(code);
    applyEditorSettings(code);
    connectEditorBookmarks(code);
    connectClipboardRing(code);
    markBuildResults(code);
    auto *status = qobject_cast<TolmStatusBar *>(statusBar());
    connect(code, &CodeEdit::error, status, &TolmStatusBar::error);
    connect(code, &CodeEdit::message, this, &TolmWindow::showMessage);
    connect(code, &CodeEdit::note, this, &TolmWindow::showNote);
    connect(code, &CodeEdit::finished, this, &TolmWindow::updateEditInfo);
    if (helpContents_)
      connect(code, qOverload<const QString &>(&CodeEdit::help), helpContents_, &HelpContentsWindow::showHelpOnKeyword);
    connect(code->document(), &CodeEditDocument::saved, this, &TolmWindow::editorSaved);
    connect(code->document(), &CodeEditDocument::renamed, this, &TolmWindow::editorRenamed);
    connect(code->document(), &CodeEditDocument::modificationChanged, this, &TolmWindow::updateEditInfo);
    // The editor's window carries the document's modified state, which its
    // heading button shows.
    code->setWindowModified(code->document()->isModified());
    // modificationChanged reports later changes only, so the present state was copied just before.
    // Without that, a document already modified on arrival would show as unmodified until its next
    // change.
    connect(code->document(), &CodeEditDocument::modificationChanged, code, &QWidget::setWindowModified);
    // The path is read when the signal arrives, not when it is connected, so line changes after a
    // rename are reported under the new name.
    connect(code->document(), &CodeEditDocument::numberOfLinesChanged, this,
            [this, code](int line, int delta) { emit fileLinesChanged(Path(code->filePath()), line, delta); });
    connect(code, &TolmCodeEdit::openFileRequested, this,
            [this](const QString &path, int line, int column) { openFileAtLine(Path(path), column, line); });
  } else if (!f->binary.contains(editor)) {
    f->binary.append(editor);
  }
  if (auto *binary = qobject_cast<BinaryEdit *>(editor)) {
    // The status bar and the Edit commands follow the binary editor's
    // caret and edits; its context menu names the window's commands.
    connect(binary, &BinaryEdit::finished, this, &TolmWindow::updateEditInfo, Qt::UniqueConnection);
    // The unique connection keeps a second pass through here for the same editor from calling the
    // slot twice per signal.
    connect(binary, &BinaryEdit::editorFocused, this, &TolmWindow::editorFocused, Qt::UniqueConnection);
    // Saved under another name: the window list names the new file.
    if (!binary->property("renameFollowed").toBool()) {
      // Qt::UniqueConnection does not work with lambdas, so a property on the editor records that
      // the connection below exists.
      binary->setProperty("renameFollowed", true);
      connect(binary, &BinaryEdit::renamed, this, [this](BinaryEdit *renamed) {
        refreshWindowActions(renamed);
        updateEditInfo();
      });
    }
    // The lookup is one setting for the whole BinaryEdit class, so setting it again for the next
    // editor changes nothing. Slots other than these two get null.
    BinaryEdit::setWindowCommandLookup([](const char *slot) -> QAction * {
      if (qstrcmp(slot, "toggleReadOnly()") == 0)
        return command("EditToggleReadOnly");
      if (qstrcmp(slot, "find()") == 0)
        return command("EditFind");
      return nullptr;
    });
    // The Bookmarks menu's moves reach the current binary editor's bookmarks.
    if (!property("binaryBookmarkMoves").toBool()) {
      // Connected once per window and not per editor. The handlers look up the current editor when
      // triggered, so one connection serves whichever binary editor is current; connecting for
      // each editor would move several bookmarks per click.
      setProperty("binaryBookmarkMoves", true);
      const std::pair<const char *, void (BinaryEdit::*)()> moves[] = {{"BookmarkNext", &BinaryEdit::bookmarkNext},
                                                                       {"BookmarkPrev", &BinaryEdit::bookmarkPrev},
                                                                       {"BookmarkFirst", &BinaryEdit::bookmarkFirst},
                                                                       {"BookmarkLast", &BinaryEdit::bookmarkLast}};
      // The lambda copies the member pointer with move = move because C++17 does not let a
      // structured binding be captured by its plain name.
      for (const auto &[name, move] : moves)
        if (QAction *action = command(name))
          connect(action, &QAction::triggered, this, [this, move = move] {
            if (auto *current = qobject_cast<BinaryEdit *>(currentEdit(false)))
              (current->*move)();
          });
    }
  }
  connectWindowsWindow(editor);
  // The caller's group wins over the edit group. Should there be neither, focusEdit below still
  // shows the editor as it stands.
  WindowGroup *target = group ? group : editGroup();
  if (target)
    target->addWindow(editor, WindowGroup::Focused);
  focusEdit(editor);
  refreshWindowActions(editor);
}

// Runs from the destroyed signal and also directly from closeEditor, so it can run twice for one
// editor. The second pass finds nothing to remove, which is harmless.
void TolmWindow::editorDestroyed(QObject *object)
{
  // The member is tested directly because the editorFields() accessor would build a new set of
  // fields, with all its connections, if none existed.
  if (!editorFields_)
    return;
  // The object is no longer a widget here: only its address is compared.
  const auto same = [object](const QObject *o) { return o == object; };
  editorFields_->activation.removeIf(same);
  editorFields_->code.removeIf(same);
  editorFields_->binary.removeIf(same);
  editorFields_->declinedTimes.remove(object);
  // The refresh waits for the event loop, when the closing is over and the focus has settled on
  // another widget. The window may have started to close in the meantime, hence the second test
  // inside; having this as context drops the call if the window is destroyed first.
  if (!isClosing())
    QTimer::singleShot(0, this, [this] {
      if (isClosing())
        return;
      refreshWindowActions(currentEdit(true));
      // The status bar's editor fields are the next editor's, or empty
      // when the last one went.
      updateEditInfo();
    });
}

// Brings the editor to the front of its group, gives it the keyboard and makes it the most recent
// one. The activation list is updated here as well as in the focus handler, since setFocus on a
// widget that already has the focus raises no focusChanged.
void TolmWindow::focusEdit(QWidget *editor)
{
  if (!editor)
    return;
  if (WindowGroup *group = WindowGroup::groupOf(editor))
    group->showWidget(editor, true);
  else
    editor->show();
  // A widget with a focus proxy hands its keyboard input to that proxy, so the proxy is the one to
  // focus.
  QWidget *target = editor->focusProxy() ? editor->focusProxy() : editor;
  target->setFocus(Qt::OtherFocusReason);
  EditorFields *f = editorFields();
  f->activation.removeAll(editor);
  f->activation.prepend(editor);
  syncExplorerToEditor(editor);
}

// The counter is shared by all templates and raised before use: from 0, "File%1.txt" gives
// File1.txt and then File2.txt. A name without %1 uses up no number. The title is set before
// addEditor because the window list built there shows the title of an editor that has no path.
TolmCodeEdit *TolmWindow::newTextDocument(const QString &nameTemplate)
{
  EditorFields *f = editorFields();
  auto *editor = newCodeEdit(this);
  // A template without a number place is the name itself.
  const QString name = nameTemplate.contains(QLatin1String("%1")) ? nameTemplate.arg(++f->textCounter) : nameTemplate;
  editor->document()->setFileName(Path(name), false);
  editor->chooseParser(name);
  editor->setWindowTitle(name);
  addEditor(editor, editGroup());
  updateEditInfo();
  return editor;
}

// Null when no factory is set or the factory makes no editor.
QWidget *TolmWindow::newBinaryEditor(const QString &name, const QByteArray &bytes)
{
  if (!binaryFactory())
    return nullptr;
  QWidget *editor = binaryFactory()(this);
  if (!editor)
    return nullptr;
  editor->setAttribute(Qt::WA_DeleteOnClose);
  editor->hide();
  // setData takes a pointer to a changeable array while the argument is const, so a local copy is
  // handed over.
  QByteArray data = bytes;
  if (auto *binary = qobject_cast<BinaryEdit *>(editor))
    binary->setData(&data);
  editorFields()->binary.append(editor);
  editor->setWindowTitle(name);
  addEditor(editor, editGroup());
  focusEdit(editor);
  updateEditInfo();
  return editor;
}

void TolmWindow::newBlankFile() { newTextDocument(QStringLiteral("File%1.txt")); }

void TolmWindow::pasteNewDocument()
{
  TolmCodeEdit *editor = newTextDocument(QStringLiteral("File%1.txt"));
  editor->paste();
  // Pasting leaves the caret behind the pasted text; the new document is shown from its start.
  editor->documentStart();
}

namespace {
// Only regular files are opened: opening a FIFO waits for a writer and
// reading a device may never end, and a directory has no contents.  Says
// so and answers false for an existing path of any other kind.
bool refusesIrregular(TolmWindow *window, const Path &path)
{
  // A path that doesn't exist is not refused here, so the load that follows deals with it.
  // QFileInfo follows symbolic links, so a link to a regular file passes and a link to a directory
  // is refused.
  const QFileInfo info(path.toString());
  if (!info.exists() || info.isFile())
    return false;
  TolmMessageBox::run(TolmMessageBox::Warning, window, caption(), QStringLiteral("Cannot open ") + path.fileName(),
                      path.toString() + (info.isDir() ? QStringLiteral(" is a directory, not a file.")
                                                      : QStringLiteral(" is not a regular file.")),
                      TolmMessageBox::Ok);
  return true;
}

// A visit of the editor's file at its caret, in the file history (not
// while a solution loads).
void recordVisit(TolmWindow *window, TolmCodeEdit *code)
{
  if (!window->isDisplayEnabled() || !code->document()->hasPath())
    return;
  const CodeBufferPosition caret = code->document()->caret();
  WorkspaceHistories::of(window)->files()->addBookmark(
    Bookmark(code->filePath(), caret.line + 1, caret.column + 1, QFileInfo(code->filePath()).fileName()));
}
} // namespace

// Finds or creates the code editor of a file and focuses it. Null means that the path is no
// regular file, that the file is open in another kind of editor, or that loading failed. For a
// file already open in a code editor, modState, codec, icon and group have no effect: the editor
// stays as and where it is, and a caller that wants it elsewhere moves it afterwards.
TolmCodeEdit *TolmWindow::openTextFile(const Path &path, int modState, const QString &codec, const QPixmap &icon,
                                       WindowGroup *group)
{
  if (refusesIrregular(this, path))
    return nullptr;
  if (QWidget *existing = findEditor(path)) {
    if (auto *code = qobject_cast<TolmCodeEdit *>(existing)) {
      focusEdit(code);
      recordVisit(this, code);
      return code;
    }
    TolmMessageBox::run(TolmMessageBox::Warning, this, caption(), QStringLiteral("Cannot open ") + path.fileName(),
                        QStringLiteral("The file is open in another type of editor.  Files can only be opened as\n"
                                       "one type at a time. Close the existing editor and try again."),
                        TolmMessageBox::Ok);
    focusEdit(existing);
    return nullptr;
  }
  // An editor that showed this file under the debugger's name for it now
  // goes by its own path again.
  for (TolmCodeEdit *code : editorFields()->code)
    if (Path(code->path()) == path && Path(code->filePath()) != path)
      code->setPath(QString());
  // The encoding is settled in three steps: the caller's, then the file_codec property of the
  // file's node in the active configuration, then "Default". It has to be known before loadFile
  // turns the bytes into text.
  QString codecName = codec;
  if (codecName.isEmpty()) {
    // A file of the solution is read with its node's encoding.
    ProjectSystem *ps = ProjectSystem::instance();
    ProjectWindow *explorer = ProjectWindow::instance();
    if (ps && ps->solution() && explorer)
      if (ProjectItem *item = explorer->itemForPath(path.toString()); item && item->element())
        codecName = ps->propertyValue(item->element(), QStringLiteral("file_codec"), buildConfiguration());
    if (codecName.isEmpty())
      codecName = QStringLiteral("Default");
  }
  TolmCodeEdit *editor = newCodeEdit(this);
  editor->hide();
  editor->document()->setCodecName(codecName);
  if (!editor->loadFile(path)) {
    // A plain delete is enough, since the editor has not reached addEditor yet: no list holds it
    // and no signal of it is connected to this window.
    delete editor;
    return nullptr;
  }
  editor->setWindowTitle(path.fileName());
  // The group's button shows the file name; a given icon goes with it.
  if (!icon.isNull())
    editor->setWindowIcon(QIcon(icon));
  if (modState)
    editor->document()->setModState(modState, true);
  addEditor(editor, group ? group : editGroup());
  recordVisit(this, editor);
  return editor;
}

// The counterpart of openTextFile for binary editors, with the same refusals. A file open in a
// code editor is not opened a second time: the user is told and that editor gets the focus.
QWidget *TolmWindow::openBinaryFile(const Path &path, int modState, const QPixmap &icon)
{
  if (refusesIrregular(this, path))
    return nullptr;
  if (QWidget *existing = findEditor(path)) {
    if (!qobject_cast<TolmCodeEdit *>(existing)) {
      focusEdit(existing);
      return existing;
    }
    TolmMessageBox::run(TolmMessageBox::Warning, this, caption(), QStringLiteral("Cannot open ") + path.fileName(),
                        QStringLiteral("The file is open in another type of editor.  Files can only be opened as\n"
                                       "one type at a time. Close the existing editor and try again."),
                        TolmMessageBox::Ok);
    focusEdit(existing);
    return nullptr;
  }
  if (!binaryFactory()) {
    showError(QStringLiteral("Cannot open %1: no binary editor is available").arg(path.toString()));
    return nullptr;
  }
  QWidget *editor = binaryFactory()(this);
  if (!editor)
    return nullptr;
  editor->setAttribute(Qt::WA_DeleteOnClose);
  editor->hide();
  // load is called by name because the factory promises no more than a QWidget. If the editor has
  // no matching invokable method, loaded stays false and the editor is dropped as for an
  // unreadable file.
  bool loaded = false;
  QMetaObject::invokeMethod(editor, "load", Q_RETURN_ARG(bool, loaded), Q_ARG(QString, path.toString()));
  if (!loaded) {
    delete editor;
    return nullptr;
  }
  editorFields()->binary.append(editor);
  editor->setWindowTitle(path.fileName());
  if (!icon.isNull())
    editor->setWindowIcon(QIcon(icon));
  // The binary editor takes modState as a plain yes or no: whatever is not 0 makes it read-only.
  if (modState)
    editor->setProperty("readOnly", true);
  addEditor(editor, editGroup());
  return editor;
}

// A null answer need not be a failure. When a registered type's default operation opens no editor
// for the path, as when a solution is loaded, findEditor has nothing to return. modState matters
// only for files of no registered type.
QWidget *TolmWindow::openFile(const Path &path, int modState)
{
  // A registered kind of file does its default operation (a solution
  // loads, a binary opens in the binary editor, a package installs, the
  // others edit); whatever editor then shows the file is the answer.
  if (refusesIrregular(this, path))
    return nullptr;
  if (FileType *type = fileTypes_.fileType(path)) {
    type->performDefault(path, nullptr);
    return findEditor(path);
  }
  return openTextFile(path, modState, QString(), QPixmap(), editGroup());
}

// Opens by the name of a method. A name that is none of the three falls through to openFile, so
// the file's type decides.
void TolmWindow::openFile(const Path &path, const QString &how)
{
  if (how == QLatin1String("Text Editor"))
    openTextFile(path);
  else if (how == QLatin1String("Binary Editor"))
    openBinaryFile(path, 0, QPixmap());
  else if (how == QLatin1String("Run File"))
    runScript(path.toString(), path.toString());
  else
    openFile(path, 0);
}

TolmCodeEdit *TolmWindow::openFileAtLine(const Path &path, int column, int line)
{
  TolmCodeEdit *editor = openTextFile(path);
  if (editor && line > 0) {
    CodeEditDocument *document = editor->document();
    document->beginTransaction();
    editor->gotoLine(line, -1);
    if (column > 0)
      document->setCaret(line - 1, column - 1);
    document->endTransaction();
    editor->ensureCaretVisible();
  }
  return editor;
}

namespace {
// The counterpart of a source or header file: the first candidate that
// exists, or empty.
QString counterpart(const QString &file)
{
  const QFileInfo info(file);
  const QString name = info.fileName();
  // The last dot counts, so "a.b.cpp" has the base "a.b". A name without a dot has no counterpart.
  const int dot = int(name.lastIndexOf(QLatin1Char('.')));
  if (dot < 0)
    return QString();
  const QString base = info.path() + QLatin1Char('/') + name.left(dot);
  const QString extension = name.mid(dot + 1);
  // The order of the candidates decides when several exist: with foo.c and foo.cpp beside foo.h,
  // foo.c is the answer. An extension in neither list leaves no candidates, so the result is
  // empty. The comparison heeds case, which is why both s and S are listed.
  QStringList candidates;
  if (QStringList{"h", "hpp", "i", "inc"}.contains(extension))
    candidates = {".c", ".cpp", ".s", ".asm"};
  else if (QStringList{"c", "cpp", "s", "S", "asm"}.contains(extension))
    candidates = {".h", ".hpp"};
  for (const QString &c : candidates)
    if (QFileInfo::exists(base + c))
      return base + c;
  return QString();
}
} // namespace

// Works in both directions, since counterpart maps headers to sources and sources to headers. The
// file opens in the current editor's group, unless it is open already, in which case its editor is
// focused where it is.
void TolmWindow::goToHeader()
{
  TolmCodeEdit *current = currentCodeEdit(false);
  const QString other = current ? counterpart(current->filePath()) : QString();
  if (other.isEmpty()) {
    showMessage(textFromDescription(QStringLiteral("messages.tolm.cant_find_header"),
                                    QStringLiteral("Cannot find the corresponding header or source file")));
    return;
  }
  openTextFile(Path(other), 0, QString(), QPixmap(), WindowGroup::groupOf(current));
}

void TolmWindow::goToHeaderOpposite()
{
  TolmCodeEdit *current = currentCodeEdit(false);
  const QString other = current ? counterpart(current->filePath()) : QString();
  if (other.isEmpty()) {
    showMessage(textFromDescription(QStringLiteral("messages.tolm.cant_find_header"),
                                    QStringLiteral("Cannot find the corresponding header or source file")));
    return;
  }
  WindowGroup *left = dockSite(QStringLiteral("DockEditLeft"));
  WindowGroup *right = dockSite(QStringLiteral("DockEditRight"));
  // From the left group the file goes to the right one; from the right, or from a group that is
  // neither, it goes to the left.
  WindowGroup *target = WindowGroup::groupOf(current) == left ? right : left;
  TolmCodeEdit *opened = openTextFile(Path(other), 0, QString(), QPixmap(), target);
  // An editor that was already open is merely focused by openTextFile in its old group, so it is
  // moved across here. A newly opened one is in the target already.
  if (opened && target && WindowGroup::groupOf(opened) != target) {
    target->addWindow(opened, WindowGroup::Focused);
    focusEdit(opened);
  }
}

// Takes a drag with URLs of whatever kind; dropEvent then picks out the local files.
void TolmWindow::dragEnterEvent(QDragEnterEvent *event)
{
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    QMainWindow::dragEnterEvent(event);
}

void TolmWindow::dropEvent(QDropEvent *event)
{
  QStringList files;
  for (const QUrl &url : event->mimeData()->urls())
    if (url.isLocalFile())
      files << url.toLocalFile();
  // A drop of nothing but remote URLs ends here and is left to the base class.
  if (files.isEmpty()) {
    QMainWindow::dropEvent(event);
    return;
  }
  // Dropped files go through openFile and so get the default operation of their type: a dropped
  // solution is loaded, not shown as text.
  for (const QString &file : std::as_const(files))
    openFile(Path(file), 0);
  event->acceptProposedAction();
}

void TolmWindow::fileOpenFileClicked()
{
  // With the quick-open key held, the popup over the solution's files.
  if (isQuickOpen()) {
    openQuickClicked();
    return;
  }
  QString start;
  if (TolmCodeEdit *current = currentCodeEdit(false); current && current->document()->hasPath())
    start = QFileInfo(current->filePath()).path();
  else if (ProjectSystem *ps = ProjectSystem::instance(); ps && ps->solution())
    start = QFileInfo(solutionFilePath()).path();
  else
    start = QDir::homePath();
  // The window's own file dialog, which remembers where the last one was.
  auto *dialog = findChild<FileDialog *>(QStringLiteral("open-file-dialog"), Qt::FindDirectChildrenOnly);
  // The dialog is found by its object name and made just once. Creating a new one per call would
  // lose the place it remembers.
  if (!dialog)
    dialog = new FileDialog(this, QStringLiteral("open-file-dialog"));
  const QStringList files = dialog->getOpenFileNames(true, false, start, QString(), QStringLiteral("Open File"), QString());
  for (const QString &file : files)
    openTextFile(Path(file));
}

namespace {
// Closes an editor as the user closing its window would: a modified one
// asks first.  False when it stays open.
bool closeEditor(QWidget *editor)
{
  // maybeSave answers below 0 when the document is not to be closed, and nothing has been changed
  // by then. Other kinds of editor skip this step, so a refusal can come only from their close().
  if (auto *code = qobject_cast<CodeEdit *>(editor))
    if (code->document()->maybeSave() < 0)
      return false;
  if (!editor->close())
    return false;
  // Gone from the lists and its group at once, not when it is deleted.
  if (WindowGroup *group = WindowGroup::groupOf(editor))
    group->removeWindow(editor);
  // A closed editor with WA_DeleteOnClose is destroyed later, from the event loop. Taking it off
  // the lists now means that code running before then, such as a loop that closes several editors,
  // no longer sees it.
  if (TolmWindow *window = TolmWindow::instance())
    window->editorDestroyed(editor);
  return true;
}
} // namespace

// Closes what the edit group shows, even when the focus is elsewhere; windowCloseFocused goes by
// the focus instead. A window in the group that is no listed editor is left alone.
void TolmWindow::fileCloseClicked()
{
  QWidget *current = currentGroupWidget(true);
  if (editors().contains(current))
    closeEditor(current);
}

void TolmWindow::windowCloseAllClicked()
{
  // Code editors whose kind is not 0 stay open. The first editor that refuses to close, for
  // instance because the user cancels the question about saving, ends the whole command.
  for (QWidget *editor : editors()) {
    if (auto *code = qobject_cast<TolmCodeEdit *>(editor); code && code->editorKind() != 0)
      continue;
    if (!closeEditor(editor))
      return;
  }
}

void TolmWindow::windowCloseFocused()
{
  // The innermost dock window or editor around the focus.
  const QList<QWidget *> all = editors();
  // At each level the dock window is tested before the editor, and the walk stops at the first
  // hit, so the innermost one is taken. A dock window is hidden, not closed, and the focus goes
  // back to the edit group.
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (auto *dock = qobject_cast<TolmDockWindow *>(w)) {
      dock->hideWindow();
      if (QWidget *current = currentGroupWidget(true))
        focusEdit(current);
      return;
    }
    if (all.contains(w)) {
      closeEditor(w);
      return;
    }
  }
}

// Modified editors fail the first test and are passed over without a question. The loop ends early
// only when an unmodified editor refuses to close.
void TolmWindow::closeAllUneditedWindows()
{
  for (QWidget *editor : editors())
    if (!isEditorModified(editor) && !closeEditor(editor))
      return;
}

// With the order A, B, C this focuses B, and focusEdit makes the order B, A, C. Calling it again
// returns to A, so repeated use switches between the last two editors.
void TolmWindow::windowSwitchPreviousClicked()
{
  const QList<QWidget *> list = editorsByActivation();
  if (list.size() >= 2)
    focusEdit(list.at(1));
}

void TolmWindow::editorNextTabClicked()
{
  if (WindowGroup *group = groupOf(QApplication::focusWidget()))
    group->step(1);
}

void TolmWindow::editorPrevTabClicked()
{
  if (WindowGroup *group = groupOf(QApplication::focusWidget()))
    group->step(-1);
}

// The editor is taken from sender(), so this works only as a slot of the editor's own signal.
// Called directly it would have no sender, and no entry of the window list would be checked.
void TolmWindow::editorFocused()
{
  if (isDisplayEnabled())
    refreshWindowActions(qobject_cast<QWidget *>(sender()));
}

void TolmWindow::editorRenamed()
{
  // The document is known from sender(). The loop doesn't stop at the first match, so several
  // editors on the same document would all get the new title.
  auto *document = qobject_cast<CodeEditDocument *>(sender());
  for (TolmCodeEdit *code : editorFields()->code)
    if (code->document() == document)
      code->setWindowTitle(document->path().fileName());
}

void TolmWindow::editorSaved()
{
  auto *document = qobject_cast<CodeEditDocument *>(sender());
  if (!document)
    return;
  const Path saved = document->path();
  // The solution's own file saved while the loaded tree has no changes of
  // its own: the tree is read again from it, keeping what the Project
  // Explorer showed and the active project.
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectWindow *explorer = ProjectWindow::instance();
  const QString solution = editorFields()->solutionPath;
  bool readable = false;
  // Reloading discards the loaded tree, so it is considered only when the tree has no unsaved
  // changes and the saved file is the solution's own.
  if (ps && explorer && ps->solution() && !solution.isEmpty() && Path(solution) == saved &&
      !ps->isSolutionModified()) {
    // Text that is no solution leaves the loaded tree as it is.
    QFile file(solution);
    QDomDocument check;
    QString error;
    int line = 0, column = 0;
    // The text is parsed as XML before the loaded solution is closed. Were the check left to the
    // reopening, one mistyped tag would close the solution with nothing to put in its place.
    readable = file.open(QIODevice::ReadOnly) && check.setContent(&file, &error, &line, &column);
    if (!readable)
      showError(QStringLiteral("%1:%2:%3: %4; the solution was not reloaded").arg(solution).arg(line).arg(column).arg(error));
  }
  if (readable) {
    // The explorer's state goes into a throwaway XML document before closeSolution, since there is
    // nothing left to read it from afterwards. It is read back only if the solution opens again,
    // with the same directory passed both times.
    SessionObject *state = sessionObjects().value(QStringLiteral("Project"));
    QDomDocument keep;
    QDomElement session = keep.createElement(QStringLiteral("session"));
    keep.appendChild(session);
    const QString directory = QFileInfo(solution).absolutePath();
    if (state)
      state->saveState(keep, session, directory);
    const QString project = activeProjectName();
    explorer->closeSolution();
    QString path = solution;
    if (explorer->openSolutionFile(path)) {
      if (state)
        state->restoreState(keep, session, directory);
      // Comes after the reopening, as the project must exist in the new tree before it can be made
      // active.
      if (!project.isEmpty())
        setActiveProjectName(project);
    }
  }
  // Sent after any reload, so whoever listens sees the solution as it now is.
  emit fileSaved(saved);
  updateEditInfo();
}

// Rewrites the window list from editors(). Three things limit it: the open editors, the setting
// and the number of actions. With 12 editors, a setting of 9 and at least 9 actions, 9 are listed
// and the other actions hidden. A null current leaves no entry checked.
void TolmWindow::refreshWindowActions(QWidget *current)
{
  const QList<TolmAction *> &list = windowListActions();
  const int maximum = maxWindowMenuItems();
  int i = 0;
  for (QWidget *editor : editors()) {
    // The setting is the number of editors listed.
    if (i >= maximum || i >= list.size())
      break;
    // Untitled documents have no path, so their title stands in for it.
    const QString path = editorPath(editor).isEmpty() ? editor->windowTitle() : editorPath(editor);
    TolmAction *action = list.at(i);
    action->setText(numberedMenuText(i, elided(path, 40, false)));
    action->setStatusTip(QStringLiteral("Activates the window containing ") + elided(path, 40, true) +
                         QLatin1Char('.'));
    action->setVisible(true);
    action->setChecked(editor == current);
    action->setData(QVariant::fromValue(static_cast<QObject *>(editor)));
    ++i;
  }
  editorFields()->listed = i;
  // The "no editors" entry and the numbered ones exclude each other: it shows exactly when nothing
  // was listed.
  if (noOpenEditorsAction())
    noOpenEditorsAction()->setVisible(i == 0);
  for (int j = i; j < list.size(); ++j)
    list.at(j)->setVisible(false);
  if (auto *windows = qobject_cast<WindowsWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_windows_window"))))
    QMetaObject::invokeMethod(windows, "refresh");
}

int TolmWindow::listedEditorCount() const { return editorFields()->listed; }

// An action's index is a position in editors(), the order refreshWindowActions filled the list by.
// The upper bound covers a list that has become shorter since the menu was built.
void TolmWindow::selectEditorByIndex()
{
  auto *action = qobject_cast<TolmAction *>(sender());
  const QList<QWidget *> all = editors();
  if (action && action->index() >= 0 && action->index() < all.size())
    focusEdit(all.at(action->index()));
}

// Brings the status fields and the Undo and Redo texts in line with the current editor, and ends
// with updateGUI(). The code editor is looked up with the edit group as fallback and the general
// one with the focused group, so the two can name different widgets; where both are present the
// code editor wins.
void TolmWindow::updateEditInfo()
{
  TolmCodeEdit *code = currentCodeEdit(true);
  QWidget *edit = currentEdit(false);
  if (WindowGroup *group = WindowGroup::groupOf(edit))
    (void)group;
  if (code) {
    if (QLabel *insert = statusItem(QStringLiteral("Show Insert Mode")))
      insert->setText(code->isOverwrite() ? QStringLiteral("OVR") : QStringLiteral("INS"));
    // The caret's place (or the size of the selection), and the waypoints
    // follow the place the user works at.
    if (QLabel *place = statusItem(QStringLiteral("Show Caret Pos")))
      place->setText(code->statusText());
    if (code->document()->hasPath()) {
      const int line = code->document()->caret().line;
      WorkspaceHistories::of(this)->trail()->trackLocation(
          Bookmark(Path(code->filePath()), line + 1, -1, code->lines().value(line).trimmed()));
    }
  }
  if (auto *binary = qobject_cast<BinaryEdit *>(edit); binary && !code) {
    if (QLabel *insert = statusItem(QStringLiteral("Show Insert Mode")))
      insert->setText(BinaryEdit::insertMode() ? QStringLiteral("INS") : QStringLiteral("OVR"));
    if (QLabel *place = statusItem(QStringLiteral("Show Caret Pos")))
      place->setText(binary->positionText());
  }
  // With no editor left there is no caret to tell of, nor a mode it types in.
  if (!code && !qobject_cast<BinaryEdit *>(edit))
    for (const char *field : {"Show Caret Pos", "Show Insert Mode"})
      if (QLabel *label = statusItem(QLatin1String(field)))
        label->clear();
  // Sets one action from whether a step exists and what it is called. A step described as "Typing"
  // gives the text "&Undo Typing" and the tip "Undo Typing"; without a step they read "Can't
  // &Undo" and "Can't undo".
  const auto undoRedo = [](QAction *action, bool can, const QString &verb, const QString &key, const QString &desc) {
    if (!action)
      return;
    action->setEnabled(can);
    action->setToolTip(can ? verb + QLatin1Char(' ') + desc : QStringLiteral("Can't ") + verb.toLower());
    action->setText(can ? QLatin1Char('&') + verb + QLatin1Char(' ') + desc : QStringLiteral("Can't &") + verb);
    (void)key;
  };
  if (code) {
    CodeEditDocument *d = code->document();
    // The newest step is the first in its list. The list is touched only after canUndo() says yes,
    // because first() on an empty list is not allowed.
    undoRedo(command("EditUndo"), d->canUndo(), QStringLiteral("Undo"), QString(),
             d->canUndo() ? d->description(d->undoList().first()) : QString());
    undoRedo(command("EditRedo"), d->canRedo(), QStringLiteral("Redo"), QString(),
             d->canRedo() ? d->description(d->redoList().first()) : QString());
  } else if (auto *binary = qobject_cast<BinaryEdit *>(edit)) {
    // Only the texts are set for a binary editor; updateEditorCommands does the enabling from the
    // same canUndo() and canRedo().
    for (auto [name, can, verb] : {std::tuple{"EditUndo", binary->canUndo(), QStringLiteral("Undo")},
                                   std::tuple{"EditRedo", binary->canRedo(), QStringLiteral("Redo")}})
      if (QAction *action = command(name))
        action->setText(can ? QLatin1Char('&') + verb : QStringLiteral("Can't &") + verb);
  }
  updateGUI();
}

void TolmWindow::updateEditorCommands(QWidget *focus)
{
  QWidget *edit = currentEdit(false);
  TolmCodeEdit *code = currentCodeEdit(false);
  if (QLabel *field = statusItem(QStringLiteral("Show Read Only"))) {
    if (auto *c = qobject_cast<CodeEdit *>(edit))
      field->setText(c->document()->isReadOnly() ? QStringLiteral("R/O") : QStringLiteral("R+W"));
    else if (auto *binary = qobject_cast<BinaryEdit *>(edit))
      field->setText(binary->canEdit() ? QStringLiteral("R+W") : QStringLiteral("R/O"));
    else
      field->clear();
  }
  if (auto *field = statusBar()->findChild<TextIconLabel *>(QStringLiteral("editor-status-label"))) {
    field->setText(0, edit ? edit->windowTitle() : QStringLiteral("(No editor)"));
    field->setPixmap(0, edit && !edit->windowIcon().isNull() ? edit->windowIcon().pixmap(16, 16) : QPixmap());
  }
  // An editor without a path lends its title to the save commands' texts; with no editor the name
  // is empty.
  const QString name = edit ? QFileInfo(editorPath(edit).isEmpty() ? edit->windowTitle() : editorPath(edit)).fileName()
                            : QString();
  for (const char *save : {"FileSave", "FileSaveAs", "FileSaveCopyAs", "FileSaveAndClose"})
    if (auto *action = qobject_cast<TolmAction *>(command(save)))
      action->setMenuTextArgument(name);
  // Follows the same widget that fileCloseClicked looks at, the edit group's shown window, not the
  // focus.
  if (QAction *close = command("FileClose"))
    close->setEnabled(currentGroupWidget(true) != nullptr);
  if (code) {
    CodeEditDocument *d = code->document();
    for (const char *undo : {"EditUndo", "EditUndoAll"})
      if (QAction *a = command(undo))
        a->setEnabled(d->canUndo());
    for (const char *redo : {"EditRedo", "EditRedoAll"})
      if (QAction *a = command(redo))
        a->setEnabled(d->canRedo());
    if (QAction *a = command("EditGoToLine"))
      a->setEnabled(true);
    if (QAction *a = command("EditSelectAll"))
      a->setEnabled(true);
    if (QAction *a = command("EditInsertFile"))
      a->setEnabled(d->canEdit());
  } else if (auto *binary = qobject_cast<BinaryEdit *>(edit)) {
    // Undo, redo and go to reach the binary editor through the forwarders.
    if (QAction *a = command("EditUndo"))
      a->setEnabled(binary->canUndo());
    if (QAction *a = command("EditRedo"))
      a->setEnabled(binary->canRedo());
    if (QAction *a = command("EditGoToLine"))
      a->setEnabled(true);
  }
  // The bookmark moves while a binary editor is current (and only the
  // enabling done here is taken back).
  for (const char *name : {"BookmarkNext", "BookmarkPrev", "BookmarkFirst", "BookmarkLast"})
    if (QAction *a = command(name)) {
      // The property marks an action that was switched on here. When BookmarkNext is disabled and
      // a binary editor becomes current, it is enabled and marked; once the editor is gone, the
      // mark gets it disabled again. An action found enabled carries no mark, so the rule that
      // enabled it stays in charge.
      const char *mark = "enabledForBinaryEditor";
      if (qobject_cast<BinaryEdit *>(edit) && !a->isEnabled()) {
        a->setEnabled(true);
        a->setProperty(mark, true);
      } else if (!qobject_cast<BinaryEdit *>(edit) && a->property(mark).toBool()) {
        a->setEnabled(false);
        a->setProperty(mark, false);
      }
    }
  for (const char *header : {"EditGoToHeader", "EditGoToHeaderOpposite"})
    if (QAction *a = command(header))
      a->setEnabled(code != nullptr);
  if (QAction *a = command("FileSaveAll"))
    a->setEnabled(true);
  (void)focus;
}

void TolmWindow::updateCaption()
{
  // The solution by its name or its full path, the product, and what the
  // IDE is doing.
  QString caption = productCaption();
  // While auto-stepping the program alternates between running and stopped, and both states give
  // "(Stepping)", which keeps the title steady.
  if (state_ == Running)
    caption += autoStepping_ ? QStringLiteral(" (Stepping)") : QStringLiteral(" (Running)");
  else if (state_ == Stopped)
    caption += autoStepping_ ? QStringLiteral(" (Stepping)") : QStringLiteral(" (Stopped)");
  else if (state_ == Building)
    caption += QStringLiteral(" (Building)");
  EnvironmentPropertyValue *full =
    environmentOption(QStringLiteral("Environment/General/Title Bar/Show Full Solution Path"));
  // Without the option the title uses the solution's name. A solution App that is being built
  // gives "App - ", the product caption and " (Building)".
  const bool fullPath = full && full->toBool();
  ProjectSystem *ps = ProjectSystem::instance();
  if (ps && ps->solution())
    caption = (fullPath ? solutionFilePath() : ProjectSystem::nodeName(ps->solution())) + QStringLiteral(" - ") +
              caption;
  setWindowTitle(caption);
}

// A failed save doesn't stop the loop, so the remaining editors are still saved and one failure
// makes the answer false. The settings are written in either case.
bool TolmWindow::saveAll()
{
  bool ok = true;
  for (QWidget *editor : editors()) {
    if (!isEditorModified(editor))
      continue;
    // Declared inside the loop so that each editor starts from false; an editor whose save can't
    // be invoked then counts as not saved.
    bool saved = false;
    if (auto *code = qobject_cast<CodeEdit *>(editor))
      saved = code->save();
    else
      QMetaObject::invokeMethod(editor, "save", Q_RETURN_ARG(bool, saved));
    ok = ok && saved;
  }
  saveSettings();
  return ok;
}

void TolmWindow::fileSaveAllClicked()
{
  if (ProjectSystem *ps = ProjectSystem::instance(); ps && ps->solution() && ps->isSolutionModified())
    if (ProjectWindow *explorer = ProjectWindow::instance())
      explorer->save();
  saveAll();
  saveSession();
  refreshEditors();
}

void TolmWindow::fileSaveAllAndExit()
{
  if (ProjectSystem *ps = ProjectSystem::instance(); ps && ps->solution() && ps->isSolutionModified())
    if (ProjectWindow *explorer = ProjectWindow::instance())
      explorer->save();
  const bool saved = saveAll();
  saveSession();
  // The window closes only if saveAll() succeeded. Otherwise it stays open with the unsaved text
  // still in its editor.
  if (saved)
    close();
}

void TolmWindow::changeEvent(QEvent *event)
{
  QMainWindow::changeEvent(event);
  // The normal geometry as the window is maximized or made full screen,
  // the one written to the settings while it stays so.
  if (event->type() == QEvent::WindowStateChange && !isClosing()) {
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    // Copied only on the step from a normal to a large window. Going from maximized to full screen
    // has a large state before it, so the rectangle kept from the normal window is not
    // overwritten.
    if (!(before & large) && (windowState() & large))
      restoreRectangle_ = normalRectangle_;
  }
  // Files changed outside the IDE are looked at once per activation.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isClosing()) {
    EditorFields *f = editorFields();
    // Several activation changes before the event loop runs again lead to one refresh. The flag is
    // cleared before refreshEditors(), so an activation that arrives while its message box is open
    // can queue another.
    if (!f->refreshQueued) {
      f->refreshQueued = true;
      QTimer::singleShot(0, this, [this] {
        editorFields()->refreshQueued = false;
        refreshEditors();
      });
    }
  }
}

void TolmWindow::keyPressEvent(QKeyEvent *event)
{
  auto *bottom = findChild<QWidget *>(QStringLiteral("Bottom Splitter"));
  // The keypad flag is masked out, so it does not count as a modifier in the Escape test.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    // From an editor Escape puts the bottom area away; elsewhere it goes
    // back to the editor.
    bool inEditor = false;
    const QList<QWidget *> all = editors();
    for (QWidget *w = QApplication::focusWidget(); w && !inEditor; w = w->parentWidget())
      inEditor = all.contains(w);
    if (inEditor) {
      if (bottom)
        bottom->hide();
    } else if (!QApplication::activePopupWidget()) {
      // With a popup open nothing is focused, so the focus isn't pulled away from the popup; the
      // key is still accepted.
      if (QWidget *current = currentGroupWidget(true))
        focusEdit(current);
    }
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TolmWindow::refreshEditors() { refreshEditorsOf(nullptr); }

void TolmWindow::refreshEditors(const QSet<QString> &paths) { refreshEditorsOf(&paths); }

// A null pointer means all editors; a set limits the work to the files in it, so an empty set
// touches none.
void TolmWindow::refreshEditorsOf(const QSet<QString> *paths)
{
  EditorFields *f = editorFields();
  // The message boxes below run their own event loop, and closing one can activate the window and
  // queue another refresh. The flag turns that nested call away. It is cleared at the very end, so
  // no return may be added in between.
  if (f->refreshing || isClosing())
    return;
  f->refreshing = true;
  const QString product = caption();
  // A listing made from a file (an ELF program or object) is built again
  // from the file that replaced it; it has no changes of its own to lose.
  for (QWidget *editor : editors())
    if (auto *listing = qobject_cast<ElfDisassemblyCodeEdit *>(editor))
      if ((!paths || paths->contains(listing->path())) && listing->isStale())
        listing->reload();
  // A load file's listing follows a file the build wrote.
  if (paths)
    for (QWidget *editor : editors())
      if (auto *listing = qobject_cast<LoadFileDisassemblyCodeEdit *>(editor))
        if (paths->contains(listing->path()))
          listing->reload(false);
  // The user can close editors while a message box is open. The loop therefore goes over a copy of
  // the list made of guarded pointers, which turn null when their editor is destroyed.
  for (QPointer<TolmCodeEdit> code : QList<QPointer<TolmCodeEdit>>(f->code.begin(), f->code.end())) {
    if (!code)
      continue;
    CodeEditDocument *d = code->document();
    if (!d->hasPath() || (paths && !paths->contains(code->filePath().toString())))
      continue;
    const QFileInfo info(code->filePath());
    // Gone, or replaced by something that is not a file (a FIFO would
    // block the reload): the editor keeps what it shows.
    if (!info.exists() || !info.isFile())
      continue;
    const QDateTime onDisk = info.lastModified();
    const QDateTime known = d->fileTime();
    // Suppose the document knows 10:00 and the disk says 10:05: the user is asked. On No, 10:05 is
    // remembered as declined and the question isn't repeated. A further change at 10:10 differs
    // from both times and asks again.
    if (onDisk.isValid() && known.isValid() && onDisk != known && onDisk != f->declinedTimes.value(code)) {
      bool reload;
      // An editor with its own changes is asked about whatever the option says, since reloading
      // discards them. For an unmodified one the reload is silent only if the option exists and is
      // off; a missing option asks.
      if (d->isModified()) {
        reload = TolmMessageBox::run(TolmMessageBox::Warning, this, product, QStringLiteral("File modified externally"),
                                     code->filePath() + QStringLiteral("\n\nThis file has been modified within ") +
                                       product + QStringLiteral(" and has also been modified externally.\n\nDo you want ") +
                                       product + QStringLiteral(" to re-load this file?"),
                                     TolmMessageBox::Yes | TolmMessageBox::DefaultButton,
                                     TolmMessageBox::No | TolmMessageBox::EscapeButton) == TolmMessageBox::Yes;
      } else {
        EnvironmentPropertyValue *confirm =
          environmentOption(QStringLiteral("Text Editor/Confirm Modified File Reload"));
        reload = (confirm && !confirm->toBool()) ||
                 TolmMessageBox::run(TolmMessageBox::Warning, this, product, QStringLiteral("File modified externally"),
                                     code->filePath() + QStringLiteral("\n\nDo you want ") + product +
                                       QStringLiteral(" to re-load this file?"),
                                     TolmMessageBox::Yes | TolmMessageBox::DefaultButton,
                                     TolmMessageBox::No | TolmMessageBox::EscapeButton) == TolmMessageBox::Yes;
      }
      // The editor may have been destroyed while the box was open, and d with it, so neither is
      // used before this test.
      if (!code)
        continue;
      if (reload) {
        const CodeBufferPosition caret = d->caret();
        const int top = code->topLine();
        f->declinedTimes.remove(code);
        if (d->load(Path(code->filePath()))) {
          d->setCaret(qMin(caret.line, d->lineCount() - 1), caret.column);
          code->setTopLine(top);
          code->update();
        }
      } else {
        // Asked once per change: the new time is the known one now.
        f->declinedTimes.insert(code, onDisk);
      }
    }
    if (code)
      d->refreshModState();
  }
  f->refreshing = false;
}

void TolmWindow::connectUndoDropDowns()
{
  // The Undo and Redo buttons of the tool bars drop down the list of steps.
  for (TolmToolBar *bar : toolBars())
    for (QToolButton *button : bar->findChildren<QToolButton *>()) {
      QAction *action = button->defaultAction();
      const QString name = action ? action->objectName() : QString();
      if (name != QLatin1String("EditUndo") && name != QLatin1String("EditRedo"))
        continue;
      // A button that has its menu is left alone, so the method can run again after tool bars are
      // added without stacking menus.
      if (button->menu())
        continue;
      auto *menu = new QMenu(button);
      menu->setObjectName(name == QLatin1String("EditUndo") ? QStringLiteral("undo-menu") : QStringLiteral("redo-menu"));
      connect(menu, &QMenu::aboutToShow, this,
              name == QLatin1String("EditUndo") ? &TolmWindow::undoMenuAboutToShow : &TolmWindow::redoMenuAboutToShow);
      button->setMenu(menu);
      // The button itself still undoes or redoes one step; only its arrow opens the menu, which is
      // filled at that moment by aboutToShow.
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TolmWindow::undoMenuAboutToShow() { fillUndoMenu(false); }
void TolmWindow::redoMenuAboutToShow() { fillUndoMenu(true); }

// The list from the latest fill of the menu. Each fill makes a new one, so the pointer must be
// fetched again after the menu has been opened.
QWidget *TolmWindow::undoListBox(bool redo) { return redo ? editorFields()->redoList : editorFields()->undoList; }

// Builds the drop-down anew each time it opens, as the steps change with every edit. The menu is
// taken from sender(); the list, its label and the action that carries them then go into it.
void TolmWindow::fillUndoMenu(bool redo)
{
  auto *menu = qobject_cast<QMenu *>(sender());
  TolmCodeEdit *code = currentCodeEdit(false);
  if (!code)
    return;
  if (menu)
    menu->clear();
  CodeEditDocument *d = code->document();
  const QString title = redo ? QStringLiteral("Redo") : QStringLiteral("Undo");
  auto *panel = new QWidget(menu);
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *list = new QMyListBox(panel);
  list->setObjectName(redo ? QStringLiteral("redo-list") : QStringLiteral("undo-list"));
  for (const CodeEditTransaction *t : redo ? d->redoList() : d->undoList())
    list->addItem(d->description(t));
  auto *label = new QLabel(panel);
  label->setText(list->count() == 1 ? QStringLiteral("%1 1 Action").arg(title)
                                    : QStringLiteral("%1 %2 Actions").arg(title).arg(list->count()));
  // Rows count from 0 with the newest step first, and choosing a row takes that step and those
  // above it. Hovering over row 2 therefore reads "Undo 3 Actions".
  connect(list, &QMyListBox::hoveredRow, label, [label, title](int row) {
    label->setText(row == 0 ? QStringLiteral("%1 1 Action").arg(title)
                            : QStringLiteral("%1 %2 Actions").arg(title).arg(row + 1));
  });
  connect(list, &QMyListBox::selected, this, redo ? &TolmWindow::redoMultiple : &TolmWindow::undoMultiple);
  layout->addWidget(list);
  layout->addWidget(label);
  if (menu) {
    // A menu holds actions, not widgets, so the panel is wrapped in a QWidgetAction, which takes
    // ownership of it.
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(panel);
    menu->addAction(action);
  }
  (redo ? editorFields()->redoList : editorFields()->undoList) = list;
}

// The index is the chosen row and is included: row 2 runs i through 0, 1 and 2 and undoes three
// steps. The canUndo() test ends the loop early if the document has fewer left.
void TolmWindow::undoMultiple(int index)
{
  if (TolmCodeEdit *code = currentCodeEdit(false))
    for (int i = 0; i <= index && code->document()->canUndo(); ++i)
      code->undo();
  updateEditInfo();
}

// Row and steps relate as in undoMultiple: row 0 redoes one step.
void TolmWindow::redoMultiple(int index)
{
  if (TolmCodeEdit *code = currentCodeEdit(false))
    for (int i = 0; i <= index && code->document()->canRedo(); ++i)
      code->redo();
  updateEditInfo();
}
