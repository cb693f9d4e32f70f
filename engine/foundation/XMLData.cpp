#include "XMLData.h"

XMLData::XMLData(char *text) : text(text)
{
}

XMLData::~XMLData()
{
  delete[] text;
}

void XMLData::setValue(char *newText)
{
  if (newText != text)
    delete[] text;
  text = newText;
}

const char *XMLData::value() const
{
  return text;
}
