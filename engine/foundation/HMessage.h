#pragma once

#include <cstdint>
#include <iosfwd>

class HIOInterface;
class QString;

// A binary message of fixed size with one cursor for puts and gets alike.
// The At forms work at an offset and return the number of bytes covered;
// the forms without At work at the cursor and move it by that number.
// Puts and gets do not check bounds: check with fits or canGet first.
class HMessage
{
public:
  // size bytes, contents undefined.
  explicit HMessage(int size = 0);
  // A copy of size raw bytes; a null source gives an empty message.
  HMessage(const unsigned char *source, int size);
  // With copy, a copy of the buffer (owned by the message); without, the
  // buffer itself, freed with delete[] on destruction when owned is set.
  HMessage(unsigned char *buffer, int size, bool owned, bool copy);
  // The bytes that hex text gives (digits in pairs, any other character a
  // separator; a digit on its own is a byte of its value).  The text runs to
  // its zero byte when length is -1.
  explicit HMessage(const char *hexText, int length = -1);
  // The bytes of first followed by those of second.
  HMessage(const HMessage &first, const HMessage &second);
  // A message that owns its buffer is copied; one that does not is shared
  // (and the copy owns nothing).
  HMessage(const HMessage &other);
  HMessage &operator=(const HMessage &other);
  virtual ~HMessage();

  virtual int readFrom(HIOInterface &io);
  virtual int writeTo(HIOInterface &io);

  virtual int putUint32(uint32_t value, bool bigEndian);
  virtual int putUint32At(uint32_t value, int offset, bool bigEndian);
  virtual int getUint32(uint32_t &out, bool bigEndian);
  virtual int getUint32At(uint32_t &out, int offset, bool bigEndian);
  virtual int putInt32(int32_t value, bool bigEndian);
  virtual int putInt32At(int32_t value, int offset, bool bigEndian);
  virtual int getInt32(int32_t &out, bool bigEndian);
  virtual int getInt32At(int32_t &out, int offset, bool bigEndian);

  virtual int putUint16(uint32_t value, bool bigEndian);
  virtual int putUint16At(uint32_t value, int offset, bool bigEndian);
  virtual int getUint16(uint16_t &out, bool bigEndian);
  virtual int getUint16At(uint16_t &out, int offset, bool bigEndian);
  virtual int putInt16(int32_t value, bool bigEndian);
  virtual int putInt16At(int32_t value, int offset, bool bigEndian);
  virtual int getInt16(int16_t &out, bool bigEndian);
  virtual int getInt16At(int16_t &out, int offset, bool bigEndian);

  virtual int putUint8(uint8_t value);
  virtual int putUint8At(uint8_t value, int offset);
  virtual int getUint8(uint8_t &out);
  virtual int getUint8At(uint8_t &out, int offset);
  virtual int putInt8(int8_t value);
  virtual int putInt8At(int8_t value, int offset);
  virtual int getInt8(int8_t &out);
  virtual int getInt8At(int8_t &out, int offset);

  virtual int putBlock(const void *source, int length);
  virtual int putBlockAt(const void *source, int length, int offset);
  virtual int getBlock(void *destination, int length);
  virtual int getBlockAt(void *destination, int length, int offset);

  // Copies the text and its zero byte; returns its length plus 1.
  virtual int putString(const char *text);
  virtual int putStringAt(const char *text, int offset);
  // Copies at most maxLength bytes of the string at the offset (a longer
  // string comes without its zero byte); returns the stored string's length
  // plus 1.  A string that runs to the end of the buffer without a zero byte
  // ends there, and the count is the bytes up to the end.
  virtual int getString(char *destination, int maxLength);
  virtual int getStringAt(char *destination, int maxLength, int offset);

  // LEB128 puts are not supported: they write nothing and return 0.
  virtual int putULEB128(uint32_t value);
  virtual int putULEB128At(uint32_t value, int offset);
  // Unsigned LEB128 of at most 4 bytes; 0xFFFFFFFF when the fourth byte
  // still has bit 7 set or the buffer ends first (the count is then the
  // bytes up to the end).  LEB128 gets never read past the buffer.
  virtual int getULEB128(uint32_t &out);
  virtual int getULEB128At(uint32_t &out, int offset);
  virtual int putSLEB128(int32_t value);
  virtual int putSLEB128At(int32_t value, int offset);
  // Signed LEB128 of at most 4 bytes; 0x7FFFFFFF when the fourth byte still
  // has bit 7 set or the buffer ends first.
  virtual int getSLEB128(int32_t &out);
  virtual int getSLEB128At(int32_t &out, int offset);

  // -1 puts the cursor at start.
  virtual void setCursor(int position);
  virtual void setStart(int n);
  virtual void setTrailer(int n);

  unsigned char *data() const { return bytes; }
  uint32_t size() const { return length; }
  bool isEmpty() const { return length == 0; }
  bool isOwned() const { return owned; }
  int getCursor() const { return cursor; }
  int getStart() const { return start; }
  int getTrailer() const { return trailer; }
  unsigned char byteAt(int index) const { return bytes[index]; }
  // offset + n is within the buffer.
  bool fits(int offset, int n) const;
  // The cursor is at or past start and n bytes remain before the trailer.
  bool canGet(int n) const;
  // Hex dump of the whole buffer to standard output.
  void dump() const;
  // "0A FF 10": upper-case hex, one blank between bytes.
  void toHexText(QString &text) const;

private:
  void release();
  int advance(int n)
  {
    cursor += n;
    return n;
  }

  unsigned char *bytes = nullptr;
  uint32_t length = 0;
  bool owned = true;
  int32_t start = 0;
  int32_t trailer = 0;
  int32_t cursor = 0;
};

// Writes the message's bytes up to its first zero byte as text; a message
// without a buffer sets the stream's failure state.
std::ostream &operator<<(std::ostream &stream, const HMessage &message);
