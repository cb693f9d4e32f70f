// The XScale layer: its breakpoint registers and their DBCON modes (kept
// per interface), and the download image of our debug handler, built from
// its source, with its version and vector words.
#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <memory>
#include <vector>

#include "ARMRegisters.h"
#include "ARMXScaleDebugInterface.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "XScaleHandlerImage.h"

namespace {

class RecordingXScale : public ARMXScaleDebugInterface
{
public:
  void writeDebugControl(int reg, uint32_t value) override
  {
    regs[reg] = value;
    writes.push_back({reg, value});
  }
  uint32_t readDebugControl(int reg) override { return regs[reg]; }
  void go() override { ++runs; }
  bool waitForDebugState(int) override { return true; }
  void readRegister(int, ARMRegisters &) override {}
  void writeRegister(int, uint32_t) override {}
  void writeWord(uint32_t, uint32_t) override {}
  void writeHalfword(uint32_t, uint32_t) override {}
  uint32_t readHalfword(uint32_t) override { return 0; }
  uint32_t peekWord(uint32_t) override { return 0; }
  std::map<int, uint32_t> regs;
  std::vector<std::pair<int, uint32_t>> writes;
  int runs = 0;
};

std::string failure(RecordingXScale &x, uint32_t dataMask, int flags)
{
  try {
    delete x.setHardwareBreakpoint(0x100, 4, 0, dataMask, 0, flags);
  } catch (const DebuggerBreakpointFailure &e) {
    return e.message;
  }
  return "none";
}

std::string failureOf(const QByteArray &file, const QString &address)
{
  try {
    XScaleHandlerImage::fromBytes(file, address);
  } catch (const HException &e) {
    return e.message;
  }
  return "none";
}

} // namespace

TEST(XScaleDebugInterface, InstructionAndDataBreakpointRegisters)
{
  RecordingXScale x;
  std::unique_ptr<ARMXScaleBreakpoint> i0(x.setHardwareBreakpoint(0x1000, 4, 0, 0xFFFFFFFFu, 0, 0x4));
  std::unique_ptr<ARMXScaleBreakpoint> i1(x.setHardwareBreakpoint(0x2000, 4, 0, 0xFFFFFFFFu, 0, 0x4));
  i0->apply();
  i1->apply();
  EXPECT_EQ(x.regs[0], 0x1001u);
  EXPECT_EQ(x.regs[1], 0x2001u);
  EXPECT_TRUE(i1->isSetAt(0x2000));
  EXPECT_EQ(failure(x, 0xFFFFFFFFu, 0x4), "Not enough hardware breakpoints");
  i0->lift();
  EXPECT_EQ(x.regs[0], 0u);

  std::unique_ptr<ARMXScaleBreakpoint> d0(x.setHardwareBreakpoint(0x3000, 4, 0, 0xFFFFFFFFu, 0, 0x18));
  std::unique_ptr<ARMXScaleBreakpoint> d1(x.setHardwareBreakpoint(0x3100, 4, 0, 0xFFFFFFFFu, 0, 0x8));
  d0->apply();
  d1->apply();
  EXPECT_EQ(x.regs[2], 0x3000u);
  EXPECT_EQ(x.regs[3], 0x3100u);
  EXPECT_EQ(x.regs[4], 0x2u | (0x3u << 2)) << "any access on unit 0, loads on unit 1";
  d0->lift();
  EXPECT_EQ(x.regs[4], 0x3u << 2);
  std::unique_ptr<ARMXScaleBreakpoint> d2;
  d0.reset();
  d2.reset(x.setHardwareBreakpoint(0x3200, 4, 0, 0xFFFFFFFFu, 0, 0x10));
  d2->apply();
  EXPECT_EQ(d2->unit(), 0);
  EXPECT_EQ(x.regs[4], 0x1u | (0x3u << 2)) << "stores on unit 0, unit 1 kept";
  EXPECT_EQ(failure(x, 0, 0x8), "Data value match breakpoints not supported");

  // runToAddress puts IBCR0 back.
  x.regs[0] = 0x5001;
  EXPECT_TRUE(x.runToAddress(0x400, 100));
  EXPECT_EQ(x.runs, 1);
  EXPECT_EQ(x.regs[0], 0x5001u);
  EXPECT_TRUE(x.setProperty("post_reset_delay", 500));
  EXPECT_EQ(x.postResetDelay, 500);
  EXPECT_EQ(x.resetDelay, 10);
  EXPECT_FALSE(x.setProperty("no_such_thing", 1));
}

TEST(XScaleDebugInterface, EachConnectionKeepsItsOwnDBCON)
{
  RecordingXScale first, second;
  std::unique_ptr<ARMXScaleBreakpoint> a(first.setHardwareBreakpoint(0x3000, 4, 0, 0xFFFFFFFFu, 0, 0x10));
  a->apply();
  EXPECT_EQ(first.dbconShadow(), 1u);
  // Another interface's breakpoint does not carry the first one's mode.
  std::unique_ptr<ARMXScaleBreakpoint> b(second.setHardwareBreakpoint(0x4000, 4, 0, 0xFFFFFFFFu, 0, 0x8));
  b->apply();
  EXPECT_EQ(second.regs[4], 0x3u);
  EXPECT_EQ(first.dbconShadow(), 1u);
  second.clearHardwareBreakpointState();
  EXPECT_EQ(first.dbconShadow(), 1u);
  EXPECT_EQ(second.dbconShadow(), 0u);
}

#ifdef XSCALE_DEBUG_HANDLER
TEST(XScaleHandlerImage, OurHandlerGivesItsVersionAndVectors)
{
  QFile f(XSCALE_DEBUG_HANDLER);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << XSCALE_DEBUG_HANDLER;
  const QByteArray file = f.readAll();
  ASSERT_GE(file.size(), 0x440);
  const XScaleHandlerImage image = XScaleHandlerImage::fromFile(XSCALE_DEBUG_HANDLER, QString());
  EXPECT_EQ(image.version, 2) << "the word at 0x3C, with 0x38 zero and 0x420 clear";
  EXPECT_EQ(image.loadAddress, 0xFEFFFC20u);
  // b 0xFEFFFC20 from 0: offset -0x10003E8 / 4.
  EXPECT_EQ(image.lowVectors[0], 0xEA000000u | ((uint32_t(0xFEFFFC20u - 8u) / 4) & 0xFFFFFFu));
  EXPECT_EQ(image.lowVectors[1], 0xEAFFFFFEu) << "the handler's own undefined vector";
  EXPECT_TRUE(image.hasHighVectors);
  EXPECT_EQ(image.highVectors[0], 0xEA000000u | ((uint32_t(0xFEFFFC20u - 0xFFFF0000u - 8u) / 4) & 0xFFFFFFu));
  EXPECT_EQ(image.code, file.mid(64));
  EXPECT_EQ(image.cacheLines, (file.size() + 31) / 32 - 2);
  const XScaleHandlerImage at = XScaleHandlerImage::fromFile(XSCALE_DEBUG_HANDLER, "0x00123456");
  EXPECT_EQ(at.loadAddress, 0x00123020u);
  EXPECT_EQ(failureOf(file, "0x02000000"), "Debug handler load address out of range");

  // The version words' rules on forged copies.
  QByteArray high = file;
  high[0x38] = 1;
  EXPECT_EQ(XScaleHandlerImage::fromBytes(high, QString()).version, 1);
  QByteArray second = file;
  second[0x424] = 1;
  const XScaleHandlerImage noHigh = XScaleHandlerImage::fromBytes(second, QString());
  EXPECT_EQ(noHigh.version, 0);
  EXPECT_FALSE(noHigh.hasHighVectors);
  EXPECT_EQ(failureOf(file.left(64), QString()), "XScale debug handler too small");
  EXPECT_EQ(failureOf(file.left(65), QString()), "none");
  try {
    XScaleHandlerImage::fromFile("/nonexistent/XScaleDebugHandler.bin", QString());
    ADD_FAILURE();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot open file: /nonexistent/XScaleDebugHandler.bin");
  }
}
#endif
