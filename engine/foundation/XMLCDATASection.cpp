#include "XMLCDATASection.h"

XMLCDATASection::XMLCDATASection(char *text) : text(text)
{
}

XMLCDATASection::~XMLCDATASection()
{
  delete[] text;
}

void XMLCDATASection::setValue(char *newText)
{
  if (newText != text)
    delete[] text;
  text = newText;
}

const char *XMLCDATASection::value() const
{
  return text;
}
