#pragma once

#include "XMLElement.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// One element of a memory map: an XML element whose tag gives it a kind,
// with the start address and size computed from its "start" and "size"
// texts when the map is loaded (MemoryMap::computeAddresses).
class MemoryMapElement : public XMLElement
{
public:
  enum Kind
  {
    MemorySegment = 0,
    Register = 1,
    ProgramSection = 2,
    Root = 3,
    RegisterGroup = 4,
    BitField = 5,
    Enum = 6,
    Processor = 7,
    Vector = 8,
    Other = 9
  };

  // Takes ownership of tagName (allocated with new[]).
  MemoryMapElement(char *tagName, bool fromReadOnlyFile);
  // Tag, kind, start, size and every attribute; no children, no import
  // link, no file time, not from a read-only file.
  MemoryMapElement(const MemoryMapElement &other);
  MemoryMapElement &operator=(const MemoryMapElement &) = delete;
  // Deletes the Import element this imported tree stands in for.
  ~MemoryMapElement() override;

  static int kindOfTag(const char *tag);

  int kind() const { return kind_; }

  // Attribute texts; a null QString when absent.
  QString text(const char *attribute) const;
  // Sets an attribute from a text (an existing one keeps its place).
  void setText(const char *attribute, const QString &value);

  QString name() const { return text("name"); }
  QString description() const { return text("description"); }

  // Given: present and not empty.
  bool hasStart() const { return isGiven("start"); }
  bool hasSize() const { return isGiven("size"); }
  bool hasAlignment() const { return isGiven("alignment"); }
  bool hasInputSections() const { return isGiven("inputsections"); }
  bool hasLoad() const { return isGiven("load"); }
  // Present, possibly empty.
  bool hasAddressSymbol() const { return hasAttribute("address_symbol"); }
  bool hasEndSymbol() const { return hasAttribute("end_symbol"); }
  bool hasSizeSymbol() const { return hasAttribute("size_symbol"); }
  bool hasRunIn() const { return hasAttribute("runin"); }
  bool hasRunOffset() const { return hasAttribute("runoffset"); }
  bool hasAccess() const { return hasAttribute("access"); }
  bool hasEndian() const { return hasAttribute("endian"); }
  bool hasAddressSpace() const { return hasAttribute("addressSpace"); }
  bool hasFill() const { return hasAttribute("fill"); }
  bool hasKeep() const { return hasAttribute("keep"); }

  QString startText() const { return text("start"); }
  QString sizeText() const { return text("size"); }
  QString addressSymbol() const { return text("address_symbol"); }
  QString endSymbol() const { return text("end_symbol"); }
  QString sizeSymbol() const { return text("size_symbol"); }
  QString alignmentText() const { return text("alignment"); }
  QString runIn() const { return text("runin"); }
  QString runOffset() const { return text("runoffset"); }
  QString access() const { return text("access"); }
  QString endian() const { return text("endian"); }
  QString inputSections() const { return text("inputsections"); }
  QString loadText() const { return text("load"); }
  QString addressSpace() const { return text("addressSpace"); }
  QString fill() const { return text("fill"); }

  // "alignment" as a C integer literal.
  uint64_t alignment() const;
  bool isLoad() const { return isGivenAs("load", "Yes"); }
  bool isKeep() const { return isGivenAs("keep", "Yes"); }
  bool isReadOnly() const { return isPresentAs("access", "ReadOnly"); }
  bool isWriteOnly() const { return isPresentAs("access", "WriteOnly"); }
  bool isNoAccess() const { return isPresentAs("access", "None"); }

  uint32_t start() const { return start_; }
  uint32_t size() const { return size_; }
  void setStart(uint32_t value) { start_ = value; }
  void setSize(uint32_t value) { size_ = value; }

  // -1 when b starts below a, 1 when above, 0 when equal.
  static int compareByStart(const MemoryMapElement *a, const MemoryMapElement *b);

  bool fromReadOnlyFile() const { return readOnlyFile; }

  // A deep copy of the element and its element children.
  MemoryMapElement *clone() const;

  // The first element child and the element after this one among its
  // siblings; every walk over a map stops at the first child that is not an
  // element.
  MemoryMapElement *firstElementChild() const;
  MemoryMapElement *nextElementSibling() const;

  // For the document element of a file brought in by an Import element:
  // that element, owned here while this tree stands in its place.
  MemoryMapElement *importElement = nullptr;
  // On the document element of each loaded or saved file.
  QDateTime fileTime;
  // The path of the file a document element was loaded from.
  QString filePath;

private:
  bool isGiven(const char *attribute) const;
  bool isGivenAs(const char *attribute, const char *value) const;
  bool isPresentAs(const char *attribute, const char *value) const;

  int kind_;
  uint32_t start_ = 0;
  uint32_t size_ = 0;
  bool readOnlyFile;
};
