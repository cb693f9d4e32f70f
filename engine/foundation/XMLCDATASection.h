#pragma once

#include "XMLNode.h"

// A node holding a CDATA section: the raw text between its delimiters.
class XMLCDATASection : public XMLNode
{
public:
  // Takes ownership of text (an array allocated with new[]).
  explicit XMLCDATASection(char *text);
  ~XMLCDATASection() override;

  // Stores an owned text; the previous one is released.
  virtual void setValue(char *text);
  virtual const char *value() const;

  char *text;
};
