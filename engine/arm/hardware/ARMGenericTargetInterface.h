// ARMGenericTargetInterface: the ARM hardware target interface over a
// user-supplied debug library.  The library, named by the DLLFileName
// property (typically from a target definition), serves the adapter side
// through ARMGenericDebugInterface; this interface hands it the helpers
// through which it defines its own properties, and runs the ARM7/ARM9,
// ARM11 or Cortex-M debug interface over the library.  Where the library
// takes a task over (flash programming, breakpoints, the KWN console) the
// library does it.
//
// A library is loaded only from the installation's or the user's own
// directories, or after the approval hook says yes; the message names the
// file loaded.
#ifndef MORVALEN_ARMGENERICTARGETINTERFACE_H
#define MORVALEN_ARMGENERICTARGETINTERFACE_H

#include <functional>
#include <memory>
#include <vector>

#include "ARMGenericDebugInterface.h"
#include "ARMHardwareTargetInterface.h"
#include "TargetLibraryApproval.h"

class PropertyClass;
class TargetInterfacePropertyValue;

class ARMGenericTargetInterface : public ARMHardwareTargetInterface, public ARMGenericDebugInterfaceHelpers
{
public:
  // Decides whether a library outside the installation and user
  // directories may be loaded: asked with its absolute path and the kind of
  // library. One hook serves every library a target loads (the simulator's
  // memory simulation too).
  using LibraryApprover = TargetLibraryApproval::Approver;
  static void setLibraryApprover(LibraryApprover approver);

  ARMGenericTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper,
                            const QString &displayName = QStringLiteral("Generic"));
  ~ARMGenericTargetInterface() override;

  QString implementation() override;
  void propertyValues(PropertyValueList &list) override;
  bool loadDefinition(const QDomElement &element) override;
  QString icon() override;
  void download(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential) override;
  void pollKWN() override;
  void setKWNControlBlock(bool enable, uint32_t address);
  int prefersSWD(bool &out) override;
  // While the library is connected it programs the flash itself: no loader
  // runs (starting and stopping one only marks it), none applies, nothing
  // is erased for a load file, and whether to erase all before a download
  // is the project's setting.
  void startLoader() override;
  void stopLoader() override;
  bool loaderIsRunning() const { return loaderRunning; }
  QStringList loaderNames() override;
  void eraseLoadFile(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential) override;
  bool eraseAllBeforeDownload() override;
  // The target's erase of all memory: the library erases the chip while it
  // is connected and can program flash ("Erasing Chip" in the log).  The
  // erase of the target as a memory interface stays the hardware target's.
  void eraseAllTargetMemory() override;

  // ---- JTAG through the library ---------------------------------------------------
  bool hasJTAG() override { return libraryLoaded && library->jtagAvailable(); }
  int maxScanLength(bool) override { return 8192; }
  void packScanChain(unsigned value, int first, int last) override;
  unsigned unpackScanChain(int first, int last) override;
  void fillScanChain(bool bit, int first, int last) override;
  void scanIR(int bits, int count) override;
  void scanDR(int bits, int count) override;
  void setTMS(bool level) override { tmsLevel = level; }
  void setTDI(bool level) override { tdiLevel = level; }
  int getTDO() override { return tdoLevel; }
  void clockTCK() override;
  void resetTAP() override;
  int selectedDeviceType() override { return ADIv5; }

  // ---- The library ------------------------------------------------------------
  QString dllFileName() const;
  void setDLLFileName(const QString &path);
  bool libraryIsLoaded() const { return libraryLoaded; }
  ARMGenericDebugInterface *debugLibrary() const { return library; }
  void loadLibraryFile();
  void releaseLibrary();

  // ---- ARMGenericDebugInterfaceHelpers -------------------------------------
  void *defineEnumerationProperty(const char *name, const char *values, const char *group, const char *shortText,
                                  const char *longText, const char *defaultValue, int order) override;
  void *defineFileProperty(const char *name, const char *group, const char *shortText, const char *longText,
                           const char *defaultValue, int order) override;
  void *defineIntegerProperty(const char *name, int minimum, int maximum, const char *suffix, const char *specialValue,
                              const char *group, const char *shortText, const char *longText, int defaultValue,
                              int order) override;
  void *defineStringProperty(const char *name, const char *group, const char *shortText, const char *longText,
                             const char *defaultValue, int isList, int order) override;
  void *defineInfoText(const char *group, const char *shortText, const char *longText) override;
  void *defineInfoNumber(const char *suffix, const char *specialValue, const char *group, const char *shortText,
                         const char *longText) override;
  const char *propertyText(void *handle) override;
  int propertyNumber(void *handle) override;
  void setPropertyText(void *handle, const char *text) override;
  void setPropertyNumber(void *handle, int value) override;
  void message(const char *text) override;
  void beginProgress(const char *text, int maximum) override;
  void progress(int value) override;
  void endProgress() override;
  int symbolValue(const char *name) override;
  char *terminalIO(char *buffer, unsigned size) override;
  // A sample the library took joins the Cortex-M interface's list.
  void addPCSample(uint32_t time, uint32_t pc) override;
  const char *expandMacros(const char *text) override;
  // "set_adiv5_AHB_ap_num" and "component_base" on the Cortex-M interface.
  void setDebugInterfaceParameter(const char *name, int value) override;
  // The Cortex-M debug interface tells the library when debugging begins
  // (after the target's own begin) and ends (before the target's end).
  int debugBegin() override;
  int debugEnd() override;
  // With a library that handles breakpoints every breakpoint is its.
  ARMBreakpoint *setBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                               int flags, bool forceHardware) override;
  // Serial wire output the library hands up (one byte in the low bits of
  // each word) decoded as ITM packets on a Cortex-M debug interface: its
  // samples join the interface's, port 0 text goes to the log.
  void decodeSWO(const uint32_t *data, int count) override;

  // The largest block one programFlash call takes.
  enum { programBlock = 102400, fillBlock = 10240, kwnBufferSize = 32768 };

protected:
  void openAdapter(bool open, bool identify) override;
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;
  void closeAdapter() override;
  void adapterSelectDevice(int irPre, int irPost, int drPre, int drPost) override;

private:
  struct LibraryProperty
  {
    std::unique_ptr<PropertyClass> propertyClass;
    std::unique_ptr<TargetInterfacePropertyValue> value;
  };
  class DLLValue;
  class LibraryPort;
  LibraryProperty *addProperty(PropertyClass *p, bool info);
  bool libraryConnected();
  // The helpers' status line for a debug interface (an empty text clears it).
  std::function<void(const QString &)> statusHook();
  [[noreturn]] void throwLibraryError(const char *fallback);

  std::vector<std::unique_ptr<LibraryProperty>> libraryProperties, libraryInfoProperties;
  std::unique_ptr<PropertyClass> dllFileClass, hostClass;
  std::unique_ptr<DLLValue> dllFileValue;
  std::unique_ptr<TargetInterfacePropertyValue> hostValue;
  bool libraryLoaded = false;
  // Why the library named was not loaded (empty when it was, or none is
  // named).
  QString libraryProblem;
  void *libraryHandle = nullptr;
  ARMGenericDebugInterface *library = nullptr;
  std::unique_ptr<LibraryPort> port;
  QByteArray textBuffer;
  int progressMaximum = 0;
  bool kwnByLibrary = false;
  uint8_t tdiBits[1024] = {}, tdoBits[1024] = {};
  int irPre = 0, irPost = 0, drPre = 0, drPost = 0;
  bool tmsLevel = true, tdiLevel = true;
  int tdoLevel = 0;
  std::vector<uint8_t> kwnBuffer;
};

#endif
