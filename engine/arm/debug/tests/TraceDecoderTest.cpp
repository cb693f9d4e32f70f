#include "ARMETMTracepoint.h"
#include "CM3BaseSimulator.h"
#include "Deformatter.h"
#include "HDataLink.h"
#include "ITMDecoder.h"
#include "TraceHost.h"
#include "TraceThread2.h"
#include "V1ETMDecoder.h"
#include "V3ETMDecoder.h"
#include "V3ETMITMDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <poll.h>
#include <random>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

// Readable failure messages for records.
void PrintTo(const TraceRecord &r, std::ostream *out)
{
  *out << "{kind " << r.kind << " address 0x" << std::hex << r.address << " size " << std::dec << r.size
       << " value 0x" << std::hex << r.value << " ts " << std::dec << r.timestamp << " src " << r.source << "}";
}

namespace {

typedef std::vector<uint8_t> Bytes;

// A target whose program is a byte image at a base address.
class ImageHost : public TraceHost
{
public:
  ImageHost(uint32_t base = 0, Bytes image = {}) : base(base), image(std::move(image)) {}

  bool fetchInstruction(uint32_t address, bool arm, uint32_t &instruction) override
  {
    const uint32_t size = arm ? 4 : 2;
    if (address < base || address - base + size > image.size())
      return false;
    const uint8_t *p = image.data() + (address - base);
    instruction = arm ? uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)) : uint32_t(p[0] | (p[1] << 8));
    return true;
  }
  TraceRecordList &traceList() override { return records; }
  void traceMessage(const QString &text) override { messages << text; }
  void traceProgress(uint32_t position) override { progress.push_back(position); }
  void consoleOutput(const QString &text) override { console += text; }
  void countExecution(uint32_t address) override { ++counts[address]; }
  bool readDebugWord(uint32_t address, uint32_t &value) override
  {
    value = 0x20000000u + (address - 0xE0001020u) / 16 * 0x100;
    return true;
  }

  void put16(uint32_t address, uint16_t value)
  {
    const size_t at = address - base;
    if (image.size() < at + 2)
      image.resize(at + 2, 0);
    image[at] = uint8_t(value);
    image[at + 1] = uint8_t(value >> 8);
  }

  uint32_t base;
  Bytes image;
  TraceRecordList records;
  QStringList messages;
  std::vector<uint32_t> progress;
  QString console;
  std::map<uint32_t, int> counts;
};

TraceRecord record(int kind, uint32_t address, int size = 0, uint32_t value = 0, int source = 0)
{
  return packetTraceRecord(kind, address, size, value, source);
}

// ---- Formatter ---------------------------------------------------------

// Frames of the trace formatter from (ID, byte) pairs: each frame starts
// with an ID byte, data bytes at odd places as they are and at even places
// with bit 0 in the auxiliary byte.
class FrameWriter
{
public:
  void fullSync()
  {
    flush();
    out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0x7F});
  }
  void add(int id, uint8_t byte)
  {
    items.emplace_back(id, byte);
  }
  Bytes finish()
  {
    flush();
    return out;
  }

private:
  // Frames as a formatter makes them: an ID byte opens each frame; a
  // change of source after an odd number of bytes uses an ID byte with its
  // auxiliary bit set (the byte after it still belongs to the old source);
  // the end is padded with the null source.
  void flush()
  {
    size_t i = 0;
    const size_t n = items.size();
    while (i < n) {
      uint8_t frame[16] = {0};
      uint8_t aux = 0;
      int current = items[i].first;
      frame[0] = uint8_t((current << 1) | 1);
      int k = 1;
      while (k < 15) {
        if (k & 1) {
          // Odd places hold data of the current source only.
          frame[k++] = (i < n && items[i].first == current) ? items[i++].second : 0;
          continue;
        }
        const int nextID = i < n ? items[i].first : 0;
        if (nextID != current) {
          frame[k] = uint8_t((nextID << 1) | 1);
          current = nextID;
          ++k;
          if (k == 15)
            break; // at byte 14 the change waits for the next data byte
          continue;
        }
        if (i >= n) {
          frame[k++] = 0; // null source
          continue;
        }
        const int followID = i + 1 < n ? items[i + 1].first : 0;
        if (followID != current && k < 14) {
          frame[k] = uint8_t((followID << 1) | 1);
          aux |= uint8_t(1u << (k / 2));
          frame[k + 1] = items[i++].second;
          current = followID;
          k += 2;
          continue;
        }
        const uint8_t b = items[i++].second;
        frame[k] = uint8_t(b & 0xFE);
        if (b & 1)
          aux |= uint8_t(1u << (k / 2));
        ++k;
      }
      frame[15] = aux;
      out.insert(out.end(), frame, frame + 16);
      out.insert(out.end(), {0xFF, 0x7F}); // a half-word synchronisation between frames
    }
    items.clear();
  }
  std::vector<std::pair<int, uint8_t>> items;
  Bytes out;
};

class CollectingDeformatter : public Deformatter
{
public:
  using Deformatter::Deformatter;
  std::vector<std::pair<int, uint8_t>> others;

protected:
  void otherSourceByte(int id, uint8_t byte) override { others.emplace_back(id, byte); }
};

Bytes drain(Deformatter &d)
{
  Bytes bytes;
  uint8_t b = 0;
  while (d.nextByte(b))
    bytes.push_back(b);
  return bytes;
}

TEST(Deformatter, FramesAndIDs)
{
  // Garbage before the first synchronisation is skipped.
  Bytes capture = {0x12, 0x34, 0xFF, 0xFF, 0xFF, 0x7F};
  // Byte 0: ID 5, aux bit clear: the other 14 bytes are data of ID 5.
  Bytes frame = {0x0B, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00};
  capture.insert(capture.end(), frame.begin(), frame.end());
  {
    Deformatter d(capture.data(), capture.size(), 5);
    EXPECT_EQ(drain(d), Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
    EXPECT_EQ(d.synchronisationCount(), 1);
    EXPECT_EQ(d.frameCount(), 1); // the last frame ends exactly at the end
  }
  // An ID byte at byte 4 with its auxiliary bit set: byte 5 still belongs
  // to the old source, bytes from 6 on to the new one.
  Bytes change = {0xFF, 0xFF, 0xFF, 0x7F, 0x0B, 0x10, 0x20, 0x30, 0x0F, 0x40, 0x50, 0x60,
                  0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0x04};
  {
    CollectingDeformatter d(change.data(), change.size(), 5);
    EXPECT_EQ(drain(d), Bytes({0x10, 0x20, 0x30, 0x40}));
    ASSERT_EQ(d.others.size(), 9u);
    EXPECT_EQ(d.others.front(), std::make_pair(7, uint8_t(0x50)));
  }
  // Only synchronisations: nothing.
  Bytes syncs = {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F};
  {
    Deformatter d(syncs.data(), syncs.size(), 5);
    EXPECT_TRUE(drain(d).empty());
  }
  // Unformatted: everything in order.
  {
    Deformatter d(frame.data(), frame.size(), 0);
    EXPECT_EQ(drain(d), frame);
  }
}

TEST(Deformatter, WrittenFramesGiveEachSourceItsBytes)
{
  std::mt19937 random(7);
  FrameWriter writer;
  writer.fullSync();
  std::map<int, Bytes> expected;
  for (int i = 0; i < 5000; ++i) {
    const int id = (random() % 3 == 0) ? 0x11 : 0x22;
    const uint8_t b = uint8_t(random());
    writer.add(id, b);
    expected[id].push_back(b);
    if (i % 1000 == 999)
      writer.fullSync();
  }
  const Bytes capture = writer.finish();
  for (int id : {0x11, 0x22}) {
    CollectingDeformatter d(capture.data(), capture.size(), id);
    EXPECT_EQ(drain(d), expected[id]) << id;
    Bytes others;
    for (const auto &p : d.others)
      others.push_back(p.second);
    EXPECT_EQ(others, expected[id == 0x11 ? 0x22 : 0x11]);
  }
  // Every truncation ends cleanly.
  for (size_t cut = 0; cut < 300; cut += 7) {
    Deformatter d(capture.data(), cut, 0x11);
    drain(d);
  }
}

// ---- ETMv3 ------------------------------------------------------------------

TraceRecordList decodeV3(ImageHost &host, const Bytes &stream, bool synchronised = true)
{
  V3ETMDecoder decoder(host, stream.data(), stream.size(), 0);
  decoder.decode(synchronised, false);
  return host.records;
}

TEST(ETMv3Decoder, AtomsSynchronisationAndTimestamps)
{
  ImageHost host(0x1000);
  for (uint32_t a = 0x1000; a < 0x1100; a += 2)
    host.put16(a, 0xBF00); // nops
  // No records before an I-sync whose address can be read; then P-header
  // 0x84 (one E atom) and 0x82 (two E atoms): three executed.
  const Bytes stream = {0x84, 0x82, 0x08, 0x00, 0x01, 0x90, 0x00, 0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x00,
                        0x84, 0x82, 0x8E};
  const TraceRecordList records = decodeV3(host, stream);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0], record(0, 0x1001));
  EXPECT_EQ(records[1], record(0, 0x1003));
  EXPECT_EQ(records[2], record(0, 0x1005));
  // 0x8E: format 2, both bits set: two not executed.
  EXPECT_EQ(records[3], record(1, 0x1007));
  EXPECT_EQ(records[4], record(1, 0x1009));

  // A timestamp of three bytes replaces bits 20:0.
  ImageHost timed(0x1000);
  timed.put16(0x1000, 0xBF00);
  timed.put16(0x1002, 0xBF00);
  const Bytes withTimestamps = {0x08, 0x00, 0x01, 0x10, 0x00, 0x00, 0x84, 0x42, 0x81, 0x82, 0x03, 0x84, 0x42, 0x05};
  const TraceRecordList t = decodeV3(timed, withTimestamps);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].timestamp, 0x0C101u);
  EXPECT_EQ(t[1].timestamp, 0x0C105u);

  // Without synchronisation only an A-sync starts decoding.
  ImageHost unsynchronised(0x1000);
  unsynchronised.put16(0x1000, 0xBF00);
  const Bytes async = {0x84, 0x08, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x80,
                       0x08, 0x00, 0x01, 0x10, 0x00, 0x00, 0x84};
  EXPECT_EQ(decodeV3(unsynchronised, async, false).size(), 1u);
}

TEST(ETMv3Decoder, NextInstructionAddresses)
{
  struct Row
  {
    uint16_t first, second;
    bool executed;
    uint32_t next;
  };
  const Row rows[] = {
    {0xD0FE, 0, true, 0x1001},     // conditional branch to itself
    {0xD0FE, 0, false, 0x1003},    // not taken
    {0xE7FE, 0, true, 0x1001},     // b .
    {0xF000, 0xF802, true, 0x1009},  // bl +4
    {0xF7FF, 0xFFFE, true, 0x1001},  // bl -4 (J1 = J2 = 1)
    {0xF43F, 0xAFFE, true, 0x1001},  // conditional wide branch -4 (beq.w)
    {0xF43F, 0xAFFE, false, 0x1005},
    {0xF000, 0xE802, true, 0x1008},  // blx to ARM code: word aligned, ARM state
    {0xB108, 0, true, 0x1007},     // cbz r0, +2
    {0xB108, 0, false, 0x1003},
    {0x4770, 0, true, 0x1001},     // bx lr: the next branch packet says where
    {0xE92D, 0x4000, true, 0x1005}, // push.w: a 32-bit instruction
    {0x2000, 0, true, 0x1003},     // movs
  };
  for (const Row &row : rows) {
    ImageHost host(0x1000);
    host.put16(0x1000, row.first);
    host.put16(0x1002, row.second);
    V3ETMDecoder decoder(host, nullptr, 0, 0);
    uint32_t next = 0;
    ASSERT_TRUE(decoder.nextInstructionAddress(0x1001, row.executed, next));
    EXPECT_EQ(next, row.next) << std::hex << row.first << " " << row.second;
  }
  // A far branch with link backwards has J1 = 0: bl from 0x1000000 to
  // 0x700004 (offset -0x900000).
  ImageHost far(0x1000000);
  far.put16(0x1000000, 0xF700);
  far.put16(0x1000002, 0xD800);
  V3ETMDecoder decoder(far, nullptr, 0, 0);
  uint32_t next = 0;
  ASSERT_TRUE(decoder.nextInstructionAddress(0x1000001, true, next));
  EXPECT_EQ(next, 0x700005u) << std::hex << next;
  // ARM state.
  ImageHost arm(0x8000, {0xFE, 0xFF, 0xFF, 0xEA, 0x00, 0x00, 0xA0, 0xE1});
  V3ETMDecoder armDecoder(arm, nullptr, 0, 0);
  ASSERT_TRUE(armDecoder.nextInstructionAddress(0x8000, true, next));
  EXPECT_EQ(next, 0x8000u);
  ASSERT_TRUE(armDecoder.nextInstructionAddress(0x8004, true, next));
  EXPECT_EQ(next, 0x8008u);
  // Unreadable: unchanged.
  EXPECT_FALSE(armDecoder.nextInstructionAddress(0x9000, true, next));
}

TEST(ETMv3Decoder, ExceptionsNestAndUnknownPackets)
{
  ImageHost host(0x1000);
  for (uint32_t a = 0x1000; a < 0x1100; a += 2)
    host.put16(a, 0xBF00);
  // Branch to 0x1011 with exception 11, then to 0x1021 with exception 15,
  // then two returns: 15 exits first.
  const Bytes stream = {0x08, 0x00, 0x01, 0x10, 0x00, 0x00,
                        0x84,
                        // To 0x1011, five bytes, the exception flag in the fifth; exception 11.
                        0x91, 0xA0, 0x80, 0x80, 0x50, 0x16,
                        0x84,
                        0xA1, 0xA0, 0x80, 0x80, 0x50, 0x1E, // to 0x1021, exception 15
                        0x84, 0x76, 0x76, 0x76, 0x01};
  const TraceRecordList records = decodeV3(host, stream);
  std::vector<int> kinds;
  std::vector<uint32_t> numbers;
  for (const TraceRecord &r : records) {
    kinds.push_back(r.kind);
    if (r.kind == 5 || r.kind == 6)
      numbers.push_back(r.value);
  }
  EXPECT_EQ(kinds, std::vector<int>({0, 5, 0, 5, 0, 6, 6}));
  EXPECT_EQ(numbers, std::vector<uint32_t>({11, 15, 15, 11}));
  EXPECT_EQ(records[2].address, 0x1011u);
  EXPECT_EQ(records[4].address, 0x1021u);

  ImageHost odd(0x1000);
  odd.put16(0x1000, 0xBF00);
  const Bytes unknown = {0x08, 0x00, 0x01, 0x10, 0x00, 0x00, 0x10, 0x84};
  decodeV3(odd, unknown);
  ASSERT_EQ(odd.messages.size(), 1);
  EXPECT_EQ(odd.messages[0], "unknown packet 0x10 pc is 0x00001001\n");
  EXPECT_EQ(odd.records.size(), 1u);
}

TEST(ETMv3Decoder, DataPacketsAndGarbage)
{
  ImageHost host(0x1000);
  host.put16(0x1000, 0x6808); // ldr r0, [r1]
  host.put16(0x1002, 0x7008); // strb r0, [r1]
  const Bytes stream = {0x08, 0x00, 0x01, 0x10, 0x00, 0x00, 0x84,
                        0x2E, 0x84, 0x80, 0x80, 0x80, 0x02, 0x78, 0x56, 0x34, 0x12, // 0x20000004
                        0x84, 0x26, 0x05, 0xAB};
  const TraceRecordList records = decodeV3(host, stream);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1], record(3, 0x20000004, 4, 0x12345678));
  EXPECT_EQ(records[3], record(2, 0x20000005, 1, 0xAB));

  // Random bytes end, whatever they hold.
  std::mt19937 random(3);
  for (int run = 0; run < 200; ++run) {
    Bytes garbage(size_t(random() % 400));
    for (uint8_t &b : garbage)
      b = uint8_t(random());
    if (garbage.size() > 6) {
      garbage[0] = 0x08;
      garbage[3] = 0x10;
      garbage[4] = 0;
      garbage[5] = 0;
    }
    ImageHost any(0x1000);
    for (uint32_t a = 0x1000; a < 0x1400; a += 2)
      any.put16(a, uint16_t(random()));
    decodeV3(any, garbage);
  }
}

// A program's execution on the simulated Cortex-M3, as an ETMv3 stream:
// atoms for each instruction, a branch address packet wherever the next
// address cannot be told from the code, exception entries and returns.
class ETMv3Encoder
{
public:
  explicit ETMv3Encoder(ARMETMDecoder &predictor) : predictor(predictor) {}

  void start(uint32_t address)
  {
    out.insert(out.end(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x80});
    isync(address);
  }
  void isync(uint32_t address)
  {
    flushAtoms();
    out.push_back(0x08);
    out.push_back(0x00);
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(address >> (8 * i)));
    branch = address;
  }
  // The instruction at `address` ran; execution went on at `next`.
  void executed(uint32_t address, uint32_t next, int exceptionEntered, bool exceptionReturn)
  {
    uint32_t taken = 0, notTaken = 0;
    const bool readable = predictor.nextInstructionAddress(address, true, taken);
    predictor.nextInstructionAddress(address, false, notTaken);
    if (readable && taken != next && notTaken == next && exceptionEntered < 0 && !exceptionReturn) {
      // A condition that failed: an N atom closes the header.
      out.push_back(uint8_t(0xC0 | (atoms << 2)));
      atoms = 0;
      lastExecuted = false;
      return;
    }
    lastExecuted = true;
    ++atoms;
    if (atoms == 15)
      flushAtoms();
    if (exceptionReturn) {
      flushAtoms();
      out.push_back(0x76);
    }
    if (!readable || taken != next || exceptionEntered >= 0) {
      flushAtoms();
      branchPacket(next, exceptionEntered);
    }
  }
  // Whether the last instruction given went out as executed.
  bool lastExecuted = true;
  Bytes finish()
  {
    flushAtoms();
    return out;
  }

private:
  void flushAtoms()
  {
    if (atoms)
      out.push_back(uint8_t(0x80 | (atoms << 2)));
    atoms = 0;
  }
  void branchPacket(uint32_t target, int exception)
  {
    // As few bytes as leave the higher bits as the last branch had them.
    int bytes = 5;
    const uint32_t changed = target ^ branch;
    if (exception < 0) {
      if ((changed & ~0x7Fu) == 0)
        bytes = 1;
      else if ((changed & ~0x3FFFu) == 0)
        bytes = 2;
      else if ((changed & ~0x1FFFFFu) == 0)
        bytes = 3;
      else if ((changed & ~0x0FFFFFFFu) == 0)
        bytes = 4;
    }
    const uint32_t t = target;
    Bytes packet;
    packet.push_back(uint8_t((t & 0x7E) | 1 | (bytes > 1 ? 0x80 : 0)));
    for (int i = 1; i < bytes && i < 4; ++i)
      packet.push_back(uint8_t(((t >> (7 * i)) & 0x7F) | (i + 1 < bytes ? 0x80 : 0)));
    if (bytes == 5)
      packet.push_back(uint8_t(0x10 | ((t >> 28) & 0xF) | (exception >= 0 ? 0x40 : 0)));
    out.insert(out.end(), packet.begin(), packet.end());
    if (exception >= 0) {
      out.push_back(uint8_t(((exception & 0xF) << 1) | (exception > 15 ? 0x80 : 0)));
      if (exception > 15)
        out.push_back(uint8_t((exception >> 4) & 0x1F));
    }
    branch = target;
  }

  ARMETMDecoder &predictor;
  Bytes out;
  uint32_t branch = 0;
  int atoms = 0;
};

TEST(ETMv3Decoder, SimulatedProgramDecodesToTheExecutedAddresses)
{
  QFile file(QStringLiteral(ARMISA_PROGRAMS_DIR "/cortexm3.bin"));
  if (!file.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "the simulator test programs were not built";
  const QByteArray image = file.readAll();
  ImageHost host(0, Bytes(image.begin(), image.end()));

  ARMSimulatorMemoryRegions regions;
  const char *parameters[] = {"RAM", "0", "4194304", "RAM", "536870912", "2097152"};
  ASSERT_TRUE(regions.initialise(1, 6, parameters));
  regions.flatMemory()->load(0, image.constData(), uint32_t(image.size()));
  CM3BaseSimulator machine(&regions, v7M, 0, false);
  machine.reset();
  machine.running = 1;

  V3ETMDecoder predictor(host, nullptr, 0, 0);
  ETMv3Encoder encoder(predictor);
  uint32_t *r = machine.registerFile.values;
  encoder.start(r[15] | 1);
  TraceRecordList expected;
  std::vector<uint32_t> open;
  int exceptions = 0, returns = 0;
  for (int step = 0; step < 300000; ++step) {
    const uint32_t pc = r[15] | 1;
    const uint32_t ipsrBefore = r[16] & 0x1FF;
    machine.step();
    if (!machine.running) {
      // Semihosting: the call is done, go on after it.
      uint32_t instruction = 0;
      if (!regions.flatMemory()->readHalfword(r[15], instruction) || instruction != 0xBEAB)
        break;
      if (r[0] == 0x18 || r[0] == 0x20)
        break;
      r[15] += 2;
      machine.running = 1;
    }
    const uint32_t next = r[15] | 1;
    const uint32_t ipsrAfter = r[16] & 0x1FF;
    const size_t instructionRecord = expected.size();
    expected.push_back(record(0, pc));
    bool entered = false, returned = false;
    if (ipsrAfter != ipsrBefore) {
      if (!open.empty() && open.back() == ipsrBefore &&
          (ipsrAfter == 0 || (open.size() >= 2 && open[open.size() - 2] == ipsrAfter)))
        returned = true;
      else if (ipsrAfter != 0)
        entered = true;
    }
    if (returned) {
      expected.push_back(record(6, 0xFFFFFFFFu, 0, ipsrBefore));
      open.pop_back();
      ++returns;
    }
    encoder.executed(pc, next, entered ? int(ipsrAfter) : -1, returned);
    if (!encoder.lastExecuted)
      expected[instructionRecord].kind = 1;
    if (entered) {
      expected.push_back(record(5, 0xFFFFFFFFu, 0, ipsrAfter));
      open.push_back(ipsrAfter);
      ++exceptions;
    }
  }
  const Bytes stream = encoder.finish();
  ASSERT_GT(expected.size(), 10000u);
  EXPECT_GT(exceptions, 0);
  EXPECT_GT(returns, 0);

  ImageHost decoding(0, Bytes(image.begin(), image.end()));
  V3ETMDecoder decoder(decoding, stream.data(), stream.size(), 0);
  decoder.decode(false, false);
  // The decoder's records, in the order: instruction, then its exception
  // events (an exception return is reported before the branch that
  // follows it, so after the instruction too).
  ASSERT_EQ(decoding.records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(decoding.records[i], expected[i]) << "record " << i;
  EXPECT_TRUE(decoding.messages.isEmpty());
  // Progress every 1024 bytes of the stream.
  ASSERT_FALSE(decoding.progress.empty());
  EXPECT_EQ(decoding.progress.front(), 0u);
  EXPECT_EQ(decoding.progress.back(), (stream.size() - 1) / 1024 * 1024);

  // The reference decoder of Debian's libopencsd-bin on the same stream:
  // the same instructions, executed or not, in the same order.
  if (*TRC_PKT_LISTER) {
    QTemporaryDir snapshot;
    ASSERT_TRUE(snapshot.isValid());
    auto write = [&](const char *name, const QByteArray &text) {
      QFile f(snapshot.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    };
    write("snapshot.ini", "[snapshot]\nversion=1.0\n\n[device_list]\ndevice0=cpu_0.ini\ndevice1=etm_0.ini\n\n"
                          "[trace]\nmetadata=trace.ini\n");
    write("cpu_0.ini", "[device]\nname=cpu_0\nclass=core\ntype=Cortex-M3\n\n[regs]\nPC=0x0\n\n"
                       "[dump1]\nfile=image.bin\naddress=0x00000000\n");
    // ETMv3.3, no cycle accuracy, no context ID, branch output as above.
    write("etm_0.ini", "[device]\nname=ETM_0\nclass=trace_source\ntype=ETM3\n\n[regs]\nETMCR=0x00000C00\n"
                       "ETMIDR=0x4114F253\nETMCCER=0x00000000\nETMTRACEIDR=0x00000010\n");
    write("trace.ini", "[trace_buffers]\nbuffers=buffer0\n\n[buffer0]\nname=ETB_0\nfile=trace.bin\n"
                       "format=source_data\n\n[source_buffers]\nETM_0=ETB_0\n\n[core_trace_sources]\ncpu_0=ETM_0\n");
    write("image.bin", image);
    write("trace.bin", QByteArray(reinterpret_cast<const char *>(stream.data()), int(stream.size())));
    QProcess lister;
    lister.setWorkingDirectory(snapshot.path()); // it leaves a log file where it runs
    lister.start(TRC_PKT_LISTER, {"-ss_dir", snapshot.path(), "-decode_only", "-logstdout"});
    ASSERT_TRUE(lister.waitForFinished(120000));
    const QString output = QString::fromLatin1(lister.readAllStandardOutput());
    const QRegularExpression range(R"(INSTR_RANGE\(exec range=0x([0-9a-f]+):\[0x[0-9a-f]+\] num_i\((\d+)\).*\) ([EN]) )");
    std::vector<std::pair<uint32_t, int>> reference;
    for (const QString &line : output.split('\n')) {
      const auto m = range.match(line);
      if (!m.hasMatch())
        continue;
      ASSERT_EQ(m.captured(2), "1") << line.toStdString();
      reference.emplace_back(m.captured(1).toUInt(nullptr, 16) | 1, m.captured(3) == "E" ? 0 : 1);
    }
    std::vector<std::pair<uint32_t, int>> ours;
    for (const TraceRecord &r : decoding.records)
      if (r.kind == 0 || r.kind == 1)
        ours.emplace_back(r.address, r.kind);
    ASSERT_EQ(reference.size(), ours.size()) << output.left(2000).toStdString();
    for (size_t i = 0; i < ours.size(); ++i)
      ASSERT_EQ(reference[i], ours[i]) << "instruction " << i;
  }

  // The same stream in formatter frames with another source beside it.
  FrameWriter writer;
  writer.fullSync();
  for (size_t i = 0; i < stream.size(); ++i) {
    writer.add(0x10, stream[i]);
    if (i % 97 == 0)
      writer.add(0x20, uint8_t(i));
  }
  const Bytes framed = writer.finish();
  ImageHost formatted(0, Bytes(image.begin(), image.end()));
  V3ETMDecoder fromFrames(formatted, framed.data(), framed.size(), 0x10);
  fromFrames.decode(false, false);
  ASSERT_EQ(formatted.records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i += 101) {
    TraceRecord e = expected[i];
    e.source = 0x10;
    EXPECT_EQ(formatted.records[i], e) << i;
  }
}

// ---- ETMv1 ------------------------------------------------------------------

TEST(ETMv1Decoder, PartCases)
{
  typedef ARMETMV1Decoder::CycleItem Item;
  {
    // Branch executed, two cycles of status 0: synchronised at 0x801
    // (Thumb code at 0x800); the next items are executed instructions.
    ImageHost host(0x800);
    for (uint32_t a = 0x800; a < 0x900; a += 2)
      host.put16(a, 0xBF00);
    const Item items[] = {{4, 1, 0x81}, {0, 0, 0x10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {6, 0, 2}};
    V1ETMDecoder decoder(host);
    decoder.decode(ARMETMV1Decoder::EightBit, items, 7);
    ASSERT_EQ(host.records.size(), 4u);
    EXPECT_EQ(host.records[0], record(0, 0x801));
    EXPECT_EQ(host.records[1], record(0, 0x803));
    EXPECT_EQ(host.records[2], record(1, 0x805));
    // A trigger whose bus bits say 2: not executed.
    EXPECT_EQ(host.records[3], record(1, 0x807));
  }
  {
    // A wait before a data item: the packet starts at the wait.
    ImageHost host(0x800);
    host.put16(0x800, 0x6808); // ldr r0, [r1]
    host.put16(0x802, 0xBF00);
    const Item items[] = {{4, 1, 0x81}, {0, 0, 0x10}, {0, 0, 0}, {3, 0, 0x04}, {1, 0, 0x11}, {3, 0, 0x22},
                          {3, 0, 0x33}, {3, 0, 0x44}, {0, 0, 0}};
    V1ETMDecoder decoder(host);
    decoder.decode(ARMETMV1Decoder::EightBit, items, 9);
    ASSERT_EQ(host.records.size(), 3u);
    EXPECT_EQ(host.records[0], record(0, 0x801));
    EXPECT_EQ(host.records[1], record(3, 0x04, 4, 0x44332211));
    EXPECT_EQ(host.records[2], record(0, 0x803));
  }
  {
    // Fewer than three items after a branch: the end.
    ImageHost host(0x800);
    const Item items[] = {{4, 1, 0x81}, {0, 0, 0x10}};
    V1ETMDecoder decoder(host);
    decoder.decode(ARMETMV1Decoder::EightBit, items, 2);
    EXPECT_TRUE(host.records.empty());
  }
  {
    // A 4-bit port: one packet byte from two items.
    ImageHost host(0x800);
    host.put16(0x800, 0xBF00);
    const Item items[] = {{4, 1, 0x1}, {0, 0, 0x8}, {0, 0, 0x0}, {0, 0, 0x1}, {0, 0, 0}};
    V1ETMDecoder decoder(host);
    decoder.decode(ARMETMV1Decoder::FourBit, items, 5);
    ASSERT_EQ(host.records.size(), 2u);
    EXPECT_EQ(host.records[0], record(0, 0x801));
    EXPECT_EQ(host.records[1], record(0, 0x803));
  }
}

// ---- ITM and SWO ---------------------------------------------------------

TEST(ITMDecoder, PartCases)
{
  struct Case
  {
    Bytes bytes;
    TraceRecordList expected;
  };
  const std::vector<Case> cases = {
    {{0x01, 0x41}, {record(4, 0, 1, 0x41)}},
    {{0x0E, 0x0B, 0x20}, {record(6, 0xFFFFFFFFu, 0, 11)}},
    {{0x0E, 0x0B, 0x10}, {record(5, 0xFFFFFFFFu, 0, 11)}},
    {{0x0E, 0x0B, 0x31}, {record(7, 0xFFFFFFFFu, 0, 267)}},
    {{0x17, 0x00, 0x10, 0x00, 0x08}, {record(0, 0x08001001)}},
    {{0x15, 0x00}, {record(8, 0xFFFFFFFFu)}},
    {{0x70}, {record(9, 0xFFFFFFFFu)}},
    {{0x0B, 0x34, 0x12, 0x00, 0x00}, {record(4, 1, 4, 0x1234)}},
    {{0x8E, 0xCD, 0xAB}, {record(2, 0x20000000, 2, 0xABCD)}},  // comparator 0 data write
    {{0xA5, 0x7F}, {record(3, 0x20000200, 1, 0x7F)}},          // comparator 2 data read
    {{0x4E, 0xCD, 0xAB}, {}},                                  // data address offset: skipped
    {{0x47, 1, 2, 3, 4}, {record(0, 0x04030201 + 1)}},         // data trace PC value
    {{0x1D, 0x99}, {record(4, 255, 0, 0x1D)}},                 // discriminator 3: skipped, noted
  };
  for (const Case &c : cases) {
    ImageHost host;
    ITMDecoder decoder(host, c.bytes.data(), c.bytes.size(), 0);
    decoder.decode();
    EXPECT_EQ(host.records, c.expected) << std::hex << int(c.bytes[0]);
  }
  // Timestamps: local deltas add up, the latest record without one gets it.
  const Bytes timed = {0x01, 0x41, 0xC0, 0x85, 0x01, 0x01, 0x42, 0x30, 0x94, 0x81, 0x01};
  ImageHost host;
  ITMDecoder decoder(host, timed.data(), timed.size(), 0);
  decoder.decode();
  ASSERT_EQ(host.records.size(), 2u);
  EXPECT_EQ(host.records[0].timestamp, 133u);
  EXPECT_EQ(host.records[1].timestamp, 136u);
  EXPECT_EQ(decoder.currentTimestamp(), (136u & ~0x3FFFu) | 0x81u);
}

TEST(ITMDecoder, SerialWireOutputToTheConsole)
{
  const Bytes bytes = {0x01, 'H', 0x01, 'i', 0x01, '\n', 0x09, 'X', 0x01, 0x07, 0x17, 0x00, 0x10, 0x00, 0x08};
  ImageHost host;
  SWOITMDecoder decoder(host, bytes.data(), bytes.size());
  decoder.decode();
  EXPECT_EQ(host.console, "Hi\n");
  // Port 1 and a control character are records; the PC sample is counted.
  ASSERT_EQ(host.records.size(), 3u);
  EXPECT_EQ(host.records[0], record(4, 1, 1, 'X'));
  EXPECT_EQ(host.records[1], record(4, 0, 1, 0x07));
  EXPECT_EQ(host.records[2], record(0, 0x08001001));
  EXPECT_EQ(host.counts[0x08001001], 1);
}

// Software and hardware packets written by an encoder, raw and framed,
// decode to what was written.
TEST(ITMDecoder, EncodedPacketsRoundTrip)
{
  std::mt19937 random(11);
  Bytes stream;
  TraceRecordList expected;
  for (int i = 0; i < 3000; ++i) {
    switch (random() % 4) {
    case 0: {
      const int port = int(random() % 32);
      const int sizes[3] = {1, 2, 4};
      const int size = sizes[random() % 3];
      const uint32_t value = uint32_t(random()) & (size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1);
      stream.push_back(uint8_t((port << 3) | (size == 4 ? 3 : size)));
      for (int k = 0; k < size; ++k)
        stream.push_back(uint8_t(value >> (8 * k)));
      expected.push_back(record(4, uint32_t(port), size, value));
      break;
    }
    case 1: {
      const uint32_t number = uint32_t(random() % 512);
      const int function = 1 + int(random() % 3);
      stream.insert(stream.end(), {0x0E, uint8_t(number), uint8_t((function << 4) | (number >> 8))});
      expected.push_back(record(4 + function, 0xFFFFFFFFu, 0, number));
      break;
    }
    case 2: {
      const uint32_t pc = uint32_t(random()) & ~1u;
      stream.push_back(0x17);
      for (int k = 0; k < 4; ++k)
        stream.push_back(uint8_t(pc >> (8 * k)));
      expected.push_back(record(0, pc + 1));
      break;
    }
    default:
      stream.push_back(0x00); // synchronisation filler
      break;
    }
  }
  ImageHost raw;
  ITMDecoder rawDecoder(raw, stream.data(), stream.size(), 0);
  rawDecoder.decode();
  EXPECT_EQ(raw.records, expected);

  FrameWriter writer;
  writer.fullSync();
  for (uint8_t b : stream) {
    writer.add(0x01, b);
    if (random() % 5 == 0)
      writer.add(0x02, uint8_t(random()));
  }
  const Bytes framed = writer.finish();
  ImageHost host;
  ITMDecoder decoder(host, framed.data(), framed.size(), 0x01);
  decoder.decode();
  ASSERT_EQ(host.records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    TraceRecord e = expected[i];
    e.source = 0x01;
    ASSERT_EQ(host.records[i], e) << i;
  }
}

TEST(V3ETMITMDecoder, ITMRecordsSitAmongTheETMRecords)
{
  ImageHost host(0x1000);
  for (uint32_t a = 0x1000; a < 0x1100; a += 2)
    host.put16(a, 0xBF00);
  // Each group in frames of its own: the formatter hands over whole
  // frames, so an ITM byte's place is known to the frame.
  FrameWriter writer;
  writer.fullSync();
  for (uint8_t b : {0x08, 0x00, 0x01, 0x10, 0x00, 0x00, 0x84})
    writer.add(0x10, b);
  writer.fullSync();
  // After one ETM record: port 0 'A'.
  writer.add(0x20, 0x01);
  writer.add(0x20, 'A');
  writer.fullSync();
  writer.add(0x10, 0x88); // two more
  writer.fullSync();
  writer.add(0x20, 0x01);
  writer.add(0x20, 'B');
  const Bytes capture = writer.finish();
  V3ETMITMDecoder decoder(host, capture.data(), capture.size(), 0x10, 0x20);
  decoder.decodeBoth(true, false);
  std::vector<int> kinds;
  for (const TraceRecord &r : host.records)
    kinds.push_back(r.kind);
  EXPECT_EQ(kinds, std::vector<int>({0, 4, 0, 0, 4}));
  EXPECT_EQ(host.records[1], record(4, 0, 1, 'A', 0x20));
  EXPECT_EQ(host.records[4], record(4, 0, 1, 'B', 0x20));
}

// ---- Capture thread --------------------------------------------------

// A link over one end of a socket pair.
class SocketLink : public HDataLink
{
public:
  explicit SocketLink(int fd) : fd(fd) {}
  int read(void *buffer, int count) override
  {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 20);
    if (ready <= 0)
      return ready; // 0: time-out
    const ssize_t n = ::read(fd, buffer, size_t(count));
    return n <= 0 ? -1 : int(n);
  }
  int write(const void *buffer, int count) override { return int(::write(fd, buffer, size_t(count))); }

private:
  int fd;
};

TEST(TraceThread2, CapturesWrapsAndStops)
{
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  SocketLink link(fds[0]);
  QMutex lock;
  auto thread = std::make_unique<TraceThread2>(&link, &lock);
  thread->startCapture();
  // 4 MiB plus 1000 bytes: the buffer wraps once.
  const size_t total = TraceThread2::bufferSize + 1000;
  std::vector<uint8_t> sent(total);
  for (size_t i = 0; i < total; ++i)
    sent[i] = uint8_t(i * 7 + (i >> 12));
  size_t written = 0;
  while (written < total) {
    const ssize_t n = ::write(fds[1], sent.data() + written, std::min<size_t>(65536, total - written));
    ASSERT_GT(n, 0);
    written += size_t(n);
  }
  // Wait until everything arrived.
  for (int i = 0; i < 500; ++i) {
    if (thread->hasWrapped() && thread->snapshot().size() == TraceThread2::bufferSize) {
      const std::vector<uint8_t> snap = thread->snapshot();
      if (snap.back() == sent.back())
        break;
    }
    QThread::msleep(10);
  }
  EXPECT_TRUE(thread->hasWrapped());
  const std::vector<uint8_t> snap = thread->snapshot();
  ASSERT_EQ(snap.size(), TraceThread2::bufferSize);
  // Oldest first: the last 4 MiB sent.
  EXPECT_TRUE(std::equal(snap.begin(), snap.end(), sent.end() - long(TraceThread2::bufferSize)));
  EXPECT_TRUE(thread->stopCapture(1000));
  EXPECT_FALSE(thread->isCapturing());

  // A failed read ends the capture by itself.
  auto second = std::make_unique<TraceThread2>(&link, &lock);
  second->startCapture();
  const uint8_t few[3] = {1, 2, 3};
  ASSERT_EQ(::write(fds[1], few, 3), 3);
  QThread::msleep(50);
  ::close(fds[1]);
  EXPECT_TRUE(second->wait(2000));
  EXPECT_FALSE(second->isCapturing());
  EXPECT_EQ(second->snapshot(), std::vector<uint8_t>({1, 2, 3}));
  ::close(fds[0]);
}

// A link with nothing to read: each read waits out its time-out (as the
// serial link's 1 ms does), then says so; it fails once told to.
class QuietLink : public HDataLink
{
public:
  std::atomic<bool> fail{false};
  int read(void *, int) override
  {
    // (Busy, as a read polling the port is: the thread is on its processor
    // when it lets the lock go.)
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    while (std::chrono::steady_clock::now() < until) {
    }
    return fail ? -1 : 0;
  }
  int write(const void *, int count) override { return count; }
};

// The thread holds the lock through every read of the link; snapshots
// taken meanwhile (the owner's, from the GUI thread) still get it.
TEST(TraceThread2, SnapshotsGetTheLockWhileTheLinkIsQuiet)
{
  QuietLink link;
  QMutex lock;
  TraceThread2 thread(&link, &lock);
  thread.startCapture();
  std::atomic<int> taken{0};
  auto snapshots = std::async(std::launch::async, [&]() {
    for (int i = 0; i < 100; ++i) {
      EXPECT_TRUE(thread.snapshot().empty());
      ++taken;
    }
  });
  const bool inTime = snapshots.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const int takenInTime = taken.load();
  // (Failing the link ends the capture and frees the lock for good.)
  link.fail = true;
  snapshots.wait();
  EXPECT_TRUE(inTime) << "only " << takenInTime << " of 100 snapshots got the lock in 30 s";
  EXPECT_TRUE(thread.wait(30000));
  EXPECT_FALSE(thread.isCapturing());
}

TEST(ARMETMTracepoint, NeverSetInTheTarget)
{
  ARMETMTracepoint tracepoint(0x1000, 0x100, 0, 0xFFFFFFFF, 0, 0);
  tracepoint.apply();
  EXPECT_FALSE(tracepoint.isSetAt(0x1000));
  bool ignored = true;
  EXPECT_FALSE(tracepoint.shouldStop(0x1000, ignored));
  EXPECT_TRUE(tracepoint.contains(0x1080));
  EXPECT_FALSE(tracepoint.contains(0x1100));
  tracepoint.lift();
}

} // namespace
