#include "SourceAddressMap.h"

#include <algorithm>
#include <functional>
#include <utility>

SourceAddressMap::SourceAddressMap() = default;

SourceAddressMap::~SourceAddressMap()
{
  for (File *f : fileList)
    delete f;
}

SourceAddressMap::File *SourceAddressMap::file(const Path &path) const
{
  auto it = std::lower_bound(fileList.begin(), fileList.end(), path, [](File *f, const Path &p) { return f->path < p; });
  return it != fileList.end() && (*it)->path == path ? *it : nullptr;
}

SourceAddressMap::File *SourceAddressMap::fileRecord(const Path &path)
{
  if (path.isEmpty())
    return nullptr;
  if (lastFile && lastFile->path == path)
    return lastFile;
  auto fit = std::lower_bound(fileList.begin(), fileList.end(), path, [](File *f, const Path &p) { return f->path < p; });
  if (fit == fileList.end() || !((*fit)->path == path))
    fit = fileList.insert(fit, new File{path, {}});
  lastFile = *fit;
  return lastFile;
}

SourceAddressMap::Entry *SourceAddressMap::newEntry(uint32_t address, int32_t line, File *file) const
{
  storage.push_back(Entry{address, line, file});
  return &storage.back();
}

SourceAddressMap::Entry *SourceAddressMap::add(const Path &path, int32_t line, uint32_t address)
{
  File *record = fileRecord(path);
  if (!record)
    return nullptr;
  commitRows();
  std::vector<Entry *>::iterator at;
  if (entryList.empty() || entryList.back()->address < address)
    at = entryList.end();
  else
    at = std::lower_bound(entryList.begin(), entryList.end(), address, [](Entry *e, uint32_t a) { return e->address < a; });
  if (at != entryList.end() && (*at)->address == address) {
    Entry *old = *at;
    if (old->file != record || old->line >= line)
      return old;
    auto &list = old->file->entries;
    list.erase(std::find(list.begin(), list.end(), old));
    at = entryList.erase(at);
  }
  Entry *entry = newEntry(address, line, record);
  entryList.insert(at, entry);
  auto &list = record->entries;
  if (list.empty() || list.back()->line < line)
    list.push_back(entry);
  else
    list.insert(std::lower_bound(list.begin(), list.end(), line, [](Entry *e, int32_t l) { return e->line < l; }), entry);
  return entry;
}

void SourceAddressMap::addRow(File *record, int32_t line, uint32_t address)
{
  if (record)
    pending.push_back(Row{address, line, uint32_t(pending.size()), record, nullptr});
}

void SourceAddressMap::commitRows() const
{
  if (!pending.empty())
    const_cast<SourceAddressMap *>(this)->mergeRows();
}

void SourceAddressMap::mergeRows()
{
  std::vector<Row> rows;
  rows.swap(pending);
  // What the map already holds came first: it joins as the earliest rows.
  if (!entryList.empty()) {
    const uint32_t shift = uint32_t(entryList.size());
    for (Row &r : rows)
      r.order += shift;
    rows.reserve(rows.size() + entryList.size());
    for (uint32_t i = 0; i < shift; ++i) {
      Entry *e = entryList[i];
      rows.push_back(Row{e->address, e->line, i, e->file, e});
    }
  }
  std::sort(rows.begin(), rows.end(),
            [](const Row &a, const Row &b) { return a.address != b.address ? a.address < b.address : a.order < b.order; });

  std::vector<Entry *> merged;
  merged.reserve(rows.size());
  for (size_t i = 0; i < rows.size();) {
    const Row &first = rows[i];
    int32_t line = first.line;
    size_t j = i + 1;
    for (; j < rows.size() && rows[j].address == first.address; ++j)
      if (rows[j].file == first.file)
        line = std::max(line, rows[j].line);
    Entry *e = first.entry;
    if (e)
      e->line = line;
    else
      e = newEntry(first.address, line, first.file);
    merged.push_back(e);
    i = j;
  }
  entryList.swap(merged);

  for (File *f : fileList)
    f->entries.clear();
  for (Entry *e : entryList)
    e->file->entries.push_back(e);
  for (File *f : fileList)
    std::stable_sort(f->entries.begin(), f->entries.end(), [](Entry *a, Entry *b) { return a->line < b->line; });
}

void SourceAddressMap::extendStart(uint32_t address, uint32_t limit)
{
  commitRows();
  auto it = std::lower_bound(entryList.begin(), entryList.end(), address, [](Entry *e, uint32_t a) { return e->address < a; });
  if (it != entryList.end() && address < (*it)->address && (*it)->address <= limit)
    (*it)->address = address;
}

SourceAddressMap::Entry *SourceAddressMap::entryAtOrBefore(uint32_t address) const
{
  commitRows();
  auto it = std::upper_bound(entryList.begin(), entryList.end(), address, [](uint32_t a, Entry *e) { return a < e->address; });
  return it == entryList.begin() ? nullptr : *(it - 1);
}

SourceAddressMap::Entry *SourceAddressMap::entryAt(uint32_t address) const
{
  Entry *e = entryAtOrBefore(address);
  return e && e->address == address ? e : nullptr;
}

void SourceAddressMap::dump(FILE *s) const
{
  commitRows();
  fprintf(s, "Addresses:\n");
  for (Entry *e : entryList)
    fprintf(s, "0x%x %d %s\n", e->address, e->line, e->file->path.toString().toLocal8Bit().constData());
  fprintf(s, "Sources:\n");
  for (File *f : fileList) {
    fprintf(s, "File: %s\n", f->path.toString().toLocal8Bit().constData());
    for (Entry *e : f->entries)
      fprintf(s, "Line: %d 0x%x\n", e->line, e->address);
  }
}

bool SourceAddressMap::statementAt(uint32_t address, uint32_t lower, uint32_t upper, Path &sourceFile,
                                   int32_t &line, uint32_t &first, uint32_t &last) const
{
  const std::vector<Entry *> &list = entries();
  auto it = std::upper_bound(list.begin(), list.end(), address, [](uint32_t a, Entry *e) { return a < e->address; });
  if (it == list.begin())
    return false;
  const Entry *entry = *(it - 1);
  const Entry *next = it != list.end() ? *it : nullptr;
  if (entry->address < lower || entry->address > upper) {
    if (!next || next->address < lower || next->address > upper)
      return false;
    sourceFile = next->file->path;
    line = next->line;
    first = lower;
    last = next->address - 1;
    return true;
  }
  sourceFile = entry->file->path;
  line = entry->line;
  first = entry->address;
  last = upper;
  if (next && next->address - 1 < last)
    last = next->address - 1;
  return true;
}

SourceAddressMap::File *SourceAddressMap::findFile(const Path &path) const
{
  commitRows();
  if (File *f = file(path))
    return f;
  for (File *f : fileList)
    if (f->path.isRelative() && path.endsWith(f->path))
      return f;
  return nullptr;
}

bool SourceAddressMap::lineEntries(const Path &sourceFile, int32_t line, std::vector<Entry *> &list) const
{
  const File *f = findFile(sourceFile);
  if (!f)
    return false;
  auto it = std::lower_bound(f->entries.begin(), f->entries.end(), line, [](Entry *e, int32_t l) { return e->line < l; });
  bool found = false;
  for (; it != f->entries.end() && (*it)->line == line; ++it) {
    list.push_back(*it);
    found = true;
  }
  return found;
}

uint32_t SourceAddressMap::lowestAddressOfLine(const Path &sourceFile, int32_t line) const
{
  std::vector<Entry *> list;
  uint32_t lowest = 0xFFFFFFFFu;
  if (lineEntries(sourceFile, line, list))
    for (const Entry *e : list)
      lowest = std::min(lowest, e->address);
  return lowest;
}

void SourceAddressMap::addLineRow(File *record, int32_t line, uint32_t address, bool isStmt)
{
  if (!record)
    return;
  lineRows.push_back(LineRow{address, line, record, isStmt});
  lineRowsSorted = false;
}

void SourceAddressMap::addSequenceEnd(uint32_t address)
{
  // The rows noted last are this sequence's: those at its end address
  // describe no code.
  while (!lineRows.empty() && lineRows.back().address == address && lineRows.back().file)
    lineRows.pop_back();
  lineRows.push_back(LineRow{address, 0, nullptr, false});
  lineRowsSorted = false;
}

void SourceAddressMap::sortLineRows() const
{
  if (lineRowsSorted)
    return;
  std::stable_sort(lineRows.begin(), lineRows.end(), [](const LineRow &a, const LineRow &b) {
    if (a.address != b.address)
      return a.address < b.address;
    return !a.file && b.file;
  });
  lineRowsByLine.clear();
  lineRowsByLine.reserve(lineRows.size());
  for (uint32_t i = 0; i < uint32_t(lineRows.size()); ++i)
    if (lineRows[i].file && lineRows[i].line > 0)
      lineRowsByLine.push_back(i);
  std::stable_sort(lineRowsByLine.begin(), lineRowsByLine.end(), [this](uint32_t a, uint32_t b) {
    const LineRow &x = lineRows[a], &y = lineRows[b];
    if (x.file != y.file)
      return std::less<const File *>()(x.file, y.file);
    return x.line < y.line;
  });
  lineRowsSorted = true;
}

bool SourceAddressMap::rowLineAt(uint32_t address, Path &sourceFile, int32_t &line) const
{
  sortLineRows();
  auto it = std::upper_bound(lineRows.begin(), lineRows.end(), address,
                             [](uint32_t a, const LineRow &r) { return a < r.address; });
  if (it == lineRows.begin())
    return false;
  auto best = it - 1;
  for (auto at = best; at->file && !at->isStmt && at != lineRows.begin() && (at - 1)->address == at->address;) {
    --at;
    if (at->file && at->isStmt) {
      best = at;
      break;
    }
  }
  if (!best->file || best->line <= 0)
    return false;
  sourceFile = best->file->path;
  line = best->line;
  return true;
}

bool SourceAddressMap::lineRowAddresses(const Path &sourceFile, int32_t line, std::vector<uint32_t> &addresses) const
{
  const File *f = findFile(sourceFile);
  if (!f || line <= 0)
    return false;
  sortLineRows();
  auto key = [this](uint32_t i) { return std::make_pair(lineRows[i].file, lineRows[i].line); };
  const std::pair<const File *, int32_t> wanted(f, line);
  auto less = [](const std::pair<const File *, int32_t> &a, const std::pair<const File *, int32_t> &b) {
    return a.first != b.first ? std::less<const File *>()(a.first, b.first) : a.second < b.second;
  };
  auto first = std::lower_bound(lineRowsByLine.begin(), lineRowsByLine.end(), wanted,
                                [&](uint32_t i, const std::pair<const File *, int32_t> &w) { return less(key(i), w); });
  auto last = first;
  while (last != lineRowsByLine.end() && lineRows[*last].file == f && lineRows[*last].line == line)
    ++last;
  std::vector<uint32_t> found;
  for (auto i = first; i != last; ++i)
    if (lineRows[*i].isStmt)
      found.push_back(lineRows[*i].address);
  if (found.empty())
    return false;
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  addresses.insert(addresses.end(), found.begin(), found.end());
  return true;
}
