#include "System.h"

#include "ARMCoreModel.h"
#include "ARMDebugger.h"
#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "ARMTargetInterface.h"
#include "ARMArchitecture.h"
#include "ARMTargetInterfaceRegisters.h"
#include "ARMAdapterTargetInterfaceFactory.h"
#include "ConnectionPropertyClass.h"
#include "DebuggerBreakpointFailure.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESDebugMethods.h"
#include "ESException.h"
#include "ESNativeGlobal.h"
#include "ESObject.h"
#include "ElfBuildAttributes.h"
#include "ElfDwarfFile.h"
#include "ZephLoadFileFactory.h"
#include "ElfFile.h"
#include "EnvironmentPropertyValue.h"
#include "EvaluationContext.h"
#include "HException.h"
#include "HostPlatform.h"
#include "LoadFileInterface.h"
#include "LoadFileSections.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "SystemMacros.h"
#include "TargetIOServerHelperFunctions.h"
#include "TargetInterface.h"
#include "TargetInterfacePropertyValue.h"
#include "TerminalExited.h"
#include "TextProgressBar.h"
#include "TextTargetIOServerTerminal.h"
#include "ZephLoadARMDebugger.h"
#include "ZephLoadProjectTargetInterfaceHelperFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace {

ErrorChannel *givenChannel = nullptr;

// zephload only reads the user's settings.
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

QByteArray local(const QString &text)
{
  return text.toLocal8Bit();
}

QString quoted(const QString &text)
{
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// The factory's name of a kind: its id, else its class name.
QString kindName(const TargetInterfaceFactory::Type &type)
{
  return type.shortName.isEmpty() ? type.typeName : type.shortName;
}

// Kinds whose interfaces answer from a project (the simulator) are marked
// in the factory's table.
bool needsProject(const TargetInterfaceFactory::Type &type)
{
  return type.further != 0;
}

std::unique_ptr<EnvironmentSettings> environmentSettings;

const char *const usageLines =
    "\n"
    "Usage: zephload [options] [files...]\n"
    "\n"
    "       zephload [options] [files...] -serve [arguments...]\n"
    "\n"
    "Options:\n"
    "  -break 'symbol'          Stop at symbol\n"
    "  -config 'config'         Use build configuration 'config'\n"
    "  -connection 'name'       Use the connection 'name'\n"
    "  -debug                   Do debugging\n"
    "  -D macro=value           Set the value of a global macro\n"
    "  -eraseall                Erase all memory\n"
    "  -filetype 'type'         Specify the load file type\n"
    "  -help                    Print options help\n"
    "  -help debug              List the Debug commands of -script and -debug\n"
    "  -listfiletypes           List all the supported file types\n"
    "  -listprops               List target properties of selected target\n"
    "  -listtargets             List all the supported target interfaces\n"
    "  -loadaddress 'address'   Specify the address at which to load the load file\n"
    "  -loader 'config'         Use loader specified by 'config'\n"
    "  -nodifferential          Do not use differential downloading\n"
    "  -nodisconnect            Do not disconnect target interface when finished\n"
    "  -nodownload              Do not carry out download\n"
    "  -noverify                Do not carry out verification of download\n"
    "  -rootuserdir 'directory' Set the root user data directory to be 'directory'\n"
    "  -packagesdir 'directory' Set $(PackagesDir) to be 'directory'\n"
    "  -project 'name'          Use project 'name' contained within solution file\n"
    "  -quiet                   Do not output any progress messages\n"
    "  -script 'file'           Load 'file' containing debug commands\n"
    "  -serve                   Serve debug I/O operations\n"
    "  -setprop 'prop'='val'    Set a target property 'prop' to 'val'\n"
    "  -solution 'file'         Use solution file 'file'\n"
    "  -tolmdir 'directory'   Set $(TolmDir) to be 'directory'\n"
    "  -target 'target'         The target interface to use\n"
    "  -templatesfile 'path'    Get project template files from 'path'\n"
    "  -verbose                 Produce verbose output\n"
    "  -wherepastmain           Show the frames past main in Debug.where()\n"
    "\n"
    "Examples\n"
    "--------\n"
    "\n";

} // namespace

void System::setErrorChannel(ErrorChannel *channel)
{
  givenChannel = channel;
}

System *System::instance()
{
  static ErrorChannel fallback("zephload", std::cerr);
  // Never destroyed: the target, the factories and the debugger live until
  // the process ends.
  static System *system = new System(givenChannel ? *givenChannel : fallback);
  return system;
}

System::System(ErrorChannel &channel) : ArgParse(channel)
{
  for (const char *name : {"-listprops", "-eraseall", "-nodownload", "-noverify", "-nodifferential", "-nodisconnect",
                           "-serve", "-debug", "-quiet", "-verbose", "-help", "-wherepastmain"})
    addOption(name, Flag, 1, &System::onFlag);
  for (const char *name : {"-target", "-connection", "-script", "-break", "-solution", "-project", "-config",
                           "-filetype", "-loadaddress", "-loader"})
    addOption(name, NextWord, 1, &System::onText);
  addOption("-listtargets", Flag, 1, &System::onListTargets);
  addOption("-listfiletypes", Flag, 1, &System::onListFileTypes);
  addOption("-setprop", NextWord, 1, &System::onSetProperty);
  addOption("-D", NextWord, 1, &System::onMacro);
  for (const char *name : {"-TolmDir", "-tolmdir", "-packagesdir", "-templatesfile"})
    addOption(name, NextWord, 0, &System::onText);
  addOption("-rootuserdir", NextWord, 0, &System::onRootUserDirectory);

  scriptClasses.push_back(&loader);
  scriptClasses.push_back(&wscript);
  installDirectory = ::installDirectory();
  scriptDirectories << installDirectory + QStringLiteral("/bin");
  // Progress goes to standard error: standard output carries only what a
  // served program writes.
  // The bar is drawn on a terminal; into a pipe or a file only each task's
  // summary line is written.
  auto *progressBar = new TextProgressBar(80, stderr);
  progressBar->setDrawsBar(isatty(STDERR_FILENO) == 1);
  helper = new ZephLoadProjectTargetInterfaceHelperFunctions(progressBar);
  loader.setPollFunction([this] { pollTerminal(); });
}

System::~System() = default;

// ---- Options ---------------------------------------------------------------------

void System::onFlag(const char *option, const char *)
{
  const std::string o(option);
  if (o == "-listprops")
    listProperties = true;
  else if (o == "-eraseall")
    eraseAll = true;
  else if (o == "-nodownload")
    download = false;
  else if (o == "-noverify")
    verify = false;
  else if (o == "-nodifferential")
    differential = false;
  else if (o == "-nodisconnect")
    disconnect = false;
  else if (o == "-serve")
    serving = true;
  else if (o == "-debug")
    debugging = true;
  else if (o == "-quiet")
    quiet = true;
  else if (o == "-verbose")
    verbose = true;
  else if (o == "-help")
    help = true;
  else if (o == "-wherepastmain")
    loader.setBacktracePastMain(true);
}

void System::onText(const char *option, const char *value)
{
  const std::string o(option);
  const QString text = QString::fromLocal8Bit(value);
  if (o == "-target")
    target = text;
  else if (o == "-connection")
    connection = text;
  else if (o == "-script")
    scriptFile = text;
  else if (o == "-break")
    breakSymbol = text;
  else if (o == "-solution")
    solution = text;
  else if (o == "-project")
    project = text;
  else if (o == "-config")
    configuration = text;
  else if (o == "-filetype") {
    loadFileType = text;
    fileTypeGiven = true;
  } else if (o == "-loadaddress")
    loadAddressText = text;
  else if (o == "-loader")
    loader.setLoaderName(text);
  else if (o == "-TolmDir" || o == "-tolmdir")
    installDirectory = text;
  else if (o == "-packagesdir")
    packagesDirectory = text;
  else if (o == "-templatesfile")
    templatesFile = text;
}

void System::onSetProperty(const char *, const char *value)
{
  propertyAssignments << QString::fromLocal8Bit(value);
}

void System::onMacro(const char *, const char *value)
{
  const QString text = QString::fromLocal8Bit(value);
  const int equals = text.indexOf(QLatin1Char('='));
  const QString name = equals < 0 ? text : text.left(equals);
  const QString macroValue = equals < 0 ? QString() : text.mid(equals + 1);
  SystemMacros::instance()->setGlobalMacro(name, macroValue);
}

void System::onRootUserDirectory(const char *, const char *value)
{
  EnvironmentSettings::setRootUserDirectory(QString::fromLocal8Bit(value));
}

void System::onListTargets(const char *, const char *)
{
  printTargets();
  listed = true;
}

void System::onListFileTypes(const char *, const char *)
{
  printFileTypes();
  listed = true;
}

void System::argument(const char *word)
{
  (serving ? programArguments : fileNames) << QString::fromLocal8Bit(word);
}

// ---- Load files ------------------------------------------------------------------

LoadFileInterface *System::loadFile(const Path &path, const QString &type)
{
  ProjectSystem *projects = projectSystem();
  const bool fromProject = projects && projectNode && !configuration.isEmpty();
  const QString offsetText =
      fromProject ? projects->propertyValue(projectNode, QStringLiteral("debug_load_file_offset"), configuration)
                  : QString();
  if (offsetText.isEmpty() && type != QLatin1String("elf"))
    return ProjectLoadFileList::loadFile(path, type);
  if (!QFileInfo::exists(path.toString()))
    throw HException(path.fileName() + " does not exist.");
  // The download needs the image and the serving the symbols; the DWARF
  // information is read when the debugger first asks for it.
  if (offsetText.isEmpty())
    return elfFiles.open(path, false, 0, false, false, true);
  // A program that runs at an offset from where it was linked: its
  // sections, entry point and the symbols below the limit move by the
  // offset, patched through the relocations the linker kept.
  uint32_t offset = 0, limit = 0;
  if (!parseAddress(offsetText, offset))
    throw HException("invalid Load Offset " + quoted(offsetText));
  const QString limitText =
      projects->propertyValue(projectNode, QStringLiteral("debug_load_file_limit"), configuration);
  if (!limitText.isEmpty() && !parseAddress(limitText, limit))
    throw HException("invalid Load Offset Symbol Limit " + quoted(limitText));
  if (!ElfFile::isElfFile(path.toString()))
    throw HException("cannot apply the Load Offset " + quoted(offsetText) + " to " + quoted(path.fileName()) +
                     ": it is not an ELF file");
  elfFiles.setSymbolLimit(path, limit);
  return elfFiles.open(path, false, int32_t(offset), false, false, true);
}

bool System::loadAddress(uint32_t &address)
{
  if (loadAddressText.isEmpty())
    return false;
  // A text that is no 32-bit C integer ("zz", "0x100000000") would load to
  // what strtoul makes of it, 0 or the address cut to 32 bits.
  if (!parseAddress(loadAddressText, address))
    throw HException("invalid load address " + quoted(loadAddressText) + " (-loadaddress option)");
  return true;
}

bool System::startAddress(uint32_t &address)
{
  // An image loaded to -loadaddress starts there, except on an M-profile
  // core, where the load address holds the vector table, not code: there
  // the image has no entry point and the vector table gives the start.
  if (!loadAddress(address))
    return false;
  return !(helper && isMProfileArchitecture(helper->architecture()));
}

QString System::fileType()
{
  return loadFileType;
}

LoadFileFactory *System::factory()
{
  return loadFileFactory;
}

// ---- Listings ----------------------------------------------------------------------

void System::printUsage()
{
  std::fputs(usageLines, stderr);
  const QList<TargetInterfaceFactory::Type> &kinds = targetFactory->types();
  if (!kinds.isEmpty()) {
    const QByteArray n = local(kindName(kinds.first()));
    std::fprintf(stderr, "  Download a project using target interface \"%s\":\n\n", n.constData());
    std::fprintf(stderr,
                 "    zephload -target \"%s\" -solution MySolution.kqp -project MyProject -config \"Debug\"\n\n",
                 n.constData());
    std::fprintf(stderr, "  Download MyApp.s19 using the target settings from a project:\n\n");
    std::fprintf(stderr,
                 "    zephload -target \"%s\" -solution MySolution.kqp -project MyProject -config \"Release\" "
                 "MyApp.s19\n\n",
                 n.constData());
  }
  std::fprintf(stderr, "  Serve MyApp.elf on the simulator without a solution (the core is the one\n"
                       "  the ELF file was built for; -setprop sets the simulator's properties):\n\n");
  std::fprintf(stderr, "    zephload -target sim MyApp.elf -serve\n\n");
  for (const TargetInterfaceFactory::Type &kind : kinds) {
    if (needsProject(kind))
      continue;
    const QByteArray m = local(kindName(kind));
    std::fprintf(stderr, "  Download MyApp.hex using target interface \"%s\":\n\n", m.constData());
    std::fprintf(stderr, "    zephload -target %s MyApp.hex\n\n", m.constData());
    break;
  }
  std::fflush(stderr);
}

void System::printFileTypes()
{
  std::printf("File Types:\n\n");
  for (const LoadFileFormat &format : loadFileFactory->formats())
    std::printf("  %-21s %s File\n", local(format.name).constData(), local(format.description).constData());
  std::printf("\n");
  std::fflush(stdout);
}

void System::printTargets()
{
  std::printf("\n%s\n\n", local(loader.targetListing()).constData());
  std::fflush(stdout);
}

void System::printProperties()
{
  std::printf("\"%s\" Properties:\n\n", local(target).constData());
  static const QRegularExpression tags(QStringLiteral("<.*>"), QRegularExpression::InvertedGreedinessOption);
  auto print = [](const PropertyClass *property, const QString &value, const QString &more = QString()) {
    std::printf("  Name:        %s\n", local(property->shortDescription()).constData());
    QString description = property->description();
    if (!more.isEmpty())
      description += (description.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + more;
    description.remove(tags);
    description.replace(QStringLiteral("&#8212;"), QStringLiteral("-"));
    QString filled;
    int column = 15;
    for (const QString &word : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (column + word.length() > 79) {
        filled += QLatin1Char('\n') + QString(15, QLatin1Char(' '));
        column = 15;
      } else if (column > 15) {
        filled += QLatin1Char(' ');
        ++column;
      }
      filled += word;
      column += int(word.length());
    }
    std::printf("  Description: %s\n", local(filled).constData());
    std::printf("  Value      : %s\n\n", local(value).constData());
  };
  PropertyValueList values;
  loader.target()->propertyValues(values);
  for (PropertyValue *value : values) {
    const PropertyClass *property = value ? value->propertyClass() : nullptr;
    if (!property || property->isReadOnly())
      continue;
    // The host connection's default is the interface's help on what to
    // give there: it describes the property, and the value is the
    // connection in use (-connection), none when none is given.
    const auto *host = dynamic_cast<const ConnectionPropertyClass *>(property);
    const auto *stored = dynamic_cast<const TargetInterfacePropertyValue *>(value);
    if (host && stored)
      print(property, connection.isEmpty() ? stored->storedText() : connection, host->connectionDefault());
    else
      print(property, value->valueText());
  }
  // The settings that a target answering from a project (the simulator)
  // takes from it, with the values in use (the project's, -setprop's, else
  // the defaults).
  const TargetInterfaceFactory::Type *kind = loader.kindEntry();
  if (kind && needsProject(*kind))
    for (PropertyClass *property : helper->registeredProperties())
    if (!property->isReadOnly())
      print(property, helper->projectPropertyValue(property, false, QString()));
  std::fflush(stdout);
}

void System::printDebugCommands()
{
  std::fputs("Debug commands, for -script files and the console of -debug (JavaScript):\n\n", stdout);
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  for (const auto &method : debugMethodHelp()) {
    QString help = method.second;
    help.remove(tags);
    std::printf("  %s\n", local(help).constData());
  }
  std::fputs("\nExpressions name the program's variables and functions as C does; registers\n"
             "are @pc, @sp, @lr, @r0 ... @r12 and @xpsr (or @cpsr), also written $pc, $sp,\n"
             "$r0 where no symbol of the program has that name.  Example:\n\n"
             "  Debug.breakexpr(\"main\"); Debug.go(); Debug.wait(1000); Debug.print(\"@pc\", \"x\")\n\n",
             stdout);
  std::fflush(stdout);
}

// ---- The run -----------------------------------------------------------------------

int System::run(int argc, char **argv)
{
  exitStatus = 0;
  installDirectory = ::installDirectory();
  parse(argc - 1, argv + 1, 0);
  if (channel().errorCount > 0)
    std::exit(1);

  environmentSettings.reset(new ARMSarnelEnvironmentSettings(new NoSaving));
  environmentSettings->setSaveEnabled(false);
  environmentSettings->defineSettings();
  defineTolmMacros(installDirectory);
  if (packagesDirectory.isEmpty()) {
    if (EnvironmentPropertyValue *value =
            environmentSettings->option(QStringLiteral("Environment/Package/Destination Directory")))
      packagesDirectory = environmentSettings->value(value);
  }
  SystemMacros &macros = *SystemMacros::instance();
  setPackagesDirectory(macros.expandMacros(SystemMacros::MacroMap(), packagesDirectory));

  const QString templates = templatesFile.isEmpty()
                                ? QStringLiteral("$(TolmDir)/targets/$(PROJECT_TEMPLATE_FILE:project_templates).xml;"
                                                 "$(TargetsDir)/*/project_templates*.xml;"
                                                 "$(TargetsDir)/*/*/project_templates*.xml")
                                : templatesFile;
  auto *projects = new ARMProjectSystem(templates, QStringList(), false);
  setProjectSystem(projects);
  loadFileFactory = new ZephLoadFileFactory(&elfFiles, QStringLiteral("*.elf *.exe *.axf"));
  targetFactory = new ARMAdapterTargetInterfaceFactory(helper);
  loader.setTargetInterfaceFactory(targetFactory);
  loader.setInstallDirectory(installDirectory);

  parse(argc - 1, argv + 1, 1);
  if (channel().errorCount > 0)
    return 1;

  if (help && fileNames == QStringList{QStringLiteral("debug")}) {
    printDebugCommands();
    return exitStatus;
  }
  if (argc < 2 || help) {
    printReleaseBanner(toolName);
    printUsage();
    return exitStatus;
  }
  // A listing asked for alone is the whole run.
  if (target.isEmpty() && listed && fileNames.isEmpty())
    return exitStatus;
  if (target.isEmpty())
    throw HException("no target interface specified (use -target)");
  helper->setDifferentialDownload(differential);
  helper->setOutputMode(quiet, verbose);
  loader.selectTarget(target);
  applyPropertyAssignments();
  if (listProperties) {
    printProperties();
    return exitStatus;
  }
  checkFileType();
  scriptDirectories << macros.systemMacro(QStringLiteral("PackagesDir"));

  if (!solution.isEmpty()) {
    selectProject();
  } else if (fileNames.isEmpty()) {
    // Without a solution the files named on the command line are the
    // program; a target that takes its settings from a project has its
    // defaults, -setprop values and the core the ELF file was built for.
    const TargetInterfaceFactory::Type *kind = loader.kindEntry();
    if ((kind && needsProject(*kind)) || serving || debugging)
      throw HException("no solution specified (use -solution)");
  }
  loadAndProgram();
  return exitStatus;
}

void System::applyPropertyAssignments()
{
  for (const QString &assignment : propertyAssignments) {
    const int equals = assignment.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? assignment : assignment.left(equals);
    const QString value = equals < 0 ? QString() : assignment.mid(equals + 1);
    if (name.isEmpty() || value.isEmpty())
      throw HException("format for option should be \"-setprop PROPERTY=VALUE\"");
    PropertyValueList values;
    loader.target()->propertyValues(values);
    PropertyValue *found = nullptr;
    for (PropertyValue *v : values)
      if (v && v->propertyClass() && v->propertyClass()->shortDescription() == name) {
        found = v;
        break;
      }
    if (found) {
      found->setPropertyValue(value);
      continue;
    }
    // The settings a target reads from the project (the simulator's memory
    // map, its stop on memory errors, ...), by display name or name.
    PropertyClass *projectProperty = nullptr;
    for (PropertyClass *p : helper->registeredProperties())
      if (p->shortDescription() == name || p->name() == name) {
        projectProperty = p;
        break;
      }
    // The core, its architecture, floating point and byte order, for a
    // program named on the command line without a solution.
    static const QStringList coreProperties{QStringLiteral("arm_core_type"), QStringLiteral("arm_architecture"),
                                            QStringLiteral("arm_fpu_type"), QStringLiteral("arm_endian")};
    if (!projectProperty && coreProperties.contains(name)) {
      helper->setPropertyOverride(name, value);
      continue;
    }
    if (!projectProperty)
      throw HException("unknown property: " + name);
    if (projectProperty->type() == PropertyClass::Enumeration && !projectProperty->enumerationValues().contains(value))
      throw HException("invalid value " + quoted(value) + " for property " + quoted(name) + " (one of: " +
                       projectProperty->enumerationValues().join(QStringLiteral(", ")) + ")");
    helper->setPropertyOverride(projectProperty->name(), value);
  }
}

void System::checkFileType()
{
  if (!fileTypeGiven) {
    loadFileType = QStringLiteral("Detect");
    return;
  }
  for (const LoadFileFormat &format : loadFileFactory->formats())
    if (format.name.compare(loadFileType, Qt::CaseInsensitive) == 0) {
      loadFileType = format.name;
      return;
    }
  throw HException("unknown file type " + quoted(loadFileType));
}

void System::selectProject()
{
  ProjectSystem *projects = projectSystem();
  const QString path = QFileInfo(solution).absoluteFilePath();
  projects->openSolution(path, nullptr, nullptr, nullptr);
  auto projectList = [projects]() {
    QStringList names = projects->projectNames();
    names.sort();
    QString text;
    for (const QString &name : names)
      text += QStringLiteral("\n  ") + name;
    return text;
  };
  if (project.isEmpty())
    throw HException("no project specified (use -project)\n\nProjects in " + quoted(solution) + ":\n" +
                     projectList());
  if (!projects->hasSolution())
    throw HException("no solution specified (use -solution)");
  projectNode = ProjectSystem::findProject(projects->solution(), project);
  if (!projectNode)
    throw HException("invalid project " + quoted(project) + "\n\nProjects in " + quoted(solution) + ":\n" +
                     projectList());

  // Every configuration the project can be built in, and those a user
  // picks from (visible ones of this platform).
  QStringList all = projects->configurationNames(projectNode, ProjectSystem::WithHidden | ProjectSystem::WithVisible);
  QStringList visible = projects->configurationNames(projectNode, ProjectSystem::WithVisible);
  const QString common = QStringLiteral("Common");
  all.removeAll(common);
  visible.removeAll(common);
  if (all.isEmpty())
    throw HException("project has no configurations");
  if (visible.isEmpty())
    visible = all;
  const QString listing = QStringLiteral("  ") + visible.join(QStringLiteral("\n  "));
  if (!configuration.isEmpty()) {
    if (!all.contains(configuration))
      throw HException("invalid build configuration " + quoted(configuration) + "\n\nBuild configurations for " +
                       quoted(project) + ":\n\n" + listing);
  } else if (visible.size() == 1) {
    configuration = visible.first();
  } else {
    throw HException("no build configuration specified (use -config)\n\nBuild configurations for " +
                     quoted(project) + ":\n\n" + listing);
  }
}

void System::loadAndProgram()
{
  ProjectSystem *projects = projectSystem();
  LoadFileList &list = loader.loadFiles();
  LoadFileInterface *last = nullptr;
  // A name that is no file is said to be so before its type is looked
  // for.
  for (const QString &name : fileNames)
    if (!QFileInfo::exists(name))
      throw HException(name + " does not exist.");
  if (!projects->hasSolution() || !fileNames.isEmpty())
    last = loadFiles(fileNames, list);
  else
    last = loadProjectFiles(projectNode, configuration, list);
  if (list.list().isEmpty())
    return;

  const uint16_t relocatableType = 1; // ET_REL
  // A relocatable object (a .o file) has its sections at address 0, one over
  // the other: loaded, they would overwrite the target's memory there and
  // then fail to verify.
  for (const LoadFileList::Entry &entry : list.list()) {
    const auto *elf = dynamic_cast<ElfDwarfFile *>(entry.file);
    if (elf && elf->elfFile() && elf->elfFile()->header().e_type == relocatableType)
      throw HException(entry.path + " is a relocatable object file, not a program: link it to load it");
  }
  TargetInterface *t = loader.target();
  scriptClasses.push_back(t);
  helper->setProject(projectNode, configuration);
  checkArchitectures(list);
  t->setConnection(connection);
  loader.connect();
  // The core the target named may not be the one the program files
  // suggested: they must run on it.
  try {
    checkArchitectures(list, false);
  } catch (...) {
    loader.disconnect();
    throw;
  }
  t->reset(true, true);
  loader.download(eraseAll, download, verify);
  if (last) {
    const QString start = last->hasEntryPoint() ? QStringLiteral("0x") + QString::number(last->entryPoint(), 16)
                                                : QString();
    if (serving || debugging)
      serve(start);
    else if (last->hasEntryPoint() && !startsFromVectorTable(last))
      t->startProgram(true, last->entryPoint());
    else
      startAtImage(last);
  } else {
    t->reset(false, false);
  }
  if (disconnect && t->isConnected())
    loader.disconnect();
}

bool System::startsFromVectorTable(LoadFileInterface *file)
{
  // An M-profile core runs Thumb code only: an entry point with bit 0
  // clear cannot be started.  Image formats made from an ELF file without
  // an entry symbol (objcopy's Intel hex and S-records) carry the image's
  // first address, the vector table, as their start address: such an image
  // starts from its table as a raw binary does.  Any other even entry point
  // is refused rather than taken to a fault.
  if (!isMProfileArchitecture(helper->architecture()))
    return false;
  const uint32_t entry = file->entryPoint();
  if (entry & 1u)
    return false;
  if (entry == imageBase(file))
    return true;
  throw HException(QString::asprintf("the entry point 0x%x is not a Thumb address: a Cortex-M core cannot start "
                                     "there; the core is left halted",
                                     entry));
}

uint32_t System::imageBase(LoadFileInterface *file)
{
  uint32_t base = 0;
  if (!loadAddress(base))
    base = file->sections().firstAddress();
  return base;
}

void System::startAtImage(LoadFileInterface *file)
{
  // An image without a usable entry point (a raw binary, Intel hex,
  // S-records): the core starts where the image says it starts, never from
  // what the reset and the download left behind.  An M-profile core takes
  // its stack pointer and Thumb reset handler from the image's vector
  // table; another core starts at the image's first address (-loadaddress).
  // The disconnect at the end releases the core, so it is said to run;
  // with -nodisconnect it stays halted there.
  TargetInterface *t = loader.target();
  auto *arm = dynamic_cast<ARMTargetInterface *>(t);
  const uint32_t base = imageBase(file);
  if (!arm) {
    t->reset(false, false);
    return;
  }
  if (!arm->isStopped())
    arm->stop();
  ARMTargetInterfaceRegisters *r = arm->registers();
  const char *state = disconnect ? "Core running from" : "Core halted at";
  if (isMProfileArchitecture(helper->architecture())) {
    uint8_t vectors[8] = {};
    if (!arm->readBytes(base, 8, vectors))
      throw HException(QString::asprintf("cannot read the vector table at 0x%x", base));
    const uint32_t sp = uint32_t(vectors[0]) | uint32_t(vectors[1]) << 8 | uint32_t(vectors[2]) << 16 |
                        uint32_t(vectors[3]) << 24;
    const uint32_t reset = uint32_t(vectors[4]) | uint32_t(vectors[5]) << 8 | uint32_t(vectors[6]) << 16 |
                           uint32_t(vectors[7]) << 24;
    // A usable table gives a word-aligned stack pointer and a Thumb reset
    // handler inside the image (an erased table, all ones, gives neither).
    QString fault;
    if (!(reset & 1u))
      fault = QString::asprintf("its reset vector 0x%x is not a Thumb address", reset);
    else if (!file->sections().sectionContaining(reset & ~1u, 2))
      fault = QString::asprintf("its reset vector 0x%x is outside the image", reset);
    else if (sp & 3u)
      fault = QString::asprintf("its initial stack pointer 0x%x is not word-aligned", sp);
    if (!fault.isEmpty()) {
      // The core is not started: it stays halted where the reset put it,
      // and the connection is left as it is so that nothing releases it.
      const uint32_t pc = r->readRegister(15);
      throw HException(QString::asprintf("the image at 0x%x has no usable vector table (", base) + fault +
                       QString::asprintf("); the core is left halted at 0x%x", pc));
    }
    r->writeRegister(13, sp);
    r->writeRegister(15, reset & ~1u);
    r->writeRegister(ARMRegisters::cpsrNumber, r->readRegister(ARMRegisters::cpsrNumber) | 0x01000000u);
    if (!quiet)
      std::printf("%s 0x%x (reset vector of the image at 0x%x)\n", state, reset & ~1u, base);
  } else {
    r->writeRegister(15, base);
    if (!quiet)
      std::printf("%s 0x%x (start of the image)\n", state, base);
  }
  std::fflush(stdout);
}

void System::checkArchitectures(const LoadFileList &list, bool takeBuiltFor)
{
  auto *armTarget = dynamic_cast<ARMTargetInterface *>(loader.target());
  if (!armTarget)
    return;
  bool first = true;
  for (const LoadFileList::Entry &entry : list.list()) {
    auto *elf = dynamic_cast<ElfDwarfFile *>(entry.file);
    if (!elf || !elf->elfFile())
      continue;
    const ElfBuildAttributes attributes(*elf->elfFile());
    // Without a project the first ELF file tells the core to simulate.
    if (first && !projectNode && takeBuiltFor) {
      ZephLoadProjectTargetInterfaceHelperFunctions::BuiltFor facts;
      facts.architecture = attributes.architecture();
      facts.core = attributes.core();
      facts.fpu = attributes.usesFloatingPoint();
      facts.bigEndian = elf->elfFile()->isBigEndian();
      helper->setBuiltFor(facts);
    }
    first = false;
    const int architecture = helper->architecture();
    const QString why = attributes.whyNotRunnableOn(architecture);
    if (why.isEmpty())
      continue;
    const int core = helper->coreType();
    const QString targetCore = core ? ARMCoreModel::coreName(core) : ARMCoreModel::architectureName(architecture);
    throw HException(entry.path + " is built for " + attributes.architectureText() +
                     (attributes.core() ? " (" + ARMCoreModel::coreName(attributes.core()) + ")" : QString()) +
                     " and cannot run on the target's core " + targetCore + ": " + why);
  }
}

// ---- The console phase -----------------------------------------------------------------

void System::serve(const QString &startAddress)
{
  auto *armTarget = dynamic_cast<ARMTargetInterface *>(loader.target());
  if (!armTarget)
    throw HException("the target interface " + quoted(target) + " cannot run a program under the debugger");
  ProjectSystem *projects = projectSystem();
  console = std::make_unique<TextTargetIOServerTerminal>(programArguments);
  console->setReadsCommands(debugging);
  loader.setTerminal(console.get());

  // The project's core, else -setprop's or the one the ELF file was
  // built for.
  const int architectureId = helper->architecture();
  const int coreId = helper->coreType();
  const bool bigEndian = helper->isBigEndian();
  armDebugger = new ZephLoadARMDebugger(&elfFiles, armTarget,
                                        static_cast<TargetIOServerHelperFunctions *>(console.get()),
                                        architectureId, coreId, bigEndian);
  // Breakpoints on functions stop where gdb stops them, past the prologue.
  armDebugger->setFunctionBreakpointsPastPrologue(true);
  loader.setDebugger(armDebugger);

  // Serving a program needs its symbols only (the debug I/O entry points,
  // the function a stop is in); source lines, types and variables are read
  // for debugging and for a start-up completion point, which may name a
  // line.
  const QString completion =
      projectNode ? projects->expandedPropertyValue(projectNode, QStringLiteral("debug_startup_completion_point"),
                                                    configuration)
                  : QString();
  const bool debugInformation = debugging || !completion.isEmpty();
  const QList<LoadFileList::Entry> &entries = loader.loadFiles().list();
  for (int i = 0; i < entries.size(); ++i) {
    const LoadFileList::Entry &entry = entries.at(i);
    if (entry.file->hasSymbols()) {
      armDebugger->loadSymbols(entry.path, debugInformation, entry.file->loadOffset());
    } else if (i == 0 && projectNode) {
      const QString symbols = projects->expandedPropertyValue(
          projectNode, QStringLiteral("external_debug_symbols_file_name"), configuration);
      if (symbols.isEmpty())
        continue;
      const QString addressText = projects->expandedPropertyValue(
          projectNode, QStringLiteral("external_debug_symbols_load_address"), configuration);
      uint32_t address = 0;
      if (!addressText.isEmpty() && !parseAddress(addressText, address))
        throw HException("invalid Debug Symbols Load Address " + quoted(addressText));
      if (!QFileInfo::exists(symbols))
        throw HException("debug symbols file " + quoted(symbols) + " does not exist");
      if (!ElfFile::isElfFile(symbols))
        throw HException("debug symbols file " + quoted(symbols) + " is not an ELF file");
      armDebugger->loadSymbols(symbols, debugInformation, int32_t(address));
    }
  }

  // The program's own start-up code runs before a stop is shown.
  DebuggerBreakpoint *completionBreakpoint = nullptr;
  EvaluationContext context;
  if (!completion.isEmpty()) {
    try {
      completionBreakpoint = armDebugger->setExpressionBreakpoint(context, completion, QString(), 0, true, 0,
                                                                  QStringLiteral("Stop"), QString());
      armDebugger->setStartupCompletionBreakpoint(completionBreakpoint);
    } catch (const DebuggerBreakpointFailure &failure) {
      console->printLines({QString::fromStdString(failure.message) + QStringLiteral("- setting startup completion breakpoint")});
    }
  }

  // As on a hardware target, the program runs while the console goes on:
  // a target that runs it itself does so in slices from the polls.
  armTarget->setRunsWhilePolled(true);
  // The download left the core where the reset before it put it: reset
  // again so that the core's own reset state (on M-profile cores the stack
  // pointer from the vector table just written) is the program's.
  armTarget->reset(true, false);
  // Without a start-up completion point the program's requests are served
  // from its first instruction.
  if (!completionBreakpoint)
    armDebugger->startupCompleted();
  try {
    if (debugging) {
      bool stopAtEntry = false;
      if (!breakSymbol.isEmpty()) {
        try {
          if (breakSymbol == completion && completionBreakpoint)
            armDebugger->setInitialBreakpoint(completionBreakpoint);
          else
            armDebugger->setInitialBreakpoint(armDebugger->setExpressionBreakpoint(
                context, breakSymbol, QString(), 0, true, 0, QStringLiteral("Stop"), QString()));
        } catch (const DebuggerBreakpointFailure &failure) {
          console->printLines({QString::fromStdString(failure.message) + QStringLiteral("- stopping at entry point")});
          stopAtEntry = true;
        }
      }
      armTarget->debugBegin();
      armDebugger->start(startAddress, stopAtEntry);
      if (!scriptFile.isEmpty())
        runScriptFile(scriptFile);
      if (!console->hasEnded())
        console->setPrompt(QStringLiteral(">"));
    } else {
      armDebugger->start(startAddress, false);
    }
    while (!console->hasEnded())
      pollTerminal();
  } catch (const TerminalExited &) {
  }
  exitStatus = console->exitCode();
  loader.setTerminal(nullptr);
  console.reset();
  // The session ends leaving the program running while the polls still run
  // it; turning them off then ends the simulated run.
  armDebugger->endSession(1);
  armTarget->setRunsWhilePolled(false);
}

void System::pollTerminal()
{
  if (!console)
    return;
  console->flushOutput(true);
  // While debugging, a typed line is a command; a served program's input
  // belongs to the program, which reads it through its requests.
  // A command that waits (Debug.wait) polls from inside: the next line
  // waits until that command is done.
  if (!debugging || runningCommand) {
    console->pumpInput();
  } else if (const QString line = console->readLine(); !line.isEmpty()) {
    runningCommand = true;
    try {
      QStringList discarded;
      evaluateScript(line, discarded);
    } catch (const HException &e) {
      console->printLines({QString::fromUtf8(e.text())});
    } catch (...) {
      runningCommand = false;
      throw;
    }
    runningCommand = false;
  } else if (line.isNull() && loader.isStopped() && console->standardInputEnded()) {
    // The commands came from a file or a pipe that has ended: at a stop
    // nothing more will come, and the session ends.
    console->end();
    return;
  }
  if (console->hasEnded())
    return;
  TargetInterface *t = loader.target();
  if (!t->isConnected() || t->isConnectionLost()) {
    console->printLines({QStringLiteral("Target connection has been lost")});
    console->end();
    return;
  }
  if (loader.isStopped() || !armDebugger->poll() || console->hasEnded())
    return;
  const std::set<DebuggerBreakpoint *> hit = armDebugger->refreshTargetState();
  DebuggerBreakpoint *completion = armDebugger->startupCompletionBreakpoint();
  if (completion && hit.size() == 1 && hit.count(completion)) {
    armDebugger->removeStartupBreakpoints(hit);
    armDebugger->startupCompleted();
    armDebugger->go();
    return;
  }
  if (debugging) {
    if (!hit.empty())
      armDebugger->removeStartupBreakpoints(hit);
    loader.showStop();
    return;
  }
  // A served program ends through its exit request; any other stop (an
  // exit without a status, a fault, a breakpoint) would leave nothing to
  // serve, so the run ends with what stopped it.
  QString reason = console->programStoppedWithoutExit() ? QStringLiteral("program exited without an exit status")
                                                        : armDebugger->stopReasonText();
  // The simulator's own words for a stop on a memory error.
  const QString logged = helper->takeLoggedText();
  if (!logged.isEmpty() && reason == QLatin1String("stopped"))
    reason = logged;
  const QString details = faultDetails(reason);
  uint32_t pc = 0;
  if (armDebugger->frameCount() > 0) {
    QString function, returnType, file;
    int lineNumber = 0;
    uint32_t sp = 0;
    armDebugger->describeFrame(armDebugger->frame(0), function, returnType, file, lineNumber, pc, sp);
    uint32_t start = 0;
    if (function.isEmpty())
      armDebugger->functionAt(pc, function, start);
    reason += QStringLiteral(" at 0x") + QString::number(pc, 16);
    if (!function.isEmpty())
      reason += QStringLiteral(" in ") + function;
  }
  reason += details;
  std::fflush(stdout);
  std::fprintf(stderr, "zephload: the program stopped: %s\n", local(reason).constData());
  std::fflush(stderr);
  console->setExitCode(1);
}

QString System::faultDetails(const QString &exception)
{
  // The processor's own words for an abort.
  if (exception == QLatin1String("D_Abort"))
    return QStringLiteral(" (data abort)");
  if (exception == QLatin1String("P_Abort"))
    return QStringLiteral(" (prefetch abort)");
  if (!armDebugger || armDebugger->frameCount() < 1)
    return QString();
  const bool fault = exception == QLatin1String("HardFault") || exception == QLatin1String("BusFault") ||
                     exception == QLatin1String("MemManage") || exception.startsWith(QLatin1String("UsageFault"));
  // A stop in a fault handler (a breakpoint there, or a stop requested)
  // is described by the exception the processor is in.
  QString handling;
  if (!fault) {
    const uint64_t xpsr = armDebugger->readRegister(armDebugger->frame(0), ARMDebugger::PSR, 4, true);
    static const char *const names[] = {"HardFault", "MemManage", "BusFault", "UsageFault"};
    const unsigned number = unsigned(xpsr & 0x1FF);
    if (!armDebugger->isMProfile() || number < 3 || number > 6)
      return QString();
    handling = QLatin1String(names[number - 3]);
  }
  // The fault status and address registers of the system control block.
  auto word = [this](uint32_t address, uint32_t &value) {
    unsigned char bytes[4] = {};
    if (armDebugger->readBytes(QString(), address, 4, bytes) != 4)
      return false;
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
  };
  uint32_t cfsr = 0, hfsr = 0, bfar = 0, mmfar = 0;
  if (!word(0xE000ED28u, cfsr) || !word(0xE000ED2Cu, hfsr))
    return QString();
  word(0xE000ED38u, bfar);
  word(0xE000ED34u, mmfar);
  const auto hex = [](uint32_t v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); };
  QStringList causes;
  struct Bit
  {
    uint32_t mask;
    const char *text;
  };
  static const Bit bits[] = {
      {0x00000001u, "MemManage: instruction access violation"}, {0x00000002u, "MemManage: data access violation"},
      {0x00000008u, "MemManage: fault on unstacking"},         {0x00000010u, "MemManage: fault on stacking"},
      {0x00000100u, "BusFault: instruction fetch error"},      {0x00000200u, "BusFault: precise data access error"},
      {0x00000400u, "BusFault: imprecise data access error"},  {0x00000800u, "BusFault: fault on unstacking"},
      {0x00001000u, "BusFault: fault on stacking"},            {0x00010000u, "UsageFault: undefined instruction"},
      {0x00020000u, "UsageFault: invalid state"},              {0x00040000u, "UsageFault: invalid exception return"},
      {0x00080000u, "UsageFault: no coprocessor"},             {0x01000000u, "UsageFault: unaligned access"},
      {0x02000000u, "UsageFault: divide by zero"}};
  for (const Bit &bit : bits)
    if (cfsr & bit.mask) {
      QString text = QLatin1String(bit.text);
      if (bit.mask == 0x0200u && (cfsr & 0x8000u))
        text += QStringLiteral(" at ") + hex(bfar);
      if (bit.mask == 0x0002u && (cfsr & 0x0080u))
        text += QStringLiteral(" at ") + hex(mmfar);
      causes << text;
    }
  if (hfsr & 0x2u)
    causes << QStringLiteral("vector table read error");
  if (causes.isEmpty() && !(hfsr & 0x40000000u))
    return QString();
  QString text = QStringLiteral(" (");
  if (!handling.isEmpty())
    text += QStringLiteral("in the ") + handling + QStringLiteral(" handler: ");
  if (!causes.isEmpty())
    text += causes.join(QStringLiteral(", ")) + QStringLiteral("; ");
  if (hfsr & 0x40000000u)
    text += QStringLiteral("escalated to HardFault; ");
  return text + QStringLiteral("CFSR ") + hex(cfsr) + QStringLiteral(", HFSR ") + hex(hfsr) + QLatin1Char(')');
}

void System::checkTerminal()
{
  if (!console)
    return;
  if (console->hasEnded())
    throw TerminalExited();
  // A running target asks every few hundred instructions; the console is
  // served between slices of run time, not on the instruction path.
  if (++idleCalls % 16 != 0 && consoleClock.isValid())
    return;
  if (consoleClock.isValid() && consoleClock.elapsed() < consolePollMilliseconds)
    return;
  consoleClock.start();
  pollTerminal();
}

// ---- Scripts -----------------------------------------------------------------------------

bool System::evaluateScript(const QString &text, QStringList &result)
{
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  ESContext *c = context.get();
  try {
    if (auto *global = dynamic_cast<ESNativeGlobal *>(c->globalClass))
      for (const QString &directory : scriptDirectories)
        global->addLoadPath(directory);
    for (ESClass *scriptClass : scriptClasses)
      scriptClass->initialise(c);
    const ESEvalResult completion = c->evaluate(QString(), text);
    if (completion.status == ESEvalException) {
      const ESValue &thrown = completion.value;
      if (thrown.isObject() && c->isErrorObject(thrown.object))
        throw HException(toString(c, c->getProperty(thrown.object, esAtoms().message)));
      throw HException("uncaught exception - " + toString(c, thrown));
    }
    const ESValue &value = completion.value;
    if (value.isObject()) {
      ESObject *object = value.object;
      for (uint32_t i = 0; i < uint32_t(object->elements.size()); ++i)
        if (const ESValue *element = object->ownElement(i))
          result << QString::number(i) << toString(c, *element);
      for (const ESProperty &property : object->properties) {
        result << property.name->text;
        result << toString(c, property.value);
      }
    } else if (!value.isUndefined()) {
      result << toString(c, value);
    }
  } catch (const ESFatalError &e) {
    throw HException(e.message);
  }
  return true;
}

void System::runScript(const QString &text)
{
  QStringList discarded;
  evaluateScript(text, discarded);
}

void System::runScriptFile(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException("cannot open script file " + quoted(path));
  const QString text = QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
  file.close();
  runScript(text);
}
