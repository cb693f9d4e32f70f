/*
 * Tests the renaming at two levels: directly on SectionRenamer with short strings, and through the
 * installed mungeas program on files in a temporary directory. The end-to-end case compiles C to a
 * listing with the cross compiler's cc1, renames it in place, assembles it and reads the section
 * and symbol tables back from the object. The compile, rename and assemble steps assert success
 * because later steps read their results. The refusal case checks exit status, messages and file
 * contents.
 */
#include "ProgramTestSupport.h"
#include "SectionRenamer.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace programtest;

namespace {

const QString program = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/mungeas");

// Asks the gcc driver where it keeps a helper such as cc1. canonicalFilePath gives an empty string
// for a path that does not exist, so callers detect a missing tool with isEmpty.
QString toolPath(const char *name)
{
  ToolRun r = run("arm-none-eabi-gcc", {QString("-print-prog-name=") + name});
  return QFileInfo(QString::fromLocal8Bit(r.out.trimmed())).canonicalFilePath();
}

TEST(SectionRenamer, RewritesOnlyTheFourStandardSections)
{
  SectionRenamer r(".fast", ".mydata", ".mybss", ".myconst");
  // Bare .section lines gain attributes, while those with flags keep them as written. The label
  // "text:" and the operand in "ldr r0, .text" show that only the first word of a line counts as a
  // directive.
  const QString in = "\t.text\n"
                     "\t.data\n"
                     "\t.bss\n"
                     "\t.section\t.rodata\n"
                     "\t.section\t.rodata,\"a\"\n"
                     "\t.section\t.text.main,\"ax\",%progbits\n"
                     "\t.section\t.rodata.str1.4,\"aMS\",%progbits,1\n"
                     "\t.pushsection .data\n"
                     "\t.text\t1\n"
                     "\t.text\t@ comment\n"
                     "\tldr r0, .text\n"
                     "text:\n";
  const QString want = "\t.section\t.fast,\"ax\",%progbits\n"
                       "\t.section\t.mydata,\"aw\",%progbits\n"
                       "\t.section\t.mybss,\"aw\",%nobits\n"
                       "\t.section\t.myconst,\"a\",%progbits\n"
                       "\t.section\t.myconst,\"a\"\n"
                       "\t.section\t.text.main,\"ax\",%progbits\n"
                       "\t.section\t.rodata.str1.4,\"aMS\",%progbits,1\n"
                       "\t.pushsection\t.mydata,\"aw\",%progbits\n"
                       "\t.section\t.fast,\"ax\",%progbits\n\t.subsection\t1\n"
                       "\t.section\t.fast,\"ax\",%progbits\n"
                       "\tldr r0, .text\n"
                       "text:\n";
  EXPECT_EQ(r.rename(in).toStdString(), want.toStdString());
  // Replacing each name by itself must give the listing back unchanged, without expanding .text to
  // .section.
  SectionRenamer same(".text", ".data", ".bss", ".rodata");
  EXPECT_EQ(same.rename(in), in);
}

TEST(SectionRenamer, SectionNames)
{
  EXPECT_TRUE(SectionRenamer::isValidName(".fast_code$1"));
  EXPECT_FALSE(SectionRenamer::isValidName(""));
  EXPECT_FALSE(SectionRenamer::isValidName(".a b"));
  EXPECT_FALSE(SectionRenamer::isValidName(".a;rm"));
  EXPECT_FALSE(SectionRenamer::isValidName(".a,\"ax\""));
  EXPECT_FALSE(SectionRenamer::isValidName(QString::fromUtf8(".ä")));
}

// A listing from the real compiler, renamed, assembled and read back.
TEST(Mungeas, RenamedSectionsShowInTheObject)
{
  const QString cc1 = toolPath("cc1");
  const QString as = toolPath("as");
  ASSERT_FALSE(cc1.isEmpty());
  ASSERT_FALSE(as.isEmpty());
  QTemporaryDir dir;
  const QString source = dir.filePath("m.c");
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Each definition lands in a different section: f in code, counter in initialised data, zeroed
  // in zeroed data, table in constants.
  f.write("int counter = 3;\nint zeroed;\nconst int table[4] = {1, 2, 3, 4};\n"
          "int f(int i) { zeroed += i; return table[i & 3] + counter; }\n");
  f.close();
  // Blanks, a dollar sign and quotes in the file name check that the path reaches the tools as a
  // single argument.
  const QString listing = dir.filePath("m $1 'x'.asm");
  ToolRun compile = run(cc1, {"-quiet", "-mcpu=cortex-m3", "-mthumb", "-O1", source, "-o", listing});
  ASSERT_EQ(compile.status, 0) << compile.err.toStdString();
  ToolRun munge = run(program, {listing, ".fast", ".mydata", ".mybss", ".myconst"});
  ASSERT_EQ(munge.status, 0) << munge.err.toStdString();
  const QString object = dir.filePath("m.o");
  ToolRun assemble = run(as, {"-mcpu=cortex-m3", "-mthumb", listing, "-o", object});
  ASSERT_EQ(assemble.status, 0) << assemble.err.toStdString();
  ToolRun sections = run("arm-none-eabi-readelf", {"-S", "-W", object});
  for (const char *name : {".fast", ".mydata", ".mybss", ".myconst"})
    EXPECT_TRUE(sections.out.contains(QByteArray(" ") + name + " ")) << name << sections.out.toStdString();
  ToolRun symbols = run("arm-none-eabi-objdump", {"-t", object});
  const QString table = QString::fromLocal8Bit(symbols.out);
  // An objdump symbol line gives the type letter, F for function or O for object, then section,
  // size and name; matching them together ties each symbol to its section.
  EXPECT_TRUE(table.contains(QRegularExpression("F \\.fast\\s+[0-9a-f]+ f\\n"))) << table.toStdString();
  EXPECT_TRUE(table.contains(QRegularExpression("O \\.mydata\\s+[0-9a-f]+ counter\\n"))) << table.toStdString();
  EXPECT_TRUE(table.contains(QRegularExpression("O \\.mybss\\s+[0-9a-f]+ zeroed\\n"))) << table.toStdString();
  EXPECT_TRUE(table.contains(QRegularExpression("O \\.myconst\\s+[0-9a-f]+ table\\n"))) << table.toStdString();
}

TEST(Mungeas, BadInputIsRefusedAndTheFileKept)
{
  QTemporaryDir dir;
  ToolRun usage = run(program, {"a.s", ".t"});
  EXPECT_EQ(usage.status, 1);
  EXPECT_TRUE(usage.err.startsWith("usage: mungeas")) << usage.err.toStdString();
  ToolRun missing = run(program, {dir.filePath("none.s"), ".a", ".b", ".c", ".d"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.startsWith("error: cannot read ")) << missing.err.toStdString();
  const QString listing = dir.filePath("k.s");
  writeFile(listing, "\t.text\n");
  ToolRun badName = run(program, {listing, ".a b", ".b", ".c", ".d"});
  EXPECT_EQ(badName.status, 1);
  EXPECT_EQ(badName.err.toStdString(), "error: not a section name: \".a b\"\n");
  EXPECT_EQ(readFile(listing), "\t.text\n");
  const QString binary = dir.filePath("b.s");
  // The explicit length is needed because the data holds a NUL: seven bytes of directive, the NUL
  // and one more make 9.
  writeFile(binary, QByteArray("\t.text\n\0\x01", 9));
  ToolRun notText = run(program, {binary, ".a", ".b", ".c", ".d"});
  EXPECT_EQ(notText.status, 1);
  EXPECT_EQ(readFile(binary).size(), 9);
}

} // namespace
