#include "ZephBuildArgParse.h"

#include "ARMSarnelEnvironmentSettings.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"

#include <cstdio>
#include <cstring>

namespace {

// A build only reads the user's settings.
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

} // namespace

ZephBuildArgParse::~ZephBuildArgParse() = default;

ZephBuildArgParse::ZephBuildArgParse(ErrorChannel &channel) : ArgParse(channel)
{
  struct FlagOption
  {
    const char *name;
    bool *target;
  } flags[] = {{"-batch", &batch},       {"-clean", &clean},         {"-echo", &echo},
               {"-show", &show},         {"-rebuild", &rebuild},     {"-verbose", &verbose},
               {"-nostderr", &noStderr}, {"-keepgoing", &keepGoing}, {"-gcc", &gcc},
               {"-nounity", &noUnity},   {"-order", &order},         {"-host", &host},
               {"-time", &time},         {"-wait", &wait},           {"-help", &help}};
  for (const FlagOption &f : flags)
    addOption(f.name, Flag, 1, nullptr, f.target);
  for (const char *name : {"-config", "-project", "-solution", "-tolmdir", "-TolmDir",
                           "-packagesdir", "-template", "-templatesfile", "-type"})
    addOption(name, NextWord, 1, &ZephBuildArgParse::onText);
  addOption("-file", NextWord, 1, &ZephBuildArgParse::onList);
  addOption("-property", NextWord, 1, &ZephBuildArgParse::onList);
  addOption("-D", NextWord, 1, &ZephBuildArgParse::onMacro);
  addOption("-threadnum", NextWord, 1, &ZephBuildArgParse::onThreads);
  addOption("-rootuserdir", NextWord, 0, &ZephBuildArgParse::onRootUserDirectory);
}

void ZephBuildArgParse::nonOptionArgument(const char *word)
{
  solutionFile = QString::fromLocal8Bit(word);
}

void ZephBuildArgParse::onText(const char *option, const char *value)
{
  const QString text = QString::fromLocal8Bit(value);
  if (!std::strcmp(option, "-config"))
    configuration = text;
  else if (!std::strcmp(option, "-project"))
    projectName = text;
  else if (!std::strcmp(option, "-solution"))
    solutionName = text;
  else if (!std::strcmp(option, "-tolmdir") || !std::strcmp(option, "-TolmDir")) {
    installDirectory = text;
    installDirectoryGiven = true;
  } else if (!std::strcmp(option, "-packagesdir")) {
    packagesDirectory = text;
    packagesDirectoryGiven = true;
  } else if (!std::strcmp(option, "-template"))
    templateName = text;
  else if (!std::strcmp(option, "-templatesfile")) {
    templatesFiles = text;
    templatesFilesGiven = true;
  } else if (!std::strcmp(option, "-type"))
    projectType = text;
}

void ZephBuildArgParse::onList(const char *option, const char *value)
{
  (std::strcmp(option, "-file") == 0 ? files : properties) << QString::fromLocal8Bit(value);
}

void ZephBuildArgParse::onMacro(const char *, const char *value)
{
  const QString text = QString::fromLocal8Bit(value);
  const int equals = text.indexOf(QLatin1Char('='));
  if (equals < 0)
    globalMacros[text] = QString();
  else
    globalMacros[text.left(equals)] = text.mid(equals + 1);
}

void ZephBuildArgParse::onThreads(const char *option, const char *value)
{
  bool ok = false;
  const int n = QString::fromLatin1(value).toInt(&ok, 10);
  if (!ok || n < 0)
    error() << "bad value '" << value << "' for option " << option << "\n";
  else
    threadCount = n;
}

void ZephBuildArgParse::onRootUserDirectory(const char *, const char *value)
{
  EnvironmentSettings::setRootUserDirectory(QString::fromLocal8Bit(value));
}

int ZephBuildArgParse::checkOptions(int argc, char **argv)
{
  // Nothing to build is a wrong command line, as an unknown option is.
  if (argc < 2) {
    printZephBuildUsage();
    return 1;
  }
  parse(argc - 1, argv + 1, 0);
  if (channel().errorCount > 0)
    return 1;
  settings.reset(new ARMSarnelEnvironmentSettings(new NoSaving));
  settings->setSaveEnabled(false);
  settings->defineSettings();
  auto setting = [this](const char *key) {
    EnvironmentPropertyValue *value = settings->option(QString::fromLatin1(key));
    return value ? settings->value(value) : QString();
  };
  const QString tolmDirectory = setting("ARM/Build/TolmDir Directory");
  installDirectory = tolmDirectory.isEmpty() || tolmDirectory == QLatin1String("$(TolmDir)")
                         ? ::installDirectory()
                         : tolmDirectory;
  packagesDirectory = setting("Environment/Package/Destination Directory");
  parse(argc - 1, argv + 1, 1);
  if (channel().errorCount > 0)
    return 1;
  return -1;
}

QString ZephBuildArgParse::consistencyError() const
{
  if (!solutionName.isEmpty() && !projectName.isEmpty())
    return QStringLiteral("-solution and -project are exclusive.");
  if (solutionFile.isEmpty() && templateName.isEmpty() && projectType.isEmpty())
    return QStringLiteral(".kqp file or -template or -type must be specified.");
  if (configuration.isEmpty())
    return QStringLiteral("-config must be specified.");
  if (!templateName.isEmpty() && projectName.isEmpty())
    return QStringLiteral("-project must be specified with -template.");
  if (!projectType.isEmpty() && projectName.isEmpty())
    return QStringLiteral("-project must be specified with -type.");
  return QString();
}

int ZephBuildArgParse::buildFlags() const
{
  return (clean ? 7 : 0) | (rebuild ? 2 : 0) | (verbose ? 0 : 8) | (keepGoing ? 0x80 : 0) |
         (noUnity ? 0x400 : 0) | (order ? 4 : 0);
}

void printZephBuildUsage()
{
  printReleaseBanner("ZephBuild");
  std::fputs("\n"
             "Usage: ZephBuild [option] -config 'name' <project>.kqp\n"
             "\n"
             "  -config is required.\n"
             "\n"
             "  -batch                 batch build\n"
             "  -config 'name'         build in 'name' configuration\n"
             "  -clean                 remove output files as build occurs\n"
             "  -D macro=value         set the value of a global macro\n"
             "  -echo                  show command lines as they are executed\n"
             "  -nostderr              redirect output from stderr to stdout\n"
             "  -order                 display build order\n"
             "  -packagesdir 'name'    set $(PackagesDir) to 'name'\n"
             "  -project 'name'        build/batch build 'name' project\n"
             "  -rebuild               always do the build step\n"
             "  -rootuserdir 'name'    set the root user data directory to 'name'\n"
             "  -show                  show command lines but don't execute them\n"
             "  -tolmdir 'name'        set $(TolmDir) to 'name'\n"
             "  -solution 'name'       build/batch build 'name' solution\n"
             "  -templatesfile 'path'  get project template files from 'path'\n"
             "  -time                  show time taken\n"
             "  -verbose               show build information\n"
             "  -keepgoing             keep building when errors occur\n"
             "  -nounity               disable unity project properties\n"
             "  -wait                  busy wait for thread completion\n"
             "  -threadnum 'n'         use 'n' threads for build\n"
             "  -host                  host build not target build\n"
             "  -gcc                   use gcc toolchain\n"
             "\n"
             "  -gcc runs $(ARMGCCDIR)/$(ARMGCCPREFIX)gcc; give them with -D, as in\n"
             "  -D ARMGCCDIR=/usr/bin -D ARMGCCPREFIX=arm-none-eabi-.  Without them the\n"
             "  arm-none-eabi-gcc found on the PATH is used.\n"
             "\n"
             "Usage: ZephBuild [option] -config 'name' -template 'name' -project 'name'\n"
             "       ZephBuild [option] -config 'name' -type 'type' -project 'name'\n"
             "\n"
             "  -template 'name'     create the project from the template 'name'\n"
             "  -type     'type'     create the project from the project 'type'\n"
             "  -file     'name'     add file 'name' to template-created project\n"
             "  -property name=value set project property 'name' to 'value'\n",
             stderr);
}
