#include "ElfDwarfDebugger.h"

#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"
#include "ElfDwarfDebuggerDwarfExpressionEvaluator.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFrame.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "EvaluationContext.h"
#include "Expression.h"
#include "ExpressionValue.h"
#include "Lexer.h"
#include "ParserException.h"
#include "VarInfo.h"
#include "VariableListBuilder.h"

#include <algorithm>
#include <memory>

using namespace Dwarf;

namespace
{
constexpr uint32_t tagFormalParameter = 0x05;
constexpr uint32_t tagLexicalBlock = 0x0b;
constexpr uint32_t attributeConstValue = 0x1c;

// Nested blocks deeper than this are not followed (a forged tree may nest
// without end).
constexpr int blockDepthLimit = 64;

// A copy the linker discarded: its location is DW_OP_addr 0.
bool isDiscardedCopy(const DwarfDebuggingInformationEntry *e)
{
  const DwarfAttribute *location = e->findOwnAttribute(DW_AT_location);
  if (!location || location->kind != DwarfAttribute::Block || location->value != 5)
    return false;
  const unsigned char *b = location->bytes();
  return b && b[0] == 0x03 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0;
}

// The base address of the unit's ranges: its DW_AT_low_pc, 0 without one.
uint32_t unitBase(const DwarfDebuggingInformationEntry *e)
{
  const DwarfDebuggingInformationEntry *root = e->unit() ? e->unit()->unitEntry() : nullptr;
  return root ? root->lowPc() : 0;
}

// Whether a block's [low_pc, high_pc) or one of its DW_AT_ranges holds the
// unit-relative address.
bool blockHolds(const DwarfDebuggingInformationEntry *block, uint32_t address)
{
  uint32_t low = 0, high = 0;
  if (block->pcRange(low, high))
    return low <= address && address < high;
  const DwarfAttribute *ranges = block->findOwnAttribute(DW_AT_ranges);
  if (!ranges || !block->unit())
    return false;
  for (const auto &[b, e] : readRanges(*block->unit(), *ranges, unitBase(block)))
    if (b <= address && address < e)
      return true;
  return false;
}

// The class, structure or union a member function belongs to: the parent
// of the function or of the declaration it specifies (or, for an inlined
// or out-of-line copy, of its origin).
DwarfDebuggingInformationEntry *owningClass(const DwarfDebuggingInformationEntry *function)
{
  for (int step = 0; function && step < 8; ++step) {
    if (const DwarfDebuggingInformationEntry *p = function->parent())
      if (p->tag == 0x02 || p->tag == DW_TAG_structure_type || p->tag == DW_TAG_union_type)
        return const_cast<DwarfDebuggingInformationEntry *>(p);
    const DwarfDebuggingInformationEntry *next = function->specification();
    function = next ? next : function->abstractOrigin();
  }
  return nullptr;
}

const char *entryName(DwarfDebuggingInformationEntry *e)
{
  const char *n = e->name();
  return n ? n : "";
}

// Tells the debugger an evaluation runs, for as long as the scope lasts.
class EvaluationScope
{
public:
  explicit EvaluationScope(ElfDwarfDebugger &debugger) : debugger(debugger) { debugger.evaluationStarting(); }
  ~EvaluationScope() { debugger.evaluationFinished(); }
  EvaluationScope(const EvaluationScope &) = delete;
  EvaluationScope &operator=(const EvaluationScope &) = delete;

private:
  ElfDwarfDebugger &debugger;
};
}

ElfDwarfDebugger::ElfDwarfDebugger(TargetInterface *target, void *context, bool functionsFromGlobals)
  : SarnelDebugger(target, context), fromGlobals(functionsFromGlobals)
{
}

ElfDwarfDebugger::~ElfDwarfDebugger() = default;

ElfDwarfFile *ElfDwarfDebugger::findLoadFile(const QString &path) const
{
  if (path.isEmpty())
    return files.empty() ? nullptr : files.front();
  const Path wanted(path);
  for (ElfDwarfFile *f : files)
    if (f->path() == wanted)
      return f;
  return nullptr;
}

ElfDwarfFile *ElfDwarfDebugger::loadFileAt(uint32_t address) const
{
  if (files.size() == 1)
    return files.front();
  for (ElfDwarfFile *f : files) {
    if (f->elfFile() && f->elfFile()->segmentContaining(address))
      return f;
    if (const DwarfInformation *d = f->dwarfInformation())
      if (d->addressTable.find(address - uint32_t(d->addressOffset)))
        return f;
  }
  return nullptr;
}

bool ElfDwarfDebugger::positionOf(uint32_t address, Position &position) const
{
  position = Position();
  ElfDwarfFile *file = loadFileAt(address);
  if (!file)
    return false;
  position.file = file;
  DwarfInformation *dwarf = file->dwarfInformation();
  if (!dwarf)
    return false;
  uint32_t lower = address, upper = address;
  if (DwarfDebuggingInformationEntry *function = dwarf->functionAt(address)) {
    // The source name (DW_AT_name), not the linkage name.
    DwarfAttribute name;
    const char *text = function->attribute(DW_AT_name, false, name) ? name.text() : nullptr;
    position.function = text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown");
    DwarfAttribute ownerName;
    if (DwarfDebuggingInformationEntry *owner = owningClass(function))
      if (owner->attribute(DW_AT_name, false, ownerName) && ownerName.text() && *ownerName.text())
        position.function = QString::fromUtf8(ownerName.text()) + "::" + position.function;
    position.returnType = QStringLiteral("void");
    DwarfAttribute type;
    if (function->attribute(DW_AT_type, false, type))
      if (DwarfDebuggingInformationEntry *t = type.referencedEntry(*dwarf))
        position.returnType = QString::fromUtf8(entryName(t));
    uint32_t low = 0, high = 0;
    if (function->pcRange(low, high)) {
      lower = low + uint32_t(dwarf->addressOffset);
      // The last byte of the function: high_pc is the first byte after it.
      upper = high > low ? high - 1 + uint32_t(dwarf->addressOffset) : lower;
    }
  }
  int32_t line = -1;
  if (!dwarf->sourceMap.statementAt(address, lower, upper, position.sourceFile, line, position.first, position.last))
    return false;
  position.line = line;
  return true;
}

bool ElfDwarfDebugger::functionAt(uint32_t address, QString &name, uint32_t &start)
{
  if (address == noAddress)
    return false;
  ElfDwarfFile *file = loadFileAt(address);
  ElfFile *elf = file ? file->elfFile() : nullptr;
  const ElfSymbol *symbol = elf ? elf->functionSymbolAt(address, true, fromGlobals) : nullptr;
  if (!symbol)
    return false;
  name = symbol->name();
  start = symbol->value();
  return true;
}

bool ElfDwarfDebugger::dataSymbolAt(uint32_t address, QString &name, uint32_t &start)
{
  ElfDwarfFile *file = loadFileAt(address);
  ElfFile *elf = file ? file->elfFile() : nullptr;
  const ElfSymbol *symbol = elf ? elf->objectSymbolAt(address, true) : nullptr;
  if (!symbol)
    return false;
  name = symbol->name();
  start = symbol->value();
  return true;
}

QString ElfDwarfDebugger::symbolAt(uint32_t address)
{
  ElfDwarfFile *file = loadFileAt(address);
  ElfFile *elf = file ? file->elfFile() : nullptr;
  const ElfSymbol *symbol = elf ? elf->functionSymbolAt(address, true, fromGlobals) : nullptr;
  return symbol && symbol->value() == address ? symbol->name() : QString();
}

QStringList ElfDwarfDebugger::loadedFiles()
{
  QStringList list;
  for (const ElfDwarfFile *f : files)
    list << f->path().toString();
  return list;
}

QStringList ElfDwarfDebugger::sourceFiles(const QString &programFile)
{
  QStringList list;
  const ElfDwarfFile *file = findLoadFile(programFile);
  if (!file || !file->dwarfInformation() || programFile.isEmpty())
    return list;
  for (const SourceAddressMap::File *f : file->dwarfInformation()->sourceMap.files())
    if (!f->entries.empty())
      list << f->path.toString();
  return list;
}

void ElfDwarfDebugger::linesWithCode(const QString &programFile, const QString &sourceFile, std::vector<int> &lines)
{
  const ElfDwarfFile *file = findLoadFile(programFile);
  if (!file || !file->dwarfInformation() || programFile.isEmpty())
    return;
  if (const SourceAddressMap::File *f = file->dwarfInformation()->sourceMap.file(Path(sourceFile)))
    for (const SourceAddressMap::Entry *e : f->entries)
      lines.push_back(e->line);
}

QStringList ElfDwarfDebugger::symbolNames(const QString &programFile, bool functionsOnly)
{
  QStringList list;
  const ElfDwarfFile *file = findLoadFile(programFile);
  if (!file || !file->elfFile() || programFile.isEmpty())
    return list;
  for (const ElfSymbol *s : file->elfFile()->symbolsByName())
    if (!functionsOnly || s->type() == Elf::STT_FUNC)
      list << s->name();
  return list;
}

ObjectFileInterface *ElfDwarfDebugger::symbolInformation(const QString &programFile)
{
  ElfDwarfFile *file = programFile.isEmpty() ? nullptr : findLoadFile(programFile);
  if (!file)
    return nullptr;
  for (const SymbolInformationRecord &r : symbolInformationList)
    if (r.file == file)
      return r.information;
  ObjectFileInterface *information = newSymbolInformation(file);
  if (information)
    symbolInformationList.push_back({file, information});
  return information;
}

uint32_t ElfDwarfDebugger::addressOfLine(const QString &programFile, const QString &sourceFile, int line)
{
  const Path wanted(programFile);
  const Path source(sourceFile);
  for (const ElfDwarfFile *f : files) {
    if (!programFile.isEmpty() && !(f->path() == wanted))
      continue;
    std::vector<SourceAddressMap::Entry *> entries;
    if (f->dwarfInformation() && f->dwarfInformation()->sourceMap.lineEntries(source, line, entries))
      return entries.front()->address;
  }
  return noAddress;
}

int ElfDwarfDebugger::lineOfAddress(uint32_t address, QString &programFile, QString &sourceFile)
{
  Position p;
  if (!positionOf(address, p))
    return -1;
  programFile = p.file->path().toString();
  sourceFile = p.sourceFile.toString();
  return p.line;
}

bool ElfDwarfDebugger::lineStartingAt(uint32_t address, QString &sourceFile, int &line)
{
  Position p;
  if (!positionOf(address, p) || p.first != address)
    return false;
  sourceFile = p.sourceFile.toString();
  line = p.line;
  return true;
}

bool ElfDwarfDebugger::readImage(uint32_t address, bool halfword, uint32_t &value)
{
  ElfDwarfFile *file = loadFileAt(address);
  ElfFile *elf = file ? file->elfFile() : nullptr;
  if (!elf)
    return false;
  unsigned char bytes[4] = {};
  const uint32_t size = halfword ? 2 : 4;
  const unsigned char *at = elf->readMemory(address, size, true);
  if (!at)
    return false;
  std::copy(at, at + size, bytes);
  value = halfword ? elf->read16(bytes) : elf->read32(bytes);
  return true;
}

bool ElfDwarfDebugger::loadSymbols(const QString &path, bool loadDebugInformation)
{
  ElfDwarfFile *file = openLoadFile(path, loadDebugInformation);
  if (!file)
    return false;
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (*it == file) {
      closeLoadFile(file);
      return false;
    }
    if ((*it)->path() == file->path()) {
      ElfDwarfFile *old = *it;
      files.erase(it);
      closeLoadFile(old);
      break;
    }
  }
  files.push_back(file);
  return false;
}

void ElfDwarfDebugger::unloadSymbols(const QString &path)
{
  if (path.isEmpty()) {
    for (const SymbolInformationRecord &r : symbolInformationList)
      releaseSymbolInformation(r.information);
    symbolInformationList.clear();
    std::vector<ElfDwarfFile *> closing;
    closing.swap(files);
    for (ElfDwarfFile *f : closing)
      closeLoadFile(f);
    return;
  }
  const Path wanted(path);
  for (auto it = files.begin(); it != files.end(); ++it) {
    if ((*it)->path() == wanted) {
      ElfDwarfFile *f = *it;
      files.erase(it);
      closeLoadFile(f);
      return;
    }
  }
}

std::vector<DwarfDebuggingInformationEntry *> ElfDwarfDebugger::variableEntries(VariableKind kind, ElfDwarfFile *file,
                                                                                uint32_t pc) const
{
  std::vector<DwarfDebuggingInformationEntry *> list;
  DwarfInformation *dwarf = file ? file->dwarfInformation() : nullptr;
  if (!dwarf)
    return list;
  if (kind == Globals) {
    // Every variable at file scope, external or static, of every unit (also
    // of units nested in a unit's tree); a function's static stays with its
    // function. A declaration has no location and is left out below.
    std::vector<DwarfDebuggingInformationEntry *> pending;
    for (DwarfCompilationUnit *u : dwarf->compilationUnits())
      if (DwarfDebuggingInformationEntry *root = u->root())
        pending.push_back(root);
    for (size_t i = 0; i < pending.size() && i < 1000000; ++i) {
      for (DwarfDebuggingInformationEntry *e = pending[i]->firstChild(); e; e = e->nextSibling()) {
        if (e->tag == DW_TAG_compile_unit)
          pending.push_back(e);
        else if (e->tag == DW_TAG_variable && !e->findOwnAttribute(DW_AT_declaration) &&
                 (!isDiscardedCopy(e) || dwarf->variableAtZero(e->name())))
          list.push_back(e);
      }
    }
    return list;
  }
  DwarfDebuggingInformationEntry *function = dwarf->functionAt(pc);
  if (!function)
    return list;
  const uint32_t address = pc - uint32_t(dwarf->addressOffset);
  if (kind == Autos) {
    for (DwarfDebuggingInformationEntry *e = function->firstChild(); e; e = e->nextSibling())
      if (e->tag == tagFormalParameter)
        list.push_back(e);
    return list;
  }
  // The chain of blocks from the function to the innermost one holding the
  // address.
  std::vector<DwarfDebuggingInformationEntry *> chain{function};
  for (bool deeper = true; deeper && chain.size() < blockDepthLimit;) {
    deeper = false;
    for (DwarfDebuggingInformationEntry *e = chain.back()->firstChild(); e; e = e->nextSibling()) {
      if (e->tag == tagLexicalBlock && blockHolds(e, address)) {
        chain.push_back(e);
        deeper = true;
        break;
      }
    }
  }
  QStringList seen;
  for (auto block = chain.rbegin(); block != chain.rend(); ++block) {
    for (DwarfDebuggingInformationEntry *e = (*block)->firstChild(); e; e = e->nextSibling()) {
      if (e->tag != tagFormalParameter && e->tag != DW_TAG_variable)
        continue;
      const QString name = QString::fromUtf8(entryName(e));
      if (seen.contains(name))
        continue;
      seen << name;
      list.push_back(e);
    }
  }
  return list;
}

void ElfDwarfDebugger::listVariables(VariableKind kind, Frame *frame, VariableListBuilder *builder)
{
  if (!evaluator || !builder)
    return;
  EvaluationScope running(*this);
  evaluator->setFrame(frame);
  ElfDwarfFrame *f = dynamic_cast<ElfDwarfFrame *>(frame);
  ElfDwarfFile *file = f && f->file() ? f->file() : firstLoadFile();
  const uint32_t pc = f ? evaluator->scopeAddress() : noAddress;
  for (DwarfDebuggingInformationEntry *e : variableEntries(kind, file, pc)) {
    // A variable the compiler reduced to a constant is listed with its
    // value, as one in memory or a register.
    DwarfAttribute location;
    if (!e->attribute(DW_AT_location, false, location) && !e->attribute(attributeConstValue, false, location))
      continue;
    VarInfo *variable = evaluator->variableFromEntry(e);
    if (!variable)
      continue;
    const QString name = QString::fromUtf8(entryName(e));
    evaluator->listVariable(name, name, variable, builder);
  }
}

void ElfDwarfDebugger::globals(Frame *frame, VariableListBuilder *builder)
{
  listVariables(Globals, frame, builder);
}

void ElfDwarfDebugger::locals(Frame *frame, VariableListBuilder *builder)
{
  listVariables(Locals, frame, builder);
}

void ElfDwarfDebugger::autos(Frame *frame, VariableListBuilder *builder)
{
  listVariables(Autos, frame, builder);
}

void ElfDwarfDebugger::arguments(Frame *frame, VariableListBuilder *builder)
{
  if (!evaluator || !builder)
    return;
  EvaluationScope running(*this);
  evaluator->setFrame(frame);
  ElfDwarfFrame *f = dynamic_cast<ElfDwarfFrame *>(frame);
  ElfDwarfFile *file = f && f->file() ? f->file() : firstLoadFile();
  const uint32_t pc = f ? evaluator->scopeAddress() : noAddress;
  for (DwarfDebuggingInformationEntry *e : variableEntries(Autos, file, pc)) {
    const QString name = QString::fromUtf8(entryName(e));
    DwarfAttribute location;
    VarInfo *actual = nullptr;
    if (e->attribute(DW_AT_location, false, location) || e->attribute(attributeConstValue, false, location))
      actual = evaluator->variableFromEntry(e);
    VarInfo *entry = evaluator->parameterEntryVariable(e);
    // The value now and on entry: one text when they agree, both when not.
    if (actual && entry) {
      const uint32_t size = entry->size();
      const uint64_t mask = size >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * size)) - 1;
      const ExpressionValue now = evaluator->valueOf(actual);
      const bool scalar = now.kind() == ExpressionValue::Signed || now.kind() == ExpressionValue::Unsigned ||
                          now.kind() == ExpressionValue::Boolean;
      if (scalar && (now.toRawBits() & mask) == (evaluator->valueOf(entry).toRawBits() & mask)) {
        evaluator->listVariable(name + QStringLiteral("=") + name + QStringLiteral("@entry"), name, actual, builder);
        continue;
      }
    }
    if (actual)
      evaluator->listVariable(name, name, actual, builder);
    else
      builder->addValue(name, name, ExpressionValue::fromString(QStringLiteral("<optimized out>")), QString(),
                        QString());
    if (entry)
      evaluator->listVariable(name + QStringLiteral("@entry"), name + QStringLiteral("@entry"), entry, builder);
  }
}

// The expression's value in the context, a variable left unread; false
// when the text does not parse.
bool ElfDwarfDebugger::evaluateText(const EvaluationContext &context, const QString &expression,
                                    ExpressionValue &value)
{
  evaluator->setContext(context);
  std::unique_ptr<Expression> tree(evaluator->parse(expression));
  if (!tree)
    return false;
  // Text after the expression is a mistake, not something to leave out:
  // "1 2" or "table[1] x" has no value.
  if (!evaluator->atEnd()) {
    const int at = evaluator->lexer()->tokenStart();
    ParserException e("end of expression expected", at);
    e.setContext(expression, at);
    throw e;
  }
  value = tree->evaluate();
  return true;
}

bool ElfDwarfDebugger::evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression,
                                    VariableListBuilder *builder)
{
  if (!evaluator || !builder)
    return false;
  EvaluationScope running(*this);
  ExpressionValue value;
  if (!evaluateText(context, expression, value))
    return false;
  builder->begin(context, value);
  if (VarInfo *variable = dynamic_cast<VarInfo *>(value.varInfo()))
    evaluator->listVariable(name, expression, variable, builder);
  else
    builder->addValue(name, expression, value, value.typeName(), QString());
  return true;
}

bool ElfDwarfDebugger::evaluate(const EvaluationContext &context, const QString &expression, ExpressionValue &value)
{
  if (!evaluator)
    return false;
  EvaluationScope running(*this);
  if (!evaluateText(context, expression, value))
    return false;
  if (MarkerType *marker = value.varInfo())
    value = evaluator->valueOf(marker);
  return true;
}

void ElfDwarfDebugger::assignExpression(const EvaluationContext &context, const QString &expression,
                                        const ExpressionValue &value)
{
  if (!evaluator)
    return;
  EvaluationScope running(*this);
  ExpressionValue target;
  if (evaluateText(context, expression, target))
    if (MarkerType *marker = target.varInfo())
      evaluator->assign(marker, value);
}
