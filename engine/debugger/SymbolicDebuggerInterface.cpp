/*
 * Builds and caches disassembly listings, reads register and peripheral descriptions from host
 * XML, and turns data-breakpoint expressions into access conditions. A listing covers the current
 * range: the range methods move its bounds, disassembly() builds or reuses the block for exactly
 * those bounds, and the line and address lookups work on the stored blocks. Register and
 * peripheral groups load on first request and keep raw pointers into the host's documents, so
 * reset() must drop the groups before it releases the documents. The rest are default answers that
 * a concrete debugger overrides.
 */
#include "SymbolicDebuggerInterface.h"

#include "DebugMarkerType.h"
#include "BreakpointRequestFailure.h"
#include "BitAndExpression.h"
#include "EqExpression.h"
#include "GeExpression.h"
#include "GtExpression.h"
#include "LeExpression.h"
#include "LogicalAndExpression.h"
#include "LogicalNotExpression.h"
#include "LogicalOrExpression.h"
#include "LtExpression.h"
#include "NeExpression.h"
#include "SimpleExpressionParser.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <QFileInfo>

#include <cstring>

namespace
{
// Bytes a listing moves its range by when extended, and how far around an
// address a new range reaches.
constexpr uint32_t extendStep = 256;
// A new range around 0x1000 runs from 0xF38 up to, but not including, 0x10C8.
constexpr uint32_t rangeReach = 200;

// The node passed in is itself a candidate. Text, comments and other non-element nodes are skipped
// by the cast, and a null node gives null, so loops over childless elements end at once.
XMLElement *firstElement(XMLNode *node)
{
  for (; node; node = node->nextSibling)
    if (auto *e = dynamic_cast<XMLElement *>(node))
      return e;
  return nullptr;
}

XMLElement *nextElement(XMLElement *element)
{
  return firstElement(element->nextSibling);
}

// A missing attribute gives a null QString, which also counts as empty, so callers need no
// separate test for absence.
QString text(const XMLElement *element, const char *name)
{
  const char *value = element->attribute(name);
  return value ? QString::fromUtf8(value) : QString();
}

bool isYes(const XMLElement *element, const char *name)
{
  const char *value = element->attribute(name);
  return value && std::strcmp(value, "Yes") == 0;
}

// A number written in C: decimal, 0x hexadecimal or 0 octal; 0 otherwise.
uint32_t cNumber(const XMLElement *element, const char *name)
{
  // Base 0 lets Qt choose the base from the prefix: "0x20" gives 32, "010" gives 8 and "10" gives
  // 10. Missing, negative or too large text fails the conversion and ends as 0.
  bool ok = false;
  const uint32_t n = text(element, name).trimmed().toUInt(&ok, 0);
  return ok ? n : 0;
}

bool isTag(const XMLElement *element, const char *tag)
{
  const char *name = element->value();
  return name && std::strcmp(name, tag) == 0;
}

// An expression of a start attribute ("0x40000000", "0x10 + 4", "0b101").
uint32_t startNumber(const QString &text)
{
  const QString t = text.trimmed();
  // Binary text is handled before the expression parser is asked: "0b101" loses its prefix and
  // gives 5. Text that starts with 0b but isn't a plain binary number still goes on to the parser.
  if (t.startsWith(QLatin1String("0b"), Qt::CaseInsensitive)) {
    bool ok = false;
    const uint32_t n = t.mid(2).toUInt(&ok, 2);
    if (ok)
      return n;
  }
  // Whatever the parser throws is swallowed here, so one unreadable start attribute becomes 0 and
  // doesn't stop the rest of the document from loading.
  try {
    return uint32_t(SimpleExpressionParser::instance()->evaluateInteger(t));
  } catch (...) {
    return 0;
  }
}

// The absolute start of a segment, section, group or register: a leading
// "+" makes it relative to the nearest enclosing element with a start.
uint32_t absoluteStart(const XMLElement *element, int depth = 0)
{
  const QString start = text(element, "start").trimmed();
  // The depth limit bounds the recursion through relative ancestors; past it, the text is
  // evaluated as it stands.
  if (!start.startsWith(QLatin1Char('+')) || depth > 64)
    return startNumber(start);
  // Ancestors without a start are passed over. For a register at "+0x10" in a group at "+0x100"
  // inside a segment at "0x40000000", the recursion gives 0x40000100 for the group and 0x40000110
  // for the register.
  for (XMLNode *p = element->parent; p; p = p->parent) {
    auto *e = dynamic_cast<XMLElement *>(p);
    if (e && e->attribute("start"))
      return absoluteStart(e, depth + 1) + startNumber(start.mid(1));
  }
  // With no enclosing start, the offset counts from 0.
  return startNumber(start.mid(1));
}
} // namespace

SymbolicDebuggerInterface::SymbolicDebuggerInterface() = default;

SymbolicDebuggerInterface::~SymbolicDebuggerInterface() = default;

// Disassembly listing ---------------------------------------------------------

QStringList SymbolicDebuggerInterface::disassemblyModes()
{
  return QStringList();
}

// Stores the name only. It is copied into a block when that block is built, and listings already
// cached are left as they are.
void SymbolicDebuggerInterface::setDisassemblyMode(const QString &name)
{
  mode = name;
}

QString SymbolicDebuggerInterface::disassemblyMode()
{
  return mode;
}

// Drops the listings but leaves the current range and the memory cache alone. While the memory
// cache still covers a range, building its listing again makes cacheLoad() read nothing from the
// target.
void SymbolicDebuggerInterface::clearDisassemblyCache()
{
  blocks.clear();
}

// Matches both bounds exactly; a block that merely contains the range doesn't count. The pointer
// belongs to the blocks list and dies when the entry is erased or the cache is cleared.
DisassemblyBlock *SymbolicDebuggerInterface::blockOfRange(uint32_t start, uint32_t end)
{
  for (auto &b : blocks)
    if (b->start == start && b->end == end)
      return b.get();
  return nullptr;
}

QStringList SymbolicDebuggerInterface::disassembly()
{
  if (DisassemblyBlock *cached = blockOfRange(rangeStart, rangeEnd))
    return cached->lines;
  for (auto it = blocks.begin(); it != blocks.end(); ++it)
    if ((*it)->start <= rangeStart && rangeEnd <= (*it)->end) {
      blocks.erase(it);
      break;
    }
  auto block = std::make_unique<DisassemblyBlock>();
  block->mode = mode;
  block->start = rangeStart;
  block->end = rangeEnd;
  // The reference is taken before the move and stays valid because the block lives on the heap,
  // owned by its entry in the list.
  DisassemblyBlock &b = *block;
  blocks.push_back(std::move(block));
  buildListing(b);
  return b.lines;
}

// Walks the half-open range one instruction at a time, putting source lines or a label above the
// instruction they belong to. Only instruction lines enter the line map.
void SymbolicDebuggerInterface::buildListing(DisassemblyBlock &block)
{
  // Both settings are read once, so they hold for the whole listing, and a cached listing keeps
  // the ones it was built with.
  const bool labels = hostShowLabels();
  const bool source = hostShowSource();
  // Fetches the whole range in one read before the walk starts; an empty range reads nothing.
  if (block.end > block.start)
    cacheLoad(block.start, block.end - block.start);
  QString lastFile;
  int nextLine = 1;
  int sinceSource = 0;
  uint32_t address = block.start;
  while (address < block.end) {
    QString file;
    int line = 0;
    QString symbol;
    if (source && lineStartingAt(address, file, line)) {
      if (file != lastFile) {
        lastFile = file;
        nextLine = 1;
      }
      int first = nextLine;
      if (line > first + 4)
        first = line - 4;
      // A line that directly follows the last one goes in without a header. sinceSource counts
      // instructions since the last header, as this branch doesn't reset it, so once more than 10
      // have passed the next source line gets a header again.
      if (first == line && sinceSource <= 10) {
        block.lines << hostSourceLine(file, line);
      } else {
        // The dashes are longer than needed and the whole text is cut to 60 characters, so headers
        // end in the same column whatever the length of the file name, and a very long name is cut
        // too.
        block.lines << QString("--- " + QFileInfo(file).fileName() + " -- " + QString::number(first) +
                               " --------------------------------------------------")
                           .left(60);
        // Blank lead-in lines are left out, while the statement's own line is added below even
        // when it is empty.
        for (int l = first; l < line; ++l) {
          const QString t = hostSourceLine(file, l);
          if (!t.isEmpty())
            block.lines << t;
        }
        block.lines << hostSourceLine(file, line);
        sinceSource = 0;
      }
      nextLine = line + 1;
    } else if (labels && !(symbol = symbolAt(address)).isEmpty()) {
      block.lines << "<" + symbol + ">";
    }
    int size = 1;
    bool hasTarget = false;
    uint32_t target = 0;
    QString instruction = "    " + disassembleOne(address, size, hasTarget, target);
    // A size below 1 would keep the loop at the same address for ever.
    if (size < 1)
      size = 1;
    if (hasTarget && labels) {
      const QString name = symbolAt(target);
      if (!name.isEmpty())
        instruction += " <" + name + ">";
    }
    block.lines << instruction;
    block.lineMap.add(uint32_t(block.lines.size()), address, uint32_t(size));
    ++sinceSource;
    // Stops before the address wraps to 0. At 0xFFFFFFFE an instruction of 4 bytes exceeds the 1
    // that is left, and the walk ends there.
    if (uint32_t(size) > 0xFFFFFFFFu - address)
      break;
    address += uint32_t(size);
  }
  block.lineMap.sort();
}

// Moves one bound only; the lines for the wider range appear with the next call of disassembly().
void SymbolicDebuggerInterface::extendDisassemblyRange(bool backwards)
{
  if (backwards)
    rangeStart = addressBefore(rangeStart, extendStep);
  else
    rangeEnd = addressAfter(rangeEnd, extendStep);
}

// May change the current range: when no block holds the address, a new range around it is set and
// its listing built. The number returned counts within the block found. setDisassemblyRange()
// searches the blocks in the same order, so calling it with this address first makes disassembly()
// return that same block. Gives -1 when the line map has no line for the address.
int SymbolicDebuggerInterface::disassemblyLineOf(uint32_t address)
{
  auto holding = [&]() -> DisassemblyBlock * {
    for (auto &b : blocks)
      if (b->holds(address))
        return b.get();
    return nullptr;
  };
  DisassemblyBlock *block = holding();
  if (!block) {
    setDisassemblyRange(address);
    disassembly();
    block = holding();
  }
  uint32_t line = 0;
  if (block && block->lineMap.lineForAddress(address, &line))
    return int(line);
  return -1;
}

// Looks only at the block of the current range and never builds one, so it answers noAddress until
// disassembly() has run for that range. Lines count from 1.
uint32_t SymbolicDebuggerInterface::disassemblyAddressOf(int line)
{
  DisassemblyBlock *block = blockOfRange(rangeStart, rangeEnd);
  uint32_t address = 0, length = 0;
  if (line > 0 && block && block->lineMap.addressForLine(uint32_t(line), &address, &length))
    return address;
  return noAddress;
}

// Reuses the bounds of the first block that holds the address, which lets disassembly() find that
// listing again instead of building an overlapping one.
void SymbolicDebuggerInterface::setDisassemblyRange(uint32_t address)
{
  for (auto &b : blocks)
    if (b->holds(address)) {
      rangeStart = b->start;
      rangeEnd = b->end;
      return;
    }
  rangeStart = addressBefore(address, rangeReach);
  rangeEnd = addressAfter(address, rangeReach);
}

// Goes from the address to its line and back to the line's address, using the program file found
// on the way. On failure line is negative and firstAddress is left untouched.
bool SymbolicDebuggerInterface::statementOf(uint32_t address, QString &sourceFile, int &line, uint32_t &firstAddress)
{
  QString programFile;
  line = lineOfAddress(address, programFile, sourceFile);
  if (line < 0)
    return false;
  firstAddress = addressOfLine(programFile, sourceFile, line);
  return true;
}

// Stops at 0 instead of wrapping: 200 bytes before address 100 is 0.
uint32_t SymbolicDebuggerInterface::addressBefore(uint32_t address, uint32_t n)
{
  return n > address ? 0 : address - n;
}

// Stops at 0xFFFFFFFF. The test subtracts from the maximum because address + n could itself
// overflow.
uint32_t SymbolicDebuggerInterface::addressAfter(uint32_t address, uint32_t n)
{
  return n > 0xFFFFFFFFu - address ? 0xFFFFFFFFu : address + n;
}

// Memory cache ----------------------------------------------------------------

bool SymbolicDebuggerInterface::cacheCovers(uint32_t address, uint32_t length) const
{
  // Compares offsets rather than end addresses, so a range near the top of memory can't wrap. With
  // 0x100 bytes cached from 0x1000, address 0x10F0 has offset 0xF0 and room for 0x10 bytes: length
  // 0x10 is covered, 0x11 is not.
  return cacheBuffer && address >= cacheStart && address - cacheStart <= cacheSize &&
         length <= cacheSize - (address - cacheStart);
}

// The cache is a single window: a range it doesn't fully cover replaces it, and nothing is merged.
// For a covered range the bytes already held stay. The bytes are copied, so the caller keeps its
// buffer.
void SymbolicDebuggerInterface::cacheStore(uint32_t address, uint32_t length, const unsigned char *bytes)
{
  if (cacheCovers(address, length))
    return;
  cacheBuffer.reset(new unsigned char[length ? length : 1]);
  std::memcpy(cacheBuffer.get(), bytes, length);
  cacheStart = address;
  cacheSize = length;
}

void SymbolicDebuggerInterface::cacheLoad(uint32_t address, uint32_t length)
{
  if (cacheCovers(address, length))
    return;
  // The trailing parentheses zero the buffer, so bytes the target read doesn't fill come out as 0.
  // The window is set before the read and counts as covered whatever the read delivers.
  cacheBuffer.reset(new unsigned char[length ? length : 1]());
  cacheStart = address;
  cacheSize = length;
  readTargetMemory(address, length, cacheBuffer.get());
}

// Only the byte at this address is sure to be there; check a longer run with cacheCovers() first.
// The pointer is good until a store, a load or reset() replaces the buffer.
const unsigned char *SymbolicDebuggerInterface::cacheBytes(uint32_t address) const
{
  return cacheCovers(address, 1) ? cacheBuffer.get() + (address - cacheStart) : nullptr;
}

// Reset and start-up breakpoints ------------------------------------------------

void SymbolicDebuggerInterface::reset()
{
  // The group records hold element pointers into the register document, so they go before it is
  // released; the peripherals and the memory map below follow the same order. Register lists
  // handed out earlier die here as well.
  groups.clear();
  groupNames.clear();
  if (registerDocument)
    hostReleaseRegisterDescription(registerDocument);
  registerDocument = nullptr;
  // Clearing the loaded flags makes the next group request ask the host for its documents again.
  registerGroupsLoaded = false;
  peripherals.clear();
  peripheralNames.clear();
  if (memoryMap)
    hostReleaseMemoryMap(memoryMap);
  memoryMap = nullptr;
  peripheralGroupsLoaded = false;
  // The breakpoints are only forgotten, not deleted. The disassembly range and mode survive a
  // reset.
  startupCompletion = nullptr;
  initial = nullptr;
  clearDisassemblyCache();
  cacheBuffer.reset();
  cacheSize = 0;
  cacheStart = 0;
}

// Keeps a pointer without owning the breakpoint; null forgets the previous one and marks nothing.
void SymbolicDebuggerInterface::setStartupCompletionBreakpoint(DebuggerBreakpoint *breakpoint)
{
  startupCompletion = breakpoint;
  if (breakpoint)
    markBreakpointInternal(breakpoint);
}

void SymbolicDebuggerInterface::setInitialBreakpoint(DebuggerBreakpoint *breakpoint)
{
  initial = breakpoint;
  if (breakpoint)
    markBreakpointInternal(breakpoint);
}

// Deletes whichever remembered breakpoints are among those the target stopped at; one not hit
// stays remembered. The change is reported once, after all deletions.
void SymbolicDebuggerInterface::removeStartupBreakpoints(const std::set<DebuggerBreakpoint *> &stoppedAt)
{
  bool changed = false;
  for (DebuggerBreakpoint **remembered : {&startupCompletion, &initial})
    if (*remembered && stoppedAt.count(*remembered)) {
      // The completion and the initial breakpoint may be one breakpoint
      // (both set at the same expression): it is deleted once.
      DebuggerBreakpoint *breakpoint = *remembered;
      // Both fields are cleared before the delete, so neither keeps a dangling pointer. The loop
      // goes over the fields' addresses, so when both named one breakpoint the second pass reads
      // null and skips it.
      if (startupCompletion == breakpoint)
        startupCompletion = nullptr;
      if (initial == breakpoint)
        initial = nullptr;
      deleteBreakpoint(breakpoint);
      changed = true;
    }
  if (changed)
    breakpointsChanged();
}

// Register description and peripheral groups ---------------------------------------

void SymbolicDebuggerInterface::loadRegisterGroups()
{
  if (registerGroupsLoaded)
    return;
  // Set before the load, so a host with no register description is asked once and not on every
  // request, until reset().
  registerGroupsLoaded = true;
  registerDocument = hostRegisterDescription();
  auto *root = registerDocument ? dynamic_cast<XMLElement *>(registerDocument->root) : nullptr;
  if (!root)
    return;
  for (XMLElement *e = firstElement(root->firstChild); e; e = nextElement(e)) {
    if (!hostPropertyFilter(e))
      continue;
    auto record = std::make_unique<RegisterGroupRecord>();
    record->name = text(e, "name");
    record->elements.push_back(e);
    record->defaultVisible = isYes(e, "default_visible");
    record->defaultOpen = isYes(e, "default_open");
    if (!groupNames.contains(record->name))
      groupNames << record->name;
    groups.push_back(std::move(record));
  }
}

QStringList SymbolicDebuggerInterface::registerGroups()
{
  loadRegisterGroups();
  return groupNames;
}

namespace
{
// Serves both lists. It returns a RegisterGroupRecord for peripherals too, and callers store that
// as a PeripheralGroupRecord, so the two names must denote the same type.
template <typename List> RegisterGroupRecord *findGroup(List &list, const QString &name)
{
  for (auto &g : list)
    if (g->name == name)
      return g.get();
  return nullptr;
}

// For an unknown name the two flags keep whatever the caller had put in them.
template <typename List> bool groupFlags(List &list, const QString &name, bool &defaultVisible, bool &defaultOpen)
{
  RegisterGroupRecord *g = findGroup(list, name);
  if (!g)
    return false;
  defaultVisible = g->defaultVisible;
  defaultOpen = g->defaultOpen;
  return true;
}
} // namespace

bool SymbolicDebuggerInterface::registerGroupFlags(const QString &name, bool &defaultVisible, bool &defaultOpen)
{
  loadRegisterGroups();
  return groupFlags(groups, name, defaultVisible, defaultOpen);
}

// Flattens the registers of all the given elements, in document order, into one list. The caller
// owns the result; both callers hand it straight to the group record.
std::vector<RegisterViewDescription> *SymbolicDebuggerInterface::buildRegisters(const std::vector<XMLElement *> &elements,
                                                                            bool fromDescription)
{
  auto *list = new std::vector<RegisterViewDescription>;
  for (XMLElement *group : elements)
    for (XMLElement *r = firstElement(group->firstChild); r; r = nextElement(r)) {
      if (!isTag(r, "Register") || !hostPropertyFilter(r))
        continue;
      RegisterViewDescription d;
      d.name = text(r, "name");
      const QString start = text(r, "start").trimmed();
      // An "@" names a processor register, so "@R13" is looked up as "R13". Other text is an
      // address, possibly relative to the enclosing group, and an empty start leaves the location
      // at its default.
      if (start.startsWith('@')) {
        const int number = registerNumber(start.mid(1));
        d.location = uint32_t(number);
      } else if (!start.isEmpty()) {
        d.location = absoluteStart(r);
      }
      d.size = cNumber(r, "size");
      const QString access = text(r, "access");
      // A missing or unknown access word falls through to ReadWrite.
      d.access = access == "ReadOnly"    ? RegisterViewDescription::ReadOnly
                 : access == "WriteOnly" ? RegisterViewDescription::WriteOnly
                 : access == "None"      ? RegisterViewDescription::NoAccess
                                         : RegisterViewDescription::ReadWrite;
      d.description = text(r, "description");
      // Depends on which document the register came from, not on whether its start had an "@".
      d.isRegisterNumber = fromDescription;
      d.isFloatingPoint = text(r, "format") == "fp";
      for (XMLElement *f = firstElement(r->firstChild); f; f = nextElement(f)) {
        if (!hostPropertyFilter(f))
          continue;
        BitFieldDescription b;
        b.name = text(f, "name");
        b.description = text(f, "description");
        b.start = cNumber(f, "start");
        b.size = cNumber(f, "size");
        b.start2 = cNumber(f, "start2");
        b.size2 = cNumber(f, "size2");
        // An enumerator's value is its start (memory maps), or its value.
        for (XMLElement *v = firstElement(f->firstChild); v; v = nextElement(v))
          b.enumerators.emplace_back(text(v, "name"), v->attribute("start") ? startNumber(text(v, "start"))
                                                                              : cNumber(v, "value"));
        d.bitFields.push_back(std::move(b));
      }
      list->push_back(std::move(d));
    }
  return list;
}

// The list is built on the first request and kept in the record, which owns it.
// hostPropertyFilter() is therefore consulted only then, and a later change in its answers shows
// after reset().
const std::vector<RegisterViewDescription> *SymbolicDebuggerInterface::registersOfGroup(const QString &name)
{
  loadRegisterGroups();
  RegisterGroupRecord *g = findGroup(groups, name);
  if (!g)
    return nullptr;
  if (!g->registers)
    g->registers.reset(buildRegisters(g->elements, true));
  return g->registers.get();
}

void SymbolicDebuggerInterface::addPeripheralGroups(XMLElement *element)
{
  for (XMLElement *e = firstElement(element->firstChild); e; e = nextElement(e)) {
    // These containers may nest to any depth and are searched recursively; a group's own children
    // are left to buildRegisters(), and other tags are ignored.
    if (isTag(e, "MemorySegment") || isTag(e, "Root") || isTag(e, "Processor")) {
      addPeripheralGroups(e);
    } else if (isTag(e, "RegisterGroup")) {
      const QString name = text(e, "name");
      // Groups of the same name in different segments merge into one record with several elements,
      // so their registers appear in one list. The default flags come from the first one met.
      PeripheralGroupRecord *g = findGroup(peripherals, name);
      if (!g) {
        auto record = std::make_unique<PeripheralGroupRecord>();
        record->name = name;
        record->defaultVisible = isYes(e, "default_visible");
        record->defaultOpen = isYes(e, "default_open");
        // The raw pointer must be taken before the record is moved into the list, as it is still
        // needed to add the element.
        g = record.get();
        peripherals.push_back(std::move(record));
        peripheralNames << name;
      }
      g->elements.push_back(e);
    }
  }
}

void SymbolicDebuggerInterface::loadPeripheralGroups()
{
  if (peripheralGroupsLoaded)
    return;
  // As with the register groups, setting this first means a host without a memory map is asked
  // only once.
  peripheralGroupsLoaded = true;
  memoryMap = hostMemoryMap();
  if (!memoryMap)
    return;
  addPeripheralGroups(memoryMap);
}

QStringList SymbolicDebuggerInterface::peripheralGroups()
{
  loadPeripheralGroups();
  return peripheralNames;
}

bool SymbolicDebuggerInterface::peripheralGroupFlags(const QString &name, bool &defaultVisible, bool &defaultOpen)
{
  loadPeripheralGroups();
  return groupFlags(peripherals, name, defaultVisible, defaultOpen);
}

const std::vector<RegisterViewDescription> *SymbolicDebuggerInterface::registersOfPeripheralGroup(const QString &name)
{
  loadPeripheralGroups();
  PeripheralGroupRecord *g = findGroup(peripherals, name);
  if (!g)
    return nullptr;
  if (!g->registers)
    g->registers.reset(buildRegisters(g->elements, false));
  return g->registers.get();
}

// Base answers ------------------------------------------------------------------------

QString SymbolicDebuggerInterface::defaultBreakpointAccess() { return "Execute"; }
QStringList SymbolicDebuggerInterface::breakpointAccessTypes() { return QStringList(); }
QStringList SymbolicDebuggerInterface::breakpointActions() { return QStringList(); }
QStringList SymbolicDebuggerInterface::breakpointExtraChoices(const QString &) { return QStringList(); }
// Unless overridden, this gives the same answer as accessSize().
int SymbolicDebuggerInterface::accessSizeFor(int argument) { return accessSize(argument); }

int SymbolicDebuggerInterface::breakpointLine(const QString &, const QString &, int line) { return line; }
QString SymbolicDebuggerInterface::pcName() { return "PC"; }
QString SymbolicDebuggerInterface::spName() { return "SP"; }
// The trace and execution-count defaults act as if there were nothing to record: lists are empty,
// setters do nothing, and the "next" calls return false at once without touching their outputs,
// which ends a caller's loop.
QStringList SymbolicDebuggerInterface::traceSourceNames() { return QStringList(); }
void SymbolicDebuggerInterface::setTraceSource(const QString &) {}
QString SymbolicDebuggerInterface::traceSource() { return QString(); }
void SymbolicDebuggerInterface::setTraceFilter(int, const QStringList &) {}
void SymbolicDebuggerInterface::clearExecutionCounts() {}
void SymbolicDebuggerInterface::targetHook() {}
int SymbolicDebuggerInterface::targetQuery() { return 0; }
void SymbolicDebuggerInterface::beginExecutionCounts() {}
bool SymbolicDebuggerInterface::nextExecutionCount(uint32_t &, uint32_t &, uint32_t &, QString &) { return false; }
void SymbolicDebuggerInterface::resetTrace() {}
void SymbolicDebuggerInterface::setTraceEnabled(bool) {}
bool SymbolicDebuggerInterface::isTraceEnabled() { return false; }
int SymbolicDebuggerInterface::traceEntryCount(uint32_t) { return 0; }
void SymbolicDebuggerInterface::seekTrace(uint32_t, int) {}
bool SymbolicDebuggerInterface::nextTraceEntry(uint32_t, uint32_t &, uint64_t &, QString &, int &, uint32_t &)
{
  return false;
}
int SymbolicDebuggerInterface::targetReady() { return 1; }
void SymbolicDebuggerInterface::attach() {}
int SymbolicDebuggerInterface::isRunnable() { return 1; }
bool SymbolicDebuggerInterface::readImage(uint32_t, bool, uint32_t &) { return false; }
void SymbolicDebuggerInterface::breakpointsChanged() {}
void SymbolicDebuggerInterface::markBreakpointInternal(DebuggerBreakpoint *) {}
int SymbolicDebuggerInterface::hostDefault() { return 0; }
int SymbolicDebuggerInterface::hostDisplayLimit() { return 256; }
int SymbolicDebuggerInterface::hostStringLimit() { return 256; }
bool SymbolicDebuggerInterface::hostStepUsingHardwareStep() { return false; }
XMLDocument *SymbolicDebuggerInterface::hostRegisterDescription() { return nullptr; }
void SymbolicDebuggerInterface::hostReleaseRegisterDescription(XMLDocument *) {}
// False drops the element, so a debugger that doesn't override this gets no register groups, and
// its peripheral groups have no registers.
bool SymbolicDebuggerInterface::hostPropertyFilter(const XMLElement *) { return false; }
XMLElement *SymbolicDebuggerInterface::hostMemoryMap() { return nullptr; }
void SymbolicDebuggerInterface::hostReleaseMemoryMap(XMLElement *) {}
int64_t SymbolicDebuggerInterface::hostThreadLocalStorageBase() { return 0; }
QString SymbolicDebuggerInterface::hostNameForAddress(uint32_t) { return QString(); }
// The base image readers leave the buffer as it is, so its contents mean something only if the
// caller filled it or a derived class overrides them.
void SymbolicDebuggerInterface::readImageBytes(uint32_t, uint32_t, unsigned char *) {}
void SymbolicDebuggerInterface::readImageHalfwords(uint32_t, uint32_t, uint16_t *) {}
void SymbolicDebuggerInterface::readImageWords(uint32_t, uint32_t, uint32_t *) {}
uint32_t SymbolicDebuggerInterface::readImageWord(uint32_t) { return 0; }
bool SymbolicDebuggerInterface::canControlInterrupts() { return false; }
bool SymbolicDebuggerInterface::interruptsEnabled() { return true; }
void SymbolicDebuggerInterface::setInterruptsEnabled(bool) {}

// Data-breakpoint analysis ---------------------------------------------------------

namespace
{
// Access also stands for "not a comparison", and the logical operators give it too, so callers
// that care must test for those separately.
int comparisonOf(Expression *e)
{
  if (dynamic_cast<EqExpression *>(e))
    return AccessCondition::Equal;
  if (dynamic_cast<NeExpression *>(e))
    return AccessCondition::NotEqual;
  if (dynamic_cast<GeExpression *>(e))
    return AccessCondition::GreaterOrEqual;
  if (dynamic_cast<LeExpression *>(e))
    return AccessCondition::LessOrEqual;
  if (dynamic_cast<GtExpression *>(e))
    return AccessCondition::Greater;
  if (dynamic_cast<LtExpression *>(e))
    return AccessCondition::Less;
  return AccessCondition::Access;
}

// Evaluates at the moment of the call and keeps the low 32 bits. Anything but an integer or
// Boolean result is refused and leaves value unchanged.
bool constantOf(Expression *e, uint32_t &value)
{
  const ExpressionValue v = e->evaluate();
  if (!v.isInteger() && v.kind() != ExpressionValue::Boolean)
    return false;
  value = uint32_t(v.toRawBits());
  return true;
}

// The place of an evaluated left side.
void locate(const ExpressionValue &v, AccessCondition &c)
{
  if (v.kind() == ExpressionValue::Marker) {
    if (auto *marker = dynamic_cast<DebugMarkerType *>(v.varInfo())) {
      if (marker->kind() == DebugMarkerType::Register) {
        c.isRegister = true;
        c.location = uint32_t(marker->location());
      } else if (marker->isMemory()) {
        // Only the low 32 bits of the sum are kept, so a negative offset works: 0x20000100 with
        // offset -4 gives 0x200000FC.
        c.location = uint32_t(marker->location() + uint64_t(int64_t(marker->offset())));
      } else {
        throw BreakpointRequestFailure("Expression has no address");
      }
      c.size = marker->size();
      return;
    }
  }
  // A plain number is taken as an address with size 1. Only a term without a comparison gets here
  // with one, because accessCondition() insists on a marker for the left side of a comparison.
  if (v.isInteger()) {
    c.location = uint32_t(v.toRawBits());
    c.size = 1;
    return;
  }
  throw BreakpointRequestFailure("Expression has no address");
}
} // namespace

// Flattens the tree from left to right, so "a && b || c" gives a, b, c. The list doesn't record
// which operator joined the terms. If a term throws, those added before it remain in the list.
void SymbolicDebuggerInterface::collectAccessConditions(Expression *tree, std::vector<AccessCondition> &list)
{
  if (!tree)
    return;
  if (auto *a = dynamic_cast<LogicalAndExpression *>(tree)) {
    collectAccessConditions(a->left(), list);
    collectAccessConditions(a->right(), list);
    return;
  }
  if (auto *o = dynamic_cast<LogicalOrExpression *>(tree)) {
    collectAccessConditions(o->left(), list);
    collectAccessConditions(o->right(), list);
    return;
  }
  if (auto *n = dynamic_cast<LogicalNotExpression *>(tree)) {
    Expression *operand = n->operand();
    // "!x" is accepted and becomes NotAccess, while "!(x == 1)", "!(a && b)" and "!!x" are
    // refused.
    if (comparisonOf(operand) != AccessCondition::Access || dynamic_cast<LogicalAndExpression *>(operand) ||
        dynamic_cast<LogicalOrExpression *>(operand) || dynamic_cast<LogicalNotExpression *>(operand))
      throw BreakpointRequestFailure("! only applicable to range expressions");
    std::unique_ptr<AccessCondition> c(accessCondition(operand));
    c->comparison = AccessCondition::NotAccess;
    list.push_back(*c);
    return;
  }
  std::unique_ptr<AccessCondition> c(accessCondition(tree));
  list.push_back(*c);
}

// The caller owns the returned condition. For "(flags & 0xF0) == 0x20" it holds the place of
// flags, mask 0xF0, value 0x20 and Equal; a bare "flags" gets only its place and size.
AccessCondition *SymbolicDebuggerInterface::accessCondition(Expression *expression)
{
  auto c = std::make_unique<AccessCondition>();
  const int comparison = comparisonOf(expression);
  if (comparison == AccessCondition::Access) {
    locate(expression->evaluate(), *c);
    return c.release();
  }
  // The cast is unchecked and relies on each class that comparisonOf() recognises being a
  // BinaryExpression; one added there must be so too.
  auto *binary = static_cast<BinaryExpression *>(expression);
  c->comparison = comparison;
  if (!constantOf(binary->right(), c->value))
    throw BreakpointRequestFailure("Constant required for rhs");
  Expression *left = binary->left();
  // The mask has to be the right operand of "&"; the left one then takes over as the place to
  // watch.
  if (auto *masked = dynamic_cast<BitAndExpression *>(left)) {
    if (!constantOf(masked->right(), c->mask))
      throw BreakpointRequestFailure("Constant required for rhs of mask");
    left = masked->left();
  }
  const ExpressionValue v = left->evaluate();
  // A comparison needs a place the debugger can describe, so a bare number on the left is refused
  // here even though it is accepted as a term on its own.
  if (v.kind() != ExpressionValue::Marker)
    throw BreakpointRequestFailure("Symbol required for lhs");
  locate(v, *c);
  return c.release();
}
