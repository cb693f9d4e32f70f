// Defined versus undefined, compared with objdump over every 16-bit Thumb
// halfword and over fixed samples of 32-bit Thumb and ARM words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "ObjdumpReference.h"
#include "ShellWord.h"
#include "TestDisassembler.h"

namespace {

// One listed class of intended differences: words w with (w & mask) == value.
struct SweepDifference
{
  // Compared for equality with the set name a test passes to judge: "thumb16", "thumb32" or "arm".
  std::string set;
  // A value bit outside mask would keep the row from ever matching, since judge compares (word &
  // mask) with the whole value.
  uint32_t mask, value;
  std::string ourSide; // "defined" or "undefined": what we say
  std::string reason;
  int hits = 0;
};

// Parses rows of set, hex mask, hex value, our side and a free-text reason. With mask ff00 and
// value de00, a thumb16 row covers de00 to deff. A file that cannot be opened gives an empty list,
// so every disagreement then counts as unlisted.
std::vector<SweepDifference> readSweepDifferences()
{
  std::vector<SweepDifference> list;
  std::ifstream in(std::string(MORVALEN_TEST_DATA) + "/sweep_differences.txt");
  std::string row;
  while (std::getline(in, row)) {
    // '#' marks a comment in the first column only. Any other row needs its mask and value, as
    // stoul throws on an empty string.
    if (row.empty() || row[0] == '#')
      continue;
    std::istringstream fields(row);
    SweepDifference d;
    std::string mask, value;
    fields >> d.set >> mask >> value >> d.ourSide;
    std::getline(fields, d.reason);
    d.mask = (uint32_t)std::stoul(mask, nullptr, 16);
    d.value = (uint32_t)std::stoul(value, nullptr, 16);
    list.push_back(d);
  }
  return list;
}

// Empty text counts as undefined because objdumpRaw reduces UNDEFINED lines to that. UDF, the
// permanently undefined instruction, counts too, although objdump gives it a mnemonic.
bool objdumpSaysUndefined(const std::string &text)
{
  return text.empty() || text.find("undefined") != std::string::npos || text.compare(0, 3, "udf") == 0 ||
         text.find("<illegal") != std::string::npos;
}

// The name is all that tells two paths apart, so tests that may run at the same time need
// different ones.
std::string temporaryPath(const char *name)
{
  return std::string(MORVALEN_BUILD_DIR) + "/armisa_sweep_" + name + ".bin";
}

// Writes units (halfwords or words, little-endian) to a file and returns
// objdump's lines for it.
std::vector<objdumpref::Line> objdumpRaw(const std::vector<uint32_t> &units, int unitBytes, bool thumb,
                                         const char *name)
{
  const std::string path = temporaryPath(name);
  {
    // The inner scope closes the stream, which flushes the bytes to disk before objdump opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    for (uint32_t u : units)
      for (int i = 0; i < unitBytes; ++i)
        out.put((char)((u >> (8 * i)) & 0xFF));
  }
  // A raw binary carries no section flags or symbols, hence -D to disassemble it all and
  // force-thumb to select the instruction set.
  const std::string command = simtest::shellWord(ARMISA_OBJDUMP) + " -D -b binary -m arm" +
                              (thumb ? " -M force-thumb" : "") + " " + simtest::shellWord(path);
  const std::string output = objdumpref::run(command);
  std::remove(path.c_str());
  std::vector<objdumpref::Line> lines;
  std::istringstream in(output);
  std::string row;
  // Undefined lines carry no mnemonic: keep them with an empty text.
  while (std::getline(in, row)) {
    // Instruction lines look like "   0:\t4770      \tbx\tlr"; headings and blank lines lack the
    // colon and tab.
    const size_t colon = row.find(":\t");
    if (colon == std::string::npos)
      continue;
    objdumpref::Line line;
    const std::string address = row.substr(0, colon);
    // Keeps stoul from being given text that is no hexadecimal address.
    if (address.find_first_not_of(" 0123456789abcdef") != std::string::npos)
      continue;
    line.address = (uint32_t)std::stoul(address, nullptr, 16);
    // The search starts past the ":\t", so this tab ends the byte column. Without one the line has
    // no text.
    const size_t tab = row.find('\t', colon + 2);
    std::string bytes = row.substr(colon + 2, tab == std::string::npos ? std::string::npos : tab - colon - 2);
    std::istringstream words(bytes);
    std::string word;
    // A 32-bit Thumb instruction is printed as two halfwords and fills both entries; an ARM word
    // is one group and goes whole into halves[0].
    while (words >> word && line.count < 2)
      line.halves[line.count++] = (uint32_t)std::stoul(word, nullptr, 16);
    line.text = tab == std::string::npos ? std::string() : row.substr(tab + 1);
    if (line.text.find("UNDEFINED") != std::string::npos)
      line.text.clear();
    while (!line.text.empty() && (line.text[0] == '\t' || line.text[0] == ' '))
      line.text.erase(0, 1);
    lines.push_back(line);
  }
  return lines;
}

// After each judge call, compared equals agreed + listed + unlistedCount.
struct Tally
{
  int compared = 0, agreed = 0, listed = 0;
  std::ostringstream unlisted;
  int unlistedCount = 0;
};

// Compares only whether each side calls the word undefined; the two texts serve the report. A
// disagreement is credited to the first row that matches, so the order of overlapping rows decides
// which one gets the hit.
void judge(Tally &tally, std::vector<SweepDifference> &list, const char *set, uint32_t word, bool oursUndefined,
           bool theirsUndefined, const std::string &ours, const std::string &theirs)
{
  ++tally.compared;
  if (oursUndefined == theirsUndefined) {
    ++tally.agreed;
    return;
  }
  for (SweepDifference &d : list) {
    // A row excuses one direction only: a word listed as undefined on our side still fails if we
    // define it and objdump does not.
    if (d.set == set && (word & d.mask) == d.value && (d.ourSide == "undefined") == oursUndefined) {
      ++d.hits;
      ++tally.listed;
      return;
    }
  }
  // ARMISA_SWEEP_ALL=1 in the environment reports every unlisted word.
  if (++tally.unlistedCount <= (getenv("ARMISA_SWEEP_ALL") ? 1000000 : 80))
    tally.unlisted << std::hex << word << ": ours \"" << ours << "\" objdump \"" << theirs << "\"\n";
}

bool oursUndefined(const std::string &text) { return text == "undefined opcode"; }

TEST(ObjdumpSweep, AllSixteenBitThumbHalfwords)
{
  ASSERT_STRNE(ARMISA_OBJDUMP, "") << "arm-none-eabi-objdump is needed for this test";
  // Every halfword that is a 16-bit instruction (the 32-bit prefixes are
  // covered by the 32-bit sample).
  std::vector<uint32_t> units;
  // The top five bits 0x1D to 0x1F open a 32-bit instruction, so this keeps 0x0000 to 0xE7FF,
  // 59392 halfwords.
  for (uint32_t h = 0; h < 0x10000; ++h)
    if ((h >> 11) < 0x1D)
      units.push_back(h);
  const std::vector<objdumpref::Line> lines = objdumpRaw(units, 2, true, "t16");
  // lines[i] is paired with units[i] by index below, which holds only if objdump printed one line
  // per halfword.
  ASSERT_EQ(lines.size(), units.size());
  std::vector<SweepDifference> list = readSweepDifferences();
  Tally tally;
  TestDisassembler d(unknownArchitecture);
  for (size_t i = 0; i < units.size(); ++i) {
    ASSERT_EQ(lines[i].halves[0], units[i]);
    // Each halfword is judged alone, though the sweep passes through encodings such as IT that
    // affect the instructions after them.
    d.resetState();
    const std::string ours = d.thumb(units[i], lines[i].address);
    ASSERT_EQ(d.lastPending, 0);
    judge(tally, list, "thumb16", units[i], oursUndefined(ours), objdumpSaysUndefined(lines[i].text), ours,
          lines[i].text);
  }
  EXPECT_EQ(tally.unlistedCount, 0) << tally.agreed << " of " << tally.compared << " agree, " << tally.listed
                                    << " listed\n"
                                    << tally.unlisted.str();
  // Of 59392 halfwords at most 391 may disagree, so broad rows in the list cannot hide a general
  // mismatch.
  EXPECT_GT(tally.agreed, 59000);
}

TEST(ObjdumpSweep, SampleOfThirtyTwoBitThumb)
{
  ASSERT_STRNE(ARMISA_OBJDUMP, "") << "arm-none-eabi-objdump is needed for this test";
  // The standard fixes mt19937's output, so a constant seed gives the same sample on every run and
  // host.
  std::mt19937 random(20261221);
  std::vector<uint32_t> units;
  std::vector<uint32_t> words;
  for (int i = 0; i < 120000; ++i) {
    uint32_t first = random() & 0xFFFF;
    // Keeps the low 11 random bits and cycles the top five through 0x1D, 0x1E and 0x1F: first
    // halfwords from 0xE800, 0xF000 and 0xF800 up, 40000 of each.
    first = (first & 0x07FF) | ((0x1D + (uint32_t)(i % 3)) << 11);
    const uint32_t second = random() & 0xFFFF;
    units.push_back(first);
    units.push_back(second);
    // The first halfword is the high half here, so thumb32 masks read in that order, while the
    // file stores the halfwords separately.
    words.push_back((first << 16) | second);
  }
  const std::vector<objdumpref::Line> lines = objdumpRaw(units, 2, true, "t32");
  ASSERT_EQ(lines.size(), words.size());
  std::vector<SweepDifference> list = readSweepDifferences();
  Tally tally;
  TestDisassembler d(unknownArchitecture);
  for (size_t i = 0; i < words.size(); ++i) {
    // Two halfwords on the line show that objdump took the pair as one instruction and has not
    // slipped out of step.
    ASSERT_EQ(lines[i].count, 2) << std::hex << words[i];
    d.resetState();
    const std::string ours = d.thumb32(words[i] >> 16, words[i] & 0xFFFF, lines[i].address);
    // An empty line (no hook) is an unallocated encoding.
    const bool undefined = oursUndefined(ours) || ours.empty();
    judge(tally, list, "thumb32", words[i], undefined, objdumpSaysUndefined(lines[i].text), ours, lines[i].text);
  }
  EXPECT_EQ(tally.unlistedCount, 0) << tally.agreed << " of " << tally.compared << " agree, " << tally.listed
                                    << " listed\n"
                                    << tally.unlisted.str();
}

TEST(ObjdumpSweep, SampleOfArmWords)
{
  ASSERT_STRNE(ARMISA_OBJDUMP, "") << "arm-none-eabi-objdump is needed for this test";
  std::mt19937 random(12212026);
  std::vector<uint32_t> words;
  for (int i = 0; i < 120000; ++i)
    words.push_back(random());
  // Units of four bytes without force-thumb make objdump decode ARM state.
  const std::vector<objdumpref::Line> lines = objdumpRaw(words, 4, false, "a32");
  ASSERT_EQ(lines.size(), words.size());
  std::vector<SweepDifference> list = readSweepDifferences();
  Tally tally;
  TestDisassembler d(unknownArchitecture);
  for (size_t i = 0; i < words.size(); ++i) {
    ASSERT_EQ(lines[i].halves[0], words[i]);
    const std::string ours = d.arm(words[i], lines[i].address);
    judge(tally, list, "arm", words[i], oursUndefined(ours), objdumpSaysUndefined(lines[i].text), ours, lines[i].text);
  }
  EXPECT_EQ(tally.unlistedCount, 0) << tally.agreed << " of " << tally.compared << " agree, " << tally.listed
                                    << " listed\n"
                                    << tally.unlisted.str();
}

} // namespace
