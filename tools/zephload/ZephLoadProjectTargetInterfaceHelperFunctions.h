#pragma once

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ProjectTargetInterfaceHelperFunctions.h"

#include <QMap>

#include <memory>
#include <vector>

class TextProgressBar;
class TextTargetIOServerTerminal;

// What zephload answers a target interface: progress and messages on the
// console, the project's facts from the node and configuration of the run,
// the program image and expressions through the debugger while a program is
// served or debugged, and scripts through the System object.  While the
// target waits it serves the console (and so notices a console that ended).
class ZephLoadProjectTargetInterfaceHelperFunctions : public ProjectTargetInterfaceHelperFunctions,
                                                      public ARMTargetInterfaceHelperFunctions
{
public:
  // Takes the progress bar.
  explicit ZephLoadProjectTargetInterfaceHelperFunctions(TextProgressBar *progressBar);
  ~ZephLoadProjectTargetInterfaceHelperFunctions() override;

  void setDifferentialDownload(bool on) { differential = on; }
  // -quiet prints nothing; messages need -verbose.
  void setOutputMode(bool quiet, bool verbose)
  {
    this->quiet = quiet;
    this->verbose = verbose;
  }

  // What a program's ELF file says of the core it was built for, used
  // where no project and no -setprop gives the core.
  struct BuiltFor
  {
    int architecture = 0;
    int core = 0;
    bool fpu = false;
    bool bigEndian = false;
  };
  void setBuiltFor(const BuiltFor &facts) { builtFor = facts; }

  // The project properties that target interfaces registered, in order.
  const std::vector<PropertyClass *> &registeredProperties() const { return registered; }
  // A value from the command line, by the property's name: it stands
  // before the project's value (and before the default without a project).
  void setPropertyOverride(const QString &name, const QString &value) { overrides[name] = value; }

  // ---- TargetInterfaceHelperFunctions -----------------------------------------
  QString projectPropertyValue(PropertyClass *property, bool expandMacros, const QString &configuration) override;
  QString projectPropertyByName(const QString &name, bool expandMacros, const QString &configuration) override;
  void registerProperty(PropertyClass *property) override;
  void unregisterProperty(PropertyClass *property) override;
  void progress(int done, int total, const char *title, const char *unit, bool flag) override;
  void message(const QString &text) override;
  // A target's log (the simulator's reason for a stop) is kept for the
  // stop message too.
  void log(const QString &text) override;
  QString takeLoggedText()
  {
    QString text = logged;
    logged.clear();
    return text;
  }
  void errorMessage(const QString &text) override;
  bool ask(const QString &text) override;
  void report(const QString &text, bool isError, bool flag) override;
  void beginGroup(const QString &title, bool a, bool b, bool c) override;
  void endGroup(const QString &text) override;
  bool differentialDownloadEnabled() override { return differential; }
  int evaluateExpression(const char *expression) override;
  bool readImageValue(unsigned address, bool halfword, unsigned *value) override;
  void processEvents() override;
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

  // ---- ARMTargetInterfaceHelperFunctions -------------------------------------
  bool isBigEndian() override;
  int architecture() override;
  int coreType() override;
  // The core comes from a project or -setprop, not from the program file.
  bool coreTypeChosen() override;
  // The core the target named: it replaces the program file's guess.
  void setIdentifiedCoreType(int coreType) override;
  QString coreTypeName(int coreType) override;
  bool hasFPU() override;
  bool hasSecurityExtension() override;
  int instructionSetAt(uint32_t address) override;

  // Writes the prompt that the buffer holds, then copies the console's
  // waiting input into it, never more than size - 1 characters, and ends
  // it with 0; answers the position of the terminator.
  static char *readConsoleLine(TextTargetIOServerTerminal *terminal, char *buffer, unsigned size);

  // The project's "Target" property.
  QString targetProperty();

private:
  // An overridden value of an ARM project property, or a null text.
  QString overridden(const QString &name) const { return overrides.value(name); }

  BuiltFor builtFor;
  QString logged;
  std::vector<PropertyClass *> registered;
  QMap<QString, QString> overrides;
  bool differential = false;
  std::unique_ptr<TextProgressBar> progressBar;
  bool quiet = false;
  bool verbose = false;
};
