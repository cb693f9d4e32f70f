#pragma once
// The rows of the call stack window without the window: one per frame of
// the stopped program, with its location, stack pointer, the frame's size
// (the distance to the next outer frame's stack pointer) and the stack used
// from the outermost frame in to it, and the texts of the columns.

#include "Path.h"

#include <QString>

#include <cstdint>
#include <vector>

class SymbolicDebuggerInterface;

struct CallStackRow
{
  int frameIndex = 0;
  Path file;
  QString functionName = QStringLiteral("(Unknown function)");
  QString parameters;
  uint32_t pc = 0;
  uint32_t sp = 0;
  uint32_t frameSize = 0;
  uint32_t stackUsed = 0;
  int line = 0;
  bool selected = false;
};

class CallStackModel
{
public:
  enum Column { CallAddress, Function, File, StackPointer, FrameSize, StackUsed, ColumnCount };

  // The "Environment/Call Stack/..." settings.
  struct Settings
  {
    bool parameterNames = true;
    bool parameterValues = true;
    bool parameterTypes = false;
    bool callLocation = true;
    bool callAddress = true;
    bool mostRecentAtTop = true;
    bool stackPointer = true;
    bool stackUsage = true;
    bool stackUsageInBytes = true;
    bool cumulativeUsage = true;
    bool cumulativeUsageInBytes = true;
    QString floatFormat = QStringLiteral("%g");
    bool charPointerAsString = true;
    // The radix of the parameter values: the variable windows' default
    // ("Environment/Debugger/Default Variable Display Mode"), 16 unless set.
    int radix = 16;
    // The frames past main (the start-up code that called it) are listed
    // too; by default the list ends at main, as a debugger's backtrace.
    bool pastMain = false;
  };

  static QStringList columnTitles();

  // The debugger's frames in the window's order.
  static std::vector<CallStackRow> build(SymbolicDebuggerInterface *debugger, int selectedFrame,
                                         const Settings &settings);
  // Sizes of rows given innermost first (true) or outermost first.
  static void computeSizes(std::vector<CallStackRow> &rows, bool mostRecentAtTop);
  static QString text(const CallStackRow &row, int column, SymbolicDebuggerInterface *debugger,
                      const Settings &settings);
};
