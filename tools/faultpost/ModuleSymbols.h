#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The symbols of one program or shared library of the host: its functions
// and its line table, addressed as the file's own virtual addresses.  Read
// from the ELF file (its symbol tables, mini debug information and DWARF
// line programs, and a separate debug file's where it has none) or from the
// text symbol file that the build stores in the symbol archive:
//
//   MODULE <build id in hex> <file name>
//   LOAD <file offset> <virtual address> <file size>   (one per segment)
//   FILE <number> <path>
//   FUNC <address> <size> <name>
//   LINE <address> <size> <line> <file number>
//
// numbers in hex but for the line and file numbers.
class ModuleSymbols
{
public:
  struct Function
  {
    uint64_t address = 0;
    uint64_t size = 0;
    QString name;
  };
  struct Line
  {
    uint64_t address = 0;
    uint64_t size = 0;
    uint32_t line = 0;
    uint32_t file = 0;
  };
  struct Segment
  {
    uint64_t offset = 0;
    uint64_t address = 0;
    uint64_t size = 0;
  };

  // Raise HException naming the file and the place on any damage.
  static ModuleSymbols fromElfFile(const QString &path);
  static ModuleSymbols fromElf(const QByteArray &bytes, const QString &name);
  static ModuleSymbols fromText(const QByteArray &text, const QString &name);
  QByteArray toText() const;

  // Where separate debug files are looked for (by build id and by debug
  // link); /usr/lib/debug unless set.
  static void setDebugFileDirectories(const QStringList &directories);

  // The build id of an ELF file in hex, empty when it has none or is no ELF.
  static QString buildIdOf(const QString &path);

  // The virtual address of a byte of the file, when a segment loads it.
  bool addressOfFileOffset(uint64_t offset, uint64_t &address) const;
  const Function *functionAt(uint64_t address) const;
  // The file and line of the code at address; false when no line covers it.
  bool lineAt(uint64_t address, QString &file, uint32_t &line) const;

  QString moduleName;
  QString buildId;
  std::vector<Segment> segments;
  QStringList files;
  std::vector<Function> functions; // sorted by address
  std::vector<Line> lines;         // sorted by address

private:
  void finish();
};

// A C++ function name as a backtrace shows it: demangled, without its
// parameter list.
QString displayFunctionName(const QByteArray &symbol);
