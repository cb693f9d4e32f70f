#pragma once
// A builder that runs nothing: it collects the commands a build would run
// as lines of POSIX shell text, every word single-quoted, the directory
// changes as "cd" lines and build errors as comments.

#include "Builder.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class ProjectElement;
class ProjectSystem;

class ExportBuilder : public Builder
{
public:
  // The parser is owned (may be null).
  explicit ExportBuilder(DiagnosticParser *parser = nullptr);
  ~ExportBuilder() override;

  void runCommand(const QString &workingDirectory, const QStringList &arguments, const QString &outputFile) override;
  void startCommand(const QString &workingDirectory, const QStringList &arguments,
                    const QString &outputFile) override;
  bool poll() override { return true; }
  void error(const QString &text) override;
  DiagnosticParser *diagnosticParser() override { return parser_.get(); }

  // A word as the shell reads it back unchanged.
  static QString shellQuoted(const QString &word);

  QStringList lines;
  QString currentDirectory;
  // The installation directory whose bin/ holds the build-time tools.
  QString installationDirectory;

private:
  std::unique_ptr<DiagnosticParser> parser_;
  QSet<QString> madeDirectories_;
};

// Builds the node with an export builder and returns the lines: the shell
// script of the build.
QStringList exportBuild(ProjectSystem &system, ProjectElement *node, const QString &configuration,
                        bool disableUnity, const QString &installationDirectory);
