// What the main window of ELF debugging sets up: the extension settings,
// the file types, kinds and filters they give, and the "ElfFile" script
// object, here run on the listing program: CRC-32 of "abc", a poke saved
// and read back by objcopy.
#include "ElfDwarfScriptObjects.h"
#include "ElfDwarfSarnelEnvironmentSettings.h"
#include "ElfFileTypes.h"
#include "EnvironmentPropertyValue.h"
#include "FileTypes.h"
#include "ScriptTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
TEST(ElfSetupTest, SettingsFileTypesKindsAndFilters)
{
  ElfDwarfSarnelEnvironmentSettings settings;
  settings.setSaveEnabled(false);
  settings.defineSettings();
  ASSERT_NE(settings.executableExtensions(), nullptr);
  EXPECT_EQ(settings.value(settings.executableExtensions()), QStringLiteral("elf;axf;out"));
  EXPECT_EQ(settings.value(settings.objectExtensions()), QStringLiteral("o"));
  // The full path of the option must lead to the same property object as the accessor, not merely
  // to an equal value.
  EXPECT_EQ(settings.findPropertyValue(QStringLiteral("ElfDwarf/Environment/Object File Extensions")),
            settings.objectExtensions());

  // Records the paths instead of opening anything, so the paths used below need not exist.
  QStringList opened;
  auto opener = [&opened](const QString &path) {
    opened << path;
    return true;
  };
  // One row gives the two extension lists and what registerTypes() must make of them: kinds as
  // "name|extensions", filters for file dialogs, and the patterns of the executables alone. The
  // second row has no executable extensions and still expects the kind and the filter, with
  // nothing in them; the third keeps the upper case of "ELF" and has it in both lists.
  struct Case
  {
    const char *objects, *executables;
    QStringList kinds, filters;
    const char *patterns;
  } cases[] = {
      {"o", "elf;axf;out",
       {"Object Files|o", "Elf Library Files|a", "Executable Files|elf;axf;out"},
       {"Elf Object Files (*.o)", "Library Files (*.a)", "Elf Executable Files (*.elf;*.axf;*.out)"},
       "*.elf;*.axf;*.out"},
      {"o;obj", "", {"Object Files|o;obj", "Elf Library Files|a", "Executable Files|"},
       {"Elf Object Files (*.o;*.obj)", "Library Files (*.a)", "Elf Executable Files ()"}, ""},
      {"o;ELF", "ELF", {"Object Files|o;ELF", "Elf Library Files|a", "Executable Files|ELF"},
       {"Elf Object Files (*.o;*.ELF)", "Library Files (*.a)", "Elf Executable Files (*.ELF)"}, "*.ELF"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.executables);
    // A new registry for each row, so that types registered for an earlier one cannot affect the
    // result.
    FileTypeRegistry registry;
    // Passing no filters object is allowed; the names and patterns come back in the returned setup
    // all the same.
    const ElfFileTypes::Setup setup = ElfFileTypes::registerTypes(registry, nullptr, QLatin1String(c.objects),
                                                                  QLatin1String(c.executables), opener);
    EXPECT_EQ(setup.kinds, c.kinds);
    EXPECT_EQ(setup.filters, c.filters);
    EXPECT_EQ(setup.executablePatterns, QLatin1String(c.patterns));
  }
  // An extension in both lists is the executable type, registered last.
  FileTypeRegistry registry;
  FileFilters filters;
  ElfFileTypes::registerTypes(registry, &filters, QStringLiteral("o;ELF"), QStringLiteral("ELF"), opener);
  auto *type = dynamic_cast<ElfObjectFileType *>(registry.fileType(QStringLiteral("/x/program.ELF")));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name(), QStringLiteral("ELF Executable File"));
  // Compares the whole set of operations, so an additional one would fail here as well.
  EXPECT_EQ(type->operations(), ElfObjectFileType::Open | ElfObjectFileType::Run);
  auto *object = dynamic_cast<ElfObjectFileType *>(registry.fileType(QStringLiteral("/x/main.o")));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->name(), QStringLiteral("ELF Object File"));
  // The type passes the path on to the opener given at registration and returns its result.
  EXPECT_TRUE(object->open(QStringLiteral("/x/main.o")));
  EXPECT_EQ(opened, QStringList{"/x/main.o"});
  EXPECT_EQ(filters.nameForExtension(QStringLiteral("a")), QStringLiteral("Elf Library Files"));
}

class ElfScriptTest : public ScriptFixture
{
protected:
  // The base class has to run first: it makes the script context into which the objects are then
  // put.
  void SetUp() override
  {
    ScriptFixture::SetUp();
    objects.initialise(context.get());
  }
  // Belongs to the fixture and not to the context, so a loaded file and its pokes outlast a change
  // of context, as the end of the test below shows.
  ElfDwarfScriptObjects objects;
};

TEST_F(ElfScriptTest, Crc32PokeAndSaveAgainstObjcopy)
{
  if (!*LISTING_PROGRAM || !*ARM_OBJCOPY)
    GTEST_SKIP() << "arm-none-eabi-gcc or objcopy not found";
  const QString program = QStringLiteral(LISTING_PROGRAM);
  // load() returns nothing to the script, so a successful call evaluates to "undefined".
  ASSERT_EQ(run(QStringLiteral("ElfFile.load('%1')").arg(program)), QStringLiteral("undefined"));
  // CRC-32 (MSB first, all ones in, complemented out) of "abc".
  EXPECT_EQ(run(QStringLiteral("ElfFile.crc32(ElfFile.symbolValue('abc'), 3).toString(16)")),
            QStringLiteral("648cbb73"));
  EXPECT_EQ(run(QStringLiteral("ElfFile.peekUint32(ElfFile.symbolValue('counter')).toString(16)")),
            QStringLiteral("12345678"));
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("patched.elf"));
  // Two bytes are written over "abc", 0x78 and 0x79, which leaves "xyc" and its terminating zero.
  // The script's result is that of its last call, save().
  EXPECT_EQ(run(QStringLiteral("ElfFile.pokeUint32(ElfFile.symbolValue('counter'), 0xCAFEF00D);"
                               "ElfFile.pokeBytes(ElfFile.symbolValue('abc'), [0x78, 0x79]);"
                               "ElfFile.save('%1')")
                    .arg(saved)),
            QStringLiteral("true"));
  // objcopy reads the saved file's sections.
  auto section = [&](const char *name) {
    // Drops the leading dot of the section name, so .data is extracted to data.bin.
    const QString out = dir.filePath(QLatin1String(name).mid(1) + QStringLiteral(".bin"));
    QProcess p;
    p.start(QStringLiteral(ARM_OBJCOPY), {QStringLiteral("-O"), QStringLiteral("binary"),
                                          QStringLiteral("--only-section=") + QLatin1String(name), saved, out});
    EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    QFile f(out);
    // An output file that cannot be opened gives an empty array, which fails the comparisons
    // below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // The target is little-endian, so 0xCAFEF00D lies in the file as 0d f0 fe ca. The whole section
  // is compared: counter is all it holds.
  EXPECT_EQ(section(".data").toHex(), QByteArray("0df0feca"));
  // The explicit length of 4 makes the terminating zero part of the search.
  EXPECT_TRUE(section(".rodata").contains(QByteArray("xyc\0", 4)));
  // The same object serves the next context too.
  ScriptFixture::SetUp();
  objects.initialise(context.get());
  EXPECT_EQ(run(QStringLiteral("ElfFile.peekUint32(ElfFile.symbolValue('counter')).toString(16)")),
            QStringLiteral("cafef00d"));
}
}
