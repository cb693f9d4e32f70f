/*
 * Builds the list of debug and trace registers a target has, with their bit fields and the names
 * of field values. build() picks a core debug layout and then adds the trace units the description
 * reports, each helper filling the same Builder. ETMConfiguration decodes counts and features from
 * the ETM's ID words, and these decide which registers, flags and event resources are listed.
 * ETMField takes a register word apart by the layout recorded here. Nothing in this code reads the
 * target: it works on the words it is given.
 */
#include "ETMRegisterModel.h"

#include <QStringList>

#include <algorithm>

// A field may be split over the word, with the extension bits placed above the low ones. ETMCR's
// port size has bits 6:4 and bit 21, so a word with bit 21 set and bits 6:4 clear gives 1 << 3 =
// 8, the 1-bit port.
uint32_t ETMField::valueIn(uint32_t word) const
{
  auto bits = [word](int low, int width) -> uint32_t {
    if (width <= 0)
      return 0;
    // Shifting a 32-bit value by 32 is undefined in C++, so a full-width field gets its mask
    // without a shift.
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
    return (word >> low) & mask;
  };
  uint32_t value = bits(low, width);
  // width is the shift count here, so a field with an extension must have a width below 32.
  if (extensionWidth)
    value |= bits(extensionLow, extensionWidth) << width;
  return value;
}

// The first entry with this value wins. A value without a name, such as 7 in the three-bit access
// type of ETMACTR, gives a null string.
QString ETMField::valueName(uint32_t value) const
{
  for (const auto &v : values)
    if (uint32_t(v.second) == value)
      return v.first;
  return QString();
}

// ---- Configuration ----

namespace {

// Extracts bits high down to low, both included: bitsOf(0x35, 7, 4) is 3. high must not be less
// than low. The test for 32 avoids an undefined shift, as in valueIn().
uint32_t bitsOf(uint32_t word, int high, int low)
{
  return (word >> low) & ((high - low + 1) >= 32 ? 0xFFFFFFFFu : ((1u << (high - low + 1)) - 1));
}

} // namespace

// The count fields can hold more than the register map has room for, so they are capped. Four bits
// can say 15 pairs, but 8 pairs already fill the sixteen indexes from ETMACVR1 at 16 up to
// ETMACTR1 at 32.
int ETMConfiguration::addressComparatorPairs() const { return std::min<int>(bitsOf(ccr, 3, 0), 8); }
int ETMConfiguration::dataComparators() const { return std::min<int>(bitsOf(ccr, 7, 4), 8); }
int ETMConfiguration::memoryMapDecoders() const { return std::min<int>(bitsOf(ccr, 12, 8), 16); }
// Three bits can say 7, but a fifth counter would put its ETMCNTRLDVR at index 84, where
// ETMCNTENR1 is.
int ETMConfiguration::counters() const { return std::min<int>(bitsOf(ccr, 15, 13), 4); }
bool ETMConfiguration::hasSequencer() const { return bitsOf(ccr, 16, 16); }
int ETMConfiguration::externalInputs() const { return std::min<int>(bitsOf(ccr, 19, 17), 4); }
// A fifth output would put its ETMEXTOUTEVR at index 108, which belongs to ETMCIDCVR1.
int ETMConfiguration::externalOutputs() const { return std::min<int>(bitsOf(ccr, 22, 20), 4); }
// Before version 1.3, bit 23 of ccr decides alone. From then on bit 8 of scr must be set as well.
// A false result hides both ETMFFRR and ETMFFLR.
bool ETMConfiguration::hasFifoFull() const
{
  if (!bitsOf(ccr, 23, 23))
    return false;
  if (version < V1_3)
    return true;
  return bitsOf(scr, 8, 8);
}
// The count is taken only when bit 31 of ccr is set. Its two bits give 0 to 3, which fits indexes
// 108 to 110 and needs no cap.
int ETMConfiguration::contextIdComparators() const { return ccr >> 31 ? int(bitsOf(ccr, 25, 24)) : 0; }
int ETMConfiguration::instrumentationResources() const { return std::min<int>(bitsOf(ccerValue(), 15, 13), 4); }
int ETMConfiguration::embeddedIceInputs() const { return std::min<int>(bitsOf(ccerValue(), 19, 16), 8); }
int ETMConfiguration::extendedExternalInputSelectors() const { return std::min<int>(bitsOf(ccerValue(), 2, 0), 4); }
bool ETMConfiguration::halfRateClockingSupported() const { return bitsOf(scr, 3, 3); }
bool ETMConfiguration::hasEmbeddedIceBehaviourControl() const { return bitsOf(ccerValue(), 21, 21); }
bool ETMConfiguration::hasVirtualizationExtensions() const { return bitsOf(ccerValue(), 26, 26); }
bool ETMConfiguration::hasReducedFunctionCounter() const { return bitsOf(ccerValue(), 27, 27); }
bool ETMConfiguration::timestampEncoding() const { return bitsOf(ccerValue(), 28, 28); }
bool ETMConfiguration::timestampSize() const { return bitsOf(ccerValue(), 29, 29); }
bool ETMConfiguration::alternativeBranchEncoding() const { return bitsOf(idrValue(), 20, 20); }

// ---- Building ----

namespace {

// Pairs of text and value. Order matters where two entries share a value, because valueName()
// returns the first.
typedef QList<QPair<QString, int>> Names;
typedef QList<ETMField> Fields;

ETMField bit(const QString &name, int at, const Names &values = {})
{
  ETMField f;
  f.name = name;
  f.low = at;
  f.width = 1;
  f.values = values;
  return f;
}

ETMField bits(const QString &name, int high, int low, const Names &values = {})
{
  ETMField f;
  f.name = name;
  f.low = low;
  f.width = high - low + 1;
  f.values = values;
  return f;
}

// Like bits(), with one bit from elsewhere in the word as the top bit of the value. The names must
// be numbered accordingly: with Port mode in bits 17:16 and bit 13, setting bit 13 alone gives 4,
// which is "1:1".
ETMField extended(const QString &name, int high, int low, int extensionBit, const Names &values)
{
  ETMField f = bits(name, high, low, values);
  f.extensionLow = extensionBit;
  f.extensionWidth = 1;
  return f;
}

Names numbered(const QStringList &names, int first = 0)
{
  Names list;
  for (int i = 0; i < names.size(); ++i)
    list << qMakePair(names[i], first + i);
  return list;
}

// A run of one-bit fields "prefix 1" to "prefix count" from bit low.
Fields flagRun(const QString &prefix, int count, int low)
{
  Fields fields;
  // Names count from 1 while bits count from low: with count 4 and low 16, the last flag is number
  // 4 at bit 19. A count of 0 gives an empty list, so callers can pass a count without testing it.
  for (int i = 0; i < count; ++i)
    fields << bit(prefix + QString::number(i + 1), low + i);
  return fields;
}

// Collects registers in the order in which the helpers add them. component is stamped on each
// register as it is added, so a helper has to set it before its first add(). A group must also be
// open by then, because add() writes through current without testing it.
class Builder
{
public:
  QList<ETMGroup> groups;
  int component = ETMUnitComponent;
  ETMGroup *current = nullptr;

  // Makes the named group current and appends it only if it is new. A helper can therefore return
  // to an earlier group by its name, as traceBuffer() does with "ETB".
  void group(const QString &name)
  {
    for (ETMGroup &g : groups)
      if (g.name == name) {
        current = &g;
        return;
      }
    groups.append(ETMGroup{name, {}});
    // current points into groups, and an append may move the elements. It is therefore taken after
    // the append, and groups must not grow anywhere but here.
    current = &groups.last();
  }

  void add(uint32_t index, const QString &name, int access = 0, const Fields &fields = {})
  {
    ETMRegister r;
    r.component = component;
    r.index = index;
    r.name = name;
    // The codes are those of accessText(): 0 read/write, 1 read-only, 2 write-only. A 2 is stored
    // as 0, so LAR in management() is listed as read/write.
    r.access = access == 2 ? 0 : access;
    r.fields = fields;
    current->registers.append(r);
  }

  // Adds the CoreSight management registers at the top of a component's 4 KB register space, under
  // the component set at the time. Indexes count words: 960 is offset 0xF00, and CIDR3 at 1023 is
  // the last word, offset 0xFFC.
  void management(const QString &name)
  {
    group(name);
    add(960, "ITCTRL");
    add(1000, "CLAIMSET");
    add(1001, "CLAIMCLR");
    add(1004, "LAR", 2);
    add(1005, "LSR", 1);
    add(1006, "AUTHSTATUS", 1);
    add(1010, "DEVID", 1);
    add(1011, "DEVTYPE", 1);
    // PIDR4 to PIDR7 lie below PIDR0 to PIDR3, which is why there are two loops: index 1012 is
    // PIDR4 and index 1016 is PIDR0.
    for (int i = 0; i < 4; ++i)
      add(1012 + i, QStringLiteral("PIDR%1").arg(4 + i), 1);
    for (int i = 0; i < 4; ++i)
      add(1016 + i, QStringLiteral("PIDR%1").arg(i), 1);
    for (int i = 0; i < 4; ++i)
      add(1020 + i, QStringLiteral("CIDR%1").arg(i), 1);
  }
};

// Indexes here are the register numbers of the EmbeddedICE logic, not memory addresses as in
// armv7m(), although both use CoreDebugComponent.
void embeddedICE(Builder &b)
{
  b.component = CoreDebugComponent;
  b.group("Debug");
  b.add(0, "Debug Control", 0,
        {bit("DBGACK", 0), bit("DBGRQ", 1), bit("INTDIS", 2), bit("Monitor Mode Enable", 4),
         bit("EmbeddedICE Disable", 5)});
  b.add(1, "Debug Status", 1, {bit("DBGACK", 0), bit("DBGRQ", 1), bit("IFEN", 2), bit("TRANS[1]", 3), bit("TBIT", 4)});
  b.add(2, "Vector Catch Control");
  const Fields control = {bit("Write", 0),
                          bits("Size", 2, 1, {{"Byte", 0}, {"Halfword", 1}, {"Word", 2}}),
                          bit("Prot[0]", 3, {{"Instruction Fetch", 0}, {"Data Access", 1}}),
                          bit("Prot[1]", 4, {{"User Mode", 0}, {"Non-User Mode", 1}}),
                          bit("DBGEXT", 5),
                          bit("CHAIN", 6),
                          bit("RANGE", 7),
                          bit("ENABLE", 8)};
  // Both watchpoint units have the same six registers in the same order, the first from 8 and the
  // second from 16, so the control values are registers 12 and 20.
  for (int unit = 0; unit < 2; ++unit) {
    const QString name = QStringLiteral("Watchpoint %1").arg(unit);
    const uint32_t base = unit ? 16 : 8;
    b.group(name);
    b.add(base, name + " Address Value");
    b.add(base + 1, name + " Address Mask");
    b.add(base + 2, name + " Data Value");
    b.add(base + 3, name + " Data Mask");
    b.add(base + 4, name + " Control Value", 0, control);
    b.add(base + 5, name + " Control Mask");
  }
}

// Indexes in this component are full memory addresses, which
// CoreSightETMRegisterAccess::addressOf() passes on unchanged. The comparator lists depend on
// dwtCtrl and fpCtrl; when both are zero only the fixed registers are listed.
void armv7m(Builder &b, const ETMTargetDescription &t)
{
  b.component = CoreDebugComponent;
  b.group("Debug");
  b.add(0xE0001000, "DWT_CTRL", 0,
        {bit("CYCCNTENA", 0), bits("POSTPRESET", 4, 1), bits("POSTINIT", 8, 5), bit("CYCTAP", 9),
         bits("SYNCTAP", 11, 10), bit("PCSAMPLENA", 12), bit("EXCTRCENA", 16), bit("CPIEVTENA", 17),
         bit("EXCEVTENA", 18), bit("SLEEPEVTENA", 19), bit("LSUEVTENA", 20), bit("FOLDEVTENA", 21),
         bit("CYCEVTENA", 22), bit("NOPRFCNT", 24), bit("NOCYCCNT", 25), bit("NOEXTTRIG", 26), bit("NOTRCPKT", 27),
         bits("NUMCOMP", 31, 28)});
  // The order of these names is the address order, one word each, from DWT_CYCNT at 0xE0001004 to
  // DWT_PCSR at 0xE000101C.
  const char *const counters[] = {"DWT_CYCNT", "DWT_CPICNT", "DWT_EXCCNT", "DWT_SLEEPCNT", "DWT_LSUCNT",
                                  "DWT_FOLDCNT", "DWT_PCSR"};
  for (int i = 0; i < 7; ++i)
    b.add(0xE0001004 + 4 * i, counters[i]);
  // EMITRANGE counts as a fifth bit above the four of FUNCTION, so it adds 16: value 28 is
  // FUNCTION 12 with EMITRANGE set. The bit between them in the register, bit 4, is not part of
  // the value.
  const Names functions = {
    {"Disabled", 0},
    {"EMITRANGE=0, sample and emit PC through ITM", 1},
    {"EMITRANGE=1, emit address offset through ITM", 17},
    {"EMITRANGE=0, emit data value through ITM on read and write", 2},
    {"EMITRANGE=1, emit data and address offset through ITM on read or write", 18},
    {"EMITRANGE=0, sample PC and data value through ITM on read or write", 3},
    {"EMITRANGE=1, emit address offset and data value through ITM on read or write", 19},
    {"Watchpoint on PC match", 4},
    {"Watchpoint on read", 5},
    {"Watchpoint on write", 6},
    {"Watchpoint on read or write", 7},
    {"ETM trigger on PC match", 8},
    {"ETM trigger on read", 9},
    {"ETM trigger on write", 10},
    {"ETM trigger on read or write", 11},
    {"EMITRANGE=0, sample data for read transfers", 12},
    {"EMITRANGE=1, sample Daddr[15:0] for read transfers", 28},
    {"EMITRANGE=0, sample data for write transfers", 13},
    {"EMITRANGE=1, sample Daddr[15:0] for write transfers", 29},
    {"EMITRANGE=0, sample PC + data for read transfers", 14},
    {"EMITRANGE=1, sample Daddr[15:0] + data for read transfers", 30},
    {"EMITRANGE=0, sample PC + data for write transfers", 15},
    {"EMITRANGE=1, sample Daddr[15:0] + data for write transfers", 31}};
  const Fields function = {extended("FUNCTION+EMITRANGE", 3, 0, 5, functions),
                           bit("CYCMATCH", 7),
                           bit("DATAVMATCH", 8),
                           bit("LNK1ENA", 9),
                           bits("DATAVADDR0", 15, 12),
                           bits("DATAVADDR1", 19, 16),
                           bit("MATCHED", 24)};
  // NUMCOMP is the top four bits, so a dwtCtrl of 0x40000000 gives 4 comparators. Each takes 16
  // bytes, the fourth starting at 0xE0001050.
  const int comparators = int(t.dwtCtrl >> 28);
  for (int n = 0; n < comparators; ++n) {
    const uint32_t base = 0xE0001020 + 16 * n;
    b.add(base, QStringLiteral("DWT_COMP%1").arg(n));
    b.add(base + 4, QStringLiteral("DWT_MASK%1").arg(n));
    b.add(base + 8, QStringLiteral("DWT_FUNCTION%1").arg(n), 0, function);
  }
  b.add(0xE0002000, "FP_CTRL", 0,
        {bit("ENABLE", 0), bit("KEY", 1), bits("NUM_CODE[3:0]", 7, 4), bits("NUM_LIT", 11, 8),
         bits("NUM_CODE[6:4]", 14, 12), bits("REV", 31, 28)});
  b.add(0xE0002004, "FP_REMAP", 0, {bits("REMAP", 26, 5), bit("RMPSPT", 29)});
  // An fpCtrl of 0x260 gives 6 here, which lists FP_COMP0 at 0xE0002008 to FP_COMP5 at 0xE000201C.
  const int codes = int((t.fpCtrl >> 4) & 0xF);
  // The COMP and REPLACE layout is used only when REV, bits 31:28, is 0. For other revisions
  // FP_COMPn is listed without fields, so a reader sees only the raw word.
  const bool revision0 = (t.fpCtrl >> 28) == 0;
  for (int n = 0; n < codes; ++n)
    b.add(0xE0002008 + 4 * n, QStringLiteral("FP_COMP%1").arg(n), 0,
          revision0 ? Fields{bits("COMP+ENABLE", 28, 0), bits("REPLACE", 31, 30)} : Fields{});
}

// Serves both architectures, with v6 choosing a smaller set: of the fixed registers only DBGDIDR
// and DBGVCR, and no management block. The breakpoint and watchpoint registers are listed for
// both. Indexes are debug register numbers.
void armv7ar(Builder &b, const ETMTargetDescription &t, bool v6)
{
  b.component = CoreDebugComponent;
  b.group("Debug");
  b.add(0, "DBGDIDR", 1,
        {bits("Revision", 3, 0), bits("Variant", 7, 4), bit("SE_imp", 12), bit("PCSR_imp", 13), bit("nSUHD_imp", 14),
         bit("DEVID_imp", 15), bits("Version", 19, 16), bits("CTX_CMPs", 23, 20), bits("BRPs", 27, 24),
         bits("WRPs", 31, 28)});
  if (v6) {
    b.add(7, "DBGVCR");
  } else {
    b.add(6, "DBGWFAR");
    b.add(7, "DBGVCR");
    b.add(9, "DBGECR");
    b.add(10, "DBGDSCCR");
    b.add(11, "DBGDSMCR");
    b.add(36, "DBGDRCR", 1);
    b.add(37, "DBGEACR", 1);
    b.add(40, "DBGPCSR", 1);
    b.add(41, "DBGCIDSR", 1);
    b.add(196, "DBGPRCR", 0, {bit("CORENPDRQ", 0), bit("CWRR", 1), bit("HCWR", 2)});
    b.add(197, "DBGPRSR", 1, {bit("PU", 0), bit("SPD", 1), bit("SR", 3), bit("HALTED", 4)});
  }
  const Fields bcr = {bit("E", 0),
                      bits("PMC", 2, 1,
                           {{"User,System,Supervisor", 0}, {"System,Supervisor,IRQ,FIQ,Abort,Undef", 1}, {"User", 2},
                            {"Any", 3}}),
                      bits("BAS", 8, 5),
                      bits("SSC", 15, 14),
                      bits("LBN", 19, 16),
                      bits("BT", 22, 20),
                      bits("MASK", 28, 24)};
  const Fields wcr = {bit("E", 0),
                      bits("PAC", 2, 1, {{"System,Supervisor,IRQ,FIQ,Abort,Undef", 1}, {"User", 2}, {"Any", 3}}),
                      bits("LSC", 4, 3, {{"Load", 1}, {"Store", 2}, {"Load/Store", 3}}),
                      bits("BAS", 8, 5),
                      bits("SSC", 15, 14),
                      bits("LBN", 19, 16),
                      bit("WT", 20),
                      bits("MASK", 28, 24)};
  // DBGDIDR holds each count less one, so the loops include the end value. A BRPs field of 5 lists
  // six breakpoints, DBGBVR0 to DBGBVR5 at 64 to 69 and their controls at 80 to 85. A field of 0
  // still lists one.
  const int brps = int((t.dbgdidr >> 24) & 0xF);
  const int wrps = int(t.dbgdidr >> 28);
  for (int n = 0; n <= brps; ++n) {
    b.add(64 + n, QStringLiteral("DBGBVR%1").arg(n));
    b.add(80 + n, QStringLiteral("DBGBCR%1").arg(n), 0, bcr);
  }
  for (int n = 0; n <= wrps; ++n) {
    b.add(96 + n, QStringLiteral("DBGWVR%1").arg(n));
    b.add(112 + n, QStringLiteral("DBGWCR%1").arg(n), 0, wcr);
  }
  if (!v6)
    b.management("Debug Management");
}

// Handles a trace buffer with and without CoreSight. The identification register is listed only
// without it, the formatter, flush and management registers only with it. extendedTraceBuffer adds
// registers in either case.
void traceBuffer(Builder &b, const ETMTargetDescription &t)
{
  b.component = TraceBufferComponent;
  b.group("ETB");
  if (!t.coreSight)
    b.add(0, "Identification", 1);
  b.add(1, "RAM Depth", 1);
  b.add(2, "RAM Width", 1);
  b.add(3, "Status", 1, {bit("Full", 0), bit("Triggered", 1), bit("AcqComp", 2), bit("DFEmpty", 3)});
  b.add(5, "RAM Read Pointer");
  b.add(6, "RAM Write Pointer");
  b.add(7, "RAM Trigger Counter");
  b.add(8, "Control", 0, {bit("TraceCaptEn", 0), bit("Demux", 1), bit("SoftwareCntl", 2)});
  if (t.extendedTraceBuffer) {
    b.add(10, "Mode");
    b.add(11, "Latched Buffer Fill Level", 1);
    b.add(12, "Current Buffer Fill Level", 1);
    b.add(13, "Buffer Level Water Mark");
    b.add(14, "RAM Read Pointer High");
    b.add(15, "RAM Write Pointer High");
    b.add(68, "AXI Control");
    b.add(70, "Data Buffer Address Low");
    b.add(71, "Data Buffer Address High");
  }
  if (!t.coreSight)
    return;
  b.add(192, "Formatter and Flush Status", 1, {bit("FlInProg", 0), bit("FtStopped", 1)});
  b.add(193, "Formatter and Flush Control", 0,
        {bit("EnFTC", 0), bit("EnFCont", 1), bit("FOnFlIn", 4), bit("FOnTrig", 5), bit("FTrigIn", 8),
         bit("FTrigEvt", 9), bit("FTrigFl", 10), bit("StopFl", 12), bit("StopTrig", 13)});
  b.management("ETB Management");
  if (t.extendedTraceBuffer) {
    // management() has made its own group current, so naming "ETB" again goes back to the first
    // one. Without this call the register would be listed among the management registers.
    b.group("ETB");
    b.add(194, "Periodic Synchronisation Counter");
  }
}

void funnel(Builder &b)
{
  b.component = FunnelComponent;
  b.group("CSTF");
  Fields control;
  for (int i = 0; i < 8; ++i)
    control << bit(QStringLiteral("EnS%1").arg(i), i);
  control << bits("HT", 11, 8);
  b.add(0, "Funnel Control", 0, control);
  // Each of the eight inputs has a three-bit priority starting at bit 3 * i, so EnS2 is bits 8:6
  // and EnS7 is bits 23:21.
  Fields priority;
  for (int i = 0; i < 8; ++i)
    priority << bits(QStringLiteral("EnS%1").arg(i), 3 * i + 2, 3 * i);
  b.add(1, "Priority Control", 0, priority);
  b.management("CSFT Management");
}

// The middle of the register map depends on the core: an ARMv7-M target gets ACPR and the pin
// protocol in SSPR, others get the trigger, test pattern and EXTCTL registers. The port size,
// formatter and management registers are common to both.
void tpiu(Builder &b, const ETMTargetDescription &t)
{
  b.component = TPIUComponent;
  b.group("TPIU");
  const bool v7m = t.debug == ETMTargetDescription::ARMv7M;
  b.add(0, "SSPSR", 1);
  b.add(1, "CSPSR");
  if (v7m) {
    b.add(4, "ACPR");
    b.add(60, "SSPR", 0, {bits("PROTOCOL", 1, 0, {{"TracePort", 0}, {"SWO (Manchester)", 1}, {"SWO (NRZ)", 2}})});
  } else {
    b.add(64, "Supported Trigger Modes", 1);
    b.add(65, "Trigger Counter Value");
    b.add(66, "Trigger Multiplier");
    b.add(128, "Supported Test Pattern Modes", 1);
    b.add(129, "Current Test Pattern Modes");
    b.add(130, "TPRCR");
  }
  b.add(192, "FFSR", 1, {bit("FLInProg", 0), bit("FtStopped", 1), bit("TCPresent", 2), bit("FtNonStop", 3)});
  b.add(193, "FFCR", 0,
        {bit("EnFTC", 0), bit("EnFCont", 1), bit("FOnFlln", 4), bit("FOnTrig", 5), bit("FOnMan", 6), bit("TrigIn", 8),
         bit("TrigEVT", 9), bit("TrigFI", 10), bit("StopFI", 12), bit("StopTrig", 13)});
  b.add(194, "FSCR");
  if (!v7m) {
    b.add(256, "EXTCTL_In_Port", 1);
    b.add(257, "EXTCTL_Out_Port");
  }
  b.management("TPIU Management");
}

// The 32 stimulus ports take the first 32 words of the unit, and index 896 is offset 0xE00.
// ITM_TTR and ITM_SCR are listed only when the description sets extendedITM.
void itm(Builder &b, const ETMTargetDescription &t)
{
  b.component = ITMComponent;
  b.group("ITM");
  for (int n = 0; n < 32; ++n)
    b.add(n, QStringLiteral("ITM_STIM%1").arg(n));
  b.add(896, "ITM_TER0");
  if (t.extendedITM)
    b.add(904, "ITM_TTR");
  b.add(912, "ITM_TPR");
  b.add(928, "ITM_TCR", 0,
        {bit("ITMENA", 0), bit("TSENA", 1), bit("SYNCENA", 2), bit("TXENA", 3), bit("SWOENA", 4),
         bits("TSPrescale", 9, 8), bits("GTSFREQ", 11, 10), bits("TraceBusID", 22, 16), bit("BUSY", 23)});
  if (t.extendedITM)
    b.add(932, "ITM_SCR");
  b.management("ITM Management");
}

// Gives each event resource the seven-bit number that event registers use for it. Every kind has
// its own base, and the caps in ETMConfiguration keep one kind from running into the next: 8 pairs
// make 16 single comparators, numbers 0 to 15, and the range comparators begin at 16.
Names eventResources(const ETMConfiguration &c)
{
  Names list;
  auto run = [&list](const QString &prefix, int first, int count) {
    for (int k = 0; k < count; ++k)
      list << qMakePair(prefix + QString::number(k + 1), first + k);
  };
  run("Single address comparator ", 0, 2 * c.addressComparatorPairs());
  run("Address range comparator ", 16, c.addressComparatorPairs());
  run("Instrumentation resource ", 24, c.instrumentationResources());
  run("EmbeddedICE watchpoint ", 32, c.embeddedIceInputs());
  run("Memory map decode ", 48, c.memoryMapDecoders());
  // These names have text after the number, which run() cannot produce. Counter 2 at zero gets
  // number 65.
  for (int k = 0; k < c.counters(); ++k)
    list << qMakePair(QStringLiteral("Counter %1 at zero").arg(k + 1), 64 + k);
  if (c.hasSequencer())
    for (int k = 0; k < 3; ++k)
      list << qMakePair(QStringLiteral("Sequencer in state %1").arg(k + 1), 80 + k);
  run("Context ID comparator ", 88, c.contextIdComparators());
  run("External input ", 96, c.externalInputs());
  run("Extended external input selector ", 104, c.extendedExternalInputSelectors());
  // These three do not depend on the configuration, so the list is never empty even for an ETM
  // that reports no resources.
  list << qMakePair(QStringLiteral("Core is in non-secure state"), 109)
       << qMakePair(QStringLiteral("Trace prohibited by core"), 110)
       << qMakePair(QStringLiteral("Hard-wired input (always true)"), 111);
  return list;
}

// Lists the ETM's registers in two ways: ordered comparisons with c.version decide which registers
// and fields exist, and the counts from c decide how many there are of a kind. The version
// constants must therefore rise with the architecture version. resourcesOut may be null; otherwise
// it receives the same resource names that the event fields use.
void etm(Builder &b, const ETMConfiguration &c, Names *resourcesOut)
{
  using V = ETMConfiguration;
  const int v = c.version;
  b.component = ETMUnitComponent;
  b.group("ETM");
  const Names resources = eventResources(c);
  if (resourcesOut)
    *resourcesOut = resources;
  // Layout shared by the event registers: two resource numbers and a function that combines them.
  // In 0x406F, bits 6:0 are 111, the input that is always true, and bits 16:14 are 1, Not(A), so
  // the event never happens.
  const Fields event = {bits("Resource A", 6, 0, resources), bits("Resource B", 13, 7, resources),
                        bits("Function", 16, 14,
                             {{"A", 0}, {"Not(A)", 1}, {"A and B", 2}, {"Not(A) and B", 3}, {"Not(A) and Not(B)", 4},
                              {"A or B", 5}, {"Not(A) or B", 6}, {"Not(A) or Not(B)", 7}})};
  const int pairs = c.addressComparatorPairs();
  const int decoders = c.memoryMapDecoders();

  // ETMCR.
  Fields cr = {bit("MonitorCPRT", 1),
               bits("Data access", 3, 2,
                    {{"no data tracing", 0}, {"data portion", 1}, {"address portion", 2}, {"address and data", 3}})};
  const Names threePorts = {{"4-bit port", 0}, {"8-bit port", 1}, {"16-bit port", 2}};
  // Values from 8 up need a fourth bit, which ETMCR keeps at bit 21 and ETMSCR at bit 9.
  // extended() turns both into the same numbering, so one list of names serves both registers.
  const Names elevenPorts = {{"4-bit port", 0},     {"8-bit port", 1},     {"16-bit port", 2}, {"24-bit port", 3},
                             {"32-bit port", 4},    {"48-bit port", 5},    {"64-bit port", 6}, {"1-bit port", 8},
                             {"2-bit port", 9},     {"User defined 1", 14}, {"User defined 2", 15}};
  if (v < V::V3_0)
    cr << bits("Port size", 6, 4, threePorts);
  else
    cr << extended("Port size", 6, 4, 21, elevenPorts);
  cr << bit("Stall processor (FIFOFULL)", 7) << bit("Branch output", 8) << bit("Debug request control", 9)
     << bit("ETM port select (ETMEN)", 11) << bit("Cycle-accurate tracing", 12);
  // Bit 13 changes meaning with the version. It is half-rate clocking before 3.0 and the top bit
  // of Port mode from 3.0 on, and the version limits here keep both from being listed at once.
  if (v >= V::V1_2 && v < V::V3_0 && c.halfRateClockingSupported())
    cr << bit("Half-rate clocking", 13);
  if (v >= V::V1_2)
    cr << bits("ContextIDsize", 15, 14,
               {{"no context ID tracing", 0}, {"bits[7:0]", 1}, {"bits[15:0]", 2}, {"bits[31:0]", 3}});
  if (v >= V::V1_2 && v < V::V3_0)
    cr << bits("Port mode", 17, 16, {{"normal", 0}, {"multiplexed", 1}, {"demultiplexed", 2}});
  // From 3.0 on Port mode has three bits, so the two-bit names used above for earlier versions do
  // not apply: value 1 is "2:1" here but "multiplexed" there.
  if (v >= V::V3_0) {
    cr << extended("Port mode", 17, 16, 13,
                   {{"Dynamic", 0}, {"2:1", 1}, {"Implementation-defined", 3}, {"1:1", 4}, {"1:3", 5}, {"1:2", 6},
                    {"1:4", 7}});
    cr << bit("Suppress data", 18) << bit("Filter (CPRT)", 19);
  }
  if (v >= V::V3_1)
    cr << bit("Data-only mode", 20) << bit("Disable register writes from the debugger", 22);
  if (v >= V::V3_2)
    cr << bit("Disable software writes", 23);
  if (v >= V::V3_3)
    cr << bit("Instrumentation resources access control", 24);
  if (v >= V::V3_2)
    cr << bits("Core select", 27, 25);
  if (v >= V::V3_5)
    cr << bit("Timestamp enable", 28) << bit("VMID trace enable", 30);
  b.add(0, "ETMCR", 0, cr);

  // ETMCCR.
  Fields ccr = {bits("Number of pairs of address comparators", 3, 0),
                bits("Number of data value comparators", 7, 4),
                bits("Number of memory map decoder inputs", 12, 8),
                bits("Number of counters", 15, 13),
                bit("Sequencer present", 16),
                bits("Number of external inputs", 19, 17),
                bits("Number of external outputs", 22, 20),
                bit("FIFOFULL logic is present", 23)};
  if (v >= V::V2_0)
    ccr << bits("Number of context ID comparators", 25, 24) << bit("Trace start/stop block is present", 26);
  if (v >= V::V3_1)
    ccr << bit("Coprocessor or memory-mapped access supported", 27);
  // The protocol version is shown from these bits only below 2.0. From 2.0 on ETMIDR is listed
  // further down and has the major and minor version numbers.
  if (v < V::V2_0)
    ccr << bits("Protocol version", 30, 28,
                {{"ETM9 Rev 0 - ETMv1.0", 0},
                 {"ETM7 Rev 0/ETM9 Rev 0a - ETMv1.1", 1},
                 {"ETM7 Rev 1/ETM9 Rev 1 - ETMv1.2", 2},
                 {"ETM9 Rev 2 - ETMv1.3", 3},
                 {"ETM7 Rev 1a - ETMv1.2", 4},
                 {"ETM9 Rev 2a - ETMv1.3", 5},
                 {"ETM9 r2p2 - ETMv1.3", 7}});
  ccr << bit("ETM ID present", 31);
  b.add(1, "ETMCCR", 1, ccr);
  b.add(2, "ETMTRIGGER", 0, event);
  b.add(3, "ETMASICCR");
  if (v >= V::V1_1) {
    Fields sr = {bit("Untraced overflow flag", 0)};
    if (v >= V::V1_2)
      sr << bit("ETM programming bit value (Progbit)", 1) << bit("Trace start/stop resource status", 2);
    if (v >= V::V3_2)
      sr << bit("Trigger flag", 3);
    // The status register is listed as read-only for versions below 3.1 and as read/write from 3.1
    // on.
    b.add(4, "ETMSR", v >= V::V3_1 ? 0 : 1, sr);
  }
  if (v >= V::V1_2) {
    // The maximum port size follows the same split at 3.0 as the port size in ETMCR, so a value
    // has the same name in both registers.
    Fields scr = {v < V::V3_0 ? bits("Maximum port size", 2, 0, threePorts)
                              : extended("Maximum port size", 2, 0, 9, elevenPorts),
                  bit("Half-rate clocking is supported", 3),
                  bit("Full-rate clocking is supported", 4),
                  bit("Normal trace data format is supported", 5),
                  bit("Multiplexed trace data format is supported", 6),
                  bit("Demultiplexed trace data format is supported", 7)};
    if (v >= V::V1_3)
      scr << bit("FIFOFULL is supported", 8);
    if (v >= V::V3_0)
      scr << bit("Port size supported", 10) << bit("Port mode supported", 11);
    if (v >= V::V3_2)
      scr << bits("Number of supported cores minus 1", 14, 12);
    if (v >= V::V2_1)
      scr << bit("No Fetch comparisons", 17);
    b.add(5, "ETMSCR", 1, scr);
  }
  // Without address comparators neither register would have a flag to show, so both are left out.
  // Start flags begin at bit 0 and stop flags at bit 16; with 8 pairs the 16 comparators fill both
  // halves exactly.
  if (v >= V::V1_2 && pairs >= 1) {
    b.add(6, "ETMTSSCR", 0, flagRun("Start address comparator ", 2 * pairs, 0) + flagRun("Stop address comparator ", 2 * pairs, 16));
    b.add(7, "ETMTECR2", 0, flagRun("Include/Exclude address comparator ", 2 * pairs, 0));
  }
  b.add(8, "ETMTEEVR", 0, event);
  // At most 8 range comparators take bits 0 to 7 and at most 16 decoders take bits 8 to 23, so the
  // flag at bit 24 stays clear of both runs.
  Fields tecr1 = flagRun("Include/Exclude address range comparator ", pairs, 0) +
                 flagRun("Include/Exclude memory map decode ", decoders, 8);
  tecr1 << bit("Exclude not include", 24);
  // ffrr is copied before the start/stop flag is added, so ETMFFRR gets the same selection flags
  // as ETMTECR1 but not bit 25. Moving the copy down would give it that flag too.
  Fields ffrr = tecr1;
  if (v >= V::V1_2)
    tecr1 << bit("Trace start/stop enable", 25);
  b.add(9, "ETMTECR1", 0, tecr1);
  // The region register needs a range comparator or decoder to select with. The level register
  // after it depends on the FIFOFULL logic alone.
  if (c.hasFifoFull() && (pairs || decoders))
    b.add(10, "ETMFFRR", 0, ffrr);
  if (c.hasFifoFull())
    b.add(11, "ETMFFLR", 0, {bits("FIFO full level", 7, 0)});
  // An ETM that traces instructions only has dataTracing false, as
  // CoreSightETMRegisterAccess::describe() sets it, and indexes 12 to 15 are then left out.
  if (c.dataTracing) {
    b.add(12, "ETMVDEVR", 0, event);
    b.add(13, "ETMVDCR1", 0,
          flagRun("Include address comparator ", 2 * pairs, 0) + flagRun("Exclude address comparator ", 2 * pairs, 16));
    if (decoders)
      b.add(14, "ETMVDCR2", 0,
            flagRun("Include memory map decode ", decoders, 0) + flagRun("Exclude memory map decode ", decoders, 16));
    Fields vdcr3 = flagRun("Include address range comparator ", pairs, 0) +
                   flagRun("Exclude address range comparator ", pairs, 8);
    vdcr3 << bit("Exclude-only mode flag", 16);
    b.add(15, "ETMVDCR3", 0, vdcr3);
  }
  // Single comparators are numbered from 1 across the pairs, so the second pair is ETMACVR3 and
  // ETMACVR4 at indexes 18 and 19. The matching access types are 16 indexes higher.
  for (int k = 0; k < 2 * pairs; ++k)
    b.add(16 + k, QStringLiteral("ETMACVR%1").arg(k + 1));
  Fields actr = {bits("Access Type", 2, 0,
                      {{"instruction fetch", 0}, {"instruction execute", 1},
                       {"instruction executed and passed condition", 2},
                       {"instruction executed and failed condition", 3}, {"data load or store", 4}, {"data load", 5},
                       {"data store", 6}}),
                 bits("Comparison Access Size", 4, 3,
                      {{"Java instruction or byte data", 0}, {"Thumb instruction or halfword data", 1},
                       {"ARM instruction or word data", 3}}),
                 bits("Data Value Comparison Control", 6, 5,
                      {{"no data value comparison", 0}, {"only if data value matches", 1},
                       {"only if data value does not match", 3}})};
  if (v >= V::V2_0)
    actr << bit("Exact Match Bit", 7)
         << bits("Context ID Comparator Control", 9, 8,
                 {{"ignore context ID comparators", 0}, {"only if context ID comparator value 1 matches", 1},
                  {"only if context ID comparator value 2 matches", 2},
                  {"only if context ID comparator value 3 matches", 3}});
  if (v >= V::V3_2)
    actr << bits("Security Level Control", 11, 10,
                 {{"security level ignored", 0}, {"only if in non-secure state", 1}, {"only if in secure state", 2}});
  for (int k = 0; k < 2 * pairs; ++k)
    b.add(32 + k, QStringLiteral("ETMACTR%1").arg(k + 1), 0, actr);
  // Data value registers use every second index and their names skip in step: two comparators give
  // ETMDCVR1 at 48 and ETMDCVR3 at 50. The mask registers from 64 follow the same pattern.
  for (int k = 0; k < 2 * c.dataComparators(); k += 2)
    b.add(48 + k, QStringLiteral("ETMDCVR%1").arg(k + 1));
  for (int k = 0; k < 2 * c.dataComparators(); k += 2)
    b.add(64 + k, QStringLiteral("ETMDCMR%1").arg(k + 1));
  for (int k = 0; k < c.counters(); ++k)
    b.add(80 + k, QStringLiteral("ETMCNTRLDVR%1").arg(k + 1), 0, {bits("Initial Count", 15, 0)});
  // A reduced-function counter can only be the first one. It keeps its reload value register,
  // ETMCNTRLDVR1, but has no enable, reload event or current value register here, so those lists
  // start at counter 2.
  auto fullCounter = [&](int k) { return !(k == 0 && c.hasReducedFunctionCounter()); };
  for (int k = 0; k < c.counters(); ++k)
    if (fullCounter(k))
      b.add(84 + k, QStringLiteral("ETMCNTENR%1").arg(k + 1), 0, event);
  for (int k = 0; k < c.counters(); ++k)
    if (fullCounter(k))
      b.add(88 + k, QStringLiteral("ETMCNTRLDEVR%1").arg(k + 1), 0, event);
  for (int k = 0; k < c.counters(); ++k)
    if (fullCounter(k))
      b.add(92 + k, QStringLiteral("ETMCNTVR%1").arg(k + 1), 0, {bits("Current Counter Value", 15, 0)});
  if (c.hasSequencer()) {
    // The names must stay in register order, as the loop gives them indexes 96 to 101. The current
    // state has its own index, 103.
    const char *const names[] = {"ETMSQ12EVR", "ETMSQ21EVR", "ETMSQ23EVR", "ETMSQ31EVR", "ETMSQ32EVR", "ETMSQ13EVR"};
    for (int i = 0; i < 6; ++i)
      b.add(96 + i, names[i], 0, event);
    b.add(103, "ETMSQR", 0, {bits("Current Sequencer State", 1, 0, {{"state 1", 0}, {"state 2", 1}, {"state 3", 2}})});
  }
  for (int k = 0; k < c.externalOutputs(); ++k)
    b.add(104 + k, QStringLiteral("ETMEXTOUTEVR%1").arg(k + 1), 0, event);
  for (int k = 0; k < c.contextIdComparators(); ++k)
    b.add(108 + k, QStringLiteral("ETMCIDCVR%1").arg(k + 1));
  // One mask register serves all context ID comparators. Its index is fixed at 111, just after the
  // three that the comparators can take.
  if (c.contextIdComparators() >= 1)
    b.add(111, "ETMCIDCMR");
  if (v >= V::V2_0) {
    // The synchronisation frequency becomes read-only when the configuration says it is fixed.
    b.add(120, "ETMSYNCFR", c.synchronisationFixed ? 1 : 0, {bits("Synchronization Frequency", 11, 0)});
    b.add(121, "ETMIDR", 1,
          {bits("Implementation Revision", 3, 0), bits("ETM Architecture Minor Version Number", 7, 4),
           bits("ETM Architecture Major Version Number", 11, 8), bits("Core Family", 15, 12), bit("Load PC First", 16),
           bit("Thumb-2 Supported", 18), bit("TrustZone Supported", 19),
           bit("Implements Alternative Branch Packet Encoding", 20), bits("Implementor Code", 31, 24)});
  }
  if (v >= V::V3_1) {
    b.add(122, "ETMCCER", 1,
          {bits("Number Of Extended External Input Selectors", 2, 0), bits("Size Of Extended External Input Bus", 10, 3),
           bit("All Registers Are Readable", 11), bit("Data Address Comparison Not Supported", 12),
           bits("Number Of Instrumentation Resources", 15, 13), bits("Number Of EmbeddedICE Watchpoint Units", 19, 16),
           bit("Trace Start/Stop Block Uses EmbeddedICE Inputs", 20),
           bit("EmbeddedICE Behaviour Control Register Implemented", 21), bit("Timestamping Implemented", 22),
           bit("Virtualization Extensions Implemented", 26), bit("Reduced function counter", 27),
           bit("Timestamp encoding", 28), bit("Timestamp size", 29)});
    b.add(123, "ETMEXTINSELR", 1,
          {bits("First Extended External Input Selector", 7, 0), bits("Second Extended External Input Selector", 15, 8),
           bits("Third Extended External Input Selector", 23, 16),
           bits("Fourth Extended External Input Selector", 31, 24)});
  }
  // Start flags begin at bit 0 and stop flags at bit 16, with at most 8 of each. If there are no
  // EmbeddedICE inputs, the register is still listed but has no fields.
  if (v >= V::V3_4) {
    b.add(124, "ETMTESSEICR", 0,
          flagRun("Start EmbeddedICE watchpoint ", c.embeddedIceInputs(), 0) +
              flagRun("Stop EmbeddedICE watchpoint ", c.embeddedIceInputs(), 16));
    if (c.hasEmbeddedIceBehaviourControl())
      b.add(125, "ETMEIBCR", 0, flagRun("EmbeddedICE watchpoint ", c.embeddedIceInputs(), 0));
  }
  if (v >= V::V3_5) {
    b.add(126, "ETMTSEVR", 0, event);
    b.add(127, "ETMAUXCR");
  }
  if (v >= V::V3_2)
    b.add(128, "ETMTRACEIDR", 0, {bits("Trace ID", 7, 0)});
  // This depends on a feature bit rather than on the version. Registers are listed in the order of
  // the calls, not by index, so 144 comes before 130 here.
  if (c.hasVirtualizationExtensions())
    b.add(144, "ETMVMIDCVR");
  if (v >= V::V3_5)
    b.add(130, "ETMIDR2", 1);
  // Opens the group early for the registers at 192 to 197. management() is then given the same
  // name and finds this group, so its registers follow in the same list instead of forming a
  // second group.
  if (v >= V::V3_2) {
    b.group("ETM Management");
    b.add(192, "ETMOSLAR");
    b.add(193, "ETMOSLSR", 1);
    b.add(194, "ETMOSSRR", 1);
    b.add(197, "ETMPDSR", 1, {bit("Sticky Register State", 0), bit("ETM powered up", 1)});
    b.add(196, "ETMPDCR", 1);
    b.management("ETM Management");
  }
}

} // namespace

// The call order fixes the order of the groups: core debug, ETM, trace buffer, funnel, TPIU, ITM.
// With NoDebug and no trace units the result is an empty list.
QList<ETMGroup> ETMRegisterModel::build(const ETMTargetDescription &t, Names *resources)
{
  Builder b;
  switch (t.debug) {
  case ETMTargetDescription::EmbeddedICE: embeddedICE(b); break;
  case ETMTargetDescription::ARMv7M: armv7m(b, t); break;
  case ETMTargetDescription::ARMv7AR: armv7ar(b, t, false); break;
  case ETMTargetDescription::ARMv6: armv7ar(b, t, true); break;
  case ETMTargetDescription::NoDebug: break;
  }
  // resources is filled only when there is an ETM; otherwise the caller's list stays as it was. It
  // may be null if the names are not wanted.
  if (t.hasETM)
    etm(b, t.etm, resources);
  if (t.hasTraceBuffer)
    traceBuffer(b, t);
  // The funnel, TPIU and ITM flags count only for a CoreSight target; without coreSight they are
  // ignored even when set.
  if (t.coreSight) {
    if (t.hasFunnel)
      funnel(b);
    if (t.hasTPIU)
      tpiu(b, t);
    if (t.hasITM)
      itm(b, t);
  }
  return b.groups;
}

// Codes other than 0, 1 and 2 give "None".
QString ETMRegisterModel::accessText(int access)
{
  switch (access) {
  case 0: return QStringLiteral("Read/Write");
  case 1: return QStringLiteral("ReadOnly");
  case 2: return QStringLiteral("WriteOnly");
  default: return QStringLiteral("None");
  }
}
