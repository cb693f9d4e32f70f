#pragma once

#include "ESClass.h"
#include "LoadFileList.h"
#include "TargetInterfaceFactory.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DebuggerBreakpoint;
class ESContext;
class ESObject;
class Frame;
class SymbolicDebuggerInterface;
class TargetInterface;
class TextTargetIOServerTerminal;

// The script object "Debug" of zephload, and the state of its connection:
// the selected target interface and its kind, the load files to download,
// the breakpoints scripts set, the location shown at a stop and the print
// settings.  The run selects, connects, downloads and disconnects through
// it; scripts and console lines debug through its methods.
class Loader : public ESClass
{
public:
  // A breakpoint set by Debug.breakexpr or Debug.breakline.
  struct BreakpointRecord
  {
    int number = 0;
    DebuggerBreakpoint *breakpoint = nullptr;
    bool isExpression = false;
    QString text;  // the expression, or the file path
    int line = 0;  // line breakpoints only
  };

  // Method indices of the Debug object (2 and 13 are not used).
  enum Method {
    BreakExpr = 0, BreakLine = 1, BreakNow = 3, DeleteBreak = 4, ShowBreak = 5, ShowExceptions = 6,
    EnableException = 7, StepInto = 8, StepOver = 9, Go = 10, StepOut = 11, Evaluate = 12, Print = 14,
    PrintRegisters = 15, PrintLocals = 16, PrintGlobals = 17, Wait = 18, Stopped = 19, Quit = 20, Where = 21,
    Locate = 22, LocatePC = 23, LocateRegisters = 24, Disassembly = 25, Source = 26, GetFileName = 27,
    GetLineNumber = 28, SetPrintRadix = 29, SetPrintArray = 30, SetPrintString = 31, Echo = 32
  };

  Loader();
  ~Loader() override;
  Loader(const Loader &) = delete;
  Loader &operator=(const Loader &) = delete;

  // Script class: the Debug methods by index, and the Debug object.
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;

  // ---- Target --------------------------------------------------------------
  // The selected target; HException "No target selected" when none.
  TargetInterface *target() const;
  bool hasTarget() const { return targetInterface != nullptr; }
  // The factory entry of the selected target's kind, null when none.
  const TargetInterfaceFactory::Type *kindEntry() const { return kind; }
  // Selects by the name of a configured target, of an entry of the target
  // definition file, or by a kind's class name or id; the target selected
  // before is disconnected and deleted.
  void selectTarget(const QString &name);
  void connect();
  void disconnect();
  // Erases, downloads and verifies every load file.
  void download(bool eraseAll, bool download, bool verify);
  // The target listing: configured targets, the entries of the target
  // definition file and the factory's kinds.
  QString targetListing() const;

  LoadFileList &loadFiles() { return files; }
  void setLoaderName(const QString &name) { loaderName = name; }
  const QString &flashLoaderName() const { return loaderName; }

  // ---- What the run provides ------------------------------------------------
  void setTargetInterfaceFactory(TargetInterfaceFactory *factory) { this->factory = factory; }
  TargetInterfaceFactory *targetInterfaceFactory() const { return factory; }
  // The directory above bin; its "targets/targets.xml" is the target
  // definition file.
  void setInstallDirectory(const QString &directory) { installDirectory = directory; }
  // The debugger and the console exist while a program is served or
  // debugged; both are not owned.
  void setDebugger(SymbolicDebuggerInterface *debugger);
  SymbolicDebuggerInterface *debugger() const { return debuggerInterface; }
  void setTerminal(TextTargetIOServerTerminal *terminal) { this->terminal = terminal; }
  // One step of the console loop; Debug.wait calls it until the program
  // stops.
  void setPollFunction(std::function<void()> poll) { pollFunction = std::move(poll); }

  // ---- Location --------------------------------------------------------------
  void showFrame(int number);
  // The program stopped: the stopped state, then frame 0.
  void showStop();
  bool isStopped() const { return stopped; }
  void setStopped(bool on) { stopped = on; }
  // The text of a source line through the cache; empty beyond the file.
  QString sourceLine(const QString &path, int line);
  const QString &locatedFile() const { return file; }
  int locatedLine() const { return line; }
  uint32_t locatedAddress() const { return address; }

  // ---- Display settings (also what the debugger asks its host) ---------------
  bool disassemblyShowsLabels() const { return disassemblyLabels; }
  bool disassemblyShowsSource() const { return disassemblySource; }
  int disassemblyBytesBefore() const { return disassemblyBefore; }
  int disassemblyBytesAfter() const { return disassemblyAfter; }
  bool isSourceMode() const { return sourceMode; }
  int printRadixValue() const { return printRadix; }
  const std::vector<BreakpointRecord> &breakpointRecords() const { return breakpoints; }

protected:
  // Output of the Debug methods, one line each: the console when there is
  // one, else standard output.
  virtual void printLines(const QStringList &lines);

private:
  ESValue callMethod(ESContext *context, int index, int argc, ESValue *args);
  SymbolicDebuggerInterface *requireDebugger() const;
  // The located frame while the debugger still has it, else null.
  Frame *locatedFrame() const;
  bool createTarget(const QString &className);
  bool createTargetFromElement(const QDomElement &element);
  void deleteTarget();
  void downloadThroughLoader(bool download, bool verify);
  void downloadDirectly(bool eraseAll, bool download, bool verify);
  QStringList configuredTargetNames() const;
  // The entries of the target definition file that are not initialised,
  // each with its label.
  struct DefinitionEntries
  {
    QDomDocument document;
    QList<QPair<QDomElement, QString>> list;
  };
  DefinitionEntries definitionEntries() const;
  QString printedValue(const QString &expression, const QString &format);
  // The expression with the registers spelt as gdb does ($pc, $sp, $r0) in
  // the debugger's spelling (@pc); a program symbol of such a name stays.
  // forDisplay: the name shown for the value (gdb's special registers as
  // @primask, not as the expression that reads them).
  QString registerSpellings(const QString &expression, bool forDisplay = false) const;
  QStringList frameLines();
public:
  // Whether where() goes on past main into the code that called it.
  void setBacktracePastMain(bool on) { backtracePastMain = on; }

private:
  bool backtracePastMain = false;
  // The core's registers and values, for a program without a register
  // description.
  QStringList coreRegisterLines();
  void printRegisters(ESContext *context, int argc, ESValue *args);
  // Keeps a breakpoint that is not temporary under the next number.
  int recordBreakpoint(DebuggerBreakpoint *breakpoint, bool isExpression, const QString &text, int lineNumber);
  void deleteBreakpoints(int number);
  QStringList breakpointLines(int number) const;
  int waitForStop(int milliseconds);
  bool cacheFile(const QString &path);

  TargetInterface *targetInterface = nullptr;
  const TargetInterfaceFactory::Type *kind = nullptr;
  LoadFileList files;
  bool stopped = false;
  int printRadix = 16;
  int arrayLimit = 32;
  bool printStrings = true;
  QString floatFormat = QStringLiteral("%g");
  int nextBreakpointNumber = 1;
  std::vector<BreakpointRecord> breakpoints;
  bool sourceMode = true;
  Frame *frame = nullptr;
  QString file;
  int line = 0;
  uint32_t address = 0;
  QString cachedFile;
  QStringList cachedLines;
  QString loaderName;
  int disassemblyBefore = 0;
  int disassemblyAfter = 0;
  bool disassemblyLabels = true;
  bool disassemblySource = true;
  int sourceBefore = 0;
  int sourceAfter = 0;

  TargetInterfaceFactory *factory = nullptr;
  QString installDirectory;
  SymbolicDebuggerInterface *debuggerInterface = nullptr;
  TextTargetIOServerTerminal *terminal = nullptr;
  std::function<void()> pollFunction;
};
