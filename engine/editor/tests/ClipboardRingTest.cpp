#include "ClipboardRing.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "StringListText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
struct NoSave : EnvironmentSettings::SaveScheduler {
  void start(int, std::function<void()>) override {}
};

struct Fixture {
  QTemporaryDir root;
  std::unique_ptr<EnvironmentSettings> settings;
  Fixture() {
    EnvironmentSettings::setRootUserDirectory(root.path());
    settings = std::make_unique<EnvironmentSettings>(new NoSave);
    settings->defineSettings();
  }
  ~Fixture() {
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(QString());
  }
  void set(const char *key, const QString &v) { settings->setValue(settings->option(key), v); }
  QString get(const char *key) { return settings->value(settings->option(key)); }
};
} // namespace

TEST(ClipboardRing, AddsCyclesAndLimits) {
  Fixture f;
  f.set("Environment/Clipboard Ring/Max Entries", "5");
  ClipboardRing ring(f.settings.get());
  ring.restore();
  ring.addClipboardItem("a");
  ring.addClipboardItem("a"); // same as the current item
  ring.addClipboardItem("\n");
  ring.addClipboardItem("");
  EXPECT_EQ(ring.items(), QStringList{"a"});
  for (const char *t : {"b", "c", "d", "e", "f", "g"}) ring.addClipboardItem(t);
  // A seventh text drops the oldest: the newest six stay.
  EXPECT_EQ(ring.items(), (QStringList{"b", "c", "d", "e", "f", "g"}));
  EXPECT_EQ(ring.currentItemText(), QString("g"));
  EXPECT_EQ(ring.ringText(), QString("bcdefg"));
  ring.selectPreviousItem();
  EXPECT_EQ(ring.currentItemText(), QString("f"));
  for (int i = 0; i < 5; ++i) ring.selectPreviousItem();
  EXPECT_EQ(ring.currentItemText(), QString("g")); // the oldest wraps to the newest
  ClipboardRing single(f.settings.get());
  single.addClipboardItem("only");
  single.selectPreviousItem();
  EXPECT_EQ(single.currentItemText(), QString("only"));
}

TEST(ClipboardRing, TextsReachTheSettingsOnlyWhenPreserved) {
  Fixture f;
  const char *contents = "Environment/Clipboard Ring/Contents";
  {
    f.set("Environment/Clipboard Ring/Save", "No");
    ClipboardRing ring(f.settings.get());
    ring.restore();
    ring.addClipboardItem("password = hunter2");
    EXPECT_EQ(ring.count(), 1);
    EXPECT_EQ(f.get(contents), QString());
    EXPECT_TRUE(f.settings->saveSettings());
    for (const QString &file : {EnvironmentSettings::rootUserDirectory() + "/settings.xml",
                                EnvironmentSettings::tolmUserDir() + "/settings.xml"}) {
      QFile xml(file);
      if (xml.open(QIODevice::ReadOnly)) EXPECT_FALSE(xml.readAll().contains("hunter2")) << file.toStdString();
    }
  }
  {
    f.set("Environment/Clipboard Ring/Save", "Yes");
    ClipboardRing ring(f.settings.get());
    ring.restore();
    EXPECT_EQ(ring.count(), 0);
    ring.addClipboardItem("one");
    ring.addClipboardItem("two;three");
    ring.addClipboardItem("four");
    ring.removeItem(0);
    EXPECT_EQ(splitPropertyStringList(f.get(contents), false), (QStringList{"two;three", "four"}));
  }
  {
    // The next run starts with the same items, without the deleted one.
    ClipboardRing ring(f.settings.get());
    ring.restore();
    EXPECT_EQ(ring.items(), (QStringList{"two;three", "four"}));
    // Switched off: the setting is emptied at start and the ring is empty.
    f.set("Environment/Clipboard Ring/Save", "No");
    ClipboardRing off(f.settings.get());
    off.restore();
    EXPECT_EQ(off.count(), 0);
    EXPECT_EQ(f.get(contents), QString());
  }
}
