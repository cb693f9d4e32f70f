#include "SourceAddressMap.h"

#include <algorithm>

SourceAddressMap::SourceAddressMap() = default;

SourceAddressMap::~SourceAddressMap()
{
  for (File *f : fileList)
    delete f;
  for (Entry *e : entryList)
    delete e;
}

SourceAddressMap::File *SourceAddressMap::file(const Path &path) const
{
  auto it = std::lower_bound(fileList.begin(), fileList.end(), path, [](File *f, const Path &p) { return f->path < p; });
  return it != fileList.end() && (*it)->path == path ? *it : nullptr;
}

SourceAddressMap::Entry *SourceAddressMap::add(const Path &path, int32_t line, uint32_t address)
{
  if (path.isEmpty())
    return nullptr;
  // Rows mostly arrive in ascending order of address and of file: the
  // checks against the last element keep filling linear for them.
  File *record;
  if (!fileList.empty() && fileList.back()->path == path) {
    record = fileList.back();
  } else {
    auto fit = std::lower_bound(fileList.begin(), fileList.end(), path, [](File *f, const Path &p) { return f->path < p; });
    if (fit != fileList.end() && (*fit)->path == path) {
      record = *fit;
    } else {
      record = new File{path, {}};
      fileList.insert(fit, record);
    }
  }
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
    delete old;
    at = entryList.erase(at);
  }
  Entry *entry = new Entry{address, line, record};
  at = entryList.insert(at, entry);
  auto &list = record->entries;
  if (list.empty() || list.back()->line < line)
    list.push_back(entry);
  else
    list.insert(std::lower_bound(list.begin(), list.end(), line, [](Entry *e, int32_t l) { return e->line < l; }), entry);
  return entry;
}

void SourceAddressMap::extendStart(uint32_t address, uint32_t limit)
{
  auto it = std::lower_bound(entryList.begin(), entryList.end(), address, [](Entry *e, uint32_t a) { return e->address < a; });
  if (it != entryList.end() && address < (*it)->address && (*it)->address <= limit)
    (*it)->address = address;
}

SourceAddressMap::Entry *SourceAddressMap::entryAtOrBefore(uint32_t address) const
{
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
