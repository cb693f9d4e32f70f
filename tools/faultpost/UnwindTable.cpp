#include "UnwindTable.h"

#include "HException.h"

#include <algorithm>
#include <cstring>
#include <elf.h>

namespace {

// A bounds-checked reader over the section.
class Reader
{
public:
  Reader(const QByteArray &bytes, uint64_t at, uint64_t end, const QString &name)
      : bytes_(bytes), at_(at), end_(std::min<uint64_t>(end, uint64_t(bytes.size()))), name_(name)
  {
  }
  [[noreturn]] void fail(const char *what) const
  {
    throw HException(QStringLiteral("%1: .eh_frame offset %2: %3").arg(name_).arg(at_).arg(QLatin1String(what)));
  }
  uint64_t u(int size)
  {
    if (at_ > end_ || uint64_t(size) > end_ - at_)
      fail("unexpected end of data");
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
      v = v << 8 | uint8_t(bytes_[qsizetype(at_ + uint64_t(i))]);
    at_ += uint64_t(size);
    return v;
  }
  uint64_t uleb()
  {
    uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      const uint8_t b = uint8_t(u(1));
      if (shift < 64)
        v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80))
        return v;
    }
    fail("LEB128 number too long");
  }
  int64_t sleb()
  {
    int64_t v = 0;
    int shift = 0;
    uint8_t b;
    do {
      if (shift > 70)
        fail("LEB128 number too long");
      b = uint8_t(u(1));
      if (shift < 64)
        v |= int64_t(uint64_t(b & 0x7f) << shift);
      shift += 7;
    } while (b & 0x80);
    if (shift < 64 && (b & 0x40))
      v |= int64_t(~uint64_t(0) << shift);
    return v;
  }
  // A pointer in the given encoding; fieldAddress is the address the
  // section places the field at.  False for encodings not read here.
  bool pointer(uint8_t encoding, uint64_t fieldAddress, uint64_t &value)
  {
    if (encoding == 0xff)
      return false;
    switch (encoding & 0x0f) {
    case 0x00: value = u(8); break;
    case 0x01: value = uleb(); break;
    case 0x02: value = u(2); break;
    case 0x03: value = u(4); break;
    case 0x04: value = u(8); break;
    case 0x09: value = uint64_t(sleb()); break;
    case 0x0a: value = uint64_t(int64_t(int16_t(u(2)))); break;
    case 0x0b: value = uint64_t(int64_t(int32_t(u(4)))); break;
    case 0x0c: value = u(8); break;
    default: fail("unknown pointer encoding");
    }
    switch (encoding & 0x70) {
    case 0x00: break;
    case 0x10: value += fieldAddress; break;
    default: return false;
    }
    return !(encoding & 0x80);
  }
  QByteArray cstring()
  {
    QByteArray s;
    for (;;) {
      const char c = char(u(1));
      if (!c)
        return s;
      if (s.size() > 64)
        fail("augmentation string too long");
      s.append(c);
    }
  }
  uint64_t at() const { return at_; }
  uint64_t end() const { return end_; }
  void seek(uint64_t to) { at_ = to; }

private:
  const QByteArray &bytes_;
  uint64_t at_;
  uint64_t end_;
  QString name_;
};

} // namespace

UnwindTable UnwindTable::fromElf(const QByteArray &bytes, const QString &name)
{
  UnwindTable table;
  if (bytes.size() < 64 || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0 ||
      uint8_t(bytes[EI_CLASS]) != ELFCLASS64 || uint8_t(bytes[EI_DATA]) != ELFDATA2LSB)
    return table;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.constData(), sizeof header);
  if (header.e_shentsize < sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
    return table;
  auto sectionHeader = [&](unsigned i, Elf64_Shdr &s) {
    const uint64_t at = header.e_shoff + uint64_t(i) * header.e_shentsize;
    if (at > uint64_t(bytes.size()) || sizeof s > uint64_t(bytes.size()) - at)
      return false;
    std::memcpy(&s, bytes.constData() + at, sizeof s);
    return s.sh_type == SHT_NOBITS ||
           (s.sh_offset <= uint64_t(bytes.size()) && s.sh_size <= uint64_t(bytes.size()) - s.sh_offset);
  };
  Elf64_Shdr names;
  if (!sectionHeader(header.e_shstrndx, names) || names.sh_type == SHT_NOBITS)
    return table;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr s;
    if (!sectionHeader(i, s) || s.sh_type == SHT_NOBITS || s.sh_name >= names.sh_size)
      continue;
    const char *sectionName = bytes.constData() + names.sh_offset + s.sh_name;
    if (strnlen(sectionName, size_t(names.sh_size - s.sh_name)) == 9 && std::strncmp(sectionName, ".eh_frame", 9) == 0) {
      table.section_ = bytes.mid(qsizetype(s.sh_offset), qsizetype(s.sh_size));
      table.sectionAddress_ = s.sh_addr;
      break;
    }
  }
  // Every record: length, CIE id or pointer, then its body.
  Reader r(table.section_, 0, uint64_t(table.section_.size()), name);
  while (r.at() + 4 <= r.end()) {
    const uint64_t recordStart = r.at();
    uint64_t length = r.u(4);
    if (length == 0)
      break;
    if (length == 0xffffffff)
      length = r.u(8);
    const uint64_t bodyStart = r.at();
    if (length > r.end() - bodyStart)
      r.fail("record runs past the end of the section");
    const uint64_t recordEnd = bodyStart + length;
    const uint64_t idAt = r.at();
    const uint32_t id = uint32_t(r.u(4));
    if (id == 0) {
      Cie cie;
      const uint8_t version = uint8_t(r.u(1));
      const QByteArray augmentation = r.cstring();
      if (augmentation.contains("eh"))
        r.u(8);
      cie.codeAlign = r.uleb();
      cie.dataAlign = r.sleb();
      cie.returnAddressRegister = int(version == 1 ? r.u(1) : r.uleb());
      cie.augmentationData = augmentation.startsWith('z');
      if (cie.augmentationData) {
        const uint64_t size = r.uleb();
        const uint64_t after = r.at() + size;
        for (int i = 1; i < augmentation.size(); ++i) {
          const char c = augmentation[i];
          if (c == 'R')
            cie.pointerEncoding = uint8_t(r.u(1));
          else if (c == 'L')
            r.u(1);
          else if (c == 'P') {
            const uint8_t encoding = uint8_t(r.u(1));
            uint64_t ignored;
            r.pointer(uint8_t(encoding & 0x7f), 0, ignored);
          }
        }
        r.seek(after);
      }
      cie.instructions = r.at();
      cie.instructionsEnd = recordEnd;
      table.cies_[recordStart] = cie;
    } else {
      const uint64_t cieAt = idAt - id;
      auto it = table.cies_.find(cieAt);
      if (id <= idAt && it != table.cies_.end()) {
        const Cie &cie = it->second;
        Entry entry;
        uint64_t start = 0, range = 0;
        const bool ok = r.pointer(cie.pointerEncoding, table.sectionAddress_ + r.at(), start) &&
                        r.pointer(uint8_t(cie.pointerEncoding & 0x0f), 0, range);
        if (cie.augmentationData) {
          // The language's data (the LSDA pointer): not needed to unwind.
          const uint64_t size = r.uleb();
          r.seek(r.at() + size);
        }
        if (ok && range > 0) {
          entry.start = start;
          entry.end = start + range;
          entry.cie = cieAt;
          entry.instructions = r.at();
          entry.instructionsEnd = recordEnd;
          if (entry.instructions <= recordEnd)
            table.entries_.push_back(entry);
        }
      }
    }
    r.seek(recordEnd);
  }
  std::sort(table.entries_.begin(), table.entries_.end(),
            [](const Entry &a, const Entry &b) { return a.start < b.start; });
  return table;
}

bool UnwindTable::execute(uint64_t from, uint64_t to, const Cie &cie, uint64_t startAddress, uint64_t target,
                          Rules &rules, const Rules *initial) const
{
  Reader r(section_, from, to, QString());
  uint64_t location = startAddress;
  std::vector<Rules> saved;
  try {
    while (r.at() < r.end()) {
      const uint8_t op = uint8_t(r.u(1));
      const uint8_t high = op & 0xc0, low = op & 0x3f;
      auto advance = [&](uint64_t delta) {
        location += delta * cie.codeAlign;
        return location <= target;
      };
      if (high == 0x40) {
        if (!advance(low))
          return true;
      } else if (high == 0x80) {
        rules.registers[low] = {Rule::Offset, int64_t(r.uleb()) * cie.dataAlign, 0};
      } else if (high == 0xc0) {
        if (initial && initial->registers.count(low))
          rules.registers[low] = initial->registers.at(low);
        else
          rules.registers.erase(low);
      } else {
        switch (op) {
        case 0x00: break;
        case 0x01: {
          uint64_t to2 = 0;
          if (!r.pointer(cie.pointerEncoding, sectionAddress_ + r.at(), to2))
            return false;
          location = to2;
          if (location > target)
            return true;
          break;
        }
        case 0x02: if (!advance(r.u(1))) return true; break;
        case 0x03: if (!advance(r.u(2))) return true; break;
        case 0x04: if (!advance(r.u(4))) return true; break;
        case 0x05: {
          const int reg = int(r.uleb());
          rules.registers[reg] = {Rule::Offset, int64_t(r.uleb()) * cie.dataAlign, 0};
          break;
        }
        case 0x06: {
          const int reg = int(r.uleb());
          if (initial && initial->registers.count(reg))
            rules.registers[reg] = initial->registers.at(reg);
          else
            rules.registers.erase(reg);
          break;
        }
        case 0x07: rules.registers[int(r.uleb())] = {Rule::Undefined, 0, 0}; break;
        case 0x08: rules.registers[int(r.uleb())] = {Rule::SameValue, 0, 0}; break;
        case 0x09: {
          const int reg = int(r.uleb());
          rules.registers[reg] = {Rule::Register, 0, int(r.uleb())};
          break;
        }
        case 0x0a:
          if (saved.size() >= 64)
            return false;
          saved.push_back(rules);
          break;
        case 0x0b:
          if (saved.empty())
            return false;
          // The whole row comes back, the CFA rule with the registers' (as
          // compilers emit it around an early return's epilogue).
          rules = saved.back();
          saved.pop_back();
          break;
        case 0x0c:
          rules.cfaRegister = int(r.uleb());
          rules.cfaOffset = int64_t(r.uleb());
          break;
        case 0x0d: rules.cfaRegister = int(r.uleb()); break;
        case 0x0e: rules.cfaOffset = int64_t(r.uleb()); break;
        case 0x0f: return false; // a CFA by expression
        case 0x10: {
          const int reg = int(r.uleb());
          const uint64_t size = r.uleb();
          r.seek(r.at() + size);
          rules.registers[reg] = {Rule::Expression, 0, 0};
          break;
        }
        case 0x11: {
          const int reg = int(r.uleb());
          rules.registers[reg] = {Rule::Offset, r.sleb() * cie.dataAlign, 0};
          break;
        }
        case 0x12:
          rules.cfaRegister = int(r.uleb());
          rules.cfaOffset = r.sleb() * cie.dataAlign;
          break;
        case 0x13: rules.cfaOffset = r.sleb() * cie.dataAlign; break;
        case 0x14: {
          const int reg = int(r.uleb());
          rules.registers[reg] = {Rule::ValOffset, int64_t(r.uleb()) * cie.dataAlign, 0};
          break;
        }
        case 0x15: {
          const int reg = int(r.uleb());
          rules.registers[reg] = {Rule::ValOffset, r.sleb() * cie.dataAlign, 0};
          break;
        }
        case 0x16: {
          const int reg = int(r.uleb());
          const uint64_t size = r.uleb();
          r.seek(r.at() + size);
          rules.registers[reg] = {Rule::Expression, 0, 0};
          break;
        }
        case 0x2e: r.uleb(); break;
        case 0x2f: {
          const int reg = int(r.uleb());
          rules.registers[reg] = {Rule::Offset, -int64_t(r.uleb()) * cie.dataAlign, 0};
          break;
        }
        default: return false;
        }
      }
    }
  } catch (const HException &) {
    return false;
  }
  return true;
}

bool UnwindTable::rulesAt(uint64_t address, Rules &rules) const
{
  auto it = std::upper_bound(entries_.begin(), entries_.end(), address,
                             [](uint64_t a, const Entry &e) { return a < e.start; });
  if (it == entries_.begin())
    return false;
  --it;
  if (address >= it->end)
    return false;
  const Cie &cie = cies_.at(it->cie);
  Rules initial;
  initial.returnAddressRegister = cie.returnAddressRegister;
  if (!execute(cie.instructions, cie.instructionsEnd, cie, it->start, ~uint64_t(0), initial, nullptr))
    return false;
  rules = initial;
  if (!execute(it->instructions, it->instructionsEnd, cie, it->start, address, rules, &initial))
    return false;
  return rules.cfaRegister >= 0;
}

UnwindTable::StepResult UnwindTable::step(uint64_t address, std::map<int, uint64_t> &registers,
                                          uint64_t &returnAddress,
                                          const std::function<bool(uint64_t, uint64_t &)> &read) const
{
  Rules rules;
  if (!rulesAt(address, rules))
    return NoRules;
  // The outermost frame says so whatever its CFA.
  const auto ra = rules.registers.find(rules.returnAddressRegister);
  if (ra != rules.registers.end() && ra->second.kind == Rule::Undefined)
    return Outermost;
  if (!registers.count(rules.cfaRegister))
    return NoRules;
  const uint64_t cfa = registers[rules.cfaRegister] + uint64_t(rules.cfaOffset);
  std::map<int, uint64_t> caller;
  for (const auto &kv : registers)
    caller[kv.first] = kv.second; // same value unless a rule says otherwise
  for (const auto &kv : rules.registers) {
    const Rule &rule = kv.second;
    uint64_t value = 0;
    switch (rule.kind) {
    case Rule::Undefined:
      caller.erase(kv.first);
      break;
    case Rule::Expression:
      // Not evaluated here: the register is unknown in the caller, and a
      // return address so found leaves the step to other means.
      if (kv.first == rules.returnAddressRegister)
        return NoRules;
      caller.erase(kv.first);
      break;
    case Rule::SameValue:
      break;
    case Rule::Offset:
      if (!read(cfa + uint64_t(rule.offset), value))
        return NoRules;
      caller[kv.first] = value;
      break;
    case Rule::ValOffset:
      caller[kv.first] = cfa + uint64_t(rule.offset);
      break;
    case Rule::Register:
      if (!registers.count(rule.reg))
        return NoRules;
      caller[kv.first] = registers[rule.reg];
      break;
    }
  }
  if (!caller.count(rules.returnAddressRegister))
    return NoRules;
  returnAddress = caller[rules.returnAddressRegister];
  caller[7] = cfa; // the caller's stack pointer is the CFA
  registers = caller;
  return Stepped;
}
