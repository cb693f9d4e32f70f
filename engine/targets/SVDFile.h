#pragma once

#include "MemoryMap.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <vector>

class XMLDocument;
class XMLElement;

// A memory map read from a device's CMSIS-SVD file: a Processor document
// element holding one RegisterGroup per peripheral (per element of a
// peripheral array, or per alternate register view) with its registers, bit
// fields and enumerated values.  Clusters nest to any depth, arrays (dim) of
// peripherals, clusters, registers and fields are expanded, and derivedFrom
// is followed through whole chains, an element's own values before its
// base's.  The device's interrupt names are collected into a table that the
// caller sizes before loading.
class SVDFile : public MemoryMap
{
public:
  enum Flags
  {
    SizesInBytes = 1,      // register sizes are bytes, not bits
    IgnoreDescriptions = 2 // no description attributes
  };

  // The most elements one array (dim) may have; a larger one refuses the file.
  static constexpr unsigned maximumDim = 65536;
  // The most registers, fields and values one file may produce.
  // Cluster and peripheral instances count too.
  static constexpr unsigned maximumElements = 1u << 21;
  // The longest derivedFrom chain followed.
  static constexpr int maximumDerivation = 256;

  // An element of an SVD file followed by its derivedFrom bases.
  using Chain = QVarLengthArray<const XMLElement *, 8>;

  SVDFile();
  ~SVDFile() override;

  // Reads the file and converts its device under a new Processor element.
  // False (errorText set) when it can't be read or parsed, has no device
  // element, or declares an array above maximumDim.
  // errorLine and errorColumn (0-based) give the place of an XML error.
  bool load(const QString &svdPath, int flags, const char *ignoreFieldName);
  // sourceName names the document in warnings.
  bool convert(const XMLDocument &svd, int flags, const char *ignoreFieldName, const QString &sourceName = QString());

  // n empty interrupt-name slots; highestInterrupt back to 0.
  void allocateInterrupts(int n);
  int interruptCount() const { return int(interruptNames.size()); }

  // Element builders: each appends a new element to parent (the document
  // element when parent is null) with its non-empty attributes in the order
  // name, start, size, access, description, and returns it.
  MemoryMapElement *addElement(MemoryMapElement *parent, const char *tag, const QString &name, const QString &start,
                               const QString &size, const QString &access, const QString &description);
  MemoryMapElement *addRegisterGroup(MemoryMapElement *parent, const QString &start, const QString &size,
                                     const QString &name, const QString &description);
  MemoryMapElement *addRegister(MemoryMapElement *parent, const QString &start, const QString &size,
                                const QString &access, const QString &name, const QString &description);
  MemoryMapElement *addBitField(MemoryMapElement *parent, const QString &start, const QString &size,
                                const QString &name, const QString &description);

  // The Cortex-M core's system registers as register groups of the
  // document element.  coreKind selects the architecture's register set: 0
  // for ARMv6-M cores, 3 for the Cortex-M3, 4 for the Cortex-M4 and ARMv8-M
  // Mainline, 7 for the Cortex-M7; priorityBits is the number of implemented
  // interrupt priority bits.
  // "NVIC": the enable, pending and active registers, one per 32 interrupts,
  // and the priority registers, one per 4, with a field for each named
  // interrupt; slot k of the interrupt table is interrupt k - first.
  void addNvic(int priorityBits, int first, bool descriptions);
  void addSysTick();
  void addScb(int coreKind, int priorityBits);
  void addFpu(int coreKind);

  // A number in the notation of SVD files: decimal (a leading zero is still
  // decimal), 0x hexadecimal, or #/0b binary, with an optional "+", an
  // optional scale letter k, M, G or T (times 1024, 1024², 1024³, 1024⁴, in
  // either case) and blanks around it; ok false when it isn't one or does
  // not fit in 64 bits.
  static uint64_t svdNumber(const QString &text, bool *ok = nullptr);

  // Interrupt names by number; null where none.
  std::vector<QString> interruptNames;
  int highestInterrupt = 0;
  // What the last conversion reported without failing (a derivedFrom cycle,
  // say), each also passed to warning().
  QStringList warnings;

private:
  struct Conversion;
  struct Scope;
  void convertPeripheral(Conversion &c, const XMLElement *peripheral);
  void convertContainer(Conversion &c, const XMLElement *container, MemoryMapElement *group, const Scope &scope);
  void convertCluster(Conversion &c, const XMLElement *cluster, MemoryMapElement *group, const Scope &outer,
                      bool view);
  void convertRegister(Conversion &c, const XMLElement *reg, MemoryMapElement *group, const Scope &scope);
  void convertFields(Conversion &c, const XMLElement *fields, MemoryMapElement *reg);
  void convertValues(Conversion &c, const Chain &field, MemoryMapElement *f);
  void convertValueSet(Conversion &c, const XMLElement *values, MemoryMapElement *f);
  void report(Conversion &c, const QString &message);
  Chain derivation(Conversion &c, const XMLElement *e);
  Chain makeDerivation(Conversion &c, const XMLElement *e);
  MemoryMapElement *newElement(const char *tag);
  MemoryMapElement *newGroup(const QString &name, const QString &start, const QString &description);
};
