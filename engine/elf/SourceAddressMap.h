#pragma once

#include "Path.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

// Code addresses to source lines and back, for the whole file.  One address
// holds one line: the first file that records it wins, and within that file
// the greatest line.
//
// Readers collect their rows with addRow, which only appends; the rows are
// sorted and merged into the map once, on the first question after them
// (or commitRows).  add places one row at once, for callers that want its
// entry back.
class SourceAddressMap
{
public:
  struct File;
  struct Entry
  {
    uint32_t address;
    int32_t line;
    File *file;
  };
  struct File
  {
    Path path;
    std::vector<Entry *> entries;  // sorted by line
  };

  SourceAddressMap();
  virtual ~SourceAddressMap();

  SourceAddressMap(const SourceAddressMap &) = delete;
  SourceAddressMap &operator=(const SourceAddressMap &) = delete;

  Entry *add(const Path &path, int32_t line, uint32_t address);
  // The record of a path, made when missing; null for an empty path.
  File *fileRecord(const Path &path);
  // Notes a row of file (from fileRecord); it joins the map by the same
  // rules as add, in the order the rows were noted.
  void addRow(File *file, int32_t line, uint32_t address);
  // Merges the noted rows into the map.
  void commitRows() const;
  void extendStart(uint32_t address, uint32_t limit);

  // The entry with the greatest address not above address; null when none.
  Entry *entryAtOrBefore(uint32_t address) const;
  // The entry of exactly that address; null when none.
  Entry *entryAt(uint32_t address) const;
  File *file(const Path &path) const;

  // The statement holding address, kept inside [lower, upper] (a function's
  // bounds): the entry at or before the address gives the source file and
  // line, the statement running to the byte before the next entry.  When
  // that entry lies outside the bounds, the next entry inside them is used,
  // its statement starting at lower.  False when neither answers.
  bool statementAt(uint32_t address, uint32_t lower, uint32_t upper, Path &sourceFile, int32_t &line,
                   uint32_t &first, uint32_t &last) const;
  // The file's table by exact path, else the first (in path order) whose
  // path is relative and with which the given path ends; null when none.
  File *findFile(const Path &path) const;
  // Appends the entries of the line in that file's table; false when none.
  bool lineEntries(const Path &sourceFile, int32_t line, std::vector<Entry *> &list) const;
  // The smallest address of the line's entries; 0xFFFFFFFF when none.
  uint32_t lowestAddressOfLine(const Path &sourceFile, int32_t line) const;

  // Every row of the line programs, statements or not, apart from the map
  // above: the line an address shows and the places of a line as the rows
  // give them.  A row of line 0 (and the end of a sequence) holds no line.
  struct LineRow
  {
    uint32_t address;
    int32_t line;
    File *file;
    bool isStmt;
  };
  // Notes a row of file (from fileRecord), in program order.
  void addLineRow(File *file, int32_t line, uint32_t address, bool isStmt);
  // Notes the end of a sequence at address (the first byte past its code):
  // rows of the sequence noted at that address hold nothing and go.
  void addSequenceEnd(uint32_t address);
  // The line of the row holding address: the last row at or below it, and
  // of several rows at that address the last statement row among them (the
  // last row when none is a statement).  False when no row lies at or
  // below the address or that row holds no line.
  bool rowLineAt(uint32_t address, Path &sourceFile, int32_t &line) const;
  // The addresses of the line's statement rows in that file (found as by
  // findFile), ascending and once each, also those another line's row
  // shares.  False when the line has no statement row (a row that is not a
  // statement is no place to stop at).
  bool lineRowAddresses(const Path &sourceFile, int32_t line, std::vector<uint32_t> &addresses) const;

  const std::vector<File *> &files() const
  {
    commitRows();
    return fileList;
  }
  const std::vector<Entry *> &entries() const
  {
    commitRows();
    return entryList;
  }

  void dump(FILE *stream) const;

private:
  struct Row
  {
    uint32_t address;
    int32_t line;
    uint32_t order;
    File *file;
    Entry *entry;  // the entry already in the map for this address
  };
  Entry *newEntry(uint32_t address, int32_t line, File *file) const;
  void mergeRows();
  void sortLineRows() const;

  std::vector<File *> fileList;
  // Entries live here; the lists hold pointers to them.
  mutable std::deque<Entry> storage;
  mutable std::vector<Entry *> entryList;
  mutable std::vector<Row> pending;
  File *lastFile = nullptr;
  // By address after sortLineRows (rows in program order, a sequence end
  // before the rows that start at its address).
  mutable std::vector<LineRow> lineRows;
  // Indexes into lineRows by file, line and address.
  mutable std::vector<uint32_t> lineRowsByLine;
  mutable bool lineRowsSorted = true;
};
