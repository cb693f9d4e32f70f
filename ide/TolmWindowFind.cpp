// The search commands of the main window: each hands a request made from
// the selection, or the word at the caret, of the current code editor to
// the Find And Replace window.

#include "BuildLog.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "FindWindow.h"
#include "GUIBuilder.h"
#include "ProjectSystem.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QRegularExpression>

namespace {
// A missing settings object or an unknown key reads as false, so callers need no check of their
// own.
bool boolSetting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  return value && value->toBool();
}

// The words of a tag setting (a list; an item may hold several words).
QStringList tagList(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  QStringList words;
  if (value)
    for (const QString &item : value->stringListValue())
      words << item.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
  return words;
}
} // namespace

// Looks the window up by its object name and hands it its sources again on each call. Returns null
// when there is no such object or it is not a FindWindow, so callers must check.
FindWindow *TolmWindow::findWindow()
{
  auto *window = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  if (!window)
    return nullptr;
  // The documents and project files it searches are this window's.
  window->setCurrentEditorSource([this]() -> CodeEdit * { return currentCodeEdit(false); });
  window->setOpenEditorsSource([this] {
    QList<CodeEdit *> list;
    for (TolmCodeEdit *code : codeEditors())
      list.append(code);
    return list;
  });
  window->setProjectFilesSource([this](bool solution, bool dependencies) {
    ProjectSystem *ps = ProjectSystem::instance();
    if (!ps || !ps->solution())
      return QStringList();
    // Without an active project a project search gets a null node, and so an empty list rather
    // than the whole solution.
    ProjectElement *node = solution ? ps->solution() : activeProject();
    return node ? ps->solutionFilePaths(node, buildConfiguration(), dependencies) : QStringList();
  });
  // A folder such as "$(SolutionDir)" names the open solution's directory.
  window->setFolderExpander([this](const QString &folder) {
    ProjectSystem *ps = ProjectSystem::instance();
    if (!folder.contains(QLatin1String("$(")) || !ps || !ps->solution())
      return folder;
    // Macros are expanded against the active project first; the solution stands in when no project
    // is active.
    ProjectElement *node = activeProject() ? activeProject() : ps->solution();
    return ps->expandMacros(node, folder, buildConfiguration());
  });
  return window;
}

// Call once for a given window: Qt keeps duplicate connections, so a second call would run each
// handler twice per signal.
void TolmWindow::attachFindWindow(FindWindow *window)
{
  if (!window)
    return;
  connect(window, &FindWindow::locateBookmark, this, &TolmWindow::locateBookmark);
  connect(window, &FindWindow::note, this, &TolmWindow::showNote);
  connect(this, &TolmWindow::fileLinesChanged, window->resultLog(), &BuildLog::fileLinesChanged);
  // A search's results are what Locate Next and Previous step through next.
  connect(window, &FindWindow::searchStarted, this, [this, window] { setLocateTarget(window); });
}

// Returns false when there is no editor, no text to look for or no window; otherwise the result is
// that of the search itself.
bool TolmWindow::findFromEditor(int scope)
{
  TolmCodeEdit *code = currentCodeEdit(false);
  if (!code)
    return false;
  const bool selection = code->document()->hasSelection();
  const QString text = code->selectionOrWordAtCaret();
  if (text.isEmpty())
    return false;
  FindParameters request;
  request.findText = text;
  request.context = scope;
  // A selection may be part of a word, so only a word taken at the caret asks for whole words:
  // selecting "cnt" can also find "cnt2", the caret in "cnt" cannot.
  request.flags = selection ? FindParameters::MatchCase : FindParameters::WholeWord | FindParameters::MatchCase;
  if (scope != FindWindow::CurrentDocument) {
    request.fileTypes = QStringLiteral("*.*");
    if (boolSetting("Find In Files/Search Dependencies"))
      request.flags |= FindParameters::Dependencies;
  }
  FindWindow *window = findWindow();
  if (!window)
    return false;
  window->showWindow();
  return window->find(request);
}

void TolmWindow::findInDocument() { findFromEditor(FindWindow::CurrentDocument); }
void TolmWindow::findInProject() { findFromEditor(FindWindow::CurrentProject); }
void TolmWindow::findInSolution() { findFromEditor(FindWindow::EntireSolution); }

// Blank tags are dropped and the others escaped, as they become part of a regular expression.
void TolmWindow::findTags(const QStringList &tags)
{
  QStringList words;
  for (const QString &tag : tags)
    if (!tag.trimmed().isEmpty())
      words << escapeRegExp(tag.trimmed());
  // With no words the pattern's group would be empty and match any comment that begins with a
  // word.
  if (words.isEmpty())
    return;
  FindParameters request;
  request.context = FindWindow::EntireSolution;
  request.flags = FindParameters::RegExp | FindParameters::MatchCase;
  if (boolSetting("Find In Files/Search Dependencies"))
    request.flags |= FindParameters::Dependencies;
  request.fileTypes = QStringLiteral("*.*");
  request.findText = QStringLiteral("(//|/\\*)\\s*\\b(") + words.join(QLatin1Char('|')) + QStringLiteral(")\\b");
  if (FindWindow *window = findWindow()) {
    window->showWindow();
    window->find(request);
  }
}

// The tags are read from the settings on each command, so a change applies to the next search. An
// empty setting ends in findTags before the window is shown.
void TolmWindow::findFixmeTags() { findTags(tagList("Text Editor/FIXME Tags")); }
void TolmWindow::findAttentionTags() { findTags(tagList("Text Editor/ATTENTION Tags")); }
void TolmWindow::findLintTags() { findTags(tagList("Text Editor/LINT Tags")); }
