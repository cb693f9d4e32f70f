// Trace set-up on a Cortex-M core: the ITM and the DWT's sampling and
// exception trace, the TPIU's serial wire or parallel port, the Micro Trace
// Buffer and its read-out, and the PC samples taken while the core runs.
#include <algorithm>
#include <cstring>

#include "ARMITMDecoder.h"
#include "ARMv7MBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "ARMv7MDebugInterface.h"
#include "HException.h"
#include "MemoryAccessPort.h"
#include "ITMDecoder.h"
#include "TraceHost.h"
#include "TraceRecordWords.h"

namespace {

const uint32_t ITM_TER = 0xE0000E00u, ITM_TPR = 0xE0000E40u, ITM_TCR = 0xE0000E80u;
const uint32_t TPIU_CSPSR = 0xE0040004u, TPIU_ACPR = 0xE0040010u, TPIU_SPPR = 0xE00400F0u,
               TPIU_FFCR = 0xE0040304u;

} // namespace

void ARMv7MDebugInterface::setTraceConfiguration(int type, int etmId, int itmId)
{
  traceInterfaceType = type;
  etmTraceId = etmId;
  itmTraceId = itmId;
}

bool ARMv7MDebugInterface::etmTraceAvailable() const
{
  return etmBase && etmTraceId && (traceInterfaceType == 2 || traceInterfaceType == 1);
}

bool ARMv7MDebugInterface::etbTraceSelected() const
{
  return etbBase && traceInterfaceType == 2;
}

bool ARMv7MDebugInterface::itmTraceAvailable() const
{
  if (!itmBase)
    return false;
  if (traceInterfaceType == 0)
    return true;
  return itmTraceId && (traceInterfaceType == 2 || traceInterfaceType == 1);
}

bool ARMv7MDebugInterface::itmIsSeparate() const
{
  return itmBase != 0xE0000000u && itmTraceId;
}

bool ARMv7MDebugInterface::mtbTraceSelected() const
{
  return mtbBase && traceInterfaceType == 3;
}

bool ARMv7MDebugInterface::mtbDwtPresent() const
{
  return mtbDwtBase != 0;
}

void ARMv7MDebugInterface::configureITM(int busId, int timestampMode, uint32_t enableMask, uint32_t privilegeMask,
                                        int sampleInterval, bool exceptionTrace, bool withPC)
{
  // TCR: ITMENA, DWTENA and with timestamps TSENA (local) or TSENA and
  // GTSFREQ (global), the trace bus ID in bits 16 to 22.
  const uint32_t mode = timestampMode == 1 ? 11u : timestampMode == 2 ? 0xC0Bu : 9u;
  writeWordChecked(ITM_TCR, uint32_t(busId) << 16 | mode);
  writeWordChecked(ITM_TER, enableMask);
  writeWordChecked(ITM_TPR, privilegeMask);
  // Data tracepoints: the DWT sends the value, with the PC when asked, of
  // each matching access.
  for (ARMv7MDataBreakpoint *t : traceList)
    if (t->flags() & 0x100000) {
      const bool read = (t->flags() & 8) != 0, write = (t->flags() & 0x10) != 0;
      const uint32_t kind = read && !write ? 1 : write && !read ? 2 : 0;
      static const uint32_t withPCCodes[] = {3, 14, 15}, withoutPCCodes[] = {2, 12, 13};
      t->setFunction(withPC ? withPCCodes[kind] : withoutPCCodes[kind]);
      t->apply();
    }
  // DWT_CTRL: CYCCNTENA, and for PC sampling PCSAMPLENA with the tap
  // (CYCTAP for intervals of 1024 cycles and more) and POSTPRESET giving
  // the interval; POSTINIT is written first so that the counter starts
  // from it.
  uint32_t control = 1;
  if (sampleInterval) {
    const uint32_t v = uint32_t(sampleInterval / 64 - 1) & 0xFu, w = uint32_t(sampleInterval / 1024 - 1) & 0xFu;
    const bool coarse = sampleInterval > 1023;
    const uint32_t preset = coarse ? w : v;
    writeWordChecked(DWT_CTRL, preset * 32 + 1);
    control = (coarse ? w * 32 + 513 : v * 32 + 1) | 0x1000u | preset << 1;
  }
  if (exceptionTrace)
    control |= 0x10000u;
  writeWordChecked(DWT_CTRL, control);
}

void ARMv7MDebugInterface::disableITM()
{
  writeWordChecked(ITM_TCR, 0);
}

void ARMv7MDebugInterface::configureSWO(uint32_t clockHz, uint32_t baud)
{
  if (baud == 0)
    throw HException("The SWO baud rate is not set");
  writeWordChecked(TPIU_SPPR, 2);
  writeWordChecked(TPIU_ACPR, clockHz / baud - 1);
  writeWordChecked(TPIU_FFCR, 0x100);
}

void ARMv7MDebugInterface::configureTracePort(int width)
{
  writeWordChecked(TPIU_SPPR, 0);
  if (width > 0)
    writeWordChecked(TPIU_CSPSR, 1u << (width - 1));
}

void ARMv7MDebugInterface::configureMTB(uint32_t buffer, uint32_t size)
{
  if (buffer == 0)
    buffer = readWord(mtbBase + 12);
  mtbBuffer = buffer;
  writeWordChecked(mtbBase, buffer);
  uint32_t mask = 0;
  for (uint32_t bytes = 16; bytes < size && mask < 11; bytes *= 2)
    ++mask;
  writeWordChecked(mtbBase + 4, mask | 0x80000000u);
}

void ARMv7MDebugInterface::stopMTB()
{
  writeWordChecked(mtbBase + 4, readWord(mtbBase + 4) & ~0x80000000u);
}

void ARMv7MDebugInterface::readMTBTrace(std::vector<TraceRecord> &records)
{
  const uint32_t position = readWord(mtbBase), master = readWord(mtbBase + 4);
  const uint32_t bytes = 1u << ((master & 0x1Fu) + 4);
  const uint32_t writeOffset = (position & ~7u) & (bytes - 1);
  const bool wrapped = (position & 4u) != 0;
  const uint32_t words = wrapped ? bytes / 4 : writeOffset / 4;
  const uint32_t start = wrapped ? writeOffset / 4 : 0;
  std::vector<uint32_t> buffer(words);
  if (words)
    readMemory(mtbBuffer, words * 4, reinterpret_cast<uint8_t *>(buffer.data()));
  uint32_t vectors[48];
  readMemory(readWord(VTOR), sizeof vectors, reinterpret_cast<uint8_t *>(vectors));
  auto instruction = [&](uint32_t address) {
    TraceRecord r;
    r.kind = TraceRecord::InstructionExecuted;
    r.address = address | 1u;
    records.push_back(r);
  };
  int lastException = -1;
  for (uint32_t i = 0; i + 1 < words; i += 2) {
    const uint32_t source = buffer[(start + i) % words], destination = buffer[(start + i + 1) % words];
    if (!(source & 1u) || (destination & 1u)) {
      instruction(source & ~1u);
      if ((destination & ~1u) != 0xFFFFFFF8u)
        instruction(destination & ~1u);
      continue;
    }
    TraceRecord e;
    e.address = 0xFFFFFFFFu;
    if ((source & ~1u) == 0xFFFFFFF8u) {
      // The return from the exception entered last.
      e.kind = TraceRecord::ExceptionReturned;
      e.value = uint32_t(lastException);
      lastException = -1;
    } else {
      int number = -1;
      for (int n = 0; n < 48 && number < 0; ++n)
        if (vectors[n] == (destination | 1u))
          number = n;
      e.kind = TraceRecord::ExceptionEntered;
      e.value = uint32_t(number);
      lastException = number;
    }
    records.push_back(e);
    instruction(destination & ~1u);
  }
}

namespace {

// The serial wire decoder's host: records kept, console text collected.
class SerialWireHost : public TraceHost
{
public:
  explicit SerialWireHost(ARMv7MDebugInterface &debug_) : debug(debug_) {}
  bool fetchInstruction(uint32_t, bool, uint32_t &) override { return false; }
  // The comparator addresses of data trace packets.
  bool readDebugWord(uint32_t address, uint32_t &value) override { return debug.readDebugWords(address, 1, &value); }
  ARMv7MDebugInterface &debug;
  TraceRecordList &traceList() override { return records; }
  void traceMessage(const QString &) override {}
  void consoleOutput(const QString &text) override { console += text; }
  TraceRecordList records;
  QString console;
};

} // namespace

bool ARMv7MDebugInterface::collectSerialWireTrace(QString *console)
{
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (;;) {
    const size_t n = port->readSerialWireOutput(chunk, sizeof chunk);
    if (n == 0)
      break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (bytes.empty())
    return false;
  decodeSerialWire(bytes.data(), bytes.size(), console);
  return true;
}

void ARMv7MDebugInterface::decodeSerialWire(const uint8_t *bytes, size_t count, QString *console)
{
  if (count == 0)
    return;
  SerialWireHost host(*this);
  SWOITMDecoder decoder(host, bytes, count);
  // An ITM found elsewhere than the core's own (a CoreSight ITM of the
  // system) sends no DWT packets: its hardware-packet headers are not
  // taken for exception, sample or data records.
  if (itmBase && itmBase != 0xE0000000u)
    decoder.decodeSoftwareOnly();
  else
    decoder.decode();
  // PC samples are samples; the other packets are records of their own.
  for (const TraceRecord &r : host.records) {
    if (r.kind == TraceRecord::InstructionExecuted) {
      addPCSample(uint32_t(r.timestamp), r.address);
    } else {
      pcSamples.push_back(simulatorTraceRecord(r));
    }
  }
  if (console)
    *console += host.console;
}

void ARMv7MDebugInterface::addPCSample(uint32_t time, uint32_t pc)
{
  if (pc == 0)
    return;
  SimulatorTraceRecord r;
  std::memset(&r, 0, sizeof r);
  r.word[0] = uint32_t(TraceRecord::InstructionExecuted);
  r.word[1] = pc;
  r.word[4] = time;
  pcSamples.push_back(r);
  ++pcSampleCounts[pc];
}

void ARMv7MDebugInterface::takePCSampleCounts(std::map<uint32_t, uint32_t> &counts)
{
  for (const auto &[pc, n] : pcSampleCounts)
    counts[pc] += n;
  pcSampleCounts.clear();
}

ARMBreakpoint *ARMv7MDebugInterface::setTracepoint(uint32_t address, uint32_t length, uint32_t data,
                                                   uint32_t dataMask, int count, int flags)
{
  if (flags & (0x10000 | 0x20000))
    throw DebuggerBreakpointFailure("Trace include/exclude ranges not supported.");
  const bool startStop = (flags & (0x40000 | 0x80000)) != 0;
  if (startStop && !etmTraceAvailable() && !mtbDwtPresent())
    throw DebuggerBreakpointFailure("Trace start/stop not supported.");
  if ((flags & 0x100000) && !itmTraceAvailable())
    throw DebuggerBreakpointFailure("Trace data not supported.");
  auto *b = static_cast<ARMv7MDataBreakpoint *>(
      dataBreakpoint(address, length ? length : 1, data, dataMask, count, flags, mtbDwtPresent()));
  // On the ETM a comparator match is an event (functions 8 to 11), not a
  // halt; data trace sends the value (the ITM set-up adds the PC when
  // asked).
  if (startStop && etmTraceAvailable())
    b->setFunction(b->function() + 4);
  if (flags & 0x100000) {
    const bool read = (flags & 8) != 0, write = (flags & 0x10) != 0;
    b->setFunction(read && !write ? 12 : write && !read ? 13 : 2);
  }
  b->setTracepoint(true);
  traceList.push_back(b);
  return b;
}

void ARMv7MDebugInterface::forgetTracepoint(const ARMBreakpoint *tracepoint)
{
  for (auto it = traceList.begin(); it != traceList.end(); ++it)
    if (*it == tracepoint) {
      const ARMv7MDataBreakpoint *t = *it;
      // Its start or stop event goes with it.
      if (etmTraceAvailable() && (t->flags() & (0x40000 | 0x80000)))
        clearETMBits(124, 1u << (t->comparator() + ((t->flags() & 0x80000) ? 16 : 0)));
      traceList.erase(it);
      return;
    }
}

std::vector<CoreSightDebugInterface::ETMTraceEvent> ARMv7MDebugInterface::etmTraceEvents()
{
  std::vector<ETMTraceEvent> events;
  for (ARMv7MDataBreakpoint *t : traceList) {
    ETMTraceEvent e;
    e.watchpoint = t->comparator();
    e.start = (t->flags() & 0x40000) != 0;
    e.stop = (t->flags() & 0x80000) != 0;
    e.data = (t->flags() & 0x100000) != 0;
    events.push_back(e);
    if (e.start || e.stop)
      t->apply();
  }
  return events;
}
