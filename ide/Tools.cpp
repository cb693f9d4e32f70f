/*
 * Runs the IDE's tools, both the command-line tools described in XML and the built-in ones, on a
 * project node or on a location. Triggering an action leads to execute(), which settles the
 * target, may ask for confirmation, and hands a node to walk(), which descends the tree and calls
 * runOnNode() where the tool applies. The target, the log, its open group and the counters are
 * members shared by these steps, so execute() sets them up before walking and drops the node
 * afterwards. Without a node the window's current element and build configuration are used.
 */
#include "Tools.h"

#include "BuildLog.h"
#include "BuildLogEvents.h"
#include "OutputWindow.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PunctuationProvider.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "QTxProcess.h"
#include "StandardDiagnosticParser.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "TolmDialog.h"
#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "FileTypes.h"
#include "GCCDiagnosticParser.h"
#include "HostPlatform.h"
#include "ProjectWindow.h"
#include "RSSWindow.h"
#include "TolmBuilder.h"
#include "TolmCodeEdit.h"
#include "WindowGroup.h"
#include "WorkspaceWindows.h"
#include "XmlPP.h"

#include <QKeySequence>
#include <QUrl>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

Tool::Tool(TolmWindow *window, const QString &name) : TolmAction(window, name), window_(window)
{
  // Connected here for the subclasses too; a second connection in one of them would run the tool
  // twice per click.
  connect(this, &QAction::triggered, this, &Tool::execute);
}

Tool::Tool(TolmWindow *window, const QString &name, const QIcon &icon) : TolmAction(icon, window, name), window_(window)
{
  connect(this, &QAction::triggered, this, &Tool::execute);
}

Tool::~Tool() = default;

// Gives a path for a local location and an empty string for one with another scheme. Callers take
// the empty string to mean that there is nothing to open.
QString Tool::localLocation() const
{
  const QString where = location_.location();
  if (where.isEmpty())
    return QString();
  // This test must come before the next one, because a "file:" URL usually contains "://" as well
  // and would be refused there.
  if (where.startsWith(QLatin1String("file:")))
    return QUrl(where).toLocalFile();
  return where.contains(QStringLiteral("://")) ? QString() : where;
}

// Setting or resetting the target calls this to enable or disable the action. Subclasses narrow it
// to the kinds of target they can handle.
bool Tool::isApplicable() const
{
  if (node_)
    return true;
  const QString where = location_.location();
  if (where.isEmpty())
    return false;
  return !where.contains(QStringLiteral("://")) || where.startsWith(QLatin1String("file:"));
}

// Patterns are separated by semicolons and one hit is enough. No patterns at all accept any name.
// Because the match is unanchored, "*.c" accepts "main.c" and also "main.cpp", where ".c" occurs
// inside the name.
bool Tool::matchesPatterns(const QString &patterns, const QString &fileName)
{
  if (patterns.isEmpty())
    return true;
  for (const QString &p : patterns.split(QLatin1Char(';'))) {
    // An empty piece, as after the last semicolon of "*.c;", would become an expression that
    // matches any name, so it is skipped.
    if (p.isEmpty())
      continue;
    // Found anywhere in the name, case-sensitive.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p, QRegularExpression::UnanchoredWildcardConversion));
    if (re.match(fileName).hasMatch())
      return true;
  }
  return false;
}

// Only the bare file name is compared, so a pattern cannot select by directory. Without a project
// system nothing matches.
bool Tool::matches(ProjectElement *node) const
{
  ProjectSystem *ps = ProjectSystem::instance();
  return ps && matchesPatterns(matchPatterns(), QFileInfo(ps->fileName(node, configuration_)).fileName());
}

// A tool has either a location or a node, so this setter and setTarget() clear what the other one
// sets. The enabled state depends on these fields and is worked out last.
void Tool::setLocation(const Bookmark &location)
{
  location_ = location;
  node_ = nullptr;
  configuration_.clear();
  setEnabled(isApplicable());
}

void Tool::setTarget(ProjectElement *node, const QString &configuration)
{
  location_ = Bookmark();
  node_ = node;
  configuration_ = configuration;
  setEnabled(isApplicable());
}

// Only the node and its configuration are dropped. A location stays set, so the action's enabled
// state then depends on that location, or on there being none.
void Tool::resetTarget()
{
  node_ = nullptr;
  configuration_.clear();
  setEnabled(isApplicable());
}

void Tool::findErrorAfterRun()
{
  // As after a build: with "Find Error After Build" the run's first
  // diagnostic is located in the tool's own log, which the output window
  // shows now.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *find =
    settings ? settings->option(QStringLiteral("Environment/Build/Find Error After Build")) : nullptr;
  // No settings, no such option and an option with an empty value all count as switched off.
  if (!find || find->valueText().isEmpty() || !find->toBool())
    return;
  if (OutputWindow *output = window_->outputWindow())
    output->locateNext();
}

namespace {
// Searches depth first and compares addresses only. The node is never dereferenced, because it may
// have been deleted since it was chosen.
bool holds(const ProjectElement *tree, const ProjectElement *node)
{
  if (!tree)
    return false;
  if (tree == node)
    return true;
  for (ProjectElement *c = ProjectSystem::firstChild(tree); c; c = ProjectSystem::nextSibling(c))
    if (holds(c, node))
      return true;
  return false;
}
} // namespace

// Must run before execute() uses node_, since the solution may have changed after setTarget().
// Clearing the node lets execute() fall back to the current element; the enabled state is left as
// it is.
void Tool::forgetVanishedTarget()
{
  if (!node_)
    return;
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !holds(ps->solution(), node_)) {
    node_ = nullptr;
    configuration_.clear();
  }
}

// Counts the files under the node that are neither excluded from the build nor refused by
// matches(). A file gives 1 or 0 and anything else the sum of its children. The two tests must
// stay the same as in walk(), or the confirmation and the step count would not fit the files that
// are run.
int Tool::toolFileCount(ProjectElement *node) const
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !node)
    return 0;
  if (ProjectSystem::isFile(node))
    return ps->propertyValue(node, QStringLiteral("build_exclude_from_build"), configuration_) != QLatin1String("Yes") &&
           matches(node);
  int n = 0;
  for (ProjectElement *c = ProjectSystem::firstChild(node); c; c = ProjectSystem::nextSibling(c))
    n += toolFileCount(c);
  return n;
}

bool Tool::confirmRun()
{
  const int n = toolFileCount(node_);
  // 19 files run without a question and 20 ask. Cancel is both the default and the escape button,
  // so Return or Escape declines.
  if (n < 20)
    return true;
  return TolmMessageBox::run(TolmMessageBox::Warning, window_, QStringLiteral("Tool"), QStringLiteral("Confirm tool execution"),
                             QStringLiteral("This action will run on at least %1 items.  Proceed?").arg(n), TolmDialog::Ok,
                             TolmDialog::Cancel | TolmDialog::DefaultButton | TolmDialog::EscapeButton) == TolmDialog::Ok;
}

// Runs the tool on the subtree, depth first. Folders and solutions only pass the walk on to their
// children, and configuration nodes are skipped.
void Tool::walk(ProjectElement *node)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !node)
    return;
  if (ProjectSystem::isFile(node)) {
    if (ps->propertyValue(node, QStringLiteral("build_exclude_from_build"), configuration_) == QLatin1String("Yes") ||
        !matches(node))
      return;
    runOnNode(node);
  } else if (ProjectSystem::isFolder(node) || ProjectSystem::isSolution(node)) {
    for (ProjectElement *c = ProjectSystem::firstChild(node); c; c = ProjectSystem::nextSibling(c))
      walk(c);
  } else if (ProjectSystem::isProject(node) && descendsIntoProjects()) {
    // Counted before the group is opened, so a project without files for this tool leaves no empty
    // group in the log.
    itemCount_ = toolFileCount(node);
    if (itemCount_ == 0)
      return;
    const PunctuationProvider &punctuation = PunctuationProvider::global();
    const QString title = message_ + QLatin1Char(' ') +
                          punctuation.singleQuoted(ProjectSystem::attribute(node, QStringLiteral("Name"))) +
                          QStringLiteral(" in configuration ") + punctuation.singleQuoted(configuration_);
    // Tools that never create a log walk the project in the same way, without a group or step
    // count.
    if (log_) {
      group_ = log_->beginGroup(title, 0x24000);
      log_->setStepCount(group_, itemCount_);
    }
    for (ProjectElement *c = ProjectSystem::firstChild(node); c; c = ProjectSystem::nextSibling(c))
      walk(c);
    if (log_)
      log_->endGroup();
    // The group is closed now. runOnNode() takes a null group_ as the sign that there is no step
    // count to advance, as for files outside a project walk.
    group_ = nullptr;
    itemCount_ = 0;
  } else if (!ProjectSystem::isConfiguration(node)) {
    // This takes the nodes not handled above, among them a project when the tool does not descend
    // into projects; it is then run on as a whole.
    runOnNode(node);
  }
}

ExternalTool::ExternalTool(TolmWindow *window, const QString &name, const QString &message, const QString &commands,
                           const QString &match, bool wait)
  : Tool(window, name), commands_(commands), match_(match), wait_(wait)
{
  message_ = message;
  // A fallback only: the message, put on one line, names the action until applyTexts() sets a text
  // from the XML item.
  if (text().isEmpty())
    setText(message.simplified());
}

// The line is split into words before macros are expanded, so blanks in a macro's value do not
// break an argument apart. With the defines -DA and -DB=1, the word "$(DEFINES)" standing alone
// becomes two arguments.
QStringList ExternalTool::commandArguments(const QString &line, const QMap<QString, QString> &macros,
                                           const QStringList &defines, const QStringList &includes)
{
  QStringList arguments;
  SystemMacros own;
  // The shared expander is used when it exists; otherwise a local one serves, so macros passed in
  // can still be expanded.
  SystemMacros *expander = SystemMacros::instance() ? SystemMacros::instance() : &own;
  for (const QString &word : splitCommandLine(line)) {
    if (word == QLatin1String("$(DEFINES)")) {
      arguments += defines;
      continue;
    }
    if (word == QLatin1String("$(INCLUDES)")) {
      arguments += includes;
      continue;
    }
    // Inside a longer word the two lists cannot become separate arguments, so there they are
    // offered as ordinary macros with their entries joined by blanks.
    QMap<QString, QString> local = macros;
    local.insert(QStringLiteral("DEFINES"), defines.join(QLatin1Char(' ')));
    local.insert(QStringLiteral("INCLUDES"), includes.join(QLatin1Char(' ')));
    arguments << expander->expandMacros(local, word);
  }
  return arguments;
}

// Runs the tool's command lines for one node, in order and in a log group of their own. A failing
// command is recorded but does not stop the ones after it.
void ExternalTool::runOnNode(ProjectElement *node)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !log_)
    return;
  // The defines and include directories of the node's compile options, in
  // their order, each one argument: "-isystem" directories are given as
  // "-I"; other options are left out.
  const QMap<QString, QString> macros = ps->macros(node, configuration_);
  SystemMacros own;
  SystemMacros *expander = SystemMacros::instance() ? SystemMacros::instance() : &own;
  QStringList defines, includes;
  for (QString option : ps->indexerArguments(node, configuration_)) {
    // Expanded before the prefix tests, so an option that comes out of a macro is sorted by its
    // result.
    if (option.contains(QLatin1String("$(")))
      option = expander->expandMacros(macros, option);
    // The prefix "-isystem" is 8 characters long, so "-isystem/opt/x" is cut at 8 and becomes
    // "-I/opt/x".
    if (option.startsWith(QLatin1String("-D")))
      defines << option;
    else if (option.startsWith(QLatin1String("-isystem")))
      includes << QStringLiteral("-I") + option.mid(8);
    else if (option.startsWith(QLatin1String("-I")))
      includes << option;
  }
  // Set only while walk() is inside a project. The step is counted before the commands run, and
  // pending events are handled for up to three seconds so that the window can show the progress.
  if (group_) {
    log_->stepDone(group_);
    QApplication::processEvents(QEventLoop::AllEvents, 3000);
  }
  const QString directory = ps->projectDirectory(ProjectSystem::projectOf(node));
  log_->beginGroup(message_.simplified() + QLatin1Char(' ') + QFileInfo(ps->fileName(node, configuration_)).fileName(), 0);
  for (const QString &line : commands_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList arguments = commandArguments(line.trimmed(), macros, defines, includes);
    // A line of nothing but blanks survives the split and ends up here. Skipping it also protects
    // the calls of first() below.
    if (arguments.isEmpty())
      continue;
    log_->addMessage(QStringLiteral("Command line: ") + BuildLog::commandLineText(arguments.first(), arguments.mid(1)),
                     0x100000);
    log_->addMessage(QStringLiteral("Working directory: ") + directory, 0x100000);
    if (wait_) {
      QStringList out, err;
      // A negative status means that the command did not run or did not end normally; a positive
      // one is its own exit status.
      const int status = runProcess(arguments, true, directory, &out, &err);
      // Standard output is passed on whole before standard error, so the log does not show how the
      // two streams were interleaved.
      for (const QString &l : out)
        log_->processOutput(l, false);
      for (const QString &l : err)
        log_->processOutput(l, true);
      // The command's own outcome is shown; a failure is an error.
      statuses_ << status;
      if (status == 0)
        log_->addMessage(QStringLiteral("Exit status 0"), 0x800);
      else if (status < 0)
        log_->addError(QStringLiteral("%1 could not be run or did not end normally").arg(arguments.first()), 0);
      else
        log_->addError(QStringLiteral("%1 failed with exit status %2").arg(arguments.first()).arg(status), 0);
      QApplication::processEvents();
    } else {
      // Without waiting, only the failure to start can be seen. A command that did start adds
      // nothing to statuses_, and its later exit status is not reported.
      const int started = runProcess(arguments, false, directory);
      if (started < 0) {
        statuses_ << started;
        log_->addError(QStringLiteral("%1 could not be started").arg(arguments.first()), 0);
      }
    }
  }
  log_->endGroup();
  // Counts nodes, not commands: a tool with three command lines still adds one for each file.
  ++processed_;
}

void ExternalTool::execute()
{
  forgetVanishedTarget();
  if (!node_) {
    node_ = window_->currentElement();
    configuration_ = window_->buildConfiguration();
  }
  // Declining the question also drops the target, so the next trigger does not reuse it.
  if (!node_ || !confirmRun()) {
    resetTarget();
    return;
  }
  // The log and its output pane are made on the first run and kept; later runs only clear the log.
  if (!log_) {
    log_ = new BuildLog(window_, objectName());
    log_->setDiagnosticParser(new StandardDiagnosticParser);
    window_->addOutputPane(log_, text().isEmpty() ? objectName() : text());
  }
  log_->clear();
  if (OutputWindow *output = window_->outputWindow()) {
    output->showLog(text().isEmpty() ? objectName() : text());
    output->showWindow();
  }
  group_ = nullptr;
  itemCount_ = processed_ = 0;
  statuses_.clear();
  start_ = QDateTime::currentDateTime();
  // walk() opens a group for a project but none for a folder or a file, so those get one here. The
  // answer is kept in a variable so that the group is closed exactly when it was opened.
  const bool grouped = ProjectSystem::isFolder(node_) || ProjectSystem::isFile(node_);
  if (grouped)
    log_->beginGroup(text(), 0);
  walk(node_);
  if (grouped)
    log_->endGroup();
  int failed = 0;
  // Negative and positive statuses both count as failures: 0, 2 and -1 are reported as "2 of 3
  // commands failed".
  for (int s : statuses_)
    failed += s != 0;
  if (failed == 0)
    log_->addSuccess(QStringLiteral("Finished ") + message_.simplified(), 0x426000, start_, processed_);
  else
    log_->addError(QStringLiteral("Failed ") + message_.simplified() +
                     QStringLiteral(": %1 of %2 commands failed").arg(failed).arg(statuses_.size()),
                   0x2000000);
  resetTarget();
  // The log is rewound before findErrorAfterRun(), so that the search there starts from the
  // beginning and finds the first diagnostic.
  log_->rewind();
  log_->revealCurrent();
  findErrorAfterRun();
}

namespace {
// Blanks and line feeds off both ends, and nothing else.
QString trimmedText(QString text)
{
  // QString::trimmed() would also take tabs and carriage returns, which are kept here. Line feeds
  // inside the text stay too, since runOnNode() splits the commands at them.
  while (!text.isEmpty() && (text.front() == QLatin1Char(' ') || text.front() == QLatin1Char('\n')))
    text.remove(0, 1);
  while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\n')))
    text.chop(1);
  return text;
}
} // namespace

namespace {
// The texts of one item: child tag to its first text, and child "."
// grandchild tag to the grandchild's.
QMap<QString, QString> itemTexts(const QDomElement &item)
{
  // A tag that occurs twice keeps its last text, since insert() replaces. A child that does not
  // begin with text is entered with an empty string, so contains() is still true for it.
  QMap<QString, QString> texts;
  for (QDomElement c = item.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
    if (c.tagName().isEmpty())
      continue;
    texts.insert(c.tagName(), c.firstChild().toText().data());
    for (QDomElement g = c.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
      if (!g.tagName().isEmpty())
        texts.insert(c.tagName() + QLatin1Char('.') + g.tagName(), g.firstChild().toText().data());
  }
  return texts;
}

// The action texts an item gives its tool.
void applyTexts(TolmAction *tool, const QMap<QString, QString> &texts)
{
  // An element that is present but empty does clear the text or menu text, whereas an empty tip,
  // status or key is ignored.
  if (texts.contains(QStringLiteral("text")))
    tool->setText(texts.value(QStringLiteral("text")).trimmed());
  if (texts.contains(QStringLiteral("menu")))
    tool->setMenuText(texts.value(QStringLiteral("menu")).trimmed());
  const QString tip = texts.value(QStringLiteral("tip")).trimmed();
  const QString status = texts.value(QStringLiteral("status")).trimmed();
  // A status text brings the tip with it, even an empty one. A tip alone serves as both, and with
  // neither the action keeps what it had.
  if (!status.isEmpty()) {
    tool->setToolTip(tip);
    tool->setStatusTip(status);
  } else if (!tip.isEmpty()) {
    tool->setToolTip(tip);
    tool->setStatusTip(tip);
  }
  const QString key = texts.value(QStringLiteral("key")).trimmed();
  if (!key.isEmpty())
    tool->setAccel(QKeySequence(key, QKeySequence::PortableText));
}

// Visits the "item" elements directly below any element named section, in document order; deeper
// ones are not searched. The root element counts as a section too, which lets readToolsFile() use
// a document whose root is "tools".
template <typename Each>
void forEachItem(const QDomDocument &document, const QString &section, Each each)
{
  const QDomNodeList lists = document.elementsByTagName(section);
  for (int l = 0; l < lists.size(); ++l)
    for (QDomElement item = lists.at(l).firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
      if (item.tagName() == QLatin1String("item"))
        each(item);
}
} // namespace

QList<ExternalTool *> readTools(TolmWindow *window, const QDomDocument &document)
{
  QList<ExternalTool *> tools;
  forEachItem(document, QStringLiteral("tools"), [&](const QDomElement &item) {
    const QString name = item.attribute(QStringLiteral("name"));
    const QMap<QString, QString> texts = itemTexts(item);
    // A missing attribute and "yes" in any case mean waiting for the commands; any other value,
    // such as "no", starts them and goes on.
    const QString wait = item.attribute(QStringLiteral("wait")).toLower();
    auto *tool = new ExternalTool(window, name, trimmedText(texts.value(QStringLiteral("message"))),
                                  trimmedText(texts.value(QStringLiteral("commands"))),
                                  trimmedText(texts.value(QStringLiteral("match"))),
                                  wait.isEmpty() || wait == QLatin1String("yes"));
    // Comes after the constructor so that the item's own text replaces the one derived from the
    // message.
    applyTexts(tool, texts);
    tools << tool;
  });
  return tools;
}

QList<WebSearchTool *> readSearchProviders(TolmWindow *window, const QDomDocument &document)
{
  QList<WebSearchTool *> tools;
  forEachItem(document, QStringLiteral("searchproviders"), [&](const QDomElement &item) {
    const QMap<QString, QString> texts = itemTexts(item);
    auto *tool = new WebSearchTool(window, item.attribute(QStringLiteral("name")),
                                   texts.value(QStringLiteral("query")).trimmed());
    applyTexts(tool, texts);
    tools << tool;
  });
  return tools;
}

// Both a failure and a file without items return an empty list. Only the failure writes to error,
// which may be null, so a caller that must tell them apart has to pass it in empty.
QList<ExternalTool *> readToolsFile(TolmWindow *window, const QString &path, QString *error)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error)
      *error = QStringLiteral("%1: cannot be read").arg(path);
    return {};
  }
  // The file goes through the preprocessor as the GUI description does, so
  // that conditional items choose by host.
  XmlPP pp;
  QString message;
  int line = 0, column = 0;
  if (!pp.setContent(QString::fromUtf8(file.readAll()), true, &message, &line, &column, path)) {
    if (error)
      *error = QStringLiteral("%1:%2:%3: %4").arg(path).arg(line).arg(column).arg(message);
    return {};
  }
  const QDomElement root = pp.document().documentElement();
  // Checked on the preprocessed document, so a file may choose its content by condition but must
  // still end up with this root.
  if (root.tagName() != QLatin1String("tools")) {
    if (error)
      *error = QStringLiteral("%1:%2:%3: the root element is \"%4\", not \"tools\"")
                 .arg(path)
                 .arg(root.lineNumber())
                 .arg(root.columnNumber())
                 .arg(root.tagName());
    return {};
  }
  return readTools(window, pp.document());
}

// ---------------------------------------------------------------- built-in

void InternalTool::execute()
{
  forgetVanishedTarget();
  // A location takes precedence over the window's current element. It is not cleared by
  // resetTarget(), so triggering again runs on the same location.
  if (!location_.location().isEmpty()) {
    runOnLocation();
    resetTarget();
    return;
  }
  if (!node_) {
    node_ = window_->currentElement();
    configuration_ = window_->buildConfiguration();
  }
  if (node_ && confirmRun())
    walk(node_);
  resetTarget();
}

// A project node is refused although files, folders and solutions are accepted; without a node the
// location must be local.
bool CodeEditorTool::isApplicable() const
{
  if (node_)
    return ProjectSystem::isFile(node_) || ProjectSystem::isFolder(node_) || ProjectSystem::isSolution(node_);
  return !localLocation().isEmpty();
}

void CodeEditorTool::runOnLocation()
{
  const QString path = localLocation();
  if (!path.isEmpty())
    window_->openTextFile(Path(path));
}

void CodeEditorTool::runOnNode(ProjectElement *node)
{
  if (ProjectSystem *ps = ProjectSystem::instance())
    window_->openTextFile(Path(ps->absoluteFilePath(node, configuration_)));
}

void BinaryEditorTool::runOnLocation()
{
  const QString path = localLocation();
  if (!path.isEmpty())
    window_->openBinaryFile(Path(path));
}

void BinaryEditorTool::runOnNode(ProjectElement *node)
{
  if (ProjectSystem *ps = ProjectSystem::instance())
    window_->openBinaryFile(Path(ps->absoluteFilePath(node, configuration_)));
}

// For a node this is the file the build produces, not the node's source; without a node it is the
// local location.
QString DisassemblerTool::targetFile() const
{
  if (!node_)
    return localLocation();
  ProjectSystem *ps = ProjectSystem::instance();
  return ps ? ps->outputFileName(node_, configuration_, true) : QString();
}

// The file must exist and be readable, and its type must support disassembly. This is judged when
// the target is set, so a node whose output has not been built leaves the action disabled.
bool DisassemblerTool::isApplicable() const
{
  const QString file = targetFile();
  if (file.isEmpty())
    return false;
  FileType *type = window_->fileTypes().fileType(file);
  if (!type || !(type->operations() & FileType::Disassemble))
    return false;
  const QFileInfo info(file);
  return info.isFile() && info.isReadable();
}

void DisassemblerTool::disassemble(const QString &path, ProjectElement *element)
{
  if (path.isEmpty())
    return;
  // A file that already has an editor is only brought to the front; it is not disassembled a
  // second time.
  if (QWidget *editor = window_->findEditor(Path(path))) {
    window_->focusEdit(editor);
    return;
  }
  if (FileType *type = window_->fileTypes().fileType(path))
    type->disassemble(Path(path), element);
}

// A location belongs to no node, so the current element is passed along in its place.
void DisassemblerTool::runOnLocation() { disassemble(localLocation(), window_->currentElement()); }

void DisassemblerTool::runOnNode(ProjectElement *node)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (ps)
    disassemble(ps->outputFileName(node, configuration_, true), node);
}

bool PreprocessorTool::isApplicable() const
{
  ProjectSystem *ps = ProjectSystem::instance();
  return node_ && ps && ps->isCompilable(node_, configuration_);
}

void PreprocessorTool::runOnNode(ProjectElement *node)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps)
    return;
  // The preprocessor's messages go to the build transcript.
  TolmBuilder builder(0, nullptr);
  output_ = ps->preprocessCommand(node, configuration_, &builder);
  // Done before the test for an empty result, so the messages are shown even when preprocessing
  // gave no output file.
  processBuildLogEvents(false);
  if (output_.isEmpty())
    return;
  // An editor already showing the output reads the new one, unless the
  // user changed it there.
  if (auto *open = qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(output_))); open && !open->isModified())
    open->document()->load(Path(output_));
  window_->openTextFile(Path(output_), 1);
}

namespace {
// The function object lives inside the accessor and is made on first use, so it does not depend on
// the initialization order of other statics.
std::function<bool(const QString &)> &browserOpener()
{
  static std::function<bool(const QString &)> opener;
  return opener;
}
} // namespace

// Setting an empty function brings back openUrl(), because runOnLocation() tests the opener before
// calling it.
void DefaultBrowserTool::setOpener(const std::function<bool(const QString &)> &opener) { browserOpener() = opener; }

// Unlike the base test this takes a location of any scheme, but never a project node.
bool DefaultBrowserTool::isApplicable() const { return !node_ && !location_.location().isEmpty(); }

void DefaultBrowserTool::runOnLocation()
{
  const QString where = location_.location();
  if (browserOpener())
    browserOpener()(where);
  else
    openUrl(where);
}

bool RSSTool::isApplicable() const { return !node_ && !localLocation().isEmpty(); }

void RSSTool::runOnLocation()
{
  // The news reader as a document window of its own.
  RSSWindow *news = createNewsToolWindow(window_, WorkspaceHistories::of(window_)->news(), location_);
  if (news)
    window_->addEditor(news, window_->editGroup());
}

WebSearchTool::WebSearchTool(TolmWindow *window, const QString &name, const QString &query)
  : InternalTool(window, name), query_(query)
{
}

// Neither node nor location matters here: the query goes to the current code editor, and without
// one nothing happens.
void WebSearchTool::execute()
{
  if (TolmCodeEdit *code = window_->currentCodeEdit(false))
    code->executeQuery(query_);
  resetTarget();
}

// ---------------------------------------------------------------- build tools

InternalBuildTool::InternalBuildTool(TolmWindow *window, const QString &name, const QString &title,
                                     const QString &message)
  : Tool(window, name, QIcon()), title_(title)
{
  message_ = message;
  if (text().isEmpty())
    setText(title);
}

InternalBuildTool::~InternalBuildTool() = default;

// A folder or project whose files are all excluded or refused by matches() leaves the action
// disabled.
bool InternalBuildTool::isApplicable() const { return node_ && toolFileCount(node_) != 0; }

namespace {
// The builders' queue drains into the tool's log while it runs.
class TranscriptSwap
{
public:
  // Puts the tool's log in place as the build transcript and remembers the former one. The
  // destructor restores it on any way out of the scope, an exception included.
  explicit TranscriptSwap(BuildLog *log) : before_(BuildLog::buildLog()) { BuildLog::setBuildLog(log); }
  ~TranscriptSwap() { BuildLog::setBuildLog(before_); }

private:
  BuildLog *before_;
};
} // namespace

void InternalBuildTool::execute()
{
  forgetVanishedTarget();
  if (!node_) {
    node_ = window_->currentElement();
    configuration_ = window_->buildConfiguration();
  }
  if (!node_ || !confirmRun()) {
    resetTarget();
    return;
  }
  // The log and the builder are created together, so testing the log covers both.
  // runProjectCommand() uses builder_ without a test and therefore relies on this having run.
  if (!log_) {
    log_ = new BuildLog(window_, objectName());
    log_->setDiagnosticParser(new GCCDiagnosticParser);
    window_->addOutputPane(log_, title_);
    builder_ = std::make_unique<TolmBuilder>(0, new GCCDiagnosticParser);
  }
  log_->clear();
  if (OutputWindow *output = window_->outputWindow()) {
    output->showLog(title_);
    output->showWindow();
  }
  group_ = nullptr;
  itemCount_ = processed_ = 0;
  {
    // The swap must last until the builder's queued events have been processed at the end of this
    // block; the former transcript is back before the search for errors.
    TranscriptSwap swap(log_);
    builder_->reset();
    const bool grouped = ProjectSystem::isFolder(node_) || ProjectSystem::isFile(node_);
    if (grouped)
      builder_->beginGroup(node_, title_, QString(), 0);
    walk(node_);
    if (grouped)
      builder_->endGroup(node_, QString());
    processBuildLogEvents(true, log_);
  }
  log_->rewind();
  findErrorAfterRun();
  resetTarget();
}

SyntaxCheckerTool::SyntaxCheckerTool(TolmWindow *window)
  : InternalBuildTool(window, QStringLiteral("Tool.SyntaxChecker"), QStringLiteral("Syntax Checker"),
                      QStringLiteral("Checking Syntax"))
{
}

// Replaces the name patterns by the project system's own answer. toolFileCount() calls this too,
// so the enabled state, the confirmation and the step count follow it.
bool SyntaxCheckerTool::matches(ProjectElement *node) const
{
  ProjectSystem *ps = ProjectSystem::instance();
  return ps && ps->canPreprocess(node, configuration_);
}

// Shared by the checker and the analyzer, which differ only in the ProjectSystem method they pass.
// The step is announced before the command is issued, and idle() follows each node, so output can
// be handled during a long walk.
void InternalBuildTool::runProjectCommand(void (ProjectSystem::*command)(ProjectElement *, const QString &, Builder *),
                                          ProjectElement *node)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps)
    return;
  builder_->nextStep();
  (ps->*command)(node, configuration_, builder_.get());
  ++processed_;
  builder_->idle();
}

void SyntaxCheckerTool::runOnNode(ProjectElement *node) { runProjectCommand(&ProjectSystem::syntaxCheckCommand, node); }

CodeAnalyzerTool::CodeAnalyzerTool(TolmWindow *window)
  : InternalBuildTool(window, QStringLiteral("Tool.CodeAnalyzer"), QStringLiteral("Code Analyzer"),
                      QStringLiteral("Analyzing"))
{
}

bool CodeAnalyzerTool::matches(ProjectElement *node) const
{
  ProjectSystem *ps = ProjectSystem::instance();
  return ps && ps->canAnalyze(node, configuration_);
}

void CodeAnalyzerTool::runOnNode(ProjectElement *node) { runProjectCommand(&ProjectSystem::analyzeCommand, node); }

CodeFormatterTool::CodeFormatterTool(TolmWindow *window)
  : InternalBuildTool(window, QStringLiteral("Tool.CodeFormatter"), QStringLiteral("Code Formatter"),
                      QStringLiteral("Formatting Code"))
{
}

// Decided by the node's own file type alone, in place of the file count of the base class.
bool CodeFormatterTool::isApplicable() const
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!node_ || !ps)
    return false;
  const QString type = ps->fileType(node_, configuration_);
  return type == QLatin1String("C") || type == QLatin1String("C++") || type == QLatin1String("Header");
}

void CodeFormatterTool::runOnNode(ProjectElement *node)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps)
    return;
  builder_->nextStep();
  // The formatting is applied in an opened editor and is not saved here. A file that cannot be
  // opened is passed over but still counted as processed.
  if (TolmCodeEdit *code = window_->openTextFile(Path(ps->absoluteFilePath(node, configuration_))))
    code->sourceFormat();
  QApplication::processEvents(QEventLoop::AllEvents, 3000);
  ++processed_;
  builder_->idle();
}
