// The generic target interface over the generic test library (built as a
// shared library with the tests): where a library may be loaded from, the
// properties the library defines, target definitions, connecting, flash
// programming in blocks and the KWN console.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>

#include "ARMBreakpoint.h"
#include "ARMGenericTargetInterface.h"
#include "ARMRegisters.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMv7MDebugInterface.h"
#include "AddressRangeList.h"
#include "CortexMDebugModel.h"
#include "EnvironmentSettings.h"
#include "GenericTestState.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "TargetTestSupport.h"

#ifdef GENERIC_TEST_LIBRARY

namespace {

class Helpers : public ttest::RecordingHelper, public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.addRange(0x00000000u, 0x0003FFFFu, AddressRange::ReadWrite, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
  char *readTerminalLine(char *buffer, unsigned size) override
  {
    prompts.push_back(std::string(buffer));
    promptSizes.push_back(size);
    return RecordingHelper::readTerminalLine(buffer, size);
  }
  void status(const QString &text) override { statuses << text; }
  QStringList statuses;
  std::vector<std::string> prompts;
  std::vector<unsigned> promptSizes;
};

// A copy of the test library in a directory of the test's.
QString copyLibrary(const QString &directory, const QString &name = QStringLiteral("generic_test.so"))
{
  const QString target = directory + '/' + name;
  QFile::remove(target);
  EXPECT_TRUE(QFile::copy(QStringLiteral(GENERIC_TEST_LIBRARY), target)) << target.toStdString();
  return QFileInfo(target).canonicalFilePath();
}

GenericTestState *stateOf(const QString &path)
{
  void *h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (!h)
    return nullptr;
  auto f = reinterpret_cast<GenericTestStateFunction>(dlsym(h, "genericTestState"));
  GenericTestState *s = f ? f() : nullptr;
  dlclose(h);
  return s;
}

bool isLoaded(const QString &path)
{
  void *h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (h)
    dlclose(h);
  return h != nullptr;
}

QStringList names(TargetInterface &t)
{
  PropertyValueList list;
  t.propertyValues(list);
  QStringList out;
  for (int i = 0; i < list.count(); ++i)
    out << list.at(i)->propertyClass()->name();
  return out;
}

PropertyValue *valueNamed(TargetInterface &t, const QString &name)
{
  PropertyValueList list;
  t.propertyValues(list);
  for (int i = 0; i < list.count(); ++i)
    if (list.at(i)->propertyClass()->name() == name)
      return list.at(i);
  return nullptr;
}

QString errorOf(const std::function<void()> &f)
{
  try {
    f();
  } catch (const HException &e) {
    return QString::fromStdString(e.message);
  }
  return QStringLiteral("(no exception)");
}

// The user directory of the test, and no approver unless a test sets one.
struct GenericTarget : ::testing::Test
{
  QTemporaryDir user, elsewhere;
  Helpers helper;
  void SetUp() override
  {
    EnvironmentSettings::setRootUserDirectory(user.path());
    ARMGenericTargetInterface::setLibraryApprover(nullptr);
  }
  void TearDown() override
  {
    ARMGenericTargetInterface::setLibraryApprover(nullptr);
    EnvironmentSettings::setRootUserDirectory(QString());
  }
};

} // namespace

TEST_F(GenericTarget, LoadsFromTheUserDirectoryOrAfterApprovalAndSaysWhichFile)
{
  const QString outside = copyLibrary(elsewhere.path());
  {
    ARMGenericTargetInterface t(&helper, &helper);
    t.setDLLFileName(outside);
    EXPECT_FALSE(t.libraryIsLoaded());
    EXPECT_FALSE(isLoaded(outside)) << "never opened";
    EXPECT_TRUE(helper.calls.contains("message Not loading " + outside +
                                      ": it is outside the installation and user directories and was not approved"))
        << helper.calls.join('\n').toStdString();
    EXPECT_EQ(errorOf([&] { t.connect(QString(), true); }), "Generic .dll is not open.");
  }
  QStringList asked;
  ARMGenericTargetInterface::setLibraryApprover([&](const QString &file, const QString &) {
    asked << file;
    return true;
  });
  {
    ARMGenericTargetInterface t(&helper, &helper);
    t.setDLLFileName(outside);
    EXPECT_TRUE(t.libraryIsLoaded());
    EXPECT_EQ(asked, QStringList{outside});
    EXPECT_TRUE(helper.calls.contains("message Loading generic debug library " + outside));
    EXPECT_EQ(t.implementation(), "generic test library");
  }
  EXPECT_FALSE(isLoaded(outside)) << "unloaded with the interface";
  ARMGenericTargetInterface::setLibraryApprover(nullptr);
  const QString own = copyLibrary(user.path());
  ARMGenericTargetInterface t(&helper, &helper);
  t.setDLLFileName(own);
  EXPECT_TRUE(t.libraryIsLoaded()) << "the user's own directory needs no approval";
  // A missing file is reported with its path; nothing is loaded.
  t.setDLLFileName(user.path() + "/missing.so");
  EXPECT_FALSE(t.libraryIsLoaded());
  EXPECT_TRUE(helper.calls.contains("message Cannot access " + user.path() + "/missing.so"));
}

TEST_F(GenericTarget, ANewLibraryReplacesTheOldOneAndItsProperties)
{
  const QString first = copyLibrary(user.path(), "first.so"), second = copyLibrary(user.path(), "second.so");
  ARMGenericTargetInterface t(&helper, &helper);
  t.setDLLFileName(first);
  ASSERT_TRUE(t.libraryIsLoaded());
  const QStringList once = names(t);
  EXPECT_TRUE(once.contains("test_mode") && once.contains("test_speed")) << once.join(',').toStdString();
  t.setDLLFileName(second);
  ASSERT_TRUE(t.libraryIsLoaded());
  EXPECT_FALSE(isLoaded(first)) << "the first library was released and unloaded";
  EXPECT_EQ(names(t), once) << "one library's properties, not two";
  GenericTestState *s = stateOf(second);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->allocations, 1);
}

TEST_F(GenericTarget, ATargetDefinitionAppliesOnlyToItsHosts)
{
  const QString own = copyLibrary(user.path());
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QStringLiteral("<r><a host=\"WIN32\" DLLFileName=\"%1\" test_speed=\"250\"/>"
                                            "<b host=\"LINUX;WIN32\" DLLFileName=\"%1\" test_speed=\"250\"/></r>")
                                 .arg(own)));
  ARMGenericTargetInterface t(&helper, &helper);
  EXPECT_FALSE(t.loadDefinition(doc.documentElement().firstChildElement("a")));
  EXPECT_FALSE(t.libraryIsLoaded()) << "a definition for another host sets nothing";
  EXPECT_TRUE(t.loadDefinition(doc.documentElement().firstChildElement("b")));
  ASSERT_TRUE(t.libraryIsLoaded());
  ASSERT_NE(valueNamed(t, "test_speed"), nullptr);
  EXPECT_EQ(valueNamed(t, "test_speed")->propertyValue(), "250");
}

TEST_F(GenericTarget, ConnectsProgramsInBlocksAndRunsTheKWNConsole)
{
  const QString own = copyLibrary(user.path());
  helper.properties["arm_target_interface_type"] = "SWD";
  ARMGenericTargetInterface t(&helper, &helper);
  t.setDLLFileName(own);
  ASSERT_TRUE(t.libraryIsLoaded());
  GenericTestState *s = stateOf(own);
  ASSERT_NE(s, nullptr);
  // A library that refuses: its own error text.
  valueNamed(t, "test_mode")->setPropertyValue("Refuse");
  EXPECT_EQ(errorOf([&] { t.connect(QString(), true); }), "the test probe refused the connection");
  valueNamed(t, "test_mode")->setPropertyValue("Normal");
  t.connect(QString(), true);
  ASSERT_TRUE(t.isConnected());
  EXPECT_EQ(s->useSWD, 1);
  EXPECT_TRUE(helper.statuses.contains("Connecting to target using SWD")) << helper.statuses.join('\n').toStdString();
  EXPECT_EQ(s->coreCode, 103) << "Cortex-M3";
  EXPECT_EQ(s->littleEndian, 1);
  ASSERT_NE(s->model, nullptr);
  EXPECT_TRUE(s->model->halted());
  EXPECT_TRUE(names(t).contains("")) << "the library's information text shows when connected";

  // 250,000 bytes in three programFlash calls, the last one marked.
  QByteArray image(250000, 0);
  for (int i = 0; i < image.size(); ++i)
    image[i] = char((i * 131 + 7) & 0xFF);
  ttest::BlockLoadFile file({{QByteArray("text"), 0x0u, image, uint32_t(image.size())}});
  t.download(&file, "image", false, false);
  EXPECT_EQ(s->programLengths, (std::vector<int>{102400, 102400, 45200}));
  EXPECT_EQ(s->programLast, (std::vector<int>{0, 0, 1}));
  QByteArray back(image.size(), 0);
  ASSERT_TRUE(s->model->readBytes(0, uint32_t(back.size()), reinterpret_cast<uint8_t *>(back.data())));
  EXPECT_EQ(back, image);

  // A breakpoint through the library's memory access stops the core.
  const uint16_t code[] = {0x2000, 0x3001, 0xE7FD};
  ASSERT_TRUE(s->model->writeBytes(0x20000100u, sizeof code, reinterpret_cast<const uint8_t *>(code)));
  ARMv7MDebugInterface *d = t.debugInterface();
  ASSERT_NE(d, nullptr);
  d->writeRegister(15, 0x20000100u);
  d->writeRegister(16, 0x01000000u);
  std::unique_ptr<ARMBreakpoint> bp(d->setHardwareBreakpoint(0x20000102u, 2, 0, 0xFFFFFFFFu, 0, 4));
  ASSERT_NE(bp, nullptr);
  bp->apply();
  d->go();
  ASSERT_TRUE(d->waitForDebugState(30000));
  ARMRegisters regs(false);
  d->invalidateRegisters();
  d->readRegister(15, regs);
  EXPECT_EQ(regs.values[15], 0x20000102u);
  bp.reset();

  // The KWN console: up to the terminal, typed input down.
  t.setKWNControlBlock(true, 0x20000000u);
  s->kwnUp = "hello\n";
  helper.terminalInput = "typed";
  t.pollKWN();
  ASSERT_EQ(helper.prompts.size(), 1u);
  EXPECT_EQ(helper.prompts[0], "hello\n");
  EXPECT_EQ(s->kwnDown, "typed");
  // A library that answers more than it was asked for cannot run the
  // terminating zero past the buffer.
  s->kwnUp = std::string(40000, 'k');
  s->kwnOverstates = true;
  t.pollKWN();
  EXPECT_EQ(s->kwnAsked, ARMGenericTargetInterface::kwnBufferSize - 1);
  ASSERT_EQ(helper.prompts.size(), 2u);
  EXPECT_EQ(helper.prompts[1].size(), size_t(ARMGenericTargetInterface::kwnBufferSize - 1));
  EXPECT_EQ(helper.promptSizes[1], unsigned(ARMGenericTargetInterface::kwnBufferSize));
  t.disconnect();
  EXPECT_FALSE(t.isConnected());
}

#endif
