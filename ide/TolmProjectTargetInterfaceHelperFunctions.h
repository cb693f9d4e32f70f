#pragma once
// What the IDE answers a target interface: the project and configuration
// the target works for (the debug session makes each debugged project
// current in turn), the ARM facts of that project, messages and log lines
// in the target log, and the program image through the current debugger.

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ProjectTargetInterfaceHelperFunctions.h"

#include <functional>
#include <vector>

class ElfDwarfFiles;
class SymbolicDebuggerInterface;

class TolmProjectTargetInterfaceHelperFunctions : public ProjectTargetInterfaceHelperFunctions,
                                                  public ARMTargetInterfaceHelperFunctions
{
public:
  explicit TolmProjectTargetInterfaceHelperFunctions(ElfDwarfFiles *files);
  ~TolmProjectTargetInterfaceHelperFunctions() override;

  // Where messages and log lines go (the target log of the output window);
  // error is true for error lines.
  using LogSink = std::function<void(const QString &text, bool error)>;
  void setLogSink(LogSink sink) { logSink = std::move(sink); }
  // The debugger whose image and expressions the target may ask for.
  using DebuggerSource = std::function<SymbolicDebuggerInterface *()>;
  void setDebuggerSource(DebuggerSource source) { debuggerSource = std::move(source); }
  // The last line the target logged (the simulator's reason for a stop).
  QString takeLoggedText();

  QString projectPropertyValue(PropertyClass *property, bool expandMacros, const QString &configuration) override;
  void registerProperty(PropertyClass *property) override;
  void unregisterProperty(PropertyClass *property) override;
  void progress(int done, int total, const char *title, const char *unit, bool flag) override;
  void message(const QString &text) override;
  void log(const QString &text) override;
  void errorMessage(const QString &text) override;
  bool ask(const QString &text) override;
  void report(const QString &text, bool isError, bool flag) override;
  void beginGroup(const QString &title, bool a, bool b, bool c) override;
  void endGroup(const QString &text) override;
  // "Target/Enable Differential Download", read at each download.
  bool differentialDownloadEnabled() override;
  int evaluateExpression(const char *expression) override;
  bool readImageValue(unsigned address, bool halfword, unsigned *value) override;
  void processEvents() override {}
  int runScript(const QString &script, const QString &fileName) override;
  QStringList evaluateScriptList(const QString &script, const QString &fileName) override;
  LoadFileInterface *openElfFile(const QString &path, int offset) override;
  void releaseElfFile(LoadFileInterface *file) override;
  QString inputText(const QString &caption, const QString &label, const QString &defaultText) override;
  bool readImageBytes(unsigned address, unsigned length, unsigned char *destination) override;
  bool readImageHalfwords(unsigned address, unsigned count, uint16_t *destination) override;
  bool readImageWords(unsigned address, unsigned count, uint32_t *destination) override;
  unsigned readImageWord(unsigned address) override;
  char *readTerminalLine(char *buffer, unsigned size) override;

  bool isBigEndian() override;
  int architecture() override;
  int coreType() override;
  bool hasFPU() override;
  bool hasSecurityExtension() override;
  int instructionSetAt(uint32_t address) override;

private:
  SymbolicDebuggerInterface *debugger() const { return debuggerSource ? debuggerSource() : nullptr; }
  void write(const QString &text, bool error);

  ElfDwarfFiles *files;
  LogSink logSink;
  DebuggerSource debuggerSource;
  QString logged;
  std::vector<PropertyClass *> registered;
};
