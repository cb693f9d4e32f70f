/*
 * Loads small binary and hex files through ProjectLoadFileList, from project properties and from
 * command-line paths, and checks order, addresses, entry points and error messages.
 * TestLoadFileList supplies the load address, start address, type and factory that the loader asks
 * for, so a test steers it by setting plain fields. Loaded files collect in a LoadFileList and go
 * back through releaseLoadFiles, where the counting factory notes them. Failures arrive as
 * HException, which message() turns into text that can be compared.
 */
#include "ProjectLoadFileList.h"

#include "HException.h"
#include "LoadFileFactory.h"
#include "LoadFileInterface.h"
#include "LoadFileList.h"
#include "LoadFileSectionInterface.h"
#include "TestProjectSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>

namespace {

// The standard formats, counting what it releases.
class CountingFactory : public LoadFileFactory
{
public:
  // Null is passed on but not counted. The base class still does the release itself.
  void release(LoadFileInterface *file) override
  {
    if (file)
      released.insert(file);
    LoadFileFactory::release(file);
  }
  // A set of addresses, so the size is the number of different files released and not the number
  // of calls.
  std::set<LoadFileInterface *> released;
};

class TestLoadFileList : public ProjectLoadFileList
{
public:
  using ProjectLoadFileList::ProjectLoadFileList;

  // The return value says whether there is an address at all; the address is filled in either way,
  // so a caller must look at the result first.
  bool loadAddress(uint32_t &address) override
  {
    address = givenAddress;
    return haveAddress;
  }
  bool startAddress(uint32_t &address) override
  {
    address = givenStart;
    return haveStart;
  }
  QString fileType() override { return type; }
  LoadFileFactory *factory() override { return &files; }

  bool haveAddress = false, haveStart = false;
  uint32_t givenAddress = 0, givenStart = 0;
  QString type = QStringLiteral("Detect");
  CountingFactory files;
};

// A file without sections gives 0xFFFFFFFF, which none of the expected addresses here equals, so
// an empty file can't pass by accident.
uint32_t firstAddress(LoadFileInterface *file)
{
  return file->sections().count() ? file->sections().at(0)->address() : 0xFFFFFFFFu;
}

// Runs f and gives the text of its HException, or a fixed marker when nothing was thrown. Other
// exception types pass through and fail the test.
std::string message(const std::function<void()> &f)
{
  try {
    f();
  } catch (const HException &e) {
    return e.message;
  }
  return "(no exception)";
}

class ProjectLoadFileListTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeTestFile(path("main.bin"), QByteArray(64, '\x11')));
    ASSERT_TRUE(writeTestFile(path("extra.bin"), QByteArray(16, '\x22')));
    ASSERT_TRUE(writeTestFile(path("other.bin"), QByteArray(8, '\x33')));
    // Four bytes at 0x2000 and the start address record.
    ASSERT_TRUE(writeTestFile(path("code.hex"), ":0420000001020304D2\n:0400000500002001D6\n:00000001FF\n"));
    // Neither the extension nor the single character identifies a format, so detection has nothing
    // to go by.
    ASSERT_TRUE(writeTestFile(path("notes.zzz"), "?"));
    solution = tree.solution(path("s.kqp"));
    project = tree.project(solution, "app");
    list.setProjectSystem(&ps);
  }
  QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Writes to "Common" while the tests load for "Debug", so each value is also found through the
  // configuration fallback.
  void set(const char *name, const QString &value) { tree.set(project, "Common", QString::fromLatin1(name), value); }

  QTemporaryDir dir;
  TestProjectSystem ps;
  // Built from ps, so it must be declared after it: members are initialised in the order of
  // declaration.
  TreeBuilder tree{ps};
  ProjectElement *solution = nullptr;
  ProjectElement *project = nullptr;
  TestLoadFileList list;
  LoadFileList files;
};

TEST_F(ProjectLoadFileListTest, AdditionalFilesComeBeforeTheMainFile)
{
  set("external_build_file_name", path("main.bin"));
  set("external_load_address", "0x08000000");
  // Only the second additional slot is set: one additional file.
  set("debug_additional_load_file1", path("extra.bin"));
  LoadFileInterface *main = list.loadProjectFiles(project, "Debug", files);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(files.count(), 2);
  EXPECT_EQ(files.at(0).path, path("extra.bin"));
  EXPECT_FALSE(files.at(0).isMainFile);
  EXPECT_EQ(firstAddress(files.at(0).file), 0u); // no address property: 0
  EXPECT_EQ(files.at(1).file, main);
  EXPECT_TRUE(files.at(1).isMainFile);
  EXPECT_EQ(firstAddress(main), 0x08000000u);
  list.releaseLoadFiles(files);
  // Both the additional and the main file went back to the factory, and the list is emptied as
  // well.
  EXPECT_EQ(list.files.released.size(), 2u);
  EXPECT_EQ(files.count(), 0);
}

TEST_F(ProjectLoadFileListTest, AddressesAndTypesFromTheProject)
{
  set("external_build_file_name", path("main.bin"));
  set("debug_additional_load_file", path("code.hex"));
  set("debug_additional_load_file2", path("other.bin"));
  set("debug_additional_load_file_address2", "0100"); // octal
  // No project address: the list's own answer.
  list.haveAddress = true;
  list.givenAddress = 0x400;
  LoadFileInterface *main = list.loadProjectFiles(project, "Debug", files);
  ASSERT_EQ(files.count(), 3);
  // The hex file brings its own address from its data record, so it needs no address property. Its
  // start record supplies the entry point 0x2001.
  EXPECT_EQ(firstAddress(files.at(0).file), 0x2000u);
  EXPECT_EQ(files.at(0).file->entryPoint(), 0x2001u);
  // The leading zero makes "0100" octal: 1 * 64 = 64, not 100 or 0x100.
  EXPECT_EQ(firstAddress(files.at(1).file), 64u);
  EXPECT_EQ(firstAddress(main), 0x400u);
  list.releaseLoadFiles(files);

  // Neither the project nor the list gives one.
  list.haveAddress = false;
  // The main file is a plain binary and now has no source for its address. The additional files
  // come earlier in the order, yet the list is empty after the exception.
  EXPECT_EQ(message([&] { list.loadProjectFiles(project, "Debug", files); }), "No load address specified");
  EXPECT_EQ(files.count(), 0);
}

TEST_F(ProjectLoadFileListTest, TypeFailures)
{
  set("external_build_file_name", path("notes.zzz"));
  set("external_load_file_type", "Detect");
  // The message carries the bare file name and not the full path.
  EXPECT_EQ(message([&] { list.loadProjectFiles(project, "Debug", files); }),
            "Cannot load unknown load file type notes.zzz");
  set("external_build_file_name", path("missing.bin"));
  EXPECT_EQ(message([&] { list.loadProjectFiles(project, "Debug", files); }), "missing.bin does not exist.");
  // A given type wins over the extension.
  set("external_build_file_name", path("notes.zzz"));
  set("external_load_file_type", "bin");
  set("external_load_address", "0x10");
  LoadFileInterface *main = list.loadProjectFiles(project, "Debug", files);
  EXPECT_EQ(firstAddress(main), 0x10u);
  list.releaseLoadFiles(files);
}

// Each row is a command line with the expected error and the number of files in the list
// afterwards. Files loaded before a failure stay there: with main.bin and other.bin the second one
// fails and the count is 1, so the list has to be released in that case too.
TEST_F(ProjectLoadFileListTest, CommandLineFiles)
{
  struct Case
  {
    QStringList names;
    bool haveAddress;
    std::string error; // empty: loads
    int loaded;
  };
  const QList<Case> cases = {
    {{"code.hex", "main.bin"}, true, "", 2},  // each type detected on its own; the binary takes the address
    {{"main.bin", "code.hex"}, true, "", 2},  // a file with addresses after one without
    {{"main.bin", "other.bin"}, true, "only one load file without address information can be specified", 1},
    {{"main.bin"}, false, "no load address specified (-loadaddress option)", 0},
    {{"notes.zzz"}, true, "Cannot determine type of file \"notes.zzz\"", 0},
    {{"missing.bin"}, true, "missing.bin does not exist.", 0},
    {{}, true, "", 0},
  };
  for (const Case &c : cases) {
    LoadFileList loaded;
    list.haveAddress = c.haveAddress;
    list.givenAddress = 0x20000000;
    QStringList paths;
    for (const QString &name : c.names)
      paths << dir.filePath(name);
    // Stays null when loadFiles throws, since the assignment is then never reached.
    LoadFileInterface *last = nullptr;
    const std::string error = message([&] { last = list.loadFiles(paths, loaded); });
    // An empty error in the table stands for success, which message() reports as its marker text.
    EXPECT_EQ(error, c.error.empty() ? "(no exception)" : c.error) << c.names.join(' ').toStdString();
    EXPECT_EQ(loaded.count(), c.loaded) << c.names.join(' ').toStdString();
    if (c.error.empty() && c.loaded) {
      EXPECT_EQ(last, loaded.at(loaded.count() - 1).file);
    }
    // The given address applies to the binaries, wherever they stand in the list; code.hex is left
    // out because it has its own.
    for (const LoadFileList::Entry &e : loaded.list())
      if (e.path.endsWith(".bin"))
        EXPECT_EQ(firstAddress(e.file), 0x20000000u) << e.path.toStdString();
    list.releaseLoadFiles(loaded);
  }
}

TEST_F(ProjectLoadFileListTest, CommandLineTypeAndStartAddress)
{
  // With an explicit type the extension no longer matters, so notes.zzz loads as a binary.
  list.type = "bin";
  list.haveAddress = true;
  list.givenAddress = 0x100;
  list.haveStart = true;
  list.givenStart = 0x105;
  LoadFileInterface *file = list.loadFiles({path("notes.zzz")}, files);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(firstAddress(file), 0x100u);
  // A plain binary has no entry point of its own; this one is the start address the list was
  // given.
  EXPECT_TRUE(file->hasEntryPoint());
  EXPECT_EQ(file->entryPoint(), 0x105u);
  list.releaseLoadFiles(files);
  list.type = "nosuchformat";
  EXPECT_EQ(message([&] { list.loadFiles({path("main.bin")}, files); }), "Cannot load file \"main.bin\"");
}

TEST(ProjectLoadFileListAddress, CNumbers)
{
  struct Row
  {
    const char *text;
    bool ok;
    uint32_t value;
  };
  // Numbers follow C: 0x is hexadecimal and a leading 0 octal, so "0777" is 511. 0xFFFFFFFF is the
  // largest that fits in 32 bits and 0x100000000 is one too many. Trailing letters and empty text
  // fail, while blanks around a number are accepted.
  const Row rows[] = {{"0x20000000", true, 0x20000000}, {"4096", true, 4096}, {"0777", true, 0777},
                      {"0xFFFFFFFF", true, 0xFFFFFFFF}, {"0x100000000", false, 0},  {"12ab", false, 0},
                      {"", false, 0},                   {" 16 ", true, 16}};
  for (const Row &row : rows) {
    uint32_t value = 0;
    EXPECT_EQ(ProjectLoadFileList::parseAddress(row.text, value), row.ok) << row.text;
    // On failure the content of value is not part of the contract tested here.
    if (row.ok)
      EXPECT_EQ(value, row.value) << row.text;
  }
}

} // namespace
