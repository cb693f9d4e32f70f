#pragma once

#include "XMLNode.h"

// One attribute of an element: an owned name and an owned value (the value
// may be null; the writer then writes an empty value).
struct XMLAttribute
{
  XMLAttribute *prev;
  XMLAttribute *next;
  char *name;
  char *value;
};

// The attributes of an element in insertion order, doubly linked.
struct XMLAttributeList
{
  XMLAttribute *first = nullptr;
  XMLAttribute *last = nullptr;

  class iterator
  {
  public:
    explicit iterator(XMLAttribute *a) : at(a) {}
    XMLAttribute &operator*() const { return *at; }
    XMLAttribute *operator->() const { return at; }
    iterator &operator++() { at = at->next; return *this; }
    bool operator!=(const iterator &other) const { return at != other.at; }
    bool operator==(const iterator &other) const { return at == other.at; }
  private:
    XMLAttribute *at;
  };
  iterator begin() const { return iterator(first); }
  iterator end() const { return iterator(nullptr); }
  bool isEmpty() const { return first == nullptr; }
};

// An element: a tag name and an ordered list of uniquely named attributes.
class XMLElement : public XMLNode
{
public:
  // Takes ownership of tagName (an array allocated with new[]).
  explicit XMLElement(char *tagName);
  ~XMLElement() override;

  // Stores an owned tag name; the previous one is released.
  virtual void setValue(char *tagName);
  virtual const char *value() const;

  // Both strings are handed over.  An existing attribute of that name keeps
  // its place and gets the new value; otherwise the entry is appended.
  virtual void setAttribute(char *name, char *value);
  virtual void removeAttribute(const char *name);
  virtual bool hasAttribute(const char *name) const;
  // The value, or null when absent (or present with a null value).
  virtual const char *attribute(const char *name) const;
  virtual const XMLAttributeList &attributes() const;

  // Stores a copy of the given tag name.
  void setTagName(const char *name) { setValue(xmlStringCopy(name)); }

  char *tagName;

protected:
  XMLAttributeList attributeList;

private:
  XMLAttribute *find(const char *name) const;

  // A name index, made once an element has many attributes, so that reading
  // an element with a great many of them stays linear.
  struct Index;
  Index *index = nullptr;
  unsigned attributeCount = 0;
};
