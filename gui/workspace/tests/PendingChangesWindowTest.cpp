// The Pending Changes window on records as the Project Explorer hands them
// over: which records make a row, one row per repository path, and the
// actions following the selection.

#include "GuiTestSupport.h"
#include "PendingChangesWindow.h"
#include "SourceCodeControlSystem.h"
#include "TolmAction.h"
#include "TolmListView.h"

#include <QSet>

#include <gtest/gtest.h>

namespace
{
using namespace SourceControlFlags;

// The status text is worked out from the same state and flags, so a record can't contradict
// itself. The fixed author lets a test recognise the author column.
SourceControlRecord record(const QString &path, int state, int flags)
{
  SourceControlRecord r;
  r.repositoryPath = path;
  r.state = state;
  r.flags = flags;
  r.statusText = SourceControl::statusText(state, flags);
  r.lastAuthor = QStringLiteral("anna");
  return r;
}

// Stands in for the Project Explorer. The hooks are static and capture this object, so it must
// outlive every window that calls them: tests declare it before the window, and the destructor
// takes the hooks out again.
struct Hooks
{
  Hooks()
  {
    PendingChangesWindow::setHooks(
        [this](int command, const QString &path) {
          // An unknown path is refused for every command. A negative command asks only whether the
          // path is known, without regard to what applies to it.
          if (!known.contains(path))
            return false;
          return command < 0 || applying.contains(command);
        },
        [this](int code, const QStringList &paths) { runs << QStringLiteral("%1 %2").arg(code).arg(paths.join(',')); });
  }
  ~Hooks() { PendingChangesWindow::setHooks({}, {}); }
  QSet<QString> known;
  QList<int> applying;
  QStringList runs;
};
} // namespace

TEST(PendingChangesWindow, RowsFollowTheRecordsOnePerPath)
{
  testApplication();
  Hooks hooks;
  PendingChangesWindow window;
  EXPECT_EQ(window.defaultDockSite(QString()), "DockBottom");
  EXPECT_EQ(window.list()->columnCount(), 4);
  EXPECT_EQ(window.list()->headerItem()->text(3), "Path");
  // A row needs the Controlled state and at least one pending flag: Modified, Added, Removed,
  // Conflict or UpdateAvailable. Reported or Locked alone is not enough, and pending flags in
  // another state don't count. Five of the nine cases qualify.
  struct Case
  {
    const char *path;
    int state, flags;
    bool row;
  } cases[] = {
      {"src/a.c", SourceControl::Controlled, Reported | Modified, true},
      {"src/b.c", SourceControl::Controlled, Reported, false},
      {"src/c.c", SourceControl::NotControlled, Modified | Added, false}, // leftover flags
      {"src/d.c", SourceControl::Controlled, Reported | UpdateAvailable, true},
      {"src/e.c", SourceControl::Controlled, Reported | Conflict, true},
      {"src/f.c", SourceControl::Controlled, Reported | Removed, true},
      {"src/g.c", SourceControl::Controlled, Reported | Added, true},
      {"src/h.c", SourceControl::Controlled, Reported | Locked, false},
      {"src/i.c", SourceControl::Unknown, Modified, false},
  };
  for (const Case &c : cases) {
    window.updatePendingItem(record(c.path, c.state, c.flags));
    EXPECT_EQ(window.itemForPath(c.path) != nullptr, c.row) << c.path;
  }
  EXPECT_EQ(window.list()->topLevelItemCount(), 5);
  // The same file shown by a second project: still one row.
  window.updatePendingItem(record("src/a.c", SourceControl::Controlled, Reported | Modified));
  EXPECT_EQ(window.list()->topLevelItemCount(), 5);
  PendingChangesItem *a = window.itemForPath("src/a.c");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(0), "a.c");
  EXPECT_EQ(a->text(1), "Modified");
  EXPECT_EQ(a->text(2), "anna");
  EXPECT_EQ(a->text(3), "src/a.c");
  // Committed: controlled without pending flags removes the row.
  window.updatePendingItem(record("src/a.c", SourceControl::Controlled, Reported));
  EXPECT_EQ(window.itemForPath("src/a.c"), nullptr);
  EXPECT_EQ(window.list()->topLevelItemCount(), 4);
  window.clearPendingItems();
  EXPECT_EQ(window.list()->topLevelItemCount(), 0);
  // src/d.c still had a row just before the clearing, so this shows that the lookup by path is
  // emptied along with the list and holds no pointer to a deleted item.
  EXPECT_EQ(window.itemForPath("src/d.c"), nullptr);
}

TEST(PendingChangesWindow, ActionsFollowTheSelection)
{
  testApplication();
  Hooks hooks;
  PendingChangesWindow window;
  EXPECT_EQ(window.showLogAction()->objectName(), "VersionControlShowLog");
  // An action is found by its command combined with option bits, so the recursive commit is an
  // action of its own with its own name.
  ASSERT_NE(window.action(SourceControl::Commit | SourceControl::Recursive), nullptr);
  EXPECT_EQ(window.action(SourceControl::Commit | SourceControl::Recursive)->objectName(),
            "PendingChangesCommitRecursive");
  EXPECT_EQ(window.action(9), nullptr) << "no command has code 9";
  EXPECT_EQ(window.contextMenuEntries(),
            QStringList({"PendingChangesCommit", "PendingChangesUpdate", "PendingChangesRevert", "PendingChangesResolved",
                         "-", "PendingChangesLock", "PendingChangesUnlock", "PendingChangesAdd", "PendingChangesRemove"}));
  window.updatePendingItem(record("a.c", SourceControl::Controlled, Reported | Modified));
  window.updatePendingItem(record("gone.c", SourceControl::Controlled, Reported | Modified));
  // Both rows are in the list, but only a.c is known to the hooks, and only commit and revert
  // apply to it. gone.c plays a file whose project was closed.
  hooks.known = {"a.c"};
  hooks.applying = {SourceControl::Commit, SourceControl::Revert};
  // Not every code has an action, so the pointer is tested before use.
  for (int code = 0; code < PendingChangesWindow::CommandCodes; ++code)
    if (TolmAction *a = window.action(code))
      EXPECT_FALSE(a->isEnabled()) << "nothing selected: " << code;
  // A row whose file no project shows any more enables nothing.
  window.itemForPath("gone.c")->setSelected(true);
  EXPECT_FALSE(window.action(SourceControl::Commit)->isEnabled());
  // Called directly, past the disabled action, the command must still not reach the run hook when
  // no selected path is known.
  window.runVCS(SourceControl::Commit);
  EXPECT_TRUE(hooks.runs.isEmpty());
  window.itemForPath("a.c")->setSelected(true);
  // The two option bits, separately and together. They change how a command runs but not whether
  // it applies, so each variant follows its base command.
  for (int bits : {0, 0x10, 0x20, 0x30}) {
    EXPECT_TRUE(window.action(SourceControl::Commit | bits)->isEnabled()) << bits;
    EXPECT_TRUE(window.action(SourceControl::Revert | bits)->isEnabled()) << bits;
    EXPECT_FALSE(window.action(SourceControl::Update | bits)->isEnabled()) << bits;
    EXPECT_FALSE(window.action(SourceControl::Lock | bits)->isEnabled()) << bits;
  }
  window.action(SourceControl::Commit | SourceControl::Immediate)->trigger();
  // 32 is 0x20, so the option bit reaches the hook together with the command. Only a.c is passed
  // on, not gone.c.
  EXPECT_EQ(hooks.runs, QStringList({"32 a.c"}));
  window.list()->clearSelection();
  EXPECT_FALSE(window.action(SourceControl::Commit)->isEnabled());
  // Now gone.c is selected along with a.c. One known file to which the command applies is enough
  // to enable it; the unknown one doesn't block it.
  window.selectAll();
  EXPECT_TRUE(window.action(SourceControl::Commit)->isEnabled());
}
