#pragma once

#include "TextHexLoadFile.h"

#include <QString>

// TI-TXT: '@' address lines, data lines of byte pairs, 'q' at the end.
// The whole file is read by the constructor; the first error is thrown as
// HException with " : line N" appended.
class TIHexLoadFile : public TextHexLoadFile
{
public:
  explicit TIHexLoadFile(const QString &path);
  ~TIHexLoadFile() override;
};
