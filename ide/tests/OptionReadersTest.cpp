// Every environment option the IDE defines is read by the running IDE: at
// start-up (up to showing its main window) or by a setting-changed handler
// when the option is written.  The IDE's own start-up runs in the witness
// program, which records each option read through the settings and writes
// every defined option once the window is up.  An option defined without a
// reader (one shown in Tools > Options and saved, with no effect) fails.
#include "IdeTestSupport.h"

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The options the running IDE does not read at start-up nor when they are
// written, in three groups.  Keep the list exact: the test fails both for
// an option without a reader that is missing here and for one listed here
// that the IDE now reads, so that an option leaves the list as soon as the
// IDE applies it at start-up and on change.
const char *const stillWithoutReader[] = {
  // The code editor's options (its own, its data tips and its mouse
  // chords): their effect comes with the editor's work.
  "Environment/Debugger/Show Data Tips",
  "Environment/Project Explorer/Alt+Left Click Action",
  "Environment/Project Explorer/Alt+Middle Click Action",
  "Environment/Project Explorer/Alt+Right Click Action",
  "Environment/Project Explorer/Ctrl+Left Click Action",
  "Environment/Project Explorer/Ctrl+Middle Click Action",
  "Environment/Project Explorer/Ctrl+Right Click Action",
  "Environment/Project Explorer/Middle Click Action",
  "Environment/Project Explorer/Shift+Middle Click Action",
  "Environment/Project Explorer/Shift+Right Click Action",
  "Text Editor/ATTENTION Tags",
  "Text Editor/Antialias Threshold",
  "Text Editor/Ask For Index",
  "Text Editor/Auto Comment",
  "Text Editor/Auto Recovery Backup Time",
  "Text Editor/Auto Recovery Keep Time",
  "Text Editor/Auto Surround",
  "Text Editor/Backup File Depth",
  "Text Editor/Bold Popup Diagnostics",
  "Text Editor/Cleanup Tabs On Save",
  "Text Editor/Color Scheme V4",
  "Text Editor/Column Mode Tab",
  "Text Editor/Confirm Modified File Reload",
  "Text Editor/Copy Action",
  "Text Editor/Copy On Mouse Select",
  "Text Editor/Cut Action",
  "Text Editor/Cut Blank Lines",
  "Text Editor/Default Codec",
  "Text Editor/Delete Trailing Space On Save",
  "Text Editor/Diagnostic Cycle Mode",
  "Text Editor/Diagnostic Icons",
  "Text Editor/Drag Drop Editing",
  "Text Editor/Edit Read Only",
  "Text Editor/Enable Popup Diagnostics",
  "Text Editor/Enable Virtual Space",
  "Text Editor/FIXME Tags",
  "Text Editor/Find/History",
  "Text Editor/Formatting/AccessModifierOffset",
  "Text Editor/Formatting/AlignAfterOpenBracket",
  "Text Editor/Formatting/AlignConsecutiveAssignments ",
  "Text Editor/Formatting/AlignEscapedNewlinesLeft",
  "Text Editor/Formatting/AlignOperands",
  "Text Editor/Formatting/AlignTrailingComments",
  "Text Editor/Formatting/AllowAllParametersOfDeclarationOnNextLine",
  "Text Editor/Formatting/AllowShortBlocksOnASingleLine",
  "Text Editor/Formatting/AllowShortCaseLabelsOnASingleLine",
  "Text Editor/Formatting/AllowShortFunctionsOnASingleLine",
  "Text Editor/Formatting/AllowShortIfStatementsOnASingleLine",
  "Text Editor/Formatting/AllowShortLoopsOnASingleLine",
  "Text Editor/Formatting/AlwaysBreakAfterDefinitionReturnType",
  "Text Editor/Formatting/AlwaysBreakBeforeMultilineStrings",
  "Text Editor/Formatting/AlwaysBreakTemplateDeclarations",
  "Text Editor/Formatting/BinPackArguments",
  "Text Editor/Formatting/BinPackParameters",
  "Text Editor/Formatting/BreakBeforeBinaryOperators",
  "Text Editor/Formatting/BreakBeforeBraces",
  "Text Editor/Formatting/BreakBeforeTernaryOperators",
  "Text Editor/Formatting/BreakConstructorInitializersBeforeComma",
  "Text Editor/Formatting/ColumnLimit",
  "Text Editor/Formatting/CommentPragmas",
  "Text Editor/Formatting/ConstructorInitializerAllOnOneLineOrOnePerLine",
  "Text Editor/Formatting/ConstructorInitializerIndentWidth",
  "Text Editor/Formatting/ContinuationIndentWidth",
  "Text Editor/Formatting/Cpp11BracedListStyle",
  "Text Editor/Formatting/DerivePointerBinding",
  "Text Editor/Formatting/ForEachMacros",
  "Text Editor/Formatting/IndentCaseLabels",
  "Text Editor/Formatting/IndentWidth",
  "Text Editor/Formatting/IndentWrappedFunctionNames",
  "Text Editor/Formatting/KeepEmptyLinesAtTheStartOfBlocks",
  "Text Editor/Formatting/MaxEmptyLinesToKeep",
  "Text Editor/Formatting/NamespaceIndentation",
  "Text Editor/Formatting/PenaltyBreakBeforeFirstCallParameter",
  "Text Editor/Formatting/PenaltyBreakComment",
  "Text Editor/Formatting/PenaltyBreakFirstLessLess",
  "Text Editor/Formatting/PenaltyBreakString",
  "Text Editor/Formatting/PenaltyExcessCharacter",
  "Text Editor/Formatting/PenaltyReturnTypeOnItsOwnLine",
  "Text Editor/Formatting/PointerAlignment",
  "Text Editor/Formatting/SpaceAfterCStyleCast",
  "Text Editor/Formatting/SpaceBeforeAssignmentOperators",
  "Text Editor/Formatting/SpaceBeforeParens",
  "Text Editor/Formatting/SpaceInEmptyParentheses",
  "Text Editor/Formatting/SpacesBeforeTrailingComments",
  "Text Editor/Formatting/SpacesInAngles",
  "Text Editor/Formatting/SpacesInCStyleCastParentheses",
  "Text Editor/Formatting/SpacesInContainerLiterals",
  "Text Editor/Formatting/SpacesInParentheses",
  "Text Editor/Formatting/SpacesInSquareBrackets",
  "Text Editor/Formatting/Standard",
  "Text Editor/Formatting/TabWidth",
  "Text Editor/Formatting/UseTab",
  "Text Editor/FormattingStyle",
  "Text Editor/Grey Out Skipped Code",
  "Text Editor/HScroll Bar",
  "Text Editor/Hide Cursor When Typing",
  "Text Editor/Highlight Cursor Line",
  "Text Editor/Ibeam cursor",
  "Text Editor/Icon Gutter",
  "Text Editor/Indent/Assembly Language/Close Brace",
  "Text Editor/Indent/Assembly Language/Column Guides",
  "Text Editor/Indent/Assembly Language/Context Lines",
  "Text Editor/Indent/Assembly Language/Indent Mode",
  "Text Editor/Indent/Assembly Language/Keywords",
  "Text Editor/Indent/Assembly Language/Open Brace",
  "Text Editor/Indent/Assembly Language/Size",
  "Text Editor/Indent/Assembly Language/Tab Size",
  "Text Editor/Indent/Assembly Language/Use Tabs",
  "Text Editor/Indent/C and C++/Close Brace",
  "Text Editor/Indent/C and C++/Column Guides",
  "Text Editor/Indent/C and C++/Context Lines",
  "Text Editor/Indent/C and C++/Indent Mode",
  "Text Editor/Indent/C and C++/Keywords",
  "Text Editor/Indent/C and C++/Open Brace",
  "Text Editor/Indent/C and C++/Size",
  "Text Editor/Indent/C and C++/Tab Size",
  "Text Editor/Indent/C and C++/Use Tabs",
  "Text Editor/Indent/Default/Column Guides",
  "Text Editor/Indent/Java/Close Brace",
  "Text Editor/Indent/Java/Column Guides",
  "Text Editor/Indent/Java/Context Lines",
  "Text Editor/Indent/Java/Indent Mode",
  "Text Editor/Indent/Java/Keywords",
  "Text Editor/Indent/Java/Open Brace",
  "Text Editor/Indent/Java/Size",
  "Text Editor/Indent/Java/Tab Size",
  "Text Editor/Indent/Java/Use Tabs",
  "Text Editor/Insert Caret Style",
  "Text Editor/LINT Tags",
  "Text Editor/Line Number Mode",
  "Text Editor/Margins/Bottom",
  "Text Editor/Margins/Enabled",
  "Text Editor/Margins/Left",
  "Text Editor/Margins/Right",
  "Text Editor/Margins/Top",
  "Text Editor/Mate Matching Mode",
  "Text Editor/Mini Toolbar",
  "Text Editor/Mouse Wheel Adjusts Font Size",
  "Text Editor/Numeric Keypad Enabled",
  "Text Editor/Overwrite Caret Style",
  "Text Editor/Preprocessor Definition Suggestions",
  "Text Editor/Replace/History",
  "Text Editor/Show Tooltip",
  "Text Editor/Spell Checking",
  "Text Editor/Suggest Completion While Typing",
  "Text Editor/Template Suggestions",
  "Text Editor/Template Suggestions Characters",
  "Text Editor/Undo Mode",
  "Text Editor/VScroll Bar",
  // No effect built yet: nothing in the IDE reads these.
  "Environment/Bookmarks",
  // Read only where they are used (a command, a build, a dialog, a
  // download, a debug session) rather than applied at start-up and on
  // change, or only by code that never runs.
  "ARM/Build/Compiler Can Rename Sections",
  "Debugging/Hide Transcript On Successful Load",
  "Debugging/Show Transcript On Load",
  "Environment/Build/Building Threads",
  "Environment/Build/Confirm Debugger Stop",
  "Environment/Build/Disable Unity Build",
  "Environment/Build/Find Error After Build",
  "Environment/Build/Keep Going On Error",
  "Environment/Build/Parallel Project Building",
  "Environment/Build/Save Project File On Build",
  "Environment/Clear Debug Terminal On Run",
  "Environment/Clipboard Ring/Contents",
  "Environment/Clipboard Ring/Max Entries",
  "Environment/Clipboard Ring/Save",
  "Environment/Debugger/Array Elements Prompt Size",
  "Environment/Debugger/Clear Disassembly Breakpoint",
  "Environment/Debugger/Close Disassembly On Mode Switch",
  "Environment/Debugger/Disassembly Show Labels",
  "Environment/Debugger/Disassembly Show Source",
  "Environment/Debugger/Extended Tooltip Display Mode/ASCII",
  "Environment/Debugger/Extended Tooltip Display Mode/Binary",
  "Environment/Debugger/Extended Tooltip Display Mode/Decimal",
  "Environment/Debugger/Extended Tooltip Display Mode/Hexadecimal",
  "Environment/Debugger/Extended Tooltip Display Mode/Octal",
  "Environment/Debugger/Extended Tooltip Display Mode/Unsigned Decimal",
  "Environment/Debugger/Floating Point Format Display",
  "Environment/Debugger/Maximum Array Elements Displayed",
  "Environment/Debugger/Maximum Backtrace Calls",
  "Environment/Debugger/Source Path",
  "Environment/Debugger/Step Using Hardware Step",
  "Environment/Error Display Mode",
  "Environment/External Web Browser",
  "Environment/General/Solution Directory",
  "Environment/General/Title Bar/Show Full Solution Path",
  "Environment/Internet/Download History",
  "Environment/Internet/Enable Debugging",
  "Environment/Internet/HTTP Proxy Port",
  "Environment/Internet/HTTP Proxy Server",
  "Environment/Internet/Max Download History Items",
  "Environment/Launcher Enabled",
  "Environment/Launcher Use Latest Installations Only",
  "Environment/Max Window Menu Items",
  "Environment/Number Menus",
  "Environment/Package/Check Solution Package Dependencies",
  "Environment/Package/Destination Directory",
  "Environment/Package/Show Logos",
  "Environment/Package/Source Directory",
  "Environment/Package/Source URL",
  "Environment/Package/Use Content Delivery Network",
  "Environment/Permit Multiple Tolm Instances",
  "Environment/Printing/Bottom Margin",
  "Environment/Printing/Left Margin",
  "Environment/Printing/Orientation",
  "Environment/Printing/Page Size",
  "Environment/Printing/Right Margin",
  "Environment/Printing/Top Margin",
  "Environment/Project Explorer/Context Menu Common Folder",
  "Environment/Project Explorer/Context Menu Properties Position",
  "Environment/Project Explorer/Context Menu Show Favorites",
  "Environment/Project Explorer/Dependencies Display",
  "Environment/Project Explorer/External Editor",
  "Environment/Project Explorer/Filename Replace Macros",
  "Environment/Project Explorer/Show Output Files",
  "Environment/Project Explorer/Starred File Names",
  "Environment/Project Explorer/Statistics Format",
  "Environment/Properties Windows/Public Setting Check",
  "Environment/Show Selector",
  "Environment/Show Transcript On Build",
  "Environment/Size Display Unit",
  "Environment/Source Code Control/DiffCommand",
  "Environment/Source Code Control/MergeCommand",
  "Environment/Windows/Show Filename Tooltips",
  "Find In Files/Context",
  "Find In Files/File Type",
  "Find In Files/Find History",
  "Find In Files/Folder History",
  "Find In Files/Replace History",
  "Project Explorer/Confirm Configuration Folder Delete",
  "Project Explorer/Confirm Reject Property Changes",
  "Target/Auto Connect",
  "Target/Auto Disconnect",
  "Target/Enable Differential Download",
  "Target/Enable Load Verification",
  "Target/Enable Processor Check",
  "Target/Identify",
  "Windows/Outline/Group Defines",
  "Windows/Outline/Group Ifs",
  "Windows/Outline/Group Includes",
  "Windows/Outline/Group Top Level Items",
  "Windows/Outline/Group Visibility",
  "Windows/Outline/Hide Region Prefix",
  "Windows/Outline/Preview Refresh Mode",
};

} // namespace

TEST(OptionReaders, EveryDefinedOptionIsReadByTheRunningIde)
{
  testApplication();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                     {"-disable-launcher", "-noclang", "-set-setting", "Environment/Splash Screen=Never"},
                                     home.path(),
                                     {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1",
                                      "MORVALEN_TRACE_OPTION_READS=1", "MORVALEN_ANSWER_MESSAGE_BOXES=1"},
                                     240000);
  ASSERT_TRUE(r.finished) << r.output.toStdString();
  ASSERT_EQ(r.status, 0) << r.output.toStdString();
  QStringList defined;
  QSet<QString> read;
  for (const QString &line : r.output.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("defined ")))
      defined << line.mid(8);
    else if (line.startsWith(QLatin1String("read ")))
      read.insert(line.mid(5));
  }
  // The settings' own option table is far larger than this; a run that
  // printed nothing is no check.
  ASSERT_GT(defined.size(), 200) << r.output.toStdString();
  QSet<QString> expected;
  for (const char *key : stillWithoutReader)
    expected.insert(QString::fromLatin1(key));
  QStringList unreadNotListed, listedButRead, listedButUndefined;
  for (const QString &key : defined)
    if (!read.contains(key) && !expected.contains(key))
      unreadNotListed << key;
  for (const QString &key : expected) {
    if (!defined.contains(key))
      listedButUndefined << key;
    else if (read.contains(key))
      listedButRead << key;
  }
  unreadNotListed.sort();
  listedButRead.sort();
  listedButUndefined.sort();
  EXPECT_TRUE(unreadNotListed.isEmpty()) << "defined, never read:\n  "
                                         << unreadNotListed.join("\n  ").toStdString();
  EXPECT_TRUE(listedButRead.isEmpty()) << "listed as without reader, but read:\n  "
                                       << listedButRead.join("\n  ").toStdString();
  EXPECT_TRUE(listedButUndefined.isEmpty()) << "listed, but not defined:\n  "
                                            << listedButUndefined.join("\n  ").toStdString();
}
