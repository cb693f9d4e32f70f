// Trace on the hardware target: the trace sources set up from the trace
// properties (the ETM into the ETB or the trace port, the ITM and the DWT's
// PC sampling over the serial wire, the MTB), capture started at every go
// and stopped at every stop, and the capture decoded into records.
#include <cstring>
#include <vector>

#include "ARMHardwareTargetInterface.h"
#include "HException.h"
#include "PropertyClass.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TraceHost.h"
#include "TraceRecordWords.h"
#include "V3ETMDecoder.h"

namespace {

const QString kPage = QStringLiteral("Debugging");
const QString kTrace = QStringLiteral("Target Trace Options");

// The target's side of the decoders: the program's instructions read from
// the target, the records kept in a list, console text of stimulus port 0
// to the target log.
class TargetTraceHost : public TraceHost
{
public:
  // Keeps only a reference, so the interface must outlive this host. In decodeTrace the host is a
  // local object, and the decoder's records stay in it until they are copied out.
  explicit TargetTraceHost(ARMHardwareTargetInterface &target_) : target(target_) {}
  bool fetchInstruction(uint32_t address, bool arm, uint32_t &instruction) override
  {
    // An ARM fetch reads four bytes, a Thumb fetch one halfword. On a failed read the caller's
    // instruction is left untouched and false is returned.
    unsigned char b[4] = {0, 0, 0, 0};
    if (!target.readBytes(address, arm ? 4 : 2, b))
      return false;
    // Assembled low byte first whatever the byte order of the machine running this: the Thumb
    // bytes 00 BF give 0xBF00. Without arm the upper half is zero.
    instruction = uint32_t(b[0]) | uint32_t(b[1]) << 8 | (arm ? uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24 : 0);
    return true;
  }
  TraceRecordList &traceList() override { return records; }
  void traceMessage(const QString &text) override
  {
    if (target.helperFunctions())
      target.helperFunctions()->message(text);
  }
  void consoleOutput(const QString &text) override { console += text; }
  ARMHardwareTargetInterface &target;
  TraceRecordList records;
  QString console;
};

// Base 0 lets the prefix choose the radix, so "64" and "0x40" both give 64, while a leading zero
// means octal ("010" gives 8). Empty text and words such as "Disabled" give the fallback, which
// callers use to turn such settings into 0.
int numberOf(const QString &text, int fallback)
{
  bool ok = false;
  const int n = text.trimmed().toInt(&ok, 0);
  return ok ? n : fallback;
}

// The digits are hexadecimal with or without the prefix: "20000000" and "0x20000000" give the same
// address. Empty text, other characters or a value beyond 32 bits give the fallback.
uint32_t hexOf(const QString &text, uint32_t fallback)
{
  bool ok = false;
  QString t = text.trimmed();
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    t = t.mid(2);
  const uint32_t n = t.toUInt(&ok, 16);
  return ok ? n : fallback;
}

} // namespace

void ARMHardwareTargetInterface::addTraceProperties()
{
  // Every property goes into ownClasses even without a helper to register it with, and the pointer
  // is handed back so that the member can be used later to look up the project's value.
  auto add = [this](PropertyClass *p) {
    ownClasses.push_back(p);
    if (helper)
      helper->registerProperty(p);
    return p;
  };
  traceInitializeScriptClass = add(new PropertyClass(
      QStringLiteral("target_trace_initialize_script"), PropertyClass::JavaScript, kPage, kTrace,
      QStringLiteral("Trace Initialize Script"),
      QStringLiteral("The script that is executed to initialize the target trace hardware. When executed this script "
                     "has the macro $(TraceInterfaceType) expanded with value of the Trace Interface Type property, "
                     "typically it is EnableTrace(\"$(TraceInterfaceType)\").")));
  swoSpeedClass = add(new PropertyClass(QStringLiteral("arm_target_trace_SWO_speed"), PropertyClass::IntegerRange, 0,
                                        1000000000, kPage, kTrace, QStringLiteral("SWO Baud Rate"),
                                        QStringLiteral("The baud rate of the SWO."), 0, -80));
  swoSpeedClass->setSuffix(QStringLiteral("Hz"));
  traceClockSpeedClass = add(new PropertyClass(
      QStringLiteral("arm_target_trace_clock_speed"), PropertyClass::IntegerRange, 0, 1000000000, kPage, kTrace,
      QStringLiteral("Trace Clock Speed"),
      QStringLiteral("The speed of the trace clock. This is usually the same as the CPU clock and is used to program "
                     "the prescaler for the SWO"),
      50000000, -90));
  traceClockSpeedClass->setSuffix(QStringLiteral("Hz"));
  // startTraceCapture rebuilds these names from its table of widths, so a size added here needs
  // its number added there, or the width comes out as 0.
  tracePortSizeClass = add(new PropertyClass(
      QStringLiteral("arm_target_trace_port_size"), PropertyClass::Enumeration,
      QStringList{"1-bit", "2-bit", "4-bit", "8-bit", "16-bit", "24-bit", "32-bit"}, kPage, kTrace,
      QStringLiteral("Trace Port Size"), QStringLiteral("The number of bits of the trace port."),
      QStringLiteral("4-bit"), -90));
  etmGlobalTimestampingClass = add(new PropertyClass(
      QStringLiteral("arm_target_etm_global_timestamping_enable"), kPage, kTrace,
      QStringLiteral("ETM Global Timestamping Enable"),
      QStringLiteral("Enable the ETM global timestamping if supported."), false));
  // 111 is 0x6F, the highest trace ID CoreSight leaves for sources; the values above it are
  // reserved.
  itmTraceIdClass = add(new PropertyClass(QStringLiteral("arm_target_itm_trace_id"), PropertyClass::IntegerRange, 0,
                                          111, kPage, kTrace, QStringLiteral("ITM TraceID"),
                                          QStringLiteral("Specifies the traceID of the ITM - zero disables usage."), 0));
  itmTraceIdClass->setSpecialValue(QStringLiteral("Disabled"));
  // The property takes int limits, so the all-ones mask is passed as -1 with the same 32 bits.
  // startTraceCapture reads the value back as unsigned hexadecimal.
  itmStimulusEnableClass = add(new PropertyClass(
      QStringLiteral("arm_target_itm_stimulus_port_enable"), PropertyClass::IntegerHex, 0, int(0xFFFFFFFFu), kPage,
      kTrace, QStringLiteral("ITM Stimulus Ports Enable"),
      QStringLiteral("Specifies the ITM Stimulus ports to enable."), int(0xFFFFFFFFu)));
  itmStimulusPrivilegeClass = add(new PropertyClass(
      QStringLiteral("arm_target_itm_stimulus_port_privilege"), PropertyClass::IntegerHex, 0, int(0xFFFFFFFFu),
      kPage, kTrace, QStringLiteral("ITM Stimulus Ports Privilege"),
      QStringLiteral("Specifies the ITM Stimulus ports to enable."), 0));
  itmTimestampingClass = add(new PropertyClass(QStringLiteral("arm_target_itm_timestamping_enable"),
                                               PropertyClass::Enumeration, QStringList{"Disabled", "Local", "Global"},
                                               kPage, kTrace, QStringLiteral("ITM Timestamping"),
                                               QStringLiteral("Specifies the ITM timestamping."),
                                               QStringLiteral("Local")));
  // The rates are the cycle counts the DWT can divide by: a tap at 64 or 1024 cycles times a small
  // postscaler. The first loop gives 64 to 960, the second 1024 to 16384, so the two ranges meet
  // without a duplicate.
  QStringList rates{QStringLiteral("Disabled")};
  for (int n = 64; n <= 960; n += 64)
    rates << QString::number(n);
  for (int n = 1024; n <= 16384; n += 1024)
    rates << QString::number(n);
  pcSamplingClass = add(new PropertyClass(QStringLiteral("arm_target_dwt_PC_sampling_enable"),
                                          PropertyClass::Enumeration, rates, kPage, kTrace,
                                          QStringLiteral("ITM/DWT PC Sampling"),
                                          QStringLiteral("Specifies the DWT PC sampling rate."),
                                          QStringLiteral("Disabled")));
  traceExceptionsClass = add(new PropertyClass(QStringLiteral("arm_target_dwt_trace_exceptions"), kPage, kTrace,
                                               QStringLiteral("ITM/DWT Trace Exceptions"),
                                               QStringLiteral("Specifies whether to trace exception entry and return."),
                                               true));
  dataTracePCClass = add(new PropertyClass(QStringLiteral("arm_target_dwt_data_trace_PC"), kPage, kTrace,
                                           QStringLiteral("ITM/DWT Data Trace PC"),
                                           QStringLiteral("Specifies whether to trace the PC on data trace."), true));
  mtbRAMAddressClass = add(new PropertyClass(
      QStringLiteral("arm_target_mtb_ram_address"), PropertyClass::IntegerHex, 0, int(0xFFFFFFFFu), kPage, kTrace,
      QStringLiteral("MTB RAM Address"),
      QStringLiteral("Specifies the MTB RAM Address - note that this must be aligned to the MTB RAM size."), 0));
  // startTraceCapture compares with this exact text and then passes 0 as the address, so both
  // places must change together.
  mtbRAMAddressClass->setSpecialValue(QStringLiteral("Use MTB_BASE value"));
  mtbRAMSizeClass = add(new PropertyClass(
      QStringLiteral("arm_target_mtb_ram_size"), PropertyClass::Enumeration,
      QStringList{"64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384", "32768"}, kPage, kTrace,
      QStringLiteral("MTB RAM Size"), QStringLiteral("Specifies the MTB RAM Size."), QStringLiteral("1024")));
}

bool ARMHardwareTargetInterface::etmTraceAvailable() const
{
  const ARMv7MDebugInterface *d = debugInterface();
  return d && d->etmTraceAvailable();
}

bool ARMHardwareTargetInterface::etbTraceSelected() const
{
  const ARMv7MDebugInterface *d = debugInterface();
  return d && d->etbTraceSelected();
}

void ARMHardwareTargetInterface::setStepMode(int mode, int)
{
  // Kept for the debug interface of the next connection too.
  traceStepMode = mode;
  // The mode must reach the debug interface before configureTrace runs, since configureTrace asks
  // the interface for it and does nothing when it is zero.
  if (ARMv7MDebugInterface *d = debugInterface()) {
    d->setStepMode(mode);
    configureTrace();
  }
}

int ARMHardwareTargetInterface::stepMode()
{
  return traceStepMode;
}

// Turns the project's trace settings into traceInterfaceCode and the trace IDs, on which capture
// and decoding depend. With no connection or a zero step mode it returns early and leaves the
// earlier code in place.
void ARMHardwareTargetInterface::configureTrace()
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || !d->stepMode())
    return;
  const QString type = projectProperty(traceInterfaceTypeClass, false);
  static const char *const names[] = {"SWO", "TracePort", "ETB", "MTB"};
  // The code is the index into names (0 SWO, 1 TracePort, 2 ETB, 3 MTB), and 4 stands for none of
  // them. "PC Sampling" also ends up as 4: it starts no capture, but sampling is turned on below.
  traceInterfaceCode = 4;
  for (int i = 0; i < 4; ++i)
    if (type == QLatin1String(names[i]))
      traceInterfaceCode = i;
  const QString etmId = projectProperty(etmTraceIdClass, false);
  // An empty setting means ID 1, whereas text that is not a number gives 0.
  etmTraceId = etmId.isEmpty() ? 1 : numberOf(etmId, 0);
  const int itmId = numberOf(projectProperty(itmTraceIdClass, false), 0);
  d->setTraceConfiguration(traceInterfaceCode, etmTraceId, itmId);
  d->setPCSampling(type == QLatin1String("PC Sampling") ? 1 : 0);
  // The flag keeps the identification to one run, although configureTrace is called again at each
  // change of step mode.
  if (d->etmTraceAvailable() && !etmIdentified) {
    d->identifyETM();
    etmIdentified = true;
  }
  if (traceInterfaceCode != 4) {
    // The script runs after the interface has its configuration, and again on each call that gets
    // this far. With the type ETB, EnableTrace("$(TraceInterfaceType)") is executed as
    // EnableTrace("ETB").
    QString script = projectProperty(traceInitializeScriptClass, false);
    if (!script.isEmpty()) {
      script.replace(QLatin1String("$(TraceInterfaceType)"), type);
      executeScript(QStringLiteral("Executing trace initialization script"), script);
    }
  }
}

// Sets up the sources first (ETM, ITM) and then the one sink that receives them. It relies on
// configureTrace having chosen traceInterfaceCode and the trace IDs.
void ARMHardwareTargetInterface::startTraceCapture()
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || !d->stepMode() || traceInterfaceCode == 4)
    return;
  static const int widths[] = {1, 2, 4, 8, 16, 24, 32};
  const QString size = projectProperty(tracePortSizeClass, false);
  // "4-bit" gives 4, and text that matches no entry leaves 0. The ETM and the trace port are given
  // the same width.
  int width = 0;
  for (int w : widths)
    if (size == QString::number(w) + QLatin1String("-bit"))
      width = w;
  const bool etm = d->etmTraceAvailable(), itm = d->itmTraceAvailable();
  if (etm)
    d->startETM(width, d->etmTraceId, projectProperty(etmGlobalTimestampingClass, false) == QLatin1String("Yes"));
  if (itm) {
    const QString stamps = projectProperty(itmTimestampingClass, false);
    // Anything but "Global" or "Disabled", an empty value included, counts as local timestamps,
    // which is also the property's default.
    const int mode = stamps == QLatin1String("Global") ? 2 : stamps == QLatin1String("Disabled") ? 0 : 1;
    const QString rate = projectProperty(pcSamplingClass, false);
    // Exceptions and the data trace PC are on unless the setting is exactly "No", so a missing
    // value leaves them on as their defaults do. The ETM's global timestamping works the other way
    // round and needs "Yes".
    d->configureITM(d->itmTraceId, mode, hexOf(projectProperty(itmStimulusEnableClass, false), 0xFFFFFFFFu),
                    hexOf(projectProperty(itmStimulusPrivilegeClass, false), 0),
                    rate == QLatin1String("Disabled") ? 0 : numberOf(rate, 0),
                    projectProperty(traceExceptionsClass, false) != QLatin1String("No"),
                    projectProperty(dataTracePCClass, false) != QLatin1String("No"));
  }
  if (d->etbTraceSelected()) {
    // Formatted when two sources share the buffer.
    d->startETBCapture(0, etm && itm ? 1 : 0);
  } else if (d->mtbTraceSelected()) {
    const QString address = projectProperty(mtbRAMAddressClass, false);
    d->configureMTB(address == QLatin1String("Use MTB_BASE value") ? 0 : hexOf(address, 0),
                    uint32_t(numberOf(projectProperty(mtbRAMSizeClass, false), 1024)));
  } else if (traceInterfaceCode == 0) {
    // The interface gets both the trace clock and the baud rate, as the wire's prescaler depends
    // on the two. Unreadable text falls back to the property defaults, 50000000 and 0.
    d->configureSWO(uint32_t(numberOf(projectProperty(traceClockSpeedClass, false), 50000000)),
                    uint32_t(numberOf(projectProperty(swoSpeedClass, false), 0)));
  } else if (traceInterfaceCode == 1) {
    d->configureTracePort(width);
  }
}

// Runs under the same conditions as startTraceCapture, and quiets the sources before it stops the
// sink they feed. SWO and the trace port share stopTrace.
void ARMHardwareTargetInterface::stopTraceCapture()
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || !d->stepMode() || traceInterfaceCode == 4)
    return;
  if (d->etmTraceAvailable())
    d->stopETM();
  if (d->itmTraceAvailable())
    d->disableITM();
  if (d->etbTraceSelected())
    d->stopETBCapture();
  else if (d->mtbTraceSelected())
    d->stopMTB();
  else
    d->stopTrace();
}

int ARMHardwareTargetInterface::traceSourceCount()
{
  const ARMv7MDebugInterface *d = debugInterface();
  if (!d)
    return 0;
  return (d->itmTraceAvailable() ? 1 : 0) + (d->etmTraceAvailable() ? 1 : 0);
}

// The ITM comes first when it is there, so index 0 means the ETM only on a target without ITM
// trace. An index out of range gives an empty name and leaves id unchanged.
QString ARMHardwareTargetInterface::traceSourceName(int index, int &id)
{
  const ARMv7MDebugInterface *d = debugInterface();
  if (!d || index < 0 || index >= traceSourceCount())
    return QString();
  if (index == 0 && d->itmTraceAvailable()) {
    id = d->itmTraceId;
    return QStringLiteral("ITM");
  }
  id = d->etmTraceId;
  return QStringLiteral("ETM");
}

unsigned ARMHardwareTargetInterface::supportedTraceActions()
{
  const ARMv7MDebugInterface *d = debugInterface();
  if (!d)
    return 0;
  // With the MTB and its DWT the answer is fixed, and the ETM and ITM are not asked.
  if (d->mtbDwtPresent())
    return 0xC0000u;
  // A Cortex-M core: start and stop points and data trace with the ETM,
  // start and stop points without.
  if (!d->etmTraceAvailable())
    return d->itmTraceAvailable() ? 0x100000u : 0;
  // The masks add up: 0xC0000 for the ETM and 0x100000 for the ITM make 0x1C0000 when both are
  // available.
  return d->itmTraceAvailable() ? 0x1C0000u : 0xC0000u;
}

void ARMHardwareTargetInterface::decodeTrace()
{
  // Rewinds nextPCSample even when nothing is decoded below, so each call lets the reader start
  // from the first record again.
  pcSampleCursor = 0;
  ARMv7MDebugInterface *d = debugInterface();
  // A list that already holds records is taken as decoded, which keeps repeated calls from adding
  // them twice. A new capture is therefore decoded only once the list has been emptied.
  if (!d || !d->pcSampleList().empty() || traceInterfaceCode == 4)
    return;
  TargetTraceHost host(*this);
  if (d->mtbTraceSelected()) {
    // MTB records are converted to the simulator's record form like the ETM's, so readers of the
    // list need not know which source was used.
    std::vector<TraceRecord> records;
    d->readMTBTrace(records);
    for (const TraceRecord &r : records)
      d->pcSampleList().push_back(simulatorTraceRecord(r));
    return;
  }
  // The debug interface decodes the serial wire data itself; only the console text comes back
  // here, to be shown as one message.
  if (traceInterfaceCode == 0 && d->itmTraceAvailable()) {
    QString console;
    d->collectSerialWireTrace(&console);
    if (!console.isEmpty() && helper)
      helper->message(console);
    return;
  }
  if (!d->etbTraceSelected() || !d->etmTraceAvailable())
    return;
  if (helper)
    helper->status(QStringLiteral("Decoding trace"));
  const std::vector<uint32_t> words = d->readETBCapture();
  std::vector<uint8_t> bytes(words.size() * 4);
  // Unpacks each word low byte first to restore the byte stream for the decoder: 0x44332211
  // becomes 11 22 33 44.
  for (size_t i = 0; i < words.size(); ++i)
    for (int k = 0; k < 4; ++k)
      bytes[4 * i + k] = uint8_t(words[i] >> (8 * k));
  V3ETMDecoder decoder(host, bytes.data(), bytes.size(), 0);
  decoder.decode(false, false);
  // The decoder delivers its records through the host, so they are copied only after decode has
  // returned.
  for (const TraceRecord &r : host.records)
    d->pcSampleList().push_back(simulatorTraceRecord(r));
  if (helper)
    helper->clearStatus();
}

const SimulatorTraceRecord *ARMHardwareTargetInterface::nextPCSample()
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d || pcSampleCursor >= d->pcSampleList().size())
    return nullptr;
  // The pointer refers to an element of the interface's own list, so use it before the list
  // changes. Null marks the end, or no connection.
  return &d->pcSampleList()[pcSampleCursor++];
}

// Adds to counts without clearing it, so the caller decides whether totals accumulate. SWO and the
// case without a trace interface use sampled PCs, the others count executed instructions in the
// decoded records.
void ARMHardwareTargetInterface::collectExecutionCounts(std::map<uint32_t, uint32_t> &counts)
{
  ARMv7MDebugInterface *d = debugInterface();
  if (!d)
    return;
  // Counts are kept by instruction address, without the Thumb bit.
  if (traceInterfaceCode == 0 || traceInterfaceCode == 4) {
    // The serial wire's samples are collected by decoding what it sent.
    if (traceInterfaceCode == 0)
      decodeTrace();
    std::map<uint32_t, uint32_t> samples;
    d->takePCSampleCounts(samples);
    // Clearing bit 0 can bring two keys together: 3 samples at 0x8001 and 2 at 0x8000 add 5 to the
    // entry for 0x8000.
    for (const auto &[pc, n] : samples)
      counts[pc & ~1u] += n;
    return;
  }
  // This also rewinds nextPCSample, so do not call it halfway through reading the samples.
  decodeTrace();
  for (const SimulatorTraceRecord &r : d->pcSampleList())
    if (r.word[0] == uint32_t(TraceRecord::InstructionExecuted))
      ++counts[r.word[1] & ~1u];
}
