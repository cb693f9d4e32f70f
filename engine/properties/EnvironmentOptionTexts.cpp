/*
 * Answers queries about environment options, such as their page, descriptions and default, from a
 * built-in table of texts, after giving another string provider the chance to answer. A query is
 * an option key followed by a field ending such as ".page". The whole query goes to the provider;
 * if that yields nothing, the ending is cut off, the option's row is found through a hash and the
 * ending selects the column to read. The hash is built from the table on first use and then shared
 * by every lookup. The option keys can also be listed, in table order and without the hash.
 */
#include "EnvironmentOptionTexts.h"

#include <QHash>

namespace {

// One row of the table. Rows are initialised by position, so the order of these members is the
// order of the strings in each row. Since all members have the same type, swapping two of them, or
// adding one in the middle, would still compile and would quietly move texts into the wrong
// columns. A new member belongs at the end: rows that do not give it then hold a null pointer
// there, which QString::fromUtf8 turns into a null string.
struct OptionTexts
{
  // The bare option key, without a field ending. It is matched exactly, case included, and should
  // occur in one row only. It does not decide where the option is shown:
  // "Environment/Macros/Global Macros" has the page "Building", and "Project Explorer/Confirm
  // Reject Property Changes" has the page "Windows". Rewording a key makes the old one unknown to
  // text(), so it must change together with its users, whereas the descriptions can be reworded
  // freely.
  const char *key;
  // Read for queries ending in ".page". It is spelled out in each row and not worked out from the
  // key's first part, so options that share a key prefix may sit on different pages: the
  // "Environment/Call Stack/" options are on "Debugging", while "Environment/Status Bar" is on
  // "Environment". The text has to be repeated identically in rows that belong together, because
  // nothing here checks one row against another.
  const char *page;
  // Read for queries ending in ".group". A group name means something only together with its page,
  // as the same name is used on several: "Window Options" occurs under "Windows", "Building" and
  // "Debugging". Code that collects options by group therefore has to compare both texts, or it
  // would merge those three.
  const char *group;
  // Read for queries ending in ".short". This is the label and may differ from the last part of
  // the key: "Text Editor/HScroll Bar" is labelled "Horizontal Scroll Bar". No lookup here goes by
  // this text, so it does not identify an option.
  const char *shortDescription;
  // Read for queries ending in ".long". It is returned exactly as written, with no placeholder
  // filled in. Some rows also state the meaning of a special value here, as "Text
  // Editor/Formatting/ColumnLimit" does for 0, so such a sentence has to change when the handling
  // of that value does.
  const char *longDescription;
  const char *defaultValue;
  // Read for queries ending in ".enumerates". In a row such as "Text Editor/Cut Action" it holds
  // the choices separated by ";", and positions count from 0: in "Nothing;Caret Line;Word At
  // Caret" the default "Caret Line" is at 1. Inserting a choice before it would move it to 2 and
  // change what a position read as a number means, so a new choice for such an option goes at the
  // end.
  const char *enumerates;
  // Read for queries ending in ".suffix". It is a text belonging to the option and has nothing to
  // do with the member of the same name in the Field struct of text(), which holds the ending of a
  // query.
  const char *suffix;
};

// Where an enumeration's position is read as a number elsewhere, the choices
// are listed in that order: "Environment/Splash Screen" 0 never, 1 fading;
// "Environment/Size Display Unit" 0 steps of 1000, 1 "K", 2 "Ki";
// "Environment/Error Display Mode" 0 message box; "Environment/Windows/
// Grouping" 0 by type; "Environment/Browser/Text Size" 0 smallest to 4
// largest; "Text Editor/Cut Action" and "Copy Action" 0 nothing, 1 line,
// 2 word; "Text Editor/Cleanup Tabs On Save" 1 to spaces, 2 to tabs;
// "Text Editor/Diagnostic Cycle Mode" 0 by severity; "Windows/Outline/Preview
// Refresh Mode" 1 on save.
// clang-format off
const OptionTexts table[] = {
  {"Text Editor/Backup File Depth", "Text Editor", "Save Options", "Backup Files Kept", "The number of backup copies of a file kept when it is saved.", "0", "", ""},
  {"Text Editor/Auto Recovery Backup Time", "Text Editor", "Save Options", "Auto Recovery Backup Interval", "How often unsaved changes are written to the auto-recovery file.", "5", "", ""},
  {"Text Editor/Auto Recovery Keep Time", "Text Editor", "Save Options", "Keep Auto Recovery Files For", "How long auto-recovery files are kept before they are deleted.", "7", "", ""},
  {"Environment/Splash Screen", "Environment", "User Interface Options", "Splash Screen", "When to show the splash screen at start-up, and whether it fades in.", "Fade In", "Never;Fade In;Show", ""},
  {"Environment/Macros/Global Macros", "Building", "Build Options", "Global Macros", "Macro definitions (name=value) available to every solution and project.", "", "", ""},
  {"Environment/Max Window Menu Items", "Environment", "User Interface Options", "Maximum Window Menu Items", "The number of open windows listed in the Window menu.", "9", "", ""},
  {"Environment/Variable Window/Show Address Column", "Debugging", "Variable Window Options", "Show Address Column", "Show the address of each variable in the variable windows.", "No", "", ""},
  {"Environment/Variable Window/Show Size Column", "Debugging", "Variable Window Options", "Show Size Column", "Show the size of each variable in the variable windows.", "No", "", ""},
  {"Environment/Variable Window/Show Type Column", "Debugging", "Variable Window Options", "Show Type Column", "Show the type of each variable in the variable windows.", "No", "", ""},
  {"Environment/Call Stack/Show Parameter Names", "Debugging", "Call Stack Options", "Show Parameter Names", "Show the names of function parameters in the call stack.", "Yes", "", ""},
  {"Environment/Call Stack/Show Parameter Values", "Debugging", "Call Stack Options", "Show Parameter Values", "Show the values of function parameters in the call stack.", "Yes", "", ""},
  {"Environment/Call Stack/Show Parameter Types", "Debugging", "Call Stack Options", "Show Parameter Types", "Show the types of function parameters in the call stack.", "No", "", ""},
  {"Environment/Call Stack/Show Call Location", "Debugging", "Call Stack Options", "Show Call Source Location", "Show the source file and line of each call in the call stack.", "Yes", "", ""},
  {"Environment/Call Stack/Show Call Address", "Debugging", "Call Stack Options", "Show Call Address", "Show the code address of each call in the call stack.", "No", "", ""},
  {"Environment/Call Stack/Most Recent At Top", "Debugging", "Call Stack Options", "Most Recent Call At Top", "List the most recent call first in the call stack.", "Yes", "", ""},
  {"Environment/Call Stack/Show Stack Pointer", "Debugging", "Call Stack Options", "Show Stack Pointer", "Show the stack pointer of each frame in the call stack.", "No", "", ""},
  {"Environment/Call Stack/Show Stack Usage", "Debugging", "Call Stack Options", "Show Stack Usage", "Show how much stack each frame uses.", "No", "", ""},
  {"Environment/Call Stack/Show Stack Usage In Bytes", "Debugging", "Call Stack Options", "Show Stack Usage In Bytes", "Show stack usage as a number of bytes rather than a bar.", "No", "", ""},
  {"Environment/Call Stack/Show Cumulative Stack Usage", "Debugging", "Call Stack Options", "Show Cumulative Stack Usage", "Show the stack used by each frame and every frame below it.", "No", "", ""},
  {"Environment/Call Stack/Show Cumulative Stack Usage In Bytes", "Debugging", "Call Stack Options", "Show Cumulative Stack Usage In Bytes", "Show cumulative stack usage as a number of bytes rather than a bar.", "No", "", ""},
  {"Environment/Permit Multiple Tolm Instances", "Environment", "Startup Options", "Allow Multiple Instances", "Allow more than one copy of the IDE to run at the same time.", "No", "", ""},
  {"Environment/Launcher Enabled", "Environment", "Startup Options", "Use Launcher", "Let the launcher choose the installed version that opens a solution.", "Yes", "", ""},
  {"Environment/Launcher Use Latest Installations Only", "Environment", "Startup Options", "Launcher Uses Latest Installations Only", "Let the launcher consider only the latest installation of each version.", "Yes", "", ""},
  {"Text Editor/HScroll Bar", "Text Editor", "Visual Appearance", "Horizontal Scroll Bar", "Show the horizontal scroll bar.", "Yes", "No;Yes", ""},
  {"Text Editor/VScroll Bar", "Text Editor", "Visual Appearance", "Vertical Scroll Bar", "Show the vertical scroll bar.", "Yes", "No;Yes", ""},
  {"Text Editor/Mini Toolbar", "Text Editor", "Visual Appearance", "Show Mini Toolbar", "Show a small toolbar with common commands above a selection.", "No", "", ""},
  {"Text Editor/Copy On Mouse Select", "Text Editor", "Editing Options", "Copy On Mouse Select", "Copy text to the clipboard as soon as it is selected with the mouse.", "No", "", ""},
  {"Text Editor/Icon Gutter", "Text Editor", "Visual Appearance", "Show Icon Gutter", "Show the margin that holds breakpoint and bookmark icons.", "Yes", "", ""},
  {"Text Editor/Drag Drop Editing", "Text Editor", "Editing Options", "Drag And Drop Editing", "Allow selected text to be moved or copied by dragging it.", "Yes", "", ""},
  {"Text Editor/Suggest Completion While Typing", "Text Editor", "Programming Assistance", "Suggest Completions While Typing", "Offer completions of names as you type.", "Yes", "", ""},
  {"Text Editor/Preprocessor Definition Suggestions", "Text Editor", "Programming Assistance", "Suggest Preprocessor Definitions", "Include preprocessor macros in the completions offered.", "Yes", "", ""},
  {"Text Editor/Template Suggestions", "Text Editor", "Programming Assistance", "Suggest Code Templates", "Include code templates in the completions offered.", "Yes", "", ""},
  {"Text Editor/Template Suggestions Characters", "Text Editor", "Programming Assistance", "Template Suggestions After", "The number of characters typed before code templates are suggested.", "3", "characters", ""},
  {"Text Editor/FIXME Tags", "Text Editor", "Programming Assistance", "FIXME Tags", "Words that mark a comment as a FIXME note.", "FIXME;TODO", "", ""},
  {"Text Editor/ATTENTION Tags", "Text Editor", "Programming Assistance", "ATTENTION Tags", "Words that mark a comment as needing attention.", "ATTENTION;WARNING;NOTE", "", ""},
  {"Text Editor/LINT Tags", "Text Editor", "Programming Assistance", "LINT Tags", "Words that mark a comment as a lint directive.", "lint;NOLINT", "", ""},
  {"Text Editor/Auto Surround", "Text Editor", "Editing Options", "Surround Selection", "Typing a bracket or quote with a selection surrounds the selection.", "Yes", "", ""},
  {"Text Editor/Auto Comment", "Text Editor", "Editing Options", "Continue Comments", "Continue a comment on the next line when Enter is pressed inside it.", "Yes", "", ""},
  {"Text Editor/Mouse Wheel Adjusts Font Size", "Text Editor", "Editing Options", "Mouse Wheel Adjusts Font Size", "Ctrl with the mouse wheel makes the editor font larger or smaller.", "Yes", "", ""},
  {"Text Editor/Ask For Index", "Text Editor", "Programming Assistance", "Ask To Index Solution", "Ask before indexing a solution that has no index yet.", "Yes", "", ""},
  {"Text Editor/Grey Out Skipped Code", "Text Editor", "Visual Appearance", "Grey Out Inactive Code", "Show code excluded by conditional compilation in grey.", "Yes", "", ""},
  {"Text Editor/Show Tooltip", "Text Editor", "Programming Assistance", "Show Symbol Tooltips", "Show the declaration of the symbol under the mouse.", "Yes", "", ""},
  {"Text Editor/Formatting/AccessModifierOffset", "Text Editor", "Formatting Options", "Access Modifier Offset", "The extra indent or outdent of access modifiers such as public:.", "-2", "", ""},
  {"Text Editor/Formatting/AlignAfterOpenBracket", "Text Editor", "Formatting Options", "Align After Open Bracket", "Align arguments that continue a line with the open bracket.", "Yes", "", ""},
  {"Text Editor/Formatting/AlignConsecutiveAssignments ", "Text Editor", "Formatting Options", "Align Consecutive Assignments", "Align the assignment operators of consecutive lines.", "No", "", ""},
  {"Text Editor/Formatting/AlignEscapedNewlinesLeft", "Text Editor", "Formatting Options", "Align Escaped Newlines Left", "Align the backslashes of continued lines as far left as possible.", "No", "", ""},
  {"Text Editor/Formatting/AlignOperands", "Text Editor", "Formatting Options", "Align Operands", "Align the operands of binary and ternary expressions that span lines.", "Yes", "", ""},
  {"Text Editor/Formatting/AlignTrailingComments", "Text Editor", "Formatting Options", "Align Trailing Comments", "Align comments that follow code on consecutive lines.", "Yes", "", ""},
  {"Text Editor/Formatting/AllowAllParametersOfDeclarationOnNextLine", "Text Editor", "Formatting Options", "Allow All Parameters On Next Line", "Allow all parameters of a declaration on the next line even when bin packing is off.", "Yes", "", ""},
  {"Text Editor/Formatting/AllowShortBlocksOnASingleLine", "Text Editor", "Formatting Options", "Allow Short Blocks On One Line", "Allow a short block such as { x(); } to stay on one line.", "No", "", ""},
  {"Text Editor/Formatting/AllowShortCaseLabelsOnASingleLine", "Text Editor", "Formatting Options", "Allow Short Case Labels On One Line", "Allow a short case label and its statement on one line.", "No", "", ""},
  {"Text Editor/Formatting/AllowShortFunctionsOnASingleLine", "Text Editor", "Formatting Options", "Allow Short Functions On One Line", "Which short functions may stay on one line.", "All", "None;Inline;Empty;All", ""},
  {"Text Editor/Formatting/AllowShortIfStatementsOnASingleLine", "Text Editor", "Formatting Options", "Allow Short If Statements On One Line", "Allow a short if statement to stay on one line.", "No", "", ""},
  {"Text Editor/Formatting/AllowShortLoopsOnASingleLine", "Text Editor", "Formatting Options", "Allow Short Loops On One Line", "Allow a short while or for loop to stay on one line.", "No", "", ""},
  {"Text Editor/Formatting/AlwaysBreakAfterDefinitionReturnType", "Text Editor", "Formatting Options", "Break After Definition Return Type", "Always break the line after the return type of a function definition.", "No", "", ""},
  {"Text Editor/Formatting/AlwaysBreakBeforeMultilineStrings", "Text Editor", "Formatting Options", "Break Before Multiline Strings", "Always break the line before a string literal that spans lines.", "No", "", ""},
  {"Text Editor/Formatting/AlwaysBreakTemplateDeclarations", "Text Editor", "Formatting Options", "Break After Template Declarations", "Always break the line after template<...> of a declaration.", "No", "", ""},
  {"Text Editor/Formatting/BinPackArguments", "Text Editor", "Formatting Options", "Bin Pack Arguments", "Fill lines with function call arguments rather than one per line.", "Yes", "", ""},
  {"Text Editor/Formatting/BinPackParameters", "Text Editor", "Formatting Options", "Bin Pack Parameters", "Fill lines with declaration parameters rather than one per line.", "Yes", "", ""},
  {"Text Editor/Formatting/BreakBeforeBinaryOperators", "Text Editor", "Formatting Options", "Break Before Binary Operators", "Break lines before binary operators rather than after them.", "No", "", ""},
  {"Text Editor/Formatting/BreakBeforeBraces", "Text Editor", "Formatting Options", "Brace Breaking Style", "Where opening braces are placed.", "Attach", "Attach;Linux;Mozilla;Stroustrup;Allman;GNU;WebKit", ""},
  {"Text Editor/Formatting/BreakBeforeTernaryOperators", "Text Editor", "Formatting Options", "Break Before Ternary Operators", "Break lines before the ? and : of conditional expressions.", "Yes", "", ""},
  {"Text Editor/Formatting/BreakConstructorInitializersBeforeComma", "Text Editor", "Formatting Options", "Break Constructor Initializers Before Comma", "Break constructor initializer lists before the commas, aligning them with the colon.", "No", "", ""},
  {"Text Editor/Formatting/ColumnLimit", "Text Editor", "Formatting Options", "Column Limit", "The line length formatting keeps to; 0 means no limit.", "80", "", ""},
  {"Text Editor/Formatting/CommentPragmas", "Text Editor", "Formatting Options", "Comment Pragmas", "A regular expression matching comments that must not be reflowed.", "^ IWYU pragma:", "", ""},
  {"Text Editor/Formatting/ConstructorInitializerAllOnOneLineOrOnePerLine", "Text Editor", "Formatting Options", "Constructor Initializers On One Line Or One Per Line", "Put constructor initializers all on one line, or each on its own line.", "No", "", ""},
  {"Text Editor/Formatting/ConstructorInitializerIndentWidth", "Text Editor", "Formatting Options", "Constructor Initializer Indent Width", "The indent of constructor initializer lists.", "4", "", ""},
  {"Text Editor/Formatting/ContinuationIndentWidth", "Text Editor", "Formatting Options", "Continuation Indent Width", "The indent of lines that continue a statement.", "4", "", ""},
  {"Text Editor/Formatting/Cpp11BracedListStyle", "Text Editor", "Formatting Options", "C++11 Braced List Style", "Format braced initializer lists like function call arguments.", "Yes", "", ""},
  {"Text Editor/Formatting/DerivePointerBinding", "Text Editor", "Formatting Options", "Derive Pointer Alignment", "Take the alignment of * and & from the file being formatted.", "No", "", ""},
  {"Text Editor/Formatting/ForEachMacros", "Text Editor", "Formatting Options", "For Each Macros", "Macros to be formatted as loops rather than function calls.", "foreach;Q_FOREACH;BOOST_FOREACH", "", ""},
  {"Text Editor/Formatting/IndentCaseLabels", "Text Editor", "Formatting Options", "Indent Case Labels", "Indent case labels one level inside the switch.", "No", "", ""},
  {"Text Editor/Formatting/IndentWidth", "Text Editor", "Formatting Options", "Indent Width", "The number of columns of one indent level.", "2", "", ""},
  {"Text Editor/Formatting/IndentWrappedFunctionNames", "Text Editor", "Formatting Options", "Indent Wrapped Function Names", "Indent a function name that is wrapped after its return type.", "No", "", ""},
  {"Text Editor/Formatting/KeepEmptyLinesAtTheStartOfBlocks", "Text Editor", "Formatting Options", "Keep Empty Lines At Start Of Blocks", "Keep empty lines that open a block.", "Yes", "", ""},
  {"Text Editor/Formatting/MaxEmptyLinesToKeep", "Text Editor", "Formatting Options", "Maximum Empty Lines To Keep", "The largest number of consecutive empty lines kept.", "1", "", ""},
  {"Text Editor/Formatting/NamespaceIndentation", "Text Editor", "Formatting Options", "Namespace Indentation", "Which namespace bodies are indented.", "None", "None;Inner;All", ""},
  {"Text Editor/Formatting/PenaltyBreakBeforeFirstCallParameter", "Text Editor", "Formatting Options", "Penalty For Break Before First Call Parameter", "The cost of breaking a call after its open bracket.", "19", "", ""},
  {"Text Editor/Formatting/PenaltyBreakComment", "Text Editor", "Formatting Options", "Penalty For Break Inside Comment", "The cost of a line break inside a comment.", "300", "", ""},
  {"Text Editor/Formatting/PenaltyBreakFirstLessLess", "Text Editor", "Formatting Options", "Penalty For Break Before First <<", "The cost of breaking before the first << of a stream expression.", "120", "", ""},
  {"Text Editor/Formatting/PenaltyBreakString", "Text Editor", "Formatting Options", "Penalty For Break Inside String", "The cost of a line break inside a string literal.", "1000", "", ""},
  {"Text Editor/Formatting/PenaltyExcessCharacter", "Text Editor", "Formatting Options", "Penalty For Excess Character", "The cost of each character beyond the column limit.", "1000000", "", ""},
  {"Text Editor/Formatting/PenaltyReturnTypeOnItsOwnLine", "Text Editor", "Formatting Options", "Penalty For Return Type On Its Own Line", "The cost of putting a function's return type on a line of its own.", "60", "", ""},
  {"Text Editor/Formatting/PointerAlignment", "Text Editor", "Formatting Options", "Pointer Alignment", "Where the * and & of pointer and reference declarations go.", "Right", "Left;Right;Middle", ""},
  {"Text Editor/Formatting/SpaceAfterCStyleCast", "Text Editor", "Formatting Options", "Space After C-Style Cast", "Put a space after a C-style cast.", "No", "", ""},
  {"Text Editor/Formatting/SpaceBeforeAssignmentOperators", "Text Editor", "Formatting Options", "Space Before Assignment Operators", "Put a space before = and the compound assignment operators.", "Yes", "", ""},
  {"Text Editor/Formatting/SpaceBeforeParens", "Text Editor", "Formatting Options", "Space Before Parentheses", "When a space goes before an opening parenthesis.", "ControlStatements", "Never;ControlStatements;Always", ""},
  {"Text Editor/Formatting/SpaceInEmptyParentheses", "Text Editor", "Formatting Options", "Space In Empty Parentheses", "Put a space inside empty parentheses.", "No", "", ""},
  {"Text Editor/Formatting/SpacesBeforeTrailingComments", "Text Editor", "Formatting Options", "Spaces Before Trailing Comments", "The number of spaces between code and a comment that follows it.", "1", "", ""},
  {"Text Editor/Formatting/SpacesInAngles", "Text Editor", "Formatting Options", "Spaces In Angle Brackets", "Put spaces inside the angle brackets of template argument lists.", "No", "", ""},
  {"Text Editor/Formatting/SpacesInCStyleCastParentheses", "Text Editor", "Formatting Options", "Spaces In C-Style Cast Parentheses", "Put spaces inside the parentheses of C-style casts.", "No", "", ""},
  {"Text Editor/Formatting/SpacesInContainerLiterals", "Text Editor", "Formatting Options", "Spaces In Container Literals", "Put spaces inside container literals.", "Yes", "", ""},
  {"Text Editor/Formatting/SpacesInParentheses", "Text Editor", "Formatting Options", "Spaces In Parentheses", "Put spaces inside parentheses.", "No", "", ""},
  {"Text Editor/Formatting/SpacesInSquareBrackets", "Text Editor", "Formatting Options", "Spaces In Square Brackets", "Put spaces inside square brackets.", "No", "", ""},
  {"Text Editor/Formatting/Standard", "Text Editor", "Formatting Options", "Language Standard", "The C++ standard the formatting follows.", "Cpp11", "Cpp03;Cpp11;Auto", ""},
  {"Text Editor/Formatting/TabWidth", "Text Editor", "Formatting Options", "Tab Width", "The number of columns between tab stops.", "8", "", ""},
  {"Text Editor/Formatting/UseTab", "Text Editor", "Formatting Options", "Use Tab Characters", "Where formatting uses tab characters for indentation.", "Never", "Never;ForIndentation;Always", ""},
  {"Text Editor/Delete Trailing Space On Save", "Text Editor", "Save Options", "Delete Trailing Space On Save", "Remove spaces and tabs at the ends of lines when a file is saved.", "No", "", ""},
  {"Text Editor/Cleanup Tabs On Save", "Text Editor", "Save Options", "Tab Cleanup On Save", "How tabs in a file are treated when it is saved.", "None", "None;Tabs To Spaces;Spaces To Tabs", ""},
  {"Text Editor/Column Mode Tab", "Text Editor", "Programming Assistance", "Column Mode Tab", "Switch the editor's column mode Tab on or off; also in the editor's Options menu.", "No", "", ""},
  {"Text Editor/Spell Checking", "Text Editor", "Programming Assistance", "Spell Check Comments", "Mark misspelled words in comments and strings.", "No", "", ""},
  {"Text Editor/Enable Popup Diagnostics", "Text Editor", "Programming Assistance", "Show Diagnostics In Editor", "Show compiler errors and warnings beside the lines they refer to.", "Yes", "", ""},
  {"Text Editor/Bold Popup Diagnostics", "Text Editor", "Programming Assistance", "Bold Diagnostics", "Show diagnostics in the editor in bold.", "No", "", ""},
  {"Text Editor/Diagnostic Cycle Mode", "Text Editor", "Programming Assistance", "Diagnostic Cycling", "The order in which Next Error and Previous Error visit diagnostics: errors before warnings, or as listed.", "By Severity", "By Severity;In Order", ""},
  {"Environment/Status Bar", "Environment", "Status Bar Options", "Show Status Bar", "Show the status bar at the bottom of the main window.", "Yes", "", ""},
  {"Environment/General/Ribbon/Show", "Environment", "User Interface Options", "Show Ribbon", "Show the ribbon above the main window's contents.", "No", "", ""},
  {"Environment/General/Status Bar/Show Target", "Environment", "Status Bar Options", "Show Target", "Show the connected target in the status bar.", "Yes", "", ""},
  {"Environment/General/Status Bar/Show Build Status", "Environment", "Status Bar Options", "Show Build Status", "Show the state of the last build in the status bar.", "Yes", "", ""},
  {"Environment/General/Status Bar/Show Insert Mode", "Environment", "Status Bar Options", "Show Insert Mode", "Show whether the editor inserts or overwrites in the status bar.", "Yes", "", ""},
  {"Environment/General/Status Bar/Show Caret Pos", "Environment", "Status Bar Options", "Show Caret Position", "Show the editor's line and column in the status bar.", "Yes", "", ""},
  {"Environment/General/Status Bar/Show Read Only", "Environment", "Status Bar Options", "Show Read-Only State", "Show whether the current file is read-only in the status bar.", "Yes", "", ""},
  {"Environment/General/Status Bar/Show Time", "Environment", "Status Bar Options", "Show Time", "Show the time of day in the status bar.", "No", "", ""},
  {"Environment/General/Status Bar/Show Size Grip", "Environment", "Status Bar Options", "Show Size Grip", "Show the resize grip at the right of the status bar.", "Yes", "", ""},
  {"Environment/General/Title Bar/Show Full Solution Path", "Environment", "User Interface Options", "Show Full Solution Path", "Show the full path of the solution file in the title bar.", "No", "", ""},
  {"Environment/Size Display Unit", "Environment", "User Interface Options", "Size Units", "The units in which file and memory sizes are shown: steps of 1000 (kB, MB), or of 1024 (KB, MB or KiB, MiB).", "Decimal (kB)", "Decimal (kB);Binary (KB);Binary (KiB)", ""},
  {"Environment/General/Large Icons", "Environment", "User Interface Options", "Large Icons", "Use large icons on the toolbars.", "No", "", ""},
  {"Environment/General/Show Contents While Sizing", "Environment", "User Interface Options", "Show Contents While Sizing", "Redraw the windows while a divider between them is dragged, rather than only when it is released.", "Yes", "", ""},
  {"Environment/Error Display Mode", "Environment", "User Interface Options", "Show Errors In", "Where errors are reported: in a message box, or in the status bar while it is shown.", "Status Bar", "Message Box;Status Bar", ""},
  {"Environment/Number Menus", "Environment", "User Interface Options", "Number Menu Items", "Number the items of menus that list windows and recent files.", "Yes", "", ""},
  {"Environment/Show Selector", "Environment", "User Interface Options", "Show Window Selector", "Show the window selector when switching windows with Ctrl+Tab.", "Yes", "", ""},
  {"Text Editor/Highlight Cursor Line", "Text Editor", "Visual Appearance", "Highlight Cursor Line", "Highlight the line that holds the cursor.", "No", "", ""},
  {"Text Editor/Font", "Text Editor", "Visual Appearance", "Font", "The fixed-pitch font of the text editor.", "", "", ""},
  {"Text Editor/Antialias Threshold", "Text Editor", "Visual Appearance", "Antialias Fonts From", "The smallest font size that is drawn antialiased.", "8", "points", ""},
  {"Text Editor/Confirm Modified File Reload", "Text Editor", "Save Options", "Confirm Modified File Reload", "Ask before reloading a file that changed on disk while it has unsaved edits.", "Yes", "", ""},
  {"Project Explorer/Confirm Configuration Folder Delete", "Windows", "Project Explorer Options", "Confirm Configuration Folder Delete", "Ask before deleting a configuration folder.", "Yes", "", ""},
  {"Project Explorer/Confirm Reject Property Changes", "Windows", "Project Explorer Options", "Confirm Discarding Property Changes", "Ask before discarding unsaved property changes.", "Yes", "", ""},
  {"Environment/Project Explorer/External Editor", "Windows", "Project Explorer Options", "External Editor", "The program that opens files with the Open With External Editor command.", "", "", ""},
  {"Environment/Project Explorer/Starred File Names", "Windows", "Project Explorer Options", "Starred File Names", "Wildcards of file names the Project Explorer marks with a star.", "", "", ""},
  {"Environment/Project Explorer/Favorite Properties", "Windows", "Project Explorer Options", "Favorite Properties", "The properties offered on the favorite-properties menu.", "", "", ""},
  {"Environment/Project Explorer/Sync Editor", "Windows", "Project Explorer Options", "Synchronize With Editor", "Select the file of the current editor in the Project Explorer.", "No", "", ""},
  {"Environment/Project Explorer/Count Files", "Windows", "Project Explorer Options", "Count Files", "Show the number of files in each folder.", "No", "", ""},
  {"Environment/Project Explorer/Count Projects", "Windows", "Project Explorer Options", "Count Projects", "Show the number of projects in the solution.", "No", "", ""},
  {"Environment/Project Explorer/Color Nodes", "Windows", "Project Explorer Options", "Color Nodes", "Color project nodes by their kind.", "Yes", "", ""},
  {"Environment/Project Explorer/Show Non-Local Overlay", "Windows", "Project Explorer Options", "Mark Files Outside The Project Directory", "Overlay the icons of files that lie outside the project's directory.", "Yes", "", ""},
  {"Environment/Project Explorer/Show Dynamic Overlay", "Windows", "Project Explorer Options", "Mark Dynamic Folders", "Overlay the icons of folders whose contents are found on disk.", "Yes", "", ""},
  {"Environment/Project Explorer/Show Modified Properties", "Windows", "Project Explorer Options", "Mark Modified Properties", "Mark nodes whose properties differ from their defaults.", "Yes", "", ""},
  {"Environment/Project Explorer/Statistics Display", "Windows", "Project Explorer Options", "Show Code And Data Sizes", "Show the code and data sizes of built files and projects.", "Yes", "", ""},
  {"Environment/Project Explorer/Statistics Format", "Windows", "Project Explorer Options", "Sizes As Bytes", "Show code and data sizes as exact byte counts rather than rounded.", "No", "", ""},
  {"Environment/Project Explorer/Statistics Read-Only Data Handling", "Windows", "Project Explorer Options", "Count Read-Only Data As Code", "Include read-only data in the code size rather than the data size.", "Yes", "", ""},
  {"Environment/Project Explorer/Dependencies Display", "Windows", "Project Explorer Options", "Show Dependencies", "Where the dependencies of a file are shown.", "Combined", "None;Combined;Separate", ""},
  {"Environment/Project Explorer/Properties Display", "Windows", "Project Explorer Options", "Show Properties", "Which properties are shown below each node.", "None", "None;Modified;All", ""},
  {"Environment/Project Explorer/Common Properties Display", "Windows", "Project Explorer Options", "Show Common Configuration Properties", "Include the properties of the Common configuration.", "Yes", "", ""},
  {"Environment/Project Explorer/Context Menu Common Folder", "Windows", "Project Explorer Options", "Folder Commands In Context Menu", "Show the folder commands in their own submenu of the context menu.", "No", "", ""},
  {"Environment/Project Explorer/Show Output Files", "Windows", "Project Explorer Options", "Show Output Files", "Show the files each node builds.", "No", "", ""},
  {"Environment/Project Explorer/Show Source Control Column", "Windows", "Project Explorer Options", "Show Source Control Column", "Show the source-control status of each file in a column.", "Yes", "", ""},
  {"Environment/Project Explorer/Show Source Control Annotation", "Windows", "Project Explorer Options", "Show Source Control Annotation", "Overlay the icons of files with their source-control status.", "Yes", "", ""},
  {"Environment/Project Explorer/Context Menu Properties Position", "Windows", "Project Explorer Options", "Properties At Top Of Context Menu", "Place the Properties command first in the context menu.", "No", "", ""},
  {"Environment/Project Explorer/Context Menu Show Favorites", "Windows", "Project Explorer Options", "Favorites In Context Menu", "Offer the favorite properties in the context menu.", "Yes", "", ""},
  {"Environment/Windows/Show Sizes", "Windows", "Window Options", "Show File Sizes", "Show file sizes in the file lists of windows.", "No", "", ""},
  {"Environment/Windows/Grouping", "Windows", "Window Options", "Group Windows By", "How the Windows window orders the open windows.", "By Type", "By Type;Alphabetically", ""},
  {"Environment/Windows/Show Filename Tooltips", "Windows", "Window Options", "Show File Name Tooltips", "Show the full path of a file as a tooltip.", "Yes", "", ""},
  {"Text Editor/Numeric Keypad Enabled", "Text Editor", "Editing Options", "Numeric Keypad Editing", "The numeric keypad's + and - copy and cut the selection.", "No", "", ""},
  {"Text Editor/Cut Blank Lines", "Text Editor", "Editing Options", "Cut Single Blank Lines", "Cut with no selection on a blank line removes the line.", "Yes", "", ""},
  {"Windows/Outline/Preview Refresh Mode", "Windows", "Outline Options", "Preview Refresh", "When the outline of the current file is brought up to date.", "Automatic", "Automatic;On Save;Manual", ""},
  {"Windows/Outline/Group Defines", "Windows", "Outline Options", "Group #define Directives", "Gather #define directives under one node of the outline.", "Yes", "", ""},
  {"Windows/Outline/Group Ifs", "Windows", "Outline Options", "Group Conditional Directives", "Gather #if directives under one node of the outline.", "No", "", ""},
  {"Windows/Outline/Group Includes", "Windows", "Outline Options", "Group #include Directives", "Gather #include directives under one node of the outline.", "Yes", "", ""},
  {"Windows/Outline/Group Visibility", "Windows", "Outline Options", "Group Class Members By Access", "Group class members by public, protected and private.", "No", "", ""},
  {"Windows/Outline/Group Top Level Items", "Windows", "Outline Options", "Group Top-Level Items", "Group the top-level items of a file by their kind.", "No", "", ""},
  {"Windows/Outline/Hide Region Prefix", "Windows", "Outline Options", "Hide Region Prefix", "Leave out the region marker text from region names.", "Yes", "", ""},
  {"Text Editor/Cut Action", "Text Editor", "Editing Options", "Cut With No Selection", "What Cut does when nothing is selected.", "Caret Line", "Nothing;Caret Line;Word At Caret", ""},
  {"Text Editor/Copy Action", "Text Editor", "Editing Options", "Copy With No Selection", "What Copy does when nothing is selected.", "Caret Line", "Nothing;Caret Line;Word At Caret", ""},
  {"Text Editor/Diagnostic Icons", "Text Editor", "Programming Assistance", "Show Diagnostic Icons", "Show error and warning icons in the margin.", "Yes", "", ""},
  {"Environment/Build/Find Error After Build", "Building", "Build Options", "Find First Error After Build", "Go to the first error when a build fails.", "No", "", ""},
  {"Environment/Source Code Control/DiffCommand", "Environment", "Source Control Options", "External Diff Command", "The command line of the program that shows the differences between two files.", "", "", ""},
  {"Environment/Source Code Control/MergeCommand", "Environment", "Source Control Options", "External Merge Command", "The command line of the program that merges conflicting files.", "", "", ""},
  {"Environment/Show Transcript On Build", "Building", "Window Options", "Show Output Window On Build", "Show the Output window when a build starts.", "Yes", "", ""},
  {"Debugging/Show Transcript On Load", "Debugging", "Window Options", "Show Output Window On Load", "Show the Output window when a program is loaded.", "Yes", "", ""},
  {"Environment/Internet/HTTP Proxy Server", "Environment", "Internet Options", "HTTP Proxy Server", "The host name of the HTTP proxy server; empty for a direct connection.", "", "", ""},
  {"Environment/Browser/Underline Web Links", "Environment", "Browser Options", "Underline Web Links", "Underline links in the help and web pages.", "Yes", "", ""},
  {"Environment/Browser/Text Size", "Environment", "Browser Options", "Text Size", "The size of text in the help and web pages.", "Medium", "Smallest;Smaller;Medium;Larger;Largest", ""},
  {"Environment/Package/Destination Directory", "Environment", "Package Options", "Package Directory", "The directory that packages are installed into.", "$(TolmUserDir)/packages", "", ""},
  {"Environment/Package/Check Solution Package Dependencies", "Environment", "Package Options", "Check Solution Package Dependencies", "Check that the packages a solution needs are installed when it is opened.", "Yes", "", ""},
  {"Environment/Package/Show Logos", "Environment", "Package Options", "Show Vendor Logos", "Whether the package manager groups packages under their vendors and shows the vendors' logos.", "Yes", "No;Smart;Yes", ""},
};
// clang-format on

const int tableSize = int(sizeof table / sizeof table[0]);

// Gives the hash from bare option key to table row, building it on the first call. Later calls
// return the same object by reference, so a lookup neither copies the hash nor walks the table.
// The hash holds pointers into the table and not copies of the texts; they stay valid because the
// table has static storage and, being const, is never resized or rearranged. No row is owned by
// the hash, so nothing must be deleted through it.
const QHash<QString, const OptionTexts *> &index()
{
  // A function-local static is initialised when control first reaches it, so the cost of building
  // falls on the first table lookup and not on program start, and a program that never asks pays
  // nothing. The language also makes sure that calls arriving together on different threads build
  // it just once. The lambda is called on the spot, which lets the hash be filled row by row and
  // still be const from then on.
  static const QHash<QString, const OptionTexts *> byKey = [] {
    // A separate, non-const hash to fill, as byKey itself cannot be changed. The keys are QStrings
    // because queries arrive as QStrings; converting each row's key once here saves converting
    // them at every lookup.
    QHash<QString, const OptionTexts *> h;
    // The final number of entries is known, so room for all rows is made at once and the hash need
    // not grow and rehash while it is filled. This affects speed only: tableSize is computed from
    // the array, so it follows when rows are added, and the result would be the same without this
    // call.
    h.reserve(tableSize);
    // The row must be taken by reference, because its address is what goes into the hash. With a
    // by-value loop variable each stored pointer would refer to a temporary copy that is gone
    // after the loop step. Should two rows ever have the same key, insert() would replace the
    // earlier pointer and the later row would win, leaving the texts of the first one unreachable.
    for (const OptionTexts &row : table)
      h.insert(QString::fromUtf8(row.key), &row);
    // Becomes the value of byKey by move or without any copy at all. Even a copy would be
    // harmless, since the entries point to the table rows and not to anything local to the lambda.
    return h;
  }();
  // The reference remains usable after the function returns because byKey is static. It is const,
  // so callers can look rows up but cannot add or remove any, and the hash stays in step with the
  // table.
  return byKey;
}

} // namespace

// Keeps the pointer to the provider that is to be asked before the table. A null pointer is
// allowed and means that the table alone answers. The provider is not copied and its texts are not
// read here, so it has to stay alive for as long as text() may be called on this object.
EnvironmentOptionTexts::EnvironmentOptionTexts(const StringProvider *first) : first_(first)
{
}

// Finds the text for a query made of an option key and a field ending, for example
// "Environment/Splash Screen.default", which the table answers with "Fade In". There are two
// sources in a fixed order: the first provider, if there is one, and then the table. The result is
// a null string when the provider has nothing and either the ending is unknown or no row has the
// key. An empty result can also come from a row whose column is empty, so it does not prove that
// the option is unknown.
QString EnvironmentOptionTexts::text(const QString &key) const
{
  // The provider comes before the table so that it can replace single texts, say one option's
  // label, while the table still supplies the other fields. It is asked anew on each call and
  // nothing is remembered, so a provider whose answers change over time takes effect at the next
  // query.
  if (first_) {
    // The provider receives the query unchanged, with its ending, and before the ending has been
    // checked. It can therefore also answer for options that have no row and for endings that the
    // list below does not contain.
    QString text = first_->text(key);
    // Null and empty strings both count as no answer, and the search goes on in the table. As a
    // result the provider can replace a built-in text but cannot blank it: if it returns an empty
    // string for "Environment/Splash Screen.page", the caller still gets "Environment".
    if (!text.isEmpty())
      return text;
  }
  // Pairs the ending of a query with the column it reads, so that one loop can serve all fields in
  // place of a chain of nearly equal branches. To make another text available, add a member to
  // OptionTexts and an entry to the array below; the loop itself needs no change.
  struct Field
  {
    // The ending, including its dot. The dot belongs to what is cut off, since the keys in the
    // table have no trailing dot. It must be plain ASCII, as it is compared as Latin-1 and its
    // length in bytes is used as a number of characters.
    const char *suffix;
    // A pointer to a member, not to a text: it names a column and yields a string only when
    // combined with a row. That is what allows the array to be set up once, before it is known
    // which option is being asked for.
    const char *OptionTexts::*member;
  };
  // Each ending starts with a dot and has no other dot in it, so a query can match at most one of
  // them and the order of the entries does not affect the result. An ending added later should
  // keep to this form; if one were the tail of another, the entry listed first would win. The
  // array is static because it depends on neither the query nor the object.
  static const Field fields[] = {
    {".page", &OptionTexts::page},
    {".group", &OptionTexts::group},
    {".short", &OptionTexts::shortDescription},
    {".long", &OptionTexts::longDescription},
    {".default", &OptionTexts::defaultValue},
    {".enumerates", &OptionTexts::enumerates},
    {".suffix", &OptionTexts::suffix},
  };
  // Tries the endings in turn and decides at the first match. A query ending in ".default" fails
  // on four entries and matches the fifth, and from there the function returns whether or not a
  // row exists; the remaining entries could not match anyway.
  for (const Field &field : fields) {
    // Wraps the characters without copying or converting them, so trying several endings allocates
    // no strings. The wrapper also carries the length, which is needed again below to cut the
    // ending off.
    const QLatin1String suffix(field.suffix);
    // The comparison is case-sensitive, so ".Page" is not recognised. Passing this test also
    // guarantees that the query is at least as long as the ending, which keeps the length computed
    // for left() from going below zero.
    if (!key.endsWith(suffix))
      continue;
    // Cuts the ending off and looks up what remains. "Environment/Splash Screen.default" has 33
    // characters and ".default" has 8, so left(25) gives "Environment/Splash Screen", which is the
    // key of a row. Only this one ending is removed; anything else in front of it is taken as part
    // of the key. For a key that is not in the hash, value() returns a default-constructed
    // pointer, which is null, and does not insert an entry.
    const OptionTexts *row = index().value(key.left(key.size() - suffix.size()));
    // The null test has to come first, because applying the member pointer to a null row would be
    // undefined behaviour. With a row, field.member picks the column, so for ".default" this reads
    // row->defaultValue. The conversion makes a new QString that the caller owns, independent of
    // the table. A caller that checks only isEmpty() sees no difference between a missing row and
    // an empty column.
    return row ? QString::fromUtf8(row->*field.member) : QString();
  }
  // Reached when the query has none of the listed endings, which includes a bare option key such
  // as "Environment/Splash Screen". The table is not searched in that case, because without an
  // ending there is no way to tell which column is wanted.
  return QString();
}

// Lists the keys of the built-in options, one for each row. They are bare keys, so a caller adds
// an ending before passing one to text(): "Text Editor/Font" plus ".short" asks for that option's
// label. The first provider is not consulted, which means that options known only to it do not
// appear here.
QStringList EnvironmentOptionTexts::optionKeys()
{
  // A new list is made on every call and not kept, so a caller that needs it repeatedly does
  // better to hold on to the result.
  QStringList keys;
  // Makes room for one entry per row up front, so that appending does not have to enlarge the list
  // step by step. The list is still empty after this; reserve() changes the capacity, not the
  // size.
  keys.reserve(tableSize);
  // Walks the table and not the hash, because the iteration order of a QHash is unspecified while
  // this order is fixed by the source: "Text Editor/Backup File Depth" comes first and
  // "Environment/Package/Show Logos" last. A new row appears here and in the hash without further
  // changes. Rows are not checked for repeated keys, so a key entered twice would be listed twice
  // although text() could reach only one of its rows.
  for (const OptionTexts &row : table)
    keys << QString::fromUtf8(row.key);
  // The strings are converted copies of the keys, so the caller may sort, filter or extend the
  // list without affecting the table or later lookups.
  return keys;
}
