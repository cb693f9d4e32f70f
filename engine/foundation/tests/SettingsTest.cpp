#include "Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray();
  return f.readAll();
}

void put(const QString &path, const QByteArray &data)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

// Runs body in a child process and returns whether it reported success.
template <typename Body> bool inChild(Body body)
{
  pid_t pid = fork();
  if (pid == 0) {
    bool ok = body();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid)
    return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SettingsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath("user/settings.xml");
  }
  QTemporaryDir dir;
  QString file;
};

} // namespace

TEST_F(SettingsTest, ValuesRoundTripThroughTheFile)
{
  struct Case {
    const char *name;
    QString key;
    QString value;
  };
  const Case cases[] = {
    {"markup characters", "Environment/Markup", "a < b & c \"quoted\" 'single' > d"},
    {"value that reads like an escape", "Environment/Escape", "&lt;&amp;&middot;&#183;"},
    {"key with ampersand", "Environment/A&B \"<x>\"", "1"},
    {"middle dot", QString::fromUtf8("Environment/Dot\xc2\xb7Key"), QString::fromUtf8("a\xc2\xb7" "b")},
    {"non-ASCII text", "Environment/Unicode", QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa7")},
    {"line breaks", "Environment/Lines", "one\ntwo\r\nthree\r"},
    {"only blanks", "Environment/Blanks", "   "},
    {"leading and trailing blanks", "Environment/Padded", "  x  "},
    {"empty", "Environment/Empty", ""},
    {"closing cdata", "Environment/Cdata", "]]> <![CDATA["},
  };
  {
    Settings s;
    s.load(file); // no file yet: fails, table empty
    for (const Case &c : cases)
      s.setValue(c.key, c.value);
    ASSERT_TRUE(s.save()) << s.errorString().toStdString();
  }
  Settings back;
  ASSERT_TRUE(back.load(file)) << back.errorString().toStdString();
  for (const Case &c : cases)
    EXPECT_EQ(back.value(c.key, "default").toStdString(), c.value.toStdString()) << c.name;

  // UTF-8 with its declaration; the middle dot as a numeric reference.
  const QByteArray text = contents(file);
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Morvalen_Settings_File>\n<settings>\n"));
  EXPECT_TRUE(text.endsWith("</settings>\n"));
  EXPECT_TRUE(text.contains("\xc3\xa9t\xc3\xa9"));
  EXPECT_TRUE(text.contains("a&#183;b"));
  EXPECT_FALSE(text.contains("\xc2\xb7"));
  EXPECT_TRUE(text.contains("  <setting name=\"Environment/A&amp;B &quot;&lt;x&gt;&quot;\">1</setting>\n"));
}

TEST_F(SettingsTest, CharactersXMLCannotHoldDoNotSpoilTheFile)
{
  {
    Settings s;
    s.load(file);
    s.setValue("Control", QString("a") + QChar(1) + "b" + QChar(0x1f) + "c" + QChar(0xFFFE) + "\td");
    s.setValue("Other", "kept");
    ASSERT_TRUE(s.save());
  }
  Settings back;
  ASSERT_TRUE(back.load(file)) << back.errorString().toStdString();
  EXPECT_EQ(back.value("Control"), "abc\td");
  EXPECT_EQ(back.value("Other"), "kept");
}

TEST_F(SettingsTest, ReadsFilesOfEarlierVersions)
{
  QDir().mkpath(QFileInfo(file).path());
  put(file, "<!DOCTYPE Morvalen_Settings_File>\n<settings>\n"
            "  <setting name=\"Dot\">a&middot;b</setting>\n"
            "  <setting name=\"Quoted\">&amp;middot;</setting>\n"
            "  <setting name=\"Empty\"></setting>\n"
            "  <setting name=\"\">nameless</setting>\n"
            "  <setting>no name</setting>\n"
            "  <group><setting name=\"Nested\">deep</setting></group>\n"
            "  <setting name=\"Twice\">first</setting>\n"
            "  <setting name=\"Twice\">second</setting>\n"
            "</settings>\n");
  Settings s;
  ASSERT_TRUE(s.load(file)) << s.errorString().toStdString();
  EXPECT_EQ(s.value("Dot"), QString::fromUtf8("a\xc2\xb7" "b"));
  EXPECT_EQ(s.value("Quoted"), "&middot;");
  EXPECT_EQ(s.value("Empty", "default"), "");
  EXPECT_EQ(s.value("Nested"), "deep");
  EXPECT_EQ(s.value("Twice"), "second");
  EXPECT_EQ(s.value("", "none"), "none");
  EXPECT_FALSE(s.isDirty());
}

TEST_F(SettingsTest, EarlierFilesInAnEightBitEncodingAreRead)
{
  QDir().mkpath(QFileInfo(file).path());
  // Written in a Latin-1 locale: the byte E9 alone is not UTF-8.
  put(file, "<!DOCTYPE Morvalen_Settings_File>\n<settings>\n"
            "  <setting name=\"Dir\">/home/jos\xe9/work</setting>\n"
            "</settings>\n");
  Settings s;
  ASSERT_TRUE(s.load(file)) << s.errorString().toStdString();
  EXPECT_EQ(s.value("Dir"), QString::fromUtf8("/home/jos\xc3\xa9/work"));
  // Files of this version are UTF-8 with their declaration.
  s.setValue("Other", "x");
  ASSERT_TRUE(s.save());
  Settings back;
  ASSERT_TRUE(back.load(file)) << back.errorString().toStdString();
  EXPECT_EQ(back.value("Dir"), QString::fromUtf8("/home/jos\xc3\xa9/work"));
  EXPECT_TRUE(contents(file).contains("/home/jos\xc3\xa9/work"));
}

// A file of this version (UTF-8 with its declaration) in which bytes that
// are not UTF-8 turn up keeps every setting: those bytes read as Latin-1.
TEST_F(SettingsTest, BytesThatAreNotUtf8LoseNoSetting)
{
  auto keyOf = [](int i) { return QStringLiteral("Key/%1").arg(i, 4, 10, QLatin1Char('0')); };
  auto valueOf = [](int i) { return QString::fromUtf8("value \xc3\xa9 %1").arg(i); };
  {
    Settings first;
    first.load(file);
    for (int i = 0; i < 1000; ++i)
      first.setValue(keyOf(i), valueOf(i));
    ASSERT_TRUE(first.save());
  }
  const QByteArray good = contents(file);
  ASSERT_TRUE(good.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  QByteArray everyByte;
  for (int b = 0; b < 256; ++b)
    everyByte += char(b);
  struct Case {
    const char *name;
    QByteArray text;
    bool wellFormed;  // the file reads without being kept aside
    QString key;      // a setting the stray bytes change, as it reads then
    QString value;
  };
  const Case cases[] = {
    {"0xFF in a value", QByteArray(good).replace("value \xc3\xa9 500<", "value \xff 500<"), true, keyOf(500),
     QString::fromUtf8("value \xc3\xbf 500")},
    {"a cut sequence in a value", QByteArray(good).replace("value \xc3\xa9 7<", "value \xc3 7<"), true, keyOf(7),
     QString::fromUtf8("value \xc3\x83 7")},
    {"0xFF in a name", QByteArray(good).replace("Key/0999", "Key/0999\xff"), true,
     QString::fromUtf8("Key/0999\xc3\xbf"), valueOf(999)},
    {"single-quoted declaration",
     QByteArray(good)
       .replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version='1.0' encoding='utf-8'?>")
       .replace("value \xc3\xa9 3<", "value \xb5 3<"),
     true, keyOf(3), QString::fromUtf8("value \xc2\xb5 3")},
    {"every byte after the end", good + everyByte, false, QString(), QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(QFileInfo(file).path()).removeRecursively();
    QDir().mkpath(QFileInfo(file).path());
    put(file, c.text);
    for (int session = 0; session < 2; ++session) {
      SCOPED_TRACE(session);
      Settings s;
      // The second session reads the file the first one wrote.
      EXPECT_EQ(s.load(file), c.wellFormed || session == 1) << s.errorString().toStdString();
      int read = 0;
      for (int i = 0; i < 1000; ++i)
        read += s.value(keyOf(i)) == valueOf(i);
      EXPECT_EQ(read, c.key.isEmpty() ? 1000 : 999);
      if (!c.key.isEmpty())
        EXPECT_EQ(s.value(c.key).toStdString(), c.value.toStdString());
      s.setValue("Session", QString::number(session));
    } // each session ends by saving
  }
}

TEST_F(SettingsTest, UnreadableFilesLeaveTheTable)
{
  Settings s;
  s.load(file);
  s.setValue("Kept", "1");
  const QByteArray bad[] = {
    "<settings><setting name=\"x\">1</settings>",
    "<settings><setting name=\"x\">&undeclared;</setting></settings>",
    "",
    "not xml at all",
  };
  QDir().mkpath(QFileInfo(file).path());
  for (const QByteArray &text : bad) {
    put(file, text);
    EXPECT_FALSE(s.reload()) << text.constData();
    EXPECT_EQ(s.value("Kept"), "1");
    EXPECT_TRUE(s.isDirty());
  }
  QFile::remove(file);
  EXPECT_FALSE(s.reload());
  EXPECT_EQ(s.value("Kept"), "1");
}

// A file that does not read is kept aside, never replaced, and what can be
// read of it survives the following sessions.
TEST_F(SettingsTest, ACorruptFileIsKeptAsideAndWhatReadsIsRecovered)
{
  {
    Settings first;
    first.load(file);
    first.setValue("A", "one");
    first.setValue("B", "two");
    first.setValue("C", "three");
    ASSERT_TRUE(first.save());
  }
  const QByteArray good = contents(file);
  ASSERT_TRUE(good.contains("three"));
  struct Case {
    const char *name;
    QByteArray text;
    const char *recovered; // keys read back from the corrupt file
  };
  const Case cases[] = {
    {"truncated", good.left(good.indexOf("three") + 2), "AB"},
    {"stray control byte", QByteArray(good).replace("two", "t\x01wo"), "A"},
    {"junk appended", good + "junk", "ABC"},
    {"empty", QByteArray(), ""},
  };
  for (const Case &c : cases) {
    QDir(QFileInfo(file).path()).removeRecursively();
    QDir().mkpath(QFileInfo(file).path());
    put(file, c.text);
    {
      Settings s;
      EXPECT_FALSE(s.load(file)) << c.name;
      EXPECT_TRUE(s.errorString().contains(file)) << c.name << ": " << s.errorString().toStdString();
      EXPECT_TRUE(s.errorString().contains(QStringLiteral(" line "))) << c.name;
      EXPECT_TRUE(s.errorString().contains(QStringLiteral(".corrupt-"))) << c.name;
      QString keys;
      for (const char *k : {"A", "B", "C"})
        if (!s.value(k).isEmpty())
          keys += k;
      EXPECT_EQ(keys, c.recovered) << c.name;
      s.setValue("New", "1");
    } // an ordinary run ends by saving
    for (int run = 0; run < 2; ++run) {
      Settings s;
      EXPECT_TRUE(s.load(file)) << c.name << ": " << s.errorString().toStdString();
      EXPECT_EQ(s.value("New"), "1") << c.name;
      for (const char *k : {"A", "B", "C"})
        EXPECT_EQ(!s.value(k).isEmpty(), strchr(c.recovered, k[0]) != nullptr) << c.name << " " << k;
      s.setValue("Run", QString::number(run));
    }
    // The corrupt file is still there, byte for byte, after both sessions.
    const QStringList kept = QDir(QFileInfo(file).path()).entryList({"settings.xml.corrupt-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << c.name;
    EXPECT_EQ(contents(QFileInfo(file).path() + "/" + kept.first()), c.text) << c.name;
  }
  // A missing file is no corruption: nothing is kept aside.
  QDir(QFileInfo(file).path()).removeRecursively();
  Settings missing;
  EXPECT_FALSE(missing.load(file));
  EXPECT_FALSE(missing.errorString().contains(QStringLiteral(".corrupt-")));
}

TEST_F(SettingsTest, ChangesAndRemovals)
{
  Settings s;
  s.load(file);
  s.setValue("a", "1");
  s.setValue("b", "2");
  ASSERT_TRUE(s.save());
  EXPECT_FALSE(s.isDirty());
  // Setting the value it already holds changes nothing.
  s.setValue("a", "1");
  EXPECT_FALSE(s.isDirty());
  // A removed key reads as absent at once and is not written.
  s.remove("b");
  EXPECT_TRUE(s.isDirty());
  EXPECT_EQ(s.value("b", "gone"), "gone");
  s.remove("never there");
  ASSERT_TRUE(s.save());
  EXPECT_FALSE(contents(file).contains("name=\"b\""));
  // Setting a removed key brings it back.
  s.remove("a");
  s.setValue("a", "1");
  EXPECT_EQ(s.value("a"), "1");
  ASSERT_TRUE(s.save());
  Settings back;
  ASSERT_TRUE(back.load(file));
  EXPECT_EQ(back.value("a"), "1");
  EXPECT_EQ(back.value("b", "gone"), "gone");
}

TEST_F(SettingsTest, SaveKeepsTheBackupAndLeavesNoTemporaryFile)
{
  Settings s;
  s.load(file);
  s.setValue("v", "first");
  ASSERT_TRUE(s.save());
  const QByteArray first = contents(file);
  s.setValue("v", "second");
  ASSERT_TRUE(s.save());
  EXPECT_EQ(contents(file + ".bak"), first);
  EXPECT_TRUE(contents(file).contains(">second<"));
  EXPECT_FALSE(QFile::exists(file + ".new"));
  QStringList names = QDir(QFileInfo(file).path()).entryList(QDir::Files);
  names.sort();
  EXPECT_EQ(names, QStringList({"settings.xml", "settings.xml.bak"}));
}

TEST_F(SettingsTest, FailedWritesAreReportedAndKeepTheChanges)
{
  Settings s;
  s.load(file);
  s.setValue("v", "old");
  ASSERT_TRUE(s.save());
  s.setValue("v", "older");
  ASSERT_TRUE(s.save());
  const QByteArray onDisk = contents(file);
  const QByteArray backup = contents(file + ".bak");

  struct Case {
    const char *name;
    std::function<void()> arrange;
    std::function<void()> undo;
  };
  const Case cases[] = {
    // The temporary file can't be created.
    {"temporary is a directory", [&] { ASSERT_TRUE(QDir().mkpath(file + ".new/x")); },
     [&] { QDir(file + ".new").removeRecursively(); }},
    // Writing fails (a full device behind the temporary name).
    {"device full", [&] { ASSERT_TRUE(QFile::link("/dev/full", file + ".new")); }, [&] { QFile::remove(file + ".new"); }},
    // The previous file can't be moved aside.
    {"backup is a directory", [&] { QFile::remove(file + ".bak"); ASSERT_TRUE(QDir().mkpath(file + ".bak/x")); },
     [&] { QDir(file + ".bak").removeRecursively(); }},
  };
  s.setValue("v", "new");
  for (const Case &c : cases) {
    if (strcmp(c.name, "device full") == 0 && !QFile::exists("/dev/full"))
      continue;
    c.arrange();
    EXPECT_FALSE(s.save()) << c.name;
    EXPECT_FALSE(s.errorString().isEmpty()) << c.name;
    EXPECT_TRUE(s.isDirty()) << c.name;
    EXPECT_EQ(s.value("v"), "new") << c.name;
    EXPECT_EQ(contents(file), onDisk) << c.name;
    c.undo();
    if (strcmp(c.name, "backup is a directory") != 0) {
      EXPECT_EQ(contents(file + ".bak"), backup) << c.name;
    }
    // The change is still written by the next save (through synchronise).
    EXPECT_FALSE(s.synchronise()) << c.name;
    EXPECT_FALSE(s.isDirty()) << c.name;
    EXPECT_TRUE(contents(file).contains(">new<")) << c.name;
    // Back to the state before the case.
    put(file, onDisk);
    put(file + ".bak", backup);
    s.reload();
    s.setValue("v", "new");
  }
}

TEST_F(SettingsTest, RemoveMatchingUsesWholeKeyWildcards)
{
  struct Case {
    const char *pattern;
    QStringList removed;
  };
  const QStringList keys = {"Environment/Build/Jobs", "Environment/Editor/Font", "Environment/Editor/Tabs/Width",
                            "Environment/Editor", "Debug/Editor/Font", "Environment/Editor Font", "x"};
  const Case cases[] = {
    {"Environment/Editor/*", {"Environment/Editor/Font", "Environment/Editor/Tabs/Width"}},
    {"*/Editor/Font", {"Environment/Editor/Font", "Debug/Editor/Font"}},
    {"Environment/*/Width", {"Environment/Editor/Tabs/Width"}},
    {"Environment/Editor", {"Environment/Editor"}},
    {"Environment/Edito?", {"Environment/Editor"}},
    {"Environment/Editor?Font", {"Environment/Editor/Font", "Environment/Editor Font"}},
    {"[DE]*/Editor/Font", {"Environment/Editor/Font", "Debug/Editor/Font"}},
    {"[!E]*", {"Debug/Editor/Font", "x"}},
    {"environment/*", {}},
    {"Build", {}},
    {"*", keys},
  };
  for (const Case &c : cases) {
    Settings s;
    for (const QString &k : keys)
      s.setValue(k, "1");
    s.removeMatching(c.pattern);
    QStringList removed;
    for (const QString &k : keys)
      if (s.value(k, "gone") == "gone")
        removed << k;
    EXPECT_EQ(removed, c.removed) << c.pattern;
    EXPECT_TRUE(s.isDirty());
  }
}

TEST_F(SettingsTest, TwoProcessesWritingInTurnMerge)
{
  // This process reads the file, another one changes it, then this one
  // changes other keys and synchronises.
  Settings mine;
  mine.load(file);
  mine.setValue("Shared/Kept", "original");
  mine.setValue("Shared/ChangedThere", "original");
  mine.setValue("Shared/ChangedHere", "original");
  mine.setValue("Shared/RemovedHere", "original");
  mine.setValue("Group/One", "original");
  mine.setValue("Group/Two", "original");
  ASSERT_TRUE(mine.save());
  EXPECT_FALSE(mine.synchronise()); // nothing changed on disk

  ASSERT_TRUE(inChild([&] {
    Settings theirs;
    if (!theirs.load(file))
      return false;
    theirs.setValue("Shared/ChangedThere", "theirs");
    theirs.setValue("Shared/AddedThere", "theirs");
    return theirs.save();
  }));
  const QByteArray afterChild = contents(file);

  mine.setValue("Shared/ChangedHere", "mine");
  mine.remove("Shared/RemovedHere");
  mine.removeMatching("Group/*");
  EXPECT_TRUE(mine.synchronise());
  EXPECT_FALSE(mine.isDirty());
  struct Expected {
    const char *key;
    const char *value;
  };
  const Expected expected[] = {
    {"Shared/Kept", "original"},
    {"Shared/ChangedThere", "theirs"},
    {"Shared/AddedThere", "theirs"},
    {"Shared/ChangedHere", "mine"},
    {"Shared/RemovedHere", "absent"},
    {"Group/One", "absent"},
    {"Group/Two", "absent"},
  };
  for (const Expected &e : expected)
    EXPECT_EQ(mine.value(e.key, "absent").toStdString(), e.value) << "merged table: " << e.key;
  // The file holds the merge, its backup the other process's version.
  EXPECT_EQ(contents(file + ".bak"), afterChild);
  Settings reread;
  ASSERT_TRUE(reread.load(file));
  for (const Expected &e : expected)
    EXPECT_EQ(reread.value(e.key, "absent").toStdString(), e.value) << "file: " << e.key;

  // The other process now synchronises without local changes: it reloads.
  ASSERT_TRUE(inChild([&] {
    Settings theirs;
    theirs.load(file);
    return theirs.value("Shared/ChangedHere") == "mine" && theirs.value("Group/One", "absent") == "absent";
  }));

  // A process that ends with changes merges them into a file changed meanwhile.
  mine.setValue("Shared/Late", "mine");
  ASSERT_TRUE(inChild([&] {
    Settings theirs;
    theirs.load(file);
    theirs.setValue("Shared/LateThere", "theirs");
    return theirs.save();
  }));
  ASSERT_TRUE(inChild([&] {
    // Destroyed in the child, so that the parent's object is not.
    Settings *copy = new Settings;
    copy->load(file);
    copy->setValue("Shared/FromDestructor", "yes");
    // The file changes once more before this one ends.
    {
      Settings other;
      other.load(file);
      other.setValue("Shared/Other", "yes");
      if (!other.save())
        return false;
    }
    delete copy;
    Settings check;
    check.load(file);
    return check.value("Shared/FromDestructor") == "yes" && check.value("Shared/Other") == "yes" &&
           check.value("Shared/LateThere") == "theirs";
  }));
  EXPECT_TRUE(mine.synchronise());
  EXPECT_EQ(mine.value("Shared/Late"), "mine");
  EXPECT_EQ(mine.value("Shared/LateThere"), "theirs");
  EXPECT_EQ(mine.value("Shared/FromDestructor"), "yes");
}

TEST_F(SettingsTest, SynchroniseWithoutLocalChangesReloads)
{
  Settings a, b;
  a.load(file);
  a.setValue("k", "1");
  ASSERT_TRUE(a.save());
  ASSERT_TRUE(b.load(file));
  b.setValue("k", "2");
  ASSERT_TRUE(b.save());
  EXPECT_TRUE(a.synchronise());
  EXPECT_EQ(a.value("k"), "2");
  EXPECT_FALSE(a.isDirty());
  EXPECT_FALSE(a.synchronise());
  // The file vanished while there are local changes: they are written anew.
  QFile::remove(file);
  a.setValue("j", "3");
  EXPECT_TRUE(a.synchronise());
  Settings c;
  ASSERT_TRUE(c.load(file));
  EXPECT_EQ(c.value("k"), "2");
  EXPECT_EQ(c.value("j"), "3");
}

TEST_F(SettingsTest, ClearMovesTheFileToTheBackup)
{
  Settings s;
  s.load(file);
  s.setValue("k", "1");
  ASSERT_TRUE(s.save());
  const QByteArray saved = contents(file);
  s.setValue("j", "2");
  s.clear();
  EXPECT_FALSE(s.isDirty());
  EXPECT_EQ(s.value("k", "none"), "none");
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(contents(file + ".bak"), saved);
}

TEST_F(SettingsTest, DestroyingAStoreWritesOnlyUnsavedChanges)
{
  {
    Settings s;
    s.load(file);
    s.setValue("v", "first");
    ASSERT_TRUE(s.save());
  }
  const QByteArray saved = contents(file);
  const QDateTime written = QFileInfo(file).lastModified();
  QFile::remove(file + ".bak");

  // Clean: the file, its time and the absent backup stay as they are.
  {
    Settings s;
    s.load(file);
    EXPECT_EQ(s.value("v", ""), "first");
  }
  EXPECT_EQ(contents(file), saved);
  EXPECT_EQ(QFileInfo(file).lastModified(), written);
  EXPECT_FALSE(QFile::exists(file + ".bak"));

  // Dirty: the change reaches the file.
  {
    Settings s;
    s.load(file);
    s.setValue("v", "second");
  }
  EXPECT_TRUE(contents(file).contains(">second<"));
}
