#include "TolmBuilder.h"

#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "DiagnosticParser.h"
#include "FileUtilities.h"
#include "HostPlatform.h"
#include "ProjectSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

TolmBuilder::EventProcessor eventProcessor = nullptr;

bool isNodeWithTitle(ProjectElement *node)
{
  return ProjectSystem::isProject(node) || ProjectSystem::isFolder(node) ||
         ProjectSystem::isFile(node);
}

// Why the program of a command can't be started, or empty when it can.
QString startProblem(const QString &program, const QString &workingDirectory)
{
  QString path = program;
  if (!program.contains(QLatin1Char('/'))) {
    path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
      return QStringLiteral("program not found");
  } else if (QFileInfo(program).isRelative() && !workingDirectory.isEmpty()) {
    path = workingDirectory + QLatin1Char('/') + program;
  }
  const QByteArray native = QFile::encodeName(path);
  if (::access(native.constData(), X_OK) != 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  if (QFileInfo(path).isDir())
    return QString::fromLocal8Bit(std::strerror(EISDIR));
  return QString();
}

} // namespace

TolmBuilder::TolmBuilder(int jobNumber, DiagnosticParser *parser)
  : jobNumber_(jobNumber), parser_(parser)
{
  commandTimer_.start();
}

TolmBuilder::~TolmBuilder()
{
  delete parser_;
}

void TolmBuilder::setEventProcessor(EventProcessor processor)
{
  eventProcessor = processor;
}

BuildLogEvent *TolmBuilder::post(int type, BuildLogEvent *parent, int value, const QString &text)
{
  auto *event = new BuildLogEvent;
  event->type = type;
  event->parent = parent;
  event->value = value;
  event->text = text;
  event->jobNumber = jobNumber_;
  return BuildLogEventQueue::global().post(event);
}

BuildLogEvent *TolmBuilder::topGroup() const
{
  return groups_.isEmpty() ? nullptr : groups_.last();
}

BuildLogEvent *TolmBuilder::outermostGroup() const
{
  return groups_.isEmpty() ? nullptr : groups_.first();
}

BuildLogEvent *TolmBuilder::beginGroup(ProjectElement *node, const QString &title,
                                       const QString &configuration, int flags)
{
  if (isNodeWithTitle(node))
    nodeTitle_ = title;
  if (groups_.isEmpty())
    groupFailed_ = false;
  BuildLogEvent *event = post(BuildLogEvent::BeginGroup, topGroup(), flags, title);
  event->buildFlags = buildFlags;
  event->node = node;
  event->configuration = configuration;
  groups_.append(event);
  if (node)
    nodeGroup_ = event;
  return event;
}

void TolmBuilder::endGroup(ProjectElement *node, const QString &configuration)
{
  BuildLogEvent *group = groups_.isEmpty() ? nullptr : groups_.takeLast();
  BuildLogEvent *event = post(BuildLogEvent::EndGroup, group);
  event->node = node;
  event->configuration = configuration;
  event->buildFlags = buildFlags;
  nodeGroup_ = nullptr;
}

void TolmBuilder::beginNode(ProjectElement *node, const QString &configuration)
{
  BuildLogEvent *event = post(BuildLogEvent::BeginNode, topGroup());
  event->node = node;
  event->configuration = configuration;
  event->buildFlags = buildFlags;
}

void TolmBuilder::setStepCount(ProjectElement *node, const QString &, int count)
{
  stepCount = count;
  if (isNodeWithTitle(node) && count != 0 && !nodeTitle_.isEmpty()) {
    stepsDone_ = 0;
    post(BuildLogEvent::SetStepCount, outermostGroup(), count);
  }
}

void TolmBuilder::nextStep()
{
  ++stepsDone_;
  post(BuildLogEvent::SetStepsDone, outermostGroup(), stepsDone_);
}

void TolmBuilder::pushGroup(BuildLogEvent *group)
{
  groups_.append(group);
}

void TolmBuilder::terminate()
{
  // The group whose own command failed says so; the others were stopped.
  if (!groups_.isEmpty())
    post(BuildLogEvent::Terminated, outermostGroup(), groupFailed_ ? 1 : 0);
}

void TolmBuilder::error(const QString &text)
{
  post(BuildLogEvent::Message, topGroup(), 4, text);
}

void TolmBuilder::warning(const QString &text)
{
  post(BuildLogEvent::Message, topGroup(), 3, text);
}

void TolmBuilder::note(const QString &text)
{
  post(BuildLogEvent::Message, topGroup(), 2, text);
}

void TolmBuilder::message(const QString &text)
{
  post(BuildLogEvent::Message, topGroup(), 0x800000, text);
}

void TolmBuilder::status(const QString &text)
{
  post(BuildLogEvent::Message, topGroup(), 2, text);
}

DiagnosticParser *TolmBuilder::diagnosticParser()
{
  return parser_;
}

void TolmBuilder::reset()
{
  stepsDone_ = 0;
  stepCount = 0;
  groups_.clear();
  groupFailed_ = false;
  nodeGroup_ = nullptr;
}

void TolmBuilder::kill()
{
  terminated_ = true;
  Process::kill();
}

void TolmBuilder::setFailed()
{
  if (!terminated_)
    groupFailed_ = true;
  if (ProjectSystem *system = ProjectSystem::instance())
    system->buildFailed = true;
}

QString TolmBuilder::installedTool(const QString &installDirectory, const QString &name)
{
  // With no installation known the name stands, found on the PATH.
  if (installDirectory.isEmpty())
    return QString();
  static const char *const helpers[] = {"cp", "chmod", "rm"};
  static const char *const programs[] = {"prepcopy", "defgen"};
  for (const char *tool : helpers)
    if (name == QLatin1String(tool))
      return installDirectory + QStringLiteral("/libexec/") + name;
  for (const char *tool : programs)
    if (name == QLatin1String(tool))
      return installDirectory + QStringLiteral("/bin/") + name;
  return QString();
}

QString TolmBuilder::programFor(const QString &firstArgument)
{
  const QString program = installedTool(installDirectory(), firstArgument);
  return program.isEmpty() ? firstArgument : program;
}

QString TolmBuilder::commandLineText(const QStringList &arguments)
{
  QStringList shown;
  shown.reserve(arguments.size());
  for (const QString &argument : arguments)
    shown << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"')
                                                  : argument);
  return shown.join(QLatin1Char(' '));
}

bool TolmBuilder::start(const QString &workingDirectory, const QStringList &arguments,
                        const QString &outputFile, bool wait, int &status)
{
  outputFile_ = outputFile;
  arguments_ = arguments;
  workingDirectory_ = workingDirectory;
  if (!outputFile.isEmpty()) {
    QFileInfo info(outputFile);
    if (info.isRelative() && !workingDirectory.isEmpty())
      info = QFileInfo(workingDirectory + QLatin1Char('/') + outputFile);
    const QString directory = info.absolutePath();
    if (!QFileInfo(directory).isDir() && !createDirectoryPath(directory)) {
      error(QStringLiteral("Error creating directory ") + directory);
      setFailed();
      return false;
    }
  }
  if (buildFlags & ShowCommandLinesFlag)
    post(BuildLogEvent::Message, topGroup(), 0x100400, commandLineText(arguments));
  if (parser_) {
    parser_->directory = workingDirectory;
    parser_->program = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    parser_->warningsAreErrors = DiagnosticParser::makesWarningsErrors(arguments);
  }
  if (arguments.isEmpty()) {
    error(QStringLiteral("Error starting process "));
    setFailed();
    return false;
  }
  const QString program = programFor(arguments.first());
  // A program that can't be run is named with the reason here: the child
  // would only end with status 255.
  const QString problem = startProblem(program, workingDirectory);
  if (!problem.isEmpty()) {
    error(QStringLiteral("Error starting process ") + arguments.first() + QStringLiteral(": ") +
          problem);
    setFailed();
    if (!outputFile_.isEmpty())
      removeFileIn(workingDirectory, outputFile_);
    return false;
  }
  QList<QByteArray> argv;
  argv.reserve(arguments.size());
  argv << QFile::encodeName(program);
  for (int i = 1; i < arguments.size(); ++i)
    argv << arguments[i].toUtf8();
  terminated_ = false;
  commandTimer_.restart();
  const QByteArray directory = QFile::encodeName(workingDirectory);
  status = run(argv, wait, workingDirectory.isEmpty() ? nullptr : directory.constData(), true, true);
  return true;
}

void TolmBuilder::finish(int status, const QStringList &arguments)
{
  if (status == -1 && !terminated_)
    error(QStringLiteral("Error starting process ") + (arguments.isEmpty() ? QString() : arguments.first()));
  if (terminated_ || status != 0) {
    if (!outputFile_.isEmpty())
      removeFileIn(workingDirectory_, outputFile_);
    setFailed();
    if (terminated_ && !groups_.isEmpty())
      post(BuildLogEvent::Terminated, outermostGroup());
  }
}

void TolmBuilder::runCommand(const QString &workingDirectory, const QStringList &arguments,
                             const QString &outputFile)
{
  int status = 0;
  if (!start(workingDirectory, arguments, outputFile, true, status))
    return;
  finish(status, arguments);
}

void TolmBuilder::startCommand(const QString &workingDirectory, const QStringList &arguments,
                               const QString &outputFile)
{
  int status = 0;
  start(workingDirectory, arguments, outputFile, false, status);
}

bool TolmBuilder::poll()
{
  if (childId() == 0)
    return true; // nothing was started (the start was refused and reported)
  // A child still running with nothing to say is answered at once rather
  // than waited for in Process::poll, so that a pass over the slots costs
  // no time per slot.
  if (!outputOrEnd())
    return false;
  int status = 0;
  if (Process::poll(status))
    return false;
  finish(status, arguments_);
  return true;
}

void TolmBuilder::idle()
{
  if (commandTimer_.elapsed() > 100) {
    commandTimer_.restart();
    status(QStringLiteral("Idle"));
  }
  if (!processEvents())
    Process::idle();
}

bool TolmBuilder::processEvents()
{
  QCoreApplication *app = QCoreApplication::instance();
  if (!eventProcessor || (app && QThread::currentThread() != app->thread()))
    return false;
  // Not from inside the events of an outer poll (a command started there).
  Process::EventPumpGuard guard;
  if (!guard.entered())
    return false;
  eventProcessor(true);
  return true;
}

void TolmBuilder::outputLine(int kind, const char *bytes)
{
  const QString text = QString::fromUtf8(bytes);
  post(BuildLogEvent::PlainOutput, nullptr, 0x400, text);
  if (!parser_ || parser_->isNoise(text))
    return;
  Bookmark bookmark;
  if (parser_->parse(text, bookmark, kind == 0) == 0)
    return;
  BuildLogEvent *event =
      post(BuildLogEvent::Result, nodeGroup_ ? nodeGroup_ : topGroup(), 0x400);
  event->result.reset(new Bookmark(bookmark));
}
