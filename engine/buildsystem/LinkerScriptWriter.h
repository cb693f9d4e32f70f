#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class MemoryMap;
class MemoryMapElement;

// One program section on its way into the linker script: where it is
// placed, what comes before it in its segment and how far its layout went.
struct LinkSection
{
  LinkSection *previous = nullptr;
  MemoryMapElement *section = nullptr;
  MemoryMapElement *segment = nullptr;
  QString name;
  bool laidOut = false;
  bool inProgress = false;
  bool lastInSegment = true;
  bool placedAtEnd = false;
  uint32_t endOffset = 0;
};

// Writes a GNU ld script from a memory map (the target's segments and the
// sections placed in them) and an optional section-placement map.  Used by
// linkgen and by the link step of ARM projects.  Errors are thrown as
// HException; a file that was opened stays behind for the caller to remove.
class LinkerScriptWriter
{
public:
  // Symbol names to value texts, in name order.
  typedef QMap<QString, QString> SymbolTable;

  LinkerScriptWriter(MemoryMap &memoryMap, MemoryMap *placementMap);
  ~LinkerScriptWriter();

  // Progress messages on standard output.
  bool verbose = false;

  void writeLinkerScript(const QString &path, const SymbolTable &symbols, bool checkOverflow,
                         const QString &defaultFill);
  // The script as text, without touching any file.
  QByteArray linkerScript(const SymbolTable &symbols, bool checkOverflow, const QString &defaultFill);

  // The name with every blank replaced by "_".
  static QString symbolSafeName(const QString &name);
  // "name=value;..." items (backslash escapes) added to the table; a later
  // definition of a name replaces an earlier one.
  static void addSymbols(SymbolTable &symbols, const QString &definitions);

private:
  void buildSectionList(bool placementDefinesSegments);
  void placeAtSegmentEnds(const SymbolTable &symbols);
  void layOutSection(LinkSection *section, bool checkOverflow, const QString &defaultFill);
  void writeBlock(LinkSection *section, const QList<LinkSection *> &runIns, const LinkSection *runSection,
                  bool checkOverflow, const QString &defaultFill);
  void line(const QString &text);

  MemoryMap &memoryMap;
  MemoryMap *placementMap;
  std::vector<std::unique_ptr<LinkSection>> sections;
  QByteArray out;
};
