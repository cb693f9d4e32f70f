/*
 * Drives EnvironmentSettings against real XML files in a temporary directory and checks what ends
 * up in memory, in the files and in the change callbacks. The fixture points the root user
 * directory at that temporary directory before a test creates settings. TestSettings supplies five
 * options, and they exist once defineSettings has run. A value written through an option goes to
 * its scope's store, index 0 for the root file and index 1 for the version file, and reaches the
 * disk on saveSettings, on a timer tick or on destruction. The files are then read back through a
 * separate store, so cached texts cannot hide a wrong write.
 */
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// Stands in for the save timer: remembers what it was started with and
// fires when the test says so.
class ManualScheduler : public EnvironmentSettings::SaveScheduler
{
public:
  // The interval pointer may be null. When given, it has to outlive this object's start() call, as
  // the int declared outside the settings' block in the periodic test does.
  explicit ManualScheduler(int *interval = nullptr) : interval_(interval) {}
  void start(int intervalMilliseconds, std::function<void()> tick) override
  {
    // The interval is passed out through the pointer, so a test can check it without waiting for
    // real time to pass.
    if (interval_)
      *interval_ = intervalMilliseconds;
    tick_ = std::move(tick);
    *lastScheduler() = this;
  }
  ~ManualScheduler() override
  {
    // A newer scheduler may have taken the slot since start() ran, so the slot is cleared only if
    // it still names this object.
    if (*lastScheduler() == this)
      *lastScheduler() = nullptr;
  }
  // Needs an earlier start(): calling an empty std::function throws std::bad_function_call.
  void fire() { tick_(); }
  static ManualScheduler **lastScheduler()
  {
    static ManualScheduler *last = nullptr;
    return &last;
  }

private:
  int *interval_;
  std::function<void()> tick_;
};

// A settings class with a handful of options of its own, defined the way a
// subclass of the real settings defines its options.
class TestSettings : public EnvironmentSettings
{
public:
  // The default argument is evaluated on each call, so two settings objects do not share a
  // scheduler. The tests hand the pointer over and do not delete it themselves.
  explicit TestSettings(SaveScheduler *scheduler = new ManualScheduler) : EnvironmentSettings(scheduler) {}

  // Has to be called on the finished object, as make() does. A virtual call from the base
  // constructor would not reach this override, and the option pointers below would stay null.
  void defineSettings() override
  {
    text = defineOption(new PropertyClass(QStringLiteral("Test/Text"), PropertyClass::String,
                                          QStringLiteral("Testing"), QStringLiteral("Group"),
                                          QStringLiteral("Text"), QStringLiteral("A text."),
                                          QStringLiteral("start")),
                        EnvironmentPropertyValue::VersionScope);
    // This constructor takes a bool and turns it into text, so the default true reads as "Yes" and
    // writing "Yes" counts as going back to the default.
    flag = defineOption(new PropertyClass(QStringLiteral("Test/Flag"), QStringLiteral("Testing"),
                                          QStringLiteral("Group"), QStringLiteral("Flag"),
                                          QStringLiteral("A flag."), true),
                        EnvironmentPropertyValue::VersionScope);
    // The one option of root scope. It shows that the scope, not the page or group, decides which
    // file receives a value.
    shared = defineOption(new PropertyClass(QStringLiteral("Test/Shared"), PropertyClass::String,
                                            QStringLiteral("Testing"), QStringLiteral("Group"),
                                            QStringLiteral("Shared"), QStringLiteral("Root file."),
                                            QString()),
                          EnvironmentPropertyValue::RootScope);
    // The "(Internal)" page keeps this option out of pages() and findPropertyValue(), while
    // option() still finds it by its key.
    hidden = defineOption(new PropertyClass(QStringLiteral("Test/Hidden"), PropertyClass::String,
                                            QStringLiteral("(Internal)"), QStringLiteral("(Internal)"),
                                            QStringLiteral("(Internal)"), QStringLiteral("(Internal)"),
                                            QStringLiteral("h")),
                          EnvironmentPropertyValue::VersionScope);
    // An empty page name hides an option just as "(Internal)" does, which the pages test checks
    // separately.
    pageless = defineOption(new PropertyClass(QStringLiteral("Test/Pageless"), PropertyClass::String,
                                              QString(), QString(), QString(), QString(),
                                              QStringLiteral("p")),
                            EnvironmentPropertyValue::VersionScope);
  }

  // Null until defineSettings() has run. Afterwards these are the same objects that
  // findPropertyValue() and option() return, so the tests compare addresses.
  EnvironmentPropertyValue *text = nullptr;
  EnvironmentPropertyValue *flag = nullptr;
  EnvironmentPropertyValue *shared = nullptr;
  EnvironmentPropertyValue *hidden = nullptr;
  EnvironmentPropertyValue *pageless = nullptr;
};

// Passed as the fallback of a lookup, it tells a key that is not stored from one stored with an
// empty text, such as the result of "Some/Key=".
const QString absent = QStringLiteral("<absent>");

// A store that only reads: a plain store writes its file again when it is
// destroyed, which would disturb the file stamps the tests look at.
class ReadingStore : public Settings
{
public:
  // A derived destructor runs before the base one, so the base finds an empty path and has no file
  // to write to.
  ~ReadingStore() override { path = Path(); }
};

// What a settings file holds under a key, read by a store of its own.
QString fileValue(const QString &file, const QString &key)
{
  // A file that cannot be loaded gives the same answer as a key that is not in it. Tests that care
  // about the difference also ask QFileInfo::exists.
  ReadingStore store;
  if (!store.load(Path(file)))
    return absent;
  return store.value(key, absent);
}

// Tells whether a file was replaced: a new file put in its place has another inode number. Zero
// means that stat failed, and two files that do not exist would compare equal, hence the check
// against 0 where the version file's number is taken.
quint64 inodeOf(const QString &file)
{
  // The struct keyword is needed because the function stat hides the type of the same name.
  struct stat st;
  if (::stat(QFile::encodeName(file).constData(), &st) != 0)
    return 0;
  return st.st_ino;
}

// Gives each test a directory of its own, so that files written by one test are not seen by the
// next and the user's real settings stay untouched.
class EnvironmentSettingsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here makes the test framework skip the test body, so no settings are written
    // to an unusable path.
    ASSERT_TRUE(directory.isValid());
    // The blank in the name checks that a given path is used as it stands. The directory does not
    // exist yet, so the settings code has to create it.
    root = directory.path() + QStringLiteral("/root user");
    EnvironmentSettings::setRootUserDirectory(root);
  }
  // A null string drops the override, and the directory is worked out from the environment at the
  // next use. Locals of the test body are gone by now, so their final save still went to the
  // temporary directory.
  void TearDown() override { EnvironmentSettings::setRootUserDirectory(QString()); }

  // Returns settings with their options defined. Destroying them writes unsaved changes unless
  // saving was turned off, so tests close a block around them before they look at the final files.
  std::unique_ptr<TestSettings> make()
  {
    auto settings = std::make_unique<TestSettings>();
    settings->defineSettings();
    return settings;
  }
  QString rootFile() const { return root + QStringLiteral("/settings.xml"); }
  // Spelled out here instead of asking tolmUserDir(), so a change of the directory layout makes
  // the tests fail.
  QString versionFile() const { return root + QStringLiteral("/Morvalen for ARM/v3/settings.xml"); }

  // Removed with its contents when the fixture is destroyed, which is after TearDown.
  QTemporaryDir directory;
  QString root;
};

// Restores an environment variable when the test ends.
class EnvironmentVariable
{
public:
  // qgetenv returns an empty array both for an unset variable and for an empty one, so had_
  // records the difference. The name is kept as a pointer and must outlive this object, which
  // string literals do.
  explicit EnvironmentVariable(const char *name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
  ~EnvironmentVariable()
  {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

private:
  const char *name_;
  bool had_;
  QByteArray old_;
};

// Checks the order of precedence: option, then environment variable, then home directory. No
// settings object is created here, so paths like /opt/given are compared as text.
TEST_F(EnvironmentSettingsTest, UserDirectoriesFollowOptionEnvironmentAndHome)
{
  // Both guards have to exist before the first qputenv, or they would record the test's own values
  // and restore those.
  EnvironmentVariable keepRoot("MORVALEN_ROOT_USER_DIR");
  EnvironmentVariable keepHome("HOME");
  struct Case
  {
    const char *name;
    const char *option;      // "-rootuserdir", null when not given
    const char *environment; // MORVALEN_ROOT_USER_DIR, null when unset
    const char *home;
    const char *expectedRoot;
  };
  // Blanks are replaced only in the home path: "/home/my user" becomes "/home/my_user/...", while
  // "/env/root dir" from the variable is kept as given.
  const Case cases[] = {
    {"option wins", "/opt/given", "/env/root", "/home/u", "/opt/given"},
    {"environment variable", nullptr, "/env/root dir", "/home/u", "/env/root dir"},
    {"home dot directory", nullptr, nullptr, "/home/u", "/home/u/.tarvik_associates_limited"},
    {"blanks in home", nullptr, nullptr, "/home/my user", "/home/my_user/.tarvik_associates_limited"},
    // An empty variable would put the files at the top of the file system.
    {"empty environment variable", nullptr, "", "/home/u", "/home/u/.tarvik_associates_limited"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Null and "" are different cases: null removes the variable, "" leaves it set but empty, and
    // the last row expects the home directory for that.
    if (c.environment)
      qputenv("MORVALEN_ROOT_USER_DIR", c.environment);
    else
      qunsetenv("MORVALEN_ROOT_USER_DIR");
    qputenv("HOME", c.home);
    // Without an option this passes a null string, which discards the directory of the case
    // before. Otherwise that directory would be kept and the changed variables would go unnoticed.
    EnvironmentSettings::setRootUserDirectory(c.option ? QString::fromUtf8(c.option) : QString());
    EXPECT_EQ(EnvironmentSettings::rootUserDirectory(), QString::fromUtf8(c.expectedRoot));
    EXPECT_EQ(EnvironmentSettings::tolmUserDir(),
              QString::fromUtf8(c.expectedRoot) + QStringLiteral("/Morvalen for ARM/v3"));
  }
  // Worked out once: a later change of the variable is not seen.
  qputenv("MORVALEN_ROOT_USER_DIR", "/first");
  // The loop leaves the directory of its last case in place, so it has to be dropped before
  // "/first" can be seen.
  EnvironmentSettings::setRootUserDirectory(QString());
  EXPECT_EQ(EnvironmentSettings::rootUserDirectory(), QStringLiteral("/first"));
  qputenv("MORVALEN_ROOT_USER_DIR", "/second");
  EXPECT_EQ(EnvironmentSettings::rootUserDirectory(), QStringLiteral("/first"));
}

// Replaces the fixture's override by the environment variable and checks that the two files both
// follow it and that each key is stored in one of them, not in both.
TEST_F(EnvironmentSettingsTest, BothFilesMoveUnderTheRootFromTheEnvironment)
{
  EnvironmentVariable keepRoot("MORVALEN_ROOT_USER_DIR");
  qputenv("MORVALEN_ROOT_USER_DIR", QFile::encodeName(root));
  EnvironmentSettings::setRootUserDirectory(QString());
  {
    // The inner block destroys the settings before the files are read, so the checks see the state
    // after the final save as well.
    auto settings = make();
    settings->text->setValue("version text");
    settings->shared->setValue("root text");
    settings->saveSettings();
  }
  EXPECT_EQ(fileValue(versionFile(), QStringLiteral("Test/Text")), QStringLiteral("version text"));
  EXPECT_EQ(fileValue(versionFile(), QStringLiteral("Test/Shared")), absent);
  EXPECT_EQ(fileValue(rootFile(), QStringLiteral("Test/Shared")), QStringLiteral("root text"));
  EXPECT_EQ(fileValue(rootFile(), QStringLiteral("Test/Text")), absent);
}

// A write counts as a change when the text differs from the current one. The per-value callback
// and the settings-wide callback have to agree on the number of changes.
TEST_F(EnvironmentSettingsTest, WritingStoresRemovesDefaultsAndNotifiesOnlyOnChange)
{
  auto settings = make();
  QStringList settingChanges;
  int valueChanges = 0;
  settings->connectSettingChanged([&](const QString &key) { settingChanges << key; });
  settings->flag->connectChanged([&](EnvironmentPropertyValue *v) {
    EXPECT_EQ(v, settings->flag);
    ++valueChanges;
  });

  struct Step
  {
    const char *text;
    const char *expectedInFile; // null: the key is not in the file
    int expectedNotifications;  // total so far
  };
  const Step steps[] = {
    {"No", "No", 1},     // differs from the default "Yes": stored
    {"No", "No", 1},     // the same text again: nothing at all
    {"Yes", nullptr, 2}, // the default: removed from the file
    {"Yes", nullptr, 2},
    {"No", "No", 3},
  };
  // The steps build on each other and the expected counts are running totals, so the rows cannot
  // be reordered. The third step goes from "No" to the default "Yes": the key leaves the file and
  // the total rises from 1 to 2.
  for (const Step &step : steps) {
    SCOPED_TRACE(step.text);
    settings->flag->setValue(step.text);
    EXPECT_EQ(settings->flag->valueText(), QString::fromUtf8(step.text));
    // Saving in each round makes the step visible in the file, and after the last round it leaves
    // the store clean for the isDirty check below.
    settings->saveSettings();
    EXPECT_EQ(fileValue(versionFile(), QStringLiteral("Test/Flag")),
              step.expectedInFile ? QString::fromUtf8(step.expectedInFile) : absent);
    EXPECT_EQ(valueChanges, step.expectedNotifications);
    EXPECT_EQ(settingChanges.size(), step.expectedNotifications);
  }
  // value(0) gives an empty string for an empty list, so the check fails in an orderly way where
  // at(0) would be out of range.
  EXPECT_EQ(settingChanges.value(0), QStringLiteral("Test/Flag"));

  // A repeated text leaves the store clean.
  settings->flag->setValue("No");
  EXPECT_FALSE(settings->settingsFile(1)->isDirty());
}

// Follows one value through the ways its text can change: a write straight to the store is not
// seen until the cache is dropped, while writes through the settings object are seen at once.
TEST_F(EnvironmentSettingsTest, ReadsAreCachedUntilTheCacheIsDropped)
{
  auto settings = make();
  Settings *store = settings->settingsFile(1);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("start")); // the default
  EXPECT_TRUE(settings->text->isCached());

  // Writes to the store without telling the option, so the option goes on answering "start" until
  // invalidateCachedValues().
  store->setValue(QStringLiteral("Test/Text"), QStringLiteral("behind its back"));
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("start"));
  settings->invalidateCachedValues();
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("behind its back"));

  // Written through the settings object, a value read before follows.
  settings->setValue(settings->text, QStringLiteral("through the settings"));
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("through the settings"));
  settings->setValue(settings->text, QStringLiteral("behind its back"));
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("behind its back"));

  // setSetting writes the store, and a value read before follows it, also
  // for a listener that reads it while being told.
  QStringList seen;
  // The callback reads the value while it is being told of the change. If the listeners were told
  // before the cached text was dropped, it would record "behind its back" instead of the new text.
  const int connection = settings->connectSettingChanged([&](const QString &key) {
    if (key == QLatin1String("Test/Text"))
      seen << settings->text->valueText();
  });
  settings->setSetting(QStringLiteral("Test/Text"), QStringLiteral("from the command line"));
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("from the command line"));
  EXPECT_EQ(store->value(QStringLiteral("Test/Text")), QStringLiteral("from the command line"));
  // Split at the equals sign into the key "Test/Text" and the text "second", then handled with the
  // same effect as setSetting, including the callback.
  ASSERT_TRUE(settings->applySetSettingArgument(QStringLiteral("Test/Text=second")));
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("second"));
  EXPECT_EQ(seen, (QStringList{QStringLiteral("from the command line"), QStringLiteral("second")}));
  // The returned number identifies this listener, and it is removed so that the rest of the test
  // runs without it.
  settings->disconnectSettingChanged(connection);
  // Internal options follow setSetting too.
  EXPECT_EQ(settings->hidden->valueText(), QStringLiteral("h"));
  settings->setSetting(QStringLiteral("Test/Hidden"), QStringLiteral("set"));
  EXPECT_EQ(settings->hidden->valueText(), QStringLiteral("set"));
  // Puts the default text back directly in the store. The cache must be dropped too, or the option
  // would go on answering "set".
  store->setValue(QStringLiteral("Test/Hidden"), QStringLiteral("h"));
  settings->invalidateCachedValues();

  // Internal options read again too.
  EXPECT_EQ(settings->hidden->valueText(), QStringLiteral("h"));
  store->setValue(QStringLiteral("Test/Hidden"), QStringLiteral("other"));
  settings->invalidateCachedValues();
  EXPECT_EQ(settings->hidden->valueText(), QStringLiteral("other"));

  // resetValue drops the cache and the stored text.
  settings->resetValue(settings->text);
  // Checked before valueText(), because reading the value fills the cache again.
  EXPECT_FALSE(settings->text->isCached());
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("start"));
  // The default comes from the option's definition: the store itself no longer has the key and
  // returns the fallback.
  EXPECT_EQ(store->value(QStringLiteral("Test/Text"), absent), absent);
}

// A refused argument has to leave the store alone and call no listener. "a=b=c" has two equals
// signs and is refused, so nothing may be stored under "a" either.
TEST_F(EnvironmentSettingsTest, SetSettingArgumentsNeedExactlyOneEqualsSign)
{
  auto settings = make();
  QStringList changes;
  settings->connectSettingChanged([&](const QString &key) { changes << key; });
  struct Case
  {
    const char *argument;
    bool accepted;
    const char *key;
    const char *text;
  };
  const Case cases[] = {
    {"Environment/Build/Building Threads=4", true, "Environment/Build/Building Threads", "4"},
    {"Some/Key=", true, "Some/Key", ""},
    {"no equals sign", false, nullptr, nullptr},
    {"a=b=c", false, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.argument);
    // The list grows over the cases, so each one is compared with its own starting count: one more
    // when accepted, the same when refused.
    const int before = changes.size();
    EXPECT_EQ(settings->applySetSettingArgument(QString::fromUtf8(c.argument)), c.accepted);
    EXPECT_EQ(changes.size(), before + (c.accepted ? 1 : 0));
    if (c.accepted) {
      // The keys need no defined option. The fallback matters for "Some/Key=", where the stored
      // empty text must not be taken for a key that is not there.
      EXPECT_EQ(settings->settingsFile(1)->value(QString::fromUtf8(c.key), absent), QString::fromUtf8(c.text));
    }
  }
  EXPECT_EQ(settings->settingsFile(1)->value(QStringLiteral("a"), absent), absent);
}

TEST_F(EnvironmentSettingsTest, PagesAndKeysHoldOnlyShownOptions)
{
  auto settings = make();
  EXPECT_EQ(settings->findPropertyValue(QStringLiteral("Test/Text")), settings->text);
  EXPECT_EQ(settings->findPropertyValue(QStringLiteral("Test/Hidden")), nullptr);
  EXPECT_EQ(settings->findPropertyValue(QStringLiteral("Test/Pageless")), nullptr);
  EXPECT_EQ(settings->findPropertyValue(QStringLiteral("Never/Registered")), nullptr);
  EXPECT_FALSE(settings->keys().contains(QStringLiteral("Never/Registered")));
  // Reachable through their references even so.
  EXPECT_EQ(settings->option(QStringLiteral("Test/Hidden")), settings->hidden);

  // Checked with ASSERT because looking up a page that does not exist would give a null list, and
  // the next lines dereference it.
  ASSERT_EQ(settings->pages().keys(), QStringList{QStringLiteral("Testing")});
  const PropertyValueList *page = settings->pages().value(QStringLiteral("Testing"));
  // Three of the five options are shown, in the order in which they were defined. The size must be
  // right before at() is used.
  ASSERT_EQ(page->size(), 3);
  EXPECT_EQ(page->at(0), settings->text);
  EXPECT_EQ(page->at(1), settings->flag);
  EXPECT_EQ(page->at(2), settings->shared);

  // Placing a value on a page again keeps one entry; another page shows it too.
  settings->addPropertyValue(QStringLiteral("Testing"), settings->text);
  settings->addPropertyValue(QStringLiteral("Elsewhere"), settings->text);
  EXPECT_EQ(settings->pages().value(QStringLiteral("Testing"))->size(), 3);
  EXPECT_EQ(settings->pages().value(QStringLiteral("Elsewhere"))->size(), 1);

  // A second value of the same key takes the key over.
  PropertyClass again(QStringLiteral("Test/Text"), PropertyClass::String, QStringLiteral("Other"),
                      QString(), QString(), QString(), QString());
  // Constructing the value is enough to register it under its key. The definition it points to is
  // declared first and is therefore destroyed after it.
  EnvironmentPropertyValue second(&again, 1, settings.get());
  EXPECT_EQ(settings->findPropertyValue(QStringLiteral("Test/Text")), &second);
  // clone() hands back the same object, not a copy.
  EXPECT_EQ(second.clone(), &second);
}

// Patterns are wildcards matched against the whole key, with case, and the removal applies to both
// stores.
TEST_F(EnvironmentSettingsTest, RemoveSettingsMatchesWholeKeysWithCase)
{
  const QStringList keys = {QStringLiteral("Environment/HUD List"), QStringLiteral("Environment/HUD"),
                            QStringLiteral("Environment/Main Window/State"),
                            QStringLiteral("Environment/Debugger/Perspectives/Debug"),
                            QStringLiteral("Environment/Perspectives"), QStringLiteral("Text Editor/Font")};
  struct Case
  {
    const char *pattern;
    QStringList removed;
  };
  const Case cases[] = {
    {"Environment/HUD *", {QStringLiteral("Environment/HUD List")}},
    {"environment/hud *", {}},
    {"Environment/Main Window/*", {QStringLiteral("Environment/Main Window/State")}},
    {"Environment/*/Perspectives/*", {QStringLiteral("Environment/Debugger/Perspectives/Debug")}},
    {"Environment/HU?", {QStringLiteral("Environment/HUD")}},
    {"Text Editor/[EF]ont", {QStringLiteral("Text Editor/Font")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    auto settings = make();
    // Both stores get each key anew, so keys removed in an earlier case are back. The texts differ
    // between the stores, so mixing them up would show.
    for (const QString &key : keys) {
      settings->settingsFile(0)->setValue(key, QStringLiteral("root"));
      settings->settingsFile(1)->setValue(key, QStringLiteral("version"));
    }
    // Fills the cache first, otherwise the isCached check below would hold without removeSettings
    // doing anything. The cache is expected to be dropped even when the pattern matches no key.
    settings->text->valueText();
    settings->removeSettings(QString::fromUtf8(c.pattern));
    EXPECT_FALSE(settings->text->isCached());
    for (const QString &key : keys) {
      const bool gone = c.removed.contains(key);
      EXPECT_EQ(settings->settingsFile(0)->value(key, absent), gone ? absent : QStringLiteral("root")) << qPrintable(key);
      EXPECT_EQ(settings->settingsFile(1)->value(key, absent), gone ? absent : QStringLiteral("version")) << qPrintable(key);
    }
  }
}

TEST_F(EnvironmentSettingsTest, RestoreDefaultsKeepsBackupsAndNotifiesNothing)
{
  auto settings = make();
  settings->text->setValue("changed");
  settings->shared->setValue("shared");
  settings->saveSettings();
  // Without these two checks, the later ones that the files are gone would also pass if nothing
  // had ever been saved.
  ASSERT_TRUE(QFileInfo::exists(versionFile()));
  ASSERT_TRUE(QFileInfo::exists(rootFile()));
  int notifications = 0;
  // Connected after the two writes above, so that the count covers restoreDefaults() alone.
  settings->connectSettingChanged([&](const QString &) { ++notifications; });

  settings->restoreDefaults();
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(QFileInfo::exists(versionFile()));
  EXPECT_FALSE(QFileInfo::exists(rootFile()));
  EXPECT_EQ(fileValue(versionFile() + QStringLiteral(".bak"), QStringLiteral("Test/Text")), QStringLiteral("changed"));
  EXPECT_EQ(fileValue(rootFile() + QStringLiteral(".bak"), QStringLiteral("Test/Shared")), QStringLiteral("shared"));
  // The text "changed" was known to the option before, so restoring must also drop what is cached,
  // not just move the files aside.
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("start"));
  EXPECT_EQ(settings->shared->valueText(), QString());
}

TEST_F(EnvironmentSettingsTest, EmailAddressLivesInTheRootFileOnly)
{
  {
    auto settings = make();
    EXPECT_EQ(settings->emailAddress(), QString());
    settings->setEmailAddress(QStringLiteral("engineer@example.com"));
    settings->saveSettings();
  }
  EXPECT_EQ(fileValue(rootFile(), QStringLiteral("/Email Address")), QStringLiteral("engineer@example.com"));
  EXPECT_EQ(fileValue(versionFile(), QStringLiteral("/Email Address")), absent);
  // A new object has nothing in memory from the first one, so the address must come from the root
  // file.
  auto again = make();
  EXPECT_EQ(again->emailAddress(), QStringLiteral("engineer@example.com"));
  // A version-file entry of that key is not read.
  again->settingsFile(1)->setValue(QStringLiteral("/Email Address"), QStringLiteral("wrong@example.com"));
  EXPECT_EQ(again->emailAddress(), QStringLiteral("engineer@example.com"));
}

// Fires the tick by hand and then destroys the settings with a change pending, covering both
// moments at which a save happens without being asked for.
TEST_F(EnvironmentSettingsTest, PeriodicSaveRunsEveryMinuteUnlessSavingIsOff)
{
  struct Case
  {
    const char *name;
    bool saveEnabled;
  };
  const Case cases[] = {{"saving on", true}, {"saving off", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the second case would find the first one's text in the file and could not show
    // that nothing was written.
    QFile::remove(versionFile());
    int interval = 0;
    auto *scheduler = new ManualScheduler(&interval);
    {
      TestSettings settings(scheduler);
      settings.defineSettings();
      // One minute in milliseconds, recorded by start() before the test has fired anything.
      EXPECT_EQ(interval, 60000);
      settings.setSaveEnabled(c.saveEnabled);
      settings.text->setValue("periodic");
      // Setting a value changes memory only, and the file appears with the tick.
      EXPECT_FALSE(QFileInfo::exists(versionFile()));
      scheduler->fire();
      EXPECT_EQ(fileValue(versionFile(), QStringLiteral("Test/Text")),
                c.saveEnabled ? QStringLiteral("periodic") : absent);
      // Makes the store differ from the file again, so the end of the block tests the save in the
      // destructor and not the one from the tick.
      settings.text->setValue("unsaved at the end");
    }
    // Destroyed with an unsaved change: written only when saving is on.
    EXPECT_EQ(fileValue(versionFile(), QStringLiteral("Test/Text")),
              c.saveEnabled ? QStringLiteral("unsaved at the end") : absent);
  }
}

// Loading, reading and saving unchanged settings must leave the files alone. This is checked in
// two ways, by inode and by the lack of a backup.
TEST_F(EnvironmentSettingsTest, CleanSettingsDoNotRewriteTheirFilesWhenDestroyed)
{
  {
    auto settings = make();
    settings->text->setValue("kept");
    settings->shared->setValue("kept too");
    settings->saveSettings();
  }
  // Clears backups that the first block may have left, so a backup found at the end can only come
  // from the second block.
  QFile::remove(versionFile() + QStringLiteral(".bak"));
  QFile::remove(rootFile() + QStringLiteral(".bak"));
  // Taken after the first settings object is gone, so its final save cannot change the numbers any
  // more.
  const quint64 versionInode = inodeOf(versionFile());
  const quint64 rootInode = inodeOf(rootFile());
  ASSERT_NE(versionInode, 0u);
  {
    auto settings = make();
    EXPECT_EQ(settings->text->valueText(), QStringLiteral("kept"));
    EXPECT_EQ(settings->shared->valueText(), QStringLiteral("kept too"));
    settings->saveSettings(); // nothing to save either
  }
  // A write replaces the file (new inode) and leaves a backup.
  EXPECT_EQ(inodeOf(versionFile()), versionInode);
  EXPECT_EQ(inodeOf(rootFile()), rootInode);
  EXPECT_FALSE(QFileInfo::exists(versionFile() + QStringLiteral(".bak")));
  EXPECT_FALSE(QFileInfo::exists(rootFile() + QStringLiteral(".bak")));
}

// Uses the real timer with a real event loop, where the other tests use ManualScheduler.
TEST_F(EnvironmentSettingsTest, TheDefaultSaveTimerFiresSaveSettings)
{
  // Timers need an application object to deliver their events. QCoreApplication refers to argc and
  // argv for its whole life, so they are static, and a later test finds the application through
  // instance().
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "properties_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    (void)application;
  }
  EnvironmentSettings settings; // the built-in QTimer
  // The timer is found by its object name, so renaming it in the settings class breaks this test.
  auto *timer = settings.findChild<QTimer *>(QStringLiteral("environment-settings-save-timer"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 60000);
  EXPECT_FALSE(timer->isSingleShot());
  EXPECT_TRUE(timer->isActive());

  settings.setSetting(QStringLiteral("Test/Timer"), QStringLiteral("ticked"));
  // Changing the interval of a running timer restarts it, so the save comes after about 5 ms
  // instead of a minute.
  timer->setInterval(5); // the same connection, sooner
  QElapsedTimer clock;
  clock.start();
  // Ends as soon as the file appears. The 10 second limit keeps a timer that does not fire from
  // hanging the test, and the check below then fails.
  while (!QFileInfo::exists(versionFile()) && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(fileValue(versionFile(), QStringLiteral("Test/Timer")), QStringLiteral("ticked"));
}

// Runs body in a child process and returns its exit status (0 on success).
int inChildProcess(const std::function<int()> &body)
{
  // Output still in the buffers would be copied into the child by fork and could be printed twice.
  fflush(nullptr);
  pid_t child = fork();
  // _exit skips exit handlers and the destructors of the caller's objects. The child therefore
  // neither removes the temporary directory nor saves its copy of the parent's settings. Objects
  // inside body are destroyed normally when it returns.
  if (child == 0)
    _exit(body());
  int status = -1;
  // A failed fork, a failed wait and a child ended by a signal all give -1, which no exit status
  // can equal.
  if (child < 0 || waitpid(child, &status, 0) != child)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two processes change the same file. On save, each key with an unsaved change here keeps this
// process's text, and the rest is taken from the file.
TEST_F(EnvironmentSettingsTest, ChangesOfAnotherProcessAreMergedOnSave)
{
  {
    auto first = make();
    first->text->setValue("initial");
    first->saveSettings();
  }
  auto settings = make();
  // Reading both options now puts the old texts in the cache, so the checks after the save prove
  // that a merge drops them.
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("initial")); // cached now
  EXPECT_EQ(settings->flag->valueText(), QStringLiteral("Yes"));
  // Left unsaved on purpose of the merge: the child must not find these two keys in the file when
  // it loads it.
  settings->setSetting(QStringLiteral("Both/Changed"), QStringLiteral("this process"));
  settings->setSetting(QStringLiteral("Only/Here"), QStringLiteral("this process"));

  const int status = inChildProcess([this] {
    EnvironmentSettings::setRootUserDirectory(root);
    TestSettings other;
    other.defineSettings();
    // A failed expectation in the child would not be counted in the parent, so the result travels
    // as an exit status: 2 means that the child did not read the saved text.
    if (other.text->valueText() != QStringLiteral("initial"))
      return 2;
    other.text->setValue("other process");
    other.flag->setValue("No");
    other.setSetting(QStringLiteral("Both/Changed"), QStringLiteral("other process"));
    other.setSetting(QStringLiteral("Only/There"), QStringLiteral("other process"));
    other.saveSettings();
    return 0;
  });
  ASSERT_EQ(status, 0);

  // Cached until this process saves and sees the file changed.
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("initial"));
  // The file is newer than what this process loaded, so saving merges first. Test/Text has no
  // unsaved change here and becomes "other process", while Both/Changed keeps "this process".
  settings->saveSettings();
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("other process"));
  EXPECT_EQ(settings->flag->valueText(), QStringLiteral("No"));

  struct Expectation
  {
    const char *key;
    const char *text;
  };
  const Expectation merged[] = {
    {"Both/Changed", "this process"}, // own unsaved change wins
    {"Only/Here", "this process"},
    {"Only/There", "other process"},
    {"Test/Text", "other process"},
    {"Test/Flag", "No"},
  };
  for (const Expectation &e : merged) {
    SCOPED_TRACE(e.key);
    // The merged result has to be the same on disk and in the store in memory, or a later save
    // could bring old texts back.
    EXPECT_EQ(fileValue(versionFile(), QString::fromUtf8(e.key)), QString::fromUtf8(e.text));
    EXPECT_EQ(settings->settingsFile(1)->value(QString::fromUtf8(e.key), absent), QString::fromUtf8(e.text));
  }

  // Without unsaved changes a changed file is simply read again.
  const int second = inChildProcess([this] {
    EnvironmentSettings::setRootUserDirectory(root);
    TestSettings other;
    other.defineSettings();
    other.text->setValue("third");
    other.saveSettings();
    return 0;
  });
  ASSERT_EQ(second, 0);
  // There is nothing to write, yet the call still notices the changed file and loads it.
  settings->saveSettings();
  EXPECT_EQ(settings->text->valueText(), QStringLiteral("third"));
  // Survives the reload because the merge wrote it to the file, and the second child loaded it and
  // saved it back with its own change.
  EXPECT_EQ(settings->settingsFile(1)->value(QStringLiteral("Only/Here"), absent), QStringLiteral("this process"));
}

} // namespace
