#pragma once

#include "ARMDebugger.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class ElfDwarfFiles;
class XMLDocument;
class XMLElement;

// The ARM debugger of the IDE's projects: program files come from the
// shared file cache and the debugger's choices from the active project's
// properties (read through the target interface's helper functions).
class SarnelARMDebugger : public ARMDebugger
{
public:
  // The cache is not owned.
  SarnelARMDebugger(ElfDwarfFiles *cache, ARMTargetInterface *target, void *helper, int architecture, int coreType,
                    bool bigEndian);
  ~SarnelARMDebugger() override;

  // Loads the symbols of a program file that was loaded at an offset from
  // where it was linked: the file comes from the cache as the one opened
  // with that offset, so its symbols and addresses are moved alike.  The
  // offset stays the path's for later loads.
  using ARMDebugger::loadSymbols;
  bool loadSymbols(const QString &path, bool loadDebugInformation, int32_t offset);

  ElfDwarfFile *openLoadFile(const QString &path, bool loadDebugInformation) override;
  void closeLoadFile(ElfDwarfFile *file) override;
  ObjectFileInterface *newSymbolInformation(ElfDwarfFile *file) override;
  void releaseSymbolInformation(ObjectFileInterface *information) override;

  QString reservedMemberName() override;
  XMLDocument *typeInterpretationDocument() override;
  QString expandMacros(const QString &text) override;
  int defaultDebugIOImplementation() override;
  QString undefHandlerName() override;
  QString swiHandlerName() override;
  QString pabortHandlerName() override;
  QString dabortHandlerName() override;
  QString irqHandlerName() override;
  QString fiqHandlerName() override;

  // An element without "property" is kept; otherwise the project property
  // it names must have one of the comma-separated values of "value".
  bool hostPropertyFilter(const XMLElement *element) override;

  // The project property's macro-expanded value, or the default when the
  // project leaves it empty (or there is no project).
  QString projectProperty(const QString &name, const QString &defaultValue);

private:
  ElfDwarfFiles *cache;
  std::unique_ptr<XMLDocument> typeDocument;
  std::map<ObjectFileInterface *, ElfDwarfFile *> informationFiles;
  std::map<QString, int32_t> symbolOffsets; // by path, only those not 0
};
