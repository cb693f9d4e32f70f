#include "ESObject.h"

#include "ESContext.h"

namespace {
// Objects with more entries than this get a hash index over their entries.
const size_t lookupThreshold = 24;
}

ESObject::~ESObject()
{
  delete lookup;
}

size_t ESObject::release()
{
  size_t bytes = properties.capacity() * sizeof(ESProperty) + elements.capacity() * sizeof(ESValue);
  if (lookup)
    bytes += lookup->size() * 32;
  delete lookup;
  lookup = nullptr;
  std::vector<ESProperty>().swap(properties);
  std::vector<ESValue>().swap(elements);
  prototype = nullptr;
  value = ESValue();
  callRecord = nullptr;
  constructRecord = nullptr;
  esClass = nullptr;
  methodIndex = -1;
  namedIndices = false;
  inUse = false;
  marked = false;
  return bytes;
}

ESProperty &ESObject::append(ESAtom *name, uint32_t flags, const ESValue &value)
{
  // Capacity: 4, 8, 16, 32, then steps of 50 entries (50, 100, ... 500), then
  // doubling, so that small objects stay small and filling an array stays
  // linear.
  if (properties.size() == properties.capacity()) {
    size_t n = properties.size();
    size_t next = n < 4 ? 4 : n < 8 ? 8 : n < 16 ? 16 : n < 32 ? 32 : n < 500 ? (n / 50 + 1) * 50 : n * 2;
    if (ESContext *c = ESContext::current())
      c->reserveMemory((next - properties.capacity()) * sizeof(ESProperty) + (lookup ? n * 32 : 0));
    properties.reserve(next);
  }
  if (name && name->arrayIndex >= 0)
    namedIndices = true;
  properties.push_back(ESProperty{name, flags, value});
  int index = int(properties.size()) - 1;
  if (lookup) {
    if (name)
      lookup->emplace(name, index);
  } else if (properties.size() > lookupThreshold) {
    lookup = new std::unordered_map<const ESAtom *, int>();
    lookup->reserve(properties.size() * 2);
    for (int i = 0; i <= index; i++)
      if (properties[size_t(i)].name)
        lookup->emplace(properties[size_t(i)].name, i);
  }
  return properties.back();
}

const ESValue *ESObject::ownIndexedValue(uint32_t index) const
{
  if (const ESValue *v = ownElement(index))
    return v;
  if (!namedIndices)
    return nullptr;
  ESAtom *name = existingIndexAtom(index);
  int i = name ? findOwn(name) : -1;
  return i < 0 ? nullptr : &properties[size_t(i)].value;
}

void ESObject::defineOwn(ESAtom *name, const ESValue &value, uint32_t flags)
{
  if (name->arrayIndex >= 0 && ownElement(uint32_t(name->arrayIndex))) {
    ESValue &e = elements[size_t(name->arrayIndex)];
    if (flags == 0) {
      e = value;
      return;
    }
    // An element with flags becomes a named entry.
    e = ESValue::hole();
  }
  int i = findOwn(name);
  if (i >= 0) {
    properties[size_t(i)].value = value;
    properties[size_t(i)].flags = flags;
    return;
  }
  append(name, flags, value);
}

bool ESObject::deleteIndex(uint32_t index)
{
  if (ownElement(index)) {
    elements[index] = ESValue::hole();
    // Trailing holes are dropped.
    while (!elements.empty() && elements.back().tag == ES_HOLE)
      elements.pop_back();
    return true;
  }
  if (!namedIndices)
    return true;
  ESAtom *name = existingIndexAtom(index);
  return name ? deleteProperty(name) : true;
}

bool ESObject::deleteProperty(ESAtom *name)
{
  if (name->arrayIndex >= 0 && ownElement(uint32_t(name->arrayIndex)))
    return deleteIndex(uint32_t(name->arrayIndex));
  int i = findOwn(name);
  if (i < 0)
    return true;
  ESProperty &p = properties[size_t(i)];
  if (p.flags & ES_DONTDELETE)
    return false;
  if (lookup)
    lookup->erase(name);
  p.name = nullptr;
  p.flags = 0;
  p.value = ESValue();
  return true;
}
