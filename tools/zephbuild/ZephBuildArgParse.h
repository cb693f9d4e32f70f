#pragma once

#include "ArgParse.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class EnvironmentSettings;

// The command line of zephbuild.  Every option applies in pass 1 except
// -rootuserdir, which applies in pass 0, before the settings are made.
class ZephBuildArgParse : public ArgParse
{
public:
  explicit ZephBuildArgParse(ErrorChannel &channel);
  ~ZephBuildArgParse() override;

  void argument(const char *word) override { nonOptionArgument(word); }
  // The solution file (the last one wins).
  void nonOptionArgument(const char *word);
  // Usage with fewer than two arguments, pass 0, the settings' defaults of
  // the directories, pass 1.  Returns -1 to go on, else the exit status.
  int checkOptions(int argc, char **argv);
  // The first failing consistency check's text; empty when all pass.
  QString consistencyError() const;
  // The build flags the options ask for.
  int buildFlags() const;

  QString solutionFile;
  QString configuration;
  QString projectName;
  QString solutionName;
  QString installDirectory;
  QString packagesDirectory;
  QString templateName;
  QString templatesFiles;
  QString projectType;
  QStringList files;
  QStringList properties;
  bool batch = false, clean = false, echo = false, show = false, rebuild = false, verbose = false,
       noStderr = false, keepGoing = false, gcc = false, noUnity = false, order = false,
       host = false, time = false, wait = false, help = false;
  bool installDirectoryGiven = false, packagesDirectoryGiven = false, templatesFilesGiven = false;
  std::map<QString, QString> globalMacros;
  int threadCount = 0;
  // Made by checkOptions after pass 0; read, never saved.
  std::unique_ptr<EnvironmentSettings> settings;

private:
  void onText(const char *option, const char *value);
  void onList(const char *option, const char *value);
  void onMacro(const char *option, const char *value);
  void onThreads(const char *option, const char *value);
  void onRootUserDirectory(const char *option, const char *value);
};

// The usage text of zephbuild, after the release banner, on standard error.
void printZephBuildUsage();
