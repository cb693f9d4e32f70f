#include "GCCProjectSystem.h"
#include "GoldenFile.h"

#include "ProjectElement.h"
#include "PropertyClass.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The host variant's arguments.
struct HostSystem : GCCProjectSystem
{
  HostSystem()
    : GCCProjectSystem(QString(), QString(), {QString()}, QString(), QStringLiteral("$(GCCDIR)"),
                       true, false)
  {
  }
};

QString names(const PropertyClassList &list)
{
  QStringList out;
  for (const PropertyClass *c : list)
    out << c->name();
  return out.join(QLatin1Char(','));
}

// The golden file is transcribed from the GCC property table and lists,
// independently of the definitions in code.
TEST(GCCProjectSystem, PropertiesAndListsEqualTheGoldenTable)
{
  HostSystem ps;
  const QStringList want = readGoldenLines("gcc_properties.golden");
  ASSERT_EQ(want.size(), 16);
  const PropertyClass *const classes[] = {
      ps.gcc_optimization_level, ps.gcc_enable_all_warnings,   ps.gcc_omit_frame_pointer,
      ps.gcc_entry_point,        ps.gcc_strip_symbols,         ps.gcc_emit_assembler_cfi,
      ps.gcc_no_common,          ps.gcc_debugging_level,       ps.gcc_dwarf_version,
      ps.gcc_c_language_standard, ps.gcc_cplusplus_language_standard, ps.gcc_wchar_size,
      ps.gcc_short_enum,         ps.linker_strip_debug_information};
  int line = 0;
  for (const PropertyClass *c : classes) {
    QStringList kinds;
    for (int kind = 0; kind <= 10; ++kind)
      if (ps.isBuildKindProperty(nullptr, QString(), c, kind))
        kinds << QString::number(kind);
    const QStringList got = {c->name(),
                             c->typeName(),
                             c->type() == PropertyClass::Enumeration
                                 ? c->enumerationValues().join(QLatin1Char('|'))
                                 : QString(),
                             c->defaultValue(),
                             c->page(),
                             c->group(),
                             c->shortDescription(),
                             QString::number(c->order()),
                             kinds.join(QLatin1Char(',')),
                             c->longDescription()};
    QStringList fields = want[line].split(QLatin1Char('\t'));
    fields[5] = PropertyClass::normaliseGroup(fields[5]);
    EXPECT_EQ(got.join(QLatin1Char('\t')).toStdString(), fields.join(QLatin1Char('\t')).toStdString())
        << "line " << line + 1;
    EXPECT_EQ(ps.propertyClass(c->name()), c);
    ++line;
  }
  PropertyClassList list;
  EXPECT_EQ(("compiler\t" + names(ps.compilerPropertyClasses(nullptr, "Debug", list))).toStdString(),
            want[14].toStdString());
  list.clear();
  EXPECT_EQ(("linker\t" + names(ps.linkerPropertyClasses(nullptr, "Debug", list))).toStdString(),
            want[15].toStdString());

  // The inherited settings the GCC system adjusts.
  const PropertyClass *format = ps.propertyClass("linker_output_format");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->enumerationValues(), QStringList({"None", "bin", "srec", "hex"}));
  EXPECT_EQ(format->defaultValue(), "None");
  EXPECT_TRUE(format->longDescription().startsWith(
      "The format used when creating an additional linked output file.The options are:<ul>"));
  EXPECT_EQ(ps.build_toolchain_directory->defaultValue(), "$(GCCDIR)");
  EXPECT_EQ(ps.platform(), "LINUX");
  EXPECT_EQ(ps.objectFileExtension(), ".o");
  EXPECT_EQ(ps.libraryFileExtension(), ".a");
  EXPECT_EQ(ps.executableFileExtension(), "");
}

} // namespace
