#pragma once

#include <cstdint>
#include <cstdio>

class QString;
class XMLNode;
class XMLElement;

// The system's own XML document: an optional document type, XML declaration
// attributes and one root element, with the error of the last failed load,
// parse or save.  Text is UTF-8: numeric references are decoded to the UTF-8
// form of their code point, and the writer writes every character that is
// not printable ASCII as the reference of its code point.
class XMLDocument
{
public:
  // keepCharacterData: make text and comment nodes when parsing (CDATA
  // sections are kept either way).
  explicit XMLDocument(bool keepCharacterData = false);
  virtual ~XMLDocument();

  XMLDocument(const XMLDocument &) = delete;
  XMLDocument &operator=(const XMLDocument &) = delete;

  // The element factory used by the parser and by tree copies; takes
  // ownership of tagName.
  virtual XMLElement *createElement(char *tagName);

  // Deep copy of a subtree, appended to newParent when one is given.
  XMLNode *copyTree(const XMLNode *node, XMLNode *newParent);

  // Parses a NUL-terminated text into this document, replacing the root.
  // False on a malformed start tag ("bad tagName"), an attribute name with
  // no '=' and value ("attribute without value"), a mismatched end tag
  // ("tagName mismatch") or nesting deeper than maxDepth ("nesting too
  // deep"), a numeric reference that names no character ("bad character
  // reference"), a '&' that starts no reference ("bad entity reference"),
  // a reference to an entity no document type may declare ("undefined
  // entity"), a byte that is no allowed character: a control character,
  // NUL included, or malformed UTF-8 unless another encoding is declared
  // ("character not allowed in XML"), or a malformed declaration ("bad XML
  // declaration"), with errorLine the 0-based line of the failure.
  bool parse(const char *text);
  // Reads a whole open stream (skipping a UTF-8 byte-order mark) and parses it.
  bool read(FILE *file);
  // Opens the file and reads it; "couldn't read %s" when it can't be read.
  bool load(const char *path);

  // Writes the prologue and the tree; false when the stream reports an error.
  bool write(FILE *file, unsigned indent, unsigned wrapWidth);
  // Writes to a file; "couldn't write %s" when it can't be opened or written.
  bool saveFile(const QString &path, unsigned indent, unsigned wrapWidth);
  bool save(const char *path, unsigned indent);

  // The deepest element nesting the parser accepts.
  static constexpr unsigned maxDepth = 4096;

  uint32_t indent;
  uint32_t wrapWidth;
  bool keepCharacterData;
  // With keepCharacterData: also make nodes of text that is only whitespace
  // (the layout between elements).  Clear it to keep only real text.
  bool keepWhitespaceText = true;
  char *doctype;
  char *version;
  char *encoding;
  XMLNode *root;
  char errorText[1024];
  int32_t errorLine;
  // 0-based byte column of the failure within its line.
  int32_t errorColumn = 0;

private:
  // Parses length bytes (followed by a NUL) of text.
  bool parseText(const char *text, size_t length);
  bool readStream(FILE *file, const char *path);
  void setError(const char *format, const char *argument);
};

// The document-type name of an XML file, read from its first 1024 bytes
// without parsing it, or null.  The result lives in a static buffer that the
// next call reuses.
const char *readXmlDoctype(const char *path);
const char *readXmlDoctype(const QString &path);
