#pragma once

#include <cstddef>
#include <cstdint>

// Copies a byte range of the given length into a new array (released with
// delete[]) and appends a NUL.  The one-argument form copies a C string; a
// null string gives null.
char *xmlStringCopy(const char *text, size_t length);
char *xmlStringCopy(const char *text);

// Base of every node of the system's own XML tree.  The child list is singly
// linked: a node knows its first child, each child its next sibling.  A node
// owns its child list; deleting a node deletes its whole subtree.
class XMLNode
{
public:
  XMLNode();
  virtual ~XMLNode();

  XMLNode(const XMLNode &) = delete;
  XMLNode &operator=(const XMLNode &) = delete;

  // Links child (and any siblings chained after it) behind the last child.
  virtual void appendChild(XMLNode *child);
  // Makes child the first child; its nextSibling becomes the former first.
  virtual void prependChild(XMLNode *child);
  // Unlinks child when it is in the list; its parent and nextSibling stay.
  virtual void removeChild(XMLNode *child);
  // newChild takes oldChild's place, nextSibling and parent.
  virtual void replaceChild(XMLNode *oldChild, XMLNode *newChild);
  // Inserts a chain of siblings after reference (or as the child list when
  // there are no children).
  virtual void insertAfter(XMLNode *reference, XMLNode *chain);

  XMLNode *parent;
  XMLNode *nextSibling;
  XMLNode *firstChild;
  // Line feeds before the node's start in the text it was parsed from, and
  // the bytes between the start of that line and the node's start.
  int32_t line;
  int32_t column;
};
