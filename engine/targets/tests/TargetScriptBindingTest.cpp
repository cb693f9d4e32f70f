// The script methods of target connections, run as target scripts through
// the hooks against a RAM memory and a software JTAG chain.
#include "LoadFileTestSupport.h"
#include "TapChainModel.h"

#include "Checksums.h"
#include "ESConversions.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

using lftest::errorOf;

QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A target whose listed values include one setting of its own.
class ScriptTarget : public TapChainTarget
{
public:
  ScriptTarget(TargetInterfaceHelperFunctions *helper, FakeMemory *memory)
      : TapChainTarget(helper, memory,
                       {TapDevice(4, 0x3F0F0F0F, 0xE), TapDevice(4, 0x4BA00477, 0xE)}),
        speedClass(QStringLiteral("speed"), PropertyClass::String, QString(), QStringLiteral("Adapter"),
                   QStringLiteral("Speed"), QStringLiteral("Clock"), QStringLiteral("1000")),
        speed(&speedClass)
  {
  }
  void propertyValues(PropertyValueList &list) override
  {
    list.appendUnique(&speed);
    TapChainTarget::propertyValues(list);
  }
  PropertyClass speedClass;
  TargetInterfacePropertyValue speed;
};

struct Script : ::testing::Test
{
  RecordingHelper helper;
  FakeMemory ram{0x20000000, 0x2000, false, 4};
  ScriptTarget target{&helper, &ram};
  QTemporaryDir dir;

  void SetUp() override
  {
    helper.target = &target;
    helper.properties["dir"] = dir.path();
  }

  // Runs the text as the reset script; the messages it wrote.
  QStringList run(const QString &script)
  {
    helper.calls.clear();
    helper.properties["target_reset_script"] = script;
    target.prepareForDownload(false);
    QStringList out;
    for (const QString &c : helper.calls)
      if (c.startsWith("message ") && !c.startsWith("message Executing script"))
        out << c.mid(8);
    return out;
  }

  ESObject *prototype()
  {
    target.prepareForDownload(false);
    ESValue v = helper.context->getProperty(helper.context->globalObject, internAtom("TargetInterface"));
    return v.isObject() ? v.object : nullptr;
  }
};

} // namespace

// The method table as users see it, checked against the table kept beside
// the tests: name, full name, declared length, method index and help text.
TEST_F(Script, MethodTable)
{
  helper.properties["target_reset_script"] = "1";
  ESObject *proto = prototype();
  ASSERT_NE(proto, nullptr);
  QFile table(QStringLiteral(MORVALEN_TEST_DATA "/script-methods.txt"));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
  ESContext *c = helper.context.get();
  int rows = 0;
  while (!table.atEnd()) {
    const QString line = QString::fromUtf8(table.readLine()).chopped(1);
    if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
      continue;
    const QStringList f = line.split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 5) << line.toStdString();
    SCOPED_TRACE(f[0].toStdString());
    rows++;
    ESValue method = c->getProperty(proto, internAtom(f[0]));
    ASSERT_TRUE(method.isObject());
    EXPECT_EQ(toString(c, method.object->value), f[1]);
    EXPECT_EQ(toUint32(c, c->getProperty(method.object, esAtoms().length)), f[2].toUInt());
    EXPECT_EQ(method.object->methodIndex, f[3].toInt());
    EXPECT_EQ(toString(c, c->getProperty(method.object, esAtoms().help)), f[4]);
  }
  EXPECT_EQ(rows, 42);
  // One prototype holds both method sets: nothing else was added to it.
  ESEvalResult r = c->evaluate(QStringLiteral("count.js"),
                               QStringLiteral("var n = 0; for (var k in TargetInterface) n++; n"));
  EXPECT_EQ(toInt32(c, r.value), 42);
}

TEST_F(Script, EveryMemoryAndPropertyMethod)
{
  {
    QFile f(dir.filePath("three.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x80\xff", 3));
  }
  helper.properties["greeting"] = "hello $(dir)";
  const QStringList out = run(R"(
    var T = TargetInterface, a = 0x20000000;
    T.message('pokeByte ' + (T.pokeByte(a, 0x1FF) == a));
    T.message('peekByte ' + T.peekByte(a));
    T.pokeUint16(a + 2, 0x1ABCD);
    T.message('peekUint16 ' + T.peekUint16(a + 2).toString(16));
    T.pokeUint32(a + 4, 0xDEADBEEF);
    T.message('peekUint32 ' + T.peekUint32(a + 4).toString(16));
    T.pokeWord(a + 8, 0x12345678);
    T.message('peekWord ' + T.peekWord(a + 8).toString(16));
    T.pokeBytes(a + 16, [1, 2, 3, 300]);
    T.message('peekBytes ' + T.peekBytes(a + 16, 4) + ' empty ' + T.peekBytes(a, 0).length);
    T.pokeMultUint16(a + 32, [0x1111, 0x2222]);
    T.message('peekMultUint16 ' + T.peekMultUint16(a + 32, 2));
    T.pokeMultUint32(a + 40, [0x11223344, 5]);
    T.message('peekMultUint32 ' + T.peekMultUint32(a + 40, 2));
    T.message('crc32 ' + T.crc32(a + 16, 4).toString(16));
    T.eraseBytes(a + 64, 32);
    T.message('delay ' + T.delay(1));
    T.message('readBinary ' + T.readBinary('$(dir)/three.bin'));
    T.message('readBinary missing ' + T.readBinary('$(dir)/none.bin'));
    T.writeBinary('$(dir)/out.bin', [65, 66, 67]);
    T.peekBinary(a + 16, 4, '$(dir)/peek.bin');
    T.pokeBinary(a + 128, '$(dir)/three.bin');
    T.message('setDeviceTypeProperty ' + T.setDeviceTypeProperty('Custom board'));
    T.message('getProjectProperty ' + T.getProjectProperty('greeting'));
    T.message('getProjectProperty missing ' + T.getProjectProperty('nothing'));
    T.message('getTargetProperty ' + T.getTargetProperty('speed'));
    T.setTargetProperty('speed', 4000);
    T.message('getTargetProperty set ' + T.getTargetProperty('speed'));
    T.message('getTargetProperty missing ' + T.getTargetProperty('nothing'));
    T.setTargetProperty('nothing', 1);
    T.message('expandMacro ' + T.expandMacro('$(greeting)!'));
    T.message('isStopped ' + T.isStopped());
    T.reset(); T.go(); T.stop();
    1;
  )");
  const QString crc = QString::number(crc32("\x01\x02\x03\x2c", 4), 16);
  const QStringList expected = {
      "pokeByte true",
      "peekByte 255",
      "peekUint16 abcd",
      "peekUint32 deadbeef",
      "peekWord 12345678",
      "peekBytes 1,2,3,44 empty 0",
      "peekMultUint16 4369,8738",
      "peekMultUint32 287454020,5",
      "crc32 " + crc,
      "delay 1",
      "readBinary 0,128,255",
      "readBinary missing undefined",
      "setDeviceTypeProperty Custom board",
      "getProjectProperty hello " + dir.path(),
      "getProjectProperty missing undefined",
      "getTargetProperty 1000",
      "getTargetProperty set 4000",
      "getTargetProperty missing undefined",
      "expandMacro hello " + dir.path() + "!",
      "isStopped true",
  };
  EXPECT_EQ(out, expected);
  EXPECT_EQ(ram.at(0x20000002, 2), QByteArray("\xcd\xab", 2));
  EXPECT_EQ(ram.log.filter("e 20000040 32").size(), 1);
  EXPECT_EQ(ram.beginEraseCalls, 1);
  EXPECT_EQ(ram.endEraseCalls, 1);
  EXPECT_EQ(readFile(dir.filePath("out.bin")), QByteArray("ABC"));
  EXPECT_EQ(readFile(dir.filePath("peek.bin")), QByteArray("\x01\x02\x03\x2c", 4));
  EXPECT_EQ(ram.at(0x20000080, 3), QByteArray("\x00\x80\xff", 3));
  EXPECT_EQ(target.deviceType(), QStringLiteral("Custom board"));
  EXPECT_EQ(target.resets, 1);
  EXPECT_EQ(target.goes, 1);
  EXPECT_EQ(target.stops, 1);
  EXPECT_TRUE(helper.calls.contains("expandProjectMacros $(greeting)!"));
}

TEST_F(Script, BlockTransfersToFilesRespectTheBlockLimits)
{
  ram.readLimit = 100;
  ram.writeLimit = 64;
  for (int i = 0; i < 250; i++)
    ram.bytes[size_t(i)] = uint8_t(i);
  run("TargetInterface.peekBinary(0x20000000, 250, '$(dir)/p.bin'); TargetInterface.pokeBinary(0x20001000, '$(dir)/p.bin'); 1");
  EXPECT_EQ(ram.log.filter("r ").join(" "), QStringLiteral("r 20000000 100 r 20000064 100 r 200000c8 50"));
  EXPECT_EQ(ram.log.filter("w ").join(" "), QStringLiteral("w 20001000 64 w 20001040 64 w 20001080 64 w 200010c0 58"));
  EXPECT_EQ(ram.at(0x20001000, 250), ram.at(0x20000000, 250));
}

TEST_F(Script, FailuresEndTheScriptWithAnError)
{
  ram.unreadable.insert(0x20000010);
  const QString noDir = dir.filePath("no/such/dir/f.bin");
  struct Case
  {
    QString script;
    std::string error;
  } cases[] = {
      {"TargetInterface.peekByte(0x20000010)", "cannot read target memory at 0x20000010"},
      {"TargetInterface.peekUint32(0x2000000E)", "cannot read target memory at 0x2000000e"},
      {"TargetInterface.peekBytes(0x20000000, 32)", "cannot read target memory at 0x20000000"},
      {"TargetInterface.peekMultUint16(0x20000000, 32)", "cannot read target memory at 0x20000000"},
      {"TargetInterface.peekMultUint32(0x20000000, 32)", "cannot read target memory at 0x20000000"},
      {"TargetInterface.crc32(0x20000008, 16)", "cannot read target memory at 0x20000008"},
      {"TargetInterface.peekBinary(0x20000000, 64, '" + dir.filePath("never.bin") + "')",
       "cannot read target memory at 0x20000000"},
      {"TargetInterface.writeBinary('" + noDir + "', [1])", "cannot create " + noDir.toStdString()},
      {"TargetInterface.peekBinary(0x20000100, 4, '" + noDir + "')", "cannot create " + noDir.toStdString()},
      {"TargetInterface.pokeBinary(0x20000000, '" + noDir + "')", "cannot open " + noDir.toStdString()},
      {"TargetInterface.peekBytes(0x20000000, 0xFFFFFFFF)", "block of 4294967295 bytes is too large"},
      {"TargetInterface.error('board not ready'); 1", "board not ready"},
      {"TargetInterface.pokeBytes(0x20000000, 5)", "Error: array argument expected"},
      {"TargetInterface.pokeUint32(0x30000000, 1)", "write outside memory at 0x30000000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script.toStdString());
    EXPECT_EQ(errorOf([&] { run(c.script); }), c.error);
    if (c.error == "board not ready") {
      EXPECT_TRUE(helper.calls.contains("message error: board not ready"));
    }
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("never.bin"))) << "a failed read left a file behind";
  // A failed erase still ends the erase series.
  ram.throwOnErase = true;
  EXPECT_EQ(errorOf([&] { run("TargetInterface.eraseBytes(0x20000000, 16)"); }), "erase failed");
  EXPECT_EQ(ram.beginEraseCalls, ram.endEraseCalls);
}

TEST_F(Script, WritersReplaceFilesWhole)
{
  const QString path = dir.filePath("keep.bin");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous contents");
  }
  // An array with a value that cannot convert ends the script before the
  // file is touched.
  EXPECT_NE(errorOf([&] { run("TargetInterface.writeBinary('" + path + "', {length: 2, 0: 1, 1: 2})"); }), "");
  EXPECT_EQ(readFile(path), QByteArray("previous contents"));
  run("TargetInterface.writeBinary('" + path + "', [9, 8]); 1");
  EXPECT_EQ(readFile(path), QByteArray("\x09\x08", 2));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "a temporary file was left";
}

TEST_F(Script, JtagMethodsReachTheChain)
{
  target.resetTAP();
  const QStringList out = run(R"(
    var T = TargetInterface;
    T.message('selectDevice ' + T.selectDevice(0, 0, 0, 0));
    T.fillScanChain(false, 0, 63);
    T.message('scanDR ' + T.scanDR(64, 1));
    T.message('idcodes ' + T.unpackScanChain(0, 31).toString(16) + ' ' + T.unpackScanChain(32, 63).toString(16));
    T.selectDevice(4, 0, 1, 0);
    T.packScanChain(0xF, 0, 3);
    T.scanIR(4, 1);
    T.message('captured ' + T.unpackScanChain(0, 3));
    T.fillScanChain(true, 0, 0);
    T.scanDR(1, 2);
    T.message('bypass ' + T.unpackScanChain(0, 0));
    T.setTMS(1); T.cycleTCK(5);
    T.setTDI(0);
    T.message('getTDO ' + T.getTDO());
    1;
  )");
  EXPECT_EQ(out, (QStringList{"selectDevice 0", "scanDR 64", "idcodes 4ba00477 3f0f0f0f", "captured 1", "bypass 0",
                              "getTDO 0"}));
  EXPECT_EQ(target.state(), TapDevice::TestLogicReset);
  EXPECT_EQ(target.irPre, 4);
  EXPECT_EQ(target.drPre, 1);
}

TEST_F(Script, DelaySleeps)
{
  QElapsedTimer timer;
  timer.start();
  const QStringList out = run("TargetInterface.message('' + TargetInterface.delay(250)); 1");
  EXPECT_GE(timer.elapsed(), 250);
  EXPECT_EQ(out, QStringList{"250"});
}
