#include "XMLComment.h"

XMLComment::XMLComment(char *text) : text(text)
{
}

XMLComment::~XMLComment()
{
  delete[] text;
}

void XMLComment::setValue(char *newText)
{
  if (newText != text)
    delete[] text;
  text = newText;
}

const char *XMLComment::value() const
{
  return text;
}
