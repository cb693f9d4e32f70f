#pragma once
// The IDE's command line.  It is parsed twice over the same words: pass 0
// right after the application exists (the root user and packages
// directories, and every error the user sees), pass 1 after the GUI
// description is loaded (everything else).

#include "ArgParse.h"

#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class SarnelArgParse : public ArgParse
{
public:
  typedef QPair<QString, QString> NameValue;

  explicit SarnelArgParse(ErrorChannel &channel);
  ~SarnelArgParse() override;

  void argument(const char *word) override { nonOptionArgument(word); }
  // The word as an absolute path; a later one replaces an earlier one.
  void nonOptionArgument(const char *word);

  std::vector<NameValue> settingsToSet;
  QString file;
  QString templatesFile;
  QString packagesDirectory;
  bool launcher = true;
  bool gcc = false;
  bool host = false;
  bool saveSettings = true;
  bool noClang = false;
  bool noIndex = false;
  bool permitMultipleInstances = false;
  bool noStyle = false;
  // "-help", "--help" or "-h" was given.
  bool help = false;
  std::vector<NameValue> macroDefinitions;

  // The program's usage: the command line and every option, one a line.
  static const char *usage();

  // "-enable-crash-test" was given in this process.
  static bool crashTestEnabled();
  // The words of a restart: the program and every word that names a file
  // or folder relative to the directory the IDE started in are made
  // absolute, so that the restart finds them wherever the IDE has moved
  // its working directory since.
  static QStringList restartWords(const QStringList &words, const QString &startDirectory);

private:
  void onSetSetting(const char *option, const char *value);
  void onRootUserDirectory(const char *option, const char *value);
  void onPackagesDirectory(const char *option, const char *value);
  void onMacro(const char *option, const char *value);
  void onTemplatesFile(const char *option, const char *value);
  void onFlag(const char *option, const char *value);
  void onHelp(const char *option, const char *value);
};
