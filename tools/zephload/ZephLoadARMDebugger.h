#pragma once

#include "SarnelARMDebugger.h"
#include "XMLDocument.h"

#include <memory>

// The ARM debugger of zephload.  With no main window to ask, its display
// settings come from the Debug script object, source lines from the Debug
// object's file cache, the register description from the installation's
// targets/cpu_registers.xml and the memory map from the project.
class ZephLoadARMDebugger : public SarnelARMDebugger
{
public:
  using SarnelARMDebugger::SarnelARMDebugger;
  ~ZephLoadARMDebugger() override;

  int hostDefault() override { return 1; }
  bool hostShowLabels() override;
  bool hostShowSource() override;
  int hostDisplayLimit() override;
  int hostStringLimit() override;
  bool hostStepUsingHardwareStep() override { return false; }
  // What went wrong serving the program (a debug I/O request that read
  // past the end of memory, a semihosting call) goes to standard error.
  void hostReportError(const QString &text) override;
  QString hostLocateSourceFile(const QString &path) override { return path; }
  QString hostSourceLine(const QString &path, int line) override;
  int hostMaximumBacktraceCalls() override { return 100; }
  // Read afresh each time; null when the file cannot be read.
  XMLDocument *hostRegisterDescription() override;
  void hostReleaseRegisterDescription(XMLDocument *document) override;
  XMLElement *hostMemoryMap() override;
  void hostReleaseMemoryMap(XMLElement *memoryMap) override;
  int64_t hostThreadLocalStorageBase() override { return 0; }
  QString hostNameForAddress(uint32_t) override { return QString(); }

private:
  std::unique_ptr<XMLDocument> memoryMapDocument;
};
