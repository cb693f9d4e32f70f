// The serial loader target against the loader emulator on a pty pair:
// download, verify and upload of a toolchain-made Intel hex, the request
// sizes, busy and silent loaders, bad replies and the information reply.
#include "LoaderEmulator.h"
#include "LoadFileTestSupport.h"
#include "PtyPair.h"
#include "TargetTestSupport.h"

#include "Checksums.h"
#include "HException.h"
#include "HIOInterface.h"
#include "IntelHexBuffer.h"
#include "IntelHexLoadFile.h"
#include "LoadFileSections.h"
#include "LoaderProtocol.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SerialLoaderTargetInterface.h"
#include "TargetInterfacePropertyValue.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace ttest;
using lftest::errorOf;

namespace {

// Base of the emulated flash. Tests turn a target address into an offset by subtracting it, and
// the srec_cat call repeats the same value as its negative offset, so the two must change
// together.
const uint32_t flashBase = 0x08000000;

// Joins the target to the emulator: the emulator serves the pty's master side, the target opens
// the slave side by path. SetUp stops short of connecting, so each test can script replies or
// change properties first. Googletest builds a new fixture per test, so scripted replies and
// recorded requests do not carry over.
struct SerialLoader : ::testing::Test
{
  PtyPair pty;
  std::unique_ptr<LoaderEmulator> loader;
  RecordingHelper helper;
  std::unique_ptr<SerialLoaderTargetInterface> target;
  // The delay setLoaderBusyDelay() returned when SetUp replaced it; TearDown puts it back because
  // the setting lives outside the fixture object.
  int savedDelay = 0;

  void SetUp() override
  {
    ASSERT_TRUE(pty.ok());
    loader.reset(new LoaderEmulator(pty.master, flashBase, 0x40000, 0x400));
    target.reset(new SerialLoaderTargetInterface(&helper));
    helper.target = target.get();
    target->portValue()->setValue(QString::fromStdString(pty.slavePath));
    target->baudRateValue()->setValue(QStringLiteral("115200"));
    target->timeoutValue()->setValue(QStringLiteral("1000"));
    savedDelay = setLoaderBusyDelay(20);
  }
  void TearDown() override
  {
    setLoaderBusyDelay(savedDelay);
    // The target goes first, while the emulator is still there at the other end of the pty.
    target.reset();
    loader.reset();
  }

  // Copies a range out of the emulator's memory, bypassing the protocol, so a check does not
  // depend on the target's own read path. Address 0x08000400 becomes offset 0x400. The range must
  // lie inside the 0x40000 bytes of flash, as nothing here clips it.
  QByteArray flashBytes(uint32_t address, uint32_t length)
  {
    const std::vector<unsigned char> m = loader->memory();
    return QByteArray(reinterpret_cast<const char *>(m.data()) + (address - flashBase), int(length));
  }
};

} // namespace

TEST(LoaderChecksum, CheckValue)
{
  // The digits 1 to 9 are the customary CRC check input. This result belongs to the unreflected
  // CRC-32 with polynomial 0x04C11DB7; the reflected one used by zip gives 0xCBF43926, so a mix-up
  // of bit order shows here.
  EXPECT_EQ(crc32("123456789", 9), 0xFC891918u);
}

TEST_F(SerialLoader, PropertiesAndDefaults)
{
  // A separate instance is needed because SetUp has already changed the port, baud rate and
  // time-out of the fixture's target.
  SerialLoaderTargetInterface fresh(&helper);
  PropertyValueList list;
  fresh.propertyValues(list);
  ASSERT_EQ(list.size(), 4) << "not connected: no device type";
  const char *names[] = {"port", "baudrate", "bits", "timeout"};
  const char *values[] = {"/dev/ttyS0", "9600", "8", "5000"};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(list.at(i)->propertyClass()->name(), QString::fromLatin1(names[i]));
    EXPECT_EQ(list.at(i)->valueText(), QString::fromLatin1(values[i]));
    EXPECT_EQ(list.at(i)->propertyClass()->group(), QStringLiteral("Serial Port"));
  }
  EXPECT_EQ(fresh.interfaceName(), QStringLiteral("Serial Loader Target Interface"));
  EXPECT_EQ(fresh.flags(), 0x14Fu);
  EXPECT_EQ(fresh.linkTimeout(), 5000);
  EXPECT_FALSE(fresh.isConnected());
  EXPECT_FALSE(fresh.isStopped());
  EXPECT_FALSE(fresh.eraseAllBeforeDownload());
  // The object serves as its own flash interface; the cast picks the base subobject, whose address
  // can differ from that of the whole object.
  EXPECT_EQ(fresh.flashMemory(), static_cast<TargetMemoryInterface *>(&fresh));
  EXPECT_EQ(fresh.memory(), fresh.flashMemory());
  // The RequestSizes test sees these limits again as the lengths of the requests that reach the
  // emulator.
  EXPECT_EQ(fresh.writeBlockLimit(), 1024u);
  EXPECT_EQ(fresh.readBlockLimit(), 1024u);
  EXPECT_EQ(fresh.fillBlockLimit(), 1024u);
  EXPECT_EQ(fresh.eraseBlockLimit(), 10240u);
  EXPECT_EQ(fresh.verifyBlockLimit(), 65536u);
  EXPECT_FALSE(fresh.supportsDifferentialDownload());
  // A memory operation without a connection fails plainly.
  EXPECT_EQ(errorOf([&] { fresh.peekUint8(flashBase); }), "target not connected");
  // The saved definition keeps what differs from the defaults.
  QDomDocument d;
  QDomElement e = d.createElement("target");
  target->saveProperties(e);
  EXPECT_EQ(e.attribute("baudrate"), QStringLiteral("115200"));
  EXPECT_EQ(e.attribute("timeout"), QStringLiteral("1000"));
  // SetUp never touches bits, so it still has its default of 8 and is left out.
  EXPECT_FALSE(e.hasAttribute("bits"));
}

TEST_F(SerialLoader, DownloadVerifyAndUploadOfAToolchainImage)
{
  const QString hexPath = lftest::fixture("blink.hex");
  const QString binPath = lftest::fixture("blink.bin");
  ASSERT_TRUE(QFile::exists(hexPath)) << "the ARM test program was not built";
  // The flash must hold something other than the erased state here, or the first download would
  // verify even without an erase.
  loader->dirty();
  target->connect(QString());
  ASSERT_TRUE(target->isConnected());
  IntelHexLoadFile file(hexPath);
  const QByteArray reference = lftest::readAll(binPath);
  ASSERT_FALSE(reference.isEmpty());

  // A download without its erase leaves the dirty flash showing through.
  target->download(&file, hexPath.toUtf8().constData(), false, false);
  EXPECT_FALSE(target->verify(&file, hexPath.toUtf8().constData(), false, false));

  // Erase, program and verify in one session.
  target->beginMemoryProgramming();
  target->eraseLoadFile(&file, hexPath.toUtf8().constData(), false, false);
  target->download(&file, hexPath.toUtf8().constData(), false, false);
  EXPECT_TRUE(target->verify(&file, hexPath.toUtf8().constData(), false, false));
  target->endMemoryProgramming();
  EXPECT_TRUE(helper.calls.contains("end Download successful"));

  // The flash holds objcopy's binary image wherever the file has bytes.
  LoadFileSections &sections = file.sections();
  // The comparison goes section by section because the binary image also has bytes for gaps
  // between sections, which the hex file says nothing about. The binary starts at flashBase, so a
  // section at 0x08000100 is compared from offset 0x100.
  for (LoadFileSectionInterface *s : sections.list())
    EXPECT_EQ(flashBytes(s->address(), s->size()), reference.mid(int(s->address() - flashBase), int(s->size())))
        << std::hex << s->address();

  // Upload into new sections, write them as Intel hex and let srec_cat turn
  // that into a binary image: it equals objcopy's.
  LoadFileSections uploaded;
  // The load file supplies the ranges to read and the bytes come from the loader, so this also
  // exercises the read path that flashBytes() avoids.
  target->upload(&file, "blink.hex", &uploaded);
  ASSERT_EQ(uploaded.count(), sections.count());
  lftest::Scratch scratch;
  const QString upHex = scratch.path("up.hex");
  {
    // The inner block ends the writer's life before srec_cat opens the file.
    IntelHexBuffer writer(upHex);
    for (LoadFileSectionInterface *s : uploaded.list()) {
      // Setting the address anew for each section keeps gaps out of the hex file.
      writer.setAddress(s->address());
      for (uint32_t i = 0; i < s->size(); i++)
        writer.putByte(s->data()[i]);
    }
    writer.finish(0);
  }
  const QString srecCat = QStringLiteral(MORVALEN_SREC_CAT);
  ASSERT_FALSE(srecCat.isEmpty()) << "srec_cat is missing";
  const QString upBin = scratch.path("up.bin");
  // The negative offset moves the image down to address 0. Without it the binary output would
  // begin with 128 MiB of filler for the addresses below 0x08000000.
  ASSERT_EQ(lftest::run(srecCat, {upHex, "-Intel", "-offset", "-0x08000000", "-o", upBin, "-Binary"}), 0);
  EXPECT_EQ(lftest::readAll(upBin), reference);
  target->disconnect();
  EXPECT_FALSE(target->isConnected());
}

TEST_F(SerialLoader, RequestSizes)
{
  target->connect(QString());
  // An upload of 3000 bytes: reads of 1024, 1024 and 952.
  BlockLoadFile file({named(".text", flashBase, QByteArray(3000, 0))});
  LoadFileSections uploaded;
  // Clearing the log before each step matters because the expected lists are exact and would
  // otherwise include requests from earlier steps.
  loader->clearRequests();
  target->upload(&file, "f", &uploaded);
  EXPECT_EQ(loader->lengthsOf(LoaderReadMemory), (std::vector<uint32_t>{1024, 1024, 952}));
  // Erasing 0x3000 bytes: erases of 10240 and 2048.
  AddressRangeList done;
  loader->clearRequests();
  // 0x3000 is 12288, one full erase block of 10240 plus the remaining 2048.
  target->eraseRange(target.get(), done, flashBase, 0x3000);
  EXPECT_EQ(loader->lengthsOf(LoaderEraseMemory), (std::vector<uint32_t>{10240, 2048}));
  // Verifying 100 KB: CRC ranges of 65536 and 36864.
  const QByteArray image = pattern(102400, 21);
  BlockLoadFile big({named(".big", flashBase, image)});
  target->eraseAll();
  target->download(&big, "big", false, false);
  // Dropped after the download, so the CRC requests counted below come from verify() alone.
  loader->clearRequests();
  EXPECT_TRUE(target->verify(&big, "big", false, false));
  EXPECT_EQ(loader->lengthsOf(LoaderCrc32), (std::vector<uint32_t>{65536, 36864}));
  EXPECT_EQ(flashBytes(flashBase, 102400), image);
  // eraseAll of the loader is the plain erase-all request.
  loader->clearRequests();
  // Emptied so that the check below proves eraseAll() made no call on the helper.
  helper.calls.clear();
  target->eraseAll();
  ASSERT_EQ(loader->requests().size(), 1u);
  EXPECT_EQ(loader->requests()[0].command, LoaderEraseAll);
  EXPECT_TRUE(helper.calls.isEmpty());
}

TEST_F(SerialLoader, BusyLoaderIsRetried)
{
  loader->scriptReply(LoaderConnect, "\xFE\xFF");
  loader->scriptReply(LoaderConnect, "\xFE\xFF");
  target->connect(QString());
  EXPECT_TRUE(target->isConnected());
  // Two scripted busy replies and then the emulator's own answer make three connect requests.
  EXPECT_EQ(loader->lengthsOf(LoaderConnect).size(), 3u);
}

TEST_F(SerialLoader, RefusedConnectLeavesTheInterfaceDisconnected)
{
  // The explicit length is needed because the status byte is zero: built from the bare literal,
  // the string would end after the tag.
  loader->scriptReply(LoaderConnect, std::string("\xFE\x00", 2));
  EXPECT_EQ(errorOf([&] { target->connect(QString()); }), "connect failed");
  EXPECT_FALSE(target->isConnected());
  loader->scriptReply(LoaderConnect, std::string("\x12\x01", 2));
  EXPECT_EQ(errorOf([&] { target->connect(QString()); }), "connect failed, unexpected tag returned");
  EXPECT_FALSE(target->isConnected());
  // A missing port: the message names it and gives the system's reason.
  target->portValue()->setValue(QStringLiteral("/nonexistent/tty"));
  EXPECT_EQ(errorOf([&] { target->connect(QString()); }),
            "serial port /nonexistent/tty: open error " + std::string(std::strerror(ENOENT)) + "(" +
                std::to_string(ENOENT) + ")");
  EXPECT_FALSE(target->isConnected());
}

TEST_F(SerialLoader, SilentDisconnectKeepsTheConnectionWithinTheLinkTimeout)
{
  target->timeoutValue()->setValue(QStringLiteral("200"));
  target->connect(QString());
  // An empty scripted reply makes the emulator stay silent for this one request; the second
  // disconnect below gets its normal answer.
  loader->scriptReply(LoaderDisconnect, std::string());
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(errorOf([&] { target->disconnect(); }),
            "hardware error: serial link " + pty.slavePath + " read timed out");
  // The interface's own time-out, not the 5000 ms default, bounded the wait.
  EXPECT_LT(timer.elapsed(), 3000);
  // A failed disconnect must leave the interface connected, otherwise the caller could not try
  // again.
  EXPECT_TRUE(target->isConnected());
  target->disconnect();
  EXPECT_FALSE(target->isConnected());
}

TEST_F(SerialLoader, BadRepliesEndInTheProtocolsErrors)
{
  target->timeoutValue()->setValue(QStringLiteral("200"));
  target->connect(QString());
  // One row per bad reply: the command whose next answer is replaced, the raw bytes sent instead,
  // the call that provokes it and the exact error text expected.
  struct Case
  {
    unsigned char command;
    std::string reply;
    std::function<void()> run;
    std::string error;
  };
  unsigned char buffer[64];
  // A time-out names the serial link it happened on, not a JTAG adapter.
  const std::string timedOut = "hardware error: serial link " + pty.slavePath + " read timed out";
  // A good reply to the 16-byte read is 18 bytes: tag, status and data. Four bytes with a good
  // header therefore time out, while the two-byte replies with a wrong tag or a zero status give
  // their own errors at once, which shows that the header is judged before the data is waited for.
  const Case cases[] = {
      {LoaderReadMemory, std::string("\xFB\x01\x01\x02", 4), [&] { target->readBytes(flashBase, 16, buffer); },
       timedOut},
      {LoaderReadMemory, std::string("\xF0\x01", 2), [&] { target->readBytes(flashBase, 16, buffer); },
       "memory read failed, unexpected tag returned"},
      {LoaderReadMemory, std::string("\xFB\x00", 2), [&] { target->readBytes(flashBase, 16, buffer); },
       "memory read failed"},
      {LoaderWriteMemory, std::string("\xFC", 1), [&] { target->writeBytes(flashBase, 4, buffer); },
       timedOut},
      {LoaderWriteMemory, std::string("\xFC\x00", 2), [&] { target->writeBytes(flashBase, 4, buffer); },
       "memory write failed"},
      {LoaderEraseMemory, std::string("\x01\x01", 2), [&] { target->erase(flashBase, 4, nullptr, nullptr); },
       "memory erase failed, unexpected tag returned"},
      {LoaderEraseAll, std::string("\xF9\x00\x00\x00", 4), [&] { target->eraseAll(); }, "memory erase all failed"},
      {LoaderCrc32, std::string("\xF8\x01\x00", 3), [&] { target->verifyBytes(flashBase, 4, buffer); },
       timedOut},
      {LoaderGetInfo, std::string("\xF8") + std::string(76, '\0'),
       [&] {
         LoaderInfo info;
         target->loaderInfo(info);
       },
       "get loader info failed, unexpected tag returned"},
      {LoaderGetInfo, std::string("\xF7\x01\x02", 3),
       [&] {
         LoaderInfo info;
         target->loaderInfo(info);
       },
       timedOut},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    loader->scriptReply(c.command, c.reply);
    EXPECT_EQ(errorOf(c.run), c.error);
    // Whatever the bad reply left on the line is gone before the next request.
    usleep(250 * 1000);
    // The pause before this is longer than the 200 ms link time-out, and the next case starts only
    // once connect() has returned without an error.
    target->connect(QString());
  }
  // A memory failure inside a download ends it with its own message.
  loader->scriptReply(LoaderWriteMemory, std::string("\xFC\x00", 2));
  BlockLoadFile file({named(".text", flashBase, pattern(64, 3))});
  // The text is the same as for the direct write above, so download() passes the error on
  // unchanged while still reporting the failed end to the helper.
  EXPECT_EQ(errorOf([&] { target->download(&file, "f", false, false); }), "memory write failed");
  EXPECT_TRUE(helper.calls.contains("end Download failed"));
}

TEST_F(SerialLoader, LoaderInformation)
{
  target->connect(QString());
  LoaderInfo info;
  target->loaderInfo(info);
  EXPECT_EQ(info.word0, 3);
  EXPECT_EQ(info.word1, 7);
  // The first two words mirror the base address and flash size that SetUp gave the emulator.
  EXPECT_EQ(info.words[0], flashBase);
  EXPECT_EQ(info.words[1], 0x40000u);
  EXPECT_EQ(info.majorVersion, 2);
  EXPECT_EQ(info.minorVersion, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(info.block)), "sector flash emulator");
}

TEST_F(SerialLoader, GarbledRepliesNeverHangOrOverrun)
{
  target->timeoutValue()->setValue(QStringLiteral("100"));
  target->connect(QString());
  // Each round takes its length from byte i and its data from offset 20 * i. The furthest byte
  // used is 228, well inside the 400.
  const QByteArray noise = pattern(400, 77);
  unsigned char buffer[20];
  for (int i = 0; i < 12; i++) {
    SCOPED_TRACE(i);
    // Up to 9 bytes: never the 18 bytes a good reply to this read needs.
    const int length = uint8_t(noise[i]) % 10;
    loader->scriptReply(LoaderReadMemory, noise.mid(20 * i, length).toStdString());
    // Refilled each round so that bytes 16 to 19, beyond the 16 requested, act as a guard against
    // writing too far.
    std::memset(buffer, 0xEE, sizeof buffer);
    QElapsedTimer timer;
    timer.start();
    EXPECT_NE(errorOf([&] { target->readBytes(flashBase, 16, buffer); }), "");
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(buffer[16], 0xEE) << "the reply was written past the request";
    usleep(150 * 1000);
    target->connect(QString());
  }
  // The loader still answers well afterwards.
  EXPECT_TRUE(target->readBytes(flashBase, 16, buffer));
}

TEST(LoaderLink, ExactTransfers)
{
  // A link that moves at most `available` bytes per call. The amount is not used up, so a second
  // call would deliver as many again.
  struct ShortLink : HIOInterface
  {
    int available = 0;
    int read(void *buffer, int count) override
    {
      const int n = std::min(count, available);
      std::memset(buffer, 0x42, size_t(n));
      return n;
    }
    int write(const void *, int count) override { return std::min(count, available); }
  } link;
  unsigned char buffer[8];
  link.available = 8;
  LoaderTargetInterface::readAll(link, buffer, 8);
  LoaderTargetInterface::writeAll(link, buffer, 8);
  EXPECT_EQ(buffer[7], 0x42);
  // With 5 of 8 bytes available, a second call would supply the other 3. The expected errors thus
  // show that one short transfer already counts as a time-out and is not continued.
  link.available = 5;
  EXPECT_EQ(errorOf([&] { LoaderTargetInterface::readAll(link, buffer, 8); }), "read timed out");
  EXPECT_EQ(errorOf([&] { LoaderTargetInterface::writeAll(link, buffer, 8); }), "write timed out");
  // A zero-length read must return normally: 0 bytes asked for and 0 delivered is a complete
  // transfer, and an exception here would fail the test.
  LoaderTargetInterface::readAll(link, buffer, 0);
}
