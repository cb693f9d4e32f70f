// A fake ARM target for the flash-loader tests: flat memory at 0, a
// register set, a debug channel and remote calls that the test scripts,
// with counts of debug access, runs and stops.
#ifndef MORVALEN_FAKELOADERTARGET_H
#define MORVALEN_FAKELOADERTARGET_H

#include <cstring>
#include <deque>
#include <string>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ARMSimulatorBreakpoint.h"
#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "ElfDwarfFile.h"
#include "HException.h"
#include "Path.h"
#include "TargetTestSupport.h"

namespace loadertest {

// The text of the HException the work throws, "(no failure)" without one.
inline std::string failureText(const std::function<void()> &work)
{
  try {
    work();
  } catch (const HException &e) {
    return e.text();
  }
  return "(no failure)";
}

// Recording helper functions that open ELF images for the target (the
// loader) and count how often.
class ElfOpeningHelper : public ttest::RecordingHelper
{
public:
  LoadFileInterface *openElfFile(const QString &path, int offset) override
  {
    auto *file = new ElfDwarfFile(Path(path));
    try {
      file->open(false, offset, false, false, true);
    } catch (...) {
      delete file;
      throw;
    }
    ++opened;
    return file;
  }
  void releaseElfFile(LoadFileInterface *file) override
  {
    ++released;
    delete file;
  }
  int opened = 0, released = 0;
};

class FakeLoaderTarget : public ARMTargetInterface
{
public:
  // One remote call as the target saw it.
  struct Call
  {
    uint32_t address, r0, r1, r2, r3, sp;
  };
  using Function = std::function<uint32_t(FakeLoaderTarget &, const Call &)>;

  // Memory of memorySize bytes from base.
  explicit FakeLoaderTarget(uint32_t memorySize = 0x40000, bool armState = false,
                            TargetInterfaceHelperFunctions *helper = nullptr, uint32_t base = 0)
      : ARMTargetInterface(0, "Fake loader target", helper, nullptr), bytes(memorySize, 0), base(base)
  {
    regs.setARMState(armState);
  }
  ~FakeLoaderTarget() override
  {
    for (ARMBreakpoint *b : live)
      delete b;
  }

  // ---- Memory: flat from base ---------------------------------------------------
  bool holds(uint32_t address, uint64_t length) const
  {
    return address >= base && address - base + length <= bytes.size();
  }
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override
  {
    if (!holds(address, length))
      throw HException("write outside memory");
    if (length)
      std::memcpy(&bytes[address - base], data, length);
    directWrites.push_back({address, length});
  }
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override
  {
    if (!holds(address, length))
      return false;
    if (length)
      std::memcpy(data, &bytes[address - base], length);
    if (onRead)
      onRead(address, length, data);
    return true;
  }
  uint32_t word(uint32_t address) const
  {
    uint32_t w = 0;
    if (holds(address, 4))
      std::memcpy(&w, &bytes[address - base], 4);
    return w;
  }
  void setWord(uint32_t address, uint32_t value)
  {
    if (holds(address, 4))
      std::memcpy(&bytes[address - base], &value, 4);
  }

  // ---- Debug channel -----------------------------------------------------------
  void commWrite(unsigned count, const uint32_t *words, int timeoutMs, bool flag) override
  {
    commWriteTimeouts.push_back(timeoutMs);
    fastFlags.push_back(flag);
    if (onCommWrite)
      onCommWrite(std::vector<uint32_t>(words, words + count));
  }
  bool commRead(unsigned count, uint32_t *words, int timeoutMs) override
  {
    commReadTimeouts.push_back(timeoutMs);
    if (replies.size() < count)
      return false;
    for (unsigned i = 0; i < count; ++i) {
      words[i] = replies.front();
      replies.pop_front();
    }
    return true;
  }
  bool commReadReady() override { return !replies.empty(); }

  // ---- Run control ---------------------------------------------------------------
  ARMTargetInterfaceRegisters *registers() override { return &regs; }
  bool runAndWait(int timeoutMs) override
  {
    runTimeouts.push_back(timeoutMs);
    return run ? run(*this) : false;
  }
  int beginDebugAccess() override { return ++depth; }
  void endDebugAccess(int) override { --depth; }
  bool executeFunctionCore(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3, uint32_t sp,
                           int timeoutMs, uint32_t *result, uint32_t *secondResult) override
  {
    const Call call{address, r0, r1, r2, r3, sp};
    calls.push_back(call);
    callTimeouts.push_back(timeoutMs);
    // The function runs on the registers and changes them.
    for (int n : {0, 1, 2, 3, 12, 14})
      regs.values[n] = 0xC0DE0000u + n;
    regs.values[13] = sp - 16;
    regs.values[15] = address & ~1u;
    auto f = functions.find(address);
    if (f == functions.end())
      return false;
    *result = f->second(*this, call);
    if (secondResult)
      *secondResult = 0;
    return true;
  }
  // The calls made to a function.
  std::vector<Call> callsTo(uint32_t address) const
  {
    std::vector<Call> list;
    for (const Call &c : calls)
      if (c.address == address)
        list.push_back(c);
    return list;
  }

  ARMBreakpoint *setBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                               int flags, bool) override
  {
    ARMBreakpoint *b = new ARMSimulatorBreakpoint(address, length, data, dataMask, count, flags);
    live.insert(b);
    return b;
  }
  void deleteBreakpoint(ARMBreakpoint *b) override
  {
    live.erase(b);
    delete b;
  }

  using TargetInterface::connect;
  void connect(const QString &, bool) override {}
  void disconnect() override {}
  bool isStopped() override { return !running; }
  TargetMemoryInterface *flashMemory() override { return activeMemoryInterface(); }
  void reset(bool stayHalted, bool) override
  {
    ++resets;
    running = !stayHalted;
  }
  void go() override
  {
    ++goes;
    running = true;
  }
  void resumeWith(int, int) override {}
  void step(int, int) override {}
  void stop() override
  {
    ++stops;
    running = false;
  }
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  QString implementation() override { return QStringLiteral("fake_loader_target"); }
  QString type() override { return QStringLiteral("fake"); }

  std::vector<unsigned char> bytes;
  uint32_t base;
  struct Range
  {
    uint32_t address, length;
  };
  std::vector<Range> directWrites;
  ARMTargetInterfaceRegisters regs;
  std::set<ARMBreakpoint *> live;
  std::function<void(const std::vector<uint32_t> &)> onCommWrite;
  // Sees (and may change) what each read returns.
  std::function<void(uint32_t, uint32_t, unsigned char *)> onRead;
  std::deque<uint32_t> replies;
  std::vector<int> commWriteTimeouts, commReadTimeouts, runTimeouts, callTimeouts;
  std::vector<bool> fastFlags;
  std::function<bool(FakeLoaderTarget &)> run;
  std::map<uint32_t, Function> functions;
  std::vector<Call> calls;
  int depth = 0, goes = 0, stops = 0, resets = 0;
  bool running = false;
};

} // namespace loadertest

#endif
