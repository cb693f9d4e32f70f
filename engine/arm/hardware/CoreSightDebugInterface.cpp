/*
 * Finds the CoreSight components of a target by walking its ROM tables, then programs the trace
 * macrocell (ETM) and reads out the trace buffer (ETB). All of it rests on word and byte accesses
 * through the memory access port: the readDebugWords family reports failure as false, the
 * readWords and readMemory families throw. The walk in identify stores the base addresses that the
 * later ETM and ETB code works from, so it has to come first. ETM settings gather in a register
 * cache and reach the hardware when startETM runs, after identifyETM has established the version
 * that decides which registers apply.
 */
#include "CoreSightDebugInterface.h"

#include "HException.h"
#include "MemoryAccessPort.h"

namespace {

QString hex8(uint32_t v)
{
  return QString::asprintf("0x%08x", v);
}

// A table row matches when both the component ID and the 12-bit part number agree. The name is
// more than display text: identify compares it to decide which base address to store, so renaming
// a row also changes what is detected.
struct KnownPart
{
  uint32_t cid;
  uint32_t part;
  const char *name;
};

// Component ID 0xB105E00D (system components of the Cortex-M cores),
// 0xB105F00D and 0xB105900D (debug components).
const KnownPart kParts[] = {
    {0xB105E00Du, 0x000, "CM3-SCS"},      {0xB105E00Du, 0x001, "CM3-ITM"},      {0xB105E00Du, 0x002, "DWT"},
    {0xB105E00Du, 0x003, "FPB"},          {0xB105E00Du, 0x008, "CM0-SCS"},      {0xB105E00Du, 0x00A, "CM0-DWT"},
    {0xB105E00Du, 0x00B, "CM0-FPB"},      {0xB105E00Du, 0x00C, "CM4-SCS"},      {0xB105E00Du, 0x00E, "FPB Version 2"},
    {0xB105F00Du, 0x101, "CSTSG"},        {0xB105900Du, 0x906, "CSCTI"},        {0xB105900Du, 0x907, "CSETB"},
    {0xB105900Du, 0x908, "CSTF"},         {0xB105900Du, 0x910, "ETMCS"},        {0xB105900Du, 0x912, "TPIU"},
    {0xB105900Du, 0x913, "CSITM"},        {0xB105900Du, 0x914, "CSSWO"},        {0xB105900Du, 0x920, "ETMCS11"},
    {0xB105900Du, 0x921, "ETM-A8"},       {0xB105900Du, 0x922, "CTI-A8"},       {0xB105900Du, 0x923, "CM3-TPIU"},
    {0xB105900Du, 0x924, "ETM-M3"},       {0xB105900Du, 0x925, "ETM-M4"},       {0xB105900Du, 0x930, "ETM-R4"},
    {0xB105900Du, 0x931, "ETM-R5"},       {0xB105900Du, 0x932, "MTB"},          {0xB105900Du, 0x950, "PTM-A9"},
    {0xB105900Du, 0x955, "ETM-A5"},       {0xB105900Du, 0x956, "ETM-A7"},       {0xB105900Du, 0x961, "TMC"},
    {0xB105900Du, 0x975, "ETM-M7"},       {0xB105900Du, 0x9A0, "PMU-A9"},       {0xB105900Du, 0x9A1, "TPIU"},
    {0xB105900Du, 0x9A5, "PMU-A5"},       {0xB105900Du, 0x9A7, "PMU-A7"},       {0xB105900Du, 0x9A9, "TPIU-M7"},
    {0xB105900Du, 0xC05, "Cortex-A5"},    {0xB105900Du, 0xC07, "Cortex-A7"},    {0xB105900Du, 0xC08, "Cortex-A8"},
    {0xB105900Du, 0xC09, "Cortex-A9"},    {0xB105900Du, 0xC14, "Cortex-R4"},    {0xB105900Du, 0xC15, "Cortex-R5"},
    {0xB105900Du, 0xD20, "v8M_Baseline"}, {0xB105900Du, 0xD21, "v8M_Mainline"},
};

const char *className(uint32_t cls)
{
  switch (cls) {
  case 0: return "Generic verification component";
  case 1: return "ROM Table";
  case 9: return "Debug Component";
  case 11: return "Peripheral Test Block";
  case 13: return "OptimoDE Data Engine SubSystem Component";
  case 14: return "Generic IP component";
  case 15: return "PrimeCell peripheral";
  default: return "Unknown component class";
  }
}

} // namespace

CoreSightDebugInterface::CoreSightDebugInterface(MemoryAccessPort *port_, std::function<void(const QString &)> output_)
    : port(port_), out(std::move(output_))
{
}

CoreSightDebugInterface::~CoreSightDebugInterface() = default;

// Stops at the first word that fails and returns false; the words before it are already in the
// buffer. A count of zero succeeds without any access.
bool CoreSightDebugInterface::readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  for (uint32_t i = 0; i < count; ++i)
    if (!port->readWord(address + 4 * i, buffer[i]))
      return false;
  return true;
}

bool CoreSightDebugInterface::writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  for (uint32_t i = 0; i < count; ++i)
    if (!port->writeWord(address + 4 * i, data[i]))
      return false;
  return true;
}

// Unlike readDebugWords, the address stays the same for each word: a FIFO data register hands out
// its next entry on every read. readETBCapture drains the trace buffer this way.
bool CoreSightDebugInterface::readDebugFIFO(uint32_t address, uint32_t count, uint32_t *buffer)
{
  for (uint32_t i = 0; i < count; ++i)
    if (!readDebugWords(address, 1, buffer + i))
      return false;
  return true;
}

// Reads one word at a time so that the exception can name the exact address that failed rather
// than the start of the block.
void CoreSightDebugInterface::readWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  for (uint32_t i = 0; i < count; ++i)
    if (!readDebugWords(address + 4 * i, 1, buffer + i))
      throw HException(QStringLiteral("Cannot read memory at ") + hex8(address + 4 * i));
}

void CoreSightDebugInterface::writeWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  for (uint32_t i = 0; i < count; ++i)
    if (!writeDebugWords(address + 4 * i, 1, data + i))
      throw HException(QStringLiteral("Cannot write memory at ") + hex8(address + 4 * i));
}

// v needs no initial value, because readWords either fills it or throws.
uint32_t CoreSightDebugInterface::readWord(uint32_t address)
{
  uint32_t v;
  readWords(address, 1, &v);
  return v;
}

void CoreSightDebugInterface::writeWordChecked(uint32_t address, uint32_t value)
{
  writeWords(address, 1, &value);
}

void CoreSightDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  if (!port->readBytes(address, length, buffer))
    throw HException(QStringLiteral("Cannot read memory at ") + hex8(address) + QStringLiteral("-") +
                     hex8(address + length - 1));
}

void CoreSightDebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  if (!port->writeBytes(address, length, data))
    throw HException(QStringLiteral("Cannot write memory at ") + hex8(address) + QStringLiteral("-") +
                     hex8(address + length - 1));
}

// The low byte goes first, as the target is little-endian: 0x1234 is sent as 0x34, 0x12. Bits 16
// and up of the value are dropped.
void CoreSightDebugInterface::writeHalfword(uint32_t address, uint32_t value)
{
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  writeMemory(address, 2, bytes);
}

uint32_t CoreSightDebugInterface::readHalfword(uint32_t address)
{
  uint8_t bytes[2];
  readMemory(address, 2, bytes);
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}

uint32_t CoreSightDebugInterface::romTableBase()
{
  return port->baseRegister();
}

void CoreSightDebugInterface::walkROMTable(uint32_t base)
{
  // An exception thrown by identify skips the erase at the end of walk, so bases from an aborted
  // walk may still be in the set. Without this clear they would be mistaken for a loop.
  walking.clear();
  walk(base, 0);
}

// Examines a single component without a table leading to it. If that component is itself a ROM
// table, its entries are walked as well.
void CoreSightDebugInterface::identifyComponent(uint32_t base)
{
  walking.clear();
  identify(base, 0);
}

void CoreSightDebugInterface::walk(uint32_t base, int depth)
{
  output(QString::asprintf("ROM Table 0x%08x", base));
  // The set holds just the tables on the path from the root to here, since each one is erased when
  // its walk ends. A table that leads back to itself is caught, while one reached through two
  // separate branches is walked both times.
  if (walking.count(base)) {
    output(QString::asprintf("ROM Table 0x%08x refers to itself: not walked again", base));
    return;
  }
  if (depth > maximumROMTableDepth) {
    output(QString::asprintf("ROM Table 0x%08x nested deeper than %d tables: not walked", base,
                             int(maximumROMTableDepth)));
    return;
  }
  walking.insert(base);
  for (uint32_t i = 0; i < maximumROMTableEntries; ++i) {
    uint32_t entry;
    // A zero entry marks the end of the table; an unreadable one ends it too, without an error.
    if (!readDebugWords(base + 4 * i, 1, &entry) || entry == 0)
      break;
    // Bit 0 says that the component is present, and the upper 20 bits are a signed offset from the
    // table. The unsigned sum wraps as needed: base 0xE00FF000 with entry 0xFFF0F003 gives
    // 0xE000E000.
    if (entry & 1u)
      identify(base + (entry & ~0xFFFu), depth);
    else
      output(QString::asprintf("Skipping ROM Table Entry 0x%08x", entry));
  }
  walking.erase(base);
}

// Each ID register carries one byte in its low bits, so four words make up one 32-bit ID. An
// unreadable ID register throws and ends the whole walk.
void CoreSightDebugInterface::identify(uint32_t base, int depth)
{
  uint32_t words[4];
  readWords(base + 0xFF0, 4, words);
  const uint32_t cid = (words[0] & 0xFF) | (words[1] & 0xFF) << 8 | (words[2] & 0xFF) << 16 | (words[3] & 0xFF) << 24;
  readWords(base + 0xFE0, 4, words);
  const uint32_t pid = (words[0] & 0xFF) | (words[1] & 0xFF) << 8 | (words[2] & 0xFF) << 16 | (words[3] & 0xFF) << 24;
  const uint32_t pid4 = readWord(base + 0xFD0);
  // For example, the ID 0x000BB00C splits into part 0x00C, designer 0x3B and revision 0. With
  // component ID 0xB105E00D and pid4 equal to 4, that is the CM4-SCS row.
  const uint32_t part = pid & 0xFFF, designer = (pid >> 12) & 0x3F, revision = (pid >> 20) & 0xF;
  const uint32_t cls = (cid >> 12) & 0xF;

  const char *name = nullptr;
  // 0x3B with continuation code 4 is Arm's JEP106 identity; part numbers are unique only per
  // designer, so the table applies to no other. The comparison with 4 also requires the size field
  // in bits 4 to 7 to be zero.
  if (pid4 == 4 && designer == 0x3B) {
    for (const KnownPart &p : kParts)
      if (p.cid == cid && p.part == part) {
        name = p.name;
        break;
      }
  } else if (cid == 0xB105900Du && pid4 == 0) {
    if (designer == 0x17 && part == 0x120) {
      name = "STM";
      stmBase = base;
    } else if (pid == 0x0008E000u) {
      name = "MTB-DWT";
      mtbDwtBase = base;
    }
  }
  // Each match overwrites the stored base, so with several components of one kind the last one
  // found is kept.
  if (name) {
    const QString n = QString::fromLatin1(name);
    const uint32_t demcrTRCENA = 0x01000000u;
    if (n == QLatin1String("CM3-SCS") || n == QLatin1String("CM0-SCS") || n == QLatin1String("CM4-SCS")) {
      coreKind = n == QLatin1String("CM3-SCS") ? 2 : n == QLatin1String("CM0-SCS") ? 1 : 3;
      detectedCore = coreKind == 2 ? QStringLiteral("Cortex-M3") : coreKind == 1 ? QStringLiteral("Cortex-M0")
                                                                                 : QStringLiteral("Cortex-M4");
      coreDebugBase = base;
      // TRCENA in DEMCR switches on the DWT and ITM, whose registers cannot be relied on before it
      // is set. The result is ignored, so a failed write does not stop identification. The whole
      // word is written, which zeroes the other DEMCR bits.
      writeDebugWords(0xE000EDFCu, 1, &demcrTRCENA);
    } else if (n == QLatin1String("CM3-ITM") || n == QLatin1String("CSITM")) {
      itmBase = base;
    } else if (n == QLatin1String("CSETB")) {
      etbBase = base;
      // ETB and TMC share etbBase; this flag tells them apart.
      etbIsCoreSightETB = true;
    } else if (n == QLatin1String("TMC")) {
      etbBase = base;
      etbIsCoreSightETB = false;
    } else if (n == QLatin1String("CSTF")) {
      funnelBase = base;
    } else if (n.startsWith(QLatin1String("ETM"))) {
      // The prefix covers every ETM row of the table. PTM-A9 does not match and leaves etmBase
      // alone.
      etmBase = base;
    } else if (n.startsWith(QLatin1String("TPIU")) || n == QLatin1String("CM3-TPIU")) {
      tpiuBase = base;
    } else if (n == QLatin1String("MTB")) {
      mtbBase = base;
    } else if (n.startsWith(QLatin1String("Cortex-")) || n.startsWith(QLatin1String("v8M_"))) {
      static const struct { const char *name; int kind; } kinds[] = {
          {"Cortex-A5", 7}, {"Cortex-A7", 6}, {"Cortex-A8", 5}, {"Cortex-A9", 4},
          {"Cortex-R4", 8}, {"Cortex-R5", 9}, {"v8M_Baseline", 10}, {"v8M_Mainline", 11}};
      for (const auto &k : kinds)
        if (n == QLatin1String(k.name)) {
          coreKind = k.kind;
          detectedCore = n;
        }
      coreDebugBase = base;
    }
    output(n + QString::asprintf(" Rev %d Base Address 0x%08x", int(revision), base));
  } else {
    const uint32_t devid = readWord(base + 0xFC8) & 0xFF, devtype = readWord(base + 0xFCC) & 0xFF;
    QString line = QString::fromLatin1(className(cls));
    line += QString::asprintf(" ID 0x%08x Base Address 0x%08x", cid, base);
    line += QString::asprintf(" Peripheral ID 0x%02x%08x", pid4 & 0xFF, pid);
    // The size field is a power of two: pid4 of 0x04 gives 1 block of 4 KB, 0x14 gives 2.
    line += QString::asprintf(" 4KB Count = %d", 1 << ((pid4 >> 4) & 0xF));
    line += QString::asprintf(" JEP 106 code = 0x%x 0x%x", pid4 & 0xF, designer);
    // Bit 19 tells whether the designer field holds a JEDEC-assigned code.
    if (!(pid & 0x80000u))
      line += QStringLiteral(" not used");
    line += QString::asprintf(" RevAnd 0x%x", (pid >> 28) & 0xF);
    line += QString::asprintf(" Customer Modified 0x%x", (pid >> 24) & 0xF);
    line += QString::asprintf(" Rev %d", int(revision));
    line += QString::asprintf(" Part Number 0x%03x", part);
    line += QString::asprintf(" Device ID 0x%02x", devid);
    line += QString::asprintf(" Device Type 0x%02x", devtype);
    output(line);
  }
  // Class 1 is a nested ROM table. The increased depth lets walk stop at its limit.
  if (cls == 1)
    walk(base, depth + 1);
}

// ---------------------------------------------------------------------------
// ETM and ETB

namespace {
// These are register numbers, not byte offsets; the address is the base plus four times the
// number. ETMLAR, 1004, lies at offset 0xFB0 and the ETB's FFCR, 193, at 0x304.
enum { ETMCR = 0, ETMCCR = 1, ETMSR = 4, ETMSCR = 5, ETMTSSCR = 6, ETMTECR2 = 7, ETMTEEVR = 8, ETMTECR1 = 9,
       ETMVDEVR = 12, ETMVDCR1 = 13, ETMVDCR3 = 15, ETMSYNCFR = 120, ETMIDR = 121, ETMCCER = 122,
       ETMTESSEICR = 124, ETMTRACEIDR = 128, ETMLAR = 1004 };
enum { RDP = 1, STS = 3, RRD = 4, RRP = 5, RWP = 6, TRG = 7, CTL = 8, FFCR = 193 };
} // namespace

// Many ETM registers are write-only on some versions. Unless identifyETM found that all can be
// read back, only the listed numbers count as readable.
bool CoreSightDebugInterface::etmRegisterReadable(uint32_t index) const
{
  if (allETMRegistersReadable)
    return index < 1024;
  return index == 0 || index == 1 || index == 4 || index == 5 || (index >= 92 && index <= 95) || index == 103 ||
         index == 121 || index == 122;
}

// A value set through the cache takes precedence over the hardware, as it may not have been
// written there yet. On false, value is left as the caller had it.
bool CoreSightDebugInterface::readETMCached(uint32_t index, uint32_t &value)
{
  if (index >= 1024)
    return false;
  if (etmWritten[index]) {
    value = etmCache[index];
    return true;
  }
  if (!etmRegisterReadable(index))
    return false;
  return readDebugWords(etmBase + 4 * index, 1, &value);
}

// Touches no hardware: startETM later writes out every register marked here, except ETMCR.
void CoreSightDebugInterface::writeETMCached(uint32_t index, uint32_t value)
{
  if (index >= 1024)
    return;
  etmCache[index] = value;
  etmWritten[index] = true;
}

void CoreSightDebugInterface::setETMBits(uint32_t index, uint32_t bits)
{
  // Zero is the starting value when the register is neither cached nor readable, because a failed
  // readETMCached leaves v unchanged.
  uint32_t v = 0;
  readETMCached(index, v);
  writeETMCached(index, v | bits);
}

void CoreSightDebugInterface::clearETMBits(uint32_t index, uint32_t bits)
{
  uint32_t v = 0;
  readETMCached(index, v);
  writeETMCached(index, v & ~bits);
}

// After this, startETM no longer writes the register, and readETMCached goes back to the hardware
// if it is readable.
void CoreSightDebugInterface::forgetETMRegister(uint32_t index)
{
  if (index < 1024)
    etmWritten[index] = false;
}

// The programming bit (ETMCR bit 10), then ETMSR's programming status
// polled at most 100 times.
void CoreSightDebugInterface::setProgrammingBit()
{
  writeETMRegister(ETMCR, readETMRegister(ETMCR) | 0x400u);
  // Reading ETMSR is itself the delay, hence the empty body. If the status never appears, the
  // caller carries on without an error.
  for (int i = 0; i < 100 && !(readETMRegister(ETMSR) & 2u); ++i) {
  }
}

void CoreSightDebugInterface::clearProgrammingBit()
{
  writeETMRegister(ETMCR, readETMRegister(ETMCR) & ~0x400u);
  for (int i = 0; i < 100 && (readETMRegister(ETMSR) & 2u); ++i) {
  }
}

int CoreSightDebugInterface::identifyETM()
{
  // Trace everything (exclude mode without ranges), always enabled, no
  // start or stop points and no data trace, until the user asks for them.
  writeETMCached(ETMTECR1, 0x01000000u);
  writeETMCached(ETMTEEVR, 0x6Fu);
  for (uint32_t index : {ETMTSSCR, ETMTECR2, ETMVDCR1, ETMVDCR3})
    writeETMCached(index, 0);
  // The CoreSight unlock key; where the lock is implemented, writes to the other registers have no
  // effect before it.
  writeETMRegister(ETMLAR, 0xC5ACCE55u);
  etmControl = readETMRegister(ETMCR) & ~1u; // powered up
  writeETMRegister(ETMCR, etmControl);
  setProgrammingBit();
  etmCCR = readETMRegister(ETMCCR);
  // Bit 31 says that an ID register exists. Its bits 4 to 11 hold major and minor version:
  // 0x4114F250 yields 0x25, which falls to the default, 11. Without it, the version comes from
  // bits 28 to 30 of the same word.
  if (etmCCR & 0x80000000u) {
    etmCCER = readETMRegister(ETMCCER);
    etmIDR = readETMRegister(ETMIDR);
    switch ((etmIDR >> 4) & 0xFF) {
    case 0x10: etmVersion = 4; break;
    case 0x11: etmVersion = 5; break;
    case 0x20: etmVersion = 6; break;
    case 0x21: etmVersion = 7; break;
    case 0x22: etmVersion = 8; break;
    case 0x23: etmVersion = 9; break;
    case 0x24: etmVersion = 10; break;
    default: etmVersion = 11; break;
    }
  } else {
    const uint32_t v = (etmCCR >> 28) & 7;
    etmVersion = v == 0 ? 0 : v == 1 ? 1 : (v == 2 || v == 4) ? 2 : 3;
  }
  numAddressPairs = int(etmCCR & 0xF);
  numDataComparators = int((etmCCR >> 4) & 0xF);
  // The oldest versions stop here, so etmSCR and the flags below are not updated for them.
  if (etmVersion <= 1)
    return etmVersion;
  etmSCR = readETMRegister(ETMSCR);
  etmV3 = etmVersion >= 6;
  if (etmVersion >= 7)
    allETMRegistersReadable = (etmCCER & 0x800u) != 0;
  if (etmVersion >= 8)
    writeETMCached(ETMLAR, 0xC5ACCE55u);
  if (etmVersion >= 9) {
    // Whether the port bits can be cleared once set.
    const uint32_t cr = readETMRegister(ETMCR);
    writeETMRegister(ETMCR, cr | 0x001C000Eu);
    if ((readETMRegister(ETMCR) & 0x001C000Eu) == 0x001C000Eu)
      writeETMRegister(ETMCR, cr);
    else
      canClearPortBits = false;
  }
  if (etmVersion >= 10) {
    // The old value is put back after the probe, so the synchronisation frequency is unchanged.
    const uint32_t old = readETMRegister(ETMSYNCFR);
    writeETMRegister(ETMSYNCFR, 0xFFFFFFFFu);
    syncFrequencyWidened = readETMRegister(ETMSYNCFR) == 1024;
    writeETMRegister(ETMSYNCFR, old);
  }
  return etmVersion;
}

// Loads the cached set-up and starts tracing. identifyETM must have run, since etmVersion and
// etmControl steer the choices here.
void CoreSightDebugInterface::startETM(int portWidth, int traceId, bool timestamps)
{
  // The registers are loaded with the programming bit set, which holds tracing off until the set
  // is complete.
  setProgrammingBit();
  if (etmVersion >= 8)
    writeETMCached(ETMTRACEIDR, uint32_t(traceId));
  // Clears the exclude and start/stop bits of an earlier start, which would otherwise persist in
  // the cache.
  clearETMBits(ETMTECR1, 0x03000000u);
  if (etmVersion >= 10)
    writeETMCached(ETMTESSEICR, 0);
  // The core's comparators as start and stop events; exclude mode unless
  // something is included without start or stop; data trace unless only
  // included ranges ask for it.
  bool exclude = true, startStop = false, data = false;
  for (const ETMTraceEvent &e : etmTraceEvents()) {
    if (e.start || e.stop) {
      // Start events use the low half and stop events the high half: comparator 2 sets bit 2 as a
      // start, bit 18 as a stop.
      setETMBits(ETMTESSEICR, 1u << (e.watchpoint + (e.stop ? 16 : 0)));
      startStop = true;
    }
    if (e.include && !e.start && !e.stop)
      exclude = false;
    if (e.data && !e.include)
      data = true;
  }
  if (exclude)
    setETMBits(ETMTECR1, 0x01000000u);
  if (startStop)
    setETMBits(ETMTECR1, 0x02000000u);
  if (data)
    writeETMCached(ETMVDEVR, 0x6Fu);
  // Index 0, ETMCR, is left out because it is composed separately and written last.
  for (uint32_t index = 1; index < 1024; ++index)
    if (etmWritten[index])
      writeETMRegister(index, etmCache[index]);
  uint32_t cr = etmControl & ~1u;
  cr |= 0x400u;
  // A width of 0 keeps the port size found in etmControl. A width of 4 is the code with all these
  // bits clear, so it falls to the default.
  if (portWidth) {
    cr &= ~(0x70u | 0x200000u);
    switch (portWidth) {
    case 1: cr |= 0x200000u; break;
    case 2: cr |= 0x200010u; break;
    case 8: cr |= 0x10u; break;
    case 16: cr |= 0x20u; break;
    case 24: cr |= 0x30u; break;
    case 32: cr |= 0x40u; break;
    default: break;
    }
  }
  cr = etmV3 ? cr & ~0x2100u : (cr & ~0x100u) | 0x2000u;
  cr |= 0x800u; // port selection
  if (etmVersion >= 11)
    cr = timestamps ? cr | 0x10000000u : cr & ~0x10000000u;
  // Clearing these two bits turns data trace off even if an earlier start left ETMVDEVR in the
  // cache.
  cr = data ? cr | 0xCu : cr & ~0xCu;
  writeETMRegister(ETMCR, cr);
  clearProgrammingBit();
  etmControl = readETMRegister(ETMCR);
}

void CoreSightDebugInterface::stopETM()
{
  setProgrammingBit();
  etmControl = readETMRegister(ETMCR);
  clearProgrammingBit();
}

void CoreSightDebugInterface::startETBCapture(int triggerPercent, uint32_t formatterControl)
{
  // Capture is disabled first, because the pointers and the formatter may only be changed while it
  // is off.
  writeETBRegister(CTL, 0);
  const uint32_t depth = readETBRegister(RDP);
  // The product is taken in 64 bits so that a large depth cannot overflow it. 50 percent of 2048
  // words gives a trigger count of 1024.
  writeETBRegister(TRG, uint32_t(uint64_t(triggerPercent) * depth / 100));
  writeETBRegister(RRP, 0);
  writeETBRegister(RWP, 0);
  writeETBRegister(FFCR, formatterControl);
  writeETBRegister(CTL, 1);
}

void CoreSightDebugInterface::stopETBCapture()
{
  writeETBRegister(CTL, 0);
}

// Stops a running capture, copies the words oldest first, and turns capture back on if it was on
// at entry.
std::vector<uint32_t> CoreSightDebugInterface::readETBCapture()
{
  std::vector<uint32_t> words;
  const uint32_t ctl = readETBRegister(CTL);
  if (ctl & 1u)
    writeETBRegister(CTL, 0);
  uint32_t sts = 0;
  // Bit 3 of the status reports that the formatter has emptied, so that the last words are in
  // memory. After 1000 polls the read-out goes ahead regardless.
  for (int i = 0; i < 1000; ++i) {
    sts = readETBRegister(STS);
    if (sts & 8u)
      break;
  }
  const uint32_t rwp = readETBRegister(RWP);
  uint32_t count;
  // Bit 0 means the buffer has wrapped, so the oldest word is at the write pointer. With depth
  // 1024 and pointer 300, a wrapped buffer gives 1024 words from 300 on, an unwrapped one 300
  // words from 0.
  if (sts & 1u) {
    writeETBRegister(RRP, rwp);
    count = readETBRegister(RDP);
  } else {
    count = rwp;
    writeETBRegister(RRP, 0);
  }
  words.resize(count);
  if (count && !readDebugFIFO(etbBase + 4 * RRD, count, words.data()))
    throw HException("Cannot read the trace buffer");
  if (ctl & 1u)
    writeETBRegister(CTL, 1);
  return words;
}

// identify sets detectedCore when it meets a core's debug component; until then the text says that
// none was named.
QString CoreSightDebugInterface::detectedCoreText() const
{
  return detectedCore.isEmpty() ? QStringLiteral("the ROM table names no core debug component")
                                : QStringLiteral("the ROM table names a ") + detectedCore + QStringLiteral(" core");
}
