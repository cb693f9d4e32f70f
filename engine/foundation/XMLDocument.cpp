#include "XMLDocument.h"

#include "XMLCDATASection.h"
#include "XMLComment.h"
#include "XMLData.h"
#include "XMLElement.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Character classes as the C locale has them, whatever locale the program
// runs in, so that a document reads the same everywhere.
inline bool isAlpha(unsigned char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isAlnum(unsigned char c)
{
  return isAlpha(c) || (c >= '0' && c <= '9');
}

inline bool isNameChar(unsigned char c)
{
  return isAlnum(c) || c == '-' || c == ':' || c == '_' || c == '.';
}

// The characters of a public identifier: letters, digits, space, carriage
// return, line feed and -'()+,./:=?;!*#@$_%.
inline bool isPublicIdentifierChar(unsigned char c)
{
  return isAlnum(c) || c == ' ' || c == '\r' || c == '\n' || (c != 0 && strchr("-'()+,./:=?;!*#@$_%", c));
}

inline bool isSpace(unsigned char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

inline int digitValue(unsigned char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  return -1;
}

// Appends the UTF-8 form of code point c (at most 4 bytes).
char *putUtf8(char *o, uint32_t c)
{
  if (c < 0x80) {
    *o++ = char(c);
  } else if (c < 0x800) {
    *o++ = char(0xC0 | (c >> 6));
    *o++ = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *o++ = char(0xE0 | (c >> 12));
    *o++ = char(0x80 | ((c >> 6) & 0x3F));
    *o++ = char(0x80 | (c & 0x3F));
  } else {
    *o++ = char(0xF0 | (c >> 18));
    *o++ = char(0x80 | ((c >> 12) & 0x3F));
    *o++ = char(0x80 | ((c >> 6) & 0x3F));
    *o++ = char(0x80 | (c & 0x3F));
  }
  return o;
}

// The length of the well-formed UTF-8 sequence at s (at most n bytes), or 0.
size_t utf8SequenceLength(const unsigned char *s, size_t n)
{
  unsigned char b = s[0];
  size_t length;
  uint32_t min;
  uint32_t c;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, min = 0x80, c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, min = 0x800, c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, min = 0x10000, c = b & 0x07;
  } else {
    return 0;
  }
  if (n < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80)
      return 0;
    c = (c << 6) | (s[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  return length;
}

// Whether XML allows the character c in a document, as text or as a
// reference: tab, line feed, carriage return and everything from the blank
// up, but no surrogate and neither U+FFFE nor U+FFFF.
inline bool isXmlCharacter(uint32_t c)
{
  if (c < 0x20)
    return c == '\t' || c == '\n' || c == '\r';
  return !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The first byte of [s, e) that is no part of a character XML allows in a
// document: a control character other than tab, line feed and carriage
// return (NUL included), and, when the text is UTF-8, a byte that starts no
// well-formed sequence or one that encodes U+FFFE or U+FFFF.  Null when all
// are allowed.  Runs of plain printable ASCII are passed over 16 bytes at a
// time.
const char *firstBadCharacter(const char *s, const char *e, bool utf8)
{
  const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
  const unsigned char *end = reinterpret_cast<const unsigned char *>(e);
  while (u < end) {
#if defined(__SSE2__)
    // Signed, a byte below 0x20 is a control character or (negative) one
    // from 0x80 up; tab, line feed and carriage return are taken out again.
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - u >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u));
      const __m128i allowed = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                           _mm_cmpeq_epi8(v, cr));
      const __m128i special = _mm_andnot_si128(allowed, _mm_cmplt_epi8(v, blank));
      const int mask = _mm_movemask_epi8(special);
      if (mask) {
        u += __builtin_ctz(unsigned(mask));
        break;
      }
      u += 16;
    }
#endif
    while (u < end && ((*u >= 0x20 && *u < 0x80) || *u == '\n' || *u == '\t' || *u == '\r'))
      ++u;
    if (u >= end)
      return nullptr;
    const unsigned char b = *u;
    if (b < 0x80) // a control character
      return reinterpret_cast<const char *>(u);
    if (!utf8) {
      ++u;
      continue;
    }
    const size_t length = utf8SequenceLength(u, size_t(end - u));
    // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
    if (!length || (length == 3 && b == 0xEF && u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))
      return reinterpret_cast<const char *>(u);
    u += length;
  }
  return nullptr;
}

// Whether the XML declaration at the start of the text names an encoding
// other than UTF-8 (whose bytes from 0x80 up are then not checked as UTF-8).
bool declaresOtherEncoding(const char *s, const char *e)
{
  if (e - s < 6 || memcmp(s, "<?xml", 5) != 0 || !isSpace(static_cast<unsigned char>(s[5])))
    return false;
  const char *close = static_cast<const char *>(memchr(s, '>', size_t(e - s)));
  if (!close)
    return false;
  const std::string declaration(s, size_t(close - s));
  size_t at = declaration.find("encoding");
  if (at == std::string::npos)
    return false;
  at += 8;
  while (at < declaration.size() && (isSpace(static_cast<unsigned char>(declaration[at])) || declaration[at] == '='))
    ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
    return false;
  const size_t stop = declaration.find(declaration[at], at + 1);
  if (stop == std::string::npos)
    return false;
  std::string name = declaration.substr(at + 1, stop - at - 1);
  for (char &c : name)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return name != "UTF-8" && name != "UTF8";
}

// The length of the non-ASCII character at s when it may stand in a name
// (first: at its start), or 0.  The text is known to be well-formed UTF-8.
size_t nonAsciiNameCharacter(const char *s, const char *e, bool first)
{
  const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
  const size_t length = utf8SequenceLength(u, size_t(e - s));
  if (!length)
    return 0;
  uint32_t c = u[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i)
    c = (c << 6) | (u[i] & 0x3F);
  const bool start = (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
                     (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
                     (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
                     (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
  const bool other = c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
  return start || (!first && other) ? length : 0;
}

// Names of entities: letters, '_', ':' and any non-ASCII byte start one;
// digits, '-' and '.' may follow.
inline bool isEntityNameStart(unsigned char c)
{
  return isAlpha(c) || c == '_' || c == ':' || c >= 0x80;
}

inline bool isEntityNameChar(unsigned char c)
{
  return isEntityNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The parse errors, as XMLDocument::parse reports them.
enum ParseError {
  NoError = 0,
  BadTagName = 1,
  TagNameMismatch = 2,
  NestingTooDeep = 3,
  BadCharacterReference = 4,
  BadDeclaration = 5,
  BadEntityReference = 6,
  UndefinedEntity = 7,
  BadCharacter = 8,
  AttributeWithoutValue = 9,
  BadDoctype = 10,
  BadComment = 11,
  LessThanInValue = 12,
  CdataEndInText = 13,
  ContentOutsideRoot = 14,
  BadEndTag = 15,
  DuplicateAttribute = 16,
  UnterminatedComment = 17,
  UnterminatedProcessingInstruction = 18,
  UnterminatedMarkup = 19,
  RecursiveEntity = 20,
};

inline bool isPredefinedEntity(std::string_view name)
{
  return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

bool numericReference(const char *s, const char *e, uint32_t &value, size_t &length, bool &hex);

// The general entities a reference may name: those the internal subset
// declares, or any name at all (anyName) when declarations the parser does
// not read (an external subset, the text of a parameter entity) may declare
// it.  A reference to an internal entity stands for its replacement text,
// whose own references must name entities too, and never the entity
// itself.  In content the replacement text must itself be content (its
// elements closed within it, its comments, sections and processing
// instructions whole); in an attribute value it must hold no '<'.
struct EntityNames {
  bool anyName = false;
  std::set<std::string, std::less<>> declared;
  // The replacement text of each internal general entity (its first
  // declaration binds).
  std::map<std::string, std::string, std::less<>> values;
  // Internal entities whose replacement text was found good, in content
  // and in attribute values.
  mutable std::set<std::string, std::less<>> goodInContent, goodInAttribute;

  // The error a reference to name is, or NoError.
  ParseError use(std::string_view name, bool attribute = false) const
  {
    std::vector<std::string_view> open;
    return use(name, attribute, open);
  }

private:
  ParseError use(std::string_view name, bool attribute, std::vector<std::string_view> &open) const
  {
    if (isPredefinedEntity(name))
      return NoError;
    if (declared.find(name) == declared.end())
      return anyName ? NoError : UndefinedEntity;
    const auto value = values.find(name);
    auto &good = attribute ? goodInAttribute : goodInContent;
    if (value == values.end() || good.find(name) != good.end())
      return NoError;
    if (std::find(open.begin(), open.end(), name) != open.end())
      return RecursiveEntity;
    if (open.size() >= 64)
      return NestingTooDeep;
    open.push_back(name);
    const std::string &text = value->second;
    const ParseError error = attribute ? attributeText(text, open) : contentText(text, open);
    open.pop_back();
    if (error == NoError)
      good.emplace(name);
    return error;
  }

  // The reference at text[at] ('&'): the error it is, with at moved past it.
  ParseError reference(const std::string &text, size_t &at, bool attribute, std::vector<std::string_view> &open) const
  {
    const char *s = text.data() + at, *e = text.data() + text.size();
    if (s + 1 < e && s[1] == '#') {
      uint32_t code;
      size_t length;
      bool hex;
      if (!numericReference(s, e, code, length, hex))
        return BadCharacterReference;
      at += length;
      return NoError;
    }
    const size_t semicolon = text.find(';', at);
    if (semicolon == std::string::npos)
      return BadEntityReference;
    const std::string_view inner(text.data() + at + 1, semicolon - at - 1);
    bool wellFormed = !inner.empty() && isEntityNameStart(static_cast<unsigned char>(inner[0]));
    for (char c : inner)
      wellFormed = wellFormed && isEntityNameChar(static_cast<unsigned char>(c));
    if (!wellFormed)
      return BadEntityReference;
    at = semicolon + 1;
    return use(inner, attribute, open);
  }

  // Replacement text inside an attribute value.
  ParseError attributeText(const std::string &text, std::vector<std::string_view> &open) const
  {
    if (text.find('<') != std::string::npos)
      return LessThanInValue;
    for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at)) {
      const ParseError error = reference(text, at, true, open);
      if (error != NoError)
        return error;
    }
    return NoError;
  }

  static size_t nameEnd(const std::string &text, size_t at)
  {
    if (at >= text.size() || !isEntityNameStart(static_cast<unsigned char>(text[at])))
      return at;
    while (at < text.size() && isEntityNameChar(static_cast<unsigned char>(text[at])))
      ++at;
    return at;
  }

  static size_t blanksEnd(const std::string &text, size_t at)
  {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
    return at;
  }

  // Replacement text in content: text, references, elements (each closed
  // within the text), comments, CDATA sections and processing
  // instructions.
  ParseError contentText(const std::string &text, std::vector<std::string_view> &open) const
  {
    std::vector<std::string_view> elements;
    size_t at = 0;
    const size_t n = text.size();
    auto startsWith = [&](size_t i, const char *word) { return text.compare(i, strlen(word), word) == 0; };
    while (at < n) {
      const char c = text[at];
      if (c == '&') {
        const ParseError error = reference(text, at, false, open);
        if (error != NoError)
          return error;
        continue;
      }
      if (c == ']' && startsWith(at, "]]>"))
        return CdataEndInText;
      if (c != '<') {
        ++at;
        continue;
      }
      if (startsWith(at, "<!--")) {
        const size_t close = text.find("--", at + 4);
        if (close == std::string::npos)
          return UnterminatedComment;
        if (close + 2 >= n || text[close + 2] != '>')
          return BadComment;
        at = close + 3;
      } else if (startsWith(at, "<![CDATA[")) {
        const size_t close = text.find("]]>", at + 9);
        if (close == std::string::npos)
          return UnterminatedMarkup;
        at = close + 3;
      } else if (startsWith(at, "<?")) {
        const size_t target = nameEnd(text, at + 2);
        const size_t close = text.find("?>", at + 2);
        if (target == at + 2 || close == std::string::npos || (target != close && blanksEnd(text, target) == target))
          return close == std::string::npos ? UnterminatedProcessingInstruction : BadTagName;
        at = close + 2;
      } else if (startsWith(at, "</")) {
        const size_t nameStop = nameEnd(text, at + 2);
        const std::string_view name(text.data() + at + 2, nameStop - at - 2);
        at = blanksEnd(text, nameStop);
        if (name.empty() || at >= n || text[at] != '>')
          return BadEndTag;
        if (elements.empty() || elements.back() != name)
          return TagNameMismatch;
        elements.pop_back();
        ++at;
      } else {
        const size_t nameStop = nameEnd(text, at + 1);
        if (nameStop == at + 1)
          return BadTagName;
        const std::string_view name(text.data() + at + 1, nameStop - at - 1);
        at = nameStop;
        std::vector<std::string_view> attributes;
        for (;;) {
          const size_t blank = at;
          at = blanksEnd(text, at);
          if (at >= n)
            return BadTagName;
          if (text[at] == '>') {
            elements.push_back(name);
            ++at;
            break;
          }
          if (startsWith(at, "/>")) {
            at += 2;
            break;
          }
          const size_t attributeStop = nameEnd(text, at);
          if (at == blank || attributeStop == at)
            return BadTagName;
          const std::string_view attribute(text.data() + at, attributeStop - at);
          if (std::find(attributes.begin(), attributes.end(), attribute) != attributes.end())
            return DuplicateAttribute;
          attributes.push_back(attribute);
          at = blanksEnd(text, attributeStop);
          if (at >= n || text[at] != '=')
            return AttributeWithoutValue;
          at = blanksEnd(text, at + 1);
          if (at >= n || (text[at] != '"' && text[at] != '\''))
            return AttributeWithoutValue;
          const size_t close = text.find(text[at], at + 1);
          if (close == std::string::npos)
            return BadTagName;
          const std::string value = text.substr(at + 1, close - at - 1);
          if (value.find('<') != std::string::npos)
            return LessThanInValue;
          for (size_t r = value.find('&'); r != std::string::npos; r = value.find('&', r)) {
            const ParseError error = reference(value, r, true, open);
            if (error != NoError)
              return error;
          }
          at = close + 1;
        }
      }
    }
    return elements.empty() ? NoError : TagNameMismatch;
  }
};

// A '&' at s that starts neither a predefined nor a numeric reference: the
// error it is.  An entity reference of the right form ('&', a name, ';') to
// an entity that names may hold is taken as a literal '&' (NoError).
ParseError otherReference(const char *s, const char *e, const EntityNames &names, bool attribute = false)
{
  const char *q = s + 1;
  if (q >= e || !isEntityNameStart(static_cast<unsigned char>(*q)))
    return BadEntityReference;
  while (q < e && isEntityNameChar(static_cast<unsigned char>(*q)))
    ++q;
  if (q >= e || *q != ';')
    return BadEntityReference;
  return names.use(std::string_view(s + 1, size_t(q - s - 1)), attribute);
}

// A numeric reference at s ("&#" already seen at s[0], s[1]): its code point
// and its length, or false when it is malformed or names no character.
bool numericReference(const char *s, const char *e, uint32_t &value, size_t &length, bool &hex)
{
  const char *q = s + 2;
  unsigned base = 10;
  hex = false;
  if (q < e && *q == 'x') {
    base = 16;
    hex = true;
    ++q;
  }
  const char *digits = q;
  value = 0;
  while (q < e && *q != ';') {
    int d = digitValue(static_cast<unsigned char>(*q));
    if (d < 0 || unsigned(d) >= base)
      return false;
    value = value * base + unsigned(d);
    if (value > 0x10FFFF)
      return false;
    ++q;
  }
  if (q >= e || q == digits)
    return false;
  if (!isXmlCharacter(value))
    return false;
  length = size_t(q + 1 - s);
  return true;
}

// Decodes the references of [s, s + n) into out (at least n bytes), with
// the line ends of XML: a carriage return and line feed, or a carriage
// return alone, become one line feed (a carriage return written as a
// reference stays).  Returns the decoded length, or SIZE_MAX with *bad at
// the reference when a numeric reference is malformed or names a character
// XML does not allow.
//
// Earlier versions of the writer wrote each byte of a UTF-8 sequence as its
// own hexadecimal reference ("&#xc3;&#xa9;" for U+00E9); a run of such
// references that together form one well-formed sequence is read as those
// bytes, so that files written then still read as they were meant.
//
// In an attribute value (attribute set) a '<' is an error.  Tabs and line
// feeds written as they are stay in the value, as the readers of values
// that span lines (macro lists, loop lists) expect.
template <bool attribute>
size_t decodeReferences(const char *s, size_t n, char *out, const char **bad, ParseError *code,
                        const EntityNames &entities)
{
  const char *e = s + n;
  char *o = out;
  while (s < e) {
    // Copy the run of plain bytes in one go.
    const char *run = s;
    while (s < e && *s != '&' && *s != '\r' && !(attribute && *s == '<'))
      ++s;
    if (s != run) {
      memcpy(o, run, size_t(s - run));
      o += s - run;
    }
    if (s >= e)
      break;
    if (*s == '\r') {
      *o++ = '\n';
      ++s;
      if (s < e && *s == '\n')
        ++s;
      continue;
    }
    if (attribute && *s == '<') {
      *bad = s;
      *code = LessThanInValue;
      return SIZE_MAX;
    }
    size_t rest = size_t(e - s);
    if (rest >= 4 && s[1] == 'l' && s[2] == 't' && s[3] == ';') {
      *o++ = '<';
      s += 4;
      continue;
    }
    if (rest >= 4 && s[1] == 'g' && s[2] == 't' && s[3] == ';') {
      *o++ = '>';
      s += 4;
      continue;
    }
    if (rest >= 5 && memcmp(s + 1, "amp;", 4) == 0) {
      *o++ = '&';
      s += 5;
      continue;
    }
    if (rest >= 6 && memcmp(s + 1, "apos;", 5) == 0) {
      *o++ = '\'';
      s += 6;
      continue;
    }
    if (rest >= 6 && memcmp(s + 1, "quot;", 5) == 0) {
      *o++ = '"';
      s += 6;
      continue;
    }
    if (rest >= 2 && s[1] == '#') {
      uint32_t value;
      size_t length;
      bool hex;
      if (!numericReference(s, e, value, length, hex)) {
        *bad = s;
        *code = BadCharacterReference;
        return SIZE_MAX;
      }
      if (hex && value >= 0xC2 && value <= 0xF4) {
        // Perhaps the first byte of a sequence written byte by byte.
        unsigned char bytes[4] = {static_cast<unsigned char>(value), 0, 0, 0};
        const char *q = s + length;
        size_t count = 1;
        size_t lengths[4] = {length, 0, 0, 0};
        while (count < 4 && q + 1 < e && q[0] == '&' && q[1] == '#') {
          uint32_t next;
          size_t nextLength;
          bool nextHex;
          if (!numericReference(q, e, next, nextLength, nextHex) || !nextHex || next < 0x80 || next > 0xBF)
            break;
          bytes[count] = static_cast<unsigned char>(next);
          lengths[count++] = nextLength;
          q += nextLength;
        }
        size_t sequence = utf8SequenceLength(bytes, count);
        if (sequence) {
          for (size_t i = 0; i < sequence; ++i) {
            *o++ = char(bytes[i]);
            s += lengths[i];
          }
          continue;
        }
      }
      // A reference is never shorter than the UTF-8 form it stands for.
      o = putUtf8(o, value);
      s += length;
      continue;
    }
    // Starts no reference XML knows: an error, or a literal '&' for an
    // entity a document type may declare.
    const ParseError error = otherReference(s, e, entities, attribute);
    if (error != NoError) {
      *bad = s;
      *code = error;
      return SIZE_MAX;
    }
    *o++ = '&';
    ++s;
  }
  return size_t(o - out);
}

// A decoded copy of [s, s + n), or null with *bad and *code set when a
// reference is bad.
template <bool attribute>
char *decodedCopy(const char *s, size_t n, const char **bad, ParseError *code, const EntityNames &entities)
{
  char *copy = new char[n + 1];
  size_t length = decodeReferences<attribute>(s, n, copy, bad, code, entities);
  if (length == SIZE_MAX) {
    delete[] copy;
    return nullptr;
  }
  copy[length] = 0;
  return copy;
}

// A copy of [s, s + n) with the line ends of XML (see decodeReferences);
// comments and CDATA sections hold no references.
char *lineEndCopy(const char *s, size_t n)
{
  const char *cr = static_cast<const char *>(memchr(s, '\r', n));
  if (!cr)
    return xmlStringCopy(s, n);
  char *copy = new char[n + 1];
  char *o = copy;
  const char *e = s + n;
  while (s < e) {
    if (*s != '\r') {
      *o++ = *s++;
      continue;
    }
    *o++ = '\n';
    ++s;
    if (s < e && *s == '\n')
      ++s;
  }
  *o = 0;
  return copy;
}

bool isWhitespaceOnly(const char *s, const char *e)
{
  while (s < e && isSpace(static_cast<unsigned char>(*s)))
    ++s;
  return s == e;
}

// One parse: a single forward pass with one cursor over a NUL-terminated text.
class Parser
{
public:
  Parser(XMLDocument *document, const char *text, const char *textEnd)
    : doc(document), keep(document->keepCharacterData), keepWhitespace(document->keepWhitespaceText), begin(text),
      end(textEnd),
      p(text), lineBase(text)
  {
    // A carriage return alone ends a line too; most texts have none (a
    // carriage return before a line feed ends the line with it), and their
    // lines are counted by line feeds alone.
    for (const char *cr = text; (cr = static_cast<const char *>(memchr(cr, '\r', size_t(end - cr)))) != nullptr; ++cr) {
      if (cr[1] != '\n') {
        loneCarriageReturns = true;
        break;
      }
    }
  }

  ~Parser()
  {
    // Open elements are not attached to anything yet: discard them.
    for (Open &open : stack)
      delete open.element;
  }

  void run();

  XMLNode *takeResult()
  {
    XMLNode *r = result;
    result = nullptr;
    return r;
  }

  int error = 0;
  int errorLine = 0;
  int errorColumn = 0;

private:
  struct Open
  {
    XMLElement *element;
    XMLNode *lastChild;
  };

  // Line feeds before position q; positions are asked for in increasing order.
  int lineAt(const char *q)
  {
    if (loneCarriageReturns) {
      for (; lineBase < q; ++lineBase) {
        if (*lineBase == '\n' || (*lineBase == '\r' && lineBase[1] != '\n')) {
          ++line;
          lineStart = lineBase + 1;
        }
      }
      return line;
    }
    while (lineBase < q) {
      const void *nl = memchr(lineBase, '\n', size_t(q - lineBase));
      if (!nl) {
        lineBase = q;
        break;
      }
      ++line;
      lineBase = static_cast<const char *>(nl) + 1;
      lineStart = lineBase;
    }
    return line;
  }

  void skipSpace()
  {
    while (*p && isSpace(static_cast<unsigned char>(*p)))
      ++p;
  }

  size_t readName()
  {
    const char *s = p;
    for (;;) {
      while (isNameChar(static_cast<unsigned char>(*p)))
        ++p;
      if (static_cast<unsigned char>(*p) < 0x80)
        break;
      const size_t n = nonAsciiNameCharacter(p, end, p == s);
      if (!n)
        break;
      p += n;
    }
    return size_t(p - s);
  }

  void fail(int code, const char *at)
  {
    error = code;
    errorLine = lineAt(at);
    errorColumn = int(at - lineStart);
  }

  // A bad reference in text that runs to the end of the document, with no
  // ';' after it, is where the document was cut off: no error of its own.
  void failInText(int code, const char *at, const char *stop)
  {
    if (stop == end && !memchr(at, ';', size_t(end - at))) {
      stopped = true;
      p = end;
    } else
      fail(code, at);
  }

  void append(XMLNode *node)
  {
    Open &top = stack.back();
    node->parent = top.element;
    if (top.lastChild)
      top.lastChild->nextSibling = node;
    else
      top.element->firstChild = node;
    top.lastChild = node;
  }

  void close()
  {
    XMLElement *element = stack.back().element;
    stack.pop_back();
    if (stack.empty()) {
      delete result;
      result = element;
    } else {
      append(element);
    }
  }

  void runMarkup();
  bool readDeclaration();
  bool externalIdentifier();
  bool quotedLiteral();
  void skipProcessingInstruction();
  // The internal subset of a document type, from its '[' to the '>' that
  // ends the document type: every declaration in it must be well-formed,
  // though none is used.  False after an error or at the end of the text.
  bool internalSubset();
  bool markupDeclaration();
  bool elementDeclaration();
  bool contentParticle(int depth);
  bool attributeListDeclaration();
  bool entityDeclaration();
  bool notationDeclaration();
  bool declaredName();
  bool nameToken();
  bool requiredSpace();
  bool keyword(const char *word);
  bool declarationEnd();
  bool literal(bool publicIdentifier);
  bool entityValue();
  bool defaultValue();
  bool quotedSubsetValue(char refused);
  bool subsetExternalIdentifier(bool publicAlone);
  bool badSubset();
  // An entity value's text with its numeric references made characters.
  std::string replacementText(const char *from, const char *to);
  void startTag();
  void endTag();
  void text();

  XMLDocument *doc;
  bool keep;
  bool keepWhitespace;
  const char *begin;
  const char *end;
  const char *p;
  const char *lineBase;
  const char *lineStart = begin;
  int line = 0;
  bool loneCarriageReturns = false;
  bool stopped = false;
  // The entities a reference may name.  References to them are kept as
  // written.  With no document type only the predefined ones are known; an
  // internal subset declares its own; with an external subset or a
  // parameter entity reference, declarations not read may declare any
  // (unless the document says it is standalone).
  EntityNames entities;
  bool standalone = false;
  bool parameterReferenced = false;
  // The first reference in an attribute default to an entity not declared
  // before it: an error once the subset shows that every declaration is
  // read.
  const char *undeclaredInDefault = nullptr;
  ParseError undeclaredInDefaultError = NoError;
  // The document type seen (one is allowed, before the root), whether it
  // names an external subset, and the parameter entities its internal
  // subset declares: the replacement text of each internal one (numeric
  // references expanded), an external one with no text of its own.
  bool doctypeSeen = false;
  bool externalSubset = false;
  std::map<std::string, std::pair<bool, std::string>> parameterEntities;
  // While the replacement text of a parameter entity is checked: whether
  // it was found bad (its places are not the document's).
  bool inReplacement = false;
  bool replacementBad = false;
  // Where the markup being read began, for markup cut off after the root.
  const char *markupStart = nullptr;
  // The text of the last system literal of the internal subset.
  const char *systemLiteral = nullptr;
  const char *systemLiteralEnd = nullptr;
  std::vector<Open> stack;
  XMLNode *result = nullptr;
};

void Parser::run()
{
  runMarkup();
  // Markup cut off after a whole root element: the document is not cut off
  // in its root, so the markup is no part of it.
  if (stopped && !error && stack.empty() && result && markupStart)
    fail(UnterminatedMarkup, markupStart);
}

void Parser::runMarkup()
{
  skipSpace();
  if (*p != '<')
    return;
  while (p < end && !error) {
    if (*p != '<') {
      text();
      continue;
    }
    markupStart = p;
    if (p[1] == '?') {
      p += 2;
      const char *name = p;
      size_t length = readName();
      if (length == 3 && memcmp(name, "xml", 3) == 0) {
        if (!readDeclaration()) {
          fail(5, name - 2);
          return;
        }
      } else if (!length || !(isAlpha(static_cast<unsigned char>(*name)) || *name == '_' || *name == ':' ||
                              static_cast<unsigned char>(*name) >= 0x80) ||
                 (length == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l')) {
        // A target must be a name, and "xml" in any case is kept for the
        // declaration.
        if (!length && p >= end) {
          stopped = true;
          return;
        }
        fail(BadTagName, p); // a processing instruction names its target
        return;
      } else if (!isSpace(static_cast<unsigned char>(*p)) && !(p[0] == '?' && p[1] == '>')) {
        if (p >= end) {
          stopped = true;
          return;
        }
        fail(BadTagName, p); // the target is a whole name
        return;
      } else {
        // Other processing instructions mean nothing here: skipped whole.
        const char *start = name - 2;
        skipProcessingInstruction();
        const bool closed = p - start >= 4 && p[-2] == '?' && p[-1] == '>';
        if (!closed && stack.empty() && result) {
          fail(UnterminatedProcessingInstruction, start);
          return;
        }
      }
    } else if (strncmp(p, "<!--", 4) == 0) {
      p += 4;
      // Two hyphens end a comment: they must be followed by '>'.
      const char *close = strstr(p, "--");
      if (close && close + 2 < end && close[2] != '>') {
        fail(BadComment, close);
        return;
      }
      if (close && close + 2 >= end)
        close = nullptr; // cut off before the '>'
      // A document cut off inside its root has no root; one whose root is
      // whole is not cut off but ends in an unterminated comment.
      if (!close && stack.empty() && result) {
        fail(UnterminatedComment, p - 4);
        return;
      }
      const char *stop = close ? close : end;
      if (keep && !stack.empty()) {
        XMLComment *comment = new XMLComment(lineEndCopy(p, size_t(stop - p)));
        comment->line = lineAt(p - 4);
        append(comment);
      }
      p = close ? close + 3 : end;
    } else if (strncmp(p, "<![CDATA[", 9) == 0) {
      if (stack.empty()) {
        fail(ContentOutsideRoot, p);
        return;
      }
      p += 9;
      const char *close = strstr(p, "]]>");
      const char *stop = close ? close : end;
      if (!stack.empty()) {
        XMLCDATASection *cdata = new XMLCDATASection(lineEndCopy(p, size_t(stop - p)));
        cdata->line = lineAt(p - 9);
        append(cdata);
      }
      p = close ? close + 3 : end;
    } else if (p[1] == '!') {
      if (strncmp(p, "<!DOCTYPE", 9) == 0 && isSpace(static_cast<unsigned char>(p[9]))) {
        // One document type, before the root element.
        if (doctypeSeen || result || !stack.empty()) {
          fail(BadDoctype, p);
          return;
        }
        doctypeSeen = true;
        p += 9;
        skipSpace();
        const char *name = p;
        // The name starts as names do (not with a digit, '-' or '.').
        const bool nameStart = p < end && isEntityNameStart(static_cast<unsigned char>(*p));
        size_t length = readName();
        if (p >= end) {
          stopped = true; // cut off in the document type
          return;
        }
        if (!length || !nameStart || (*p != '>' && *p != '[' && !isSpace(static_cast<unsigned char>(*p)))) {
          fail(BadDoctype, nameStart ? p : name);
          return;
        }
        skipSpace();
        if (*p == '>') {
          delete[] doc->doctype;
          doc->doctype = xmlStringCopy(name, length);
          ++p;
        } else {
          // An external identifier or an internal subset: only the names
          // of its general entities are used, but its markup must not be
          // taken for the document's.
          const char *identifier = p;
          if (!externalIdentifier())
            return;
          externalSubset = p != identifier;
          skipSpace();
          if (*p == '>') {
            ++p;
          } else if (*p == '[') {
            if (!internalSubset())
              return;
          } else if (p >= end) {
            stopped = true;
            return;
          } else {
            fail(BadDoctype, p);
            return;
          }
          entities.anyName = (externalSubset || parameterReferenced) && !standalone;
          if (undeclaredInDefault && (!entities.anyName || undeclaredInDefaultError != UndefinedEntity)) {
            fail(undeclaredInDefaultError, undeclaredInDefault);
            return;
          }
        }
      } else {
        // No markup XML knows ("<!-" with one hyphen, "<!ENTITY" outside a
        // document type, ...), unless the text ends in the beginning of some.
        const size_t rest = size_t(end - p);
        if ((rest < 4 && memcmp(p, "<!--", rest) == 0) || (rest < 9 && memcmp(p, "<![CDATA[", rest) == 0) ||
            (rest < 10 && memcmp(p, "<!DOCTYPE ", rest) == 0)) {
          stopped = true;
          return;
        }
        fail(BadTagName, p + 1);
        return;
      }
    } else if (p[1] == '/') {
      endTag();
    } else {
      startTag();
    }
    if (error || stopped)
      return;
    text();
  }
}

bool Parser::readDeclaration()
{
  // The declaration opens the document, and holds a version, then perhaps
  // an encoding, then perhaps a standalone flag, each with a value of its
  // own form, apart by blanks.
  if (p - 5 != begin)
    return false;
  static const char *const names[] = {"version", "encoding", "standalone"};
  int next = 0;
  for (;;) {
    const char *before = p;
    skipSpace();
    if (*p == '?') {
      ++p;
      if (*p != '>')
        return false;
      ++p;
      return next > 0;
    }
    if (p == before)
      return false;
    const char *name = p;
    size_t length = readName();
    int which = next;
    while (which < 3 && !(strlen(names[which]) == length && memcmp(name, names[which], length) == 0))
      ++which;
    if (which >= 3 || (next == 0 && which != 0))
      return false;
    next = which + 1;
    skipSpace();
    if (*p != '=')
      return false;
    ++p;
    skipSpace();
    // Either quote may delimit a value of the declaration.
    const char quote = *p;
    if (quote != '"' && quote != '\'')
      return false;
    ++p;
    const char *close = static_cast<const char *>(memchr(p, quote, size_t(end - p)));
    if (!close)
      return false;
    const std::string value(p, size_t(close - p));
    bool good = !value.empty();
    if (which == 0) {
      // "1." and digits
      good = value.size() > 2 && value.compare(0, 2, "1.") == 0 &&
             value.find_first_not_of("0123456789", 2) == std::string::npos;
    } else if (which == 1) {
      // A letter, then letters, digits, '.', '_' and '-'.
      good = good && isAlpha(static_cast<unsigned char>(value[0]));
      for (char c : value)
        good = good && (isAlnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-');
    } else {
      good = value == "yes" || value == "no";
    }
    if (!good)
      return false;
    if (which == 2)
      standalone = value == "yes";
    char **field = which == 0 ? &doc->version : which == 1 ? &doc->encoding : nullptr;
    if (field) {
      delete[] *field;
      *field = xmlStringCopy(p, size_t(close - p));
    }
    p = close + 1;
  }
}

// A quoted literal of a document type at p, or an error (or the end).
bool Parser::quotedLiteral()
{
  const char quote = *p;
  if (quote != '"' && quote != '\'') {
    if (p >= end)
      stopped = true;
    else
      fail(BadDoctype, p);
    return false;
  }
  const char *close = static_cast<const char *>(memchr(p + 1, quote, size_t(end - p - 1)));
  if (!close) {
    stopped = true;
    return false;
  }
  p = close + 1;
  return true;
}

// An optional "SYSTEM" literal or "PUBLIC" literal literal after the name
// of a document type (at blanks after it); false after an error.
bool Parser::externalIdentifier()
{
  skipSpace();
  const bool system = strncmp(p, "SYSTEM", 6) == 0;
  const bool pub = strncmp(p, "PUBLIC", 6) == 0;
  if (!system && !pub)
    return true;
  p += 6;
  for (int literal = 0; literal < (pub ? 2 : 1); ++literal) {
    const char *before = p;
    skipSpace();
    if (p == before) {
      if (p >= end)
        stopped = true;
      else
        fail(BadDoctype, p);
      return false;
    }
    const char *open = p;
    if (!quotedLiteral())
      return false;
    // A public identifier holds only the characters XML allows in one.
    if (pub && literal == 0)
      for (const char *c = open + 1; c < p - 1; ++c)
        if (!isPublicIdentifierChar(static_cast<unsigned char>(*c))) {
          fail(BadDoctype, c);
          return false;
        }
  }
  return true;
}

void Parser::skipProcessingInstruction()
{
  const char *close = strstr(p, "?>");
  p = close ? close + 2 : end;
}

// Where a declaration of the internal subset goes wrong: the end of the
// text (the document is cut off) or an error there.
bool Parser::badSubset()
{
  if (inReplacement) {
    replacementBad = true;
    return false;
  }
  if (p >= end)
    stopped = true;
  else
    fail(BadDoctype, p);
  return false;
}

std::string Parser::replacementText(const char *from, const char *to)
{
  std::string text;
  while (from < to) {
    if (from[0] == '&' && from + 1 < to && from[1] == '#') {
      uint32_t value;
      size_t length;
      bool hex;
      if (numericReference(from, to, value, length, hex)) {
        char bytes[4];
        text.append(bytes, size_t(putUtf8(bytes, value) - bytes));
        from += length;
        continue;
      }
    }
    text += *from++;
  }
  return text;
}

bool Parser::requiredSpace()
{
  const char *before = p;
  skipSpace();
  return p != before || badSubset();
}

// The word at p, whole (no name character after it).
bool Parser::keyword(const char *word)
{
  const size_t n = strlen(word);
  if (size_t(end - p) < n || memcmp(p, word, n) != 0 || (p + n < end && isNameChar(static_cast<unsigned char>(p[n]))))
    return false;
  p += n;
  return true;
}

bool Parser::declaredName()
{
  const unsigned char c = static_cast<unsigned char>(*p);
  if (!(isAlpha(c) || c == '_' || c == ':' || c >= 0x80) || !readName())
    return badSubset();
  return true;
}

bool Parser::nameToken()
{
  if (!readName())
    return badSubset();
  return true;
}

// Optional blanks and the '>' that ends a declaration.
bool Parser::declarationEnd()
{
  skipSpace();
  if (*p != '>')
    return badSubset();
  ++p;
  return true;
}

// A system literal (any characters but its quote) or a public identifier
// (the characters XML allows in one).
bool Parser::literal(bool publicIdentifier)
{
  const char quote = *p;
  if (quote != '"' && quote != '\'')
    return badSubset();
  ++p;
  const char *start = p;
  for (; p < end && *p != quote; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (publicIdentifier && !isPublicIdentifierChar(c))
      return badSubset();
  }
  if (p >= end)
    return badSubset();
  if (!publicIdentifier) {
    systemLiteral = start;
    systemLiteralEnd = p;
  }
  ++p;
  return true;
}

// "SYSTEM" literal, or "PUBLIC" identifier literal; with publicAlone (a
// notation) the literal after a public identifier may be left out.
bool Parser::subsetExternalIdentifier(bool publicAlone)
{
  const bool system = keyword("SYSTEM");
  if (!system && !keyword("PUBLIC"))
    return badSubset();
  if (!requiredSpace() || !literal(!system))
    return false;
  if (system)
    return true;
  const char *before = p;
  skipSpace();
  if (publicAlone && (*p == '>' || p == before)) {
    p = before;
    return true;
  }
  if (p == before)
    return badSubset();
  return literal(false);
}

// A quoted entity value: references in it are whole ("&name;", "&#n;",
// "&#xh;"); a parameter entity reference is not allowed in the internal
// subset's declarations.
bool Parser::entityValue() { return quotedSubsetValue('%'); }

// An attribute's default value: as a value in a start tag, no '<' and
// whole references.
bool Parser::defaultValue() { return quotedSubsetValue('<'); }

// A quoted value of a declaration, without the character refused there
// and with whole character and entity references.
bool Parser::quotedSubsetValue(char refused)
{
  const char quote = *p;
  if (quote != '"' && quote != '\'')
    return badSubset();
  ++p;
  while (p < end && *p != quote) {
    if (*p == refused)
      return badSubset();
    if (*p == '&') {
      if (p + 1 < end && p[1] == '#') {
        uint32_t value;
        size_t length;
        bool hex;
        if (!numericReference(p, end, value, length, hex))
          return badSubset();
        p += length;
        continue;
      }
      // An entity value's references are read when it is used; a
      // default's name an entity declared before it.
      EntityNames any;
      any.anyName = true;
      if (otherReference(p, end, any) != NoError)
        return badSubset();
      if (refused == '<' && !undeclaredInDefault && !inReplacement) {
        const ParseError use = otherReference(p, end, entities, true);
        if (use != NoError) {
          undeclaredInDefault = p;
          undeclaredInDefaultError = use;
        }
      }
      p = static_cast<const char *>(memchr(p, ';', size_t(end - p))) + 1;
      continue;
    }
    ++p;
  }
  if (p >= end)
    return badSubset();
  ++p;
  return true;
}

// A content particle: a name or a parenthesised choice or sequence, with
// an optional '?', '*' or '+'.
bool Parser::contentParticle(int depth)
{
  if (depth > 64)
    return badSubset();
  if (*p == '(') {
    ++p;
    skipSpace();
    if (!contentParticle(depth + 1))
      return false;
    skipSpace();
    const char separator = *p;
    if (separator == '|' || separator == ',') {
      while (*p == separator) {
        ++p;
        skipSpace();
        if (!contentParticle(depth + 1))
          return false;
        skipSpace();
      }
    }
    if (*p != ')')
      return badSubset();
    ++p;
  } else if (!declaredName()) {
    return false;
  }
  if (*p == '?' || *p == '*' || *p == '+')
    ++p;
  return true;
}

// "<!ELEMENT" name content-specification '>'.
bool Parser::elementDeclaration()
{
  if (!requiredSpace() || !declaredName() || !requiredSpace())
    return false;
  if (keyword("EMPTY") || keyword("ANY"))
    return declarationEnd();
  if (*p != '(')
    return badSubset();
  const char *open = p;
  ++p;
  skipSpace();
  if (*p == '#') {
    // Mixed content: "(#PCDATA)", or names after it and ")*".
    ++p;
    if (!keyword("PCDATA"))
      return badSubset();
    skipSpace();
    bool names = false;
    while (*p == '|') {
      ++p;
      skipSpace();
      if (!declaredName())
        return false;
      skipSpace();
      names = true;
    }
    if (*p != ')')
      return badSubset();
    ++p;
    if (*p == '*')
      ++p;
    else if (names)
      return badSubset();
    return declarationEnd();
  }
  p = open;
  if (!contentParticle(0))
    return false;
  return declarationEnd();
}

// "<!ATTLIST" element name, then for each attribute its name, type and
// default, then '>'.
bool Parser::attributeListDeclaration()
{
  if (!requiredSpace() || !declaredName())
    return false;
  for (;;) {
    const char *before = p;
    skipSpace();
    if (*p == '>') {
      ++p;
      return true;
    }
    if (p == before)
      return badSubset();
    if (!declaredName() || !requiredSpace())
      return false;
    // The type.
    const bool enumerated = *p == '(';
    if (enumerated || keyword("NOTATION")) {
      // "NOTATION" and its list are always apart.
      const bool notation = !enumerated;
      if (notation && !requiredSpace())
        return false;
      if (*p != '(')
        return badSubset();
      do {
        ++p;
        skipSpace();
        if (!(notation ? declaredName() : nameToken()))
          return false;
        skipSpace();
      } while (*p == '|');
      if (*p != ')')
        return badSubset();
      ++p;
    } else if (!(keyword("CDATA") || keyword("IDREFS") || keyword("IDREF") || keyword("ID") ||
                 keyword("ENTITIES") || keyword("ENTITY") || keyword("NMTOKENS") || keyword("NMTOKEN"))) {
      return badSubset();
    }
    if (!requiredSpace())
      return false;
    // The default.
    if (*p == '#') {
      ++p;
      if (keyword("REQUIRED") || keyword("IMPLIED"))
        continue;
      if (!keyword("FIXED"))
        return badSubset();
      if (!requiredSpace())
        return false;
    }
    if (!defaultValue())
      return false;
  }
}

// "<!ENTITY" ['%'] name, a value or an external identifier (with a
// notation for a general entity), then '>'.
bool Parser::entityDeclaration()
{
  if (!requiredSpace())
    return false;
  bool parameter = false;
  if (*p == '%') {
    ++p;
    parameter = true;
    if (!requiredSpace())
      return false;
  }
  const char *name = p;
  if (!declaredName())
    return false;
  const std::string entity(name, size_t(p - name));
  const bool declaredBefore = !parameter && !entities.declared.insert(entity).second;
  if (!requiredSpace())
    return false;
  if (*p == '"' || *p == '\'') {
    const char *value = p;
    if (!entityValue())
      return false;
    if (parameter && !parameterEntities.count(entity))
      parameterEntities[entity] = {true, replacementText(value + 1, p - 1)};
    else if (!parameter && !entities.values.count(entity) && !declaredBefore)
      entities.values[entity] = replacementText(value + 1, p - 1);
    return declarationEnd();
  }
  if (!subsetExternalIdentifier(false))
    return false;
  // An entity's system identifier is the address of its text: no fragment.
  if (const char *hash = static_cast<const char *>(
        memchr(systemLiteral, '#', size_t(systemLiteralEnd - systemLiteral)))) {
    p = hash;
    return badSubset();
  }
  if (parameter && !parameterEntities.count(entity))
    parameterEntities[entity] = {false, std::string()};
  if (!parameter) {
    const char *before = p;
    skipSpace();
    if (p != before && keyword("NDATA")) {
      if (!requiredSpace() || !declaredName())
        return false;
    } else {
      p = before;
    }
  }
  return declarationEnd();
}

// "<!NOTATION" name, an external or a public identifier, '>'.
bool Parser::notationDeclaration()
{
  if (!requiredSpace() || !declaredName() || !requiredSpace() || !subsetExternalIdentifier(true))
    return false;
  return declarationEnd();
}

// One declaration, comment or processing instruction at '<'.
bool Parser::markupDeclaration()
{
  if (strncmp(p, "<!--", 4) == 0) {
    const char *close = strstr(p + 4, "--");
    if (!close || close + 2 >= end) {
      p = end;
      return badSubset();
    }
    if (close[2] != '>') {
      p = close;
      return badSubset();
    }
    p = close + 3;
    return true;
  }
  if (p[1] == '?') {
    p += 2;
    const char *target = p;
    const unsigned char c = static_cast<unsigned char>(*p);
    const size_t length = (isAlpha(c) || c == '_' || c == ':' || c >= 0x80) ? readName() : 0;
    if (!length || (length == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
                    (target[2] | 0x20) == 'l'))
      return badSubset();
    if (!isSpace(static_cast<unsigned char>(*p)) && !(p[0] == '?' && p[1] == '>'))
      return badSubset();
    const char *close = strstr(p, "?>");
    if (!close) {
      p = end;
      return badSubset();
    }
    p = close + 2;
    return true;
  }
  if (strncmp(p, "<!", 2) != 0)
    return badSubset();
  p += 2;
  if (keyword("ELEMENT"))
    return elementDeclaration();
  if (keyword("ATTLIST"))
    return attributeListDeclaration();
  if (keyword("ENTITY"))
    return entityDeclaration();
  if (keyword("NOTATION"))
    return notationDeclaration();
  return badSubset();
}

bool Parser::internalSubset()
{
  ++p; // '['
  for (;;) {
    skipSpace();
    if (p >= end)
      return badSubset();
    if (*p == ']')
      break;
    if (*p == '%') {
      // A parameter entity reference between declarations: its text must
      // be declarations too.  One never declared is an error unless the
      // external subset, which is not read, may declare it.
      const char *reference = p;
      if (inReplacement)
        return badSubset();
      parameterReferenced = true;
      ++p;
      const char *name = p;
      if (!declaredName())
        return false;
      if (*p != ';')
        return badSubset();
      const auto it = parameterEntities.find(std::string(name, size_t(p - name)));
      ++p;
      if (it == parameterEntities.end()) {
        if (externalSubset)
          continue;
        p = reference;
        return badSubset();
      }
      if (!it->second.first)
        continue;
      const std::string &text = it->second.second;
      const char *savedP = p, *savedEnd = end;
      p = text.c_str();
      end = p + text.size();
      inReplacement = true;
      replacementBad = false;
      for (;;) {
        skipSpace();
        if (p >= end || replacementBad)
          break;
        if (*p != '<' || !markupDeclaration()) {
          replacementBad = true;
          break;
        }
      }
      inReplacement = false;
      p = savedP;
      end = savedEnd;
      if (replacementBad || error) {
        p = reference;
        replacementBad = false;
        return badSubset();
      }
      continue;
    }
    if (*p != '<')
      return badSubset();
    if (!markupDeclaration())
      return false;
  }
  ++p; // ']'
  return declarationEnd();
}

void Parser::endTag()
{
  p += 2;
  const char *name = p;
  size_t length = readName();
  skipSpace();
  if (p >= end) {
    stopped = true; // cut off in the end tag
    return;
  }
  // An end tag is '<', '/', the name of the innermost open element,
  // optional blanks and '>'.
  if (!length || *p != '>') {
    fail(BadEndTag, p);
    return;
  }
  ++p;
  if (stack.empty()) {
    fail(ContentOutsideRoot, name - 2);
    return;
  }
  const char *open = stack.back().element->tagName;
  if (!open || strncmp(open, name, length) != 0 || open[length] != 0) {
    fail(TagNameMismatch, name);
    return;
  }
  close();
}

void Parser::startTag()
{
  const char *tagStart = p;
  ++p;
  const char *name = p;
  size_t length = readName();
  // A name starts with a letter, '_' or ':'.
  if (!length || !(isAlpha(static_cast<unsigned char>(*name)) || *name == '_' || *name == ':' ||
                              static_cast<unsigned char>(*name) >= 0x80)) {
    if (!length && p >= end) {
      stopped = true;
      return;
    }
    fail(BadTagName, name);
    return;
  }
  if (stack.empty() && result) {
    fail(ContentOutsideRoot, tagStart); // a second top-level element
    return;
  }
  if (stack.size() >= XMLDocument::maxDepth) {
    fail(3, tagStart);
    return;
  }
  XMLElement *element = doc->createElement(xmlStringCopy(name, length));
  if (!element)
    element = new XMLElement(xmlStringCopy(name, length));
  element->line = lineAt(tagStart);
  element->column = int(tagStart - lineStart);
  stack.push_back(Open{element, nullptr});
  for (;;) {
    skipSpace();
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '>') {
      ++p;
      return;
    }
    if (c == '/' && p[1] == '>') {
      p += 2;
      close();
      return;
    }
    if (isAlpha(c) || c == '_' || c == ':' || c >= 0x80) {
      const char *attrName = p;
      size_t attrLength = readName();
      skipSpace();
      if (p >= end) {
        stopped = true; // cut off in the start tag
        return;
      }
      if (*p != '=') {
        fail(AttributeWithoutValue, attrName);
        return;
      }
      ++p;
      skipSpace();
      if (p >= end) {
        stopped = true;
        return;
      }
      // Either quote delimits a value.
      const char quote = *p;
      if (quote != '"' && quote != '\'') {
        fail(BadTagName, p); // no value at all
        return;
      }
      ++p;
      const char *close = static_cast<const char *>(memchr(p, quote, size_t(end - p)));
      if (!close) {
        stopped = true; // cut off in the value
        return;
      }
      const char *stop = close;
      const char *bad = nullptr;
      ParseError code = NoError;
      char *value = decodedCopy<true>(p, size_t(stop - p), &bad, &code, entities);
      if (!value) {
        fail(code, bad);
        return;
      }
      char *attributeName = xmlStringCopy(attrName, attrLength);
      element->setAttribute(attributeName, value);
      // Each attribute once: setting one again replaces the value of the
      // first and leaves it last-but-one (the name given is then freed,
      // and only its address is compared).
      const XMLAttribute *last = element->attributes().last;
      if (last && last->name != attributeName) {
        fail(DuplicateAttribute, attrName);
        return;
      }
      p = close + 1;
      // Attributes are apart: a blank, or the end of the tag, follows a value.
      if (*p != '>' && *p != '/' && *p && !isSpace(static_cast<unsigned char>(*p))) {
        fail(BadTagName, p);
        return;
      }
      continue;
    }
    if (p >= end) {
      stopped = true; // unterminated start tag at the end of the text
      return;
    }
    fail(1, p);
    return;
  }
}

void Parser::text()
{
  const char *next = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
  const char *stop = next ? next : end;
  if (stack.empty()) {
    // Outside the root element only blanks may stand between markup.
    for (const char *q = p; q < stop; ++q) {
      if (!isSpace(static_cast<unsigned char>(*q))) {
        fail(ContentOutsideRoot, q);
        return;
      }
    }
    p = stop;
    return;
  }
  // "]]>" ends a CDATA section and nothing else.
  for (const char *q = p; (q = static_cast<const char *>(memchr(q, ']', size_t(stop - q)))) != nullptr; ++q) {
    if (stop - q >= 3 && q[1] == ']' && q[2] == '>') {
      fail(CdataEndInText, q);
      return;
    }
  }
  if (keep && !stack.empty() && (keepWhitespace || !isWhitespaceOnly(p, stop))) {
    const char *bad = nullptr;
    ParseError code = NoError;
    char *text = decodedCopy<false>(p, size_t(stop - p), &bad, &code, entities);
    if (!text) {
      failInText(code, bad, stop);
      return;
    }
    XMLData *data = new XMLData(text);
    data->line = lineAt(p);
    append(data);
  } else {
    // Text that is not kept is still checked for references that are
    // malformed or name no character, so that a document reads or fails the
    // same either way.
    for (const char *q = p; (q = static_cast<const char *>(memchr(q, '&', size_t(stop - q)))) != nullptr; ++q) {
      uint32_t value;
      size_t length;
      bool hex;
      if (q + 1 < stop && q[1] == '#') {
        if (!numericReference(q, stop, value, length, hex)) {
          failInText(BadCharacterReference, q, stop);
          return;
        }
        continue;
      }
      const size_t rest = size_t(stop - q);
      if ((rest >= 4 && (memcmp(q + 1, "lt;", 3) == 0 || memcmp(q + 1, "gt;", 3) == 0)) ||
          (rest >= 5 && memcmp(q + 1, "amp;", 4) == 0) ||
          (rest >= 6 && (memcmp(q + 1, "apos;", 5) == 0 || memcmp(q + 1, "quot;", 5) == 0)))
        continue;
      const ParseError error = otherReference(q, stop, entities);
      if (error != NoError) {
        failInText(error, q, stop);
        return;
      }
    }
  }
  p = stop;
}

// Buffered output to a stdio stream.
class Writer
{
public:
  explicit Writer(FILE *f) : file(f) { buffer.reserve(chunk + 4096); }
  ~Writer() { flush(); }

  void put(char c)
  {
    buffer.push_back(c);
    if (buffer.size() >= chunk)
      flush();
  }
  void put(const char *s, size_t n)
  {
    buffer.append(s, n);
    if (buffer.size() >= chunk)
      flush();
  }
  void put(const char *s) { put(s, strlen(s)); }
  void blanks(size_t n)
  {
    buffer.append(n, ' ');
    if (buffer.size() >= chunk)
      flush();
  }
  void escaped(const char *s);
  void flush()
  {
    if (!buffer.empty()) {
      if (fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size())
        failed = true;
      buffer.clear();
    }
  }

  bool failed = false;

private:
  static const size_t chunk = 1 << 16;
  FILE *file;
  std::string buffer;
};

void Writer::escaped(const char *s)
{
  if (!s)
    return;
  static const char hex[] = "0123456789abcdef";
  for (;;) {
    const char *run = s;
    for (;;) {
      unsigned char b = static_cast<unsigned char>(*s);
      if (b < 0x20 || b > 0x7e || b == '"' || b == '&' || b == '<' || b == '>')
        break;
      ++s;
    }
    if (s != run)
      buffer.append(run, size_t(s - run));
    unsigned char c = static_cast<unsigned char>(*s);
    if (!c)
      break;
    switch (c) {
    case '"': buffer.append("&quot;", 6); break;
    case '&': buffer.append("&amp;", 5); break;
    case '<': buffer.append("&lt;", 4); break;
    case '>': buffer.append("&gt;", 4); break;
    default: {
      if (c < 0x80) {
        // A control character XML does not allow, even as a reference, is
        // left out: one would make the whole file unreadable.
        if (!isXmlCharacter(c))
          break;
        // The others keep their short hexadecimal form.
        char ref[6] = {'&', '#', 'x', 0, 0, 0};
        size_t n = 3;
        if (c >= 16)
          ref[n++] = hex[c >> 4];
        ref[n++] = hex[c & 15];
        ref[n++] = ';';
        buffer.append(ref, n);
        break;
      }
      // A UTF-8 sequence is written as the decimal reference of its code
      // point; a byte that starts none stands for the Latin-1 character of
      // its value.
      const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
      size_t length = utf8SequenceLength(u, strnlen(s, 4));
      uint32_t code = c;
      if (length) {
        code = u[0] & (0x7F >> length);
        for (size_t i = 1; i < length; ++i)
          code = (code << 6) | (u[i] & 0x3F);
        s += length - 1;
        if (!isXmlCharacter(code))
          break; // U+FFFE and U+FFFF: left out as above
      }
      char ref[16];
      int n = snprintf(ref, sizeof ref, "&#%u;", unsigned(code));
      buffer.append(ref, size_t(n));
    }
    }
    ++s;
    if (buffer.size() >= chunk)
      flush();
  }
  if (buffer.size() >= chunk)
    flush();
}

void writeNode(Writer &w, const XMLNode *node, unsigned depth, unsigned indent, unsigned wrapWidth)
{
  w.blanks(size_t(indent) * depth);
  if (const XMLData *data = dynamic_cast<const XMLData *>(node)) {
    w.escaped(data->text);
    return;
  }
  if (const XMLComment *comment = dynamic_cast<const XMLComment *>(node)) {
    w.put("<!--", 4);
    if (comment->text)
      w.put(comment->text);
    w.put("-->", 3);
    return;
  }
  if (const XMLCDATASection *cdata = dynamic_cast<const XMLCDATASection *>(node)) {
    w.put("<![CDATA[", 9);
    if (cdata->text)
      w.put(cdata->text);
    w.put("]]>", 3);
    return;
  }
  const XMLElement *element = dynamic_cast<const XMLElement *>(node);
  if (!element)
    return;
  const char *tag = element->tagName ? element->tagName : "";
  const XMLAttributeList &attributes = element->attributes();
  w.put('<');
  w.put(tag);
  bool wrap = false;
  if (wrapWidth && attributes.first && attributes.first->next) {
    size_t length = size_t(indent) * depth + 1 + strlen(tag);
    for (const XMLAttribute &a : attributes) {
      length += strlen(a.name) + (a.value ? strlen(a.value) : 0) + 4;
      if (length > wrapWidth) {
        wrap = true;
        break;
      }
    }
  }
  for (const XMLAttribute &a : attributes) {
    if (!a.value) {
      w.put(' ');
      w.put(a.name);
      w.put("=\"\"", 3);
      continue;
    }
    if (wrap) {
      w.put('\n');
      w.blanks(size_t(indent) * (depth + 1));
    } else {
      w.put(' ');
    }
    w.put(a.name);
    w.put("=\"", 2);
    w.escaped(a.value);
    w.put('"');
  }
  if (const XMLNode *child = element->firstChild) {
    w.put('>');
    if (const XMLData *data = dynamic_cast<const XMLData *>(child)) {
      // Mixed content is written as it stands, without added layout, so that
      // reading it back with character data gives the same nodes.
      w.escaped(data->text);
      for (child = child->nextSibling; child; child = child->nextSibling)
        writeNode(w, child, 0, 0, 0);
    } else {
      if (indent)
        w.put('\n');
      for (; child; child = child->nextSibling)
        writeNode(w, child, depth + 1, indent, wrapWidth);
      w.blanks(size_t(indent) * depth);
    }
    w.put("</", 2);
    w.put(tag);
    w.put('>');
  } else {
    if (!attributes.isEmpty())
      w.put(' ');
    w.put("/>", 2);
  }
  if (indent)
    w.put('\n');
}

} // namespace

XMLDocument::XMLDocument(bool keepCharacterData)
  : indent(0), wrapWidth(0), keepCharacterData(keepCharacterData), doctype(nullptr),
    version(nullptr), encoding(nullptr), root(nullptr), errorLine(0)
{
  errorText[0] = 0;
}

XMLDocument::~XMLDocument()
{
  delete root;
  delete[] doctype;
  delete[] version;
  delete[] encoding;
}

XMLElement *XMLDocument::createElement(char *tagName)
{
  return new XMLElement(tagName);
}

XMLNode *XMLDocument::copyTree(const XMLNode *node, XMLNode *newParent)
{
  if (!node)
    return nullptr;
  XMLNode *copy = nullptr;
  if (const XMLElement *element = dynamic_cast<const XMLElement *>(node)) {
    XMLElement *e = createElement(xmlStringCopy(element->tagName));
    if (!e)
      e = new XMLElement(xmlStringCopy(element->tagName));
    for (const XMLAttribute &a : element->attributes())
      e->setAttribute(xmlStringCopy(a.name), xmlStringCopy(a.value));
    copy = e;
  } else if (const XMLData *data = dynamic_cast<const XMLData *>(node)) {
    copy = new XMLData(xmlStringCopy(data->text));
  } else if (const XMLComment *comment = dynamic_cast<const XMLComment *>(node)) {
    copy = new XMLComment(xmlStringCopy(comment->text));
  } else if (const XMLCDATASection *cdata = dynamic_cast<const XMLCDATASection *>(node)) {
    copy = new XMLCDATASection(xmlStringCopy(cdata->text));
  } else {
    copy = new XMLNode();
  }
  if (newParent)
    newParent->appendChild(copy);
  // Children are linked through a running tail rather than appendChild, which
  // would walk the list for every child.
  XMLNode *tail = nullptr;
  for (const XMLNode *child = node->firstChild; child; child = child->nextSibling) {
    XMLNode *c = copyTree(child, nullptr);
    c->parent = copy;
    if (tail)
      tail->nextSibling = c;
    else
      copy->firstChild = c;
    tail = c;
  }
  return copy;
}

void XMLDocument::setError(const char *format, const char *argument)
{
  snprintf(errorText, sizeof errorText, format, argument);
}

bool XMLDocument::parse(const char *text)
{
  if (!text) {
    delete root;
    root = nullptr;
    return true;
  }
  return parseText(text, strlen(text));
}

bool XMLDocument::parseText(const char *text, size_t length)
{
  delete root;
  root = nullptr;
  errorColumn = 0;
  const char *end = text + length;
  int error = NoError;
  // A text that does not start with markup is no document at all (a
  // program, plain text): no root, and no error of any place in it.
  const char *first = text;
  while (first < end && isSpace(static_cast<unsigned char>(*first)))
    ++first;
  if (first >= end || *first != '<')
    return true;
  // Every byte must be part of a character XML allows, wherever it stands.
  if (const char *bad = firstBadCharacter(text, end, !declaresOtherEncoding(text, end))) {
    error = BadCharacter;
    errorLine = 0;
    const char *lineStart = text;
    for (const char *q = text; q < bad; ++q) {
      if (*q == '\n' || (*q == '\r' && q + 1 < end && q[1] != '\n')) {
        ++errorLine;
        lineStart = q + 1;
      }
    }
    errorColumn = int(bad - lineStart);
  } else {
    Parser parser(this, text, end);
    parser.run();
    root = parser.takeResult();
    if (!parser.error)
      return true;
    error = parser.error;
    errorLine = parser.errorLine;
    errorColumn = parser.errorColumn;
  }
  static const char *const messages[] = {"",
                                         "bad tagName",
                                         "tagName mismatch",
                                         "nesting too deep",
                                         "bad character reference",
                                         "bad XML declaration",
                                         "bad entity reference",
                                         "undefined entity",
                                         "character not allowed in XML",
                                         "attribute without value",
                                         "bad document type",
                                         "double hyphen in comment",
                                         "'<' in attribute value",
                                         "']]>' in text",
                                         "content outside the root element",
                                         "bad end tag",
                                         "duplicate attribute",
                                         "comment not terminated",
                                         "processing instruction not terminated",
                                         "markup not terminated after the root element",
                                         "recursive entity reference"};
  setError("%s", messages[error]);
  if (error >= BadCharacterReference) {
    // Name the place in the message itself, as the reader of a long line needs it.
    size_t n = strlen(errorText);
    snprintf(errorText + n, sizeof errorText - n, " at line %d, column %d", errorLine + 1, errorColumn + 1);
  }
  return false;
}

bool XMLDocument::readStream(FILE *file, const char *path)
{
  std::vector<char> data;
  long size = -1;
  struct stat st;
  // Only a regular file has a size to trust; anything else is read in pieces
  // (and a directory fails there).
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && fseek(file, 0, SEEK_END) == 0) {
    size = ftell(file);
    if (fseek(file, 0, SEEK_SET) != 0)
      size = -1;
  }
  if (size >= 0) {
    // Read into an uninitialised buffer: zero-filling a large file first
    // would cost as much as a good part of the parse.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size) + 1]);
    if (!buffer) {
      setError("couldn't read %s (out of memory)", path ? path : "stream");
      errorLine = 0;
      return false;
    }
    size_t got = fread(buffer.get(), 1, size_t(size), file);
    if (ferror(file)) {
      setError("couldn't read %s", path ? path : "stream");
      errorLine = 0;
      return false;
    }
    buffer[got] = 0;
    const char *text = buffer.get();
    size_t length = got;
    if (got >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
      text += 3;
      length -= 3;
    }
    // The length read, not the first NUL: a NUL byte is no character of a
    // document and is reported as such.
    return parseText(text, length);
  } else {
    // Not seekable: read it in pieces.
    char piece[65536];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0)
      data.insert(data.end(), piece, piece + got);
    data.push_back(0);
  }
  if (ferror(file)) {
    setError("couldn't read %s", path ? path : "stream");
    errorLine = 0;
    return false;
  }
  data.back() = 0;
  const char *text = data.data();
  size_t length = data.size() - 1;
  if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    length -= 3;
  }
  return parseText(text, length);
}

bool XMLDocument::read(FILE *file)
{
  return readStream(file, nullptr);
}

bool XMLDocument::load(const char *path)
{
  FILE *file = path ? fopen(path, "rb") : nullptr;
  if (!file) {
    setError("couldn't read %s", path ? path : "");
    errorLine = 0;
    return false;
  }
  bool ok = readStream(file, path);
  fclose(file);
  return ok;
}

bool XMLDocument::write(FILE *file, unsigned indentWidth, unsigned wrap)
{
  indent = indentWidth;
  wrapWidth = wrap;
  Writer w(file);
  if (version || encoding) {
    // A declared value is written as it was read; one that holds a double
    // quote (it was read between single quotes) keeps its single quotes.
    auto declared = [&w](const char *name, const char *value) {
      const char quote = strchr(value, '"') ? '\'' : '"';
      w.put(' ');
      w.put(name);
      w.put('=');
      w.put(quote);
      w.put(value);
      w.put(quote);
    };
    w.put("<?xml ", 6);
    if (version)
      declared("version", version);
    if (encoding)
      declared("encoding", encoding);
    w.put(" ?>\n", 4);
  }
  if (doctype) {
    w.put("<!DOCTYPE ", 10);
    w.put(doctype);
    w.put(">\n", 2);
  }
  if (root)
    writeNode(w, root, 0, indent, wrapWidth);
  w.flush();
  return !w.failed && !ferror(file);
}

bool XMLDocument::saveFile(const QString &path, unsigned indentWidth, unsigned wrap)
{
  QByteArray name = QFile::encodeName(path);
  FILE *file = fopen(name.constData(), "wb");
  if (!file) {
    setError("couldn't write %s", name.constData());
    return false;
  }
  bool ok = write(file, indentWidth, wrap);
  // A full disk often shows only when the last buffer is written out.
  if (fclose(file) != 0)
    ok = false;
  if (!ok)
    setError("couldn't write %s", name.constData());
  return ok;
}

bool XMLDocument::save(const char *path, unsigned indentWidth)
{
  return saveFile(QFile::decodeName(path ? path : ""), indentWidth, 0);
}

const char *readXmlDoctype(const char *path)
{
  static char buffer[1025];
  FILE *file = path ? fopen(path, "rb") : nullptr;
  if (!file)
    return nullptr;
  size_t n = fread(buffer, 1, 1024, file);
  fclose(file);
  buffer[n] = 0;
  const char *end = buffer + n;
  const char *p = buffer;
  for (;;) {
    p = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
    if (!p)
      return nullptr;
    if (p + 1 < end && p[1] == '?') {
      ++p;
      continue;
    }
    break;
  }
  ++p;
  if (size_t(end - p) < 9 || memcmp(p, "!DOCTYPE ", 9) != 0)
    return nullptr;
  p += 9;
  while (p < end && isSpace(static_cast<unsigned char>(*p)))
    ++p;
  char *name = buffer + (p - buffer);
  char *q = name;
  while (q < end && (isAlnum(static_cast<unsigned char>(*q)) || *q == '_'))
    ++q;
  if (q >= end)
    return nullptr;
  *q = 0;
  return name;
}

const char *readXmlDoctype(const QString &path)
{
  return readXmlDoctype(QFile::encodeName(path).constData());
}
