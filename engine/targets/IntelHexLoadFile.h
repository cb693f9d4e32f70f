#pragma once

#include "TextHexLoadFile.h"

#include <QString>

// Intel hex records (':' lines); the entry point comes from a type 03 or 05 record.
// The whole file is read by the constructor; the first error is thrown as
// HException with " : line N" appended.
class IntelHexLoadFile : public TextHexLoadFile
{
public:
  explicit IntelHexLoadFile(const QString &path);
  ~IntelHexLoadFile() override;
};
