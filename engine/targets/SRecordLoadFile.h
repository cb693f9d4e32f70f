#pragma once

#include "TextHexLoadFile.h"

#include <QString>

// Motorola S-records (S19, S28, S37); the entry point comes from an S7, S8 or S9 record.
// The whole file is read by the constructor; the first error is thrown as
// HException with " : line N" appended.
class SRecordLoadFile : public TextHexLoadFile
{
public:
  explicit SRecordLoadFile(const QString &path);
  ~SRecordLoadFile() override;
};
