#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// The crash dump that the crash handler writes: a header, then records, each
// a record header and its bytes; all integers in the host's byte order,
// which the header's machine field names.
//
//   header:  "MVCDUMP" 0 (8 bytes), version 1 (u32), ELF machine (u32),
//            signal (i32), signal code (i32), fault address (u64),
//            process id (i32), thread id (i32), time in seconds (u64)
//   record:  kind (u32), reserved (u32), size (u64), address (u64), size bytes
//
// Records: registers (u64 pc, sp, frame pointer, then the machine's general
// registers in its context order), the crashing thread's stack from the
// record's address, for each other thread of the process its registers (a
// thread-register record, the thread id as address) followed by its stack,
// the loaded-object map in the text form of
// /proc/<pid>/maps, the build ids of the loaded objects read from their
// notes in memory at the crash (lines "<start> <build id>", both in hex,
// start being that of the object's first mapping), and an empty end record.
namespace CrashDumpFormat {
constexpr char magic[8] = {'M', 'V', 'C', 'D', 'U', 'M', 'P', 0};
constexpr uint32_t version = 1;
enum RecordKind : uint32_t { Registers = 1, Stack = 2, ObjectMap = 3, End = 4, BuildIds = 5, ThreadRegisters = 6, ThreadStack = 7 };
struct Header
{
  char magic[8];
  uint32_t version;
  uint32_t machine;
  int32_t signal;
  int32_t code;
  uint64_t faultAddress;
  int32_t processId;
  int32_t threadId;
  uint64_t time;
};
struct RecordHeader
{
  uint32_t kind;
  uint32_t reserved;
  uint64_t size;
  uint64_t address;
};
static_assert(sizeof(Header) == 48, "crash dump header layout");
static_assert(sizeof(RecordHeader) == 24, "crash dump record layout");
// Limits of what a reader accepts.
constexpr uint64_t maxStackBytes = 8u << 20;
constexpr uint64_t maxObjectMapBytes = 8u << 20;
constexpr uint64_t maxRegisters = 256;
constexpr uint64_t maxDumpBytes = 160u << 20;
// The most other threads the handler saves (each stack at most 1 MiB).
constexpr int maxThreads = 128;
} // namespace CrashDumpFormat

// One loaded object (or other mapping) of the crashed process.
struct CrashDumpMapping
{
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t offset = 0;
  QString permissions;
  QString path;
  // The build id the object had in memory at the crash, empty when unknown.
  QString buildId;
};

// A thread of the crashed process other than the crashing one.
struct CrashDumpThread
{
  int threadId = 0;
  std::vector<uint64_t> registers;
  uint64_t stackAddress = 0;
  QByteArray stack;
};

// A crash dump read back; read() checks every size and offset against the
// file and raises HException naming the file and the place.
class CrashDump
{
public:
  static CrashDump read(const QString &path);
  static CrashDump fromBytes(const QByteArray &bytes, const QString &name);

  // The stack word at address, when the dump holds it.
  bool readStackWord(uint64_t address, uint64_t &value) const;
  bool stackHolds(uint64_t address, uint64_t size) const;
  // The mapping containing address, or null.
  const CrashDumpMapping *mappingAt(uint64_t address) const;

  static QString signalName(int signal);
  // Whether the signal's fault address field names the faulting address:
  // SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP raised by the kernel
  // (code above 0); a signal sent by a process carries its sender there.
  static bool hasFaultAddress(int signal, int code);
  // The dump as if the thread of index i of threads had crashed: its
  // registers and stack in place of the crashing thread's.
  CrashDump forThread(int i) const;

  uint32_t machine = 0;
  int signal = 0;
  int code = 0;
  uint64_t faultAddress = 0;
  int processId = 0;
  int threadId = 0;
  uint64_t time = 0;
  uint64_t pc = 0;
  uint64_t sp = 0;
  uint64_t fp = 0;
  std::vector<uint64_t> registers;
  uint64_t stackAddress = 0;
  QByteArray stack;
  QByteArray objectMap;
  QList<CrashDumpMapping> mappings;
  std::vector<CrashDumpThread> threads;
};
