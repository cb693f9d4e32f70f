// The ELF editor reads its file from the shared files it is given and gives
// it back; a file rebuilt on disk makes the listing stale, and reloading it
// lists the new file's sections as readelf reads them.
#include "ElfDisassemblyCodeEdit.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"

#include "CodeEditDocument.h"
#include "GuiTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Implements create() so that the test opens real ELF files through the shared files and can ask
// count() whether one is still held.
class PlainFiles : public ElfDwarfFiles
{
protected:
  ElfDwarfFile *create(const Path &path, bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1,
                       bool dwarfOption2, bool loadBySections) override
  {
    auto *file = new ElfDwarfFile(path);
    try {
      file->open(loadDebugInfo, addressOffset, dwarfOption1, dwarfOption2, loadBySections);
    } catch (...) {
      // When open() throws, the new object has not been returned to anyone yet, so it must be
      // freed here before the exception travels on.
      delete file;
      throw;
    }
    return file;
  }
};

// The loaded sections with contents, in index order, as readelf lists them.
QStringList readelfLoadedSections(const QString &file)
{
  QProcess readelf;
  readelf.start(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-S"), QStringLiteral("-W"), file});
  EXPECT_TRUE(readelf.waitForFinished(60000));
  QStringList names;
  // The four unnamed columns are address, offset, size and entry size; the flags after them must
  // contain A. Requiring PROGBITS leaves out .bss, which is NOBITS. The size is not tested, so an
  // empty .text of an object file counts as well.
  const QRegularExpression row(QStringLiteral(R"(^\s*\[\s*\d+\]\s+(\S+)\s+PROGBITS\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S*A\S*)\s)"));
  for (const QString &line : QString::fromUtf8(readelf.readAllStandardOutput()).split('\n'))
    if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
      names << m.captured(1);
  return names;
}

QStringList listedSections(ElfDisassemblyCodeEdit &editor)
{
  QStringList names;
  // The prefix "section " is 8 characters long, so mid(8) turns "section .rodata" into ".rodata".
  for (const QString &line : editor.document()->text().split('\n'))
    if (line.startsWith(QStringLiteral("section ")))
      names << line.mid(8).trimmed();
  return names;
}

// Overwrites the source and builds the object from it. A source that cannot be written, a compiler
// that cannot be started and a compile error all give false.
bool compile(const QString &source, const QString &object, const QByteArray &text)
{
  QFile file(source);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(text);
  file.close();
  return QProcess::execute(QStringLiteral("arm-none-eabi-gcc"),
                           {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), QStringLiteral("-O1"),
                            QStringLiteral("-c"), QStringLiteral("-o"), object, source}) == 0;
}

TEST(ElfDisassemblyCodeEditTest, ReadsThroughTheSharedFilesAndReloadsARebuiltFile)
{
  testApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath(QStringLiteral("part.c"));
  const QString object = dir.filePath(QStringLiteral("part.o"));
  ASSERT_TRUE(compile(source, object, "const char table[20] = \"constant table\";\n"));

  PlainFiles files;
  QStringList opened;
  std::vector<ElfDwarfFile *> given, back;
  // Both callbacks record the pointers that pass through them, so the test can compare what the
  // editor was given with what it gave back.
  ElfDisassemblyCodeEdit::setFileSource(
    [&](const QString &path) {
      opened << path;
      ElfDwarfFile *file = files.open(Path(path), true, 0, false, false, true);
      given.push_back(file);
      return file;
    },
    [&](ElfDwarfFile *file) {
      back.push_back(file);
      files.close(file);
    });

  ElfDisassemblyCodeEdit editor(nullptr, object);
  ASSERT_TRUE(editor.fill(false));
  EXPECT_EQ(opened, QStringList{object});
  ASSERT_EQ(given.size(), 1u);
  // The editor returns the very file it was given before fill() ends; from then on it works
  // without an open file.
  EXPECT_EQ(back, given);
  EXPECT_EQ(files.count(), 0);
  const QStringList before = readelfLoadedSections(object);
  ASSERT_FALSE(before.isEmpty());
  EXPECT_EQ(listedSections(editor), before);
  EXPECT_FALSE(editor.isStale());

  // The file rebuilt with a section of its own as well; its time moved on.
  QFileInfo info(object);
  // Read before the second build, because the new file time is derived from it.
  const QDateTime first = info.lastModified();
  ASSERT_TRUE(compile(source, object,
                      "const char table[20] = \"constant table\";\nint counter = 7;\nint next(void) { return ++counter; }\n"
                      "__attribute__((section(\".added\"))) const int added[4] = {1, 2, 3, 4};\n"));
  QFile rebuilt(object);
  // Changing the file time needs an open file, and ReadWrite opens it without truncating the
  // object just built.
  ASSERT_TRUE(rebuilt.open(QIODevice::ReadWrite));
  // Two builds in quick succession could carry the same time; ten seconds on, the change is
  // certain to show.
  ASSERT_TRUE(rebuilt.setFileTime(first.addSecs(10), QFileDevice::FileModificationTime));
  rebuilt.close();
  EXPECT_TRUE(editor.isStale());
  const QStringList after = readelfLoadedSections(object);
  // Without a difference between the two lists, the comparison after reload() would also pass on
  // the old listing.
  ASSERT_NE(after, before);
  ASSERT_TRUE(editor.reload());
  EXPECT_EQ(listedSections(editor), after);
  EXPECT_FALSE(editor.isStale());
  EXPECT_EQ(files.count(), 0);

  // A file that is not ELF: nothing listed, nothing left open.
  QFile junk(object);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
  junk.write("not an executable\n");
  junk.close();
  EXPECT_FALSE(editor.reload());
  EXPECT_TRUE(listedSections(editor).isEmpty());
  EXPECT_EQ(files.count(), 0);

  // The file source is static and its callbacks refer to locals of this test, so it is reset
  // before they go out of scope.
  ElfDisassemblyCodeEdit::setFileSource({}, {});
}
} // namespace
