// Software breakpoints in flash: the pending writes of the breakpoints
// programmed sector by sector through the flash loader.
#include <QString>
#include <exception>
#include <vector>

#include "ARMHardwareTargetInterface.h"
#include "ARM_VANDRO_RPC_MemoryInterface.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "ARMSoftwareBreakpoint.h"
#include "LoadFileInterface.h"
#include "AddressRangeList.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"
#include "TargetInterfaceHelperFunctions.h"

// Puts software breakpoints into read-only memory in two ways. flushBreakpointWrites takes the
// current device's pending writes, runs the flash loader on the target and rewrites the affected
// sectors, then gives the program back its RAM and registers. download takes the other way:
// loadFileBreakpoints patches permanent software breakpoints into the load file's modifiable data
// before the image goes out. Both place bytes in the target's byte order. This query answers true
// while no loader is set, and otherwise needs read-only mode 2 and a loader memory of the RPC
// kind, the same conditions the flush depends on.
bool ARMHardwareTargetInterface::loaderSupportsFlashBreakpoints()
{
  if (!hasLoader())
    return true;
  return readOnlyMode == 2 && dynamic_cast<ARM_VANDRO_RPC_MemoryInterface *>(flashLoaderMemory()) != nullptr;
}

void ARMHardwareTargetInterface::flushBreakpointWrites()
{
  // The flushing flag stops a nested call from starting the loader a second time while it already
  // runs. In a read-only mode other than 2 the pending list is left as it is.
  if (!current || flushing || readOnlyMode != 2 || current->pendingFlashWrites.empty())
    return;
  auto *rpc = dynamic_cast<ARM_VANDRO_RPC_MemoryInterface *>(flashLoaderMemory());
  if (!rpc)
    throw DebuggerBreakpointFailure("Loader does not support flash breakpoints");
  ARMDebugInterface &d = *current->debugInterface;
  beginDebugAccess();
  // The program's registers, given back when the loader has run.
  uint32_t saved[20];
  for (int n = 0; n < 20; ++n)
    saved[n] = registers()->readRegister(n);
  // The reset after a loader run is switched off for the flush, because a reset would discard the
  // program state that is put back below. The previous setting returns at the end, on failure too.
  const bool resetAfter = resetAfterLoaderDownload;
  resetAfterLoaderDownload = false;
  flushing = true;
  std::exception_ptr failure;
  // The target memory under the loader's sections (code, data, buffers and
  // stack), kept while the loader runs.
  std::vector<std::pair<uint32_t, std::vector<unsigned char>>> kept;
  try {
    if (helper)
      helper->progress(0, 10, "Saving RAM and downloading flash loader", "", false);
    if (auto *image = dynamic_cast<ElfDwarfFile *>(loaderFile); image && image->elfFile()) {
      const ElfFile &elf = *image->elfFile();
      for (int i = 0; i < elf.sectionCount(); ++i) {
        const Elf32SectionHeader &h = elf.section(i)->header();
        const bool loaded = h.sh_type == 1 /* PROGBITS */ || h.sh_type == 8 /* NOBITS */;
        // Sections without the ALLOC flag take no target memory, so they need no saving. Empty
        // sections and those above 0x1000000 bytes are passed over as well.
        if (!loaded || !(h.sh_flags & 2) /* ALLOC */ || h.sh_size == 0 || h.sh_size > 0x1000000u)
          continue;
        // A loader placed in read-only memory leaves nothing to give back.
        const AddressRange *segment = accessibleRanges().find(h.sh_addr);
        if (segment && segment->access() == AddressRange::ReadOnly)
          continue;
        std::vector<unsigned char> bytes(h.sh_size);
        d.readMemory(h.sh_addr, h.sh_size, bytes.data());
        kept.push_back({h.sh_addr, std::move(bytes)});
      }
    }
    // Saves the loader's RAM, downloads and starts the loader.
    startLoader();
    ARMPendingFlashWriteList &pending = current->pendingFlashWrites;
    const bool bigEndian = isBigEndian();
    // Each pass handles the one sector that holds the first pending write, and takes along the
    // other writes lying wholly inside it. Ten breakpoints in one sector therefore cost one erase
    // and one program.
    while (!pending.empty()) {
      uint32_t start = 0, size = 0;
      rpc->sectorContaining(pending.front().address, pending.front().size, start, size);
      if (!size)
        throw HException(QString::asprintf("No flash sector holds the breakpoint at 0x%08x", pending.front().address));
      // old stays untouched so that it can be programmed back after a failure; the breakpoints are
      // patched into copy.
      std::vector<unsigned char> old(size), copy;
      d.readMemory(start, size, old.data());
      copy = old;
      std::vector<ARMPendingFlashWrite> rest;
      for (const ARMPendingFlashWrite &w : pending) {
        // The ends are summed in 64 bits, since a 2-byte write at 0xFFFFFFFE ends at 0x100000000,
        // which would wrap to 0 in 32 bits and pass as inside.
        if (w.address < start || uint64_t(w.address) + w.size > uint64_t(start) + size) {
          rest.push_back(w);
          continue;
        }
        // With size 2 and value 0x1234, a little-endian target gets the bytes 34 12 and a
        // big-endian one 12 34.
        for (uint32_t i = 0; i < w.size; ++i)
          copy[w.address - start + i] = uint8_t(w.value >> (8 * (bigEndian ? w.size - 1 - i : i)));
      }
      const QByteArray text = QString::asprintf("Programming %u bytes at address 0x%08x", size, start).toUtf8();
      if (helper)
        helper->progress(0, 1, text.constData(), "", false);
      unsigned erasedStart = 0, erasedLength = 0;
      // An erase that fails loses nothing: the pending writes stay.
      rpc->erase(start, size, &erasedStart, &erasedLength);
      try {
        rpc->writeBytes(start, size, copy.data());
        rpc->flush();
      } catch (const HException &e) {
        // Records whether the second programming attempt, with the old contents, went through; the
        // message below tells the user which of the two states the sector is in.
        bool restored = false;
        try {
          rpc->writeBytes(start, size, old.data());
          rpc->flush();
          restored = true;
        } catch (const HException &) {
          lostSectors.push_back({start, old});
        }
        throw HException(QString::asprintf("Flash breakpoints: programming 0x%08x-0x%08x failed: ", start,
                                           start + size - 1) +
                         QString::fromUtf8(e.text()) +
                         (restored ? QStringLiteral("; the sector's previous contents were programmed back")
                                   : QStringLiteral("; the sector is erased and its previous contents are kept "
                                                    "by the debugger")));
      }
      // Reached when the sector has been programmed and flushed. An exception skips it, so this
      // sector's writes remain pending while those of sectors finished earlier are already gone
      // from the list.
      pending.swap(rest);
    }
  } catch (...) {
    // The exception is held rather than passed on, so that stopping the loader and restoring RAM
    // and registers still take place. The first failure is the one kept; later ones are dropped.
    failure = std::current_exception();
  }
  // The loader has to stop before its RAM is overwritten with the program's data, or it would be
  // running on memory that changes beneath it.
  try {
    stopLoader();
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  try {
    // The program's RAM under the loader is written back.
    int step = 0;
    for (const auto &range : kept) {
      if (helper)
        helper->progress(step++, int(kept.size()), "Restoring RAM", "", false);
      d.writeMemory(range.first, uint32_t(range.second.size()), range.second.data());
    }
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  try {
    ARMTargetInterfaceRegisters *r = registers();
    // Registers 19, 17 and 18 go back ahead of the general ones. The loop leaves out index 13,
    // though it was saved with the others.
    r->writeRegister(19, saved[19]);
    r->writeRegister(17, saved[17]);
    r->writeRegister(18, saved[18]);
    for (int n = 0; n <= 16; ++n)
      if (n != 13)
        r->writeRegister(n, saved[n]);
    loadCoreState();
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  resetAfterLoaderDownload = resetAfter;
  flushing = false;
  endDebugAccess(0);
  // Rethrown last, when the flags are back and the debug access opened at the start has been
  // closed.
  if (failure)
    std::rethrow_exception(failure);
}

void ARMHardwareTargetInterface::loadFileBreakpoints(LoadFileInterface *file)
{
  if (!current || !file)
    return;
  const bool bigEndian = isBigEndian();
  LoadFileSections &sections = file->sections();
  for (ARMBreakpoint *b : current->breakpoints.breakpoints()) {
    auto *s = dynamic_cast<ARMSoftwareBreakpoint *>(b);
    if (!s || !s->isPermanent())
      continue;
    uint32_t address, size, saved;
    s->info(address, size, saved);
    for (LoadFileSectionInterface *section : sections.list()) {
      // The whole instruction must lie in the section: with a section at 0x8000 of size 0x100, a
      // 4-byte breakpoint at 0x80FE ends at 0x8102 and is not placed there.
      if (address < section->address() || uint64_t(address) + size > uint64_t(section->address()) + section->size())
        continue;
      unsigned char *p = section->modifiableData() + (address - section->address());
      // The original instruction is collected before the breakpoint word overwrites it, because
      // the breakpoint is told below what it replaced.
      uint32_t value = 0;
      for (uint32_t i = 0; i < size; ++i)
        value |= uint32_t(p[i]) << (8 * (bigEndian ? size - 1 - i : i));
      const uint32_t word = s->instructionWord();
      for (uint32_t i = 0; i < size; ++i)
        p[i] = uint8_t(word >> (8 * (bigEndian ? size - 1 - i : i)));
      s->insertedInImage(value);
      break;
    }
  }
}

void ARMHardwareTargetInterface::download(LoadFileInterface *file, const char *fileName, bool useModifiedData,
                                          bool differential)
{
  bool permanent = false;
  if (current)
    for (ARMBreakpoint *b : current->breakpoints.breakpoints())
      permanent = permanent || (b->isPermanent() && dynamic_cast<ARMSoftwareBreakpoint *>(b));
  // Patched data sits in the file's modifiable copy, so one permanent software breakpoint is
  // enough to force useModifiedData on; without it the download would carry the unpatched image.
  if (permanent)
    loadFileBreakpoints(file);
  TargetInterface::download(file, fileName, useModifiedData || permanent, differential);
}
