/*
 * Checks the listing of a program's ARM build attributes against readelf, and the choice of
 * whether a file's sections are loaded. The fixture compiles a small C program for several
 * processors; readelfAttributes and ourAttributes then bring both listings into the same pairs of
 * tag and value so that they can be compared whole. Cases no compiler would produce use a minimal
 * ELF image assembled byte by byte in memory. Those tests do not use the fixture, so they also run
 * where the ARM toolchain is missing.
 */
#include "ARMAttributes.h"
#include "ARMSectionLoading.h"
#include "ElfFile.h"
#include "Path.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Error output is merged into the returned text, so a failed compile can show its messages in the
// test report. A program that crashed yields status -1, which no caller can mistake for success.
QString run(const QString &program, const QStringList &args, int *status = nullptr)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  p.waitForFinished(60000);
  if (status)
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAll());
}

// How readelf spells the values of the tags our programs carry, by the
// numbers of the ARM build-attributes standard: the tag number and the text
// of each value from 0 up.
struct ReadelfTag
{
  // Spelled as readelf prints it, which need not be the spelling of our own listing.
  const char *name;
  // Given to ARMAttributes::tagName to get our listing's name for the same tag.
  int tag;
  // The position in the list is the attribute's number, so entries must not be reordered or left
  // out.
  QStringList values;
};

const QList<ReadelfTag> &readelfTags()
{
  static const QList<ReadelfTag> tags = {
    {"Tag_ARM_ISA_use", 8, {"No", "Yes"}},
    {"Tag_THUMB_ISA_use", 9, {"No", "Thumb-1", "Thumb-2", "Yes"}},
    {"Tag_FP_arch", 10, {"No", "VFPv1", "VFPv2", "VFPv3", "VFPv3-D16", "VFPv4", "VFPv4-D16",
                         "FP for ARMv8", "FPv5/FP-D16 for ARMv8"}},
    {"Tag_ABI_PCS_wchar_t", 18, {"None", "??? 1", "2", "??? 3", "4"}},
    {"Tag_ABI_FP_denormal", 20, {"Unused", "Needed", "Sign only"}},
    {"Tag_ABI_FP_exceptions", 21, {"Unused", "Needed"}},
    {"Tag_ABI_FP_number_model", 23, {"None", "Finite", "RTABI", "IEEE 754"}},
    {"Tag_ABI_align_needed", 24, {"None", "8-byte", "4-byte", "??? 3"}},
    {"Tag_ABI_align_preserved", 25, {"None", "8-byte, except leaf SP", "8-byte"}},
    {"Tag_ABI_enum_size", 26, {"Unused", "small", "int", "forced to int"}},
    {"Tag_ABI_HardFP_use", 27, {"As Tag_FP_arch", "SP only", "Reserved", "Deprecated"}},
    {"Tag_ABI_VFP_args", 28, {"AAPCS", "VFP registers", "custom", "compatible"}},
    {"Tag_ABI_optimization_goals", 30, {"None", "Prefer Speed", "Aggressive Speed", "Prefer Size",
                                        "Aggressive Size", "Prefer Debug", "Aggressive Debug"}},
    {"Tag_CPU_unaligned_access", 34, {"None", "v6"}},
    {"Tag_ABI_FP_16bit_format", 38, {"None", "IEEE 754", "Alternative Format"}},
  };
  return tags;
}

// readelf -A's file attributes as (tag name of our listing, value as our
// listing spells it), in readelf's order.
QList<QPair<QString, QString>> readelfAttributes(const QString &path)
{
  QList<QPair<QString, QString>> result;
  const QStringList lines = run(ARM_READELF, {"-A", path}).split('\n');
  // Only attribute lines start with two blanks and "Tag_"; readelf's headings do not match and are
  // passed over.
  static const QRegularExpression attribute(QStringLiteral("^  (Tag_\\w+): (.*)$"));
  for (const QString &line : lines) {
    const auto m = attribute.match(line);
    if (!m.hasMatch())
      continue;
    const QString name = m.captured(1);
    QString value = m.captured(2);
    // readelf quotes the processor names, while our listing shows them bare.
    if (name == "Tag_CPU_name" || name == "Tag_CPU_raw_name") {
      value.remove('"');
      result.append({name, value});
    } else if (name == "Tag_CPU_arch") {
      // Our listing puts "ARM " in front of the architecture, so readelf's "v7" has to become "ARM
      // v7".
      result.append({name, "ARM " + value});
    } else if (name == "Tag_CPU_arch_profile") {
      // Our listing gives the profile as its letter. An unknown word fails the expectation but
      // still adds a pair, so the comparison goes on and shows the difference.
      const QMap<QString, QString> profiles = {
        {"Application", "A"}, {"Realtime", "R"}, {"Microcontroller", "M"}, {"Classic", "S"}};
      EXPECT_TRUE(profiles.contains(value)) << qPrintable(line);
      result.append({name, profiles.value(value)});
    } else {
      bool found = false;
      for (const ReadelfTag &t : readelfTags()) {
        if (name != QLatin1String(t.name))
          continue;
        // A value missing from the table gives -1, which is reported here with the full readelf
        // line.
        const int number = int(t.values.indexOf(value));
        EXPECT_GE(number, 0) << "readelf value not in the table: " << qPrintable(line);
        result.append({ARMAttributes::tagName(t.tag), QString::number(number)});
        found = true;
      }
      // A tag the table lacks would otherwise vanish from the expected list and surface only as a
      // puzzling mismatch later.
      EXPECT_TRUE(found) << "readelf tag not in the table: " << qPrintable(line);
    }
  }
  return result;
}

// Relies on the listing's layout: a heading, an empty line, the attributes and a closing empty
// line. Hence the loop starts at 2 and stops one short of the end.
QList<QPair<QString, QString>> ourAttributes(const QStringList &listing)
{
  QList<QPair<QString, QString>> result;
  for (int i = 2; i < listing.size() - 1; ++i) {
    const QString line = listing[i];
    // Only the first blank separates, because values contain blanks themselves: "Tag_CPU_arch ARM
    // v7" splits into "Tag_CPU_arch" and "ARM v7".
    const int blank = int(line.indexOf(' '));
    const QString name = line.left(blank);
    if (name == "Tag_File")
      continue; // readelf shows the file subsection as its heading
    result.append({name, line.mid(blank + 1)});
  }
  return result;
}

// Supplies a temporary directory with one C source and compiles it with the options a test asks
// for.
class ARMAttributesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Both paths are set when the test is built; an empty one skips the test instead of failing
    // it.
    if (QString(ARM_GCC).isEmpty() || QString(ARM_READELF).isEmpty())
      GTEST_SKIP() << "arm-none-eabi-gcc or arm-none-eabi-readelf missing";
    ASSERT_TRUE(tmp.isValid());
    QFile source(tmp.filePath("p.c"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // The float multiplication gives the program floating-point code, and the volatile result
    // keeps the call's value in use under -O1. _start is defined here because -nostdlib leaves out
    // the usual start-up code. The file is flushed and closed when SetUp returns, before build
    // hands it to the compiler.
    source.write("float scale(float a, float b) { return a * b; }\n"
                 "void _start(void) { volatile int r = (int)scale(1.5f, 2.0f); (void)r; for (;;); }\n");
  }

  QString build(const QString &name, const QStringList &options)
  {
    const QString out = tmp.filePath(name);
    int status = 0;
    // -lgcc stands after the source because the linker searches libraries in order; it supplies
    // the software float routines for processors without a floating-point unit.
    const QString text = run(ARM_GCC, options + QStringList{"-nostdlib", "-O1", "-o", out, tmp.filePath("p.c"), "-lgcc"},
                             &status);
    // An EXPECT is needed here, as googletest's ASSERT macros work only in functions that return
    // void.
    EXPECT_EQ(status, 0) << qPrintable(text);
    return out;
  }

  QTemporaryDir tmp;
};

// The listing's tags and values are those readelf reads from the same
// programs: the plain example, Cortex-M0, Cortex-M4F with the hard-float
// ABI, and an ARM926 in ARM state.
TEST_F(ARMAttributesTest, ListingMatchesReadelf)
{
  const QList<QPair<QString, QStringList>> programs = {
    {"example.elf", {"-mcpu=cortex-m3", "-mthumb"}},
    {"m0.elf", {"-mcpu=cortex-m0", "-mthumb"}},
    {"m4f.elf", {"-mcpu=cortex-m4", "-mthumb", "-mfpu=fpv4-sp-d16", "-mfloat-abi=hard"}},
    {"arm926.elf", {"-mcpu=arm926ej-s", "-marm"}},
  };
  for (const auto &program : programs) {
    SCOPED_TRACE(qPrintable(program.first));
    const QString path = build(program.first, program.second);
    ElfFile file;
    file.load(Path(path));
    QStringList listing;
    ARMAttributes::describe(file, listing);
    // Asserted because the next lines index the list directly.
    ASSERT_GE(listing.size(), 4);
    EXPECT_EQ(listing[0], "section .ARM.attributes");
    EXPECT_EQ(listing[1], "");
    EXPECT_EQ(listing.last(), "");
    EXPECT_TRUE(listing[2].startsWith("Tag_File ")) << qPrintable(listing[2]);
    const auto expected = readelfAttributes(path);
    // Without this, a readelf run that printed no attributes could match an empty listing and
    // pass.
    ASSERT_FALSE(expected.isEmpty());
    // The order of the attributes has to agree as well, not just their values.
    EXPECT_EQ(ourAttributes(listing), expected) << qPrintable(listing.join('\n'));
  }
}

// The processor options take the architecture from Tag_CPU_arch.
TEST_F(ARMAttributesTest, ProcessorArchitectureFromTheFile)
{
  const QList<QPair<QStringList, QString>> cases = {
    {{"-mcpu=cortex-m0", "-mthumb"}, "v6M"},
    {{"-mcpu=cortex-m4", "-mthumb"}, "v7EM"},
    {{"-mcpu=arm926ej-s", "-marm"}, "v5TE"},
    {{"-mcpu=arm7tdmi", "-marm"}, "v4T"},
  };
  int n = 0;
  for (const auto &c : cases) {
    // The counter gives each program its own file name: a0.elf, a1.elf and so on.
    const QString path = build(QString("a%1.elf").arg(n++), c.first);
    ElfFile file;
    file.load(Path(path));
    EXPECT_EQ(ARMAttributes::projectArchitecture(ARMAttributes::cpuArch(file)), c.second)
        << qPrintable(c.first.join(' '));
  }
  // Number 14 has a name for the listing but no counterpart among the project's architectures, so
  // the latter is empty.
  EXPECT_EQ(ARMAttributes::projectArchitecture(14), "");
  EXPECT_EQ(ARMAttributes::architectureName(14), "ARM v8");
}

// A hand-made image with the given attribute section contents.
QByteArray elfWithAttributes(const QByteArray &attributes)
{
  // ELF header, section headers for null, .ARM.attributes and .shstrtab.
  const QByteArray names = QByteArray("\0.ARM.attributes\0.shstrtab\0", 28);
  // The 52 zero bytes are the header of a 32-bit ELF file; fields not written below stay zero.
  QByteArray image(52, '\0');
  const char ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
  for (int i = 0; i < 7; ++i)
    image[i] = ident[i];
  // Both helpers write the low byte first, matching the little-endian mark in the identification
  // bytes.
  auto put16 = [&image](int at, int v) { image[at] = char(v); image[at + 1] = char(v >> 8); };
  auto put32 = [](QByteArray &b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = char(v >> (8 * i));
  };
  put16(16, 1);  // ET_REL
  put16(18, 40); // EM_ARM
  put32(image, 20, 1);
  // The attributes and the names follow the header directly, and the section headers start at the
  // next multiple of 4. With 11 attribute bytes the names begin at 63 and end at 91, so the
  // headers begin at 92.
  const int attributesAt = 52;
  const int namesAt = attributesAt + int(attributes.size());
  const int headersAt = (namesAt + int(names.size()) + 3) & ~3;
  // From here on the ELF header gets the place of the section headers, its own size, the size and
  // number of section headers, and the index of the section holding the names.
  put32(image, 32, uint32_t(headersAt));
  put16(40, 52);
  put16(46, 40);
  put16(48, 3);
  put16(50, 2);
  image += attributes;
  image += names;
  // Zero filling covers the alignment gap and also makes section header 0 the null entry that ELF
  // requires.
  image.resize(headersAt + 3 * 40, '\0');
  auto header = [&](int index, uint32_t name, uint32_t type, uint32_t offset, uint32_t size) {
    const int at = headersAt + 40 * index;
    put32(image, at, name);
    put32(image, at + 4, type);
    put32(image, at + 16, offset);
    put32(image, at + 20, size);
  };
  // The second arguments are offsets into names: ".ARM.attributes" starts at 1 and ".shstrtab" at
  // 17, after the 15 letters and their terminator.
  header(1, 1, 0x70000003, attributesAt, uint32_t(attributes.size()));
  header(2, 17, 3, namesAt, uint32_t(names.size()));
  return image;
}

QStringList describeImage(const QByteArray &attributes)
{
  const QByteArray image = elfWithAttributes(attributes);
  ElfFile file;
  // setImage takes over the buffer it is given, so the bytes are copied out of the QByteArray,
  // which keeps its own.
  std::unique_ptr<unsigned char[]> copy(new unsigned char[image.size()]);
  memcpy(copy.get(), image.constData(), image.size());
  file.setImage(std::move(copy), uint32_t(image.size()));
  QStringList lines;
  ARMAttributes::describe(file, lines);
  return lines;
}

// Forged sections: a length of 10 lists only the heading; unknown tags,
// unknown architectures and a skipped section subsection are named; a length
// past the section's end, a missing vendor and truncated values end the
// listing without reading past the data.
TEST(ARMAttributes, ForgedSections)
{
  // The length counts its own 4 bytes and the 6 of "aeabi" with its terminator, but not the
  // leading "A", which makes 10.
  const QByteArray head("A\x0a\0\0\0aeabi\0", 11);
  EXPECT_EQ(describeImage(head), (QStringList{"section .ARM.attributes", "", ""}));

  // The expected listing shows these bytes in decimal: architecture 0x19 as 25 and tag 0x48 as 72,
  // while profile 0x4d appears as the letter M.
  QByteArray body("\x01\x11\0\0\0\x06\x19\x07\x4d\x05M0\0\x48\x03", 15);
  body += QByteArray("\x02\x06\0\0\0\x09", 6);
  QByteArray section = QByteArray("A", 1);
  // Placeholder for the length, filled in once the section is complete.
  section += QByteArray(4, '\0');
  section += QByteArray("aeabi\0", 6);
  section += body;
  // The leading "A" is not counted: the section has 1 + 4 + 6 + 15 + 6 = 32 bytes, so the length
  // is 31.
  const uint32_t length = uint32_t(section.size() - 1);
  for (int i = 0; i < 4; ++i)
    section[1 + i] = char(length >> (8 * i));
  EXPECT_EQ(describeImage(section),
            (QStringList{"section .ARM.attributes", "", "Tag_File 17", "Tag_CPU_arch unknown arch 25",
                         "Tag_CPU_arch_profile M", "Tag_CPU_name M0", "unknown tag 72 3",
                         "Tag_Section skipping...", ""}));

  QByteArray overlong = section;
  // Raises the length to 0xFFF0, or 65520, in a section of 32 bytes. Only the closing empty line
  // is fixed by the test, not what is listed before it.
  overlong[1] = char(0xF0);
  overlong[2] = char(0xFF);
  const QStringList lines = describeImage(overlong);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), "");

  // Another vendor, or a length field cut off after three of its four bytes, gives no listing at
  // all, not even the heading.
  EXPECT_TRUE(describeImage(QByteArray("A\x0a\0\0\0gnu\0\0\0\0", 11)).isEmpty());
  EXPECT_TRUE(describeImage(QByteArray("A\x20\0\0", 4)).isEmpty());
  QByteArray truncated = head;
  // The length now claims 20 bytes, but the data ends inside the size of the first subsection, so
  // only the heading is listed.
  truncated[1] = 0x14;
  truncated += QByteArray("\x01\x11\0", 3);
  EXPECT_EQ(describeImage(truncated), (QStringList{"section .ARM.attributes", "", ""}));
}

// "Detect" reads the sections of a file whose contents are ELF, whatever its
// name ends in; "Yes" always, anything else never.
TEST(ARMSectionLoading, DetectDecidesByTheContents)
{
  QTemporaryDir tmp;
  const QByteArray elf = elfWithAttributes(QByteArray("A\x0a\0\0\0aeabi\0", 11));
  for (const char *name : {"app.axf", "app.elf", "app"}) {
    QFile f(tmp.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(elf);
  }
  QFile hex(tmp.filePath("app.hex.axf"));
  ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
  hex.write(":00000001FF\n");
  // Closed explicitly because hex is still in scope when the file is examined, whereas each f
  // above is closed at the end of its loop pass.
  hex.close();
  for (const char *name : {"app.axf", "app.elf", "app"}) {
    EXPECT_TRUE(ARMSectionLoading::loadsSections("Detect", tmp.filePath(name))) << name;
    EXPECT_TRUE(ARMSectionLoading::loadsSections("Yes", tmp.filePath(name))) << name;
    EXPECT_FALSE(ARMSectionLoading::loadsSections("No", tmp.filePath(name))) << name;
    EXPECT_FALSE(ARMSectionLoading::loadsSections("", tmp.filePath(name))) << name;
  }
  // An ELF-like name does not help a file with other contents, and a file that does not exist
  // counts as not ELF.
  EXPECT_FALSE(ARMSectionLoading::loadsSections("Detect", tmp.filePath("app.hex.axf")));
  EXPECT_FALSE(ARMSectionLoading::loadsSections("Detect", tmp.filePath("missing.elf")));
}

} // namespace
