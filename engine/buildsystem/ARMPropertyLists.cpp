#include "ARMPropertyLists.h"

#include "ARMArchitecture.h"
#include "ARMCoreModel.h"
#include "ARMNodeProperties.h"
#include "ARMProperties.h"

ARMPropertyLists::ARMPropertyLists(const ARMProperties &properties, bool useExternalGcc, Resolver resolve)
  : properties_(properties), external_(useExternalGcc), resolve_(std::move(resolve))
{
}

void ARMPropertyLists::appendClass(PropertyClassList &list, PropertyClass *p)
{
  if (p && !list.contains(p))
    list.append(p);
}

void ARMPropertyLists::append(PropertyClassList &list, const char *name) const
{
  const QString key = QString::fromLatin1(name);
  PropertyClass *p = properties_.find(key);
  if (!p && resolve_)
    p = resolve_(key);
  appendClass(list, p);
}

void ARMPropertyLists::appendAll(PropertyClassList &list, std::initializer_list<const char *> names) const
{
  for (const char *name : names)
    append(list, name);
}

void ARMPropertyLists::appendCompilerClasses(const ARMNodeProperties &node, PropertyClassList &list) const
{
  appendAssemblerClasses(node, list);
  if (!external_)
    appendAll(list, {"arm_keep_assembly", "arm_long_calls", "build_remove_unused_symbols", "arm_compiler_variant",
                     "arm_instrument_functions", "clang_merge_globals", "arm_use_builtins"});
  int core = node.coreType();
  if (core == ARMCoreModel::CortexM0 || core == ARMCoreModel::CortexM0plus || core == ARMCoreModel::CortexM1)
    append(list, "arm_cm0_has_small_multiplier");
}

void ARMPropertyLists::appendAssemblerClasses(const ARMNodeProperties &node, PropertyClassList &list) const
{
  switch (node.architecture()) {
  case v4T: appendAll(list, {"arm_instruction_set", "arm_interwork"}); break;
  case v5TE:
  case v6:
  case v6T2: appendAll(list, {"arm_instruction_set", "arm_fpu_type", "arm_fp_abi"}); break;
  case v7M:
  case v7EM: appendAll(list, {"arm_fpu_type", "arm_fp_abi"}); break;
  case v7R:
    appendAll(list, {"arm_instruction_set", "arm_fpu_type", "arm_fp_abi", "arm_v7_has_divide_instructions"});
    break;
  case v7A:
    appendAll(list, {"arm_instruction_set", "arm_advanced_SIMD_type", "arm_fpu_type", "arm_fp_abi",
                     "arm_v7_has_divide_instructions"});
    break;
  case v8M_Baseline:
  case v8M_Mainline: append(list, "arm_v8M_has_cmse"); break;
  default: break; // v6M and none
  }
  appendAll(list, {"arm_architecture", "arm_core_type", "arm_endian"});
  if (!external_)
    appendAll(list, {"arm_keep_preprocessor_output", "arm_supply_absolute_file_path", "arm_assembler_variant"});
}

void ARMPropertyLists::adjustLinkerClasses(const ARMNodeProperties &node, PropertyClassList &list) const
{
  auto remove = [&list](std::initializer_list<const char *> names) {
    for (const char *name : names)
      for (int i = list.size() - 1; i >= 0; --i)
        if (list[i]->name() == QLatin1String(name))
          list.removeAt(i);
  };
  if (external_) {
    remove({"link_include_standard_libraries", "link_standard_libraries_directory",
            "link_use_multi_threaded_libraries", "default_code_section", "default_data_section",
            "default_zeroed_section", "default_const_section", "default_vector_section", "default_isr_section",
            "linker_section_placement_file", "linker_section_placement_macros", "linker_printf_fmt_level",
            "linker_printf_width_precision_supported", "linker_printf_fp_enabled", "linker_printf_wchar_enabled",
            "linker_scanf_fmt_level", "linker_scanf_character_group_matching_enabled", "linker_scanf_fp_enabled"});
    return;
  }
  remove({"link_use_multi_threaded_libraries"});
  appendAll(list, {"arm_library_optimization", "arm_library_check_memory_segment_overflow",
                   "build_remove_unused_symbols", "arm_use_gcc_libraries"});
  const int architecture = node.architecture();
  if (ARMCoreModel::isMProfileArchitecture(architecture)) {
    appendClass(list, properties_.mainStackSize());
    append(list, "arm_linker_process_stack_size");
  } else {
    append(list, "arm_library_instruction_set");
    appendClass(list, properties_.userStackSize());
    appendAll(list, {"arm_linker_irq_stack_size", "arm_linker_fiq_stack_size", "arm_linker_svc_stack_size",
                     "arm_linker_abt_stack_size", "arm_linker_und_stack_size"});
  }
  appendAll(list, {"arm_linker_heap_size", "arm_linker_treat_warnings_as_errors", "arm_linker_no_warn_on_mismatch",
                   "arm_link_debugio_type", "arm_linker_gap_fill", "arm_linker_additional_output_file_gap_fill",
                   "arm_linker_script_generator_default_fill_pattern", "arm_linker_variant",
                   "arm_linker_allow_multiple_definition", "arm_linker_emit_relocations", "arm_linker_indirect_file",
                   "keep_linker_script_file"});
  if (architecture == v8M_Baseline || architecture == v8M_Mainline)
    append(list, "arm_linker_cmse_import_library_file_name");
}

void ARMPropertyLists::appendArchiverClasses(PropertyClassList &list) const
{
  if (!external_)
    append(list, "arm_archiver_indirect_file");
}

void ARMPropertyLists::appendDebugClasses(const ARMNodeProperties &node, PropertyClassList &list) const
{
  switch (node.architecture()) {
  case v4T:
  case v5TE:
  case v6:
  case v6T2:
  case v7R:
  case v7A:
    appendAll(list, {"undefHandler_name", "swiHandler_name", "pabortHandler_name", "dabortHandler_name",
                     "irqHandler_name", "fiqHandler_name"});
    break;
  default: break;
  }
  appendAll(list, {"arm_debugIO_Implementation", "debug_load_file_offset", "debug_load_file_limit",
                   "reservedMember_name", "debug_type_file", "debug_register_definition_file_type",
                   "debug_ignore_debug_aranges", "debug_ignore_debug_frame", "debug_load_sections"});
}

void ARMPropertyLists::appendProcessorClasses(PropertyClassList &list) const
{
  appendAll(list, {"arm_architecture", "arm_endian", "arm_core_type", "arm_fpu_type"});
}

QString ARMPropertyLists::updateLegacyPath(const QString &text)
{
  QString result = text;
  const QString target = QStringLiteral("$(PackagesDir)/libraries/libvmk");
  result.replace(QStringLiteral("$(TolmDir)/vmk"), target, Qt::CaseSensitive);
  result.replace(QStringLiteral("$(PackagesDir)/vmk"), target, Qt::CaseSensitive);
  return result;
}
