#include "TextHexLoadFile.h"

TextHexLoadFile::TextHexLoadFile() = default;

TextHexLoadFile::~TextHexLoadFile() = default;

bool TextHexLoadFile::hasAddresses() const
{
  return true;
}

void TextHexLoadFile::setLoadAddress(uint32_t)
{
}

bool TextHexLoadFile::readSections()
{
  return true;
}
