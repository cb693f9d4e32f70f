#pragma once

#include "MemoryMapElement.h"
#include "RegisterDescription.h"
#include "XMLPP2.h"

#include <QList>
#include <QString>

#include <functional>

// A memory map: board memory segments, the program sections placed in them
// and the peripheral registers with their fields, read from the system's
// memory-map XML files (DOCTYPE "Board_Memory_Definition_File",
// "Linker_Placement_File" or "Register_Definition_File"), optionally through
// the XML preprocessor.  Loading brings in the files named by Import
// elements of the document element and computes every element's start and
// size; saving writes the imports back as Import elements.
class MemoryMap : public XMLPP2
{
public:
  // The debugger's register number of a core register name, -1 when unknown.
  typedef std::function<int(const QString &name)> RegisterLookup;

  MemoryMap();
  ~MemoryMap() override;

  // Makes a MemoryMapElement that knows whether its file is read-only.
  XMLElement *createElement(char *tagName) override;
  // Preprocessor messages and unusable numbers: written to standard error.
  void warning(const QString &message) override;

  // Loads a file (macros "name=value;..." for the preprocessor), brings in
  // its imports and computes the addresses.  False with errorText and
  // errorLine set when the file can't be read or parsed; the map is then
  // empty.
  bool load(const QString &path, const QString &macros = QString(), bool preprocess = true);
  // The same from a text, without preprocessing; fileName becomes empty.
  bool parse(const QString &text);
  // Writes the map through a temporary file that then replaces the file;
  // false with "couldn't write %s" when it can't, the old file kept.
  bool save(const QString &path);
  // Neither the file nor an imported file changed since the load or save.
  bool isUpToDate() const;

  MemoryMapElement *rootElement() const;
  bool rootFromReadOnlyFile() const;

  // Start and size of every element under element, starts that begin with
  // "+" taken from base.
  void computeAddresses(MemoryMapElement *element, uint32_t base);

  QList<MemoryMapElement *> memorySegments(bool reverse) const;
  QList<MemoryMapElement *> programSections(MemoryMapElement *element, bool inDocumentOrder) const;
  QList<MemoryMapElement *> allElements() const;

  // Pre-order from element: the first of that kind whose attribute equals
  // value (case-insensitive unless caseSensitive) when both are given.
  static MemoryMapElement *findElement(MemoryMapElement *element, int kind, const char *attributeName,
                                       const QString &value, bool caseSensitive);
  static MemoryMapElement *findByName(MemoryMapElement *element, const QString &name, int kind);
  MemoryMapElement *findMemorySegment(const QString &name) const;

  // Appends one description per Register under element (descending into
  // segments, groups and document elements only).
  static void addRegisterDescriptions(const RegisterLookup &registerIndex, QList<RegisterDescription *> &list,
                                      MemoryMapElement *element);

  QString macros;
  QString fileName;
  QString docType;
  bool preprocess = true;
  bool loadingReadOnly = false;

private:
  MemoryMapElement *loadFile(const QString &path);
  void importFiles(MemoryMapElement *root);
  void computeStart(MemoryMapElement *element, uint32_t base, const QString &file);
  void computeAddresses(MemoryMapElement *element, uint32_t base, const QString &file);
  void reportUnusable(const MemoryMapElement *element, const QString &file, const char *attribute,
                      const QString &text);
  QString expandPath(const QString &path) const;
  void swapImports(MemoryMapElement *root, bool out);

  // The prologue of the file loadFile read last (owned; null when none).
  char *loadedDoctype = nullptr;
  char *loadedVersion = nullptr;
  char *loadedEncoding = nullptr;
};
