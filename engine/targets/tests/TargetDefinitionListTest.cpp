#include "HException.h"
#include "SerialLoaderTargetInterface.h"
#include "TargetDefinitionList.h"
#include "TargetInterfaceFactory.h"
#include "TargetInterfacePropertyValue.h"
#include "TargetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

// Two kinds of connection: the serial loader, whose port, baud rate and
// time-out are saved, and a probe the presence scan can find.
class Factory : public TargetInterfaceFactory
{
public:
  explicit Factory(TargetInterfaceHelperFunctions *h) : TargetInterfaceFactory(h)
  {
    registerType("SerialLoaderTargetInterface", "serial", "Serial Loader");
    registerType("Fake Target Interface", "fake", "&Fake Target");
  }
  TargetInterface *create(const char *className) override
  {
    if (QByteArray(className) == "SerialLoaderTargetInterface")
      return new SerialLoaderTargetInterface(helperFunctions());
    if (QByteArray(className) == "Fake Target Interface")
      return new FakeTarget(helperFunctions(), &memory);
    return nullptr;
  }
  FakeMemory memory{0, 16};
};

class MemoryStore : public TargetDefinitionStore
{
public:
  QString targetsText() override { return text; }
  void setTargetsText(const QString &t) override
  {
    text = t;
    ++saves;
  }
  QStringList initialisedTargets() override { return initialised; }
  void setInitialisedTargets(const QStringList &names) override { initialised = names; }
  bool backgroundScan() override { return scan; }
  QString setAsideDirectory() override { return aside; }

  QString text;
  QStringList initialised;
  bool scan = false;
  QString aside;
  int saves = 0;
};

struct TargetDefinitions : ::testing::Test
{
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    store.aside = tmp.filePath("settings");
    defaults = tmp.filePath("targets.xml");
    QFile f(defaults);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE Sarnel_Target_Definition_File>\n<objects>\n"
            "  <SerialLoaderTargetInterface name=\"Board Loader\" baudrate=\"9600\"/>\n"
            "  <SerialLoaderTargetInterface name=\"\" timeout=\"250\"/>\n"
            "  <UnknownKind name=\"Nothing\"/>\n"
            "</objects>\n");
  }

  SerialLoaderTargetInterface *serial(TargetDefinitionList &list, int row)
  {
    return dynamic_cast<SerialLoaderTargetInterface *>(list.at(row).target);
  }

  QTemporaryDir tmp;
  QString defaults;
  RecordingHelper helper;
  Factory factory{&helper};
  MemoryStore store;
};

TEST_F(TargetDefinitions, DefaultsComeOnceAndTheListRoundTripsThroughAFile)
{
  TargetDefinitionList list(&factory, &store);
  list.load(defaults);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.at(0).name, "Board Loader");
  EXPECT_EQ(serial(list, 0)->baudRateValue()->valueText(), "9600");
  // An empty name takes the tag for the initialised check and keeps the
  // type's own name in the list.
  EXPECT_EQ(list.at(1).name, list.at(1).target->interfaceName());
  EXPECT_EQ(store.initialised, (QStringList{"Board Loader", "SerialLoaderTargetInterface", "Nothing"}));
  EXPECT_EQ(store.saves, 1);

  // The user deletes a default target: it does not come back.
  list.remove(0);
  list.load(defaults);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(serial(list, 0)->timeoutValue()->valueText(), "250");

  // Favourites are saved as soon as they change.
  const int saves = store.saves;
  list.setFavourite(0, true);
  EXPECT_EQ(store.saves, saves + 1);
  EXPECT_TRUE(store.text.contains("favorite=\"Yes\"")) << qPrintable(store.text);

  // Export, check with xmllint, import into a fresh list.
  const QString exported = tmp.filePath("export/targets.xml");
  QDir().mkpath(tmp.filePath("export"));
  list.exportTo(exported);
  if (!QStandardPaths::findExecutable("xmllint").isEmpty()) {
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start("xmllint", {"--noout", exported});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().constData();
  }
  MemoryStore other;
  TargetDefinitionList imported(&factory, &other);
  imported.importFrom(exported);
  ASSERT_EQ(imported.count(), 1);
  EXPECT_EQ(imported.at(0).name, list.at(0).name);
  EXPECT_TRUE(imported.at(0).favourite);
  EXPECT_EQ(serial(imported, 0)->timeoutValue()->valueText(), "250");
  EXPECT_EQ(imported.definitionsText(), list.definitionsText());
  EXPECT_EQ(other.text, list.definitionsText());

  // A file of another kind or that is not there is refused with its name.
  EXPECT_THROW(imported.importFrom(tmp.filePath("none.xml")), HException);
  EXPECT_EQ(imported.count(), 1);

  // Restoring the defaults: the deleted one comes back.
  store.text.clear();
  store.initialised.clear();
  list.load(defaults);
  EXPECT_EQ(list.count(), 2);
}

// An unreadable "Target/Targets" is kept aside before anything else, and
// starting up with it does not save the defaults over it.
TEST_F(TargetDefinitions, CorruptSettingIsKeptAsideAndNotSavedOver)
{
  store.text = "<objects><SerialLoaderTargetInterface name=\"Mine\" baudrate=\"57600\"></objects>";
  TargetDefinitionList list(&factory, &store);
  try {
    list.load(defaults);
    FAIL() << "no error";
  } catch (const HException &e) {
    EXPECT_NE(std::string(e.text()).find(" line: 1 column: "), std::string::npos) << e.text();
    EXPECT_NE(std::string(e.text()).find("kept in"), std::string::npos) << e.text();
  }
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(store.saves, 0);
  EXPECT_EQ(store.text, "<objects><SerialLoaderTargetInterface name=\"Mine\" baudrate=\"57600\"></objects>");
  ASSERT_FALSE(list.setAsidePath().isEmpty());
  QFile aside(list.setAsidePath());
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(aside.readAll()), store.text);

  // When the text cannot be kept aside, nothing saves over it.
  QFile blocker(tmp.filePath("blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  store.aside = tmp.filePath("blocked/settings");
  TargetDefinitionList stuck(&factory, &store);
  EXPECT_THROW(stuck.load(defaults), HException);
  EXPECT_TRUE(stuck.setAsidePath().isEmpty());
  EXPECT_FALSE(stuck.canSave());
  stuck.newTarget(0);
  stuck.setFavourite(0, true);
  EXPECT_EQ(store.saves, 0);
  EXPECT_EQ(store.text, "<objects><SerialLoaderTargetInterface name=\"Mine\" baudrate=\"57600\"></objects>");
}

TEST_F(TargetDefinitions, CopyPasteNewAndScan)
{
  TargetDefinitionList list(&factory, &store);
  ASSERT_EQ(list.newTarget(0), 0);
  list.rename(0, "Board");
  serial(list, 0)->baudRateValue()->setValue(QStringLiteral("38400"));
  list.copy(0);
  EXPECT_TRUE(list.canPaste());
  EXPECT_EQ(list.paste(), 1);
  EXPECT_EQ(list.paste(), 2);
  EXPECT_EQ(list.at(1).name, "Copy Of Board");
  EXPECT_EQ(list.at(2).name, "Copy Of Board");
  EXPECT_EQ(serial(list, 2)->baudRateValue()->valueText(), "38400");
  EXPECT_EQ(list.findTargetByName("Board"), list.at(0).target);
  EXPECT_EQ(list.findTargetByName("board"), nullptr);
  EXPECT_EQ(list.newTarget(7), -1);

  list.remove(2);
  EXPECT_EQ(list.scanNext(), 1);
  EXPECT_EQ(list.scanNext(), 0);
  EXPECT_EQ(list.scanNext(), 1);
  // With the scan off nothing is present.
  EXPECT_FALSE(list.updatePresence(0));
  EXPECT_EQ(list.at(0).presentCount, 0);
}

} // namespace
