/*
 * Checks how the disassembler uses an attached image to replace a pc-relative load with its
 * literal value and to add symbol names to branch targets. FakeImage supplies bytes and symbols
 * from maps, and line decodes one ARM word and returns its text. Because the disassembler is given
 * a pointer to the image, tests can change the image between two lines and see the effect.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MyARMInstructionSetDisassembler.h"

namespace {

class FakeImage : public ARMDisassemblyImage
{
public:
  std::map<uint32_t, uint8_t> bytes;
  bool bigEndian = false;
  std::multimap<uint32_t, ARMDisassemblySymbol> symbols;
  // Shared by all reads, so a returned pointer holds its data only until the next readMemory call.
  uint8_t window[4];

  const uint8_t *readMemory(uint32_t address, uint32_t length) override
  {
    if (length > sizeof window)
      return nullptr;
    // One absent byte fails the whole read, which is how a partly available literal is simulated.
    for (uint32_t i = 0; i < length; ++i) {
      auto it = bytes.find(address + i);
      if (it == bytes.end())
        return nullptr;
      window[i] = it->second;
    }
    return window;
  }
  bool isBigEndian() const override { return bigEndian; }
  // Appends to out without clearing it, and returns false when the address has no symbol.
  bool symbolsAtAddress(uint32_t address, std::vector<ARMDisassemblySymbol> &out) override
  {
    auto range = symbols.equal_range(address);
    for (auto it = range.first; it != range.second; ++it)
      out.push_back(it->second);
    return range.first != range.second;
  }
  void word(uint32_t address, const uint8_t (&b)[4])
  {
    for (int i = 0; i < 4; ++i)
      bytes[address + i] = b[i];
  }
};

// The default address matters: ARM code reads pc as address + 8, so offsets count from 0x1008.
std::string line(MyARMInstructionSetDisassembler &d, uint32_t word, uint32_t address = 0x1000)
{
  char buffer[ARMInstructionSetDisassembler::maximumLineLength];
  int pending = 0;
  d.disassemble(true, address, word, buffer, pending);
  return buffer;
}

TEST(MyARMInstructionSetDisassembler, ReadsLiteralsInTheImageByteOrder)
{
  FakeImage image;
  // 0x1008 + 4 is where the load below looks.
  image.word(0x100C, {0x78, 0x56, 0x34, 0x12});
  MyARMInstructionSetDisassembler d(v7A, 0);
  EXPECT_EQ(line(d, 0xE59F2004), "ldr r2, [pc, #4]"); // no image yet
  d.setImage(&image, 0, false, false);
  EXPECT_EQ(line(d, 0xE59F2004), "ldr r2, =0x12345678");
  image.bigEndian = true;
  EXPECT_EQ(line(d, 0xE59F2004), "ldr r2, =0x78563412");
  // Only part of the word in the image: the bracket form.
  image.bytes.erase(0x100F);
  EXPECT_EQ(line(d, 0xE59F2004), "ldr r2, [pc, #4]");
}

TEST(MyARMInstructionSetDisassembler, SymbolsNeedBothFlags)
{
  FakeImage image;
  image.symbols.insert({0x1008, {"main", 0}});
  MyARMInstructionSetDisassembler d(v7A, 0);
  struct Case
  {
    bool symbolic, hasSymbols;
    const char *text;
  };
  const Case cases[] = {
    {true, true, "bl 0x00001008 <main>"},
    {false, true, "bl 0x00001008"},
    {true, false, "bl 0x00001008"},
  };
  for (const Case &c : cases) {
    d.setImage(&image, 0, c.symbolic, c.hasSymbols);
    EXPECT_EQ(line(d, 0xEB000000), c.text);
  }
  d.setImage(&image, 0, true, true);
  // An immediate of 1 adds one word: 0x1008 + 4.
  EXPECT_EQ(line(d, 0xEB000001), "bl 0x0000100C"); // no symbol there
}

TEST(MyARMInstructionSetDisassembler, KindTwoSymbolsOnlyWhenAlone)
{
  FakeImage image;
  image.symbols.insert({0x1008, {"$a", 2}});
  image.symbols.insert({0x1008, {"reset_handler", 0}});
  image.symbols.insert({0x2008, {"$t", 2}});
  MyARMInstructionSetDisassembler d(v7A, 0);
  d.setImage(&image, 0, true, true);
  EXPECT_EQ(line(d, 0xEB000000), "bl 0x00001008 <reset_handler>");
  EXPECT_EQ(line(d, 0xEB000000, 0x2000), "bl 0x00002008 <$t>");
}

TEST(MyARMInstructionSetDisassembler, LongSymbolNamesStayInTheLine)
{
  FakeImage image;
  // Longer than the line buffer, to force truncation.
  image.symbols.insert({0x1008, {std::string(5000, 'x'), 0}});
  MyARMInstructionSetDisassembler d(v7A, 0);
  d.setImage(&image, 0, true, true);
  const std::string text = line(d, 0xEB000000);
  EXPECT_LT(text.size(), (size_t)ARMInstructionSetDisassembler::maximumLineLength);
  EXPECT_EQ(text.substr(0, 16), "bl 0x00001008 <x");
}

} // namespace
