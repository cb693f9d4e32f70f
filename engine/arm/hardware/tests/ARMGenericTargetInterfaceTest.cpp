// The generic target interface over the generic test library (built as a
// shared library with the tests): where a library may be loaded from, the
// properties the library defines, target definitions, connecting, flash
// programming in blocks and the KWN console; halting, stepping and
// breakpoints through the library.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>

#include "ARMBreakpoint.h"
#include "ARMGenericTargetInterface.h"
#include "ARMRegisters.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMv7MDebugInterface.h"
#include "AddressRangeList.h"
#include "CortexMDebugModel.h"
#include "DebuggerBreakpointFailure.h"
#include "EnvironmentSettings.h"
#include "ARMBaseSimulator.h"
#include "CM3BaseSimulator.h"
#include "ARMSimulatorMemoryRegions.h"
#include "GenericARMDIDebugInterface.h"
#include "GenericARMv6DebugInterface.h"
#include "GenericARMv7MDebugInterface.h"
#include "GenericTestState.h"
#include "HException.h"
#include "HostPlatform.h"
#include "TargetJTAGInterface.h"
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
  int architecture() override { return arch; }
  int coreType() override { return core; }
  int arch = 6, core = 16; // v7M, Cortex-M3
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
  void clearStatus() override { statuses << QStringLiteral("(cleared)"); }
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
    // The installation in the build tree: its device list names the cores.
    initInstallDirectories(MORVALEN_INSTALL_TREE "/bin/armhardware_tests", 1);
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
    // The connection says which library and why.
    EXPECT_EQ(errorOf([&] { t.connect(QString(), true); }),
              "Generic .dll is not open. Not loading " + outside +
                  ": it is outside the installation and user directories and was not approved");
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
  EXPECT_EQ(errorOf([&] { t.connect(QString(), true); }),
            "Generic .dll is not open. Cannot access " + user.path() + "/missing.so");
  // A file that is no shared library: the connection names it and gives
  // the dynamic loader's own reason.
  const QString text = user.path() + "/notalibrary.so";
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is a text file, not a shared object\n");
  }
  ASSERT_EQ(dlopen(QFile::encodeName(text).constData(), RTLD_NOW), nullptr);
  const QString reason = QString::fromLocal8Bit(dlerror());
  t.setDLLFileName(text);
  EXPECT_FALSE(t.libraryIsLoaded());
  EXPECT_EQ(errorOf([&] { t.connect(QString(), true); }), "Generic .dll is not open. Cannot load " + text + ": " + reason);
  // A library whose entry point is there and answers null: the message
  // says so rather than that the entry point is missing, and the library
  // is unloaded again.
  const QString empty = copyLibrary(user.path(), "empty.so");
  void *held = dlopen(QFile::encodeName(empty).constData(), RTLD_NOW);
  ASSERT_NE(held, nullptr);
  GenericTestState *state = stateOf(empty);
  ASSERT_NE(state, nullptr);
  state->allocateNothing = true;
  t.setDLLFileName(empty);
  EXPECT_FALSE(t.libraryIsLoaded());
  const QString nothing = "AllocateARMGenericDebugInterface in " + empty + " returned no interface";
  EXPECT_TRUE(helper.calls.contains("message " + nothing));
  EXPECT_EQ(errorOf([&] { t.connect(QString(), true); }), "Generic .dll is not open. " + nothing);
  state->allocateNothing = false;
  dlclose(held);
  EXPECT_FALSE(isLoaded(empty)) << "the interface let the library go";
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

#ifdef GENERIC_TEST_LIBRARY
namespace {
// Thumb at 0x300 (the code region, where the core's FPB compares): movs
// r0,#0; adds r0,#1; b.n 0x302.
const uint16_t countingCode[] = {0x2000, 0x3001, 0xE7FD};
// Where each instruction leads, by its encoding: the next halfword, and
// from the branch (imm11 0x7FD = -3 halfwords) pc + 4 - 6.
uint32_t nextThumb(uint32_t pc) { return pc == 0x304u ? 0x304u + 4 - 6 : pc + 2; }

// Connected to the test library's Cortex-M model with the counting loop
// loaded and the core at its start.
struct LibraryRig
{
  // prepare sees the library's state before the library is allocated.
  explicit LibraryRig(GenericTarget &f, const std::function<void(GenericTestState &)> &prepare = {})
      : t(&f.helper, &f.helper)
  {
    path = copyLibrary(f.user.path());
    f.helper.properties["arm_target_interface_type"] = "SWD";
    void *early = nullptr;
    if (prepare) {
      early = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
      EXPECT_NE(early, nullptr) << dlerror();
      if (GenericTestState *before = early ? stateOf(path) : nullptr)
        prepare(*before);
    }
    t.setDLLFileName(path);
    if (early)
      dlclose(early);
    s = stateOf(path);
  }
  void connect()
  {
    t.connect(QString(), true);
    d = t.debugInterface();
    s->model->writeBytes(0x300u, sizeof countingCode, reinterpret_cast<const uint8_t *>(countingCode));
    d->writeRegister(15, 0x300u);
    d->writeRegister(16, 0x01000000u);
  }
  uint32_t reg(int n)
  {
    ARMRegisters r(false);
    d->invalidateRegisters();
    d->readRegister(n, r);
    return r.values[n];
  }
  ARMGenericTargetInterface t;
  QString path;
  GenericTestState *s = nullptr;
  ARMv7MDebugInterface *d = nullptr;
};

// No device on a JTAG chain (the idcode the library answers is 0 or all
// ones): an ARM7/ARM9 or ARM11 connect is refused.
void expectNoDeviceIsRefused(GenericTarget &f)
{
  for (uint32_t idcode : {0u, 0xFFFFFFFFu}) {
    LibraryRig r(f, [&](GenericTestState &st) { st.idcode = idcode; });
    f.helper.properties["arm_target_interface_type"] = "JTAG";
    EXPECT_EQ(errorOf([&] { r.t.connect(QString(), true); }),
              "Cannot identify target, please check JTAG connections and target power")
        << std::hex << idcode;
  }
}
} // namespace

// Halting and restarting are the library's, with the whole register set:
// the value a register was given goes to the library's restart, a step
// moves to the address the instruction's encoding gives, and the values
// read are the core's.
TEST_F(GenericTarget, HaltAndRestartGoThroughTheLibraryWithTheRegisterSet)
{
  LibraryRig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  EXPECT_GE(r.s->halts, 1) << "the connection stopped the core through the library";
  EXPECT_EQ(r.d->idcode(), 0x2BA01477u);
  uint32_t pc = 0x300u;
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    const int restarts = r.s->restarts;
    r.d->step();
    EXPECT_EQ(r.s->restarts, restarts + 1);
    EXPECT_EQ(r.s->lastStep, 1);
    EXPECT_EQ(r.s->restartRegisters[15], pc) << "restarted from the PC it was given";
    EXPECT_TRUE(r.s->model->halted());
    pc = nextThumb(pc);
    EXPECT_EQ(r.reg(15), pc);
  }
  // movs, adds, b, adds: r0 counted to 2.
  EXPECT_EQ(r.reg(0), 2u);
  // Changed while halted, the value runs on: r0 from 1000.
  r.d->writeRegister(0, 1000);
  r.d->go();
  EXPECT_EQ(r.s->lastStep, 0);
  EXPECT_EQ(r.s->restartRegisters[0], 1000u);
  EXPECT_FALSE(r.d->isHalted());
  r.d->stop();
  EXPECT_TRUE(r.s->model->halted());
  EXPECT_GE(r.reg(0), 1000u);
  r.t.disconnect();
}

// A library that handles breakpoints installs every one: execution
// breakpoints with the Thumb bit, data ones with the mask from the length
// and the access kinds, none written into the program; a refusal is the
// breakpoint failure with the library's text; the stop reason and vector
// catch are the library's too.
TEST_F(GenericTarget, ALibraryThatHandlesBreakpointsTakesThemTheStopReasonAndVectorCatch)
{
  LibraryRig r(*this);
  r.connect();
  r.s->handlesBreakpoints = true;
  ARMBreakpoint *b = r.t.setBreakpoint(0x304u, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(r.s->executionBreakpoints, (std::vector<uint32_t>{0x305u}));
  uint16_t inMemory[3] = {};
  ASSERT_TRUE(r.s->model->readBytes(0x300u, sizeof inMemory, reinterpret_cast<uint8_t *>(inMemory)));
  EXPECT_EQ(std::vector<uint16_t>(inMemory, inMemory + 3), std::vector<uint16_t>(countingCode, countingCode + 3))
      << "no breakpoint instruction in the program";
  r.d->go();
  ASSERT_TRUE(r.d->waitForDebugState(30000));
  EXPECT_EQ(r.reg(15), 0x304u);
  r.t.deleteBreakpoint(b);
  EXPECT_EQ(r.s->clearedExecution, (std::vector<uint32_t>{0x304u}));

  // Data breakpoints: the mask from the length's trailing zero bits, the
  // access 7 plus the read and write flags.
  struct Case
  {
    uint32_t length;
    int flags;
    uint32_t mask;
    int access;
  } cases[] = {{1, ARMBreakpoint::dataRead, 0, 15},  {2, ARMBreakpoint::dataWrite, 1, 23},
               {4, ARMBreakpoint::dataRead | ARMBreakpoint::dataWrite, 3, 31}, {8, ARMBreakpoint::dataWrite, 7, 23},
               {6, ARMBreakpoint::dataWrite, 1, 23}, {3, ARMBreakpoint::dataRead, 0, 15}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    r.s->dataBreakpoints.clear();
    ARMBreakpoint *w = r.t.setBreakpoint(0x20000200u, c.length, 0x55, 0xFF00, 0, c.flags, false);
    ASSERT_EQ(r.s->dataBreakpoints.size(), 1u);
    const GenericTestState::DataBreakpoint &got = r.s->dataBreakpoints[0];
    EXPECT_EQ(got.address, 0x20000200u);
    EXPECT_EQ(got.addressMask, c.mask);
    EXPECT_EQ(got.value, 0x55u);
    EXPECT_EQ(got.valueMask, 0xFF00u);
    EXPECT_EQ(got.access, c.access);
    r.t.deleteBreakpoint(w);
  }
  EXPECT_EQ(r.s->clearedData.size(), 6u);

  r.s->refuseBreakpoints = true;
  try {
    r.t.setBreakpoint(0x302u, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
    ADD_FAILURE() << "a refused breakpoint was set";
  } catch (const DebuggerBreakpointFailure &e) {
    EXPECT_EQ(e.message, "the test probe has no breakpoint left");
  }
  r.s->refuseBreakpoints = false;

  // The stop reason: the third word a data breakpoint, the second a vector
  // catch, neither nothing.
  struct Reason
  {
    uint32_t b, c;
    int expected;
  } reasons[] = {{0, 1, 1}, {1, 0, 2}, {1, 1, 1}, {0, 0, 0}};
  for (const Reason &x : reasons) {
    r.s->stopB = x.b;
    r.s->stopC = x.c;
    EXPECT_EQ(r.d->stopReason(), x.expected) << x.b << " " << x.c;
  }
  uint32_t demcr = 0;
  ASSERT_TRUE(r.s->model->readWord(0xE000EDFCu, demcr));
  r.d->setVectorCatch(0x7F0);
  EXPECT_EQ(r.s->vectorCatch, 0x7F0u);
  uint32_t after = 0;
  ASSERT_TRUE(r.s->model->readWord(0xE000EDFCu, after));
  EXPECT_EQ(after, demcr) << "the core's own vector catch untouched";
  // Without the library's handling: the core's DEMCR, not the library.
  r.s->handlesBreakpoints = false;
  const int calls = r.s->vectorCatchCalls;
  r.d->setVectorCatch(0x400);
  EXPECT_EQ(r.s->vectorCatchCalls, calls);
  ASSERT_TRUE(r.s->model->readWord(0xE000EDFCu, after));
  EXPECT_EQ(after & 0x7F0u, 0x400u);
  r.t.disconnect();
}

// The device selection gets the project's chain pads in their order; an
// idcode of 0 is the connection's failure with its three lines.
TEST_F(GenericTarget, TheDeviceSelectionTakesThePadsAndRefusesAZeroIdcode)
{
  LibraryRig r(*this);
  helper.properties["arm_linker_jtag_pad_post_ir"] = "4";
  helper.properties["arm_linker_jtag_pad_pre_ir"] = "5";
  helper.properties["arm_linker_jtag_pad_post_dr"] = "1";
  helper.properties["arm_linker_jtag_pad_pre_dr"] = "2";
  r.connect();
  EXPECT_EQ(r.s->selectPads, (std::vector<int>{4, 5, 1, 2}));
  r.t.disconnect();
  r.s->idcode = 0;
  EXPECT_EQ(errorOf([&] { r.t.connect(QString(), true); }),
            "Failed to connect to target.\nNo idcode detected.\nPlease check connection and Target Interface Type");
  EXPECT_FALSE(r.t.isConnected());
}

// Reset and stop: the library's when it offers it (the core stops at its
// reset vector and its registers are read again), else the core's own.
TEST_F(GenericTarget, ResetAndStopIsTheLibrarysWhenItOffersIt)
{
  LibraryRig r(*this);
  r.connect();
  r.s->resetAndStopOffered = true;
  const int halts = r.s->halts;
  r.d->resetAndHalt(50);
  EXPECT_EQ(r.s->resetDelays, (std::vector<int>{50}));
  EXPECT_TRUE(r.s->model->halted());
  EXPECT_GT(r.s->halts, halts);
  // The reset vector of the library's model: 0x101, the Thumb bit off.
  EXPECT_EQ(r.reg(15), 0x100u);
  r.t.disconnect();
}

// Parameters the library sets and the script properties of the Cortex-M
// interface: the AHB access port.
TEST_F(GenericTarget, TheAHBAccessPortFromTheLibraryAndFromScripts)
{
  LibraryRig r(*this);
  r.connect();
  auto *g = dynamic_cast<GenericARMv7MDebugInterface *>(r.d);
  ASSERT_NE(g, nullptr);
  r.t.setDebugInterfaceParameter("set_adiv5_AHB_ap_num", 2);
  EXPECT_EQ(g->ahbAccessPort, 2);
  r.t.setDebugInterfaceParameter("no_such_parameter", 7);
  EXPECT_EQ(g->ahbAccessPort, 2);
  EXPECT_TRUE(g->setDebugInterfaceProperty("set_adiv5_AHB_ap_num", 3));
  EXPECT_EQ(g->ahbAccessPort, 3);
  EXPECT_TRUE(g->setDebugInterfaceProperty("max_ap_num", 4));
  EXPECT_FALSE(g->setDebugInterfaceProperty("no_such", 1));
  r.t.disconnect();
}
#endif

#ifdef GENERIC_TEST_LIBRARY
// PC sampling: a library that offers it is asked to sample and its samples
// are the ones the target hands out (the core's sample register is then
// not read by the interface); without the offer the interface samples the
// core itself.
TEST_F(GenericTarget, PCSamplesComeFromTheLibraryWhenItOffersThem)
{
  for (const bool offered : {true, false}) {
    SCOPED_TRACE(offered);
    LibraryRig r(*this);
    r.connect();
    r.s->pcSamplingOffered = offered;
    auto *g = dynamic_cast<GenericARMv7MDebugInterface *>(r.d);
    ASSERT_NE(g, nullptr);
    g->setPCSampling(1);
    r.d->go();
    bool stopped = true;
    for (int i = 0; i < 20; ++i)
      r.d->pollStopped(stopped);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(g->librarySamplesPCs(), offered);
    std::vector<uint32_t> handedOut;
    while (const SimulatorTraceRecord *rec = r.t.nextPCSample())
      handedOut.push_back(rec->word[1]);
    if (offered) {
      EXPECT_EQ(r.s->pcSamplingSet, std::vector<int>{1});
      ASSERT_FALSE(r.s->samplesSent.empty());
      EXPECT_EQ(handedOut, r.s->samplesSent);
    } else {
      EXPECT_TRUE(r.s->pcSamplingSet.empty()) << "a library that does not offer it is not asked to sample";
      EXPECT_TRUE(r.s->samplesSent.empty());
      EXPECT_FALSE(handedOut.empty()) << "the interface sampled the core itself";
    }
    // Every sample lies in the loop.
    for (uint32_t pc : handedOut) {
      EXPECT_GE(pc & ~1u, 0x300u);
      EXPECT_LE(pc & ~1u, 0x306u);
    }
    r.d->stop();
    r.t.disconnect();
  }
}
#endif

#ifdef GENERIC_TEST_LIBRARY
// While the library is connected it programs the flash: loaders only mark
// themselves running, none applies, and erasing before a download follows
// the project's "Erase All"; before connecting the hardware target's answer.
TEST_F(GenericTarget, TheLibraryTakesTheLoadersPlaceWhileConnected)
{
  LibraryRig r(*this);
  helper.properties["target_loader_erase_all"] = "Yes";
  EXPECT_FALSE(r.t.eraseAllBeforeDownload()) << "not connected: the hardware target's answer";
  r.connect();
  EXPECT_TRUE(r.t.loaderNames().isEmpty());
  r.t.startLoader();
  EXPECT_TRUE(r.t.loaderIsRunning());
  r.t.stopLoader();
  EXPECT_FALSE(r.t.loaderIsRunning());
  struct Case
  {
    const char *setting;
    bool erase;
  } cases[] = {{"Yes", true}, {"No", false}, {"Default", false}};
  for (const Case &c : cases) {
    helper.properties["target_loader_erase_all"] = c.setting;
    EXPECT_EQ(r.t.eraseAllBeforeDownload(), c.erase) << c.setting;
  }
  r.t.disconnect();
}
// Erasing all memory: the target's erase is the library's chip erase while
// it is connected (the whole flash of the library's chip reads 0xFF after
// it, RAM keeps its contents); the erase of the target as a memory
// interface is not redirected to the library.  A refusal is the library's
// error text; without a connection the library is not asked.
TEST_F(GenericTarget, ErasingAllIsTheLibrarysChipEraseAndNotTheMemoryInterfaces)
{
  LibraryRig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.s->model, nullptr);
  QByteArray pattern(4096, 0);
  for (int i = 0; i < pattern.size(); ++i)
    pattern[i] = char((i * 37 + 11) & 0xFF);
  struct Place
  {
    uint32_t address;
    bool flash;
  } places[] = {{0x1000u, true}, {0x3F000u, true}, {0x20001000u, false}};
  for (const Place &p : places)
    ASSERT_TRUE(r.s->model->writeBytes(p.address, uint32_t(pattern.size()),
                                       reinterpret_cast<const uint8_t *>(pattern.constData())));
  auto contents = [&](uint32_t address) {
    QByteArray back(pattern.size(), 0);
    EXPECT_TRUE(r.s->model->readBytes(address, uint32_t(back.size()), reinterpret_cast<uint8_t *>(back.data())));
    return back;
  };

  TargetMemoryInterface &memory = r.t;
  memory.eraseAll();
  EXPECT_EQ(r.s->chipErases, 0) << "the memory interface's erase is not the library's";
  for (const Place &p : places)
    EXPECT_EQ(contents(p.address), pattern) << std::hex << p.address;

  TargetInterface &target = r.t;
  helper.calls.clear();
  target.eraseAll();
  EXPECT_EQ(r.s->chipErases, 1);
  EXPECT_TRUE(helper.calls.contains("message Erasing Chip")) << helper.calls.join('\n').toStdString();
  for (const Place &p : places)
    EXPECT_EQ(contents(p.address), p.flash ? QByteArray(pattern.size(), char(0xFF)) : pattern) << std::hex
                                                                                               << p.address;

  r.s->refuseErase = true;
  EXPECT_EQ(errorOf([&] { target.eraseAll(); }), "the test probe cannot erase a protected chip");
  EXPECT_EQ(r.s->chipErases, 2);
  r.s->refuseErase = false;

  r.t.disconnect();
  try {
    target.eraseAll();
  } catch (const HException &) {
    // the hardware target's erase without a connection may refuse
  }
  EXPECT_EQ(r.s->chipErases, 2) << "not connected: the library is not asked";
}
// Cortex-M trace through the library: the serial wire output and the trace
// port are set up in the core's TPIU as the architecture defines it and
// then started in the library with its kind (1 SWO with the baud rate, 2
// the trace port); a kind the library does not offer is refused with its
// message and leaves the TPIU alone.  The serial wire output the library
// captured (read out with traceData, or handed up through decodeSWO)
// decodes to the PC samples the model's DWT sent.
TEST_F(GenericTarget, CortexMTraceGoesThroughTheLibrarysTraceKinds)
{
  struct Case
  {
    const char *type, *portSize;
    unsigned offered;
    bool push;
    const char *error;
    int kind, parameter;
    uint32_t sppr, cspsr;
  } cases[] = {
      {"SWO", "", 1u << 1, false, "", 1, 2000000, 2, 0},
      {"SWO", "", 1u << 1, true, "", 1, 2000000, 2, 0},
      {"SWO", "", 1u << 2, false, "SWO Tracing Not Supported", -1, 0, 0, 0},
      {"TracePort", "4-bit", 1u << 2, false, "", 2, 0, 0, 8},
      {"TracePort", "2-bit", 1u << 1, false, "ETM Tracing Not Supported", -1, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.push ? " pushed" : "") + " offered " + std::to_string(c.offered));
    helper.properties["arm_target_trace_interface_type"] = c.type;
    helper.properties["arm_target_trace_port_size"] = c.portSize;
    helper.properties["arm_target_trace_SWO_speed"] = "2000000";
    helper.properties["arm_target_dwt_PC_sampling_enable"] = "1024";
    LibraryRig r(*this);
    ASSERT_NE(r.s, nullptr);
    r.s->traceOffered = c.offered;
    r.s->pushSWO = c.push;
    r.s->traceStarts.clear();
    r.s->traceStops.clear();
    r.connect();
    CortexMDebugModel &model = *r.s->model;
    auto word = [&](uint32_t address) {
      uint32_t v = 0;
      EXPECT_TRUE(model.readWord(address, v)) << std::hex << address;
      return v;
    };
    const uint32_t spprBefore = word(CortexMDebugModel::TPIU_SPPR);
    const uint32_t cspsrBefore = word(CortexMDebugModel::TPIU_CSPSR);
    r.t.setStepMode(1, 0);
    if (*c.error) {
      EXPECT_EQ(errorOf([&] { r.t.goFrom(false, 0); }), c.error);
      EXPECT_TRUE(r.s->traceStarts.empty()) << "nothing started in the library";
      EXPECT_EQ(word(CortexMDebugModel::TPIU_SPPR), spprBefore) << "the TPIU is left alone";
      EXPECT_EQ(word(CortexMDebugModel::TPIU_CSPSR), cspsrBefore);
      r.t.disconnect();
      continue;
    }
    r.t.goFrom(false, 0);
    EXPECT_EQ(r.s->traceStarts, (std::vector<std::pair<int, int>>{{c.kind, c.parameter}}));
    EXPECT_EQ(word(CortexMDebugModel::TPIU_SPPR), c.sppr);
    if (c.kind == 1) {
      // The prescaler of 50 MHz to 2 MBd: ACPR + 1 = 25.
      EXPECT_EQ(word(CortexMDebugModel::TPIU_ACPR), 24u);
    } else {
      EXPECT_EQ(word(CortexMDebugModel::TPIU_CSPSR), c.cspsr) << "bit n for n + 1 pins";
    }
    for (int i = 0; i < 4; ++i) {
      int stopped = 0;
      r.t.isStopped(&stopped, nullptr);
      ASSERT_EQ(stopped, 0);
    }
    r.t.stop();
    EXPECT_EQ(r.s->traceStops, std::vector<int>{c.kind});
    if (c.kind == 1) {
      r.t.decodeTrace();
      std::vector<uint32_t> decoded;
      while (const SimulatorTraceRecord *rec = r.t.nextPCSample()) {
        EXPECT_EQ(rec->word[0], 0u) << "an executed instruction";
        decoded.push_back(rec->word[1] & ~1u);
      }
      const std::vector<uint32_t> &sent = model.sampledPCs();
      EXPECT_GE(sent.size(), 2u);
      EXPECT_EQ(decoded, sent);
      if (!c.push) {
        EXPECT_GE(r.s->traceBuffersOut, 1);
        EXPECT_EQ(r.s->traceBuffersReleased, r.s->traceBuffersOut) << "every buffer given back";
      }
    }
    r.t.disconnect();
  }
}
// The ETB through the library: a library that offers it starts, stops and
// reads out the chip's ETB itself (the core's ETB registers are not set up
// by the program); without the offer the core's ETB is set up through the
// library's memory access.  Either way the trace decodes to the
// instructions the model executed while tracing, which follow the counting
// loop's encoding.
TEST_F(GenericTarget, TheETBIsTheLibrarysWhenItOffersIt)
{
  for (bool offered : {true, false}) {
    SCOPED_TRACE(offered ? "offered" : "the core's");
    helper.properties["arm_target_trace_interface_type"] = "ETB";
    LibraryRig r(*this, [&](GenericTestState &st) {
      st.withETB = true;
      st.etbDepth = 256;
      st.quantum = 300;
      st.traceOffered = offered ? 1u : 0u;
      st.traceStarts.clear();
      st.traceStops.clear();
      st.traceBuffersOut = st.traceBuffersReleased = 0;
    });
    ASSERT_NE(r.s, nullptr);
    r.connect();
    CortexMDebugModel &model = *r.s->model;
    r.t.setStepMode(1, 0);
    r.t.goFrom(false, 0);
    int stopped = 0;
    r.t.isStopped(&stopped, nullptr);
    EXPECT_EQ(stopped, 0);
    r.t.stop();
    if (offered) {
      EXPECT_EQ(r.s->traceStarts, (std::vector<std::pair<int, int>>{{0, 0}}));
      EXPECT_EQ(r.s->traceStops, std::vector<int>{0});
    } else {
      EXPECT_TRUE(r.s->traceStarts.empty());
    }
    const std::vector<uint32_t> &executed = model.tracedInstructions();
    ASSERT_GT(executed.size(), 20u);
    EXPECT_EQ(executed[0], 0x301u);
    for (size_t i = 1; i < executed.size(); ++i)
      ASSERT_EQ(executed[i], nextThumb(executed[i - 1] & ~1u) | 1u) << i;
    r.t.decodeTrace();
    std::vector<uint32_t> decoded;
    while (const SimulatorTraceRecord *rec = r.t.nextPCSample())
      decoded.push_back(rec->word[1]);
    EXPECT_EQ(decoded, executed);
    if (offered) {
      EXPECT_EQ(r.s->traceBuffersOut, 1);
      EXPECT_EQ(r.s->traceBuffersReleased, 1);
    }
    r.t.disconnect();
  }
}
// An ARM1136 through the library: the device selected with its core code
// (core type 9 less one); the debug ID register's fields logged and
// counted as the ARM11 debug architecture defines them, halting debug mode
// set in DSCR; the core halted and restarted by the library with the whole
// register set, a run to an address on the first breakpoint register pair,
// a step, and memory, all against the library's machine.
TEST_F(GenericTarget, AnARM11IsDebuggedThroughTheLibrarysDebugRegisters)
{
  struct Case
  {
    uint32_t didr;
    const char *counts, *architecture, *implemented, *variant;
    int breakpointPairs, watchpointPairs;
  } cases[] = {
      {0x15110004u, "WRPs 2 BRPs 6 CTX_CMPs 2", "ARMv6, v6 Debug architecture",
       "DEVID_imp 0 nSUSHD_imp 0, PCSR_imp 0, SE_imp 0", "Variant 0, Revision 4", 6, 2},
      {0x1512B021u, "WRPs 2 BRPs 6 CTX_CMPs 2", "ARMv6, v6.1 Debug architecture",
       "DEVID_imp 1 nSUSHD_imp 0, PCSR_imp 1, SE_imp 1", "Variant 2, Revision 1", 6, 2},
      {0x03200000u, "WRPs 1 BRPs 4 CTX_CMPs 3", "", "DEVID_imp 0 nSUSHD_imp 0, PCSR_imp 0, SE_imp 0",
       "Variant 0, Revision 0", 4, 1},
  };
  helper.arch = 3; // v6
  helper.core = 9; // ARM1136J-S
  // mov r0,#0; 1: add r0,r0,#1; b 1b (as the assembler encodes them).
  const uint32_t program[] = {0xE3A00000u, 0xE2800001u, 0xEAFFFFFDu};
  const uint32_t base = 0x8000u;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.didr));
    LibraryRig r(*this, [&](GenericTestState &st) {
      st.arm11DIDR = c.didr;
      st.arm11Executed = 0;
      st.arm11Writes.clear();
      st.idcode = 0x07B3601Du;
    });
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = "JTAG";
    helper.calls.clear();
    r.t.connect(QString(), true);
    EXPECT_EQ(r.s->coreCode, 8);
    auto *d = dynamic_cast<GenericARMv6DebugInterface *>(r.t.coreDebugInterface());
    ASSERT_NE(d, nullptr);
    ASSERT_NE(r.s->arm11Machine, nullptr);
    EXPECT_TRUE(helper.calls.contains(QStringLiteral("message ") + c.counts)) << helper.calls.join('\n').toStdString();
    if (*c.architecture) {
      EXPECT_TRUE(helper.calls.contains(QStringLiteral("message ") + c.architecture));
    }
    EXPECT_TRUE(helper.calls.contains(QStringLiteral("message ") + c.implemented));
    EXPECT_TRUE(helper.calls.contains(QStringLiteral("message ") + c.variant));
    EXPECT_EQ(d->numBreakpointPairs, c.breakpointPairs);
    EXPECT_EQ(d->numWatchpointPairs, c.watchpointPairs);
    EXPECT_EQ(d->hasPCSampleRegister(), bool((c.didr >> 13) & 1));
    bool halting = false;
    for (const auto &[reg, value] : r.s->arm11Writes)
      halting = halting || (reg == 1 && (value & (1u << 14)));
    EXPECT_TRUE(halting) << "halting debug mode in DSCR";
    // As the installation's device list names the idcode.
    EXPECT_EQ(d->coreName(), "ARM1136JF-S (Freescale i.MX31) (0x07B3601D)");

    // The program through the target's memory, as the machine holds it.
    r.t.writeBytes(base, sizeof program, reinterpret_cast<const unsigned char *>(program));
    for (int i = 0; i < 3; ++i) {
      uint32_t w = 0;
      ASSERT_TRUE(r.s->arm11Memory->readWord(base + 4u * uint32_t(i), &w));
      EXPECT_EQ(w, program[i]);
    }
    uint32_t back[3] = {};
    ASSERT_TRUE(r.t.readBytes(base, sizeof back, reinterpret_cast<unsigned char *>(back)));
    EXPECT_TRUE(std::equal(back, back + 3, program));

    d->writeRegister(15, base);
    d->writeRegister(16, 0x1D3u); // SVC mode, ARM state, interrupts masked
    r.s->arm11Executed = 0;       // what ran before the program does not count
    r.t.go();
    for (int i = 0; i < 3; ++i) {
      int stopped = 0;
      r.t.isStopped(&stopped, nullptr);
      ASSERT_EQ(stopped, 0);
    }
    r.t.stop();
    ARMRegisters regs(true);
    d->readRegister(0, regs);
    d->readRegister(15, regs);
    const uint64_t executed = r.s->arm11Executed;
    ASSERT_GT(executed, 10u);
    // After the mov, adds and branches alternate.
    EXPECT_EQ(regs.values[0], uint32_t(executed / 2)) << executed;
    EXPECT_EQ(regs.values[0], r.s->arm11Machine->registerFile.values[0]);
    EXPECT_EQ(regs.values[15], executed % 2 ? base + 4 : base + 8) << "an odd count ends after a branch";

    // Run to the branch on a breakpoint register pair, then step it.
    ASSERT_TRUE(d->runToAddress(base + 8, 30000));
    d->readRegister(15, regs);
    EXPECT_EQ(regs.values[15], base + 8);
    uint32_t control = 1;
    d->readDebugRegisterScan(ARMv6DebugInterface::BCR, control);
    EXPECT_EQ(control, 0u) << "the pair is freed";
    d->step();
    d->readRegister(15, regs);
    EXPECT_EQ(regs.values[15], base + 4) << "the branch's target";
    r.t.disconnect();
  }
  expectNoDeviceIsRefused(*this);
}
// An ARM7TDMI through the library: the device selected with core code 0
// and named by its idcode; debug state entered and left by the library
// with the whole register set, a run to an address on watchpoint unit 0 of
// the EmbeddedICE logic, a step, and memory, against the library's
// machine.  No device (idcode 0 or all ones) is refused.
TEST_F(GenericTarget, AnARM7IsDebuggedThroughTheLibrarysEmbeddedICE)
{
  helper.arch = 1; // v4T
  helper.core = 1; // ARM7TDMI
  // mov r0,#0; 1: add r0,r0,#1; b 1b (as the assembler encodes them).
  const uint32_t program[] = {0xE3A00000u, 0xE2800001u, 0xEAFFFFFDu};
  const uint32_t base = 0x8000u;
  {
    LibraryRig r(*this, [&](GenericTestState &st) {
      st.idcode = 0x3F0F0F0Fu;
      st.arm11Executed = 0;
    });
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = "JTAG";
    r.t.connect(QString(), true);
    EXPECT_EQ(r.s->coreCode, 0);
    auto *d = dynamic_cast<GenericARMDIDebugInterface *>(r.t.coreDebugInterface());
    ASSERT_NE(d, nullptr);
    ASSERT_NE(r.s->arm11Machine, nullptr);
    EXPECT_EQ(d->coreName(), "ARM7TDMI (0x3F0F0F0F)") << "as the installation's device list names it";
    EXPECT_TRUE(d->inDebugAccess());

    r.t.writeBytes(base, sizeof program, reinterpret_cast<const unsigned char *>(program));
    for (int i = 0; i < 3; ++i) {
      uint32_t w = 0;
      ASSERT_TRUE(r.s->arm11Memory->readWord(base + 4u * uint32_t(i), &w));
      EXPECT_EQ(w, program[i]);
    }
    d->writeRegister(15, base);
    d->writeRegister(16, 0x1D3u); // SVC mode, ARM state, interrupts masked
    r.s->arm11Executed = 0;
    r.t.go();
    for (int i = 0; i < 3; ++i) {
      int stopped = 0;
      r.t.isStopped(&stopped, nullptr);
      ASSERT_EQ(stopped, 0);
    }
    r.t.stop();
    ARMRegisters regs(true);
    d->readRegister(0, regs);
    d->readRegister(15, regs);
    const uint64_t executed = r.s->arm11Executed;
    ASSERT_GT(executed, 10u);
    EXPECT_EQ(regs.values[0], uint32_t(executed / 2)) << executed;
    EXPECT_EQ(regs.values[0], r.s->arm11Machine->registerFile.values[0]);
    EXPECT_EQ(regs.values[15], executed % 2 ? base + 4 : base + 8) << "an odd count ends after a branch";

    ASSERT_TRUE(d->runToAddress(base + 8, 30000));
    d->readRegister(15, regs);
    EXPECT_EQ(regs.values[15], base + 8);
    d->step();
    d->readRegister(15, regs);
    EXPECT_EQ(regs.values[15], base + 4) << "the branch's target";
    r.t.disconnect();
  }
  expectNoDeviceIsRefused(*this);
}

// A library that handles breakpoints decides an ARM9's stop reason (its
// third word a data breakpoint, else its second a vector catch) and takes
// the vector catch, which then does not reach the EmbeddedICE register.
TEST_F(GenericTarget, AnARM9sStopReasonAndVectorCatchAreTheLibrarysWhenItHandlesBreakpoints)
{
  helper.arch = 2; // v5TE
  helper.core = 8; // ARM926EJ-S
  LibraryRig r(*this, [&](GenericTestState &st) {
    st.handlesBreakpoints = true;
    st.vectorCatchCalls = 0;
  });
  ASSERT_NE(r.s, nullptr);
  helper.properties["arm_target_interface_type"] = "JTAG";
  r.t.connect(QString(), true);
  EXPECT_EQ(r.s->coreCode, 7);
  auto *d = dynamic_cast<GenericARMDIDebugInterface *>(r.t.coreDebugInterface());
  ASSERT_NE(d, nullptr);
  struct Case
  {
    uint32_t b, c;
    int reason;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {1, 0, 2}, {0, 0, 0}};
  for (const Case &c : cases) {
    r.s->stopB = c.b;
    r.s->stopC = c.c;
    EXPECT_EQ(d->stopReason(), c.reason) << c.b << " " << c.c;
  }
  const int before = r.s->vectorCatchCalls;
  r.s->arm11Writes.clear();
  d->setVectorCatch(0x1Bu);
  EXPECT_EQ(r.s->vectorCatchCalls, before + 1);
  EXPECT_EQ(r.s->vectorCatch, 0x1Bu);
  for (const auto &[reg, value] : r.s->arm11Writes)
    EXPECT_NE(reg, uint32_t(ARMDIDebugInterface::VectorCatch)) << "the EmbeddedICE vector catch is not written";
  r.t.disconnect();
}
// Which debug interface the generic target makes, by the project's core
// and debug-interface type: ARM7/ARM9 types 0 to 2, ARM11 type 6, Cortex-M
// on ADIv5; a Cortex-A7 on ADIv5 and the XScale types get none.
TEST_F(GenericTarget, TheDebugInterfaceFollowsTheCoreAndTheInterfaceType)
{
  struct Case
  {
    int arch, core;
    const char *type;
    const char *made; // "" none
  } cases[] = {
      {1, 1, "ARM7TDI", "ARMDI"},  {2, 8, "ARM9TDI", "ARMDI"}, {1, 1, "ARM7DI", "ARMDI"},
      {3, 9, "ARM11", "ARMv6"},    {3, 12, "", "ARMv6"},       {6, 16, "ADIv5", "ARMv7M"},
      {6, 0, "", "ARMv7M"},        {9, 23, "ADIv5", ""},       {2, 28, "XScale", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.core) + " " + c.type);
    helper.arch = c.arch;
    helper.core = c.core;
    helper.properties["arm_target_debug_interface_type"] = c.type;
    LibraryRig r(*this);
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = "JTAG";
    if (!*c.made) {
      EXPECT_EQ(errorOf([&] { r.t.connect(QString(), true); }).toStdString(),
                "No ARM debug interface for core type " + std::to_string(c.core) + " on the " + std::string(c.type) +
                    " debug interface");
      continue;
    }
    r.t.connect(QString(), true);
    ARMDebugInterface *d = r.t.coreDebugInterface();
    const std::string made = dynamic_cast<GenericARMDIDebugInterface *>(d)    ? "ARMDI"
                             : dynamic_cast<GenericARMv6DebugInterface *>(d)  ? "ARMv6"
                             : dynamic_cast<GenericARMv7MDebugInterface *>(d) ? "ARMv7M"
                                                                              : "";
    EXPECT_EQ(made, c.made);
    r.t.disconnect();
  }
  helper.properties["arm_target_debug_interface_type"] = "";
}

namespace {
// An ARM7/ARM9 or ARM11 core of the library's, connected over JTAG.
struct ClassicCore
{
  int arch, core;
  const char *label;
};
const ClassicCore arm7tdmi{1, 1, "ARM7TDMI"}, arm926{2, 8, "ARM926EJ-S"}, arm1136{3, 9, "ARM1136J-S"};

// The ARM-state word arm-none-eabi-as makes of one instruction.
uint32_t assembledARMWord(const char *source, QString &error)
{
  QTemporaryDir dir;
  const QString s = dir.filePath("i.s"), o = dir.filePath("i.o"), bin = dir.filePath("i.bin");
  QFile f(s);
  if (!dir.isValid() || !f.open(QIODevice::WriteOnly)) {
    error = "cannot write " + s;
    return 0;
  }
  f.write(QByteArray("\t.syntax unified\n\t.arm\n") + source + "\n");
  f.close();
  const auto run = [&](const QString &program, const QStringList &arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      error = program + " failed: " + QString::fromLocal8Bit(p.readAllStandardError());
      return false;
    }
    return true;
  };
  if (!run("arm-none-eabi-as", {"-march=armv7-a", "-mfpu=vfpv3", "-o", o, s}) ||
      !run("arm-none-eabi-objcopy", {"-O", "binary", "-j", ".text", o, bin}))
    return 0;
  QFile b(bin);
  const QByteArray bytes = b.open(QIODevice::ReadOnly) ? b.readAll() : QByteArray();
  if (bytes.size() != 4) {
    error = QString("%1 bytes assembled").arg(bytes.size());
    return 0;
  }
  return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
         uint32_t(uint8_t(bytes[3])) << 24;
}
} // namespace

// The device list of the installation names the core by its idcode: the
// device's name with the idcode in 8 upper-case hex digits, "Device ID:"
// and the digits for one the list does not know; the list's device type
// is kept; "Identifying" shows while it is looked up and is cleared.
TEST_F(GenericTarget, TheDeviceListNamesAnARM7ARM9OrARM11ByItsIdcode)
{
  struct Case
  {
    ClassicCore core;
    uint32_t idcode;
    const char *name;
    int type;
  } cases[] = {
      {arm7tdmi, 0x3F0F0F0Fu, "ARM7TDMI (0x3F0F0F0F)", TargetJTAGInterface::ARM7},
      {arm7tdmi, 0x4F1F0F0Fu, "ARM7TDMI-S (0x4F1F0F0F)", TargetJTAGInterface::ARM7},
      {arm7tdmi, 0x1234ABCDu, "Device ID: 0x1234ABCD", TargetJTAGInterface::OtherDevice},
      {arm926, 0x0792603Fu, "ARM926EJ-S (Atmel AT91SAM9) (0x0792603F)", TargetJTAGInterface::ARM9},
      {arm926, 0x17926F0Fu, "ARM926EJ-S (0x17926F0F)", TargetJTAGInterface::ARM9},
      {arm1136, 0x07B3601Du, "ARM1136JF-S (Freescale i.MX31) (0x07B3601D)", TargetJTAGInterface::ARM11},
      {arm1136, 0x07B7617Fu, "ARM1176JZF-S (Broadcom BCM2835) (0x07B7617F)", TargetJTAGInterface::ARM11},
      {arm1136, 0x0000ABC1u, "Device ID: 0x0000ABC1", TargetJTAGInterface::OtherDevice},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.core.label) + " " + c.name);
    helper.arch = c.core.arch;
    helper.core = c.core.core;
    LibraryRig r(*this, [&](GenericTestState &st) { st.idcode = c.idcode; });
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = "JTAG";
    helper.statuses.clear();
    r.t.connect(QString(), true);
    ARMDebugInterface *d = r.t.coreDebugInterface();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->coreName(), QString::fromLatin1(c.name));
    auto *classic = dynamic_cast<GenericARMDIDebugInterface *>(d);
    auto *arm11 = dynamic_cast<GenericARMv6DebugInterface *>(d);
    ASSERT_TRUE(classic || arm11);
    EXPECT_EQ(classic ? classic->deviceType() : arm11->deviceType(), c.type);
    const int identifying = int(helper.statuses.indexOf(QStringLiteral("Identifying")));
    ASSERT_GE(identifying, 0) << helper.statuses.join('|').toStdString();
    EXPECT_EQ(helper.statuses.mid(identifying + 1).count(QStringLiteral("(cleared)")) >= 1, true)
        << helper.statuses.join('|').toStdString();
    EXPECT_EQ(helper.statuses.lastIndexOf(QStringLiteral("(cleared)")) > helper.statuses.lastIndexOf("Identifying"),
              true)
        << "the status is cleared after the last look-up";
    r.t.disconnect();
  }
}

// A library that handles breakpoints takes an ARM7's or an ARM11's: an
// execution breakpoint at an ARM address as given (no Thumb bit) stops the
// library's machine there, a data breakpoint gets the mask from its length,
// a refusal is the breakpoint failure with the library's text, and none
// reaches the core's own breakpoint registers or watchpoint units.  The
// stop reason and the vector catch are the library's as well.
TEST_F(GenericTarget, AnARM7sOrARM11sBreakpointsAreTheLibrarysWhenItHandlesThem)
{
  // mov r0,#0; 1: add r0,r0,#1; b 1b (as the assembler encodes them).
  const uint32_t program[] = {0xE3A00000u, 0xE2800001u, 0xEAFFFFFDu};
  const uint32_t base = 0x8000u;
  for (const ClassicCore &core : {arm7tdmi, arm1136}) {
    SCOPED_TRACE(core.label);
    helper.arch = core.arch;
    helper.core = core.core;
    LibraryRig r(*this, [&](GenericTestState &st) {
      st.handlesBreakpoints = true;
      st.executionBreakpoints.clear();
      st.clearedExecution.clear();
      st.dataBreakpoints.clear();
      st.clearedData.clear();
      st.vectorCatchCalls = 0;
    });
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = "JTAG";
    r.t.connect(QString(), true);
    ARMDebugInterface *d = r.t.coreDebugInterface();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(r.s->arm11Machine, nullptr);
    r.t.writeBytes(base, sizeof program, reinterpret_cast<const unsigned char *>(program));
    d->writeRegister(15, base);
    d->writeRegister(16, 0x1D3u); // SVC mode, ARM state
    r.s->arm11Writes.clear();

    ARMBreakpoint *b =
        r.t.setBreakpoint(base + 8, 4, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution | ARMBreakpoint::armState, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(r.s->executionBreakpoints, (std::vector<uint32_t>{base + 8}));
    uint32_t inMemory[3] = {};
    ASSERT_TRUE(r.s->arm11Memory->readBytes(base, sizeof inMemory, reinterpret_cast<uint8_t *>(inMemory)));
    EXPECT_TRUE(std::equal(inMemory, inMemory + 3, program)) << "no breakpoint instruction in the program";
    r.t.go();
    ASSERT_TRUE(d->waitForDebugState(30000));
    EXPECT_EQ(r.s->arm11Machine->registerFile.values[15], base + 8) << "stopped by the library before the branch";
    EXPECT_EQ(r.s->arm11Machine->registerFile.values[0], 1u) << "after the mov and one add";
    ARMRegisters regs(true);
    d->invalidateRegisters();
    d->readRegister(15, regs);
    EXPECT_EQ(regs.values[15], base + 8);
    r.t.deleteBreakpoint(b);
    EXPECT_EQ(r.s->clearedExecution, (std::vector<uint32_t>{base + 8}));

    ARMBreakpoint *w = r.t.setBreakpoint(0x9000u, 8, 0x12, 0xFF, 0, ARMBreakpoint::dataWrite, false);
    ASSERT_EQ(r.s->dataBreakpoints.size(), 1u);
    EXPECT_EQ(r.s->dataBreakpoints[0].address, 0x9000u);
    EXPECT_EQ(r.s->dataBreakpoints[0].addressMask, 7u);
    EXPECT_EQ(r.s->dataBreakpoints[0].access, 7 + ARMBreakpoint::dataWrite);
    r.t.deleteBreakpoint(w);
    EXPECT_EQ(r.s->clearedData, (std::vector<uint32_t>{0x9000u}));

    r.s->refuseBreakpoints = true;
    try {
      r.t.setBreakpoint(base + 4, 4, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution | ARMBreakpoint::armState, false);
      ADD_FAILURE() << "a refused breakpoint was set";
    } catch (const DebuggerBreakpointFailure &e) {
      EXPECT_EQ(e.message, "the test probe has no breakpoint left");
    }
    r.s->refuseBreakpoints = false;

    struct Reason
    {
      uint32_t b, c;
      int expected;
    } reasons[] = {{0, 1, 1}, {1, 0, 2}, {1, 1, 1}, {0, 0, 0}};
    for (const Reason &x : reasons) {
      r.s->stopB = x.b;
      r.s->stopC = x.c;
      EXPECT_EQ(d->stopReason(), x.expected) << x.b << " " << x.c;
    }
    // ARM7TDMI has no vector catch of its own to take over (an ARM9 does).
    const bool catches = core.core != 1;
    const int calls = r.s->vectorCatchCalls;
    const size_t written = r.s->arm11Writes.size();
    d->setVectorCatch(0x1Bu);
    EXPECT_EQ(r.s->vectorCatchCalls, calls + (catches ? 1 : 0));
    if (catches) {
      EXPECT_EQ(r.s->vectorCatch, 0x1Bu);
    }
    EXPECT_EQ(r.s->arm11Writes.size(), written) << "no vector catch register written";
    // The units and pairs may be written, but never enabled: an EmbeddedICE
    // control value (8 + 4, 16 + 4) with ENABLE (bit 8), a BCR or WCR
    // (80 + n, 112 + n) with its enable bit 0.
    for (const auto &[reg, value] : r.s->arm11Writes) {
      const bool enabling = core.core == 1 ? (reg == 12 || reg == 20) && (value & 0x100u)
                                           : ((reg >= 80 && reg < 96) || (reg >= 112 && reg < 128)) && (value & 1u);
      EXPECT_FALSE(enabling) << "the core's own breakpoint register " << reg << " enabled with " << std::hex << value;
      EXPECT_NE(reg, core.core == 1 ? uint32_t(ARMDIDebugInterface::VectorCatch) : uint32_t(ARMv6DebugInterface::VCR));
    }
    r.t.disconnect();
  }
}

// The comms channel goes through the library: a word found ready is kept
// and handed out first, the library asked only for the rest; writes go
// as given.
TEST_F(GenericTarget, TheCommsChannelReadsAheadOneWordAndDeliversItFirst)
{
  for (const ClassicCore &core : {arm7tdmi, arm926, arm1136}) {
    SCOPED_TRACE(core.label);
    helper.arch = core.arch;
    helper.core = core.core;
    LibraryRig r(*this, [&](GenericTestState &st) {
      st.commUp.clear();
      st.commDown.clear();
      st.commReads.clear();
      st.commWrites.clear();
    });
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = "JTAG";
    r.t.connect(QString(), true);
    ARMDebugInterface *d = r.t.coreDebugInterface();
    auto *classic = dynamic_cast<GenericARMDIDebugInterface *>(d);
    auto *arm11 = dynamic_cast<GenericARMv6DebugInterface *>(d);
    ASSERT_TRUE(classic || arm11);
    auto ready = [&] { return classic ? classic->commReadReady() : arm11->commReadReady(); };
    auto read = [&](int n, uint32_t *words, int timeout) {
      return classic ? classic->commRead(n, words, timeout) : arm11->commRead(n, words, timeout);
    };
    r.s->commReads.clear();
    EXPECT_FALSE(ready()) << "nothing sent";
    EXPECT_EQ(r.s->commReads, (std::vector<std::pair<int, int>>{{1, 0}}));

    r.s->commUp = {0x11111111u, 0x22222222u, 0x33333333u};
    r.s->commReads.clear();
    EXPECT_TRUE(ready());
    EXPECT_TRUE(ready()) << "the word read ahead still waits";
    EXPECT_EQ(r.s->commReads, (std::vector<std::pair<int, int>>{{1, 0}})) << "asked once";
    uint32_t words[2] = {};
    EXPECT_EQ(read(2, words, 500), 2);
    EXPECT_EQ(words[0], 0x11111111u);
    EXPECT_EQ(words[1], 0x22222222u);
    EXPECT_EQ(r.s->commReads, (std::vector<std::pair<int, int>>{{1, 0}, {1, 500}}))
        << "the library asked for the one word not read ahead";
    // Through the debugger's one-word operations.
    EXPECT_TRUE(d->commWordReady());
    uint32_t word = 0;
    EXPECT_TRUE(d->commReadWord(word, 100));
    EXPECT_EQ(word, 0x33333333u);
    EXPECT_FALSE(d->commReadWord(word, 100)) << "nothing more sent";

    const uint32_t down[3] = {0xA1u, 0xB2u, 0xC3u};
    EXPECT_TRUE(classic ? classic->commWrite(3, down, 200, 1) : arm11->commWrite(3, down, 200, 1));
    EXPECT_TRUE(d->commWriteWord(0xD4u, 200));
    EXPECT_EQ(r.s->commDown, (std::vector<uint32_t>{0xA1u, 0xB2u, 0xC3u, 0xD4u}));
    EXPECT_EQ(r.s->commWrites, (std::vector<std::pair<int, int>>{{3, 1}, {1, 0}}));

    // A word read ahead does not outlive the connection.
    r.s->commUp = {0x44444444u};
    EXPECT_TRUE(ready());
    r.t.disconnect();
    r.s->commUp.clear();
    r.t.connect(QString(), true);
    d = r.t.coreDebugInterface();
    classic = dynamic_cast<GenericARMDIDebugInterface *>(d);
    arm11 = dynamic_cast<GenericARMv6DebugInterface *>(d);
    EXPECT_FALSE(ready());
    r.t.disconnect();
  }
}

// The VMOV between two core registers and a doubleword register runs
// through the library's coprocessor 10 (CRn the register, opc2 0 the low
// and 4 the high word) on an ARM11 and a Cortex-M4; any other opcode is not
// executed.  Encodings as arm-none-eabi-as gives them; the values are the
// machine's own floating-point registers.
TEST_F(GenericTarget, ExecuteInstructionMovesADoublewordRegisterThroughCoprocessor10)
{
  struct Case
  {
    const char *source; // assembled by arm-none-eabi-as for its encoding
    bool executed, toCore;
    int m;
  } cases[] = {
      {"vmov r0, r1, d0", true, true, 0},    {"vmov r2, r3, d15", true, true, 15},
      {"vmov d2, r0, r1", true, false, 2},   {"vmov d7, r4, r5", true, false, 7},
      {"mrc p15, 0, r0, c1, c0, 0", false, false, 0}, {"vmov r0, s0", false, false, 0},
      {"vmov s0, s1, r0, r1", false, false, 0},       {"vmovne r0, r1, d0", false, false, 0},
  };
  std::vector<uint32_t> opcodes;
  for (const Case &c : cases) {
    QString error;
    opcodes.push_back(assembledARMWord(c.source, error));
    ASSERT_TRUE(error.isEmpty()) << c.source << ": " << error.toStdString();
  }
  for (bool cortexM : {false, true}) {
    SCOPED_TRACE(cortexM ? "Cortex-M4" : "ARM1136");
    helper.arch = cortexM ? 7 : 3;
    helper.core = cortexM ? 17 : 9;
    LibraryRig r(*this, [&](GenericTestState &st) {
      st.modelCoreType = cortexM ? 17 : 16;
      st.coprocessorCalls.clear();
    });
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = cortexM ? "SWD" : "JTAG";
    r.t.connect(QString(), true);
    ARMDebugInterface *d = r.t.coreDebugInterface();
    ASSERT_NE(d, nullptr);
    d->stop();
    uint32_t *fp = cortexM ? r.s->model->machine().s : r.s->arm11Machine->s;
    for (int i = 0; i < 32; ++i)
      fp[i] = 0x3F800000u + uint32_t(i) * 0x01010101u;
    auto execute = [&](uint32_t opcode, const uint32_t *in, uint32_t *out) {
      if (auto *m = dynamic_cast<GenericARMv7MDebugInterface *>(d))
        return m->executeInstruction(opcode, 2, in, 2, out);
      return dynamic_cast<GenericARMv6DebugInterface &>(*d).executeInstruction(opcode, 2, in, 2, out);
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case &c = cases[i];
      SCOPED_TRACE(c.source);
      r.s->coprocessorCalls.clear();
      const uint32_t before[2] = {fp[2 * c.m], fp[2 * c.m + 1]};
      const uint32_t in[2] = {0xDEADBEEFu, 0x01234567u};
      uint32_t out[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
      EXPECT_EQ(execute(opcodes[i], in, out), c.executed);
      if (!c.executed) {
        EXPECT_TRUE(r.s->coprocessorCalls.empty()) << "the library was not asked";
        EXPECT_EQ(out[0], 0xFFFFFFFFu);
        continue;
      }
      ASSERT_EQ(r.s->coprocessorCalls.size(), 2u);
      for (int k = 0; k < 2; ++k) {
        const GenericTestState::CoprocessorCall &call = r.s->coprocessorCalls[size_t(k)];
        EXPECT_EQ(call.write, !c.toCore);
        EXPECT_EQ(call.cp, 10);
        EXPECT_EQ(call.crn, c.m);
        EXPECT_EQ(call.crm, 0);
        EXPECT_EQ(call.opc1, 0);
        EXPECT_EQ(call.opc2, 4 * k);
      }
      if (c.toCore) {
        EXPECT_EQ(out[0], before[0]) << "the low word of the register";
        EXPECT_EQ(out[1], before[1]) << "the high word";
      } else {
        EXPECT_EQ(fp[2 * c.m], in[0]);
        EXPECT_EQ(fp[2 * c.m + 1], in[1]);
      }
    }
    r.t.disconnect();
  }
}

// An ARM7's or ARM9's ETM registers are debug registers 4096 + n, its ETB
// registers 8192 + n, and the ETB's RAM is read in one block through its
// data register; the trace port is the library's.  An ARM11 has none of
// these through the library: its registers read 0 and writes do nothing.
TEST_F(GenericTarget, ETMAndETBRegistersAndTheTracePortThroughTheLibrary)
{
  helper.arch = arm926.arch;
  helper.core = arm926.core;
  {
    LibraryRig r(*this, [&](GenericTestState &st) {
      st.etbRAM = {0xA0u, 0xA1u, 0xA2u, 0xA3u, 0xA4u, 0xA5u};
      st.tracePortWords = {0x10u, 0x20u, 0x30u};
      st.traceOffered = 0;
      st.traceStarts.clear();
      st.traceStops.clear();
    });
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = "JTAG";
    r.t.connect(QString(), true);
    auto *d = dynamic_cast<GenericARMDIDebugInterface *>(r.t.coreDebugInterface());
    ASSERT_NE(d, nullptr);
    struct Register
    {
      bool etb;
      int n;
      uint32_t value, number;
    } registers[] = {{false, 0, 0x00000C00u, 4096}, {false, 8, 0x0000006Fu, 4104}, {false, 127, 1u, 4223},
                     {true, 1, 0x400u, 8193},       {true, 8, 1u, 8200},           {true, 5, 2u, 8197}};
    for (const Register &x : registers) {
      SCOPED_TRACE(x.number);
      r.s->arm11Writes.clear();
      if (x.etb)
        d->writeETBRegister(x.n, x.value);
      else
        d->writeETMRegister(x.n, x.value);
      EXPECT_EQ(r.s->arm11Writes, (std::vector<std::pair<uint32_t, uint32_t>>{{x.number, x.value}}));
      r.s->debugReads.clear();
      EXPECT_EQ(x.etb ? d->readETBRegister(x.n) : d->readETMRegister(x.n), x.value);
      EXPECT_EQ(r.s->debugReads, (std::vector<std::pair<uint32_t, int>>{{x.number, 1}}));
    }
    // The read pointer (ETB register 5) is at 2: the RAM from there.
    r.s->debugReads.clear();
    uint32_t ram[3] = {};
    d->readETBData(3, ram);
    EXPECT_EQ(r.s->debugReads, (std::vector<std::pair<uint32_t, int>>{{8196, 3}}));
    EXPECT_EQ(std::vector<uint32_t>(ram, ram + 3), std::vector<uint32_t>(r.s->etbRAM.begin() + 2,
                                                                         r.s->etbRAM.begin() + 5));

    EXPECT_EQ(errorOf([&] { d->configureTracePort(4); }), "the test probe has no such trace");
    r.s->traceOffered = 1u << 2;
    d->configureTracePort(4);
    EXPECT_EQ(r.s->traceStarts.back(), std::make_pair(2, 0));
    int count = 0;
    uint32_t *words = d->readTraceBuffer(count);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(words, words + count), r.s->tracePortWords);
    const int released = r.s->traceBuffersReleased;
    d->freeTraceBuffer(words);
    EXPECT_EQ(r.s->traceBuffersReleased, released + 1);
    d->stopTrace();
    EXPECT_EQ(r.s->traceStops, std::vector<int>{2});
    EXPECT_TRUE(d->isWatchpointDirty(0) && d->isWatchpointDirty(1)) << "every watchpoint write is a whole one";
    r.t.disconnect();
  }
  helper.arch = arm1136.arch;
  helper.core = arm1136.core;
  LibraryRig r(*this);
  ASSERT_NE(r.s, nullptr);
  helper.properties["arm_target_interface_type"] = "JTAG";
  r.t.connect(QString(), true);
  auto *d = dynamic_cast<GenericARMv6DebugInterface *>(r.t.coreDebugInterface());
  ASSERT_NE(d, nullptr);
  r.s->arm11Writes.clear();
  r.s->debugReads.clear();
  d->writeETMRegister(0, 0xC00u);
  d->writeETBRegister(1, 5u);
  EXPECT_EQ(d->readETMRegister(0), 0u);
  EXPECT_EQ(d->readETBRegister(1), 0u);
  uint32_t ram[2] = {7u, 7u};
  d->readETBData(2, ram);
  EXPECT_EQ(ram[0], 7u);
  EXPECT_EQ(ram[1], 7u);
  EXPECT_TRUE(r.s->arm11Writes.empty());
  EXPECT_TRUE(r.s->debugReads.empty());
  r.t.disconnect();
}

// On a Cortex-M the library is told when debugging begins and ends; the
// ROM table's base is the BASE register of the access port for system
// memory.  An ARM11 tells the library neither.
TEST_F(GenericTarget, ACortexMTellsTheLibraryWhenDebuggingBeginsAndEnds)
{
  {
    LibraryRig r(*this, [&](GenericTestState &st) { st.connectedCalls = st.disconnectingCalls = 0; });
    ASSERT_NE(r.s, nullptr);
    r.connect();
    EXPECT_EQ(r.s->connectedCalls, 0) << "not at the connection";
    r.t.debugBegin();
    EXPECT_EQ(r.s->connectedCalls, 1);
    EXPECT_EQ(r.s->disconnectingCalls, 0);
    r.t.debugEnd();
    EXPECT_EQ(r.s->disconnectingCalls, 1);
    EXPECT_EQ(r.s->connectedCalls, 1);

    auto *m = dynamic_cast<GenericARMv7MDebugInterface *>(r.d);
    ASSERT_NE(m, nullptr);
    for (int port : {0, 3, 9}) {
      SCOPED_TRACE(port);
      ASSERT_TRUE(m->setDebugInterfaceProperty(QStringLiteral("set_adiv5_AHB_ap_num"), uint32_t(port)));
      r.s->debugReads.clear();
      m->romTableBase();
      EXPECT_EQ(r.s->debugReads, (std::vector<std::pair<uint32_t, int>>{{(uint32_t(port) << 24) | 0xF8u, 1}}));
    }
    // The model's one access port answers its BASE register.
    m->setDebugInterfaceProperty(QStringLiteral("set_adiv5_AHB_ap_num"), 0);
    EXPECT_EQ(m->romTableBase() & ~0xFFFu, r.s->model->baseRegister() & ~0xFFFu);
    r.t.disconnect();
    EXPECT_EQ(r.s->disconnectingCalls, 1) << "closing the adapter is not the end of debugging";
  }
  helper.arch = arm1136.arch;
  helper.core = arm1136.core;
  LibraryRig r(*this, [&](GenericTestState &st) { st.connectedCalls = st.disconnectingCalls = 0; });
  ASSERT_NE(r.s, nullptr);
  helper.properties["arm_target_interface_type"] = "JTAG";
  r.t.connect(QString(), true);
  r.t.debugBegin();
  r.t.debugEnd();
  EXPECT_EQ(r.s->connectedCalls, 0);
  EXPECT_EQ(r.s->disconnectingCalls, 0);
  r.t.disconnect();
}

// Coprocessor registers as MRC and MCR name them (cp, op1, CRn, CRm, op2)
// go to the library in its order (cp, CRn, CRm, op1, op2) on every core;
// the library's refusal is a failed transfer.
TEST_F(GenericTarget, CoprocessorRegistersGoThroughTheLibraryInItsArgumentOrder)
{
  struct Register
  {
    int cp, op1, crn, crm, op2;
    uint32_t value;
  } registers[] = {{15, 0, 1, 0, 0, 0x00050078u}, {14, 0, 0, 5, 0, 0x12345678u}, {15, 2, 9, 1, 3, 0xCAFEu},
                   {11, 7, 15, 0, 4, 0x80000000u}};
  struct Core
  {
    int arch, core;
    const char *wire, *label;
  } cores[] = {{2, 8, "JTAG", "ARM926EJ-S"}, {3, 9, "JTAG", "ARM1136J-S"}, {6, 16, "SWD", "Cortex-M3"}};
  for (const Core &core : cores) {
    SCOPED_TRACE(core.label);
    helper.arch = core.arch;
    helper.core = core.core;
    LibraryRig r(*this);
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = core.wire;
    r.t.connect(QString(), true);
    ARMDebugInterface *d = r.t.coreDebugInterface();
    ASSERT_NE(d, nullptr);
    for (const Register &x : registers) {
      SCOPED_TRACE(std::to_string(x.cp) + " " + std::to_string(x.crn) + " " + std::to_string(x.crm));
      uint32_t value = 0;
      r.s->coprocessorCalls.clear();
      EXPECT_FALSE(d->readCoprocessor(x.cp, x.op1, x.crn, x.crm, x.op2, value)) << "never written: refused";
      EXPECT_TRUE(d->writeCoprocessor(x.cp, x.op1, x.crn, x.crm, x.op2, x.value));
      EXPECT_TRUE(d->readCoprocessor(x.cp, x.op1, x.crn, x.crm, x.op2, value));
      EXPECT_EQ(value, x.value);
      ASSERT_EQ(r.s->coprocessorCalls.size(), 3u);
      for (size_t k = 0; k < 3; ++k) {
        const GenericTestState::CoprocessorCall &call = r.s->coprocessorCalls[k];
        EXPECT_EQ(call.write, k == 1);
        EXPECT_EQ(call.cp, x.cp);
        EXPECT_EQ(call.crn, x.crn);
        EXPECT_EQ(call.crm, x.crm);
        EXPECT_EQ(call.opc1, x.op1);
        EXPECT_EQ(call.opc2, x.op2);
      }
      EXPECT_EQ(r.s->coprocessorCalls[1].value, x.value);
    }
    r.t.disconnect();
  }
}

// The JTAG clocks the debug interfaces shift through the library, as the
// TAP state machine needs them: one clock with TMS low stays in (or
// enters) Run-Test/Idle; five with TMS high reach Test-Logic-Reset from
// any state, the next low goes on to Run-Test/Idle.
TEST_F(GenericTarget, TheTAPIsMovedWithTheLibrarysClocks)
{
  struct Case
  {
    const char *label;
    int arch, core;
    const char *wire;
    std::function<void(ARMDebugInterface *)> operation;
    int clocks;
    uint32_t tms;
  } cases[] = {
      {"ARM926 Run-Test/Idle", 2, 8, "JTAG", [](ARMDebugInterface *d) { d->runTestIdle(); }, 1, 0x0u},
      {"ARM926 TAP reset", 2, 8, "JTAG",
       [](ARMDebugInterface *d) { dynamic_cast<GenericARMDIDebugInterface &>(*d).hardReset(); }, 7, 0x3Fu},
      {"ARM926 debug interface reset", 2, 8, "JTAG",
       [](ARMDebugInterface *d) { dynamic_cast<GenericARMDIDebugInterface &>(*d).hardResetDebugInterface(); }, 6,
       0x1Fu},
      {"ARM1136 Run-Test/Idle", 3, 9, "JTAG", [](ARMDebugInterface *d) { d->runTestIdle(); }, 1, 0x0u},
      {"ARM1136 debug interface reset", 3, 9, "JTAG",
       [](ARMDebugInterface *d) { dynamic_cast<GenericARMv6DebugInterface &>(*d).hardResetDebugInterface(); }, 6,
       0x1Fu},
      {"Cortex-M3 debug interface reset", 6, 16, "SWD",
       [](ARMDebugInterface *d) { dynamic_cast<GenericARMv7MDebugInterface &>(*d).hardResetDebugInterface(); }, 7,
       0x3Fu},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    helper.arch = c.arch;
    helper.core = c.core;
    LibraryRig r(*this);
    ASSERT_NE(r.s, nullptr);
    helper.properties["arm_target_interface_type"] = c.wire;
    r.t.connect(QString(), true);
    ARMDebugInterface *d = r.t.coreDebugInterface();
    ASSERT_NE(d, nullptr);
    r.s->shifts.clear();
    c.operation(d);
    EXPECT_EQ(r.s->shifts, (std::vector<std::pair<int, uint32_t>>{{c.clocks, c.tms}}));
    r.t.disconnect();
  }
}

// An ARM9's reset and stop is the library's when it offers one: the
// machine reset holds at its reset vector (address 0, Supervisor mode with
// IRQ and FIQ masked, ARM state, as the architecture resets) and debug
// state is entered with those registers; whether the core halted is the
// library's answer.
TEST_F(GenericTarget, AnARM9sResetAndStopIsTheLibrarysWhenItOffersIt)
{
  helper.arch = arm926.arch;
  helper.core = arm926.core;
  const uint32_t program[] = {0xE3A00000u, 0xE2800001u, 0xEAFFFFFDu};
  LibraryRig r(*this, [&](GenericTestState &st) {
    st.resetAndStopOffered = true;
    st.resetDelays.clear();
  });
  ASSERT_NE(r.s, nullptr);
  helper.properties["arm_target_interface_type"] = "JTAG";
  r.t.connect(QString(), true);
  auto *d = dynamic_cast<GenericARMDIDebugInterface *>(r.t.coreDebugInterface());
  ASSERT_NE(d, nullptr);
  r.t.writeBytes(0x8000u, sizeof program, reinterpret_cast<const unsigned char *>(program));
  d->writeRegister(15, 0x8000u);
  d->writeRegister(16, 0x10u); // User mode, interrupts enabled
  r.t.go();
  EXPECT_FALSE(d->isHalted()) << "running, as the library sees it";
  d->resetAndHalt(25);
  EXPECT_EQ(r.s->resetDelays, std::vector<int>{25});
  EXPECT_TRUE(d->inDebugAccess());
  EXPECT_TRUE(d->isHalted());
  ARMRegisters regs(true);
  d->readRegister(15, regs);
  d->readRegister(16, regs);
  EXPECT_EQ(regs.values[15], 0u);
  EXPECT_EQ(regs.values[16] & 0xFFu, 0xD3u);
  EXPECT_EQ(r.s->arm11Machine->registerFile.values[15], 0u);
  r.t.disconnect();
}

// An ARM11's memory at any alignment is one library transfer (byte access
// off), its halfwords the library's halfword transfers; the values are the
// machine's memory.
TEST_F(GenericTarget, AnARM11sMemoryAndHalfwordsAreTheLibrarysTransfers)
{
  helper.arch = arm1136.arch;
  helper.core = arm1136.core;
  LibraryRig r(*this);
  ASSERT_NE(r.s, nullptr);
  helper.properties["arm_target_interface_type"] = "JTAG";
  r.t.connect(QString(), true);
  auto *d = dynamic_cast<GenericARMv6DebugInterface *>(r.t.coreDebugInterface());
  ASSERT_NE(d, nullptr);
  struct Case
  {
    uint32_t address, length;
  } cases[] = {{0x9000u, 12}, {0x9101u, 3}, {0x9203u, 7}, {0x9302u, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.address);
    std::vector<uint8_t> data(c.length);
    for (uint32_t i = 0; i < c.length; ++i)
      data[i] = uint8_t(0x40 + 7 * i + c.address);
    r.s->memoryCalls.clear();
    d->writeMemory(c.address, c.length, data.data());
    ASSERT_EQ(r.s->memoryCalls.size(), 1u);
    EXPECT_EQ(r.s->memoryCalls[0].unit, 'b');
    EXPECT_TRUE(r.s->memoryCalls[0].write);
    EXPECT_EQ(r.s->memoryCalls[0].address, c.address);
    EXPECT_EQ(r.s->memoryCalls[0].count, int(c.length));
    EXPECT_EQ(r.s->memoryCalls[0].byteAccess, 0);
    std::vector<uint8_t> inMachine(c.length);
    ASSERT_TRUE(r.s->arm11Memory->readBytes(c.address, c.length, inMachine.data()));
    EXPECT_EQ(inMachine, data);
    r.s->memoryCalls.clear();
    std::vector<uint8_t> back(c.length);
    d->readMemory(c.address, c.length, back.data());
    EXPECT_EQ(back, data);
    ASSERT_EQ(r.s->memoryCalls.size(), 1u);
    EXPECT_FALSE(r.s->memoryCalls[0].write);
    EXPECT_EQ(r.s->memoryCalls[0].byteAccess, 0);
  }
  r.s->memoryCalls.clear();
  d->writeHalfword(0x9402u, 0x1BEEFu);
  ASSERT_EQ(r.s->memoryCalls.size(), 1u);
  EXPECT_EQ(r.s->memoryCalls[0].unit, 'h');
  EXPECT_EQ(r.s->memoryCalls[0].count, 1);
  uint8_t h[2] = {};
  ASSERT_TRUE(r.s->arm11Memory->readBytes(0x9402u, 2, h));
  EXPECT_EQ(h[0] | h[1] << 8, 0xBEEF) << "the low 16 bits, little-endian";
  EXPECT_EQ(d->readHalfword(0x9402u), 0xBEEFu);
  // Past the machine's memory the library refuses: the error names the address.
  uint8_t byte = 0;
  EXPECT_EQ(errorOf([&] { d->readMemory(0x20000000u, 1, &byte); }), "Cannot read memory at 0x20000000");
  r.t.disconnect();
}
#endif
