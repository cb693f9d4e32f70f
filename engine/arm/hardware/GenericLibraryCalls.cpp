/*
 * Carries out, by calls on the user-supplied library, a core-to-doubleword register move, buffered
 * reads of the comms channel and the copying of captured trace. The read-ahead word lives in the
 * caller: genericCommReadReady() fills it and genericCommRead() hands it out first.
 */
#include "GenericLibraryCalls.h"

#include "ARMGenericDebugInterface.h"
#include "HException.h"

#include <QString>

#include <algorithm>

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
    // The low word is read first; if either read is refused the exception leaves out partly
    // written.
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

bool genericCommReadReady(ARMGenericDebugInterface *library, bool &pending, uint32_t &word)
{
  // A zero timeout makes this a poll. While a word is pending the library is not asked, since its
  // answer would overwrite that word.
  if (!pending)
    pending = library->commRead(1, &word, 0) == 1;
  return pending;
}

int genericCommRead(ARMGenericDebugInterface *library, bool &pending, uint32_t word, int count, uint32_t *words,
                    int timeoutMs)
{
  if (count <= 0 || !words)
    return 0;
  int done = 0;
  if (pending) {
    words[done++] = word;
    pending = false;
  }
  if (done < count) {
    const int n = library->commRead(count - done, words + done, timeoutMs);
    // A negative answer counts as nothing read, and a larger one is cut to the room left: with
    // count 4 and one pending word, an answer of 5 still gives 4.
    if (n > 0)
      done += std::min(n, count - done);
  }
  return done;
}

std::vector<uint32_t> genericTraceWords(ARMGenericDebugInterface *library)
{
  uint32_t *words = nullptr;
  int count = 0;
  library->traceData(&words, &count);
  std::vector<uint32_t> out;
  if (words && count > 0)
    out.assign(words, words + count);
  // Released after the copy, and also when the count is 0, so a returned buffer always goes back.
  if (words)
    library->releaseTraceData(words);
  return out;
}
