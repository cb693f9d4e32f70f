/*
 * Runs a package system end to end in a temporary folder: archives are packed or forged,
 * installed, edited and removed, and the result is compared on disk, in the records and in the
 * messages shown. The fixture gives each of its tests a new PackageSystem, a scripted user and an
 * empty packages folder. Network tests start a local server process or replace the downloader with
 * a table, then wait on a condition, because downloads finish asynchronously. The source address
 * override is static and outlives a test, so tests that set it clear it at their end. After a list
 * refresh, package pointers are fetched again by name, since a refresh can rebuild the records.
 */
#include "PackageTestServer.h"
#include "PackagesTestSupport.h"

#include "Checksums.h"
#include "DownloadItem.h"
#include "DownloadManager.h"
#include "HistoryManager.h"
#include "PackageActionList.h"
#include "PackageActionRun.h"
#include "PackageDescriptionFile.h"
#include "PackageSystem.h"
#include "PackageSystemUserInterface.h"
#include "QHttpDownloader.h"
#include "SystemMacros.h"
#include "TextHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QSslConfiguration>

#include <functional>
#include <sys/stat.h>
#include <utime.h>

using namespace PackagesTest;

namespace
{
// A user who answers as a test says and remembers what it was told.
class ScriptedUser : public PackageSystemUserInterface
{
public:
  // The base class is called first, because the lastText, lastHeading and lastNote values that
  // tests read are inherited and not set here. A nonzero answer wins; otherwise the second button
  // is chosen, or the first when b1 is 0. With answer 0 and the buttons Yes and No, the result is
  // No.
  int message(int kind, const QString &caption, const QString &heading, const QString &text, int b0,
              int b1) override
  {
    PackageSystemUserInterface::message(kind, caption, heading, text, b0, b1);
    headings.append(heading);
    return answer ? answer : (b1 ? b1 : b0);
  }
  // Recording the target before answering lets a test count the questions as well as see which
  // file each one was about.
  int askOverwrite(const QString &target) override
  {
    asked.append(target);
    return overwriteAnswer;
  }
  bool approveInstallationDirectory(const QString &, const QString &) override { return approveOutside; }
  QStringList headings;
  QStringList asked;
  // Zero means no scripted answer, so message falls back to the buttons it was offered.
  int answer = 0;
  int overwriteAnswer = Yes;
  // Refusing is the default, so a test must opt in before a package may install outside the
  // packages folder.
  bool approveOutside = false;
};

// A downloader that answers from a table of URLs without a network; an
// unknown URL fails.
class TableDownloader : public Downloader
{
public:
  // The table is copied, so changing the caller's table affects just the downloaders made later.
  // The list of asked addresses is held by reference and must outlive this object.
  TableDownloader(QObject *owner, const QMap<QString, QByteArray> &table, QStringList &asked)
    : Downloader(owner), table_(table), asked_(asked)
  {
  }
  int start(const QUrl &url, qint64) override
  {
    // The address is noted even when it is unknown, which lets a test check the order of failed
    // attempts too.
    asked_.append(url.toString());
    const bool known = table_.contains(url.toString());
    const QByteArray body = table_.value(url.toString());
    // The zero timer delivers the answer from the event loop, after start has returned, as a real
    // transfer would. Having this object as context drops the callback if the downloader is
    // destroyed first, and the captured copies don't depend on the table.
    QTimer::singleShot(0, this, [this, known, body] {
      if (known)
      {
        emit downloadProgress(0, int(body.size()));
        emit dataReceived(body);
        emit downloadProgress(int(body.size()), int(body.size()));
      }
      // The flag means failure: an unknown address completes with true, without data or progress
      // before it.
      emit downloadComplete(!known);
    });
    return 0;
  }
  // Nothing is cancelled here; the pending timer still delivers its completion while the object
  // lives.
  void abort() override {}
  QString errorString() override { return QStringLiteral("connection refused"); }

private:
  QMap<QString, QByteArray> table_;
  QStringList &asked_;
};

// Member contents travel to the archive forger inside JSON strings, which can't carry arbitrary
// bytes, so they are written as hex digits.
QString hexText(const QByteArray &b) { return QString::fromLatin1(b.toHex()); }

// Everything below a folder, links not followed: each entry's relative
// path, its kind and a file's contents, one line each, sorted.
std::string treeOf(const QString &root)
{
  QStringList lines;
  // Hidden and System bring in dot files, broken links and special files, so anything left behind
  // by a failed installation shows up. Without the follow flag a linked folder is listed as one
  // entry and not entered.
  QDirIterator it(root, QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
  {
    const QString path = it.next();
    const QFileInfo info(path);
    // The extra 1 drops the slash after the root: with root "/t/p", the path "/t/p/a.txt" becomes
    // "a.txt".
    QString line = path.mid(root.size() + 1);
    // The link test must come first, because isDir looks through a link and would report a linked
    // folder as a plain directory.
    if (info.isSymLink())
      line += " -> " + info.symLinkTarget();
    else if (info.isDir())
      line += "/";
    else
      line += " = " + QString::fromLatin1(readAll(path).toHex());
    lines.append(line);
  }
  // The iterator promises no order, so two equal trees could otherwise give different text.
  lines.sort();
  return lines.join('\n').toStdString();
}

class PackageSystemTest : public ::testing::Test
{
protected:
  // Timers, processes and network classes need one application object per process.
  // QCoreApplication keeps a reference to argc and uses argv later, so both are static. The object
  // is created once and left in place for the following suites.
  static void SetUpTestSuite()
  {
    static int argc = 1;
    static char name[] = "packages_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
      new QCoreApplication(argc, argv);
  }

  // The macro table is created just when the process has none yet, and before the PackageSystem.
  // The user and the packages folder are set last, before a test can install anything.
  void SetUp() override
  {
    if (!SystemMacros::instance())
      macros.reset(new SystemMacros);
    packages = dir.path() + "/packages";
    QDir().mkpath(packages);
    system.reset(new PackageSystem);
    system->setUserInterface(&user);
    system->setPackagesDirectory(packages);
  }

  void TearDown() override
  {
    // Servers are stopped before the temporary folder they serve from disappears. Waiting after
    // kill lets the process end before its QProcess is deleted.
    for (QProcess *server : servers)
    {
      server->kill();
      server->waitForFinished(5000);
      delete server;
    }
  }

  // Writes the files (name -> contents) below a source folder and packs
  // them with boxtool into dir/<archive>.
  QString makePackage(const QString &archive, const QMap<QString, QByteArray> &files, qint64 time = 1700000000)
  {
    // Each archive name has its own source folder, emptied first, so files of an earlier call with
    // the same name can't slip into the new archive.
    const QString source = dir.path() + "/src-" + archive;
    QDir(source).removeRecursively();
    QStringList names;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
    {
      const QString path = source + "/" + it.key();
      QDir().mkpath(QFileInfo(path).path());
      writeAll(path, it.value());
      // The modification time is fixed because an installation compares it with that of the file
      // on disk. The default of 1700000000 is older than the 1800000000 that tests give to edited
      // files.
      struct utimbuf t = {time_t(time), time_t(time)};
      utime(QFile::encodeName(path).constData(), &t);
      // Names follow the map's key order, so the members are packed alphabetically and not as the
      // caller wrote them. The cancellation test below relies on a.txt preceding b.txt.
      names.append(it.key());
    }
    const QString out = dir.path() + "/" + archive;
    QFile::remove(out);
    QProcess boxtool;
    // Running inside the source folder keeps the member names relative, such as "src/main.c".
    boxtool.setWorkingDirectory(source);
    boxtool.start(BOXTOOL, QStringList{"-c", out} + names);
    // EXPECT is used since the ASSERT macros return without a value and don't compile in a
    // function that returns one.
    EXPECT_TRUE(boxtool.waitForFinished(30000));
    EXPECT_EQ(boxtool.exitCode(), 0) << boxtool.readAllStandardError().constData();
    return out;
  }

  static QByteArray description(const QString &name, const QString &version, const QString &extra = QString(),
                                const QString &children = QString())
  {
    // The extra text lands inside the start tag as attributes and the children land between the
    // tags. For example, extra type="library" adds that attribute after the title. Neither is
    // escaped, so callers pass ready XML.
    return QStringLiteral("<package name=\"%1\" version=\"%2\" sarnel_versions=\"8:3.0-3.99\" title=\"%1 package\" %3>%4"
                          "</package>")
        .arg(name, version, extra, children)
        .toUtf8();
  }

  QString installedDescription(const QString &name) const
  {
    // The folder itself is named packages and holds another packages folder: for "demo" in /t this
    // is /t/packages/packages/demo_package.xml.
    return packages + "/packages/" + name + "_package.xml";
  }

  // CRC-32/BZIP2 of the file by python3-crcmod.
  static unsigned referenceCrc(const QString &path)
  {
    // An independent implementation supplies the expected value, so a mistake in the tested crc32
    // can't confirm itself. The script prints a decimal number of up to 4294967295, too large for
    // a signed 32-bit int, hence the 64-bit parse.
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import crcmod.predefined,sys; f=crcmod.predefined.mkCrcFun('crc-32-bzip2'); "
                        "print(f(open(sys.argv[1],'rb').read()))",
                  path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return unsigned(python.readAllStandardOutput().trimmed().toULongLong());
  }

  void servedPackagesFlow(bool tls);

  int startServer(const QString &root, const QStringList &tlsFiles = QStringList())
  {
    auto *server = new QProcess;
    // The process is registered before it is started, so TearDown stops and deletes it even if the
    // start fails.
    servers.append(server);
    QByteArray output;
    const int port = startPackageServer(*server, root, dir.path() + "/requests.log", tlsFiles, &output);
    // Port 0 stands for failure. The failure is recorded here, and callers still have to stop,
    // which they do by asserting a port above 0.
    if (!port)
      ADD_FAILURE() << "server did not start: " << output.constData();
    return port;
  }

  static bool waitFor(const std::function<bool()> &condition, int ms = 60000) { return waitForCondition(condition, ms); }

  // Members are destroyed in reverse order, and the order here matters: the package system goes
  // before the user interface it was given and before the macro table, and the temporary folder is
  // removed last.
  QTemporaryDir dir;
  QString packages;
  std::unique_ptr<SystemMacros> macros;
  ScriptedUser user;
  std::unique_ptr<PackageSystem> system;
  QList<QProcess *> servers;
};
} // namespace

TEST_F(PackageSystemTest, RegistryPassesBuildRecordsRelationsAndDefaults)
{
  QDomDocument installed;
  ASSERT_TRUE(installed.setContent(QStringLiteral(
      "<packages><package name=\"board1\" version=\"1.2\" sarnel_versions=\"8\" board_manufacturer=\"NXP\" "
      "board_name=\"LPC1768 Board\" dependencies=\"cpu1\">"
      "<installed_file file_name=\"a.txt\" crc32=\"0x1234abcd\"/></package></packages>")));
  // The second argument tells installed from available. The installed list goes in first, and the
  // available one then adds to the same registry, so board1 ends with both versions in one record.
  system->loadPackageList(installed, true);
  QDomDocument available;
  ASSERT_TRUE(available.setContent(QStringLiteral(
      "<packages>"
      "<package name=\"board1\" version=\"1.3\" sarnel_versions=\"8\" title=\"ignored\"/>"
      "<package name=\"cpu1\" version=\"2.0\" sarnel_versions=\"8\" cpu_manufacturer=\"ST\" cpu_family=\"STM32F1\" "
      "dependents=\"*\" dependent_types=\"board\"><targets><category name=\"Line\"><cpu name=\"STM32F103RB\" "
      "alt_name=\"F103\"/><cpu name=\"STM32F103C8\"/></category></targets></package>"
      "<package name=\"lib1\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"Same\" "
      "dependents=\"board?\"/>"
      "<package name=\"lib2\" version=\"3.0\" sarnel_versions=\"8\" type=\"library\" title=\"Same\" replaces=\"lib1\" "
      "uninstalls=\"board1\"/>"
      "<package name=\"other\" version=\"1.0\" sarnel_versions=\"4\"/>"
      "<package name=\"old\" version=\"1.0\" sarnel_versions=\"8:1.0-2.0\"/>"
      "<package name=\"none\" version=\"1.0\"/>"
      "<package name=\"evil\" version=\"1.0\" sarnel_versions=\"8\" title=\"&lt;b&gt;x&lt;/b&gt;\" type=\"library\">"
      "<link title=\"run\" url=\"sw://install-package/board1\"/><documentation><section name=\"S\">"
      "<a href=\"sw://manage-packages\">go</a></section></documentation></package>"
      "</packages>")));
  system->loadPackageList(available, false);

  // Eight packages are offered and three are left out: "other" names release 4, "old" a range of
  // 1.0-2.0 and "none" no release at all. The remaining five are board1, cpu1, lib1, lib2 and
  // evil; board1 appears in both lists but counts once.
  EXPECT_EQ(system->count(), 5);
  EXPECT_EQ(system->find("other"), nullptr);
  EXPECT_EQ(system->find("old"), nullptr);
  EXPECT_EQ(system->find("none"), nullptr);
  PackageSystemPackageInfo *board = system->find("board1");
  PackageSystemPackageInfo *cpu = system->find("cpu1");
  PackageSystemPackageInfo *lib1 = system->find("lib1");
  PackageSystemPackageInfo *lib2 = system->find("lib2");
  ASSERT_TRUE(board && cpu && lib1 && lib2);
  // Installed first: the installed description's texts win.
  EXPECT_EQ(board->title, "NXP LPC1768 Board Support Package");
  EXPECT_EQ(board->kind, 1);
  // Installed 1.2 against available 1.3 makes this an update.
  EXPECT_EQ(board->status(), PackageSystemPackageInfo::UpdateAvailable);
  EXPECT_EQ(board->installedFiles.value("a.txt"), 0x1234abcdu);
  // Without a title attribute the text is built from the manufacturer and family; the board's
  // title above is formed likewise from its manufacturer and board name.
  EXPECT_EQ(cpu->title, "ST STM32F1 CPU Support Package");
  EXPECT_EQ(cpu->description, "This package contains project templates and system files for the <b>ST STM32F1</b>.");
  // Keywords also come from the target list, both name and alt_name, in lower case.
  EXPECT_TRUE(cpu->keywords.contains("stm32f103rb"));
  EXPECT_TRUE(cpu->keywords.contains("f103"));
  EXPECT_NE(cpu->documentationSection("Supported Targets").indexOf("STM32F103RB, STM32F103C8.</p>"), -1);
  // Dependencies both ways; "*" with a type, "board?" as a wildcard.
  EXPECT_EQ(board->dependencies, (QList<PackageSystemPackageInfo *>{cpu, lib1}));
  // board1 names just cpu1 as a dependency, yet lib1 was added from the other side: its dependents
  // pattern "board?" matches board1, with the question mark standing for the 1. cpu1 is reached
  // both ways, by name and by "*" limited to type board, and still appears once.
  EXPECT_EQ(cpu->dependents, QList<PackageSystemPackageInfo *>{board});
  EXPECT_EQ(lib1->dependents, QList<PackageSystemPackageInfo *>{board});
  EXPECT_EQ(lib1->replacedBy, QList<PackageSystemPackageInfo *>{lib2});
  EXPECT_EQ(lib2->uninstalls, QList<PackageSystemPackageInfo *>{board});
  // Being replaced by lib2 is what makes lib1 legacy; no attribute of its own says so.
  EXPECT_TRUE(lib1->isLegacy());
  // Both libraries are titled "Same", so the display name needs the version to tell them apart.
  // Version 1.0 is shortened to "v1" and 3.0 to "v3".
  EXPECT_FALSE(lib1->titleUnique);
  EXPECT_EQ(lib1->displayName(true), "Same v1");
  EXPECT_EQ(lib2->displayName(true), "Same v3");
  EXPECT_EQ(cpu->allDependents(), QList<PackageSystemPackageInfo *>{board});
  EXPECT_EQ(PackageSystem::countUpdates(system->packagesByName()), 1);

  // Downloaded texts are escaped; command links of a package do nothing.
  PackageSystemPackageInfo *evil = system->find("evil");
  // The XML parser turns the entities back into real angle brackets, so the title must be escaped
  // again before it goes into a page. The sw: links come from the description itself and must not
  // survive in either documentation section.
  ASSERT_TRUE(evil);
  EXPECT_EQ(evil->title, "&lt;b&gt;x&lt;/b&gt;");
  EXPECT_EQ(evil->documentationGroups.value("Links").indexOf("sw:"), -1);
  EXPECT_EQ(evil->documentationSection("S").indexOf("sw:"), -1);
  // The page that contains the link decides: the same command is accepted from a dynamic: page and
  // refused from a file: page.
  EXPECT_TRUE(PackageSystem::isCommandLinkAllowed(QUrl("dynamic://packages/all"), QUrl("sw://manage-packages")));
  EXPECT_FALSE(PackageSystem::isCommandLinkAllowed(QUrl("file:///tmp/page.htm"), QUrl("sw://manage-packages")));
}

TEST_F(PackageSystemTest, DocumentationModelGroupsFilesLinksAndPreinstallPages)
{
  QDomDocument document;
  ASSERT_TRUE(document.setContent(QStringLiteral(
      "<package name=\"p\" version=\"1.0\" sarnel_versions=\"8\" title=\"P\">"
      "<file file_name=\"/x/readme.htm\" title=\"Read Me\"/>"
      "<file file_name=\"/x/demo.kqp\" title=\"Demo\"/>"
      "<file file_name=\"/x/hidden.c\" title=\"Hidden\" group=\"(Internal)\"/>"
      "<file file_name=\"/x/future.c\" title=\"Future\" sarnel_versions=\"9.0-9.9\"><file file_name=\"/x/in.c\" "
      "title=\"Inner\"/></file>"
      "<group title=\"Samples\"/><file file_name=\"/x/blink.c\" title=\"Blink\"/>"
      "<link title=\"Site\" url=\"https://example.com/\"/>"
      "<history><version name=\"1.0\"><description>First</description></version></history>"
      "</package>")));
  // The counter proves that loading a package which is merely available doesn't announce its files
  // as installed.
  int emitted = 0;
  QObject::connect(system.get(), &PackageSystem::documentedFileInstalled, [&emitted] { ++emitted; });
  PackageSystemPackageInfo *p = system->loadPackageList(document, false);
  ASSERT_TRUE(p);
  EXPECT_EQ(emitted, 0);
  // The package isn't installed, so the link to the readme leads to the preinstall page instead of
  // a file that isn't there.
  EXPECT_NE(p->documentationGroups.value("Package Documentation").indexOf("dynamic://packages/preinstall/p"), -1);
  EXPECT_NE(p->documentationGroups.value("Solution Files").indexOf("Demo"), -1);
  EXPECT_NE(p->documentationGroups.value("Samples").indexOf("Blink"), -1);
  // The group element holds for the elements after it.
  EXPECT_NE(p->documentationGroups.value("Samples").indexOf("https://example.com/"), -1);
  // The history follows the Samples group in the document, yet is listed under Package
  // Documentation; the running group applies to the file and the link, not to it.
  EXPECT_NE(p->documentationGroups.value("Package Documentation").indexOf("dynamic://packages/docs/p/history"), -1);
  const QString all = QStringList(p->documentationGroups.values()).join("");
  // Three reasons to leave a file out: its group name is in parentheses, its version range is
  // 9.0-9.9, or it is nested in a file that was itself left out.
  EXPECT_EQ(all.indexOf("Hidden"), -1);
  EXPECT_EQ(all.indexOf("Future"), -1);
  EXPECT_EQ(all.indexOf("Inner"), -1);

  QString body, title;
  system->packagePage(QUrl("dynamic://packages/preinstall/p"), body, title);
  EXPECT_EQ(title, "P");
  EXPECT_NE(body.indexOf("<a href=\"sw://install-package/p\">Install P</a>"), -1);
  body.clear();
  system->packagePage(QUrl("dynamic://packages/docs/p/history"), body, title);
  EXPECT_EQ(title, "P - Release Notes");
  EXPECT_NE(body.indexOf("First"), -1);
  body.clear();
  // The marker text shows that an unknown page leaves the title alone, where an empty string
  // couldn't tell untouched from cleared.
  title = "untouched";
  system->packagePage(QUrl("dynamic://packages/docs/nothing"), body, title);
  EXPECT_TRUE(body.isEmpty());
  EXPECT_EQ(title, "untouched");
  system->packagePage(QUrl("dynamic://packages/"), body, title);
  // The list was loaded as available, so the installed page has nothing to show.
  EXPECT_EQ(title, "Installed Packages");
  EXPECT_NE(body.indexOf("No packages are currently installed."), -1);
}

TEST_F(PackageSystemTest, InstallRecordsCrcsStatusPageSeesEditsAndRemovalCleansUp)
{
  const QString archive = makePackage(
      "demo.kqq", {{"demo_package.xml", description("demo", "1.0", "", "<files wildcard=\"doc/*\" group=\"Docs\"/>")},
                   {"doc/readme.txt", "read me\n"},
                   {"src/main.c", "int main(void) { return 0; }\n"},
                   {"src/deep/util.h", "#define X 1\n"}});
  QString name;
  ASSERT_TRUE(system->installPackage(archive, name, true)) << user.lastText.toStdString();
  EXPECT_EQ(name, "demo");
  EXPECT_EQ(user.lastNote, "Installed package 'demo'");
  PackageSystemPackageInfo *info = system->find("demo");
  ASSERT_TRUE(info && info->isInstalled());
  // The description is kept below packages/, never in the installation.
  EXPECT_TRUE(QFileInfo::exists(installedDescription("demo")));
  EXPECT_FALSE(QFileInfo::exists(packages + "/demo_package.xml"));
  // The archive member demo_package.xml is recorded under the place it was moved to, inside
  // packages/. The keys come sorted from the map.
  EXPECT_EQ(info->installedFiles.keys(),
            (QStringList{"doc/readme.txt", "packages/demo_package.xml", "src/deep/util.h", "src/main.c"}));
  // This is the published check value of CRC-32/BZIP2 for the nine digits. It pins the variant,
  // which differs from the CRC used by zip.
  EXPECT_EQ(crc32("123456789", 9), 0xFC891918u);
  for (const QString &f : {"doc/readme.txt", "src/main.c", "src/deep/util.h"})
    EXPECT_EQ(info->installedFiles.value(f), referenceCrc(packages + "/" + f)) << f.toStdString();
  // The installed copy on disk carries the same records.
  PackageDescriptionFile copy;
  // Four installed_file elements are expected: the three payload files and the description itself.
  copy.loadFile(installedDescription("demo"));
  EXPECT_EQ(copy.packageElement().elementsByTagName("installed_file").count(), 4);
  EXPECT_NE(info->documentationGroups.value("Docs").indexOf("readme.txt"), -1);

  // A second registry reads the same from disk.
  system->refreshPackageList(false);
  // The pointer is fetched again because the refresh may have replaced the record it pointed to.
  info = system->find("demo");
  ASSERT_TRUE(info && info->isInstalled());
  QString body, title;
  system->packagePage(QUrl("dynamic://packages/status/demo"), body, title);
  EXPECT_EQ(title, "demo package - Status");
  // Four files are recorded but three rows are shown, because the description is kept off the
  // status page.
  EXPECT_EQ(body.count(">OK<"), 3);
  EXPECT_EQ(body.indexOf("(modified)"), -1);
  EXPECT_EQ(body.indexOf("demo_package.xml"), -1);

  // The new text has the same length as the old one, 0 becoming 1, so a size comparison alone
  // would not notice the edit.
  writeAll(packages + "/src/main.c", "int main(void) { return 1; }\n");
  QFile::remove(packages + "/doc/readme.txt");
  // The deleted readme isn't reported as modified; it appears on the status page as Removed.
  EXPECT_EQ(info->modifiedFiles(), QStringList{"src/main.c"});
  body.clear();
  system->packagePage(QUrl("dynamic://packages/status/demo"), body, title);
  EXPECT_NE(body.indexOf("Modified"), -1);
  EXPECT_NE(body.indexOf("Removed"), -1);
  EXPECT_NE(body.indexOf("(modified)"), -1);
  body.clear();
  // An extra path segment after the package name matches no page, so nothing is written.
  system->packagePage(QUrl("dynamic://packages/status/demo/more"), body, title);
  EXPECT_TRUE(body.isEmpty());

  // A file the user put beside the package stays, with its directory.
  writeAll(packages + "/src/mine.c", "mine");
  EXPECT_TRUE(system->removePackage(info));
  // The record is still usable after the removal, merely no longer installed.
  EXPECT_FALSE(info->isInstalled());
  EXPECT_FALSE(QFileInfo::exists(packages + "/src/main.c"));
  // The deep folder became empty and goes, while src stays for the sake of mine.c. The doc folder
  // goes as well, although its one file had already been deleted by hand.
  EXPECT_FALSE(QFileInfo::exists(packages + "/src/deep"));
  EXPECT_FALSE(QFileInfo::exists(packages + "/doc"));
  EXPECT_TRUE(QFileInfo::exists(packages + "/src/mine.c"));
  EXPECT_FALSE(QFileInfo::exists(installedDescription("demo")));
  // The clearing of empty folders must stop at the packages folder itself.
  EXPECT_TRUE(QFileInfo(packages).isDir());
}

TEST_F(PackageSystemTest, SecondInstallKeepsEqualFilesAndAsksAboutNewerOnes)
{
  const QString archive = makePackage("same.kqq", {{"same_package.xml", description("same", "1.0")},
                                                   {"a.txt", "a"},
                                                   {"b.txt", "b"}});
  QString name;
  ASSERT_TRUE(system->installPackage(archive, name, false));
  // Both targets newer than the members: asked once with No to All.
  for (const char *f : {"a.txt", "b.txt"})
  {
    // Each file gets new contents and a time of 1800000000, later than the members' 1700000000, so
    // both would raise the overwrite question.
    writeAll(packages + "/" + f, "edited");
    struct utimbuf t = {time_t(1800000000), time_t(1800000000)};
    utime(QFile::encodeName(packages + "/" + f).constData(), &t);
  }
  user.overwriteAnswer = PackageSystemUserInterface::NoToAll;
  ASSERT_TRUE(system->installPackage(archive, name, false));
  // Two files conflict but one question is asked: No to All answers for the second.
  EXPECT_EQ(user.asked.size(), 1);
  EXPECT_EQ(readAll(packages + "/a.txt"), "edited");
  // The record takes the CRC of the file that stayed on disk, not of the archive member that was
  // skipped.
  EXPECT_EQ(system->find("same")->installedFiles.value("a.txt"), crc32("edited", 6));
}

TEST_F(PackageSystemTest, ForgedMembersNeverWriteOutsideThePackageFolder)
{
  const QString outside = dir.path() + "/outside";
  QDir().mkpath(outside);
  // A link inside the package folder that leads out of it.
  ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(packages + "/linkdir").constData()), 0);
  // A file where a member needs a directory.
  writeAll(packages + "/plain", "a file");
  const QByteArray desc = description("forged", "1.0");
  // The snapshot is taken after the link and the plain file are in place, so it includes them and
  // each round can be compared with it.
  const std::string before = treeOf(packages);
  struct Case
  {
    const char *member;
    // The value is a full Unix mode with the file type in its upper digits: 0100644 is a regular
    // file, 0120777 a symbolic link, 0010644 a named pipe and 0020644 a character device.
    unsigned mode;
    const char *refused = nullptr; // the member the message names, when not this one
  } cases[] = {
      {"../outside/up.txt", 0100644},
      {"sub/../../outside/mid.txt", 0100644},
      {"/tmp/absolute-forged.txt", 0100644},
      {"..\\outside\\win.txt", 0100644},
      {"sub\\..\\..\\outside\\win2.txt", 0100644},
      {"linkdir/through.txt", 0100644},
      {"plain/under.txt", 0100644},
      {"lnk", 0120777},
      {"fifo", 0010644},
      {"device", 0020644},
      // A member that another needs as its directory.
      {"good.txt/inner.txt", 0100644, "good.txt (another member needs it as a directory)"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.member);
    // The forged member stands behind valid ones, so an installer that wrote as it read would
    // already have good.txt on disk when it meets the bad name. Its data is the path of the
    // outside folder, which serves as the target when the member is a link.
    QJsonArray members{
        QJsonObject{{"name", "forged_package.xml"}, {"data", hexText(desc)}, {"mode", 0100644}, {"time", 1700000000}},
        QJsonObject{{"name", "good.txt"}, {"data", hexText("good")}, {"mode", 0100644}, {"time", 1700000000}},
        QJsonObject{{"name", "deep/ok.txt"}, {"data", hexText("ok")}, {"mode", 0100644}, {"time", 1700000000}},
        QJsonObject{{"name", c.member}, {"data", hexText(QByteArray(outside.toUtf8()))}, {"mode", int(c.mode)},
                    {"time", 1700000000}}};
    const QString file = dir.path() + "/forged.kqq";
    forgeArchive("2", file, QJsonObject{{"members", members}});
    QString name;
    // The list is emptied each round, so the comparison below sees the single message of this
    // attempt.
    user.headings.clear();
    EXPECT_FALSE(system->installPackage(file, name, false));
    EXPECT_EQ(user.headings, QStringList{"Installation failed"});
    // The message must name the refused member. For good.txt/inner.txt it names good.txt instead,
    // because a regular file and a folder can't share that path.
    EXPECT_NE(user.lastText.indexOf(c.refused ? c.refused : c.member), -1) << user.lastText.toStdString();
    EXPECT_TRUE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolute-forged.txt"));
    // A failed installation writes nothing and records nothing: the
    // packages folder holds what it held before, and the package is not
    // installed.
    EXPECT_EQ(treeOf(packages), before);
    // Either result is accepted: no record at all, or one that isn't installed.
    PackageSystemPackageInfo *info = system->find("forged");
    EXPECT_TRUE(!info || !info->isInstalled());
  }
}

// An installation stopped part way (the user cancels the question about a
// newer file) takes back what it wrote and puts back the files it had
// replaced: the installed version stays as it was, files and records.
TEST_F(PackageSystemTest, CancelledInstallationPutsBackWhatItReplaced)
{
  const QString v1 = makePackage("undo.kqq", {{"undo_package.xml", description("undo", "1.0")},
                                              {"a.txt", "one a"},
                                              {"b.txt", "one b"}});
  QString name;
  ASSERT_TRUE(system->installPackage(v1, name, false));
  // The stored description is kept as bytes, so that even a rewrite with the same meaning would be
  // noticed.
  const QByteArray recorded = readAll(installedDescription("undo"));
  // The user's later edit of b.txt makes the second version ask.
  writeAll(packages + "/b.txt", "edited b");
  // 1800000000 is later than the second version's 1750000000, so b.txt raises the question, while
  // a.txt still has its original time and is replaced without one.
  struct utimbuf t = {time_t(1800000000), time_t(1800000000)};
  utime(QFile::encodeName(packages + "/b.txt").constData(), &t);
  const QString v2 = makePackage("undo2.kqq", {{"undo_package.xml", description("undo", "2.0")},
                                               {"a.txt", "two a"},
                                               {"b.txt", "two b"},
                                               {"c/new.txt", "new"}},
                                 1750000000);
  // Taken after the edit, so the state to return to includes the user's own text in b.txt.
  const std::string before = treeOf(packages);
  user.overwriteAnswer = PackageSystemUserInterface::Cancel;
  EXPECT_FALSE(system->installPackage(v2, name, false));
  // Members are packed alphabetically: a.txt comes first, then b.txt asks and is cancelled. By
  // then a.txt may already hold "two a", and that has to be undone.
  EXPECT_EQ(user.asked, QStringList{packages + "/b.txt"});
  EXPECT_EQ(readAll(packages + "/a.txt"), "one a");
  EXPECT_EQ(readAll(packages + "/b.txt"), "edited b");
  // The new folder must be gone too, not just the new file in it.
  EXPECT_FALSE(QFileInfo::exists(packages + "/c"));
  EXPECT_EQ(treeOf(packages), before);
  EXPECT_EQ(readAll(installedDescription("undo")), recorded);
  EXPECT_EQ(system->find("undo")->installedVersion.toString(), "1.0");
}

TEST_F(PackageSystemTest, CorruptArchiveFailsAndLeavesTheInstalledSetAsItWas)
{
  const QString v1 = makePackage("keep.kqq", {{"keep_package.xml", description("keep", "1.0")}, {"k.txt", "one"}});
  QString name;
  ASSERT_TRUE(system->installPackage(v1, name, false));
  const QByteArray before = readAll(installedDescription("keep"));
  // The second version is bulkier, so cutting it in half or changing its middle byte damages real
  // archive data.
  const QString v2 = makePackage("keep2.kqq", {{"keep_package.xml", description("keep", "2.0")},
                                               {"k.txt", QByteArray(20000, 'x') + "two"}},
                                 1750000000);
  const QByteArray whole = readAll(v2);
  QByteArray corrupt = whole;
  // Exclusive or with a nonzero value changes the byte whatever it was, so the copy differs from
  // the original for certain.
  corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
  // Four kinds of damage: half an archive, its first ten bytes, full length with one wrong byte,
  // and text that was never an archive. Each round starts from the same installed version 1.0,
  // since the one before must have changed nothing.
  for (const QByteArray &bad : {whole.left(whole.size() / 2), whole.left(10), corrupt, QByteArray("not a package")})
  {
    writeAll(dir.path() + "/bad.kqq", bad);
    user.headings.clear();
    EXPECT_FALSE(system->installPackage(dir.path() + "/bad.kqq", name, false));
    EXPECT_EQ(user.headings, QStringList{"Installation failed"});
    EXPECT_NE(user.lastText.indexOf("Package installation error: "), -1);
    EXPECT_EQ(readAll(packages + "/k.txt"), "one");
    EXPECT_EQ(readAll(installedDescription("keep")), before);
    EXPECT_EQ(system->find("keep")->installedVersion.toString(), "1.0");
  }
}

// An archive that cannot be read says so and names the member where the
// reading broke off: an uncompressed archive cut inside its large member.
TEST_F(PackageSystemTest, DamagedArchiveNamesTheMemberThatCannotBeRead)
{
  QByteArray big(100000, 0);
  // The product is unsigned and wraps at 32 bits, which is well defined; the shift then gives the
  // member varied bytes instead of a constant run.
  for (int i = 0; i < big.size(); ++i)
    big[i] = char((i * 2654435761u) >> 13);
  QJsonArray members;
  auto add = [&members](const QString &name, const QByteArray &data) {
    members.append(QJsonObject{{"name", name}, {"data", QString::fromLatin1(data.toHex())}, {"mode", 0100644},
                               {"time", 1700000000}});
  };
  // The order of these calls is the member order: two small members in front, the large one, and
  // one more behind it.
  add("dmg_package.xml", description("dmg", "1.0"));
  add("a.txt", "small");
  add("big.bin", big);
  add("z.txt", "last");
  const QString whole = dir.path() + "/dmg.kqq";
  forgeArchive("plain", whole, QJsonObject{{"prefix", ""}, {"members", members}});
  const QByteArray bytes = readAll(whole);
  // An archive larger than its big member shows that the data is stored unpacked, which the cut
  // below depends on.
  ASSERT_GT(bytes.size(), big.size());
  // The archive reads whole: it is the member layout the cut relies on.
  const QJsonArray listed = listArchive(whole)["members"].toArray();
  ASSERT_EQ(listed.size(), 4);
  EXPECT_EQ(listed[2].toObject()["name"].toString(), "big.bin");
  const QString cut = dir.path() + "/cut.kqq";
  // The multiplication comes first, as 6 / 10 alone would be 0 in integers. An archive of 102000
  // bytes is cut at 61200: past the small members at the front and well inside the 100000 bytes of
  // big.bin.
  writeAll(cut, bytes.left(bytes.size() * 6 / 10));
  QString name;
  user.headings.clear();
  EXPECT_FALSE(system->installPackage(cut, name, false));
  EXPECT_EQ(user.headings, QStringList{"Installation failed"});
  EXPECT_NE(user.lastText.indexOf("the archive cut.kqq is damaged: its member big.bin cannot be read"), -1)
      << user.lastText.toStdString();
  // The failure can also be read from the package system afterwards, with the same text the user
  // saw.
  EXPECT_EQ(system->lastFailure(), user.lastText);
  // a.txt stands before the damage and could be read, but must not be left on disk.
  EXPECT_FALSE(QFileInfo::exists(packages + "/a.txt"));
  EXPECT_FALSE(system->find("dmg"));
}

TEST_F(PackageSystemTest, ShippedRecordsAndForgedRecordsNeverBecomeDeleteTargets)
{
  // The file lies beside the packages folder, so "../victim.txt" seen from there points straight
  // at it.
  const QString victim = dir.path() + "/victim.txt";
  writeAll(victim, "keep me");
  writeAll(packages + "/user.c", "the user's");
  const QString archive = makePackage(
      "rec.kqq", {{"rec_package.xml",
                   description("rec", "1.0", "", "<installed_file file_name=\"user.c\" crc32=\"0x0\"/>"
                                                 "<installed_file file_name=\"../victim.txt\" crc32=\"0x0\"/>")},
                  {"own.txt", "own"}});
  QString name;
  ASSERT_TRUE(system->installPackage(archive, name, false));
  PackageSystemPackageInfo *info = system->find("rec");
  // The two installed_file elements shipped in the archive are gone; the records hold just what
  // this installation wrote.
  EXPECT_EQ(info->installedFiles.keys(), (QStringList{"own.txt", "packages/rec_package.xml"}));
  // A record forged into the installed description afterwards.
  QByteArray installed = readAll(installedDescription("rec"));
  // The extra records go in front of the closing tag to keep the XML well formed, so the refresh
  // reads the file normally and really meets them.
  installed.replace("</package>", "<installed_file file_name=\"../victim.txt\" crc32=\"0x0\"/>"
                                  "<installed_file file_name=\"/tmp/x_package.xml\" crc32=\"0x0\"/></package>");
  writeAll(installedDescription("rec"), installed);
  system->refreshPackageList(false);
  info = system->find("rec");
  ASSERT_TRUE(info);
  // Removal still succeeds: the forged records are passed over, while own.txt is deleted as usual.
  EXPECT_TRUE(system->removePackage(info));
  EXPECT_EQ(readAll(victim), "keep me");
  EXPECT_EQ(readAll(packages + "/user.c"), "the user's");
  EXPECT_FALSE(QFileInfo::exists(packages + "/own.txt"));
}

TEST_F(PackageSystemTest, FailedRemovalIsReportedAndKeepsTheRecordsTrue)
{
  const QString archive =
      makePackage("stuck.kqq", {{"stuck_package.xml", description("stuck", "1.0")}, {"ro/a.txt", "a"}, {"b.txt", "b"}});
  QString name;
  ASSERT_TRUE(system->installPackage(archive, name, false));
  // A file that can't be removed: something the user made in its place.
  ASSERT_TRUE(QFile::remove(packages + "/ro/a.txt"));
  // A folder with another folder inside now stands where the file was, and deleting it as a file
  // fails whatever the user's rights are.
  ASSERT_TRUE(QDir().mkpath(packages + "/ro/a.txt/inside"));
  PackageSystemPackageInfo *info = system->find("stuck");
  EXPECT_FALSE(system->removePackage(info));
  EXPECT_EQ(user.lastHeading, "Removal failed");
  EXPECT_TRUE(info->isInstalled());
  // After a partial removal the records shrink to what is still there: b.txt was deleted and
  // dropped, ro/a.txt is kept, so the package still counts as installed.
  EXPECT_TRUE(info->installedFiles.contains("ro/a.txt"));
  EXPECT_FALSE(info->installedFiles.contains("b.txt"));
  system->refreshPackageList(false);
  // The reduced record was also saved, since the refresh reads it back from disk.
  EXPECT_TRUE(system->find("stuck")->installedFiles.contains("ro/a.txt"));
  QDir(packages + "/ro/a.txt").removeRecursively();
  // With the obstacle gone a second attempt finishes the job, even though the file it still lists
  // no longer exists.
  EXPECT_TRUE(system->removePackage(system->find("stuck")));
}

TEST_F(PackageSystemTest, InstallationDirectoryAndMacrosStayInsideWhatTheSystemOwns)
{
  const QString elsewhere = dir.path() + "/elsewhere";
  // The description asks for a folder outside the packages folder and for a macro name that the
  // system already uses.
  const QString archive = makePackage(
      "out.kqq", {{"out_package.xml", description("out", "1.0",
                                                  QStringLiteral("installation_directory=\"%1\" "
                                                                 "installation_directory_global_macro_name=\"TolmDir\"")
                                                      .arg(elsewhere))},
                  {"o.txt", "o"}});
  QString name;
  EXPECT_FALSE(system->installPackage(archive, name, false));
  // The scripted user refuses outside folders by default, so this ends as a cancellation, with
  // neither the file nor the description written.
  EXPECT_EQ(user.lastHeading, "Installation cancelled");
  EXPECT_FALSE(QFileInfo::exists(elsewhere + "/o.txt"));
  EXPECT_FALSE(QFileInfo::exists(installedDescription("out")));
  // Approved by the user it installs there, but the system's macro stays.
  user.approveOutside = true;
  const QString tolmDir = SystemMacros::instance()->systemMacro("TolmDir");
  EXPECT_TRUE(system->installPackage(archive, name, false));
  EXPECT_TRUE(QFileInfo::exists(elsewhere + "/o.txt"));
  // The request for TolmDir is turned down in both tables: the system value is unchanged and no
  // global macro of that name appears.
  EXPECT_EQ(SystemMacros::instance()->systemMacro("TolmDir"), tolmDir);
  EXPECT_FALSE(SystemMacros::instance()->globalMacros().contains("TolmDir"));
  // The installation reports success, yet an error message was shown for the macro; the refused
  // name doesn't undo the installed files.
  EXPECT_TRUE(user.headings.contains("Package installation error"));
  EXPECT_TRUE(system->removePackage(system->find("out")));
  // Removal reaches outside the packages folder here because the user approved that folder when
  // installing.
  EXPECT_FALSE(QFileInfo::exists(elsewhere + "/o.txt"));
}

TEST_F(PackageSystemTest, DownloadsNameFilesResumeBoundedAndReportFailures)
{
  const QString served = dir.path() + "/served";
  QDir().mkpath(served);
  QByteArray payload(200000, 0);
  // The bytes vary with the position, so a part resumed at the wrong offset would not match. The
  // largest product, 199999 * 7919 = 1583792081, still fits a 32-bit int.
  for (int i = 0; i < payload.size(); ++i)
    payload[i] = char((i * 7919) >> 3);
  writeAll(served + "/file.bin", payload);
  const int port = startServer(served);
  ASSERT_GT(port, 0);
  // The first path segment selects how the server behaves: "range" delivers, "close" breaks off
  // and "stall" stops sending.
  auto url = [port](const QString &path) { return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path)); };
  DownloadManager manager;
  // The arguments are the number of retries and the first pause in milliseconds; 10 keeps the
  // failing cases short.
  manager.setRetryPolicy(3, 10);
  const QString target = dir.path() + "/got";

  QList<DownloadInfo> finished;
  QObject::connect(&manager, &DownloadManager::finished, [&finished](const DownloadInfo &i) { finished.append(i); });
  manager.startDownload(url("range/file.bin"), target, nullptr, 0);
  manager.startDownload(url("range/file.bin"), target, nullptr, 0);
  ASSERT_TRUE(waitFor([&] { return finished.size() == 2; })) << "downloads did not finish";
  // Both downloads have the same address and folder, and the second gets its own name,
  // file(1).bin, instead of writing over the first.
  EXPECT_EQ(readAll(target + "/file.bin"), payload);
  EXPECT_EQ(readAll(target + "/file(1).bin"), payload);
  EXPECT_TRUE(finished[0].error.isEmpty());

  // 404: no file, no ".part", an error text.
  finished.clear();
  manager.startDownload(url("range/missing.bin"), target, nullptr, 0);
  ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
  EXPECT_FALSE(finished[0].error.isEmpty());
  // The message includes the full address, so the user can see which request failed.
  EXPECT_NE(finished[0].error.indexOf(url("range/missing.bin").toString()), -1) << finished[0].error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(target + "/missing.bin"));
  EXPECT_FALSE(QFileInfo::exists(target + "/missing.bin.part"));

  // A server that breaks every transfer: retried a bounded number of
  // times, then a failure with a message and nothing left behind.
  finished.clear();
  DownloadItem *broken = manager.addDownload(url("close/file.bin"), target, nullptr, DownloadItem::Replace);
  ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
  // Three retries mean four attempts in total, counting the first one.
  EXPECT_EQ(broken->retries(), 3);
  EXPECT_NE(finished[0].error.indexOf("gave up after 3 retries"), -1) << finished[0].error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(target + "/file.bin.part"));

  // Cancelled while it waits for a retry: it ends at once, as cancelled.
  finished.clear();
  // A pause of 60 s leaves ample time to cancel while no transfer is running.
  manager.setRetryPolicy(3, 60000);
  bool waiting = false;
  QMetaObject::Connection watch = QObject::connect(&manager, &DownloadManager::progress, [&waiting](const DownloadInfo &i) {
    // A nonempty retry text marks the pause between two attempts. The flag stays set once seen,
    // because later progress reports may clear the text again.
    waiting = waiting || !i.retry.isEmpty();
  });
  DownloadItem *pausing = manager.addDownload(url("close/file.bin"), target + "/c", nullptr, DownloadItem::Replace);
  ASSERT_TRUE(waitFor([&] { return waiting; })) << "no retry was announced";
  EXPECT_TRUE(pausing->status().startsWith("Retrying - retry 1 of 3 in 60 s: ")) << pausing->status().toStdString();
  pausing->cancel();
  ASSERT_TRUE(waitFor([&] { return finished.size() == 1; })) << "the cancelled download never ended";
  EXPECT_EQ(finished[0].error, "cancelled");
  EXPECT_FALSE(QFileInfo::exists(target + "/c/file.bin.part"));
  // The watcher is removed so it doesn't listen to the downloads that follow.
  QObject::disconnect(watch);
  manager.setRetryPolicy(3, 10);

  // A server that stalls half way: the stall ends the attempt, the resume
  // stalls again, and the download fails with a message.
  finished.clear();
  manager.setRetryPolicy(1, 10);
  // The factory gives each new download a limit of 1.5 s without data in place of the default. The
  // downloader is created with the given owner as its parent.
  manager.setDownloaderFactory([](QObject *owner) {
    auto *d = new QHttpDownloader(owner);
    QHttpDownloader::Options o;
    o.stallTimeoutMilliseconds = 1500;
    d->setOptions(o);
    return d;
  });
  QStringList retriesSeen;
  QObject::connect(&manager, &DownloadManager::progress, [&retriesSeen](const DownloadInfo &i) {
    if (!i.retry.isEmpty())
      retriesSeen.append(i.retry);
  });
  DownloadItem *stalled = manager.addDownload(url("stall/file.bin"), target + "/s", nullptr, 0);
  ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
  // The first attempt and the one retry each wait out 1.5 s, so the failure comes after about 3 s.
  EXPECT_EQ(stalled->retries(), 1);
  // The message says what happened, and the retry was shown while it waited.
  EXPECT_EQ(finished[0].error, "the server stopped sending (nothing received for 1.5 s) (gave up after 1 retries), from " +
                                   url("stall/file.bin").toString());
  // One announcement is expected, with the 10 ms pause written as 0.01 s. After the end the retry
  // text is empty again, as no further attempt follows.
  EXPECT_EQ(retriesSeen, QStringList{"retry 1 of 1 in 0.01 s: the server stopped sending (nothing received for 1.5 s)"});
  EXPECT_TRUE(finished[0].retry.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(target + "/s/file.bin"));
  EXPECT_FALSE(QFileInfo::exists(target + "/s/file.bin.part"));
  // The factory is dropped so that the 1.5 s limit doesn't apply to the parallel downloads below.
  manager.setDownloaderFactory(nullptr);
  manager.setRetryPolicy(3, 10);

  // A fifth download waits until one of four finishes; hidden ones stay
  // out of the history.
  finished.clear();
  for (int i = 0; i < 5; ++i)
    manager.addDownload(url("range/file.bin"), target + "/q", nullptr, i == 4 ? DownloadItem::Hidden : 0);
  EXPECT_EQ(manager.running(), 4);
  // Which of the five waits is left open; it is enough that one of them is queued.
  EXPECT_TRUE(manager.items()[4]->isQueued() || manager.items()[0]->isQueued() ||
              std::any_of(manager.items().begin(), manager.items().end(), [](DownloadItem *i) { return i->isQueued(); }));
  ASSERT_TRUE(waitFor([&] { return finished.size() == 5; }));
  EXPECT_EQ(manager.running(), 0);
  // The hidden download is the fifth, and its file is named file(4).bin because the first is plain
  // file.bin. The fourth, file(3).bin, must be in the history.
  for (const QString &entry : manager.historyEntries())
    EXPECT_EQ(entry.indexOf("/q/file(4).bin"), -1);
  EXPECT_TRUE(manager.historyEntries().contains(url("range/file.bin").toString() + "," + target + "/q/file(3).bin,"));
  // "Clear History" drops every finished row and the stored entries.
  manager.clearHistory();
  EXPECT_TRUE(manager.items().isEmpty());
  EXPECT_TRUE(manager.historyEntries().isEmpty());
  // An address with a query must still give a usable file name, without slash, colon or question
  // mark.
  EXPECT_EQ(DownloadManager::fileNameFor(QUrl("http://h/feed?x=1"), true).contains(QRegularExpression("[/:?]")), false);
}

// With the defaults a server that stops sending on every attempt is given
// up within a minute: every attempt waits out the stall bound, and the
// pauses between them double.
// A failed download names the address it asked for, and the proxy when it
// went through one, beside the reason.
TEST_F(PackageSystemTest, DownloadFailuresNameTheAddressAndTheProxy)
{
  const QString served = dir.path() + "/served";
  QDir().mkpath(served);
  const int port = startServer(served);
  ASSERT_GT(port, 0);
  // The test server also plays the proxy, so no second process is needed.
  const QString proxy = QStringLiteral("127.0.0.1:%1").arg(port);
  // The reserved .invalid domain never resolves, so the 404 in the second case can only have come
  // through the proxy. The third case leaves its reason empty because the wording for a refused
  // connection isn't fixed here.
  struct Case
  {
    QString url;
    bool viaProxy;
    QString reason;
  } cases[] = {
      {QStringLiteral("http://127.0.0.1:%1/range/missing.kqq").arg(port), false, "the server answered 404"},
      {"http://packages.example.invalid:8123/range/missing.kqq", true, "the server answered 404"},
      // Port 1 of the loopback address: the connection is refused.
      {"http://127.0.0.1:1/none.kqq", false, QString()},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.url.toStdString());
    DownloadManager manager;
    // Without retries the error text starts with the reason of the single attempt.
    manager.setRetryPolicy(0, 10);
    // The factory refers to the current case and is used within this round alone, as the manager
    // is created anew for each case.
    manager.setDownloaderFactory([&c, port](QObject *owner) {
      auto *d = new QHttpDownloader(owner);
      QHttpDownloader::Options o;
      if (c.viaProxy)
      {
        o.proxyHost = "127.0.0.1";
        o.proxyPort = port;
      }
      d->setOptions(o);
      return d;
    });
    // The result arrives through the callback given to startDownload and is copied, so it can be
    // read after the download has ended.
    DownloadInfo done;
    manager.startDownload(QUrl(c.url), dir.path() + "/got", nullptr, 0, nullptr,
                          [&done](const DownloadInfo &i) { done = i; });
    ASSERT_TRUE(waitFor([&] { return done.finished; }));
    EXPECT_NE(done.error.indexOf(", from " + c.url), -1) << done.error.toStdString();
    EXPECT_EQ(done.error.contains(" through the proxy " + proxy), c.viaProxy) << done.error.toStdString();
    // Where no wording is expected, the text must at least hold some reason before ", from".
    if (!c.reason.isEmpty())
      EXPECT_TRUE(done.error.startsWith(c.reason)) << done.error.toStdString();
    else
      EXPECT_FALSE(done.error.startsWith(", from")) << done.error.toStdString();
  }
}

TEST(DownloadDefaults, ASilentServerIsGivenUpWithinAMinute)
{
  DownloadManager manager;
  const int stall = QHttpDownloader::Options().stallTimeoutMilliseconds;
  // The worst case is one full stall per attempt plus the pauses. With assumed values of 2
  // retries, a 15 s stall and pauses of 1 s and 2 s, it is 3 * 15 + 3 = 48 s. The 64-bit type
  // keeps large settings from overflowing.
  qint64 worst = qint64(manager.maxRetries() + 1) * stall;
  for (int retry = 0; retry < manager.maxRetries(); ++retry)
    worst += manager.retryDelay(retry);
  EXPECT_LT(worst, 60000);
  EXPECT_GE(manager.maxRetries(), 1);
  EXPECT_GE(stall, 5000) << "a slow server still gets time to answer";
}

TEST_F(PackageSystemTest, PlainSourceOnTheStandardPortIsTriedOverHttpsFirst)
{
  QStringList asked;
  const QByteArray list = "<packages><package name=\"p\" version=\"1.0\" sarnel_versions=\"8\"/></packages>";
  // The table knows just the http address, so the https request made first fails and the plain one
  // follows.
  QMap<QString, QByteArray> table{{"http://plain.example.invalid/pk/available_packages.xml", list}};
  DownloadManager manager;
  // The factory refers to the table and the list of requests, so assigning a new table below
  // affects the downloaders created after that.
  manager.setDownloaderFactory([&](QObject *owner) { return new TableDownloader(owner, table, asked); });
  system->setDownloadManager(&manager);
  PackageSystem::setSourceUrlOverride("http://plain.example.invalid/pk");
  system->refreshPackageList(true);
  ASSERT_TRUE(waitFor([&] { return system->find("p") != nullptr; }));
  EXPECT_EQ(asked, (QStringList{"https://plain.example.invalid/pk/available_packages.xml",
                                 "http://plain.example.invalid/pk/available_packages.xml"}));
  // The address of a package follows the scheme that delivered the list, not a fresh guess.
  EXPECT_EQ(system->packageUrl(system->find("p")).toString(), "http://plain.example.invalid/pk/p.kqq");
  // A server that offers HTTPS keeps both the list and the packages on it.
  asked.clear();
  table = {{"https://plain.example.invalid/pk/available_packages.xml", list}};
  system->refreshPackageList(true);
  ASSERT_TRUE(waitFor([&] { return asked.size() == 1 && system->find("p") != nullptr; }));
  EXPECT_EQ(system->packageUrl(system->find("p")).toString(), "https://plain.example.invalid/pk/p.kqq");
  // An empty override ends the redirection, so later tests don't see this source.
  PackageSystem::setSourceUrlOverride(QString());
}

TEST_F(PackageSystemTest, ServedPackagesInstallWithDependencyAfterTheirDigestIsChecked)
{
  servedPackagesFlow(false);
}

TEST_F(PackageSystemTest, ServedPackagesInstallOverHttps)
{
  servedPackagesFlow(true);
}

// Both served tests run this same sequence; the flag changes just the certificate setup and the
// scheme of the source address.
void PackageSystemTest::servedPackagesFlow(bool tls)
{
  const QString served = dir.path() + "/served";
  QDir().mkpath(served);
  const QString base = makePackage("base.kqq", {{"base_package.xml", description("base", "1.0", "type=\"library\"")},
                                                {"base/lib.c", "lib"}});
  const QString app = makePackage(
      "app.kqq", {{"app_package.xml", description("app", "1.0", "type=\"library\" dependencies=\"base\"")},
                  {"app/app.c", "app"}});
  // The archive has another file name but the same package name, so it counts as version 2.0 of
  // app and is later served under app.kqq.
  const QString app2 = makePackage(
      "app2.kqq", {{"app_package.xml", description("app", "2.0", "type=\"library\" dependencies=\"base\"")},
                   {"app/app.c", "app two"}},
      1760000000);
  // QFile::copy doesn't overwrite an existing file, which is why the old app.kqq is deleted before
  // the new one is copied further down.
  QFile::copy(base, served + "/base.kqq");
  QFile::copy(app, served + "/app.kqq");
  auto sha = [](const QString &f) {
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
  };
  // Version and digest of app are parameters, so the list can announce a digest that differs from
  // the file actually served.
  auto writeList = [&](const QString &appVersion, const QString &appDigest) {
    writeAll(served + "/available_packages.xml",
             QStringLiteral("<packages>"
                            "<package name=\"base\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
                            "title=\"Base\" size=\"%1\" sha256=\"%2\"/>"
                            "<package name=\"app\" version=\"%3\" sarnel_versions=\"8\" type=\"library\" title=\"App\" "
                            "dependencies=\"base\" sha256=\"%4\"/></packages>")
                 .arg(QFileInfo(base).size())
                 .arg(sha(base), appVersion, appDigest)
                 .toUtf8());
  };
  writeList("1.0", sha(app));
  QStringList tlsFiles;
  // The default TLS configuration belongs to the whole process; it is saved here and restored at
  // the end.
  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  if (tls)
  {
    const QString key = dir.path() + "/key.pem", certificate = dir.path() + "/cert.pem";
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                              "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);
    tlsFiles = QStringList{certificate, key};
    // This process trusts the test server's certificate for the test.
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
  }
  const int port = startServer(served, tlsFiles);
  ASSERT_GT(port, 0);
  DownloadManager manager;
  system->setDownloadManager(&manager);
  PackageSystem::setSourceUrlOverride(QStringLiteral("%1://127.0.0.1:%2/range").arg(tls ? "https" : "http").arg(port));
  int changes = 0;
  QObject::connect(system.get(), &PackageSystem::packageListChanged, [&changes] { ++changes; });
  system->refreshPackageList(true);
  ASSERT_TRUE(waitFor([&] { return changes > 0 && system->find("app"); })) << "no package list";

  // The user installs app: base comes with it (the dependency), each
  // download checked before it is installed.
  auto downloadAndInstall = [&](PackageSystemPackageInfo *p) -> QString {
    // Returns an empty string on success and otherwise the first error: timeout, failed download,
    // failed check or failed installation. The order counts: the digest is checked before
    // installPackage sees the file, so a wrong file changes nothing.
    DownloadInfo done;
    bool over = false;
    manager.startDownload(system->packageUrl(p), system->downloadDirectory(), p, DownloadItem::Replace | 1, nullptr,
                          [&](const DownloadInfo &i) {
                            done = i;
                            over = true;
                          });
    if (!waitFor([&] { return over; }))
      return "timeout";
    if (!done.error.isEmpty())
      return done.error;
    const QString bad = system->verifyDownload(p, done.file);
    if (!bad.isEmpty())
      return bad;
    QString name = p->name;
    return system->installPackage(done.file, name, false) ? QString() : user.lastText;
  };
  PackageSystemPackageInfo *appInfo = system->find("app");
  // allDependencies leaves out the package itself, so app is appended, and behind base, because a
  // dependency has to be installed first.
  QList<PackageSystemPackageInfo *> order = appInfo->allDependencies();
  order.append(appInfo);
  for (PackageSystemPackageInfo *p : order)
    EXPECT_EQ(downloadAndInstall(system->find(p->name)), QString()) << p->name.toStdString();
  EXPECT_TRUE(system->find("base")->isInstalled());
  EXPECT_TRUE(system->find("app")->isInstalled());
  EXPECT_EQ(readAll(packages + "/app/app.c"), "app");

  // A newer app is served, but its digest does not match: nothing changes.
  QFile::remove(served + "/app.kqq");
  QFile::copy(app2, served + "/app.kqq");
  // Sixty-four letters form a digest of the right length for SHA-256 that doesn't belong to the
  // file, so the comparison itself has to fail.
  writeList("2.0", QString(64, 'a'));
  changes = 0;
  system->refreshPackageList(true);
  // The app is known from before, so the wait also asks for an update to be available, which is
  // true once the new list with 2.0 has been read.
  ASSERT_TRUE(waitFor([&] { return changes > 0 && system->find("app") && system->find("app")->updateAvailable(); }));
  EXPECT_NE(downloadAndInstall(system->find("app")).indexOf("SHA-256"), -1);
  EXPECT_EQ(readAll(packages + "/app/app.c"), "app");
  // With the right digest the update installs.
  writeList("2.0", sha(app2));
  changes = 0;
  system->refreshPackageList(true);
  ASSERT_TRUE(waitFor([&] { return changes > 0 && system->find("app") && system->find("app")->updateAvailable(); }));
  PackageSystemPackageInfo *update = system->find("app");
  ASSERT_TRUE(system->removePackage(update));
  // The package is looked up again after its removal instead of using the earlier pointer.
  EXPECT_EQ(downloadAndInstall(system->find("app")), QString());
  EXPECT_EQ(readAll(packages + "/app/app.c"), "app two");
  EXPECT_EQ(system->find("app")->status(), PackageSystemPackageInfo::Installed);
  ASSERT_TRUE(system->removePackage(system->find("app")));
  EXPECT_FALSE(QFileInfo::exists(packages + "/app/app.c"));
  // Removing app leaves its dependency installed.
  EXPECT_TRUE(system->find("base")->isInstalled());
  PackageSystem::setSourceUrlOverride(QString());
  QSslConfiguration::setDefaultConfiguration(before);
}

namespace
{
// A registry of installed and available packages for the action rules.
QDomDocument documentOf(const QString &text)
{
  // The text must be well formed, since a parse error isn't reported here.
  QDomDocument d;
  d.setContent(text);
  return d;
}
} // namespace

TEST_F(PackageSystemTest, ActionRulesFollowTheDependencies)
{
  // Installed are core, board, old and tool, and board depends on core. The second list offers a
  // newer core along with lib, dep and app, which aren't installed. So each case below has a
  // package to match: an update, a missing dependency and a package to uninstall.
  system->loadPackageList(
      documentOf("<p><package name=\"core\" version=\"1.0\" sarnel_versions=\"8\" type=\"core\" title=\"Core\"/>"
                 "<package name=\"board\" version=\"1.0\" sarnel_versions=\"8\" title=\"Board\" type=\"board\" "
                 "dependencies=\"core\"/>"
                 "<package name=\"old\" version=\"1.0\" sarnel_versions=\"8\" title=\"Old\" type=\"library\"/>"
                 "<package name=\"tool\" version=\"1.0\" sarnel_versions=\"8\" title=\"Tool\" type=\"library\"/></p>"),
      true);
  system->loadPackageList(
      documentOf("<p><package name=\"core\" version=\"1.1\" sarnel_versions=\"8\" type=\"core\"/>"
                 "<package name=\"lib\" version=\"1.0\" sarnel_versions=\"8\" title=\"Lib\" type=\"library\" "
                 "dependencies=\"core;dep\" uninstalls=\"old\"/>"
                 "<package name=\"dep\" version=\"1.0\" sarnel_versions=\"8\" title=\"Dep\" type=\"library\"/>"
                 "<package name=\"app\" version=\"1.0\" sarnel_versions=\"8\" title=\"App\" type=\"library\" "
                 "dependencies=\"dep\"/></p>"),
      false);
  PackageActionList actions;
  QStringList questions;
  bool yes = false;
  int changes = 0;
  // The answer is captured by reference and read when the question comes, so a test switches
  // between Yes and No by setting the variable.
  actions.setAsker([&](const QString &, const QString &text) {
    questions.append(text);
    return yes;
  });
  actions.setChangedHandler([&changes] { ++changes; });
  actions.rebuild(system->packagesByTitle());
  auto row = [&actions](const char *name) { return actions.find(name); };
  // Action numbers used below: 0 nothing, 1 install, 3 remove, 4 reinstall and 5 update.
  auto action = [&actions](const char *name) { return actions.find(name)->action; };

  // Clicks cycle: with an update 5, 3, 4, 0 (removing core asks about
  // board: Yes); without one 3, 4, 0; not installed 1, 0.
  struct Cycle
  {
    const char *name;
    bool answer;
    QList<int> seen;
  } cycles[] = {{"core", true, {5, 3, 4, 0}}, {"tool", false, {3, 4, 0}}, {"dep", false, {1, 0}}};
  for (const Cycle &c : cycles)
  {
    SCOPED_TRACE(c.name);
    yes = c.answer;
    QList<int> seen;
    for (int i = 0; i < c.seen.size(); ++i)
    {
      actions.cycleAction(row(c.name));
      seen.append(action(c.name));
    }
    EXPECT_EQ(seen, c.seen);
    // Choosing one package can mark others too, as removing core marks board, so each round clears
    // the whole list.
    actions.cancel(actions.rows());
  }
  // Three cycles raise a single question: core is needed by the installed board, while nothing
  // installed needs tool.
  EXPECT_EQ(questions.size(), 1);
  EXPECT_NE(questions.value(0).indexOf("This package is required by the following installed packages:\n\n  \"Board\"\n"),
            -1);
  EXPECT_TRUE(actions.noActions());
  EXPECT_GT(changes, 0);

  // Installing lib: the missing dependency to install, the outdated one to
  // update, the package it uninstalls to remove.
  actions.install({row("lib")});
  // One choice sets four rows: lib needs dep, which is missing, and core, which is outdated at 1.0
  // against 1.1, and it uninstalls old.
  EXPECT_EQ(action("lib"), 1);
  EXPECT_EQ(action("dep"), 1);
  EXPECT_EQ(action("core"), 5);
  EXPECT_EQ(action("old"), 3);
  // Cancelling dep, which lib and app need: asks; No keeps it.
  actions.install({row("app")});
  questions.clear();
  yes = false;
  actions.cancel({row("dep")});
  // Two chosen packages need dep, but they are put into one question.
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(action("dep"), 1);
  yes = true;
  actions.cancel({row("dep")});
  // A Yes also withdraws lib and app, since neither could be installed without dep.
  EXPECT_EQ(action("dep"), 0);
  EXPECT_EQ(action("lib"), 0);
  EXPECT_EQ(action("app"), 0);
  // Cancelling an update never asks about removals.
  questions.clear();
  actions.cancel({row("core")});
  EXPECT_TRUE(questions.isEmpty());
  actions.cancel(actions.rows());

  // Removing two rows, one needed by an installed package: No drops only
  // that removal.
  yes = false;
  actions.remove({row("core"), row("tool")});
  // The refusal drops the removal of core, which board needs; tool has no dependents and keeps its
  // action.
  EXPECT_EQ(action("core"), 0);
  EXPECT_EQ(action("tool"), 3);
  actions.cancel(actions.rows());
  // A fixed action toggles.
  actions.cycleAction(row("tool"), PackageActionRow::Remove);
  EXPECT_EQ(action("tool"), 3);
  actions.cycleAction(row("tool"), PackageActionRow::Remove);
  EXPECT_EQ(action("tool"), 0);

  // Steps and the summary.
  actions.setAction(row("dep"), 1);
  actions.setAction(row("board"), 4);
  actions.setAction(row("tool"), 3);
  // A reinstall counts in every phase. Removals are board and tool, downloads are dep and board,
  // and installations are dep and board, so each total is 2.
  int removals = 0, downloads = 0, installs = 0;
  actions.computeSteps(removals, downloads, installs);
  EXPECT_EQ(removals, 2);
  EXPECT_EQ(downloads, 2);
  EXPECT_EQ(installs, 2);
  // An error text on a row turns its summary entry from OK to ERROR without changing the group it
  // is listed in.
  row("board")->error = "Installation failed";
  EXPECT_EQ(actions.summaryText(true),
            "<p>Download and install:<ul><li>Dep : <b>OK</b></li></ul></p><p>Remove:<ul><li>Tool : <b>OK</b></li></ul>"
            "</p><p>Reinstall:<ul><li>Board : <font color=\"#ff0000\"><b>ERROR</b> - Installation failed</font></li>"
            "</ul></p>");
}

TEST_F(PackageSystemTest, HeadlessRunInstallsUpdatesAndRemovesThroughTheActions)
{
  const QString served = dir.path() + "/served";
  QDir().mkpath(served);
  const QString base = makePackage("base.kqq", {{"base_package.xml", description("base", "1.0", "type=\"library\"")},
                                                {"base/lib.c", "lib"}});
  const QString app = makePackage(
      "app.kqq", {{"app_package.xml", description("app", "1.0", "type=\"library\" dependencies=\"base\"")},
                  {"app/app.c", "app"}});
  const QString app2 = makePackage(
      "app2.kqq", {{"app_package.xml", description("app", "2.0", "type=\"library\" dependencies=\"base\"")},
                   {"app/app.c", "app two"}},
      1760000000);
  auto sha = [](const QString &f) {
    return QString::fromLatin1(QCryptographicHash::hash(readAll(f), QCryptographicHash::Sha256).toHex());
  };
  // Files and list are replaced together. The digest is passed separately from the file, so a case
  // can announce one that doesn't fit; the old files go first because QFile::copy won't overwrite.
  auto serve = [&](const QString &appFile, const QString &appVersion, const QString &appDigest) {
    QFile::remove(served + "/base.kqq");
    QFile::remove(served + "/app.kqq");
    QFile::copy(base, served + "/base.kqq");
    QFile::copy(appFile, served + "/app.kqq");
    writeAll(served + "/available_packages.xml",
             QStringLiteral("<packages><package name=\"base\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
                            "title=\"base package\" sha256=\"%1\"/><package name=\"app\" version=\"%2\" sarnel_versions=\"8\" "
                            "type=\"library\" title=\"app package\" dependencies=\"base\" sha256=\"%3\"/></packages>")
                 .arg(sha(base), appVersion, appDigest)
                 .toUtf8());
  };
  serve(app, "1.0", sha(app));
  const int port = startServer(served);
  ASSERT_GT(port, 0);
  DownloadManager manager;
  system->setDownloadManager(&manager);
  PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/range").arg(port));
  int lists = 0;
  QObject::connect(system.get(), &PackageSystem::packageListChanged, [&lists] { ++lists; });
  auto refresh = [&] {
    // The counter is reset before each refresh, so a signal from an earlier one can't satisfy the
    // wait.
    lists = 0;
    system->refreshPackageList(true);
    // The list is complete once the available versions are in.
    return waitFor([&] { return lists > 0 && system->find("app") && !system->find("app")->availableVersion.isNull(); });
  };
  ASSERT_TRUE(refresh());

  PackageActionList actions;
  actions.setAsker([](const QString &, const QString &) { return true; });
  QStringList steps;
  // Order matters here: the rows are rebuilt from the current packages, then actions are chosen on
  // them, and then the run is prepared and started.
  auto runActions = [&](const std::function<void()> &choose) {
    actions.rebuild(system->packagesByTitle());
    choose();
    PackageActionRun run(system.get(), &actions);
    run.onStep = [&steps](const QString &s) { steps.append(s); };
    run.prepare();
    EXPECT_TRUE(run.modifiedFilesText().isEmpty());
    // True means the run went to its end, not that each package succeeded; failures are read from
    // the summary returned below.
    EXPECT_TRUE(run.run());
    return actions.summaryText(true);
  };
  QString result = runActions([&] { actions.install({actions.find("app")}); });
  // The summary lists by title, so app comes before base, while the steps show that base was
  // installed first as the dependency.
  EXPECT_EQ(result, "<p>Download and install:<ul><li>app package : <b>OK</b></li><li>base package : <b>OK</b></li></ul></p>");
  EXPECT_EQ(steps, (QStringList{"Downloading Packages", "Installing base package", "Installing app package"}));
  EXPECT_EQ(readAll(packages + "/app/app.c"), "app");

  // An update whose file is not the one the list describes installs
  // nothing and removes nothing.
  serve(app2, "2.0", sha(app));
  // The served file is version 2.0, but the list carries the digest of the 1.0 archive.
  ASSERT_TRUE(refresh());
  result = runActions([&] { actions.update(actions.rows()); });
  EXPECT_NE(result.indexOf("app package : <font color=\"#ff0000\"><b>ERROR</b> - Package check failed"), -1)
      << result.toStdString();
  // The check comes before the old version is removed, so a rejected download can't leave the user
  // without the package.
  EXPECT_EQ(readAll(packages + "/app/app.c"), "app");
  EXPECT_TRUE(system->find("app")->isInstalled());
  // The refused file is not kept where the next run would find it.
  EXPECT_FALSE(QFileInfo::exists(system->downloadDirectory() + "/app.kqq"));

  // A served file with its own digest that cannot be read: the row says
  // the archive is damaged and where.
  writeAll(dir.path() + "/app-cut.kqq", readAll(app2).left(int(readAll(app2).size() / 2)));
  // The digest is taken from the cut file itself, so the digest check passes and the damage has to
  // be found by reading the archive.
  serve(dir.path() + "/app-cut.kqq", "2.0", sha(dir.path() + "/app-cut.kqq"));
  ASSERT_TRUE(refresh());
  result = runActions([&] { actions.update(actions.rows()); });
  EXPECT_NE(result.indexOf("app package : <font color=\"#ff0000\"><b>ERROR</b> - Package check failed (the archive "
                           "app.kqq is damaged"),
            -1)
      << result.toStdString();
  // The installed version stays, and the refused file is gone.
  EXPECT_EQ(readAll(packages + "/app/app.c"), "app");
  EXPECT_TRUE(system->find("app")->isInstalled());
  EXPECT_FALSE(QFileInfo::exists(system->downloadDirectory() + "/app.kqq"));

  serve(app2, "2.0", sha(app2));
  ASSERT_TRUE(refresh());
  result = runActions([&] { actions.update(actions.rows()); });
  EXPECT_EQ(result, "<p>Download and update:<ul><li>app package : <b>OK</b></li></ul></p>");
  EXPECT_EQ(readAll(packages + "/app/app.c"), "app two");

  // Removing base asks about app (Yes) and removes both; an edited file
  // is listed first.
  writeAll(packages + "/base/lib.c", "edited");
  actions.rebuild(system->packagesByTitle());
  actions.remove({actions.find("base")});
  // With Yes as the fixed answer, choosing base also marks the installed app that depends on it.
  EXPECT_EQ(actions.find("app")->action, 3);
  PackageActionRun run(system.get(), &actions);
  run.prepare();
  // Preparing the run collects the edited files before anything is deleted, so the user can still
  // be warned. The app package has none and isn't mentioned.
  EXPECT_EQ(run.modifiedFilesText(), "<p><b>base package</b></p><ul><li>base/lib.c</li></ul>");
  EXPECT_TRUE(run.run());
  EXPECT_EQ(actions.summaryText(true), "<p>Remove:<ul><li>app package : <b>OK</b></li><li>base package : <b>OK</b></li></ul></p>");
  EXPECT_FALSE(system->find("app")->isInstalled());
  EXPECT_FALSE(system->find("base")->isInstalled());
  EXPECT_FALSE(QFileInfo::exists(packages + "/base/lib.c"));

  // A server that breaks off every transfer: the run ends with the error
  // and nothing is installed.
  QFile::remove(served + "/available_packages.xml");
  writeAll(served + "/available_packages.xml",
           QStringLiteral("<packages><package name=\"base\" version=\"1.0\" sarnel_versions=\"8\" title=\"base package\" "
                          "type=\"library\" sha256=\"%1\"/></packages>")
               .arg(sha(base))
               .toUtf8());
  ASSERT_TRUE(system->find("base"));
  // Two retries with a first pause of 10 ms let the breaking server be given up quickly.
  manager.setRetryPolicy(2, 10);
  PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/close").arg(port));
  actions.rebuild(system->packagesByTitle());
  actions.install({actions.find("base")});
  PackageActionRun broken(system.get(), &actions);
  broken.prepare();
  // The failed download is an error of its row, so the run itself still counts as completed.
  EXPECT_TRUE(broken.run());
  EXPECT_NE(actions.summaryText(true).indexOf("base package : <font color=\"#ff0000\"><b>ERROR</b> - Cannot download package ("),
            -1)
      << actions.summaryText(true).toStdString();
  EXPECT_FALSE(system->find("base")->isInstalled());
  EXPECT_FALSE(QFileInfo::exists(packages + "/base/lib.c"));

  // Cancelled once the first of two installations is done: that one
  // stays, the other reads Cancelled and is not installed.
  PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/range").arg(port));
  actions.rebuild(system->packagesByTitle());
  actions.install({actions.find("app")});
  {
    PackageActionRun cancelled(system.get(), &actions);
    // The condition turns true as soon as base is on disk, which places the cancellation exactly
    // between the two installations.
    cancelled.isCancelled = [&] { return system->find("base")->isInstalled(); };
    cancelled.prepare();
    // A cancelled run returns false, unlike one that ends with errors.
    EXPECT_FALSE(cancelled.run());
  }
  EXPECT_EQ(actions.summaryText(true), "<p>Download and install:<ul><li>app package : <font color=\"#ff0000\"><b>ERROR</b> "
                                       "- Cancelled</font></li><li>base package : <b>OK</b></li></ul></p>");
  // Cancelling doesn't roll back finished work: base stays, and app is left untouched.
  EXPECT_TRUE(system->find("base")->isInstalled());
  EXPECT_FALSE(system->find("app")->isInstalled());
  EXPECT_FALSE(QFileInfo::exists(packages + "/app/app.c"));
  PackageSystem::setSourceUrlOverride(QString());
}

TEST_F(PackageSystemTest, RefreshWaitsWhileARunHoldsTheRecords)
{
  const QString archive = makePackage("held.kqq", {{"held_package.xml", description("held", "1.0")}, {"h.txt", "h"}});
  QString name;
  ASSERT_TRUE(system->installPackage(archive, name, false));
  PackageSystemPackageInfo *held = system->find("held");
  int lists = 0;
  QObject::connect(system.get(), &PackageSystem::packageListChanged, [&lists] { ++lists; });
  // While a run is active a refresh is held back, because rebuilding the registry would replace
  // records the run still points to.
  system->beginRun();
  system->refreshPackageList(false);
  // Still the same record: nothing was rebuilt.
  EXPECT_EQ(lists, 0);
  // The pointer itself is compared, not just the name, since a rebuilt registry would hold an
  // equal record at another address.
  EXPECT_EQ(system->find("held"), held);
  EXPECT_EQ(held->name, "held");
  system->endRun();
  // The postponed refresh is not lost: ending the run carries it out, and the list signal follows.
  EXPECT_GT(lists, 0);
  ASSERT_TRUE(system->find("held"));
  EXPECT_TRUE(system->find("held")->isInstalled());
}

TEST_F(PackageSystemTest, OldPackagesHaveMissingInstallationReferencesMovedToThePackagesDirectory)
{
  SystemMacros *table = SystemMacros::instance();
  // The macro table can outlive this test, so the value is saved here and put back once both
  // packages are installed.
  const QString tolmBefore = table->systemMacro("TolmDir");
  const QString tolm = dir.path() + "/tolm";
  QDir().mkpath(tolm + "/bin");
  writeAll(tolm + "/bin/present.xml", "here");
  // The macro points to a folder that holds just bin/present.xml, so the test decides which
  // references exist.
  table->setMacro("TolmDir", tolm);
  // Three references for three outcomes: gone.xml is missing and is redirected, present.xml exists
  // and stays, and the third path contains another macro, so it is left as written.
  const QByteArray page = "<page><a href=\"$(TolmDir)/targets/gone.xml\"/><b src=\"$(TolmDir)/bin/present.xml\"/>"
                          "<c>$(TolmDir)/bin/$(Other).xml;</c></page>";
  // This package declares the range 1.0-9.9, while the one from description starts at 3.0; just
  // the first is treated as old. The same page is packed as page.xml and as notes.txt to show that
  // the file kind matters as well.
  const QString old = makePackage(
      "old.kqq", {{"old_package.xml", QByteArray("<package name=\"old\" version=\"1.0\" sarnel_versions=\"8:1.0-9.9\"/>")},
                  {"page.xml", page},
                  {"notes.txt", page}});
  const QString current = makePackage(
      "cur.kqq", {{"cur_package.xml", description("cur", "1.0")}, {"cur/page.xml", page}});
  QString name;
  ASSERT_TRUE(system->installPackage(old, name, false));
  ASSERT_TRUE(system->installPackage(current, name, false));
  table->setMacro("TolmDir", tolmBefore);
  EXPECT_EQ(readAll(packages + "/page.xml"),
            "<page><a href=\"$(PackagesDir)/targets/gone.xml\"/><b src=\"$(TolmDir)/bin/present.xml\"/>"
            "<c>$(TolmDir)/bin/$(Other).xml;</c></page>");
  // Other kinds of file and packages for this release are written as they are.
  EXPECT_EQ(readAll(packages + "/notes.txt"), page);
  // The expected bytes equal the input exactly, so an unneeded rewrite would be noticed too.
  EXPECT_EQ(readAll(packages + "/cur/page.xml"), page);
  // The record is the CRC of what was written.
  EXPECT_EQ(system->find("old")->installedFiles.value("page.xml"), referenceCrc(packages + "/page.xml"));
}

// The quick search offers every package the text matches, by the package
// list's word match, as a search entry of the "Packages" channel leading to
// the package's page.
TEST_F(PackageSystemTest, QuickSearchOffersThePackagesTheTextMatches)
{
  QDomDocument available;
  ASSERT_TRUE(available.setContent(QStringLiteral(
      "<packages>"
      "<package name=\"STM32F4\" version=\"1.3\" sarnel_versions=\"8\" type=\"cpu\" title=\"ST STM32F4 CPU Support\" "
      "cpu_manufacturer=\"STMicroelectronics\" cpu_family=\"STM32F4\" keywords=\"cortex-m4;discovery\"/>"
      "<package name=\"LPC1768_Board\" version=\"2.0\" sarnel_versions=\"8\" type=\"board\" "
      "title=\"LPC1768 Board Support\" board_manufacturer=\"Embedded Artists\" board_name=\"LPC1768 OEM\"/>"
      "<package name=\"ctl\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"CTL &amp; Friends\" "
      "board_name=\"Ignored For Libraries\"><documentation><section name=\"Notes\">Thread scheduler for "
      "Cortex</section></documentation></package>"
      "<package name=\"oldlib\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"Old Library\"/>"
      "<package name=\"newlib2\" version=\"2.0\" sarnel_versions=\"8\" type=\"library\" title=\"New Library\" "
      "replaces=\"oldlib\"/>"
      "</packages>")));
  system->loadPackageList(available, false);
  struct Case
  {
    const char *text;
    QStringList names; // in the package system's order
  };
  // A query can match part of a title, as "stm32" does, but a keyword has to match whole, so
  // "discov" finds nothing. The search for "library" leaves out ctl, so the type attribute isn't
  // among the searched texts.
  const Case cases[] = {
      {"stm32", {"STM32F4"}},              // title, name and CPU family
      {"DISCOVERY", {"STM32F4"}},          // a keyword, whole and case ignored
      {"discov", {}},                      // part of a keyword only
      {"embedded artists", {"LPC1768_Board"}}, // the board fields of a board package
      {"ignored for", {}},                 // never for a library
      {"scheduler", {"ctl"}},              // a documentation section
      {"& friends", {"ctl"}},              // the title as the user reads it
      {"leg", {"oldlib"}},                 // a replaced package is legacy
      {"library", {"newlib2", "oldlib"}},
      {"nothing like it", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Each query gets an empty result store, so entries of an earlier one can't be counted.
    HistoryManager results(QString(), 1);
    system->spotlightFind(QString::fromUtf8(c.text), &results);
    QStringList names;
    for (const Bookmark &entry : results.sortedBookmarks(HistoryGrouping(4, 0, 0), 100)) {
      EXPECT_EQ(entry.kind(), int(Bookmark::SearchEntry));
      EXPECT_EQ(entry.channel(), QStringLiteral("Packages"));
      EXPECT_EQ(entry.line(), -1);
      ASSERT_TRUE(entry.location().startsWith("dynamic://packages/docs/")) << entry.location().toStdString();
      const QString name = entry.location().mid(int(strlen("dynamic://packages/docs/")));
      ASSERT_NE(system->find(name), nullptr);
      // The registry holds titles escaped for HTML, while a search entry shows plain text, so the
      // expected title is unescaped first.
      EXPECT_EQ(entry.title(), unescapeHtml(system->find(name)->title));
      names << name;
    }
    // The entries arrive in the order of the result store, so names are sorted, ignoring case,
    // before the comparison: newlib2, then oldlib.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, c.names);
  }
  HistoryManager results(QString(), 1);
  // The ampersand makes the full trip: &amp; in the XML is read as a plain sign, kept escaped in
  // the registry, and must match and be shown as the plain sign again.
  system->spotlightFind(QStringLiteral("& friends"), &results);
  ASSERT_EQ(results.count(), 1);
  EXPECT_EQ(results.sortedBookmarks(HistoryGrouping(4, 0, 0), 10).first().title(), QStringLiteral("CTL & Friends"));
}
