// The text of an ELF file in its editor: data sections listed 16 bytes a
// line, equal byte for byte and address for address to objdump -s; the
// executable sections handed to the disassembler; the sections that are not
// listed.
#include "ElfDisassemblyText.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "HException.h"
#include "LineAddressTable.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace
{
TEST(ElfDisassemblyTextTest, ListingLinesOfShortAndLongSections)
{
  // The bytes run from 0x41 to 0x60, so the text column reads as letters from A on; byte 1 becomes
  // a line feed to show that an unprintable byte is drawn as a dot.
  unsigned char bytes[32];
  for (int i = 0; i < 32; ++i)
    bytes[i] = static_cast<unsigned char>(0x41 + i);
  bytes[1] = 0x0A;
  QStringList two = ElfDisassemblyText::listing(bytes, 32);
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(two[0], QStringLiteral(" 41 0A 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  A.CDEFGHIJKLMNOP"));
  // 20 bytes make one full line and a rest of 4, which starts at byte 16, 0x41 + 16 = 0x51, the
  // letter Q. The 12 absent bytes take 12 * 3 = 36 blanks in the hex column and 12 in the text
  // column.
  QStringList short20 = ElfDisassemblyText::listing(bytes, 20);
  ASSERT_EQ(short20.size(), 2);
  // 4 bytes, then 12 positions of blanks in both columns.
  EXPECT_EQ(short20[1], QStringLiteral(" 51 52 53 54") + QString(36, ' ') + QStringLiteral("  QRST") + QString(12, ' '));
  EXPECT_TRUE(ElfDisassemblyText::listing(bytes, 0).isEmpty());
}

// objdump -s: "Contents of section NAME:" then " addr hex hex hex hex  text".
std::map<QString, std::map<uint32_t, QByteArray>> objdumpContents(const QString &file)
{
  // Maps each section name to its rows, and each row's address to the bytes shown there, so a
  // listed line can be looked up by section and address.
  std::map<QString, std::map<uint32_t, QByteArray>> sections;
  QProcess p;
  p.start(QStringLiteral(ARM_OBJDUMP), {QStringLiteral("-s"), file});
  EXPECT_TRUE(p.waitForFinished(60000));
  QString current;
  const QRegularExpression header(QStringLiteral("^Contents of section (\\S+):"));
  for (const QString &line : QString::fromLatin1(p.readAllStandardOutput()).split('\n')) {
    const auto h = header.match(line);
    if (h.hasMatch()) {
      current = h.captured(1);
      continue;
    }
    // Skips what comes before the first section header, and the empty lines.
    if (current.isEmpty() || !line.startsWith(' '))
      continue;
    // The address, then up to four groups of 8 digits, then two blanks and
    // the text.
    const int text = int(line.indexOf(QStringLiteral("  "), 1));
    const QString body = text > 0 ? line.mid(1, text - 1) : line.mid(1);
    const QStringList fields = body.split(' ', Qt::SkipEmptyParts);
    if (fields.isEmpty())
      continue;
    bool ok = false;
    const uint32_t address = fields[0].toUInt(&ok, 16);
    if (!ok)
      continue;
    QByteArray bytes;
    // Field 0 is the address; the remaining groups are joined, so "00010203 04050607" becomes 8
    // bytes. The last group may be shorter than 8 digits.
    for (int i = 1; i < fields.size(); ++i)
      bytes += QByteArray::fromHex(fields[i].toLatin1());
    sections[current][address] = bytes;
  }
  return sections;
}

TEST(ElfDisassemblyTextTest, DataListingEqualsObjdump)
{
  if (!*LISTING_PROGRAM || !*ARM_OBJDUMP)
    GTEST_SKIP() << "arm-none-eabi-gcc or objdump not found";
  ElfFile file;
  file.load(Path(QStringLiteral(LISTING_PROGRAM)));
  QStringList lines;
  LineAddressTable table;
  QStringList disassembled;
  // The two callbacks stand in for the real header and disassembler. The second one adds a line
  // but leaves the address table alone, so the comparison below passes over the .text lines.
  ElfDisassemblyText::build(
      file, [](ElfFile &, QStringList &l) { l << QStringLiteral("; header"); },
      [&disassembled](ElfSection *section, QStringList &l, LineAddressTable &) {
        disassembled << section->name();
        l << QStringLiteral("  disassembly of ") + section->name();
      },
      lines, table);
  EXPECT_EQ(lines.first(), QStringLiteral("; header"));
  EXPECT_EQ(disassembled, QStringList{".text"});
  EXPECT_TRUE(lines.contains(QStringLiteral("section .text")));
  EXPECT_FALSE(lines.contains(QStringLiteral("section .bss")));      // no contents
  EXPECT_FALSE(lines.contains(QStringLiteral("section .comment")));  // not loaded
  EXPECT_FALSE(lines.contains(QStringLiteral("section .debug_info")));

  // Every listed section, every line: the bytes objdump shows at its address.
  const auto reference = objdumpContents(QStringLiteral(LISTING_PROGRAM));
  int listed = 0;
  QString section;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(QStringLiteral("section "))) {
      section = lines[i].mid(8);
      continue;
    }
    uint32_t address = 0, length = 0;
    if (!table.addressForLine(uint32_t(i), &address, &length))
      continue;
    ++listed;
    ASSERT_TRUE(reference.count(section)) << section.toStdString();
    const auto &rows = reference.at(section);
    ASSERT_TRUE(rows.count(address)) << section.toStdString() << " " << std::hex << address;
    const QByteArray expected = rows.at(address);
    QByteArray ours;
    // The hex column is 16 cells of 3 characters, 48 in all. Cutting there keeps text such as "41"
    // in the right column from being parsed as bytes.
    for (const QString &hex : lines[i].left(48).split(' ', Qt::SkipEmptyParts))
      ours += QByteArray::fromHex(hex.toLatin1());
    EXPECT_EQ(ours.toHex(), expected.toHex()) << section.toStdString() << " line " << i;
    // The table must also lead back from the address to the same line.
    uint32_t back = 0;
    ASSERT_TRUE(table.lineForAddress(address, &back));
    EXPECT_EQ(back, uint32_t(i));
  }
  // Keeps the loop from passing with nothing compared: the two constant tables alone hold 20 + 32
  // = 52 bytes, which need at least 4 lines of 16.
  EXPECT_GE(listed, 4);
  for (const char *name : {".rodata", ".data"})
    EXPECT_TRUE(lines.contains(QStringLiteral("section ") + QLatin1String(name))) << name;

  // A file that is not ELF: the text of the error.
  QTemporaryDir dir;
  const QString notElf = dir.filePath(QStringLiteral("notes.txt"));
  QFile text(notElf);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  // 200 bytes are more than the 52 of a 32-bit ELF header, so the content and not a short file is
  // what load() has to reject.
  text.write(QByteArray(200, 'x'));
  text.close();
  ElfFile bad;
  try {
    bad.load(Path(notElf));
    FAIL() << "no error";
  } catch (const HException &e) {
    EXPECT_EQ(QString::fromStdString(e.text()), QStringLiteral("invalid ELF file: ") + notElf);
  }
}
}

#include "CodeEditDocument.h"
#include "ElfDisassemblyCodeEdit.h"
#include "GuiTestSupport.h"

namespace
{
TEST(ElfDisassemblyCodeEditTest, FillsReloadsAndReportsErrors)
{
  if (!*LISTING_PROGRAM)
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  // Another test of the same program may have created the application already, and Qt allows one
  // at a time.
  if (!QCoreApplication::instance())
    testApplication();
  QTemporaryDir dir;
  // The test overwrites the file later, so it works on a copy and leaves the listing program
  // intact for the other tests.
  const QString copy = dir.filePath(QStringLiteral("program.elf"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(LISTING_PROGRAM), copy));
  QStringList reported;
  // Reporter and disassembler are static, shared by all editors. The reporter writes to a local
  // list, which is why both are reset at the end.
  ElfDisassemblyCodeEdit::setErrorReporter(
      [&reported](const QString &heading, const QString &text) { reported << heading + ": " + text; });
  ElfDisassemblyCodeEdit::setSectionDisassembler([](ElfSection *, QStringList &lines, LineAddressTable &) {
    lines << QStringLiteral("  (instructions)");
  });
  ElfDisassemblyCodeEdit edit(nullptr, copy);
  EXPECT_EQ(edit.windowTitle(), QStringLiteral("program.elf"));
  ASSERT_TRUE(edit.fill(true));
  EXPECT_TRUE(edit.document()->isReadOnly());
  EXPECT_GT(edit.lineAddresses().count(), 3);
  EXPECT_TRUE(reported.isEmpty());
  // A file that is no longer ELF: an empty text; the report only when asked.
  QFile f(copy);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray(100, 'z'));
  f.close();
  // reload() fails without a report and clears the address table too, so no line keeps an address
  // of the former file.
  EXPECT_FALSE(edit.reload());
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_EQ(edit.lineAddresses().count(), 0);
  // The argument asks for the report: the same failure now yields exactly one message, naming the
  // file.
  EXPECT_FALSE(edit.fill(true));
  ASSERT_EQ(reported.size(), 1);
  EXPECT_EQ(reported[0], QStringLiteral("Error disassembling: invalid ELF file: ") + copy);
  ElfDisassemblyCodeEdit::setErrorReporter(nullptr);
  ElfDisassemblyCodeEdit::setSectionDisassembler(nullptr);
}
}
