// Trace on the hardware target: the ETM set up to trace into the ETB,
// capture started at every go and stopped at every stop, and the ETB's
// capture decoded into instruction records.
#include <cstring>
#include <vector>

#include "ARMHardwareTargetInterface.h"
#include "HException.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TraceHost.h"
#include "V3ETMDecoder.h"

namespace {

// The target's side of the decoder: the program's instructions read from
// the target, the records kept in a list.
class TargetTraceHost : public TraceHost
{
public:
  explicit TargetTraceHost(ARMHardwareTargetInterface &target_) : target(target_) {}
  bool fetchInstruction(uint32_t address, bool arm, uint32_t &instruction) override
  {
    unsigned char b[4] = {0, 0, 0, 0};
    if (!target.readBytes(address, arm ? 4 : 2, b))
      return false;
    instruction = uint32_t(b[0]) | uint32_t(b[1]) << 8 | (arm ? uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24 : 0);
    return true;
  }
  TraceRecordList &traceList() override { return records; }
  void traceMessage(const QString &text) override
  {
    if (target.helperFunctions())
      target.helperFunctions()->message(text);
  }
  ARMHardwareTargetInterface &target;
  TraceRecordList records;
};

} // namespace

bool ARMHardwareTargetInterface::etmTraceAvailable() const
{
  const ARMv7MDebugInterface *d = debugInterface();
  return d && d->etmBase && etmTraceId != 0 && (traceInterfaceCode == 2 || traceInterfaceCode == 1);
}

bool ARMHardwareTargetInterface::etbTraceSelected() const
{
  const ARMv7MDebugInterface *d = debugInterface();
  return d && d->etbBase && traceInterfaceCode == 2;
}

void ARMHardwareTargetInterface::configureTrace()
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || traceInterfaceCode == 4)
    return;
  if (etmTraceAvailable() && !etmIdentified) {
    d->identifyETM();
    etmIdentified = true;
  }
}

void ARMHardwareTargetInterface::startTraceCapture()
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || traceInterfaceCode == 4)
    return;
  configureTrace();
  if (etmTraceAvailable())
    d->startETM(0, etmTraceId);
  // Unformatted capture: the ETM is the only source.
  if (etbTraceSelected())
    d->startETBCapture(0, 0);
}

void ARMHardwareTargetInterface::stopTraceCapture()
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || traceInterfaceCode == 4)
    return;
  if (etmTraceAvailable())
    d->stopETM();
  if (etbTraceSelected())
    d->stopETBCapture();
}

QString ARMHardwareTargetInterface::traceSourceName(int index, int &id)
{
  if (index != 0 || !etmTraceAvailable())
    return QString();
  id = etmTraceId;
  return QStringLiteral("ETM");
}

void ARMHardwareTargetInterface::decodeTrace()
{
  pcSampleCursor = 0;
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || !pcSamples.empty() || traceInterfaceCode == 4 || !etbTraceSelected() || !etmTraceAvailable())
    return;
  if (helper)
    helper->status(QStringLiteral("Decoding trace"));
  const std::vector<uint32_t> words = d->readETBCapture();
  std::vector<uint8_t> bytes(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i)
    for (int k = 0; k < 4; ++k)
      bytes[4 * i + k] = uint8_t(words[i] >> (8 * k));
  TargetTraceHost host(*this);
  V3ETMDecoder decoder(host, bytes.data(), bytes.size(), 0);
  decoder.decode(false, false);
  for (const TraceRecord &r : host.records) {
    SimulatorTraceRecord s;
    std::memset(&s, 0, sizeof s);
    s.word[0] = uint32_t(r.kind);
    s.word[1] = r.address;
    s.word[2] = uint32_t(r.size);
    s.word[3] = r.value;
    s.word[4] = uint32_t(r.timestamp);
    s.word[5] = uint32_t(r.timestamp >> 32);
    s.word[6] = uint32_t(r.source);
    pcSamples.push_back(s);
  }
  if (helper)
    helper->clearStatus();
}

const SimulatorTraceRecord *ARMHardwareTargetInterface::nextPCSample()
{
  if (pcSampleCursor >= pcSamples.size())
    return nullptr;
  return &pcSamples[pcSampleCursor++];
}

void ARMHardwareTargetInterface::collectExecutionCounts(std::map<uint32_t, uint32_t> &counts)
{
  decodeTrace();
  for (const SimulatorTraceRecord &r : pcSamples)
    if (r.word[0] == uint32_t(TraceRecord::InstructionExecuted))
      ++counts[r.word[1] & ~1u];
}
