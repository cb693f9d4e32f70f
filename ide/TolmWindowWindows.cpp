// The main window's side of the Windows window: what it lists of each
// editor and when it is brought up to date.
#include "CodeEditDocument.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"
#include "WindowGroup.h"
#include "WindowsWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QMetaObject>

namespace {
bool sizesShown()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *sizes =
    settings ? settings->option(QStringLiteral("Environment/Windows/Show Sizes")) : nullptr;
  return sizes && sizes->toBool();
}

qint64 numberProperty(QWidget *editor, const char *name)
{
  bool ok = false;
  const qint64 value = editor->property(name).toLongLong(&ok);
  return ok ? value : -1;
}
} // namespace

EditorEntry TolmWindow::windowsEditorEntry(QWidget *editor)
{
  EditorEntry entry{editor, editorPath(editor), isEditorModified(editor)};
  if (!editor)
    return entry;
  if (auto *code = qobject_cast<TolmCodeEdit *>(editor)) {
    CodeEditDocument *document = code->document();
    entry.lines = document->lineCount();
    // The bytes a save would write: an unchanged document's are those
    // read or written last; a changed one is encoded, which costs, so only
    // while the sizes are shown.
    if (!document->isModified() && document->hasPath())
      entry.size = document->fileSize();
    else if (sizesShown())
      entry.size = document->encodedText().size();
    return entry;
  }
  // A binary editor may say; an unchanged one is its file.
  entry.lines = numberProperty(editor, "lines");
  entry.size = numberProperty(editor, "size");
  if (entry.size < 0 && !entry.modified && !entry.path.isEmpty() && QFileInfo(entry.path).isFile())
    entry.size = QFileInfo(entry.path).size();
  return entry;
}

void TolmWindow::refreshWindowsWindow()
{
  if (isClosing())
    return;
  if (auto *windows = qobject_cast<WindowsWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_windows_window"))))
    windows->refresh();
}

void TolmWindow::connectWindowsWindow(QWidget *editor)
{
  auto *code = qobject_cast<TolmCodeEdit *>(editor);
  if (!code)
    return;
  // After the main window's own slots (a rename sets the caption first).
  CodeEditDocument *document = code->document();
  connect(document, &CodeEditDocument::saved, this, &TolmWindow::refreshWindowsWindow);
  connect(document, &CodeEditDocument::renamed, this, &TolmWindow::refreshWindowsWindow);
  connect(document, &CodeEditDocument::modificationChanged, this, &TolmWindow::refreshWindowsWindow);
}

void TolmWindow::connectDockHeadingCommands()
{
  const struct
  {
    const char *command;
    void (WindowGroup::*slot)();
  } commands[] = {{"ViewToggleDockTitles", &WindowGroup::toggleDockTitles},
                  {"ViewShowDockToolbars", &WindowGroup::showDockToolbars},
                  {"ViewHideDockToolbars", &WindowGroup::hideDockToolbars},
                  {"ViewSingleDocumentButton", &WindowGroup::singleDocumentButton},
                  {"ViewMultipleDocumentButtons", &WindowGroup::multipleDocumentButtons}};
  for (const auto &c : commands)
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(c.command)))) {
      auto slot = c.slot;
      action->setEnabled(true);
      connect(action, &QAction::triggered, this, [slot] {
        // Any group does it for all of them.
        const QList<WindowGroup *> groups = WindowGroup::allGroups();
        if (!groups.isEmpty())
          (groups.first()->*slot)();
      });
    }
}
