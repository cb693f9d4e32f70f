#include "ReferenceDebugger.h"
#include "ReferenceRig.h"

#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfSymbol.h"
#include "ElfTestSupport.h"
#include "HException.h"
#include "ObjectFileInterface.h"
#include "SourceAddressMap.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
const rig::Variant &o0()
{
  return rig::variants().front();
}

uint32_t symbolValue(ElfDwarfDebugger &debugger, const char *name)
{
  const ElfSymbol *s = debugger.findLoadFile(QString())->elfFile()->findSymbol(name);
  return s ? s->value() : 0xFFFFFFFFu;
}

QStringList entryNames(const std::vector<DwarfDebuggingInformationEntry *> &list)
{
  QStringList names;
  for (DwarfDebuggingInformationEntry *e : list)
    names << QString::fromUtf8(e->name());
  return names;
}
}

TEST(ElfDwarfDebugger, LoadingKeepsOneEntryAndOneUsePerFile)
{
  const QString elf = rig::buildRigProgram(o0());
  ASSERT_FALSE(elf.isEmpty());
  const QString copy = elftest::tempPath("reloaded.elf");
  QFile::remove(copy);
  ASSERT_TRUE(QFile::copy(elf, copy));
  {
    rig::ReferenceDebugger debugger;
    EXPECT_EQ(debugger.findLoadFile(QString()), nullptr);
    EXPECT_EQ(debugger.firstLoadFile(), nullptr);
    EXPECT_EQ(debugger.loadFileAt(0), nullptr);
    debugger.loadSymbols(copy, true);
    ElfDwarfFile *first = debugger.findLoadFile(copy);
    ASSERT_NE(first, nullptr);
    debugger.loadSymbols(copy, true);
    EXPECT_EQ(debugger.loadedFiles(), QStringList{copy});
    EXPECT_EQ(debugger.fileCache().useCount(first), 1);
    EXPECT_EQ(debugger.openFiles, 1);

    // The file changed on disk: the new object replaces the old one.
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    debugger.loadSymbols(copy, true);
    EXPECT_EQ(debugger.loadedFiles(), QStringList{copy});
    EXPECT_NE(debugger.findLoadFile(copy), first);
    EXPECT_EQ(debugger.openFiles, 1);

    // A second program; the first loaded answers an empty path.
    const QString other = elftest::fixture("thumb-o0-dwarf5");
    debugger.loadSymbols(other, true);
    EXPECT_EQ(debugger.loadedFiles(), QStringList({copy, other}));
    EXPECT_EQ(debugger.findLoadFile(QString())->path().toString(), copy);
    ASSERT_NE(debugger.firstLoadFile(), nullptr);
    EXPECT_EQ(debugger.firstLoadFile()->path().toString(), copy);
    EXPECT_EQ(debugger.findLoadFile("/no/such.elf"), nullptr);

    // Symbol information: made once per file, released with everything.
    ObjectFileInterface *information = debugger.symbolInformation(copy);
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(debugger.symbolInformation(copy), information);
    EXPECT_EQ(debugger.symbolInformation("/no/such.elf"), nullptr);
    EXPECT_EQ(debugger.symbolInformation(QString()), nullptr);
    EXPECT_EQ(debugger.liveSymbolInformation, 1);

    // Unloading one file keeps its summary, which keeps the file open.
    ObjectFileInterface *otherInformation = debugger.symbolInformation(other);
    ASSERT_NE(otherInformation, nullptr);
    debugger.unloadSymbols(other);
    EXPECT_EQ(debugger.loadedFiles(), QStringList{copy});
    EXPECT_EQ(debugger.liveSymbolInformation, 2);
    EXPECT_EQ(otherInformation->path(), other);
    EXPECT_GT(otherInformation->codeSize(), 0u);
    debugger.unloadSymbols("/no/such.elf");
    EXPECT_EQ(debugger.loadedFiles(), QStringList{copy});
    debugger.unloadSymbols(QString());
    EXPECT_TRUE(debugger.loadedFiles().isEmpty());
    EXPECT_EQ(debugger.liveSymbolInformation, 0);
    EXPECT_EQ(debugger.openFiles, 0);
    EXPECT_EQ(debugger.fileCache().count(), 0);
  }
  EXPECT_THROW(rig::ReferenceDebugger().loadSymbols("/no/such.elf", true), HException);
}

TEST(ElfDwarfDebugger, FilesByAddress)
{
  const QString elf = rig::buildRigProgram(o0());
  ASSERT_FALSE(elf.isEmpty());
  rig::ReferenceDebugger debugger;
  debugger.loadSymbols(elf, true);
  // The only file answers every address, also one outside its image.
  EXPECT_EQ(debugger.loadFileAt(0x30000000), debugger.findLoadFile(elf));
  const QString other = elftest::fixture("thumb-o0-dwarf5");
  debugger.loadSymbols(other, true);
  EXPECT_EQ(debugger.loadFileAt(symbolValue(debugger, "leaf")), debugger.findLoadFile(elf));
  EXPECT_EQ(debugger.loadFileAt(0x08000000), debugger.findLoadFile(other));
  EXPECT_EQ(debugger.loadFileAt(0x30000000), nullptr);
  QString name, source;
  uint32_t start = 0;
  EXPECT_FALSE(debugger.functionAt(0x30000000, name, start));
  EXPECT_EQ(debugger.lineOfAddress(0x30000000, name, source), -1);
}

TEST(ElfDwarfDebugger, SymbolsFunctionsAndImage)
{
  const QString elf = rig::buildRigProgram(o0());
  ASSERT_FALSE(elf.isEmpty());
  rig::ReferenceDebugger debugger;
  debugger.loadSymbols(elf, true);
  ElfFile *image = debugger.findLoadFile(elf)->elfFile();
  const ElfSymbol *leaf = image->findSymbol("leaf");
  ASSERT_NE(leaf, nullptr);
  // A Thumb function's symbol is odd; the function is found at its even
  // address.
  EXPECT_EQ(leaf->entry().st_value & 1, 1u);
  QString name;
  uint32_t start = 0;
  ASSERT_TRUE(debugger.functionAt(leaf->value(), name, start));
  EXPECT_EQ(name, "leaf");
  EXPECT_EQ(start, leaf->value());
  EXPECT_EQ(debugger.symbolAt(leaf->value()), "leaf");
  EXPECT_EQ(debugger.symbolAt(leaf->value() + 2), QString());
  EXPECT_FALSE(debugger.functionAt(ElfDwarfDebugger::noAddress, name, start));

  // Past the last function (in the constants after the code): the last
  // function by the backwards search, no symbol of its own.
  const uint32_t constants = image->findSymbol("g_const")->value();
  ASSERT_TRUE(debugger.functionAt(constants, name, start));
  EXPECT_LT(start, constants);
  EXPECT_EQ(debugger.symbolAt(constants), QString());
  ASSERT_TRUE(debugger.dataSymbolAt(constants + 2, name, start));
  EXPECT_EQ(name, "g_const");
  EXPECT_EQ(start, constants);
  ASSERT_TRUE(debugger.dataSymbolAt(4, name, start));
  EXPECT_EQ(name, "rig_vectors");
  EXPECT_EQ(start, 0u);

  // Names: all in name order, or the functions only.
  const QStringList all = debugger.symbolNames(elf, false);
  const QStringList functions = debugger.symbolNames(elf, true);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_TRUE(all.contains("g_int") && all.contains("leaf") && all.contains("_stack_top"));
  EXPECT_TRUE(functions.contains("leaf") && functions.contains("add"));
  EXPECT_FALSE(functions.contains("g_int"));
  EXPECT_TRUE(debugger.symbolNames("/no/such.elf", false).isEmpty());

  // The image: the vector table's stack top and reset vector.
  uint32_t value = 0;
  ASSERT_TRUE(debugger.readImage(0, false, value));
  EXPECT_EQ(value, 0x20010000u);
  ASSERT_TRUE(debugger.readImage(4, true, value));
  EXPECT_EQ(value, image->findSymbol("rig_reset")->entry().st_value & 0xFFFF);
  EXPECT_FALSE(debugger.readImage(0x10000000, false, value));
}

TEST(ElfDwarfDebugger, SourcesPositionsAndScopes)
{
  const QString elf = rig::buildRigProgram(o0());
  ASSERT_FALSE(elf.isEmpty());
  rig::ReferenceDebugger debugger;
  debugger.loadSymbols(elf, true);
  const QString dir = rig::sourceDirectory();
  // The program's sources and those of the libraries' code with line
  // tables, in path order.
  const QStringList sources = debugger.sourceFiles(elf);
  EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end()));
  EXPECT_EQ(sources.indexOf(dir + "/rig_startup.c"), sources.indexOf(dir + "/rig_program.c") + 1);
  EXPECT_GE(sources.indexOf(dir + "/rig_program.c"), 0);
  EXPECT_TRUE(debugger.sourceFiles("/no/such.elf").isEmpty());
  std::vector<int> lines;
  debugger.linesWithCode(elf, dir + "/no_such.c", lines);
  debugger.linesWithCode("/no/such.elf", dir + "/rig_program.c", lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(debugger.addressOfLine(elf, dir + "/rig_program.c", 1), ElfDwarfDebugger::noAddress);
  EXPECT_EQ(debugger.addressOfLine("/no/such.elf", dir + "/rig_program.c", 100), ElfDwarfDebugger::noAddress);

  struct Case
  {
    const char *function;
    const char *returnType;
    const char *autos;
  };
  const Case cases[] = {{"leaf", "int", "depth,p,s"}, {"floats", "double", "f,d,big"}, {"rig_done", "void", "result"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.function);
    ElfDwarfDebugger::Position p;
    const uint32_t address = symbolValue(debugger, c.function) + 4;
    ASSERT_TRUE(debugger.positionOf(address, p));
    EXPECT_EQ(p.function, c.function);
    EXPECT_EQ(p.returnType, c.returnType);
    EXPECT_LE(p.first, address);
    EXPECT_GE(p.last, address);
    EXPECT_EQ(entryNames(debugger.variableEntries(ElfDwarfDebugger::Autos, p.file, address)).join(','), c.autos);
  }

  // The inner block's "total" hides the function's; the static local and
  // the loop's variables are in scope only where their blocks hold the pc.
  const QString nested = rig::stopLocation("rig_program.c", "nested");
  const uint32_t inner = debugger.addressOfLine(elf, dir + "/rig_program.c", nested.section(':', 1).toInt());
  ElfDwarfFile *file = debugger.findLoadFile(elf);
  EXPECT_EQ(entryNames(debugger.variableEntries(ElfDwarfDebugger::Locals, file, inner)).join(','), "total,inner,n,r");
  const uint32_t leafAt = debugger.addressOfLine(elf, dir + "/rig_program.c",
                                                 rig::stopLocation("rig_program.c", "leaf").section(':', 1).toInt());
  EXPECT_EQ(entryNames(debugger.variableEntries(ElfDwarfDebugger::Locals, file, leafAt)).join(','),
            "depth,p,s,calls,local");
  const QStringList globals = entryNames(debugger.variableEntries(ElfDwarfDebugger::Globals, file, 0));
  EXPECT_TRUE(globals.contains("g_int") && globals.contains("g_shape") && globals.contains("rig_result"));
  // A file's static is a global, a function's static is not.
  EXPECT_TRUE(globals.contains("s_file_static"));
  EXPECT_FALSE(globals.contains("calls"));
  EXPECT_TRUE(debugger.variableEntries(ElfDwarfDebugger::Locals, file, 0x30000000).empty());
  EXPECT_TRUE(debugger.variableEntries(ElfDwarfDebugger::Locals, nullptr, inner).empty());
}

// The statement of an address within a function's bounds.
TEST(ElfDwarfDebugger, StatementsInsideFunctionBounds)
{
  SourceAddressMap map;
  map.add(Path("/src/a.c"), 10, 0x100);
  map.add(Path("/src/a.c"), 20, 0x120);
  map.add(Path("/src/a.c"), 30, 0x140);
  map.add(Path("b.c"), 5, 0x200);
  struct Case
  {
    uint32_t address, lower, upper;
    bool found;
    int line;
    uint32_t first, last;
  };
  const Case cases[] = {
      {0x100, 0x100, 0x13f, true, 10, 0x100, 0x11f},
      {0x11f, 0x100, 0x13f, true, 10, 0x100, 0x11f},
      {0x130, 0x100, 0x13f, true, 20, 0x120, 0x13f},
      // The preceding entry lies below the function: the next one inside
      // it answers, its statement starting at the function's start.
      {0x110, 0x110, 0x13f, true, 20, 0x110, 0x11f},
      // Neither the preceding nor the next entry is inside.
      {0x150, 0x150, 0x15f, false, 0, 0, 0},
      {0x50, 0x50, 0x60, false, 0, 0, 0},
      {0x210, 0x200, 0x2ff, true, 5, 0x200, 0x2ff},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.address);
    Path file;
    int32_t line = 0;
    uint32_t first = 0, last = 0;
    ASSERT_EQ(map.statementAt(c.address, c.lower, c.upper, file, line, first, last), c.found);
    if (!c.found)
      continue;
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  // Lines by exact path, or by the relative table a longer path ends with.
  EXPECT_EQ(map.lowestAddressOfLine(Path("/src/a.c"), 20), 0x120u);
  EXPECT_EQ(map.lowestAddressOfLine(Path("/work/project/b.c"), 5), 0x200u);
  EXPECT_EQ(map.lowestAddressOfLine(Path("/other/a.c"), 20), 0xFFFFFFFFu);
  EXPECT_EQ(map.lowestAddressOfLine(Path("/src/a.c"), 11), 0xFFFFFFFFu);
}

// Symbol extents and the symbols sharing an address, beside nm's list.
TEST(ElfDwarfDebugger, SymbolExtentsMatchNm)
{
  const QString elf = rig::buildRigProgram(o0());
  ASSERT_FALSE(elf.isEmpty());
  rig::ThumbElfFile image;
  image.load(Path(elf));
  // nm -n: value, type letter, name, in address order; the function flag
  // is the symbol's type.
  struct Symbol
  {
    uint32_t value;
    bool function;
    QString name;
  };
  std::vector<Symbol> symbols;
  for (const QString &line : elftest::runTool("arm-none-eabi-nm", {"-n", elf}).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() != 3 || f[2].startsWith('$') || !image.findSymbol(f[2]))
      continue;
    const bool function = image.findSymbol(f[2])->type() == Elf::STT_FUNC;
    symbols.push_back({f[0].toUInt(nullptr, 16) & (function ? ~1u : ~0u), function, f[2]});
  }
  ASSERT_GT(symbols.size(), 20u);
  int checked = 0;
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    SCOPED_TRACE(symbols[i].name.toStdString());
    const ElfSymbol *own = image.findSymbol(symbols[i].name);
    ASSERT_NE(own, nullptr);
    // Only symbols nm calls functions or objects have a type here too.
    if (own->type() != Elf::STT_FUNC && own->type() != Elf::STT_OBJECT)
      continue;
    std::vector<ElfSymbol *> together;
    ASSERT_TRUE(image.symbolsAtAddress(symbols[i].value, together));
    bool listed = false;
    for (const ElfSymbol *s : together) {
      EXPECT_EQ(s->value(), symbols[i].value);
      listed = listed || s == own;
    }
    EXPECT_TRUE(listed);
    size_t next = i + 1;
    while (next < symbols.size() &&
           (symbols[next].value == symbols[i].value ||
            (image.findSymbol(symbols[next].name)->type() != Elf::STT_FUNC &&
             image.findSymbol(symbols[next].name)->type() != Elf::STT_OBJECT)))
      ++next;
    if (next == symbols.size() || together.front() != own)
      continue;
    bool isFunction = !symbols[i].function;
    uint32_t length = 0;
    ASSERT_TRUE(image.symbolExtent(symbols[i].value, isFunction, length));
    EXPECT_EQ(isFunction, symbols[i].function);
    EXPECT_EQ(length, symbols[next].value - symbols[i].value);
    ++checked;
  }
  EXPECT_GT(checked, 10);
  bool isFunction = false;
  uint32_t length = 77;
  rig::ThumbElfFile empty;
  EXPECT_FALSE(empty.symbolExtent(0x100, isFunction, length));
  std::vector<ElfSymbol *> none;
  EXPECT_FALSE(empty.symbolsAtAddress(0x100, none));
  EXPECT_EQ(length, 77u);
}

// A member function is named with its class.
TEST(ElfDwarfDebugger, MemberFunctionsCarryTheirClass)
{
  rig::ReferenceDebugger debugger;
  const QString elf = elftest::fixture("cpp-thumb-o0");
  debugger.loadSymbols(elf, true);
  ElfFile *image = debugger.findLoadFile(elf)->elfFile();
  struct Case
  {
    const char *symbol, *function, *returnType;
  };
  const Case cases[] = {{"geometry::Square::area() const", "Square::area", "int"},
                        {"geometry::Shape::sideCount() const", "Shape::sideCount", "int"},
                        {"geometry::combine(int, int)", "combine", "int"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.symbol);
    const ElfSymbol *s = image->findSymbol(c.symbol);
    ASSERT_NE(s, nullptr);
    ElfDwarfDebugger::Position p;
    ASSERT_TRUE(debugger.positionOf(s->value() + 2, p));
    EXPECT_EQ(p.function, c.function);
    EXPECT_EQ(p.returnType, c.returnType);
  }
}

// A global symbol of no type in the code counts as a function only when
// the debugger is made to count such symbols.
TEST(ElfDwarfDebugger, GlobalsInCodeAsFunctions)
{
  const QString elf = rig::buildProgram("global-label", {"global_label.c"}, {"-O0", "-g"});
  ASSERT_FALSE(elf.isEmpty());
  for (bool fromGlobals : {false, true}) {
    SCOPED_TRACE(fromGlobals);
    rig::ReferenceDebugger debugger(nullptr, fromGlobals);
    debugger.loadSymbols(elf, true);
    ElfFile *image = debugger.findLoadFile(elf)->elfFile();
    const ElfSymbol *label = image->findSymbol("rig_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->type(), unsigned(Elf::STT_NOTYPE));
    QString name;
    uint32_t start = 0;
    ASSERT_TRUE(debugger.functionAt(label->value() + 2, name, start));
    EXPECT_EQ(name, fromGlobals ? "rig_label" : "rig_main");
    EXPECT_EQ(debugger.symbolAt(label->value()), fromGlobals ? "rig_label" : "");
  }
}
