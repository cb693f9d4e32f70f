/*
 * Feeds texts to the XML parser and compares the resulting tree, error or written text with what
 * is expected. Two helpers carry most tests: one renders a tree as a compact string, the other
 * writes a document into memory, so whole structures compare as strings. Parser tests cover
 * complete, cut-off and malformed input, and line numbers; writer tests cover layout and escaping;
 * later ones chain write and read to show that nothing is lost. The rest deal with nesting depth,
 * files and a quick look at the document type.
 */
#include "QXMLDocument.h"
#include "XMLCDATASection.h"
#include "XMLComment.h"
#include "XMLData.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns what write puts out, by way of a stream into memory. The buffer and its size are final
// only once the stream is closed, so the copy comes after fclose; the buffer is malloc memory and
// is freed here.
std::string written(XMLDocument &doc, unsigned indent = 2, unsigned wrap = 0)
{
  char *buffer = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buffer, &size);
  EXPECT_TRUE(doc.write(f, indent, wrap));
  fclose(f);
  std::string out(buffer, size);
  free(buffer);
  return out;
}

// Null when there is no root or when it is not an element, so callers assert on the result before
// using it.
XMLElement *rootElement(const XMLDocument &doc)
{
  return dynamic_cast<XMLElement *>(doc.root);
}

// Each attribute ends with its own semicolon, so a value that ends in one shows two: v="&e;" gives
// "v=&e;;". Values must not be null, since appending a null char pointer to a string is undefined.
std::string attributeOrder(const XMLElement *e)
{
  std::string out;
  for (const XMLAttribute &a : e->attributes())
    out += std::string(a.name) + "=" + a.value + ";";
  return out;
}

// A compact picture of a tree: elements as tag[attributes](children), text as
// 'text', comments as <!text>, CDATA as {text}.
std::string shape(const XMLNode *node)
{
  // The node's class is found by trying casts, and a class not listed gives an empty string. An
  // empty text node still shows as '', which tells it from a node that isn't there. The function
  // recurses once per level, so it suits the shallow trees of these tests; the nesting test
  // compares written text instead.
  std::string out;
  if (auto e = dynamic_cast<const XMLElement *>(node)) {
    out += e->tagName;
    if (!e->attributes().isEmpty())
      out += "[" + attributeOrder(e) + "]";
    if (e->firstChild) {
      out += "(";
      // The comma depends on a following sibling, so none trails the last child.
      for (const XMLNode *c = e->firstChild; c; c = c->nextSibling)
        out += shape(c) + (c->nextSibling ? "," : "");
      out += ")";
    }
  } else if (auto d = dynamic_cast<const XMLData *>(node)) {
    out += "'" + std::string(d->text) + "'";
  } else if (auto c = dynamic_cast<const XMLComment *>(node)) {
    out += "<!" + std::string(c->text) + ">";
  } else if (auto s = dynamic_cast<const XMLCDATASection *>(node)) {
    out += "{" + std::string(s->text) + "}";
  }
  return out;
}

} // namespace

// parse returns true for more than whole documents. A text that merely stops early is accepted but
// leaves the root null, so these rows expect an empty shape rather than an error. Malformed text
// is the business of the next test.
TEST(XMLDocumentTest, ParsesToTheExpectedTree)
{
  struct Case {
    const char *name;
    // Passed to the constructor. When true, text and comments become nodes, and text nodes stand
    // around each child even if empty: "<a><b/></a>" gives a('',b,''). When false both are
    // dropped, while CDATA sections stay.
    bool keep;
    const char *text;
    const char *tree; // shape of the root, "" for none
  };
  // Numeric references below 256 are read in two ways. Neighbours that together form a UTF-8
  // sequence count as its bytes, so &#xc3;&#xa9; is the single character é; a lone &#xe9; is a
  // code point and becomes the bytes C3 A9. Larger ones are encoded whole: &#256; gives C4 80,
  // where a low byte of zero must not end the string.
  const Case cases[] = {
    {"empty element with attributes", false, "<a b=\"1\" c=\"x&amp;y\"/>", "a[b=1;c=x&y;]"},
    {"whitespace kept as text", true, "<a> <b/> </a>", "a(' ',b,' ')"},
    {"empty text between tags", true, "<a><b/></a>", "a('',b,'')"},
    {"text dropped without character data", false, "<a> x <b/> y </a>", "a(b)"},
    {"comments kept", true, "<a><!-- c - d --></a>", "a('',<! c - d >,'')"},
    {"cut off in a comment's end", false, "<a><!-- c --", ""},
    {"comments dropped", false, "<a><!--c--><b/></a>", "a(b)"},
    {"cdata always kept", false, "<a><![CDATA[<&>]]></a>", "a({<&>})"},
    {"references", true, "<a>&#65;&#x41;&#x4a;&#321;&lt;&gt;&amp;&apos;&quot;</a>", "a('AAJ\xC5\x81<>&'\"')"},
    {"references with a low byte of zero", true, "<a v=\"x&#256;y\">p&#x4E00;q&#x3000;</a>",
     "a[v=x\xC4\x80y;]('p\xE4\xB8\x80q\xE3\x80\x80')"},
    {"last code point", true, "<a>&#x10FFFF;&#1114111;</a>", "a('\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF')"},
    {"older byte-wise references of UTF-8", false, "<a v=\"&#xc3;&#xa9;&#xe2;&#x82;&#xac;\"/>", "a[v=\xC3\xA9\xE2\x82\xAC;]"},
    {"a lone Latin-1 reference", false, "<a v=\"&#xe9;&#xc3;x\"/>", "a[v=\xC3\xA9\xC3\x83x;]"},
    {"processing instruction in an element", true, "<a><?pi x?></a>", "a('','')"},
    {"doctype with an internal subset", false, "<!DOCTYPE r [<!ENTITY e \"<x>\"><!-- ] > -->]><r><y/></r>", "r(y)"},
    {"uppercase hex digits", true, "<a>&#x4A;</a>", "a('J')"},
    // Line ends as XML reads them: a carriage return with a line feed, or
    // alone, is one line feed; one written as a reference stays.
    {"line ends in text", true, "<a>x\r\ny\rz\n&#xd;w\r</a>", "a('x\ny\nz\n\rw\n')"},
    // In values line ends are line feeds as in text; tabs and line feeds
    // stay (lists in values may span lines), and so do references.
    {"line ends in values", false, "<a b=\"x\r\ny\rz&#13;\"/>", "a[b=x\ny\nz\r;]"},
    {"tabs and line feeds in values", false, "<a b=\"\tx\n\ny&#9;&#10;\"/>", "a[b=\tx\n\ny\t\n;]"},
    {"line ends in comments and cdata", true, "<a><!--1\r2\r\n3--><![CDATA[4\r5\r\r\n]]></a>",
     "a('',<!1\n2\n3>,'',{4\n5\n\n},'')"},
    {"references to the control characters XML allows", true, "<a v=\"&#9;&#xA;\">&#xD;&#x9;&#xFFFD;&#x10000;</a>",
     "a[v=\t\n;]('\r\t\xEF\xBF\xBD\xF0\x90\x80\x80')"},
    {"unterminated document has no root", false, "<a><b></b>", ""},
    {"unterminated start tag", false, "<a><b x=\"1\"", ""},
    // A document cut off anywhere is unterminated, not malformed.
    {"cut off in an attribute name", false, "<a><b x", ""},
    {"cut off after the equals sign", false, "<a><b x=", ""},
    {"cut off in a value", false, "<a><b x=\"1&am", ""},
    {"cut off in a reference in text", true, "<a>x &am", ""},
    {"cut off in a numeric reference", false, "<a>x &#x4", ""},
    {"cut off in the document type", false, "<!DOCTYPE Boa", ""},
    {"cut off in a comment opener", false, "<!DOCTYPE a>\n<!-", ""},
    {"cut off in a CDATA opener", false, "<a><![CDA", ""},
    {"text first gives no root", false, "hello <a/>", ""},
    {"empty text", false, "", ""},
    {"declaration and doctype", false, "<?xml version=\"1.0\"?><!DOCTYPE r><r/>", "r"},
    {"other processing instruction", false, "<?pi data?><r><?x y?></r>", "r"},
    {"doctype with external id", false, "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", "r"},
    // A document type the parser does not read may declare entities: their
    // references stay as written.
    {"entity a document type may declare", true, "<!DOCTYPE r SYSTEM \"r.dtd\"><r v=\"&e;\">&f.g;</r>", "r[v=&e;;]('&f.g;')"},
    {"entity of an internal subset", false, "<!DOCTYPE r [<!ENTITY e \"x\">]><r v=\"&e;\"/>", "r[v=&e;;]"},
    {"UTF-8 text and names of entities", true, "<a v=\"\xC3\xA9\">\xE2\x82\xAC\xF0\x9F\x98\x80\t\r\n</a>",
     "a[v=\xC3\xA9;]('\xE2\x82\xAC\xF0\x9F\x98\x80\t\n')"},
    {"Latin-1 bytes of a declared Latin-1 document", false, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE9\xFF\"/>",
     "a[v=\xE9\xFF;]"},
    {"names with punctuation", false, "<a-b:c_d.e e-f:g_h.i=\"1\"/>", "a-b:c_d.e[e-f:g_h.i=1;]"},
    {"a value is closed by its own quote", false, "<a b='1\"/>", ""},
    {"values in either quote", false, "<a b='1' c=\"x'y\" d='x\"y'/>", "a[b=1;c=x'y;d=x\"y;]"},
    {"whitespace around the equals sign", false, "<a b = \"1\"\n c\t=\t\"2\" />", "a[b=1;c=2;]"},
  };
  // A new document for each row, since the setting for character data goes in through the
  // constructor and no root or error may carry over.
  for (const Case &c : cases) {
    XMLDocument doc(c.keep);
    EXPECT_TRUE(doc.parse(c.text)) << c.name << ": " << doc.errorText;
    // The root is checked for null first, because a cut-off text has passed the line above without
    // one.
    EXPECT_EQ(doc.root ? shape(doc.root) : std::string(), c.tree) << c.name;
  }
}

// Error text and line number are compared exactly, so rewording a message or moving the place
// where an error is noticed shows up here.
TEST(XMLDocumentTest, ReportsErrorsWithTheirLine)
{
  struct Case {
    const char *name;
    const char *text;
    const char *error;
    int line;
  };
  const Case cases[] = {
    {"processing instruction target starting with a digit", "<?8ml x?><a/>", "bad tagName", 0},
    {"digit starts attribute", "<a\n 1b=\"x\"/>", "bad tagName", 1},
    {"stray punctuation", "<a>\n\n<b ?></b></a>", "bad tagName", 2},
    {"slash not before >", "<a/ >", "bad tagName", 0},
    {"end tag prefix of name", "<abc>\n</ab>", "tagName mismatch", 1},
    {"end tag longer than name", "<ab></abc>", "tagName mismatch", 0},
    {"crossed elements", "<a>\n<b>\n\n</a></b>", "tagName mismatch", 3},
    {"line feed at the very start counts", "\n<a></b>", "tagName mismatch", 1},
    {"empty element name", "<a><></></a>", "bad tagName", 0},
    {"blank before the name", "<a>< b/></a>", "bad tagName", 0},
    {"declaration without a value", "<a><?xml bogus?><b/></a>", "bad XML declaration at line 1, column 4", 0},
    {"reference past the last code point", "<a>\n x&#x110000;</a>", "bad character reference at line 2, column 3", 1},
    {"decimal reference past the last code point", "<a v=\"&#1114112;\"/>",
     "bad character reference at line 1, column 7", 0},
    {"huge reference", "<a>&#99999999999999999999;</a>", "bad character reference at line 1, column 4", 0},
    {"reference without digits", "<a>&#;</a>", "bad character reference at line 1, column 4", 0},
    {"hexadecimal reference without digits", "<a>&#x;</a>", "bad character reference at line 1, column 4", 0},
    {"unterminated reference", "<a>&#12</a>", "bad character reference at line 1, column 4", 0},
    {"letter in a decimal reference", "<a>&#1a;</a>", "bad character reference at line 1, column 4", 0},
    {"reference to NUL", "<a>&#0;</a>", "bad character reference at line 1, column 4", 0},
    {"reference to a surrogate", "<a>&#xD800;</a>", "bad character reference at line 1, column 4", 0},
    // References to characters XML does not allow, as for NUL.
    {"reference to U+0001", "<a>&#x1;</a>", "bad character reference at line 1, column 4", 0},
    {"reference to backspace", "<a>x&#8;</a>", "bad character reference at line 1, column 5", 0},
    {"reference to a vertical tab", "<a v=\"&#xB;\"/>", "bad character reference at line 1, column 7", 0},
    {"reference to U+001F", "<a v=\"&#31;\"/>", "bad character reference at line 1, column 7", 0},
    {"reference to U+FFFE", "<a>&#xFFFE;</a>", "bad character reference at line 1, column 4", 0},
    {"reference to U+FFFF", "<a v=\"&#65535;\"/>", "bad character reference at line 1, column 7", 0},
    {"bad reference in text not kept", "<a><b/>\n&#x2;</a>", "bad character reference at line 2, column 1", 1},
    // A carriage return ends a line, alone or before a line feed.
    {"line counted after a carriage return", "<a>\r\r x&#x1;</a>", "bad character reference at line 3, column 3", 2},
    {"line counted after CR LF", "<a>\r\n x&#x1;</a>", "bad character reference at line 2, column 3", 1},
    {"mismatch after carriage returns", "<a>\r<b>\r\n</a>", "tagName mismatch", 2},
    // Markup XML knows, in its places.
    {"nameless end tag", "<abc><d></></abc>", "bad end tag at line 1, column 11", 0},
    {"end tag with junk", "<r></r x></r>", "bad end tag at line 1, column 8", 0},
    {"end tag with no open element", "</x><r/>", "content outside the root element at line 1, column 1", 0},
    {"text before the root", "<?xml version=\"1.0\"?>x<r/>", "content outside the root element at line 1, column 22", 0},
    {"CDATA outside the root", "<![CDATA[x]]><r/>", "content outside the root element at line 1, column 1", 0},
    {"duplicate attribute", "<a b=\"1\" c=\"2\" b=\"3\"/>", "duplicate attribute at line 1, column 16", 0},
    {"attributes without a blank", "<a b=\"1\"c=\"2\"/>", "bad tagName", 0},
    {"less-than in a value", "<a b=\"x<y\"/>", "'<' in attribute value at line 1, column 8", 0},
    {"CDATA end in text", "<a>x]]>y</a>", "']]>' in text at line 1, column 5", 0},
    {"tag name starting with a digit", "<a><1b/></a>", "bad tagName", 0},
    {"tag name starting with a hyphen", "<-a/>", "bad tagName", 0},
    {"processing instruction without a target", "<a><? x?></a>", "bad tagName", 0},
    {"double hyphen in a comment", "<a>\n<!-- c -- d --></a>", "double hyphen in comment at line 2, column 8", 1},
    {"three hyphens at a comment's end", "<a><!-- c ---></a>", "double hyphen in comment at line 1, column 11", 0},
    {"document type name with an ampersand", "<!DOCTYPE a&b>\n<a/>", "bad document type at line 1, column 12", 0},
    {"document type without a name", "<!DOCTYPE >\n<a/>", "bad document type at line 1, column 11", 0},
    // An attribute is a name, '=' and a quoted value.
    {"name without =", "<a b c=\"2\"/>", "attribute without value at line 1, column 4", 0},
    {"name at the end of the tag", "<a\n  b>", "attribute without value at line 2, column 3", 1},
    {"name before />", "<a c=\"1\" b/>", "attribute without value at line 1, column 10", 0},
    {"unquoted value", "<a b=x c=\"2\"/>", "bad tagName", 0},
    // A '&' starts a reference ending in ';'.
    {"bare ampersand in text", "<a>x & y</a>", "bad entity reference at line 1, column 6", 0},
    {"bare ampersand in text not kept", "<r><a/>\n & <b/></r>", "bad entity reference at line 2, column 2", 1},
    {"amp without semicolon", "<a>&amp</a>", "bad entity reference at line 1, column 4", 0},
    {"amp without semicolon in a value", "<a v=\"&amp x\"/>", "bad entity reference at line 1, column 7", 0},
    {"trailing ampersand in a value", "<a b=\"x&\"/>", "bad entity reference at line 1, column 8", 0},
    {"ampersand before a digit", "<a>&1;</a>", "bad entity reference at line 1, column 4", 0},
    {"undefined entity", "<a>\n&bogus;</a>", "undefined entity at line 2, column 1", 1},
    {"undefined entity in a value", "<a v=\"&nbsp;\"/>", "undefined entity at line 1, column 7", 0},
    // An internal subset that references no parameter entity holds every
    // declaration: the reference is placed at its '&'.
    {"entity the internal subset does not declare", "<!DOCTYPE a [<!ENTITY b 'x'>]>\n<a>&b;&c;</a>",
     "undefined entity at line 2, column 7", 1},
    {"undeclared entity in a default", "<!DOCTYPE a [\n<!ATTLIST a v CDATA '&c;'>]><a/>",
     "undefined entity at line 2, column 22", 1},
    {"entity whose text names itself", "<!DOCTYPE a [<!ENTITY b 'x&b;'>]>\n<a>&b;</a>",
     "recursive entity reference at line 2, column 4", 1},
    // Control characters and bytes that are no UTF-8 are no characters of
    // a document, wherever they stand.
    {"control character in text", "<a>\n x\x01</a>", "character not allowed in XML at line 2, column 3", 1},
    {"control character in a value", "<a v=\"\x1f\"/>", "character not allowed in XML at line 1, column 7", 0},
    {"escape in a comment", "<a><!-- \x1b --></a>", "character not allowed in XML at line 1, column 9", 0},
    {"form feed after the root", "<a/>\x0c", "character not allowed in XML at line 1, column 5", 0},
    {"invalid UTF-8 in text", "<a>\xff</a>", "character not allowed in XML at line 1, column 4", 0},
    {"lone continuation byte in a value", "<a v=\"x\x80\"/>", "character not allowed in XML at line 1, column 8", 0},
    {"truncated sequence", "<a>\xE2\x82</a>", "character not allowed in XML at line 1, column 4", 0},
    {"overlong form of '/'", "<a>\xC0\xAF</a>", "character not allowed in XML at line 1, column 4", 0},
    {"encoded surrogate", "<a>\xED\xA0\x80</a>", "character not allowed in XML at line 1, column 4", 0},
    {"encoded U+FFFE", "<a>x\xEF\xBF\xBE</a>", "character not allowed in XML at line 1, column 5", 0},
    {"control character of a Latin-1 document", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\x02</a>",
     "character not allowed in XML at line 2, column 4", 1},
  };
  for (const Case &c : cases) {
    XMLDocument doc(true);
    EXPECT_FALSE(doc.parse(c.text)) << c.name;
    EXPECT_STREQ(doc.errorText, c.error) << c.name;
    EXPECT_EQ(doc.errorLine, c.line) << c.name;
    // No row leaves a root, not even the form feed after a complete <a/>. Misplaced content after
    // a complete root behaves differently, as the checks after this loop show.
    EXPECT_EQ(doc.root, nullptr) << c.name;
  }
  // The root is the last top-level element closed before the failure.
  XMLDocument doc;
  // <a/> is complete before </c> fails to match <b>, so a stays as the root although parse returns
  // false. A caller can't take a root that is there as a sign of success.
  EXPECT_FALSE(doc.parse("<a/><b></c>"));
  ASSERT_NE(rootElement(doc), nullptr);
  EXPECT_STREQ(rootElement(doc)->tagName, "a");
  // Either a second element or plain text after the root is refused; in both cases the first
  // element remains.
  for (const char *text : {"<a/>\n<b/>", "<a/>\nb"}) {
    XMLDocument second;
    EXPECT_FALSE(second.parse(text));
    EXPECT_STREQ(second.errorText, "content outside the root element at line 2, column 1");
    ASSERT_NE(rootElement(second), nullptr);
    EXPECT_STREQ(rootElement(second)->tagName, "a");
  }
}

TEST(XMLDocumentTest, LineNumbersOfNodes)
{
  XMLDocument doc(true);
  ASSERT_TRUE(doc.parse("\n<a>\n  <b\n   x=\"1\"/>\r\n\n<c>t</c></a>"));
  XMLElement *a = rootElement(doc);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->line, 1);
  // The walk relies on character data being kept: the children are text, b, text, c. Without the
  // text nodes each step would land on another node.
  XMLNode *text1 = a->firstChild;
  XMLNode *b = text1->nextSibling;
  XMLNode *text2 = b->nextSibling;
  XMLNode *c = text2->nextSibling;
  EXPECT_EQ(text1->line, 1);
  EXPECT_EQ(b->line, 2);
  EXPECT_EQ(text2->line, 3);
  EXPECT_EQ(c->line, 5);
  EXPECT_EQ(c->firstChild->line, 5);
}

TEST(XMLDocumentTest, WhitespaceBetweenElementsCanBeLeftOut)
{
  const char *text = "<a>\n  <b/>\n  <c> x </c><d>\t</d><![CDATA[ ]]><!-- n -->\n</a>";
  XMLDocument all(true);
  ASSERT_TRUE(all.parse(text));
  EXPECT_EQ(shape(all.root), "a('\n  ',b,'\n  ',c(' x '),'',d('\t'),'',{ },'',<! n >,'\n')");
  XMLDocument real(true);
  // Has to be set before parse. It drops text that is empty or whitespace only, even the sole
  // content of an element, so d ends up with no children. Blanks beside other characters stay, as
  // in ' x ', and so does a CDATA section holding one blank.
  real.keepWhitespaceText = false;
  ASSERT_TRUE(real.parse(text));
  EXPECT_EQ(shape(real.root), "a(b,c(' x '),d,{ },<! n >)");

  // A million empty children make a million elements and no text node.
  std::string many = "<r>";
  // The size also guards the cost of adding a child: walking the sibling list for each append
  // would take about 500 billion steps here.
  for (int i = 0; i < 1000000; ++i)
    many += "\n <e/>";
  many += "\n</r>";
  XMLDocument big(true);
  big.keepWhitespaceText = false;
  ASSERT_TRUE(big.parse(many.c_str()));
  size_t elements = 0;
  size_t others = 0;
  // The conditional yields one of the two counters itself, not a copy, so the increment reaches
  // the one chosen.
  for (const XMLNode *c = big.root->firstChild; c; c = c->nextSibling)
    ++(dynamic_cast<const XMLElement *>(c) ? elements : others);
  EXPECT_EQ(elements, 1000000u);
  EXPECT_EQ(others, 0u);
}

TEST(XMLDocumentTest, DeclarationAndDoctype)
{
  XMLDocument doc;
  // The extra blanks on both sides of the document type's name are not part of it.
  ASSERT_TRUE(doc.parse("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE  Morvalen_Solution >\n<s/>"));
  EXPECT_STREQ(doc.version, "1.0");
  EXPECT_STREQ(doc.encoding, "UTF-8");
  EXPECT_STREQ(doc.doctype, "Morvalen_Solution");
  // Values of the declaration in either quote, as vendor files have them.
  struct Quoted {
    const char *text;
    const char *version;
    const char *encoding;
  };
  // Values are kept as spelled, so "utf-8" is not changed to capitals. An encoding that isn't
  // declared is null rather than empty, and EXPECT_STREQ accepts null only against null.
  const Quoted quoted[] = {
    {"<?xml version='1.0' encoding='UTF-8'?>\n<s/>", "1.0", "UTF-8"},
    {"<?xml version='1.0' encoding=\"utf-8\" standalone='no' ?><s/>", "1.0", "utf-8"},
    {"<?xml version=\"1.1\" encoding='ISO-8859-1'?><s/>", "1.1", "ISO-8859-1"},
    {"<?xml version = '1.0'?><s/>", "1.0", nullptr},
  };
  for (const Quoted &q : quoted) {
    XMLDocument d;
    ASSERT_TRUE(d.parse(q.text)) << q.text << ": " << d.errorText;
    EXPECT_STREQ(d.version, q.version) << q.text;
    EXPECT_STREQ(d.encoding, q.encoding) << q.text;
    EXPECT_EQ(shape(d.root), "s") << q.text;
  }
  // A value opened by one quote is not closed by the other.
  for (const char *text : {"<?xml version='1.0\"?><s/>", "<?xml version=\"1.0'?><s/>"}) {
    XMLDocument d;
    EXPECT_FALSE(d.parse(text)) << text;
    EXPECT_STREQ(d.errorText, "bad XML declaration at line 1, column 1") << text;
  }
  // A declared value holding a double quote is written back in single quotes.
  XMLDocument apostrophes;
  ASSERT_TRUE(apostrophes.parse("<s/>"));
  // Set by hand because the parser wouldn't accept such a version. The field gets its own copy
  // from xmlStringCopy, and the test doesn't free it.
  apostrophes.version = xmlStringCopy("1\"0");
  EXPECT_EQ(written(apostrophes, 0), "<?xml  version='1\"0' ?>\n<s/>");
  // The declaration has XML's form: at the very start, a version first,
  // then an encoding and a standalone flag in that order, values of their
  // own forms, blanks between them and "?>" at the end.
  for (const char *text : {"<?xml?><s/>", "<?xml encoding=\"UTF-8\"?><s/>", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><s/>",
                           "<?xml Version=\"1.0\"?><s/>", "<?xml version=\"1.&0\"?><s/>", "<?xml version=\"2.0\"?><s/>",
                           "<?xml version=\"1.0\"encoding=\"UTF-8\"?><s/>", "<?xml version=\"1.0\" encoding=\"UTF-\xff8\"?><s/>",
                           "<?xml version=\"1.0\" standalone=\"maybe\"?><s/>", "<?xml version=\"1.0\" other=\"x\"?><s/>",
                           "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><s/>", "<?xml version=\"1.0\" ?<s/>"}) {
    XMLDocument d;
    EXPECT_FALSE(d.parse(text)) << text;
    // A result of 0 means the message starts with this text. The column is left open because it
    // differs from row to row.
    EXPECT_EQ(std::string(d.errorText).find("bad XML declaration at line 1, column "), 0u) << text << ": " << d.errorText;
  }
  // A declaration without the quoted value fails rather than giving nothing.
  XMLDocument broken;
  EXPECT_FALSE(broken.parse("<?xml version=1.0?><s/>"));
  EXPECT_STREQ(broken.errorText, "bad XML declaration at line 1, column 1");
  EXPECT_EQ(broken.root, nullptr);
  XMLDocument internalSubset;
  EXPECT_TRUE(internalSubset.parse("<!DOCTYPE s [<!ELEMENT s ANY>]><s/>"));
  // With an internal subset the name is not stored, unlike the plain form at the top of this test,
  // yet the document parses as usual.
  EXPECT_EQ(internalSubset.doctype, nullptr);
  EXPECT_EQ(shape(internalSubset.root), "s");
  // A processing instruction in the subset may hold "]>" and quotes.
  for (const char *text : {"<!DOCTYPE r [<?pi ]>?>]><r><s/></r>", "<!DOCTYPE r [<?pi don't?>]><r><s/></r>"}) {
    // The scan for the subset's end has to step over processing instructions: in the first text
    // "]>" inside one would end the subset early, and in the second the apostrophe would open a
    // quoted text that isn't closed.
    XMLDocument d;
    EXPECT_TRUE(d.parse(text)) << text << ": " << d.errorText;
    EXPECT_EQ(d.root ? shape(d.root) : std::string(), "r(s)") << text;
  }
  // A comment or processing instruction left open after a whole root is an
  // error with its place, as xmllint has it.
  const struct {
    const char *text;
    const char *error;
  } unterminated[] = {
    {"<r/>\n<!-- tai", "comment not terminated at line 2, column 1"},
    {"<r/><?pi tai", "processing instruction not terminated at line 1, column 5"},
  };
  // Being cut off is an error here only because a complete root comes before it. The same kind of
  // cut inside an open element is accepted with a null root, as the table of trees shows. "<r/>"
  // fills columns 1 to 4, so the instruction starts in column 5.
  for (const auto &u : unterminated) {
    XMLDocument d;
    EXPECT_FALSE(d.parse(u.text)) << u.text;
    EXPECT_STREQ(d.errorText, u.error) << u.text;
  }
}

// Expected texts are exact, down to the two blanks after "<?xml" and the one before "/>", which is
// written only when an element has attributes.
TEST(XMLDocumentTest, WriterLayout)
{
  struct Case {
    const char *name;
    const char *text;
    // At 0 elements are written without line ends, not even a last one; otherwise it is the number
    // of blanks per level.
    unsigned indent;
    // A width of 0 turns wrapping off. When the start tag would be longer than the width, each
    // attribute gets a line of its own, one level deeper than its element; an element with a
    // single attribute stays on one line.
    unsigned wrap;
    const char *expected;
  };
  // In values, characters beyond ASCII are written as decimal references of their code points and
  // control characters as hexadecimal ones: é becomes &#233; and a line feed &#xa;. An apostrophe
  // needs no escape within double quotes. A byte that starts no UTF-8 sequence is taken for
  // Latin-1, so E9 gives &#233; too.
  const Case cases[] = {
    {"no prologue", "<a><b c=\"1\"/><d/></a>", 2, 0, "<a>\n  <b c=\"1\" />\n  <d/>\n</a>\n"},
    {"indent zero", "<a><b c=\"1\"/><d/></a>", 0, 0, "<a><b c=\"1\" /><d/></a>"},
    {"version only", "<?xml version=\"1.0\"?><a/>", 2, 0, "<?xml  version=\"1.0\" ?>\n<a/>\n"},
    {"both and doctype", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE t><a/>", 2, 0,
     "<?xml  version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE t>\n<a/>\n"},
    {"wraps two attributes", "<a><b name=\"first\" value=\"second\"/></a>", 2, 20,
     "<a>\n  <b\n    name=\"first\"\n    value=\"second\" />\n</a>\n"},
    {"one attribute never wraps", "<a><b name=\"a-very-long-value-indeed\"/></a>", 2, 10,
     "<a>\n  <b name=\"a-very-long-value-indeed\" />\n</a>\n"},
    // 2 + 1 + 1 + (4+5+4) + (5+6+4) = 32: wraps at 31, not at 32.
    {"exactly at the wrap width", "<a><b name=\"first\" value=\"second\"/></a>", 2, 32,
     "<a>\n  <b name=\"first\" value=\"second\" />\n</a>\n"},
    {"just over the wrap width", "<a><b name=\"first\" value=\"second\"/></a>", 2, 31,
     "<a>\n  <b\n    name=\"first\"\n    value=\"second\" />\n</a>\n"},
    {"escapes", "<a v=\"&quot;&amp;&lt;&gt;'&#xe9;&#10;&#9;&#127;\"/>", 2, 0,
     "<a v=\"&quot;&amp;&lt;&gt;'&#233;&#xa;&#x9;&#x7f;\" />\n"},
    {"utf-8 as the reference of its code point", "<a v=\"\xc3\xa9\xc2\xb7\"/>", 2, 0, "<a v=\"&#233;&#183;\" />\n"},
    {"references above 0xff kept whole", "<a v=\"&#x20ac;\xe4\xb8\x80\xf0\x9d\x84\x9e&#256;\"/>", 2, 0,
     "<a v=\"&#8364;&#19968;&#119070;&#256;\" />\n"},
    {"a byte that starts no sequence is Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xe9x\xc3\"/>", 2, 0,
     "<?xml  version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<a v=\"&#233;x&#195;\" />\n"},
    {"text child", "<b>x &amp; y</b>", 2, 0, "<b>x &amp; y</b>\n"},
    {"cdata child", "<a><![CDATA[ <x> ]]></a>", 2, 0, "<a>\n  <![CDATA[ <x> ]]></a>\n"},
  };
  for (const Case &c : cases) {
    // Character data is kept just for rows whose name contains "text", which the text child row
    // needs. Renaming a row can therefore change how it is parsed.
    XMLDocument doc(strstr(c.name, "text") != nullptr);
    ASSERT_TRUE(doc.parse(c.text)) << c.name;
    EXPECT_EQ(written(doc, c.indent, c.wrap), c.expected) << c.name;
    // write leaves the indentation and width it was given in the document's fields, and these two
    // checks hold it to that.
    EXPECT_EQ(doc.indent, c.indent);
    EXPECT_EQ(doc.wrapWidth, c.wrap);
  }
}

TEST(XMLDocumentTest, NullValuesAndProgramBuiltTrees)
{
  {
    // An encoding without a version, as a program may set it.
    XMLDocument encodingOnly;
    ASSERT_TRUE(encodingOnly.parse("<a/>"));
    // Set after parsing because the parser refuses a declaration that has an encoding but no
    // version; the writer puts out what is there.
    encodingOnly.encoding = xmlStringCopy("UTF-8");
    EXPECT_EQ(written(encodingOnly, 2, 0), "<?xml  encoding=\"UTF-8\" ?>\n<a/>\n");
  }
  XMLDocument doc;
  XMLElement *a = new XMLElement(xmlStringCopy("a"));
  // The attribute without a value comes first on purpose: the result shows that attributes keep
  // the order in which they were set. With a width of 5 the second one moves to a new line while
  // the null one stays beside the tag name.
  a->setAttribute(xmlStringCopy("n"), nullptr);
  a->setAttribute(xmlStringCopy("m"), xmlStringCopy("1"));
  doc.root = a;
  // A null value is written empty and never wrapped.
  EXPECT_EQ(written(doc, 2, 5), "<a n=\"\"\n  m=\"1\" />\n");
  // A document without a root writes nothing and still counts as written, since the helper expects
  // write to return true.
  XMLDocument empty;
  EXPECT_EQ(written(empty), "");
}

TEST(XMLDocumentTest, WriteThenReadRoundTripsByteForByte)
{
  // Every ASCII character XML allows and text from Latin-1 to the astral planes in an
  // attribute value, a text and a comment.
  std::string all = "\t\n\r";
  // Starts at the blank, since of the characters below it only the three set above are allowed.
  // The range holds both quotes, '&', '<' and '>', so each escape the writer knows is needed at
  // least once.
  for (int b = 0x20; b < 128; ++b)
    all += char(b);
  // UTF-8 sequences of two, three and four bytes; the last is U+10FFFF, the highest code point.
  all += "\xC3\xA9\xC2\xB7\xE2\x82\xAC\xE4\xB8\x80\xE3\x80\x80\xF0\x9D\x84\x9E\xF4\x8F\xBF\xBF";
  XMLDocument doc(true);
  doc.version = xmlStringCopy("1.0");
  doc.doctype = xmlStringCopy("Round_Trip");
  XMLElement *root = new XMLElement(xmlStringCopy("root"));
  doc.root = root;
  // The value holds a tab, a line feed and a carriage return. Written raw, the carriage return
  // would be read back as a line feed, so the round trip works only with references.
  root->setAttribute(xmlStringCopy("all"), xmlStringCopy(all.c_str()));
  root->setAttribute(xmlStringCopy("second"), xmlStringCopy("two words"));
  XMLElement *list = new XMLElement(xmlStringCopy("list"));
  root->appendChild(list);
  for (int i = 0; i < 5; ++i) {
    XMLElement *item = new XMLElement(xmlStringCopy("item"));
    item->setAttribute(xmlStringCopy("index"), xmlStringCopy(std::to_string(i).c_str()));
    list->appendChild(item);
  }
  for (unsigned indent : {0u, 2u, 4u}) {
    for (unsigned wrap : {0u, 10u, 75u}) {
      std::string first = written(doc, indent, wrap);
      // Character data is left out on this reading, so the blanks and line ends of the indentation
      // don't turn into nodes and the second writing can match the first.
      XMLDocument back;
      ASSERT_TRUE(back.parse(first.c_str())) << back.errorText;
      // Comparing the two writings alone would miss a value damaged the same way both times, so
      // the value is also checked against its source.
      EXPECT_STREQ(rootElement(back)->attribute("all"), all.c_str());
      EXPECT_EQ(written(back, indent, wrap), first) << "indent " << indent << " wrap " << wrap;
    }
  }

  // Text nodes need the character data kept, and no indentation (which would
  // become text itself).
  XMLElement *text = new XMLElement(xmlStringCopy("text"));
  // A carriage return is written as a reference, so it survives in text too.
  const std::string textValue = all;
  // The same characters once more, now as text, where the writer's rules differ from those for
  // values.
  text->appendChild(new XMLData(xmlStringCopy(textValue.c_str())));
  root->appendChild(text);
  for (unsigned wrap : {0u, 75u}) {
    std::string first = written(doc, 0, wrap);
    XMLDocument back(true);
    ASSERT_TRUE(back.parse(first.c_str())) << back.errorText;
    EXPECT_EQ(written(back, 0, wrap), first) << "wrap " << wrap;
  }
  // With character data the text node comes back unchanged.
  XMLDocument back(true);
  ASSERT_TRUE(back.parse(written(doc, 0, 0).c_str()));
  XMLNode *t = rootElement(back)->firstChild;
  // The kept character data puts text nodes among the children, so the loop skips ahead to the
  // element by name. The static cast is valid only because the dynamic cast before it succeeded,
  // so their order matters.
  while (t && !(dynamic_cast<XMLElement *>(t) && strcmp(static_cast<XMLElement *>(t)->tagName, "text") == 0))
    t = t->nextSibling;
  ASSERT_NE(t, nullptr);
  ASSERT_NE(dynamic_cast<XMLData *>(t->firstChild), nullptr);
  EXPECT_EQ(static_cast<XMLData *>(t->firstChild)->text, textValue);

  // Mixed content keeps its nodes through a write and a read.
  XMLDocument mixed(true);
  // An indentation of 2 is asked for, yet the content stays on one line: blanks added next to text
  // would be read back as part of it.
  ASSERT_TRUE(mixed.parse("<p>one <b>two</b> three<!--c--><![CDATA[x]]></p>"));
  std::string out = written(mixed, 2, 0);
  EXPECT_EQ(out, "<p>one <b>two</b> three<!--c--><![CDATA[x]]></p>\n");
  XMLDocument mixedBack(true);
  ASSERT_TRUE(mixedBack.parse(out.c_str()));
  EXPECT_EQ(shape(mixedBack.root), shape(mixed.root));
}

TEST(XMLDocumentTest, DeepNestingIsLimited)
{
  // Opens the given number of elements inside one another and closes them again; a depth of 2
  // gives "<d><d></d></d>".
  auto nested = [](unsigned depth) {
    std::string s;
    for (unsigned i = 0; i < depth; ++i)
      s += "<d>";
    for (unsigned i = 0; i < depth; ++i)
      s += "</d>";
    return s;
  };
  XMLDocument ok;
  // Exactly maxDepth levels are still accepted; the check further down uses one level more.
  EXPECT_TRUE(ok.parse(nested(XMLDocument::maxDepth).c_str()));
  ASSERT_NE(ok.root, nullptr);
  std::string expected;
  // Starts at 1 because the innermost element has no children and is written as "<d/>". A depth of
  // 3 gives "<d><d><d/></d></d>", which has two pairs around it.
  for (unsigned i = 1; i < XMLDocument::maxDepth; ++i)
    expected += "<d>";
  expected += "<d/>";
  for (unsigned i = 1; i < XMLDocument::maxDepth; ++i)
    expected += "</d>";
  EXPECT_EQ(written(ok, 0, 0), expected);
  XMLDocument tooDeep;
  std::string text = "\n" + nested(XMLDocument::maxDepth + 1);
  EXPECT_FALSE(tooDeep.parse(text.c_str()));
  EXPECT_STREQ(tooDeep.errorText, "nesting too deep");
  EXPECT_EQ(tooDeep.errorLine, 1);
  // A far deeper text fails the same way, quickly and without recursion.
  XMLDocument huge;
  std::string hugeText;
  for (int i = 0; i < 1000000; ++i)
    hugeText += "<x>";
  // None of the elements is closed, and a cut-off text would normally be accepted. The false
  // result shows that the depth limit acts while reading, before the end of the text is reached.
  EXPECT_FALSE(huge.parse(hugeText.c_str()));
  EXPECT_STREQ(huge.errorText, "nesting too deep");
}

TEST(XMLDocumentTest, FilesLoadAndSave)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("doc.xml");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first three bytes are a UTF-8 byte order mark, which loading has to skip; the text after
    // it starts directly with the root. The file object's scope ends right after this, so the
    // bytes are on disk before the load.
    f.write("\xEF\xBB\xBF<a x=\"1\"><b/></a>");
  }
  QXMLDocument doc;
  ASSERT_TRUE(doc.loadFile(path));
  EXPECT_EQ(shape(doc.root), "a[x=1;](b)");

  // Save and load give the same document back.
  const QString out = dir.filePath("out.xml");
  ASSERT_TRUE(doc.saveFile(out, 2, 75));
  XMLDocument again;
  // load takes the path as bytes, so the name goes through encodeName, which gives the form the
  // file system expects.
  ASSERT_TRUE(again.load(QFile::encodeName(out).constData()));
  EXPECT_EQ(shape(again.root), "a[x=1;](b)");
  // Saved again after loading, the file is the same byte for byte.
  const QString out2 = dir.filePath("out2.xml");
  ASSERT_TRUE(again.saveFile(out2, 2, 75));
  QFile f1(out), f2(out2);
  // Both files are opened before comparing; reading two files that failed to open would compare
  // two empty arrays and pass.
  ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
  EXPECT_EQ(f1.readAll(), f2.readAll());
  ASSERT_TRUE(again.save(QFile::encodeName(dir.filePath("plain.xml")).constData(), 2));

  // A file that can't be read leaves the root and reports the path.
  const QByteArray missing = QFile::encodeName(dir.filePath("missing.xml"));
  EXPECT_FALSE(again.load(missing.constData()));
  EXPECT_EQ(std::string(again.errorText), "couldn't read " + missing.toStdString());
  EXPECT_EQ(again.errorLine, 0);
  // The document loaded earlier is still there, so a failed load doesn't cost the caller the old
  // tree. Checking the error text alone would not show that.
  EXPECT_NE(again.root, nullptr);

  // A directory opens but can't be read.
  const QByteArray directory = QFile::encodeName(dir.path());
  EXPECT_FALSE(again.load(directory.constData()));
  EXPECT_EQ(std::string(again.errorText), "couldn't read " + directory.toStdString());

  // A long path is cut to the error buffer.
  std::string longPath = "/nonexistent/" + std::string(3000, 'p');
  EXPECT_FALSE(again.load(longPath.c_str()));
  // The message would need 3027 characters: 14 for "couldn't read " and 3013 for the path. A
  // length of one below the buffer's size shows that it was cut to fit and still ends with a
  // terminator.
  EXPECT_EQ(strlen(again.errorText), sizeof again.errorText - 1);

  // Opening for writing fails on a directory; a full device fails when written.
  EXPECT_FALSE(doc.saveFile(dir.path(), 2, 0));
  EXPECT_EQ(QString::fromUtf8(doc.errorText), "couldn't write " + dir.path());
  // Opening this Linux device works and writing to it fails for lack of space. With buffered
  // output a document as short as this may meet the error only when the buffer is flushed, so
  // saving has to check that step too. Systems without the device skip the check.
  if (QFile::exists("/dev/full")) {
    EXPECT_FALSE(doc.saveFile("/dev/full", 2, 0));
    EXPECT_STREQ(doc.errorText, "couldn't write /dev/full");
  }

  // A pipe (not seekable) is read too.
  FILE *pipe = popen("printf '<p q=\"r\"/>'", "r");
  ASSERT_NE(pipe, nullptr);
  XMLDocument fromPipe;
  // A pipe can't tell its length in advance, so read has to go on until the end of input. The
  // stream stays open and belongs to the caller, who closes it with pclose.
  EXPECT_TRUE(fromPipe.read(pipe));
  pclose(pipe);
  EXPECT_EQ(shape(fromPipe.root), "p[q=r;]");
}

TEST(XMLDocumentTest, ReadsDoctypeWithoutParsing)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char *name;
    std::string content;
    const char *doctype; // null for none
  };
  // Only the first 1024 bytes count, and the name must end within them: after 1000 blanks
  // "<!DOCTYPE x>" ends at byte 1012 and is found, while after 1030 it is out of reach. The word
  // needs a blank right behind it, a tab won't do, and an element in front ends the search.
  const Case cases[] = {
    {"plain", "<!DOCTYPE Morvalen_Solution>\n<s/>", "Morvalen_Solution"},
    {"after declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE  Memory_Map_1 >", "Memory_Map_1"},
    {"external identifier", "<!DOCTYPE board SYSTEM \"x.dtd\"><board/>", "board"},
    {"element first", "<a/><!DOCTYPE b>", nullptr},
    {"no blank after DOCTYPE", "<!DOCTYPE\tb>", nullptr},
    {"empty file", "", nullptr},
    {"name runs to the end", "<!DOCTYPE abc", nullptr},
    {"beyond 1024 bytes", std::string(1030, ' ') + "<!DOCTYPE late>", nullptr},
    {"near the end of the bytes read", std::string(1000, ' ') + "<!DOCTYPE x>", "x"},
  };
  int n = 0;
  for (const Case &c : cases) {
    const QString path = dir.filePath(QString::number(n++));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content.data(), qint64(c.content.size()));
    // Closing flushes Qt's buffer; without it the function could find an empty file under this
    // path.
    f.close();
    // The result is used up before the next call, so the test doesn't depend on how long the
    // string stays valid.
    const char *got = readXmlDoctype(path);
    if (c.doctype)
      EXPECT_STREQ(got, c.doctype) << c.name;
    else
      EXPECT_EQ(got, nullptr) << c.name;
  }
  // A file that can't be opened gives the same null as one without a document type, so callers
  // can't tell the two apart by the result.
  EXPECT_EQ(readXmlDoctype(dir.filePath("missing")), nullptr);
}
