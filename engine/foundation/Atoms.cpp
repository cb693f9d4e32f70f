/*
 * Turns byte strings into shared atoms through one process-wide hash table. The other intern
 * functions only prepare bytes and a length, then go through internString, which normalises a
 * private copy, takes the table's lock, and either finds the atom in its bucket or adds one. The
 * text of new atoms is packed into large chunks that are never released, so atom pointers stay
 * valid without any counting.
 */
#include "Atoms.h"

#include "Encodings.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

const int bucketCount = 1024;
const size_t chunkExtra = 4096;

struct AtomTable
{
  AtomTable()
  {
    // Fixed pseudo-random weights spread the bytes over the hash bits.
    uint32_t x = 0x9E3779B9u;
    for (unsigned &w : weights)
    {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      w = x;
    }
  }

  std::mutex lock;
  unsigned weights[256];
  Atom *buckets[bucketCount] = {};
  std::vector<char *> chunks; // kept for the life of the program
  char *free = nullptr;
  size_t room = 0;

  // Must run with the lock held, since it moves free and room. When the text does not fit, the
  // rest of the current chunk is abandoned: a 10-byte text in an empty table makes a chunk of 4106
  // bytes and leaves 4095.
  const char *store(const char *text, size_t length)
  {
    if (length + 1 > room)
    {
      size_t size = length + chunkExtra;
      free = new char[size];
      chunks.push_back(free);
      room = size;
    }
    char *copy = free;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    free += length + 1;
    room -= length + 1;
    return copy;
  }
};

AtomTable &table()
{
  static AtomTable *instance = new AtomTable; // atoms outlive every user
  return *instance;
}

std::string normalised(const char *text, size_t length, int mode)
{
  std::string s(text, length);
  // A mode of 0x10 has case bits 0 and so also makes upper case; 0x12 changes the separators
  // alone.
  int caseMode = mode & 0x0F;
  int separatorMode = (mode >> 4) & 0x0F;
  for (char &c : s)
  {
    if (caseMode == 0 && c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (caseMode == 1 && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (separatorMode == 1 && c == '\\')
      c = '/';
    else if (separatorMode == 2 && c == '/')
      c = '\\';
  }
  return s;
}

} // namespace

const Atom *internString(const char *text, int length, int mode)
{
  if (!text || length < 0)
  {
    text = "";
    length = 0;
  }
  // Declared outside the branch because bytes may point into it until the atom is stored.
  std::string copy;
  const char *bytes = text;
  if (mode != AtomExact)
  {
    copy = normalised(text, static_cast<size_t>(length), mode);
    bytes = copy.data();
  }
  AtomTable &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  uint32_t hash = 0;
  // Doubling at each step makes the order count: "ab" gives 2 * weight(a) + weight(b), "ba" the
  // reverse.
  for (int i = 0; i < length; ++i)
    hash = t.weights[static_cast<unsigned char>(bytes[i])] + 2 * hash;
  Atom *&bucket = t.buckets[hash & (bucketCount - 1)];
  for (Atom *a = bucket; a; a = a->next)
    if (a->length == length && std::memcmp(a->text, bytes, static_cast<size_t>(length)) == 0)
      return a;
  // The search and this insertion share one hold of the lock; otherwise two threads could each add
  // an atom for the same text.
  Atom *atom = new Atom{hash, t.store(bytes, static_cast<size_t>(length)), length, bucket};
  bucket = atom;
  return atom;
}

const Atom *internZeroTerminated(const char *text, int mode)
{
  return internString(text, text ? static_cast<int>(std::strlen(text)) : 0, mode);
}

const Atom *internInteger(int32_t value)
{
  std::string text = std::to_string(value);
  return internString(text.data(), static_cast<int>(text.size()), AtomExact);
}

const Atom *internHexBytes(const char *hexText)
{
  int n = hexTextToBytes(hexText, nullptr);
  // The extra byte keeps data() on a real buffer when n is 0.
  std::vector<unsigned char> bytes(static_cast<size_t>(n) + 1);
  hexTextToBytes(hexText, bytes.data());
  return internString(reinterpret_cast<const char *>(bytes.data()), n, AtomExact);
}

std::string formatNameAndNumber(const NameAndNumber &item)
{
  return std::string(item.name ? item.name : "") + "(" + std::to_string(item.number) + ")";
}

int debugTrace(const char *, ...)
{
  return 0;
}
