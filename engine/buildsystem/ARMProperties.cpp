#include "ARMProperties.h"

#include "MacroPropertyClass.h"
#include "PropertyClass.h"

namespace {

enum Kinds
{
  None = 0,
  C = 1,
  Cpp = 2,
  Asm = 4,
  Exe = 8,
  CCpp = C | Cpp,
  CCppAsm = C | Cpp | Asm
};

struct Row
{
  const char *name;
  int type;
  const char *values; // "|"-separated enumeration, or the integer range "min|max"
  const char *defaultValue;
  const char *page;
  const char *group;
  const char *display;
  const char *help;
  int kinds;
  int order;
};

const char kCpp[] = "C/C++";
const char kLinker[] = "Linker";
const char kDebugging[] = "Debugging";
const char kCodeGen[] = "Code Generation Options";
const char kCompiler[] = "Compiler Options";
const char kLinkerOptions[] = "Linker Options";
const char kLibrary[] = "Library Options";
const char kMemory[] = "Runtime Memory Area Options";
const char kDebugger[] = "Debugger Options";
const char kRange[] = "0|2147483647";
const char kByte[] = "0|255";

constexpr int B = PropertyClass::Boolean;
constexpr int E = PropertyClass::Enumeration;
constexpr int S = PropertyClass::String;
constexpr int F = PropertyClass::FileName;
constexpr int R = PropertyClass::IntegerRange;
constexpr int H = PropertyClass::IntegerHex;

#define HANDLER(name, word, display, fallback)                                                                 \
  {name, S, "", fallback, kDebugging, kDebugger, display,                                                      \
   "The name of the " word " handler symbol. Used for backtracing out of exception handlers.", None, 0}
#define STACK(name, mode, display, fallback)                                                                   \
  {name, R, kRange, fallback, kLinker, kMemory, display, "The size of the " mode " stack in bytes.", Exe, 0}

const Row kRows[] = {
  {"arm_instruction_set", E, "ARM|Thumb", "ARM", kCpp, kCodeGen, "Instruction Set",
   "Specifies the instruction set to generate code for.", CCppAsm, 0},
  {"arm_architecture", E, "v4T|v5TE|v6|v6M|v7M|v7EM|v7R|v7A|v8M_Baseline|v8M_Mainline", "v4T", kCpp, kCodeGen,
   "ARM Architecture",
   "Specifies the version of the instruction set to generate code for. The options are:<ul><li>v4T - ARM7TDMI "
   "and ARM920T processors</li><li>v5TE - ARM9E, Feroceon and XScale processors</li><li>v6 - ARM11 "
   "processors</li><li>v6M - Cortex-M0 and Cortex-M1 processors</li><li>v7M - Cortex-M3 processors</li><li>v7EM "
   "- Cortex-M4 and Cortex-M7 processors</li><li>v7R - Cortex-R processors</li><li>v7A - Cortex-A "
   "processors</li><li>v8M_Baseline</li><li>v8M_Mainline</li></ul>The corresponding preprocessor "
   "definitions:<ul><li>__ARM_ARCH_4T__</li><li>__ARM_ARCH_5TE__</li><li>__ARM_ARCH_6__</li><li>__ARM_ARCH_6M__</"
   "li><li>__ARM_ARCH_7M__</li><li>__ARM_ARCH_7EM__</li><li>__ARM_ARCH_7R__</li><li>__ARM_ARCH_7A__</"
   "li><li>__ARM_ARCH_V8M_BASELINE__</li><li>__ARM_ARCH_V8M_MAINLINE__</li></ul> are defined.",
   CCppAsm, 0},
  {"arm_core_type", E,
   "ARM7TDMI|ARM7TDMI-S|ARM720T|ARM920T|ARM946E-S|ARM966E-S|ARM968E-S|ARM926EJ-S|ARM1136J-S|ARM1136JF-S|ARM1176JZ-"
   "S|ARM1176JZF-S|Cortex-M0|Cortex-M0+|Cortex-M1|Cortex-M3|Cortex-M4|Cortex-M7|Cortex-R4|Cortex-R4F|Cortex-R5|"
   "Cortex-A5|Cortex-A7|Cortex-A8|Cortex-A9|v8M_Baseline|v8M_Mainline|XScale|None",
   "None", kCpp, kCodeGen, "ARM Core Type",
   "Specifies the core to generate code for. The options are:<ul><li>ARM7TDMI, ARM7TDMI-S, ARM720T</li><li>ARM920T, "
   "ARM946E-S, ARM966E-S, ARM968E-S, ARM926EJ-S</li><li>ARM1136J-S, ARM1136JF-S, ARM1176JZ-S, "
   "ARM1176JZF-S</li><li>Cortex-M0, Cortex-M0+, Cortex-M1, Cortex-M3, Cortex-M4, Cortex-M7, v8M_Baseline, "
   "v8M_Mainline</li><li>Cortex-R4, Cortex-R4F, Cortex-R5</li><li>Cortex-A5, Cortex-A7, Cortex-A8, "
   "Cortex-A9</li><li>XScale</li><li>None</li></ul>If this property is set to None then the architecture "
   "property is used",
   CCppAsm, 0},
  {"arm_fpu_type", E, "VFP|VFP9|VFPv3-D32|VFPv3-D16|VFPv4-D32|VFPv4-D16|FPv4-SP-D16|FPv5-SP-D16|FPv5-D16|None",
   "None", kCpp, kCodeGen, "ARM FPU Type",
   "Specifies the FPU type to generate code for. The options are:<ul><li>VFP - ARM9/ARM11 based "
   "processors</li><li>VFP9 - the same as VFP</li><li>VFPv3-D32 - Cortex-A/Cortex-R based "
   "processors</li><li>VFPv3-D16 - Cortex-A/Cortex-R based processors</li><li>VFPv4-D32 - Cortex-A/Cortex-R based "
   "processors</li><li>VFPv4-D16 - Cortex-A/Cortex-R based processors</li><li>FPv4-SP-D16 - Cortex-M4 "
   "processors</li><li>FPv5-SP-D16 - Cortex-M7 processors</li><li>FPv5-D16 - Cortex-M7 processors</li></ul>The "
   "corresponding preprocessor "
   "definitions:<ul><li>__ARM_ARCH_VFP__</li><li>__ARM_ARCH_VFP3_D32__</li><li>__ARM_ARCH_VFP3_D16__</"
   "li><li>__ARM_ARCH_VFP4_D32__</li><li>__ARM_ARCH_VFP4_D16__</li><li>__ARM_ARCH_FPV4_SP_D16__</"
   "li><li>__ARM_ARCH_FPV5_SP_D16__</li><li>__ARM_ARCH_FPV5_D16__</li></ul> are defined.",
   CCppAsm, 0},
  {"arm_advanced_SIMD_type", E, "NEON|None", "None", kCpp, kCodeGen, "ARM Advanced SIMD Type",
   "Specifies the Advanced SIMD type to generate code for. The options are:<ul><li>NEON - Cortex-A based "
   "processors</li></ul>",
   CCppAsm, 0},
  {"arm_fp_abi", E, "Soft|SoftFP|Hard|None", "Soft", kCpp, kCodeGen, "ARM FP ABI Type",
   "Specifies the FP ABI type to generate code for. The options are:<ul><li><b>Soft</b> generate calls to the C "
   "library to implement floating point operations.</li><li><b>SoftFP</b> generate VFP code to implement floating "
   "point operations.</li><li><b>Hard</b> generate VFP code to implement floating point operations and use VFP "
   "registers to pass floating point parameters on function calls.</li><li><b>None</b> will not specify the FP "
   "ABI or the FPU.</li></ul>",
   CCppAsm, 0},
  {"arm_endian", E, "Little|Big", "Little", kCpp, kCodeGen, "Byte Order",
   "Specify the byte order of the target processor.", CCppAsm, 0},
  {"arm_cm0_has_small_multiplier", B, "", "No", kCpp, kCodeGen, "CM0/CM0+/CM1 Has Small Multiplier",
   "The CM0/CM0+/CM1 core has the small multiplier.", CCpp, 0},
  {"arm_v7_has_divide_instructions", B, "", "No", kCpp, kCodeGen, "V7A/V7R Has Integer Divide Instructions",
   "The V7A/V7R architecture has integer divide instructions in both ARM and Thumb instruction sets.", CCppAsm, 0},
  {"arm_v8M_has_cmse", B, "", "No", kCpp, kCodeGen, "V8M Has CMSE Instructions",
   "The V8M architecture has CMSE instructions.", CCppAsm, 0},

  {"arm_debugIO_Implementation", E, "None|Breakpoint|DCC", "None", kDebugging, kDebugger,
   "Default debugIO implementation", "The default debugIO implementation.", None, 0},
  HANDLER("undefHandler_name", "undef", "UNDEF handler name", "undef_handler"),
  HANDLER("swiHandler_name", "swi", "SWI Handler Name", "swi_handler"),
  HANDLER("pabortHandler_name", "pabort", "PABORT Handler Name", "pabort_handler"),
  HANDLER("dabortHandler_name", "dabort", "DABORT Handler Name", "dabort_handler"),
  HANDLER("irqHandler_name", "irq", "IRQ Handler Name", "irq_handler"),
  HANDLER("fiqHandler_name", "fiq", "FIQ Handler Name", "fiq_handler"),
  {"reservedMember_name", S, "", "reserved", kDebugging, kDebugger, "Reserved Member Name",
   "The struct reserved member name. Struct members that contain the (case insensitive) string will not be "
   "displayed.",
   None, 0},
  {"debug_type_file", F, "", "", kDebugging, kDebugger, "Type Interpretation File",
   "Specifies the type interpretation file to use.", None, 0},
  {"debug_register_definition_file_type", E, "Default|Memory Map|SVD", "Default", kDebugging, kDebugger,
   "Register Definition File Type", "The type of the file containing register definitions.", None, 0},
  {"debug_ignore_debug_aranges", B, "", "No", kDebugging, kDebugger, "Ignore .debug_aranges Section",
   "The debugger will not use the .debug_aranges section.", None, 0},
  {"debug_ignore_debug_frame", B, "", "No", kDebugging, kDebugger, "Ignore .debug_frame Section",
   "The debugger will not use the .debug_frame section.", None, 0},
  {"debug_load_sections", E, "Yes|No|Detect", "Detect", kDebugging, "Loader Options", "Load ELF Sections",
   "The debugger will load ELF sections rather than ELF programs.", None, -85},

  {"arm_long_calls", B, "", "No", kCpp, kCodeGen, "Long Calls",
   "Specifies whether function calls are made using absolute addresses.", CCpp, 0},
  {"arm_interwork", E, "Yes|No|Default", "Default", kCpp, kCodeGen, "ARM/Thumb Interworking",
   "Specifies whether ARM/Thumb interworking code should be generated. Setting this property to <b>No</b> may "
   "result in smaller code sizes when compiling for architecture <b>v4T</b>.",
   CCppAsm, 0},
  {"arm_keep_assembly", B, "", "No", kCpp, kCompiler, "Keep Assembly Source",
   "Specifies whether assembly code generated by the compiler is kept.", CCpp, 0},
  {"arm_keep_preprocessor_output", B, "", "No", kCpp, kCompiler, "Keep Preprocessor Output",
   "Specifies whether preprocessor output generated by the compiler is kept.", CCppAsm, 0},
  {"arm_supply_absolute_file_path", B, "", "Yes", kCpp, kCompiler, "Supply Absolute File Path",
   "Specifies whether absolute file paths are supplied to the compiler.", CCppAsm, 0},

  {"arm_linker_variant", E, "ld|ld.gold", "ld", kLinker, kLinkerOptions, "Linker", "Specifies which linker to use.",
   None, -70},

  {"arm_compiler_variant", E, "gcc|clang", "gcc", kCpp, kCompiler, "Compiler", "Specifies which compiler to use.",
   CCpp, 0},
  {"arm_assembler_variant", E, "gcc|clang", "gcc", kCpp, "Assembler Options", "Assembler",
   "Specifies which assembler to use.", Asm, 0},

  {"arm_library_check_memory_segment_overflow", B, "", "Yes", kLinker, kLinkerOptions,
   "Check For Memory Segment Overflow",
   "Specifies whether the linker should check whether program sections fit in their memory segments.", Exe, 0},
  {"arm_use_gcc_libraries", B, "", "Yes", kLinker, kLibrary, "Use GCC Libraries",
   "Use GCC exception and RTTI libraries.", Exe, 0},
  {"arm_library_instruction_set", E, "ARM|Thumb", "ARM", kLinker, kLibrary, "Library Instruction Set",
   "Specifies the instruction set variant of the libraries to link with.", Exe, 0},
  {"arm_library_optimization", E, "Fast|Small", "Fast", kLinker, kLibrary, "Library Optimization",
   "Specifies whether to link with libraries optimized for speed or size.", Exe, 0},
  STACK("arm_linker_stack_size", "User/System mode", "Stack Size (User/System Mode)", "1024"),
  STACK("arm_linker_irq_stack_size", "IRQ mode", "Stack Size (IRQ Mode)", "256"),
  STACK("arm_linker_fiq_stack_size", "FIQ mode", "Stack Size (FIQ Mode)", "256"),
  STACK("arm_linker_svc_stack_size", "Supervisor mode", "Stack Size (Supervisor Mode)", "0"),
  STACK("arm_linker_abt_stack_size", "Abort mode", "Stack Size (Abort Mode)", "0"),
  STACK("arm_linker_und_stack_size", "Undefined mode", "Stack Size (Undefined Mode)", "0"),
  {"arm_linker_heap_size", R, kRange, "1024", kLinker, kMemory, "Heap Size", "The size of the heap in bytes.", Exe,
   0},
  {"arm_linker_treat_warnings_as_errors", B, "", "Yes", kLinker, kLinkerOptions, "Treat Linker Warnings as Errors",
   "Treat linker warnings as errors.", Exe, -100},
  {"arm_linker_no_warn_on_mismatch", B, "", "No", kLinker, kLinkerOptions, "Suppress Warning on Mismatch",
   "No warning on mismatched object files/libraries.", Exe, -110},
  {"arm_link_debugio_type", E, "Default|Breakpoint|DCC|Memory Poll", "Default", kLinker, kLinkerOptions,
   "DebugIO Implementation",
   "Specifies which DebugIO mechanism to link in. Options are <b>Breakpoint</b> (hardware breakpoint instruction "
   "and memory locations are used, not not available on v4t architecture), <b>DCC</b> (ARM debug communication "
   "channel is used), and <b>Memory Poll</b> (memory locations are polled).",
   Exe, -220},
  {"arm_linker_gap_fill", H, kByte, "0", kLinker, kLinkerOptions, "Gap Fill Value",
   "The value to fill gaps between sections in ELF file. <i>This property has been deprecated, use <b>Linker "
   "Options &gt; Additional Output File Gap Fill Value</b> instead.</i>",
   Exe, 0},
  {"arm_linker_additional_output_file_gap_fill", H, kByte, "0", kLinker, kLinkerOptions,
   "Additional Output File Gap Fill Value", "The value to fill gaps between sections in additional output file.",
   Exe, -200},
  {"arm_linker_script_generator_default_fill_pattern", S, "", "", kLinker, kLinkerOptions, "Default Fill Pattern",
   "Specifies the default pattern used to fill unspecified regions of memory in a generated linker script. This "
   "pattern maybe overidden by the <i>fill</i> attribute of a program section in the section placement file.",
   Exe, -225},
  STACK("arm_linker_stack_size", "main", "Main Stack Size", "1024"),
  STACK("arm_linker_process_stack_size", "process", "Process Stack Size", "0"),
  {"arm_linker_allow_multiple_definition", B, "", "No", kLinker, kLinkerOptions, "Allow Multiple Symbol Definition",
   "Do not report error if the same symbol is defined more than once in object files/libraries.", Exe, -130},
  {"arm_linker_emit_relocations", B, "", "No", kLinker, kLinkerOptions, "Emit Relocations",
   "Output relocation information into the executable.", Exe, 0},
  {"arm_linker_indirect_file", B, "", "No", kLinker, kLinkerOptions, "Use Indirect File",
   "Create indirect file for input files.", Exe, -120},
  {"keep_linker_script_file", B, "", "Yes", kLinker, kLinkerOptions, "Keep Linker Script File",
   "Keep the generated linker script file.", Exe, 0},
  {"arm_archiver_indirect_file", B, "", "No", "General", kLibrary, "Use Indirect File",
   "Create indirect file for input files.", Exe, 0},
  {"debug_load_file_offset", S, "", "", kDebugging, kDebugger, "Load Offset",
   "The offset to add to the load address of the load file.This offset is added to any absolute relocations of "
   "symbols (whose address is less than Load Offset Symbol Limit) if the load file contains relocation sections.",
   None, 0},
  {"debug_load_file_limit", S, "", "", kDebugging, kDebugger, "Load Offset Symbol Limit",
   "If set apply the Load Offset logic to only those symbols that have addresses less than the specified limit.",
   None, 0},

  {"arm_instrument_functions", B, "", "No", kCpp, kCodeGen, "Instrument Functions",
   "Specifies whether instrumentation calls are generated for function entry and exit.", Exe, 0},
  {"clang_merge_globals", B, "", "No", kCpp, kCodeGen, "Merge Globals [clang]",
   "Select whether global declarations are merged.  This may reduce code size and increase execution speed for "
   "some applications.  However, if functions are not used in an application and are eliminated by the linker, "
   "merged globals may increase the data size requirement of an application.",
   CCpp, 0},
  {"arm_use_builtins", B, "", "No", kCpp, kCodeGen, "Use Builtins", "Use built-in library functions e.g. scanf",
   CCpp, 0},

  {"arm_linker_cmse_import_library_file_name", F, "", "", kLinker, kLinkerOptions, "CMSE Import Library File",
   "Specifies the name of the CMSE import library to generate.", Exe, 0},
};

#undef HANDLER
#undef STACK

static_assert(sizeof kRows / sizeof kRows[0] == 61, "the ARM project properties");

const char *const kMacros[][2] = {
  {"GCCTarget", "The value of the <b>GCC Target</b> project property."},
  {"LibExt", "The architecture and build specific library extension."},
  {"CoreType", "The lower case value of the <b>ARM Core Type</b> project property."},
  {"Arch", "The lower case value of the <b>ARM Architecture</b> project property."},
  {"Endian", "The lower case value of the <b>Byte Order</b> project property."},
  {"FPU", "The lower case value of the <b>ARM FPU Type</b> project property."},
  {"FPU2", "Alternative value of the <b>ARM FPU Type</b> project property."},
  {"FPU3", "Alternative value of the <b>ARM FPU Type</b> project property."}};

QString text(const char *s)
{
  return QString::fromUtf8(s);
}

} // namespace

ARMProperties::ARMProperties()
{
  for (const Row &row : kRows) {
    PropertyClass *p = nullptr;
    if (row.type == R || row.type == H) {
      QStringList range = text(row.values).split(QLatin1Char('|'));
      p = new PropertyClass(text(row.name), row.type, range[0].toInt(), range[1].toInt(), text(row.page),
                            text(row.group), text(row.display), text(row.help), text(row.defaultValue).toInt(),
                            row.order);
      if (row.type == R)
        p->setSuffix(QStringLiteral("bytes"));
    } else if (row.type == E) {
      p = new PropertyClass(text(row.name), row.type, text(row.values).split(QLatin1Char('|')), text(row.page),
                            text(row.group), text(row.display), text(row.help), text(row.defaultValue), row.order);
    } else {
      p = new PropertyClass(text(row.name), row.type, text(row.page), text(row.group), text(row.display),
                            text(row.help), text(row.defaultValue), row.order);
    }
    QList<int> kinds;
    if (row.kinds & C)
      kinds << 2;
    if (row.kinds & Cpp)
      kinds << 3;
    if (row.kinds & Asm)
      kinds << 4;
    if (row.kinds & Exe)
      kinds << 7;
    if (p->name() == QLatin1String("arm_linker_stack_size"))
      (userStack_ ? mainStack_ : userStack_) = p;
    classes_.push_back(p);
    kinds_.push_back(kinds);
  }
  for (const auto &macro : kMacros)
    macros_.push_back(new MacroPropertyClass(text(macro[0]), false, text(macro[1])));
}

ARMProperties::~ARMProperties()
{
  for (PropertyClass *p : classes_)
    delete p;
  for (MacroPropertyClass *m : macros_)
    delete m;
}

QStringList ARMProperties::macroNames()
{
  QStringList names;
  for (const auto &macro : kMacros)
    names << text(macro[0]);
  return names;
}

PropertyClass *ARMProperties::find(const QString &name) const
{
  PropertyClass *found = nullptr;
  for (PropertyClass *p : classes_)
    if (p->name() == name)
      found = p; // the later class of a name wins, as in the registry
  return found;
}

QString ARMProperties::registryDump() const
{
  QString out;
  for (size_t i = 0; i < classes_.size(); ++i) {
    const PropertyClass *p = classes_[i];
    QString values;
    if (p->type() == PropertyClass::Enumeration)
      values = p->enumerationValues().join(QLatin1Char('|'));
    else if (p->type() == PropertyClass::IntegerRange || p->type() == PropertyClass::IntegerHex)
      values = QString::number(p->minimum()) + QLatin1String("..") + QString::number(p->maximum());
    QStringList kinds;
    for (int k : kinds_[i])
      kinds << QString::number(k);
    QStringList fields = {p->name(), p->typeName(), values, p->defaultValue(), p->page(), p->group(),
                          p->shortDescription(), QString::number(p->order()), kinds.join(QLatin1Char(','))};
    out += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return out;
}
