/*
 * Turns an ELF file into a row of memory gauges in the build log. Segments come from a memory map
 * file or, failing that, from linker-defined symbols; sections and loaded ranges come from the ELF
 * headers. Each section is then assigned to the segment its start address lies in, and the covered
 * bytes are counted once even where ranges overlap. The row keeps the finished entries by value,
 * so painting needs neither the file nor the lists again. Addresses are 32-bit, but sums of start
 * and size are formed in 64 bits so that a range ending at the top of the address space does not
 * wrap.
 */
#include "MemorySummary.h"

#include "ElfFile.h"
#include "OutputWindow.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "ElfSymbol.h"
#include "HException.h"
#include "MemoryMap.h"
#include "TextHelpers.h"
#include "TolmLinearGradient.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QPainter>

#include <algorithm>

// Sweeps the ranges in address order, adding only what lies beyond the highest end so far. For
// (0,10), (5,10) and (20,4) it adds 10, then 15 - 10 = 5, then 4, giving 19. Empty ranges are
// skipped.
quint64 coveredBytes(QList<QPair<quint64, quint64>> ranges)
{
  std::sort(ranges.begin(), ranges.end());
  quint64 total = 0, end = 0;
  bool open = false;
  for (const auto &r : ranges) {
    if (r.second == 0)
      continue;
    const quint64 s = r.first, e = r.first + r.second;
    if (!open || s >= end) {
      total += e - s;
      end = e;
      open = true;
    } else if (e > end) {
      total += e - end;
      end = e;
    }
  }
  return total;
}

QList<SegmentUsage> placeSections(QList<SegmentInformation> segments, QList<SectionInformation> &sections,
                                  const QList<QPair<quint64, quint64>> &loaded)
{
  std::stable_sort(segments.begin(), segments.end(),
                   [](const SegmentInformation &a, const SegmentInformation &b) { return a.start < b.start; });
  QList<SegmentUsage> placed;
  for (const SegmentInformation &s : segments) {
    SegmentUsage u;
    u.segment = s;
    // A segment whose used size exceeds its nominal size is widened, so sections in the excess
    // still find a home.
    u.capacity = qMax(s.size, s.usedSize);
    for (int i = 0; i < sections.size();) {
      const SectionInformation &c = sections[i];
      // Only the start address decides; the section may run past the segment's end. With start
      // 0x100 and capacity 0x80, a section at 0x17F is taken and one at 0x180 is not.
      if (c.qualifier == s.qualifier && c.start >= s.start && quint64(c.start) < quint64(s.start) + u.capacity) {
        u.sections << c;
        // Removal moves the next section into position i, so i advances only in the other branch.
        // A taken section is no longer offered to later segments.
        sections.removeAt(i);
      } else {
        ++i;
      }
    }
    std::stable_sort(u.sections.begin(), u.sections.end(),
                     [](const SectionInformation &a, const SectionInformation &b) { return a.start < b.start; });
    QList<QPair<quint64, quint64>> ranges;
    for (const SectionInformation &c : u.sections)
      ranges << qMakePair(quint64(c.start), quint64(c.size));
    // The loaded ranges mostly repeat the sections' bytes and add the gaps between them;
    // coveredBytes() keeps the repeats from counting twice. They are not clipped, so used can
    // exceed the capacity.
    for (const auto &r : loaded)
      if (r.first >= s.start && r.first < quint64(s.start) + u.capacity)
        ranges << r;
    u.used = coveredBytes(ranges);
    placed << u;
  }
  return placed;
}

bool readMemoryMapSegments(const QString &path, QList<SegmentInformation> &segments, QString &error)
{
  segments.clear();
  MemoryMap map;
  if (!map.load(path)) {
    // The reader's line is counted from 0.
    error = QStringLiteral("%1:%2: %3").arg(path).arg(map.errorLine + 1).arg(QString::fromUtf8(map.errorText));
    return false;
  }
  for (MemoryMapElement *e : map.memorySegments(false)) {
    // Empty segments are dropped, so a map holding nothing else fails below just like one without
    // segments.
    if (e->size() == 0)
      continue;
    SegmentInformation s;
    s.name = e->name();
    s.start = e->start();
    s.size = e->size();
    s.named = true;
    segments << s;
  }
  if (segments.isEmpty()) {
    error = QStringLiteral("%1: no memory segment").arg(path);
    return false;
  }
  return true;
}

QList<SegmentInformation> linkerSegments(const ElfFile &elf)
{
  // name -> start, end, used end, each when its symbol was seen
  struct Marks
  {
    quint32 value[3] = {0, 0, 0};
    bool seen[3] = {false, false, false};
  };
  static const char *const suffixes[3] = {"_segment_start__", "_segment_end__", "_segment_used_end__"};
  QMap<QString, Marks> marks;
  QStringList order;
  for (const ElfSymbol *symbol : elf.symbolsByName()) {
    const QString &name = symbol->name();
    if (!name.startsWith(QLatin1String("__")))
      continue;
    for (int k = 0; k < 3; ++k) {
      const int length = int(qstrlen(suffixes[k]));
      if (name.size() <= 2 + length || !name.endsWith(QLatin1String(suffixes[k])))
        continue;
      // For __FLASH_segment_start__ the name has 23 characters and the suffix 16, so 23 - 2 - 16 =
      // 5 characters from position 2 give FLASH. The length test above rejects a symbol with
      // nothing between prefix and suffix.
      const QString segment = name.mid(2, name.size() - 2 - length);
      if (!marks.contains(segment))
        order << segment;
      Marks &m = marks[segment];
      // If a symbol name occurs more than once, the first value seen counts.
      if (!m.seen[k]) {
        m.seen[k] = true;
        m.value[k] = symbol->value();
      }
      break;
    }
  }
  QList<SegmentInformation> segments;
  for (const QString &name : order) {
    const Marks &m = marks[name];
    // Sizes are unsigned differences, so an end before the start would wrap to a huge number; such
    // a segment is left out. A used end before the start only makes the used size 0.
    if (!m.seen[0] || !m.seen[1] || !m.seen[2] || m.value[1] < m.value[0])
      continue;
    SegmentInformation s;
    s.name = name;
    s.start = m.value[0];
    s.size = m.value[1] - m.value[0];
    s.usedSize = m.value[2] >= m.value[0] ? m.value[2] - m.value[0] : 0;
    s.named = true;
    segments << s;
  }
  return segments;
}

bool readMemoryUsage(const QString &path, QList<SegmentInformation> &segments, QList<SectionInformation> &sections,
                     QString &error, const QString &memoryMapPath, QString *mapError,
                     QList<QPair<quint64, quint64>> *loaded)
{
  segments.clear();
  sections.clear();
  if (loaded)
    loaded->clear();
  if (!QFileInfo(path).isFile()) {
    error = QStringLiteral("%1: no such file").arg(path);
    return false;
  }
  ElfFile elf(false, false);
  try {
    elf.load(Path(path));
  } catch (const HException &e) {
    error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.text()));
    return false;
  }
  // Without the board's memory map the segments are those the linker
  // script marks; a program header only says how much was loaded, which
  // would show every segment full.
  segments = linkerSegments(elf);
  for (int i = 0; i < elf.sectionCount(); ++i) {
    const ElfSection *sec = elf.section(i);
    if (!sec)
      continue;
    const Elf32SectionHeader &h = sec->header();
    // Sections that take no memory at run time, such as debug information, do not count.
    if (!(h.sh_flags & 0x2 /* SHF_ALLOC */) || h.sh_size == 0)
      continue;
    SectionInformation c;
    c.name = sec->name();
    c.start = h.sh_addr;
    c.size = h.sh_size;
    c.noCode = !(h.sh_flags & 0x4 /* SHF_EXECINSTR */);
    sections << c;
    // A section with contents is loaded where its program header's
    // physical address puts it; when that is not where it runs (initial
    // values of data copied out of FLASH at start-up) it fills that memory
    // too.
    if (h.sh_type == 8 /* SHT_NOBITS */)
      continue;
    for (const ElfSegment *segment : elf.segments()) {
      const Elf32ProgramHeader &p = segment->header();
      // Looks for the loadable header whose file bytes contain the whole section; the sums are
      // 64-bit so that large offsets cannot wrap past the test.
      if (p.p_type != 1 /* PT_LOAD */ || h.sh_offset < p.p_offset ||
          quint64(h.sh_offset) + h.sh_size > quint64(p.p_offset) + p.p_filesz)
        continue;
      // The section keeps its distance from the header's start: with p_offset 0x1000, p_paddr
      // 0x08001000 and sh_offset 0x1200, it is loaded at 0x08001200. If it runs at 0x20000000, a
      // second entry with the same name and size is added for the load address.
      const quint64 load = quint64(p.p_paddr) + (h.sh_offset - p.p_offset);
      if (load != h.sh_addr && load + h.sh_size <= 0x100000000ull) {
        SectionInformation image = c;
        image.start = quint32(load);
        image.loadImage = true;
        sections << image;
      }
      // The first header that contains the section settles its load address, even when no extra
      // entry was needed.
      break;
    }
  }
  // A loadable program header fills its memory from its first byte to its
  // last, the alignment between its sections included: its file bytes
  // where it is loaded, its memory bytes where it runs.
  if (loaded)
    for (const ElfSegment *segment : elf.segments()) {
      const Elf32ProgramHeader &p = segment->header();
      if (p.p_type != 1 /* PT_LOAD */)
        continue;
      if (p.p_filesz)
        *loaded << qMakePair(quint64(p.p_paddr), quint64(p.p_filesz));
      if (p.p_memsz)
        *loaded << qMakePair(quint64(p.p_vaddr), quint64(p.p_memsz));
    }
  if (!memoryMapPath.isEmpty()) {
    // Read into a separate list because readMemoryMapSegments() clears its list first; on failure
    // the linker's segments stay in place and the call still succeeds, with the reason in
    // mapError.
    QList<SegmentInformation> board;
    QString problem;
    if (readMemoryMapSegments(memoryMapPath, board, problem))
      segments = board;
    else if (mapError)
      *mapError = problem;
  }
  return true;
}

MemorySummaryListViewItem::MemorySummaryListViewItem(BuildLog *log, const QList<Entry> &entries)
  : BuildLogItem(log, nullptr, QStringLiteral("Memory Usage")), entries_(entries)
{
  setFlags(Summary | NoStatusBox);
  markCompleted();
  setPixmap(0, QPixmap());
}

QStringList MemorySummaryListViewItem::usageLines(const Entry &e)
{
  // Adding half the capacity rounds to the nearest percent: 2 of 3 bytes gives (200 + 1) / 3 = 67.
  // An overfull segment shows more than 100, and a capacity of 0 shows 0 instead of dividing by
  // it.
  const int percent = e.capacity ? int((e.used * 100 + e.capacity / 2) / e.capacity) : 0;
  return {QStringLiteral("%1 of %2").arg(formatSize(unsigned(e.used), 0, QStringLiteral("bytes"), QStringLiteral("B"), true, true),
                                         formatSize(e.capacity, 0, QStringLiteral("bytes"), QStringLiteral("B"), true, true)),
          QStringLiteral("%1% used").arg(percent)};
}

void MemorySummaryListViewItem::updateHeight()
{
  BuildLogItem::updateHeight();
  const QFontMetrics fm(treeWidget() ? treeWidget()->font() : QApplication::font());
  // Must agree with paintCell(): 4 pixels above and below the entries, and the same height per
  // entry. With a font height of 16, two entries need 8 + 2 * 40 = 88 pixels.
  setRowHeight(8 + int(entries_.size()) * (2 * fm.height() + 8));
}

void MemorySummaryListViewItem::paintCell(QPainter *p, const QPalette &pal, int column, int w, int)
{
  const int h = height();
  p->fillRect(QRect(0, 0, w, h), pal.base());
  const QFontMetrics fm(treeWidget() ? treeWidget()->font() : QApplication::font());
  const int rowH = 2 * fm.height() + 8;
  int y = 4;
  for (const Entry &e : entries_) {
    const QRect row(0, y, w, rowH);
    if (column == 0) {
      p->setPen(pal.text().color());
      p->drawText(QRect(12, y, 250, fm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(e.name, Qt::ElideRight, 250));
      p->setPen(pal.color(QPalette::Dark).darker(130));
      p->drawText(QRect(12, y + fm.height(), 250, fm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                  addressRangeText(e.start, e.capacity));
      // Starts to the right of the labels, which end at 262, and keeps a width of at least 40
      // pixels in a narrow column.
      const QRect bar(270, y + 4, qMax(40, w - 280), fm.height() - 2);
      p->setPen(QColor(164, 191, 229));
      p->setBrush(QColor(246, 248, 252));
      p->drawRect(bar.adjusted(0, 0, -1, -1));
      // Pixels per byte, leaving out the one-pixel frame on either side.
      const qreal scale = e.capacity ? qreal(bar.width() - 2) / qreal(e.capacity) : 0;
      for (const auto &r : e.ranges) {
        // The part of the range within the capacity: at capacity 100, offset 90 and length 30, 10
        // bytes are drawn green and the other 20 cause the red mark at the right end.
        const quint64 inside = qMin<quint64>(r.second, r.first < e.capacity ? e.capacity - r.first : 0);
        const int x0 = bar.left() + 1 + int(r.first * scale);
        const int x1 = bar.left() + 1 + int((r.first + inside) * scale);
        // At least one pixel wide, so that a tiny section in a large segment stays visible.
        TolmLinearGradient(TolmLinearGradient::GlassGreen).draw(*p, QRect(x0, bar.top() + 1, qMax(1, x1 - x0), bar.height() - 2));
        if (r.second > inside)
          TolmLinearGradient(TolmLinearGradient::GlassRed).draw(*p, QRect(bar.right() - 3, bar.top() + 1, 3, bar.height() - 2));
      }
    } else if (column == 1) {
      // Two lines, as the name and the range beside them: one line for both
      // ran past the column's edge.
      const QStringList lines = usageLines(e);
      p->setPen(pal.text().color());
      p->drawText(QRect(10, y, w - 14, fm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter, lines.value(0));
      p->setPen(pal.color(QPalette::Dark).darker(130));
      p->drawText(QRect(10, y + fm.height(), w - 14, fm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                  lines.value(1));
    }
    Q_UNUSED(row);
    y += rowH;
  }
}

QList<MemorySummaryListViewItem::Entry> summaryEntries(const QList<SegmentInformation> &segments,
                                                       QList<SectionInformation> sections,
                                                       const QList<QPair<quint64, quint64>> &loaded)
{
  QList<MemorySummaryListViewItem::Entry> entries;
  for (const SegmentUsage &u : placeSections(segments, sections, loaded)) {
    QStringList names;
    for (const SectionInformation &c : u.sections)
      names << c.name;
    // A segment of the memory map by its name; one of the executable's by
    // the sections it holds.
    const QString title = u.segment.named || names.isEmpty() ? u.segment.name : names.join(QLatin1Char(' '));
    MemorySummaryListViewItem::Entry e{title, u.segment.start, u.capacity, 0, {}};
    if (u.sections.isEmpty()) {
      // Without sections the segment's own used size is the only measure, drawn as one block from
      // its start. Segments from a memory map have 0 here and appear as empty gauges.
      e.ranges << qMakePair(quint32(0), u.segment.usedSize);
      e.used = u.segment.usedSize;
    } else {
      // The offset cannot wrap, since placeSections() takes only sections that start at or after
      // the segment's start.
      for (const SectionInformation &c : u.sections)
        e.ranges << qMakePair(c.start - u.segment.start, c.size);
      // Overlapping sections share their bytes: each byte counts once.
      e.used = u.used;
    }
    if (!e.ranges.isEmpty())
      entries << e;
  }
  return entries;
}

MemorySummaryListViewItem *addMemorySummaryRow(BuildLog *log, const QString &elfPath, const QString &memoryMapPath)
{
  if (!log)
    return nullptr;
  QList<SegmentInformation> segments;
  QList<SectionInformation> sections;
  QList<QPair<quint64, quint64>> loaded;
  QString error, mapError;
  if (!readMemoryUsage(elfPath, segments, sections, error, memoryMapPath, &mapError, &loaded)) {
    log->addWarning(QStringLiteral("No memory usage: ") + error, 0x800);
    return nullptr;
  }
  // An unreadable memory map costs only a warning; the row is still built from the linker's
  // segments if there are any.
  if (!mapError.isEmpty())
    log->addWarning(QStringLiteral("Memory usage by the executable's segments: ") + mapError, 0x800);
  if (segments.isEmpty() || sections.isEmpty())
    return nullptr;
  const QList<MemorySummaryListViewItem::Entry> entries = summaryEntries(segments, sections, loaded);
  auto *row = new MemorySummaryListViewItem(log, entries);
  log->listView()->setCurrentItem(row);
  log->makeVisible(row);
  return row;
}
