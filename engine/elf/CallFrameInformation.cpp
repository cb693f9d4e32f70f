#include "CallFrameInformation.h"

#include "DwarfCursor.h"
#include "DwarfNames.h"

#include <new>

namespace
{
// Factored offsets wrap like the target's 32-bit arithmetic instead of
// overflowing on forged operands.
int32_t times(int32_t a, int32_t b)
{
  return int32_t(uint32_t(a) * uint32_t(b));
}

const char *const cfaNames[] = {
  "DW_CFA_nop", "DW_CFA_set_loc", "DW_CFA_advance_loc1", "DW_CFA_advance_loc2", "DW_CFA_advance_loc4",
  "DW_CFA_offset_extended", "DW_CFA_restore_extended", "DW_CFA_undefined", "DW_CFA_same_value",
  "DW_CFA_register", "DW_CFA_remember_state", "DW_CFA_restore_state", "DW_CFA_def_cfa",
  "DW_CFA_def_cfa_register", "DW_CFA_def_cfa_offset", "DW_CFA_def_cfa_expression", "DW_CFA_expression",
  "DW_CFA_offset_extended_sf", "DW_CFA_def_cfa_sf", "DW_CFA_def_cfa_offset_sf", "DW_CFA_val_offset",
  "DW_CFA_val_offset_sf", "DW_CFA_val_expression"};

void printRule(FILE *s, const RegisterRule &r)
{
  switch (r.kind) {
  case RegisterRule::Undefined: fprintf(s, "undef\n"); break;
  case RegisterRule::SameValue: fprintf(s, "same\n"); break;
  case RegisterRule::Offset: fprintf(s, "offs(%d)\n", r.offset); break;
  case RegisterRule::Register: fprintf(s, "reg(%d)\n", r.reg); break;
  case RegisterRule::RegisterOffset: fprintf(s, "regoffs(%d, %d)\n", r.reg, r.offset); break;
  case RegisterRule::Architectural: fprintf(s, "arch\n"); break;
  }
}
}

const char *cfaOpcodeName(unsigned opcode)
{
  if (opcode <= 0x16)
    return cfaNames[opcode];
  switch (opcode) {
  case 0x1C: return "DW_CFA_def_lo_user";
  case 0x1D: return "DW_CFA_MIPS_advance_loc8";
  case 0x2D: return "DW_CFA_GNU_window_save";
  case 0x2E: return "DW_CFA_GNU_args_size";
  case 0x2F: return "DW_CFA_GNU_negative_offset_extended";
  case 0x3F: return "DW_CFA_def_hi_user";
  case 0x40: return "DW_CFA_advance_loc";
  case 0x80: return "DW_CFA_offset";
  case 0xC0: return "DW_CFA_restore";
  default: return dwarfUnexpectedName("DW_CFA", opcode);
  }
}

CallFrameInformation::CallFrameInformation(bool big, const unsigned char *d, uint32_t s, int32_t key)
  : data(d), size(s), cfaKey(key), bigEndian(big)
{
}

void CallFrameInformation::setSection(bool ads, const unsigned char *d, uint32_t s)
{
  linkedByAds = ads;
  data = d;
  size = s;
}

RegisterRule &CallFrameInformation::rule(int32_t reg)
{
  return rules[reg];
}

RegisterRule &CallFrameInformation::cfaRule()
{
  return rules[cfaKey];
}

bool CallFrameInformation::advanceTo(uint32_t newLocation)
{
  if (location <= targetAddress && targetAddress < newLocation)
    return false;
  location = newLocation;
  return true;
}

bool CallFrameInformation::execute(DwarfCursor &c, FILE *s)
{
  // Each instruction adds at most one rule: the table stays within one of
  // the bound.
  if (rules.size() > maxRules)
    c.fail("more registers with call frame rules than a frame holds");
  const uint8_t op = c.u8();
  const uint8_t low = op & 0x3F;
  auto advance = [&](uint32_t to) {
    if (s) {
      location = to;
      return true;
    }
    return advanceTo(to);
  };
  switch (op & 0xC0) {
  case 0x40: {
    const uint32_t delta = low * codeAlignmentFactor;
    if (s)
      fprintf(s, "DW_CFA_advance_loc(%d) = 0x%x\n", int(delta), location + delta);
    return advance(location + delta);
  }
  case 0x80: {
    const uint32_t n = c.uleb();
    RegisterRule &r = rule(low);
    r.kind = RegisterRule::Offset;
    r.offset = times(int32_t(n), dataAlignmentFactor);
    if (s)
      fprintf(s, "DW_CFA_offset(%d, %d, %d)\n", low, int(n), r.offset);
    return true;
  }
  case 0xC0: {
    auto it = initialRules.find(low);
    rules[low] = it != initialRules.end() ? it->second : RegisterRule();
    if (s)
      fprintf(s, "DW_CFA_restore(%d)\n", low);
    return true;
  }
  default:
    break;
  }
  switch (op) {
  case 0x00:
    if (s)
      fprintf(s, "DW_CFA_nop\n");
    return true;
  case 0x01: {
    const uint32_t a = c.u32();
    if (s) {
      fprintf(s, "DW_CFA_set_loc(%d)\n", int(a));
      return true;
    }
    return advanceTo(a);
  }
  case 0x02:
  case 0x03:
  case 0x04: {
    const uint32_t d = op == 0x02 ? c.u8() : op == 0x03 ? c.u16() : c.u32();
    if (s) {
      fprintf(s, "%s(%d)\n", cfaNames[op], int(d));
      return true;
    }
    return advanceTo(location + d * codeAlignmentFactor);
  }
  case 0x05:
  case 0x11: {
    const uint32_t reg = c.uleb();
    const int32_t n = op == 0x05 ? int32_t(c.uleb()) : c.sleb();
    RegisterRule &r = rule(int32_t(reg));
    r.kind = RegisterRule::Offset;
    r.offset = times(n, dataAlignmentFactor);
    if (s)
      fprintf(s, "%s(%d, %d)\n", cfaNames[op], int(reg), r.offset);
    return true;
  }
  case 0x06: {
    const int32_t reg = int32_t(c.uleb());
    auto it = initialRules.find(reg);
    rules[reg] = it != initialRules.end() ? it->second : RegisterRule();
    if (s)
      fprintf(s, "DW_CFA_restore_extended(%d)\n", reg);
    return true;
  }
  case 0x07:
  case 0x08: {
    const int32_t reg = int32_t(c.uleb());
    rule(reg).kind = op == 0x07 ? RegisterRule::Undefined : RegisterRule::SameValue;
    if (s)
      fprintf(s, "%s(%d)\n", cfaNames[op], reg);
    return true;
  }
  case 0x09: {
    const int32_t reg = int32_t(c.uleb());
    const int32_t reg2 = int32_t(c.uleb());
    RegisterRule &r = rule(reg);
    r.kind = RegisterRule::Register;
    r.reg = reg2;
    if (s)
      fprintf(s, "DW_CFA_register(%d, %d)\n", reg, reg2);
    return true;
  }
  case 0x0A:
    if (savedRules.size() >= maxSavedStates)
      c.fail("too many remembered call frame states");
    ruleCopies += rules.size();
    if (ruleCopies > maxRuleCopies)
      c.fail("call frame instructions copy more rules than a frame needs");
    savedRules.push_back(rules);
    if (s)
      fprintf(s, "DW_CFA_remember_state\n");
    return true;
  case 0x0B:
    if (!savedRules.empty()) {
      ruleCopies += savedRules.back().size();
      if (ruleCopies > maxRuleCopies)
        c.fail("call frame instructions copy more rules than a frame needs");
      rules = savedRules.back();
      savedRules.pop_back();
    }
    if (s)
      fprintf(s, "DW_CFA_restore_state\n");
    return true;
  case 0x0C:
  case 0x12: {
    const int32_t reg = int32_t(c.uleb());
    const int32_t n = op == 0x0C ? int32_t(c.uleb()) : times(c.sleb(), dataAlignmentFactor);
    RegisterRule &r = cfaRule();
    r.kind = RegisterRule::RegisterOffset;
    r.reg = reg;
    r.offset = n;
    if (s)
      fprintf(s, "%s(%d, %d)\n", cfaNames[op], reg, n);
    return true;
  }
  case 0x0D: {
    const int32_t reg = int32_t(c.uleb());
    RegisterRule &r = cfaRule();
    r.kind = RegisterRule::RegisterOffset;
    r.reg = reg;
    if (s)
      fprintf(s, "DW_CFA_def_cfa_register(%d)\n", reg);
    return true;
  }
  case 0x0E:
  case 0x13: {
    const int32_t read = op == 0x0E ? int32_t(c.uleb()) : c.sleb();
    RegisterRule &r = cfaRule();
    r.kind = RegisterRule::RegisterOffset;
    r.offset = op == 0x0E ? (linkedByAds ? times(read, 4) : read) : times(read, dataAlignmentFactor);
    if (s)
      fprintf(s, "%s(%d)\n", cfaNames[op], op == 0x0E ? read : r.offset);
    return true;
  }
  case 0x0F:
  case 0x10:
  case 0x14:
  case 0x15:
  case 0x16:
    // Rules computed by expressions are not followed; the dump of
    // DW_CFA_expression keeps the name it has always shown.
    if (s)
      fprintf(s, "%s - eek\n", op == 0x10 ? "DW_CFA_def_expression" : cfaNames[op]);
    return false;
  default:
    if (s)
      fprintf(s, "Unknown DW_CFI %d - eek\n", op);
    return false;
  }
}

void CallFrameInformation::readCieFields(DwarfCursor &c, FILE *s)
{
  const uint8_t version = c.u8();
  const char *augmentation = c.cstring();
  uint8_t addressSize = 4, segmentSize = 0;
  if (version >= 4) {
    addressSize = c.u8();
    segmentSize = c.u8();
  }
  codeAlignmentFactor = c.uleb();
  dataAlignmentFactor = c.sleb();
  // One byte in version 1, a ULEB128 number from version 3 on; the two
  // agree for every register number below 128.
  returnAddressRegister = uint8_t(version >= 3 ? c.uleb() : c.u8());
  if (s) {
    fprintf(s, "version: %d\n", version);
    fprintf(s, "augmentation : %s\n", augmentation);
    if (version >= 4) {
      fprintf(s, "address size: %d\n", addressSize);
      fprintf(s, "pointer size: %d\n", segmentSize);
    }
    fprintf(s, "code_alignment_factor: 0x%X\n", codeAlignmentFactor);
    fprintf(s, "data_alignment_factor: 0x%X\n", unsigned(dataAlignmentFactor));
    fprintf(s, "return_address_register: %d\n\n", returnAddressRegister);
  }
}

bool CallFrameInformation::readCie(uint32_t cieOffset, DwarfCursor &instructions)
{
  DwarfCursor c(data, data + cieOffset, data + size, bigEndian, ".debug_frame");
  c.enterLength("CIE runs past the end");
  if (c.u32() != 0xFFFFFFFFu)
    return false;
  readCieFields(c, nullptr);
  instructions = c;
  return true;
}

bool CallFrameInformation::rulesForAddress(uint32_t pc)
{
  if (!data)
    return false;
  targetAddress = pc;
  rules.clear();
  // The saved-state stack belongs to one interpretation only.
  savedRules.clear();
  ruleCopies = 0;
  try {
    uint64_t entryStart = 0;
    while (entryStart + 8 <= size) {
      DwarfCursor c(data, data + entryStart, data + size, bigEndian, ".debug_frame");
      const uint32_t length = c.u32();
      if (length == 0xFFFFFFFFu || length > c.remaining())
        return false;
      const uint64_t entryEnd = entryStart + 4 + uint64_t(length);
      c.end = data + entryEnd;
      entryStart = entryEnd;
      const uint32_t id = c.u32();
      if (id == 0xFFFFFFFFu)
        continue;
      const uint32_t initial = c.u32();
      const uint32_t range = c.u32();
      if (pc < initial || (initial == 0 && !zeroAddressInUse) || uint64_t(pc) >= uint64_t(initial) + range || id >= size)
        continue;
      if (initial == 0 && zeroRangeDiscarded && zeroRangeDiscarded(range))
        continue;

      location = initial;
      DwarfCursor cie(data, data, data, bigEndian, ".debug_frame");
      if (!readCie(id, cie))
        return false;
      while (!cie.atEnd()) {
        const uint8_t op = *cie.p;
        const bool unsupported = (op >= 0x0F && op <= 0x10) || (op >= 0x14 && op < 0x40);
        execute(cie, nullptr);
        if (unsupported)
          break;
      }
      initialRules = rules;
      location = initial;
      while (!c.atEnd())
        if (!execute(c, nullptr))
          return true;
      advanceTo(initial + range);
      return true;
    }
  } catch (const DwarfReadError &) {
    // A truncated entry: the rules reached so far are all there is.
    return !rules.empty();
  } catch (const std::bad_alloc &) {
    rules.clear();
    savedRules.clear();
    return false;
  }
  return false;
}

void CallFrameInformation::dumpRules(FILE *s) const
{
  fprintf(s, "registers\n");
  for (const auto &r : rules) {
    fprintf(s, "r%d: ", r.first);
    printRule(s, r.second);
  }
}

void CallFrameInformation::dumpInitialRules(FILE *s) const
{
  fprintf(s, "initial registers\n");
  for (const auto &r : initialRules) {
    fprintf(s, "r%d: ", r.first);
    printRule(s, r.second);
  }
}

void CallFrameInformation::dump(FILE *s)
{
  if (!data)
    return;
  rules.clear();
  initialRules.clear();
  savedRules.clear();
  ruleCopies = 0;
  try {
    uint64_t entryStart = 0;
    while (entryStart + 8 <= size) {
      DwarfCursor c(data, data + entryStart, data + size, bigEndian, ".debug_frame");
      const uint32_t length = c.u32();
      if (length == 0xFFFFFFFFu || length > c.remaining())
        return;
      const uint64_t entryEnd = entryStart + 4 + uint64_t(length);
      c.end = data + entryEnd;
      entryStart = entryEnd;
      const uint32_t id = c.u32();
      // The bounds hold per entry: the saved states of one entry are not
      // those of the next.
      savedRules.clear();
      ruleCopies = 0;
      fprintf(s, "\nlength: %d ", int(length));
      fprintf(s, "cie_id: 0x%X ", id);
      if (id == 0xFFFFFFFFu) {
        fprintf(s, "CIE\n");
        readCieFields(c, s);
        while (!c.atEnd())
          if (!execute(c, s))
            break;
        initialRules = rules;
      } else {
        fprintf(s, "FDE ");
        location = c.u32();
        const uint32_t range = c.u32();
        fprintf(s, "initial_location: 0x%X ", location);
        fprintf(s, "address_range: 0x%X\n", range);
        while (!c.atEnd())
          if (!execute(c, s))
            break;
      }
    }
  } catch (const DwarfReadError &e) {
    fprintf(s, "%s\n", e.message.c_str());
  } catch (const std::bad_alloc &) {
    fprintf(s, "out of memory reading .debug_frame\n");
  }
  savedRules.clear();
}
