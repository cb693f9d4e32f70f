#pragma once

#include <cstdint>

struct MD5Context;

// MD5 message digest (RFC 1321) of bytes fed in any number of pieces.
class MD5Sum
{
public:
  MD5Sum();
  MD5Sum(const void *data, unsigned long length);
  virtual ~MD5Sum();

  MD5Sum(const MD5Sum &) = delete;
  MD5Sum &operator=(const MD5Sum &) = delete;

  // Adds bytes to the message.  Bytes added after the digest was read are
  // ignored: the digest is final once read.
  void update(const void *data, unsigned long length);

  // The digest as 32 lower-case hex digits, owned by this object.  The first
  // call finishes the digest; later calls return the same text.
  const char *hexDigest();

  // The digest of a whole file, read in pieces; false when the file cannot be
  // opened or read.
  static bool fileHexDigest(const char *path, char out[33]);

private:
  MD5Context *context;
};
