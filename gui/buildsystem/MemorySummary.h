#pragma once
// How full each memory segment of a built executable is: segments and
// sections from the ELF file, each section placed in the segment that
// holds it, and the summary row the build adds to the build log.

#include "BuildLog.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ElfFile;

struct SegmentInformation
{
  QString name;
  QString qualifier;
  quint32 start = 0;
  quint32 size = 0;
  quint32 usedSize = 0;
  // Named by the board's memory map (not by its address range).
  bool named = false;
};

struct SectionInformation
{
  QString name;
  QString qualifier;
  quint32 start = 0;
  quint32 size = 0;
  bool noCode = false;
  // The copy of a section's contents at its load address, where that is
  // not the address it runs at.
  bool loadImage = false;
};

struct SegmentUsage
{
  SegmentInformation segment;
  quint32 capacity = 0;
  QList<SectionInformation> sections; // by address
  // Bytes covered by the sections' ranges and the loaded ranges that start
  // in the segment, each byte once.
  quint64 used = 0;
};

// Sorts the segments by address and moves each section into the first
// segment that holds it (same qualifier, start inside the capacity);
// sections no segment takes stay in the list.  The loaded ranges (start,
// size) that start inside a segment count as used too: the alignment a
// program header loads between its sections fills the memory as well.
QList<SegmentUsage> placeSections(QList<SegmentInformation> segments, QList<SectionInformation> &sections,
                                  const QList<QPair<quint64, quint64>> &loaded = {});
// The number of bytes the ranges (start, size) cover, overlaps once.
quint64 coveredBytes(QList<QPair<quint64, quint64>> ranges);

// The memory segments and the allocated sections of an ELF executable
// (each section with contents also at its load address when it runs
// elsewhere);
// false with a message naming the file when it cannot be read.  With a
// memory map file (the board's memory segments, as the linker placed the
// program in them) the segments are the map's, named and sized as there;
// without one (or when the map can't be read, said in mapError) they are
// the segments the linker script marks with __SEG_segment_start__,
// __SEG_segment_end__ and __SEG_segment_used_end__, and none when it marks
// none.  loaded, when given, gets the ranges the loadable program headers
// fill: a header's file bytes at its physical address and its memory bytes
// at its virtual address.
bool readMemoryUsage(const QString &path, QList<SegmentInformation> &segments, QList<SectionInformation> &sections,
                     QString &error, const QString &memoryMapPath = QString(), QString *mapError = nullptr,
                     QList<QPair<quint64, quint64>> *loaded = nullptr);
// The segments marked by the linker-defined symbols of an executable, each
// with all three of its symbols.
QList<SegmentInformation> linkerSegments(const ElfFile &elf);
// The memory segments of a memory map file; false with a message naming
// the file and line when it can't be read or holds no segment.
bool readMemoryMapSegments(const QString &path, QList<SegmentInformation> &segments, QString &error);

// The build log's summary row: one gauge per segment.
class MemorySummaryListViewItem : public BuildLogItem
{
public:
  struct Entry
  {
    QString name;
    quint32 start;
    quint32 capacity;
    quint64 used;
    QList<QPair<quint32, quint32>> ranges; // offset, length
  };
  MemorySummaryListViewItem(BuildLog *log, const QList<Entry> &entries);
  const QList<Entry> &entries() const { return entries_; }
  // The usage of a segment as the status column shows it, on the two lines
  // beside the name and the range: the used bytes of the capacity, then
  // the share used.
  static QStringList usageLines(const Entry &entry);
  void updateHeight() override;
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
  QList<Entry> entries_;
};

// The summary row's gauges: per segment its used ranges and bytes.
QList<MemorySummaryListViewItem::Entry> summaryEntries(const QList<SegmentInformation> &segments,
                                                       QList<SectionInformation> sections,
                                                       const QList<QPair<quint64, quint64>> &loaded = {});

// Adds the summary of the executable to the log; null when it has no
// segments or sections (a message row names an unreadable file).
MemorySummaryListViewItem *addMemorySummaryRow(BuildLog *log, const QString &elfPath,
                                               const QString &memoryMapPath = QString());
