#pragma once

#include "ESClass.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// The script object "BinaryFile": one byte image, shared by every context the
// instance is initialised in, that scripts load, inspect, patch, resize and
// save.
class BinaryFileESClass : public ESClass
{
public:
  enum Method
  {
    Load = 0,
    Save,
    SaveRange,
    PeekUint32,
    PokeUint32,
    PeekBytes,
    PokeBytes,
    Crc32,
    Length,
    Resize
  };

  BinaryFileESClass() : ESClass("BinaryFile") {}

  ESObject *initialise(ESContext *context) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

  bool hasImage() const { return present; }
  const std::vector<uint8_t> &image() const { return bytes; }

private:
  bool load(const QByteArray &path);
  bool write(const QByteArray &path, uint32_t offset, uint32_t count) const;
  // Bytes available from offset, at most wanted.
  uint32_t available(uint32_t offset, uint32_t wanted) const;

  std::vector<uint8_t> bytes;
  bool present = false;
};
