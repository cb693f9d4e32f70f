// XScaleHandlerImage: what the XScale debug handler's download puts into
// the core's mini instruction cache, read from the handler file: the code
// from file offset 64 at the load address, the first cache line of the
// low vectors (word 0 a branch to the handler) and, when the handler asks
// for them, of the high vectors at 0xFFFF0000, and the handler's version.
//
// File layout: the vector words at 0-0x1F, the high-vector word at 0x38,
// the version word at 0x3C, eight words at 0x420 that are all zero when
// the handler takes both vector tables.
#ifndef MORVALEN_XSCALEHANDLERIMAGE_H
#define MORVALEN_XSCALEHANDLERIMAGE_H

#include <QByteArray>
#include <QString>
#include <cstdint>

struct XScaleHandlerImage
{
  enum : uint32_t { defaultLoadAddress = 0xFEFFFC20u };
  enum { maximumSize = 2048, minimumSize = 65 };

  // Reads at most 2048 bytes of the file.  "Cannot open file: <path>",
  // "XScale debug handler too small", "Debug handler load address out of
  // range".  addressProperty: the handler-address property, empty for the
  // default.
  static XScaleHandlerImage fromFile(const QString &path, const QString &addressProperty);
  static XScaleHandlerImage fromBytes(const QByteArray &file, const QString &addressProperty);

  int version = 0;
  uint32_t loadAddress = 0;
  QByteArray code;            // from file offset 64
  int cacheLines = 0;         // (size + 31) / 32 - 2
  uint32_t lowVectors[8] = {};
  bool hasHighVectors = false;
  uint32_t highVectors[8] = {};
};

#endif
