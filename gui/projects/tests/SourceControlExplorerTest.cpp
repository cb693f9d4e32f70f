// The Project Explorer's source control on real working copies made in the
// test: a Git repository and a Subversion working copy, each holding the
// example solution.  The states the rows show are those `git status
// --porcelain` and `svn status` give; Pending Changes lists exactly the
// changed files; the actions follow the current row; committing through
// the commit dialog leaves the file clean for git.

#include "ARMProjectSystem.h"
#include "GUIBuilder.h"
#include "GuiTestSupport.h"
#include "PendingChangesWindow.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "SourceCodeControlSystem.h"
#include "SourceControlBackgroundUpdateThread.h"
#include "NodePropertyValues.h"
#include "PropertiesWindow.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SourceCodeControlExplorer.h"
#include "SourceControlDialogs.h"
#include "DiffDialog.h"
#include "DiffDisplayWidget.h"
#include "MessageBoxTitleLabel.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "SourceControlCompare.h"
#include "ProductIdentity.h"
#include "SystemMacros.h"
#include "TolmAction.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"

#include "SearchBox.h"
#include "TolmListViewItem.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include "Path.h"
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>

namespace
{
// The status starts at -1, which is no success code, so a program that could not be started or
// timed out fails every check for 0 in the same way as one that reported an error.
struct ToolResult
{
  int status = -1;
  QString output;
};

// Runs a tool to its end and hands back its exit code and text. waitForFinished() blocks without
// running the application's event loop, so no timer or queued result of the explorer is handled
// while a tool runs. It also returns false when the program can't be started, and the result then
// keeps its status of -1 and an empty text.
ToolResult run(const QString &directory, const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  // Standard error goes into the same text, so a failed check that prints the output also shows
  // the tool's complaint. The price is that a warning from the tool would be parsed as a line of
  // its listing; outputBytes() further down keeps the two channels apart.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  ToolResult r;
  if (!p.waitForFinished(60000))
    return r;
  r.status = p.exitCode();
  r.output = QString::fromLocal8Bit(p.readAll());
  return r;
}

// An ASSERT_ leaves only this helper, not the test that called it: the failure is recorded and the
// caller goes on. The file is closed, and so flushed, when f goes out of scope, which is why a
// tool started on the next line already sees the new text.
void write(const QString &path, const QByteArray &text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
  f.write(text);
}

// Takes one or two program names; with b left out only a is looked for. A test that needs three
// programs calls it twice.
bool haveTools(const char *a, const char *b = nullptr)
{
  return !QStandardPaths::findExecutable(a).isEmpty() && (!b || !QStandardPaths::findExecutable(b).isEmpty());
}

// Looks at the direct children only and returns the first match in column 0. A null parent gives
// null instead of a crash, so calls can be nested, as projectRow() does with solutionRow().
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
  for (int i = 0; parent && i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text)
      return parent->child(i);
  return nullptr;
}

// Visits a row before its children. A row that is no ProjectItem is skipped itself, but its
// children are still walked. The row must not be null.
void walk(QTreeWidgetItem *row, const std::function<void(ProjectItem *)> &visit)
{
  if (ProjectItem *item = ProjectItem::cast(row))
    visit(item);
  for (int i = 0; i < row->childCount(); ++i)
    walk(row->child(i), visit);
}

// The text a row shows for what the reference tool says of a file: the
// two porcelain columns of git, the first column of svn; no line is a
// clean file.
QString expectedText(const QString &code)
{
  if (code.isEmpty())
    return QStringLiteral("Clean");
  if (code == "??" || code == "?")
    return QStringLiteral("Not Controlled");
  // The order of the tests decides the codes with two letters: "AM", a file added and then edited,
  // is Modified and not Added, and " M" and "M " give the same text, because the explorer's column
  // does not tell staged from unstaged edits.
  if (code.contains('M'))
    return QStringLiteral("Modified");
  if (code.contains('A'))
    return QStringLiteral("Added");
  if (code.contains('D'))
    return QStringLiteral("Removed");
  // A code with none of these letters, such as "UU", gives a text made to match no row, so the
  // comparison fails and prints the code.
  return QStringLiteral("unexpected code ") + code;
}

// A provider that can't answer at once: every call goes to the real one,
// but status is only asked for from the background thread.  It counts
// where each query ran; the query numbered poisonAt (when set) answers
// every file as having an update available, which git never says.
class DeferringProvider : public SourceCodeControlSystemProviderInterface
{
public:
  // The real provider is borrowed, not owned, and must live as long as this object is in use.
  explicit DeferringProvider(SourceCodeControlSystemProviderInterface *real) : real_(real) {}
  // These are atomic because queryStatus() changes them on the background thread while the test
  // reads or sets them on the GUI thread. Queries are numbered from 0, so the initial poisonAt of
  // -1 matches none of them.
  std::atomic<int> queries{0}, queriesOnGuiThread{0}, poisonAt{-1};
  std::atomic<bool> poisonedRan{false};

  // The answer that sends the window down its background path: it is told that no status can be
  // had at once, whatever the path.
  bool statusAvailableAtOnce(const QString &) override { return false; }
  int queryStatus(const QString &path, QList<SourceCodeControlStatus> &records) override
  {
    // The increment hands out the old value, so each call gets its own number even if calls
    // overlap, and queries holds the number the next call will take: after the calls 0, 1 and 2 it
    // is 3.
    const int number = queries++;
    // The application object lives in the GUI thread, so its thread is the one to compare with.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
      ++queriesOnGuiThread;
    const int result = real_->queryStatus(path, records);
    // The real query has run by now, so a poisoned answer keeps the real paths and differs in its
    // flags alone. That makes it a result the window could apply, and one that would be visible in
    // the rows if it did.
    if (number == poisonAt) {
      poisonedRan = true;
      for (SourceCodeControlStatus &record : records)
        record.flags = SourceControlFlags::Reported | SourceControlFlags::UpdateAvailable;
    }
    return result;
  }
  // From here on each call is passed through unchanged, so a commit or revert made through this
  // object acts on the real repository. A new function of the interface needs the same forwarding
  // here.
  void initialise(SourceCodeControlSystemProviderInterfaceHelpers *host) override { real_->initialise(host); }
  bool controls(const QString &d, QString &i) override { return real_->controls(d, i); }
  void setOption(const QString &n, const QString &v) override { real_->setOption(n, v); }
  bool checkLogin(const QString &u) override { return real_->checkLogin(u); }
  bool login(const QString &u, const QString &p, const QString &i, QString &r, QString &s) override
  {
    return real_->login(u, p, i, r, s);
  }
  void logout() override { real_->logout(); }
  bool lockingAvailable(int c, const QString &p) override { return real_->lockingAvailable(c, p); }
  void purgeStatus(int f) override { real_->purgeStatus(f); }
  bool add(const QString &p) override { return real_->add(p); }
  bool fileSaved(const QString &p) override { return real_->fileSaved(p); }
  bool update(const QString &p) override { return real_->update(p); }
  bool getFile(const QString &p, const QString &l, const QString &r) override { return real_->getFile(p, l, r); }
  bool revert(const QString &p) override { return real_->revert(p); }
  bool lock(const QString &p, const QString &c) override { return real_->lock(p, c); }
  bool unlock(const QString &p) override { return real_->unlock(p); }
  bool resolved(const QString &p) override { return real_->resolved(p); }
  bool commit(const QString &p, const QString &c) override { return real_->commit(p, c); }
  bool remove(const QString &p) override { return real_->remove(p); }
  QString repositoryRoot() override { return real_->repositoryRoot(); }
  bool refreshDirectory(const QString &p) override { return real_->refreshDirectory(p); }
  bool list(const QString &p, bool d, int &c) override { return real_->list(p, d, c); }
  QString nextName() override { return real_->nextName(); }
  bool createDirectory(const QString &p, const QString &n) override { return real_->createDirectory(p, n); }
  QString lastCommand() override { return real_->lastCommand(); }
  QString lastOutput() override { return real_->lastOutput(); }
  void beginOperation() override { real_->beginOperation(); }
  bool endOperation() override { return real_->endOperation(); }

private:
  SourceCodeControlSystemProviderInterface *real_;
};

// An installation with the real providers, the IDE's source-control
// actions, the explorer and Pending Changes.
class SourceControlExplorerTest : public ::testing::Test
{
protected:
  // When an ASSERT_ fails here the test body is skipped but TearDown() still runs, so TearDown()
  // has to cope with members that were not set yet.
  void SetUp() override
  {
    testApplication();
    ASSERT_TRUE(temp.isValid());
    // Git takes the author and committer from these variables, so commits work on a machine with
    // no identity configured. The system-wide configuration is shut out, and LC_ALL=C keeps the
    // tools' messages in English, which matters because the tests look for words in them. The
    // variables are set in this process and inherited by the tools that run() starts.
    qputenv("GIT_AUTHOR_NAME", "Test");
    qputenv("GIT_AUTHOR_EMAIL", "test@example.com");
    qputenv("GIT_COMMITTER_NAME", "Test");
    qputenv("GIT_COMMITTER_EMAIL", "test@example.com");
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("LC_ALL", "C");
    const QString install = temp.filePath("install");
    QDir().mkpath(install + "/bin");
    // The installation directory is made up in the temporary folder: the built provider libraries
    // are linked into its bin directory and the list that names the providers is copied beside
    // them. Both must be in place before the provider system below is given this directory.
    for (const char *library : {"libscgit.so", "libscsvn.so"})
      ASSERT_TRUE(QFile::link(QStringLiteral(MORVALEN_BUILD_DIR "/install/bin/") + library,
                              install + "/bin/" + library));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVALEN_SAMPLES "/../scproviders.xml"), install + "/bin/scproviders.xml"));
    // The list is read before the providers are loaded, and the system is made the shared instance
    // before the windows are built. setInstance() gets a plain pointer while the unique_ptr keeps
    // the ownership, so TearDown() has to take the instance back before the object goes.
    system = std::make_unique<SourceCodeControlSystem>(install);
    system->readProviderList();
    system->loadProviders();
    SourceCodeControlSystem::setInstance(system.get());
    // A code is a command number with option bits such as Recursive or Immediate or-ed into it.
    // Codes for which verb() gives nothing get no action, so action() finds none for them. The
    // recursive texts end in "%1", the place for a count such as "(1 file)", which the tests read
    // back with menuTextArgument().
    for (int code = 0; code < 57; ++code)
      if (!SourceControl::verb(code).isEmpty()) {
        auto *action = new TolmAction(&owner, SourceControl::actionName(code));
        action->setMenuText(SourceControl::verb(code) + ((code & SourceControl::Recursive) ? " %1" : ""));
      }
    // These actions have no command code and are found by their plain names, as the comparison and
    // Repository Explorer tests do with GUIBuilder::findObject().
    for (const char *name : {"SourceControlRefresh", "SourceControlConfigure", "SourceControlCompare",
                             "SourceControlRepositoryExplorer", "SourceControlShowLog"})
      new TolmAction(&owner, QString::fromLatin1(name));
    projects = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    // The frame is the parent of both windows and deletes them, so pending and window are plain
    // pointers that are valid until TearDown() resets the frame.
    frame = std::make_unique<QMainWindow>();
    pending = new PendingChangesWindow(frame.get());
    window = new ProjectWindow(frame.get());
    frame->addDockWidget(Qt::RightDockWidgetArea, window);
    frame->addDockWidget(Qt::BottomDockWidgetArea, pending);
    frame->resize(760, 640);
  }
  // The order matters. The dialog runner goes first, since the tests' runners refer to their local
  // variables. The windows go next, while the provider they use is still whole. Only then is the
  // real interface put back in place of the wrapper, so that the system is destroyed holding what
  // it loaded. A member that SetUp() never reached is null here, and resetting it does nothing.
  void TearDown() override
  {
    ProjectWindow::setDialogRunner(nullptr);
    frame.reset();
    if (deferred)
      deferred->interface = realInterface;
    projects.reset();
    SourceCodeControlSystem::setInstance(nullptr);
    system.reset();
  }

  // The example solution copied into a directory, with the header its
  // "Source Files" folder names.
  QString copySolution(const QString &directory)
  {
    // cp puts the copy at directory/hello only if the directory exists already; otherwise the copy
    // itself would get the directory's name, so callers make the directory first. ASSERT_ macros
    // need a void function, so the helpers that return a value use EXPECT_ and go on after a
    // failure; a caller that must stop checks HasFailure().
    EXPECT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_SAMPLES "/hello"), directory}), 0);
    write(directory + "/hello/stats.h", "int stats(void);\n");
    return directory + "/hello/hello.kqp";
  }
  // The example solution in a new git repository ("git" under the test's
  // folder), committed as it is; its solution file.
  QString committedGitSolution(QString &repo)
  {
    // repo is set for the caller, who needs the path for the git commands it compares with.
    repo = temp.filePath("git");
    QDir().mkpath(repo);
    const QString solution = copySolution(repo);
    EXPECT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
    EXPECT_EQ(run(repo, "git", {"add", "."}).status, 0);
    EXPECT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
    return solution;
  }
  // Opens a solution and returns once the status queue is empty, so a test can read the rows
  // straight away. It needs a working copy that a provider recognises: without one the second
  // check fails and prints the window's log. Its ASSERT_ macros end this helper only; callers that
  // must not go on wrap the call in ASSERT_NO_FATAL_FAILURE.
  void open(QString solution)
  {
    ASSERT_TRUE(window->openSolutionFile(solution));
    ASSERT_TRUE(window->sourceControlActive()) << window->sourceControlLog().join("\n");
    settle();
  }
  // Lets the refresh timer work through the queued status queries.
  void settle()
  {
    // qWaitFor() runs the event loop until the condition holds or 60 seconds are over. An empty
    // queue means that every query was handed out, not that every answer came back: with a
    // provider that answers from the thread, waitUntilUpToDate() is needed as well.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->statusQueue().isEmpty(); }, 60000))
        << "status queries still queued";
  }
  QTreeWidgetItem *solutionRow() { return window->tree()->topLevelItem(0); }
  QTreeWidgetItem *projectRow() { return childNamed(solutionRow(), "Project 'hello'"); }
  ProjectItem *fileItem(const QString &name)
  {
    // Returns null when no file has the name. If several files share it, the last one in tree
    // order wins, because the walk does not stop at a match.
    ProjectItem *found = nullptr;
    walk(solutionRow(), [&](ProjectItem *item) {
      if (item->isFile() && item->text(0) == name)
        found = item;
    });
    return found;
  }
  // Finds the action that SetUp() made for exactly this code, option bits included: Commit and
  // Commit with Recursive are two actions with their own enabled state. The result is null for a
  // code without an action.
  TolmAction *action(int code) { return qobject_cast<TolmAction *>(GUIBuilder::findObject(SourceControl::actionName(code))); }
  // The Status column of every file and the solution, by repository path.
  std::map<QString, QString> shownStates()
  {
    std::map<QString, QString> states;
    walk(solutionRow(), [&](ProjectItem *item) {
      // Rows that can't carry a state, such as folders, are left out. The map has one entry for
      // each path, so rows with the same repository path share it and the last one visited gives
      // the text.
      if (item->canCarrySourceControlState())
        states[item->sourceControl().repositoryPath] = item->sourceControl().statusText;
    });
    return states;
  }
  std::set<QString> pendingPaths()
  {
    std::set<QString> paths;
    // The cast is unchecked and relies on each top-level row of the list being a
    // PendingChangesItem. The set drops the order of the rows, so the comparison with git's or
    // svn's list does not depend on sorting.
    for (int i = 0; i < pending->list()->topLevelItemCount(); ++i)
      paths.insert(static_cast<PendingChangesItem *>(pending->list()->topLevelItem(i))->record().repositoryPath);
    return paths;
  }
  void shoot(const QString &name)
  {
    // Expands the whole tree, resizes the frame and shows it, and leaves all that so for the rest
    // of the test. The short wait lets the layout and painting happen before the windows are
    // grabbed.
    window->tree()->expandAll();
    frame->resize(820, 900);
    frame->resizeDocks({window, pending}, {560, 300}, Qt::Vertical);
    frame->show();
    QTest::qWait(50);
    ASSERT_TRUE(window->grab().save(screensDirectory() + "/" + name + "-explorer.png"));
    ASSERT_TRUE(pending->grab().save(screensDirectory() + "/" + name + "-pending-changes.png"));
  }

  // The Git provider answers only from the background thread from now on.
  DeferringProvider *deferGit()
  {
    // Has to run before open(), so that already the first status query goes through the wrapper.
    // What it replaces is kept in deferred and realInterface for TearDown() to put back. Without a
    // loaded Git provider nothing is replaced and the result is null, which the callers check.
    for (SourceCodeControlSystem::Provider *p : system->providers())
      if (p->name == "Git" && p->interface) {
        deferred = p;
        realInterface = p->interface;
        deferring = std::make_unique<DeferringProvider>(realInterface);
        p->interface = deferring.get();
      }
    return deferring.get();
  }
  // The log's lines from a position on.
  int logIndexOf(const QString &start, int from = 0) const
  {
    // Compares the beginning of each line, so the part that varies, such as a path or a count, may
    // follow. The result is -1 when no line from the given position on matches.
    const QStringList &log = window->sourceControlLog();
    for (int i = from; i < log.size(); ++i)
      if (log[i].startsWith(start))
        return i;
    return -1;
  }
  int lastLogIndexOf(const QString &start) const
  {
    const QStringList &log = window->sourceControlLog();
    for (int i = int(log.size()) - 1; i >= 0; --i)
      if (log[i].startsWith(start))
        return i;
    return -1;
  }
  // Waits until the thread is idle, nothing is queued and the log says
  // the states are up to date after the last purge.
  void waitUntilUpToDate()
  {
    // The search starts at the last purge, so an "up to date" left over from an earlier round does
    // not end the wait: with that line at 8 and a purge at 12 the result is still -1, and only a
    // new line at, say, 20 ends it. On a timeout the whole log is printed.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
          return logIndexOf("Source control information is now up to date",
                            lastLogIndexOf("Purging current source control status")) >= 0;
        },
        60000))
        << window->sourceControlLog().join("\n").toStdString();
  }
  // A repository of the example solution with an edit, a removal, an
  // added and an untracked file; the porcelain codes by path and the
  // tracked files.
  QString makeChangedGitRepository(std::map<QString, QString> &codes, std::set<QString> &tracked)
  {
    const QString repo = temp.filePath("git");
    QDir().mkpath(repo);
    const QString solution = copySolution(repo);
    EXPECT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
    EXPECT_EQ(run(repo, "git", {"add", "."}).status, 0);
    // Everything was staged by the add; taking two files out of the index again leaves them on
    // disk but out of the first commit. One of them is added later and becomes the added file, the
    // other stays untracked.
    EXPECT_EQ(run(repo, "git", {"rm", "-q", "--cached", "hello/memory_map.xml", "hello/placement.xml"}).status, 0);
    EXPECT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
    write(repo + "/hello/main.c", "int main(void) { return 1; }\n");
    EXPECT_EQ(run(repo, "git", {"rm", "-q", "hello/startup.s"}).status, 0);
    EXPECT_EQ(run(repo, "git", {"add", "hello/placement.xml"}).status, 0);
    // With --untracked-files=all git lists each untracked file by itself; by default it names just
    // the directory when everything in it is untracked, and the file could not be looked up by its
    // path.
    const ToolResult porcelain = run(repo, "git", {"status", "--porcelain=v1", "--untracked-files=all"});
    EXPECT_EQ(porcelain.status, 0);
    // A porcelain line is two status columns, a blank and the path: "D  hello/startup.s" gives the
    // code "D " and the path "hello/startup.s".
    for (const QString &line : porcelain.output.split('\n', Qt::SkipEmptyParts))
      codes[line.mid(3)] = line.left(2);
    EXPECT_EQ(codes.size(), 4u) << porcelain.output.toStdString();
    // ls-files lists the index, so the added placement.xml is among the tracked files and the
    // removed startup.s is not. Both have a code of their own, which is looked up before this set.
    for (const QString &file : run(repo, "git", {"ls-files"}).output.split('\n', Qt::SkipEmptyParts))
      tracked.insert(file);
    return solution;
  }
  void expectPorcelainStates(const std::map<QString, QString> &codes, const std::set<QString> &tracked)
  {
    // A path that git gave a code for must show that code's text; without a code it must be Clean
    // if git tracks it and Not Controlled if it does not. The lower bound on the number of rows
    // keeps an empty tree from passing, since the loop would then check nothing.
    const auto states = shownStates();
    EXPECT_GE(states.size(), 9u);
    for (const auto &[path, text] : states)
      EXPECT_EQ(text, codes.count(path) ? expectedText(codes.at(path))
                      : tracked.count(path) ? QStringLiteral("Clean") : QStringLiteral("Not Controlled"))
          << path.toStdString();
  }

  SystemMacros macros;
  QTemporaryDir temp;
  // Both stay null unless deferGit() replaced the provider's interface, and TearDown() goes by the
  // first of them.
  SourceCodeControlSystem::Provider *deferred = nullptr;
  SourceCodeControlSystemProviderInterface *realInterface = nullptr;
  // Declared before the provider system, so it is destroyed after it, as members go in reverse
  // order; the system can't be left holding a deleted wrapper.
  std::unique_ptr<DeferringProvider> deferring;
  // Parent of the actions SetUp() makes. It outlives the frame, so the actions are still there
  // while the windows are being destroyed.
  QObject owner;
  std::unique_ptr<SourceCodeControlSystem> system;
  std::unique_ptr<ARMProjectSystem> projects;
  std::unique_ptr<QMainWindow> frame;
  PendingChangesWindow *pending = nullptr;
  ProjectWindow *window = nullptr;
};
} // namespace

// The stages share one repository and build on each other: the commit through the dialog makes
// main.c clean, the files added next join the same folder, and the refused commit at the end works
// on stats.c, which must have been clean until then. A stage moved or left out changes what the
// later ones find.
TEST_F(SourceControlExplorerTest, GitStatesPendingChangesActionsAndCommitDialog)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("git");
  QDir().mkpath(repo);
  const QString solution = copySolution(repo);
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  // Removes the two files from the index but not from disk, so the first commit leaves them out;
  // memory_map.xml stays untracked and placement.xml is staged afresh below.
  ASSERT_EQ(run(repo, "git", {"rm", "-q", "--cached", "hello/memory_map.xml", "hello/placement.xml"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  // An edit, a removal, an added and an untracked file of the solution.
  write(repo + "/hello/main.c", "int main(void) { return 1; }\n");
  ASSERT_EQ(run(repo, "git", {"rm", "-q", "hello/startup.s"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"add", "hello/placement.xml"}).status, 0);

  const ToolResult porcelain = run(repo, "git", {"status", "--porcelain=v1", "--untracked-files=all"});
  ASSERT_EQ(porcelain.status, 0);
  std::map<QString, QString> codes;
  std::set<QString> changed;
  for (const QString &line : porcelain.output.split('\n', Qt::SkipEmptyParts)) {
    codes[line.mid(3)] = line.left(2);
    if (line.left(2) != "??")
      changed.insert(line.mid(3));
  }
  ASSERT_EQ(codes.size(), 4u) << porcelain.output;
  std::set<QString> tracked;
  for (const QString &file : run(repo, "git", {"ls-files"}).output.split('\n', Qt::SkipEmptyParts))
    tracked.insert(file);

  open(solution);
  const auto states = shownStates();
  // At least nine rows must carry a state, or the loop below would prove little. For example,
  // placement.xml has the code "A " and must show "Added"; a file without a code must be in git's
  // index to be shown as "Clean".
  ASSERT_GE(states.size(), 9u);
  for (const auto &[path, text] : states)
    EXPECT_EQ(text, codes.count(path) ? expectedText(codes.at(path))
                    : tracked.count(path) ? QStringLiteral("Clean") : QStringLiteral("Not Controlled"))
        << path;
  EXPECT_EQ(states.at("hello/hello.kqp"), "Clean");
  EXPECT_EQ(states.at("hello/stats.h"), "Clean");
  // The marks: the modified file's icon carries one, a clean file's none.
  ProjectItem *main = fileItem("main.c"), *stats = fileItem("stats.c");
  ASSERT_TRUE(main && stats);
  EXPECT_EQ(SourceControl::overlay(main->sourceControl().state, main->sourceControl().flags), SourceControl::ModifiedMark);
  // The pixmaps are compared as images, since QPixmap has no comparison of contents.
  EXPECT_NE(main->pixmap(0).toImage(), stats->pixmap(0).toImage());
  EXPECT_FALSE(main->pixmap(ProjectItem::StatusColumn).isNull());
  EXPECT_NE(main->pixmap(ProjectItem::StatusColumn).toImage(), stats->pixmap(ProjectItem::StatusColumn).toImage());
  // This compares whole sets, so a missing file fails as well as one too many; here they are
  // main.c, startup.s and placement.xml.
  EXPECT_EQ(pendingPaths(), changed);
  EXPECT_EQ(pending->itemForPath("hello/main.c")->text(1), "Modified");
  // Each state has its own Status icon, the same in the explorer and in
  // Pending Changes: an added or a removed file is not shown clean.
  std::map<QString, QImage> iconOfText;
  walk(solutionRow(), [&](ProjectItem *item) {
    // Rows under no control are left out, because they have no counterpart in Pending Changes to
    // compare with. The return leaves the visit of this one row, and the walk goes on.
    if (!item->canCarrySourceControlState() || item->sourceControl().state != SourceControl::Controlled)
      return;
    const QString text = item->sourceControl().statusText;
    const QImage icon = item->pixmap(ProjectItem::StatusColumn).toImage();
    EXPECT_FALSE(icon.isNull()) << text.toStdString();
    // The first row with a text sets the icon for that text, and each later row with the same text
    // is held against it.
    if (!iconOfText.count(text))
      iconOfText[text] = icon;
    EXPECT_EQ(icon, iconOfText[text]) << text.toStdString();
    if (PendingChangesItem *row = pending->itemForPath(item->sourceControl().repositoryPath))
      EXPECT_EQ(row->pixmap(0).toImage(), icon) << text.toStdString();
  });
  for (const char *text : {"Modified", "Added", "Removed", "Clean"})
    EXPECT_TRUE(iconOfText.count(text)) << text;
  // The inner loop starts one past the outer one, so each pair is compared once and no icon with
  // itself; four texts make six pairs.
  for (auto a = iconOfText.begin(); a != iconOfText.end(); ++a)
    for (auto b = std::next(a); b != iconOfText.end(); ++b)
      EXPECT_NE(a->second, b->second) << a->first.toStdString() << " and " << b->first.toStdString();
  shoot("git");

  // A folder of one modified and two clean files.
  auto *sources = ProjectItem::cast(childNamed(projectRow(), "Source Files"));
  ASSERT_NE(sources, nullptr);
  // Making a row current is what sets the actions' state and the counts in their texts, so each
  // check of an action below follows a change of the current row.
  window->tree()->setCurrentItem(sources);
  EXPECT_TRUE(action(SourceControl::Commit | SourceControl::Recursive)->isEnabled());
  // The count covers the files the command would act on, not the folder's size: Commit counts the
  // modified main.c alone, while Get applies to all three.
  EXPECT_EQ(action(SourceControl::Commit | SourceControl::Recursive)->menuTextArgument(), "(1 file)");
  EXPECT_EQ(action(SourceControl::Commit | SourceControl::Recursive | SourceControl::Immediate)->menuTextArgument(),
            "(1 file)");
  EXPECT_EQ(action(SourceControl::Get | SourceControl::Recursive)->menuTextArgument(), "(3 files)");
  EXPECT_FALSE(action(SourceControl::Update | SourceControl::Recursive)->isEnabled());
  EXPECT_FALSE(action(SourceControl::Commit)->isEnabled()) << "a folder carries no state of its own";
  // Git offers no locking: Lock and Unlock stay disabled on every row and
  // are not in the context menu.
  walk(solutionRow(), [&](ProjectItem *item) {
    // Each row becomes the current one in turn, and for Lock and Unlock the plain action and those
    // with the two option bits, singly and together, must stay disabled.
    window->tree()->setCurrentItem(item);
    for (int command : {int(SourceControl::Lock), int(SourceControl::Unlock)})
      for (int bits : {0, 0x10, 0x20, 0x30})
        EXPECT_FALSE(action(command | bits)->isEnabled()) << item->text(0).toStdString();
    for (const QString &entry : window->contextMenuEntries(item))
      EXPECT_FALSE(entry.contains("Lock")) << entry.toStdString();
  });
  // The walk above left some other row current, so main.c has to be selected again before its
  // actions are read.
  window->tree()->setCurrentItem(main);
  EXPECT_TRUE(action(SourceControl::Commit)->isEnabled());
  EXPECT_TRUE(window->contextMenuEntries(main).contains("SourceControlCommit"));

  // Pending Changes: the selection enables what applies to its files.
  pending->list()->clearSelection();
  EXPECT_FALSE(pending->action(SourceControl::Commit)->isEnabled()) << "nothing selected";
  pending->itemForPath("hello/main.c")->setSelected(true);
  EXPECT_TRUE(pending->action(SourceControl::Commit)->isEnabled());
  EXPECT_FALSE(pending->action(SourceControl::Update)->isEnabled());
  pending->list()->clearSelection();

  // Commit main.c through the dialog, typing a comment.
  int shown = 0;
  // The runner is called in place of showing the dialog modally and its return value is taken as
  // the dialog's result. The answer 0 is that of a rejected dialog, so an unexpected dialog is
  // turned down instead of blocking the test, and the count of shown dialogs then gives it away.
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *multi = qobject_cast<SourceCodeControlMultiDialog *>(dialog);
    if (!multi)
      return 0;
    ++shown;
    multi->show();
    EXPECT_EQ(multi->itemCount(), 1);
    EXPECT_EQ(multi->list()->topLevelItem(0)->text(2), "hello/main.c");
    EXPECT_EQ(multi->windowTitle(), "Source Control");
    // The comment is typed and the button clicked as a user would do it, so the dialog's own way
    // of accepting is exercised; its result() is then what the runner passes on.
    QTest::keyClicks(multi->commentEdit(), "Return one");
    multi->grab().save(screensDirectory() + "/git-commit-dialog.png");
    QPushButton *commit = multi->button(TolmDialog::Ok);
    EXPECT_EQ(commit->text(), "Commit");
    QTest::mouseClick(commit, Qt::LeftButton);
    return multi->result();
  });
  // The trigger returns after the whole command, dialog, commit and new query included, so the
  // checks that follow need no wait.
  action(SourceControl::Commit)->trigger();
  EXPECT_EQ(shown, 1);
  // Asked for main.c alone, because the other changes are still in the working copy. An empty
  // output is git's way of saying that the file is clean.
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/main.c"}).output, "");
  EXPECT_EQ(run(repo, "git", {"log", "-1", "--format=%s"}).output.trimmed(), "Return one");
  EXPECT_EQ(main->sourceControl().statusText, "Clean");
  EXPECT_EQ(pending->itemForPath("hello/main.c"), nullptr) << "a committed file leaves Pending Changes";
  // placement.xml was staged before the commit. That it is still pending shows that the commit
  // took the chosen file and not everything in the index.
  EXPECT_NE(pending->itemForPath("hello/placement.xml"), nullptr);

  // A file added from outside the working copy can't be controlled and
  // stays out of the index; one added inside is asked for.
  write(temp.filePath("outside.c"), "int outside;\n");
  write(repo + "/hello/extra.c", "int extra;\n");
  ProjectItem *outside = window->addFile(sources, temp.filePath("outside.c"), true);
  ProjectItem *extra = window->addFile(sources, repo + "/hello/extra.c", true);
  ASSERT_TRUE(outside && extra);
  // The new rows' states are asked for through the queue, so it has to be empty before their texts
  // are read.
  settle();
  EXPECT_EQ(outside->sourceControl().statusText, "Not Controllable");
  EXPECT_TRUE(outside->sourceControl().repositoryPath.isEmpty());
  // The file outside has an empty repository path. It must not be found under that path, or all
  // files without one would be taken for each other.
  EXPECT_EQ(ProjectItem::firstItemForPath(QString()), nullptr);
  EXPECT_EQ(extra->sourceControl().statusText, "Not Controlled") << "git status says ?? for it";
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/extra.c"}).output.left(2), "??");
  EXPECT_EQ(ProjectItem::firstItemForPath("hello/extra.c"), extra);
  window->tree()->setCurrentItem(extra);
  EXPECT_TRUE(action(SourceControl::Add)->isEnabled());
  EXPECT_FALSE(action(SourceControl::Commit)->isEnabled());

  // Nothing to do: a clean file asks nothing.
  shown = 0;
  window->runSourceControlCommand(SourceControl::Commit, {stats});
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(window->sourceControlLog().last().contains("Nothing to do"));

  // A commit git refuses (a hook fails): the box shows the command and
  // what it returned, and the file stays modified.
  write(repo + "/hello/stats.c", "int changed;\n");
  // Git runs this hook before it makes a commit and gives up when the hook exits with anything but
  // 0. The words go to standard error, as a real hook's would, and have to turn up in the failure
  // box.
  write(repo + "/.git/hooks/pre-commit", "#!/bin/sh\necho refused by the hook >&2\nexit 1\n");
  // Git passes over a hook that is not executable, and the commit would then succeed.
  ASSERT_TRUE(QFile::setPermissions(repo + "/.git/hooks/pre-commit", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // The file was changed behind the explorer's back, so its state is asked for explicitly. The
  // answer is expected as soon as the call returns; there is no settle() in between.
  window->querySourceControlStatus(stats);
  EXPECT_EQ(stats->sourceControl().statusText, "Modified");
  QStringList boxes;
  // The answerer stands in for the user at each message box. It refers to the local list of texts,
  // so the previous one is put back directly after the command.
  const TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmDialog::Cancel);
  });
  window->runSourceControlCommand(SourceControl::Commit | SourceControl::Immediate, {stats});
  TolmMessageBox::setAnswerer(previous);
  EXPECT_EQ(shown, 0) << "immediate: no dialog";
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("Command:")) << boxes[0];
  EXPECT_TRUE(boxes[0].contains("commit")) << boxes[0];
  EXPECT_TRUE(boxes[0].contains("refused by the hook")) << boxes[0];
  // The blank in the first column means that the index still matches the last commit: the refused
  // commit left the file edited but not staged.
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/stats.c"}).output.left(2), " M");
  EXPECT_EQ(stats->sourceControl().statusText, "Modified");
  EXPECT_NE(pending->itemForPath("hello/stats.c"), nullptr);
}

// The counterpart of the Git test for a provider with locking and a login. A repository on disk
// and a checkout of it are made first, and the expected states come from `svn status`, whose
// listing differs from git's. The stages after the first comparison go on with the same modified
// main.c, which the last one reverts.
TEST_F(SourceControlExplorerTest, SubversionStatesAndPendingChanges)
{
  if (!haveTools("svn", "svnadmin"))
    GTEST_SKIP() << "needs subversion";
  const QString repository = temp.filePath("repository");
  ASSERT_EQ(run(temp.path(), "svnadmin", {"create", repository}).status, 0);
  // Subversion takes a URL and no plain path for a checkout, and QUrl also escapes characters that
  // a URL can't hold.
  const QString url = QUrl::fromLocalFile(repository).toString();
  const QString wc = temp.filePath("wc");
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", url, wc}).status, 0);
  const QString solution = copySolution(wc);
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "hello"}).status, 0);
  // Adding the directory schedules everything in it; reverting stats.h takes back that one
  // addition and leaves the file on disk, so it stays unversioned after the commit.
  ASSERT_EQ(run(wc, "svn", {"revert", "-q", "hello/stats.h"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"commit", "-q", "-m", "first"}).status, 0);
  write(wc + "/hello/main.c", "int main(void) { return 2; }\n");
  ASSERT_EQ(run(wc, "svn", {"rm", "-q", "hello/startup.s"}).status, 0);

  const ToolResult status = run(wc, "svn", {"status"});
  ASSERT_EQ(status.status, 0);
  std::map<QString, QString> codes;
  std::set<QString> changed;
  for (const QString &line : status.output.split('\n', Qt::SkipEmptyParts)) {
    // A line of svn status has its columns first and the path from position 8 on: "M
    // hello/main.c" gives the code "M" and the path "hello/main.c".
    const QString path = line.mid(8).trimmed(), code = line.left(1);
    codes[path] = code;
    if (code != "?")
      changed.insert(path);
  }
  // The three are main.c with M, startup.s with D and stats.h with a question mark.
  ASSERT_EQ(codes.size(), 3u) << status.output;
  std::set<QString> tracked;
  // Versioned files are those `svn status -v` shows with a revision.
  for (const QString &line : run(wc, "svn", {"status", "-v"}).output.split('\n', Qt::SkipEmptyParts))
    if (!line.startsWith('?'))
      tracked.insert(line.section(' ', -1));

  open(solution);
  const auto states = shownStates();
  ASSERT_GE(states.size(), 9u);
  for (const auto &[path, text] : states)
    EXPECT_EQ(text, codes.count(path) ? expectedText(codes.at(path))
                    : tracked.count(path) ? QStringLiteral("Clean") : QStringLiteral("Not Controlled"))
        << path;
  EXPECT_EQ(states.at("hello/stats.h"), "Not Controlled");
  EXPECT_EQ(pendingPaths(), changed);
  shoot("svn");

  // Subversion locks: Lock applies to a clean file, and is in the menu.
  ProjectItem *stats = fileItem("stats.c");
  ASSERT_NE(stats, nullptr);
  window->tree()->setCurrentItem(stats);
  EXPECT_TRUE(action(SourceControl::Lock)->isEnabled());
  EXPECT_FALSE(action(SourceControl::Unlock)->isEnabled());
  EXPECT_TRUE(window->contextMenuEntries(stats).contains("SourceControlLock"));

  // The login dialog: cancelled, the login stays; accepted, the provider
  // takes it and the states are asked for again.
  QStringList headings;
  // The list of titles also counts the calls: the first dialog is rejected and the second
  // accepted, both after the same name was typed. So the user name must still be empty after the
  // first and changed after the second.
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *login = qobject_cast<SourceCodeControlSettingsDialog *>(dialog);
    if (!login)
      return 0;
    headings << login->windowTitle();
    EXPECT_EQ(login->userNameEdit()->objectName(), "VCSLoginUserName:flat");
    EXPECT_EQ(login->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login->button(TolmDialog::Ok)->text(), "Login");
    // Typed keys are added to what the field holds, so it is emptied first.
    login->userNameEdit()->clear();
    QTest::keyClicks(login->userNameEdit(), "anna");
    return headings.size() == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted);
  });
  window->configureSourceControl();
  EXPECT_EQ(window->sourceControlUser(), "");
  window->configureSourceControl();
  EXPECT_EQ(headings, QStringList({"Source Control", "Source Control"}));
  EXPECT_EQ(window->sourceControlUser(), "anna");
  EXPECT_TRUE(window->sourceControlActive());
  // Accepting the login queues the states again, and main.c must come out Modified as before.
  settle();
  EXPECT_EQ(fileItem("main.c")->sourceControl().statusText, "Modified");
  ProjectWindow::setDialogRunner(nullptr);

  // Reverting the edit without the dialog (immediate) clears its row.
  window->tree()->setCurrentItem(fileItem("main.c"));
  // The provider's revert, the new query and the update of Pending Changes are all done when the
  // trigger returns, so svn and the rows can be compared without a wait.
  action(SourceControl::Revert | SourceControl::Immediate)->trigger();
  EXPECT_EQ(run(wc, "svn", {"status", "hello/main.c"}).output, "");
  EXPECT_EQ(fileItem("main.c")->sourceControl().statusText, "Clean");
  EXPECT_EQ(pending->itemForPath("hello/main.c"), nullptr);
}

// Two branches change the same line of main.c from the same commit, which git can't merge by
// itself. The file is then followed from the conflict to its resolution: which mark it has, which
// commands it allows, and what git's index says afterwards.
TEST_F(SourceControlExplorerTest, GitConflictShowsItsMarkAndIsResolvedFromTheExplorer)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("conflict");
  QDir().mkpath(repo);
  const QString solution = copySolution(repo);
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"checkout", "-q", "-b", "other"}).status, 0);
  write(repo + "/hello/main.c", "int main(void) { return 1; }\n");
  // The -a option stages the edit of the tracked file on the way, so no separate add is needed.
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-am", "other"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"checkout", "-q", "main"}).status, 0);
  write(repo + "/hello/main.c", "int main(void) { return 2; }\n");
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-am", "main"}).status, 0);
  // A merge that stops at a conflict exits with something other than 0. That alone would also hold
  // if git had failed to run, so the next check makes sure of the conflict itself: "UU" means
  // changed on both sides.
  EXPECT_NE(run(repo, "git", {"merge", "-q", "other"}).status, 0) << "the merge conflicts";
  ASSERT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/main.c"}).output.left(2), "UU");

  open(solution);
  ProjectItem *main = fileItem("main.c");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(SourceControl::overlay(main->sourceControl().state, main->sourceControl().flags), SourceControl::ConflictMark);
  EXPECT_NE(pending->itemForPath("hello/main.c"), nullptr);
  window->tree()->setCurrentItem(main);
  EXPECT_TRUE(action(SourceControl::Resolved)->isEnabled());
  EXPECT_TRUE(action(SourceControl::Revert)->isEnabled());
  EXPECT_FALSE(action(SourceControl::Commit)->isEnabled()) << "a file in conflict is not committed";
  window->tree()->setCurrentItem(projectRow());
  // The project row counts the files below it to which the command applies; the one in conflict is
  // the only one for Resolved.
  EXPECT_EQ(action(SourceControl::Resolved | SourceControl::Recursive)->menuTextArgument(), "(1 file)");

  // Git left its conflict markers in the file. The resolved text is written before the command,
  // because that is the text which gets staged.
  write(repo + "/hello/main.c", "int main(void) { return 3; }\n");
  window->tree()->setCurrentItem(main);
  action(SourceControl::Resolved | SourceControl::Immediate)->trigger();
  // An M in the first column and a blank in the second: the resolved text is in the index and the
  // working file equals it. It still differs from the last commit, so the row goes on to Modified
  // and not to Clean.
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/main.c"}).output.left(2), "M ");
  EXPECT_EQ(main->sourceControl().statusText, "Modified");
  EXPECT_EQ(SourceControl::overlay(main->sourceControl().state, main->sourceControl().flags), SourceControl::ModifiedMark);
  EXPECT_TRUE(action(SourceControl::Commit)->isEnabled());
}

namespace
{
// Drops the callback instead of running it after the delay, so a save that the settings schedule
// never takes place.
struct NoSave : EnvironmentSettings::SaveScheduler
{
  void start(int, std::function<void()>) override {}
};

// Settings of the test's own, in its own user directory, never saved.
std::unique_ptr<EnvironmentSettings> testSettings(const QTemporaryDir &userDirectory)
{
  // The user directory is set before the settings object is made, and saving is switched off
  // before any setting is defined. The directory is the caller's and has to outlive the settings,
  // so the tests declare it first.
  EnvironmentSettings::setRootUserDirectory(userDirectory.path());
  auto settings = std::make_unique<EnvironmentSettings>(new NoSave);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  return settings;
}
} // namespace

// Comparing a file with its repository revision: the dialog's two sides
// are `git show HEAD:<path>` and the file as the editor saved it; a clean
// file is "identical"; a revision git can't show is reported and compares
// nothing; an external program gets each word as one argument, with the
// macros expanded in all but the program, and a private copy that is
// gone afterwards.
TEST_F(SourceControlExplorerTest, CompareWithTheRepositoryRevision)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  // Declared before the settings, so it is removed after they are gone.
  QTemporaryDir userDirectory;
  auto settings = testSettings(userDirectory);
  QString repo;
  const QString solution = committedGitSolution(repo);
  // The helper returns a value and so could only record its failures; this stops the test if the
  // repository was not made.
  ASSERT_FALSE(HasFailure());
  open(solution);
  ProjectItem *main = fileItem("main.c");
  ProjectItem *stats = fileItem("stats.h");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(stats, nullptr);

  QStringList boxes, headings;
  TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    // Title and heading are joined with a bar, so one comparison covers both. A box without a
    // heading label leaves nothing after the bar.
    headings << box.windowTitle() + "|" + (box.headingLabel() ? box.headingLabel()->text() : QString());
    return int(TolmDialog::Ok);
  });
  // The contents are copied out while the dialog exists, as the checks run after the comparison
  // has returned. The count of -1 means that no such dialog was seen.
  struct Shown
  {
    QString heading, left, right;
    QStringList leftLines, rightLines;
    int differences = -1;
  } shown;
  int dialogs = 0;
  // Every dialog is counted here, not just comparisons, so the count also shows that the later
  // stages open none at all.
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    ++dialogs;
    if (auto *d = qobject_cast<DiffDialog *>(dialog)) {
      shown.heading = d->headingLabel() ? d->headingLabel()->text() : QString();
      shown.left = d->leftLabel()->text();
      shown.right = d->rightLabel()->text();
      shown.leftLines = d->display()->leftLines();
      shown.rightLines = d->display()->rightLines();
      shown.differences = d->display()->differenceCount();
      d->resize(640, 360);
      d->show();
      QTest::qWait(20);
      EXPECT_TRUE(d->grab().save(screensDirectory() + "/compare-with-source-control.png"));
    }
    return int(QDialog::Accepted);
  });

  // The editor holds an unsaved change: it is saved first, then compared.
  QStringList saved;
  const QByteArray edited = "#include \"stats.h\"\n\nint main(void)\n{\n  return stats();\n}\n";
  // Stands in for the editor: it gets the path of a file with unsaved text, writes that text and
  // tells whether it succeeded. The edit reaches the disk only through this call, so finding it on
  // the right side proves that saving came first.
  ProjectWindow::setUnsavedFileSaver([&](const QString &path) {
    saved << path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    f.write(edited);
    return true;
  });
  // With no revision named in the call, the row's own local revision is compared against, so it is
  // first made sure that this is git's short name of the last commit.
  const QString head = run(repo, "git", {"rev-parse", "--short", "HEAD"}).output.trimmed();
  ASSERT_EQ(main->sourceControl().localRevision, head);
  EXPECT_EQ(compareWithSourceControl(window, main, QString()), SourceControlCompare::Different);
  EXPECT_EQ(saved, QStringList{main->pathString()});
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(shown.heading, "Compare editor copy to source control copy " + head);
  EXPECT_EQ(shown.left, "hello/main.c");
  EXPECT_EQ(shown.right, "main.c");
  // Both sides split the text at line feeds and keep the empty piece after the last one, so a text
  // of two lines gives three entries on either side.
  EXPECT_EQ(shown.leftLines, run(repo, "git", {"show", "HEAD:hello/main.c"}).output.split('\n'));
  EXPECT_EQ(shown.rightLines, QString::fromUtf8(edited).split('\n'));
  EXPECT_GT(shown.differences, 0);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

  // A save that fails compares nothing.
  ProjectWindow::setUnsavedFileSaver([](const QString &) { return false; });
  // The result has to differ from Identical: nothing was looked at, and the caller can tell.
  EXPECT_EQ(compareWithSourceControl(window, main, QString()), SourceControlCompare::NothingCompared);
  ProjectWindow::setUnsavedFileSaver(nullptr);

  // The untouched header equals its revision.
  EXPECT_EQ(compareWithSourceControl(window, stats, QString()), SourceControlCompare::Identical);
  // Equal files give a message box and no comparison dialog, so the boxes grow to one while the
  // dialogs stay at one.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.last(), "Files are identical.");
  EXPECT_EQ(headings.last(), QString::fromUtf8(tolmName()) + "|File Difference");
  EXPECT_EQ(dialogs, 1);

  // A revision git can't show: the failure box with git's own words.
  EXPECT_EQ(compareWithSourceControl(window, main, "0123456789abcdef"), SourceControlCompare::ExportFailed);
  // The revision has the form of a git object name but names nothing in this repository. The box
  // holds the command with its arguments, in which the revision must be found.
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes.last().startsWith("Command:\n\n")) << boxes.last().toStdString();
  EXPECT_TRUE(boxes.last().contains("0123456789abcdef")) << boxes.last().toStdString();
  EXPECT_EQ(headings.last(), QString::fromUtf8(tolmName()) + "|Source control operation failed");

  // The external program: a script that records its arguments, the copy's
  // text and its directory's mode while it runs.
  const QString record = temp.filePath("record.txt");
  const QString script = temp.filePath("compare.sh");
  // The script writes each argument on a line of its own, then the mode of the directory that
  // holds the third argument, then that file's text. The place of the record comes from an
  // environment variable, so that it does not mix with the arguments under test.
  write(script, "#!/bin/sh\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD\"\n"
                "printf 'mode %s\\n' \"$(stat -c %a \"$(dirname \"$3\")\")\" >> \"$RECORD\"\n"
                "cat \"$3\" >> \"$RECORD\"\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("RECORD", record.toLocal8Bit());
  EnvironmentPropertyValue *command = settings->option("Environment/Source Code Control/DiffCommand");
  ASSERT_NE(command, nullptr);
  // The first word is the program; the other three hold a blank, a macro inside a word and a macro
  // alone. If words were split at blanks or passed through a shell, the script would see more than
  // three arguments.
  command->setStringList({script, "a b $(localname)", "--name=$(remotename)", "$(remotefile)"});
  EXPECT_EQ(compareWithSourceControl(window, main, QString()), SourceControlCompare::ExternalRun);
  QFile f(record);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  // Three arguments, the mode and at least the beginning of the copied text.
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], "a b " + main->pathString());
  EXPECT_EQ(lines[1], "--name=hello/main.c");
  EXPECT_TRUE(lines[2].endsWith("/main.c_remote")) << lines[2].toStdString();
  // Mode 700 lets nobody but the owner into the directory while the program reads the copy.
  EXPECT_EQ(lines[3], "mode 700");
  EXPECT_EQ(lines.mid(4).join('\n'), run(repo, "git", {"show", "HEAD:hello/main.c"}).output);
  // The copy and its directory are gone when the call returns, yet the script has recorded the
  // full text, so the call must have waited for the program before cleaning up.
  EXPECT_FALSE(QFileInfo::exists(lines[2]));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(lines[2]).path()));

  // With the program configured, a revision that can't be written is
  // reported and the program does not run.
  QFile::remove(record);
  // The record was removed just before, so if it exists again the program was run. The third box
  // is the report of the failed export.
  EXPECT_EQ(compareWithSourceControl(window, main, "0123456789abcdef"), SourceControlCompare::ExportFailed);
  EXPECT_FALSE(QFileInfo::exists(record));
  EXPECT_EQ(boxes.size(), 3);

  // The environment variable belongs to the whole process and would be seen by later tests. The
  // answerer and the runner refer to variables that end with this test.
  command->setStringList({});
  qunsetenv("RECORD");
  TolmMessageBox::setAnswerer(previous);
  ProjectWindow::setDialogRunner(nullptr);
}

namespace
{
// The bytes a program writes, unconverted.
QByteArray outputBytes(const QString &directory, const QString &program, const QStringList &arguments)
{
  // Unlike run(), this leaves standard error out and decodes nothing, since decoding could change
  // bytes that are not valid text. A program that does not finish gives an empty array, which no
  // caller expects.
  QProcess p;
  p.setWorkingDirectory(directory);
  p.start(program, arguments);
  if (!p.waitForFinished(60000))
    return QByteArray();
  return p.readAllStandardOutput();
}

// The number of changes `diff` finds between two files: the lines of its
// normal output that name a change ("3c3", "5,6d4", "7a8,9").
int diffChangeCount(const QString &a, const QString &b)
{
  int changes = 0;
  // Content lines in this output start with "<" or ">" and separators with "---", so a first digit
  // marks a change even where the files' own lines begin with digits. For one changed first line
  // the output is "1c1", "< old", "---", "> new", and the count is 1.
  const QByteArray output = outputBytes(QDir::tempPath(), "diff", {a, b});
  for (const QByteArray &line : output.split('\n'))
    if (!line.isEmpty() && line[0] >= '0' && line[0] <= '9')
      ++changes;
  return changes;
}
} // namespace

// Compare with Source Control reads both sides as the compare windows do:
// files that are not UTF-8 text compare byte for byte, so a Latin-1 e-acute
// against an e-grave differs as cmp and diff find, and the dialog's status
// names the encoding; UTF-8 files compare as text.  A file that can't be
// read is said so.
TEST_F(SourceControlExplorerTest, CompareWithSourceControlReadsFilesThatAreNotUtf8ByteForByte)
{
  if (!haveTools("git", "cmp") || !haveTools("diff"))
    GTEST_SKIP() << "needs git, cmp and diff";
  const QString repo = temp.filePath("latin1");
  QDir().mkpath(repo);
  const QString solution = copySolution(repo);
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  open(solution);
  ProjectItem *main = fileItem("main.c");
  ASSERT_NE(main, nullptr);
  const QString localFile = main->pathString();
  // The comparison is started through its action and not by a direct call, so the test also covers
  // that the command is enabled for a modified file.
  auto *compare = qobject_cast<TolmAction *>(GUIBuilder::findObject("SourceControlCompare"));
  ASSERT_NE(compare, nullptr);

  QStringList boxes;
  TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmDialog::Ok);
  });
  struct Shown
  {
    QStringList leftLines, rightLines;
    QString status;
    int differences = -1;
  } shown;
  int dialogs = 0;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    if (auto *d = qobject_cast<DiffDialog *>(dialog)) {
      // Only comparison dialogs are counted here; any other dialog is accepted without notice.
      ++dialogs;
      shown.leftLines = d->display()->leftLines();
      shown.rightLines = d->display()->rightLines();
      shown.status = d->display()->statusLabel()->text();
      shown.differences = d->display()->differenceCount();
    }
    return int(QDialog::Accepted);
  });

  // The flag tells how both sides are to be decoded. One side that is not valid UTF-8 is enough
  // for both to be read byte by byte: in the third case the committed bytes c3 a9 appear as two
  // characters, not as one e-acute. In a literal a hex escape swallows any hex digits after it, so
  // each one here is followed by something else, such as a blank or an "r"; a new case has to keep
  // to that.
  const struct
  {
    const char *what;
    QByteArray committed, edited;
    bool utf8;
  } cases[] = {
    {"Latin-1 e-acute against e-grave", "/* caf\xe9 */\nint main(void) { return 0; }\n",
     "/* caf\xe8 */\nint main(void) { return 0; }\n", false},
    {"Latin-1 in the second of three lines", "int a;\n/* b\xe4r */\nint c;\n", "int a;\n/* b\xf6r */\nint c;\n", false},
    {"UTF-8 against Latin-1 spellings", "/* caf\xc3\xa9 */\n", "/* caf\xe9 */\n", false},
    {"two UTF-8 spellings", "/* caf\xc3\xa9 au lait */\n", "/* caf\xc3\xa8 au lait */\n", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    write(localFile, c.committed);
    // Each case has to commit bytes that differ from the commit before, or git finds nothing to
    // commit and returns an error.
    ASSERT_EQ(run(repo, "git", {"commit", "-q", "-am", c.what}).status, 0);
    // Makes sure that git kept the bytes as they were written, without converting them, before
    // they are used as the left side.
    const QByteArray revision = outputBytes(repo, "git", {"show", "HEAD:hello/main.c"});
    ASSERT_EQ(revision, c.committed);
    // The editor saves its copy before the comparison.
    ProjectWindow::setUnsavedFileSaver([&](const QString &path) {
      QFile f(path);
      // A partial write counts as a failed save. The lambda refers to the current case, and each
      // turn of the loop sets a new one.
      return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(c.edited) == c.edited.size();
    });
    // A copy of the committed bytes in a file of its own, as cmp and diff need two files.
    const QString committedCopy = temp.filePath("committed.c");
    write(committedCopy, c.committed);
    write(localFile, c.edited);
    // cmp exits with 1 for files that differ and with 2 for trouble such as a missing file, so the
    // exact value is asked for.
    ASSERT_EQ(run(repo, "cmp", {"-s", committedCopy, localFile}).status, 1) << "the files differ";
    const int changes = diffChangeCount(committedCopy, localFile);
    // The edit shows, and with it the command.
    window->refreshSourceControlStatus();
    settle();
    // Selected after the new state is known, as the state decides whether the command is enabled.
    window->tree()->setCurrentItem(main);
    ASSERT_EQ(main->sourceControl().statusText, "Modified");
    ASSERT_TRUE(compare->isEnabled());

    // Everything the previous case recorded is cleared, so a dialog that does not open can't pass
    // with the old contents.
    boxes.clear();
    dialogs = 0;
    shown = Shown();
    compare->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    ASSERT_EQ(dialogs, 1);
    // The number of differences the dialog reports has to be the number diff found between the
    // same bytes.
    EXPECT_EQ(shown.differences, changes);
    const auto decode = [&](const QByteArray &bytes) {
      return (c.utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes)).split('\n');
    };
    EXPECT_EQ(shown.leftLines, decode(c.committed));
    EXPECT_EQ(shown.rightLines, decode(c.edited));
    // The two sides of this check are both conditions: the status must name the encoding for the
    // byte-wise cases and must not name it for UTF-8 files.
    EXPECT_EQ(shown.status.contains("ISO-8859-1"), !c.utf8) << shown.status.toStdString();
  }

  // A local file that can't be read is said so, and nothing is compared.
  ProjectWindow::setUnsavedFileSaver([](const QString &path) { return QFile::remove(path); });
  // The saver now reports success while it removes the file, so the comparison gets past the save
  // and fails at reading the local side.
  boxes.clear();
  dialogs = 0;
  window->tree()->setCurrentItem(main);
  compare->trigger();
  EXPECT_EQ(dialogs, 0);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.last(), "Can't read " + localFile);

  ProjectWindow::setUnsavedFileSaver(nullptr);
  TolmMessageBox::setAnswerer(previous);
  ProjectWindow::setDialogRunner(nullptr);
}

// Repeats the comparison with git's porcelain codes, but with a provider that sends every status
// query to the thread. The log is checked for the order of events, and the wrapper's counters for
// where the queries ran.
TEST_F(SourceControlExplorerTest, StatesFromTheBackgroundThreadEqualGitStatus)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  std::map<QString, QString> codes;
  std::set<QString> tracked;
  const QString solution = makeChangedGitRepository(codes, tracked);
  // Before open(), so that no query gets past the wrapper.
  DeferringProvider *provider = deferGit();
  ASSERT_NE(provider, nullptr);
  open(solution);
  // open() has seen the queue empty, but the last results may still be on their way from the
  // thread; the rows are compared when the log says that all are in.
  waitUntilUpToDate();
  EXPECT_TRUE(window->sourceControlThreadIdle());
  EXPECT_TRUE(window->statusQueue().isEmpty());
  EXPECT_TRUE(window->displayQueue().isEmpty());
  expectPorcelainStates(codes, tracked);
  EXPECT_EQ(fileItem("main.c")->sourceControl().statusText, "Modified");
  EXPECT_GT(provider->queries.load(), 0);
  EXPECT_EQ(provider->queriesOnGuiThread.load(), 0) << "a status query ran in the GUI thread";
  const QStringList &log = window->sourceControlLog();
  EXPECT_GE(logIndexOf("Launching background VCS status query in "), 0) << log.join("\n").toStdString();
  // The last result must come before the first "up to date", so the message was not given while a
  // result was still missing.
  const int received = lastLogIndexOf("Received VCS results for ");
  ASSERT_GE(received, 0);
  EXPECT_LT(received, logIndexOf("Source control information is now up to date"));
  EXPECT_EQ(logIndexOf("Probing VCS successful for "), -1);
  EXPECT_EQ(logIndexOf("Error: "), -1) << "git's status listing is no error: " << log.join("\n").toStdString();

  // An edit made afterwards shows once the file is asked again.
  write(QFileInfo(solution).absolutePath() + "/stats.c", "int changed;\n");
  // Confirms with git that the edit is one it reports, before the row is expected to show it.
  ASSERT_EQ(run(QFileInfo(solution).absolutePath(), "git", {"status", "--porcelain=v1", "--", "stats.c"}).output.left(2),
            " M");
  // Asking for a single file takes the same way through the thread. The call comes back before
  // there is an answer, so the row is read after the thread has become idle again.
  window->querySourceControlStatus(fileItem("stats.c"));
  EXPECT_FALSE(window->sourceControlThreadIdle()) << "the query went to the thread";
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->sourceControlThreadIdle(); }, 60000));
  EXPECT_EQ(fileItem("stats.c")->sourceControl().statusText, "Modified");
  EXPECT_EQ(provider->queriesOnGuiThread.load(), 0);
}

// A result that was asked for before a refresh is out of date when it arrives and must not be
// applied. To make a wrongly applied result visible, one query is made to answer with a state that
// git does not give, and the refresh is started while it is out. The log then shows what was
// dropped and what was asked again.
TEST_F(SourceControlExplorerTest, RefreshWhileABackgroundQueryIsOutDropsItsResult)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  std::map<QString, QString> codes;
  std::set<QString> tracked;
  const QString solution = makeChangedGitRepository(codes, tracked);
  DeferringProvider *provider = deferGit();
  ASSERT_NE(provider, nullptr);
  open(solution);
  waitUntilUpToDate();
  expectPorcelainStates(codes, tracked);

  // The next query answers wrongly; the purge comes before its result.
  provider->poisonAt = provider->queries.load();
  // poisonAt now holds the number this query will take. The queries after the refresh have higher
  // numbers and answer truthfully.
  window->querySourceControlStatus(fileItem("main.c"));
  ASSERT_FALSE(window->sourceControlThreadIdle());
  // The place in the log of the query that is out; everything checked next is looked for after it.
  const int launched = lastLogIndexOf("Launching background VCS status query in ");
  window->refreshSourceControlStatus();
  // The flag is set by the thread, and it is read as soon as the refresh returns: the refresh has
  // waited for the query out instead of abandoning it.
  EXPECT_TRUE(provider->poisonedRan.load()) << "the query out ran to its end";
  const int purged = lastLogIndexOf("Purging current source control status");
  ASSERT_GT(purged, launched);
  // The poisoned query has finished, but no line about received results may follow its launch up
  // to this point.
  EXPECT_EQ(logIndexOf("Received VCS results for ", launched), -1) << "the result of the query out was applied";
  EXPECT_FALSE(window->statusQueue().isEmpty()) << "the purge asks for every state again";
  // The states were just purged, so the window must not call them up to date before the new
  // answers are in.
  EXPECT_EQ(logIndexOf("Source control information is now up to date", purged), -1);

  waitUntilUpToDate();
  const int upToDate = logIndexOf("Source control information is now up to date", purged);
  EXPECT_TRUE(window->sourceControlThreadIdle());
  EXPECT_TRUE(window->statusQueue().isEmpty());
  EXPECT_TRUE(window->displayQueue().isEmpty());
  // Three places are compared: the purge, the last results and the message. They must come in this
  // order, and the next check allows the message just once after the purge.
  EXPECT_GT(upToDate, lastLogIndexOf("Received VCS results for ")) << "up to date before the last result";
  EXPECT_GT(lastLogIndexOf("Received VCS results for "), purged);
  EXPECT_EQ(logIndexOf("Source control information is now up to date", upToDate + 1), -1) << "said twice";
  expectPorcelainStates(codes, tracked);
  // The poison would show as this text, so no row may carry it.
  for (const auto &[path, text] : shownStates())
    EXPECT_NE(text, "Update Available") << path.toStdString() << ": the dropped result shows";
  EXPECT_EQ(provider->queriesOnGuiThread.load(), 0);
}

// Needs no repository, so it does not use the fixture. classify() is given a provider's output and
// splits it into lines with a kind and a text; the table holds the lines that lie close to each
// rule's edge.
TEST(SourceControlOutputTest, ProviderLinesBecomeWarningsAndErrors)
{
  using SourceControlOutput::Error;
  using SourceControlOutput::Warning;
  struct Case
  {
    const char *line;
    SourceControlOutput::Kind kind;
    const char *text;
  };
  // What the rows fix: "svn: warning: " makes a warning and both words are cut off; "svn: E200009:
  // " makes one too, but the code stays in the text; any other line is an error, which loses a
  // leading "svn: " and nothing else. The prefix has to match exactly, with its blank and at the
  // start of the line, and the code with its colon, so "E2000090:" is an error.
  const Case cases[] = {
      {"svn: warning: W155010: The node '/wc/a.c' was not found.", Warning, "W155010: The node '/wc/a.c' was not found."},
      {"svn: E200009: Could not display info for all targets", Warning, "E200009: Could not display info for all targets"},
      {"svn: E155007: '/tmp' is not a working copy", Error, "E155007: '/tmp' is not a working copy"},
      {"svn: warning:W1 no space", Error, "warning:W1 no space"},
      {"svn: E2000090: longer code", Error, "E2000090: longer code"},
      {"fatal: not a git repository (or any of the parent directories): .git", Error,
       "fatal: not a git repository (or any of the parent directories): .git"},
      {"svn:E200009: no space after the colon", Error, "svn:E200009: no space after the colon"},
      {" svn: warning: indented", Error, " svn: warning: indented"},
      {"warning: without svn", Error, "warning: without svn"},
  };
  for (const Case &c : cases) {
    const QList<SourceControlOutput::Line> lines = SourceControlOutput::classify(QString::fromUtf8(c.line));
    // A failure here ends the test, as the checks that follow read the first entry.
    ASSERT_EQ(lines.size(), 1) << c.line;
    EXPECT_EQ(lines[0].kind, c.kind) << c.line;
    EXPECT_EQ(lines[0].text, QString::fromUtf8(c.text)) << c.line;
  }
  // Several lines in order, empty ones and either line end dropped.
  const QList<SourceControlOutput::Line> lines =
      SourceControlOutput::classify("\nsvn: warning: one\r\n\r\nsvn: E200009: two\nthree\n\n");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].text, "one");
  EXPECT_EQ(lines[0].kind, Warning);
  EXPECT_EQ(lines[1].text, "E200009: two");
  EXPECT_EQ(lines[1].kind, Warning);
  EXPECT_EQ(lines[2].text, "three");
  EXPECT_EQ(lines[2].kind, Error);
  // Text made of line ends alone gives no entry, not an empty one.
  EXPECT_TRUE(SourceControlOutput::classify("\n\r\n").isEmpty());
}

namespace
{
QStringList rowTexts(QTreeWidgetItem *parent)
{
  QStringList texts;
  for (int i = 0; i < parent->childCount(); ++i)
    texts << parent->child(i)->text(0);
  return texts;
}
QStringList rowTexts(QTreeWidget *list)
{
  // The invisible root holds the top-level rows as its children, so a list can be read like the
  // children of a row.
  return rowTexts(list->invisibleRootItem());
}
QTreeWidgetItem *childRow(QTreeWidgetItem *parent, const QString &text)
{
  // Like childNamed(), but the parent must not be null.
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text)
      return parent->child(i);
  return nullptr;
}
// A directory's subdirectories and files in the last commit, as `git
// archive` packs them.
struct CommitTree
{
  // Both maps go from a directory's path to the names directly in it, with the empty string for
  // the top. A directory with no entries of a kind has no key there, so at() throws for it.
  std::map<QString, QStringList> directories, files;
};
CommitTree commitTree(const QString &repo)
{
  CommitTree tree;
  // The archive is made from the commit, so neither the index nor untracked files can get into the
  // listing. The exit code of the pipe is that of tar, its last command.
  const ToolResult archive = run(repo, "sh", {"-c", "git archive --format=tar HEAD | tar -tf -"});
  EXPECT_EQ(archive.status, 0) << archive.output.toStdString();
  for (QString path : archive.output.split('\n', Qt::SkipEmptyParts)) {
    // tar marks directories with a slash at the end. "hello/drivers/uart/" is cut to
    // "hello/drivers/uart", whose parent is "hello/drivers" and whose name is "uart"; "hello/" has
    // no slash left after the cut and goes under the empty string.
    const bool directory = path.endsWith('/');
    if (directory)
      path.chop(1);
    const QString parent = path.contains('/') ? path.section('/', 0, -2) : QString();
    (directory ? tree.directories : tree.files)[parent] << path.section('/', -1);
  }
  return tree;
}
} // namespace

// The Repository Explorer over a git working copy: its tree is the last
// commit's (not the working copy's untracked files), a directory lists its
// subdirectories when first opened and loses its expand mark when it has
// none, a directory's files are listed once, Refresh lists nothing again,
// and a New directory git can't keep shows git's words in the failure box.
// The explorer holds the source-control lock while it is open.
TEST_F(SourceControlExplorerTest, RepositoryExplorerShowsTheLastCommit)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("git");
  QDir().mkpath(repo);
  const QString solution = copySolution(repo);
  // The nesting gives the tree a directory with files and a subdirectory, one with files alone,
  // and one that is still empty when the commit is made. Git records no empty directory, so build
  // is not in the commit.
  ASSERT_TRUE(QDir().mkpath(repo + "/hello/drivers/uart"));
  ASSERT_TRUE(QDir().mkpath(repo + "/hello/build"));
  write(repo + "/hello/drivers/uart/uart.c", "int uart;\n");
  write(repo + "/hello/drivers/uart/uart.h", "int uart(void);\n");
  write(repo + "/hello/drivers/board.h", "int board;\n");
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  // Written after the commit: neither this file nor the build directory may show in the explorer.
  write(repo + "/hello/untracked.c", "int u;\n");
  write(repo + "/hello/build/out.o", "o\n");
  CommitTree tree = commitTree(repo);
  ASSERT_EQ(tree.directories.at("hello/drivers"), QStringList{"uart"});
  // uart has no subdirectories, which the check of its expand mark below depends on.
  ASSERT_EQ(tree.directories.count("hello/drivers/uart"), 0u);
  // Resolved to the canonical path on both sides, since the temporary folder may be reached
  // through a symbolic link.
  const QString top = QFileInfo(run(repo, "git", {"rev-parse", "--show-toplevel"}).output.trimmed()).canonicalFilePath();

  ASSERT_NO_FATAL_FAILURE(open(solution));
  QAction *show = qobject_cast<QAction *>(GUIBuilder::findObject("SourceControlRepositoryExplorer"));
  QStringList boxes;
  const TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmDialog::Ok);
  });
  QString asked;
  // Takes the place of the dialog that asks for the new directory's name: it fills in the name and
  // returns true for an accepted dialog. asked records that it was called at all.
  const auto previousAsker = SourceCodeControlExplorer::setNameAsker([&](QWidget *, QString &name) {
    name = "newdir";
    asked = name;
    return true;
  });
  int runs = 0;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *explorer = dynamic_cast<SourceCodeControlExplorer *>(dialog);
    // The returns are cast to int because a lambda's return type is deduced and has to be the same
    // at each of them. ASSERT_ can't be used in a function with a result, so a missing row is
    // noted by EXPECT_NE and then left by a return before it is used.
    if (!explorer)
      return int(QDialog::Rejected);
    ++runs;
    EXPECT_TRUE(window->sourceControlBusy()) << "the explorer holds the lock";
    EXPECT_EQ(explorer->windowTitle(), "Repository Explorer");
    TolmListView *directories = explorer->directories();
    TolmListView *files = explorer->files();
    EXPECT_EQ(directories->headerItem()->text(0), "Folders");
    EXPECT_EQ(files->headerItem()->text(0), "Filename");
    EXPECT_EQ(directories->topLevelItemCount(), 1);
    QTreeWidgetItem *root = directories->topLevelItem(0);
    EXPECT_EQ(QFileInfo(root->text(0)).canonicalFilePath(), top);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(directories->currentItem(), root);
    EXPECT_EQ(explorer->currentDirectoryPath(), root->text(0));
    EXPECT_EQ(rowTexts(root), tree.directories.at(""));
    // The index operator gives an empty list if the commit has no files at the top, where at()
    // would throw.
    EXPECT_EQ(rowTexts(files), tree.files[""]);

    // Opening hello, then drivers, then uart (which has no subdirectory).
    QTreeWidgetItem *hello = childRow(root, "hello");
    EXPECT_NE(hello, nullptr);
    if (!hello)
      return int(QDialog::Rejected);
    // The mark shows before anything is known about the children, so the directory can be opened
    // and listed then.
    EXPECT_EQ(hello->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    hello->setExpanded(true);
    EXPECT_EQ(rowTexts(hello), tree.directories.at("hello"));
    QTreeWidgetItem *drivers = childRow(hello, "drivers");
    EXPECT_NE(drivers, nullptr);
    if (!drivers)
      return int(QDialog::Rejected);
    drivers->setExpanded(true);
    QTreeWidgetItem *uart = childRow(drivers, "uart");
    EXPECT_NE(uart, nullptr);
    if (!uart)
      return int(QDialog::Rejected);
    EXPECT_EQ(static_cast<SourceCodeControlExplorerDirectoryItem *>(uart)->repositoryPath(),
              root->text(0) + "/hello/drivers/uart");
    uart->setExpanded(true);
    // Opening it found nothing, and so the mark is taken away.
    EXPECT_EQ(uart->childCount(), 0);
    EXPECT_EQ(uart->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    directories->setCurrentItem(uart);
    EXPECT_EQ(rowTexts(files), tree.files.at("hello/drivers/uart"));
    directories->setCurrentItem(hello);
    EXPECT_EQ(rowTexts(files), tree.files.at("hello"));
    files->setCurrentItem(files->topLevelItem(0));
    // value(0) gives an empty string for an empty list instead of failing on the index.
    EXPECT_EQ(explorer->currentFileName(), tree.files.at("hello").value(0));

    // A later commit: the listing of a directory already shown stays.
    directories->setCurrentItem(drivers);
    const QStringList firstListing = rowTexts(files);
    EXPECT_EQ(firstListing, tree.files.at("hello/drivers"));
    EXPECT_EQ(firstListing, QStringList{"board.h"});
    // board.h is the one file directly in drivers, so listing the directory anew would show none.
    // The old listing staying is therefore visible.
    EXPECT_EQ(run(repo, "git", {"rm", "-q", "hello/drivers/board.h"}).status, 0);
    EXPECT_EQ(run(repo, "git", {"commit", "-q", "-m", "second"}).status, 0);
    // Going to another directory and back makes the explorer fill the file list again, which must
    // come from what it kept.
    directories->setCurrentItem(uart);
    directories->setCurrentItem(drivers);
    EXPECT_EQ(rowTexts(files), firstListing);
    explorer->refreshDirectory(static_cast<SourceCodeControlExplorerDirectoryItem *>(drivers));
    EXPECT_EQ(rowTexts(files), firstListing);
    EXPECT_EQ(rowTexts(drivers), QStringList{"uart"});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    // Git keeps no directories: New fails with git's reason.
    explorer->newDirectory(static_cast<SourceCodeControlExplorerDirectoryItem *>(drivers));
    EXPECT_EQ(asked, "newdir");
    // One box in all, so the steps before were quiet and the failed creation was reported once; no
    // row for the new directory may be left behind.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.value(0).contains("no empty directories")) << boxes.value(0).toStdString();
    EXPECT_EQ(rowTexts(drivers), QStringList{"uart"});

    explorer->resize(640, 420);
    explorer->show();
    QTest::qWait(20);
    explorer->grab().save(screensDirectory() + "/repository-explorer.png");
    return int(QDialog::Rejected);
  });
  // Started by the action if one of that name exists, otherwise by the call itself.
  if (show)
    show->trigger();
  else
    window->vcsShowSourceControlExplorer();
  ProjectWindow::setDialogRunner(nullptr);
  SourceCodeControlExplorer::setNameAsker(previousAsker);
  TolmMessageBox::setAnswerer(previous);
  // The checks sit inside the runner, so without this count the test would pass if the explorer
  // had never opened. The lock must be free again once it is closed.
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(window->sourceControlBusy());
}

// The explorer over a Subversion working copy lists the repository's
// latest revision, and New makes the directory in the repository itself
// (as `svnlook tree` shows) and lists it under the directory at once.
TEST_F(SourceControlExplorerTest, RepositoryExplorerMakesSubversionDirectories)
{
  if (!haveTools("svn", "svnadmin") || !haveTools("svnlook"))
    GTEST_SKIP() << "needs subversion";
  const QString repository = temp.filePath("repository");
  ASSERT_EQ(run(temp.path(), "svnadmin", {"create", repository}).status, 0);
  const QString wc = temp.filePath("wc");
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", QUrl::fromLocalFile(repository).toString(), wc}).status, 0);
  const QString solution = copySolution(wc);
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "hello"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"commit", "-q", "-m", "first"}).status, 0);
  write(wc + "/hello/unversioned.c", "int u;\n");
  // Reads the repository itself and not the working copy, and returns the sorted names of the
  // directories and files directly under a directory. "hello/include/" loses its slash and gives
  // the parent "hello" and the name "include".
  auto svnlook = [&](const QString &directory) {
    QStringList directories, files;
    const ToolResult tree = run(temp.path(), "svnlook", {"tree", "--full-paths", repository});
    for (QString path : tree.output.split('\n', Qt::SkipEmptyParts)) {
      const bool isDirectory = path.endsWith('/');
      if (isDirectory)
        path.chop(1);
      const QString parent = path.contains('/') ? path.section('/', 0, -2) : QString();
      // The top of the repository is printed as "/", which is empty after the cut. It would
      // otherwise count as a child of itself when the top is asked for.
      if (parent == directory && !path.isEmpty())
        (isDirectory ? directories : files) << path.section('/', -1);
    }
    directories.sort();
    files.sort();
    return std::make_pair(directories, files);
  };
  ASSERT_NO_FATAL_FAILURE(open(solution));
  const auto previousAsker = SourceCodeControlExplorer::setNameAsker([](QWidget *, QString &name) {
    name = "include";
    return true;
  });
  int runs = 0;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *explorer = dynamic_cast<SourceCodeControlExplorer *>(dialog);
    if (!explorer)
      return int(QDialog::Rejected);
    ++runs;
    QTreeWidgetItem *root = explorer->directories()->topLevelItem(0);
    EXPECT_EQ(rowTexts(root), svnlook("").first);
    QTreeWidgetItem *hello = childRow(root, "hello");
    EXPECT_NE(hello, nullptr);
    if (!hello)
      return int(QDialog::Rejected);
    explorer->directories()->setCurrentItem(hello);
    QStringList shownFiles = rowTexts(explorer->files());
    // Sorted like the list from svnlook, so the order of the rows plays no part in the comparison.
    shownFiles.sort();
    EXPECT_EQ(shownFiles, svnlook("hello").second);
    EXPECT_FALSE(shownFiles.contains("unversioned.c"));
    hello->setExpanded(true);
    EXPECT_EQ(rowTexts(hello), svnlook("hello").first);
    explorer->newDirectory(static_cast<SourceCodeControlExplorerDirectoryItem *>(hello));
    // Nothing was committed from the working copy in between, so the new directory was made in the
    // repository directly.
    EXPECT_TRUE(svnlook("hello").first.contains("include"));
    EXPECT_EQ(rowTexts(hello), svnlook("hello").first);
    EXPECT_TRUE(hello->isExpanded());
    return int(QDialog::Rejected);
  });
  window->vcsShowSourceControlExplorer();
  ProjectWindow::setDialogRunner(nullptr);
  SourceCodeControlExplorer::setNameAsker(previousAsker);
  // Shows that the checks in the runner were carried out.
  EXPECT_EQ(runs, 1);
}

// A file's properties show its source-control record on the page "Source
// Control": the flags as `svn status` gives them (modified, locked) and
// the revisions and author as `svn info` gives them.
TEST_F(SourceControlExplorerTest, FilePropertiesShowTheSourceControlRecord)
{
  if (!haveTools("svn", "svnadmin"))
    GTEST_SKIP() << "needs subversion";
  const QString repository = temp.filePath("repository");
  ASSERT_EQ(run(temp.path(), "svnadmin", {"create", repository}).status, 0);
  const QString wc = temp.filePath("wc");
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", QUrl::fromLocalFile(repository).toString(), wc}).status, 0);
  const QString solution = copySolution(wc);
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "hello"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"revert", "-q", "hello/stats.h"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"commit", "-q", "-m", "first"}).status, 0);
  // A second commit of this one file makes its last changed revision 2, while that of the other
  // files stays 1.
  write(wc + "/hello/stats.c", "int stats(void) { return 2; }\n");
  ASSERT_EQ(run(wc, "svn", {"commit", "-q", "-m", "second"}).status, 0);
  // A commit moves only the committed files to the new revision. After the update all files are at
  // revision 2, so main.c has a local revision of 2 and a last changed one of 1, and properties
  // that were swapped would be noticed.
  ASSERT_EQ(run(wc, "svn", {"update", "-q"}).status, 0);
  write(wc + "/hello/main.c", "int main(void) { return 3; }\n");
  ASSERT_EQ(run(wc, "svn", {"lock", "-q", "-m", "mine", "hello/startup.s"}).status, 0);
  ASSERT_NO_FATAL_FAILURE(open(solution));

  auto svnInfo = [&](const char *item, const QString &file) {
    return run(wc, "svn", {"info", "--show-item", item, "--no-newline", file}).output.trimmed();
  };
  // The first seven characters are the status columns. For a clean file svn prints nothing, so the
  // string is empty: it starts with neither M nor a question mark, has no K, and the file counts
  // as versioned.
  auto svnStatus = [&](const QString &file) { return run(wc, "svn", {"status", file}).output.left(7); };
  for (const char *name : {"main.c", "stats.c", "startup.s", "stats.h"}) {
    SCOPED_TRACE(name);
    ProjectItem *item = fileItem(name);
    ASSERT_NE(item, nullptr);
    const QString file = "hello/" + QString::fromLatin1(name);
    // The list is handed over to the caller, and the unique_ptr deletes it at the end of each
    // turn.
    std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(item->element(), "Debug"));
    std::map<QString, QString> shown;
    for (PropertyValue *value : *values)
      if (value->propertyClass()->name().startsWith("sccs_")) {
        shown[value->propertyClass()->name()] = value->valueText();
        EXPECT_EQ(value->propertyClass()->group(), "(Source Control Status)");
        EXPECT_TRUE(value->propertyClass()->isReadOnly());
      }
    const QString status = svnStatus(file);
    const bool versioned = !status.startsWith('?');
    // A property that is missing reads as an empty string here, which is neither "Yes" nor "No".
    EXPECT_EQ(shown["sccs_different"], status.startsWith('M') ? "Yes" : "No") << status.toStdString();
    // The sixth column, at index 5, holds K when this working copy has the lock.
    EXPECT_EQ(shown["sccs_locked"], status.mid(5, 1) == "K" ? "Yes" : "No") << status.toStdString();
    EXPECT_EQ(shown["sccs_in_conflict"], "No");
    EXPECT_EQ(shown["sccs_update_available"], "No");
    // An unversioned file has no revision or author, and svn info would answer with an error text,
    // so the properties are expected to be empty and svn is not asked.
    EXPECT_EQ(shown["sccs_local_revision"], versioned ? svnInfo("revision", file) : QString());
    EXPECT_EQ(shown["sccs_remote_revision"], versioned ? svnInfo("last-changed-revision", file) : QString());
    EXPECT_EQ(shown["sccs_last_author"], versioned ? svnInfo("last-changed-author", file) : QString());
    EXPECT_EQ(shown.size(), 8u);
  }
  // The properties window with the modified file.
  {
    // The frame becomes the owner of the window, so nothing is deleted here.
    auto *properties = new PropertiesWindow(frame.get());
    frame->addDockWidget(Qt::LeftDockWidgetArea, properties);
    properties->showProjectNode(fileItem("main.c")->element(), "Debug", "sccs_different", nullptr, true);
    properties->resize(420, 560);
    properties->setFloating(true);
    properties->show();
    QTest::qWait(20);
    properties->grab().save(screensDirectory() + "/source-control-properties.png");
  }
  // Checks that the table above saw each case.
  EXPECT_TRUE(svnStatus("hello/main.c").startsWith('M'));
  EXPECT_EQ(svnStatus("hello/startup.s").mid(5, 1), "K");
  EXPECT_TRUE(svnStatus("hello/stats.h").startsWith('?'));
  // The two revisions must differ, or the loop could not have told the revision properties of the
  // files apart.
  EXPECT_NE(svnInfo("last-changed-revision", "hello/stats.c"), svnInfo("last-changed-revision", "hello/main.c"));
}

// A file saved in the IDE: the explorer tells the provider and asks for
// the file's state again, so its row follows `git status` without a
// refresh of the whole solution.
TEST_F(SourceControlExplorerTest, ASavedFileIsQueriedAgain)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("saved");
  QDir().mkpath(repo);
  const QString solution = copySolution(repo);
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  open(solution);
  ProjectItem *main = fileItem("main.c");
  ASSERT_NE(main, nullptr);
  // The starting point: without it the change to Modified below would prove nothing.
  EXPECT_EQ(main->sourceControl().statusText, "Clean");
  write(repo + "/hello/main.c", "int main(void) { return 4; }\n");
  const QString code = run(repo, "git", {"status", "--porcelain=v1", "--", "hello/main.c"}).output.left(2);
  // Nothing has told the explorer yet.
  EXPECT_EQ(main->sourceControl().statusText, "Clean");
  window->fileSaved(Path(repo + "/hello/main.c"));
  settle();
  // The expected text is worked out from git's code " M", and the next line names it outright, so
  // a mistake in the mapping can't hide.
  EXPECT_EQ(main->sourceControl().statusText, expectedText(code.trimmed()));
  EXPECT_EQ(main->sourceControl().statusText, "Modified");
  // A file the explorer does not hold changes nothing.
  write(repo + "/hello/stats.c", "int stats(void) { return 5; }\n");
  // stats.c has really changed on disk. That its row still says Clean shows that a save of some
  // other file does not set off a query of everything.
  window->fileSaved(Path(repo + "/elsewhere.c"));
  settle();
  EXPECT_EQ(fileItem("stats.c")->sourceControl().statusText, "Clean");
}

// A recursive Commit while the explorer's name filter shows only main.c:
// the dialog lists both modified files but offers only the shown one
// checked, and the comment reaches git with its blanks tidied.
TEST_F(SourceControlExplorerTest, ARecursiveCommitLeavesFilteredOutFilesUncheckedAndTidiesTheComment)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("git");
  QDir().mkpath(repo);
  const QString solution = copySolution(repo);
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  write(repo + "/hello/main.c", "int main(void) { return 2; }\n");
  write(repo + "/hello/stats.c", "int stats;\n");
  open(solution);
  // The filter is typed into the search box and takes effect after a delay, so the test waits
  // until the row of stats.c is hidden before it runs the command.
  QTest::keyClicks(window->searchBox()->lineEdit(), "main");
  QTest::qWait(600);
  ASSERT_TRUE(QTest::qWaitFor([this] { return fileItem("stats.c") && fileItem("stats.c")->isHidden(); }, 5000));
  QMap<QString, bool> offered;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *multi = qobject_cast<SourceCodeControlMultiDialog *>(dialog);
    if (!multi)
      return 0;
    for (int i = 0; i < multi->itemCount(); ++i) {
      auto *row = static_cast<TolmListViewItem *>(multi->list()->topLevelItem(i));
      // Keyed by the repository path in column 2, with the state of the check box as the dialog
      // offers it, before anything is clicked.
      offered.insert(row->text(2), row->isChecked());
    }
    // Blanks in front, behind and in a row in the middle: all three kinds must be gone from the
    // subject that git's log shows.
    QTest::keyClicks(multi->commentEdit(), "   Two    words   ");
    QTest::mouseClick(multi->button(TolmDialog::Ok), Qt::LeftButton);
    return multi->result();
  });
  ASSERT_NE(projectRow(), nullptr);
  window->tree()->setCurrentItem(projectRow());
  // As the solution row's recursive Commit runs it.
  window->runSourceControlCommand(SourceControl::Commit | SourceControl::Recursive,
                                  {static_cast<ProjectItem *>(solutionRow())});
  // The runner writes into a local map, so it is taken away as soon as the command is done.
  ProjectWindow::setDialogRunner({});
  // A path that is missing reads as false, so this also checks that the file was listed at all.
  // For the hidden file, where false is the right answer, being listed is checked separately.
  EXPECT_EQ(offered.value("hello/main.c", false), true);
  ASSERT_TRUE(offered.contains("hello/stats.c")) << QStringList(offered.keys()).join(", ").toStdString();
  EXPECT_FALSE(offered.value("hello/stats.c"));
  // git's own view: main.c committed with the tidied comment, stats.c not.
  EXPECT_EQ(run(repo, "git", {"log", "-1", "--format=%s"}).output.trimmed(), "Two words");
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/main.c"}).output, "");
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/stats.c"}).output.left(2), " M");
}

// "Show this dialog next time": the operation's setting is made the first
// time it runs; clearing the box in the dialog turns it on, and the next
// run of the operation goes ahead on the same files without the dialog, as
// git's log shows; turned off again, the dialog is back.
TEST_F(SourceControlExplorerTest, ClearingShowThisDialogNextTimeRunsTheOperationWithoutItsDialog)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  QTemporaryDir userDirectory;
  auto settings = testSettings(userDirectory);
  QString repo;
  const QString solution = committedGitSolution(repo);
  ASSERT_FALSE(HasFailure());
  open(solution);
  ProjectItem *main = fileItem("main.c");
  ASSERT_NE(main, nullptr);
  const QString key = "Environment/Source Code Control/Immediate Commit";
  // The setting must not exist before the first run, so its presence afterwards is the command's
  // doing.
  EXPECT_EQ(settings->option(key), nullptr);

  int dialogs = 0;
  // Tells the runner whether to clear the box; it is set to false before the last run, where the
  // dialog has to stay switched on.
  bool clear = true;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *multi = qobject_cast<SourceCodeControlMultiDialog *>(dialog);
    if (!multi)
      return 0;
    ++dialogs;
    multi->show();
    EXPECT_NE(multi->showNextTime(), nullptr);
    // The check above only records a failure, so the pointer is tested again before it is used.
    if (multi->showNextTime()) {
      EXPECT_EQ(multi->showNextTime()->text(), "&Show this dialog next time");
      EXPECT_TRUE(multi->showNextTime()->isChecked());
      // The click goes to the left edge at half height, where the box is. The default is the
      // middle of the widget, which can lie beyond the box and its text if the widget is wide.
      if (clear)
        QTest::mouseClick(multi->showNextTime(), Qt::LeftButton,
                          {}, QPoint(4, multi->showNextTime()->height() / 2));
    }
    QTest::keyClicks(multi->commentEdit(), QStringLiteral("change %1").arg(dialogs));
    QTest::mouseClick(multi->button(TolmDialog::Ok), Qt::LeftButton);
    return multi->result();
  });
  // The helper's first commit counts too, so the number is 1 before the first run and goes up by
  // one with each commit.
  const auto commits = [&] { return run(repo, "git", {"rev-list", "--count", "HEAD"}).output.trimmed().toInt(); };
  // An edit the explorer has seen (as its Refresh shows it).
  const auto change = [&](int n) {
    // The number has to be a new one at each call, or the file would equal the last commit and
    // stay clean. The ASSERT_ at the end leaves just this lambda.
    write(repo + "/hello/main.c", QByteArray("int main(void) { return ") + QByteArray::number(n) + "; }\n");
    window->refreshSourceControlStatus();
    settle();
    ASSERT_EQ(main->sourceControl().statusText, "Modified");
  };

  // First run: the dialog, its box cleared; the commit is made.
  change(2);
  window->runSourceControlCommand(SourceControl::Commit, {main});
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(commits(), 2);
  ASSERT_NE(settings->option(key), nullptr);
  // "Yes" stands for running without the dialog, so clearing the box to show it is what turns the
  // setting on.
  EXPECT_EQ(settings->option(key)->propertyValue(), "Yes");
  // Second run: no dialog, and git has the commit.
  change(3);
  window->runSourceControlCommand(SourceControl::Commit, {main});
  // The count of dialogs stays where it was while the number of commits rises: the operation ran
  // by itself.
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(commits(), 3);
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "hello/main.c"}).output, "");
  // The setting off again (as Tools > Options sets it): the dialog is back.
  settings->option(key)->setPropertyValue("No");
  clear = false;
  change(4);
  window->runSourceControlCommand(SourceControl::Commit, {main});
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(commits(), 4);
  // The box was left checked this time, so accepting the dialog must not turn the setting on
  // again.
  EXPECT_EQ(settings->option(key)->propertyValue(), "No");
  ProjectWindow::setDialogRunner({});
}
