// Every instruction of the assembled corpora, compared with objdump.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ObjdumpReference.h"
#include "ShellWord.h"
#include "TestDisassembler.h"

namespace {

// One test case. The name picks the object file under ARMISA_CORPUS_DIR and also becomes the
// suffix of the test's name, so it must be unique and hold only letters, digits and underscores.
// The arm flag chooses both which objdump lines are parsed and which decoder is called.
struct Corpus
{
  const char *name;
  int architecture;
  bool arm;
};

const Corpus kCorpora[] = {
  {"v4t_arm", v4T, true},          {"v5te_arm", v5TE, true},       {"v6_arm", v6, true},
  {"v7a_arm", v7A, true},          {"v4t_thumb", v4T, false},      {"v5te_thumb", v5TE, false},
  {"v6_thumb", v6, false},         {"v6m_thumb", v6M, false},      {"v7m_thumb", v7M, false},
  {"v7em_thumb", v7EM, false},     {"v7a_thumb", v7A, false},      {"v8m_thumb", v8M_Mainline, false},
};

std::string objdumpPath() { return ARMISA_OBJDUMP; }

class ObjdumpCorpus : public ::testing::TestWithParam<Corpus>
{
};

TEST_P(ObjdumpCorpus, AgreesWithObjdump)
{
  const Corpus corpus = GetParam();
  const std::string object = std::string(ARMISA_CORPUS_DIR) + "/" + corpus.name + ".o";
  ASSERT_TRUE(std::ifstream(object).good()) << "corpus object missing: " << object;
  ASSERT_FALSE(objdumpPath().empty()) << "arm-none-eabi-objdump is needed for this test";
  const std::string output = objdumpref::run(simtest::shellWord(objdumpPath()) + " -d " + simtest::shellWord(object));
  ASSERT_FALSE(output.empty()) << "arm-none-eabi-objdump gave no output for " << object;
  const std::vector<objdumpref::Line> lines = objdumpref::parse(output, corpus.arm);
  // Guards against an empty pass: if the parser recognised next to nothing, the loop below would
  // have no differences to report.
  ASSERT_GT(lines.size(), 20u) << output;
  const std::vector<objdumpref::Difference> differences =
    objdumpref::readDifferences(std::string(MORVALEN_TEST_DATA) + "/objdump_differences.txt");

  // One disassembler reads the whole corpus, so its state carries over from line to line and the
  // lines must be fed in objdump's order.
  TestDisassembler d(corpus.architecture);
  std::ostringstream report;
  int unlisted = 0, agreed = 0, listed = 0;
  for (const objdumpref::Line &line : lines) {
    std::string ours;
    if (corpus.arm) {
      ours = d.arm(line.halves[0], line.address);
    } else {
      ours = d.thumb(line.halves[0], line.address);
      // Kept before the second halfword is decoded, as that call may change lastPending. Outside
      // BL pairs, 1 is expected here for a 32-bit instruction and 0 for a 16-bit one.
      const int firstPending = d.lastPending;
      if (line.count == 2) {
        // On v4T to v6 a BL pair is two instructions that objdump shows as one.
        const bool blPair = corpus.architecture <= v6;
        if (!blPair && firstPending != 1) {
          report << std::hex << line.address << ": length: objdump 32-bit, ours 16-bit\n";
          ++unlisted;
          d.resetState();
          continue;
        }
        // The text of this call replaces that of the first halfword, so a two-halfword line is
        // compared once, by its final text.
        ours = d.thumb(line.halves[1], line.address + 2);
      } else if (firstPending) {
        report << std::hex << line.address << ": length: objdump 16-bit, ours 32-bit\n";
        ++unlisted;
        // Without the reset, the first halfword of the next line would be taken as the second half
        // of this instruction, and one wrong length would spoil the lines after it.
        d.resetState();
        continue;
      }
    }
    const std::string a = objdumpref::normalise(ours, false);
    const std::string b = objdumpref::normalise(line.text, true);
    bool same = a == b;
    if (!same)
      for (const std::string &alt : objdumpref::alternatives(line))
        same = same || alt == a;
    if (!same && corpus.arm)
      same = objdumpref::singleRegisterPairForm(a) == b;
    if (same) {
      ++agreed;
      continue;
    }
    if (!objdumpref::listedReason(differences, a, b).empty()) {
      ++listed;
      continue;
    }
    ++unlisted;
    report << std::hex << line.address << ": ";
    for (int i = 0; i < line.count; ++i)
      report << std::hex << line.halves[i] << ' ';
    report << "ours \"" << a << "\" objdump \"" << b << "\"\n";
  }
  EXPECT_EQ(unlisted, 0) << corpus.name << ": " << agreed << " agree, " << listed << " listed\n" << report.str();
  // Stops the list of differences from carrying the test: an entry with too broad a pattern could
  // bring unlisted to 0 by itself.
  EXPECT_GT(agreed, listed) << corpus.name;
}

INSTANTIATE_TEST_SUITE_P(Corpora, ObjdumpCorpus, ::testing::ValuesIn(kCorpora),
                         [](const ::testing::TestParamInfo<Corpus> &info) { return std::string(info.param.name); });

} // namespace
