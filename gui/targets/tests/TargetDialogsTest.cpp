/*
 * Drives the target window and its dialogs from end to end, with an emulated serial loader behind
 * a pseudo-terminal and a simulated JTAG chain in place of hardware. The window reads its target
 * definitions from Store, has Factory create the targets they name, and reports to ProjectHost,
 * whose records the tests then inspect. Callbacks play the user: they fill in a dialog and return
 * whether it was accepted, so each must be installed before the call that opens the dialog.
 * Message boxes are answered by the fixture, which collects their titles.
 */
#include "HException.h"
#include "HostPlatform.h"
#include "LoadFileFactory.h"
#include "TolmAction.h"
#include "LoaderEmulator.h"
#include "PtyPair.h"
#include "SerialLoaderTargetInterface.h"
#include "TapChainModel.h"
#include "TargetDefinitionList.h"
#include "TargetDialogs.h"
#include "TargetGuiTestSupport.h"
#include "TargetInterfaceFactory.h"
#include "TargetInterfacePropertyValue.h"
#include "TargetJTAGInterface.h"
#include "TargetTestSupport.h"
#include "TargetWindow.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"

#include <QComboBox>
#include <QMenu>
#include <QHBoxLayout>
#include <QRegularExpression>
#include "TextLogWidget.h"
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

// The programming test places its image 0x400 above this base, at 0x08000400.
const uint32_t flashBase = 0x08000000;

// Gives the exit code, or -1 if the program did not start, ran for more than 60 seconds or
// crashed. A comparison with 0 therefore covers all of these failures.
int run(const QString &program, const QStringList &args)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000))
    return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The serial loader with its flash offered as a named region.
class RegionLoader : public SerialLoaderTargetInterface
{
public:
  using SerialLoaderTargetInterface::SerialLoaderTargetInterface;
  QStringList memoryInterfaceNames() override { return {"Flash"}; }
};

// A JTAG chain target whose connection drives ARM7 devices.
class ARM7Chain : public TapChainTarget
{
public:
  using TapChainTarget::TapChainTarget;
  int selectedDeviceType() override { return TargetJTAGInterface::ARM7; }
  bool hasJTAG() override { return true; }
};

// Creates the two kinds of target by class name. The names registered here, those compared in
// create() and the element names in Store::text must agree, or a definition finds no target.
class Factory : public TargetInterfaceFactory
{
public:
  Factory(TargetInterfaceHelperFunctions *h, const std::string &port) : TargetInterfaceFactory(h), port(port)
  {
    registerType("RegionLoader", "serial", "Serial Loader");
    registerType("ARM7Chain", "chain", "JTAG Chain");
  }
  TargetInterface *create(const char *className) override
  {
    // The QByteArray makes this a comparison of contents; two plain char pointers would be
    // compared by address.
    if (QByteArray(className) == "RegionLoader") {
      auto *loader = new RegionLoader(helperFunctions());
      // The port is the slave end of the pseudo-terminal, so what the target writes reaches the
      // emulator at the master end.
      loader->portValue()->setValue(QString::fromStdString(port));
      loader->baudRateValue()->setValue(QStringLiteral("115200"));
      return loader;
    }
    if (QByteArray(className) == "ARM7Chain") {
      // The devices have instruction registers of 5 and 4 bits, which gives the total of 9 the
      // explore test expects. The dialog lists them in reverse, so 0x3F0F0F0F becomes #0.
      auto *chain = new ARM7Chain(helperFunctions(), &memory,
                                  {SoftwareTAPDevice(5, 0x12345679, 0x1E), SoftwareTAPDevice(4, 0x3F0F0F0F, 0xE)});
      // The chain begins unconnected, whatever state the base class starts with.
      chain->connected = false;
      return chain;
    }
    return nullptr;
  }
  std::string port;
  // The chain is handed this member's address, so the factory has to outlive the targets. It does,
  // because each test's window is a local that goes before the fixture's members.
  FakeMemory memory{0, 16};
};

// Keeps the definitions in memory, so that what the window saves replaces the text here and
// touches no file.
class Store : public TargetDefinitionStore
{
public:
  QString targetsText() override { return text; }
  void setTargetsText(const QString &t) override { text = t; }
  QStringList initialisedTargets() override { return {}; }
  void setInitialisedTargets(const QStringList &) override {}
  bool backgroundScan() override { return false; }
  QString setAsideDirectory() override { return QString(); }
  // The order fixes the indexes used in the tests: 0 is the loader and 1 is the chain.
  QString text = "<objects><RegionLoader name=\"Board Loader\"/><ARM7Chain name=\"JTAG Chain\"/></objects>";
};

// The output file is an empty string until a test assigns one.
class ProjectHost : public FakeTargetHost
{
public:
  bool hasActiveProject() override { return true; }
  QString activeProjectOutputFile() override { return output; }
  QString output;
};

struct TargetDialogsTest : ::testing::Test
{
  void SetUp() override
  {
    // Comes first, since widgets need an application object before they can be created.
    targetTestApplication();
    // The device table of the installation in the build tree.
    initInstallDirectories(MORVALEN_INSTALL_TREE "/bin/guitargets_tests", 1);
    // A fatal check ends SetUp() here, so the emulator is not started on a descriptor that is not
    // open.
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(tmp.isValid());
    loader.reset(new LoaderEmulator(pty.master, flashBase, 0x40000, 0x400));
    factory.reset(new Factory(&helper, pty.slavePath));
    // Answering with Ok keeps a message box from waiting for a user. The collected titles let a
    // test assert that none appeared.
    previous = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes << box.windowTitle();
      return int(TolmDialog::Ok);
    });
  }
  void TearDown() override
  {
    // The answerer installed by SetUp() captures this fixture, so it must be gone before the
    // fixture is destroyed.
    TolmMessageBox::setAnswerer(previous);
    // The emulator works on the pseudo-terminal's master descriptor and is therefore stopped while
    // that is still open.
    loader.reset();
  }

  PtyPair pty;
  QTemporaryDir tmp;
  std::unique_ptr<LoaderEmulator> loader;
  // Declared before the factory, which receives its address, and so destroyed after it.
  RecordingHelper helper;
  std::unique_ptr<Factory> factory;
  Store store;
  ProjectHost host;
  LoadFileFactory loadFiles;
  QStringList boxes;
  TolmMessageBox::Answerer previous;
};

// Through the window: connect the loader, "Erase, Program and Verify" an
// Intel hex file made by srec_cat in the programming dialog, upload the
// range as Intel hex in the upload dialog; srec_cat and cmp find the same
// bytes.
TEST_F(TargetDialogsTest, ProgrammingRunThroughTheWindow)
{
  if (QStandardPaths::findExecutable("srec_cat").isEmpty())
    GTEST_SKIP() << "srec_cat missing";
  QByteArray image(2048, '\0');
  // The fixed seed gives the same image on each run, so a failure can be repeated.
  QRandomGenerator random(7);
  for (char &c : image)
    c = char(random.bounded(256));
  const QString bin = tmp.filePath("app.bin"), hex = tmp.filePath("app.hex"), up = tmp.filePath("up.hex");
  {
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
  }
  // The 2048 bytes are 0x800, so the image covers 0x08000400 up to, but not including, 0x08000C00.
  // The upload below asks for the same range.
  ASSERT_EQ(run("srec_cat", {bin, "-binary", "-offset", "0x08000400", "-o", hex, "-intel"}), 0);

  TargetWindow window(nullptr, factory.get(), &store, &host, QString());
  window.setLoadFileFactory(&loadFiles);
  window.load();
  window.connectTargetInterfaceByIndex(0);
  ASSERT_TRUE(host.current && host.current->isConnected());
  // The item is made current and also selected, as the two are separate states of a list view.
  window.listView()->setCurrentItem(window.listView()->topLevelItem(0));
  window.listView()->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(window.action("ProgramConnectedTarget")->isEnabled());

  QStringList offered;
  window.setDialogRunner([&](TolmDialog &d) {
    // The cast to a reference throws if another dialog turns up, which fails the test instead of
    // letting it go on with the wrong one.
    auto &dialog = dynamic_cast<ProgramTargetDialog &>(d);
    for (int i = 0; i < dialog.actionBox()->count(); ++i)
      offered << dialog.actionBox()->itemText(i);
    dialog.fileNameField()->setText(hex);
    dialog.fileTypeBox()->setCurrentText("Intel Hex");
    dialog.actionBox()->setCurrentText("Erase, Program and Verify");
    dialog.show();
    EXPECT_TRUE(saveScreen(&dialog, "programming_dialog"));
    return true;
  });
  loader->dirty();
  window.showProgrammingDialog();
  EXPECT_EQ(offered.first(), "Erase, Program and Verify");
  // An error during programming would show up as a collected box title; the titles and the
  // window's last error are printed to explain it.
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(",").toStdString() << window.lastError().toStdString();
  // The accepted choice is remembered as entry 5 of the program values.
  EXPECT_EQ(window.programValues().value(5), "Erase, Program and Verify");
  EXPECT_GE(host.invalidations, 1);

  // Replaces the first runner, whose cast would not accept the upload dialog.
  window.setDialogRunner([&](TolmDialog &d) {
    auto &dialog = dynamic_cast<UploadTargetDialog &>(d);
    dialog.fileNameField()->setText(up);
    dialog.fileTypeBox()->setCurrentText("Intel Hex");
    dialog.addressField()->setText("0x08000400");
    dialog.sizeField()->setText("2048");
    return true;
  });
  window.showUploadDialog();
  const QString a = tmp.filePath("a.bin"), b = tmp.filePath("b.bin");
  // The negative offset moves the data down to address 0. Without it the binary file would begin
  // with more than 128 MiB of filler. Comparing binaries also ignores how the two hex files split
  // their records.
  ASSERT_EQ(run("srec_cat", {up, "-intel", "-offset", "-0x08000400", "-o", a, "-binary"}), 0);
  ASSERT_EQ(run("srec_cat", {hex, "-intel", "-offset", "-0x08000400", "-o", b, "-binary"}), 0);
  EXPECT_EQ(run("cmp", {a, b}), 0);

  // The window after the run beside the target log of the run.
  QStringList log;
  // Strips the leading keyword of a recorded call. A bare "end" leaves nothing and is dropped,
  // while "message Done" would become an indented "Done".
  static const QRegularExpression prefix(QStringLiteral("^(begin|end|message|report \\S+ \\S+) ?"));
  for (const QString &call : helper.calls)
    if (!call.startsWith("progress")) {
      QString text = call;
      // Has to be decided before the keyword is removed from the text; group titles stay
      // unindented and the other lines get four spaces.
      const bool group = text.startsWith("begin ");
      text.remove(prefix);
      if (!text.isEmpty())
        log << (group ? text : "    " + text);
    }
  EXPECT_FALSE(log.isEmpty());
  // From here on this name hides the function run() for the rest of the test, so further programs
  // cannot be started by that name.
  QWidget run;
  auto *layout = new QHBoxLayout(&run);
  layout->setContentsMargins(0, 0, 0, 0);
  window.setParent(&run);
  layout->addWidget(&window, 2);
  auto *targetLog = new TextLogWidget(&run);
  targetLog->appendLines(log);
  layout->addWidget(targetLog, 5);
  run.resize(900, 260);
  run.show();
  EXPECT_TRUE(saveScreen(&run, "programming_run"));
  layout->removeWidget(&window);
  // The window is a local object and must not stay a child of the container, which is destroyed
  // first and would delete it.
  window.setParent(nullptr);
  // The download and verify menus list the load-file types; the serial
  // loader verifies (capability bit 3 without bit 17).
  std::unique_ptr<QMenu> download(window.buildLoadFileMenu(false, nullptr));
  ASSERT_FALSE(download->actions().isEmpty());
  EXPECT_EQ(download->actions().first()->text(), "Download " + loadFiles.formats().first().description + " File...");
  std::unique_ptr<QMenu> verify(window.buildLoadFileMenu(true, nullptr));
  ASSERT_FALSE(verify->actions().isEmpty());
  // Stands in for the file dialog of both the download and the verify call, and gives them the
  // same hex file.
  window.setLoadFileChooser([&](const QString &caption, const QString &) {
    EXPECT_TRUE(caption.startsWith("Select ")) << caption.toStdString();
    return hex;
  });
  // The position of a format depends on the factory's list, so it is looked up by name. The check
  // after the loop keeps -1 from being passed on as an index.
  int ihex = -1;
  for (int i = 0; i < loadFiles.formats().size(); ++i)
    if (loadFiles.formats()[i].name == "ihex")
      ihex = i;
  ASSERT_GE(ihex, 0);
  window.downloadLoadFile(ihex);
  window.verifyLoadFile(ihex);
  // Comparing with a list of one also shows that the host was told once and not twice.
  EXPECT_EQ(host.downloads, QStringList{hex});
  EXPECT_EQ(host.verifies, QStringList{hex});
  window.disconnectConnectedTargetInterface();
  download.reset(window.buildLoadFileMenu(false, nullptr));
  // Disconnecting leaves a single disabled entry in place of the formats, so the menu is never
  // empty.
  ASSERT_EQ(download->actions().size(), 1);
  EXPECT_EQ(download->actions().first()->text(), "(Not connected)");
  EXPECT_FALSE(download->actions().first()->isEnabled());
}

// Exploring the chain of the selected target: the dialog lists the devices
// with their padding; connecting with the ARM7 stores its padding.
TEST_F(TargetDialogsTest, ExploreStoresThePadding)
{
  TargetWindow window(nullptr, factory.get(), &store, &host, QString());
  window.load();
  window.listView()->setCurrentItem(window.listView()->topLevelItem(1));
  window.listView()->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(window.action("ExploreSelectedTarget")->isEnabled());
  QStringList rows;
  window.setDialogRunner([&](TolmDialog &d) {
    auto &dialog = dynamic_cast<ExploreTargetDialog &>(d);
    EXPECT_EQ(dialog.countLabel()->text(), "Number Of Devices Found: 2");
    EXPECT_EQ(dialog.lengthLabel()->text(), "Total Instruction Register Length: 9");
    for (int i = 0; i < dialog.deviceList()->topLevelItemCount(); ++i) {
      QStringList cells;
      // The nine cells are joined with bars so that the expectations below can match neighbouring
      // columns in one string.
      for (int c = 0; c < 9; ++c)
        cells << dialog.deviceList()->topLevelItem(i)->text(c);
      rows << cells.join("|");
    }
    // The unknown device can be selected, but not connected.
    dialog.deviceList()->setCurrentItem(dialog.deviceList()->topLevelItem(1));
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
    // Ends with the ARM7 selected, because accepting the dialog connects with the selected device
    // and stores that device's padding.
    dialog.deviceList()->setCurrentItem(dialog.deviceList()->topLevelItem(0));
    EXPECT_TRUE(dialog.connectButton()->isEnabled());
    dialog.show();
    EXPECT_TRUE(saveScreen(&dialog, "explore_dialog"));
    return true;
  });
  window.exploreSelectedTargetInterface();
  // A fatal check, since the lines below index both rows.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0].startsWith("#0|0x3F0F0F0F|")) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].contains("|DR=1/0   IR=5/0|4|0x1")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].contains("|DR=0/1   IR=0/4|5|0x")) << rows[1].toStdString();
  // These are the figures of row 0 in another order: IR=5/0 first, then DR=1/0. The 5 is the
  // instruction register length of the other device in the chain.
  EXPECT_EQ(host.padding, (std::vector<int>{5, 0, 1, 0}));
  // The ARM7TDMI's IDCODE is an ARM7 of the device table.
  EXPECT_EQ(host.jtagDeviceType, int(TargetJTAGInterface::ARM7));
  EXPECT_EQ(host.current, window.targets().at(1).target);
}

// The range dialog takes expressions; an empty start is refused.
TEST_F(TargetDialogsTest, RangeDialogExpressions)
{
  // Both start at 0, so the values checked after the first call must have come from the dialog:
  // 0x1000 + 0x100 is 0x1100, and "64" is read as decimal.
  unsigned start = 0, length = 0;
  setRangeDialogAnswerer([](RangeDialog &d) {
    EXPECT_EQ(d.windowTitle(), "Erase");
    d.startField()->setText("0x1000+0x100");
    d.lengthField()->setText("64");
    return true;
  });
  EXPECT_TRUE(runRangeDialog(nullptr, "Erase", start, length));
  EXPECT_EQ(start, 0x1100u);
  EXPECT_EQ(length, 64u);
  setRangeDialogAnswerer([](RangeDialog &d) {
    d.lengthField()->setText("64");
    return true;
  });
  EXPECT_THROW(runRangeDialog(nullptr, "Erase", start, length), HException);
  // A false answer stands for a cancelled dialog, which is reported through the result and not by
  // an exception.
  setRangeDialogAnswerer([](RangeDialog &) { return false; });
  EXPECT_FALSE(runRangeDialog(nullptr, "Lock", start, length));
  // The answerer is not tied to the fixture, so it is removed here, or it would go on answering in
  // later tests.
  setRangeDialogAnswerer(nullptr);
}

} // namespace

namespace {

// With no file name remembered the programming dialog proposes the active
// project's output file; a remembered name comes first.
TEST_F(TargetDialogsTest, TheProgrammingDialogProposesTheProjectsOutputFile)
{
  TargetWindow window(nullptr, factory.get(), &store, &host, QString());
  window.setLoadFileFactory(&loadFiles);
  window.load();
  window.connectTargetInterfaceByIndex(0);
  ASSERT_TRUE(host.current && host.current->isConnected());
  // The file is not created; the test looks just at the name that the dialog proposes.
  host.output = tmp.filePath("Debug/app.elf");
  const struct
  {
    QStringList remembered;
    QString shown;
  } cases[] = {
      {{}, tmp.filePath("Debug/app.elf")},
      {{"Flash", tmp.filePath("other.hex"), "", "", "", ""}, tmp.filePath("other.hex")},
  };
  for (const auto &c : cases) {
    // An empty list stands for nothing remembered. In the second case the file name is entry 1,
    // after the region.
    window.setProgramValues(c.remembered);
    // This marker stays if no programming dialog is opened, which tells that case apart from an
    // empty file name field.
    QString shown = "<no dialog>";
    window.setDialogRunner([&](TolmDialog &d) {
      if (auto *dialog = dynamic_cast<ProgramTargetDialog *>(&d))
        shown = dialog->fileNameField()->text();
      // Cancels the dialog once its field has been read, so that nothing is programmed.
      return false;
    });
    window.showProgrammingDialog();
    EXPECT_EQ(shown, c.shown) << c.remembered.join("|").toStdString();
  }
}

} // namespace
