// The quick search of the main window: the search field of the Standard
// tool bar and what its text finds.  Every object below the window that is
// a search provider (the package system, the help contents) adds its
// matches to one result store, as do the open editors (by file name) and
// the files of the loaded solution; a place two of them find is one entry
// with two hits.  The results open among the editors as a "Search" list
// grouped by provider; opening a row opens its place.

#include "TolmWindow.h"

#include "Bookmark.h"
#include "BookmarkRecord.h"
#include "GUIBuilder.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "SpotlightInterface.h"
#include "TolmCodeEdit.h"
#include "TolmLineEdit.h"
#include "WindowGroup.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSet>

namespace {

// Attribute keys of the result list.
constexpr int kTitleKey = 1;
constexpr int kChannelKey = 16;
constexpr int kHitsKey = 26;

Bookmark searchEntry(const QString &channel, const QString &location)
{
  Bookmark entry(location, -1, -1, location, Bookmark::SearchEntry);
  entry.setChannel(channel);
  return entry;
}

// The name a candidate is matched by contains the text, case ignored.
bool nameMatches(const QString &name, const QString &text)
{
  return name.toLower().contains(text.toLower());
}

// The files of the solution for the configuration, depth first; nothing
// below a configuration node is a file of the solution.
void searchSolution(ProjectSystem *ps, ProjectElement *node, const QString &configuration, const QString &text,
                    HistoryManager *results)
{
  for (ProjectElement *child = ProjectSystem::firstChild(node); child; child = ProjectSystem::nextSibling(child)) {
    if (ProjectSystem::isConfiguration(child))
      continue;
    if (ProjectSystem::isFile(child) && nameMatches(ps->fileName(child, configuration), text)) {
      const QString path = ps->absoluteFilePath(child, configuration);
      if (!path.isEmpty())
        results->addBookmark(searchEntry(QStringLiteral("Projects"), path));
    }
    searchSolution(ps, child, configuration, text, results);
  }
}

} // namespace

void TolmWindow::createSearchField()
{
  if (searchField_)
    return;
  auto *field = new TolmComboBox(true, nullptr, QStringLiteral("SearchTolmLineEdit"));
  field->setObjectName(QStringLiteral("SearchTolmLineEdit"));
  field->setMinimumWidth(220);
  field->setToolTip(QStringLiteral("Search the open editors, the solution, the packages and the help"));
  field->setInsertPolicy(QComboBox::InsertAtTop);
  field->setMaxCount(20);
  // Earlier searches are offered in the list, never completed into the
  // text being typed: Return searches exactly what was typed.
  field->setCompleter(nullptr);
  if (QLineEdit *edit = field->lineEdit())
    edit->setPlaceholderText(QStringLiteral("Search"));
  connect(field, &QComboBox::textActivated, this, [this](const QString &) { searchTolm(); });
  // The tool bar's description places it by name; until then this window
  // owns it.
  field->setParent(this);
  GUIBuilder::registerWidget(field, QStringLiteral("SearchTolmLineEdit:flat"));
  GUIBuilder::registerWidget(field, QStringLiteral("SearchTolm"));
  searchField_ = field;
}

void TolmWindow::quickSearchInto(const QString &text, HistoryManager *results)
{
  if (text.isEmpty() || !results)
    return;
  // The open editors, by the file name of their path.
  for (TolmCodeEdit *editor : codeEditors()) {
    const QString path = editorPath(editor);
    if (!path.isEmpty() && nameMatches(Path(path).fileName(), text))
      results->addBookmark(searchEntry(QStringLiteral("Open Editors"), Path(path).toString()));
  }
  // The files of the loaded solution.
  ProjectSystem *ps = ProjectSystem::instance();
  if (ps && ps->hasSolution())
    searchSolution(ps, ps->solution(), buildConfiguration(), text, results);
  // Every provider below this window, once each.
  QSet<const SpotlightInterface *> asked;
  for (QObject *object : findChildren<QObject *>()) {
    auto *provider = dynamic_cast<const SpotlightInterface *>(object);
    if (!provider || asked.contains(provider))
      continue;
    asked.insert(provider);
    provider->spotlightFind(text, results);
  }
}

void TolmWindow::searchTolm()
{
  if (!searchField_)
    return;
  const QString text = searchField_->currentText();
  if (!text.isEmpty()) {
    // The list owns its store; neither is kept in the settings.
    auto *results = new HistoryManager(QString(), 1);
    quickSearchInto(text, results);
    auto *list = new HistoryListView(results, nullptr, QStringLiteral("Search"));
    results->setParent(list);
    list->setWindowTitle(QStringLiteral("Search"));
    list->setToolTip(QStringLiteral("Search results for \"%1\"").arg(text));
    // One heading per provider, the rows by hits and title.
    list->setColumnView(HistoryGrouping(kChannelKey, kHitsKey, kTitleKey), {kTitleKey, kHitsKey});
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->populate();
    list->expandAll();
    connect(list, &HistoryListView::locateBookmark, this, &TolmWindow::locateBookmark);
    addEditor(list, editGroup());
  }
  if (QLineEdit *edit = searchField_->lineEdit()) {
    edit->setFocus();
    edit->selectAll();
  }
}
