#include "CallStackExtent.h"

#include "SymbolicDebuggerInterface.h"

#include <QString>

int CallStackExtent::frameCount(SymbolicDebuggerInterface *debugger, bool pastMain)
{
  if (!debugger)
    return 0;
  const int count = debugger->frameCount();
  if (pastMain)
    return count;
  for (int i = 0; i < count; ++i) {
    Frame *frame = debugger->frame(i);
    if (!frame)
      continue;
    QString function, returnType, sourceFile;
    int line = 0;
    uint32_t pc = 0, sp = 0;
    if (debugger->describeFrame(frame, function, returnType, sourceFile, line, pc, sp) &&
        function == QLatin1String("main"))
      return i + 1;
  }
  return count;
}
