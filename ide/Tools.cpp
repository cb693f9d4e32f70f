#include "Tools.h"

#include "BuildLog.h"
#include "BuildLogEvents.h"
#include "OutputWindow.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "QTxProcess.h"
#include "StandardDiagnosticParser.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "TolmDialog.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

Tool::Tool(TolmWindow *window, const QString &name) : TolmAction(window, name), window_(window)
{
  connect(this, &QAction::triggered, this, &Tool::execute);
}

Tool::~Tool() = default;

bool Tool::isApplicable() const
{
  if (node_)
    return true;
  const QString where = location_.location();
  if (where.isEmpty())
    return false;
  return !where.contains(QStringLiteral("://")) || where.startsWith(QLatin1String("file:"));
}

bool Tool::matchesPatterns(const QString &patterns, const QString &fileName)
{
  if (patterns.isEmpty())
    return true;
  for (const QString &p : patterns.split(QLatin1Char(';'))) {
    if (p.isEmpty())
      continue;
    // Found anywhere in the name, case-sensitive.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p, QRegularExpression::UnanchoredWildcardConversion));
    if (re.match(fileName).hasMatch())
      return true;
  }
  return false;
}

bool Tool::matches(ProjectElement *node) const
{
  ProjectSystem *ps = ProjectSystem::instance();
  return ps && matchesPatterns(matchPatterns(), QFileInfo(ps->fileName(node, configuration_)).fileName());
}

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

void Tool::resetTarget()
{
  node_ = nullptr;
  configuration_.clear();
  setEnabled(isApplicable());
}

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
  if (n < 20)
    return true;
  return TolmMessageBox::run(TolmMessageBox::Warning, window_, QStringLiteral("Tool"), QStringLiteral("Confirm tool execution"),
                             QStringLiteral("This action will run on at least %1 items.  Proceed?").arg(n), TolmDialog::Ok,
                             TolmDialog::Cancel | TolmDialog::DefaultButton | TolmDialog::EscapeButton) == TolmDialog::Ok;
}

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
    itemCount_ = toolFileCount(node);
    if (itemCount_ == 0)
      return;
    const QString title = QStringLiteral("%1 '%2' in configuration '%3'")
                            .arg(message_, ProjectSystem::attribute(node, QStringLiteral("Name")), configuration_);
    if (log_) {
      group_ = log_->beginGroup(title, 0x24000);
      log_->setStepCount(group_, itemCount_);
    }
    for (ProjectElement *c = ProjectSystem::firstChild(node); c; c = ProjectSystem::nextSibling(c))
      walk(c);
    if (log_)
      log_->endGroup();
    group_ = nullptr;
    itemCount_ = 0;
  } else if (!ProjectSystem::isConfiguration(node)) {
    runOnNode(node);
  }
}

ExternalTool::ExternalTool(TolmWindow *window, const QString &name, const QString &message, const QString &commands,
                           const QString &match, bool wait)
  : Tool(window, name), commands_(commands), match_(match), wait_(wait)
{
  message_ = message;
  if (text().isEmpty())
    setText(message.simplified());
}

QStringList ExternalTool::commandArguments(const QString &line, const QMap<QString, QString> &macros,
                                           const QStringList &defines, const QStringList &includes)
{
  QStringList arguments;
  SystemMacros own;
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
    QMap<QString, QString> local = macros;
    local.insert(QStringLiteral("DEFINES"), defines.join(QLatin1Char(' ')));
    local.insert(QStringLiteral("INCLUDES"), includes.join(QLatin1Char(' ')));
    arguments << expander->expandMacros(local, word);
  }
  return arguments;
}

void ExternalTool::runOnNode(ProjectElement *node)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !log_)
    return;
  // The node's preprocessor definitions and include directories, each one
  // argument.
  QStringList defines, includes;
  for (const QString &d : ps->propertyValue(node, QStringLiteral("c_preprocessor_definitions"), configuration_)
                            .split(QLatin1Char(';'), Qt::SkipEmptyParts))
    defines << QStringLiteral("-D") + d;
  for (const char *property : {"c_user_include_directories", "c_system_include_directories"})
    for (const QString &i : ps->propertyValue(node, QString::fromLatin1(property), configuration_)
                              .split(QLatin1Char(';'), Qt::SkipEmptyParts))
      includes << QStringLiteral("-I") + i;
  const QMap<QString, QString> macros = ps->macros(node, configuration_);
  SystemMacros own;
  SystemMacros *expander = SystemMacros::instance() ? SystemMacros::instance() : &own;
  for (QString &d : defines)
    d = expander->expandMacros(macros, d);
  for (QString &i : includes)
    i = expander->expandMacros(macros, i);
  if (group_) {
    log_->stepDone(group_);
    QApplication::processEvents(QEventLoop::AllEvents, 3000);
  }
  const QString directory = ps->projectDirectory(ProjectSystem::projectOf(node));
  log_->beginGroup(message_.simplified() + QLatin1Char(' ') + QFileInfo(ps->fileName(node, configuration_)).fileName(), 0);
  for (const QString &line : commands_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList arguments = commandArguments(line.trimmed(), macros, defines, includes);
    if (arguments.isEmpty())
      continue;
    log_->addMessage(QStringLiteral("Command line: ") + BuildLog::commandLineText(arguments.first(), arguments.mid(1)),
                     0x100000);
    log_->addMessage(QStringLiteral("Working directory: ") + directory, 0x100000);
    if (wait_) {
      QStringList out, err;
      const int status = runProcess(arguments, true, directory, &out, &err);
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
      const int started = runProcess(arguments, false, directory);
      if (started < 0) {
        statuses_ << started;
        log_->addError(QStringLiteral("%1 could not be started").arg(arguments.first()), 0);
      }
    }
  }
  log_->endGroup();
  ++processed_;
}

void ExternalTool::execute()
{
  if (!node_) {
    node_ = window_->currentElement();
    configuration_ = window_->buildConfiguration();
  }
  if (!node_ || !confirmRun()) {
    resetTarget();
    return;
  }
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
  const bool grouped = ProjectSystem::isFolder(node_) || ProjectSystem::isFile(node_);
  if (grouped)
    log_->beginGroup(text(), 0);
  walk(node_);
  if (grouped)
    log_->endGroup();
  int failed = 0;
  for (int s : statuses_)
    failed += s != 0;
  if (failed == 0)
    log_->addSuccess(QStringLiteral("Finished ") + message_.simplified(), 0x426000, start_, processed_);
  else
    log_->addError(QStringLiteral("Failed ") + message_.simplified() +
                     QStringLiteral(": %1 of %2 commands failed").arg(failed).arg(statuses_.size()),
                   0x2000000);
  resetTarget();
  log_->revealCurrent();
}

namespace {
// Blanks and line feeds off both ends, and nothing else.
QString trimmedText(QString text)
{
  while (!text.isEmpty() && (text.front() == QLatin1Char(' ') || text.front() == QLatin1Char('\n')))
    text.remove(0, 1);
  while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\n')))
    text.chop(1);
  return text;
}
} // namespace

QList<ExternalTool *> readToolsFile(TolmWindow *window, const QString &path, QString *error)
{
  QList<ExternalTool *> tools;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error)
      *error = QStringLiteral("%1: cannot be read").arg(path);
    return tools;
  }
  QDomDocument doc;
  QString message;
  int line = 0, column = 0;
  if (!doc.setContent(&file, &message, &line, &column)) {
    if (error)
      *error = QStringLiteral("%1:%2:%3: %4").arg(path).arg(line).arg(column).arg(message);
    return tools;
  }
  const QDomNodeList lists = doc.elementsByTagName(QStringLiteral("tools"));
  for (int l = 0; l < lists.size(); ++l)
    for (QDomElement item = lists.at(l).firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
      const QString name = item.attribute(QStringLiteral("name"));
      QMap<QString, QString> texts;
      for (QDomElement c = item.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        texts.insert(c.tagName(), c.firstChild().toText().data());
      const QString wait = item.attribute(QStringLiteral("wait")).toLower();
      auto *tool = new ExternalTool(window, name, trimmedText(texts.value(QStringLiteral("message"))),
                                    trimmedText(texts.value(QStringLiteral("commands"))),
                                    trimmedText(texts.value(QStringLiteral("match"))),
                                    wait.isEmpty() || wait == QLatin1String("yes"));
      if (texts.contains(QStringLiteral("text")))
        tool->setText(texts.value(QStringLiteral("text")).trimmed());
      tools << tool;
    }
  return tools;
}
