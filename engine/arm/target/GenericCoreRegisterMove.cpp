#include "GenericCoreRegisterMove.h"

#include "ARMGenericDebugInterface.h"
#include "HException.h"

#include <QString>

namespace {
[[noreturn]] void refused(ARMGenericDebugInterface *library, const char *fallback)
{
  const char *text = library->lastError();
  throw HException(QString::fromLocal8Bit(text && *text ? text : fallback));
}
} // namespace

bool genericCoreRegisterMove(ARMGenericDebugInterface *library, uint32_t opcode, int inCount, const uint32_t *in,
                             int outCount, uint32_t *out)
{
  if (!library || (opcode & genericCoreRegisterMoveMask) != genericCoreRegisterMoveCode)
    return false;
  const int m = int(opcode & 0xFu);
  if (opcode & (1u << 20)) {
    if (outCount < 2 || !out)
      return false;
    if (!library->readCoprocessor(10, m, 0, 0, 0, &out[0]) || !library->readCoprocessor(10, m, 0, 0, 4, &out[1]))
      refused(library, "Cannot read a floating-point register");
    return true;
  }
  if (inCount < 2 || !in)
    return false;
  if (!library->writeCoprocessor(10, m, 0, 0, 0, in[0]) || !library->writeCoprocessor(10, m, 0, 0, 4, in[1]))
    refused(library, "Cannot write a floating-point register");
  return true;
}
