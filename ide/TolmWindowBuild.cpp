// The build commands of the main window: the 29 build, clean and export
// commands, the road of one build from the command to its last line in the
// build transcript, stepping through the results and the script object's
// host.

#include "TolmWindow.h"

#include <QPointer>

#include "Bookmark.h"
#include "BuildESClass.h"
#include "BuildHostInterface.h"
#include "BuildLog.h"
#include "BuildLogEvents.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ErrorsWindow.h"
#include "ExportBuilder.h"
#include "GCCDiagnosticParser.h"
#include "GUIBuilder.h"
#include "HException.h"
#include "HostPlatform.h"
#include "Idler.h"
#include "LocationOpener.h"
#include "TolmCodeEdit.h"
#include "MemorySummary.h"
#include "MemoryUsageWindow.h"
#include "OutputWindow.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertiesWindow.h"
#include "ProjectWindow.h"
#include "TolmAction.h"
#include "TolmBuilder.h"
#include "TolmIdler.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "SymbolsWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QSignalMapper>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

LocationOpener::~LocationOpener() = default;

namespace {

EnvironmentPropertyValue *setting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

bool boolSetting(const char *key, bool fallback)
{
  EnvironmentPropertyValue *v = setting(key);
  return v && !v->valueText().isEmpty() ? v->toBool() : fallback;
}

int intSetting(const char *key, int fallback)
{
  EnvironmentPropertyValue *v = setting(key);
  return v && !v->valueText().isEmpty() ? v->intValue() : fallback;
}

QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))); }

// The script object's builds, configuration and active project go to the
// main window.
class WindowBuildHost : public BuildHostInterface
{
public:
  explicit WindowBuildHost(TolmWindow *window) : window_(window) {}
  bool build(int kind, bool memorySummary, bool quiet) override { return window_->build(kind, memorySummary, quiet); }
  QString buildConfiguration() override { return window_->buildConfiguration(); }
  void setBuildConfiguration(const QString &name) override { window_->setBuildConfiguration(name); }
  QString activeProject() override
  {
    ProjectSystem *ps = ProjectSystem::instance();
    ProjectElement *p = window_->activeProject();
    return ps && p ? ps->projectKey(p) : QString();
  }
  void setActiveProject(const QString &name) override
  {
    ProjectSystem *ps = ProjectSystem::instance();
    if (!ps || !ps->solution())
      return;
    if (ProjectElement *p = ProjectSystem::findProject(ps->solution(), name))
      window_->setActiveProject(p);
  }
  bool targetProcessors(QStringList &) override { return false; }
  bool targetProcessor(QString &) override { return false; }
  void setTargetProcessor(const QString &) override {}

private:
  TolmWindow *window_;
};

} // namespace

struct BuildFields
{
  explicit BuildFields(TolmWindow *window) : host(window)
  {
    for (int i = 0; i < 16; ++i)
      jobSlots[i] = builders[i] = new TolmBuilder(i + 1, new GCCDiagnosticParser);
  }
  ~BuildFields()
  {
    for (TolmBuilder *b : builders)
      delete b;
  }
  TolmBuilder *builders[16];
  Builder *jobSlots[16];
  TolmIdler idler;
  bool keepLog = false;
  int lastResult = 0;
  LocateInterface *locateTarget = nullptr;
  QString sourceLinePath;
  ProjectElement *active = nullptr;
  ProjectElement *selection = nullptr;
  // The project tree's generation when they were last known to be in it.
  quint64 activeGeneration = 0, selectionGeneration = 0;
  QString configuration;
  LocationOpener *opener = nullptr;
  QPointer<BuildLog> transcript;
  QPointer<OutputWindow> output;
  QSignalMapper *mapper = nullptr;
  QStringList lastExport;
  WindowBuildHost host;
};

BuildFields *TolmWindow::buildFields() const
{
  if (!build_) {
    build_ = new BuildFields(const_cast<TolmWindow *>(this));
    installBuildLogEventProcessor();
    // A node whose build group ends in the configuration shown gets its
    // explorer row (outputs, sizes, label) read again at once, not only
    // when the whole build has ended.
    setBuildGroupEndedHandler([window = QPointer<TolmWindow>(const_cast<TolmWindow *>(this))](
                                ProjectElement *node, const QString &configuration) {
      if (!window || configuration != window->buildConfiguration())
        return;
      if (ProjectWindow *explorer = ProjectWindow::instance())
        explorer->refreshNode(node);
    });
    buildScript_->setHost(&build_->host);
    connect(this, &QObject::destroyed, [fields = build_] { delete fields; });
  }
  return build_;
}

BuildLog *TolmWindow::buildLog() const { return buildFields()->transcript; }
OutputWindow *TolmWindow::outputWindow() const { return buildFields()->output; }

void TolmWindow::setBuildLog(BuildLog *log, OutputWindow *output)
{
  BuildFields *f = buildFields();
  f->transcript = log;
  f->output = output;
  BuildLog::setBuildLog(log);
  BuildLog::setBuildingQuery([window = QPointer<TolmWindow>(this)] { return window && window->state() == Building; });
  if (log && !log->diagnosticParser())
    log->setDiagnosticParser(new GCCDiagnosticParser);
  f->locateTarget = output;
}

void TolmWindow::addOutputPane(BuildLog *log, const QString &name, const QList<QAction *> &options)
{
  if (!log)
    return;
  if (OutputWindow *output = outputWindow())
    output->addLog(name, log, options);
  connect(log, &BuildLog::locateBookmark, this, &TolmWindow::locateBookmark);
  connect(log, &BuildLog::message, this, &TolmWindow::showMessage);
  connect(log, &BuildLog::error, this, &TolmWindow::showError);
  connect(log, &BuildLog::warning, this, &TolmWindow::showWarning);
  connect(log, &BuildLog::note, this, &TolmWindow::showNote);
  connect(this, &TolmWindow::fileLinesChanged, log, &BuildLog::fileLinesChanged);
}

ProjectElement *TolmWindow::activeProject() const
{
  BuildFields *f = buildFields();
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution())
    return nullptr;
  // A project deleted since it was chosen (the solution closed, the
  // project removed) is forgotten before anything reads it.
  if (f->active && f->activeGeneration != ps->treeGeneration()) {
    if (ps->containsNode(f->active))
      f->activeGeneration = ps->treeGeneration();
    else
      f->active = nullptr;
  }
  if (f->active && ProjectSystem::solutionOf(f->active) == ps->solution())
    return f->active;
  // Without a choice, the first project of the solution.
  for (ProjectElement *n = ProjectSystem::firstChild(ps->solution()); n; n = ProjectSystem::nextSibling(n))
    if (ProjectSystem::isProject(n))
      return n;
  return nullptr;
}

ProjectElement *TolmWindow::currentElement() const
{
  BuildFields *f = buildFields();
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution())
    return nullptr;
  // Without a node chosen for the window itself, the Project Explorer's
  // selected row is the selection the commands act on.
  if (!f->selection) {
    ProjectWindow *explorer = ProjectWindow::instance();
    ProjectElement *node = explorer ? explorer->currentElement() : nullptr;
    return node && ProjectSystem::solutionOf(node) == ps->solution() ? node : nullptr;
  }
  if (f->selectionGeneration != ps->treeGeneration()) {
    if (!ps->containsNode(f->selection)) {
      f->selection = nullptr;
      return nullptr;
    }
    f->selectionGeneration = ps->treeGeneration();
  }
  if (ProjectSystem::solutionOf(f->selection) != ps->solution())
    return nullptr;
  return f->selection;
}

void TolmWindow::setActiveProject(ProjectElement *project)
{
  buildFields()->active = project;
  if (ProjectSystem *ps = ProjectSystem::instance())
    buildFields()->activeGeneration = ps->treeGeneration();
}
void TolmWindow::setCurrentElement(ProjectElement *node)
{
  buildFields()->selection = node;
  if (ProjectSystem *ps = ProjectSystem::instance())
    buildFields()->selectionGeneration = ps->treeGeneration();
}

ProjectElement *TolmWindow::compileElement() const
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution())
    return nullptr;
  // Typed in an editor, the command compiles that editor's file, whatever
  // row the Project Explorer has selected.
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto *code = qobject_cast<TolmCodeEdit *>(w)) {
      const QString path = code->filePath();
      if (path.isEmpty())
        return nullptr;
      // A file several projects share is the active project's, else that
      // of the first project whose configuration compiles it: a project
      // the configuration excludes compiles nothing.
      const QString configuration = buildConfiguration();
      ProjectElement *first = nullptr;
      QList<ProjectElement *> projects;
      if (ProjectElement *active = activeProject())
        projects << active;
      for (ProjectElement *n = ProjectSystem::firstChild(ps->solution()); n; n = ProjectSystem::nextSibling(n))
        if (ProjectSystem::isProject(n) && !projects.contains(n))
          projects << n;
      for (ProjectElement *project : projects)
        if (ProjectElement *node = ps->findNodeByPath(project, configuration, Path(path))) {
          if (ps->isCompiled(node, configuration))
            return node;
          if (!first)
            first = node;
        }
      return first ? first : ps->findNodeByPath(ps->solution(), configuration, Path(path));
    }
  return currentElement();
}

void TolmWindow::updateCompileCommand()
{
  auto *compile = qobject_cast<TolmAction *>(command("BuildCompile"));
  if (!compile || state() == Building)
    return;
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *node = compileElement();
  // A file the configuration compiles is named in the command; a folder
  // compiles its files; a project, a solution or no node has nothing to
  // compile on its own.
  if (node && ps && ProjectSystem::isFile(node) && ps->isCompiled(node, buildConfiguration())) {
    compile->setMenuTextArgument(ProjectSystem::nodeName(node));
    compile->setEnabled(true);
  } else {
    compile->setMenuTextArgument(QString());
    compile->setEnabled(node && ProjectSystem::isFolder(node));
  }
}

QString TolmWindow::buildConfiguration() const
{
  BuildFields *f = buildFields();
  if (!f->configuration.isEmpty())
    return f->configuration;
  // Without a choice, the solution's first public configuration.
  ProjectSystem *ps = ProjectSystem::instance();
  if (ps && ps->solution())
    for (ProjectElement *n = ProjectSystem::firstChild(ps->solution()); n; n = ProjectSystem::nextSibling(n))
      if (ProjectSystem::isConfiguration(n)) {
        const QString name = ProjectSystem::attribute(n, QStringLiteral("Name"));
        if (name != QLatin1String("Common") && ProjectSystem::attribute(n, QStringLiteral("hidden")) != QLatin1String("Yes"))
          return name;
      }
  return QString();
}

void TolmWindow::setBuildConfiguration(const QString &name)
{
  // A name the solution does not have selects its first configuration.
  const QStringList names = buildConfigurationList();
  const QString before = buildFields()->configuration;
  buildFields()->configuration = names.isEmpty() || names.contains(name) ? name : names.first();
  fillConfigurationCombo(buildFields()->configuration);
  // The explorer's generated rows and sizes are those of the configuration
  // built; the sizes now shown are what the next build is compared with.
  if (ProjectWindow *explorer = ProjectWindow::instance()) {
    explorer->setShownConfiguration(buildFields()->configuration);
    explorer->rememberAllSizes();
  }
  // The Properties window's active entry names the configuration built.
  if (PropertiesWindow *properties = PropertiesWindow::instance())
    properties->activeConfigurationChanged();
  // The connection was made for the configuration before: another one
  // ends it (a running session asks first).
  if (!before.isEmpty() && buildFields()->configuration != before && isTargetConnected())
    connectTargetInterface(nullptr, true, nullptr, QString());
}
int TolmWindow::lastBuildResult() const { return buildFields()->lastResult; }
void TolmWindow::setKeepLog(bool keep) { buildFields()->keepLog = keep; }
bool TolmWindow::keepsLog() const { return buildFields()->keepLog; }
LocateInterface *TolmWindow::locateTarget() const { return buildFields()->locateTarget; }
void TolmWindow::setLocateTarget(LocateInterface *target) { buildFields()->locateTarget = target; }
void TolmWindow::setLocationOpener(LocationOpener *opener) { buildFields()->opener = opener; }
LocationOpener *TolmWindow::locationOpener() const { return buildFields()->opener; }
QStringList TolmWindow::lastExport() const { return buildFields()->lastExport; }

Builder **TolmWindow::jobBuilders()
{
  return buildFields()->jobSlots;
}

namespace {

// Whether a batch command on the node has a configuration to work in: a
// project with a batch list that names one, or a solution or folder with
// such a project below it.
bool hasBatchConfigurations(ProjectSystem *ps, ProjectElement *node, const QString &configuration)
{
  if (!ps || !node)
    return false;
  if (ProjectSystem::isProject(node))
    return !ps->batchBuildConfigurations(node, configuration).isEmpty();
  if (ProjectSystem::isFile(node) || ProjectSystem::isConfiguration(node))
    return false;
  for (ProjectElement *n = ProjectSystem::firstChild(node); n; n = ProjectSystem::nextSibling(n))
    if (hasBatchConfigurations(ps, n, configuration))
      return true;
  return false;
}

// The first error of a failed build: its groups opened, the row selected
// and scrolled into view, however small the pane.
void showFirstError(BuildLog *log)
{
  QTreeWidget *list = log ? log->listView() : nullptr;
  if (!list)
    return;
  for (QTreeWidgetItemIterator it(list); *it; ++it) {
    auto *row = static_cast<BuildLogItem *>(*it);
    if (row->bookmark().kind() != Bookmark::Error && row->kind() != BuildLogItem::ErrorKind &&
        row->kind() != BuildLogItem::FatalKind)
      continue;
    if (!row->parent())
      continue; // a line of the build's own, such as its outcome
    for (QTreeWidgetItem *up = row->parent(); up; up = up->parent())
      up->setExpanded(true);
    list->setCurrentItem(row);
    list->scrollToItem(row);
    return;
  }
}

} // namespace

const QList<TolmWindow::BuildCommand> &TolmWindow::buildCommands()
{
  using C = BuildCommand;
  static const QList<BuildCommand> table = {
    //  action                          target        operation  batch  rebuild force  deps   notLink cleared
    {"BuildBuildSolution", C::Solution, C::Build, false, false, false, false, true, false},
    {"BuildRebuildSolution", C::Solution, C::Build, false, true, true, false, true, false},
    {"BuildCleanSolution", C::Solution, C::Clean, false, false, false, false, true, true},
    {"BuildBatchBuildSolution", C::Solution, C::Build, true, false, false, true, true, false},
    {"BuildBatchRebuildSolution", C::Solution, C::Build, true, true, true, true, true, false},
    {"BuildBatchCleanSolution", C::Solution, C::Clean, true, false, false, false, true, true},
    {"ExportBatchBuildSolution", C::Solution, C::Export, true, false, false, true, true, false},
    {"BuildBuildProject", C::Project, C::Build, false, false, false, true, true, false},
    {"BuildRebuildProject", C::Project, C::Build, false, true, true, true, true, false},
    {"BuildCleanProject", C::Project, C::Clean, false, false, false, true, true, true},
    {"BuildBatchBuildProject", C::Project, C::Build, true, false, false, true, true, false},
    {"BuildBatchRebuildProject", C::Project, C::Build, true, true, true, true, true, false},
    {"BuildBatchCleanProject", C::Project, C::Clean, true, false, false, true, true, true},
    {"ExportBatchBuildProject", C::Project, C::Export, true, false, false, true, true, false},
    {"BackgroundBuildBuildProject", C::Project, C::Build, false, false, false, true, true, false},
    {"BuildCompile", C::Selection, C::Build, false, false, true, false, true, false},
    {"BuildLink", C::Selection, C::Build, false, false, true, false, false, false},
    {"BuildBuildSelection", C::Selection, C::Build, false, false, false, true, true, false},
    {"BuildRebuildSelection", C::Selection, C::Build, false, true, true, true, true, false},
    {"BuildCleanSelection", C::Selection, C::Clean, false, false, false, true, true, true},
    {"ExportBuildSelection", C::Selection, C::Export, false, false, false, true, true, false},
    {"BatchBuildBuildSelection", C::Selection, C::Build, true, false, false, true, true, false},
    {"BatchBuildRebuildSelection", C::Selection, C::Build, true, true, true, true, true, false},
    {"BatchBuildCleanSelection", C::Selection, C::Clean, true, false, false, true, true, true},
    {"BatchExportBuildSelection", C::Selection, C::Export, true, false, false, true, true, false},
    {"BuildBuildSelectionOnly", C::Selection, C::Build, false, false, false, false, true, false},
    {"BuildRebuildSelectionOnly", C::Selection, C::Build, false, true, true, false, true, false},
    {"BuildCleanSelectionOnly", C::Selection, C::Clean, false, false, false, false, true, false},
    {"ExportBuildSelectionOnly", C::Selection, C::Export, false, false, false, true, true, false},
  };
  return table;
}

void TolmWindow::connectBuildCommands()
{
  BuildFields *f = buildFields();
  if (!f->mapper) {
    f->mapper = new QSignalMapper(this);
    connect(f->mapper, &QSignalMapper::mappedInt, this, [this](int n) { build(n); });
  }
  const QList<BuildCommand> &table = buildCommands();
  for (int n = 0; n < table.size(); ++n) {
    QAction *action = command(table[n].action);
    if (!action || f->mapper->mapping(n))
      continue;
    f->mapper->setMapping(action, n);
    if (auto *deferred = qobject_cast<DeferredTolmAction *>(action))
      connect(deferred, &DeferredTolmAction::deferredActivated, f->mapper, qOverload<>(&QSignalMapper::map));
    else
      connect(action, &QAction::triggered, f->mapper, qOverload<>(&QSignalMapper::map));
  }
}

bool TolmWindow::build(int number)
{
  try {
    return build(number, true, false);
  } catch (const TolmCancelException &) {
    return false;
  }
}

bool TolmWindow::build(int number, bool memorySummary, bool quiet)
{
  // A debug session is stopped first, after asking.
  if (state() == Running || state() == Stopped) {
    bool stop = true;
    if (boolSetting("Environment/Build/Confirm Debugger Stop", true))
      stop = TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Debugger"), QStringLiteral("Stop debugging?"),
                                 QStringLiteral("This operation needs to stop the debugger.  Stop the debugger?"),
                                 TolmDialog::Yes | TolmDialog::DefaultButton,
                                 TolmDialog::Cancel | TolmDialog::EscapeButton) == TolmDialog::Yes;
    if (!stop)
      return false;
    stopDebugging();
  }
  const QList<BuildCommand> &table = buildCommands();
  if (number < 0 || number >= table.size())
    return false;
  const BuildCommand &c = table[number];
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *node = nullptr;
  if (ps && ps->solution()) {
    if (number == 15)
      node = compileElement();
    else if (c.target == BuildCommand::Solution)
      node = ps->solution();
    else if (c.target == BuildCommand::Project)
      node = activeProject();
    else
      node = currentElement();
  }
  // A batch command with no configuration chosen would do nothing and say
  // it is up to date: the configurations are asked for first.
  // A file or folder is built in the batch configurations of its project.
  ProjectElement *batchNode =
      c.batch && node ? (ProjectSystem::isSolution(node) ? node : ProjectSystem::projectOf(node)) : nullptr;
  if (batchNode && !hasBatchConfigurations(ps, batchNode, buildConfiguration())) {
    chooseBatchConfigurations(batchNode);
    if (!hasBatchConfigurations(ps, batchNode, buildConfiguration())) {
      showMessage(QStringLiteral("No batch build configurations chosen"));
      return false;
    }
  }
  // Compile takes a file or a folder; a project row would build and link
  // the whole project.
  if (number == 15 && !ProjectSystem::isFile(node) && !ProjectSystem::isFolder(node))
    return false;
  const bool selectionIsProject = c.target == BuildCommand::Selection && ProjectSystem::isProject(node);
  switch (c.operation) {
  case BuildCommand::Build: {
    bool summary = false, quietBuild = false;
    if (number == 7) {
      summary = memorySummary;
      quietBuild = quiet;
    } else if (number == 8) {
      summary = memorySummary;
    } else if (number == 14) {
      quietBuild = true;
    } else if (number == 16 || number == 17 || number == 18) {
      summary = selectionIsProject;
    }
    // Every build command reports the build's own outcome.
    return runBuild(QString(), node, c.batch, c.rebuild, c.force, c.withDependencies, c.notLinkOnly, summary,
                    quietBuild);
  }
  case BuildCommand::Clean: {
    if (!node)
      return false;
    if (c.cleared)
      clearAndShowBuildLog();
    BuildLog *log = buildLog();
    const bool grouped = number == 5 || number == 12;
    if (grouped && log)
      log->beginGroup(number == 12 ? QStringLiteral("Batch clean active project") : QString(), 0x100);
    const bool ok = clean(node, c.batch, c.withDependencies);
    if (grouped && log)
      log->endGroup();
    return ok;
  }
  case BuildCommand::Export:
    if (!node)
      return false;
    return exportBuild(node, c.batch);
  }
  return false;
}

int TolmWindow::runProjectBuild(ProjectElement *node, const QString &configuration, int jobCount, Builder **builders,
                                Idler *idler, int flags, bool withDependencies, bool batch)
{
  ProjectSystem *ps = ProjectSystem::instance();
  return ps ? ps->build(node, configuration, jobCount, builders, idler, flags, withDependencies, batch) : 2;
}

bool TolmWindow::runBuild(const QString &title, ProjectElement *node, bool batch, bool rebuild, bool force,
                          bool withDependencies, bool notLinkOnly, bool memorySummary, bool quiet)
{
  const QDateTime start = QDateTime::currentDateTime();
  ProjectSystem *ps = ProjectSystem::instance();
  BuildFields *f = buildFields();
  BuildLog *log = buildLog();
  if (!ps || !ps->solution() || !node)
    return false;
  if (state() == Running || state() == Stopped) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()), QStringLiteral("Build cancelled"),
                        QStringLiteral("You cannot build while debugging."), TolmDialog::Ok);
    return false;
  }
  // The build reads the files on disk: the editors' unsaved text goes
  // there first, then (when so set) the solution file.  An editor without
  // a file holds nothing the build reads and is left alone.
  bool saved = true;
  for (QWidget *editor : editors()) {
    if (!isEditorModified(editor) || editorPath(editor).isEmpty())
      continue;
    bool ok = false;
    if (auto *code = qobject_cast<CodeEdit *>(editor))
      ok = code->save();
    else
      QMetaObject::invokeMethod(editor, "save", Q_RETURN_ARG(bool, ok));
    saved = saved && ok;
  }
  saveSettings();
  if (!saved || !ps->solution())
    return false;
  if (boolSetting("Environment/Build/Save Project File On Build", true) && ps->isSolutionModified())
    if (ProjectWindow *explorer = ProjectWindow::instance(); explorer && !explorer->save())
      return false;
  // The sizes before the build, so that the explorer shows what it changed.
  if (ProjectWindow *explorer = ProjectWindow::instance())
    explorer->rememberAllSizes();
  // The times of the open editors' files as the build starts: an editor
  // whose file the build writes (a generated source, a listing, a tool's
  // output) is brought up to date when it ends; a file changed before, by
  // someone else, waits for the window's own check.
  QHash<QString, QDateTime> editorTimes;
  for (QWidget *editor : editors()) {
    const QString path = editorPath(editor);
    if (!path.isEmpty())
      editorTimes.insert(path, QFileInfo(path).lastModified());
  }
  if (!f->keepLog)
    clearAndShowBuildLog();
  f->keepLog = false;
  if (ProjectWindow *explorer = ProjectWindow::instance())
    explorer->restoreItemStates();
  if (log && !title.isEmpty())
    log->beginGroup(title, 0x14100, -1);
  setState(Building);
  if (log)
    log->setIdle(0);
  int flags = 0;
  if (rebuild)
    flags |= 0x1;
  if (force)
    flags |= 0x2;
  if (!boolSetting("Environment/Build/Show Build Information", true))
    flags |= 0x8;
  if (!notLinkOnly)
    flags |= 0x10;
  if (boolSetting("Environment/Build/Keep Going On Error", false))
    flags |= 0x80;
  if (boolSetting("Environment/Build/Disable Unity Build", false))
    flags |= 0x400;
  if (boolSetting("Environment/Build/Show Command Lines", false))
    flags |= 0x800;
  if (boolSetting("Environment/Build/Parallel Project Building", false))
    flags |= 0x1000;
  for (TolmBuilder *b : f->builders) {
    b->reset();
    b->buildFlags = flags;
  }
  int jobs = intSetting("Environment/Build/Building Threads", 0);
  if (jobs <= 0)
    jobs = QThread::idealThreadCount();
  jobs = qBound(1, jobs, 16);
  ps->buildFailed = false;
  ps->terminateRequested = false;
  // A rebuild makes the node's outputs stale in the explorer at once.
  ProjectWindow *explorer = ProjectWindow::instance();
  if (explorer && rebuild)
    explorer->refreshOutputFiles(node, true);
  const int result = runProjectBuild(node, buildConfiguration(), jobs, jobBuilders(), &f->idler, flags,
                                     withDependencies, batch);
  if (explorer)
    explorer->buildFinished();
  if (log && !title.isEmpty())
    log->endGroup();
  processBuildLogEvents(false);
  discardBuildLogEvents();
  f->idler.clear();
  if (log)
    log->setIdle(1);
  f->lastResult = result;
  QString finalText;
  if (log) {
    switch (result) {
    case 3:
      log->terminated(log->addMessage(QStringLiteral("Build terminated"), 0x2002100));
      finalText = QStringLiteral("Build terminated");
      break;
    case 2: {
      int e = 0, w = 0, t = 0;
      for (BuildLogItem *row : log->topLevelItems()) {
        e += row->errorCount();
        w += row->warningCount();
        t += row->noteCount();
      }
      setBuildErrorCounts(e, w, t);
      log->addError(QStringLiteral("Build failed"), 0x2002100);
      finalText = QStringLiteral("Build failed");
      break;
    }
    case 1: {
      int n = 0, e = 0, w = 0, t = 0;
      for (BuildLogItem *row : log->topLevelItems()) {
        ++n;
        e += row->errorCount();
        w += row->warningCount();
        t += row->noteCount();
      }
      BuildLogItem *done = log->addSuccess(QStringLiteral("Build complete"),
                                           (memorySummary || quiet) ? 0x46000 : 0x1046000, start, n);
      if (w > 0)
        done->setWarningCount(w);
      setBuildErrorCounts(e, w, t);
      finalText = QStringLiteral("Build complete");
      break;
    }
    default:
      log->addSuccess(QStringLiteral("Build up to date"), (memorySummary || quiet) ? 0x2100 : 0x1002100);
      finalText = QStringLiteral("Build up to date");
      break;
    }
  }
  f->sourceLinePath.clear();
  if ((result == 0 || result == 1) && memorySummary)
    addMemorySummary(node, buildConfiguration());
  if (result == 1)
    if (auto *memory = qobject_cast<MemoryUsageWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_memory_usage_window"))))
      memory->invalidate();
  emit message(finalText);
  showMessage(finalText);
  setState(Idle);
  markBuildResults();
  // The Error List holds the diagnostics of the last build: its notes,
  // warnings and errors that name a place in a file.
  if (auto *errors = qobject_cast<ErrorsWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_errors_window")))) {
    errors->clear();
    ProjectElement *start = node ? node : (ps ? ps->solution() : nullptr);
    if (log)
      for (const BuildLog::Result &r : log->results()) {
        if (r.bookmark.location().isEmpty())
          continue;
        // The Project column names the project that holds the file.
        Bookmark b = r.bookmark;
        if (ps && start)
          if (ProjectElement *file = ps->findNodeByPath(start, buildConfiguration(), Path(b.location())))
            if (ProjectElement *project = ProjectSystem::projectOf(file))
              b.setChannel(ProjectSystem::nodeName(project));
        addDiagnosticEntry(errors, b);
      }
  }
  QSet<QString> rewritten;
  for (auto it = editorTimes.cbegin(); it != editorTimes.cend(); ++it)
    if (QFileInfo(it.key()).lastModified() != it.value())
      rewritten.insert(it.key());
  if (!rewritten.isEmpty())
    refreshEditors(rewritten);
  f->locateTarget = outputWindow();
  if (result == 2 && log) {
    log->rewind();
    if (boolSetting("Environment/Build/Find Error After Build", false))
      locateNext();
    else
      showFirstError(log);
  }
  // The symbol browser lists what the build made.
  if (result == 1)
    if (auto *symbols = findChild<SymbolsWindow *>())
      symbols->invalidate();
  return result == 0 || result == 1;
}

bool TolmWindow::clean(ProjectElement *node, bool batch, bool withDependencies)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution() || !node)
    return false;
  setState(Building);
  TolmBuilder builder(0, nullptr);
  Idler idler;
  Builder *jobSlots[1] = {&builder};
  const int flags = boolSetting("Environment/Build/Disable Unity Build", false) ? 0x407 : 0x7;
  builder.buildFlags = flags;
  ps->buildFailed = false;
  ps->terminateRequested = false;
  const int result = runProjectBuild(node, buildConfiguration(), 1, jobSlots, &idler, flags, withDependencies, batch);
  processBuildLogEvents(false);
  discardBuildLogEvents();
  // The clean's own outcome: a failed removal is not reported as cleaned.
  const bool ok = result != 2 && result != 3 && !ps->buildFailed;
  if (BuildLog *log = buildLog()) {
    if (ok)
      log->addSuccess(QStringLiteral("Cleaned"), 0x1002000);
    else if (result == 3)
      log->terminated(log->addMessage(QStringLiteral("Clean terminated"), 0x2002100));
    else
      log->addError(QStringLiteral("Clean failed"), 0x2002100);
  }
  setState(Idle);
  // What was built is gone: no build result stands in the status bar.
  if (ok)
    clearBuildIndicator();
  return ok;
}

bool TolmWindow::exportBuild(ProjectElement *node, bool batch)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution() || !node)
    return false;
  setState(Building);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  ExportBuilder builder(new GCCDiagnosticParser);
  builder.installationDirectory = installDirectory();
  Idler idler;
  Builder *jobSlots[1] = {&builder};
  const int flags = boolSetting("Environment/Build/Disable Unity Build", false) ? 0x40A : 0xA;
  builder.buildFlags = flags;
  runProjectBuild(node, buildConfiguration(), 1, jobSlots, &idler, flags, true, batch);
  discardBuildLogEvents();
  buildFields()->lastExport = builder.lines;
  QApplication::restoreOverrideCursor();
  // The commands, ready to copy, in a new untitled document.
  if (TolmCodeEdit *document = newTextDocument(QStringLiteral("File%1.txt")))
    document->setText(builder.lines.join(QLatin1Char('\n')));
  setState(Idle);
  return true;
}

void TolmWindow::buildActiveProject()
{
  QAction *action = command("BuildBuildProject");
  if (!action || action->isEnabled())
    build(7, true, false);
}

// The active project is built; only a build that succeeded goes on to run
// or to debug what it made.
bool TolmWindow::buildAndRun()
{
  if (!build(7, false, false))
    return false;
  // The check before the run adds to the build's log.
  setKeepLog(true);
  debugExecuteActiveClicked();
  setKeepLog(false);
  return true;
}

bool TolmWindow::buildAndDebug()
{
  if (!build(7, false, false))
    return false;
  setKeepLog(true);
  debugStartActiveClicked();
  setKeepLog(false);
  return true;
}

void TolmWindow::cancelBuild()
{
  for (TolmBuilder *b : buildFields()->builders)
    if (b->isRunning())
      b->kill();
  if (ProjectSystem *ps = ProjectSystem::instance())
    ps->terminateRequested = true;
}

void TolmWindow::clearAndShowBuildLog()
{
  BuildLog *log = buildLog();
  if (!log)
    return;
  log->clear();
  if (boolSetting("Environment/Show Transcript On Build", true)) {
    if (OutputWindow *output = outputWindow()) {
      output->showLog(QStringLiteral("&Transcript"));
      output->showWindow();
    }
  }
}

void TolmWindow::locateNext()
{
  if (LocateInterface *target = locateTarget())
    target->locateNext();
}

void TolmWindow::locatePrevious()
{
  if (LocateInterface *target = locateTarget())
    target->locatePrevious();
}

void TolmWindow::locateBookmark(const Bookmark &bookmark)
{
  const QString location = bookmark.location();
  if (!location.isEmpty()) {
    // Web addresses, solutions and pages go through the link dispatch.
    const QUrl url(location);
    const bool otherScheme = url.scheme().size() > 1 && !url.isLocalFile();
    const bool page = bookmark.line() <= 0 && (location.endsWith(QLatin1String(".htm")) ||
                                               location.endsWith(QLatin1String(".html")));
    if (otherScheme || location.endsWith(QLatin1String(".kqp")) || page) {
      followInternalLink(location);
      return;
    }
  }
  // A source file that is there opens at the place; a build output (an
  // object file, a library, a program) is never shown as text, and a file
  // that is gone is no error: the bookmark's title says what it was about.
  const QString path = QUrl(location).isLocalFile() ? QUrl(location).toLocalFile() : location;
  if (!path.isEmpty() && !isBuildOutputFile(path) && QFileInfo(path).isFile()) {
    if (LocationOpener *opener = locationOpener()) {
      Bookmark place(bookmark);
      place.setLocation(path);
      if (!opener->openLocation(place))
        showError(QStringLiteral("Cannot open \"%1\"").arg(path));
      return;
    }
  }
  auto *status = static_cast<TolmStatusBar *>(statusBar());
  const QString &title = bookmark.title();
  switch (bookmark.kind()) {
  case Bookmark::SearchEntry:
    status->find(title);
    break;
  case Bookmark::Note:
    showNote(title);
    break;
  case Bookmark::Warning:
    status->warning(title);
    break;
  case Bookmark::Error:
  case Bookmark::Error + 1:
    status->error(title);
    break;
  default:
    showMessage(title);
    break;
  }
}

void TolmWindow::addMemorySummary(ProjectElement *node, const QString &configuration)
{
  ProjectSystem *ps = ProjectSystem::instance();
  BuildLog *log = buildLog();
  if (!ps || !log || !node)
    return;
  ProjectElement *project = ProjectSystem::projectOf(node);
  const QString elf = ps->outputFileName(project, configuration, true);
  // The board's segments from the project's memory map, when it has one.
  QString map;
  if (!ps->memoryMapFile(project, configuration, map))
    map.clear();
  addMemorySummaryRow(log, elf, map);
}
