#include "BuildThread.h"

#include "FileUtilities.h"
#include "ProjectSystem.h"

BuildThread::BuildThread(ProjectElement *node, const QString &configuration, Builder *builder,
                         Idler *callback, int stepFlags)
  : node_(node), configuration_(configuration), builder_(builder), callback_(callback),
    parser_(builder ? builder->diagnosticParser() : nullptr), stepFlags_(stepFlags)
{
  buildFlags = builder ? builder->buildFlags : 0;
  showsOnly = builder && builder->showsOnly;
  runsEveryCommand = builder && builder->runsEveryCommand;
}

BuildThread::~BuildThread() = default;

void BuildThread::run()
{
  commands_.clear();
  cursor_ = 0;
  if (ProjectSystem *system = ProjectSystem::instance())
    result_ = system->buildNode(node_, configuration_, this, this, stepFlags_);
  cursor_ = 0;
}

BuildThreadCommand &BuildThread::record(int type, ProjectElement *node,
                                        const QString &configuration)
{
  commands_.emplace_back(new BuildThreadCommand);
  BuildThreadCommand &c = *commands_.back();
  c.type = type;
  c.node = node;
  c.configuration = configuration;
  return c;
}

BuildLogEvent *BuildThread::beginGroup(ProjectElement *node, const QString &title,
                                       const QString &configuration, int flags)
{
  BuildThreadCommand &c = record(BuildThreadCommand::BeginGroup, node, configuration);
  c.title = title;
  c.number = flags;
  return nullptr;
}

void BuildThread::endGroup(ProjectElement *node, const QString &configuration)
{
  record(BuildThreadCommand::EndGroup, node, configuration);
}

void BuildThread::beginNode(ProjectElement *node, const QString &configuration)
{
  record(BuildThreadCommand::BeginNode, node, configuration);
}

void BuildThread::runCommand(const QString &workingDirectory, const QStringList &arguments,
                             const QString &outputFile)
{
  BuildThreadCommand &c = record(BuildThreadCommand::Command, nullptr, QString());
  c.workingDirectory = workingDirectory;
  c.arguments = arguments;
  c.outputFile = outputFile;
  record(BuildThreadCommand::Wait, nullptr, QString());
}

void BuildThread::afterCommands(const std::function<void(Builder *)> &action)
{
  record(BuildThreadCommand::AfterCommands, nullptr, QString()).action = action;
}

void BuildThread::error(const QString &text)
{
  if (builder_)
    builder_->error(text);
}

void BuildThread::warning(const QString &text)
{
  if (builder_)
    builder_->warning(text);
}

void BuildThread::note(const QString &text)
{
  if (builder_)
    builder_->note(text);
}

void BuildThread::message(const QString &text)
{
  if (builder_)
    builder_->message(text);
}

void BuildThread::status(const QString &text)
{
  if (builder_)
    builder_->status(text);
}

DiagnosticParser *BuildThread::diagnosticParser()
{
  return parser_;
}

void BuildThread::dropStepRecord(const QString &file)
{
  record(BuildThreadCommand::DropStepRecord, nullptr, QString()).outputFile = file;
}

void BuildThread::storeStepRecord(const QString &file, const QByteArray &bytes)
{
  BuildThreadCommand &c = record(BuildThreadCommand::StoreStepRecord, nullptr, QString());
  c.outputFile = file;
  c.record = bytes;
}

void BuildThread::beginProject(ProjectElement *node, const QString &title,
                               const QString &configuration, int stepCount)
{
  BuildThreadCommand &c = record(BuildThreadCommand::BeginProject, node, configuration);
  c.title = title;
  c.number = stepCount;
}

void BuildThread::projectStepDone(ProjectElement *node, const QString &configuration)
{
  record(BuildThreadCommand::ProjectStepDone, node, configuration);
}

void BuildThread::endProject(ProjectElement *node, const QString &configuration)
{
  record(BuildThreadCommand::EndProject, node, configuration);
}

bool BuildThread::runTrivially(const BuildThreadCommand &command, bool &ok)
{
  const QStringList &a = command.arguments;
  // An option word is left to the tool ("rm -f" removes nothing and works).
  if (a.size() >= 2 && a.last().startsWith(QLatin1Char('-')))
    return false;
  if (a.size() == 2 && a[0] == QLatin1String("rm")) {
    ok = removeFileIn(command.workingDirectory, a[1]);
    return true;
  }
  if (a.size() == 3 && a[0] == QLatin1String("chmod") &&
      (a[1] == QLatin1String("-w") || a[1] == QLatin1String("+w"))) {
    ok = setFileWritableIn(command.workingDirectory, a[2], a[1] == QLatin1String("+w"));
    return true;
  }
  return false;
}

bool BuildThread::poll()
{
  ProjectSystem *system = ProjectSystem::instance();
  while (cursor_ < commands_.size()) {
    const BuildThreadCommand &c = *commands_[cursor_];
    switch (c.type) {
    case BuildThreadCommand::BeginGroup:
      if (builder_)
        builder_->beginGroup(c.node, c.title, c.configuration, c.number);
      break;
    case BuildThreadCommand::EndGroup:
      if (builder_)
        builder_->endGroup(c.node, c.configuration);
      break;
    case BuildThreadCommand::BeginNode:
      if (builder_)
        builder_->beginNode(c.node, c.configuration);
      break;
    case BuildThreadCommand::BeginProject:
      if (callback_)
        callback_->beginProject(c.node, c.title, c.configuration, c.number);
      break;
    case BuildThreadCommand::ProjectStepDone:
      if (callback_)
        callback_->projectStepDone(c.node, c.configuration);
      break;
    case BuildThreadCommand::EndProject:
      if (callback_)
        callback_->endProject(c.node, c.configuration);
      break;
    case BuildThreadCommand::DropStepRecord:
      if (builder_)
        builder_->dropStepRecord(c.outputFile);
      break;
    case BuildThreadCommand::StoreStepRecord:
      // Reached only when every command before it has succeeded.
      if (builder_)
        builder_->storeStepRecord(c.outputFile, c.record);
      break;
    case BuildThreadCommand::Command: {
      bool ok = true;
      if (!(builder_ && builder_->runsEveryCommand) && runTrivially(c, ok)) {
        if (!ok) {
          if (system)
            system->buildFailed = true;
          cursor_ = commands_.size();
          return true;
        }
        // Past the wait that belongs to it.
        ++cursor_;
      } else if (builder_) {
        builder_->startCommand(c.workingDirectory, c.arguments, c.outputFile);
      }
      break;
    }
    case BuildThreadCommand::AfterCommands:
      // Every command before it has ended (each is followed by its wait);
      // a check that fails the build ends the step there.
      if (builder_ && c.action)
        c.action(builder_);
      if (system && (system->buildFailed || system->terminateRequested)) {
        cursor_ = commands_.size();
        return true;
      }
      break;
    case BuildThreadCommand::Wait:
      if (builder_ && !builder_->poll())
        return false;
      if (system && (system->buildFailed || system->terminateRequested)) {
        cursor_ = commands_.size();
        return true;
      }
      break;
    }
    ++cursor_;
  }
  return true;
}
