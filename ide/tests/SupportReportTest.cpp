// The support report: the system files against a manifest whose CRC-32
// values come from the reference implementation of CRC-32/BZIP2 (Python's
// crcmod), a changed environment option, the crash dumps and the overview
// without a solution; the Help command's new document.

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileUtilities.h"
#include "GUIBuilder.h"
#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "HostPlatform.h"
#include "IdeTestSupport.h"
#include "Path.h"
#include "PackageSystem.h"
#include "PackageSystemPackageInfo.h"
#include "PropertyClass.h"
#include "SystemMacros.h"
#include "TolmWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Missing parent directories are made, and an existing file is truncated, so a second call with
// the same path replaces the content. The data is on disk when the function returns, because the
// QFile closes as it goes out of scope; other processes can read it right away. A failed ASSERT
// leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &data)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// The CRC-32/BZIP2 of a file as crcmod computes it, 8 upper-case digits.
QString referenceCrc(const QString &path)
{
  QProcess p;
  p.start("/usr/bin/python3", {"-c",
                               "import crcmod.predefined, sys\n"
                               "f = crcmod.predefined.mkCrcFun('crc-32-bzip2')\n"
                               "print('%08X' % f(open(sys.argv[1], 'rb').read()))\n",
                               path});
  // If python3 does not start or crcmod cannot be imported, standard output stays empty and so
  // does the result. Callers that build a manifest from it therefore check for 8 digits first.
  p.waitForFinished(30000);
  return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Runs a main window on a temporary user directory and a temporary, initially empty installation,
// so that each test decides which system files and which manifest the report finds.
class SupportReport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    // A SystemMacros that already exists is used as it is; the fixture makes, and later destroys,
    // one only when there is none.
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    // The root user directory outlives the test, so the old one is kept for TearDown. The new one
    // is set before the settings are made and the window is built on them.
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = new TolmWindow(&builder_, QString());
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    // The switch comes last: the window is built while the real installation is still in force.
    // The directory is given through the path of a program in its bin, which need not exist; no
    // sarnel is written there.
    installBefore_ = installDirectory();
    install_ = root_.filePath("install");
    QDir().mkpath(install_ + "/bin");
    initInstallDirectories(QFile::encodeName(install_ + "/bin/sarnel").constData(), 1);
  }
  void TearDown() override
  {
    // Undoes SetUp: the real installation comes back first, then the window goes while the
    // settings still exist, and the user directory is restored once the settings are gone.
    initInstallDirectories(QFile::encodeName(installBefore_ + "/bin/sarnel").constData(), 1);
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  // Empty lines are kept, so a section can be read by offsets from its heading: +1 is the row of
  // dashes, +2 the first entry. Each call writes a fresh report, so offsets found in an earlier
  // one must be looked up again.
  QStringList report()
  {
    QString text;
    QTextStream out(&text);
    window_->writeSupportReport(out);
    out.flush();
    return text.split('\n');
  }

  // Declared first and so destroyed last, after the settings and the builder.
  QTemporaryDir root_;
  QString before_, installBefore_, install_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  // Null until SetUp gets as far as making the window, so TearDown may delete it even after an
  // early stop.
  TolmWindow *window_ = nullptr;
};

TEST(Crc32Bzip2, CheckValueAndFiles)
{
  QTemporaryDir dir;
  writeFile(dir.filePath("check"), "123456789");
  unsigned crc = 0;
  ASSERT_TRUE(fileCrc32(Path(dir.filePath("check")), crc));
  EXPECT_EQ(crc, 0xFC891918u); // the parameter set's check value
  // Padded with zeros to 8 digits and put in upper case to match Python's %08X; a CRC of 0x1234
  // would read 00001234 on both sides.
  EXPECT_EQ(QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper(), referenceCrc(dir.filePath("check")));
  // A missing file must be told by the return value, as any 32-bit number could be a real CRC.
  EXPECT_FALSE(fileCrc32(Path(dir.filePath("absent")), crc));
}

TEST_F(SupportReport, OneChangedManifestFileAndTheOverview)
{
  writeFile(install_ + "/bin/tolm.xml", "<gui/>\n");
  writeFile(install_ + "/bin/changed.txt", "the shipped text\n");
  // Both CRCs are taken while the files have their shipped content. Only then is changed.txt
  // overwritten, so the manifest written below describes its former text.
  const QString kept = referenceCrc(install_ + "/bin/tolm.xml");
  const QString shipped = referenceCrc(install_ + "/bin/changed.txt");
  // Stops here if the reference program gave nothing; otherwise empty CRCs would end up in the
  // manifest.
  ASSERT_EQ(kept.size(), 8);
  ASSERT_EQ(shipped.size(), 8);
  writeFile(install_ + "/bin/changed.txt", "the text after the user's edit\n");
  const QString now = referenceCrc(install_ + "/bin/changed.txt");
  // One file sits inside a group and one beside it, so nested entries count too. The CRCs are
  // written in lower case though the report prints upper case. The entries with an empty or absent
  // file_name must leave no line in the report.
  writeFile(install_ + "/bin/manifest.xml",
            ("<manifest><group><file file_name=\"bin/tolm.xml\" crc32=\"" + kept.toLower() +
             "\"/></group><file file_name=\"bin/changed.txt\" crc32=\"" + shipped.toLower() +
             "\"/><file file_name=\"\" crc32=\"1\"/><file other=\"x\"/></manifest>\n")
                .toLatin1());
  settings_->option("Environment/External Web Browser")->setValue("my-browser");
  // Two crash dumps, the older first.
  const QString dumps = EnvironmentSettings::tolmUserDir() + "/dumps";
  // The newer dump is written first, so the expected order cannot come from the order of creation.
  // The sizes, 5 and 7 bytes, tell the two apart, and notes.txt must not be counted.
  writeFile(dumps + "/new.dmp", "12345");
  writeFile(dumps + "/old.dmp", "1234567");
  writeFile(dumps + "/notes.txt", "x");
  const QDateTime older = QDateTime::fromString("2026-03-04T05:06:07", Qt::ISODate);
  {
    // ReadWrite keeps the 7 bytes, where WriteOnly would truncate them; setFileTime needs the file
    // open.
    QFile f(dumps + "/old.dmp");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(older, QFileDevice::FileModificationTime));
  }

  const QStringList lines = report();
  const QString all = lines.join('\n');
  EXPECT_EQ(lines.value(0), "Overview");
  EXPECT_EQ(lines.value(1), "--------");
  EXPECT_TRUE(lines.contains("System Files: MODIFIED")) << all;
  EXPECT_TRUE(lines.contains("Environment Options: MODIFIED")) << all;
  EXPECT_TRUE(lines.contains("Installed Packages: 0")) << all;
  EXPECT_TRUE(lines.contains("Dump Files: 2")) << all;
  EXPECT_TRUE(lines.contains("Current Solution: NO SOLUTION LOADED")) << all;
  EXPECT_FALSE(all.contains("Active Project: ")) << all;
  EXPECT_FALSE(all.contains("Active Build Configuration: ")) << all;
  EXPECT_FALSE(all.contains("Build Command Lines")) << all;
  // The host as uname(1) names it, not a fixed one.
  {
    QProcess uname;
    // On a 64-bit PC with Linux this prints "Linux x86_64", and the line looked for is "Variant:
    // Linux x86_64 ARM".
    uname.start("uname", {"-s", "-m"});
    ASSERT_TRUE(uname.waitForFinished(30000));
    const QString host = QString::fromLocal8Bit(uname.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(host.isEmpty());
    EXPECT_TRUE(all.contains("\nVariant: " + host + " ARM\n")) << all;
  }
  // Exactly the changed file, with the CRCs crcmod computes.
  const int section = lines.indexOf("Modified System Files");
  ASSERT_GE(section, 0) << all;
  // The row of dashes need not be as long as its title: 25 under these 21 characters, 29 under the
  // 28 of the options' title.
  EXPECT_EQ(lines.value(section + 1), QString(25, '-'));
  EXPECT_EQ(lines.value(section + 2), "bin/changed.txt: MODIFIED (read 0x" + now + " expected 0x" + shipped + ")");
  EXPECT_EQ(lines.value(section + 3), "");
  const int options = lines.indexOf("Modified Environment Options");
  ASSERT_GE(options, 0) << all;
  EXPECT_EQ(lines.value(options + 1), QString(29, '-'));
  const PropertyClass *browser = settings_->option("Environment/External Web Browser")->propertyClass();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->shortDescription(), "External Web Browser");
  // Page and group are taken from the property class, so moving the option to another page does
  // not break the test. The line may stand anywhere after the heading, as other options may be
  // listed too.
  EXPECT_TRUE(lines.mid(options + 2).contains(browser->page() + " > " + browser->group() +
                                              " > External Web Browser: my-browser (default value is firefox)"))
      << all;
  const int dumpSection = lines.indexOf("Dump Files");
  ASSERT_GE(dumpSection, 0) << all;
  EXPECT_EQ(lines.value(dumpSection + 1), QString(10, '-'));
  EXPECT_EQ(lines.value(dumpSection + 2), "2026-03-04 05:06:07  7  old.dmp");
  // This dump's time is that of the test run, so only its size and name are compared.
  EXPECT_TRUE(lines.value(dumpSection + 3).endsWith("  5  new.dmp")) << lines.value(dumpSection + 3);
  EXPECT_EQ(crashDumpList().size(), 2);
  // The progress ended with the report.
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);
}

TEST_F(SupportReport, ManifestFaultsAreReportedInTheReport)
{
  const struct
  {
    // A null array means that no manifest is written at all.
    QByteArray manifest;
    const char *status;
    QStringList problems;
  } rows[] = {
    {QByteArray(), "NO MANIFEST FILE", {}},
    {"<manifest><file", "ERROR IN MANIFEST", {}},
    {"<m><file file_name=\"a\" crc32=\"xyz\"/><file file_name=\"b\" crc32=\"\"/><file file_name=\"c\"/>"
     "<file file_name=\"bin/gone\" crc32=\"1234\"/></m>",
     "MODIFIED",
     {"a: INVALID CRC-32 IN MANIFEST", "b: NO CRC-32 IN MANIFEST", "c: NO CRC-32 IN MANIFEST",
      "bin/gone: MISSING"}},
  };
  for (const auto &r : rows) {
    // Takes away the manifest of the row before, which would otherwise still be there for a row
    // that writes none.
    QFile::remove(install_ + "/bin/manifest.xml");
    if (!r.manifest.isNull())
      writeFile(install_ + "/bin/manifest.xml", r.manifest);
    const QStringList lines = report();
    const QString all = lines.join('\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("System Files: ") + r.status)) << all;
    const int section = lines.indexOf("Modified System Files");
    // Without a usable manifest there is nothing to compare, so the section must be absent and
    // indexOf gives -1.
    if (r.problems.isEmpty()) {
      EXPECT_LT(section, 0) << all;
      continue;
    }
    ASSERT_GE(section, 0) << all;
    // The problems come in manifest order. None of a, b and c exists either, yet their faulty CRC
    // entries are what is reported; only bin/gone, whose 1234 is a valid number, counts as
    // missing.
    EXPECT_EQ(lines.mid(section + 2, r.problems.size()), r.problems) << all;
  }
  // An unreadable file gives its own line.
  writeFile(install_ + "/bin/secret", "x");
  QFile::setPermissions(install_ + "/bin/secret", QFileDevice::Permissions());
  writeFile(install_ + "/bin/manifest.xml", "<m><file file_name=\"bin/secret\" crc32=\"ABCD\"/></m>");
  QFile probe(install_ + "/bin/secret");
  if (!probe.open(QIODevice::ReadOnly)) // root reads everything
    EXPECT_TRUE(report().contains("bin/secret: UNREADABLE"));
}

TEST_F(SupportReport, InstalledPackagesWithTheirOwnCheck)
{
  const QString packages = root_.filePath("packages");
  QDir().mkpath(packages);
  window_->packageSystem()->setPackagesDirectory(packages);
  // A package file made with boxtool, installed as the user would.
  const QString source = root_.filePath("src");
  writeFile(source + "/ctl_package.xml", "<package name=\"ctl\" version=\"1.2.3\" sarnel_versions=\"8\" "
                                         "type=\"library\" title=\"CTL Library\"/>");
  writeFile(source + "/ctl/readme.txt", "read me\n");
  const QString shipped = referenceCrc(source + "/ctl/readme.txt");
  QProcess boxtool;
  // The names given to boxtool are relative to this directory, and ctl/readme.txt is found under
  // the same relative name in the installed package.
  boxtool.setWorkingDirectory(source);
  boxtool.start(installedProgram("boxtool"), {"-c", root_.filePath("ctl.kqq"), "ctl_package.xml", "ctl/readme.txt"});
  ASSERT_TRUE(boxtool.waitForFinished(30000));
  ASSERT_EQ(boxtool.exitCode(), 0) << boxtool.readAllStandardError().toStdString();
  QString name = "ctl";
  ASSERT_TRUE(window_->packageSystem()->installPackage(root_.filePath("ctl.kqq"), name, false));
  PackageSystemPackageInfo *info = window_->packageSystem()->find("ctl");
  ASSERT_TRUE(info && info->isInstalled());
  const QString dir = info->baseDirectory();
  ASSERT_TRUE(QFile::exists(dir + "/ctl/readme.txt")) << dir;

  QStringList lines = report();
  EXPECT_TRUE(lines.contains("Installed Packages: 1")) << lines.join('\n');
  int section = lines.indexOf("Installed Packages");
  ASSERT_GE(section, 0) << lines.join('\n');
  EXPECT_EQ(lines.value(section + 1), QString(18, '-'));
  EXPECT_EQ(lines.value(section + 2), "ctl version 1.2.3: OK");

  // Its description changed only: still OK; its file changed: MODIFIED
  // with the CRCs crcmod computes.
  writeFile(dir + "/ctl_package.xml", "<package name=\"ctl\"/>");
  lines = report();
  section = lines.indexOf("Installed Packages");
  // The rewritten description has no version attribute, yet 1.2.3 is still shown, so the report
  // does not take the version from that file anew.
  EXPECT_EQ(lines.value(section + 2), "ctl version 1.2.3: OK") << lines.join('\n');
  writeFile(dir + "/ctl/readme.txt", "changed\n");
  lines = report();
  section = lines.indexOf("Installed Packages");
  EXPECT_EQ(lines.value(section + 2), "ctl version 1.2.3: MODIFIED") << lines.join('\n');
  // A package's problems follow its own line, indented by two spaces, with paths relative to its
  // base directory.
  EXPECT_EQ(lines.value(section + 3), "  ctl/readme.txt: MODIFIED (read 0x" + referenceCrc(dir + "/ctl/readme.txt") +
                                          " expected 0x" + shipped + ")");
  QFile::remove(dir + "/ctl/readme.txt");
  lines = report();
  section = lines.indexOf("Installed Packages");
  EXPECT_EQ(lines.value(section + 3), "  ctl/readme.txt: MISSING") << lines.join('\n');
}

TEST_F(SupportReport, TheHelpCommandShowsItAsANewDocument)
{
  window_->helpSupportReportClicked();
  CodeEdit *report = nullptr;
  // The document's number is left open, since it may depend on what was opened before.
  for (CodeEdit *edit : window_->findChildren<CodeEdit *>())
    if (QRegularExpression("^Report\\d+\\.txt$").match(edit->objectName()).hasMatch())
      report = edit;
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->document()->text().startsWith("Overview\n--------\n"));
}

} // namespace
