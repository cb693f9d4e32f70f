// The interface between the generic target interface and a user-supplied
// debug library.  The library exports
//   extern "C" ARMGenericDebugInterface *AllocateARMGenericDebugInterface();
//   extern "C" void ReleaseARMGenericDebugInterface(ARMGenericDebugInterface *);  (optional)
// and its object lays out every operation below in this order.  Results
// named ok are non-zero for success; after a failure the program asks
// lastError for the text it reports.  The helpers object is the program's
// side, handed to the library once after allocation.
#ifndef MORVALEN_ARMGENERICDEBUGINTERFACE_H
#define MORVALEN_ARMGENERICDEBUGINTERFACE_H

#include <cstdint>

// The two abstract classes here are the two directions of a binary boundary: the program calls the
// library through ARMGenericDebugInterface, and the library calls back through the helpers object.
// Control passes by virtual-table position rather than by name, so inserting, removing or
// reordering an operation, or changing its signature, makes an already built library run the wrong
// function with no compile or link error. Parameters are plain integers, flags and pointers, so
// neither side needs the other's string or container types.
class ARMGenericDebugInterfaceHelpers
{
public:
  // The define calls return an untyped handle, which the library keeps and passes to the property
  // accessors below. The compiler cannot tell a text handle from a number handle, so the library
  // has to remember which accessor fits.
  virtual void *defineEnumerationProperty(const char *name, const char *values, const char *group, const char *shortText,
                                          const char *longText, const char *defaultValue, int order) = 0;
  virtual void *defineFileProperty(const char *name, const char *group, const char *shortText, const char *longText,
                                   const char *defaultValue, int order) = 0;
  virtual void *defineIntegerProperty(const char *name, int minimum, int maximum, const char *suffix,
                                      const char *specialValue, const char *group, const char *shortText,
                                      const char *longText, int defaultValue, int order) = 0;
  virtual void *defineStringProperty(const char *name, const char *group, const char *shortText, const char *longText,
                                     const char *defaultValue, int isList, int order) = 0;
  virtual void *defineInfoText(const char *group, const char *shortText, const char *longText) = 0;
  virtual void *defineInfoNumber(const char *suffix, const char *specialValue, const char *group, const char *shortText,
                                 const char *longText) = 0;
  virtual const char *propertyText(void *handle) = 0;
  virtual int propertyNumber(void *handle) = 0;
  virtual void setPropertyText(void *handle, const char *text) = 0;
  virtual void setPropertyNumber(void *handle, int value) = 0;
  virtual void message(const char *text) = 0;
  // Progress runs as a bracket: beginProgress sets the maximum that later values are measured
  // against, so with a maximum of 200, progress(50) is a quarter done. A path that leaves early
  // still has to reach endProgress.
  virtual void beginProgress(const char *text, int maximum) = 0;
  virtual void progress(int value) = 0;
  virtual void endProgress() = 0;
  virtual int symbolValue(const char *name) = 0;
  // Writes the zero-terminated text in buffer to the target terminal and
  // answers the position in buffer up to which typed input was placed
  // (never past buffer + size - 1).
  virtual char *terminalIO(char *buffer, unsigned size) = 0;
  virtual void addPCSample(uint32_t time, uint32_t pc) = 0;
  virtual const char *expandMacros(const char *text) = 0;
  virtual void setDebugInterfaceParameter(const char *name, int value) = 0;
  virtual void decodeSWO(const uint32_t *data, int count) = 0;

protected:
  // Protected and non-virtual: the library cannot delete the program's object through this type,
  // and the destructor takes no place in the virtual table.
  ~ARMGenericDebugInterfaceHelpers() = default;
};

class ARMGenericDebugInterface
{
public:
  virtual bool isAvailable() = 0;
  virtual const char *implementation() = 0;
  virtual void setHelpers(ARMGenericDebugInterfaceHelpers *helpers) = 0;
  // No call exists to give this text back, so it stays the library's and has to outlive the
  // return; a buffer local to the function would not do.
  virtual const char *lastError() = 0;
  virtual int attachedDeviceCount() = 0;
  virtual bool hasConnectionParameter() = 0;
  virtual const char *connectionParameterDescription() = 0;
  virtual const char *connectionParameterValue(int index) = 0;
  virtual int adapterFlag(int *value, int argument) = 0;
  virtual int open(const char *parameter, int useSWD) = 0;
  virtual void close() = 0;
  virtual bool resetAndStopAvailable(int delay) = 0;
  virtual int resetAndStop(int delay) = 0;
  virtual int setNSRST(int level) = 0;
  virtual bool jtagFrequencyAvailable(uint32_t frequency, int b) = 0;
  virtual void setJTAGFrequency(uint32_t frequency) = 0;
  virtual bool jtagAvailable() = 0;
  virtual int shiftBits(const uint8_t *tdi, const uint8_t *tms, uint8_t *tdo, int count) = 0;
  // Unlike shiftBits, this passes no TMS sequence, so the library itself has to move the TAP
  // controller to the instruction or data register and back.
  virtual int scan(int isIR, int pre, int post, int count, const uint8_t *tdi, uint8_t *tdo) = 0;
  // The pre and post counts pad for other devices on the JTAG chain. A bypassed neighbour with a
  // 4-bit instruction register adds 4 to the IR padding on its side but only 1 to the DR padding.
  virtual uint32_t selectDevice(const char *deviceName, int coreCode, int littleEndian, int irPre, int irPost, int drPre,
                                int drPost) = 0;
  virtual int writeDebugRegisters(uint32_t reg, int count, const uint32_t *values, int zero, uint32_t *scratch) = 0;
  virtual int readDebugRegisters(uint32_t reg, int count, uint32_t *values, int zero, uint32_t *scratch) = 0;
  // No length accompanies the register array here or in restart, so both sides must agree on its
  // size and order.
  virtual int halt(uint32_t *registers) = 0;
  virtual int restart(const uint32_t *registers, int singleStep) = 0;
  virtual int writeMemory(uint32_t address, int count, const uint8_t *bytes, int byteAccess) = 0;
  virtual int readMemory(uint32_t address, int count, uint8_t *bytes, int byteAccess) = 0;
  virtual int writeHalfwords(uint32_t address, int count, const uint16_t *halfwords) = 0;
  virtual int readHalfwords(uint32_t address, int count, uint16_t *halfwords) = 0;
  virtual int writeWords(uint32_t address, int count, const uint32_t *words) = 0;
  virtual int readWords(uint32_t address, int count, uint32_t *words) = 0;
  // The operand order differs from ARMDIDebugInterface::readCoprocessor, which takes op1 straight
  // after cp. Coprocessor 15 with op1 3, CRn 7, CRm 10, op2 1 is passed there as 15, 3, 7, 10, 1
  // but here as 15, 7, 10, 3, 1. All are int, so a mix-up compiles.
  virtual int readCoprocessor(int cp, int crn, int crm, int opc1, int opc2, uint32_t *value) = 0;
  virtual int writeCoprocessor(int cp, int crn, int crm, int opc1, int opc2, uint32_t value) = 0;
  virtual bool traceAvailable(int kind) = 0;
  virtual int startTrace(int kind, int parameter) = 0;
  virtual int stopTrace(int kind) = 0;
  // The library hands out its own buffer through words; it goes back through releaseTraceData and
  // not through free or delete, because the two modules may use different heaps.
  virtual void traceData(uint32_t **words, int *count) = 0;
  virtual void releaseTraceData(uint32_t *words) = 0;
  virtual bool canProgramFlash() = 0;
  virtual int eraseChip() = 0;
  virtual bool isConnected() = 0;
  virtual int programFlash(uint32_t address, int length, const uint8_t *bytes, int last) = 0;
  virtual bool isHalted() = 0;
  virtual bool pcSamplingAvailable(int enable) = 0;
  virtual void setPCSampling(int enable) = 0;
  virtual bool handlesKWN(int enable, uint32_t address) = 0;
  virtual void setKWNControlBlock(int enable, uint32_t address) = 0;
  virtual int readKWN(int channel, uint8_t *buffer, int size) = 0;
  virtual void writeKWN(int channel, const uint8_t *bytes, int count) = 0;
  virtual void connected() = 0;
  virtual void disconnecting(int a, int b) = 0;
  virtual void clearTraceRanges() = 0;
  virtual void addTraceRange(uint32_t address, int exclude, void *breakpoint) = 0;
  virtual bool handlesBreakpoints() = 0;
  virtual int setExecutionBreakpoint(uint32_t address) = 0;
  virtual void clearExecutionBreakpoint(uint32_t address) = 0;
  virtual int setDataBreakpoint(uint32_t address, uint32_t addressMask, uint32_t value, uint32_t valueMask,
                                int access) = 0;
  // Only the address identifies what to clear, so two data breakpoints at one address with
  // different masks or values cannot be told apart here.
  virtual void clearDataBreakpoint(uint32_t address) = 0;
  virtual void setVectorCatch(uint32_t mask) = 0;
  virtual void stopReason(uint32_t *a, uint32_t *b, uint32_t *c, uint32_t *d) = 0;
  virtual void writeAPWord(int accessPort, uint32_t address, uint32_t value) = 0;
  virtual void readAPWord(int accessPort, uint32_t address, uint32_t *value) = 0;
  virtual int commWrite(int count, const uint32_t *words, int timeout, int flag) = 0;
  virtual int commRead(int count, uint32_t *words, int timeout) = 0;

protected:
  // The program cannot delete the library's object through this type; it goes back through the
  // library's release function, where one is exported.
  ~ARMGenericDebugInterface() = default;
};

// The exported symbols are looked up at run time and cast to these types, a cast nobody checks, so
// they must match the exports exactly. The release export is optional, so its pointer can be null
// and needs testing before the call.
typedef ARMGenericDebugInterface *(*AllocateARMGenericDebugInterfaceFunction)();
typedef void (*ReleaseARMGenericDebugInterfaceFunction)(ARMGenericDebugInterface *);

#endif
