#pragma once

#include "XMLNode.h"

// A node holding character data (text), references decoded.
class XMLData : public XMLNode
{
public:
  // Takes ownership of text (an array allocated with new[]).
  explicit XMLData(char *text);
  ~XMLData() override;

  // Stores an owned text; the previous one is released.
  virtual void setValue(char *text);
  virtual const char *value() const;

  char *text;
};
