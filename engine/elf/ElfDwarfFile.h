#pragma once

#include "LoadFileInterface.h"
#include "Path.h"

#include <cstdint>
#include <memory>

class DwarfInformation;
class ElfFile;

// An ELF executable as a load file: its download sections are views into
// the ELF image, and it keeps the ELF model and the DWARF information for
// the debugger.
class ElfDwarfFile : public LoadFileInterface
{
public:
  explicit ElfDwarfFile(const Path &path);
  ~ElfDwarfFile() override;

  // Loads the file (HException texts of ElfFile::load pass through) and,
  // with loadDebugInfo, its DWARF information.
  void open(bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1, bool dwarfOption2, bool loadBySections);
  // Reads the DWARF information of an open file (again).
  void loadDebugInformation(int32_t addressOffset, bool dwarfOption1, bool dwarfOption2);

  bool hasEntryPoint() const override;
  void setEntryPoint(uint32_t address) override;
  uint32_t entryPoint() const override;
  bool hasAddresses() const override;
  void setLoadAddress(uint32_t address) override;
  bool hasSymbols() const override;
  int32_t loadOffset() const override;
  bool readSections() override;

  const Path &path() const { return filePath; }
  ElfFile *elfFile() const { return elf.get(); }
  DwarfInformation *dwarfInformation() const { return dwarf.get(); }
  bool isLoadBySections() const { return loadBySections; }
  // Whether the DWARF information of an object file is read with its
  // sections placed one after the other (see ElfObjectPlacement) rather
  // than each at 0; for the next open or loadDebugInformation.
  void setPlaceObjectSections(bool on) { placeObjectSections = on; }
  bool placesObjectSections() const { return placeObjectSections; }

protected:
  virtual ElfFile *createElfFile();
  virtual DwarfInformation *createDwarfInformation();

private:
  Path filePath;
  std::unique_ptr<ElfFile> elf;
  std::unique_ptr<DwarfInformation> dwarf;
  bool loadBySections = true;
  bool placeObjectSections = false;
};
