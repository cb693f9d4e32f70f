#pragma once

#include "Builder.h"

#include <QStringList>

#include <vector>

// A builder that runs nothing and keeps every command it is given (its
// arguments in order, working directory and output file) and every message.
class RecordingBuilder : public Builder
{
public:
  struct Command
  {
    QString workingDirectory;
    QStringList arguments;
    QString outputFile;
  };

  void runCommand(const QString &workingDirectory, const QStringList &arguments, const QString &outputFile) override
  {
    commands.push_back({workingDirectory, arguments, outputFile});
  }
  void startCommand(const QString &workingDirectory, const QStringList &arguments, const QString &outputFile) override
  {
    commands.push_back({workingDirectory, arguments, outputFile});
  }
  BuildLogEvent *beginGroup(ProjectElement *, const QString &title, const QString &, int) override
  {
    groups << QStringLiteral("begin ") + title;
    return nullptr;
  }
  void endGroup(ProjectElement *, const QString &) override { groups << QStringLiteral("end"); }
  bool poll() override { return true; }
  void error(const QString &text) override { errors << text; }
  void warning(const QString &text) override { warnings << text; }

  std::vector<Command> commands;
  QStringList errors;
  QStringList warnings;
  // "begin " + each group's title in order, "end" where a group closes.
  QStringList groups;
};
