// The memory-programming procedures of TargetInterface: erase, program,
// verify, upload, lock and unlock of memories, ranges and load files, each
// inside a programming session with one log group, per-section lines,
// progress in bytes and cancellation between blocks.
#include "TargetInterface.h"

#include "HException.h"
#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"
#include "PunctuationProvider.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TargetMemoryInterface.h"
#include "UploadLoadFileSection.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

typedef QList<LoadFileSectionInterface *> SectionList;

QString sectionNameOf(const LoadFileSectionInterface *section)
{
  const char *n = section->name();
  return n ? QString::fromUtf8(n) : QString();
}

QString fileTitle(const char *fileName)
{
  return QFileInfo(QString::fromUtf8(fileName ? fileName : "")).fileName();
}

// A range never runs past the last address of the 32-bit address space.
unsigned clampedLength(unsigned start, unsigned length)
{
  return unsigned(std::min<uint64_t>(length, (uint64_t(1) << 32) - start));
}

unsigned total32(uint64_t total)
{
  return unsigned(std::min<uint64_t>(total, 0xFFFFFFFFu));
}

bool skipFile(LoadFileInterface *file)
{
  return !file || !file->isLoadable();
}

// The bytes to program or compare for a section: its data, or zeros for a
// section without contents.
class SectionBytes
{
public:
  SectionBytes(const LoadFileSectionInterface *section, bool useModifiedData)
      : data(section->data(useModifiedData))
  {
    if (!data && section->size() > 0) {
      zeros.fill(0, int(std::min<uint32_t>(section->size(), 0x7FFFFFFF)));
    }
  }
  // The bytes at an offset into the section, for n bytes at most.
  const unsigned char *at(uint32_t offset, uint32_t n)
  {
    if (data)
      return data + offset;
    if (uint32_t(zeros.size()) < n)
      zeros.fill(0, int(n));
    return reinterpret_cast<const unsigned char *>(zeros.constData());
  }
  bool hasData() const { return data != nullptr; }

private:
  const unsigned char *data;
  QByteArray zeros;
};

} // namespace

template <typename Work>
void TargetInterface::session(const QString &title, const char *success, const char *cancelled, const char *failed,
                              Work work)
{
  beginMemoryProgramming();
  helper->beginGroup(title, true, true, true);
  bool ok;
  auto fail = [&](const char *text) {
    endMemoryProgramming();
    helper->report(QString::fromLatin1(text), true, true);
    helper->endGroup(QString::fromLatin1(text));
  };
  try {
    ok = work();
  } catch (TolmCancelException &) {
    // A procedure without a cancel text of its own ends as failed.
    fail(cancelled ? cancelled : failed);
    if (!cancelled)
      throw;
    throw HException(cancelled);
  } catch (...) {
    fail(failed);
    throw;
  }
  if (!ok) {
    helper->report(QString::fromLatin1(failed), true, true);
    helper->endGroup(QString::fromLatin1(failed));
    endMemoryProgramming();
    return;
  }
  if (!success) {
    // The upload's outcome comes in two lines.
    helper->report(QStringLiteral("Upload complete"), false, true);
    helper->endGroup(QStringLiteral("Upload successful"));
  } else {
    helper->endGroup(QString::fromLatin1(success));
  }
  endMemoryProgramming();
}

void TargetInterface::beginMemoryProgramming()
{
  if (programmingDepth++ == 0) {
    flashRanges.clear();
    eepromRanges.clear();
    flashCompared = eepromCompared = false;
    startLoader();
  }
}

void TargetInterface::endMemoryProgramming()
{
  struct Decrement
  {
    int &depth;
    ~Decrement()
    {
      if (depth > 0)
        --depth;
    }
  } decrement{programmingDepth};
  if (programmingDepth == 1)
    stopLoader();
}

bool TargetInterface::differentialFor(TargetMemoryInterface *memory, bool differential)
{
  return differential && helper->differentialDownloadEnabled() && memory->supportsDifferentialDownload();
}

QString TargetInterface::sectionLine(const char *verb, bool named, const QString &sectionName, unsigned size,
                                     unsigned first, unsigned last)
{
  const QString dash = PunctuationProvider::global().dash();
  const QString v = QString::fromLatin1(verb);
  if (named)
    return (v + QStringLiteral(" %1 of %2 addresses %3 %4 %5"))
        .arg(helper->sizeText(size), sectionName, formatAddress(first), dash, formatAddress(last));
  return (v + QStringLiteral(" %1 of addresses %2 %3 %4"))
      .arg(helper->sizeText(size), formatAddress(first), dash, formatAddress(last));
}

namespace {

// The line of a section: named when it has a name.
struct SectionFacts
{
  QString name;
  uint32_t address;
  uint32_t size;
  uint32_t last;
  explicit SectionFacts(const LoadFileSectionInterface *s)
      : name(sectionNameOf(s)), address(s->address()), size(s->size()),
        last(s->size() ? uint32_t(uint64_t(s->address()) + s->size() - 1) : s->address())
  {
  }
};

// Erases a block and records the area the memory reports as erased.
void eraseAndRecord(TargetMemoryInterface *memory, AddressRangeList &done, uint64_t address, uint64_t n)
{
  unsigned erasedAddress = unsigned(address), erasedLength = unsigned(n);
  memory->erase(unsigned(address), unsigned(n), &erasedAddress, &erasedLength);
  if (erasedLength > 0)
    done.addRange(erasedAddress, unsigned(uint64_t(erasedAddress) + erasedLength - 1), true);
}

void cancelCheck(TargetInterfaceHelperFunctions *helper)
{
  if (helper->isCancelled())
    throw TolmCancelException();
}

} // namespace

bool TargetInterface::skipOrAnnounce(const LoadFileSectionInterface *section, const char *skipText, const char *verb,
                                     uint64_t &sum)
{
  const SectionFacts f(section);
  if (isNoLoadSection(f.name)) {
    helper->message(QString::fromLatin1(skipText).arg(f.name));
    sum += f.size;
    helper->progress(int(sum), -1, nullptr, nullptr, false);
    return true;
  }
  helper->message(sectionLine(verb, !f.name.isEmpty(), f.name, f.size, f.address, f.last));
  return false;
}

// Whole memories.

void TargetInterface::eraseAll()
{
  session(QStringLiteral("Erasing all memory"), "Erase successful", "Erase cancelled", "Erase failed", [this] {
    flashRanges.addRange(0, 0xFFFFFFFFu, true);
    eepromRanges.addRange(0, 0xFFFFFFFFu, true);
    struct
    {
      TargetMemoryInterface *memory;
      const char *title;
    } memories[] = {{flashMemory(), "Erasing entire Flash memory"}, {eepromMemory(), "Erasing entire EEPROM memory"}};
    for (auto &m : memories) {
      if (!m.memory || !m.memory->canEraseFlag())
        continue;
      helper->progress(0, 10, m.title, nullptr, false);
      m.memory->eraseAll();
      helper->progress(10, -1, nullptr, nullptr, false);
    }
    return true;
  });
}

namespace {

// One whole-memory operation with the 0-of-10 progress.
template <typename Op>
void wholeMemory(TargetInterfaceHelperFunctions *helper, TargetMemoryInterface *memory, const QString &title, Op op)
{
  if (!memory)
    return;
  const QByteArray t = title.toUtf8();
  helper->progress(0, 10, t.constData(), nullptr, false);
  op(memory);
  helper->progress(10, -1, nullptr, nullptr, false);
}

} // namespace

void TargetInterface::eraseAll(TargetMemoryInterface *memory, const QString &memoryName)
{
  session(QStringLiteral("Erasing all memory"), "Erase successful", "Erase cancelled", "Erase failed", [&] {
    wholeMemory(helper, memory, QStringLiteral("Erasing entire ") + memoryName + QStringLiteral(" memory"),
                [](TargetMemoryInterface *m) { m->eraseAll(); });
    return true;
  });
}

// What distinguishes locking from unlocking.
struct TargetInterface::LockKind
{
  const char *allTitle, *allSuccess, *memoryTitle, *memorySuccess, *rangeTitle, *cancelled, *failed;
  const char *verb;    // "Locking": progress titles and section lines
  const char *entire;  // "Locking entire "
  void (TargetMemoryInterface::*all)();
  void (TargetMemoryInterface::*range)(unsigned, unsigned);
  unsigned (TargetMemoryInterface::*limit)();
};

namespace {

const TargetInterface::LockKind locking = {
    "Locking All Memory", "Lock successful", "Locking all memory", "Lock succesful", "Locking memory range",
    "Lock cancelled", "Lock failed", "Locking", "Locking entire ",
    &TargetMemoryInterface::lockAll, &TargetMemoryInterface::lock, &TargetMemoryInterface::lockBlockLimit};
const TargetInterface::LockKind unlocking = {
    "Unlocking all memory", "Unlock successful", "Unlocking all memory", "Unlock successful",
    "Unlocking memory range", "Unlock cancelled", "Unlock failed", "Unlocking", "Unlocking entire ",
    &TargetMemoryInterface::unlockAll, &TargetMemoryInterface::unlock, &TargetMemoryInterface::unlockBlockLimit};

} // namespace

void TargetInterface::lockOrUnlockAll(const LockKind &kind)
{
  session(QString::fromLatin1(kind.allTitle), kind.allSuccess, kind.cancelled, kind.failed, [&] {
    const QString entire = QString::fromLatin1(kind.entire);
    auto op = [&](TargetMemoryInterface *m) { (m->*kind.all)(); };
    wholeMemory(helper, flashMemory(), entire + QStringLiteral("FLASH memory"), op);
    wholeMemory(helper, eepromMemory(), entire + QStringLiteral("EEPROM memory"), op);
    return true;
  });
}

void TargetInterface::lockOrUnlockAll(TargetMemoryInterface *memory, const QString &memoryName, const LockKind &kind)
{
  session(QString::fromLatin1(kind.memoryTitle), kind.memorySuccess, kind.cancelled, kind.failed, [&] {
    wholeMemory(helper, memory, QString::fromLatin1(kind.entire) + memoryName + QStringLiteral(" memory"),
                [&](TargetMemoryInterface *m) { (m->*kind.all)(); });
    return true;
  });
}

void TargetInterface::lockAll() { lockOrUnlockAll(locking); }
void TargetInterface::lockAll(TargetMemoryInterface *memory, const QString &name) { lockOrUnlockAll(memory, name, locking); }
void TargetInterface::unlockAll() { lockOrUnlockAll(unlocking); }
void TargetInterface::unlockAll(TargetMemoryInterface *memory, const QString &name)
{
  lockOrUnlockAll(memory, name, unlocking);
}

// Ranges.

void TargetInterface::eraseRange(TargetMemoryInterface *memory, AddressRangeList &done, unsigned start,
                                 unsigned length)
{
  session(QStringLiteral("Erasing memory range"), "Erase successful", "Erase cancelled", "Erase failed", [&] {
    if (!memory)
      return true;
    length = clampedLength(start, length);
    const unsigned last = length ? unsigned(uint64_t(start) + length - 1) : start;
    helper->message(sectionLine("Erasing", false, QString(), length, start, last));
    helper->progress(0, int(length), "Erasing", "bytes", false);
    memory->beginErase();
    try {
      uint64_t address = start, rest = length, sum = 0;
      while (rest > 0) {
        cancelCheck(helper);
        uint64_t n;
        if (const AddressRange *range = done.find(unsigned(address))) {
          n = std::min<uint64_t>(rest, uint64_t(range->last()) - address + 1);
        } else {
          n = std::min<uint64_t>(rest, std::max(memory->eraseBlockLimit(), 1u));
          eraseAndRecord(memory, done, address, n);
        }
        sum += n;
        helper->progress(int(sum), -1, nullptr, nullptr, false);
        address += n;
        rest -= n;
      }
    } catch (...) {
      memory->endErase();
      throw;
    }
    memory->endErase();
    return true;
  });
}

namespace {

// A range walked in blocks of at most limit bytes, with the work done on
// each block and a progress step after it.
template <typename Block>
void walkBlocks(TargetInterfaceHelperFunctions *helper, unsigned start, unsigned length, unsigned limit,
                bool checkFirst, Block block)
{
  uint64_t address = start, rest = length, sum = 0;
  while (rest > 0) {
    const uint64_t n = std::min<uint64_t>(rest, std::max(limit, 1u));
    if (checkFirst)
      cancelCheck(helper);
    block(unsigned(address), unsigned(n));
    if (!checkFirst)
      cancelCheck(helper);
    sum += n;
    helper->progress(int(sum), -1, nullptr, nullptr, false);
    address += n;
    rest -= n;
  }
}

} // namespace

void TargetInterface::lockOrUnlockRange(TargetMemoryInterface *memory, unsigned start, unsigned length,
                                        const LockKind &kind)
{
  session(QString::fromLatin1(kind.rangeTitle), kind.allSuccess, kind.cancelled, kind.failed, [&] {
    if (!memory)
      return true;
    length = clampedLength(start, length);
    helper->message(sectionLine(kind.verb, false, QString(), length, start,
                                length ? unsigned(uint64_t(start) + length - 1) : start));
    helper->progress(0, int(length), kind.verb, "bytes", false);
    walkBlocks(helper, start, length, (memory->*kind.limit)(), true,
               [&](unsigned a, unsigned n) { (memory->*kind.range)(a, n); });
    return true;
  });
}

void TargetInterface::lockRange(TargetMemoryInterface *memory, unsigned start, unsigned length)
{
  lockOrUnlockRange(memory, start, length, locking);
}

void TargetInterface::unlockRange(TargetMemoryInterface *memory, unsigned start, unsigned length)
{
  lockOrUnlockRange(memory, start, length, unlocking);
}

// Load files.

void TargetInterface::eraseLoadFile(LoadFileInterface *file, const char *fileName, bool useModifiedData,
                                    bool differential)
{
  if (skipFile(file))
    return;
  const QString title = QStringLiteral("Erasing ") + PunctuationProvider::global().quoted(fileTitle(fileName)) +
                        QStringLiteral(" on ") + name;
  session(title, "Erase successful", "Erase cancelled", "Erase failed", [&] {
    LoadFileSections &s = file->sections();
    eraseSections(flashMemory(), flashRanges, s.list(), total32(s.totalSize()), useModifiedData, differential, true);
    eraseSections(eepromMemory(), eepromRanges, s.secondary(), total32(s.secondaryTotalSize()), useModifiedData,
                  differential, true);
    return true;
  });
}

void TargetInterface::download(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential)
{
  if (skipFile(file))
    return;
  const QString title = QStringLiteral("Downloading ") + PunctuationProvider::global().quoted(fileTitle(fileName)) +
                        QStringLiteral(" to ") + name;
  session(title, "Download successful", "Download cancelled", "Download failed", [&] {
    LoadFileSections &s = file->sections();
    programSections(flashMemory(), flashRanges, s.list(), total32(s.totalSize()), useModifiedData, differential);
    programSections(eepromMemory(), eepromRanges, s.secondary(), total32(s.secondaryTotalSize()), useModifiedData,
                    differential);
    return true;
  });
}

bool TargetInterface::verify(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential)
{
  if (skipFile(file))
    return true;
  const QString title = QStringLiteral("Verifying ") + PunctuationProvider::global().quoted(fileTitle(fileName)) +
                        QStringLiteral(" on ") + name;
  bool same = false;
  session(title, "Verify successful", "Verify cancelled", "Verify failed", [&] {
    LoadFileSections &s = file->sections();
    same = verifySections(flashMemory(), flashRanges, s.list(), total32(s.totalSize()), useModifiedData,
                          differential) &&
           verifySections(eepromMemory(), eepromRanges, s.secondary(), total32(s.secondaryTotalSize()),
                          useModifiedData, differential);
    return same;
  });
  return same;
}

void TargetInterface::upload(LoadFileInterface *file, const char *fileName, LoadFileSections *destination)
{
  if (skipFile(file))
    return;
  const QString title = QStringLiteral("Uploading ") + fileTitle(fileName) + QStringLiteral(" from ") + name;
  session(title, nullptr, nullptr, "Upload failed", [&] {
    LoadFileSections &s = file->sections();
    uploadSections(flashMemory(), s.list(), total32(s.totalSize()), destination, false);
    uploadSections(eepromMemory(), s.secondary(), total32(s.secondaryTotalSize()), destination, true);
    return true;
  });
}

void TargetInterface::checkLoadFileFits(LoadFileInterface *file)
{
  if (skipFile(file))
    return;
  LoadFileSections &s = file->sections();
  checkSectionsFit(flashMemory(), s.list());
  checkSectionsFit(eepromMemory(), s.secondary());
}

// Sections.

void TargetInterface::eraseSections(TargetMemoryInterface *memory, AddressRangeList &done, const SectionList &sections,
                                    unsigned total, bool useModifiedData, bool differential, bool onlyWhereNeeded)
{
  if (!memory || !memory->canEraseFlag() || total == 0)
    return;
  helper->progress(0, int(total), "Erasing", "bytes", false);
  memory->beginErase();
  try {
    const bool compare = differentialFor(memory, differential);
    if (compare)
      (&done == &eepromRanges ? eepromCompared : flashCompared) = true;
    uint64_t sum = 0;
    for (LoadFileSectionInterface *section : sections) {
      const SectionFacts f(section);
      if (skipOrAnnounce(section, "Not erasing section %1", "Erasing", sum))
        continue;
      const unsigned char *data = section->data(useModifiedData);
      uint64_t offset = 0;
      while (offset < f.size) {
        cancelCheck(helper);
        const uint64_t address = uint64_t(f.address) + offset;
        const uint64_t rest = f.size - offset;
        uint64_t n;
        if (const AddressRange *range = done.find(unsigned(address))) {
          n = std::min<uint64_t>(rest, uint64_t(range->last()) - address + 1);
        } else {
          bool differs = true;
          if (compare && data) {
            n = std::min<uint64_t>(rest, std::max(memory->verifyBlockLimit(), 1u));
            differs = !memory->verifyBytes(unsigned(address), unsigned(n), data + offset);
          }
          if (differs) {
            n = std::min<uint64_t>(rest, std::max(memory->eraseBlockLimit(), 1u));
            if (onlyWhereNeeded && !memory->needsEraseBeforeProgramming()) {
              done.addRange(unsigned(address), unsigned(address + n - 1), true);
            } else {
              eraseAndRecord(memory, done, address, n);
            }
          }
        }
        sum += n;
        helper->progress(int(sum), -1, nullptr, nullptr, false);
        offset += n;
      }
    }
  } catch (...) {
    memory->endErase();
    throw;
  }
  memory->endErase();
}

namespace {

// The parts of [first, last] that the ranges of done cover, in order.
template <typename Part> void overlaps(const AddressRangeList &done, uint64_t first, uint64_t last, Part part)
{
  for (int i = 0; i < done.count(); i++) {
    const uint64_t a = std::max<uint64_t>(first, done.at(i)->first());
    const uint64_t b = std::min<uint64_t>(last, done.at(i)->last());
    if (a <= b)
      part(a, b);
  }
}

} // namespace

void TargetInterface::programSections(TargetMemoryInterface *memory, AddressRangeList &done,
                                      const SectionList &sections, unsigned total, bool useModifiedData,
                                      bool differential)
{
  if (!memory)
    return;
  if (total > 0)
    helper->progress(0, int(total), "Programming", "bytes", false);
  // Only the ranges that this session marked as erased or different.  With
  // none marked, everything is programmed, unless a differential erase pass
  // compared the memory and found nothing different.
  const bool onlyMarked = differentialFor(memory, differential) && (done.count() > 0 || compared(done));
  const unsigned writeLimit = std::max(memory->writeBlockLimit(), 1u);
  const unsigned fillLimit = std::max(memory->fillBlockLimit(), 1u);
  uint64_t sum = 0;
  for (LoadFileSectionInterface *section : sections) {
    const SectionFacts f(section);
    if (skipOrAnnounce(section, "Not loading section %1", "Programming", sum))
      continue;
    if (f.size == 0)
      continue;
    const unsigned char *data = section->data(useModifiedData);
    if (onlyMarked) {
      overlaps(done, f.address, uint64_t(f.address) + f.size - 1, [&](uint64_t a, uint64_t b) {
        while (a <= b) {
          const uint64_t n = std::min<uint64_t>(b - a + 1, data ? writeLimit : fillLimit);
          if (data)
            memory->writeBlock(unsigned(a), unsigned(n), data + (a - f.address), true);
          else
            memory->fillBytes(unsigned(a), unsigned(n), 0);
          sum += n;
          helper->progress(int(sum), -1, nullptr, nullptr, false);
          a += n;
        }
      });
      continue;
    }
    uint64_t offset = 0;
    while (offset < f.size) {
      cancelCheck(helper);
      const uint64_t rest = f.size - offset;
      const uint64_t n = std::min<uint64_t>(rest, data ? writeLimit : fillLimit);
      sum += n;
      if (data)
        memory->writeBlock(unsigned(f.address + offset), unsigned(n), data + offset, sum == total);
      else
        memory->fillBytes(unsigned(f.address + offset), unsigned(n), 0);
      helper->progress(int(sum), -1, nullptr, nullptr, false);
      offset += n;
    }
  }
  if (sum != total)
    helper->progress(int(total), -1, nullptr, nullptr, false);
}

bool TargetInterface::verifySections(TargetMemoryInterface *memory, AddressRangeList &done,
                                     const SectionList &sections, unsigned total, bool useModifiedData,
                                     bool differential)
{
  if (!memory)
    return true;
  if (total > 0)
    helper->progress(0, int(total), "Verifying", "bytes", false);
  const bool onlyMarked = differentialFor(memory, differential) && (done.count() > 0 || compared(done));
  const unsigned limit = std::max(memory->verifyBlockLimit(), 1u);
  uint64_t sum = 0;
  // Compares [a, b] of the section in blocks; false at the first mismatch.
  auto compare = [&](const SectionFacts &f, SectionBytes &bytes, uint64_t a, uint64_t b) {
    while (a <= b) {
      const uint64_t n = std::min<uint64_t>(b - a + 1, limit);
      if (!memory->verifyBytes(unsigned(a), unsigned(n), bytes.at(uint32_t(a - f.address), uint32_t(n)))) {
        helper->progress(int(total), -1, nullptr, nullptr, false);
        return false;
      }
      cancelCheck(helper);
      sum += n;
      helper->progress(int(sum), -1, nullptr, nullptr, false);
      a += n;
    }
    return true;
  };
  for (LoadFileSectionInterface *section : sections) {
    const SectionFacts f(section);
    if (skipOrAnnounce(section, "Not verifying section %1", "Verifying", sum))
      continue;
    if (f.size == 0)
      continue;
    SectionBytes bytes(section, useModifiedData);
    const uint64_t last = uint64_t(f.address) + f.size - 1;
    if (onlyMarked) {
      bool same = true;
      overlaps(done, f.address, last, [&](uint64_t a, uint64_t b) {
        if (same)
          same = compare(f, bytes, a, b);
      });
      if (!same)
        return false;
    } else if (!compare(f, bytes, f.address, last)) {
      return false;
    }
  }
  if (sum != total)
    helper->progress(int(total), -1, nullptr, nullptr, false);
  return true;
}

void TargetInterface::uploadSections(TargetMemoryInterface *memory, const SectionList &sections, unsigned total,
                                     LoadFileSections *destination, bool secondary)
{
  if (!memory)
    return;
  if (total > 0)
    helper->progress(0, int(total), "Uploading", "bytes", false);
  const unsigned limit = std::max(memory->readBlockLimit(), 1u);
  uint64_t sum = 0;
  for (LoadFileSectionInterface *section : sections) {
    const SectionFacts f(section);
    helper->message(QStringLiteral("uploading section %1: size 0x%2, addr 0x%3")
                        .arg(f.name, QString::number(f.size, 16), QString::number(f.address, 16)));
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[std::max<uint32_t>(f.size, 1)]);
    uint64_t offset = 0;
    while (offset < f.size) {
      const uint64_t n = std::min<uint64_t>(f.size - offset, limit);
      const unsigned address = unsigned(f.address + offset);
      if (!memory->readBlock(address, unsigned(n), buffer.get() + offset))
        throw HException(TargetMemoryInterface::readFailedText(address));
      sum += n;
      helper->progress(int(sum), -1, nullptr, nullptr, false);
      offset += n;
    }
    const QByteArray sectionName = f.name.toUtf8();
    auto *copy = new UploadLoadFileSection(sectionName.constData(), f.address, f.size, buffer.release());
    if (!destination)
      delete copy;
    else if (secondary)
      destination->adoptSecondary(copy);
    else
      destination->append(copy);
  }
}

void TargetInterface::lockOrUnlockSections(TargetMemoryInterface *memory, const SectionList &sections,
                                           unsigned total, const LockKind &kind)
{
  if (!memory)
    return;
  helper->progress(0, int(total), kind.verb, "bytes", false);
  for (LoadFileSectionInterface *section : sections) {
    const SectionFacts f(section);
    helper->message(sectionLine(kind.verb, !f.name.isEmpty(), f.name, f.size, f.address, f.last));
    walkBlocks(helper, f.address, f.size, (memory->*kind.limit)(), false,
               [&](unsigned a, unsigned n) { (memory->*kind.range)(a, n); });
  }
}

void TargetInterface::lockSections(TargetMemoryInterface *memory, const SectionList &sections, unsigned total)
{
  lockOrUnlockSections(memory, sections, total, locking);
}

void TargetInterface::unlockSections(TargetMemoryInterface *memory, const SectionList &sections, unsigned total)
{
  lockOrUnlockSections(memory, sections, total, unlocking);
}

void TargetInterface::checkSectionsFit(TargetMemoryInterface *memory, const SectionList &sections)
{
  if (!memory || memory->accessibleRanges().count() == 0)
    return;
  for (LoadFileSectionInterface *section : sections) {
    if (section->size() == 0)
      continue;
    const SectionFacts f(section);
    if (!memory->accessibleRanges().findRange(f.address, f.last))
      throw HException(QString::asprintf("The 0x%08X - 0x%08X load section does not fit the target description.",
                                         f.address, f.last));
  }
}
