#pragma once

#include <QString>

// DES (FIPS 46-3) on single 8-byte blocks, and the stored form of
// remembered passwords: the Latin-1 text, zero-padded to whole blocks,
// enciphered block by block and written as upper-case hex digits.

// Enciphers (mode 1) or deciphers (mode 2) one 8-byte block under an 8-byte
// key; the key's parity bits are ignored.  Any other mode copies the block.
void desCrypt(int mode, const unsigned char *key, const unsigned char *input, unsigned char *output);

// The settings key that holds the password key as 16 hex digits, and its
// default.
extern const char *const passwordKeySetting;      // "Environment/Security/Password Key"
extern const char *const defaultPasswordKeyText;  // "5A3C91E07BD2468F"

// Sets the key used by encryptPassword and decryptPassword from 16 hex
// digits (blanks allowed); false, and the key unchanged, for any other text.
// The settings layer calls this with the value of passwordKeySetting.
bool setPasswordKey(const QString &hexKey);
// The key in use, as 16 upper-case hex digits.
QString passwordKey();
// Back to the built-in default key.
void resetPasswordKey();

// The stored form of a password under the key in use, or under an explicit key.
QString encryptPassword(const QString &text);
QString encryptPassword(const QString &text, const unsigned char *key);
// The password of a stored form; only whole 8-byte blocks are read.
QString decryptPassword(const QString &stored);
QString decryptPassword(const QString &stored, const unsigned char *key);
