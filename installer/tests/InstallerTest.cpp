/*
 * Runs the installer's classes against real files: tests build a configuration tree, give an
 * application its media, install, check the disk, and often remove everything again. The fixture
 * gives each test its own temporary folder and points the install macros into it, so destination
 * paths fall inside that folder. Macros, question and locate handlers, the program starter,
 * remembered overwrite answers and the desktop data folder are shared by the whole process, so a
 * test that changes them relies on the fixture or on its own last lines to reset them. A saved
 * record carries state from an installing tree to a removing one. Packing, comparing and
 * validating are left to outside programs.
 */
#include "ConfigurationList.h"
#include "InstallCommandLine.h"
#include "InstallConfigurationItem.h"
#include "InstallContext.h"
#include "InstallDesktopItems.h"
#include "InstallFileItems.h"
#include "InstallMedia.h"
#include "InstallSettingItems.h"
#include "InstallUserFiles.h"

#include "PackageArchive.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Result of one outside program. The defaults describe a program that gave no usable result, so
// run() can return the object untouched when starting or waiting fails.
struct RunResult
{
  // Stays -1 when the program did not start, ran past the time limit or crashed. A normal exit
  // code is 0 or more, so checks against 0 fail for all of these.
  int status = -1;
  QString output;
};

// Runs a program to its end and collects what it printed. The arguments go as a list and no shell
// is involved, so spaces in paths need no quoting.
RunResult run(const QString &program, const QStringList &arguments, const QString &directory = QString())
{
  QProcess process;
  // Error output is merged in because validators and unshare report their problems there, and
  // callers print or search the one output string.
  process.setProcessChannelMode(QProcess::MergedChannels);
  // The working directory matters for packing: names given relative to it become the member names
  // in the archive.
  if (!directory.isEmpty())
    process.setWorkingDirectory(directory);
  process.start(program, arguments);
  RunResult result;
  // Gives up after 60000 ms, one minute. A program that cannot be started ends here too, with
  // status -1 and no output.
  if (!process.waitForFinished(60000))
    return result;
  result.output = QString::fromLocal8Bit(process.readAll());
  // The exit code means something only after a normal exit, so a crash is turned into -1 instead
  // of passing on whatever exitCode() holds.
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

// Creates or replaces a file, making its parent folders first. The ASSERT macros need a function
// that returns void, and they leave this helper only: the calling test records the failure and
// goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  // A short write counts as a failure, because later size and content checks build on the exact
  // bytes.
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Returns the whole content, or an empty array when the file cannot be opened. An absent file and
// an empty one look alike here, so tests compare with non-empty content or check existence
// separately.
QByteArray readFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One question asked and the answer the table gave.
struct Answer
{
  // Compared with the question's caption in full, not as a part of it.
  QString caption;
  // The button code handed back to the installer, one of the Check values such as CheckYes or
  // CheckNoToAll.
  int answer;
};

// Answers the installer's questions from a table, in order, and records
// every question; a question the table does not expect fails the test.
class AnswerTable
{
public:
  // The handler keeps a pointer to this object, so the table must live for as long as questions
  // can come. Since there is one handler for the process, a second table replaces the first.
  explicit AnswerTable(std::vector<Answer> answers) : answers_(std::move(answers))
  {
    setInstallQuestionHandler([this](const QString &caption, const QString &text, int, int) {
      // Recorded before the table is consulted, so an unexpected question can also be inspected
      // through asked.
      asked.append(caption + QStringLiteral(" | ") + text);
      // An empty table therefore means that no question at all is allowed, which is how the tests
      // named none use it.
      if (next_ >= answers_.size()) {
        ADD_FAILURE() << "unexpected question: " << caption.toStdString() << " / " << text.toStdString();
        // Cancel ends the run at once instead of letting it go on with an answer that no test
        // chose.
        return int(CheckCancel);
      }
      const Answer &answer = answers_[next_++];
      // A differing caption is reported but the table's answer is still given, so one wrong
      // caption does not stop the run. A fatal assertion could not be used in a lambda that
      // returns a value.
      EXPECT_EQ(caption.toStdString(), answer.caption.toStdString());
      return answer.answer;
    });
  }
  // Resets the handler to none, not to an earlier one, so tables are used one after another and
  // not nested.
  ~AnswerTable() { setInstallQuestionHandler(nullptr); }
  // Catches the opposite of an unexpected question: an expected one that was never asked.
  bool allUsed() const { return next_ == answers_.size(); }
  QStringList asked;

private:
  std::vector<Answer> answers_;
  // Index of the next entry to use. It moves on only while entries are left, so it ends at most
  // equal to the size of the table.
  size_t next_ = 0;
};

// The product's tree in small: a required folder and an optional one.
struct Tree
{
  // Builds the items below root. They are handed the address of root as their parent and are not
  // deleted here; the pointers are kept so that tests can reach single items.
  Tree()
  {
    // The first name selects the folder in the media, the second is where its files go. The 0
    // among the arguments makes this component part of an ordinary install without being chosen.
    bin = new InstallArchiveConfigurationItem(QStringLiteral("bin"), QStringLiteral("$(DestDir)/bin"), &root,
                                              QStringLiteral("$(Product) programs"), QString(), 0, true, -1, 0, 3);
    // The target share/doc differs from the media folder doc, so a mix-up of the two names shows.
    // With 3 in place of 0 the component is installed only after setInstall(true).
    doc = new InstallArchiveConfigurationItem(QStringLiteral("doc"), QStringLiteral("$(DestDir)/share/doc"), &root,
                                              QStringLiteral("Documentation"), QString(), 3, true, -1, 0, 3);
    // Copies nothing at install. It names a file that appears after the install, which the list of
    // copied files could not contain but removal must still delete.
    extra = new InstallFileRemovalConfigurationItem(&root, QStringLiteral("Settings"), QString(), 0, false);
    extra->addRemovalPath(QStringLiteral("$(DestDir)/etc/made-later.conf"));
  }
  // The items hold this object's address as parent, so a Tree has to stay where it was built and
  // must not be copied or moved.
  InstallConfigurationList root;
  InstallArchiveConfigurationItem *bin;
  InstallArchiveConfigurationItem *doc;
  InstallFileRemovalConfigurationItem *extra;
};

// Common ground of the tests: a fresh folder, macros that point into it, and no leftover answers
// or handlers.
class InstallerTest : public ::testing::Test
{
protected:
  // A failed ASSERT here keeps the test body from running, which matters because without a valid
  // temporary folder the paths below would lie elsewhere.
  void SetUp() override
  {
    ASSERT_TRUE(temp.isValid());
    top = temp.path();
    // Macros belong to the process, so values that an earlier test set would otherwise still be
    // expanded in this one.
    clearInstallMacros();
    defineInstallMacros(top + QStringLiteral("/installer"));
    // Set after the defaults so that this value stands. It moves the folder under which the
    // product installs from the real system into the temporary one.
    setInstallMacro(QStringLiteral("OSAppDir"), top + QStringLiteral("/usr/share"));
    // Spelled out instead of being read from the macros, so it is an independent expectation.
    // MacroExpansion checks that DestDir expands to exactly this path.
    destination = top + QStringLiteral("/usr/share/morvalen_for_arm_3.7");
    // An answer given "to all" outlives the question it was given to. Without this, a Yes to all
    // from one test would silently answer the overwrite questions of the next.
    resetOverwriteAnswers();
  }
  // Covers the question handler and the macros. The locate handler, the program starter and the
  // desktop data folder are reset by the tests that set them.
  void TearDown() override
  {
    setInstallQuestionHandler(nullptr);
    clearInstallMacros();
  }

  // Packs payload/ with boxtool and places the archive behind a stub, as a
  // self-extracting installer carries it; returns the offset.
  uint32_t makeDataFile(const QString &path)
  {
    // The payload stays in place after packing, so tests can compare the installed tree with it.
    const QString payload = top + QStringLiteral("/payload");
    writeFile(payload + QStringLiteral("/bin/zephload"), QByteArray("#!/bin/sh\necho zephload\n"));
    writeFile(payload + QStringLiteral("/bin/lib/engine.so"), QByteArray(70000, 'e'));
    // The length is given because the content starts with a zero byte: taken as a C string it
    // would be empty. The folder below lib also checks that nested folders are created.
    writeFile(payload + QStringLiteral("/bin/lib/deep/table.dat"), QByteArray("\x00\x01\x02\xff", 4));
    writeFile(payload + QStringLiteral("/doc/readme.txt"), QByteArray("Read me\n"));
    // Gives the program its execute bits, which have to survive packing and installing. diff does
    // not look at modes, so the test checks them separately.
    QFile::setPermissions(payload + QStringLiteral("/bin/zephload"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup);
    const QString box = top + QStringLiteral("/data.box");
    // Runs inside payload, so the members are named bin/... and doc/..., the folder names that
    // Tree asks the media for. BOXTOOL comes from the build and names the packing program.
    const RunResult packed = run(QStringLiteral(BOXTOOL), {QStringLiteral("-c"), QStringLiteral("-format"), QStringLiteral("2"), box,
                                                     QStringLiteral("bin"),
                                                     QStringLiteral("doc")},
                           payload);
    // Not an ASSERT, because this function returns a value. The output of the packing program is
    // shown when it fails.
    EXPECT_EQ(packed.status, 0) << packed.output.toStdString();
    // The stub is 4099 bytes, three past 4096, so the archive starts at an offset that is not a
    // multiple of 4. A reader that ignores or rounds the offset would not find it.
    QByteArray stub(4099, '\x7f');
    // Replaces four bytes by four, so the size stays 4099. The literal is split because E is a
    // hexadecimal digit and would otherwise be read as part of the escape before it.
    stub.replace(0, 4, "\x7f" "ELF");
    writeFile(path, stub + readFile(box));
    // The stub's length is the archive's offset, which the media needs in order to open the file.
    return uint32_t(stub.size());
  }

  // Returns an empty string when both trees hold the same names and contents, and otherwise text
  // that shows in the failure message.
  QString diffTrees(const QString &a, const QString &b)
  {
    const RunResult diff = run(QStringLiteral("diff"), {QStringLiteral("-r"), a, b});
    // diff exits with 0 for equal, 1 for different and 2 for trouble, and run() gives -1 when it
    // could not run. Only 0 counts as equal, so an absent folder cannot pass as a match.
    return diff.status == 0 ? QString() : QStringLiteral("diff status %1: %2").arg(diff.status).arg(diff.output);
  }

  // Removes the folder and all it holds when the fixture goes away, after each test.
  QTemporaryDir temp;
  QString top;
  QString destination;
};

// Goes through the full life of an installation. The two blocks have their own application and
// tree, so the second knows about the first only what the record and the disk tell it.
TEST_F(InstallerTest, DataFileBehindStubInstallsRecordsAndRemovesCleanly)
{
  const QString dataFile = top + QStringLiteral("/installer.bin");
  const uint32_t offset = makeDataFile(dataFile);
  const QString record = top + QStringLiteral("/record/IConf.xml");
  // The folder for the record is made before saving, outside the destination, so the removal has
  // no reason to touch it.
  QDir().mkpath(QFileInfo(record).absolutePath());
  {
    InstallApplication application;
    application.setInstallMedia(std::make_unique<PackageArchiveInstallMedia>(dataFile, offset));
    // In Custom mode the selection of each component counts, so the optional doc folder is
    // selected below.
    application.setMode(InstallApplication::Custom);
    Tree tree;
    tree.doc->setInstall(true);
    // A file from an earlier install, older than the one in the data file:
    // the table says to overwrite it.
    writeFile(destination + QStringLiteral("/bin/zephload"), QByteArray("old"));
    {
      QFile old(destination + QStringLiteral("/bin/zephload"));
      // ReadWrite keeps the content; the file only has to be open for its time to be set.
      ASSERT_TRUE(old.open(QIODevice::ReadWrite));
      // 1000000 seconds is under twelve days after the start of 1970, far older than the payload
      // that was written a moment ago, so the question must speak of an older version.
      ASSERT_TRUE(old.setFileTime(QDateTime::fromSecsSinceEpoch(1000000), QFileDevice::FileModificationTime));
    }
    // One question is expected: of the files installed here, only zephload is already present at
    // the destination.
    AnswerTable answers({{QStringLiteral("Older version of zephload already exists"), CheckYes}});
    ASSERT_TRUE(tree.root.install());
    EXPECT_TRUE(answers.allUsed());
    ASSERT_EQ(answers.asked.size(), 1);
    // The text has to name the full target path, not only the file name that the caption carries.
    EXPECT_TRUE(answers.asked[0].contains(QStringLiteral("Do you want to overwrite \"") + destination +
                                          QStringLiteral("/bin/zephload\" with newer file?")))
        << answers.asked[0].toStdString();
    EXPECT_EQ(tree.bin->installedState(), InstallConfigurationItem::fullyInstalled);
    // The item was created with a macro in its name, and itemName() gives the expanded text.
    EXPECT_EQ(tree.bin->itemName(), QStringLiteral("Morvalen for ARM programs"));
    ASSERT_TRUE(tree.root.saveConfiguration(record));
  }
  // Equality also shows that the old three-byte zephload was replaced. The doc folder is compared
  // at its other place, share/doc.
  EXPECT_EQ(diffTrees(top + QStringLiteral("/payload/bin"), destination + QStringLiteral("/bin")), QString());
  EXPECT_EQ(diffTrees(top + QStringLiteral("/payload/doc"), destination + QStringLiteral("/share/doc")), QString());
  EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/bin/zephload")).isExecutable());

  // With --noout xmllint only parses, so this checks that the record is well-formed XML, not what
  // it says.
  const RunResult lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), record});
  EXPECT_EQ(lint.status, 0) << lint.output.toStdString();

  // The product leaves a file behind that the removal item knows about.
  writeFile(destination + QStringLiteral("/etc/made-later.conf"), QByteArray("x=1\n"));
  {
    // This application gets no media: checking and removing have to work from the record alone.
    InstallApplication application;
    Tree tree;
    ASSERT_TRUE(tree.root.loadConfiguration(record));
    QStringList expected = {QStringLiteral("lib/deep/table.dat"), QStringLiteral("lib/engine.so"),
                            QStringLiteral("zephload")};
    QStringList recorded = tree.bin->files();
    // Sorted so that the check does not depend on the order in which the record lists files.
    recorded.sort();
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(tree.doc->files(), QStringList{QStringLiteral("readme.txt")});
    EXPECT_TRUE(tree.doc->isSelected());
    // The state of the removal item also comes from the record, although it copied nothing.
    EXPECT_EQ(tree.extra->installedState(), InstallConfigurationItem::fullyInstalled);
    // Checks the state against what is installed after loading, so the expectation that follows
    // does not rest on the record alone.
    ASSERT_TRUE(tree.root.checkInstalled());
    EXPECT_EQ(tree.bin->installedState(), InstallConfigurationItem::fullyInstalled);

    application.setMode(InstallApplication::Remove);
    // An optional component stays unless deselected.
    tree.doc->setInstall(false);
    // Removal asks nothing, so any question would fail the test.
    AnswerTable none({});
    ASSERT_TRUE(tree.root.uninstall());
  }
  EXPECT_FALSE(QFileInfo::exists(destination)) << "removal left files behind";
  // Emptied folders go up to the first that still holds something.
  EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/usr")));
  // Neither file is part of the installation. They also keep the temporary folder from being
  // empty, so the clearing of emptied folders ends below it.
  EXPECT_TRUE(QFileInfo::exists(top + QStringLiteral("/record/IConf.xml")));
  EXPECT_TRUE(QFileInfo::exists(dataFile));
}

// A record belongs to a tree of the same shape. This one starts with a plain item where Tree has
// its bin component, so loading must return false and leave the tree's file lists empty.
TEST_F(InstallerTest, RecordOfAnotherTreeFailsToLoadFromTheMismatch)
{
  const QString record = top + QStringLiteral("/IConf.xml");
  {
    InstallConfigurationList root;
    new InstallConfigurationItem(&root, QStringLiteral("a"), QString(), 0, true, -1);
    auto *b = new InstallArchiveConfigurationItem(QStringLiteral("b"), QStringLiteral("/x"), &root,
                                                  QStringLiteral("b"), QString(), 0, true, -1, 0, 3);
    // Gives the record a file name that a careless load could put into the wrong component; bin's
    // list is checked to be empty afterwards.
    b->setFiles({QStringLiteral("one")});
    ASSERT_TRUE(root.saveConfiguration(record));
  }
  Tree tree;
  EXPECT_FALSE(tree.root.loadConfiguration(record));
  EXPECT_TRUE(tree.bin->files().isEmpty());
  // XML that stops in the middle of a tag. Unreadable input is reported as false, in the same way
  // as a record that does not exist.
  writeFile(top + QStringLiteral("/broken.xml"), QByteArray("<configuration><InstallConfigurationList"));
  EXPECT_FALSE(tree.root.loadConfiguration(top + QStringLiteral("/broken.xml")));
  EXPECT_FALSE(tree.root.loadConfiguration(top + QStringLiteral("/missing.xml")));
}

// One member has a harmless name and one climbs out of the folder. The whole component must fail
// and nothing may appear outside the destination.
TEST_F(InstallerTest, MemberNamesLeavingTheDestinationAreRefused)
{
  // An archive forged with names that climb out of their folder.
  PackageArchive archive;
  const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
  // The octal mode 0100644 is a regular file with read and write for the owner and read for all
  // others.
  archive.addData(QByteArray("fine"), time, 0100644, QStringLiteral("bin/fine.txt"));
  // Within bin the name is ../../escaped.txt. From destination/bin the first step up reaches the
  // destination and the second /usr/share, so the file would land beside the product's folder.
  archive.addData(QByteArray("evil"), time, 0100644, QStringLiteral("bin/../../escaped.txt"));
  const QString box = top + QStringLiteral("/forged.box");
  archive.save(box);

  InstallApplication application;
  // Offset 0, since this archive has no stub in front of it.
  application.setInstallMedia(std::make_unique<PackageArchiveInstallMedia>(box, 0));
  Tree tree;
  // No means go on after a failed component, so install() still returns true below and the failure
  // shows only in failures().
  AnswerTable answers({{QStringLiteral("Morvalen for ARM programs Installation Failed"), CheckNo}});
  EXPECT_TRUE(tree.root.install());
  // Going on after the question does not make the run a success.
  EXPECT_EQ(tree.root.failures(), 1);
  EXPECT_TRUE(answers.allUsed());
  ASSERT_FALSE(answers.asked.isEmpty());
  // The reason must be the name itself and not some other error that would also fail the
  // component.
  EXPECT_TRUE(answers.asked[0].contains(QStringLiteral("leaves the destination folder")))
      << answers.asked[0].toStdString();
  // The harmless member does not make the component count as complete.
  EXPECT_NE(tree.bin->installedState(), InstallConfigurationItem::fullyInstalled);
  // Nothing is recorded as installed, not even fine.txt, so a later removal would have no names
  // from this component.
  EXPECT_TRUE(tree.bin->files().isEmpty());
  // Checks one folder further up as well as the folder that the name resolves to.
  EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/usr/escaped.txt")));
  EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/usr/share/escaped.txt")));

  // The media refuses such names also when asked directly.
  EXPECT_THROW(application.installMedia()->extractFiles({QStringLiteral("../../escaped.txt")},
                                                        QStringLiteral("bin"), destination + QStringLiteral("/bin")),
               InstallException);
  // Looks again, because the direct call was a second chance to write the file.
  EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/usr/share/escaped.txt")));
}

// Covers a linked folder, a linked file and a link that comes from the archive. Each name must be
// refused or handled without changing anything in the outside folder.
TEST_F(InstallerTest, LinksOnTheWayIntoTheDestinationAreNeverFollowed)
{
  const QString outside = top + QStringLiteral("/outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  // The content is compared at the end: any write through victim.txt in the destination would
  // change it.
  writeFile(outside + QStringLiteral("/victim.txt"), QByteArray("keep"));
  const QString bin = destination + QStringLiteral("/bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  // A folder and a file of the destination that lead elsewhere.
  ASSERT_TRUE(QFile::link(outside, bin + QStringLiteral("/sub")));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim.txt"), bin + QStringLiteral("/victim.txt")));

  PackageArchive archive;
  const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
  // Without the check this would create planted.txt in the outside folder, since sub is a link to
  // it.
  archive.addData(QByteArray("through a folder"), time, 0100644, QStringLiteral("bin/sub/planted.txt"));
  // Opening the target for writing in the ordinary way would follow the link and overwrite the
  // outside file.
  archive.addData(QByteArray("over a file"), time, 0100644, QStringLiteral("bin/victim.txt"));
  // A member that is itself a link, then a name below it.
  archive.addData(QByteArray("../../../outside"), time, 0120777, QStringLiteral("bin/hop"));
  // Names a file below hop, which the member before it describes as a link. Written after that
  // link existed, it would go wherever the link leads.
  archive.addData(QByteArray("below the link"), time, 0100644, QStringLiteral("bin/hop/planted2.txt"));
  const QString box = top + QStringLiteral("/links.box");
  archive.save(box);
  // The same names as a file store.
  const QString store = top + QStringLiteral("/store");
  // Plain files with the names that the archive uses, so both kinds of media are put to the same
  // test.
  writeFile(store + QStringLiteral("/bin/sub/planted.txt"), QByteArray("through a folder"));
  writeFile(store + QStringLiteral("/bin/victim.txt"), QByteArray("over a file"));

  // Every overwrite question is answered Yes: only the link check stands
  // between the names and the outside folder.
  setInstallQuestionHandler([](const QString &, const QString &, int, int) { return int(CheckYes); });
  // Pairs a media with the names to ask it for. The unique_ptr makes a Pass movable but not
  // copyable, so the loop below takes it by reference.
  struct Pass
  {
    std::unique_ptr<InstallMedia> media;
    QStringList names;
  };
  std::vector<Pass> passes;
  // The hop names appear only here, since the file store was not given any.
  passes.push_back({std::make_unique<PackageArchiveInstallMedia>(box, 0),
                    {QStringLiteral("sub/planted.txt"), QStringLiteral("victim.txt"), QStringLiteral("hop"),
                     QStringLiteral("hop/planted2.txt")}});
  passes.push_back({std::make_unique<FileStoreInstallMedia>(store),
                    {QStringLiteral("sub/planted.txt"), QStringLiteral("victim.txt")}});
  for (Pass &pass : passes) {
    // Asks for one name at a time, so the refusal of the first does not hide what would happen to
    // the next.
    for (const QString &name : pass.names) {
      try {
        pass.media->extractFiles({name}, QStringLiteral("bin"), bin);
        // Reached when no exception came. That is accepted only for the hop names, which may be
        // written or refused; for them the state of the outside folder decides.
        EXPECT_TRUE(name.startsWith(QLatin1String("hop"))) << name.toStdString() << " was written";
      } catch (const InstallException &error) {
        // The other names must be refused because of the link and not for some unrelated reason.
        if (!name.startsWith(QLatin1String("hop")))
          EXPECT_TRUE(error.message.contains(QStringLiteral("leads through the link")))
              << name.toStdString() << ": " << error.message.toStdString();
      }
    }
  }
  setInstallQuestionHandler(nullptr);
  // The two checks belong together: the old file is unchanged and no new entry has joined it,
  // hidden ones included.
  EXPECT_EQ(readFile(outside + QStringLiteral("/victim.txt")), QByteArray("keep"));
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({QStringLiteral("victim.txt")}));
}

// Each row gives the words of a command line and the values expected from them, so a new option
// can be covered by adding a row.
TEST_F(InstallerTest, CommandLineOptions)
{
  struct Case
  {
    QStringList words;
    InstallApplication::Mode mode;
    QString dataFile;
    uint32_t offset;
    // Empty when every option was understood; otherwise it holds the option that was not.
    QString unknown;
  };
  const QString setup = QStringLiteral("/media/Setup");
  // The rows fix these rules: the last mode option wins, a program name that begins with Uninstall
  // selects removal, offsets are hexadecimal (1f is 31, 200 is 512), a repeated --data-file keeps
  // the last value, and one without a value leaves the name empty.
  const Case cases[] = {
      {{setup}, InstallApplication::Typical, QString(), 0, QString()},
      {{setup, QStringLiteral("-remove"), QStringLiteral("-modify")}, InstallApplication::Modify, QString(), 0, QString()},
      {{QStringLiteral("/opt/x/bin/Uninstall-x")}, InstallApplication::Remove, QString(), 0, QString()},
      {{setup, QStringLiteral("-repair")}, InstallApplication::Repair, QString(), 0, QString()},
      {{setup, QStringLiteral("--data-offset"), QStringLiteral("1f")}, InstallApplication::Typical, QString(), 0x1f,
       QString()},
      {{setup, QStringLiteral("--data-file"), QStringLiteral("a.bin"), QStringLiteral("--data-offset"),
        QStringLiteral("200")},
       InstallApplication::Typical, QStringLiteral("a.bin"), 0x200, QString()},
      {{setup, QStringLiteral("--data-file")}, InstallApplication::Typical, QString(), 0, QString()},
      {{setup, QStringLiteral("--data-file"), QStringLiteral("a"), QStringLiteral("--data-file"), QStringLiteral("b")},
       InstallApplication::Typical, QStringLiteral("b"), 0, QString()},
      {{setup, QStringLiteral("-frobnicate")}, InstallApplication::Typical, QString(), 0, QStringLiteral("-frobnicate")},
  };
  for (const Case &c : cases) {
    const InstallCommandLine line = InstallCommandLine::parse(c.words);
    const std::string what = c.words.join(QLatin1Char(' ')).toStdString();
    // The program's own name is passed in, because it can choose the mode when no option does.
    EXPECT_EQ(line.requestedMode(c.words[0]), c.mode) << what;
    EXPECT_EQ(line.dataFile, c.dataFile) << what;
    EXPECT_EQ(line.dataOffset, c.offset) << what;
    EXPECT_EQ(line.unknownOption, c.unknown) << what;
  }
  EXPECT_TRUE(InstallCommandLine::parse({setup, QStringLiteral("--user-mode-install")}).userMode);
  EXPECT_TRUE(InstallCommandLine::parse({setup, QStringLiteral("-no-upgrade")}).noUpgrade);
}

// The locate handler stands for asking the user where a file is. True means look again and false
// means give up, which becomes an exception.
TEST_F(InstallerTest, MissingSourceFileIsLocatedOrNamedInTheError)
{
  writeFile(top + QStringLiteral("/elsewhere/Setup"), QByteArray("x"));
  int asked = 0;
  // The handler receives the path with its macro unexpanded and corrects the macro instead of the
  // path, so later files from the same source would be found without asking.
  setInstallLocateHandler([&](QString &path) {
    ++asked;
    EXPECT_EQ(path, QStringLiteral("$(SrcDir)/Setup"));
    setInstallMacroText(QStringLiteral("SrcDir"), top + QStringLiteral("/elsewhere"));
    return true;
  });
  EXPECT_EQ(locateSourceFile(QStringLiteral("$(SrcDir)/Setup")), top + QStringLiteral("/elsewhere/Setup"));
  // Asked once: the second look expands $(SrcDir) to the new folder and finds the file.
  EXPECT_EQ(asked, 1);
  setInstallLocateHandler([&](QString &) { return false; });
  try {
    locateSourceFile(QStringLiteral("$(SrcDir)/missing.txt"));
    // Reached only if locateSourceFile() returns, which it must not do when the handler gives up.
    ADD_FAILURE() << "a missing file was found";
  } catch (const InstallException &error) {
    // The message carries the bare file name, without the macro or the folder.
    EXPECT_EQ(error.message, QStringLiteral("Cannot find file 'missing.txt'"));
  }
  setInstallLocateHandler(nullptr);
}

// Removal must not trust the names in a record. Entries that lead out of the component's folder
// are passed over, while proper ones are still removed.
TEST_F(InstallerTest, ForgedRecordNeverDeletesOutsideTheDestination)
{
  const QString victim = top + QStringLiteral("/victim.txt");
  writeFile(victim, QByteArray("keep"));
  writeFile(destination + QStringLiteral("/bin/own.txt"), QByteArray("own"));
  InstallApplication application;
  application.setMode(InstallApplication::Remove);
  Tree tree;
  // From destination/bin the four steps up pass the product folder, share and usr and end at the
  // temporary folder, so the second name means the same file as the absolute path after it.
  tree.bin->setFiles({QStringLiteral("own.txt"), QStringLiteral("../../../../victim.txt"), victim});
  // Nothing was installed in this test, so the state is set by hand to what a loaded record would
  // give the component.
  tree.bin->setInstalled(InstallConfigurationItem::fullyInstalled);
  // The refused names raise no question, and uninstall() still reports success.
  AnswerTable none({});
  ASSERT_TRUE(tree.root.uninstall());
  EXPECT_EQ(readFile(victim), QByteArray("keep"));
  // Shows that the bad entries did not stop the work on the good one in the same list.
  EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/bin/own.txt")));
}

// An unknown macro stays in the text as it is, names are case sensitive ($(product) is not
// $(Product)), and a macro may expand to text built from other macros.
TEST_F(InstallerTest, MacroExpansion)
{
  struct Case
  {
    const char *text;
    const char *expected;
  } cases[] = {
      {"$(Product) $(Version)", "Morvalen for ARM 3.7"},
      {"$(NoSuchMacro)/x", "$(NoSuchMacro)/x"},
      {"$(ProgramFolderDir)", "Tarvik Associates Limited/Morvalen for ARM 3.7"},
      {"$(OSRootDir)", "/"},
      {"$(product)", "$(product)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(expandInstallMacros(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
  // Ties the destination that the other tests use to the real value of DestDir.
  EXPECT_EQ(installMacroText(QStringLiteral("DestDir")), destination);
  // A value set this way is cleaned as a path: the single dot and the doubled slash go, and c is
  // cancelled by the two dots after it, which leaves /a/b/d.
  setInstallMacro(QStringLiteral("Dotted"), QStringLiteral("/a/./b//c/../d"));
  EXPECT_EQ(installMacroText(QStringLiteral("Dotted")), QStringLiteral("/a/b/d"));
  setInstallMacroInt(QStringLiteral("Count"), 42);
  EXPECT_EQ(installMacroInt(QStringLiteral("Count")), 42);
}

// Three ways in which expansion could run without end. The tests ask for a bounded, non-empty
// result and not for a certain text.
TEST_F(InstallerTest, SelfReferringMacrosStop)
{
  setInstallMacroText(QStringLiteral("Grow"), QStringLiteral("x$(Grow)"));
  // Ping and Pong replace each other without growing, so a limit on length alone would not stop
  // them.
  setInstallMacroText(QStringLiteral("Ping"), QStringLiteral("$(Pong)"));
  setInstallMacroText(QStringLiteral("Pong"), QStringLiteral("$(Ping)"));
  // Every round doubles the text: 1, 2, 4 and so on, past a million copies after 20 rounds. A
  // limit on rounds alone would have to be small to hold this one.
  setInstallMacroText(QStringLiteral("Double"), QStringLiteral("$(Double)$(Double)"));
  for (const char *text : {"$(Grow)", "$(Ping)", "$(Double)"}) {
    const QString result = expandInstallMacros(QString::fromLatin1(text));
    // Twice the limit is accepted because one doubling of a text that is still at the limit gives
    // exactly that.
    EXPECT_LE(result.size(), 2 * maxInstallMacroLength) << text;
    EXPECT_FALSE(result.isEmpty()) << text;
  }
  // Ordinary macros are untouched by the bound.
  EXPECT_EQ(expandInstallMacros(QStringLiteral("$(InstallerDir)")), destination + QStringLiteral("/bin"));
}

// Follows willInstall() through the modes. The fourth argument sets which modes include an item: 1
// is in by default, 2 needs Full or a selection.
TEST_F(InstallerTest, ModesDecideWhatIsInstalled)
{
  InstallApplication application;
  InstallConfigurationList root;
  auto *typical = new InstallConfigurationItem(&root, QStringLiteral("t"), QString(), 1, true, -1);
  auto *full = new InstallConfigurationItem(&root, QStringLiteral("f"), QString(), 2, true, -1);
  // A 0 item below one that needs Full, to show how parent and child act on each other.
  auto *child = new InstallConfigurationItem(full, QStringLiteral("c"), QString(), 0, true, -1);
  auto *childFull = new InstallConfigurationItem(full, QStringLiteral("cf"), QString(), 2, true, -1);
  // Like an item that is part of every install, except for its last argument, which alone keeps it
  // out here; the others pass -1.
  auto *other = new InstallConfigurationItem(&root, QStringLiteral("o"), QString(), 0, true, 0x20000);
  // No mode has been set yet, so these lines also fix the default, under which full stays out.
  EXPECT_TRUE(typical->willInstall());
  EXPECT_FALSE(full->willInstall());
  EXPECT_FALSE(other->willInstall());
  application.setMode(InstallApplication::Full);
  EXPECT_TRUE(full->willInstall());
  EXPECT_TRUE(childFull->willInstall());
  // Going back from Full does not leave the item chosen: Custom goes by the selection, and full
  // was never selected.
  application.setMode(InstallApplication::Custom);
  EXPECT_FALSE(full->willInstall());
  EXPECT_FALSE(child->willInstall()) << "parent not installed";
  // The child is deselected first, so that the next lines can show the parent's selection reaching
  // it again.
  child->setInstall(false);
  // Selecting the parent also selects the child made with 0 but not the one made with 2, which has
  // to be selected itself.
  full->setInstall(true);
  EXPECT_TRUE(child->isSelected());
  EXPECT_FALSE(childFull->isSelected());
  // Remove turns the question round: the same item that would install is now one to uninstall.
  application.setMode(InstallApplication::Remove);
  EXPECT_FALSE(typical->willInstall());
  EXPECT_TRUE(typical->willUninstall());
  int changes = 0;
  // Counts signals from here on. The mode is already Remove, so setting it once more must send
  // none.
  QObject::connect(&application, &InstallApplication::modeChanged, [&] { ++changes; });
  application.setMode(InstallApplication::Remove);
  EXPECT_EQ(changes, 0);
}

// Media that cannot be used has to throw, either when it is asked for or while it is being opened.
TEST_F(InstallerTest, MissingMediaAndCorruptDataFileFail)
{
  InstallApplication application;
  // No media was set. The call throws instead of returning something that callers would have to
  // test.
  EXPECT_THROW(application.installMedia(), InstallException);
  const QString bad = top + QStringLiteral("/bad.bin");
  // The file is longer than the offset 10 used below, so the failure comes from the content and
  // not from the position.
  writeFile(bad, QByteArray(100, 'z'));
  EXPECT_THROW(PackageArchiveInstallMedia(bad, 10), InstallException);
  const QString dataFile = top + QStringLiteral("/installer.bin");
  const uint32_t offset = makeDataFile(dataFile);
  // Keeps the stub and the first 40 bytes of the archive, 4099 + 40 = 4139 bytes. Opening alone
  // must notice that the rest is gone.
  QFile::resize(dataFile, offset + 40);
  EXPECT_THROW(PackageArchiveInstallMedia(dataFile, offset), InstallException);
}

// Installs menu entries and file types into a private data folder, has the system's own validators
// judge them, and then removes them.
TEST_F(InstallerTest, DesktopEntryAndMimePackagePassTheirValidators)
{
  const QString share = top + QStringLiteral("/share");
  // These folders have to exist beforehand, because the desktop items do nothing on a system that
  // lacks them.
  for (const char *folder : {"/applications", "/mime/packages", "/icons/hicolor/256x256/mimetypes"})
    ASSERT_TRUE(QDir().mkpath(share + QString::fromLatin1(folder)));
  // Sends the items' output here instead of to /usr/share. The setting is global and is put back
  // at the end of the test.
  setFreeDesktopDataDirectory(share);
  const QString icon = top + QStringLiteral("/payload/bin/kqp.icon.png");
  // The content need not be a real picture: the icon is only copied and then compared byte for
  // byte.
  writeFile(icon, QByteArray("\x89PNG"));
  {
    InstallApplication application;
    InstallConfigurationList root;
    // The program path has a space in it, so the Exec line shows whether it is escaped.
    auto *entry = new InstallFreeDesktopShortcutConfigurationItem(
        QStringLiteral("$(Company)"), QStringLiteral("Sarnel for ARM $(Version)"),
        QStringLiteral("$(DestDir)/bin dir/sarnel"), QStringLiteral("$(DestDir)/sarnel.png"), false, true,
        QStringLiteral("Development;IDE;"), QStringLiteral("application/x-tarvik-associates-limited-kqp;"), &root,
        QStringLiteral("Desktop entry"), QString(), 0, false);
    // Differs from the first entry in its two flags, which hide it from menus, and in its empty
    // categories and types.
    auto *hidden = new InstallFreeDesktopShortcutConfigurationItem(
        QStringLiteral("Tarvik"), QStringLiteral("Helper"), QStringLiteral("/bin/true"), QString(), true, false,
        QString(), QString(), &root, QStringLiteral("Hidden entry"), QString(), 0, false);
    // The description holds characters that XML reserves, so the package file is valid only if
    // they are escaped.
    auto *mime = new InstallFreeDesktopMimeTypeConfigurationItem(
        QStringLiteral("application/x-tarvik-associates-limited-kqp"), QStringLiteral("Project & settings <kqp>"),
        QStringLiteral("text/xml"), QStringLiteral(".kqp"), icon, &root, QStringLiteral("File type"), QString(), 0,
        false);
    // A second type that needs the same database updates, so the queue can show that each update
    // is listed once.
    new InstallFreeDesktopMimeTypeConfigurationItem(QStringLiteral("application/x-tarvik-kqr"), QString(),
                                                    QString(), QStringLiteral(".kqr"), icon, &root,
                                                    QStringLiteral("Second type"), QString(), 0, false);
    // The company part loses its spaces and capitals, and the entry's name gets dashes for its
    // spaces: Sarnel for ARM 3.7 becomes sarnel-for-arm-3.7, with the dot kept.
    EXPECT_EQ(entry->entryFile(),
              share + QStringLiteral("/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop"));
    AnswerTable none({});
    ASSERT_TRUE(root.install());

    const QByteArray text = readFile(entry->entryFile());
    // In the file the space is preceded by one backslash; the C++ literal needs two to say so. The
    // newlines around it make sure the whole line matches.
    EXPECT_TRUE(text.contains("\nExec=" + (destination + QStringLiteral("/bin\\ dir/sarnel")).toUtf8() + "\n"))
        << text.toStdString();
    EXPECT_TRUE(readFile(hidden->entryFile()).contains("\nNoDisplay=true\n"));
    // An empty value leaves the line out instead of writing it with nothing after the equals sign.
    EXPECT_FALSE(readFile(hidden->entryFile()).contains("Categories="));
    for (const QString &file : {entry->entryFile(), hidden->entryFile()}) {
      const RunResult valid = run(QStringLiteral("desktop-file-validate"), {file});
      EXPECT_EQ(valid.status, 0) << file.toStdString() << ": " << valid.output.toStdString();
    }
    const RunResult lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), mime->packageFile()});
    EXPECT_EQ(lint.status, 0) << lint.output.toStdString();
    // Run by the test itself, because install() has only queued the command and nothing has run
    // the queue.
    const RunResult database = run(QStringLiteral("update-mime-database"), {share + QStringLiteral("/mime")});
    EXPECT_EQ(database.status, 0) << database.output.toStdString();
    // The database now knows the type by its pattern and its comment.
    const QByteArray globs = readFile(share + QStringLiteral("/mime/globs2"));
    // The line in globs2 starts with a weight, so the search begins at the colon after it. The
    // extension .kqp has become the pattern *.kqp.
    EXPECT_TRUE(globs.contains(":application/x-tarvik-associates-limited-kqp:*.kqp")) << globs.toStdString();
    const QByteArray typeFile = readFile(share + QStringLiteral("/mime/application/x-tarvik-associates-limited-kqp.xml"));
    EXPECT_TRUE(typeFile.contains("Project &amp; settings &lt;kqp&gt;")) << typeFile.toStdString();
    // The copy is named after the type, with a dash for the slash, and keeps everything after the
    // first dot of kqp.icon.png as its ending.
    EXPECT_EQ(readFile(share + QStringLiteral("/icons/hicolor/256x256/mimetypes/"
                                              "application-x-tarvik-associates-limited-kqp.icon.png")),
              readFile(icon));

    const QString icons = QStringLiteral("gtk-update-icon-cache -q ") + share + QStringLiteral("/icons/hicolor");
    // Two entries and two types were installed, yet there are three commands: each refresh is
    // queued once. The comparison also fixes their order.
    EXPECT_EQ(application.queuedCommands(),
              (QStringList{QStringLiteral("update-desktop-database"), icons,
                           QStringLiteral("update-mime-database ") + share + QStringLiteral("/mime")}));

    // The same tree is used again, so the items remove what they just installed without a record
    // in between.
    application.setMode(InstallApplication::Remove);
    ASSERT_TRUE(root.uninstall());
    EXPECT_FALSE(QFileInfo::exists(entry->entryFile()));
    EXPECT_FALSE(QFileInfo::exists(hidden->entryFile()));
    // A removal leaves nothing in the system folders: the file types and
    // their icons go too, and the databases are refreshed.
    EXPECT_FALSE(QFileInfo::exists(mime->packageFile()));
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/256x256/mimetypes/"
                                                          "application-x-tarvik-associates-limited-kqp.icon.png")));
    EXPECT_TRUE(application.queuedCommands().contains(QStringLiteral("update-mime-database ") + share +
                                                      QStringLiteral("/mime")));
  }
  // Gives the global setting its system value back for the tests that follow.
  setFreeDesktopDataDirectory(QStringLiteral("/usr/share"));
}

// The data folder does not exist, as on a system without a desktop. Installing still succeeds but
// writes nothing and queues no commands.
TEST_F(InstallerTest, DesktopItemsDoNothingWithoutTheSystemFolders)
{
  setFreeDesktopDataDirectory(top + QStringLiteral("/none"));
  InstallApplication application;
  InstallConfigurationList root;
  auto *entry = new InstallFreeDesktopShortcutConfigurationItem(
      QStringLiteral("V"), QStringLiteral("E"), QStringLiteral("/bin/true"), QString(), false, false, QString(),
      QString(), &root, QStringLiteral("Desktop entry"), QString(), 0, false);
  auto *mime = new InstallFreeDesktopMimeTypeConfigurationItem(QStringLiteral("a/b"), QString(), QString(),
                                                               QStringLiteral(".b"), QString(), &root,
                                                               QStringLiteral("File type"), QString(), 0, false);
  AnswerTable none({});
  ASSERT_TRUE(root.install());
  // The item still names the file it would have written; that path is just not there.
  EXPECT_FALSE(QFileInfo::exists(entry->entryFile()));
  EXPECT_FALSE(QFileInfo::exists(mime->packageFile()));
  EXPECT_TRUE(application.queuedCommands().isEmpty());
  setFreeDesktopDataDirectory(QStringLiteral("/usr/share"));
}

// When run as root, a record is accepted only if neither the file nor its folder could have been
// changed by another user, since removal acts on what it says.
TEST_F(InstallerTest, RootReadsOnlyRecordsNoOtherUserCouldWrite)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "the record owner check applies to root runs; run the tests as root to exercise it";
  // QTemporaryDir makes a folder that only its owner, root, can write.
  const QString record = top + QStringLiteral("/IConf.xml");
  {
    Tree tree;
    tree.bin->setFiles({QStringLiteral("one")});
    ASSERT_TRUE(tree.root.saveConfiguration(record));
  }
  // Kept as encoded bytes for the system calls, which take char pointers.
  const QByteArray path = QFile::encodeName(record);
  ASSERT_EQ(::chmod(QFile::encodeName(top).constData(), 0755), 0);
  {
    Tree tree;
    EXPECT_TRUE(tree.root.loadConfiguration(record)) << "root-owned record refused";
    EXPECT_EQ(tree.bin->files(), QStringList{QStringLiteral("one")});
  }
  // Every row differs from the accepted state (owner 0, file mode 0644, folder mode 0755) in one
  // point, so each reason for refusal is tested alone. Any owner other than 0 would do in place of
  // 65534.
  struct Case
  {
    const char *what;
    uid_t fileOwner;
    mode_t fileMode;
    uid_t folderOwner;
    mode_t folderMode;
  } cases[] = {
      {"file owned by a user", 65534, 0644, 0, 0755},
      {"file writable by others", 0, 0666, 0, 0755},
      {"folder owned by a user", 0, 0644, 65534, 0755},
      {"folder writable by its group", 0, 0644, 0, 0775},
  };
  // All four values are set in every round, so nothing is carried over from the row before.
  for (const Case &c : cases) {
    ASSERT_EQ(::chown(path.constData(), c.fileOwner, 0), 0);
    ASSERT_EQ(::chmod(path.constData(), c.fileMode), 0);
    ASSERT_EQ(::chown(QFile::encodeName(top).constData(), c.folderOwner, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(top).constData(), c.folderMode), 0);
    Tree tree;
    EXPECT_FALSE(tree.root.loadConfiguration(record)) << c.what;
    // A refused record must leave the tree untouched, without half of its file list.
    EXPECT_TRUE(tree.bin->files().isEmpty()) << c.what;
  }
  // Puts owners and modes back to an accepted state, so that the check on the link can fail only
  // because of the link.
  ASSERT_EQ(::chown(QFile::encodeName(top).constData(), 0, 0), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(top).constData(), 0700), 0);
  ASSERT_EQ(::chown(path.constData(), 0, 0), 0);
  ASSERT_EQ(::chmod(path.constData(), 0644), 0);
  // A link to a root-owned record is no record.
  const QString link = top + QStringLiteral("/link.xml");
  ASSERT_TRUE(QFile::link(record, link));
  Tree tree;
  EXPECT_FALSE(tree.root.loadConfiguration(link));
}

// Runs inside a private mount namespace with empty tmpfs folders over the
// system's applications, mime and icons folders (started by the test below).
TEST_F(InstallerTest, DISABLED_SystemFoldersInsideNamespace)
{
  // Without the marker that the outer test sets, the test stops here before it could write to the
  // real system folders.
  ASSERT_EQ(qgetenv("MORVALEN_INSTALLER_NAMESPACE"), QByteArray("1")) << "run only inside its mount namespace";
  // The tmpfs mounts start out empty, so the folders below them must be made. The applications
  // folder needs nothing, because the mount itself is that folder.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("/usr/share/mime/packages")));
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("/usr/share/icons/hicolor/256x256/mimetypes")));
  const QString icon = top + QStringLiteral("/kqp.png");
  writeFile(icon, QByteArray("icon"));
  InstallApplication application;
  InstallConfigurationList root;
  // No data folder is set here, in contrast to the tests above: the default under /usr/share is
  // what is being tested.
  auto *entry = new InstallFreeDesktopShortcutConfigurationItem(
      QStringLiteral("$(Company)"), QStringLiteral("Sarnel for ARM $(Version)"), QStringLiteral("$(InstallerDir)/sarnel"),
      QString(), false, true, QStringLiteral("Development;"), QString(), &root, QStringLiteral("Desktop entry"),
      QString(), 0, false);
  auto *mime = new InstallFreeDesktopMimeTypeConfigurationItem(
      QStringLiteral("application/x-tarvik-associates-limited-kqp"), QStringLiteral("Project"),
      QStringLiteral("text/xml"), QStringLiteral(".kqp"), icon, &root, QStringLiteral("File type"), QString(), 0,
      false);
  AnswerTable none({});
  ASSERT_TRUE(root.install());
  EXPECT_EQ(entry->entryFile(),
            QStringLiteral("/usr/share/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop"));
  const RunResult valid = run(QStringLiteral("desktop-file-validate"), {entry->entryFile()});
  EXPECT_EQ(valid.status, 0) << valid.output.toStdString();
  EXPECT_EQ(mime->packageFile(),
            QStringLiteral("/usr/share/mime/packages/application-x-tarvik-associates-limited-kqp.xml"));
  const RunResult lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), mime->packageFile()});
  EXPECT_EQ(lint.status, 0) << lint.output.toStdString();
  const RunResult database = run(QStringLiteral("update-mime-database"), {QStringLiteral("/usr/share/mime")});
  EXPECT_EQ(database.status, 0) << database.output.toStdString();
  // The icon file is kqp.png, so the ending is .png alone.
  EXPECT_TRUE(QFileInfo::exists(
      QStringLiteral("/usr/share/icons/hicolor/256x256/mimetypes/application-x-tarvik-associates-limited-kqp.png")));
  EXPECT_TRUE(application.queuedCommands().contains(QStringLiteral("update-mime-database /usr/share/mime")));
  application.setMode(InstallApplication::Remove);
  ASSERT_TRUE(root.uninstall());
  // The mount was empty before the install, so anything left in it would have come from this run.
  EXPECT_TRUE(QDir(QStringLiteral("/usr/share/applications")).isEmpty()) << "removal left the entry";
}

// Starts this same test program again under unshare, with empty file systems over the system
// folders, and lets it run the disabled test above.
TEST_F(InstallerTest, SystemFoldersInAPrivateMountNamespace)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "the fixed /usr/share folders are exercised only as root (in a private mount namespace)";
  // A mount needs an existing folder to cover, so a machine without one of these is skipped.
  for (const char *folder : {"/usr/share/applications", "/usr/share/mime", "/usr/share/icons"})
    if (!QFileInfo(QString::fromLatin1(folder)).isDir())
      GTEST_SKIP() << folder << " is missing on this machine";
  // The path of the running test program itself, read from the proc link, so that it can be
  // started again.
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  // The first mount command keeps later mounts from spreading to the host. Since the steps are
  // joined by &&, the test does not start unless all mounts worked. exec makes the inner program's
  // exit status the status of the whole command.
  const QString script = QStringLiteral(
      "mount --make-rprivate / && "
      "mount -t tmpfs tmpfs /usr/share/applications && "
      "mount -t tmpfs tmpfs /usr/share/mime && "
      "mount -t tmpfs tmpfs /usr/share/icons && "
      "MORVALEN_INSTALLER_NAMESPACE=1 exec \"$0\" --gtest_also_run_disabled_tests "
      "--gtest_filter=InstallerTest.DISABLED_SystemFoldersInsideNamespace");
  // The word after the script becomes $0 in the shell, so the program's path reaches the script
  // without being pasted into it.
  const RunResult inner = run(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"),
                                                          QStringLiteral("-c"), script, self});
  // Skips only when unshare itself reports failure, for example where namespaces are not
  // permitted. A failed mount or test still counts as a failure.
  if (inner.status != 0 && inner.output.contains(QStringLiteral("unshare failed")))
    GTEST_SKIP() << "no mount namespaces here: " << inner.output.toStdString();
  EXPECT_EQ(inner.status, 0) << inner.output.toStdString();
  // A filter that matches no test would also exit with 0, so the output must say that one test
  // passed.
  EXPECT_TRUE(inner.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << inner.output.toStdString();
  // Nothing reached the real folders.
  EXPECT_FALSE(QFileInfo::exists(
      QStringLiteral("/usr/share/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop")));
  EXPECT_FALSE(
      QFileInfo::exists(QStringLiteral("/usr/share/mime/packages/application-x-tarvik-associates-limited-kqp.xml")));
}

// Sets the modification time in seconds since 1970. The file must exist and is opened without
// truncation, so its content stays as it is.
void setTime(const QString &path, qint64 seconds)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
  ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
}

// Installs from a table of source and target pairs: a.txt and b.txt are older at the destination,
// same.txt counts as equal, ro.txt is read only, skipped.txt is not copied, and kept.txt stays at
// removal.
TEST_F(InstallerTest, FilesTableAsksBeforeOverwritingAndRemembersAllAnswers)
{
  setInstallMacro(QStringLiteral("Src"), top + QStringLiteral("/src"));
  // The item gets a pointer to the first row and no count, so the row of null pointers marks the
  // end. Being static, the table outlives the item.
  static const FileEntry table[] = {
      {"$(Src)/a.txt", "$(DestDir)/a.txt", 0},
      {"$(Src)/b.txt", "$(DestDir)/sub/b.txt", 0},
      {"$(Src)/same.txt", "$(DestDir)/same.txt", 0},
      {"$(Src)/skipped.txt", "$(DestDir)/skipped.txt", FileEntry::NotCopied},
      {"$(Src)/kept.txt", "$(DestDir)/kept.txt", FileEntry::KeptAtRemoval},
      {"$(Src)/ro.txt", "$(DestDir)/ro.txt", 0},
      {nullptr, nullptr, 0},
  };
  const qint64 now = 1700000000;
  for (const char *name : {"a.txt", "b.txt", "same.txt", "skipped.txt", "kept.txt", "ro.txt"}) {
    // Each source says which file it is, for example "new a.txt", so a copy that went to the wrong
    // target would show.
    writeFile(top + QStringLiteral("/src/") + QString::fromLatin1(name), QByteArray("new ") + name);
    setTime(top + QStringLiteral("/src/") + QString::fromLatin1(name), now);
  }
  // Older copies in the destination; "same.txt" has the source's time and
  // size but other bytes, so it counts as the same file.
  writeFile(destination + QStringLiteral("/a.txt"), QByteArray("old"));
  // 100 seconds older than the source, enough to call for the question about an older version.
  setTime(destination + QStringLiteral("/a.txt"), now - 100);
  writeFile(destination + QStringLiteral("/sub/b.txt"), QByteArray("old"));
  setTime(destination + QStringLiteral("/sub/b.txt"), now - 100);
  // Twelve bytes, just like "new same.txt", so together with the equal time only the content
  // differs.
  writeFile(destination + QStringLiteral("/same.txt"), QByteArray("old same.txt"));
  setTime(destination + QStringLiteral("/same.txt"), now);
  writeFile(destination + QStringLiteral("/ro.txt"), QByteArray("old"));
  // Newer than its source. The earlier Yes to all covers that too, so the one thing left to ask
  // about is the read-only state.
  setTime(destination + QStringLiteral("/ro.txt"), now + 100);
  QFile::setPermissions(destination + QStringLiteral("/ro.txt"), QFile::ReadOwner);

  InstallApplication application;
  InstallConfigurationList root;
  auto *files = new InstallFilesConfigurationItem(table, &root, QStringLiteral("Files"), QString(), 0, true, -1);
  {
    // Root may write a read-only file and is not asked about it.
    std::vector<Answer> table = {{QStringLiteral("Older version of a.txt already exists"), CheckYesToAll}};
    // An ordinary user gets a second question, because Yes to all for overwriting does not cover a
    // read-only file.
    if (geteuid() != 0)
      table.push_back({QStringLiteral("ro.txt is a read only file"), CheckYes});
    AnswerTable answers(table);
    ASSERT_TRUE(root.install());
    // The question on a.txt is the only one about age: b.txt is older as well, but it is covered
    // by Yes to all.
    EXPECT_TRUE(answers.allUsed()) << answers.asked.join(QLatin1Char('\n')).toStdString();
  }
  EXPECT_EQ(readFile(destination + QStringLiteral("/a.txt")), QByteArray("new a.txt"));
  EXPECT_EQ(readFile(destination + QStringLiteral("/sub/b.txt")), QByteArray("new b.txt"));
  // Still the old bytes: the file was taken as already installed and was not copied.
  EXPECT_EQ(readFile(destination + QStringLiteral("/same.txt")), QByteArray("old same.txt"));
  EXPECT_EQ(readFile(destination + QStringLiteral("/ro.txt")), QByteArray("new ro.txt"));
  EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/skipped.txt")));
  // A copied file gets the time of its source and not the time of the install. That is what lets a
  // later run recognise it as the same file.
  EXPECT_EQ(QFileInfo(destination + QStringLiteral("/a.txt")).lastModified().toSecsSinceEpoch(), now);

  // Clears the state that install() left, so checkInstalled() has to work it out again from the
  // disk.
  files->setInstalled(InstallConfigurationItem::notInstalled);
  ASSERT_TRUE(root.checkInstalled());
  EXPECT_EQ(files->installedState(), InstallConfigurationItem::partiallyInstalled) << "skipped row is missing";

  application.setMode(InstallApplication::Remove);
  {
    // Removal raises no question, not even about the file that was read only.
    AnswerTable none({});
    ASSERT_TRUE(root.uninstall());
  }
  EXPECT_EQ(readFile(destination + QStringLiteral("/kept.txt")), QByteArray("new kept.txt"));
  // same.txt goes too, though this run did not write it. The folder sub goes once it is empty,
  // while kept.txt holds the destination itself in place.
  for (const char *gone : {"/a.txt", "/sub/b.txt", "/same.txt", "/ro.txt", "/sub"})
    EXPECT_FALSE(QFileInfo::exists(destination + QString::fromLatin1(gone))) << gone;
}

// Uses one table three ways: Cancel throws out of install(), No to all leaves every file as it
// was, and an absent source fails its component.
TEST_F(InstallerTest, NoToAllKeepsEveryLaterFileAndCancelEndsTheRun)
{
  setInstallMacro(QStringLiteral("Src"), top + QStringLiteral("/src"));
  static const FileEntry table[] = {
      {"$(Src)/a.txt", "$(DestDir)/a.txt", 0},
      {"$(Src)/b.txt", "$(DestDir)/b.txt", 0},
      {nullptr, nullptr, 0},
  };
  for (const char *name : {"a.txt", "b.txt"}) {
    writeFile(top + QStringLiteral("/src/") + QString::fromLatin1(name), QByteArray("new"));
    writeFile(destination + QLatin1Char('/') + QString::fromLatin1(name), QByteArray("older"));
    // 1000 seconds after the start of 1970, so the copies are older than the sources written just
    // now.
    setTime(destination + QLatin1Char('/') + QString::fromLatin1(name), 1000);
  }
  InstallApplication application;
  {
    InstallConfigurationList root;
    new InstallFilesConfigurationItem(table, &root, QStringLiteral("Files"), QString(), 0, true, -1);
    // Cancel at the first file leaves the run by an exception, so b.txt is not asked about and
    // nothing is copied.
    AnswerTable answers({{QStringLiteral("Older version of a.txt already exists"), CheckCancel}});
    EXPECT_THROW(root.install(), InstallUserCancelException);
  }
  {
    InstallConfigurationList root;
    new InstallFilesConfigurationItem(table, &root, QStringLiteral("Files"), QString(), 0, true, -1);
    // The cancelled run left no remembered answer, so a.txt is asked about again. This time the
    // single answer also covers b.txt.
    AnswerTable answers({{QStringLiteral("Older version of a.txt already exists"), CheckNoToAll}});
    // Files kept by the user's choice are no failure, so the install reports success.
    ASSERT_TRUE(root.install());
    EXPECT_TRUE(answers.allUsed());
  }
  EXPECT_EQ(readFile(destination + QStringLiteral("/a.txt")), QByteArray("older"));
  EXPECT_EQ(readFile(destination + QStringLiteral("/b.txt")), QByteArray("older"));

  // A missing source fails the component with the file's name.
  static const FileEntry missing[] = {{"$(Src)/gone.bin", "$(DestDir)/gone.bin", 0}, {nullptr, nullptr, 0}};
  InstallConfigurationList root;
  auto *item = new InstallFilesConfigurationItem(missing, &root, QStringLiteral("Files"), QString(), 0, true, -1);
  // A copy error is turned into the question about a failed installation. The answer No goes on,
  // and the component stays marked as not installed.
  AnswerTable answers({{QStringLiteral("Files Installation Failed"), CheckNo}});
  ASSERT_TRUE(root.install());
  ASSERT_EQ(answers.asked.size(), 1);
  EXPECT_TRUE(answers.asked[0].contains(QStringLiteral("Cannot find file 'gone.bin'."))) << answers.asked[0].toStdString();
  EXPECT_EQ(item->installedState(), InstallConfigurationItem::notInstalled);
}

// Installs from a plain folder instead of an archive, through the same media interface.
TEST_F(InstallerTest, FileStoreMediaInstallsADirectoryTree)
{
  const QString store = top + QStringLiteral("/store");
  writeFile(store + QStringLiteral("/bin/tool"), QByteArray("tool"));
  writeFile(store + QStringLiteral("/bin/lib/Z.so"), QByteArray(5000, 'z'));
  writeFile(store + QStringLiteral("/bin/lib/a.so"), QByteArray("a"));
  writeFile(store + QStringLiteral("/doc/readme"), QByteArray("doc"));
  InstallApplication application;
  application.setInstallMedia(std::make_unique<FileStoreInstallMedia>(store));
  uint64_t total = 0;
  // The order ignores case: a.so stands before Z.so, although Z has the smaller character code.
  EXPECT_EQ(application.installMedia()->listFiles(QStringLiteral("bin"), total),
            (QStringList{QStringLiteral("lib/a.so"), QStringLiteral("lib/Z.so"), QStringLiteral("tool")}));
  // 4 bytes of tool, 5000 of Z.so and 1 of a.so. The names come back as the result and the sum
  // through the argument.
  EXPECT_EQ(total, 5005u);
  // The whole store, so the 3 bytes in doc are added to the 5005 of bin.
  EXPECT_EQ(application.installMedia()->totalSize(), 5008u);
  // No mode or selection is set, so bin is installed and the optional doc folder is left out.
  Tree tree;
  AnswerTable none({});
  ASSERT_TRUE(tree.root.install());
  EXPECT_EQ(diffTrees(store + QStringLiteral("/bin"), destination + QStringLiteral("/bin")), QString());
  EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/share/doc"))) << "optional folder not chosen";
}

namespace {

// Returns where a link points, without following it. An empty string means that the path is no
// link or could not be read.
QString linkText(const QString &path)
{
  QByteArray buffer(4096, '\0');
  // readlink() writes no terminating zero, so the buffer is cut to the length it returns.
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
  return n > 0 ? QFile::decodeName(buffer.left(int(n))) : QString();
}

} // namespace

// A tree's links are installed as links: relative ones as they are, absolute
// ones into the tree made relative, one that leads outside the tree as one
// copy of what it leads to.  The benchmark programs of bin stay out.
TEST_F(InstallerTest, FileStoreInstallsLinksAsLinksAndLeavesBenchmarksOut)
{
  const QString store = top + QStringLiteral("/store");
  const QString outside = top + QStringLiteral("/outside");
  writeFile(store + QStringLiteral("/bin/tool"), QByteArray("tool"));
  // The two benchmark names cover both forms: bench_ at the start and _bench at the end.
  writeFile(store + QStringLiteral("/bin/bench_editor"), QByteArray("bench"));
  writeFile(store + QStringLiteral("/bin/debugstep_bench"), QByteArray("bench"));
  writeFile(store + QStringLiteral("/bin/real/libc.a"), QByteArray(5000, 'c'));
  writeFile(outside + QStringLiteral("/big.a"), QByteArray(3000, 'o'));
  writeFile(outside + QStringLiteral("/dir/inner.h"), QByteArray("inner"));
  ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/bin/thumb")));
  // Made with symlink() so that the relative target is stored exactly as written. From bin/thumb
  // it leads to bin/real/libc.a.
  ASSERT_EQ(::symlink("../real/libc.a", QFile::encodeName(store + QStringLiteral("/bin/thumb/libc.a")).constData()), 0);
  ASSERT_TRUE(QFile::link(store + QStringLiteral("/bin/real/libc.a"), store + QStringLiteral("/bin/abs.a")));
  // A link to a folder inside the tree. It has to appear as the one name alias and not as a second
  // copy of what real holds.
  ASSERT_EQ(::symlink("real", QFile::encodeName(store + QStringLiteral("/bin/alias")).constData()), 0);
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/big.a"), store + QStringLiteral("/bin/outside.a")));
  // A second link to the same outside file: that file is copied once.
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/big.a"), store + QStringLiteral("/bin/thumb/zagain.a")));
  // A link to a folder outside the tree. Its files are listed below the link's own name, so
  // inner.h becomes outdir/inner.h.
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/dir"), store + QStringLiteral("/bin/outdir")));
  InstallApplication application;
  application.setInstallMedia(std::make_unique<FileStoreInstallMedia>(store));
  // Expected to reach 8009: libc.a with 5000 bytes, big.a with 3000 counted once, inner.h with 5
  // and tool with 4.
  uint64_t total = 0;
  QStringList names = application.installMedia()->listFiles(QStringLiteral("bin"), total);
  // The order is not what this test is about, so it is evened out before the comparison.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("abs.a"), QStringLiteral("alias"), QStringLiteral("outdir/inner.h"),
                                QStringLiteral("outside.a"), QStringLiteral("real/libc.a"), QStringLiteral("thumb/libc.a"),
                                QStringLiteral("thumb/zagain.a"), QStringLiteral("tool")}));
  // Each byte of the tree once: the links inside it count nothing.
  EXPECT_EQ(total, 5000u + 3000u + 5u + 4u);
  Tree tree;
  AnswerTable none({});
  ASSERT_TRUE(tree.root.install());
  const QString bin = destination + QStringLiteral("/bin");
  EXPECT_EQ(linkText(bin + QStringLiteral("/thumb/libc.a")), QStringLiteral("../real/libc.a"));
  // The stored target was an absolute path into the store. Kept as it was, the installed link
  // would depend on the media staying in place.
  EXPECT_EQ(linkText(bin + QStringLiteral("/abs.a")), QStringLiteral("real/libc.a"));
  EXPECT_EQ(linkText(bin + QStringLiteral("/alias")), QStringLiteral("real"));
  // The target lies outside the tree, so a relative link could not stand for it; a real file takes
  // its place.
  EXPECT_FALSE(QFileInfo(bin + QStringLiteral("/outside.a")).isSymLink());
  EXPECT_EQ(readFile(bin + QStringLiteral("/outside.a")), QByteArray(3000, 'o'));
  // The second link to the same outside file leads to the first copy. From thumb that is one
  // folder up.
  EXPECT_EQ(linkText(bin + QStringLiteral("/thumb/zagain.a")), QStringLiteral("../outside.a"));
  EXPECT_FALSE(QFileInfo(bin + QStringLiteral("/outdir")).isSymLink());
  EXPECT_EQ(readFile(bin + QStringLiteral("/outdir/inner.h")), QByteArray("inner"));
  EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/bench_editor")));
  EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/debugstep_bench")));
  // diff reads through the links: the contents equal the tree's.
  const RunResult diff = run(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-x"), QStringLiteral("*bench*"),
                                                     store + QStringLiteral("/bin"), bin});
  EXPECT_EQ(diff.status, 0) << diff.output.toStdString();
  // Removal takes the links, also those whose target went first.
  application.setMode(InstallApplication::Remove);
  ASSERT_TRUE(tree.root.uninstall());
  // exists() follows links and says no for one whose target is gone, so isSymLink() is asked as
  // well.
  EXPECT_FALSE(QFileInfo::exists(bin) || QFileInfo(bin).isSymLink()) << "removal left the links behind";
}

// The package archive carries the tree's links in its link list; a list
// that would lead out of the installation is refused when the media opens.
TEST_F(InstallerTest, DataFileLinkListMakesLinksAndDamagedListsAreRefused)
{
  const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
  // Builds an archive with one library, one benchmark and the given link list as a further member,
  // and returns its path. Good and bad lists thus differ in nothing but the list.
  auto make = [&](const QString &name, const QByteArray &list) {
    PackageArchive archive;
    archive.addData(QByteArray(4000, 'c'), time, 0100644, QStringLiteral("bin/real/libc.a"));
    archive.addData(QByteArray("bench"), time, 0100755, QStringLiteral("bin/bench_xml"));
    archive.addData(list, time, 0100644, PackageArchiveInstallMedia::linkListName());
    const QString box = top + QLatin1Char('/') + name;
    archive.save(box);
    return box;
  };
  // One link on each line: its path in the tree, a tab, then the target as seen from the link's
  // own folder.
  const QString good = make(QStringLiteral("good.box"), "bin/thumb/libc.a\t../real/libc.a\nbin/alias\treal\n");
  InstallApplication application;
  application.setInstallMedia(std::make_unique<PackageArchiveInstallMedia>(good, 0));
  uint64_t total = 0;
  // The real file comes first and the links after it, not in the order of the list. The benchmark
  // is left out here too.
  EXPECT_EQ(application.installMedia()->listFiles(QStringLiteral("bin"), total),
            (QStringList{QStringLiteral("real/libc.a"), QStringLiteral("alias"), QStringLiteral("thumb/libc.a")}));
  // The library alone: links add nothing, and neither do the benchmark's bytes.
  EXPECT_EQ(total, 4000u);
  // Throws when a member is damaged, so returning normally is the whole check.
  application.installMedia()->verify();
  Tree tree;
  AnswerTable none({});
  ASSERT_TRUE(tree.root.install());
  const QString bin = destination + QStringLiteral("/bin");
  EXPECT_EQ(linkText(bin + QStringLiteral("/thumb/libc.a")), QStringLiteral("../real/libc.a"));
  // Reading through the link gives the library's bytes, so its target really was installed.
  EXPECT_EQ(readFile(bin + QStringLiteral("/thumb/libc.a")), QByteArray(4000, 'c'));
  EXPECT_EQ(linkText(bin + QStringLiteral("/alias")), QStringLiteral("real"));
  EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/bench_xml")));
  application.setMode(InstallApplication::Remove);
  ASSERT_TRUE(tree.root.uninstall());
  EXPECT_FALSE(QFileInfo::exists(bin) || QFileInfo(bin).isSymLink());

  // Four faulty lists: a target that climbs out of the tree, an absolute target, a link path that
  // climbs out, and a line with no tab and so no target.
  for (const char *list : {"bin/up\t../../../etc\n", "bin/abs\t/etc/passwd\n", "bin/../x\treal\n", "bin/no-target\n"}) {
    SCOPED_TRACE(list);
    const QString bad = make(QStringLiteral("bad.box"), list);
    try {
      // The constructor has to throw, so a bad list is found before anything can be listed or
      // extracted.
      PackageArchiveInstallMedia media(bad, 0);
      ADD_FAILURE() << "the link list was taken";
    } catch (const InstallException &error) {
      // Asks for the list to be named, so that a failure for some other reason does not count.
      EXPECT_TRUE(error.message.contains(QStringLiteral("link list"))) << error.message.toStdString();
    }
  }
}

// The data file packs every folder of the installation tree; each folder
// that holds anything is a component of the product's tree, so none is
// packed and then left uninstalled.
TEST_F(InstallerTest, EveryFolderOfTheInstallationTreeIsAComponent)
{
  // The product's full tree instead of the small one used above.
  ConfigurationList product;
  QList<InstallConfigurationItem *> items;
  // Finds the items by class name, which is what allows the cast to the archive item type in the
  // loop.
  product.findItems("InstallArchiveConfigurationItem", items);
  QStringList components;
  for (InstallConfigurationItem *item : items)
    components.append(static_cast<InstallArchiveConfigurationItem *>(item)->archiveName());
  // The path comes from a macro set at build time, so this test looks at a real installation tree
  // and needs it to exist.
  const QDir tree(QStringLiteral(MORVALEN_INSTALL_TREE));
  ASSERT_TRUE(tree.exists());
  for (const QFileInfo &folder : tree.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // Hidden and system entries count as content, so only a truly empty folder is passed over.
    if (QDir(folder.absoluteFilePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      continue;
    // Checked in one direction: every filled folder needs a component, but a component without a
    // folder is not reported.
    EXPECT_TRUE(components.contains(folder.fileName())) << folder.fileName().toStdString() << " is packed but never installed";
  }
}

// Damaged data files are found before the first file is written: a file
// cut short or with bytes changed in its contents fails when the media
// opens or, where its table is whole, in the check that reads every member.
TEST_F(InstallerTest, DamagedDataFileIsFoundBeforeAnyFileIsWritten)
{
  const QString dataFile = top + QStringLiteral("/installer.bin");
  const uint32_t offset = makeDataFile(dataFile);
  {
    // The undamaged file must pass both opening and checking; otherwise the findings below would
    // prove nothing.
    PackageArchiveInstallMedia whole(dataFile, offset);
    EXPECT_NO_THROW(whole.verify());
  }
  const QByteArray good = readFile(dataFile);
  // Length of the archive without the stub, so the damage below falls inside the archive.
  const qint64 length = good.size() - offset;
  // Returns 0 when the damage went unnoticed, 2 when the message is the one for damaged media and
  // 1 for any other InstallException. The callers need to tell 1 from 2.
  auto damagedIsFound = [&](const QByteArray &bytes) {
    const QString path = top + QStringLiteral("/damaged.bin");
    writeFile(path, bytes);
    try {
      PackageArchiveInstallMedia media(path, offset);
      media.verify();
    } catch (const InstallException &error) {
      return error.message.startsWith(QStringLiteral("The installation media is damaged")) ? 2 : 1;
    }
    return 0;
  };
  // Takes 200 bytes off the end. Which step notices does not matter here, as long as one does.
  EXPECT_NE(damagedIsFound(good.left(good.size() - 200)), 0) << "a truncated data file passed";
  int foundByTheCheck = 0;
  for (const int percent : {5, 20, 35, 50, 65, 80, 95}) {
    SCOPED_TRACE(percent);
    QByteArray bytes = good;
    // With an archive of 1000 bytes and 5 percent the damage would start at 4099 + 50 = 4149.
    const qint64 at = offset + length * percent / 100;
    // Changes up to eight bytes. An exclusive or with a value other than zero alters every byte it
    // touches, so the damage is real whatever stood there.
    for (qint64 i = at; i < at + 8 && i < bytes.size(); ++i)
      bytes[i] = char(bytes[i] ^ 0x5a);
    const int found = damagedIsFound(bytes);
    EXPECT_NE(found, 0) << "bytes changed at " << at << " passed";
    foundByTheCheck += found == 2;
  }
  // Some of the damage leaves the table whole: only the check finds it.
  EXPECT_GT(foundByTheCheck, 0);
  // Neither opening nor checking the media may create the destination folder.
  EXPECT_FALSE(QFileInfo::exists(destination));
}

// The same round as the first test, but with the product's full configuration: install, validate,
// record, load again and remove.
TEST_F(InstallerTest, ProductTreeInstallsFromDataFileAndRemovesCompletely)
{
  const QString payload = top + QStringLiteral("/product");
  // One folder for each part of the product's payload. The list is used twice, for making the
  // files and for the arguments of the packing program.
  const char *const folders[] = {"bin", "gcc", "html", "include", "lib", "libexec", "llvm", "samples", "source",
                                 "targets", "tutorial"};
  for (const char *folder : folders) {
    const QString base = payload + QLatin1Char('/') + QString::fromLatin1(folder);
    writeFile(base + QStringLiteral("/") + QString::fromLatin1(folder) + QStringLiteral(".txt"),
              QByteArray("contents of ") + folder);
    writeFile(base + QStringLiteral("/nested/deeper/file.bin"), QByteArray(3000, folder[0]));
  }
  // The menu entry starts sarnel, and the two icons are there for the file types and other items
  // that refer to them.
  writeFile(payload + QStringLiteral("/bin/sarnel"), QByteArray("#!/bin/sh\n"));
  writeFile(payload + QStringLiteral("/bin/FileIcon.png"), QByteArray("file icon"));
  writeFile(payload + QStringLiteral("/bin/TolmIcon.png"), QByteArray("tolm icon"));
  const QString box = top + QStringLiteral("/product.box");
  QStringList arguments = {QStringLiteral("-c"), QStringLiteral("-format"), QStringLiteral("2"), box};
  for (const char *folder : folders)
    arguments << QString::fromLatin1(folder);
  const RunResult packed = run(QStringLiteral(BOXTOOL), arguments, payload);
  ASSERT_EQ(packed.status, 0) << packed.output.toStdString();
  const QString dataFile = top + QStringLiteral("/setup.bin");
  // Stands for the installer program itself, which the install keeps as bin/uninstall.
  writeFile(top + QStringLiteral("/Setup"), QByteArray("#!/bin/sh\necho the installer\n"));
  // Another stub length than in makeDataFile(), passed on as the offset below.
  const QByteArray stub(12345, 's');
  writeFile(dataFile, stub + readFile(box));

  const QString share = top + QStringLiteral("/share");
  for (const char *folder : {"/applications", "/mime/packages", "/icons/hicolor/256x256/mimetypes"})
    ASSERT_TRUE(QDir().mkpath(share + QString::fromLatin1(folder)));
  setFreeDesktopDataDirectory(share);
  const QString record = top + QStringLiteral("/record/IConf.xml");
  QDir().mkpath(QFileInfo(record).absolutePath());
  const QString entry = share + QStringLiteral("/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop");
  {
    InstallApplication application;
    application.setInstallMedia(std::make_unique<PackageArchiveInstallMedia>(dataFile, uint32_t(stub.size())));
    ConfigurationList tree;
    // The installer's own three items, then the product's top item.
    ASSERT_EQ(tree.childItems().size(), 4);
    EXPECT_EQ(tree.childItems()[0]->itemName(), QStringLiteral("Installer"));
    EXPECT_EQ(tree.childItems()[1]->itemName(), QStringLiteral("System File Remover"));
    EXPECT_EQ(tree.childItems()[2]->itemName(), QStringLiteral("Installer Settings"));
    EXPECT_EQ(tree.childItems()[3]->itemName(), QStringLiteral("Morvalen for ARM 3.7"));
    // Counts the items of the whole tree. A component added to the product changes this number and
    // the one after the install.
    EXPECT_EQ(tree.itemCount(), 21);
    // Where the product went, as the application stores it before a run.
    for (const char *name : {"DestDir", "SrcDir", "ProgramFolderDir"})
      tree.installerSettings()->writeSettingValue(QString::fromLatin1(name),
                                                  QStringLiteral("$(") + QString::fromLatin1(name) + QLatin1Char(')'));
    AnswerTable none({});
    ASSERT_TRUE(tree.install());
    // All 21 items report a complete install, so none was skipped as optional.
    EXPECT_EQ(tree.countItems(InstallConfigurationItem::fullyInstalled, true), 21);
    EXPECT_EQ(tree.failures(), 0);
    ASSERT_TRUE(tree.saveConfiguration(record));
  }
  // The installer is kept as the product's uninstaller.
  EXPECT_EQ(readFile(destination + QStringLiteral("/bin/uninstall")), readFile(top + QStringLiteral("/Setup")));
  // The uninstaller is not in the payload, so it is taken away for the comparison and put back
  // right after it.
  ASSERT_TRUE(QFile::remove(destination + QStringLiteral("/bin/uninstall")));
  // Compares the whole destination, so stray extra files would be found as well as lost ones.
  EXPECT_EQ(diffTrees(payload, destination), QString());
  writeFile(destination + QStringLiteral("/bin/uninstall"), readFile(top + QStringLiteral("/Setup")));
  const RunResult valid = run(QStringLiteral("desktop-file-validate"), {entry});
  EXPECT_EQ(valid.status, 0) << valid.output.toStdString();
  const QByteArray entryText = readFile(entry);
  EXPECT_TRUE(entryText.contains("\nExec=" + destination.toUtf8() + "/bin/sarnel\n")) << entryText.toStdString();
  for (const char *type : {"kqp", "kqq", "kqr"}) {
    const QString package = share + QStringLiteral("/mime/packages/application-x-tarvik-associates-limited-") +
                            QString::fromLatin1(type) + QStringLiteral(".xml");
    const RunResult lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), package});
    EXPECT_EQ(lint.status, 0) << type << lint.output.toStdString();
    // All three types are given the same icon, so one expected content serves them all.
    EXPECT_EQ(readFile(share + QStringLiteral("/icons/hicolor/256x256/mimetypes/"
                                              "application-x-tarvik-associates-limited-") +
                       QString::fromLatin1(type) + QStringLiteral(".png")),
              QByteArray("file icon"));
  }
  const RunResult database = run(QStringLiteral("update-mime-database"), {share + QStringLiteral("/mime")});
  EXPECT_EQ(database.status, 0) << database.output.toStdString();
  const RunResult lintRecord = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), record});
  EXPECT_EQ(lintRecord.status, 0) << lintRecord.output.toStdString();

  // The help system's index appears later; removal takes it too.
  writeFile(destination + QStringLiteral("/html/contents.bin"), QByteArray("index"));
  {
    InstallApplication application;
    ConfigurationList tree;
    ASSERT_TRUE(tree.loadConfiguration(record));
    ASSERT_TRUE(tree.checkInstalled());
    // The states were worked out again after loading, so every item was found in place on the
    // disk.
    EXPECT_EQ(tree.countItems(InstallConfigurationItem::notInstalled, true), 0);
    application.setMode(InstallApplication::Remove);
    AnswerTable none({});
    ASSERT_TRUE(tree.uninstall());
    // The setting was stored before the install. Getting the default back shows that removal
    // deleted it.
    EXPECT_EQ(tree.installerSettings()->readSettingValue(QStringLiteral("DestDir"), QStringLiteral("gone")),
              QStringLiteral("gone"));
  }
  EXPECT_FALSE(QFileInfo::exists(destination)) << "removal left files behind";
  EXPECT_FALSE(QFileInfo::exists(entry));
  EXPECT_EQ(QDir(share + QStringLiteral("/mime/packages")).entryList(QDir::Files).size(), 0)
      << "the product's file types are taken out with it";
  setFreeDesktopDataDirectory(QStringLiteral("/usr/share"));
}

// Follows a group of stored settings from registering their names through writing and checking to
// removal.
TEST_F(InstallerTest, SettingKeyValuesAreRegisteredWrittenAndRemoved)
{
  // Sends the settings files into the temporary folder, before any QSettings object is made, so
  // the user's own settings are not touched.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, top + QStringLiteral("/config"));
  QCoreApplication::setOrganizationName(QStringLiteral("Tarvik Associates Limited"));
  QCoreApplication::setApplicationName(QStringLiteral("installer-test"));
  // Backslashes become slashes, and the path gets a slash in front.
  EXPECT_EQ(InstallSettingKeyConfigurationItem::settingsKeyPath(QStringLiteral("Tarvik\\Morvalen\\Installer")),
            QStringLiteral("/Tarvik/Morvalen/Installer"));
  InstallApplication application;
  InstallConfigurationList root;
  auto *key = new InstallSettingKeyConfigurationItem(QStringLiteral("$(ProductRegKey)/Installer/$(Version)"), &root,
                                                     QStringLiteral("Installer Settings"), QString(), 0, false);
  key->addSettingName(QStringLiteral("DestDir"));
  key->addSettingName(QStringLiteral("SrcDir"));
  EXPECT_EQ(key->settingsKey(QStringLiteral("DestDir")),
            QStringLiteral("/Tarvik Associates Limited/Morvalen for ARM/Installer/3.7/DestDir"));
  // Names must be registered before use: reading an unknown one throws and does not fall back on
  // the default it was given.
  try {
    key->readSettingValue(QStringLiteral("Other"), QString());
    ADD_FAILURE() << "unregistered name read";
  } catch (const InstallException &error) {
    EXPECT_EQ(error.message, QStringLiteral("Unregistered key: Other"));
  }
  // Nothing is stored yet, so the default is returned, with its macros expanded.
  EXPECT_EQ(key->readSettingValue(QStringLiteral("DestDir"), QStringLiteral("$(OSRootDir)")), QStringLiteral("/"));
  key->writeSettingValue(QStringLiteral("DestDir"), QStringLiteral("$(DestDir)"));
  EXPECT_EQ(key->readSettingValue(QStringLiteral("DestDir"), QString()), destination);
  ASSERT_TRUE(root.checkInstalled());
  // Two names are registered and only DestDir was written, so the group counts as partly
  // installed.
  EXPECT_EQ(key->installedState(), InstallConfigurationItem::partiallyInstalled);
  application.setMode(InstallApplication::Remove);
  ASSERT_TRUE(root.uninstall());
  // A separate settings object looks at the storage itself, independent of the item.
  QSettings settings;
  EXPECT_FALSE(settings.contains(key->settingsKey(QStringLiteral("DestDir"))));
}

// Works on list strings such as a search path. These are static functions on text, so no
// environment is changed.
TEST_F(InstallerTest, EnvironmentListElementsAreAddedAndTakenOut)
{
  using Item = InstallEnvironmentConfigurationItem;
  EXPECT_EQ(Item::addElement(QStringLiteral("/usr/bin"), Item::Append, QLatin1Char(':'), QStringLiteral("/opt/x/bin")),
            QStringLiteral("/usr/bin:/opt/x/bin"));
  // An empty list gets no separator, which would otherwise leave an empty element in front.
  EXPECT_EQ(Item::addElement(QString(), Item::Append, QLatin1Char(':'), QStringLiteral("/opt/x/bin")),
            QStringLiteral("/opt/x/bin"));
  EXPECT_EQ(Item::addElement(QStringLiteral("a"), Item::Prepend, QLatin1Char(':'), QStringLiteral("b")),
            QStringLiteral("b:a"));
  // Replace drops the old list and ignores the separator.
  EXPECT_EQ(Item::addElement(QStringLiteral("a"), Item::Replace, QLatin1Char(':'), QStringLiteral("b")),
            QStringLiteral("b"));
  // Each row removes the element b from a list. Only whole elements match, so ab and bb stay, the
  // separator goes along with the element, and of two equal elements one is left.
  struct Case
  {
    const char *from;
    const char *expected;
  } cases[] = {{"a:b:c", "a:c"}, {"b:c", "c"}, {"a:b", "a"}, {"b", ""}, {"ab:c", "ab:c"}, {"a:bb:c", "a:bb:c"},
               {"b:b", "b"}};
  for (const Case &c : cases)
    EXPECT_EQ(Item::removeElement(QString::fromLatin1(c.from), QLatin1Char(':'), QStringLiteral("b")),
              QString::fromLatin1(c.expected))
        << c.from;
  // Characters that mean something to patterns are matched literally.
  EXPECT_EQ(Item::removeElement(QStringLiteral("x;a.*;y"), QLatin1Char(';'), QStringLiteral("a.*")),
            QStringLiteral("x;y"));
  // As a pattern a.* would match abc; as plain text it does not, so the list stays as it was.
  EXPECT_EQ(Item::removeElement(QStringLiteral("x;abc;y"), QLatin1Char(';'), QStringLiteral("a.*")),
            QStringLiteral("x;abc;y"));
}

// Settings written by a run under sudo belong to root. They are handed back to the user named in
// the environment, but only in a home that is that user's, and not through links.
TEST_F(InstallerTest, SettingsGoBackToTheSudoUserWithoutFollowingLinks)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "changing owners needs root; run the tests as root to exercise it";
  const uid_t user = 65534;
  const gid_t group = 65533;
  const QString home = top + QStringLiteral("/home");
  const QString qt = home + QStringLiteral("/.qt");
  ASSERT_TRUE(QDir().mkpath(qt));
  const QString victim = top + QStringLiteral("/victim");
  writeFile(victim, QByteArray("root's"));
  writeFile(qt + QStringLiteral("/tarvik_associates_limitedrc"), QByteArray("[General]\n"));
  // The lock file is a link to a file of root's. Changing its owner in the ordinary way would give
  // that file to the user.
  ASSERT_TRUE(QFile::link(victim, qt + QStringLiteral("/.tarvik_associates_limitedrc.lock")));
  // Only the home folder itself changes hands; .qt and its content still belong to root, as after
  // a run under sudo.
  ASSERT_EQ(::chown(QFile::encodeName(home).constData(), user, group), 0);
  // Uses lstat() so that a link reports its own owner and not its target's. A failed call gives an
  // id that matches no expected owner.
  auto owner = [](const QString &path) {
    struct stat status;
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_uid : uid_t(-1);
  };
  // Passed as an argument, so the variables of the test process itself play no part.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("SUDO_UID"), QString::number(user));
  // Without SUDO_GID nothing changes.
  EXPECT_EQ(giveSettingsBackToInvokingUser(environment), 0);
  environment.insert(QStringLiteral("SUDO_GID"), QString::number(group));
  // A HOME that is not the invoking user's is left alone.
  ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 0, 0), 0);
  EXPECT_EQ(giveSettingsBackToInvokingUser(environment), 0);
  EXPECT_EQ(owner(qt), 0u);
  ASSERT_EQ(::chown(QFile::encodeName(home).constData(), user, group), 0);

  // Two owners were changed: the .qt folder and the settings file. The linked lock file is not
  // counted.
  EXPECT_EQ(giveSettingsBackToInvokingUser(environment), 2);
  EXPECT_EQ(owner(qt), user);
  EXPECT_EQ(owner(qt + QStringLiteral("/tarvik_associates_limitedrc")), user);
  EXPECT_EQ(owner(victim), 0u) << "owner changed through a link";

  // A .qt that is a link to a root folder is not followed either.
  const QString rootFolder = top + QStringLiteral("/rootfolder");
  ASSERT_TRUE(QDir().mkpath(rootFolder));
  writeFile(rootFolder + QStringLiteral("/tarvik_associates_limitedrc"), QByteArray("x"));
  ASSERT_TRUE(QDir(qt).removeRecursively());
  // The folder itself is now a link. Following it would hand the target and its settings file to
  // the user, so nothing at all may change.
  ASSERT_TRUE(QFile::link(rootFolder, qt));
  EXPECT_EQ(giveSettingsBackToInvokingUser(environment), 0);
  EXPECT_EQ(owner(rootFolder), 0u);
  EXPECT_EQ(owner(rootFolder + QStringLiteral("/tarvik_associates_limitedrc")), 0u);
}

// A command queued as unique is run once however often it is queued; others are run each time.
TEST_F(InstallerTest, QueuedCommandsRunOnceWhenUnique)
{
  InstallApplication application;
  const QString log = top + QStringLiteral("/log");
  const QString command = QStringLiteral("sh -c \"echo run >> ") + log + QStringLiteral("\"");
  application.queueCommand(command, true);
  application.queueCommand(command, true);
  application.queueCommand(QStringLiteral("sh -c \"echo again >> ") + log + QStringLiteral("\""), false);
  application.queueCommand(QStringLiteral("sh -c \"echo again >> ") + log + QStringLiteral("\""), false);
  // A program that cannot be started stays in the queue like any other and must not disturb the
  // rest of the run.
  application.queueCommand(QStringLiteral("/no/such/program"), true);
  // One unique command, two that are not unique, and the one that cannot start make 4.
  EXPECT_EQ(application.queuedCommands().size(), 4);
  application.runQueuedCommands();
  QByteArray text;
  // The commands may still be running when runQueuedCommands() returns, so the log is polled for
  // up to 100 times 50 ms, five seconds, until it has three lines.
  for (int i = 0; i < 100 && text.count('\n') < 3; ++i) {
    QThread::msleep(50);
    text = readFile(log);
  }
  // Waits a little longer, so that a line too many would also have time to appear before the
  // counts are checked.
  QThread::msleep(100);
  text = readFile(log);
  EXPECT_EQ(text.count("run\n"), 1) << text.toStdString();
  EXPECT_EQ(text.count("again\n"), 2) << text.toStdString();
}

} // namespace

// An executable item finds its program in the source (asking when it is
// missing), expands its arguments and starts it at install, the removal
// program at removal; the host's starter runs nothing.
TEST_F(InstallerTest, ExecutableItemsLocateAndStartTheirProgramsWithExpandedArguments)
{
  InstallApplication application;
  setInstallMacroText(QStringLiteral("SrcDir"), top + QStringLiteral("/src"));
  // The space in this folder name shows whether expanded arguments are kept whole.
  setInstallMacroText(QStringLiteral("DestDir"), top + QStringLiteral("/my dest"));
  writeFile(top + QStringLiteral("/src/post.sh"), QByteArray("#!/bin/sh\n"));
  writeFile(top + QStringLiteral("/src/unpost.sh"), QByteArray("#!/bin/sh\n"));
  struct Start
  {
    QString program;
    QStringList arguments;
    bool wait;
  };
  // What would have been started. The starter below only notes its arguments, so no script is run.
  QList<Start> started;
  bool starts = true;
  // The lambdas refer to local variables, so the starter has to be reset before the test returns.
  setInstallProgramStarter([&](const QString &program, const QStringList &arguments, bool wait) {
    started.append({program, arguments, wait});
    return starts;
  });
  QStringList asked;
  setInstallQuestionHandler([&](const QString &caption, const QString &text, int, int) {
    asked.append(caption + QStringLiteral(" | ") + text);
    return int(CheckNo); // go on
  });
  struct Case
  {
    const char *what;
    QString program, arguments, removal, removalArguments;
    bool wait, starterWorks;
    // Also holds the program whose start failed, since the starter was asked before it refused.
    QStringList installed;  // program, then its arguments; empty: nothing started
    QStringList removed;
    QString failure;        // part of the question after a failed install
  };
  const QString src = top + QStringLiteral("/src");
  // In the first row --dest "$(DestDir)" -q gives three arguments, the quoted one with its space.
  // The removal argument has no quotes and still arrives as one, so macro values are not split at
  // their spaces.
  const Case cases[] = {
      {"both programs", "$(SrcDir)/post.sh", "--dest \"$(DestDir)\" -q", "$(SrcDir)/unpost.sh", "$(DestDir)/bin", true,
       true, {src + "/post.sh", "--dest", top + "/my dest", "-q"}, {src + "/unpost.sh", top + "/my dest/bin"}, {}},
      {"no programs", "", "", "", "", false, true, {}, {}, {}},
      {"missing program", "$(SrcDir)/absent.sh", "", "", "", false, true, {}, {},
       "Cannot find file 'absent.sh'"},
      {"cannot start", "$(SrcDir)/post.sh", "", "", "", false, false, {src + "/post.sh"}, {},
       "Cannot start " + src + "/post.sh"},
  };
  // Nobody helps to find an absent program, so that row fails at once.
  setInstallLocateHandler([](QString &) { return false; });
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    started.clear();
    asked.clear();
    starts = c.starterWorks;
    // Sets the mode again for each row, because a finished row leaves it at Remove.
    application.setMode(InstallApplication::Typical);
    InstallConfigurationList root;
    auto *item = new InstallExecutableConfigurationItem(c.program, c.arguments, c.removal, c.removalArguments, c.wait,
                                                        &root, QStringLiteral("Post-install"), QString(), 0, false, -1);
    EXPECT_TRUE(root.install());
    // Program and arguments in one list, as the table writes them; it stays empty when nothing was
    // started.
    QStringList first;
    if (!started.isEmpty()) {
      first = QStringList{started.first().program} + started.first().arguments;
      EXPECT_EQ(started.first().wait, c.wait);
    }
    EXPECT_EQ(first, c.installed);
    if (c.failure.isEmpty()) {
      EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    } else {
      ASSERT_EQ(asked.size(), 1);
      EXPECT_TRUE(asked.first().contains(c.failure)) << asked.first().toStdString();
      // A failed install is not taken on to removal, which is why those rows expect nothing there.
      continue;
    }
    // This includes the row without programs: having nothing to start counts as installed.
    EXPECT_EQ(item->installedState(), InstallConfigurationItem::fullyInstalled);
    started.clear();
    application.setMode(InstallApplication::Remove);
    EXPECT_TRUE(root.uninstall());
    QStringList second;
    if (!started.isEmpty())
      second = QStringList{started.first().program} + started.first().arguments;
    EXPECT_EQ(second, c.removed);
  }
  // Both handlers are global and are not cleared by the fixture.
  setInstallLocateHandler(nullptr);
  setInstallProgramStarter(nullptr);
}

// Global-macro and association items change nothing on this host.
TEST_F(InstallerTest, GlobalMacroAndAssociationItemsChangeNothingHere)
{
  InstallApplication application;
  InstallConfigurationList root;
  auto *macro = new SarnelGlobalMacroConfigurationItem(InstallEnvironmentConfigurationItem::Append, QLatin1Char(';'),
                                                       QStringLiteral("ExtraIncludes"), QStringLiteral("$(DestDir)"),
                                                       &root, QStringLiteral("Macro"), QString(), 0, false, -1);
  auto *association = new InstallFileAssociationConfigurationItem(
      1, QStringLiteral(".kqp"), QStringLiteral("Morvalen Project File"), &root, QStringLiteral("Association"),
      QString(), 3, true, -1);
  // Made with 3, so it has to be selected; otherwise the install would leave it out and prove
  // nothing.
  association->setInstall(true, false);
  EXPECT_EQ(macro->readValue(), QString());
  // The macro item is a kind of environment item, so a search by that class name would take it in.
  EXPECT_TRUE(macro->inherits("InstallEnvironmentConfigurationItem"));
  QList<InstallConfigurationItem *> found;
  // Searches by class name and returns exactly the one association, without the macro item beside
  // it.
  root.findItems("InstallFileAssociationConfigurationItem", found);
  EXPECT_EQ(found, QList<InstallConfigurationItem *>{association});
  EXPECT_EQ(association->extension(), QStringLiteral(".kqp"));
  EXPECT_EQ(association->typeDescription(), QStringLiteral("Morvalen Project File"));
  ASSERT_TRUE(root.checkInstalled());
  // The macro's value is never found: the item counts as not installed.
  EXPECT_EQ(macro->installedState(), InstallConfigurationItem::notInstalled);
  EXPECT_TRUE(root.install());
  // The fixture puts nothing into this folder itself, so any entry, hidden ones included, would
  // come from the install.
  const QStringList left = QDir(top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
}
