#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole regular file of at most `limit` bytes.  Devices, FIFOs and
// other files without an end are refused (they could be read for ever), as
// are files that grow past the limit while they are read; opening never
// waits for a FIFO's writer.
class WholeFileReader
{
public:
  enum Result
  {
    Read,     // `bytes` holds the file
    Missing,     // the file could not be opened
    NotRegular,  // a directory, device, FIFO or socket
    Refused      // too large, or a read failed: `error` says which
  };

  static Result read(const QString &path, qint64 limit, QByteArray &bytes, QString &error);
};
