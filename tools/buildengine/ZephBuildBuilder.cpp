#include "ZephBuildBuilder.h"

#include "Bookmark.h"
#include "TolmBuilder.h"
#include "DiagnosticParser.h"
#include "FileUtilities.h"
#include "HostPlatform.h"
#include "ProcessArray.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <cstring>
#include <vector>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t interruption = 0;

extern "C" void noteInterrupt(int number)
{
  if (!interruption)
    interruption = number;
}

QString inDirectory(const QString &directory, const QString &file)
{
  if (file.isEmpty() || QFileInfo(file).isAbsolute() || directory.isEmpty())
    return file;
  return directory + QLatin1Char('/') + file;
}

} // namespace

ZephBuildBuilder::ZephBuildBuilder(int jobNumber, bool echoCommands, bool dryRun, bool noStderr,
                                   DiagnosticParser *parser, bool waitForOutput)
  : jobNumber_(jobNumber), parser_(parser), echoCommands_(echoCommands), dryRun_(dryRun),
    errorStream_(noStderr ? stdout : stderr), waitForOutput_(waitForOutput)
{
  // What is echoed or only shown must be every command the build runs.
  runsEveryCommand = echoCommands || dryRun;
  showsOnly = dryRun;
  setOwnProcessGroups(true);
}

void ZephBuildBuilder::installInterruptHandlers()
{
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress returns and the signal is seen.
  action.sa_flags = 0;
  for (int number : {SIGINT, SIGTERM, SIGHUP})
    sigaction(number, &action, nullptr);
}

int ZephBuildBuilder::interruptSignal()
{
  return int(interruption);
}

void ZephBuildBuilder::checkInterrupt()
{
  const int number = int(interruption);
  if (!number)
    return;
  if (ProjectSystem *system = ProjectSystem::instance())
    system->terminateRequested = true;
  if (childId() != 0 && !childSignalled_) {
    childSignalled_ = true;
    signalGroup(number);
  }
}

void ZephBuildBuilder::removeUnfinishedOutputs()
{
  for (const QString &file : std::as_const(stepOutputs_))
    removeFile(file);
  stepOutputs_.clear();
}

void ZephBuildBuilder::dropStepRecord(const QString &file)
{
  if (!dryRun_)
    Builder::dropStepRecord(file);
}

void ZephBuildBuilder::storeStepRecord(const QString &file, const QByteArray &record)
{
  if (dryRun_)
    return;
  // The step has finished: its outputs are no longer unfinished.
  stepOutputs_.clear();
  if (storesStepRecords)
    Builder::storeStepRecord(file, record);
}

ZephBuildBuilder::~ZephBuildBuilder() = default;

void ZephBuildBuilder::printLine(const QString &text)
{
  ++activity_;
  if (jobNumber_ > 0) {
    std::printf("%d>%s\n", jobNumber_, text.toLatin1().constData());
    return;
  }
  QByteArray line(indentation_ > 0 ? indentation_ : 0, ' ');
  line.reserve(line.size() + text.size() + 1);
  for (const QChar c : text) {
    const ushort code = c.unicode();
    // Printable in the C locale: the ASCII graphic characters and blank.
    if (code >= 0x20 && code < 0x7F)
      line += char(code);
  }
  line += '\n';
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

BuildLogEvent *ZephBuildBuilder::beginGroup(ProjectElement *node, const QString &title,
                                            const QString &configuration, int)
{
  indentation_ += 2;
  ProjectSystem *system = ProjectSystem::instance();
  // A group of no node of its own (the linker script of a link, say)
  // belongs to the node being built.
  if (!node)
    node = currentNode_;
  ProjectElement *project = ProjectSystem::projectOf(node);
  const QString key = system ? system->projectKey(project) : QString();
  // A project without a name of its own (the one cc makes) is not named.
  const bool named = !project || !project->attribute(QStringLiteral("Name")).isEmpty();
  printLine(title + (named ? QStringLiteral(" from project ") + singleQuoted(key) : QString()) +
            QStringLiteral(" in configuration ") + singleQuoted(configuration));
  return nullptr;
}

void ZephBuildBuilder::beginNode(ProjectElement *node, const QString &)
{
  currentNode_ = node;
  stepOutputs_.clear();
}

void ZephBuildBuilder::endGroup(ProjectElement *, const QString &)
{
  indentation_ -= 2;
}

void ZephBuildBuilder::error(const QString &text)
{
  printLine(text);
  // An error of the project system itself (no memory map for a link, an
  // options file that can't be read) fails the build like a failed
  // command: it is not left to look like success.
  if (ProjectSystem *system = ProjectSystem::instance())
    system->buildFailed = true;
  ++errorCount_;
}

void ZephBuildBuilder::note(const QString &text)
{
  printLine(text);
}

void ZephBuildBuilder::message(const QString &text)
{
  printLine(text);
}

void ZephBuildBuilder::status(const QString &text)
{
  printLine(text);
}

DiagnosticParser *ZephBuildBuilder::diagnosticParser()
{
  return parser_;
}

QStringList ZephBuildBuilder::rewriteToolNames(const QStringList &arguments)
{
  QStringList result = arguments;
  const QString directory = installDirectory();
  for (QString &argument : result) {
    const QString program = TolmBuilder::installedTool(directory, argument);
    if (!program.isEmpty())
      argument = program;
  }
  return result;
}

void ZephBuildBuilder::commandFailed()
{
  if (!outputFile_.isEmpty())
    removeFile(inDirectory(workingDirectory_, outputFile_));
  if (ProjectSystem *system = ProjectSystem::instance())
    system->buildFailed = true;
  // A failed command counts its error diagnostics (a compile with two
  // errors is two), and one when it wrote none.
  errorCount_ += commandErrors_ > 0 ? commandErrors_ : 1;
  commandErrors_ = 0;
}

bool ZephBuildBuilder::reportAbnormalEnd(int status)
{
  if (execError() != 0) {
    printLine(QStringLiteral("can't execute command \"") + program_ + QStringLiteral("\": ") +
              QString::fromLocal8Bit(std::strerror(execError())));
    return true;
  }
  if (endingSignal() != 0) {
    printLine(QStringLiteral("command \"") + program_ + QStringLiteral("\" terminated by signal ") +
              QString::number(endingSignal()) + QStringLiteral(" (") +
              QString::fromLocal8Bit(strsignal(endingSignal())) + QLatin1Char(')'));
    return true;
  }
  if (status == -1) {
    printLine(QStringLiteral("can't execute command \"") + program_ + QLatin1Char('"'));
    return true;
  }
  return false;
}

QStringList ZephBuildBuilder::withoutUnknownMacros(const QStringList &arguments, QStringList &names)
{
  // What expansion leaves of a reference is the reference itself: $(NAME).
  static const QRegularExpression reference(QStringLiteral("\\$\\(([A-Za-z_][A-Za-z0-9_.]*)\\)"));
  QStringList result = arguments;
  for (QString &argument : result) {
    if (!argument.contains(QLatin1String("$(")))
      continue;
    for (auto it = reference.globalMatch(argument); it.hasNext();) {
      const QString name = it.next().captured(1);
      if (!names.contains(name))
        names << name;
    }
    argument.remove(reference);
  }
  return result;
}

void ZephBuildBuilder::runCommandLine(const QString &workingDirectory,
                                      const QStringList &given, const QString &outputFile,
                                      bool wait)
{
  QStringList unknown;
  const QStringList arguments = withoutUnknownMacros(given, unknown);
  static QStringList reported;
  for (const QString &name : std::as_const(unknown))
    if (!reported.contains(name)) {
      reported << name;
      printLine(QStringLiteral("warning: unknown macro $(") + name +
                QStringLiteral(") expands to nothing"));
    }
  ++activity_;
  commandErrors_ = 0;
  outputFile_ = outputFile;
  workingDirectory_ = workingDirectory;
  program_ = arguments.isEmpty() ? QString() : arguments.first();
  if (echoCommands_)
    printLine(shellWords(arguments));
  if (dryRun_)
    return;
  checkInterrupt();
  if (interruption)
    return;
  if (!outputFile.isEmpty()) {
    const QString path = inDirectory(workingDirectory, outputFile);
    // A directory that can't be made (a read-only place, a file of that
    // name) is named here, rather than left to the tool's "no such file".
    const QString directory = QFileInfo(path).absolutePath();
    if (!createDirectoryPath(directory)) {
      printLine(QStringLiteral("Error creating directory ") + directory);
      outputFile_.clear();
      commandFailed();
      return;
    }
    stepOutputs_ << path;
  }
  childSignalled_ = false;
  if (parser_) {
    parser_->directory = workingDirectory;
    parser_->program = program_.mid(program_.lastIndexOf(QLatin1Char('/')) + 1);
    parser_->warningsAreErrors = DiagnosticParser::makesWarningsErrors(arguments);
  }
  const QStringList rewritten = rewriteToolNames(arguments);
  QList<QByteArray> argv;
  argv.reserve(rewritten.size());
  for (const QString &argument : rewritten)
    argv << QFile::encodeName(argument);
  const QByteArray directory = QFile::encodeName(workingDirectory);
  const int status =
      run(argv, wait, workingDirectory.isEmpty() ? nullptr : directory.constData(), true, true);
  if (!wait) {
    // A program that could not start has already exited: it fails here,
    // and poll finds nothing left to watch.
    if (childId() != 0 && execError() == 0)
      return;
    Process::wait();
    reportAbnormalEnd(-1);
    commandFailed();
    return;
  }
  if (status == 0 && execError() == 0)
    return;
  reportAbnormalEnd(status);
  commandFailed();
}

void ZephBuildBuilder::runCommand(const QString &workingDirectory, const QStringList &arguments,
                                  const QString &outputFile)
{
  runCommandLine(workingDirectory, arguments, outputFile, true);
}

void ZephBuildBuilder::startCommand(const QString &workingDirectory,
                                    const QStringList &arguments, const QString &outputFile)
{
  runCommandLine(workingDirectory, arguments, outputFile, false);
}

bool ZephBuildBuilder::poll()
{
  checkInterrupt();
  if (childId() == 0)
    return true; // nothing runs: a dry run, or a start that failed and was counted
  // Process::poll waits up to 100 ms for output; a child that is still
  // running without anything to say is answered at once instead, so that
  // a pass over the job slots costs no time per slot.
  if (!outputOrEnd())
    return false;
  int status = 0;
  if (Process::poll(status))
    return false;
  if (status == 0)
    return true;
  if (endingSignal() != 0)
    reportAbnormalEnd(status);
  commandFailed();
  return true;
}

void ZephBuildBuilder::outputLine(int kind, const char *text)
{
  ++activity_;
  if (parser_ && parser_->isNoise(QString::fromUtf8(text)))
    return;
  // Only a line that names an error can be an error diagnostic, or a
  // warning where the command makes warnings errors.
  QString restated;
  if (parser_ && (std::strstr(text, "rror") || std::strstr(text, "ERROR") ||
                  (parser_->warningsAreErrors && std::strstr(text, "arning")))) {
    Bookmark diagnostic;
    const QString line = QString::fromUtf8(text);
    if (parser_->parse(line, diagnostic, kind == 0) && diagnostic.kind() == Bookmark::Error) {
      ++commandErrors_;
      // A message the parser words itself (not the tool's own text) follows
      // the tool's line.
      if (!diagnostic.title().isEmpty() && !line.contains(diagnostic.title()))
        restated = QStringLiteral("error: ") + diagnostic.title();
    }
  }
  std::FILE *stream = kind == 1 ? stdout : errorStream_;
  if (jobNumber_ > 0)
    std::fprintf(stream, "%d>", jobNumber_);
  std::fputs(text, stream);
  std::fputc('\n', stream);
  if (!restated.isEmpty()) {
    if (jobNumber_ > 0)
      std::fprintf(stream, "%d>", jobNumber_);
    std::fputs(restated.toUtf8().constData(), stream);
    std::fputc('\n', stream);
  }
}

void ZephBuildBuilder::idle()
{
  // Also between the polls of a command that is waited for.
  checkInterrupt();
  // A console build has nothing to catch up between the scheduler's
  // passes: the waiting for children is done where they are known (the
  // busy builders in idleWhileBusy, the awaited child in Process::run), so
  // a pass that places a step, or checks an up-to-date file, never sleeps.
}

void ZephBuildBuilder::idleWhileBusy(int count, Builder *const *builders)
{
  for (int i = 0; i < count; ++i)
    if (auto *builder = dynamic_cast<ZephBuildBuilder *>(builders[i]))
      builder->checkInterrupt();
  if (count <= 0)
    return;
  if (!waitForOutput_) {
    // A millisecond at most, less when a busy child writes or ends.
    std::vector<struct pollfd> fds;
    for (int i = 0; i < count; ++i)
      if (auto *builder = dynamic_cast<ZephBuildBuilder *>(builders[i]))
        for (int s = 0; s < 2; ++s)
          if (builder->pipeDescriptor(s) >= 0)
            fds.push_back({builder->pipeDescriptor(s), POLLIN, 0});
    if (fds.empty())
      sleepMilliseconds(1);
    else
      ::poll(fds.data(), nfds_t(fds.size()), 1);
    return;
  }
  ProcessArray processes(count);
  for (int i = 0; i < count; ++i) {
    auto *builder = dynamic_cast<ZephBuildBuilder *>(builders[i]);
    processes.add(builder ? static_cast<Process *>(builder) : nullptr);
  }
  waitForChildOutput(processes, 1000);
}
