/*
 * Turns the command line into plain fields that the start-up code reads once a parse returns. The
 * constructor ties each option to a handler and a pass number, and the handlers mostly just record
 * what they were given. Two results go beyond the object: the crash test flag and the root user
 * directory are process-wide, so they outlast the parser that read them. The start-up code relies
 * on this order: pass 0 before the log is opened, pass 1 before the settings are filled.
 */
#include "SarnelArgParse.h"

#include "EnvironmentSettings.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {
// Shared by every parser in the process, so it can be asked for without one; nothing sets it back
// to false.
bool crashTest = false;
}

bool SarnelArgParse::crashTestEnabled() { return crashTest; }

SarnelArgParse::SarnelArgParse(ErrorChannel &channel) : ArgParse(channel)
{
  addOption("-save-settings-off", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-set-setting", NextWord, 1, &SarnelArgParse::onSetSetting);
  addOption("-disable-launcher", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-permit-multiple-tolm-instances", Flag, 1, &SarnelArgParse::onFlag);
  // Pass 0, because the log file is opened in the user directory before pass 1 runs.
  addOption("-rootuserdir", NextWord, 0, &SarnelArgParse::onRootUserDirectory);
  addOption("-packagesdir", NextWord, 0, &SarnelArgParse::onPackagesDirectory);
  addOption("-D", NextWord, 1, &SarnelArgParse::onMacro);
  addOption("-gcc", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-host", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-templatesfile", NextWord, 1, &SarnelArgParse::onTemplatesFile);
  addOption("-noclang", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-noindex", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-enable-crash-test", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-disable-crash-handler", Flag, 1, &SarnelArgParse::onFlag);
  addOption("-nostyle", Flag, 1, &SarnelArgParse::onFlag);
  // The three spellings share a handler and belong to pass 0, the only pass run before the usage
  // is printed and the program exits.
  addOption("-help", Flag, 0, &SarnelArgParse::onHelp);
  addOption("--help", Flag, 0, &SarnelArgParse::onHelp);
  addOption("-h", Flag, 0, &SarnelArgParse::onHelp);
}

const char *SarnelArgParse::usage()
{
  return "usage: sarnel [options] [file]\n"
         "  file                             a solution (.kqp) to open, a file to edit or a script (.js) to run\n"
         "options:\n"
         "  -rootuserdir dir                 keep settings, sessions and logs under dir\n"
         "  -packagesdir dir                 the packages directory\n"
         "  -D name[=value]                  define a global macro\n"
         "  -set-setting key=value           set an environment setting\n"
         "  -save-settings-off               do not save the settings on exit\n"
         "  -disable-launcher                do not choose the installation by the solution\n"
         "  -permit-multiple-tolm-instances  a solution opens in a new instance\n"
         "  -gcc                             build with the external GCC\n"
         "  -host                            the host variant (with -gcc: host programs)\n"
         "  -templatesfile file              the project templates file\n"
         "  -nostyle                         keep Qt's own style\n"
         "  -noclang                         no libclang symbol index\n"
         "  -noindex                         run libclang in the IDE, not in the index program\n"
         "  -disable-crash-handler           (first option only) no crash dumps\n"
         "  -help, --help, -h                print this usage and exit\n";
}

// Only records the request; ideMain prints the usage, and only when that parse had no errors.
void SarnelArgParse::onHelp(const char *, const char *) { help = true; }

SarnelArgParse::~SarnelArgParse() = default;

QStringList SarnelArgParse::restartWords(const QStringList &words, const QString &startDirectory)
{
  const QDir start(startDirectory);
  QStringList absolute;
  for (int i = 0; i < words.size(); ++i) {
    const QString &word = words.at(i);
    // A program named without a folder is found on PATH again.
    const bool program = i == 0;
    // A word changes only if it exists under the start directory. Started in /home/u, "bin/sarnel
    // -gcc a.kqp" becomes "/home/u/bin/sarnel -gcc /home/u/a.kqp" when both files exist. The
    // result keeps the number and order of the words.
    if (word.isEmpty() || QDir::isAbsolutePath(word) || (program ? !word.contains(QLatin1Char('/')) : word.startsWith(QLatin1Char('-'))) ||
        !QFileInfo::exists(start.filePath(word))) {
      absolute << word;
      continue;
    }
    absolute << QDir::cleanPath(start.absoluteFilePath(word));
  }
  return absolute;
}

void SarnelArgParse::nonOptionArgument(const char *word)
{
  // Resolved against the working directory at the time of the parse, so parsing has to come before
  // any change of directory.
  file = QFileInfo(QString::fromLocal8Bit(word)).absoluteFilePath();
}

void SarnelArgParse::onFlag(const char *option, const char *)
{
  // A new flag needs a branch here as well as its addOption line: a name that matches no branch is
  // ignored silently.
  const QString name = QString::fromLatin1(option);
  if (name == QLatin1String("-save-settings-off"))
    saveSettings = false;
  else if (name == QLatin1String("-disable-launcher"))
    launcher = false;
  else if (name == QLatin1String("-permit-multiple-tolm-instances"))
    permitMultipleInstances = true;
  else if (name == QLatin1String("-gcc"))
    gcc = true;
  else if (name == QLatin1String("-host"))
    host = true;
  else if (name == QLatin1String("-noclang"))
    noClang = true;
  else if (name == QLatin1String("-noindex"))
    noIndex = true;
  else if (name == QLatin1String("-enable-crash-test"))
    crashTest = true;
  else if (name == QLatin1String("-nostyle"))
    noStyle = true;
  // "-disable-crash-handler" is decided from the first word before parsing.
}

void SarnelArgParse::onSetSetting(const char *, const char *value)
{
  // Exactly two non-empty parts are accepted: "key=value" is stored, while "key=" yields one part
  // and is dropped without a message.
  const QStringList parts = QString::fromLocal8Bit(value).split(QLatin1Char('='), Qt::SkipEmptyParts);
  if (parts.size() == 2)
    settingsToSet.emplace_back(parts[0], parts[1]);
}

void SarnelArgParse::onRootUserDirectory(const char *, const char *value)
{
  EnvironmentSettings::setRootUserDirectory(QString::fromLocal8Bit(value));
}

void SarnelArgParse::onPackagesDirectory(const char *, const char *value)
{
  packagesDirectory = QString::fromLocal8Bit(value);
}

void SarnelArgParse::onMacro(const char *, const char *value)
{
  const QString text = QString::fromLocal8Bit(value);
  // The first equals sign splits the word: "A=b=c" defines A as "b=c", and a bare "A" gets an
  // empty value.
  const int equals = text.indexOf(QLatin1Char('='));
  if (equals < 0)
    macroDefinitions.emplace_back(text, QString());
  else
    macroDefinitions.emplace_back(text.left(equals), text.mid(equals + 1));
}

void SarnelArgParse::onTemplatesFile(const char *, const char *value)
{
  // While this stays empty, ideMain builds its default template list, choosing the file name by
  // -host and -gcc.
  templatesFile = QString::fromLocal8Bit(value);
}
