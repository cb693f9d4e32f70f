#include "XMLElement.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {
const unsigned indexThreshold = 16;
}

struct XMLElement::Index
{
  std::unordered_map<std::string_view, XMLAttribute *> byName;
};

XMLElement::XMLElement(char *tagName) : tagName(tagName)
{
}

XMLElement::~XMLElement()
{
  delete index;
  XMLAttribute *a = attributeList.first;
  while (a) {
    XMLAttribute *next = a->next;
    delete[] a->name;
    delete[] a->value;
    delete a;
    a = next;
  }
  delete[] tagName;
}

void XMLElement::setValue(char *newTagName)
{
  if (newTagName != tagName)
    delete[] tagName;
  tagName = newTagName;
}

const char *XMLElement::value() const
{
  return tagName;
}

XMLAttribute *XMLElement::find(const char *name) const
{
  if (!name)
    return nullptr;
  if (index) {
    auto it = index->byName.find(std::string_view(name));
    return it == index->byName.end() ? nullptr : it->second;
  }
  for (XMLAttribute *a = attributeList.first; a; a = a->next)
    if (a->name && strcmp(a->name, name) == 0)
      return a;
  return nullptr;
}

void XMLElement::setAttribute(char *name, char *value)
{
  if (!name) {
    delete[] value;
    return;
  }
  if (XMLAttribute *a = find(name)) {
    delete[] name;
    if (a->value != value)
      delete[] a->value;
    a->value = value;
    return;
  }
  XMLAttribute *a = new XMLAttribute{attributeList.last, nullptr, name, value};
  if (attributeList.last)
    attributeList.last->next = a;
  else
    attributeList.first = a;
  attributeList.last = a;
  ++attributeCount;
  if (index) {
    index->byName.emplace(std::string_view(a->name), a);
  } else if (attributeCount > indexThreshold) {
    index = new Index;
    // The first entry of a name is the one found, as in the list.
    for (XMLAttribute *e = attributeList.first; e; e = e->next)
      if (e->name)
        index->byName.emplace(std::string_view(e->name), e);
  }
}

void XMLElement::removeAttribute(const char *name)
{
  XMLAttribute *a = find(name);
  if (!a)
    return;
  if (a->prev)
    a->prev->next = a->next;
  else
    attributeList.first = a->next;
  if (a->next)
    a->next->prev = a->prev;
  else
    attributeList.last = a->prev;
  --attributeCount;
  if (index)
    index->byName.erase(std::string_view(a->name));
  delete[] a->name;
  delete[] a->value;
  delete a;
}

bool XMLElement::hasAttribute(const char *name) const
{
  return find(name) != nullptr;
}

const char *XMLElement::attribute(const char *name) const
{
  XMLAttribute *a = find(name);
  return a ? a->value : nullptr;
}

const XMLAttributeList &XMLElement::attributes() const
{
  return attributeList;
}
