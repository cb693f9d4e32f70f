// The Loader's target side: selecting a target by a configured name, by an
// entry of the target definition file or by a kind, the connection checks,
// and downloads of toolchain-made load files to the simulator and to the
// serial loader emulator on a pseudo-terminal (erase, program, verify, the
// overlap check, verification failures, flash loaders).
#include "LoaderTestSupport.h"

// The shared test fakes of the target layer, built into this binary.
#include "../../../engine/foundation/tests/PtyPair.cpp"
#include "../../../engine/targets/tests/LoaderEmulator.cpp"
#include "../../../engine/targets/tests/TargetTestSupport.cpp"

#include "ARMElfDwarfFiles.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceFactory.h"
#include "ElfDwarfFile.h"
#include "EnvironmentSettings.h"
#include "HException.h"
#include "IntelHexLoadFile.h"
#include "Loader.h"
#include "LoaderProtocol.h"
#include "Path.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "SerialLoaderTargetInterface.h"
#include "Settings.h"
#include "StringListText.h"
#include "TargetMemoryInterface.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using namespace loadertest;

namespace {

const uint32_t serialFlashBase = 0x08000000;

QString errorOf(const std::function<void()> &work)
{
  try {
    work();
  } catch (const HException &e) {
    return QString::fromUtf8(e.text());
  }
  return QStringLiteral("(no error)");
}

QString propertyText(TargetInterface *target, const QString &name)
{
  PropertyValueList values;
  target->propertyValues(values);
  for (PropertyValue *v : values)
    if (v && v->propertyClass() && v->propertyClass()->name() == name)
      return v->valueText();
  return QStringLiteral("(none)");
}

// Settings that are never saved on a timer.
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// A Loader over the ARM factory, with settings and an installation
// directory of its own.
struct LoaderTarget : ::testing::Test
{
  QTemporaryDir directory;
  CortexM3Helper helper;
  std::unique_ptr<ARMTargetInterfaceFactory> factory;
  std::unique_ptr<EnvironmentSettings> settings;
  Loader loader;
  std::vector<std::unique_ptr<LoadFileInterface>> ownedFiles;

  void SetUp() override
  {
    ASSERT_TRUE(directory.isValid());
    EnvironmentSettings::setRootUserDirectory(directory.path() + QStringLiteral("/user"));
    settings = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings->setSaveEnabled(false);
    factory = std::make_unique<ARMTargetInterfaceFactory>(&helper);
    loader.setTargetInterfaceFactory(factory.get());
    loader.setInstallDirectory(directory.path());
  }
  void TearDown() override
  {
    loader.loadFiles().clear();
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(QString());
  }

  void setSetting(const QString &key, const QString &text) { settings->settingsFile(1)->setValue(key, text); }
  void writeDefinitions(const QString &objects)
  {
    QDir().mkpath(directory.path() + QStringLiteral("/targets"));
    QFile f(directory.path() + QStringLiteral("/targets/targets.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE Sarnel_Target_Definition_File>\n<objects>\n");
    f.write(objects.toUtf8());
    f.write("</objects>\n");
  }
  IntelHexLoadFile *hexFile(const QString &path)
  {
    auto *file = new IntelHexLoadFile(path);
    ownedFiles.emplace_back(file);
    return file;
  }
};

TEST_F(LoaderTarget, NoTargetAndConnectionStates)
{
  EXPECT_EQ(errorOf([&] { loader.target(); }), "No target selected");
  EXPECT_EQ(errorOf([&] { loader.connect(); }), "No target selected");
  EXPECT_EQ(errorOf([&] { loader.download(false, true, true); }), "No target selected");
  loader.selectTarget(QStringLiteral("sim"));
  EXPECT_EQ(errorOf([&] { loader.disconnect(); }), "Target is not connected");
  EXPECT_EQ(errorOf([&] { loader.download(false, true, true); }), "Target is not connected");
  loader.connect();
  EXPECT_TRUE(loader.target()->isConnected());
  EXPECT_EQ(errorOf([&] { loader.connect(); }), "Target already connected");
  loader.disconnect();
  EXPECT_FALSE(loader.target()->isConnected());
}

TEST_F(LoaderTarget, KindsByIdAndClassName)
{
  struct Case
  {
    const char *name;
    const char *className;
  } cases[] = {{"sim", "ARMSimulatorTargetInterface"},
               {"ARMSimulatorTargetInterface", "ARMSimulatorTargetInterface"},
               {"serial", "SerialLoaderTargetInterface"},
               {"SerialLoaderTargetInterface", "SerialLoaderTargetInterface"}};
  for (const Case &c : cases) {
    loader.selectTarget(QString::fromLatin1(c.name));
    ASSERT_NE(loader.kindEntry(), nullptr) << c.name;
    EXPECT_EQ(loader.kindEntry()->typeName, QLatin1String(c.className)) << c.name;
    const bool simulator = dynamic_cast<ARMSimulatorTargetInterface *>(loader.target()) != nullptr;
    EXPECT_EQ(simulator, QLatin1String(c.className) == QLatin1String("ARMSimulatorTargetInterface")) << c.name;
  }
  // Selecting again disconnects and replaces the target selected before.
  loader.selectTarget(QStringLiteral("sim"));
  loader.connect();
  loader.selectTarget(QStringLiteral("sim"));
  EXPECT_FALSE(loader.target()->isConnected());
}

TEST_F(LoaderTarget, UnknownTargetListsWhatThereIs)
{
  setSetting(QStringLiteral("Target/Targets"),
             QStringLiteral("<objects><SerialLoaderTargetInterface name=\"Bench board\" port=\"/dev/null\"/>"
                            "<NoSuchKind name=\"Ghost\"/><ARMSimulatorTargetInterface/></objects>"));
  // An unnamed entry of a kind this factory lacks has no label to list.
  writeDefinitions(QStringLiteral("<SerialLoaderTargetInterface name=\"Lab loader\" baudrate=\"9600\"/>\n"
                                  "<ARMSimulatorTargetInterface/>\n"
                                  "<NoSuchKind/>\n"
                                  "<SerialLoaderTargetInterface name=\"Old loader\"/>\n"));
  setSetting(QStringLiteral("Target/Initialised Targets"), joinStringList({QStringLiteral("Old loader")}));
  const QString listing = QStringLiteral("Sarnel Target Interfaces\n"
                                         "------------------------\n"
                                         "Bench board\n"
                                         "Lab loader\n"
                                         "ARM Simulator\n"
                                         "\n"
                                         "Default Target Interfaces\n"
                                         "-------------------------\n"
                                         "sim\n"
                                         "serial");
  EXPECT_EQ(loader.targetListing(), listing);
  EXPECT_EQ(errorOf([&] { loader.selectTarget(QStringLiteral("Ghost")); }),
            QStringLiteral("unknown target \"Ghost\"\n\n") + listing);
  // Names are exact.
  EXPECT_EQ(errorOf([&] { loader.selectTarget(QStringLiteral("SIM")); }).section(QLatin1Char('\n'), 0, 0),
            "unknown target \"SIM\"");
  EXPECT_FALSE(loader.hasTarget());
}

TEST_F(LoaderTarget, ConfiguredTargetsTakeTheirAttributesAsProperties)
{
  setSetting(QStringLiteral("Target/Targets"),
             QStringLiteral("<objects><SerialLoaderTargetInterface name=\"Bench board\" port=\"/dev/ttyUSB7\" "
                            "baudrate=\"57600\" unknown=\"x\"/></objects>"));
  loader.selectTarget(QStringLiteral("Bench board"));
  ASSERT_NE(dynamic_cast<SerialLoaderTargetInterface *>(loader.target()), nullptr);
  EXPECT_EQ(propertyText(loader.target(), QStringLiteral("port")), "/dev/ttyUSB7");
  EXPECT_EQ(propertyText(loader.target(), QStringLiteral("baudrate")), "57600");

  // A broken setting names the parser's message and place.
  setSetting(QStringLiteral("Target/Targets"), QStringLiteral("<objects>\n<Serial name=\"a\"></objects>"));
  const QString error = errorOf([&] { loader.selectTarget(QStringLiteral("a")); });
  EXPECT_TRUE(error.contains(QStringLiteral(" line: 2 column: "))) << error.toStdString();
}

TEST_F(LoaderTarget, DefinitionFileEntriesByNameOrKindDisplayName)
{
  writeDefinitions(QStringLiteral("<SerialLoaderTargetInterface name=\"Lab loader\" baudrate=\"9600\"/>\n"
                                  "<ARMSimulatorTargetInterface/>\n"));
  loader.selectTarget(QStringLiteral("Lab loader"));
  EXPECT_EQ(propertyText(loader.target(), QStringLiteral("baudrate")), "9600");
  loader.selectTarget(QStringLiteral("ARM Simulator"));
  EXPECT_NE(dynamic_cast<ARMSimulatorTargetInterface *>(loader.target()), nullptr);

  // An initialised entry is skipped; its kind is still reachable by id.
  setSetting(QStringLiteral("Target/Initialised Targets"),
             joinStringList({QStringLiteral("Lab loader"), QStringLiteral("ARMSimulatorTargetInterface")}));
  EXPECT_TRUE(errorOf([&] { loader.selectTarget(QStringLiteral("Lab loader")); })
                  .startsWith(QStringLiteral("unknown target \"Lab loader\"")));
  EXPECT_TRUE(errorOf([&] { loader.selectTarget(QStringLiteral("ARM Simulator")); })
                  .startsWith(QStringLiteral("unknown target")));

  // A file of another type is an error, not silence.
  QFile f(directory.path() + QStringLiteral("/targets/targets.xml"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<!DOCTYPE Other><objects/>");
  f.close();
  EXPECT_TRUE(errorOf([&] { loader.selectTarget(QStringLiteral("sim")); })
                  .contains(QStringLiteral("Sarnel_Target_Definition_File")));
}

TEST_F(LoaderTarget, DownloadsAndVerifiesTheProgramOnTheSimulator)
{
  const QString elf = programElf();
  ASSERT_FALSE(elf.isEmpty());
  ARMElfDwarfFiles files;
  ElfDwarfFile *file = files.open(Path(elf), true, 0, false, false, true);
  ASSERT_NE(file, nullptr);
  loader.loadFiles().append(file, elf, true, false);
  loader.selectTarget(QStringLiteral("sim"));
  loader.connect();
  loader.target()->reset(true, true);
  loader.download(false, true, true);
  // The image is in the simulator's memory as the toolchain laid it out.
  const QString bin = converted(QStringLiteral("program.bin"), {QStringLiteral("-O"), QStringLiteral("binary")});
  QFile image(bin);
  ASSERT_TRUE(image.open(QIODevice::ReadOnly));
  const QByteArray expected = image.readAll();
  ASSERT_GT(expected.size(), 0x100);
  QByteArray actual(expected.size(), '\0');
  ASSERT_TRUE(loader.target()->memory()->readBytes(0, unsigned(actual.size()),
                                                  reinterpret_cast<unsigned char *>(actual.data())));
  EXPECT_EQ(actual, expected);
  EXPECT_FALSE(helper.callsStartingWith({QStringLiteral("report error")}).size() > 0) << helper.calls.join('\n').toStdString();
  loader.disconnect();
  loader.loadFiles().clear();
  files.close(file);
}

// The serial loader emulator behind a pseudo-terminal, its flash at
// 0x08000000, and the program converted to Intel hex there.
struct LoaderSerial : LoaderTarget
{
  PtyPair pty;
  std::unique_ptr<ttest::LoaderEmulator> emulator;
  int savedDelay = 0;

  void SetUp() override
  {
    LoaderTarget::SetUp();
    ASSERT_TRUE(pty.ok());
    emulator = std::make_unique<ttest::LoaderEmulator>(pty.master, serialFlashBase, 0x40000, 0x400);
    savedDelay = setLoaderBusyDelay(20);
    setSetting(QStringLiteral("Target/Targets"),
               QStringLiteral("<objects><SerialLoaderTargetInterface name=\"board\" port=\"%1\" baudrate=\"115200\" "
                              "timeout=\"1000\"/></objects>")
                   .arg(QString::fromStdString(pty.slavePath)));
    loader.selectTarget(QStringLiteral("board"));
  }
  void TearDown() override
  {
    loader.loadFiles().clear();
    loader.selectTarget(QStringLiteral("sim"));
    setLoaderBusyDelay(savedDelay);
    emulator.reset();
    LoaderTarget::TearDown();
  }
  QString hex(const QString &name, const QStringList &sections)
  {
    QStringList options{QStringLiteral("-O"), QStringLiteral("ihex"), QStringLiteral("--change-addresses"),
                        QStringLiteral("0x08000000")};
    for (const QString &s : sections)
      options << QStringLiteral("-j") << s;
    return converted(name, options);
  }
  QByteArray flash(uint32_t address, uint32_t length)
  {
    const std::vector<unsigned char> m = emulator->memory();
    return QByteArray(reinterpret_cast<const char *>(m.data()) + (address - serialFlashBase), int(length));
  }
  QByteArray binary(const QString &section)
  {
    const QString path = converted(section.mid(1) + QStringLiteral(".bin"),
                                   {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("-j"), section});
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(LoaderSerial, DownloadsEveryFileAndVerifies)
{
  // Code and initialised data as two files, as a project may load them.
  const QString code = hex(QStringLiteral("code.hex"), {QStringLiteral(".text"), QStringLiteral(".rodata")});
  const QString data = hex(QStringLiteral("data.hex"), {QStringLiteral(".data")});
  ASSERT_FALSE(code.isEmpty());
  ASSERT_FALSE(data.isEmpty());
  // Given in reverse: the download sorts them by address.
  loader.loadFiles().append(hexFile(data), data, false);
  loader.loadFiles().append(hexFile(code), code, true);
  emulator->dirty();
  loader.connect();
  loader.download(false, true, true);
  EXPECT_EQ(loader.loadFiles().at(0).path, code);
  const QByteArray text = binary(QStringLiteral(".text"));
  const QByteArray initialised = binary(QStringLiteral(".data"));
  ASSERT_FALSE(text.isEmpty());
  ASSERT_FALSE(initialised.isEmpty());
  EXPECT_EQ(flash(serialFlashBase, uint32_t(text.size())), text);
  // The data's load address follows the read-only data.
  const uint32_t dataLoad = serialFlashBase + symbolValue("_data_load");
  EXPECT_EQ(flash(dataLoad, uint32_t(initialised.size())), initialised);
  loader.disconnect();
}

TEST_F(LoaderSerial, OverlappingFilesFailBeforeAnyErase)
{
  const QString code = hex(QStringLiteral("code.hex"), {QStringLiteral(".text"), QStringLiteral(".rodata")});
  ASSERT_FALSE(code.isEmpty());
  loader.loadFiles().append(hexFile(code), code, true);
  loader.loadFiles().append(hexFile(code), code, false);
  emulator->dirty();
  const std::vector<unsigned char> before = emulator->memory();
  loader.connect();
  emulator->clearRequests();
  EXPECT_EQ(errorOf([&] { loader.download(false, true, true); }),
            "cannot download multiple load files because they overlap");
  EXPECT_TRUE(emulator->lengthsOf(LoaderEraseMemory).empty());
  EXPECT_TRUE(emulator->lengthsOf(LoaderWriteMemory).empty());
  EXPECT_EQ(emulator->memory(), before);
  EXPECT_EQ(loader.target()->programmingSessionDepth(), 0);
}

TEST_F(LoaderSerial, VerifyWithoutDownloadFailsOnBlankFlash)
{
  const QString code = hex(QStringLiteral("code.hex"), {QStringLiteral(".text"), QStringLiteral(".rodata")});
  ASSERT_FALSE(code.isEmpty());
  loader.loadFiles().append(hexFile(code), code, true);
  loader.connect();
  emulator->clearRequests();
  EXPECT_EQ(errorOf([&] { loader.download(false, false, true); }),
            QStringLiteral("Verification of ") + code + QStringLiteral(" has failed"));
  EXPECT_TRUE(emulator->lengthsOf(LoaderWriteMemory).empty());
  // The session was ended on the way out.
  EXPECT_EQ(loader.target()->programmingSessionDepth(), 0);
  // Neither download nor verify: nothing goes to the loader.
  emulator->clearRequests();
  loader.download(false, false, false);
  EXPECT_TRUE(emulator->lengthsOf(LoaderWriteMemory).empty());
  EXPECT_TRUE(emulator->lengthsOf(LoaderEraseMemory).empty());
}

// A target offering one flash loader over its own flash-like memory.
class LoaderOfferingTarget : public ttest::FakeTarget
{
public:
  LoaderOfferingTarget(TargetInterfaceHelperFunctions *helper, ttest::FakeMemory *direct, ttest::FakeMemory *viaLoader)
    : FakeTarget(helper, direct), viaLoader(viaLoader)
  {
  }
  QStringList loaderNames() override { return {QStringLiteral("Internal Flash"), QStringLiteral("QSPI")}; }
  void selectLoader(const QString &name) override { selections << name; }
  TargetMemoryInterface *loaderMemoryInterface() override { return viaLoader; }
  void endDownload() override { ++endDownloads; }
  ttest::FakeMemory *viaLoader;
  QStringList selections;
  int endDownloads = 0;
};

// The factory of the flash-loader tests.
class LoaderFactory : public TargetInterfaceFactory
{
public:
  LoaderFactory(TargetInterfaceHelperFunctions *helper, ttest::FakeMemory *direct, ttest::FakeMemory *viaLoader)
    : TargetInterfaceFactory(helper), direct(direct), viaLoader(viaLoader)
  {
    registerType(QStringLiteral("LoaderOfferingTarget"), QStringLiteral("fake"), QStringLiteral("Fake"));
  }
  TargetInterface *create(const char *className) override
  {
    if (QLatin1String(className) != QLatin1String("LoaderOfferingTarget"))
      return nullptr;
    return new LoaderOfferingTarget(helperFunctions(), direct, viaLoader);
  }
  ttest::FakeMemory *direct, *viaLoader;
};

TEST_F(LoaderTarget, FlashLoaderProgramsEveryFile)
{
  const QString code = converted(QStringLiteral("code0.hex"), {QStringLiteral("-O"), QStringLiteral("ihex"),
                                                               QStringLiteral("-j"), QStringLiteral(".text")});
  const QString data = converted(QStringLiteral("data0.hex"), {QStringLiteral("-O"), QStringLiteral("ihex"),
                                                               QStringLiteral("-j"), QStringLiteral(".data")});
  ASSERT_FALSE(code.isEmpty());
  ASSERT_FALSE(data.isEmpty());
  ttest::FakeMemory direct(0, 0x10000);
  ttest::FakeMemory viaLoader(0, 0x10000);
  viaLoader.flash = true;
  std::fill(viaLoader.bytes.begin(), viaLoader.bytes.end(), 0x00);
  LoaderFactory fakes(&helper, &direct, &viaLoader);
  loader.setTargetInterfaceFactory(&fakes);
  loader.selectTarget(QStringLiteral("fake"));
  auto *target = dynamic_cast<LoaderOfferingTarget *>(loader.target());
  ASSERT_NE(target, nullptr);
  target->connected = false;
  loader.connect();
  loader.loadFiles().append(hexFile(code), code, true);
  loader.loadFiles().append(hexFile(data), data, false);

  loader.setLoaderName(QStringLiteral("NOR"));
  EXPECT_EQ(errorOf([&] { loader.download(false, true, true); }), "Supported loaders:\n\tInternal Flash\n\tQSPI");
  EXPECT_TRUE(viaLoader.log.isEmpty());

  loader.setLoaderName(QStringLiteral("Internal Flash"));
  loader.download(false, true, true);
  // Both files reached the loader's memory, none the plain one.
  const QByteArray text = [&] {
    QFile f(converted(QStringLiteral("text.bin"), {QStringLiteral("-O"), QStringLiteral("binary"),
                                                   QStringLiteral("-j"), QStringLiteral(".text")}));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const QByteArray initialised = [&] {
    QFile f(converted(QStringLiteral("data.bin"), {QStringLiteral("-O"), QStringLiteral("binary"),
                                                   QStringLiteral("-j"), QStringLiteral(".data")}));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(text.isEmpty());
  ASSERT_FALSE(initialised.isEmpty());
  EXPECT_EQ(viaLoader.at(0, uint32_t(text.size())), text);
  EXPECT_EQ(viaLoader.at(symbolValue("_data_load"), uint32_t(initialised.size())), initialised);
  EXPECT_TRUE(direct.log.filter(QStringLiteral("w ")).isEmpty()) << direct.log.join(' ').toStdString();
  EXPECT_EQ(target->selections, QStringList({QStringLiteral("Internal Flash"), QString()}));
  EXPECT_EQ(target->endDownloads, 1);
  EXPECT_EQ(target->programmingSessionDepth(), 0);

  // A mismatch names the file that failed.
  viaLoader.bytes[symbolValue("_data_load")] ^= 0xFF;
  EXPECT_EQ(errorOf([&] { loader.download(false, false, true); }),
            QStringLiteral("Verification of ") + data + QStringLiteral(" has failed"));
  EXPECT_EQ(target->selections.size(), 4);
  EXPECT_TRUE(target->selections.last().isEmpty());
  EXPECT_EQ(target->programmingSessionDepth(), 0);
  loader.loadFiles().clear();
  loader.selectTarget(QStringLiteral("fake"));
  loader.setTargetInterfaceFactory(factory.get());
}

} // namespace
