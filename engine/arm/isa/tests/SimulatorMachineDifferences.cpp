/*
 * Compares two Cortex-M machines and their memories field by field and collects the differences as
 * text, one line for each one found. Registers, memory and the system control space are read
 * straight from the machines' own storage, so nothing is executed. In a memory region and in the
 * system control space only the first differing place is reported, while registers are listed one
 * by one. An empty string means that the compared state agrees.
 */
#include "SimulatorMachineDifferences.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"
#include "SimulatorFlatMemory.h"

namespace simtest {

namespace {

// Pads to eight digits, so 0x1F prints as 0x0000001f; with the prefix and the terminator that
// takes 11 of the 16 characters.
std::string hex(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

} // namespace

std::string machineDifferences(CM3BaseSimulator &a, ARMSimulatorMemoryRegions &ma, CM3BaseSimulator &b,
                               ARMSimulatorMemoryRegions &mb, bool fpu)
{
  std::ostringstream out;
  for (int i = 0; i < ARMRegisters::valueCount; ++i)
    if (a.registerFile.values[i] != b.registerFile.values[i])
      out << "register " << i << ": " << hex(a.registerFile.values[i]) << " / " << hex(b.registerFile.values[i])
          << "\n";
  // Compares bit patterns, not numbers: +0 and -0 differ, and two NaNs with the same bits agree.
  if (fpu) {
    for (int i = 0; i < 64; ++i)
      if (a.s[i] != b.s[i])
        out << "s" << i << ": " << hex(a.s[i]) << " / " << hex(b.s[i]) << "\n";
    if (a.fpscr != b.fpscr)
      out << "FPSCR: " << hex(a.fpscr) << " / " << hex(b.fpscr) << "\n";
  }
  const auto &ra = ma.regions(), &rb = mb.regions();
  if (ra.size() != rb.size())
    out << "memory layouts differ\n";
  // Goes only as far as the shorter list, so regions that both sides have are still compared after
  // a layout difference.
  for (size_t i = 0; i < std::min(ra.size(), rb.size()); ++i) {
    uint32_t baseA, sizeA, baseB, sizeB;
    bool roA, roB;
    const uint8_t *pa = ma.flatMemory()->windowAt(ra[i].start, baseA, sizeA, roA);
    const uint8_t *pb = mb.flatMemory()->windowAt(rb[i].start, baseB, sizeB, roB);
    // The pointers are tested first because the sizes count only once both windows were found.
    // Equal sizes also keep the comparison below inside both windows.
    if (!pa || !pb || sizeA != sizeB) {
      out << "region " << i << " missing\n";
      continue;
    }
    if (std::memcmp(pa, pb, sizeA) != 0) {
      // The search needs no bound, since memcmp has already found a difference within sizeA bytes.
      uint32_t at = 0;
      while (pa[at] == pb[at])
        ++at;
      // The casts print the bytes as numbers; a uint8_t would go out as a character.
      out << "memory at " << hex(baseA + at) << ": " << int(pa[at]) << " / " << int(pb[at]) << "\n";
    }
  }
  if (a.cycleCount != b.cycleCount)
    out << "cycleCount " << a.cycleCount << " / " << b.cycleCount << "\n";
  if (a.running != b.running)
    out << "running " << int(a.running) << " / " << int(b.running) << "\n";
  if (a.stopReason != b.stopReason)
    out << "stopReason " << a.stopReason << " / " << b.stopReason << "\n";
  if (std::strcmp(a.message, b.message) != 0)
    out << "message \"" << a.message << "\" / \"" << b.message << "\"\n";
  if (a.currentAddress != b.currentAddress)
    out << "currentAddress " << hex(a.currentAddress) << " / " << hex(b.currentAddress) << "\n";
  if (a.currentInstruction != b.currentInstruction)
    out << "currentInstruction " << hex(a.currentInstruction) << " / " << hex(b.currentInstruction) << "\n";
  if (a.lastConditionPassed != b.lastConditionPassed)
    out << "lastConditionPassed " << int(a.lastConditionPassed) << " / " << int(b.lastConditionPassed) << "\n";
  if (a.handlerMode != b.handlerMode)
    out << "handlerMode " << a.handlerMode << " / " << b.handlerMode << "\n";
  if (a.nonSecure != b.nonSecure)
    out << "nonSecure " << a.nonSecure << " / " << b.nonSecure << "\n";
  if (a.hasPendingHalf() != b.hasPendingHalf())
    out << "half of an instruction pending " << a.hasPendingHalf() << " / " << b.hasPendingHalf() << "\n";
  // Compares how many breakpoints were hit, not which ones.
  if (a.hitBreakpoints.size() != b.hitBreakpoints.size())
    out << "breakpoints hit " << a.hitBreakpoints.size() << " / " << b.hitBreakpoints.size() << "\n";
  if (std::memcmp(a.scs, b.scs, sizeof a.scs) != 0) {
    uint32_t at = 0;
    while (a.scs[at] == b.scs[at])
      ++at;
    // Rounds down to the word holding the differing byte: offset 0xD0E is reported as the word at
    // scsBase + 0xD0C.
    const uint32_t word = at & ~3u;
    uint32_t wa, wb;
    std::memcpy(&wa, a.scs + word, 4);
    std::memcpy(&wb, b.scs + word, 4);
    out << "system control space word " << hex(CM3Simulator::scsBase + word) << ": " << hex(wa) << " / "
        << hex(wb) << "\n";
  }
  return out.str();
}

} // namespace simtest
