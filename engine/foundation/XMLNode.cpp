#include "XMLNode.h"

#include <cstring>

char *xmlStringCopy(const char *text, size_t length)
{
  char *copy = new char[length + 1];
  if (length)
    memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

char *xmlStringCopy(const char *text)
{
  if (!text)
    return nullptr;
  return xmlStringCopy(text, strlen(text));
}

XMLNode::XMLNode()
  : parent(nullptr), nextSibling(nullptr), firstChild(nullptr), line(0), column(0)
{
}

XMLNode::~XMLNode()
{
  // Deleting without recursion: before a child is deleted its own children
  // are spliced into the list in its place, so a deep tree never grows the
  // stack.
  XMLNode *node = firstChild;
  firstChild = nullptr;
  while (node) {
    XMLNode *next = node->nextSibling;
    if (node->firstChild) {
      XMLNode *last = node->firstChild;
      while (last->nextSibling)
        last = last->nextSibling;
      last->nextSibling = next;
      next = node->firstChild;
      node->firstChild = nullptr;
    }
    node->nextSibling = nullptr;
    delete node;
    node = next;
  }
}

void XMLNode::appendChild(XMLNode *child)
{
  if (!child)
    return;
  if (!firstChild) {
    firstChild = child;
  } else {
    XMLNode *last = firstChild;
    while (last->nextSibling)
      last = last->nextSibling;
    last->nextSibling = child;
  }
  // Every node of an appended chain belongs to this node now.
  for (XMLNode *node = child; node; node = node->nextSibling)
    node->parent = this;
}

void XMLNode::prependChild(XMLNode *child)
{
  if (!child)
    return;
  child->nextSibling = firstChild;
  firstChild = child;
  child->parent = this;
}

void XMLNode::removeChild(XMLNode *child)
{
  if (!child)
    return;
  if (firstChild == child) {
    firstChild = child->nextSibling;
    return;
  }
  for (XMLNode *node = firstChild; node; node = node->nextSibling) {
    if (node->nextSibling == child) {
      node->nextSibling = child->nextSibling;
      return;
    }
  }
}

void XMLNode::replaceChild(XMLNode *oldChild, XMLNode *newChild)
{
  if (!oldChild || !newChild)
    return;
  newChild->nextSibling = oldChild->nextSibling;
  newChild->parent = oldChild->parent;
  if (firstChild == oldChild) {
    firstChild = newChild;
  } else {
    for (XMLNode *node = firstChild; node; node = node->nextSibling) {
      if (node->nextSibling == oldChild) {
        node->nextSibling = newChild;
        break;
      }
    }
  }
  // The old child is left detached.
  oldChild->nextSibling = nullptr;
  oldChild->parent = nullptr;
}

void XMLNode::insertAfter(XMLNode *reference, XMLNode *chain)
{
  if (!chain)
    return;
  XMLNode *last = chain;
  for (;;) {
    last->parent = this;
    if (!last->nextSibling)
      break;
    last = last->nextSibling;
  }
  if (!firstChild) {
    firstChild = chain;
    return;
  }
  if (!reference) {
    // No reference: the chain goes at the end of the list.
    XMLNode *tail = firstChild;
    while (tail->nextSibling)
      tail = tail->nextSibling;
    tail->nextSibling = chain;
    return;
  }
  last->nextSibling = reference->nextSibling;
  reference->nextSibling = chain;
}
