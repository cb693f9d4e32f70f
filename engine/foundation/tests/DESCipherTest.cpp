/*
 * Checks desCrypt against fixed vectors and against the openssl tool, then the stored form of
 * passwords built on DES. Two helpers turn hex text into bytes and back, so that cases can be
 * written as text. The password tests share one key, which setPasswordKey changes and
 * resetPasswordKey restores, while the plain DES tests pass their key with each call.
 */
#include "DESCipher.h"
#include "Encodings.h"

#include "ReferenceTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The first call has no output buffer and just counts, so the vector has its exact size before the
// second call fills it.
std::vector<unsigned char> fromHex(const char *text)
{
  std::vector<unsigned char> out(static_cast<size_t>(hexStringToBytes(text, nullptr)));
  hexStringToBytes(text, out.data());
  return out;
}

std::string toHex(const unsigned char *data, int n)
{
  // Room for two digits and a separator per byte, plus the final NUL; without separators only 2n +
  // 1 characters are used.
  std::vector<char> text(static_cast<size_t>(n) * 3 + 1);
  bytesToHexText(data, text.data(), n, false);
  return text.data();
}

// The password key outlives a single test, so it is reset on both sides: no test sees a key left
// by another, whatever the order.
class PasswordStore : public testing::Test
{
protected:
  void SetUp() override { resetPasswordKey(); }
  void TearDown() override { resetPasswordKey(); }
};

} // namespace

TEST(DESCipher, KnownBlocks)
{
  struct Case
  {
    const char *key;
    const char *plain;
    const char *cipher;
  };
  const Case cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
      // Parity bits do not count: 13 35 ... differs from 12 34 ... only in them.
      {"123457799BBCDFF0", "0123456789ABCDEF", "85E813540F0AB405"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.key);
    auto key = fromHex(c.key);
    auto plain = fromHex(c.plain);
    unsigned char out[8], back[8];
    desCrypt(1, key.data(), plain.data(), out);
    EXPECT_EQ(toHex(out, 8), c.cipher);
    desCrypt(2, key.data(), out, back);
    EXPECT_EQ(toHex(back, 8), c.plain);
  }
}

TEST(DESCipher, AgreesWithOpenssl)
{
  std::string openssl = ReferenceTool::requireTool("openssl");
  ASSERT_FALSE(openssl.empty());
  const char *keys[] = {"5A3C91E07BD2468F", "0E329232EA6D0D73", "FEDCBA9876543210"};
  std::string plain;
  // 37 is odd, so the 64 byte values are all different, and so are the eight blocks made from
  // them.
  for (int i = 0; i < 64; ++i)
    plain += static_cast<char>(i * 37 + 11);
  for (const char *keyText : keys)
  {
    SCOPED_TRACE(keyText);
    auto key = fromHex(keyText);
    std::string ours(plain.size(), 0);
    for (size_t at = 0; at < plain.size(); at += 8)
      desCrypt(1, key.data(), reinterpret_cast<const unsigned char *>(plain.data()) + at,
               reinterpret_cast<unsigned char *>(&ours[at]));
    // -nopad keeps the output at 64 bytes, with no padding block added. Single DES lives in
    // OpenSSL's legacy provider, and once a provider is named the default one has to be named too.
    std::string reference = ReferenceTool::runTool(
        {openssl, "enc", "-des-ecb", "-nopad", "-K", keyText, "-provider", "legacy", "-provider", "default"}, plain);
    EXPECT_EQ(toHex(reinterpret_cast<const unsigned char *>(ours.data()), 64),
              toHex(reinterpret_cast<const unsigned char *>(reference.data()), static_cast<int>(reference.size())));
  }
}

TEST_F(PasswordStore, StoredFormLengthsAndRoundTrip)
{
  struct Case
  {
    QString password;
    int storedDigits;
  };
  // A password takes length / 8 + 1 blocks, as at least one zero byte follows it: 7 letters fit
  // one block (16 digits), 8 need a second (32), and 25 need four (64).
  const Case cases[] = {
      {"", 16},
      {"secret7", 16},
      {"secret78", 32},
      {"a much longer pass phrase", 64},
      {QString::fromLatin1("caf\xe9"), 16},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.password.toStdString());
    QString stored = encryptPassword(c.password);
    EXPECT_EQ(stored.size(), c.storedDigits);
    EXPECT_EQ(stored, stored.toUpper());
    EXPECT_EQ(decryptPassword(stored), c.password);
  }
}

TEST_F(PasswordStore, PasswordStoreIsTheSettingDefault)
{
  EXPECT_STREQ(passwordKeySetting, "Environment/Security/Password Key");
  EXPECT_EQ(passwordKey(), QString::fromLatin1(defaultPasswordKeyText));
  // The stored form under the default key equals DES under 5A3C91E07BD2468F,
  // so passwords stored before the key became a setting still read back.
  auto key = fromHex("5A3C91E07BD2468F");
  unsigned char block[8] = {'p', 'w', 0, 0, 0, 0, 0, 0}, out[8];
  desCrypt(1, key.data(), block, out);
  EXPECT_EQ(encryptPassword("pw").toStdString(), toHex(out, 8));
  EXPECT_EQ(encryptPassword("pw", key.data()), encryptPassword("pw"));
}

TEST_F(PasswordStore, KeyFromSetting)
{
  QString storedUnderDefault = encryptPassword("hunter2");
  EXPECT_TRUE(setPasswordKey("01 23 45 67 89 ab cd ef"));
  EXPECT_EQ(passwordKey(), "0123456789ABCDEF");
  QString storedUnderNew = encryptPassword("hunter2");
  EXPECT_NE(storedUnderNew, storedUnderDefault);
  EXPECT_EQ(decryptPassword(storedUnderNew), "hunter2");
  // The old text still has whole blocks, so it decrypts to something, just not to the password.
  EXPECT_NE(decryptPassword(storedUnderDefault), "hunter2");

  // Too short, too long (9 bytes), or holding a character that is no hex digit: each is refused.
  for (const char *bad : {"", "0123", "0123456789ABCDEF00", "0123456789ABCDEG", "not a key"})
  {
    EXPECT_FALSE(setPasswordKey(bad)) << bad;
    EXPECT_EQ(passwordKey(), "0123456789ABCDEF") << "a bad value keeps the key";
  }
  resetPasswordKey();
  EXPECT_EQ(decryptPassword(storedUnderDefault), "hunter2");
}

TEST_F(PasswordStore, PartialBlocksAreIgnored)
{
  QString stored = encryptPassword("sixteen chars!!!"); // 16 letters: 3 blocks
  ASSERT_EQ(stored.size(), 48);
  // Cut into the last block: only the two whole blocks are read.
  EXPECT_EQ(decryptPassword(stored.left(44)), "sixteen chars!!!");
  // 20 digits are 10 bytes, so one whole block counts; 10 digits are 5 bytes, so none does.
  EXPECT_EQ(decryptPassword(stored.left(20)), "sixteen ");
  EXPECT_EQ(decryptPassword(stored.left(10)), "");
  EXPECT_EQ(decryptPassword(""), "");
  EXPECT_EQ(decryptPassword("zz"), "");
}
