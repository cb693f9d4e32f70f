// Opening, indexing and line lookups of a large debug build, timed beside
// llvm-dwarfdump-14 --debug-info --debug-line and
// arm-none-eabi-readelf --debug-dump=info,decodedline on the same files.
//
// The program writes a few hundred generated C files (30,000 functions and
// shared structure types), builds them with arm-none-eabi-gcc and
// -ffunction-sections, and links the objects twice: in input order, and
// with SORT_BY_NAME(.text.*), which puts the functions of every unit far out
// of the order of its line rows.  For each executable it times:
//   open     ElfFile::load and DwarfInformation::load (units, abbreviations,
//            line programs, address table)
//   index    the entry trees and indexes of every unit (built on first
//            use; opening builds each unit's tree only for a moment to
//            collect its external names)
//   lines    for every function: its unit, its entry by address and the
//            source lines of its first and last instruction
// and each reference tool reading and printing the same sections (the
// entries and the decoded line rows), with its output thrown away.  The
// heap that the entry trees take is printed per entry and beside the size
// of ".debug_info".  A third program, C++ on libstdc++'s containers,
// streams and regular expressions (built with arm-none-eabi-g++ -g and
// linked with the library's own debugging information), gives the same
// figures for entries of real templates.

#include "DwarfCompilationUnit.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "HException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int files = 500;
constexpr int sharedTypes = 160;
constexpr int functionsPerFile = 60;

double seconds(std::chrono::steady_clock::time_point from)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Writes text unless the file holds it already, so that a second run keeps
// its objects and only links.
bool write(const QString &path, const QString &text)
{
  const QByteArray bytes = text.toUtf8();
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
    return true;
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) >= 0;
}

QString generateHeader()
{
  QString h = "#ifndef SHARED_H\n#define SHARED_H\n";
  for (int t = 0; t < sharedTypes; ++t) {
    h += QString("typedef enum { E%1_A, E%1_B, E%1_C, E%1_D } enum%1_t;\n").arg(t);
    h += QString("struct record%1 {\n").arg(t);
    for (int m = 0; m < 16; ++m)
      h += QString("  %1 field%2;\n").arg(m % 3 == 0 ? "int" : m % 3 == 1 ? "unsigned short" : "enum" + QString::number(t) + "_t").arg(m);
    if (t > 0)
      h += QString("  struct record%1 *previous;\n").arg(t - 1);
    h += "};\n";
    h += QString("typedef struct record%1 record%1_t;\n").arg(t);
  }
  h += "#endif\n";
  return h;
}

QString generateSource(int file)
{
  QString c = "#include \"shared.h\"\n";
  for (int t = 0; t < sharedTypes; t += 7)
    c += QString("record%1_t global%2_%1;\n").arg(t).arg(file);
  for (int f = 0; f < functionsPerFile; ++f) {
    const int t = (file * functionsPerFile + f) % sharedTypes;
    c += QString("int function%1_%2(record%3_t *r, int n)\n{\n").arg(file).arg(f).arg(t);
    c += "  int total = 0;\n  for (int i = 0; i < n; ++i) {\n";
    c += QString("    total += r->field0 * i + r->field1;\n    if (total > %1)\n      total -= r->field4;\n").arg(f * 13 + 7);
    c += "  }\n";
    if (f > 0)
      c += QString("  total += function%1_%2((void *)r, n - 1);\n").arg(file).arg(f - 1);
    c += "  return total;\n}\n";
  }
  if (file == 0) {
    c += "void reset_handler(void)\n{\n  for (;;) {}\n}\n";
  }
  return c;
}

// Compiles the generated files (three compilers at a time: the machine is
// shared) and links them in both orders.
bool build(const QString &dir, QString &unsorted, QString &sorted)
{
  const QString gcc = QStandardPaths::findExecutable("arm-none-eabi-gcc");
  if (gcc.isEmpty()) {
    fprintf(stderr, "error: arm-none-eabi-gcc is not installed\n");
    return false;
  }
  QDir().mkpath(dir);
  write(dir + "/shared.h", generateHeader());
  QString objects;
  for (int i = 0; i < files; ++i) {
    write(dir + QString("/unit%1.c").arg(i), generateSource(i));
    objects += QString(" unit%1.o").arg(i);
  }
  write(dir + "/sorted.ld",
        "SECTIONS\n{\n  .text 0x08000000 : { *(.text.reset_handler) *(SORT_BY_NAME(.text.*)) *(.text) }\n"
        "  .rodata : { *(.rodata .rodata.*) }\n  .data : { *(.data .data.*) }\n  .bss : { *(.bss .bss.* COMMON) }\n}\n");
  unsorted = dir + "/unsorted.elf";
  sorted = dir + "/sorted.elf";
  const QString flags = "-mcpu=cortex-m3 -mthumb -O1 -g -ffunction-sections";
  const QString script =
      QString("cd '%1' && ls unit*.c | sed 's/\\.c$//' | "
              "xargs -P3 -I{} sh -c 'test {}.o -nt {}.c -a {}.o -nt shared.h || \"%2\" %4 -c {}.c -o {}.o' && "
              "'%2' -nostdlib -Wl,-e,reset_handler -Wl,-Ttext=0x08000000 %3 -o unsorted.elf && "
              "'%2' -nostdlib -Wl,-e,reset_handler -T sorted.ld %3 -o sorted.elf")
          .arg(dir, gcc, objects, flags);
  return std::system(script.toLocal8Bit().constData()) == 0 && QFileInfo::exists(unsorted) && QFileInfo::exists(sorted);
}

// A C++ program on libstdc++'s containers, strings and streams, built with
// -g: most of its entries describe the library's templates.
bool buildCpp(const QString &dir, QString &program)
{
  const QString gxx = QStandardPaths::findExecutable("arm-none-eabi-g++");
  if (gxx.isEmpty()) {
    fprintf(stderr, "error: arm-none-eabi-g++ is not installed\n");
    return false;
  }
  QDir().mkpath(dir);
  write(dir + "/library.cpp",
        "#include <algorithm>\n#include <functional>\n#include <map>\n#include <memory>\n#include <set>\n"
        "#include <sstream>\n#include <string>\n#include <unordered_map>\n#include <vector>\n#include <deque>\n"
        "#include <list>\n#include <regex>\n\n"
        "// The library's random devices ask for entropy the board has not.\n"
        "extern \"C\" int getentropy(void *, __SIZE_TYPE__) { return -1; }\n\n"
        "struct Record { std::string name; std::vector<int> values; std::map<std::string, double> weights; };\n"
        "int main()\n{\n"
        "  std::map<std::string, std::unique_ptr<Record>> records;\n"
        "  std::unordered_map<int, std::list<std::string>> buckets;\n"
        "  std::deque<std::function<int(int)>> steps;\n"
        "  std::set<std::pair<int, std::string>> order;\n"
        "  for (int i = 0; i < 10; ++i) {\n"
        "    auto r = std::make_unique<Record>();\n"
        "    std::ostringstream s;\n    s << \"record\" << i;\n    r->name = s.str();\n"
        "    r->values.assign(i, i);\n    r->weights[r->name] = i * 0.5;\n"
        "    buckets[i % 3].push_back(r->name);\n    order.insert({i, r->name});\n"
        "    steps.push_back([i](int x) { return x + i; });\n"
        "    records[r->name] = std::move(r);\n  }\n"
        "  std::regex pattern(\"record[0-9]\");\n  int total = 0;\n"
        "  for (auto &p : records)\n    if (std::regex_match(p.first, pattern))\n"
        "      total += int(std::count(p.second->values.begin(), p.second->values.end(), 3));\n"
        "  for (auto &f : steps)\n    total = f(total);\n"
        "  return total + int(order.size() + buckets.size());\n}\n");
  program = dir + "/library.elf";
  const QString script = QString("cd '%1' && { test library.elf -nt library.cpp || '%2' -mcpu=cortex-m4 -mthumb -O1 -g -Wno-psabi "
                                 "--specs=nosys.specs library.cpp -o library.elf; }")
                             .arg(dir, gxx);
  return std::system(script.toLocal8Bit().constData()) == 0 && QFileInfo::exists(program);
}

// Resident memory now, in kilobytes (the peak would carry over from the
// first file to the second).
long residentKilobytes()
{
  long pages = 0, resident = 0;
  if (FILE *f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes of the heap in use, mapped blocks included.
size_t heapInUse()
{
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct Figures
{
  double open = 0, index = 0, lines = 0;
  double total() const { return open + index + lines; }
};

// Our reading of one file; false after an error.
bool measure(const QString &elfPath, Figures &figures)
{
  try {
    // What the previous file left in the allocator goes back first.
    malloc_trim(0);
    const long before = residentKilobytes();
    auto start = std::chrono::steady_clock::now();
    ElfFile elf;
    elf.load(elfPath);
    DwarfInformation dwarf(elf.isBigEndian());
    dwarf.load(elf);
    figures.open = seconds(start);
    const long afterOpen = residentKilobytes();

    start = std::chrono::steady_clock::now();
    size_t entries = 0, functions = 0;
    const size_t heapBefore = heapInUse();
    for (DwarfCompilationUnit *u : dwarf.compilationUnits())
      entries += u->allEntries().size();
    const size_t treeBytes = heapInUse() - heapBefore;
    figures.index = seconds(start);

    start = std::chrono::steady_clock::now();
    size_t resolved = 0;
    for (DwarfCompilationUnit *u : dwarf.compilationUnits())
      for (DwarfDebuggingInformationEntry *f : u->allSubprograms()) {
        uint32_t low, high;
        if (!f->pcRange(low, high) || high <= low)
          continue;
        ++functions;
        const SourceAddressMap::Entry *first = dwarf.sourceMap.entryAtOrBefore(low);
        const SourceAddressMap::Entry *last = dwarf.sourceMap.entryAtOrBefore(high - 1);
        if (dwarf.functionAt(low) == f && first && last && first->line <= last->line + 1000)
          ++resolved;
      }
    figures.lines = seconds(start);
    const long after = residentKilobytes();

    printf("\n%s: %u bytes, .debug_info %u bytes, .debug_line %u bytes\n", elfPath.toLocal8Bit().constData(),
           elf.imageSize(), dwarf.infoSize, dwarf.lineSize);
    printf("  %zu units, %zu entries, %zu line rows, %zu of %zu functions resolved, %zu problems\n",
           dwarf.compilationUnits().size(), entries, dwarf.sourceMap.entries().size(), resolved, functions,
           dwarf.problems().size());
    printf("  resident memory above start: %.1f MB after open, %.1f MB with every unit's tree\n",
           double(afterOpen - before) / 1024.0, double(after - before) / 1024.0);
    // The heap the trees and their indexes take, per entry and beside the
    // bytes of ".debug_info" they are read from.
    printf("  entry trees: %.1f MB of heap, %.1f bytes per entry (%.1f bytes of .debug_info each), %.1f times .debug_info\n",
           double(treeBytes) / 1048576.0, entries ? double(treeBytes) / double(entries) : 0.0,
           entries ? double(dwarf.infoSize) / double(entries) : 0.0,
           dwarf.infoSize ? double(treeBytes) / double(dwarf.infoSize) : 0.0);
  } catch (const HException &e) {
    fprintf(stderr, "error: %s\n", e.text());
    return false;
  }
  return true;
}

// Seconds a program takes to print the file, its output thrown away;
// negative when it fails.
double timed(const QString &program, const QString &arguments, const QString &elfPath)
{
  const auto start = std::chrono::steady_clock::now();
  const QString command = QString("'%1' %2 '%3' > /dev/null").arg(program, arguments, elfPath);
  if (std::system(command.toLocal8Bit().constData()) != 0)
    return -1;
  return seconds(start);
}

// The same for a reference tool found on the path; negative when it is
// missing or fails.
double peer(const char *tool, const QString &arguments, const QString &elfPath)
{
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty())
    return -1;
  return timed(program, arguments, elfPath);
}

// symview, installed beside this program.
QString symview;

void printPeer(const char *name, double peerSeconds, const Figures &ours)
{
  if (peerSeconds < 0)
    printf("  %-52s not installed or failed\n", name);
  else
    printf("  %-52s %7.3f s  (ours %.1f times faster)\n", name, peerSeconds, peerSeconds / ours.total());
}
}

int main(int argc, char **argv)
{
  symview = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath() + "/symview";
  const QString dir = argc > 1 ? QString(argv[1]) : QDir::tempPath() + "/morvalen-dwarf-bench";
  QString unsorted, sorted;
  printf("building the test program (%d functions) in %s ...\n", files * functionsPerFile, dir.toLocal8Bit().constData());
  fflush(stdout);
  if (!build(dir, unsorted, sorted))
    return 1;
  QString library;
  if (!buildCpp(dir, library))
    return 1;
  const struct
  {
    const char *order;
    QString path;
  } builds[] = {{"input order", unsorted},
                {"-ffunction-sections, SORT_BY_NAME(.text.*)", sorted},
                {"C++ on libstdc++ (arm-none-eabi-g++ -O1 -g)", library}};
  for (const auto &b : builds) {
    Figures ours;
    if (!measure(b.path, ours))
      return 1;
    printf("  build: %s\n", b.order);
    printf("  %-52s %7.3f s  (open %.3f, index %.3f, lines %.3f)\n", "morvalen", ours.total(), ours.open, ours.index,
           ours.lines);
    printPeer("llvm-dwarfdump-14 --debug-info --debug-line", peer("llvm-dwarfdump-14", "--debug-info --debug-line", b.path),
              ours);
    printPeer("arm-none-eabi-readelf --debug-dump=info,decodedline",
              peer("arm-none-eabi-readelf", "--debug-dump=info,decodedline", b.path), ours);
    // The dump program, start-up to exit, beside readelf printing every
    // DWARF section.
    const double dump = timed(symview, "-dwarf", b.path);
    const double readelfDump = peer("arm-none-eabi-readelf", "--debug-dump", b.path);
    if (dump < 0)
      printf("  %-52s failed\n", "symview -dwarf");
    else if (readelfDump < 0)
      printf("  %-52s %7.3f s  (readelf not installed or failed)\n", "symview -dwarf", dump);
    else
      printf("  %-52s %7.3f s  beside arm-none-eabi-readelf --debug-dump %.3f s (ours %.1f times faster)\n",
             "symview -dwarf", dump, readelfDump, readelfDump / dump);
    fflush(stdout);
  }
  return 0;
}
