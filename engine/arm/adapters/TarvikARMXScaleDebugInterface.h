// TarvikARMXScaleDebugInterface: the XScale debug interface on the native
// engine.  At reset it loads the debug handler into the core's mini
// instruction cache (LDIC) with branches to it on the reset vectors, holds
// the core in reset with halt mode and the reset trap set in DCSR, and
// lets it go; the handler then reports the register state through DBGTX
// and serves the commands the interface sends through DBGRX: memory reads
// and writes, a CRC, the debug registers, the vector-line download
// handshake, the register state back and resume, the control register.
#ifndef MORVALEN_TARVIKARMXSCALEDEBUGINTERFACE_H
#define MORVALEN_TARVIKARMXSCALEDEBUGINTERFACE_H

#include <QString>
#include <functional>

#include "ARMDState.h"
#include "ARMRegisters.h"
#include "ARMXScaleDebugInterface.h"

class TarvikARMXScaleDebugInterface : public ARMXScaleDebugInterface
{
public:
  enum : uint32_t { IDCODE = 0x7E, SELDCSR = 0x09 };
  // What the interface takes from its target interface.
  struct Host
  {
    // The handler-file and handler-address properties (the file already
    // macro-expanded; the address empty for the default).
    QString handlerFile;
    QString handlerAddress;
    int stopTimeoutMs = 2000;
    int stepTimeoutMs = 2000;
    int resetTimeoutMs = 5000;
    // Called between tries while waiting for the core.
    std::function<void()> idle;
    // The target's debug-access bracket around memory commands.
    std::function<void(uint32_t address, uint32_t length)> beginDebugAccess;
    std::function<void()> endDebugAccess;
    // The address of the instruction the core executes after the one at
    // the pc of the register block: the branch target when it changes the
    // flow, else the next one; Thumb addresses with bit 0 set.
    std::function<uint32_t()> nextInstruction;
  };

  // state is not owned.
  TarvikARMXScaleDebugInterface(ARMDState *state, Host host);

  // The reset line (assertReset), nTRST high, the TAP reset; with open the
  // IDCODE.
  void connect(bool open, bool assertReset);
  uint32_t idcode() override;
  void setNTRST(int level) override { s->operations.ARMD_setNTRST(s, level); }
  void resetDebugInterface() override { hardResetDebugInterface(); }
  void runTestIdle() override { s->operations.ARMD_runTestIdle(s); }
  void setNSRST(int level) override { s->operations.ARMD_setNSRST(s, level); }
  uint32_t lastIdcode = 0;
  void hardResetDebugInterface();

  // ---- The core ------------------------------------------------------------------
  void prepareReset() override;
  bool isHalted() override;
  bool waitForDebugState(int timeoutMs) override;
  void pollStopped(bool &stopped) override;
  // Without a handler loaded (a fresh connection) the only way into debug
  // state is the handler download at reset: stop does that.
  void stop() override;
  // The download leaves the core stopped at the reset vector.
  void resetAndHalt(int delayMs) override;
  void go() override;
  // One instruction with IRQ and FIQ masked and the exception traps set:
  // instruction breakpoint 0 on the next instruction; "Cannot single
  // step".  The interrupt masks the program had come back in the CPSR.
  bool stepsInHardware() const override { return bool(host.nextInstruction); }
  void step() override;
  int stopReason() override;
  uint32_t vectorCatchCause() const override { return catchCause; }
  void setVectorCatch(uint32_t mask) override;
  bool checkVectorCatch() const override { return true; }
  bool hasDebugHandler() const override { return true; }

  // ---- Registers (the block the handler reported) ----------------------------
  void readRegister(int number, ARMRegisters &cache) override;
  void writeRegister(int number, uint32_t value) override;
  const ARMRegisters &registerBlock() const { return block; }

  // ---- Memory through the handler ------------------------------------------------
  void writeWord(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t peekWord(uint32_t address) override;
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;
  // The handler's CRC-32 of the range against the data's.
  bool verifyMemory(uint32_t address, uint32_t length, const uint8_t *data);

  // ---- The comms channel (DBGRX / DBGTX while the program runs) ---------------
  // One word within timeoutMs of no progress: "Read from ARM debug comm
  // port timed out" / "Write to ARM debug comm port timed out".
  bool commReadWord(uint32_t &word, int timeoutMs) override;
  bool commWriteWord(uint32_t word, int timeoutMs) override;
  bool commWordReady() override { return false; }

  // ---- Debug registers ---------------------------------------------------------
  void writeDebugControl(int index, uint32_t value) override;
  uint32_t readDebugControl(int index) override { return index >= 0 && index < 6 ? debugControl[index] : 0; }
  // Command 15; "cannot get control register (...)".
  uint32_t controlRegister();

  int handlerVersion = 0;
  uint32_t lowVectors[8] = {}, highVectors[8] = {};
  uint32_t debugControl[6] = {};
  bool handlerRunning = false;
  int resetPulseMs = 10, resetWaitMs = 400, resetClocksBefore = 2030, resetClocksAfter = 15;
  uint32_t vectorCatchMask = 0;

private:
  // One word to the handler / from it, within timeoutMs; false when none moved.
  bool transmit(uint32_t word, int timeoutMs = 1000);
  bool receive(uint32_t &word, int timeoutMs = 1000);
  // The register state after an entry: false when the core still runs.
  bool readRegisterState();
  void writeRegisterState();
  void synchroniseVectors();
  // Command words then count replies; each failure text is thrown.
  void readCommand(uint32_t command, uint32_t address, uint32_t count, uint32_t *replies, const char *what);
  void writeCommand(uint32_t command, uint32_t address, uint32_t count, const uint32_t *words, uint32_t expectedEnd,
                    const char *what);
  uint32_t dcsrBase() const { return (vectorCatchMask << 16) | 0x40010000u; }
  void bracketBegin(uint32_t address, uint32_t length);
  void bracketEnd();

  ARMDState *s;
  Host host;
  ARMRegisters block{true};
  uint32_t catchCause = 0;
};

#endif
