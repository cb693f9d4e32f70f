#pragma once

#include "XMLNode.h"

// A node holding a comment: the raw text between the comment delimiters.
class XMLComment : public XMLNode
{
public:
  // Takes ownership of text (an array allocated with new[]).
  explicit XMLComment(char *text);
  ~XMLComment() override;

  // Stores an owned text; the previous one is released.
  virtual void setValue(char *text);
  virtual const char *value() const;

  char *text;
};
