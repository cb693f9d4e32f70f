// Opening, indexing and line lookups of a large debug build, timed beside
// llvm-dwarfdump-14 --debug-info --debug-line on the same file.
//
// The program writes a few dozen generated C files (hundreds of functions
// and structure types), builds them with arm-none-eabi-gcc into one
// executable with several megabytes of .debug_info, then times:
//   open     ElfFile::load and DwarfInformation::load (units, abbreviations,
//            line programs, address table)
//   index    the entry trees and indexes of every unit (built on first
//            use; opening builds each unit's tree only for a moment to
//            collect its external names)
//   lines    for every function: its unit, its entry by address and the
//            source lines of its first and last instruction
// and the reference tool reading and printing the same sections.

#include "DwarfCompilationUnit.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "HException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int files = 72;
constexpr int sharedTypes = 160;
constexpr int functionsPerFile = 60;

double seconds(std::chrono::steady_clock::time_point from)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool write(const QString &path, const QString &text)
{
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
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

bool build(const QString &dir, QString &elf)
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
  elf = dir + "/large.elf";
  const QString script = QString("cd '%1' && for f in unit*.c; do '%2' -mcpu=cortex-m3 -mthumb -O1 -g -c $f -o ${f%.c}.o & done; wait; "
                                 "'%2' -nostdlib -Wl,-e,reset_handler -Wl,-Ttext=0x08000000 %3 -o large.elf")
                             .arg(dir, gcc, objects);
  return std::system(script.toLocal8Bit().constData()) == 0 && QFileInfo::exists(elf);
}

long peakKilobytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
}

int main(int argc, char **argv)
{
  const QString dir = argc > 1 ? QString(argv[1]) : QDir::tempPath() + "/morvalen-dwarf-bench";
  QString elfPath;
  printf("building the test program in %s ...\n", dir.toLocal8Bit().constData());
  if (!build(dir, elfPath))
    return 1;
  try {
    const long before = peakKilobytes();
    auto start = std::chrono::steady_clock::now();
    ElfFile elf;
    elf.load(elfPath);
    DwarfInformation dwarf(elf.isBigEndian());
    dwarf.load(elf);
    const double open = seconds(start);
    const long afterOpen = peakKilobytes();

    start = std::chrono::steady_clock::now();
    size_t entries = 0, functions = 0;
    for (DwarfCompilationUnit *u : dwarf.compilationUnits())
      entries += u->allEntries().size();
    const double index = seconds(start);

    start = std::chrono::steady_clock::now();
    size_t resolved = 0;
    for (DwarfCompilationUnit *u : dwarf.compilationUnits())
      for (DwarfDebuggingInformationEntry *f : u->allSubprograms()) {
        const uint32_t low = f->lowPc(), high = f->highPc();
        if (!low || high <= low)
          continue;
        ++functions;
        const SourceAddressMap::Entry *first = dwarf.sourceMap.entryAtOrBefore(low);
        const SourceAddressMap::Entry *last = dwarf.sourceMap.entryAtOrBefore(high - 1);
        if (dwarf.functionAt(low) == f && first && last && first->line <= last->line + 1000)
          ++resolved;
      }
    const double lines = seconds(start);
    const long after = peakKilobytes();

    const uint32_t infoSize = dwarf.infoSize;
    printf("file %s: %u bytes, .debug_info %u bytes, .debug_line %u bytes\n", elfPath.toLocal8Bit().constData(),
           elf.imageSize(), infoSize, dwarf.lineSize);
    printf("%zu units, %zu entries, %zu line rows, %zu of %zu functions resolved\n", dwarf.compilationUnits().size(),
           entries, dwarf.sourceMap.entries().size(), resolved, functions);
    printf("morvalen: open %.3f s, index %.3f s, lines %.3f s, total %.3f s\n", open, index, lines,
           open + index + lines);
    printf("memory above start: %.1f MB after open, %.1f MB with every unit's tree (file %.1f MB)\n",
           double(afterOpen - before) / 1024.0, double(after - before) / 1024.0, double(elf.imageSize()) / 1048576.0);

    const QString dump = QStandardPaths::findExecutable("llvm-dwarfdump-14");
    if (dump.isEmpty()) {
      printf("llvm-dwarfdump-14: not installed\n");
      return 0;
    }
    start = std::chrono::steady_clock::now();
    const QString command = QString("'%1' --debug-info --debug-line '%2' > /dev/null").arg(dump, elfPath);
    if (std::system(command.toLocal8Bit().constData()) != 0)
      printf("llvm-dwarfdump-14 failed\n");
    printf("llvm-dwarfdump-14 --debug-info --debug-line: %.3f s\n", seconds(start));
  } catch (const HException &e) {
    fprintf(stderr, "error: %s\n", e.text());
    return 1;
  }
  return 0;
}
