// Disassembles every code section of an ARM ELF object or archive (by
// default the newlib C library of the toolchain) and prints our speed
// beside the time arm-none-eabi-objdump -d takes on the same file.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ARMInstructionSetDisassembler.h"
#include "CountingDecoder.h"

namespace {

struct CodeRun
{
  const uint8_t *bytes;
  size_t size;
  bool thumb;
  uint32_t address;
};

uint32_t get32(const std::vector<uint8_t> &d, size_t at)
{
  if (at + 4 > d.size())
    return 0;
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | ((uint32_t)d[at + 3] << 24);
}
uint16_t get16(const std::vector<uint8_t> &d, size_t at)
{
  if (at + 2 > d.size())
    return 0;
  return (uint16_t)(d[at] | (d[at + 1] << 8));
}

// The executable sections of one little-endian ELF32 object, split at its
// mapping symbols ($a, $t, $d).
void collectObject(const std::vector<uint8_t> &file, size_t base, size_t length, std::vector<CodeRun> &runs)
{
  std::vector<uint8_t> d(file.begin() + (long)base, file.begin() + (long)(base + length));
  if (d.size() < 52 || std::memcmp(d.data(), "\x7f" "ELF", 4) != 0 || d[4] != 1 || d[5] != 1)
    return;
  const uint32_t shoff = get32(d, 32);
  const uint16_t shentsize = get16(d, 46), shnum = get16(d, 48);
  if (shentsize < 40 || (uint64_t)shoff + (uint64_t)shnum * shentsize > d.size())
    return;
  struct Section { uint32_t type, flags, offset, size, link, entsize; };
  std::vector<Section> sections(shnum);
  for (unsigned i = 0; i < shnum; ++i) {
    const size_t s = shoff + (size_t)i * shentsize;
    sections[i] = {get32(d, s + 4), get32(d, s + 8), get32(d, s + 16), get32(d, s + 20), get32(d, s + 24),
                   get32(d, s + 36)};
  }
  // Mapping symbols per section: offset -> kind.
  std::vector<std::vector<std::pair<uint32_t, char>>> maps(shnum);
  for (const Section &symtab : sections) {
    if (symtab.type != 2 || symtab.link >= shnum || symtab.entsize < 16)
      continue;
    const Section &strtab = sections[symtab.link];
    for (uint64_t at = symtab.offset; at + 16 <= (uint64_t)symtab.offset + symtab.size && at + 16 <= d.size();
         at += symtab.entsize) {
      const uint32_t name = get32(d, at);
      const uint32_t value = get32(d, at + 4);
      const uint16_t shndx = get16(d, at + 14);
      const uint64_t nameAt = (uint64_t)strtab.offset + name;
      if (shndx >= shnum || nameAt + 2 >= d.size() || d[nameAt] != '$')
        continue;
      const char kind = (char)d[nameAt + 1];
      if (kind == 'a' || kind == 't' || kind == 'd')
        maps[shndx].push_back({value, kind});
    }
  }
  for (unsigned i = 0; i < shnum; ++i) {
    const Section &s = sections[i];
    if (s.type != 1 || !(s.flags & 4) || (uint64_t)s.offset + s.size > d.size())
      continue;
    auto &map = maps[i];
    std::sort(map.begin(), map.end());
    if (map.empty())
      map.push_back({0, 'a'});
    for (size_t m = 0; m < map.size(); ++m) {
      const uint32_t start = map[m].first;
      const uint32_t end = m + 1 < map.size() ? map[m + 1].first : s.size;
      if (map[m].second == 'd' || end <= start || end > s.size)
        continue;
      // Keep the bytes alive in a copy owned by the caller's file buffer.
      runs.push_back({file.data() + base + s.offset + start, end - start, map[m].second == 't', start});
    }
  }
}

void collect(const std::vector<uint8_t> &file, std::vector<CodeRun> &runs)
{
  if (file.size() >= 8 && std::memcmp(file.data(), "!<arch>\n", 8) == 0) {
    size_t at = 8;
    while (at + 60 <= file.size()) {
      const size_t size = (size_t)std::strtoul(std::string((const char *)file.data() + at + 48, 10).c_str(), nullptr, 10);
      const size_t body = at + 60;
      if (body + size > file.size())
        break;
      collectObject(file, body, size, runs);
      at = body + size + (size & 1);
    }
  } else {
    collectObject(file, 0, file.size(), runs);
  }
}

class BenchDisassembler : public ARMInstructionSetDisassembler
{
public:
  BenchDisassembler(int architecture) : ARMInstructionSetDisassembler(architecture, 0) {}
  bool readWord(uint32_t, uint32_t &) override { return false; }
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char **argv)
{
  const std::string path = argc > 1 ? argv[1] : "/usr/lib/arm-none-eabi/newlib/thumb/v7e-m/nofp/libc.a";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "error: cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<CodeRun> runs;
  collect(file, runs);
  size_t codeBytes = 0;
  for (const CodeRun &r : runs)
    codeBytes += r.size;
  if (codeBytes == 0) {
    std::fprintf(stderr, "error: no code found in %s\n", path.c_str());
    return 1;
  }

  // Text: every instruction, several passes for a stable figure.
  const int passes = 5;
  BenchDisassembler disassembler(v7A);
  char line[ARMInstructionSetDisassembler::maximumLineLength];
  size_t instructions = 0, characters = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) {
    for (const CodeRun &r : runs) {
      disassembler.resetState();
      if (r.thumb) {
        for (size_t at = 0; at + 2 <= r.size; at += 2) {
          int pending = 0;
          disassembler.disassemble(false, r.address + (uint32_t)at, r.bytes[at] | (r.bytes[at + 1] << 8), line, pending);
          if (!pending) {
            ++instructions;
            characters += std::strlen(line);
          }
        }
      } else {
        for (size_t at = 0; at + 4 <= r.size; at += 4) {
          int pending = 0;
          const uint32_t w = r.bytes[at] | (r.bytes[at + 1] << 8) | (r.bytes[at + 2] << 16) | ((uint32_t)r.bytes[at + 3] << 24);
          disassembler.disassemble(true, r.address + (uint32_t)at, w, line, pending);
          ++instructions;
          characters += std::strlen(line);
        }
      }
    }
  }
  auto t1 = std::chrono::steady_clock::now();
  const double textSeconds = seconds(t0, t1) / passes;
  instructions /= passes;

  // Classification alone: the best of several rounds, since a shared
  // machine disturbs single rounds.  A classification is one decodeThumb()
  // call per halfword or one decodeARM() call per word.
  const int decodeRounds = 7, decodePasses = 10;
  CountingDecoder decoder(v7A);
  double decodeSeconds = 0;
  size_t classified = 0;
  for (int round = 0; round < decodeRounds; ++round) {
    size_t roundClassified = 0;
    auto t2 = std::chrono::steady_clock::now();
    for (int pass = 0; pass < decodePasses; ++pass) {
      for (const CodeRun &r : runs) {
        decoder.clearPendingHalf();
        if (r.thumb) {
          for (size_t at = 0; at + 2 <= r.size; at += 2)
            decoder.decodeThumb(r.bytes[at] | (r.bytes[at + 1] << 8));
          roundClassified += r.size / 2;
        } else {
          for (size_t at = 0; at + 4 <= r.size; at += 4)
            decoder.decodeARM(r.bytes[at] | (r.bytes[at + 1] << 8) | (r.bytes[at + 2] << 16) | ((uint32_t)r.bytes[at + 3] << 24));
          roundClassified += r.size / 4;
        }
      }
    }
    auto t3 = std::chrono::steady_clock::now();
    const double s = seconds(t2, t3);
    if (round == 0 || s < decodeSeconds) {
      decodeSeconds = s;
      classified = roundClassified;
    }
  }

  std::printf("input: %s\n", path.c_str());
  std::printf("code: %zu bytes in %zu runs, %zu instructions\n", codeBytes, runs.size(), instructions);
  std::printf("morvalen text:      %8.3f ms  %8.1f M instructions/s  (%zu characters)\n", textSeconds * 1e3,
              instructions / textSeconds / 1e6, characters / passes);
  std::printf("morvalen decode:    %8.3f ms  %8.1f M classifications/s  (best of %d rounds, checksum %u)\n",
              decodeSeconds / decodePasses * 1e3, classified / decodeSeconds / 1e6, decodeRounds, decoder.sum);

  const std::string objdump = BENCH_OBJDUMP;
  if (objdump.empty()) {
    std::printf("arm-none-eabi-objdump: not found\n");
    return 0;
  }
  auto t4 = std::chrono::steady_clock::now();
  const std::string command = "'" + objdump + "' -d '" + path + "' > /dev/null";
  const int status = std::system(command.c_str());
  auto t5 = std::chrono::steady_clock::now();
  if (status != 0) {
    std::printf("arm-none-eabi-objdump -d: failed (%d)\n", status);
    return 0;
  }
  const double objdumpSeconds = seconds(t4, t5);
  std::printf("objdump -d:         %8.3f ms  %8.1f M instructions/s  (whole run)\n", objdumpSeconds * 1e3,
              instructions / objdumpSeconds / 1e6);
  std::printf("ratio: morvalen text is %.1f times faster than objdump -d\n", objdumpSeconds / textSeconds);
  return 0;
}
