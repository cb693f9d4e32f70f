// The drop-down commands of the tool bars: a button that runs its command
// when clicked and opens a menu of related commands from its arrow.

#include "TolmWindow.h"

#include "GUIBuilder.h"
#include "HTMLView.h"
#include "HelpBrowser.h"
#include "HelpView.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmLineEdit.h"
#include "TolmPopupMenu.h"

#include <QIcon>
#include <QRegularExpression>

namespace {

// Null when nothing has that name or when the object is not a QAction, so callers have to test the
// result.
QAction *namedAction(const char *name)
{
  return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
}

void focusDock(const char *name)
{
  if (auto *dock = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QString::fromLatin1(name))))
    dock->focusWindow();
}

struct DropdownRow
{
  // The name is the action's object name, by which both functions below find it again. A null
  // statusTip leaves the action without one.
  const char *name, *text, *menuText, *statusTip;
  const char *iconOf; // the command whose icon the button shows
  const char *menu;   // the definition of its menu
};

// One table serves both steps: createDropdowns() makes the actions and installDropdownMenus()
// gives them their menus. A new row also needs a branch in createDropdowns(), or clicking its
// button runs nothing.
const DropdownRow kDropdowns[] = {
  {"FileNewFileDropdown", "New", "New...", "Creates a new file from a template.", "FileNewFile", "NewMenu"},
  {"EditPasteDropdown", "Paste", "Paste", "Pastes the clipboard into the document.", "EditPaste", "PasteMenu"},
  {"DebugDropdown", "Breakpoints", "Breakpoints", "Displays the Breakpoints window.", "ShowBreakpointsWindow",
   "DebugWindowsMenu"},
  {"FileOpenFileDropdown", "Open", "Open...", "Opens an existing file.", "FileOpenFile", "OpenMenu"},
  {"BrowserTextSizeDropdown", "Increase Text Size", "Increase Text Size",
   "Increases the size of the text in the browser.", "BrowserIncreaseTextSize", "BrowserTextSizeMenu"},
  {"WindowListDropdown", "Windows", "&Windows", nullptr, "ShowWindowsWindow", "WindowsMenu"},
  {"TolmWindowDropdown", "Tolm Windows", "Tolm Windows", nullptr, "ShowProjectExplorerWindow", "TolmWindowMenu"},
};

} // namespace

void TolmWindow::createDropdowns()
{
  // The actions are made in one go, so finding the first row's action means that all of them exist
  // and a repeated call does nothing.
  if (findChild<DropdownAction *>(QStringLiteral("FileNewFileDropdown"), Qt::FindDirectChildrenOnly))
    return;
  for (const DropdownRow &row : kDropdowns) {
    // The icon is taken once, at this moment, so the command it comes from must already be
    // registered. Otherwise the button starts with an empty icon.
    QAction *model = namedAction(row.iconOf);
    auto *action = new DropdownAction(QString::fromLatin1(row.text), model ? model->icon() : QIcon(),
                                      QString::fromLatin1(row.menuText), QKeySequence(), this, nullptr,
                                      QString::fromLatin1(row.name), false, 0);
    if (row.statusTip)
      action->setStatusTip(QString::fromLatin1(row.statusTip));
    const QString name = QString::fromLatin1(row.name);
    if (name == QLatin1String("FileNewFileDropdown"))
      connect(action, &TolmAction::activated, this, &TolmWindow::addNewFileToActiveProject);
    else if (name == QLatin1String("FileOpenFileDropdown"))
      connect(action, &TolmAction::activated, this, &TolmWindow::fileOpenFileClicked);
    else if (name == QLatin1String("BrowserTextSizeDropdown")) {
      // The find field is made along with this browser command. createFindLineEdit() has its own
      // guard against making a second one.
      connect(action, &TolmAction::activated, this, &TolmWindow::browseIncreaseTextSize);
      createFindLineEdit();
    }
    else if (name == QLatin1String("WindowListDropdown"))
      connect(action, &TolmAction::activated, this, &TolmWindow::focusWindowsWindow);
    else if (name == QLatin1String("TolmWindowDropdown"))
      connect(action, &TolmAction::activated, this, [] { focusDock("ProjectExplorerWindow"); });
    else if (name == QLatin1String("DebugDropdown"))
      connect(action, &TolmAction::activated, this, [] { focusDock("$ide_breakpoint_window"); });
    else if (name == QLatin1String("EditPasteDropdown")) {
      // Pastes wherever the Paste command does, and is offered when it is.
      connect(action, &TolmAction::activated, this, [] {
        // Looked up at each click instead of being captured, so no pointer to the command has to
        // stay valid in between.
        if (QAction *paste = namedAction("EditPaste"); paste && paste->isEnabled())
          paste->trigger();
      });
      if (QAction *paste = namedAction("EditPaste")) {
        // enabledChanged reports only later changes, so the present state has to be copied once
        // first.
        action->setEnabled(paste->isEnabled());
        connect(paste, &QAction::enabledChanged, action, [action](bool on) { action->setEnabled(on); });
      }
    }
  }
}

// Needs builder_ and the actions made by createDropdowns(). It may be called again: an action that
// already has a menu is skipped, so only those still lacking one are filled.
void TolmWindow::installDropdownMenus()
{
  if (!builder_)
    return;
  for (const DropdownRow &row : kDropdowns) {
    auto *action = findChild<DropdownAction *>(QString::fromLatin1(row.name), Qt::FindDirectChildrenOnly);
    if (!action || action->popup())
      continue;
    // The window owns the menu, and it is populated before the action gets it, so the button never
    // opens a half-filled one.
    auto *menu = new TolmPopupMenu(this);
    builder_->populate(menu, QString::fromLatin1(row.menu));
    action->setPopup(menu);
  }
}

// The help browser's find field: Return finds its text in the page shown,
// from the selection on, wrapping once at the end.
void TolmWindow::createFindLineEdit()
{
  // Searches at every depth, unlike the lookups of the drop-down actions, because the field may by
  // now sit inside a tool strip and not directly in this window.
  if (findChild<TolmLineEdit *>(QStringLiteral("FindLineEdit:flat")))
    return;
  auto *field = new TolmLineEdit(nullptr, QStringLiteral("FindLineEdit:flat"));
  field->setFixedWidth(200);
  field->setPlaceholderText(tr("Find in Page"));
  field->setToolTip(tr("Find in the page shown"));
  // "No match" at the field's right end while the page lacks the text.
  connect(field, &QLineEdit::returnPressed, this,
          [this, field] { field->setBadge(findInBrowserPage(field->text()) ? QString() : tr("No match")); });
  // An edit makes the last result stale, so the badge goes at the first keystroke. textEdited is
  // sent only for the user's typing, not for setText().
  connect(field, &QLineEdit::textEdited, field, [field] { field->setBadge(QString()); });
  // The strip's description places it by name; until then this window
  // owns it.
  field->setParent(this);
  GUIBuilder::registerWidget(field, field->objectName());
}

// The result only decides whether "No match" is shown. An empty text or no page at all counts as
// true, so that pressing Return then does not claim a failed search.
bool TolmWindow::findInBrowserPage(const QString &text)
{
  HTMLView *page = helpBrowser_ && helpBrowser_->helpView() ? helpBrowser_->helpView()->pageView() : nullptr;
  if (text.isEmpty() || !page)
    return true;
  // The text is escaped because find() takes a pattern: "a.b" becomes "a\.b" and no longer matches
  // "axb".
  return page->find(QRegularExpression::escape(text), false, false);
}
