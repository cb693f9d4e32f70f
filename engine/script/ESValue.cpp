#include "ESValue.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

struct QStringHasher
{
  size_t operator()(const QString &s) const { return qHash(s); }
};

// Owns every atom; deleted at program end, never earlier.
struct AtomTable
{
  std::unordered_map<QString, ESAtom *, QStringHasher> map;
  std::vector<ESAtom *> atoms;
  std::vector<ESAtom *> indexAtoms;  // decimal index texts, filled on demand
  ~AtomTable()
  {
    for (ESAtom *atom : atoms)
      delete atom;
    atoms.clear();
    map.clear();
    indexAtoms.clear();
  }
};

AtomTable &table()
{
  static AtomTable t;
  return t;
}

thread_local size_t sharedBytes = 0;

constexpr int recentStringLength = 24;
constexpr size_t recentStringSlots = 1024;
thread_local ESString *recentStrings[recentStringSlots] = {};

size_t stringBytes(const QString &text)
{
  return sizeof(ESString) + 16 + size_t(text.size()) * sizeof(QChar);
}

// Index atoms above the table are cached up to this index.
const uint32_t indexCacheLimit = 1u << 20;

struct IndexAtomInitialiser
{
  IndexAtomInitialiser()
  {
    AtomTable &t = table();
    t.indexAtoms.reserve(100);
    for (uint32_t i = 0; i < 100; i++)
      t.indexAtoms.push_back(internAtom(QString::number(i)));
  }
} indexAtomInitialiser;

} // namespace

namespace {
int32_t arrayIndexOf(const QString &text)
{
  int n = int(text.size());
  if (n == 0 || n > 10 || (n > 1 && text[0] == QLatin1Char('0')))
    return -1;
  int64_t value = 0;
  for (int i = 0; i < n; i++) {
    char16_t c = text[i].unicode();
    if (c < '0' || c > '9')
      return -1;
    value = value * 10 + (c - '0');
  }
  return value <= 2147483646 ? int32_t(value) : -1;
}
} // namespace

const ESValue esUndefined;
const ESValue esNull = ESValue::nullValue();
const ESValue esTrue = ESValue::fromBool(true);
const ESValue esFalse = ESValue::fromBool(false);
const ESValue esNaN = ESValue::fromNumber(std::numeric_limits<double>::quiet_NaN());
const ESValue esInfinity = ESValue::fromNumber(std::numeric_limits<double>::infinity());

ESAtom *internAtom(const QString &text)
{
  AtomTable &t = table();
  auto found = t.map.find(text);
  if (found != t.map.end())
    return found->second;
  ESAtom *atom = new ESAtom{int(t.atoms.size()), text, arrayIndexOf(text)};
  sharedBytes += sizeof(ESAtom) + 64 + size_t(text.size()) * sizeof(QChar);
  t.atoms.push_back(atom);
  t.map.emplace(text, atom);
  return atom;
}

ESAtom *atomByNumber(int number)
{
  return table().atoms[size_t(number)];
}

int atomCount()
{
  return int(table().atoms.size());
}

ESAtom *indexAtom(uint32_t index)
{
  AtomTable &t = table();
  if (index < t.indexAtoms.size() && t.indexAtoms[index])
    return t.indexAtoms[index];
  if (index >= indexCacheLimit)
    return internAtom(QString::number(index));
  if (index >= t.indexAtoms.size()) {
    size_t want = std::min<size_t>(indexCacheLimit, std::max<size_t>(size_t(index) + 1, t.indexAtoms.size() * 2));
    t.indexAtoms.resize(want, nullptr);
  }
  ESAtom *atom = internAtom(QString::number(index));
  t.indexAtoms[index] = atom;
  return atom;
}

ESAtom *characterAtom(char16_t character)
{
  static std::vector<ESAtom *> atoms(65536, nullptr);
  ESAtom *&atom = atoms[character];
  if (!atom)
    atom = internAtom(QString(QChar(character)));
  return atom;
}

ESAtom *existingIndexAtom(uint32_t index)
{
  AtomTable &t = table();
  if (index < t.indexAtoms.size() && t.indexAtoms[index])
    return t.indexAtoms[index];
  auto found = t.map.find(QString::number(index));
  return found == t.map.end() ? nullptr : found->second;
}

ESAtom *signedIndexAtom(int32_t index)
{
  if (index >= 0)
    return indexAtom(uint32_t(index));
  return internAtom(QString::number(index));
}

size_t esSharedMemory()
{
  return sharedBytes;
}

ESValue ESValue::fromText(const QString &text)
{
  // Results of one character come from the character table; every other
  // computed text is a counted string that goes with its last value, so
  // a loop that makes strings does not keep them all (a property name
  // becomes an atom when it is used as one).
  if (text.isEmpty()) {
    static ESAtom *const empty = internAtom(QString());
    return fromAtom(empty);
  }
  if (text.size() == 1)
    return fromAtom(characterAtom(text.at(0).unicode()));
  ESValue v;
  // Short texts made again and again (names built in a loop) share one
  // string through a small table of the recent ones, which holds a
  // reference to each.
  ESString **recent = nullptr;
  if (text.size() <= recentStringLength) {
    recent = &recentStrings[qHash(text) & (recentStringSlots - 1)];
    if (*recent && (*recent)->text == text) {
      v.tag = ES_STRING;
      v.string = *recent;
      ++v.string->references;
      return v;
    }
  }
  size_t bytes = stringBytes(text);
  esReserveStringMemory(bytes);
  v.string = new ESString{1, text};
  v.tag = ES_STRING;
  sharedBytes += bytes;
  if (recent) {
    if (*recent && --(*recent)->references == 0)
      destroyString(*recent);
    *recent = v.string;
    ++v.string->references;
  }
  return v;
}

ESValue ESValue::fromPermanentString(const QString &text)
{
  ESValue v;
  v.tag = ES_STRING;
  // One reference that is never given back keeps the string for the program.
  v.string = new ESString{2, text};
  sharedBytes += stringBytes(text);
  return v;
}

void ESValue::destroyString(ESString *string)
{
  size_t bytes = stringBytes(string->text);
  sharedBytes -= std::min(bytes, sharedBytes);
  delete string;
}
