// The main window's tools: the built-in ones, the user's tools from the GUI
// description and the user tools file, the web searches, and the menu that
// offers them for a node of the solution or for a file.

#include "TolmWindow.h"

#include "Bookmark.h"
#include "GUIBuilder.h"
#include "ProjectElement.h"
#include "ProjectWindow.h"
#include "SystemMacros.h"
#include "CodeEditDocument.h"
#include "TolmCodeEdit.h"
#include "TolmPopupMenu.h"
#include "Tools.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>

namespace {
// What the window keeps of its tools; a child of the window, found by
// its object name.
class ToolSet : public QObject
{
public:
  explicit ToolSet(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("tool-set")); }
  QList<Tool *> internal;
  QList<ExternalTool *> user;
  QList<WebSearchTool *> web;
  QPointer<TolmPopupMenu> menu;
  QPointer<TolmPopupMenu> search;
  ProjectElement *node = nullptr;
  Bookmark bookmark;
};

ToolSet *toolSet(const TolmWindow *window)
{
  return window->findChild<ToolSet *>(QStringLiteral("tool-set"), Qt::FindDirectChildrenOnly);
}

// Whether the menu opens now as a submenu of the menu bar's menus (a
// parent menu is showing), rather than as a context menu of its own.
bool hangsUnderMenuBar(QMenu *menu)
{
  QList<QObject *> pending = menu->menuAction()->associatedObjects();
  QList<QObject *> seen;
  while (!pending.isEmpty()) {
    QObject *object = pending.takeFirst();
    if (seen.contains(object))
      continue;
    seen << object;
    if (qobject_cast<QMenuBar *>(object))
      return true;
    if (auto *m = qobject_cast<QMenu *>(object); m && m->isVisible())
      pending += m->menuAction()->associatedObjects();
  }
  return false;
}
} // namespace

void TolmWindow::createTools()
{
  if (toolSet(this))
    return;
  auto *set = new ToolSet(this);
  // The built-in tools in their order.
  set->internal << new DisassemblerTool(this, QStringLiteral("Tool.Disassembler"))
                << new CodeEditorTool(this, QStringLiteral("Tool.CodeEditor"))
                << new BinaryEditorTool(this, QStringLiteral("Tool.BinaryEditor"))
                << new DefaultBrowserTool(this, QStringLiteral("Tool.SystemWebBrowser"))
                << new RSSTool(this, QStringLiteral("Tool.RSSReader")) << new CodeAnalyzerTool(this)
                << new PreprocessorTool(this, QStringLiteral("Tool.Preprocessor"), QIcon()) << new SyntaxCheckerTool(this)
                << new CodeFormatterTool(this);
  for (Tool *tool : std::as_const(set->internal))
    tool->resetTarget();
  // The user's tools: those of the GUI description, then those of the
  // user tools file (read through the preprocessor, so that its host
  // conditions choose).
  if (builder_) {
    set->user = readTools(this, builder_->document());
    set->web = readSearchProviders(this, builder_->document());
  }
  SystemMacros *macros = SystemMacros::instance();
  const QString file = macros ? macros->expandMacros({}, QStringLiteral("$(TolmUserDir)/tools.xml")) : QString();
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    QString error;
    const QList<ExternalTool *> own = readToolsFile(this, file, &error);
    if (!error.isEmpty())
      showError(error);
    set->user += own;
  }
  for (Tool *tool : std::as_const(set->user))
    tool->resetTarget();
  set->menu = new TolmPopupMenu(this, QStringLiteral("OpenWithMenu"));
  set->menu->setObjectName(QStringLiteral("OpenWithMenu"));
  set->menu->QMenu::setTitle(QStringLiteral("Open Wit&h"));
  GUIBuilder::registerWidget(set->menu, set->menu->objectName());
  connect(set->menu.data(), &QMenu::aboutToShow, this, &TolmWindow::openWithMenuAboutToShow);
  // The web searches of the search providers.
  set->search = new TolmPopupMenu(this, QStringLiteral("SearchWithMenu"));
  set->search->setObjectName(QStringLiteral("SearchWithMenu"));
  set->search->QMenu::setTitle(QStringLiteral("On the &Web"));
  GUIBuilder::registerWidget(set->search, set->search->objectName());
  for (WebSearchTool *tool : std::as_const(set->web))
    set->search->addAction(tool);
}

QList<Tool *> TolmWindow::internalTools() const
{
  ToolSet *set = toolSet(this);
  return set ? set->internal : QList<Tool *>();
}

QList<ExternalTool *> TolmWindow::userTools() const
{
  ToolSet *set = toolSet(this);
  return set ? set->user : QList<ExternalTool *>();
}

QList<WebSearchTool *> TolmWindow::webSearchTools() const
{
  ToolSet *set = toolSet(this);
  return set ? set->web : QList<WebSearchTool *>();
}

QMenu *TolmWindow::searchWithMenu() const
{
  ToolSet *set = toolSet(this);
  return set ? set->search.data() : nullptr;
}

QMenu *TolmWindow::openWithMenu() const
{
  ToolSet *set = toolSet(this);
  return set ? set->menu.data() : nullptr;
}

void TolmWindow::setContextElement(ProjectElement *node)
{
  ToolSet *set = toolSet(this);
  if (!set || !set->menu)
    return;
  set->node = node;
  set->bookmark = Bookmark();
  set->menu->clear();
  const QString configuration = buildConfiguration();
  // The built-in tools, a separator, the user's tools; each enabled when
  // it applies to the node.
  for (Tool *tool : std::as_const(set->internal)) {
    tool->setTarget(node, configuration);
    set->menu->addAction(tool);
  }
  set->menu->addSeparator();
  for (Tool *tool : std::as_const(set->user)) {
    tool->setTarget(node, configuration);
    set->menu->addAction(tool);
  }
}

void TolmWindow::setContextBookmark(const Bookmark &bookmark)
{
  ToolSet *set = toolSet(this);
  if (!set || !set->menu)
    return;
  set->node = nullptr;
  set->bookmark = bookmark;
  set->menu->clear();
  for (Tool *tool : std::as_const(set->internal)) {
    tool->setLocation(bookmark);
    set->menu->addAction(tool);
  }
  set->menu->addSeparator();
  for (Tool *tool : std::as_const(set->user)) {
    tool->setLocation(bookmark);
    set->menu->addAction(tool);
  }
}

void TolmWindow::openWithMenuAboutToShow()
{
  ToolSet *set = toolSet(this);
  if (!set || !set->menu)
    return;
  // As a context menu it shows what it was given, without keys: the
  // tools give way to copies that run them, so that the tools themselves
  // keep their shortcuts for the menu bar and the keyboard.
  if (!hangsUnderMenuBar(set->menu)) {
    for (QAction *a : set->menu->actions()) {
      if (a->isSeparator() || a->menu() || a->parent() == set->menu || a->shortcut().isEmpty())
        continue;
      set->menu->insertAction(a, copyWithoutShortcut(a, set->menu));
      set->menu->removeAction(a);
    }
    return;
  }
  // From the menu bar the tools act on what the user works on: the file of
  // the editor in front, else the Project Explorer's current node.
  TolmCodeEdit *code = currentCodeEdit(false);
  const bool editorInFront = code && code->document()->hasPath() &&
                             (!QApplication::focusWidget() || code->isAncestorOf(QApplication::focusWidget()) ||
                              code == QApplication::focusWidget() || !currentElement());
  if (editorInFront)
    setContextBookmark(Bookmark(code->filePath(), 0));
  else
    setContextElement(currentElement());
}
