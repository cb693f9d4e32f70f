#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace programtest;

namespace {

const QString prepcopy = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/prepcopy");
const QString data = QStringLiteral(MORVALEN_TEST_DATA "/data");
const QString installDirectory = QStringLiteral(MORVALEN_INSTALL_TREE);
const QString boardMacros = QStringLiteral("Board=Kit;Vendor=A\\;B;FlashStart=0;WithRam=1;RamSize=0x8000;Note=x<y&\"z\"");

} // namespace

// Macros in every attribute, directives carried out, includes relative to
// the file, comments dropped, two blanks per level, escaped ";" kept.
TEST(PrepcopyTest, GoldenOutput)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("out.xml");
  ToolRun r = run(prepcopy, {data + "/board.xml", out, boardMacros, "Board_Memory_Definition_File"}, data);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty());
  const QByteArray text = readFile(out);
  EXPECT_EQ(text.toStdString(), readFile(data + "/board.golden.xml").toStdString());
  EXPECT_FALSE(text.contains("<!--"));
  EXPECT_TRUE(text.contains("\n    <ProgramSection name=\".data\" />\n"));
  if (*PREPCOPY_XMLLINT) {
    const ToolRun lint = run(PREPCOPY_XMLLINT, {"--noout", out});
    EXPECT_EQ(lint.status, 0) << lint.err.toStdString();
    EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();
  }
}

TEST(PrepcopyTest, MacrosAndDocumentType)
{
  QTemporaryDir dir;
  const QString in = dir.filePath("in.xml"), out = dir.filePath("out.xml");
  ASSERT_TRUE(writeFile(in, "<Root a=\"$(A)\" b=\"$(B)\" c=\"$(C:fallback)\"><!-- gone --><x y=\"$(A)$(A)\"/></Root>\n"));
  // Without macros the references stay; no document type of its own.
  ToolRun r = run(prepcopy, {in, out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(out).toStdString(),
            "<Root a=\"$(A)\" b=\"$(B)\" c=\"fallback\">\n  <x y=\"$(A)$(A)\" />\n</Root>\n");
  r = run(prepcopy, {in, out, "A=1;B=x\\;y", "Linker_Placement_File"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(out).toStdString(), "<!DOCTYPE Linker_Placement_File>\n"
                                         "<Root a=\"1\" b=\"x;y\" c=\"fallback\">\n  <x y=\"11\" />\n</Root>\n");
  // With five arguments the fourth is no document type.
  r = run(prepcopy, {in, out, "A=1", "Linker_Placement_File", "extra"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(readFile(out).contains("DOCTYPE"));
}

TEST(PrepcopyTest, Failures)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("out.xml");
  auto document = [&](const char *name, const QByteArray &text) {
    const QString path = dir.filePath(name);
    writeFile(path, text);
    return path;
  };
  const struct
  {
    QStringList arguments;
    QString message;
  } cases[] = {
    {{}, prepcopy + ": <infile> <outfile> [macro1=value;macro2=value;..]\n"},
    {{data + "/board.xml"}, prepcopy + ": <infile> <outfile> [macro1=value;macro2=value;..]\n"},
    {{dir.filePath("none.xml"), out}, "load error couldn't read " + dir.filePath("none.xml") + " at 0\n"},
    {{document("bad.xml", "<Root>\n  <a>\n</Root>\n"), out}, "load error tagName mismatch at 3\n"},
    // The installation directory reaches include names.
    {{document("inc.xml", "<Root>\n  <include filename=\"$(TolmDir)/no/such.xml\"/>\n</Root>\n"), out},
     "XmlPP::processConditionals(): error \"couldn't read " + installDirectory + "/no/such.xml\" in include file " +
       installDirectory + "/no/such.xml line:0\n"},
    {{data + "/board.xml", dir.filePath("no/dir/out.xml")}, "couldn't write " + dir.filePath("no/dir/out.xml") + "\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    ToolRun r = run(prepcopy, c.arguments, data);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(), c.message.toStdString());
    EXPECT_FALSE(QFileInfo::exists(out));
  }
}

// A document cut short (a truncated download or copy) is not well-formed
// XML: it fails like any other bad input, naming the file and the last line,
// writes nothing, and an input that is its own output stays as it was.
// Whether a prefix is well-formed is taken from xmllint where it is there.
TEST(PrepcopyTest, IncompleteDocumentsFailAndKeepTheInput)
{
  QTemporaryDir dir;
  const QByteArray whole = readFile(data + "/board.xml");
  ASSERT_FALSE(whole.isEmpty());
  const int rootEnd = int(whole.lastIndexOf("</Root>")) + 7;
  struct Case
  {
    QString name;
    QByteArray text;
  };
  QList<Case> cases;
  for (int cut = 0; cut < rootEnd; cut += 1 + rootEnd / 40)
    cases.append({QStringLiteral("cut at %1").arg(cut), whole.left(cut)});
  cases.append({QStringLiteral("cut before the last >"), whole.left(rootEnd - 1)});
  cases.append({QStringLiteral("plain text"), QByteArray("hello, world\nno markup here\n")});
  cases.append({QStringLiteral("a program"), readFile(prepcopy)});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    if (*PREPCOPY_XMLLINT) {
      const QString probe = dir.filePath("probe.xml");
      ASSERT_TRUE(writeFile(probe, c.text));
      EXPECT_NE(run(PREPCOPY_XMLLINT, {"--noout", "--nonet", probe}).status, 0) << "xmllint takes it as well-formed";
    }
    const QString in = dir.filePath("cut input.xml"), out = dir.filePath("out.xml");
    ASSERT_TRUE(writeFile(in, c.text));
    QFile::remove(out);
    const int lines = int(c.text.count('\n')) + 1;
    ToolRun r = run(prepcopy, {in, out, boardMacros}, data);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(),
              QStringLiteral("load error no complete document element in %1 at %2\n").arg(in).arg(lines).toStdString());
    EXPECT_FALSE(QFileInfo::exists(out));
    r = run(prepcopy, {in, in, boardMacros}, data);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(in), c.text) << "the input was overwritten";
  }
}
