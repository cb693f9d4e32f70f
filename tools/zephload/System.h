#pragma once

#include "ARMElfDwarfFiles.h"
#include "ArgParse.h"
#include "Loader.h"
#include "ProjectLoadFileList.h"
#include "WScriptESClass.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TargetInterfaceFactory;
class ESClass;
class ZephLoadFileFactory;
class ProjectElement;
class TextTargetIOServerTerminal;
class ZephLoadARMDebugger;
class ZephLoadProjectTargetInterfaceHelperFunctions;

// The application object of zephload: its options, the run from the parsed
// command line to the exit status (select the target, set its properties,
// choose project and configuration, load, connect, download and verify),
// and the console phase of a served or debugged program.
class System : public ArgParse, public ProjectLoadFileList
{
public:
  // The parser's messages go to the channel given before the first
  // instance() (the program name and standard error when none was given).
  static void setErrorChannel(ErrorChannel *channel);
  static System *instance();

  int run(int argc, char **argv);
  // The console phase: the terminal, the debugger, symbols and start-up
  // breakpoints, the start, then the console loop until it ends.
  void serve(const QString &startAddress);
  // One step of the console loop: a typed line run as script, then one poll
  // of the debugger while the program runs.
  void pollTerminal();
  // Throws TerminalExited when the console has ended, else serves it once.
  void checkTerminal();
  bool evaluateScript(const QString &text, QStringList &result);
  void runScript(const QString &text);
  void runScriptFile(const QString &path);

  void setToolName(const char *name) { toolName = name; }

  Loader &debugObject() { return loader; }
  ZephLoadARMDebugger *debugger() const { return armDebugger; }
  TextTargetIOServerTerminal *terminal() const { return console.get(); }
  ZephLoadProjectTargetInterfaceHelperFunctions &helperFunctions() { return *helper; }
  ElfDwarfFiles &elfDwarfFiles() { return elfFiles; }
  const QString &installDirectoryPath() const { return installDirectory; }
  int exitCode() const { return exitStatus; }

  // The words of a command line as the run sorts them.
  const QStringList &targetProgramArguments() const { return programArguments; }
  const QStringList &loadFileNames() const { return fileNames; }
  const QString &targetName() const { return target; }

  // ---- ArgParse ----------------------------------------------------------------
  void argument(const char *word) override;

  // ---- ProjectLoadFileList -------------------------------------------------------
  LoadFileInterface *loadFile(const Path &path, const QString &type) override;
  bool loadAddress(uint32_t &address) override;
  bool startAddress(uint32_t &address) override;
  QString fileType() override;
  LoadFileFactory *factory() override;

  // The usage text after the banner, and the two listings.
  void printUsage();
  void printFileTypes();
  void printTargets();
  void printProperties();
  // The Debug methods, one line each (-help debug).
  void printDebugCommands();

private:
  explicit System(ErrorChannel &channel);
  ~System() override;

  void onFlag(const char *option, const char *);
  void onText(const char *option, const char *value);
  void onSetProperty(const char *, const char *value);
  void onMacro(const char *, const char *value);
  void onRootUserDirectory(const char *, const char *value);
  void onListTargets(const char *, const char *);
  void onListFileTypes(const char *, const char *);

  void applyPropertyAssignments();
  void checkFileType();
  void selectProject();
  void loadAndProgram();
  // Every ELF file must hold code the target's core runs; the first one
  // gives the core when no project does.
  // Leaves the core halted at the start of a downloaded image that has no
  // entry point.
  bool startsFromVectorTable(LoadFileInterface *file);
  uint32_t imageBase(LoadFileInterface *file);
  void startAtImage(LoadFileInterface *file);
  // Each ELF file's code must run on the target's core; with takeBuiltFor
  // and no project the first file says what the core is.
  void checkArchitectures(const LoadFileList &list, bool takeBuiltFor = true);
  // What the fault status registers say of a fault the program stopped on
  // (" (BusFault: precise data access error at 0x..., ...)"), or nothing.
  QString faultDetails(const QString &exception);

  WScriptESClass wscript;
  Loader loader;
  std::vector<ESClass *> scriptClasses;
  QStringList scriptDirectories;
  QString scriptFile;
  bool listProperties = false;
  bool listed = false;
  QStringList propertyAssignments;
  QString loadFileType;
  bool fileTypeGiven = false;
  bool quiet = false, verbose = false, eraseAll = false, download = true, verify = true, help = false,
       disconnect = true, serving = false, debugging = false, differential = true;
  QString breakSymbol;
  std::unique_ptr<TextTargetIOServerTerminal> console;
  QStringList programArguments{QString()};
  QStringList fileNames;
  QString target;
  QString connection;
  QString solution;
  QString project;
  ProjectElement *projectNode = nullptr;
  const char *toolName = "Loader";
  QString configuration;
  int exitStatus = 0;
  QString installDirectory;
  QString packagesDirectory;
  QString templatesFile;
  QString loadAddressText;
  ZephLoadProjectTargetInterfaceHelperFunctions *helper = nullptr;
  ARMElfDwarfFiles elfFiles;
  ZephLoadFileFactory *loadFileFactory = nullptr;
  TargetInterfaceFactory *targetFactory = nullptr;
  ZephLoadARMDebugger *armDebugger = nullptr;
  // How often a waiting target's calls serve the console.
  static constexpr qint64 consolePollMilliseconds = 10;
  QElapsedTimer consoleClock;
  unsigned idleCalls = 0;
  bool runningCommand = false;
};
