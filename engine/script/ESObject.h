#pragma once

#include "ESValue.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class ESClass;
class ESCode;

// Property flags.
enum : uint32_t
{
  ES_READONLY = 1,
  ES_DONTENUM = 2,
  ES_DONTDELETE = 4,
  ES_PARAMETER = 8
};

struct ESProperty
{
  ESAtom *name;
  uint32_t flags;
  ESValue value;
};

// The call and construct record of a function object.
struct ESClosure
{
  int parameterCount;
  int localCount;
  ESCode *code;     // null for native functions
  ESObject *scope;  // the scope chain the function was made in
  // The next free record while the record is on its context's free list.
  ESClosure *nextFree = nullptr;
};

// One script object.  Owned by its context; the context's collector takes
// back objects that nothing reachable refers to.
class ESObject
{
public:
  ESObject *prototype = nullptr;
  ESValue value;
  ESClosure *callRecord = nullptr;
  ESClosure *constructRecord = nullptr;
  ESClass *esClass = nullptr;
  std::vector<ESProperty> properties;
  int methodIndex = -1;
  ESObject *nextFree = nullptr;
  ESObject *nextAllocated = nullptr;

  // The elements of an array: the values of the index keys below its size,
  // an entry of tag ES_HOLE being absent.  Every other index key is a named
  // entry; no key is held in both.  Elements carry no flags.
  std::vector<ESValue> elements;
  // Set once a named entry has an index key.
  bool namedIndices = false;
  // Handed out by the context (not on its free list), and reached in the
  // collector's current marking.
  bool inUse = false;
  bool marked = false;

  ~ESObject();
  // Empties an object the collector found unreachable, for reuse; the bytes
  // its storage held.
  size_t release();

  // Index of the own named entry with that name, or -1.
  int findOwn(const ESAtom *name) const
  {
    if (lookup) {
      auto it = lookup->find(name);
      return it == lookup->end() ? -1 : it->second;
    }
    const ESProperty *p = properties.data();
    for (int i = 0, n = int(properties.size()); i < n; i++)
      if (p[i].name == name)
        return i;
    return -1;
  }
  ESProperty *ownProperty(const ESAtom *name)
  {
    int i = findOwn(name);
    return i < 0 ? nullptr : &properties[size_t(i)];
  }
  // The own element at the index, or null when it is absent from the dense
  // storage.
  const ESValue *ownElement(uint32_t index) const
  {
    return index < elements.size() && elements[index].tag != ES_HOLE ? &elements[index] : nullptr;
  }
  // The own value of a key, element or named entry.
  const ESValue *ownValue(const ESAtom *name) const
  {
    if (name->arrayIndex >= 0 && !elements.empty())
      if (const ESValue *v = ownElement(uint32_t(name->arrayIndex)))
        return v;
    int i = findOwn(name);
    return i < 0 ? nullptr : &properties[size_t(i)].value;
  }
  // The own value of an index key, without making its atom.
  const ESValue *ownIndexedValue(uint32_t index) const;
  // Appends an entry (the name must not be present); capacity grows in steps
  // of 50 entries.
  ESProperty &append(ESAtom *name, uint32_t flags, const ESValue &value);
  // Sets the own entry, creating it with the flags when absent; the flags of
  // an existing entry are replaced.  Ignores the read-only flag.
  void defineOwn(ESAtom *name, const ESValue &value, uint32_t flags);
  // Clears the own entry: true when absent or cleared, false when not
  // deletable.
  bool deleteProperty(ESAtom *name);
  bool deleteIndex(uint32_t index);
  bool hasOwnProperty(const ESAtom *name) const { return ownValue(name) != nullptr; }
  bool hasOwnEnumerableProperty(const ESAtom *name) const
  {
    if (name->arrayIndex >= 0 && ownElement(uint32_t(name->arrayIndex)))
      return true;
    int i = findOwn(name);
    return i >= 0 && !(properties[size_t(i)].flags & ES_DONTENUM);
  }
  bool hasProperty(const ESAtom *name) const { return findValue(name) != nullptr; }
  // Prototype-chain lookup of the stored value (no class operations).
  const ESValue *findValue(const ESAtom *name) const
  {
    for (const ESObject *o = this; o; o = o->prototype)
      if (const ESValue *v = o->ownValue(name))
        return v;
    return nullptr;
  }
  // The same for an index key, without making its atom.
  const ESValue *findIndexedValue(uint32_t index) const
  {
    for (const ESObject *o = this; o; o = o->prototype)
      if (const ESValue *v = o->ownIndexedValue(index))
        return v;
    return nullptr;
  }
  bool isCallable() const { return callRecord != nullptr; }

private:
  friend class ESContext;
  // A hash index over the entries, made once an object holds many of them.
  std::unordered_map<const ESAtom *, int> *lookup = nullptr;
};
