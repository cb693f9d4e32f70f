/*
 * Checks the property classes a bare StandardProjectSystem defines: their fields, the lists they
 * appear in, the build kinds they affect and their descriptions. Each test builds its own project
 * system, turns what it answers into text through kindsOf and names, and compares that with golden
 * files or with literals in the test. Comparing text lets one failed line show the whole entry at
 * once. Where two classes share a name, text cannot tell them apart, so those checks compare
 * pointers instead.
 */
#include "ProjectElement.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "StandardProjectSystem.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The standard project system with nothing of a toolchain on top.
class BareProjectSystem : public StandardProjectSystem
{
public:
  // The hex and bin given here come back in the descriptions of the load file type properties,
  // which one test expects to read "Detect, hex, bin". Changing this list changes those texts. The
  // XML is optional, and an empty string adds no definitions.
  explicit BareProjectSystem(const QString &xml = QString())
    : StandardProjectSystem({QStringLiteral("C")}, {QStringLiteral("Executable")}, QString(),
                            {QStringLiteral("hex"), QStringLiteral("bin")}, xml)
  {
  }
  // The tests call none of these three overrides directly, so empty answers are enough to make the
  // class concrete.
  QString outputFileName(ProjectElement *, const QString &, bool) override { return QString(); }
  QString preprocessCommand(ProjectElement *, const QString &, Builder *) override
  {
    return QString();
  }
  QStringList preprocessorArguments(ProjectElement *, const QString &) override { return {}; }
};

// Returns the lines of a golden file without their line ends. A file that cannot be opened gives
// an empty list, and the callers then stop at their size check.
QStringList readGolden(const char *name)
{
  QFile file(QStringLiteral(MORVALEN_TEST_DATA "/") + QLatin1String(name));
  // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and so
  // cannot be used in a function that returns one.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  // A file ending in a newline splits into one empty string too many: "a\nb\n" gives a, b and an
  // empty third. Only that last one goes; empty lines further up still count as entries.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Asks about every kind from 0 to 10 and joins the numbers that answer yes, in rising order. A
// class in kinds 2, 3 and 7 gives "2,3,7", and one in no set gives an empty string. There is no
// element or configuration behind the question, so the answer rests on the class alone.
QString kindsOf(const StandardProjectSystem &ps, const PropertyClass *c)
{
  QStringList kinds;
  // The upper bound is inclusive because the combine properties are expected in kind 10. A kind
  // numbered above it would go unnoticed until the bound is raised.
  for (int kind = 0; kind <= 10; ++kind)
    if (ps.isBuildKindProperty(nullptr, QString(), c, kind))
      kinds << QString::number(kind);
  return kinds.join(QLatin1Char(','));
}

// Keeps the order and any duplicates of the list, so a comparison with a golden line checks both.
QString names(const PropertyClassList &list)
{
  QStringList out;
  for (const PropertyClass *c : list)
    out << c->name();
  return out.join(QLatin1Char(','));
}

// The golden files are transcribed from the property tables and lists,
// independently of the definitions in code; a line differs where one of
// them is wrong.  Groups are kept as the tables write them; the classes
// store them without their " Options" ending.
TEST(StandardProperties, ClassesEqualTheGoldenTable)
{
  BareProjectSystem ps;
  const QStringList want = readGolden("standard_properties.golden");
  const PropertyClassList classes = ps.ownPropertyClasses();
  // Fatal, since the loop below indexes both lists with the same i.
  ASSERT_EQ(classes.size(), want.size());
  for (int i = 0; i < classes.size(); ++i) {
    const PropertyClass *c = classes[i];
    QString values;
    // Only two types fill this column: an enumeration as "a|b|c", an integer range as "0..10". It
    // stays empty for the others.
    if (c->type() == PropertyClass::Enumeration)
      values = c->enumerationValues().join(QLatin1Char('|'));
    else if (c->type() == PropertyClass::IntegerRange)
      values = QString::number(c->minimum()) + QLatin1String("..") + QString::number(c->maximum());
    // Compares pointers, not names. Of two classes with the same name, a lookup can return only
    // one, so at most one of them reads "registered".
    const QString registered =
        ps.propertyClass(c->name()) == c ? QStringLiteral("registered") : QStringLiteral("-");
    // The order here is the column order of the golden file. The group must stay sixth, as it is
    // normalised by its index 5 below.
    const QStringList got = {c->name(),      c->typeName(),           values,
                             c->defaultValue(), c->page(),            c->group(),
                             c->shortDescription(), QString::number(c->order()),
                             kindsOf(ps, c), registered,              c->specialValue()};
    QStringList fields = want[i].split(QLatin1Char('\t'));
    // A golden line with too few columns skips this and then fails the comparison, rather than
    // being indexed past its end.
    if (fields.size() > 5)
      fields[5] = PropertyClass::normaliseGroup(fields[5]);
    EXPECT_EQ(got.join(QLatin1Char('\t')).toStdString(), fields.join(QLatin1Char('\t')).toStdString())
        << "line " << i + 1;
  }
}

TEST(StandardProperties, ListsEqualTheGoldenLists)
{
  BareProjectSystem ps;
  PropertyClass target(QStringLiteral("target_speed"), PropertyClass::String, QString(),
                       QString(), QStringLiteral("Speed"), QString());
  ps.addTargetPropertyClass(&target);
  auto *root = new ProjectElement("solution");
  ps.setSolution(root);
  QStringList got;
  // One list serves all the queries, so it is cleared before each new one; otherwise names from
  // the query before could show up in the next line.
  PropertyClassList list;
  got << QStringLiteral("common\t") + names(ps.commonCompilerPropertyClasses(root, "Debug", list));
  list.clear();
  got << QStringLiteral("compiler\t") + names(ps.compilerPropertyClasses(root, "Debug", list));
  list.clear();
  got << QStringLiteral("cpp\t") + names(ps.cppPropertyClasses(root, "Debug", list));
  list.clear();
  got << QStringLiteral("assembler\t") + names(ps.assemblerPropertyClasses(root, "Debug", list));
  list.clear();
  got << QStringLiteral("linker\t") + names(ps.linkerPropertyClasses(root, "Debug", list));
  list.clear();
  ps.debugPropertyClasses(root, "Debug", list);
  got << QStringLiteral("debug\t") + names(list);
  for (const char *type : {"Executable", "Library", "Object file", "Staging", "Combining",
                           "Externally Built Executable", "Unknown"}) {
    list.clear();
    ps.projectTypePropertyClasses(root, "Debug", list, QString::fromLatin1(type));
    got << QStringLiteral("type ") + QLatin1String(type) + QLatin1Char('\t') + names(list);
  }
  const QStringList want = readGolden("standard_property_lists.golden");
  // Six named lists and seven project types make 13 lines, which the golden file must hold in this
  // same order.
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].toStdString(), want[i].toStdString());

  // The two classes named build_output_file_name: each project type lists
  // its own.
  list.clear();
  // Both classes print the same name, so the golden lines above cannot show a swap between them.
  // Only the pointers can.
  ps.projectTypePropertyClasses(root, "Debug", list, QStringLiteral("Executable"));
  EXPECT_TRUE(list.contains(ps.build_executable_file_name));
  EXPECT_FALSE(list.contains(ps.build_library_file_name));
  list.clear();
  ps.projectTypePropertyClasses(root, "Debug", list, QStringLiteral("Library"));
  EXPECT_TRUE(list.contains(ps.build_library_file_name));
  EXPECT_FALSE(list.contains(ps.build_executable_file_name));
  // Every class once though the compiler and assembler lists share theirs.
  list.clear();
  ps.allProjectTypePropertyClasses(root, "Debug", list);
  for (const PropertyClass *c : std::as_const(list))
    EXPECT_EQ(list.count(const_cast<PropertyClass *>(c)), 1) << c->name().toStdString();
  // target is declared after ps and so is destroyed before it. Taking it out here keeps ps from
  // holding a pointer to a destroyed object.
  ps.removeTargetPropertyClass(&target);
}

// The project system's own build properties enter the sets of the kinds
// they shape.
TEST(StandardProperties, BuildKindSetsOfTheProjectSystemClasses)
{
  BareProjectSystem ps;
  // The second column is written exactly as kindsOf prints it. An empty string is a real
  // expectation: the property is in none of the sets from 0 to 10.
  const struct
  {
    const char *name;
    const char *kinds;
  } rows[] = {{"build_toolchain_directory", "2,3,4,7"},
              {"build_treat_warnings_as_errors", "2,3,4,7"},
              {"build_suppress_warnings", "2,3,4,7"},
              {"build_debug_information", "2,3,4,7"},
              {"build_quietly", "2,3,4,7"},
              {"stage_output_filepath", "9"},
              {"stage_command", "9"},
              {"stage_command_wd", "9"},
              {"stage_set_readonly", "9"},
              {"stage_post_build_command", "9"},
              {"stage_post_build_command_wd", "9"},
              {"combine_output_filepath", "10"},
              {"combine_command", "10"},
              {"combine_command_wd", "10"},
              {"combine_set_readonly", "10"},
              {"build_intermediate_directory", ""},
              {"project_type", ""},
              {"c_preprocessor_definitions", "2,3,4"}};
  for (const auto &row : rows) {
    const PropertyClass *c = ps.propertyClass(QString::fromLatin1(row.name));
    // Stops the whole test at the first unknown name, so a null class is not passed on to kindsOf.
    ASSERT_NE(c, nullptr) << row.name;
    EXPECT_EQ(kindsOf(ps, c), QString::fromLatin1(row.kinds)) << row.name;
  }
}

TEST(StandardProperties, DescriptionsTheBuildAndTheGridShow)
{
  BareProjectSystem ps;
  auto description = [&ps](const char *name) {
    for (const PropertyClass *c : ps.ownPropertyClasses())
      if (c->name() == QLatin1String(name))
        return c->longDescription();
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(description("linker_printf_fmt_level"),
            "The largest integer type supported by the printf function group.");
  EXPECT_EQ(description("linker_scanf_fmt_level"),
            "The largest integer type supported by the scanf function group.");
  EXPECT_EQ(description("unity_build_exclude_filter"),
            "The filter specification to exclude from the unity build - ; seperated wildcards.");
  EXPECT_EQ(description("external_load_file_type"),
            "The file type of the main load file. The options are <b>Detect, hex, bin</b>.");
  EXPECT_EQ(description("debug_additional_load_file_type2"),
            "The file type of the additional load file. The options are <b>Detect, hex, bin</b>.");
  EXPECT_TRUE(description("linker_section_placements_segments")
                  .endsWith("NAME RWX HEXSTART HEXSIZE for example FLASH RX 0x08000000 0x00010000"));
  // The external commands list the macros they are expanded with.
  const QString compile = description("external_c_compile_command");
  EXPECT_TRUE(compile.startsWith("The command line to compile a C source file.")) << compile.toStdString();
  for (const char *macro : {"$(TargetPath)", "$(DependencyPath)", "$(Defines)", "$(Includes)",
                            "$(COptions)", "$(COnlyOptions)"})
    EXPECT_TRUE(compile.contains(QStringLiteral("<li><b>") + QLatin1String(macro) + "</b> "))
        << macro;
  // The macro list depends on the command: the C compile command leaves out the C++ options, and
  // the archive command below names the objects file but no map file.
  EXPECT_FALSE(compile.contains("$(CppOnlyOptions)"));
  EXPECT_TRUE(compile.contains("<b>$(TargetPath)</b> The full path of the output file of the link or "
                               "compile command.</li>"));
  const QString archive = description("external_archive_command");
  EXPECT_TRUE(archive.startsWith("The command line to archive object files."));
  EXPECT_TRUE(archive.contains("$(ObjectsFilePath)"));
  EXPECT_FALSE(archive.contains("$(MapPath)"));
  EXPECT_TRUE(description("external_link_command").contains("$(LinkerScriptPath)"));
}

// Definitions given as XML: a compiler one is shown for C, C++ and assembly
// files and rebuilds C and C++ files; a linker one rebuilds links; one for
// another tool is only registered; one without a tool is dropped.
TEST(StandardProperties, DefinitionsFromXml)
{
  BareProjectSystem ps(QStringLiteral(
      "<properties>"
      "<property name=\"xml_c\" type=\"String\" group=\"Compiler Options\" short=\"XML C\" "
      "tool=\"compiler\"/>"
      "<property name=\"xml_ld\" type=\"Boolean\" short=\"XML Link\" tool=\"linker\"/>"
      "<property name=\"xml_other\" type=\"String\" tool=\"debugger\"/>"
      "<property name=\"xml_dropped\" type=\"String\"/>"
      "</properties>"));
  const PropertyClass *c = ps.propertyClass("xml_c");
  const PropertyClass *ld = ps.propertyClass("xml_ld");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(ld, nullptr);
  EXPECT_NE(ps.propertyClass("xml_other"), nullptr);
  EXPECT_EQ(ps.propertyClass("xml_dropped"), nullptr);
  // Kind 4 is missing here although the class also ends the assembler list below. Being listed for
  // a tool and being in a build kind's set are separate things.
  EXPECT_EQ(kindsOf(ps, c), "2,3");
  EXPECT_EQ(kindsOf(ps, ld), "7");
  EXPECT_EQ(kindsOf(ps, ps.propertyClass("xml_other")), "");
  PropertyClassList list;
  ps.compilerPropertyClasses(nullptr, "Debug", list);
  // Checking the last entry also shows that the XML definitions come after the built-in ones.
  EXPECT_EQ(list.last()->name(), "xml_c");
  list.clear();
  ps.assemblerPropertyClasses(nullptr, "Debug", list);
  EXPECT_EQ(list.last()->name(), "xml_c");
  list.clear();
  ps.linkerPropertyClasses(nullptr, "Debug", list);
  EXPECT_EQ(list.last()->name(), "xml_ld");
  // Text that does not parse gives no classes and no failure.
  BareProjectSystem broken(QStringLiteral("<properties><property name=\"x\" tool=\"compiler\">"));
  EXPECT_EQ(broken.propertyClass("x"), nullptr);
  // The property element in the broken text has its name and tool, but the text ends before the
  // closing tags. The count must equal that of a system given no XML, so nothing read before the
  // error is kept.
  EXPECT_EQ(broken.ownPropertyClasses().size(), BareProjectSystem().ownPropertyClasses().size());
}

TEST(StandardProperties, TargetPropertyClassesByName)
{
  // speed and again share a name but differ in type, which shows that the first one added is kept
  // and the second ignored.
  BareProjectSystem ps;
  PropertyClass speed(QStringLiteral("target_speed"), PropertyClass::String, QString(), QString(),
                      QStringLiteral("Speed"), QString());
  PropertyClass again(QStringLiteral("target_speed"), PropertyClass::Integer, QString(), QString(),
                      QStringLiteral("Speed"), QString());
  PropertyClass other(QStringLiteral("target_other"), PropertyClass::String, QString(), QString(),
                      QStringLiteral("Other"), QString());
  ps.addTargetPropertyClass(&speed);
  ps.addTargetPropertyClass(&again);
  ps.addTargetPropertyClass(&other);
  EXPECT_EQ(ps.findTargetPropertyClass("target_speed"), &speed);
  PropertyClassList list;
  ps.debugPropertyClasses(nullptr, "Debug", list);
  // The target classes lead the debug list in the order they were added, with again not between
  // them.
  EXPECT_EQ(list.mid(0, 2), PropertyClassList({&speed, &other}));
  // Removal goes by name.
  ps.removeTargetPropertyClass(&again);
  // The object passed for removal was never the one kept, yet speed is gone. Removing the same
  // name a second time does nothing and leaves the other class in place.
  EXPECT_EQ(ps.findTargetPropertyClass("target_speed"), nullptr);
  ps.removeTargetPropertyClass(&again);
  EXPECT_EQ(ps.findTargetPropertyClass("target_other"), &other);
  EXPECT_EQ(ps.findTargetPropertyClass("nothing"), nullptr);
}

// What the property grid shows for the nodes of a C file and a project, made
// from the lists.
TEST(StandardProperties, NodeValuesComeFromTheLists)
{
  BareProjectSystem ps;
  auto *root = new ProjectElement("solution");
  ProjectSystem::setName(root, "S");
  ps.setSolution(root);
  auto *project = new ProjectElement("project");
  ProjectSystem::setName(project, "app");
  ProjectSystem::appendChild(root, project);
  // Stored under "Common", while the views below are asked for under "Debug".
  ps.setLocalValue(project, "project_type", "Common", "Executable");
  auto *file = new ProjectElement("file");
  ProjectSystem::appendChild(project, file);
  file->setFileName("main.c");
  // Called once the tree and the file name are in place, and before any node is queried.
  ps.reindex();
  auto shown = [&ps](ProjectElement *node) {
    // The caller owns the returned list, so the unique_ptr frees it on each call. The names are
    // copied out first, in list order and with duplicates, which the last and count checks below
    // rely on.
    std::unique_ptr<PropertyValueList> values(ps.propertyClasses(node, "Debug"));
    QStringList out;
    for (int i = 0; i < values->size(); ++i)
      out << values->at(i)->propertyClass()->name();
    return out;
  };
  const QStringList c = shown(file);
  EXPECT_TRUE(c.contains("c_enforce_ansi_checking"));
  EXPECT_TRUE(c.contains("default_isr_section"));
  EXPECT_FALSE(c.contains("cpp_enable_rtti"));
  EXPECT_FALSE(c.contains("linker_map_file"));
  EXPECT_EQ(c.last(), "build_object_file_name");
  const QStringList app = shown(project);
  EXPECT_TRUE(app.contains("linker_map_file"));
  EXPECT_TRUE(app.contains("debug_threads_max"));
  EXPECT_TRUE(app.contains("cpp_enable_rtti"));
  // The count matters here: contains would also pass if the property were shown twice.
  EXPECT_EQ(app.count("c_preprocessor_definitions"), 1);
}

} // namespace
