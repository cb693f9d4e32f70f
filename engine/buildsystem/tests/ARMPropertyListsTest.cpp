#include "ARMPropertyLists.h"
#include "ARMTestNode.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using Values = QMap<QString, QString>;

// Stand-ins for the generic classes the ARM lists name or remove.
struct Registry
{
  std::map<QString, std::unique_ptr<PropertyClass>> classes;
  PropertyClass *get(const QString &name)
  {
    auto &slot = classes[name];
    if (!slot)
      slot = std::make_unique<PropertyClass>(name, PropertyClass::String, QString(), QString(), name, QString());
    return slot.get();
  }
};

QStringList names(const PropertyClassList &list)
{
  QStringList out;
  for (PropertyClass *p : list)
    out << p->name();
  return out;
}

struct Fixture : ::testing::Test
{
  ARMProperties properties;
  Registry registry;
  ARMPropertyLists lists(bool external = false)
  {
    return ARMPropertyLists(properties, external, [this](const QString &n) { return registry.get(n); });
  }
  QStringList compiler(const Values &set, bool external = false)
  {
    PropertyClassList list;
    lists(external).appendCompilerClasses(ARMTestNode(set).node(), list);
    return names(list);
  }
};

using ARMPropertyListsTest = Fixture;

TEST_F(ARMPropertyListsTest, CompilerClassesOfCortexM0PlusAndM4)
{
  QStringList m0 = compiler({{"arm_core_type", "Cortex-M0+"}});
  EXPECT_FALSE(m0.contains("arm_instruction_set"));
  EXPECT_FALSE(m0.contains("arm_fpu_type"));
  EXPECT_FALSE(m0.contains("arm_interwork"));
  EXPECT_TRUE(m0.contains("arm_cm0_has_small_multiplier"));
  QStringList m4 = compiler({{"arm_core_type", "Cortex-M4"}});
  EXPECT_TRUE(m4.contains("arm_fpu_type"));
  EXPECT_TRUE(m4.contains("arm_fp_abi"));
  EXPECT_FALSE(m4.contains("arm_cm0_has_small_multiplier"));
  EXPECT_EQ(m4, QStringList({"arm_fpu_type", "arm_fp_abi", "arm_architecture", "arm_core_type", "arm_endian",
                             "arm_keep_preprocessor_output", "arm_supply_absolute_file_path",
                             "arm_assembler_variant", "arm_keep_assembly", "arm_long_calls",
                             "build_remove_unused_symbols", "arm_compiler_variant", "arm_instrument_functions",
                             "clang_merge_globals", "arm_use_builtins"}));
}

TEST_F(ARMPropertyListsTest, AssemblerClassesByArchitecture)
{
  struct Case
  {
    const char *architecture;
    QStringList first;
  } cases[] = {
    {"v4T", {"arm_instruction_set", "arm_interwork"}},
    {"v5TE", {"arm_instruction_set", "arm_fpu_type", "arm_fp_abi"}},
    {"v6", {"arm_instruction_set", "arm_fpu_type", "arm_fp_abi"}},
    {"v6T2", {"arm_instruction_set", "arm_fpu_type", "arm_fp_abi"}},
    {"v6M", {}},
    {"v7M", {"arm_fpu_type", "arm_fp_abi"}},
    {"v7EM", {"arm_fpu_type", "arm_fp_abi"}},
    {"v7R", {"arm_instruction_set", "arm_fpu_type", "arm_fp_abi", "arm_v7_has_divide_instructions"}},
    {"v7A",
     {"arm_instruction_set", "arm_advanced_SIMD_type", "arm_fpu_type", "arm_fp_abi", "arm_v7_has_divide_instructions"}},
    {"v8M_Baseline", {"arm_v8M_has_cmse"}},
    {"v8M_Mainline", {"arm_v8M_has_cmse"}},
    {"bogus", {}},
  };
  for (const Case &c : cases) {
    PropertyClassList list;
    lists().appendAssemblerClasses(ARMTestNode({{"arm_architecture", c.architecture}}).node(), list);
    QStringList want = c.first;
    want << "arm_architecture" << "arm_core_type" << "arm_endian" << "arm_keep_preprocessor_output"
         << "arm_supply_absolute_file_path" << "arm_assembler_variant";
    EXPECT_EQ(names(list), want) << c.architecture;
    // A second call adds nothing.
    lists().appendAssemblerClasses(ARMTestNode({{"arm_architecture", c.architecture}}).node(), list);
    EXPECT_EQ(names(list), want) << c.architecture;
  }
}

TEST_F(ARMPropertyListsTest, StacksFollowTheProfile)
{
  PropertyClassList list;
  lists().adjustLinkerClasses(ARMTestNode({{"arm_architecture", "v7EM"}}).node(), list);
  EXPECT_TRUE(list.contains(properties.mainStackSize()));
  EXPECT_FALSE(list.contains(properties.userStackSize()));
  QStringList m = names(list);
  EXPECT_TRUE(m.contains("arm_linker_process_stack_size"));
  EXPECT_FALSE(m.contains("arm_linker_irq_stack_size"));
  EXPECT_FALSE(m.contains("arm_linker_fiq_stack_size"));
  EXPECT_FALSE(m.contains("arm_library_instruction_set"));

  PropertyClassList classic;
  lists().adjustLinkerClasses(ARMTestNode({{"arm_architecture", "v7A"}}).node(), classic);
  EXPECT_TRUE(classic.contains(properties.userStackSize()));
  EXPECT_FALSE(classic.contains(properties.mainStackSize()));
  QStringList a = names(classic);
  for (const char *n : {"arm_library_instruction_set", "arm_linker_irq_stack_size", "arm_linker_fiq_stack_size",
                        "arm_linker_svc_stack_size", "arm_linker_abt_stack_size", "arm_linker_und_stack_size"})
    EXPECT_TRUE(a.contains(n)) << n;
  EXPECT_FALSE(a.contains("arm_linker_process_stack_size"));
  EXPECT_FALSE(a.contains("arm_linker_cmse_import_library_file_name"));

  PropertyClassList none;
  lists().adjustLinkerClasses(ARMTestNode({{"arm_architecture", "nothing"}}).node(), none);
  EXPECT_TRUE(none.contains(properties.userStackSize()));

  PropertyClassList v8;
  lists().adjustLinkerClasses(ARMTestNode({{"arm_core_type", "v8M_Baseline"}}).node(), v8);
  EXPECT_EQ(v8.last()->name(), "arm_linker_cmse_import_library_file_name");
}

TEST_F(ARMPropertyListsTest, ExternalGccShowsFewerClasses)
{
  QStringList c = compiler({}, true);
  EXPECT_FALSE(c.contains("arm_compiler_variant"));
  EXPECT_FALSE(c.contains("arm_assembler_variant"));
  EXPECT_FALSE(c.contains("build_remove_unused_symbols"));

  const char *generic[] = {"link_include_standard_libraries", "link_use_multi_threaded_libraries",
                           "default_code_section", "linker_section_placement_file", "linker_printf_fmt_level",
                           "linker_scanf_fp_enabled", "linker_output_format"};
  PropertyClassList list;
  for (const char *n : generic)
    list << registry.get(n);
  lists(true).adjustLinkerClasses(ARMTestNode().node(), list);
  EXPECT_EQ(names(list), QStringList({"linker_output_format"}));

  PropertyClassList own;
  for (const char *n : generic)
    own << registry.get(n);
  lists(false).adjustLinkerClasses(ARMTestNode().node(), own);
  QStringList o = names(own);
  EXPECT_FALSE(o.contains("link_use_multi_threaded_libraries"));
  EXPECT_TRUE(o.contains("linker_printf_fmt_level"));
  EXPECT_TRUE(o.contains("arm_library_optimization"));

  PropertyClassList archiver;
  lists(true).appendArchiverClasses(archiver);
  EXPECT_TRUE(archiver.isEmpty());
  lists(false).appendArchiverClasses(archiver);
  EXPECT_EQ(names(archiver), QStringList({"arm_archiver_indirect_file"}));
}

TEST_F(ARMPropertyListsTest, DebugAndProcessorClasses)
{
  const char *tail[] = {"arm_debugIO_Implementation", "debug_load_file_offset", "debug_load_file_limit",
                        "reservedMember_name", "debug_type_file", "debug_register_definition_file_type",
                        "debug_ignore_debug_aranges", "debug_ignore_debug_frame", "debug_load_sections"};
  for (const char *arch : {"v4T", "v5TE", "v6", "v6T2", "v7R", "v7A", "v6M", "v7M", "v8M_Mainline", "x"}) {
    PropertyClassList list;
    lists().appendDebugClasses(ARMTestNode({{"arm_architecture", arch}}).node(), list);
    bool handlers = QString(arch).startsWith("v4") || QString(arch).startsWith("v5") || QString(arch) == "v6" ||
                    QString(arch) == "v6T2" || QString(arch) == "v7R" || QString(arch) == "v7A";
    QStringList want;
    if (handlers)
      want << "undefHandler_name" << "swiHandler_name" << "pabortHandler_name" << "dabortHandler_name"
           << "irqHandler_name" << "fiqHandler_name";
    for (const char *n : tail)
      want << n;
    EXPECT_EQ(names(list), want) << arch;
  }
  PropertyClassList processor;
  lists().appendProcessorClasses(processor);
  EXPECT_EQ(names(processor), QStringList({"arm_architecture", "arm_endian", "arm_core_type", "arm_fpu_type"}));
}

TEST(ARMPropertyListsQueries, SyntaxCheckPlatformAndLegacyPaths)
{
  for (int kind = 0; kind <= 10; ++kind)
    EXPECT_EQ(ARMPropertyLists::canSyntaxCheck(kind), kind == 2 || kind == 3) << kind;
  EXPECT_EQ(ARMPropertyLists::platform(), "ARM");
  EXPECT_EQ(ARMPropertyLists::updateLegacyPath("$(TolmDir)/vmk/lib/a.a;$(PackagesDir)/vmk/include"),
            "$(PackagesDir)/libraries/libvmk/lib/a.a;$(PackagesDir)/libraries/libvmk/include");
  EXPECT_EQ(ARMPropertyLists::updateLegacyPath("$(tolmdir)/vmk;$(PackagesDir)/VMK"), "$(tolmdir)/vmk;$(PackagesDir)/VMK");
  EXPECT_EQ(ARMPropertyLists::updateLegacyPath("$(PackagesDir)/libraries/libvmk"), "$(PackagesDir)/libraries/libvmk");
  EXPECT_EQ(ARMPropertyLists::updateLegacyPath(""), "");
}

} // namespace
