/*
 * Exercises reading, editing and saving package descriptions, plus two text helpers: the release
 * notes table and the CRC conversion. The tests share one XML sample, written to a temporary
 * folder or packed into an archive, then loaded and compared field by field. Failures are checked
 * by their exact message text, obtained through errorOf. Saved output is parsed twice, by the
 * external xmllint program and by a second load.
 */
#include "HException.h"
#include "PackageArchive.h"
#include "PackageDescriptionFile.h"
#include "PackagesTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace PackagesTest;

namespace
{
// The first package sits two levels below the root and the second directly under it, so a lookup
// limited to the root's children would pick the wrong one. The doubled semicolon in dependencies,
// the versions 1.2 and 1.10, the name x.y and the repeated description element each feed an edge
// case tested below.
const char *const sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<packages>
  <group>
    <deeper>
      <package name="LPC2000" version="2.1.3" build_version="b77" filetype="" title="NXP LPC2000"
               description="CPU support for the LPC2000 family" type="cpu" author="Ünïcødé Author"
               dependencies="CMSIS;;Base" installation_directory="$(PackagesDir)/lpc"
               installation_directory_prompt="Where?" installation_directory_global_macro_name="LPCDir"
               sarnel_versions="8:3.0-3.7">
        <history>
          <version name="1.2"><description>First <b>bold</b> change</description></version>
          <comment/>
          <version name="1.10"><description>Tenth</description><description>and more</description></version>
          <version name="2.0"><description>Second major</description></version>
          <version name="x.y"><description>odd</description></version>
        </history>
        <installed_file file_name="a.c" crc32="0x1f"/>
      </package>
    </deeper>
  </group>
  <package name="second"/>
</packages>
)";

} // namespace

TEST(PackageDescriptionFileTest, LoadsFromAPathAndAnArchiveMember)
{
  QTemporaryDir dir;
  const QString path = dir.path() + "/lpc_package.xml";
  writeAll(path, sample);
  PackageDescriptionFile fromPath;
  fromPath.loadFile(path);
  PackageArchive archive;
  // The unrelated member comes first, so load must choose the description by its member name and
  // not by position.
  archive.addData("other", QDateTime::currentDateTime(), 0644, "readme");
  archive.addData(sample, QDateTime::currentDateTime(), 0644, "pkg/lpc_package.xml");
  archive.save(dir.path() + "/p.kqq");
  archive.open(dir.path() + "/p.kqq");
  PackageDescriptionFile fromArchive;
  fromArchive.load(archive);
  for (PackageDescriptionFile *file : {&fromPath, &fromArchive})
  {
    EXPECT_EQ(file->name(), "LPC2000");
    EXPECT_EQ(file->version(), "2.1.3");
    EXPECT_EQ(file->buildVersion(), "b77");
    EXPECT_EQ(file->fileType(), "");
    EXPECT_EQ(file->title(), "NXP LPC2000");
    EXPECT_EQ(file->type(), "cpu");
    EXPECT_EQ(file->author(), QString::fromUtf8("Ünïcødé Author"));
    EXPECT_EQ(file->installationDirectory(), "$(PackagesDir)/lpc");
    EXPECT_EQ(file->installationDirectoryPrompt(), "Where?");
    EXPECT_EQ(file->installationDirectoryGlobalMacroName(), "LPCDir");
    EXPECT_EQ(file->supportedVersions(), "8:3.0-3.7");
    // "CMSIS;;Base" splits into three parts; the empty middle one is dropped and the order kept.
    EXPECT_EQ(file->dependencies(), QStringList({"CMSIS", "Base"}));
  }
  // An archive without a description loads as an empty one.
  PackageArchive bare;
  bare.addData("x", QDateTime::currentDateTime(), 0644, "x");
  // The object already holds the LPC2000 description, so this also proves that a load discards the
  // earlier content.
  fromArchive.load(bare);
  EXPECT_TRUE(fromArchive.packageElement().isNull());
  EXPECT_EQ(fromArchive.name(), "");
  // Edits reach the document.
  fromPath.setName("renamed");
  fromPath.setFileType("kqr");
  EXPECT_EQ(fromPath.name(), "renamed");
  EXPECT_EQ(fromPath.fileType(), "kqr");
}

TEST(PackageDescriptionFileTest, ErrorTexts)
{
  QTemporaryDir dir;
  const QString bad = dir.path() + "/bad_package.xml";
  writeAll(bad, "<package name=\"x\">\n<unclosed>\n</package>\n");
  PackageDescriptionFile file;
  const QString loadError = errorOf([&] { file.loadFile(bad); });
  EXPECT_TRUE(loadError.startsWith("cannot load package description file: " + bad + " - ")) << loadError.toStdString();
  // The end tag that does not match is on the file's third line, hence the final ":3". The number
  // in front of it may have any value, but must directly follow a character that is neither a
  // digit nor a space.
  EXPECT_TRUE(loadError.contains(QRegularExpression(" - [^0-9]*[^0-9 ]\\d+:3$"))) << loadError.toStdString();
  EXPECT_EQ(errorOf([&] { file.loadFile(dir.path() + "/none.xml"); }),
            "cannot open package description file: " + dir.path() + "/none.xml");
  PackageArchive archive;
  archive.addData("<package>", QDateTime::currentDateTime(), 0644, "m_package.xml");
  EXPECT_TRUE(errorOf([&] { file.load(archive); }).startsWith("cannot load package description file: m_package.xml - "));

  // Saving refuses to overwrite and leaves the file untouched.
  writeAll(dir.path() + "/good.xml", sample);
  file.loadFile(dir.path() + "/good.xml");
  const QString target = dir.path() + "/out.xml";
  writeAll(target, "keep me");
  EXPECT_EQ(errorOf([&] { file.save(target, false); }), "cannot overwrite package description file" + target);
  EXPECT_EQ(readAll(target), QByteArray("keep me"));
  file.save(target, true);
  EXPECT_EQ(errorOf([&] { file.save(dir.path() + "/no/dir/x.xml", false); }),
            "cannot write package description file " + dir.path() + "/no/dir/x.xml");
  // The output is well-formed XML by an outside checker and loads back.
  QProcess xmllint;
  // The program is found through the search path, so the test needs xmllint installed. With
  // --noout it prints no document, and exit code 0 means the file parsed.
  xmllint.start("xmllint", {"--noout", target});
  ASSERT_TRUE(xmllint.waitForFinished(30000));
  EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
  PackageDescriptionFile reread;
  reread.loadFile(target);
  EXPECT_EQ(reread.author(), QString::fromUtf8("Ünïcødé Author"));
  // Saving indents two spaces per level: group at two, deeper at four.
  EXPECT_TRUE(readAll(target).contains("\n  <group>\n    <deeper>"));
}

TEST(PackageDescriptionFileTest, ReleaseNotesNewestFirstAndCrcTexts)
{
  PackageDescriptionFile file;
  QTemporaryDir dir;
  writeAll(dir.path() + "/d.xml", sample);
  file.loadFile(dir.path() + "/d.xml");
  QMap<QString, QString> changes;
  const QString notes = PackageDescriptionFile::releaseNotes(file.packageElement(), &changes);
  EXPECT_TRUE(notes.startsWith("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td colspan=\"2\">"
                               "<h3>Release Notes</h3></td></tr><tr bgcolor=\"#dedede\"><td><h4>2.0</h4>"));
  EXPECT_TRUE(notes.endsWith("<tr bgcolor=\"#ffffff\"><td></td></tr></table>"));
  // The expected order is by numeric parts, so 1.10 precedes 1.2, and the unparsable x.y comes
  // last. A missing heading gives -1 and breaks the rising chain, since the prefix check above
  // already proved that 2.0 is present.
  const int v20 = notes.indexOf("<h4>2.0<"), v110 = notes.indexOf("<h4>1.10<"), v12 = notes.indexOf("<h4>1.2<"),
            odd = notes.indexOf("<h4>x.y<");
  EXPECT_LT(v20, v110);
  EXPECT_LT(v110, v12);
  EXPECT_LT(v12, odd);
  EXPECT_TRUE(notes.contains("<tr><td></td><td>First <b>bold</b> change</td></tr>"));
  // The two description elements of 1.10 are joined with one space in the map.
  EXPECT_EQ(changes.value("1.10"), "Tenth and more");
  EXPECT_EQ(changes.value("1.2"), "First <b>bold</b> change");

  // The text is lower case and not padded to eight digits. Reading takes either case, with or
  // without the 0x prefix.
  EXPECT_EQ(PackageDescriptionFile::crcText(0x1f), "0x1f");
  EXPECT_EQ(PackageDescriptionFile::crcText(0xBEEF), "0xbeef");
  EXPECT_EQ(PackageDescriptionFile::crcText(0xDEADBEEF), "0xdeadbeef");
  EXPECT_EQ(PackageDescriptionFile::crcValue("0x1F"), 0x1Fu);
  EXPECT_EQ(PackageDescriptionFile::crcValue("abc"), 0xABCu);
  // Unreadable text yields 0, which a caller can't tell from a recorded CRC of 0.
  EXPECT_EQ(PackageDescriptionFile::crcValue("zz"), 0u);
}
