#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <unistd.h>
#include <cstring>

using namespace programtest;

namespace {

const QString symview = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/symview");
const QString fixtures = QStringLiteral(MORVALEN_TEST_DATA "/fixtures");

bool haveToolchain()
{
  return *SYMVIEW_ARM_GCC && *SYMVIEW_ARM_AS && *SYMVIEW_ARM_AR && *SYMVIEW_ARM_LD && *SYMVIEW_ARM_READELF &&
         *SYMVIEW_ARM_NM && *SYMVIEW_ARM_OBJCOPY;
}

#define NEED_TOOLCHAIN()                                                                                             \
  if (!haveToolchain())                                                                                              \
  GTEST_SKIP() << "the ARM cross toolchain is not installed"

// Builds one program or object with the cross compiler; the message on failure.
QString compile(const QStringList &arguments)
{
  const ToolRun r = run(SYMVIEW_ARM_GCC, arguments);
  return r.status == 0 ? QString() : QString::fromLocal8Bit(r.err);
}

QString bareProgram(const QTemporaryDir &dir, const QString &name, const QStringList &flags)
{
  const QString elf = dir.filePath(name);
  QStringList args = flags;
  args << "-O1" << "-g" << "-nostdlib" << "-Wl,-Ttext=0x8000" << "-Wl,-Tdata=0x20000000" << fixtures + "/registers.c"
       << "-o" << elf;
  const QString error = compile(args);
  return error.isEmpty() ? elf : QString();
}

// readelf's hexadecimal digits as the dumps print them: no leading zeros,
// upper case.
QString upperHex(const QString &digits)
{
  return QString::number(digits.toUInt(nullptr, 16), 16).toUpper();
}

QString lines(const QByteArray &text)
{
  return QString::fromLatin1(text);
}

TEST(SymviewCommandLine, UsageAndFailures)
{
  QTemporaryDir dir;
  QFile garbage(dir.filePath("garbage.elf"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("this is not an ELF file at all, only text\n");
  garbage.close();

  const ToolRun none = run(symview, {});
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(none.err.startsWith("usage: symview [options] elffile [outputfile]\n")) << none.err.constData();
  EXPECT_TRUE(none.err.contains("  -ignoreDebugAranges do not .debug_aranges section\n"));
  EXPECT_TRUE(none.out.isEmpty());

  struct Row
  {
    QStringList arguments;
    int status;
    QByteArray error; // a line of standard error
  };
  const QList<Row> rows = {
    {{"-bogus", garbage.fileName()}, 1, "usage: symview"},
    {{"-header"}, 1, "usage: symview"},
    {{"-cmp"}, 1, "usage: symview"},
    {{dir.filePath("missing.elf")}, 1, "cannot open " + dir.filePath("missing.elf").toLocal8Bit() + "\n"},
    {{"-header", garbage.fileName()}, 1, "open error "},
    {{"-header", garbage.fileName(), dir.filePath("no/such/dir/out.txt")}, 1,
     "cannot create " + dir.filePath("no/such/dir/out.txt").toLocal8Bit() + "\n"},
  };
  for (const Row &row : rows) {
    const ToolRun r = run(symview, row.arguments);
    EXPECT_EQ(r.status, row.status) << row.arguments.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(row.error)) << row.arguments.join(' ').toStdString() << ": " << r.err.constData();
  }
}

TEST(SymviewCommandLine, OutputFileTheLastArgumentWins)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString elf = bareProgram(dir, "r.elf", {"-mcpu=cortex-m3", "-mthumb"});
  ASSERT_FALSE(elf.isEmpty());
  const QString first = dir.filePath("first.txt"), second = dir.filePath("second.txt");
  const ToolRun r = run(symview, {"-header", elf, first, second});
  ASSERT_EQ(r.status, 0) << r.err.constData();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_TRUE(readFile(second).contains("e_entry"));
  // -arch takes the next word; the joined form of the usage is taken too.
  for (const QStringList &arch : {QStringList{"-arch", "v7EM"}, QStringList{"-arch=v7m"}, QStringList{"-arch", "V8M_MAINLINE"}}) {
    const ToolRun d = run(symview, QStringList(arch) << "-disassemble" << elf);
    EXPECT_EQ(d.status, 0) << arch.join(' ').toStdString() << d.err.constData();
    EXPECT_TRUE(d.out.contains("main:")) << arch.join(' ').toStdString();
  }
  // An unknown name is refused with the names there are, which the usage
  // lists too; nothing is disassembled.
  const ToolRun unknown = run(symview, {"-arch", "v7x", "-disassemble", elf});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(unknown.out.isEmpty());
  EXPECT_TRUE(unknown.err.startsWith("unknown architecture v7x for -arch; known: v4t, v5te, v6, v6t2, v6m, v7m, v7em, "
                                     "v7r, v7a, v8m_baseline, v8m_mainline\n"))
    << unknown.err.constData();
  const ToolRun usage = run(symview, {});
  EXPECT_TRUE(usage.err.contains("  -arch=v4t|"));
  for (const char *name : {"v5te", "v6t2", "v6m", "v7m", "v7em", "v7r", "v7a", "v8m_baseline", "v8m_mainline"})
    EXPECT_TRUE(usage.err.contains(QByteArray("|") + name)) << name;
}

// Output that does not reach its file is a failure, as it is for cat
// writing to /dev/full: the standard output and an output file alike.
TEST(SymviewCommandLine, OutputThatCannotBeWrittenIsAFailure)
{
  NEED_TOOLCHAIN();
  if (!QFileInfo::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  QTemporaryDir dir;
  const QString elf = bareProgram(dir, "r.elf", {"-mcpu=cortex-m3", "-mthumb"});
  ASSERT_FALSE(elf.isEmpty());
  const auto toFull = [](const QString &program, const QStringList &arguments) {
    QProcess p;
    p.setStandardOutputFile("/dev/full");
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                          QString::fromLocal8Bit(p.readAllStandardError()));
  };
  const auto cat = toFull("cat", {elf});
  ASSERT_NE(cat.first, 0) << "cat reports a write to /dev/full as a failure";
  for (const QStringList &arguments : {QStringList{"-header", "-sections", "-symbols"}, QStringList{"-disassemble"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const auto toStandardOutput = toFull(symview, QStringList(arguments) << elf);
    EXPECT_EQ(toStandardOutput.first, 1);
    EXPECT_EQ(toStandardOutput.second, "cannot write the standard output\n");
    const ToolRun toFile = run(symview, QStringList(arguments) << elf << "/dev/full");
    EXPECT_EQ(toFile.status, 1);
    EXPECT_EQ(toFile.err, "cannot write /dev/full\n");
    // The same dump to a file that takes it succeeds.
    const ToolRun good = run(symview, QStringList(arguments) << elf << dir.filePath("out.txt"));
    EXPECT_EQ(good.status, 0) << good.err.constData();
    EXPECT_GT(QFileInfo(dir.filePath("out.txt")).size(), 0);
  }
}

// An output file that is one of the files to be read (the same name twice,
// another spelling of it, a hard link, the -cmp file) would be emptied before
// it is read: the run is refused and the file stays byte for byte as it was,
// still an ELF file readelf reads.
TEST(SymviewCommandLine, AnOutputThatIsAnInputIsRefused)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString elf = bareProgram(dir, "prog.elf", {"-mcpu=cortex-m3", "-mthumb"});
  ASSERT_FALSE(elf.isEmpty());
  const QString other = bareProgram(dir, "other.elf", {"-mcpu=cortex-m0", "-mthumb"});
  ASSERT_FALSE(other.isEmpty());
  const QString link = dir.filePath("link.elf");
  ASSERT_EQ(::link(elf.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
  const QByteArray original = readFile(elf), otherOriginal = readFile(other);
  const struct
  {
    QStringList arguments;
    QString output;
  } cases[] = {
    {{"-symbols", elf, elf}, elf},
    {{"-header", elf, QDir(dir.path()).filePath("./prog.elf")}, QDir(dir.path()).filePath("./prog.elf")},
    {{"-sections", link, elf}, elf},
    {{"-dwarf", elf, link}, link},
    {{"-cmp", other, elf, other}, other},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ToolRun r = run(symview, c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(),
              ("output file " + c.output + " is a file to be read; it is left as it is\n").toStdString());
    EXPECT_EQ(readFile(elf), original);
    EXPECT_EQ(readFile(other), otherOriginal);
    const ToolRun readelf = run(SYMVIEW_ARM_READELF, {"-h", elf});
    EXPECT_EQ(readelf.status, 0) << readelf.err.constData();
  }
}

// Header, section and symbol facts equal those of readelf and nm.
TEST(SymviewDumps, HeaderSectionsAndSymbolsAgreeWithReadelf)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  for (const QStringList &flags : {QStringList{"-mcpu=cortex-m3", "-mthumb"}, QStringList{"-mcpu=arm926ej-s", "-marm"},
                                   QStringList{"-mcpu=arm926ej-s", "-mbig-endian", "-marm"}}) {
    const QString elf = bareProgram(dir, "p.elf", flags);
    ASSERT_FALSE(elf.isEmpty()) << flags.join(' ').toStdString();
    const ToolRun header = run(symview, {"-header", "-sections", "-symbols", elf});
    ASSERT_EQ(header.status, 0) << header.err.constData();
    const QString text = lines(header.out);

    const ToolRun h = run(SYMVIEW_ARM_READELF, {"-hW", elf});
    const QRegularExpression entry(R"(Entry point address:\s+0x([0-9a-f]+))");
    const QRegularExpression flagsRow(R"(Flags:\s+0x([0-9a-f]+))");
    const auto e = entry.match(QString::fromLatin1(h.out));
    const auto f = flagsRow.match(QString::fromLatin1(h.out));
    ASSERT_TRUE(e.hasMatch() && f.hasMatch());
    EXPECT_TRUE(text.contains("e_entry     : 0x" + upperHex(e.captured(1)) + "\n")) << text.left(800).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("e_flags     : 0x%1\n").arg(f.captured(1).toUInt(nullptr, 16), 0, 16)));

    // Every section of readelf with its address and size.
    const ToolRun s = run(SYMVIEW_ARM_READELF, {"-SW", elf});
    const QRegularExpression sectionRow(R"(\]\s+(\S+)\s+\S+\s+([0-9a-f]{8})\s+[0-9a-f]+\s+([0-9a-f]+))");
    int sections = 0;
    for (const QString &row : QString::fromLatin1(s.out).split('\n')) {
      const auto m = sectionRow.match(row);
      if (!m.hasMatch())
        continue;
      ++sections;
      const int at = text.indexOf(QRegularExpression("sh_name     : 0x[0-9A-F]+ " + QRegularExpression::escape(m.captured(1)) + "\n"));
      ASSERT_GE(at, 0) << m.captured(1).toStdString();
      const QString rest = text.mid(at, 400);
      EXPECT_TRUE(rest.contains("sh_addr     : 0x" + upperHex(m.captured(2)) + "\n"))
        << m.captured(1).toStdString() << "\n" << rest.toStdString();
      EXPECT_TRUE(rest.contains("sh_size     : 0x" + upperHex(m.captured(3)) + "\n")) << m.captured(1).toStdString();
    }
    EXPECT_GT(sections, 5);

    // Symbols: readelf's value (Thumb bit cleared for Thumb functions),
    // section index and the Thumb mark.
    const ToolRun sym = run(SYMVIEW_ARM_READELF, {"-sW", elf});
    const QRegularExpression symbolRow(R"(^\s*\d+:\s+([0-9a-f]{8})\s+\d+\s+(\w+)\s+(\w+)\s+\w+\s+(\w+)\s+(\S+)$)");
    int checked = 0;
    for (const QString &row : QString::fromLatin1(sym.out).split('\n')) {
      const auto m = symbolRow.match(row);
      // readelf names section symbols after their sections; the table has
      // no name for them.
      if (!m.hasMatch() || m.captured(5).startsWith('$') || m.captured(2) == "SECTION")
        continue;
      uint32_t value = m.captured(1).toUInt(nullptr, 16);
      const bool thumb = m.captured(2) == "FUNC" && (value & 1);
      if (thumb)
        value &= ~1u;
      const QString index = m.captured(4);
      const uint32_t shndx = index == "ABS" ? 0xfff1 : index == "UND" ? 0 : index.toUInt();
      const QRegularExpression ours(QStringLiteral("^0x%1 \\S* %2 \\(0x[0-9a-f]+,0x[0-9a-f]+,0x%3\\) %4$")
                                      .arg(value, 8, 16, QChar('0'))
                                      .arg(QRegularExpression::escape(m.captured(5)))
                                      .arg(shndx, 0, 16)
                                      .arg(thumb ? "Thumb" : "Not Thumb"),
                                    QRegularExpression::MultilineOption);
      EXPECT_TRUE(ours.match(text).hasMatch()) << row.toStdString();
      ++checked;
    }
    EXPECT_GT(checked, 5);
  }
}

// An archive with and without its symbol table, with long member names.
TEST(SymviewDumps, ArchiveMembersAndSymbolTable)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString first = dir.filePath("first_member_with_a_long_name.o"), second = dir.filePath("second.o");
  ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-O1", "-c", fixtures + "/first_member_with_a_long_name.c", "-o", first}),
            QString());
  ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-O1", "-c", fixtures + "/second.c", "-o", second}), QString());
  for (const char *mode : {"rcs", "rcS"}) {
    const QString archive = dir.filePath(QStringLiteral("lib%1.a").arg(mode));
    QFile::remove(archive);
    ASSERT_EQ(run(SYMVIEW_ARM_AR, {mode, archive, first, second}).status, 0);
    const ToolRun r = run(symview, {"-symbols", archive});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QString text = lines(r.out);
    EXPECT_TRUE(text.contains(QStringLiteral("File: %1(first_member_with_a_long_name.o)\n").arg(archive)))
      << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("File: %1(second.o)\n").arg(archive)));
    EXPECT_TRUE(text.contains(QRegularExpression(" first_function \\(0x12,")));
    EXPECT_TRUE(text.contains(QRegularExpression(" second_function \\(0x12,")));
    const bool indexed = QString(mode) == "rcs";
    EXPECT_EQ(text.contains("Archive Symbols:\n"), indexed) << mode;
    if (indexed) {
      // nm -s: "first_function in first_member_with_a_long_name.o".
      const ToolRun nm = run(SYMVIEW_ARM_NM, {"-s", archive});
      for (const char *name : {"first_function", "first_value", "second_function"}) {
        EXPECT_TRUE(nm.out.contains(QByteArray(name) + " in ")) << name;
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^%1 0x[0-9a-f]{8}$").arg(name),
                                                     QRegularExpression::MultilineOption)))
          << name;
      }
    }
  }
}

TEST(SymviewDumps, DamagedArchivesAreReportedWithTheirOffsets)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString first = dir.filePath("first_member_with_a_long_name.o");
  ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-O1", "-c", fixtures + "/first_member_with_a_long_name.c", "-o", first}),
            QString());
  const QString archive = dir.filePath("lib.a");
  ASSERT_EQ(run(SYMVIEW_ARM_AR, {"rcs", archive, first}).status, 0);
  const QByteArray good = readFile(archive);
  ASSERT_GT(good.size(), 200);

  struct Case
  {
    const char *what;
    QByteArray bytes;
    QByteArray message;
  };
  QByteArray hugeSize = good;
  hugeSize.replace(8 + 48, 10, "9999999999");
  QByteArray badLongName = good;
  const int member = good.indexOf("/0              ");
  ASSERT_GT(member, 0);
  badLongName.replace(member, 16, "/99999          ");
  QList<Case> cases = {
    {"truncated header", good.left(40), "truncated archive member header at offset 8"},
    {"member size past the end", hugeSize, "invalid archive member size at offset 56"},
    {"long name outside its table", badLongName, "invalid long names table offset 99999"},
  };
  // Every truncation ends with a message or a dump, never a crash.
  for (int cut = 8; cut < good.size(); cut += 37)
    cases.append({"cut", good.left(cut), QByteArray()});
  for (const Case &c : cases) {
    const QString path = dir.filePath("damaged.a");
    ASSERT_TRUE(writeFile(path, c.bytes));
    const ToolRun r = run(symview, {"-symbols", "-sections", path});
    EXPECT_TRUE(r.status == 0 || r.status == 1) << c.what << " status " << r.status;
    if (!c.message.isEmpty()) {
      EXPECT_EQ(r.status, 1) << c.what;
      EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.constData();
    }
  }
}

TEST(SymviewDumps, RelocationsAgreeWithReadelf)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString object = dir.filePath("second.o");
  ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-O1", "-c", fixtures + "/second.c", "-o", object}), QString());
  const QString program = dir.filePath("moved.elf");
  ASSERT_EQ(compile({"-march=armv7-a", "-marm", "-mfloat-abi=soft", "-O2", "-nostdlib", "-Wl,-q", "-Wl,-Ttext=0x8000",
                     fixtures + "/registers.c", "-o", program}),
            QString());
  for (const QString &elf : {object, program}) {
    const ToolRun r = run(symview, {"-relocations", elf});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const ToolRun reference = run(SYMVIEW_ARM_READELF, {"-rW", elf});
    // "00000004  0000090a R_ARM_THM_CALL  00000000   first_function"
    const QRegularExpression row(R"(^([0-9a-f]{8})\s+([0-9a-f]{8})\s+(R_ARM_\w+)\s+[0-9a-f]{8}\s+(\S+))");
    QString section;
    int checked = 0;
    for (const QString &line : QString::fromLatin1(reference.out).split('\n')) {
      if (line.startsWith("Relocation section '.rel")) {
        section = line.section('\'', 1, 1).mid(4);
        continue;
      }
      const auto m = row.match(line);
      if (!m.hasMatch() || section.startsWith(".debug") || section == ".ARM.exidx")
        continue;
      const uint32_t info = m.captured(2).toUInt(nullptr, 16);
      const QString name = m.captured(4);
      const QRegularExpression ours(
        QStringLiteral("^address 0x%1 type %2 %3 value \\S* %4$")
          .arg(m.captured(1))
          .arg(info & 0xFF)
          .arg(QRegularExpression::escape(m.captured(3)))
          .arg(name.startsWith('.') ? QString("(%1)?").arg(QRegularExpression::escape(name)) : QRegularExpression::escape(name)),
        QRegularExpression::MultilineOption);
      EXPECT_TRUE(ours.match(QString::fromLatin1(r.out)).hasMatch()) << line.toStdString() << "\n" << r.out.constData();
      ++checked;
    }
    EXPECT_GT(checked, 0) << elf.toStdString();
    EXPECT_TRUE(r.out.contains("relocations for .text\n"));
  }
}

TEST(SymviewDumps, ARMAttributesAgreeWithReadelf)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  struct Row
  {
    QStringList flags;
    QStringList expected;
  };
  const QList<Row> rows = {
    {{"-mcpu=cortex-m3", "-mthumb"}, {"Tag_CPU_name 7-M\n", "Tag_CPU_arch ARM v7\n", "Tag_CPU_arch_profile M\n",
                                      "Tag_THUMB_ISA_use 2\n", "Tag_ABI_PCS_wchar_t 4\n"}},
    {{"-mcpu=cortex-m0", "-mthumb"}, {"Tag_CPU_name 6S-M\n", "Tag_CPU_arch ARM v6S-M\n", "Tag_CPU_arch_profile M\n"}},
    {{"-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16"},
     {"Tag_CPU_arch ARM v7E-M\n", "Tag_ABI_VFP_args 1\n", "Tag_ABI_HardFP_use 1\n"}},
    {{"-mcpu=arm926ej-s", "-marm"}, {"Tag_CPU_name 5TEJ\n", "Tag_CPU_arch ARM v5TEJ\n", "Tag_ARM_ISA_use 1\n"}},
  };
  for (const Row &row : rows) {
    const QString elf = bareProgram(dir, "a.elf", row.flags);
    ASSERT_FALSE(elf.isEmpty()) << row.flags.join(' ').toStdString();
    const ToolRun r = run(symview, {"-ARMAttributes", elf});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    for (const QString &line : row.expected)
      EXPECT_TRUE(r.out.contains(line.toLatin1())) << line.toStdString() << " in\n" << r.out.constData();
    // readelf's view of the same attributes, by value.
    const ToolRun reference = run(SYMVIEW_ARM_READELF, {"-A", elf});
    const QRegularExpression tag(R"(Tag_(\w+): (.*))");
    int seen = 0;
    for (const QString &line : QString::fromLatin1(reference.out).split('\n')) {
      const auto m = tag.match(line.trimmed());
      if (!m.hasMatch())
        continue;
      // readelf spells one tag otherwise.
      const QString name = m.captured(1) == "ABI_align_preserved" ? "ABI_align8_preserved" : m.captured(1);
      EXPECT_TRUE(r.out.contains(("Tag_" + name + " ").toLatin1())) << line.toStdString();
      ++seen;
    }
    EXPECT_GT(seen, 3);
  }

  // A length past the section is an error, not a read past it.
  const QString elf = bareProgram(dir, "b.elf", {"-mcpu=cortex-m3", "-mthumb"});
  QByteArray bytes = readFile(elf);
  const int at = bytes.indexOf(QByteArray("aeabi"));
  ASSERT_GT(at, 5);
  bytes[at - 4] = char(0xFF);
  bytes[at - 3] = char(0xFF);
  ASSERT_TRUE(writeFile(dir.filePath("forged.elf"), bytes));
  const ToolRun forged = run(symview, {"-ARMAttributes", dir.filePath("forged.elf")});
  EXPECT_EQ(forged.status, 1);
  EXPECT_TRUE(forged.err.contains("invalid .ARM.attributes length")) << forged.err.constData();
}

// The executable sections of a file as readelf lists them: name and
// address.
QList<QPair<QString, QString>> codeSections(const QString &elf)
{
  const ToolRun s = run(SYMVIEW_ARM_READELF, {"-SW", elf});
  const QRegularExpression sectionRow(R"(\]\s+(\S+)\s+PROGBITS\s+([0-9a-f]{8})\s+[0-9a-f]+\s+[0-9a-f]+\s+\S+\s+(\w+))");
  QList<QPair<QString, QString>> sections;
  for (const QString &line : QString::fromLatin1(s.out).split('\n')) {
    const auto m = sectionRow.match(line);
    if (m.hasMatch() && m.captured(3).contains('X'))
      sections.append({m.captured(1), m.captured(2)});
  }
  return sections;
}

// Whether two files hold the same bytes in a section (objcopy's view).
void expectSameSection(const QTemporaryDir &dir, const QString &section, const QString &a, const QString &b)
{
  const QString x = dir.filePath("a.bin"), y = dir.filePath("b.bin");
  ASSERT_EQ(run(SYMVIEW_ARM_OBJCOPY, {"-O", "binary", "-j", section, a, x}).status, 0);
  ASSERT_EQ(run(SYMVIEW_ARM_OBJCOPY, {"-O", "binary", "-j", section, b, y}).status, 0);
  const QByteArray original = readFile(x), again = readFile(y);
  EXPECT_EQ(original.size(), again.size()) << section.toStdString();
  EXPECT_TRUE(original == again) << section.toStdString();
}

// symview -disassemble -ual of a file, assembled by the assembler without a
// warning; the object's path, or empty after a failure.
QString reassemble(const QTemporaryDir &dir, const QString &name, const QString &file, const QStringList &assembler,
                   QByteArray *source = nullptr)
{
  const ToolRun d = run(symview, {"-disassemble", "-ual", file});
  EXPECT_EQ(d.status, 0) << d.err.constData();
  EXPECT_TRUE(d.out.startsWith("\t.syntax unified\n"));
  if (source)
    *source = d.out;
  const QString path = dir.filePath(name + ".s");
  EXPECT_TRUE(writeFile(path, d.out));
  const QString object = dir.filePath(name + ".re.o");
  const ToolRun as = run(SYMVIEW_ARM_AS, QStringList(assembler) << path << "-o" << object);
  EXPECT_EQ(as.status, 0) << as.err.left(2000).constData();
  // No warnings either (an unaligned Thumb section gives hundreds), but
  // the one libgcc's own source gives.
  QByteArray warnings;
  for (const QByteArray &line : as.err.split('\n'))
    if (!line.isEmpty() && !line.endsWith("Assembler messages:") &&
        !line.endsWith("use of r15 in bx in ARM mode is not really useful"))
      warnings += line + '\n';
  EXPECT_TRUE(warnings.isEmpty()) << warnings.left(2000).constData();
  return as.status == 0 ? object : QString();
}

// The disassembly is assembler source: assembled and linked at the same
// addresses it gives every executable section's bytes back.  The programs
// are C and C++ (mangled names, standard containers, a trap) for Cortex-M
// and ARM cores, and secure-state Cortex-M33 code; the architecture comes
// from the files' attributes.
TEST(SymviewDisassembly, ReassemblesToTheSameBytes)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  struct Row
  {
    const char *name;
    QStringList flags;
    QStringList assembler;
    const char *source;
    QStringList link;
  };
  const QStringList newlib{"--specs=rdimon.specs"};
  const QStringList cxx{"--specs=rdimon.specs", "-lstdc++"};
  const QStringList secure{"-mcmse", "-nostartfiles", "-nostdlib", "-Wl,-e,secure_entry", "-Wl,-Ttext=0x8000",
                           "-Wl,--section-start=.gnu.sgstubs=0x10000", "-lgcc"};
  const QList<Row> rows = {
    {"m3", {"-mcpu=cortex-m3", "-mthumb"}, {"-mcpu=cortex-m3"}, "program.c", newlib},
    {"m0", {"-mcpu=cortex-m0", "-mthumb"}, {"-mcpu=cortex-m0"}, "program.c", newlib},
    {"m4f", {"-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16"}, {"-mcpu=cortex-m4", "-mfpu=fpv4-sp-d16"}, "program.c", newlib},
    {"arm9", {"-mcpu=arm926ej-s", "-marm"}, {"-mcpu=arm926ej-s"}, "program.c", newlib},
    {"arm9-thumb", {"-mcpu=arm926ej-s", "-mthumb"}, {"-mcpu=arm926ej-s"}, "program.c", newlib},
    {"a9", {"-mcpu=cortex-a9", "-marm", "-mfloat-abi=softfp", "-mfpu=vfpv3-d16"}, {"-mcpu=cortex-a9", "-mfpu=vfpv3-d16"}, "program.c", newlib},
    {"cxx-m4f", {"-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16"}, {"-mcpu=cortex-m4", "-mfpu=fpv4-sp-d16"}, "calls.cpp", cxx},
    {"cxx-m0", {"-mcpu=cortex-m0", "-mthumb"}, {"-mcpu=cortex-m0"}, "calls.cpp", cxx},
    {"cxx-arm9", {"-mcpu=arm926ej-s", "-marm"}, {"-mcpu=arm926ej-s"}, "calls.cpp", cxx},
    {"m33-secure", {"-mcpu=cortex-m33", "-mthumb", "-mfloat-abi=softfp", "-mfpu=fpv5-sp-d16"}, {"-mcpu=cortex-m33", "-mfpu=fpv5-sp-d16"}, "secure.c", secure},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const QString elf = dir.filePath(QStringLiteral("%1.elf").arg(row.name));
    ASSERT_EQ(compile(QStringList(row.flags) << "-O2" << fixtures + "/" + row.source << row.link << "-o" << elf),
              QString());
    QByteArray source;
    const QString object = reassemble(dir, row.name, elf, row.assembler, &source);
    ASSERT_FALSE(object.isEmpty());

    // Link each section at its address (not the secure image: the linker
    // would make its entry veneers a second time).
    const auto sections = codeSections(elf);
    ASSERT_FALSE(sections.isEmpty());
    const bool secureImage = QByteArray(row.name) == "m33-secure";
    QStringList ldArguments;
    for (const auto &section : sections)
      ldArguments << QStringLiteral("--section-start=%1=0x%2").arg(section.first, section.second);
    const QString relinked = dir.filePath(QStringLiteral("%1.re.elf").arg(row.name));
    if (!secureImage) {
      const ToolRun ld = run(SYMVIEW_ARM_LD, QStringList(ldArguments) << "--no-warn-rwx-segments" << "-e" << "0"
                                                                        << object << "-o" << relinked);
      ASSERT_EQ(ld.status, 0) << ld.err.constData();
      for (const auto &section : sections)
        expectSameSection(dir, section.first, elf, relinked);
    }

    if (QByteArray(row.source) == "calls.cpp") {
      // Labels and calls by their mangled names; a call to a name far
      // longer than a line of bounded text.
      EXPECT_TRUE(source.contains("\n_ZN3geo4areaERKNS_5PointES2_:\n"));
      EXPECT_TRUE(source.contains("\tbl _ZN3geo4areaERKNS_5PointES2_\n"));
      const QRegularExpression longCall(R"(\n\tbl (_ZN\w{200,})\n)");
      const auto m = longCall.match(QString::fromLatin1(source));
      ASSERT_TRUE(m.hasMatch());
      const ToolRun nm = run(SYMVIEW_ARM_NM, {elf});
      EXPECT_TRUE(nm.out.contains(" T " + m.captured(1).toLatin1() + "\n")) << m.captured(1).toStdString();
      // __builtin_trap() is the permanently undefined instruction.
      EXPECT_TRUE(source.contains(row.flags.contains("-marm") ? "\tudf #0\n" : "\tudf #255\n"));
    }
    if (QByteArray(row.name) == "m33-secure") {
      // v8-M Mainline from the attributes: the security extension's
      // instructions and the M-profile flags register.
      for (const char *text : {"\n\tbxns lr\n", "\n\tblxns r4\n", "\n\tvlstm sp\n", "\n\tvlldm sp\n",
                               "\n\tmsr apsr_nzcvqg, lr\n", "\n\tsg\n"})
        EXPECT_TRUE(source.contains(text)) << text;
    }
  }
}

// The branch relocations of a relocatable object as readelf lists them:
// section, offset, type and symbol.
QStringList branchRelocations(const QString &object)
{
  const ToolRun r = run(SYMVIEW_ARM_READELF, {"-rW", object});
  const QRegularExpression header(R"(^Relocation section '\.rel(\S+)')");
  const QRegularExpression row(R"(^([0-9a-f]{8})\s+[0-9a-f]{8}\s+(R_ARM_(?:THM_)?(?:CALL|JUMP24|JUMP19|JUMP11|JUMP8|PC24|PLT32))\s+[0-9a-f]{8}\s+(\S+))");
  QStringList out;
  QString section;
  for (const QString &line : QString::fromLatin1(r.out).split('\n')) {
    const auto h = header.match(line);
    if (h.hasMatch())
      section = h.captured(1);
    const auto m = row.match(line);
    if (m.hasMatch())
      out << section + " " + m.captured(1) + " " + m.captured(2) + " " + m.captured(3);
  }
  return out;
}

// A relocatable object reassembles to the same bytes and the same branch
// relocations: each call names the relocation's symbol, as objdump -dr
// shows it, instead of branching to its own address.
TEST(SymviewDisassembly, ObjectsKeepTheirBranchRelocations)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  struct Row
  {
    const char *name;
    QStringList flags;
    QStringList assembler;
    const char *source;
  };
  const QList<Row> rows = {
    {"m4", {"-mcpu=cortex-m4", "-mthumb"}, {"-mcpu=cortex-m4"}, "program.c"},
    {"arm9", {"-mcpu=arm926ej-s", "-marm"}, {"-mcpu=arm926ej-s"}, "program.c"},
    {"v4t-thumb", {"-mcpu=arm7tdmi", "-mthumb"}, {"-mcpu=arm7tdmi"}, "program.c"},
    {"cxx-m0", {"-mcpu=cortex-m0", "-mthumb", "-ffunction-sections"}, {"-mcpu=cortex-m0"}, "calls.cpp"},
    {"m33-secure", {"-mcpu=cortex-m33", "-mthumb", "-mcmse", "-mfloat-abi=hard", "-mfpu=fpv5-sp-d16"}, {"-mcpu=cortex-m33", "-mfpu=fpv5-sp-d16"}, "secure.c"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const QString object = dir.filePath(QStringLiteral("%1.o").arg(row.name));
    ASSERT_EQ(compile(QStringList(row.flags) << "-O2" << "-c" << fixtures + "/" + row.source << "-o" << object), QString());
    QByteArray source;
    const QString again = reassemble(dir, row.name, object, row.assembler, &source);
    ASSERT_FALSE(again.isEmpty());
    const auto sections = codeSections(object);
    ASSERT_FALSE(sections.isEmpty());
    for (const auto &section : sections)
      expectSameSection(dir, section.first, object, again);
    const QStringList expected = branchRelocations(object);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(branchRelocations(again), expected) << source.left(3000).constData();
  }
}

// The relocations of the executable sections of an object as readelf
// lists them (section, offset, type, symbol), and the bindings of its
// functions and undefined symbols.
QStringList codeRelocations(const QString &object)
{
  const ToolRun r = run(SYMVIEW_ARM_READELF, {"-rW", object});
  const QRegularExpression header(R"(^Relocation section '\.rel(\S+)')");
  const QRegularExpression row(R"(^([0-9a-f]{8})\s+[0-9a-f]{8}\s+(R_ARM_\w+)\s+[0-9a-f]{8}\s+(\S+))");
  QStringList code;
  for (const auto &section : codeSections(object))
    code << section.first;
  QStringList out;
  QString section;
  for (const QString &line : QString::fromLatin1(r.out).split('\n')) {
    const auto h = header.match(line);
    if (h.hasMatch())
      section = h.captured(1);
    const auto m = row.match(line);
    if (m.hasMatch() && code.contains(section))
      out << section + " " + m.captured(1) + " " + m.captured(2) + " " + m.captured(3);
  }
  return out;
}

// The relocations of every allocated section of an object (code and data;
// not the debugging sections) as readelf lists them: section, offset, type,
// symbol.
QStringList allocatedRelocations(const QString &object)
{
  QStringList allocated;
  const ToolRun s = run(SYMVIEW_ARM_READELF, {"-SW", object});
  const QRegularExpression sectionRow(R"(\]\s+(\S+)\s+[A-Z_]+\s+[0-9a-f]{8}\s+[0-9a-f]+\s+[0-9a-f]+\s+\S+\s+([A-Za-z]*)\s+\d+\s+\d+\s+\d+)");
  for (const QString &line : QString::fromLatin1(s.out).split('\n')) {
    const auto m = sectionRow.match(line);
    if (m.hasMatch() && m.captured(2).contains('A'))
      allocated << m.captured(1);
  }
  const ToolRun r = run(SYMVIEW_ARM_READELF, {"-rW", object});
  const QRegularExpression header(R"(^Relocation section '\.rel(\S+)')");
  const QRegularExpression row(R"(^([0-9a-f]{8})\s+[0-9a-f]{8}\s+(R_ARM_\w+)\s+[0-9a-f]{8}\s+(\S+))");
  QStringList out;
  QString section;
  for (const QString &line : QString::fromLatin1(r.out).split('\n')) {
    const auto h = header.match(line);
    if (h.hasMatch())
      section = h.captured(1);
    const auto m = row.match(line);
    if (m.hasMatch() && allocated.contains(section))
      out << section + " " + m.captured(1) + " " + m.captured(2) + " " + m.captured(3);
  }
  out.sort();
  return out;
}

// Every named symbol of an object but the section, file and mapping
// symbols, as readelf lists it: name, value, size, type, binding,
// visibility and the name of its section (or UND, COM, ABS).
QStringList allSymbols(const QString &object)
{
  QMap<QString, QString> sectionNames;
  const ToolRun s = run(SYMVIEW_ARM_READELF, {"-SW", object});
  const QRegularExpression sectionRow(R"(\[\s*(\d+)\]\s+(\S+))");
  for (const QString &line : QString::fromLatin1(s.out).split('\n')) {
    const auto m = sectionRow.match(line);
    if (m.hasMatch())
      sectionNames[m.captured(1)] = m.captured(2);
  }
  const ToolRun r = run(SYMVIEW_ARM_READELF, {"-sW", object});
  QStringList out;
  for (const QString &line : QString::fromLatin1(r.out).split('\n')) {
    const QStringList f = line.simplified().split(' ');
    // Num: Value Size Type Bind Vis Ndx Name
    if (f.size() != 8 || !f[0].endsWith(':') || f[3] == "SECTION" || f[3] == "FILE" || f[7].startsWith('$'))
      continue;
    out << f[7] + " " + f[1] + " " + f[2] + " " + f[3] + " " + f[4] + " " + f[5] + " " + sectionNames.value(f[6], f[6]);
  }
  out.sort();
  return out;
}

QStringList functionBindings(const QString &object)
{
  const ToolRun s = run(SYMVIEW_ARM_READELF, {"-sW", object});
  QStringList out;
  for (const QString &line : QString::fromLatin1(s.out).split('\n')) {
    const QStringList f = line.simplified().split(' ');
    // Num: Value Size Type Bind Vis Ndx Name
    if (f.size() == 8 && (f[3] == "FUNC" || (f[6] == "UND" && !f[7].startsWith('.'))))
      out << f[7] + " " + f[3] + " " + f[4] + " " + f[6];
  }
  out.sort();
  return out;
}

// Every relocation of an object's code reassembles as readelf shows it:
// the literal-pool words (R_ARM_ABS32) and MOVW/MOVT pairs as well as the
// calls; weak definitions and references stay weak, and functions keep
// their type.
TEST(SymviewDisassembly, ObjectsKeepEveryCodeRelocationAndBinding)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  struct Row
  {
    const char *name;
    QStringList flags;
    QStringList assembler;
  };
  const QList<Row> rows = {
    {"m4", {"-mcpu=cortex-m4", "-mthumb"}, {"-mcpu=cortex-m4"}},
    {"m4-movw", {"-mcpu=cortex-m4", "-mthumb", "-mslow-flash-data"}, {"-mcpu=cortex-m4"}},
    {"m0", {"-mcpu=cortex-m0", "-mthumb"}, {"-mcpu=cortex-m0"}},
    {"arm9", {"-mcpu=arm926ej-s", "-marm"}, {"-mcpu=arm926ej-s"}},
    {"a7-movw", {"-mcpu=cortex-a7", "-marm", "-mword-relocations"}, {"-mcpu=cortex-a7"}},
    // Unwinding tables: R_ARM_PREL31 to the code, R_ARM_NONE to the
    // personality routine.
    {"m3-unwind", {"-mcpu=cortex-m3", "-mthumb", "-funwind-tables"}, {"-mcpu=cortex-m3"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const QString object = dir.filePath(QStringLiteral("%1.o").arg(row.name));
    ASSERT_EQ(compile(QStringList(row.flags) << "-O2" << "-c" << fixtures + "/references.c" << "-o" << object), QString());
    QByteArray source;
    const QString again = reassemble(dir, row.name, object, row.assembler, &source);
    ASSERT_FALSE(again.isEmpty());
    for (const auto &section : codeSections(object))
      expectSameSection(dir, section.first, object, again);
    const QStringList expected = codeRelocations(object);
    EXPECT_TRUE(expected.filter(" R_ARM_ABS32 ").size() + expected.filter("_MOVW_ABS_NC ").size() > 0) << expected.join('\n').toStdString();
    EXPECT_EQ(codeRelocations(again), expected) << source.left(3000).constData();
    const QStringList bindings = functionBindings(object);
    EXPECT_TRUE(bindings.contains("weakfn FUNC WEAK 1") && bindings.contains("hook NOTYPE WEAK UND"))
      << bindings.join('\n').toStdString();
    EXPECT_EQ(functionBindings(again), bindings) << source.left(3000).constData();
    // The data sections too: their relocations, their symbols (weak,
    // hidden, common, local) with their sizes, and their bytes.
    const QStringList relocations = allocatedRelocations(object);
    EXPECT_TRUE(relocations.filter(QRegularExpression("^\\.data \\S+ R_ARM_ABS32 weakfn$")).size() == 2 &&
                relocations.filter(QRegularExpression("^\\.data\\.rel\\.ro(\\.local)? \\S+ R_ARM_ABS32 ")).size() +
                    relocations.filter(QRegularExpression("^\\.rodata \\S+ R_ARM_ABS32 ")).size() >= 3)
      << relocations.join('\n').toStdString();
    if (QByteArray(row.name) == "m3-unwind") {
      EXPECT_TRUE(relocations.filter(QRegularExpression("^\\.ARM\\.exidx \\S+ R_ARM_PREL31 \\.text$")).size() >= 5 &&
                  relocations.filter(QRegularExpression("^\\.ARM\\.exidx \\S+ R_ARM_NONE __aeabi_unwind_cpp_pr0$")).size() > 0)
        << relocations.join('\n').toStdString();
    }
    EXPECT_EQ(allocatedRelocations(again), relocations) << source.left(3000).constData();
    const QStringList symbols = allSymbols(object);
    for (const char *symbol : {"^tunable \\S+ 4 OBJECT WEAK DEFAULT \\.data$", "^shared 00000004 4 OBJECT GLOBAL DEFAULT COM$",
                               "^hidden_counter \\S+ 4 OBJECT GLOBAL HIDDEN \\.data$", "^scratch \\S+ 64 OBJECT LOCAL DEFAULT \\.bss$",
                               "^handlers \\S+ 12 OBJECT GLOBAL DEFAULT \\.data$"})
      EXPECT_EQ(symbols.filter(QRegularExpression(symbol)).size(), 1) << symbol << "\n" << symbols.join('\n').toStdString();
    EXPECT_EQ(allSymbols(again).join('\n').toStdString(), symbols.join('\n').toStdString());
    for (const char *name : {".data", ".rodata"})
      expectSameSection(dir, name, object, again);
  }
}

// The section groups of an object as readelf -g lists them: the kind and
// signature of each group with the names of its sections in their order
// (without the section numbers: the source holds no debugging sections).
QStringList sectionGroups(const QString &object)
{
  const ToolRun r = run(SYMVIEW_ARM_READELF, {"-gW", object});
  const QRegularExpression header(R"(^(\S+) group section \[\s*\d+\] `([^']*)' \[([^\]]+)\] contains (\d+) sections)");
  const QRegularExpression member(R"(^\s+\[\s*\d+\]\s+(\S+)\s*$)");
  QStringList out;
  for (const QString &line : QString::fromLatin1(r.out).split('\n')) {
    const auto h = header.match(line);
    if (h.hasMatch())
      out << h.captured(1) + " " + h.captured(2) + " [" + h.captured(3) + "] " + h.captured(4) + ":";
    const auto m = member.match(line);
    if (m.hasMatch() && !out.isEmpty())
      out.last() += " " + m.captured(1);
  }
  return out;
}

// C++ objects place each inline function, template instance and static
// local in a COMDAT group of its own (with its unwinding tables and
// relocations): the reassembled object has the same groups, signatures and
// members in the same order as readelf shows them, and the same
// relocations, symbols and bytes.
TEST(SymviewDisassembly, CxxObjectsKeepTheirComdatGroups)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  struct Row
  {
    const char *name;
    QStringList flags;
    QStringList assembler;
  };
  const QList<Row> rows = {
    {"m4", {"-mcpu=cortex-m4", "-mthumb"}, {"-mcpu=cortex-m4"}},
    {"m0-noexceptions", {"-mcpu=cortex-m0", "-mthumb", "-fno-exceptions"}, {"-mcpu=cortex-m0"}},
    {"arm9-sections", {"-mcpu=arm926ej-s", "-marm", "-ffunction-sections", "-fdata-sections"}, {"-mcpu=arm926ej-s"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const QString object = dir.filePath(QStringLiteral("%1.o").arg(row.name));
    ASSERT_EQ(compile(QStringList(row.flags) << "-O2" << "-c" << fixtures + "/groups.cpp" << "-o" << object), QString());
    QByteArray source;
    const QString again = reassemble(dir, row.name, object, row.assembler, &source);
    ASSERT_FALSE(again.isEmpty());
    const QStringList groups = sectionGroups(object);
    for (const char *group : {"^COMDAT \\.group \\[_Z7largestIiET_S0_S0_\\] \\d+:( \\S+)* \\.text\\._Z7largestIiET_S0_S0_( |$)",
                              "^COMDAT \\.group \\[_ZN7Counter3addEi\\] \\d+:( \\S+)* \\.text\\._ZN7Counter3addEi( |$)",
                              "^COMDAT \\.group \\[_ZN5TableIsE6valuesE\\] 1: \\.rodata\\._ZN5TableIsE6valuesE$",
                              "^COMDAT \\.group \\[_ZZ12shared_totalvE5total\\] 1: \\.data\\._ZZ12shared_totalvE5total$",
                              "^COMDAT \\.group \\[_ZN6HolderC5Ei\\] \\d+:( \\S+)* \\.text\\._ZN6HolderC2Ei( |$)",
                              "^COMDAT \\.group \\[_ZTV6Holder\\] \\d+:( \\S+)* \\.(rodata|data\\.rel\\.ro)\\._ZTV6Holder( |$)"})
      EXPECT_EQ(groups.filter(QRegularExpression(group)).size(), 1) << group << "\n" << groups.join('\n').toStdString();
    EXPECT_EQ(sectionGroups(again).join('\n').toStdString(), groups.join('\n').toStdString())
      << source.left(3000).constData();
    for (const auto &section : codeSections(object))
      expectSameSection(dir, section.first, object, again);
    EXPECT_EQ(allocatedRelocations(again).join('\n').toStdString(), allocatedRelocations(object).join('\n').toStdString());
    EXPECT_EQ(allSymbols(again).join('\n').toStdString(), allSymbols(object).join('\n').toStdString());
  }
}

// The same on objects nobody here wrote: members of Debian's newlib and
// libstdc++ for several multilibs, extracted with ar, reassembled with as,
// their code's relocations (in any order) and bindings compared with
// readelf's.
TEST(SymviewDisassembly, LibraryObjectsKeepEveryCodeRelocationAndBinding)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  struct Multilib
  {
    const char *name;
    QStringList flags;
    QStringList assembler;
  };
  const QList<Multilib> multilibs = {
    {"v7m", {"-mcpu=cortex-m3", "-mthumb"}, {"-mcpu=cortex-m3"}},
    {"v6m", {"-mcpu=cortex-m0", "-mthumb"}, {"-mcpu=cortex-m0"}},
    {"arm", {"-marm"}, {"-mcpu=arm7tdmi"}},
  };
  struct Member
  {
    const char *library;
    const char *name;
  };
  const QList<Member> members = {{"libc.a", "lib_a-strtok.o"}, {"libc.a", "lib_a-vfprintf.o"},
                                 {"libc.a", "lib_a-findfp.o"}, {"libc.a", "lib_a-fclose.o"},
                                 {"libc.a", "lib_a-mallocr.o"}, {"libc.a", "lib_a-impure.o"},
                                 {"libc.a", "lib_a-strcmp.o"},
                                 // A short branch back to the global function's own
                                 // start, which the object resolves without a relocation.
                                 {"libc.a", "lib_a-wcschr.o"},
                                 // Thunks that branch to local aliases of the
                                 // destructors they adjust (".LTHUNK4" and
                                 // ".LTHUNK5", Thumb functions at a section's
                                 // start): the relocations name the aliases.
                                 {"libstdc++.a", "strstream.o"}};
  int compared = 0, dataRelocations = 0, localAliases = 0;
  for (const Multilib &multilib : multilibs) {
    SCOPED_TRACE(multilib.name);
    const QString folder = dir.filePath(multilib.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    QMap<QString, QString> libraries;
    QMap<QString, QStringList> held;
    for (const Member &member : members) {
      if (libraries.contains(member.library))
        continue;
      const ToolRun where =
        run(SYMVIEW_ARM_GCC, QStringList(multilib.flags) << QStringLiteral("-print-file-name=%1").arg(member.library));
      const QString library = QString::fromLocal8Bit(where.out).trimmed();
      if (!QFileInfo(library).isAbsolute() || !QFileInfo::exists(library))
        GTEST_SKIP() << member.library
                     << " is not installed (libnewlib-arm-none-eabi, libstdc++-arm-none-eabi-newlib)";
      libraries[member.library] = library;
      held[member.library] = QString::fromLatin1(run(SYMVIEW_ARM_AR, {"t", library}).out).split('\n');
    }
    for (const Member &entry : members) {
      const QString member = entry.name, library = libraries[entry.library];
      if (!held[entry.library].contains(member))
        continue;
      SCOPED_TRACE(member.toStdString());
      QProcess ar;
      ar.setWorkingDirectory(folder);
      ar.start(SYMVIEW_ARM_AR, {"x", library, member});
      ASSERT_TRUE(ar.waitForFinished(60000) && ar.exitCode() == 0);
      const QString object = folder + "/" + member;
      const QString again = reassemble(dir, QString(multilib.name) + "-" + member, object, multilib.assembler);
      ASSERT_FALSE(again.isEmpty());
      for (const auto &section : codeSections(object))
        expectSameSection(dir, section.first, object, again);
      const QStringList expected = allocatedRelocations(object);
      EXPECT_EQ(allocatedRelocations(again).join('\n').toStdString(), expected.join('\n').toStdString());
      EXPECT_EQ(allSymbols(again).join('\n').toStdString(), allSymbols(object).join('\n').toStdString());
      localAliases += expected.filter(QRegularExpression(" \\.L\\w+$")).size();
      // The data sections' bytes as well.
      const ToolRun sections = run(SYMVIEW_ARM_READELF, {"-SW", object});
      for (const char *name : {".data", ".rodata", ".rodata.str1.4"})
        if (sections.out.contains(QByteArray(" ") + name + " "))
          expectSameSection(dir, name, object, again);
      dataRelocations += expected.size() - expected.filter(QRegularExpression("^\\.text")).size();
      ++compared;
    }
  }
  EXPECT_GE(compared, 15);
  EXPECT_GT(dataRelocations, 0);
  EXPECT_GT(localAliases, 0);
}

// The undefined symbols of an object as readelf -s lists them: name,
// binding and visibility.
QStringList undefinedSymbols(const QByteArray &readelf)
{
  QStringList out;
  for (const QString &line : QString::fromLatin1(readelf).split('\n')) {
    const QStringList f = line.simplified().split(' ');
    // Num: Value Size Type Bind Vis Ndx Name
    if (f.size() == 8 && f[0].endsWith(':') && f[6] == "UND")
      out << f[7] + " " + f[4] + " " + f[5];
  }
  out.sort();
  return out;
}

// An undefined reference keeps its visibility: the C++ library's objects,
// for every multilib the compiler has, refer to hidden symbols
// (__dso_handle, the standard streams' buffers); their source declares
// them .hidden exactly where readelf shows HIDDEN, and assembled for the
// same multilib it gives the same undefined symbols.
TEST(SymviewDisassembly, UndefinedReferencesKeepTheirVisibility)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const ToolRun multilibs = run(SYMVIEW_ARM_GCC, {"-print-multi-lib"});
  ASSERT_EQ(multilibs.status, 0);
  int libraries = 0, hidden = 0;
  for (const QString &entry : QString::fromLatin1(multilibs.out).split('\n', Qt::SkipEmptyParts)) {
    SCOPED_TRACE(entry.toStdString());
    // "thumb/v7-m/nofp;@mthumb@march=armv7-m@mfloat-abi=soft"
    QStringList flags;
    for (const QString &flag : entry.section(';', 1).split('@', Qt::SkipEmptyParts))
      flags << "-" + flag;
    const ToolRun where = run(SYMVIEW_ARM_GCC, QStringList(flags) << "-print-file-name=libstdc++.a");
    const QString library = QString::fromLocal8Bit(where.out).trimmed();
    if (!QFileInfo(library).isAbsolute() || !QFileInfo::exists(library))
      continue;
    ++libraries;
    // The members that refer to a symbol of another visibility than the default.
    const ToolRun symbols = run(SYMVIEW_ARM_READELF, {"-sW", library});
    ASSERT_EQ(symbols.status, 0);
    QStringList members;
    const QRegularExpression file(R"(^File: .*\((.*)\)$)");
    QString member;
    for (const QString &line : QString::fromLatin1(symbols.out).split('\n')) {
      const auto m = file.match(line);
      if (m.hasMatch())
        member = m.captured(1);
      const QStringList f = line.simplified().split(' ');
      if (f.size() == 8 && f[6] == "UND" && f[5] != "DEFAULT" && !members.contains(member))
        members << member;
    }
    EXPECT_FALSE(members.isEmpty());
    const QString folder = dir.filePath(entry.section(';', 0, 0).replace('/', '_').replace('.', "dot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &name : members) {
      SCOPED_TRACE(name.toStdString());
      ASSERT_EQ(run(SYMVIEW_ARM_AR, {"x", library, name}, folder).status, 0);
      const QString object = folder + "/" + name;
      const QStringList expected = undefinedSymbols(run(SYMVIEW_ARM_READELF, {"-sW", object}).out);
      const ToolRun d = run(symview, {"-disassemble", "-ual", object});
      ASSERT_EQ(d.status, 0) << d.err.left(2000).constData();
      for (const QString &symbol : expected) {
        const QStringList f = symbol.split(' ');
        static const QMap<QString, QByteArray> directives = {
          {"HIDDEN", "\t.hidden "}, {"PROTECTED", "\t.protected "}, {"INTERNAL", "\t.internal "}};
        for (auto it = directives.begin(); it != directives.end(); ++it)
          EXPECT_EQ(d.out.contains(it.value() + f[0].toLatin1() + '\n'), f[2] == it.key()) << symbol.toStdString();
        hidden += f[2] == "HIDDEN";
      }
      const QString source = object + ".s", again = object + ".re.o";
      ASSERT_TRUE(writeFile(source, d.out));
      const ToolRun as = run(SYMVIEW_ARM_GCC, QStringList(flags) << "-c" << source << "-o" << again);
      ASSERT_EQ(as.status, 0) << as.err.left(2000).constData();
      EXPECT_EQ(undefinedSymbols(run(SYMVIEW_ARM_READELF, {"-sW", again}).out).join('\n').toStdString(),
                expected.join('\n').toStdString());
    }
  }
  if (!libraries)
    GTEST_SKIP() << "libstdc++ is not installed (libstdc++-arm-none-eabi-newlib)";
  EXPECT_GE(hidden, 18 * libraries);
}

// Encodings that the disassembler does not decode are written so that the
// assembler gives them back: "udf" where objdump shows one, the instruction
// word (".inst", ".inst.n", ".inst.w") where it shows none.
TEST(SymviewDisassembly, UndecodedEncodingsReassemble)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  struct Row
  {
    const char *name;
    QStringList assembler;
    const char *source;
    QList<QByteArray> lines; // what the disassembly holds
  };
  const QList<Row> rows = {
    // v4T: the NV space and the permanently undefined space.
    {"v4t", {"-mcpu=arm7tdmi"}, "\t.arm\n\tnop\n\t.inst 0xf0000000\n\t.inst 0xfcb08101\n\t.inst 0xe7f123f4\n\tbx lr\n",
     {"\t.inst 0xf0000000\n", "\t.inst 0xfcb08101\n", "\tudf #4660\n"}},
    // v6-M has no CBZ; the 16-bit and 32-bit permanently undefined forms
    // (the assembler has the 32-bit one for v7 and later only);
    {"v6m", {"-mcpu=cortex-m0"}, "\t.thumb\n\t.inst.n 0xb108\n\tudf #12\n\t.inst.w 0xf7f0a123\n\tbx lr\n",
     {"\t.inst.n 0xb108\n", "\tudf #12\n", "\t.inst.w 0xf7f0a123\t@ udf.w #291\n"}},
    // Advanced SIMD table lookups print as "vtbl/vtbx" alone.
    {"a9-neon", {"-mcpu=cortex-a9", "-mfpu=neon"}, "\t.arm\n\tvtbl.8 d0, {d1}, d2\n\tbx lr\n",
     {"\t.inst 0xf3b10802\t@ vtbl/vtbx\n"}},
    // v7-M: an unallocated multiply-group encoding (no instruction at all).
    {"v7m", {"-mcpu=cortex-m3"}, "\t.thumb\n\t.inst.w 0xfb00f020\n\tudf.w #0x1234\n\tbx lr\n",
     {"\t.inst.w 0xfb00f020\n", "\tudf.w #4660\n"}},
    // v8.1-M: a shifted-register ORRS whose register is SP, as objdump
    // shows it and the assembler refuses to take it.
    {"v81m", {"-march=armv8.1-m.main+mve"}, "\t.thumb\n\t.inst.w 0xea50310d\n\tbx lr\n",
     {"\t.inst.w 0xea50310d\t@ orrs.w r1, r0, sp, lsl #12\n"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = dir.filePath(QStringLiteral("%1.s").arg(row.name));
    ASSERT_TRUE(writeFile(path, QByteArray("\t.syntax unified\n\t.text\n\t.global f\n\t.type f, %function\nf:\n") +
                                  row.source));
    const QString object = dir.filePath(QStringLiteral("%1.o").arg(row.name));
    const ToolRun as = run(SYMVIEW_ARM_AS, QStringList(row.assembler) << path << "-o" << object);
    ASSERT_EQ(as.status, 0) << as.err.constData();
    QByteArray source;
    const QString again = reassemble(dir, QStringLiteral("%1.again").arg(row.name), object, row.assembler, &source);
    ASSERT_FALSE(again.isEmpty());
    expectSameSection(dir, ".text", object, again);
    for (const QByteArray &line : row.lines)
      EXPECT_TRUE(source.contains(line)) << line.constData() << "\n" << source.constData();
    EXPECT_FALSE(source.contains("undefined")) << source.constData();
  }
}

// A whole C++ library, whose names run to hundreds of characters, under
// the sanitizers: every member is disassembled.
TEST(SymviewDisassembly, WholeLibstdcxx)
{
  NEED_TOOLCHAIN();
  for (const char *library : {"/usr/lib/arm-none-eabi/newlib/thumb/v7e-m+fp/hard/libstdc++.a",
                              "/usr/lib/arm-none-eabi/newlib/libstdc++.a"}) {
    SCOPED_TRACE(library);
    if (!QFile::exists(library))
      GTEST_SKIP() << library << " is not installed (libstdc++-arm-none-eabi-newlib)";
    const ToolRun d = run(symview, {"-disassemble", "-ual", library});
    ASSERT_EQ(d.status, 0) << d.err.left(2000).constData();
    EXPECT_TRUE(d.err.isEmpty());
    const ToolRun ar = run(SYMVIEW_ARM_AR, {"t", library});
    const int members = int(ar.out.count('\n'));
    EXPECT_GT(members, 100);
    EXPECT_EQ(int(d.out.count("\nFile: ")) + int(d.out.startsWith("File: ")), members);
    int longest = 0;
    for (const QByteArray &line : d.out.split('\n'))
      if (line.startsWith("\tb"))
        longest = std::max(longest, int(line.size()));
    EXPECT_GT(longest, 200);
  }
}

TEST(SymviewCompare, SectionsOfTwoFiles)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString elf = bareProgram(dir, "a.elf", {"-mcpu=cortex-m3", "-mthumb"});
  ASSERT_FALSE(elf.isEmpty());
  const QString copy = dir.filePath("copy.elf");
  ASSERT_TRUE(QFile::copy(elf, copy));
  // Identical: nothing printed and the other options go on.
  const ToolRun same = run(symview, {"-cmp", copy, "-ARMAttributes", elf});
  EXPECT_EQ(same.status, 0);
  EXPECT_TRUE(same.err.isEmpty()) << same.err.constData();
  EXPECT_TRUE(same.out.contains("Tag_CPU_name"));

  // One changed halfword of .text.
  QByteArray bytes = readFile(elf);
  const ToolRun s = run(SYMVIEW_ARM_READELF, {"-SW", elf});
  const QRegularExpression text(R"(\.text\s+PROGBITS\s+[0-9a-f]{8}\s+([0-9a-f]+))");
  const auto m = text.match(QString::fromLatin1(s.out));
  ASSERT_TRUE(m.hasMatch());
  const int at = int(m.captured(1).toUInt(nullptr, 16)) + 6;
  bytes[at] = char(bytes[at] ^ 0x55);
  const QString changed = dir.filePath("changed.elf");
  ASSERT_TRUE(writeFile(changed, bytes));
  const ToolRun different = run(symview, {"-cmp", changed, elf});
  EXPECT_EQ(different.status, 1);
  EXPECT_EQ(different.out, QByteArray("section .text different contents at address 0x6\n"));

  // Another program: other lengths.
  const QString other = dir.filePath("other.elf");
  ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-O0", "-nostdlib", "-Wl,-Ttext=0x8000", "-Wl,-Tdata=0x20000000",
                     fixtures + "/registers.c", "-o", other}),
            QString());
  const ToolRun lengths = run(symview, {"-cmp", other, elf});
  EXPECT_EQ(lengths.status, 1);
  EXPECT_TRUE(lengths.err.startsWith("section .text different lengths ")) << lengths.err.constData();
  const ToolRun missing = run(symview, {"-cmp", dir.filePath("none.elf"), elf});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.startsWith("open error ")) << missing.err.constData();
}

TEST(SymviewRegisterMap, GroupsFromGlobalPointers)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  for (const char *dwarf : {"-gdwarf-4", "-gdwarf-5"}) {
    SCOPED_TRACE(dwarf);
    const QString elf = dir.filePath("r.elf");
    ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-O1", dwarf, "-nostdlib", "-Wl,-Ttext=0x8000",
                       "-Wl,-Tdata=0x20000000", fixtures + "/registers.c", "-o", elf}),
              QString());
    const QString map = dir.filePath("map.xml");
    const ToolRun r = run(symview, {"-mm", elf, map});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QByteArray xml = readFile(map);
    const ToolRun lint = run("xmllint", {"--noout", map});
    EXPECT_EQ(lint.status, 0) << lint.err.constData() << xml.constData();
    const QString text = QString::fromLatin1(xml);
    EXPECT_TRUE(text.startsWith("<Root>\n"));
    EXPECT_TRUE(text.endsWith("</Root>\n"));
    // Three 32-bit members at 0, 4 and 8; the const one read-only.
    EXPECT_TRUE(text.contains("<RegisterGroup name=\"UART0\" start=\"0x40001000\">\n"
                              "  <Register name=\"CR\" start=\"+0x0000\" size=\"4\" access=\"Read/Write\"/>\n"
                              "  <Register name=\"SR\" start=\"+0x0004\" size=\"4\" access=\"Read/Write\"/>\n"
                              "  <Register name=\"DR\" start=\"+0x0008\" size=\"4\" access=\"ReadOnly\"/>\n"
                              "</RegisterGroup>\n"))
      << text.toStdString();
    // Bit fields: one register each, the field's place from the low bit.
    EXPECT_TRUE(text.contains("  <Register name=\"mode\" start=\"+0x0000\" access=\"Read/Write\">\n"
                              "    <BitField name=\"mode\" start=\"1\" size=\"3\"/>\n"
                              "  </Register>\n"))
      << text.toStdString();
    EXPECT_TRUE(text.contains("    <BitField name=\"count\" start=\"8\" size=\"8\"/>\n"));
    // Reserved members are left out; arrays and nested structures unrolled
    // at the DWARF member offsets.
    EXPECT_FALSE(text.contains("RESERVED0"));
    EXPECT_TRUE(text.contains("  <Register name=\"VALUE\" start=\"+0x0008\" size=\"2\" access=\"Read/Write\"/>\n"));
    EXPECT_TRUE(text.contains("  <Register name=\"FLAGS1\" start=\"+0x000b\" size=\"1\" access=\"Read/Write\"/>\n"));
    EXPECT_TRUE(text.contains("  <Register name=\"CH1B\" start=\"+0x0018\" size=\"4\" access=\"Read/Write\"/>\n"))
      << text.toStdString();
    // The DWARF dump of the same file: its line table and units.
    const ToolRun dump = run(symview, {"-dwarf", elf});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    EXPECT_TRUE(dump.out.contains("Addresses:\n"));
    EXPECT_TRUE(dump.out.contains("registers.c"));
    EXPECT_TRUE(dump.out.contains("TIMER1"));
    // The self-referencing node ends.
    EXPECT_TRUE(text.contains("<RegisterGroup name=\"HEAD\" start=\"0x20000100\">\n"));
    EXPECT_TRUE(text.contains("  <Register name=\"value\" start=\"+0x0004\" size=\"4\" access=\"Read/Write\"/>\n"));
  }
}

TEST(SymviewPatches, HeaderSectionTypeAndThumbBits)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString elf = bareProgram(dir, "a.elf", {"-mcpu=arm926ej-s", "-marm"});
  ASSERT_FALSE(elf.isEmpty());
  const qint64 size = QFileInfo(elf).size();

  ASSERT_EQ(run(symview, {"-setVFPflags", elf}).status, 0);
  EXPECT_TRUE(run(SYMVIEW_ARM_READELF, {"-h", elf}).out.contains("Flags:                             0x600"));
  EXPECT_EQ(QFileInfo(elf).size(), size);

  // ARM functions in .text get bit 0.
  ASSERT_EQ(run(symview, {"-ThumbSymbols", elf}).status, 0);
  const ToolRun symbols = run(SYMVIEW_ARM_READELF, {"-sW", elf});
  const QRegularExpression mainRow(R"(:\s+([0-9a-f]{8})\s+\d+\s+FUNC\s+GLOBAL\s+\w+\s+\d+\s+main$)",
                                   QRegularExpression::MultilineOption);
  const auto m = mainRow.match(QString::fromLatin1(symbols.out));
  ASSERT_TRUE(m.hasMatch()) << symbols.out.constData();
  EXPECT_EQ(m.captured(1).toUInt(nullptr, 16) & 1, 1u);

  // A foreign attributes section type becomes the ARM one.
  QByteArray bytes = readFile(elf);
  const ToolRun s = run(SYMVIEW_ARM_READELF, {"-SW", elf});
  const QRegularExpression attributes(R"(\[\s*(\d+)\]\s+\.ARM\.attributes)");
  const auto a = attributes.match(QString::fromLatin1(s.out));
  ASSERT_TRUE(a.hasMatch());
  const quint32 shoff = *reinterpret_cast<const quint32 *>(bytes.constData() + 32);
  const int typeAt = int(shoff) + a.captured(1).toInt() * 40 + 4;
  const quint32 foreign = 0x7F000006;
  std::memcpy(bytes.data() + typeAt, &foreign, 4);
  ASSERT_TRUE(writeFile(elf, bytes));
  EXPECT_FALSE(run(SYMVIEW_ARM_READELF, {"-SW", elf}).out.contains("ARM_ATTRIBUTES"));
  ASSERT_EQ(run(symview, {"-deTISection", elf}).status, 0);
  EXPECT_TRUE(run(SYMVIEW_ARM_READELF, {"-SW", elf}).out.contains("ARM_ATTRIBUTES"));
}

TEST(SymviewPatches, ArchiveMembersArePatchedInPlace)
{
  NEED_TOOLCHAIN();
  QTemporaryDir dir;
  const QString first = dir.filePath("first_member_with_a_long_name.o"), second = dir.filePath("second.o");
  ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-c", fixtures + "/first_member_with_a_long_name.c", "-o", first}),
            QString());
  ASSERT_EQ(compile({"-mcpu=cortex-m3", "-mthumb", "-c", fixtures + "/second.c", "-o", second}), QString());
  const QString archive = dir.filePath("lib.a");
  ASSERT_EQ(run(SYMVIEW_ARM_AR, {"rcs", archive, first, second}).status, 0);
  const qint64 size = QFileInfo(archive).size();
  const ToolRun r = run(symview, {"-setVFPflags", archive});
  ASSERT_EQ(r.status, 0) << r.err.constData();
  EXPECT_EQ(QFileInfo(archive).size(), size);
  // Still an archive of both members, each with the new flags.
  const ToolRun list = run(SYMVIEW_ARM_AR, {"t", archive});
  EXPECT_EQ(list.out, QByteArray("first_member_with_a_long_name.o\nsecond.o\n"));
  const QDir out(dir.filePath("x"));
  QDir().mkpath(out.path());
  ASSERT_EQ(run(SYMVIEW_ARM_AR, {"x", archive}, out.path()).status, 0);
  for (const char *member : {"first_member_with_a_long_name.o", "second.o"}) {
    const ToolRun h = run(SYMVIEW_ARM_READELF, {"-h", out.filePath(member)});
    EXPECT_TRUE(h.out.contains("0x600")) << member << h.out.constData();
    EXPECT_TRUE(run(SYMVIEW_ARM_NM, {out.filePath(member)}).out.contains("_function")) << member;
  }
}

} // namespace
