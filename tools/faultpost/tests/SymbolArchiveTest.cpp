#include "HException.h"
#include "ModuleSymbols.h"
#include "SymbolArchive.h"
#include "UnwindTable.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>

namespace {

QByteArray header(uint8_t version, uint32_t length, uint32_t reserved)
{
  QByteArray h("SyM", 4);
  h.append(char(version));
  for (int i = 0; i < 4; ++i)
    h.append(char(length >> (8 * i)));
  for (int i = 0; i < 4; ++i)
    h.append(char(reserved >> (8 * i)));
  return h;
}

QString openError(const QString &path)
{
  try {
    SymbolArchive archive;
    archive.open(path, 0, PackageArchive::BuildNameIndex);
  } catch (const HException &e) {
    return QString::fromUtf8(e.text());
  }
  return QString();
}

} // namespace

TEST(SymbolArchive, HeaderIsCheckedBeforeTheArchive)
{
  QTemporaryDir temp;
  // A good symbol archive made by the writer, and a plain package archive.
  const QString good = temp.path() + QStringLiteral("/good.sym");
  {
    SymbolArchive archive;
    archive.addData("MODULE 0 a\n", QDateTime::currentDateTime(), 0644, QStringLiteral("a/0/a.sym"));
    archive.addData("MODULE 0 b\n", QDateTime::currentDateTime(), 0644, QStringLiteral("/b/0/b.sym"));
    archive.save(good);
  }
  const QString plain = temp.path() + QStringLiteral("/plain.pkg");
  {
    PackageArchive archive;
    archive.addData("x", QDateTime::currentDateTime(), 0644, QStringLiteral("x"));
    archive.save(plain);
  }
  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
  const QByteArray goodBytes = goodFile.readAll();
  ASSERT_TRUE(goodBytes.startsWith(QByteArray("SyM\0\1", 5)));
  const uint32_t length = uint8_t(goodBytes[5]) | uint8_t(goodBytes[6]) << 8;
  const QByteArray archiveBytes = goodBytes.mid(13 + int(length));

  {
    SymbolArchive archive;
    archive.open(good, 0, PackageArchive::BuildNameIndex);
    EXPECT_TRUE(archive.buildVersion().startsWith(QStringLiteral("OS: Linux armv7l\nDate: ")));
    EXPECT_NE(archive.findFile(QStringLiteral("a/0/a.sym")), nullptr);
    // Looked up without the leading "/", a member stored with one is not found.
    EXPECT_EQ(archive.findFile(QStringLiteral("b/0/b.sym")), nullptr);
  }
  struct Case
  {
    const char *name;
    QByteArray bytes;
    const char *error;
  };
  const Case cases[] = {
      {"short", QByteArray("SyM\0\1\0\0", 8), "cannot read user header header"},
      {"version2", header(2, 0, 0) + archiveBytes, "invalid symbol file version"},
      {"magic", QByteArray("XyM\0\1", 5) + QByteArray(8, 0) + archiveBytes, "not a symbol file"},
      {"length", header(1, 1000, 0) + "abc", "cannot read build version string"},
      {"hugeLength", header(1, 0xffffffffu, 0) + "abc", "cannot read build version string"},
      {"reserved", header(1, 3, 0xdeadbeefu) + "v 1" + archiveBytes, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = temp.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    EXPECT_EQ(openError(path), QString::fromLatin1(c.error));
  }
  EXPECT_EQ(openError(plain), QStringLiteral("not a symbol file"));
}

TEST(SymbolArchive, TextSymbolFilesRoundTripAndRefuseDamage)
{
  const ModuleSymbols symbols = ModuleSymbols::fromElfFile(QStringLiteral(FAULTPOST_CRASHER));
  EXPECT_FALSE(symbols.buildId.isEmpty());
  EXPECT_FALSE(symbols.lines.empty());
  const ModuleSymbols back = ModuleSymbols::fromText(symbols.toText(), QStringLiteral("crasher.sym"));
  EXPECT_EQ(back.toText(), symbols.toText());

  struct Case
  {
    QByteArray text;
    const char *error;
  };
  const Case cases[] = {{"MODULE 0 a\nFUNC zz 1 f\n", "x.sym:2: bad number"},
                        {"MODULE 0 a\nLINE 10 4 3 7\n", "x.sym:2: line names an unknown file"},
                        {"MODULE 0 a\nWHAT 1\n", "x.sym:2: unknown record"},
                        {"FILE 1 a.c\n", "x.sym: no MODULE record"},
                        {"MODULE 0 a\nFUNC 10\n", "x.sym:2: missing field"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    try {
      ModuleSymbols::fromText(c.text, QStringLiteral("x.sym"));
      ADD_FAILURE() << "accepted";
    } catch (const HException &e) {
      EXPECT_EQ(QString::fromUtf8(e.text()), QString::fromLatin1(c.error));
    }
  }
  // Cut or scrambled ELF files end in an error, never a crash.
  QFile file(QStringLiteral(FAULTPOST_CRASHER));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray elf = file.readAll();
  for (qsizetype cut : {qsizetype(0), qsizetype(10), qsizetype(64), qsizetype(1000), elf.size() / 2, elf.size() - 100}) {
    try {
      ModuleSymbols::fromElf(elf.left(cut), QStringLiteral("cut"));
    } catch (const HException &e) {
      EXPECT_TRUE(QString::fromUtf8(e.text()).startsWith(QStringLiteral("cut: offset "))) << e.text();
    }
  }
  // The call frame information of the optimised crasher, whole, cut and
  // scrambled: rules or an error, never a crash or a hang.
  QFile optimisedFile(QStringLiteral(FAULTPOST_CRASHER_OPTIMISED));
  ASSERT_TRUE(optimisedFile.open(QIODevice::ReadOnly));
  const QByteArray optimised = optimisedFile.readAll();
  const ModuleSymbols optimisedSymbols = ModuleSymbols::fromElf(optimised, QStringLiteral("optimised"));
  const UnwindTable whole = UnwindTable::fromElf(optimised, QStringLiteral("optimised"));
  EXPECT_FALSE(whole.empty());
  // Every such function's entry has rules: at it the CFA is rsp + 8 and
  // the return address is at CFA - 8.  A part the compiler split off
  // (named after its function, "[clone .cold]") starts inside its
  // function's frame instead, so of each name's parts one must start so.
  const QStringList checked = {QStringLiteral("middleFrame"), QStringLiteral("outerFrame"),
                               QStringLiteral("recurse"), QStringLiteral("threadMain"),
                               QStringLiteral("main"), QStringLiteral("installCrashHandlerIn"),
                               QStringLiteral("removeOldCrashDumps"), QStringLiteral("CrashHandler::CrashHandler")};
  QMap<QString, int> parts, entries;
  for (const ModuleSymbols::Function &f : optimisedSymbols.functions) {
    if (!checked.contains(f.name))
      continue;
    ++parts[f.name];
    UnwindTable::Rules rules;
    if (whole.rulesAt(f.address, rules) && rules.cfaRegister == 7 && rules.cfaOffset == 8 &&
        rules.registers[16].kind == UnwindTable::Rule::Offset && rules.registers[16].offset == -8)
      ++entries[f.name];
  }
  int covered = 0;
  for (auto p = parts.cbegin(); p != parts.cend(); ++p) {
    EXPECT_GE(entries.value(p.key()), 1) << p.key().toStdString() << ": no part starts as a function does";
    covered += entries.value(p.key()) ? 1 : 0;
  }
  EXPECT_EQ(covered, checked.size());
  for (int round = 0; round < 20; ++round) {
    QByteArray damaged = optimised;
    for (qsizetype i = 0x40 + round; i < damaged.size(); i += 37 + round)
      damaged[i] = char(damaged[i] ^ (0x11 * (round + 1)));
    try {
      const UnwindTable table = UnwindTable::fromElf(damaged, QStringLiteral("damaged"));
      UnwindTable::Rules rules;
      for (const ModuleSymbols::Function &f : optimisedSymbols.functions)
        table.rulesAt(f.address + 3, rules);
    } catch (const HException &e) {
      EXPECT_TRUE(QString::fromUtf8(e.text()).startsWith(QStringLiteral("damaged: .eh_frame offset "))) << e.text();
    }
  }

  QByteArray scrambled = elf;
  for (qsizetype i = 0x40; i < scrambled.size(); i += 61)
    scrambled[i] = char(scrambled[i] ^ 0x5a);
  try {
    ModuleSymbols::fromElf(scrambled, QStringLiteral("scrambled"));
  } catch (const HException &) {
  }
}
