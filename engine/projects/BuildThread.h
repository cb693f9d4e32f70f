#pragma once

#include "BuildThreadCommand.h"
#include "Builder.h"
#include "Idler.h"

#include <memory>
#include <vector>

// One running step of a parallel build.  run() lets the project system's
// per-node build make all its decisions with this object as its builder,
// which only records the groups, commands and progress calls; poll()
// replays them to the slot's real builder one at a time, starting each
// command without waiting.  Messages go straight to the real builder, so
// they appear before the step's commands run.  The trivial commands "rm
// FILE" and "chmod -w|+w FILE" are done in-process.
class BuildThread : public Builder, public Idler
{
public:
  BuildThread(ProjectElement *node, const QString &configuration, Builder *builder,
              Idler *callback, int stepFlags);
  ~BuildThread() override;

  void run();

  // ---- Builder ----
  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title,
                            const QString &configuration, int flags) override;
  void endGroup(ProjectElement *node, const QString &configuration) override;
  void beginNode(ProjectElement *node, const QString &configuration) override;
  void runCommand(const QString &workingDirectory, const QStringList &arguments,
                  const QString &outputFile) override;
  // False while a command of the step still runs; true once it has ended.
  bool poll() override;
  // Kept until the step's commands before it have ended.
  void afterCommands(const std::function<void(Builder *)> &action) override;
  void error(const QString &text) override;
  void warning(const QString &text) override;
  void note(const QString &text) override;
  void message(const QString &text) override;
  void status(const QString &text) override;
  DiagnosticParser *diagnosticParser() override;
  void dropStepRecord(const QString &file) override;
  void storeStepRecord(const QString &file, const QByteArray &record) override;

  // ---- Idler ----
  void beginProject(ProjectElement *node, const QString &title, const QString &configuration,
                    int stepCount) override;
  void projectStepDone(ProjectElement *node, const QString &configuration) override;
  void endProject(ProjectElement *node, const QString &configuration) override;

  ProjectElement *node() const { return node_; }
  const QString &configuration() const { return configuration_; }
  int stepFlags() const { return stepFlags_; }
  int result() const { return result_; }
  Builder *builder() const { return builder_; }
  const std::vector<std::unique_ptr<BuildThreadCommand>> &commands() const { return commands_; }

private:
  BuildThreadCommand &record(int type, ProjectElement *node, const QString &configuration);
  // The in-process form of "rm F" and "chmod -w|+w F": true when the
  // command is one of them, with ok telling whether it worked.
  static bool runTrivially(const BuildThreadCommand &command, bool &ok);

  std::vector<std::unique_ptr<BuildThreadCommand>> commands_;
  ProjectElement *node_;
  QString configuration_;
  Builder *builder_;
  Idler *callback_;
  DiagnosticParser *parser_;
  int stepFlags_;
  int result_ = 0;
  size_t cursor_ = 0;
};
