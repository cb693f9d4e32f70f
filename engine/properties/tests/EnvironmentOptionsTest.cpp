#include "EnvironmentOptionTexts.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HostPlatform.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "Settings.h"
#include "StringProvider.h"
#include "SystemMacros.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// Every option of the base definition hook, in definition order.  Kind: H
// hidden, D described in the hook, G described by the GUI description, M
// editor mouse action.  Page: where a program without a GUI description
// shows the option (empty: on no page).  "<solution>" stands for the
// computed new-project directory.
struct ExpectedOption
{
  const char *key;
  const char *kind;
  const char *type;
  const char *defaultText;
  int minimum;
  int maximum;
  int scope;
  const char *page;
};

const ExpectedOption expectedOptions[] = {
  {"Environment/Main Window/State", "H", "String", "Maximized", 0, 0, 1, ""},
  {"Environment/Main Window/Geometry", "H", "String", "", 0, 0, 1, ""},
  {"Environment/Main Window/Toolbar State", "H", "String", "", 0, 0, 1, ""},
  {"Environment/Bookmarks", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Bookmark Default Fill", "H", "Enumeration", "Green", 0, 0, 1, ""},
  {"Environment/HUD List", "H", "StringList", "", 0, 0, 1, ""},
  {"Text Editor/Color Scheme V4", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Error Display Timeout", "D", "IntegerRange", "3", 2, 10, 1, "Environment"},
  {"Text Editor/Backup File Depth", "G", "IntegerRange", "", 0, 9, 1, "Text Editor"},
  {"Text Editor/Auto Recovery Backup Time", "G", "IntegerRange", "", 0, 1440, 1, "Text Editor"},
  {"Text Editor/Auto Recovery Keep Time", "G", "IntegerRange", "", 0, 365, 1, "Text Editor"},
  {"Environment/Output Window View", "H", "String", "Tasks", 0, 0, 1, ""},
  {"Environment/Build/Building Threads", "D", "IntegerRange", "0", 0, 16, 1, "Building"},
  {"Environment/Build/Parallel Project Building", "D", "Boolean", "No", 0, 0, 1, "Building"},
  {"Environment/Splash Screen", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/Macros/Global Macros", "G", "StringList", "", 0, 0, 1, ""},
  {"Environment/Max Window Menu Items", "G", "IntegerRange", "", 1, 9, 1, ""},
  {"Environment/Variable Window/Show Address Column", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Variable Window/Show Size Column", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Variable Window/Show Type Column", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Parameter Names", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Parameter Values", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Parameter Types", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Call Location", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Call Address", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Most Recent At Top", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Stack Pointer", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Stack Usage", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Stack Usage In Bytes", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Cumulative Stack Usage", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Call Stack/Show Cumulative Stack Usage In Bytes", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Permit Multiple Tolm Instances", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Launcher Enabled", "G", "Boolean", "", 0, 0, 0, ""},
  {"Environment/Launcher Use Latest Installations Only", "G", "Boolean", "", 0, 0, 0, ""},
  {"Text Editor/HScroll Bar", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/VScroll Bar", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Mini Toolbar", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Copy On Mouse Select", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Icon Gutter", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Drag Drop Editing", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Suggest Completion While Typing", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Preprocessor Definition Suggestions", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Template Suggestions", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Template Suggestions Characters", "G", "IntegerRange", "", 1, 9, 1, ""},
  {"Text Editor/FIXME Tags", "G", "StringList", "", 0, 0, 1, ""},
  {"Text Editor/ATTENTION Tags", "G", "StringList", "", 0, 0, 1, ""},
  {"Text Editor/LINT Tags", "G", "StringList", "", 0, 0, 1, ""},
  {"Text Editor/Auto Surround", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Auto Comment", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Mouse Wheel Adjusts Font Size", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Ask For Index", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Grey Out Skipped Code", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Show Tooltip", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AccessModifierOffset", "G", "Integer", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlignAfterOpenBracket", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlignConsecutiveAssignments ", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlignEscapedNewlinesLeft", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlignOperands", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlignTrailingComments", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AllowAllParametersOfDeclarationOnNextLine", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AllowShortBlocksOnASingleLine", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AllowShortCaseLabelsOnASingleLine", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AllowShortFunctionsOnASingleLine", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AllowShortIfStatementsOnASingleLine", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AllowShortLoopsOnASingleLine", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlwaysBreakAfterDefinitionReturnType", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlwaysBreakBeforeMultilineStrings", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/AlwaysBreakTemplateDeclarations", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/BinPackArguments", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/BinPackParameters", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/BreakBeforeBinaryOperators", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/BreakBeforeBraces", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/BreakBeforeTernaryOperators", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/BreakConstructorInitializersBeforeComma", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/ColumnLimit", "G", "Integer", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/CommentPragmas", "G", "String", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/ConstructorInitializerAllOnOneLineOrOnePerLine", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/ConstructorInitializerIndentWidth", "G", "Integer", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/ContinuationIndentWidth", "G", "Integer", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/Cpp11BracedListStyle", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/DerivePointerBinding", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/ForEachMacros", "G", "StringList", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/IndentCaseLabels", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/IndentWidth", "G", "Integer", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/IndentWrappedFunctionNames", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/KeepEmptyLinesAtTheStartOfBlocks", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/MaxEmptyLinesToKeep", "G", "Integer", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/NamespaceIndentation", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/PenaltyBreakBeforeFirstCallParameter", "G", "IntegerRange", "", 1, 1000000, 1, ""},
  {"Text Editor/Formatting/PenaltyBreakComment", "G", "IntegerRange", "", 1, 1000000, 1, ""},
  {"Text Editor/Formatting/PenaltyBreakFirstLessLess", "G", "IntegerRange", "", 1, 1000000, 1, ""},
  {"Text Editor/Formatting/PenaltyBreakString", "G", "IntegerRange", "", 1, 1000000, 1, ""},
  {"Text Editor/Formatting/PenaltyExcessCharacter", "G", "IntegerRange", "", 1, 1000000, 1, ""},
  {"Text Editor/Formatting/PenaltyReturnTypeOnItsOwnLine", "G", "IntegerRange", "", 1, 1000000, 1, ""},
  {"Text Editor/Formatting/PointerAlignment", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpaceAfterCStyleCast", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpaceBeforeAssignmentOperators", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpaceBeforeParens", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpaceInEmptyParentheses", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpacesBeforeTrailingComments", "G", "IntegerRange", "", 1, 100, 1, ""},
  {"Text Editor/Formatting/SpacesInAngles", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpacesInCStyleCastParentheses", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpacesInContainerLiterals", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpacesInParentheses", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/SpacesInSquareBrackets", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/Standard", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Formatting/TabWidth", "G", "IntegerRange", "", 1, 100, 1, ""},
  {"Text Editor/Formatting/UseTab", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/FormattingStyle", "D", "Enumeration", "LLVM", 0, 0, 1, "Text Editor"},
  {"Text Editor/Delete Trailing Space On Save", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Cleanup Tabs On Save", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Column Mode Tab", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Spell Checking", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Enable Popup Diagnostics", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Bold Popup Diagnostics", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Diagnostic Cycle Mode", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/Status Bar", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Ribbon/Show", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Status Bar/Show Target", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Status Bar/Show Build Status", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Status Bar/Show Insert Mode", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Status Bar/Show Caret Pos", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Status Bar/Show Read Only", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Status Bar/Show Time", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Status Bar/Show Size Grip", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Title Bar/Show Full Solution Path", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Size Display Unit", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/General/Large Icons", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/General/Show Contents While Sizing", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Error Display Mode", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/Number Menus", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Show Selector", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Highlight Cursor Line", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Font", "G", "FixedPitchFont", "", 0, 0, 1, ""},
  {"Text Editor/Antialias Threshold", "G", "IntegerRange", "", 5, 20, 1, ""},
  {"Text Editor/Confirm Modified File Reload", "G", "Boolean", "", 0, 0, 1, ""},
  {"Project Explorer/Confirm Configuration Folder Delete", "G", "Boolean", "", 0, 0, 1, ""},
  {"Project Explorer/Confirm Reject Property Changes", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Application Main Font", "D", "Font", "", 0, 0, 1, "Environment"},
  {"Environment/Application Monospace Font", "D", "FixedPitchFont", "", 0, 0, 1, "Environment"},
  {"Environment/Project Explorer/External Editor", "G", "FileName", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Starred File Names", "G", "StringList", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Favorite Properties", "G", "StringList", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Sync Editor", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Count Files", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Count Projects", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Color Nodes", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Show Non-Local Overlay", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Show Dynamic Overlay", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Show Modified Properties", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Statistics Display", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Statistics Format", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Statistics Read-Only Data Handling", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Dependencies Display", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Properties Display", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Common Properties Display", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Context Menu Common Folder", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Show Output Files", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Show Source Control Column", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Show Source Control Annotation", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Context Menu Properties Position", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Context Menu Show Favorites", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Windows/Show Sizes", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Windows/Grouping", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/Windows/Show Filename Tooltips", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Numeric Keypad Enabled", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Cut Blank Lines", "G", "Boolean", "", 0, 0, 1, ""},
  {"Windows/Outline/Preview Refresh Mode", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Windows/Outline/Group Defines", "G", "Boolean", "", 0, 0, 1, ""},
  {"Windows/Outline/Group Ifs", "G", "Boolean", "", 0, 0, 1, ""},
  {"Windows/Outline/Group Includes", "G", "Boolean", "", 0, 0, 1, ""},
  {"Windows/Outline/Group Visibility", "G", "Boolean", "", 0, 0, 1, ""},
  {"Windows/Outline/Group Top Level Items", "G", "Boolean", "", 0, 0, 1, ""},
  {"Windows/Outline/Hide Region Prefix", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Cut Action", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Text Editor/Copy Action", "G", "Enumeration", "", 0, 0, 1, ""},
  {"Environment/Project Explorer/Middle Click Action", "M", "Enumeration", "Default", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Shift+Middle Click Action", "M", "Enumeration", "Go To Include", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Shift+Right Click Action", "M", "Enumeration", "Default", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Ctrl+Left Click Action", "M", "Enumeration", "Default", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Ctrl+Middle Click Action", "M", "Enumeration", "Default", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Ctrl+Right Click Action", "M", "Enumeration", "Default", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Alt+Left Click Action", "M", "Enumeration", "Go To Definition", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Alt+Middle Click Action", "M", "Enumeration", "Go To Method", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Alt+Right Click Action", "M", "Enumeration", "Find References", 0, 0, 1, "Text Editor"},
  {"Environment/Project Explorer/Filename Replace Macros", "D", "StringList", "TolmDir;TargetsDir;SamplesDir", 0, 0, 1, "Windows"},
  {"Text Editor/Hide Cursor When Typing", "D", "Boolean", "No", 0, 0, 1, "Text Editor"},
  {"Text Editor/Ibeam cursor", "D", "Boolean", "Yes", 0, 0, 1, "Text Editor"},
  {"Text Editor/Enable Virtual Space", "D", "Boolean", "No", 0, 0, 1, "Text Editor"},
  {"Text Editor/Insert Caret Style", "D", "Enumeration", "Blinking Vertical Bar", 0, 0, 1, "Text Editor"},
  {"Text Editor/Overwrite Caret Style", "D", "Enumeration", "Blinking Block", 0, 0, 1, "Text Editor"},
  {"Text Editor/Line Number Mode", "D", "Enumeration", "Every 10 Lines", 0, 0, 1, "Text Editor"},
  {"Text Editor/Mate Matching Mode", "D", "Enumeration", "Always Match", 0, 0, 1, "Text Editor"},
  {"Text Editor/Default Codec", "D", "Enumeration", "Default", 0, 0, 1, "Text Editor"},
  {"Text Editor/Diagnostic Icons", "G", "Boolean", "", 0, 0, 1, ""},
  {"Text Editor/Edit Read Only", "D", "Boolean", "Yes", 0, 0, 1, "Text Editor"},
  {"Text Editor/Undo Mode", "D", "Enumeration", "Individual Words", 0, 0, 1, "Text Editor"},
  {"Text Editor/Find/History", "D", "StringList", "", 0, 0, 1, "Text Editor"},
  {"Text Editor/Replace/History", "D", "StringList", "", 0, 0, 1, "Text Editor"},
  {"Text Editor/Find/Match Whole Word", "D", "Boolean", "No", 0, 0, 1, "Text Editor"},
  {"Text Editor/Find/Match Case", "D", "Boolean", "No", 0, 0, 1, "Text Editor"},
  {"Text Editor/Find/Use RegExp", "D", "Boolean", "No", 0, 0, 1, "Text Editor"},
  {"Text Editor/Margins/Enabled", "D", "Boolean", "No", 0, 0, 1, "Text Editor"},
  {"Text Editor/Margins/Left", "D", "IntegerRange", "10", 0, 20, 1, "Text Editor"},
  {"Text Editor/Margins/Right", "D", "IntegerRange", "10", 0, 20, 1, "Text Editor"},
  {"Text Editor/Margins/Top", "D", "IntegerRange", "5", 0, 20, 1, "Text Editor"},
  {"Text Editor/Margins/Bottom", "D", "IntegerRange", "5", 0, 20, 1, "Text Editor"},
  {"Find In Files/Find History", "D", "StringList", "", 0, 0, 1, "Environment"},
  {"Find In Files/Replace History", "D", "StringList", "", 0, 0, 1, "Environment"},
  {"Find In Files/File Type", "D", "StringList", "*.*", 0, 0, 1, "Environment"},
  {"Find In Files/Folder History", "D", "StringList", "", 0, 0, 1, "Environment"},
  {"Find In Files/Match Whole Word", "D", "Boolean", "No", 0, 0, 1, "Environment"},
  {"Find In Files/Search Dependencies", "D", "Boolean", "No", 0, 0, 1, "Environment"},
  {"Find In Files/Match Case", "D", "Boolean", "No", 0, 0, 1, "Environment"},
  {"Find In Files/Use RegExp", "D", "Boolean", "No", 0, 0, 1, "Environment"},
  {"Find In Files/Context", "D", "Enumeration", "Current Project", 0, 0, 1, "Environment"},
  {"Environment/General/Solution Directory", "D", "String", "<solution>", 0, 0, 1, "Environment"},
  {"Environment/Printing/Left Margin", "D", "IntegerRange", "25", 0, 2450, 1, "Environment"},
  {"Environment/Printing/Right Margin", "D", "IntegerRange", "25", 0, 2450, 1, "Environment"},
  {"Environment/Printing/Top Margin", "D", "IntegerRange", "25", 0, 2450, 1, "Environment"},
  {"Environment/Printing/Bottom Margin", "D", "IntegerRange", "25", 0, 2450, 1, "Environment"},
  {"Environment/Printing/Orientation", "D", "Enumeration", "Portrait", 0, 0, 1, "Environment"},
  {"Environment/Printing/Page Size", "D", "Enumeration", "A4", 0, 0, 1, "Environment"},
  {"Environment/Build/Tool Chain Root Directory", "D", "String", "$(TolmDir)", 0, 0, 1, "Building"},
  {"Environment/Build/Confirm Debugger Stop", "D", "Boolean", "Yes", 0, 0, 1, "Building"},
  {"Environment/Build/Show Command Lines", "D", "Boolean", "No", 0, 0, 1, "Building"},
  {"Environment/Build/Show Unparsed Error Output", "D", "Boolean", "No", 0, 0, 1, "Building"},
  {"Environment/Build/Build Before Debug", "D", "Boolean", "No", 0, 0, 1, "Building"},
  {"Environment/Build/Find Error After Build", "G", "Boolean", "", 0, 0, 1, ""},
  {"Environment/Build/Save Project File On Build", "D", "Boolean", "Yes", 0, 0, 1, "Building"},
  {"Environment/Build/Show Build Information", "D", "Boolean", "No", 0, 0, 1, "Building"},
  {"Environment/Build/Keep Going On Error", "D", "Boolean", "No", 0, 0, 1, "Building"},
  {"Environment/Build/Disable Unity Build", "D", "Boolean", "No", 0, 0, 1, "Building"},
  {"Environment/Build/Display Progress Bar", "D", "Boolean", "Yes", 0, 0, 1, "Building"},
  {"Environment/Build/Display ETA", "D", "Boolean", "Yes", 0, 0, 1, "Building"},
  {"Environment/Debugger/Default Variable Display Mode", "D", "Enumeration", "Hexadecimal", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Extended Tooltip Display Mode/ASCII", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Extended Tooltip Display Mode/Binary", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Extended Tooltip Display Mode/Octal", "D", "Boolean", "No", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Extended Tooltip Display Mode/Decimal", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Extended Tooltip Display Mode/Unsigned Decimal", "D", "Boolean", "No", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Extended Tooltip Display Mode/Hexadecimal", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Maximum Array Elements Displayed", "D", "IntegerRange", "32", 1, 256, 1, "Debugging"},
  {"Environment/Debugger/Maximum Backtrace Calls", "D", "IntegerRange", "100", 0, 1024, 1, "Debugging"},
  {"Environment/Debugger/Array Elements Prompt Size", "D", "IntegerRange", "256", 1, 2147483647, 1, "Debugging"},
  {"Environment/Debugger/Floating Point Format Display", "D", "Custom", "%g", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Display Char Ptr As String", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Source Path", "D", "StringList", "", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Clear Disassembly Breakpoint", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Disassembly Show Labels", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Close Disassembly On Mode Switch", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Disassembly Show Source", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Step Using Hardware Step", "D", "Boolean", "No", 0, 0, 1, "Debugging"},
  {"Environment/Debugger/Show Data Tips", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Properties Windows/Show Details", "D", "Boolean", "Yes", 0, 0, 1, "Windows"},
  {"Environment/Properties Windows/Property Display Format", "D", "Enumeration", "Categorically", 0, 0, 1, "Windows"},
  {"Environment/Properties Windows/Favorites Grouped", "D", "Enumeration", "Yes", 0, 0, 1, "Windows"},
  {"Environment/Properties Windows/Public Setting Check", "D", "Enumeration", "Yes", 0, 0, 1, "Windows"},
  {"Environment/General/Skin", "D", "Enumeration", "Office 2007", 0, 0, 1, "Environment"},
  {"Environment/Source Code Control/DiffCommand", "G", "StringList", "", 0, 0, 1, ""},
  {"Environment/Source Code Control/MergeCommand", "G", "StringList", "", 0, 0, 1, ""},
  {"Environment/Show Transcript On Build", "G", "Boolean", "", 0, 0, 1, ""},
  {"Debugging/Show Transcript On Load", "G", "Boolean", "", 0, 0, 1, ""},
  {"Debugging/Hide Transcript On Successful Load", "D", "Boolean", "No", 0, 0, 1, "Debugging"},
  {"Environment/Clear Debug Terminal On Run", "D", "Boolean", "Yes", 0, 0, 1, "Debugging"},
  {"Environment/Clipboard Ring/Contents", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Clipboard Ring/Max Entries", "D", "IntegerRange", "12", 5, 20, 1, "Windows"},
  {"Environment/Clipboard Ring/Save", "D", "Boolean", "No", 0, 0, 1, "Windows"},
  // Defined with no default text: a Boolean without one reads "No".
  {"Terminal Emulator/Local Echo", "D", "Boolean", "No", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Backscroll Buffer Lines", "D", "IntegerRange", "500", 0, 10000, 1, "Windows"},
  {"Terminal Emulator/Line Feed On Carriage Return", "D", "Boolean", "No", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/Port", "D", "String", "/dev/ttyS0", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/Baud Rate", "D", "Enumeration", "9600", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/Stop Bits", "D", "Enumeration", "1", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/Data Bits", "D", "Enumeration", "8", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/Parity", "D", "Enumeration", "None", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/Flow Control", "D", "Enumeration", "None", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/DTR", "D", "Boolean", "Yes", 0, 0, 1, "Windows"},
  {"Terminal Emulator/Communications/Port Used By Target Interface", "D", "Boolean", "No", 0, 0, 1, "Windows"},
  {"Environment/External Web Browser", "D", "FileName", "firefox", 0, 0, 1, "Environment"},
  {"Environment/Internet/Enable Debugging", "D", "Boolean", "No", 0, 0, 1, "Environment"},
  {"Environment/Internet/RSS Update", "D", "Boolean", "Yes", 0, 0, 1, "Environment"},
  {"Environment/Internet/Check Updates", "D", "Boolean", "Yes", 0, 0, 1, "Environment"},
  {"Environment/Internet/Check Packages", "D", "Boolean", "Yes", 0, 0, 1, "Environment"},
  {"Environment/Internet/HTTP Proxy Port", "D", "IntegerRange", "0", 0, 65535, 1, "Environment"},
  {"Environment/Internet/HTTP Proxy Server", "G", "String", "", 0, 0, 1, "Environment"},
  {"Environment/Perspectives", "H", "StringList", "Browse;Help;Hide Docks", 0, 0, 1, ""},
  {"Environment/Internet/Download History", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Internet/Max Download History Items", "D", "IntegerRange", "50", 1, 100, 1, "Environment"},
  {"Environment/JavaScript/Console History", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Pellisk/Console History", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Calcpad/Console History", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Debug Immediate Window/Console History", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Browser/Underline Web Links", "G", "Boolean", "", 0, 0, 1, "Environment"},
  {"Environment/Browser/Text Size", "G", "Enumeration", "", 0, 0, 1, "Environment"},
  {"Environment/Package/Source Directory", "H", "StringList", "", 0, 0, 1, ""},
  {"Environment/Package/Source URL", "H", "String", "", 0, 0, 1, ""},
  {"Environment/Package/Use Content Delivery Network", "D", "Boolean", "Yes", 0, 0, 1, "Environment"},
  {"Environment/Package/Destination Directory", "G", "String", "$(TolmUserDir)/packages", 0, 0, 1, "Environment"},
  {"Environment/Package/Check Solution Package Dependencies", "G", "Boolean", "", 0, 0, 1, "Environment"},
  {"Environment/Package/Show Logos", "G", "Enumeration", "", 0, 0, 1, "Environment"},
  {"Environment/Load Last Project On Startup", "D", "Boolean", "Yes", 0, 0, 1, "Environment"},
};

// The texts of the options the hook describes itself.  A null long
// description is one of our own (checked for being there); null choices
// mean none or a list from another service.
struct ExpectedTexts
{
  const char *key;
  const char *group;
  const char *shortDescription;
  const char *longDescription;
  const char *suffix;
  const char *specialValue;
  const char *choices;
};

const ExpectedTexts expectedTexts[] = {
  {"Environment/Error Display Timeout", "User Interface Options", "Error Display Timeout", "The minimum time, in seconds, that errors are shown for in the status bar.", "seconds", "None", nullptr},
  {"Environment/Build/Building Threads", "Build Acceleration", "Parallel Building Threads", "The number of threads to launch when building.", nullptr, "Auto", nullptr},
  {"Environment/Build/Parallel Project Building", "Build Acceleration", "Parallel Project Building", "Selects whether to build projects or files within projects in parallel.", nullptr, nullptr, nullptr},
  {"Text Editor/FormattingStyle", "Formatting Options", "Formatting Style", "Select a set formatting options based on a named standard.", nullptr, nullptr, nullptr},
  {"Environment/Application Main Font", "User Interface Options", "Application Main Font", "The font to use for the user interface as a whole.", nullptr, nullptr, nullptr},
  {"Environment/Application Monospace Font", "User Interface Options", "Application Monospace Font", "The fixed-size font to use for the user interface as a whole.", nullptr, nullptr, nullptr},
  {"Environment/Project Explorer/Filename Replace Macros", "Project Explorer Options", "Add Filename Replace Macros", "Macros (system and global) used to replace the start of a filename on project file addition.", nullptr, nullptr, nullptr},
  {"Text Editor/Hide Cursor When Typing", "Visual Appearance", "Hide Cursor When Typing", "Hide or show the I-beam cursor when you start to type.", nullptr, nullptr, nullptr},
  {"Text Editor/Ibeam cursor", "Visual Appearance", "Use I-beam Cursor", "Show an I-beam or arrow cursor in the text editor.", nullptr, nullptr, nullptr},
  {"Text Editor/Enable Virtual Space", "Editing Options", "Enable Virtual Space", "Permit the cursor to move into locations that do not currently contain text.", nullptr, nullptr, nullptr},
  {"Text Editor/Insert Caret Style", "Visual Appearance", "Insert Caret Style", "How the caret is displayed with the editor in insert mode.", nullptr, nullptr, "Blinking Vertical Bar;Blinking Block;Blinking Underline;Steady Vertical Bar;Steady Block;Steady Underline"},
  {"Text Editor/Overwrite Caret Style", "Visual Appearance", "Overwrite Caret Style", "How the caret is displayed with the editor in overwrite mode.", nullptr, nullptr, "Blinking Vertical Bar;Blinking Block;Blinking Underline;Steady Vertical Bar;Steady Block;Steady Underline"},
  {"Text Editor/Line Number Mode", "Visual Appearance", "Line Numbers", "How often line numbers are displayed in the margin.", nullptr, nullptr, "Off;Current Line;All Lines;Every 5 Lines;Every 10 Lines"},
  {"Text Editor/Mate Matching Mode", "Visual Appearance", "Mate Matching Mode", "Controls when braces, brackets, and parentheses are matched.", nullptr, nullptr, "Never Match;Match When Typing;Always Match"},
  {"Text Editor/Default Codec", "International", "Default Text File Encoding", "The encoding to use if not overridden by a project property or file is not in a known format.", nullptr, nullptr, nullptr},
  {"Text Editor/Edit Read Only", "Editing Options", "Edit Read-Only Files", "Allow editing of read-only files.", nullptr, nullptr, nullptr},
  {"Text Editor/Undo Mode", "Editing Options", "Undo And Redo Behavior", "How Undo and Redo group your typing when it is undone and redone.", nullptr, nullptr, "Individual Characters;Individual Words;Whole Of Last Insertion"},
  {"Text Editor/Find/History", "Find And Replace Options", "Find History", "The list of strings recently used in searches.", nullptr, nullptr, nullptr},
  {"Text Editor/Replace/History", "Find And Replace Options", "Replace History", "The list of strings recently used in replaces.", nullptr, nullptr, nullptr},
  {"Text Editor/Find/Match Whole Word", "Find And Replace Options", "Whole Word Matching", "Enables or disables whole word matching when searching.", nullptr, nullptr, nullptr},
  {"Text Editor/Find/Match Case", "Find And Replace Options", "Case Sensitive Matching", "Enables or disables the case sensitivity of letters when searching.", nullptr, nullptr, nullptr},
  {"Text Editor/Find/Use RegExp", "Find And Replace Options", "Regular Expression Matching", "Enables regular expression matching rather than plain text matching.", nullptr, nullptr, nullptr},
  {"Text Editor/Margins/Enabled", "Cursor Fence Options", "Keep Cursor Within Fence", "Enable margins to fence and scroll around the cursor.", nullptr, nullptr, nullptr},
  {"Text Editor/Margins/Left", "Cursor Fence Options", "Left Margin", "The number of characters in the left margin.", "characters", nullptr, nullptr},
  {"Text Editor/Margins/Right", "Cursor Fence Options", "Right Margin", "The number of characters in the right margin.", "characters", nullptr, nullptr},
  {"Text Editor/Margins/Top", "Cursor Fence Options", "Top Margin", nullptr, "lines", nullptr, nullptr},
  {"Text Editor/Margins/Bottom", "Cursor Fence Options", "Bottom Margin", "The number of lines in the bottom margin.", "lines", nullptr, nullptr},
  {"Find In Files/Find History", "File Search Options", "Find History", "The list of strings recently used in searches.", nullptr, nullptr, nullptr},
  {"Find In Files/Replace History", "File Search Options", "Replace History", "The list of strings recently used in searches.", nullptr, nullptr, nullptr},
  {"Find In Files/File Type", "File Search Options", "Files To Search", "The wildcard used to match files in Find In Files searches.", nullptr, nullptr, nullptr},
  {"Find In Files/Folder History", "File Search Options", "Folder History", "The set of folders recently used in file searches.", nullptr, nullptr, nullptr},
  {"Find In Files/Match Whole Word", "File Search Options", "Match Whole Word", "Whether the whole word must match when searching.", nullptr, nullptr, nullptr},
  {"Find In Files/Search Dependencies", "File Search Options", "Search Dependencies", "Controls searching of dependent files.", nullptr, nullptr, nullptr},
  {"Find In Files/Match Case", "File Search Options", "Match Case", "Whether the case of letters must match exactly when searching.", nullptr, nullptr, nullptr},
  {"Find In Files/Use RegExp", "File Search Options", "Use Regular Expressions", "Whether to use a regular expression or plain text search.", nullptr, nullptr, nullptr},
  {"Find In Files/Context", "File Search Options", "Search In", "Where to look to find files.", nullptr, nullptr, "Current Document;All Open Documents;Current Project;Entire Solution;Single Folder Only;Folder And Sub-folders"},
  {"Environment/General/Solution Directory", "Startup Options", "New Project Directory", "The directory where projects are created.", nullptr, nullptr, nullptr},
  {"Environment/Printing/Left Margin", "Print Options", "Left Margin", "The page's left margin in millimetres.", "mm", nullptr, nullptr},
  {"Environment/Printing/Right Margin", "Print Options", "Right Margin", "The page's right margin in millimetres.", "mm", nullptr, nullptr},
  {"Environment/Printing/Top Margin", "Print Options", "Top Margin", "The page's top margin in millimetres.", "mm", nullptr, nullptr},
  {"Environment/Printing/Bottom Margin", "Print Options", "Bottom Margin", "The page's bottom margin in millimetres.", "mm", nullptr, nullptr},
  {"Environment/Printing/Orientation", "Print Options", "Page Orientation", "The page's orientation.", nullptr, nullptr, "Portrait;Landscape"},
  {"Environment/Printing/Page Size", "Print Options", "Page Size", "The page's size.", nullptr, nullptr, "A4;B5;Letter;Legal;Executive;A0;A1;A2;A3;A5;A6;A7;A8;A9;B0;B1;B10;B2;B3;B4;B6;B7;B8;B9;Envelope C5;Envelope #10;Envelope DL;Folio;Ledger;Tabloid"},
  {"Environment/Build/Tool Chain Root Directory", "Build Options", "Toolchain Root Directory", "Specifies where to find the toolchain (compilers etc).", nullptr, nullptr, nullptr},
  {"Environment/Build/Confirm Debugger Stop", "Build Options", "Confirm Debugger Stop", "Present a warning when you start to build that requires the debugger to stop.", nullptr, nullptr, nullptr},
  {"Environment/Build/Show Command Lines", "Build Options", "Echo Build Command Lines", "Selects whether build command lines are written to the build log.", nullptr, nullptr, nullptr},
  {"Environment/Build/Show Unparsed Error Output", "Build Options", "Echo Raw Error/Warning Output", "Selects whether the unprocessed error and warning output from tools is displayed in the build log.", nullptr, nullptr, nullptr},
  {"Environment/Build/Build Before Debug", "Build Options", "Automatically Build Before Debug", "Enables auto-building of a project before downloading if it is out of date.", nullptr, nullptr, nullptr},
  {"Environment/Build/Save Project File On Build", "Build Options", "Save Project File Before Building", "Selects whether to save the project file prior to build.", nullptr, nullptr, nullptr},
  {"Environment/Build/Show Build Information", "Build Options", "Show Build Information", "Show build information.", nullptr, nullptr, nullptr},
  {"Environment/Build/Keep Going On Error", "Build Options", "Keep Going On Error", "Build doesn't stop on error.", nullptr, nullptr, nullptr},
  {"Environment/Build/Disable Unity Build", "Build Acceleration", "Disable Unity Build", "Ignore Unity Build project properties and always build individual project components.", nullptr, nullptr, nullptr},
  {"Environment/Build/Display Progress Bar", "Build Options", "Display Progress Bar", "Selects whether to display progress bar on building.", nullptr, nullptr, nullptr},
  {"Environment/Build/Display ETA", "Build Options", "Display ETA", "Selects whether to attempt to compute and display the ETA on building.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Default Variable Display Mode", "Display Options", "Default Display Mode", "Selects the format that data values are shown in.", nullptr, nullptr, "Hexadecimal;Decimal;Binary;Unsigned Decimal;ASCII;Octal"},
  {"Environment/Debugger/Extended Tooltip Display Mode/ASCII", "Extended Data Tips Options", "ASCII", "Selects ASCII extended datatips.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Extended Tooltip Display Mode/Binary", "Extended Data Tips Options", "Binary", "Selects Binary extended datatips.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Extended Tooltip Display Mode/Octal", "Extended Data Tips Options", "Octal", "Selects Octal extended datatips.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Extended Tooltip Display Mode/Decimal", "Extended Data Tips Options", "Decimal", "Selects Decimal extended datatips.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Extended Tooltip Display Mode/Unsigned Decimal", "Extended Data Tips Options", "Unsigned Decimal", "Selects Unsigned Decimal extended datatips.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Extended Tooltip Display Mode/Hexadecimal", "Extended Data Tips Options", "Hexadecimal", "Selects Hexadecimal extended datatips.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Maximum Array Elements Displayed", "Display Options", "Data Tips Display a Maximum Of", "Selects the maximum number of array elements displayed in a datatip.", "elements", nullptr, nullptr},
  {"Environment/Debugger/Maximum Backtrace Calls", "Display Options", "Maximum Backtrace Calls", "Selects the maximum number of calls when backtracing.", "calls", nullptr, nullptr},
  {"Environment/Debugger/Array Elements Prompt Size", "Display Options", "Prompt To Display If More Than", "The array size to display with prompt.", "elements", nullptr, nullptr},
  {"Environment/Debugger/Floating Point Format Display", "Display Options", "Display Floating Point Number In", "The printf format directive used to display floating point numbers.", nullptr, nullptr, "%g;%f;%e"},
  {"Environment/Debugger/Display Char Ptr As String", "Display Options", "Show char * As Null Terminated String", "Display char * as null terminated string.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Source Path", "Display Options", "Source Path", "Global search path to find source files.", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Clear Disassembly Breakpoint", "Breakpoint Options", "Clear Disassembly Breakpoints On Debug Stop", "Clear Disassembly Breakpoints On Debug Stop", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Disassembly Show Labels", "Display Options", "Show Labels In Disassembly", "Show Labels In Disassembly", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Close Disassembly On Mode Switch", "Display Options", "Close Disassembly On Mode Switch", "Close Disassembly On Mode Switch", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Disassembly Show Source", "Display Options", "Show Source In Disassembly", "Show Source In Disassembly", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Step Using Hardware Step", "Target Options", "Step Using Hardware Step", "Step using hardware single stepping rather than setting breakpoints", nullptr, nullptr, nullptr},
  {"Environment/Debugger/Show Data Tips", "Display Options", "Show Data Tips In Text Editor", "Show Data Tips In Text Editor", nullptr, nullptr, nullptr},
  {"Environment/Properties Windows/Show Details", "Properties Window Options", "Show Property Details", "Show or hide the property description.", nullptr, nullptr, nullptr},
  {"Environment/Properties Windows/Property Display Format", "Properties Window Options", "Properties Displayed", "Set how the properties are displayed.", nullptr, nullptr, "Alphabetically;Categorically"},
  {"Environment/Properties Windows/Favorites Grouped", "Properties Window Options", "Enable Favorites Group", "Assign favorites to their own group.", nullptr, nullptr, "No;Yes"},
  {"Environment/Properties Windows/Public Setting Check", "Properties Window Options", "Public Setting Check", "Warn when setting property in public configuration.", nullptr, nullptr, "No;Yes"},
  {"Environment/General/Skin", "User Interface Options", "User Interface Theme", "The theme that Sarnel uses.", nullptr, nullptr, "Office XP;Office 2007"},
  {"Debugging/Hide Transcript On Successful Load", "Window Options", "Hide Output Window On Successful Load", "Hide the Output window when a load completes without error.", nullptr, nullptr, nullptr},
  {"Environment/Clear Debug Terminal On Run", "Window Options", "Clear Debug Terminal On Run", "Clear the debug terminal automatically when a program is run.", nullptr, nullptr, nullptr},
  {"Environment/Clipboard Ring/Max Entries", "Clipboard Ring Options", "Maximum Items Held In Ring", "The maximum number of items held on the clipboard ring before they are recycled.", nullptr, nullptr, nullptr},
  {"Environment/Clipboard Ring/Save", "Clipboard Ring Options", "Preserve Contents Between Runs", nullptr, nullptr, nullptr, nullptr},
  {"Terminal Emulator/Local Echo", "Terminal Emulator Options", "Local Echo", "Displays every character typed before sending to the remote computer.", nullptr, nullptr, nullptr},
  {"Terminal Emulator/Backscroll Buffer Lines", "Terminal Emulator Options", "Backscroll Buffer Lines", "The number of lines you can see when you scroll backward.", nullptr, nullptr, nullptr},
  {"Terminal Emulator/Line Feed On Carriage Return", "Terminal Emulator Options", "Line Feed On Carriage Return", "Append a line feed character when a carriage return character is received.", nullptr, nullptr, nullptr},
  {"Terminal Emulator/Communications/Port", "Terminal Emulator Options", "Port", nullptr, nullptr, nullptr, nullptr},
  {"Terminal Emulator/Communications/Baud Rate", "Terminal Emulator Options", "Baud Rate", "Baud rate used when transmitting and receiving data.", nullptr, nullptr, "115200;57600;38400;19200;9600;4800;2400;1200;600;300;110"},
  {"Terminal Emulator/Communications/Stop Bits", "Terminal Emulator Options", "Stop Bits", "Number of stop bits to use when transmitting data.", nullptr, nullptr, "1;1.5;2"},
  {"Terminal Emulator/Communications/Data Bits", "Terminal Emulator Options", "Data Bits", "Number of data bits to use when transmitting and receiving data.", nullptr, nullptr, "5;6;7;8"},
  {"Terminal Emulator/Communications/Parity", "Terminal Emulator Options", "Parity", "Parity used when transmitting and receiving data.", nullptr, nullptr, "None;Odd;Even"},
  {"Terminal Emulator/Communications/Flow Control", "Terminal Emulator Options", "Flow Control", "The flow control method to use.", nullptr, nullptr, "None;Xon/Xoff;Hardware"},
  {"Terminal Emulator/Communications/DTR", "Terminal Emulator Options", "Set DTR", "Set the DTR signal.", nullptr, nullptr, nullptr},
  {"Terminal Emulator/Communications/Port Used By Target Interface", "Terminal Emulator Options", "Port Used By Target Interface", "The COM port will be disconnected when the target interface is connected and reconnected when the target interface is disconnected.", nullptr, nullptr, nullptr},
  {"Environment/External Web Browser", "Internet Options", "External Web Browser", "The path to the external web browser to use when accessing non-local files.", nullptr, nullptr, nullptr},
  {"Environment/Internet/Enable Debugging", "Internet Options", "Enable Connection Debugging", "Controls debugging traces of internet connections and downloads.", nullptr, nullptr, nullptr},
  {"Environment/Internet/RSS Update", "Internet Options", "Check For Latest News", "Specifies whether to enable downloading of the Latest News RSS feeds.", nullptr, nullptr, nullptr},
  {"Environment/Internet/Check Updates", "Internet Options", "Automatically Check For Updates", "Specifies whether to enable checking for software updates.", nullptr, nullptr, nullptr},
  {"Environment/Internet/Check Packages", "Internet Options", "Automatically Check For Packages", "Specifies whether to enable downloading of the list of available packages.", nullptr, nullptr, nullptr},
  {"Environment/Internet/HTTP Proxy Port", "Internet Options", "HTTP Proxy Port", "Specifies the HTTP proxy server's port number.", nullptr, nullptr, nullptr},
  {"Environment/Internet/Max Download History Items", "Internet Options", "Maximum Download History Items", "The maximum amount of download history kept in the downloads window.", "items", nullptr, nullptr},
  {"Environment/Package/Use Content Delivery Network", "Internet Options", "Use Content Delivery Network", "Specifies whether to use content delivery network to deliver packages.", nullptr, nullptr, nullptr},
  {"Environment/Load Last Project On Startup", "Startup Options", "Load Last Project On Startup", "Specifies whether to load the last project the next time Sarnel runs.", nullptr, nullptr, nullptr},
};

class EnvironmentOptionsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(directory.isValid());
    EnvironmentSettings::setRootUserDirectory(directory.path());
  }
  void TearDown() override { EnvironmentSettings::setRootUserDirectory(QString()); }

  std::unique_ptr<EnvironmentSettings> make()
  {
    auto settings = std::make_unique<EnvironmentSettings>(new NoSave);
    settings->defineSettings();
    return settings;
  }

  QTemporaryDir directory;
};

QStringList pagesShowing(const EnvironmentSettings &settings, const PropertyValue *value)
{
  QStringList pages;
  for (auto it = settings.pages().constBegin(); it != settings.pages().constEnd(); ++it)
    if (it.value()->contains(const_cast<PropertyValue *>(value)))
      pages << it.key();
  return pages;
}

TEST_F(EnvironmentOptionsTest, EveryOptionIsDefinedInOrderWithKindTypeDefaultAndScope)
{
  auto settings = make();
  const QList<EnvironmentPropertyValue *> &values = settings->definedValues();
  const int expectedCount = int(sizeof expectedOptions / sizeof expectedOptions[0]);
  ASSERT_EQ(values.size(), expectedCount);
  const QString solutionDirectory = documentsDirectory() + QStringLiteral("/Morvalen Projects/");
  for (int i = 0; i < expectedCount; ++i) {
    const ExpectedOption &e = expectedOptions[i];
    SCOPED_TRACE(e.key);
    const EnvironmentPropertyValue *value = values[i];
    const PropertyClass *c = value->propertyClass();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), QString::fromUtf8(e.key)) << "at position " << i;
    EXPECT_EQ(c->typeName(), QString::fromUtf8(e.type));
    const QString expectedDefault = QString::fromUtf8(e.defaultText) == QLatin1String("<solution>")
                                        ? solutionDirectory
                                        : QString::fromUtf8(e.defaultText);
    EXPECT_EQ(c->defaultValue(), expectedDefault);
    EXPECT_EQ(value->scope(), e.scope);
    EXPECT_EQ(c->order(), 0);
    if (c->type() == PropertyClass::IntegerRange || e.minimum || e.maximum) {
      EXPECT_EQ(c->minimum(), e.minimum);
      EXPECT_EQ(c->maximum(), e.maximum);
    }
    const QString kind = QString::fromUtf8(e.kind);
    if (kind == QLatin1String("H")) {
      EXPECT_EQ(c->page(), QStringLiteral("(Internal)"));
      EXPECT_EQ(c->group(), QStringLiteral("(Internal)"));
      EXPECT_EQ(c->shortDescription(), QStringLiteral("(Internal)"));
      EXPECT_EQ(c->longDescription().toLower(), QStringLiteral("(internal)"));
    }
    if (kind == QLatin1String("G")) {
      EXPECT_TRUE(c->shortDescription().isEmpty());
      EXPECT_TRUE(c->longDescription().isEmpty());
    }
    if (kind == QLatin1String("D") || kind == QLatin1String("M")) {
      EXPECT_FALSE(c->shortDescription().isEmpty());
      EXPECT_FALSE(c->longDescription().isEmpty());
    }
    // Shown on its page and reachable by key, or on none and by no key.
    const QString page = QString::fromUtf8(e.page);
    EXPECT_EQ(pagesShowing(*settings, value), page.isEmpty() ? QStringList() : QStringList{page});
    EXPECT_EQ(settings->findPropertyValue(c->name()), page.isEmpty() ? nullptr : value);
    EXPECT_EQ(settings->option(c->name()), value);
  }
}

TEST_F(EnvironmentOptionsTest, DescribedOptionsCarryTheirTextsWithoutAGuiDescription)
{
  ASSERT_EQ(StringProvider::instance(), nullptr);
  auto settings = make();
  for (const ExpectedTexts &e : expectedTexts) {
    SCOPED_TRACE(e.key);
    const EnvironmentPropertyValue *value = settings->option(QString::fromUtf8(e.key));
    ASSERT_NE(value, nullptr);
    const PropertyClass *c = value->propertyClass();
    EXPECT_EQ(c->group(), PropertyClass::normaliseGroup(QString::fromUtf8(e.group)));
    EXPECT_EQ(c->shortDescription(), QString::fromUtf8(e.shortDescription));
    if (e.longDescription) {
      EXPECT_EQ(c->longDescription(), QString::fromUtf8(e.longDescription));
    } else {
      EXPECT_GT(c->longDescription().size(), 20);
    }
    EXPECT_EQ(c->suffix(), QString::fromUtf8(e.suffix));
    EXPECT_EQ(c->specialValue(), QString::fromUtf8(e.specialValue));
    if (e.choices) {
      EXPECT_EQ(c->enumerationValues(), QString::fromUtf8(e.choices).split(QLatin1Char(';')));
    }
    if (c->type() == PropertyClass::Boolean) {
      EXPECT_EQ(c->enumerates(), (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    }
  }
  // Texts that name the IDE.
  const PropertyClass *ring = settings->option(QStringLiteral("Environment/Clipboard Ring/Save"))->propertyClass();
  EXPECT_TRUE(ring->longDescription().contains(QStringLiteral("Sarnel")));
  EXPECT_FALSE(ring->longDescription().contains(QStringLiteral("%1")));
}

TEST_F(EnvironmentOptionsTest, MouseActionsAreTextEditorOptionsUnderProjectExplorerKeys)
{
  auto settings = make();
  struct Case
  {
    const char *gesture;
    const char *defaultAction;
  };
  const Case cases[] = {
    {"Middle Click", "Default"},       {"Shift+Middle Click", "Go To Include"},
    {"Shift+Right Click", "Default"},  {"Ctrl+Left Click", "Default"},
    {"Ctrl+Middle Click", "Default"},  {"Ctrl+Right Click", "Default"},
    {"Alt+Left Click", "Go To Definition"}, {"Alt+Middle Click", "Go To Method"},
    {"Alt+Right Click", "Find References"},
  };
  const QStringList actions = {"Default", "Go To Definition", "Find References", "Find in Solution",
                               "Find Help", "Go To Method", "Go To Include", "Paste"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.gesture);
    const QString gesture = QString::fromUtf8(c.gesture);
    const QString key = QStringLiteral("Environment/Project Explorer/") + gesture + QStringLiteral(" Action");
    EnvironmentPropertyValue *value = settings->findPropertyValue(key);
    ASSERT_NE(value, nullptr);
    const PropertyClass *cls = value->propertyClass();
    EXPECT_EQ(cls->typeName(), QStringLiteral("Enumeration"));
    EXPECT_EQ(cls->page(), QStringLiteral("Text Editor"));
    EXPECT_EQ(cls->group(), QStringLiteral("Mouse"));
    EXPECT_EQ(cls->shortDescription(), gesture + QStringLiteral(" Action"));
    EXPECT_EQ(cls->longDescription(), QStringLiteral("The action the editor performs on ") + gesture);
    EXPECT_EQ(cls->defaultValue(), QString::fromUtf8(c.defaultAction));
    EXPECT_EQ(cls->enumerationValues(), actions);
    EXPECT_EQ(pagesShowing(*settings, value), QStringList{QStringLiteral("Text Editor")});
  }
}

TEST_F(EnvironmentOptionsTest, KeysAreSpelledExactly)
{
  auto settings = make();
  struct Case
  {
    const char *key;
    bool defined;
  };
  const Case cases[] = {
    {"Text Editor/Formatting/AlignConsecutiveAssignments ", true},
    {"Text Editor/Formatting/AlignConsecutiveAssignments", false},
    {"Text Editor/Ibeam cursor", true},
    {"Text Editor/Ibeam Cursor", false},
    {"Text Editor/FormattingStyle", true},
    {"Text Editor/Formatting Style", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(settings->option(QString::fromUtf8(c.key)) != nullptr, c.defined) << c.key;
}

TEST_F(EnvironmentOptionsTest, ValuesGoToTheFileOfTheirScope)
{
  const QString rootFile = directory.path() + QStringLiteral("/settings.xml");
  const QString versionFile = EnvironmentSettings::tolmUserDir() + QStringLiteral("/settings.xml");
  struct Case
  {
    const char *key;
    const char *text;
    int scope;
  };
  const Case cases[] = {
    {"Environment/Launcher Enabled", "Yes", 0},
    {"Environment/Launcher Use Latest Installations Only", "No", 0},
    {"Environment/Permit Multiple Tolm Instances", "Yes", 1},
    {"Environment/Build/Building Threads", "4", 1},
    {"Text Editor/Formatting/AlignConsecutiveAssignments ", "Yes", 1},
  };
  {
    auto settings = make();
    for (const Case &c : cases)
      settings->option(QString::fromUtf8(c.key))->setValue(c.text);
    settings->saveSettings();
  }
  Settings root, version;
  ASSERT_TRUE(root.load(Path(rootFile)));
  ASSERT_TRUE(version.load(Path(versionFile)));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    Settings &mine = c.scope == 0 ? root : version;
    Settings &other = c.scope == 0 ? version : root;
    EXPECT_EQ(mine.value(QString::fromUtf8(c.key), QStringLiteral("<absent>")), QString::fromUtf8(c.text));
    EXPECT_EQ(other.value(QString::fromUtf8(c.key), QStringLiteral("<absent>")), QStringLiteral("<absent>"));
  }
  // Read back by the next process.
  auto again = make();
  for (const Case &c : cases)
    EXPECT_EQ(again->option(QString::fromUtf8(c.key))->valueText(), QString::fromUtf8(c.text)) << c.key;
}

// Answers like a GUI description's string table.
class TableProvider : public StringProvider
{
public:
  QString text(const QString &key) const override { return table.value(key); }
  QHash<QString, QString> table;
};

TEST_F(EnvironmentOptionsTest, GuiDescribedOptionsTakeTheGuiTextsAndTheHookOverrides)
{
  TableProvider provider;
  auto &t = provider.table;
  t["Environment/Splash Screen.page"] = "Environment";
  t["Environment/Splash Screen.group"] = "User Interface Options";
  t["Environment/Splash Screen.short"] = "Splash Screen";
  t["Environment/Splash Screen.long"] = "When to show the splash screen.";
  t["Environment/Splash Screen.default"] = "Always";
  t["Environment/Splash Screen.enumerates"] = "Never;Always;;When Debugging";
  t["Text Editor/Backup File Depth.page"] = "Editor Files";
  t["Text Editor/Backup File Depth.suffix"] = "backups";
  t["Text Editor/Backup File Depth.minimum"] = "3";
  t["Text Editor/Backup File Depth.maximum"] = "4";
  t["Text Editor/Backup File Depth.default"] = "2";
  t["Environment/Max Window Menu Items.minimum"] = "3";
  t["Environment/Max Window Menu Items.maximum"] = "7";
  t["Environment/Package/Destination Directory.page"] = "Packages";
  t["Environment/Package/Destination Directory.default"] = "/somewhere/else";
  t["Environment/Internet/HTTP Proxy Server.default"] = "proxy.example.com";
  t["Environment/Launcher Enabled.page"] = "Environment";
  t["Environment/Launcher Enabled.default"] = "Yes";
  StringProvider *previous = StringProvider::install(&provider);
  auto settings = make();
  StringProvider::install(previous);

  const PropertyClass *splash = settings->option(QStringLiteral("Environment/Splash Screen"))->propertyClass();
  EXPECT_EQ(splash->page(), QStringLiteral("Environment"));
  EXPECT_EQ(splash->group(), QStringLiteral("User Interface"));
  EXPECT_EQ(splash->shortDescription(), QStringLiteral("Splash Screen"));
  EXPECT_EQ(splash->longDescription(), QStringLiteral("When to show the splash screen."));
  EXPECT_EQ(splash->defaultValue(), QStringLiteral("Always"));
  EXPECT_EQ(splash->enumerationValues(), (QStringList{"Never", "Always", "When Debugging"}));

  // Limits, suffix and special value the hook gives win; the page the hook
  // names is used besides the GUI description's.
  EnvironmentPropertyValue *backup = settings->option(QStringLiteral("Text Editor/Backup File Depth"));
  EXPECT_EQ(backup->propertyClass()->minimum(), 0);
  EXPECT_EQ(backup->propertyClass()->maximum(), 9);
  EXPECT_EQ(backup->propertyClass()->suffix(), QStringLiteral("files"));
  EXPECT_EQ(backup->propertyClass()->specialValue(), QStringLiteral("No"));
  EXPECT_EQ(backup->propertyClass()->defaultValue(), QStringLiteral("2"));
  EXPECT_EQ(pagesShowing(*settings, backup), (QStringList{"Editor Files", "Text Editor"}));

  const PropertyClass *menuItems = settings->option(QStringLiteral("Environment/Max Window Menu Items"))->propertyClass();
  EXPECT_EQ(menuItems->minimum(), 1);
  EXPECT_EQ(menuItems->maximum(), 9);

  EnvironmentPropertyValue *destination = settings->option(QStringLiteral("Environment/Package/Destination Directory"));
  EXPECT_EQ(destination->propertyClass()->defaultValue(), QStringLiteral("$(TolmUserDir)/packages"));
  EXPECT_EQ(pagesShowing(*settings, destination), (QStringList{"Environment", "Packages"}));

  // This host reports no proxy: the hook's empty default wins.
  EXPECT_EQ(settings->option(QStringLiteral("Environment/Internet/HTTP Proxy Server"))->propertyClass()->defaultValue(), QString());
  EXPECT_EQ(settings->option(QStringLiteral("Environment/Internet/HTTP Proxy Port"))->propertyClass()->defaultValue(), QStringLiteral("0"));

  EnvironmentPropertyValue *launcher = settings->option(QStringLiteral("Environment/Launcher Enabled"));
  EXPECT_EQ(launcher->scope(), 0);
  EXPECT_EQ(launcher->valueText(), QStringLiteral("Yes"));
  EXPECT_EQ(settings->findPropertyValue(QStringLiteral("Environment/Launcher Enabled")), launcher);
}

QStringList testCodecs()
{
  return {QStringLiteral("Default"), QStringLiteral("UTF-8"), QStringLiteral("Shift-JIS")};
}

QStringList testStyles()
{
  return {QStringLiteral("LLVM"), QStringLiteral("House Style")};
}

int hookCalls = 0;
int optionsBeforeHook = 0;
std::unique_ptr<PropertyClass> immediateClass;
std::unique_ptr<EnvironmentPropertyValue> immediateValue;

void sourceControlOptions(EnvironmentSettings &settings)
{
  ++hookCalls;
  optionsBeforeHook = settings.definedValues().size();
  immediateClass = std::make_unique<PropertyClass>(QStringLiteral("Environment/Source Code Control/Immediate Commit"),
                                                   QStringLiteral("Source Control"), QStringLiteral("Immediate"),
                                                   QStringLiteral("Commit"), QStringLiteral("Commit at once."), false);
  immediateValue = std::make_unique<EnvironmentPropertyValue>(immediateClass.get(), 1, &settings);
}

TEST_F(EnvironmentOptionsTest, OtherServicesSupplyChoicesAndTheirOwnOptions)
{
  hookCalls = 0;
  EnvironmentSettings::setTextCodecNamesSource(&testCodecs);
  EnvironmentSettings::setFormattingStyleNamesSource(&testStyles);
  EnvironmentSettings::setSourceControlOptionHook(&sourceControlOptions);
  auto settings = make();
  EnvironmentSettings::setTextCodecNamesSource(nullptr);
  EnvironmentSettings::setFormattingStyleNamesSource(nullptr);
  EnvironmentSettings::setSourceControlOptionHook(nullptr);

  EXPECT_EQ(settings->option(QStringLiteral("Text Editor/Default Codec"))->propertyClass()->enumerationValues(), testCodecs());
  EXPECT_EQ(settings->option(QStringLiteral("Text Editor/FormattingStyle"))->propertyClass()->enumerationValues(), testStyles());
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(optionsBeforeHook, settings->definedValues().size()); // after the last option
  EXPECT_EQ(settings->findPropertyValue(QStringLiteral("Environment/Source Code Control/Immediate Commit")), immediateValue.get());
  immediateValue.reset();
  immediateClass.reset();

  // Without the services the choices still hold the defaults.
  auto plain = make();
  EXPECT_TRUE(plain->option(QStringLiteral("Text Editor/Default Codec"))->propertyClass()->enumerationValues().contains(QStringLiteral("Default")));
  EXPECT_TRUE(plain->option(QStringLiteral("Text Editor/FormattingStyle"))->propertyClass()->enumerationValues().contains(QStringLiteral("LLVM")));
}

TEST_F(EnvironmentOptionsTest, BookmarkFillOffersThePaletteWithoutItsGreys)
{
  auto settings = make();
  const PropertyClass *fill = settings->option(QStringLiteral("Environment/Bookmark Default Fill"))->propertyClass();
  const QStringList expected = {"Red", "Orange", "Peach", "Yellow", "Green", "Teal", "Olive", "Blue", "Purple",
                                "Maroon", "Dark Red", "Dark Orange", "Dark Peach", "Dark Yellow", "Dark Green",
                                "Dark Teal", "Dark Olive", "Dark Blue", "Dark Purple", "Dark Maroon"};
  EXPECT_EQ(fill->enumerationValues(), expected);
  EXPECT_EQ(fill->defaultValue(), QStringLiteral("Green"));
  EXPECT_EQ(settings->option(QStringLiteral("Environment/Bookmark Default Fill"))->intValue(), 4);
}

TEST_F(EnvironmentOptionsTest, TheMacrosTakeTheUserDirectoryAndGlobalMacrosFromTheSettings)
{
  std::unique_ptr<SystemMacros> owned;
  if (!SystemMacros::instance())
    owned = std::make_unique<SystemMacros>();
  SystemMacros *macros = SystemMacros::instance();
  auto settings = make();
  settings->globalMacros()->setStringList({QStringLiteral("Board=STM32"), QStringLiteral("Clock=8000000")});
  defineTolmMacros(QStringLiteral("/opt/morvalen"));
  EXPECT_EQ(macros->systemMacro(QStringLiteral("TolmUserDir")), EnvironmentSettings::tolmUserDir());
  SystemMacros::MacroMap expected;
  expected.insert(QStringLiteral("Board"), QStringLiteral("STM32"));
  expected.insert(QStringLiteral("Clock"), QStringLiteral("8000000"));
  EXPECT_EQ(macros->globalMacros(), expected);
  EXPECT_EQ(macros->expandMacros({}, QStringLiteral("$(Board) at $(Clock)")), QStringLiteral("STM32 at 8000000"));
}

TEST_F(EnvironmentOptionsTest, TypedReadsOfOptionsFollowTheirDefinitions)
{
  auto settings = make();
  struct Case
  {
    const char *key;
    const char *text; // null: the default
    int expectedInt;
    const char *expectedDisplay;
  };
  const Case cases[] = {
    {"Environment/Build/Building Threads", nullptr, 0, "Auto"},
    {"Environment/Error Display Timeout", nullptr, 3, "3 seconds"},
    {"Environment/Debugger/Array Elements Prompt Size", "4096", 4096, "4,096 elements"},
    {"Environment/Printing/Page Size", "Letter", 2, "Letter"},
    {"Environment/Printing/Page Size", nullptr, 0, "A4"},
    {"Text Editor/Line Number Mode", nullptr, 4, "Every 10 Lines"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EnvironmentPropertyValue *value = settings->option(QString::fromUtf8(c.key));
    ASSERT_NE(value, nullptr);
    if (c.text)
      value->setValue(c.text);
    else
      value->resetToDefault();
    EXPECT_EQ(value->intValue(), c.expectedInt);
    EXPECT_EQ(value->displayText(), QString::fromUtf8(c.expectedDisplay));
  }
}

TEST_F(EnvironmentOptionsTest, ShippedTextsDescribeEveryGuiDescribedOptionConsistently)
{
  QStringList guiKeys;
  for (const ExpectedOption &e : expectedOptions)
    if (QLatin1String(e.kind) == QLatin1String("G"))
      guiKeys << QString::fromUtf8(e.key);
  EXPECT_EQ(EnvironmentOptionTexts::optionKeys(), guiKeys);

  EnvironmentOptionTexts texts;
  StringProvider *previous = StringProvider::install(&texts);
  auto settings = make();
  StringProvider::install(previous);

  for (const QString &key : guiKeys) {
    SCOPED_TRACE(qPrintable(key));
    EnvironmentPropertyValue *value = settings->option(key);
    ASSERT_NE(value, nullptr);
    const PropertyClass *c = value->propertyClass();
    EXPECT_FALSE(c->page().isEmpty());
    EXPECT_FALSE(c->group().isEmpty());
    EXPECT_FALSE(c->shortDescription().isEmpty());
    EXPECT_TRUE(c->longDescription().endsWith(QLatin1Char('.')));
    EXPECT_TRUE(pagesShowing(*settings, value).contains(c->page()));
    EXPECT_EQ(settings->findPropertyValue(key), value);
    const QString d = c->defaultValue();
    switch (c->type()) {
    case PropertyClass::Boolean:
      EXPECT_TRUE(d == QLatin1String("Yes") || d == QLatin1String("No")) << qPrintable(d);
      break;
    case PropertyClass::Enumeration:
      EXPECT_GE(c->enumerationValues().size(), 2);
      EXPECT_TRUE(c->enumerationValues().contains(d)) << qPrintable(d);
      break;
    case PropertyClass::IntegerRange: {
      bool ok = false;
      const int n = d.toInt(&ok);
      EXPECT_TRUE(ok) << qPrintable(d);
      EXPECT_GE(n, c->minimum());
      EXPECT_LE(n, c->maximum());
      EXPECT_LT(c->minimum(), c->maximum());
      break;
    }
    case PropertyClass::Integer: {
      bool ok = false;
      d.toInt(&ok);
      EXPECT_TRUE(ok) << qPrintable(d);
      break;
    }
    default:
      break;
    }
  }
  // What the hook sets itself still wins over the shipped texts.
  const PropertyClass *backup = settings->option(QStringLiteral("Text Editor/Backup File Depth"))->propertyClass();
  EXPECT_EQ(backup->suffix(), QStringLiteral("files"));
  EXPECT_EQ(backup->specialValue(), QStringLiteral("No"));
}

TEST_F(EnvironmentOptionsTest, TheGuiDescriptionsOwnTextsComeFirst)
{
  TableProvider description;
  description.table["Environment/Status Bar.short"] = "Status Bar Visible";
  EnvironmentOptionTexts texts(&description);
  struct Case
  {
    const char *key;
    const char *expected;
  };
  const Case cases[] = {
    {"Environment/Status Bar.short", "Status Bar Visible"}, // from the description
    {"Environment/Status Bar.page", "Environment"},         // from the table
    {"Environment/Status Bar.default", "Yes"},
    {"Environment/Browser/Text Size.enumerates", "Smallest;Smaller;Medium;Larger;Largest"},
    {"Environment/Status Bar.minimum", ""}, // not a text the table holds
    {"Environment/Status Bar", ""},
    {"Not/An Option.page", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(texts.text(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;
}

} // namespace
