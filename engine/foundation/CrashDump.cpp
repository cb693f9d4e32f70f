#include "CrashDump.h"

#include "HException.h"

#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstring>

namespace {

[[noreturn]] void fail(const QString &name, qint64 offset, const QString &what)
{
  throw HException(QStringLiteral("%1: offset %2: %3").arg(name).arg(offset).arg(what));
}

template <typename T> T readAt(const QByteArray &bytes, qint64 offset)
{
  T value;
  std::memcpy(&value, bytes.constData() + offset, sizeof value);
  return value;
}

QList<CrashDumpMapping> parseObjectMap(const QByteArray &text)
{
  QList<CrashDumpMapping> result;
  for (const QByteArray &line : text.split('\n')) {
    // start-end perms offset dev inode [path]
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5)
      continue;
    const int dash = fields[0].indexOf('-');
    if (dash <= 0)
      continue;
    bool ok1 = false, ok2 = false, ok3 = false;
    CrashDumpMapping m;
    m.start = fields[0].left(dash).toULongLong(&ok1, 16);
    m.end = fields[0].mid(dash + 1).toULongLong(&ok2, 16);
    m.offset = fields[2].toULongLong(&ok3, 16);
    if (!ok1 || !ok2 || !ok3 || m.end <= m.start)
      continue;
    m.permissions = QString::fromLatin1(fields[1]);
    if (fields.size() > 5) {
      // The path is the rest of the line; it may hold blanks.
      const int at = line.indexOf(fields[5], line.indexOf(fields[4]) + fields[4].size());
      m.path = QString::fromUtf8(line.mid(at).trimmed());
    }
    result.append(m);
  }
  return result;
}

} // namespace

CrashDump CrashDump::read(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("cannot open crash dump %1").arg(path));
  // A dump is well below the limits of its records; anything larger is not one.
  const qint64 limit = qint64(CrashDumpFormat::maxDumpBytes);
  if (file.size() > limit)
    fail(path, 0, QStringLiteral("file too large for a crash dump"));
  return fromBytes(file.readAll(), path);
}

CrashDump CrashDump::fromBytes(const QByteArray &bytes, const QString &name)
{
  using namespace CrashDumpFormat;
  CrashDump dump;
  const qint64 size = bytes.size();
  if (size < qint64(sizeof(Header)))
    fail(name, size, QStringLiteral("truncated crash dump header"));
  const Header header = readAt<Header>(bytes, 0);
  if (std::memcmp(header.magic, magic, sizeof magic) != 0)
    fail(name, 0, QStringLiteral("not a crash dump"));
  if (header.version != version)
    fail(name, 8, QStringLiteral("unknown crash dump version %1").arg(header.version));
  dump.machine = header.machine;
  dump.signal = header.signal;
  dump.code = header.code;
  dump.faultAddress = header.faultAddress;
  dump.processId = header.processId;
  dump.threadId = header.threadId;
  dump.time = header.time;

  bool haveRegisters = false, haveEnd = false, haveStack = false, haveMap = false, haveBuildIds = false;
  QByteArray buildIds;
  qint64 at = sizeof(Header);
  while (!haveEnd) {
    if (size - at < qint64(sizeof(RecordHeader)))
      fail(name, at, QStringLiteral("truncated record header"));
    const RecordHeader record = readAt<RecordHeader>(bytes, at);
    const qint64 dataAt = at + qint64(sizeof(RecordHeader));
    if (record.size > uint64_t(size - dataAt))
      fail(name, at, QStringLiteral("record of %1 bytes runs past the end of the file").arg(record.size));
    const QByteArray data = bytes.mid(dataAt, qsizetype(record.size));
    switch (record.kind) {
    case Registers:
      if (haveRegisters)
        fail(name, at, QStringLiteral("second register record"));
      if (record.size % 8 != 0 || record.size < 24 || record.size / 8 > maxRegisters)
        fail(name, at, QStringLiteral("bad register record size %1").arg(record.size));
      for (uint64_t i = 0; i < record.size / 8; ++i)
        dump.registers.push_back(readAt<uint64_t>(data, qint64(i * 8)));
      dump.pc = dump.registers[0];
      dump.sp = dump.registers[1];
      dump.fp = dump.registers[2];
      haveRegisters = true;
      break;
    case Stack:
      if (haveStack)
        fail(name, at, QStringLiteral("second stack record"));
      if (record.size > maxStackBytes)
        fail(name, at, QStringLiteral("stack record of %1 bytes is too large").arg(record.size));
      if (record.address + record.size < record.address)
        fail(name, at, QStringLiteral("stack record wraps around the address space"));
      dump.stackAddress = record.address;
      dump.stack = data;
      haveStack = true;
      break;
    case ObjectMap:
      if (haveMap)
        fail(name, at, QStringLiteral("second object map record"));
      if (record.size > maxObjectMapBytes)
        fail(name, at, QStringLiteral("object map of %1 bytes is too large").arg(record.size));
      dump.objectMap = data;
      dump.mappings = parseObjectMap(data);
      haveMap = true;
      break;
    case ThreadRegisters: {
      if (dump.threads.size() >= 4096)
        fail(name, at, QStringLiteral("too many threads"));
      if (record.size % 8 != 0 || record.size < 24 || record.size / 8 > maxRegisters)
        fail(name, at, QStringLiteral("bad thread register record size %1").arg(record.size));
      CrashDumpThread thread;
      thread.threadId = int(record.address);
      for (uint64_t i = 0; i < record.size / 8; ++i)
        thread.registers.push_back(readAt<uint64_t>(data, qint64(i * 8)));
      dump.threads.push_back(thread);
      break;
    }
    case ThreadStack:
      if (dump.threads.empty() || !dump.threads.back().stack.isNull())
        fail(name, at, QStringLiteral("thread stack record without its thread"));
      if (record.size > maxStackBytes)
        fail(name, at, QStringLiteral("stack record of %1 bytes is too large").arg(record.size));
      if (record.address + record.size < record.address)
        fail(name, at, QStringLiteral("stack record wraps around the address space"));
      dump.threads.back().stackAddress = record.address;
      dump.threads.back().stack = data.isNull() ? QByteArray("") : data;
      break;
    case BuildIds:
      if (haveBuildIds)
        fail(name, at, QStringLiteral("second build id record"));
      if (record.size > maxObjectMapBytes)
        fail(name, at, QStringLiteral("build id record of %1 bytes is too large").arg(record.size));
      buildIds = data;
      haveBuildIds = true;
      break;
    case End:
      haveEnd = true;
      break;
    default:
      fail(name, at, QStringLiteral("unknown record kind %1").arg(record.kind));
    }
    at = dataAt + qint64(record.size);
  }
  if (!haveRegisters)
    fail(name, at, QStringLiteral("crash dump has no registers"));
  // Each build id belongs to every mapping of the object that starts there.
  for (const QByteArray &line : buildIds.split('\n')) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    bool ok = false;
    const uint64_t start = words.size() == 2 ? words[0].toULongLong(&ok, 16) : 0;
    if (!ok || words[1].isEmpty() || words[1].size() > 128)
      continue;
    const QString id = QString::fromLatin1(words[1]).toLower();
    QString path;
    for (const CrashDumpMapping &m : dump.mappings)
      if (m.start == start)
        path = m.path;
    if (path.isEmpty())
      continue;
    for (CrashDumpMapping &m : dump.mappings)
      if (m.path == path)
        m.buildId = id;
  }
  return dump;
}

CrashDump CrashDump::forThread(int i) const
{
  CrashDump copy = *this;
  copy.threads.clear();
  if (i < 0 || size_t(i) >= threads.size())
    return copy;
  const CrashDumpThread &t = threads[size_t(i)];
  copy.threadId = t.threadId;
  copy.registers = t.registers;
  copy.pc = t.registers[0];
  copy.sp = t.registers[1];
  copy.fp = t.registers[2];
  copy.stackAddress = t.stackAddress;
  copy.stack = t.stack;
  return copy;
}

bool CrashDump::stackHolds(uint64_t address, uint64_t size) const
{
  return address >= stackAddress && address + size >= address &&
         address + size <= stackAddress + uint64_t(stack.size());
}

bool CrashDump::readStackWord(uint64_t address, uint64_t &value) const
{
  if (!stackHolds(address, 8))
    return false;
  std::memcpy(&value, stack.constData() + (address - stackAddress), 8);
  return true;
}

const CrashDumpMapping *CrashDump::mappingAt(uint64_t address) const
{
  for (const CrashDumpMapping &m : mappings)
    if (address >= m.start && address < m.end)
      return &m;
  return nullptr;
}

bool CrashDump::hasFaultAddress(int signal, int code)
{
  const bool addressed = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
                         signal == SIGTRAP;
  return addressed && code > 0;
}

QString CrashDump::signalName(int signal)
{
  switch (signal) {
  case SIGSEGV:
    return QStringLiteral("SIGSEGV");
  case SIGBUS:
    return QStringLiteral("SIGBUS");
  case SIGFPE:
    return QStringLiteral("SIGFPE");
  case SIGILL:
    return QStringLiteral("SIGILL");
  case SIGABRT:
    return QStringLiteral("SIGABRT");
  default:
    return QStringLiteral("signal %1").arg(signal);
  }
}
