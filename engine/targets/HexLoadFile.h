#pragma once

#include "TextHexLoadFile.h"

#include <QString>

// The hex listing that HexBuffer writes: an 8-digit address and space-separated byte pairs per line.
// The whole file is read by the constructor; the first error is thrown as
// HException with " : line N" appended.
class HexLoadFile : public TextHexLoadFile
{
public:
  explicit HexLoadFile(const QString &path);
  ~HexLoadFile() override;
};
