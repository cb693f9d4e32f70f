#include "DESCipher.h"

#include "Encodings.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

const char *const passwordKeySetting = "Environment/Security/Password Key";
const char *const defaultPasswordKeyText = "5A3C91E07BD2468F";

namespace {

// Tables of FIPS 46-3: bit positions counted from 1 at the most significant
// bit of the input.
const unsigned char initialPermutation[64] = {
  58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22,
  14, 6,  64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
  27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

const unsigned char finalPermutation[64] = {
  40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22,
  62, 30, 37, 5, 45, 13, 53, 21, 61, 29, 36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11,
  51, 19, 59, 27, 34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25};

const unsigned char expansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                     12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                     22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const unsigned char permutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                       2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

const unsigned char choice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                   10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                   63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                   14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const unsigned char choice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

const unsigned char rotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const unsigned char sBoxes[8][64] = {
  {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
   13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
   3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
  {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,
   8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1,  5,  8,  12, 6,
   9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
  {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
   6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
   5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
  {7,  13, 14, 3,  0,  6,  9, 10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
   0,  3,  4,  7,  2,  12, 1, 10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
   5,  2,  8,  4,  3,  15, 0, 6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
  {2,  12, 4,  1,  7,  10, 11, 6, 8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
   13, 1,  5,  0,  15, 10, 3,  9, 8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
   6,  3,  0,  14, 11, 8,  12, 7, 1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
  {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3, 4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
   9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9, 14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
   1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
  {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
   1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6,  8,
   0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
  {13, 2,  8,  4,  6,  15, 11, 1,  10, 9, 3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
   7,  4,  12, 5,  6,  11, 0,  14, 9,  2, 7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
   15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks bits of an inWidth-bit value (1 = most significant) into a new value.
uint64_t permute(uint64_t in, int inWidth, const unsigned char *table, int outWidth)
{
  uint64_t out = 0;
  for (int i = 0; i < outWidth; ++i)
    out = (out << 1) | ((in >> (inWidth - table[i])) & 1);
  return out;
}

uint32_t feistel(uint32_t right, uint64_t subkey)
{
  uint64_t e = permute(right, 32, expansion, 48) ^ subkey;
  uint32_t s = 0;
  for (int box = 0; box < 8; ++box)
  {
    unsigned six = static_cast<unsigned>((e >> (42 - 6 * box)) & 63);
    unsigned row = ((six >> 4) & 2) | (six & 1);
    unsigned column = (six >> 1) & 15;
    s = (s << 4) | sBoxes[box][row * 16 + column];
  }
  return static_cast<uint32_t>(permute(s, 32, permutation, 32));
}

unsigned char currentKey[8];
bool currentKeySet = false;

const unsigned char *keyInUse()
{
  if (!currentKeySet)
    resetPasswordKey();
  return currentKey;
}

} // namespace

void desCrypt(int mode, const unsigned char *key, const unsigned char *input, unsigned char *output)
{
  uint64_t block = readUint64(input, 0, true);
  if (mode != 1 && mode != 2)
  {
    writeUint64(output, 0, block, true);
    return;
  }
  uint64_t cd = permute(readUint64(key, 0, true), 64, choice1, 56);
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
  uint64_t subkeys[16];
  for (int round = 0; round < 16; ++round)
  {
    for (int r = 0; r < rotations[round]; ++r)
    {
      c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
    }
    subkeys[round] = permute((static_cast<uint64_t>(c) << 28) | d, 56, choice2, 48);
  }

  uint64_t ip = permute(block, 64, initialPermutation, 64);
  uint32_t left = static_cast<uint32_t>(ip >> 32);
  uint32_t right = static_cast<uint32_t>(ip);
  for (int round = 0; round < 16; ++round)
  {
    uint64_t k = subkeys[mode == 1 ? round : 15 - round];
    uint32_t next = left ^ feistel(right, k);
    left = right;
    right = next;
  }
  uint64_t preoutput = (static_cast<uint64_t>(right) << 32) | left;
  writeUint64(output, 0, permute(preoutput, 64, finalPermutation, 64), true);
}

bool setPasswordKey(const QString &hexKey)
{
  QByteArray text = hexKey.toLatin1();
  int digits = 0;
  for (char ch : text)
  {
    int v;
    if (hexDigitValue(static_cast<unsigned char>(ch), v))
      ++digits;
    else if (ch != ' ')
      return false;
  }
  if (digits != 16)
    return false;
  hexStringToBytes(text.constData(), currentKey);
  currentKeySet = true;
  return true;
}

QString passwordKey()
{
  char text[17];
  bytesToHexText(keyInUse(), text, 8, false);
  return QString::fromLatin1(text);
}

void resetPasswordKey()
{
  hexStringToBytes(defaultPasswordKeyText, currentKey);
  currentKeySet = true;
}

QString encryptPassword(const QString &text)
{
  return encryptPassword(text, keyInUse());
}

QString encryptPassword(const QString &text, const unsigned char *key)
{
  QByteArray plain = text.toLatin1();
  size_t n = (static_cast<size_t>(plain.size()) / 8 + 1) * 8;
  std::vector<unsigned char> buffer(n, 0);
  std::memcpy(buffer.data(), plain.constData(), static_cast<size_t>(plain.size()));
  for (size_t at = 0; at < n; at += 8)
    desCrypt(1, key, buffer.data() + at, buffer.data() + at);
  std::vector<char> hex(n * 2 + 1);
  bytesToHexText(buffer.data(), hex.data(), static_cast<int>(n), false);
  return QString::fromLatin1(hex.data());
}

QString decryptPassword(const QString &stored)
{
  return decryptPassword(stored, keyInUse());
}

QString decryptPassword(const QString &stored, const unsigned char *key)
{
  QByteArray text = stored.toLatin1();
  int maxBytes = static_cast<int>(text.size() / 2);
  std::vector<unsigned char> bytes(static_cast<size_t>(maxBytes) + 1, 0);
  int n = hexTextToBytes(text.constData(), bytes.data(), static_cast<int>(text.size()), maxBytes);
  int whole = n / 8 * 8;
  std::vector<unsigned char> plain(static_cast<size_t>(whole) + 1, 0);
  for (int at = 0; at < whole; at += 8)
    desCrypt(2, key, bytes.data() + at, plain.data() + at);
  int length = 0;
  while (length < whole && plain[static_cast<size_t>(length)] != 0)
    ++length;
  return QString::fromLatin1(reinterpret_cast<const char *>(plain.data()), length);
}
