#include "MD5Sum.h"

#include <cstdio>
#include <cstring>

struct MD5Context
{
  uint64_t length = 0; // message length in bytes
  uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  unsigned char block[64];
  bool finished = false;
  char hex[33] = {};
};

namespace {

const uint32_t sineTable[64] = {
  0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
  0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
  0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
  0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
  0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
  0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
  0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
  0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

inline uint32_t rotateLeft(uint32_t x, int n)
{
  return (x << n) | (x >> (32 - n));
}

void transform(uint32_t state[4], const unsigned char *block)
{
  uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
           uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i)
  {
    uint32_t f;
    int g;
    if (i < 16)
    {
      f = (b & c) | (~b & d);
      g = i;
    }
    else if (i < 32)
    {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) & 15;
    }
    else if (i < 48)
    {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    }
    else
    {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    uint32_t next = d;
    d = c;
    c = b;
    b = b + rotateLeft(a + f + sineTable[i] + m[g], shifts[i]);
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

} // namespace

MD5Sum::MD5Sum() : context(new MD5Context)
{
}

MD5Sum::MD5Sum(const void *data, unsigned long length) : MD5Sum()
{
  update(data, length);
}

MD5Sum::~MD5Sum()
{
  delete context;
}

void MD5Sum::update(const void *data, unsigned long length)
{
  if (context->finished || length == 0)
    return;
  const unsigned char *p = static_cast<const unsigned char *>(data);
  unsigned pending = static_cast<unsigned>(context->length & 63);
  context->length += length;
  if (pending)
  {
    unsigned long take = 64 - pending < length ? 64 - pending : length;
    std::memcpy(context->block + pending, p, take);
    p += take;
    length -= take;
    if (pending + take < 64)
      return;
    transform(context->state, context->block);
  }
  for (; length >= 64; p += 64, length -= 64)
    transform(context->state, p);
  if (length)
    std::memcpy(context->block, p, length);
}

const char *MD5Sum::hexDigest()
{
  if (!context->finished)
  {
    uint64_t bits = context->length * 8;
    unsigned pending = static_cast<unsigned>(context->length & 63);
    context->block[pending++] = 0x80;
    if (pending > 56)
    {
      std::memset(context->block + pending, 0, 64 - pending);
      transform(context->state, context->block);
      pending = 0;
    }
    std::memset(context->block + pending, 0, 56 - pending);
    for (int i = 0; i < 8; ++i)
      context->block[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    transform(context->state, context->block);
    static const char digits[] = "0123456789abcdef";
    for (int w = 0; w < 4; ++w)
      for (int i = 0; i < 4; ++i)
      {
        unsigned byte = (context->state[w] >> (8 * i)) & 0xFF;
        context->hex[w * 8 + i * 2] = digits[byte >> 4];
        context->hex[w * 8 + i * 2 + 1] = digits[byte & 15];
      }
    context->hex[32] = 0;
    context->finished = true;
  }
  return context->hex;
}

bool MD5Sum::fileHexDigest(const char *path, char out[33])
{
  std::FILE *file = path ? std::fopen(path, "rb") : nullptr;
  if (!file)
    return false;
  MD5Sum sum;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    sum.update(buffer, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  if (!ok)
    return false;
  std::memcpy(out, sum.hexDigest(), 33);
  return true;
}
