// The accepted and rejected documents of the parser compared with xmllint.

#include "XMLDocument.h"
#include "XMLElement.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ReferenceTool.h"
#include "XMLCDATASection.h"
#include "XMLData.h"

#include <cstring>
#include <iterator>
#include <random>
#include <string>

namespace {

// One document and the name that failures are reported under. The name is also the key into the
// list of known differences.
struct Case {
  const char *name;
  // A std::string rather than a C string, because one case holds a NUL. That case passes its
  // length, 10, explicitly; without it the text would end after the x.
  std::string text;
};

// Builds depth start tags followed by as many end tags, so the innermost element is empty. A depth
// of 2 gives two nested d elements and 14 characters.
std::string nested(int depth)
{
  std::string s;
  for (int i = 0; i < depth; ++i)
    s += "<d>";
  for (int i = 0; i < depth; ++i)
    s += "</d>";
  return s;
}

// Names must be unique, since the known differences are looked up by them. They must not contain a
// bar between blanks, which separates name and reason in that list. Renaming or removing a listed
// case needs the same change there, or the comparison fails for an entry without a case.
std::vector<Case> cases()
{
  return {
    {"empty element", "<a/>"},
    {"attributes and references", "<a b=\"1\" c=\"x&amp;y\" d=\"&lt;&gt;&quot;&apos;&#65;&#x4a;\"/>"},
    {"declaration and doctype", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE a>\n<a/>\n"},
    {"declaration in single quotes", "<?xml version='1.0' encoding='UTF-8'?>\n<a/>\n"},
    {"declaration in mixed quotes", "<?xml version='1.0' encoding=\"UTF-8\" standalone='yes'?><a/>"},
    {"declaration with crossed quotes", "<?xml version='1.0\"?><a/>"},
    {"byte-order mark", "\xEF\xBB\xBF<a/>"},
    {"nested with text", "<a>\n  <b x=\"1\">text &amp; more</b>\n  <c/>\n</a>\n"},
    {"comment and cdata", "<a><!-- note - here --><![CDATA[<raw & data>]]></a>"},
    {"processing instruction", "<?xml version=\"1.0\"?><?style sheet?><a><?pi x?></a>"},
    {"external doctype", "<!DOCTYPE a SYSTEM \"a.dtd\"><a/>"},
    {"namespaced names", "<a:b xmlns:a=\"urn:x\" a:c=\"1\"/>"},
    {"wrapped attributes", "<a\n  first=\"1\"\n  second=\"2\" />"},
    {"numeric reference in value", "<a b=\"x&#xa;y&#9;\"/>"},
    {"whitespace around equals", "<a b = \"1\"/>"},
    {"end tag with blank", "<a></a >"},
    {"empty document", ""},
    {"only whitespace", "  \n "},
    {"text before root", "hello <a/>"},
    {"unterminated element", "<a><b></b>"},
    {"unterminated start tag", "<a b=\"1\""},
    {"mismatched end tag", "<abc>\n</ab>"},
    {"crossed elements", "<a>\n<b>\n</a>\n</b>"},
    {"case differs", "<a></A>"},
    {"unquoted value", "<a b=1/>"},
    {"question mark in tag", "<a b=\"1\" ?>"},
    {"slash before blank", "<a/ >"},
    {"broken declaration", "<?xml version=1.0?><a/>"},
    {"depth 5000", nested(5000)},
    {"single quoted value", "<a b='1'/>"},
    {"second top-level element", "<a/><b/>"},
    {"nameless end tag", "<a><b></></a>"},
    {"undefined entity", "<a>&bogus;</a>"},
    {"bare ampersand", "<a>x & y</a>"},
    {"less-than in value", "<a b=\"<\"/>"},
    {"duplicate attribute", "<a b=\"1\" b=\"2\"/>"},
    {"attributes without blank", "<a b=\"1\"c=\"2\"/>"},
    {"attribute without value", "<a b/>"},
    {"content after root", "<a/>junk"},
    {"tag name starting with digit", "<1a/>"},
    {"cdata end in text", "<a>]]></a>"},
    {"depth 300", nested(300)},
    {"double hyphen in comment", "<a><!-- x -- y --></a>"},
    {"references beyond Latin-1", "<a v=\"x&#256;y\">p&#x4E00;q&#x3000;&#x1D11E;</a>"},
    {"reference past the last code point", "<a>&#x110000;</a>"},
    {"reference without digits", "<a>&#x;</a>"},
    {"reference to NUL", "<a>&#0;</a>"},
    {"reference to U+0001", "<a>&#x1;</a>"},
    {"reference to U+001F in a value", "<a v=\"&#31;\"/>"},
    {"reference to U+FFFE", "<a>&#xFFFE;</a>"},
    {"reference to U+FFFF in a value", "<a v=\"&#xffff;\"/>"},
    {"references to tab, line feed and carriage return", "<a v=\"&#9;&#10;&#13;\">&#x9;&#xA;&#xD;&#xFFFD;</a>"},
    {"lone carriage returns", "<a\rb=\"1\">\r<c/>\r\n</a>\r"},
    {"empty element name", "<a><></></a>"},
    {"doctype with an internal subset", "<!DOCTYPE r [<!ENTITY e \"<x>\">]><r><y/></r>"},
    {"declaration inside an element", "<a><?xml bogus?><b/></a>"},
    {"processing instruction inside an element", "<a>x<?pi y?>z</a>"},
    {"declaration without a version", "<?xml encoding=\"UTF-8\"?><a/>"},
    {"declaration out of order", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>"},
    {"declaration after a blank", " <?xml version=\"1.0\"?><a/>"},
    {"two declarations", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>"},
    {"version with a reference", "<?xml version=\"1.&amp;0\"?><a/>"},
    {"standalone neither yes nor no", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>"},
    {"processing instruction target with a digit", "<?8ml x?><a/>"},
    {"processing instruction target xml in capitals", "<?XmL x?><a/>"},
    {"processing instruction target and a bar", "<?xm| version=\"1.0\"?><a/>"},
    {"processing instruction without data", "<a><?pi?></a>"},
    {"attribute name starting with a hyphen", "<a -b=\"1\"/>"},
    {"values in either quote", "<a b='1' c=\"x'y\" d='x\"y'/>"},
    {"apostrophe value with a less-than", "<a b='<'/>"},
    {"text after the root", "<a/>\n x"},
    {"end tag after the root", "<a/></a>"},
    {"CDATA before the root", "<![CDATA[x]]><a/>"},
    {"unknown markup", "<a><!-x--></a>"},
    {"document type name with an ampersand", "<!DOCTYPE a&b><a/>"},
    {"public document type", "<!DOCTYPE a PUBLIC \"-//X//DTD A//EN\"\n  'a.dtd'><a/>"},
    {"public document type with one literal", "<!DOCTYPE a PUBLIC \"-//X//DTD A//EN\"><a/>"},
    {"public document type identifier with a less-than", "<!DOCTYPE a PUBLIC \"-//X<//DTD A//EN\" \"a.dtd\"><a/>"},
    {"public document type identifier with a bracket", "<!DOCTYPE a PUBLIC \"-//X//DTD [A]//EN\" \"a.dtd\"><a/>"},
    {"public document type identifier with a tab", "<!DOCTYPE a PUBLIC \"-//X//DTD\tA//EN\" \"a.dtd\"><a/>"},
    {"public document type identifier with an apostrophe", "<!DOCTYPE a PUBLIC \"-//O'Brien//DTD A//EN\" \"a.dtd\"><a/>"},
    {"public document type identifier beyond ASCII", "<!DOCTYPE a PUBLIC \"-//X//DTD \xC3\xA9//EN\" \"a.dtd\"><a/>"},
    {"system document type and subset", "<!DOCTYPE a SYSTEM \"a.dtd\" [<!ELEMENT a ANY>]><a/>"},
    {"document type with junk", "<!DOCTYPE a SYSTEM \"a.dtd\" &\"b\"><a/>"},
    {"document type with an unquoted literal", "<!DOCTYPE a SYSTEM a.dtd><a/>"},
    {"document type with another word", "<!DOCTYPE a OTHER><a/>"},
    {"names with dots", "<a.b c.d=\"1\"/>"},
    {"names beyond ASCII", "<caf\xC3\xA9 \xC3\xA9t\xC3\xA9=\"1\"><\xE4\xB8\xAD\xE6\x96\x87/><a\xCC\x80\xC2\xB7/></caf\xC3\xA9>"},
    {"multiplication sign in a name", "<a\xC3\x97b/>"},
    {"combining mark starting a name", "<\xCC\x80a/>"},
    {"middle dot starting an attribute name", "<a \xC2\xB7b=\"1\"/>"},
    {"arrow in a name", "<a\xE2\x86\x92/>"},
    {"end tag of a name beyond ASCII", "<caf\xC3\xA9></cafe>"},
    {"tab, line feed and carriage return in a value", "<a b=\"x\ty\nz\r\nw\"/>"},
    {"NUL in text", std::string("<a>x\0y</a>", 10)},
    {"control character in a comment", "<a><!-- \x02 --></a>"},
    {"invalid UTF-8 in a name", "<a\xff/>"},
    {"Latin-1 bytes declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xe9\"/>"},
    {"Latin-1 bytes undeclared", "<a b=\"\xe9\"/>"},
    {"internal subset with a processing instruction holding ]>", "<!DOCTYPE r [<?pi ]>?>]><r/>"},
    {"internal subset with a processing instruction holding a quote", "<!DOCTYPE r [<?pi don't?>]><r><s/></r>"},
    {"internal subset with a comment holding a quote", "<!DOCTYPE r [<!-- don't -->]><r/>"},
    {"unterminated comment after the root", "<r/><!-- tai"},
    {"comment after the root cut off before its >", "<r/><!-- tai --"},
    {"unterminated processing instruction after the root", "<r/><?pi tai"},
    {"terminated comment and processing instruction after the root", "<r/><!-- c --><?pi d?>"},
    {"processing instruction target cut off after the root", "<r/><?t"},
    {"bare processing instruction start after the root", "<r/><?"},
    {"markup declaration start after the root", "<r/><!"},
    {"comment start cut off after the root", "<r/><!-"},
    {"less-than after the root", "<r/><"},
    {"end tag start after the root", "<r/></"},
    {"document type after the root", "<r/><!DOCTYPE r>"},
    {"document type keyword cut off after the root", "<r/><!DOCTYPE"},
    {"two document types", "<!DOCTYPE r><!DOCTYPE r><r/>"},
    {"document type inside the root", "<r><!DOCTYPE r></r>"},
    {"document type after a comment", "<!-- c --><!DOCTYPE r><r/>"},
    {"internal subset of every declaration",
     "<!DOCTYPE r [\n<!ELEMENT r (a|b)*>\n<!ELEMENT a (#PCDATA|b)*>\n<!ELEMENT b ((a,b?)+|EMPTY)>\n"
     "<!ELEMENT c EMPTY><!ELEMENT d ANY><!ELEMENT e (#PCDATA)>\n"
     "<!ATTLIST r id ID #REQUIRED k (x|y) 'x' n NOTATION (gif) #IMPLIED f CDATA #FIXED \"&#65;&lt;\">\n"
     "<!ENTITY e \"text &amp; &#60;\"><!ENTITY % p 'x'><!ENTITY u SYSTEM \"u.ent\" NDATA gif>\n"
     "<!ENTITY x PUBLIC \"-//X//ENTITIES x//EN\" 'x.ent'><!NOTATION gif PUBLIC \"-//GIF//EN\">\n"
     "<!NOTATION png SYSTEM 'png'><!-- a comment --><?pi data?>\n]><r id=\"a\"/>"},
    {"internal subset declaration with a misspelt keyword", "<!DOCTYPE r [<!ELEMNT r ANY>]><r/>"},
    {"internal subset element without a content model", "<!DOCTYPE r [<!ELEMENT r>]><r/>"},
    {"internal subset content model unbalanced", "<!DOCTYPE r [<!ELEMENT r (a,b>]><r/>"},
    {"internal subset content model mixing separators", "<!DOCTYPE r [<!ELEMENT r (a,b|c)>]><r/>"},
    {"internal subset mixed content without a star", "<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)>]><r/>"},
    {"internal subset attribute without a default", "<!DOCTYPE r [<!ATTLIST r a CDATA>]><r/>"},
    {"internal subset attribute of an unknown type", "<!DOCTYPE r [<!ATTLIST r a TEXT #IMPLIED>]><r/>"},
    {"internal subset notation type without a blank before its list", "<!DOCTYPE r [<!ATTLIST r a NOTATION(n) #IMPLIED><!NOTATION n SYSTEM \"u\">]><r/>"},
    {"internal subset notation type with a blank before its list", "<!DOCTYPE r [<!ATTLIST r a NOTATION (n) #IMPLIED><!NOTATION n SYSTEM \"u\">]><r/>"},
    {"internal subset attribute default with a less-than", "<!DOCTYPE r [<!ATTLIST r a CDATA \"<\">]><r/>"},
    {"internal subset entity without a value", "<!DOCTYPE r [<!ENTITY e>]><r/>"},
    {"internal subset entity value unterminated", "<!DOCTYPE r [<!ENTITY e \"v>]><r/>"},
    {"internal subset entity value with a bare ampersand", "<!DOCTYPE r [<!ENTITY e \"a & b\">]><r/>"},
    {"internal subset entity value with a parameter reference", "<!DOCTYPE r [<!ENTITY % p 'x'><!ENTITY e \"%p;\">]><r/>"},
    {"internal subset entity system identifier with a fragment", "<!DOCTYPE r [<!ENTITY e SYSTEM \"x.ent#f\">]><r/>"},
    {"internal subset public identifier with a bracket", "<!DOCTYPE r [<!NOTATION n PUBLIC \"-//[N]//EN\">]><r/>"},
    {"internal subset notation without an identifier", "<!DOCTYPE r [<!NOTATION n>]><r/>"},
    {"internal subset with text between declarations", "<!DOCTYPE r [x<!ELEMENT r ANY>]><r/>"},
    {"internal subset with a stray greater-than", "<!DOCTYPE r [><!ELEMENT r ANY>]><r/>"},
    {"internal subset declaration without its greater-than", "<!DOCTYPE r [<!ELEMENT r ANY]><r/>"},
    {"internal subset without a blank after the keyword", "<!DOCTYPE r [<!ENTITYe 'v'>]><r/>"},
    {"internal subset processing instruction named xml", "<!DOCTYPE r [<?xml x?>]><r/>"},
    {"internal subset comment with a double hyphen", "<!DOCTYPE r [<!-- a -- b -->]><r/>"},
    {"internal subset closed twice", "<!DOCTYPE r []]><r/>"},
    {"internal subset with a conditional section", "<!DOCTYPE r [<![INCLUDE[<!ELEMENT r ANY>]]>]><r/>"},
    {"parameter entity holding declarations", "<!DOCTYPE r [<!ENTITY % p \"<!ELEMENT r ANY>\">%p;]><r/>"},
    {"parameter entity holding a reference to a less-than", "<!DOCTYPE r [<!ENTITY % p \"&#60;!ELEMENT r ANY>\">%p;]><r/>"},
    {"parameter entity holding a broken declaration", "<!DOCTYPE r [<!ENTITY % p \"<!ELEMENT r (\">%p;]><r/>"},
    {"parameter entity never declared", "<!DOCTYPE r [%p;]><r/>"},
    {"parameter entity the external subset may declare", "<!DOCTYPE r SYSTEM \"r.dtd\" [%p;]><r/>"},
    {"external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"p.ent\">%p;]><r/>"},
    {"parameter entity reference without a semicolon", "<!DOCTYPE r [<!ENTITY % p ''>%p]><r/>"},
    // Entities a reference names: declared where every declaration is read.
    {"undeclared entity with an internal subset", "<!DOCTYPE r [<!ELEMENT r ANY>]><r>&u;</r>"},
    {"undeclared entity in an attribute with an internal subset", "<!DOCTYPE r [<!ELEMENT r ANY>]><r a=\"&u;\"/>"},
    {"declared entity in text and attribute", "<!DOCTYPE r [<!ENTITY d \"x\">]><r a=\"&d;\">&d;</r>"},
    {"entity declared after the root's reference is read", "<!DOCTYPE r [<!ENTITY d 'x'><!ELEMENT r ANY>]><r>&d;&d;</r>"},
    {"parameter entity declared but not referenced", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"p.ent\">]><r>&u;</r>"},
    {"internal parameter entity referenced", "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY d 'x'>\">%p;]><r>&d;&u;</r>"},
    {"external parameter entity referenced", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"p.ent\">%p;]><r>&u;</r>"},
    {"external subset and internal subset", "<!DOCTYPE r SYSTEM \"r.dtd\" [<!ELEMENT r ANY>]><r>&u;</r>"},
    {"standalone document with an external subset", "<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE r SYSTEM \"r.dtd\"><r>&u;</r>"},
    {"standalone document with a parameter entity", "<?xml version=\"1.0\" standalone='yes'?><!DOCTYPE r [<!ENTITY % p \"\">%p;]><r>&u;</r>"},
    {"standalone document declaring its entity", "<?xml version=\"1.0\" standalone='yes'?><!DOCTYPE r SYSTEM 'r.dtd' [<!ENTITY d 'x'>]><r>&d;</r>"},
    {"standalone document with an entity from a parameter entity",
     "<?xml version='1.0' standalone='yes'?><!DOCTYPE r [<!ENTITY % p \"<!ENTITY d 'x'>\">%p;]><r>&d;</r>"},
    {"standalone document with a parameter entity and an undeclared one",
     "<?xml version='1.0' standalone='yes'?><!DOCTYPE r [<!ENTITY % p \"<!ENTITY d 'x'>\">%p;]><r>&d;&u;</r>"},
    {"not standalone with an external subset", "<?xml version=\"1.0\" standalone='no'?><!DOCTYPE r SYSTEM 'r.dtd'><r>&u;</r>"},
    {"attribute default naming an undeclared entity", "<!DOCTYPE r [<!ATTLIST r a CDATA \"&u;\">]><r/>"},
    {"attribute default naming an entity declared after it", "<!DOCTYPE r [<!ATTLIST r a CDATA \"&d;\"><!ENTITY d 'x'>]><r/>"},
    {"attribute default naming an entity declared before it", "<!DOCTYPE r [<!ENTITY d 'x'><!ATTLIST r a CDATA \"&d;\">]><r/>"},
    {"attribute default with an external subset", "<!DOCTYPE r SYSTEM 'r.dtd' [<!ATTLIST r a CDATA \"&u;\">]><r/>"},
    {"parameter entity is no general entity", "<!DOCTYPE r [<!ENTITY % d 'x'>]><r>&d;</r>"},
    {"undeclared entity value never used", "<!DOCTYPE r [<!ENTITY a \"&u;\">]><r/>"},
    {"entity whose text names an undeclared entity", "<!DOCTYPE r [<!ENTITY a \"&u;\">]><r>&a;</r>"},
    {"entity whose text names one in an attribute", "<!DOCTYPE r [<!ENTITY a \"&u;\">]><r x=\"&a;\"/>"},
    {"entity through an entity naming an undeclared one", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&u;\">]><r>&a;</r>"},
    {"entity through a declared entity", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"x\">]><r>&a;&b;</r>"},
    {"entity whose character reference makes a reference", "<!DOCTYPE r [<!ENTITY a \"&#38;u;\">]><r>&a;</r>"},
    {"entity whose character reference makes an ampersand", "<!DOCTYPE r [<!ENTITY a \"&#38;amp;&#38;#65;\">]><r>&a;</r>"},
    {"entity naming itself", "<!DOCTYPE r [<!ENTITY a \"&a;\">]><r>&a;</r>"},
    {"entities naming each other", "<!DOCTYPE r [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">]><r>&b;</r>"},
    {"entity naming itself never used", "<!DOCTYPE r [<!ENTITY a \"&a;\">]><r/>"},
    {"entity naming an external entity", "<!DOCTYPE r [<!ENTITY a \"&e;\"><!ENTITY e SYSTEM \"e.ent\">]><r>&a;</r>"},
    {"second declaration of an entity", "<!DOCTYPE r [<!ENTITY a \"&u;\"><!ENTITY a \"x\">]><r>&a;</r>"},
    {"attribute default naming an entity that names an undeclared one", "<!DOCTYPE r [<!ENTITY a \"&u;\"><!ATTLIST r x CDATA \"&a;\">]><r/>"},
    {"entity text naming an undeclared one with an external subset", "<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY a \"&u;\">]><r>&a;</r>"},
    {"entity naming itself with an external subset", "<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY a \"&a;\">]><r>&a;</r>"},
    {"document type name starting with a hyphen", "<!DOCTYPE --r><r/>"},
    {"document type keyword run into its name", "<!DOCTYPEr><r/>"},
    {"internal subset after the document type's end", "<!DOCTYPE r >[<!ENTITY e \"v\">]><r/>"},
    {"unparsed entity without a notation name", "<!DOCTYPE r [<!ENTITY e SYSTEM \"u\" NDATA >]><r/>"},
    {"document type name starting with a digit", "<!DOCTYPE 1r><r/>"},
    {"document type name with a hyphen and digit inside", "<!DOCTYPE r-1.x><r/>"},
    {"document type name starting with a hyphen before a subset", "<!DOCTYPE -r [<!ENTITY e \"v\">]><r/>"},
    {"entity with a less-than in an attribute", "<!DOCTYPE r [<!ENTITY e \"<x/>\">]><r a=\"&e;\"/>"},
    {"entity with a character reference to a less-than in an attribute", "<!DOCTYPE r [<!ENTITY e \"&#60;x/>\">]><r a='&e;'/>"},
    {"entity naming one with a less-than in an attribute", "<!DOCTYPE r [<!ENTITY e \"<x/>\"><!ENTITY f \"&e;\">]><r a=\"&f;\"/>"},
    {"entity with an escaped less-than in an attribute", "<!DOCTYPE r [<!ENTITY e \"&lt;x/>\">]><r a=\"&e;\"/>"},
    {"entity with a doubly escaped less-than in an attribute", "<!DOCTYPE r [<!ENTITY e \"&#38;#60;x/>\">]><r a=\"&e;\"/>"},
    {"attribute default naming an entity with a less-than", "<!DOCTYPE r [<!ENTITY e \"<x/>\"><!ATTLIST r a CDATA \"&e;\">]><r/>"},
    {"entity with a less-than never used", "<!DOCTYPE r [<!ENTITY e \"<x>\">]><r/>"},
    {"entity holding an element in content", "<!DOCTYPE r [<!ENTITY e \"<x/>\"><!ENTITY f \"&e;\">]><r>&f;</r>"},
    {"entity holding a start tag alone", "<!DOCTYPE r [<!ENTITY e \"<x>\">]><r>&e;</x></r>"},
    {"entity holding an end tag alone", "<!DOCTYPE r [<!ENTITY e \"</x>\">]><r><x>&e;</r>"},
    {"entity holding an element closed by another entity", "<!DOCTYPE r [<!ENTITY e \"<x>&f;\"><!ENTITY f \"</x>\">]><r>&e;</r>"},
    {"entity holding an element holding another entity's element", "<!DOCTYPE r [<!ENTITY e \"<x>&f;</x>\"><!ENTITY f \"<y/>\">]><r>&e;</r>"},
    {"entity holding crossed tags", "<!DOCTYPE r [<!ENTITY e \"<x></y>\">]><r>&e;</r>"},
    {"entity holding a tag name starting with a digit", "<!DOCTYPE r [<!ENTITY e \"<1x/>\">]><r>&e;</r>"},
    {"entity holding two elements", "<!DOCTYPE r [<!ENTITY e \"<x/><x/>\">]><r>&e;</r>"},
    {"entity holding an element with an attribute", "<!DOCTYPE r [<!ENTITY e \"<x a=&#34;1&#34;/>\">]><r>&e;</r>"},
    {"entity holding an element with a duplicate attribute", "<!DOCTYPE r [<!ENTITY e \"<x a=&#34;1&#34; a=&#34;2&#34;/>\">]><r>&e;</r>"},
    {"entity holding an element with a less-than in a value", "<!DOCTYPE r [<!ENTITY e \"<x a='&#60;'/>\">]><r>&e;</r>"},
    {"entity holding an element whose value names a less-than entity", "<!DOCTYPE r [<!ENTITY e \"<x y='&f;'/>\"><!ENTITY f \"<\">]><r>&e;</r>"},
    {"entity holding a bare less-than", "<!DOCTYPE r [<!ENTITY e \"&#60;\">]><r>&e;</r>"},
    {"entity holding a bare ampersand", "<!DOCTYPE r [<!ENTITY e \"a&#38;b\">]><r>&e;</r>"},
    {"entity holding a CDATA end", "<!DOCTYPE r [<!ENTITY e \"]]&#62;\">]><r>&e;</r>"},
    {"entity holding an element with an escaped less-than in a value", "<!DOCTYPE r [<!ENTITY e \"<x a='&#38;#60;'/>\">]><r>&e;</r>"},
    {"entity holding a comment, a processing instruction and a CDATA section", "<!DOCTYPE r [<!ENTITY e \"<!-- c -->t<?p x?><![CDATA[<]]>\">]><r>&e;</r>"},
    {"entity holding an unterminated comment", "<!DOCTYPE r [<!ENTITY e \"<!-- c\">]><r>&e;</r>"},
    {"entity holding an unterminated CDATA section", "<!DOCTYPE r [<!ENTITY e \"<![CDATA[c\">]><r>&e;</r>"},
    {"entity holding an unterminated processing instruction", "<!DOCTYPE r [<!ENTITY e \"<?p c\">]><r>&e;</r>"},
    {"entity holding an element in an attribute through content", "<!DOCTYPE r [<!ENTITY e \"<x/>\">]><r><c d='&e;'/>&e;</r>"},
    {"entities two hundred deep", [] {
       // Builds a chain in which e0 names e1, e1 names e2 and so on up to e200, which holds plain
       // text. The root refers to e0, so resolving it passes through 200 references. The lambda is
       // called on the spot and its string becomes the text of the case.
       std::string s = "<!DOCTYPE r [";
       for (int i = 0; i < 200; ++i)
         s += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i + 1) + ";\">";
       // e200 must be declared here, after the loop: the last pass, i = 199, already names it, and
       // without it the chain would end in an undeclared entity.
       return s + "<!ENTITY e200 'x'>]><r>&e0;</r>";
     }()},
  };
}

// Known differences: case name -> reason.
QMap<QString, QString> knownDifferences()
{
  // Reads the list kept beside the tests. The checks in here are EXPECTs because an ASSERT returns
  // without a value and so cannot be used in a function that returns a map.
  QMap<QString, QString> known;
  QFile f(QStringLiteral(MORVALEN_TEST_DATA "/xmllint-differences.txt"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "missing xmllint-differences.txt";
  while (!f.atEnd()) {
    QString line = QString::fromUtf8(f.readLine()).trimmed();
    // Blank lines and lines starting with # are for the reader of the list. Trimming comes first,
    // so an indented # counts as well and the line end is gone.
    if (line.isEmpty() || line.startsWith('#'))
      continue;
    // Splits at the first separator, so a reason may contain further bars while a name may not.
    // For "x y | why" the separator is found at 3, the name is "x y" and the reason starts at 3 +
    // 3 = 6, past the three characters of the separator.
    int bar = line.indexOf(QLatin1String(" | "));
    EXPECT_GT(bar, 0) << line.toStdString();
    // A name listed twice keeps its last reason, as insert() replaces an earlier value.
    known.insert(line.left(bar), line.mid(bar + 3));
  }
  return known;
}

// What xmllint said about one file, reduced to the two things the tests compare.
struct LintResult {
  bool accepted;
  int line; // 1-based line of the first error, 0 when none was named
};

// Runs the tool on one file and turns its exit status and messages into a LintResult. It is the
// yardstick of both the case table and the mutations, so a change here shifts what both are
// measured against.
LintResult xmllint(const QString &program, const QString &path)
{
  QProcess p;
  // xmllint reports errors on standard error, while readAll() reads standard output. Without
  // merging the two, no line number would ever be found.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // With --noout the document itself is not printed, so the merged output holds just messages and
  // text from the document cannot be taken for one. The arguments go as a list, without a shell,
  // and need no quoting.
  p.start(program, {QStringLiteral("--noout"), path});
  EXPECT_TRUE(p.waitForFinished(30000)) << "xmllint did not finish";
  const QString output = QString::fromLocal8Bit(p.readAll());
  // The exit code means something only after a normal exit, so a crash of the tool does not count
  // as acceptance.
  LintResult r{p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, 0};
  // Takes the first parser error only, as later ones may merely follow from it. From "0.xml:2:
  // parser error" it captures 2. Messages of another kind do not match and leave the line at 0,
  // which switches off the line comparison in the callers.
  QRegularExpressionMatch m = QRegularExpression(QStringLiteral(":(\\d+): parser error")).match(output);
  if (m.hasMatch())
    r.line = m.captured(1).toInt();
  return r;
}

} // namespace

// Gives every case to both parsers and demands the same verdict, except for listed differences,
// where the verdicts must differ. That keeps the list honest in both directions: an unlisted
// disagreement fails, and so does a listed one that has gone away.
TEST(XMLReferenceTest, AcceptsAndRejectsAsXmllintDoes)
{
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  // A missing tool fails the test instead of skipping it, so the comparison cannot silently drop
  // out.
  ASSERT_FALSE(program.isEmpty()) << "xmllint is not installed (Debian package libxml2-utils)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QMap<QString, QString> known = knownDifferences();
  QStringList used;
  int n = 0;
  for (const Case &c : cases()) {
    // Numbers the files, because case names hold blanks and characters that do not suit a file
    // name. Each case keeps its own file until the directory goes.
    const QString path = dir.filePath(QString::number(n++) + ".xml");
    {
      // The inner block closes the file, and so flushes it, before the two parsers open it by
      // name.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // The size is given because the text may hold a NUL, at which a plain C string write would
      // stop.
      f.write(c.text.data(), qint64(c.text.size()));
    }
    // A new document for each case, so that no tree, error text or error line is left over from
    // the case before.
    XMLDocument doc;
    const bool parsed = doc.load(QFile::encodeName(path).constData());
    // Acceptance needs a root as well as a successful load. The cases with nothing but blanks, or
    // nothing at all, thus count as rejected even if the load itself reports no error.
    const bool ours = parsed && doc.root != nullptr;
    const LintResult reference = xmllint(program, path);
    const QString name = QString::fromUtf8(c.name);
    // For a listed case the expectation is turned round: agreement is the failure, and its message
    // quotes the reason so that the entry can be removed.
    if (known.contains(name)) {
      used << name;
      EXPECT_NE(ours, reference.accepted) << c.name << ": listed as a known difference ("
                                          << known.value(name).toStdString() << ") but both agree";
    } else {
      EXPECT_EQ(ours, reference.accepted) << c.name << ": ours " << (ours ? "accepts" : "rejects")
                                          << ", xmllint " << (reference.accepted ? "accepts" : "rejects");
      // Where both name the line of an end-tag mismatch, they agree on it.
      if (!parsed && strcmp(doc.errorText, "tagName mismatch") == 0 && reference.line) {
        // errorLine counts from 0 and xmllint from 1. For the end tag on the second line of a
        // mismatch, errorLine is 1 and the reference says 2.
        EXPECT_EQ(doc.errorLine + 1, reference.line) << c.name;
      }
    }
  }
  // Catches entries whose case was renamed or removed. They would otherwise stay in the list
  // unnoticed, as the loop above looks up only names that it has a case for.
  for (auto it = known.constBegin(); it != known.constEnd(); ++it)
    EXPECT_TRUE(used.contains(it.key())) << "known difference without a case: " << it.key().toStdString();
}

// Text from Latin-1 to the astral planes, in values and in text, survives a
// parse and a write: the canonical form of what is written equals that of
// the input, and a DOM reader sees the same characters.
TEST(XMLReferenceTest, NonAsciiTextSurvivesARoundTrip)
{
  // Both tools are looked up before any work is done, and an empty path ends the test at the next
  // check.
  const std::string xmllint = ReferenceTool::requireTool("xmllint");
  const std::string python = ReferenceTool::requireTool("python3");
  ASSERT_FALSE(xmllint.empty() || python.empty());
  // Mixes raw UTF-8 with decimal and hexadecimal references to the same kinds of characters, from
  // two-byte sequences up to U+10FFFF, the last code point. The escaped markup characters in q
  // check that they are not written back as markup.
  const std::string input = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<doc latin=\"caf\xC3\xA9 \xC2\xB7 &#233;\" cjk=\"\xE4\xB8\xAD\xE6\x96\x87&#x4E00;&#x3000;\">"
                            "<p astral=\"\xF0\x9F\x98\x80&#x1F600;\">\xE2\x82\xAC &#8364; &#256; "
                            "\xF0\x9D\x84\x9E\xF4\x8F\xBF\xBF</p><q>&lt;&amp;&gt;</q></doc>";
  XMLDocument doc(true);
  ASSERT_TRUE(doc.parse(input.c_str())) << doc.errorText;
  char *buffer = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buffer, &size);
  // Nothing may be read from buffer until the stream is closed on the next line; before that its
  // pointer and size are not settled.
  ASSERT_TRUE(doc.write(f, 0, 0));
  fclose(f);
  const std::string output(buffer, size);
  free(buffer);
  // The written text is plain ASCII whatever the encoding declared.
  for (unsigned char c : output)
    EXPECT_LT(c, 0x80) << output;
  // Canonical XML writes every character reference as the character itself and settles quotes and
  // attribute order. The written form may therefore use references where the input has raw bytes,
  // and still compare equal. The "-" makes xmllint read standard input.
  const std::string canonicalInput = ReferenceTool::runTool({xmllint, "--c14n", "-"}, input);
  const std::string canonicalOutput = ReferenceTool::runTool({xmllint, "--c14n", "-"}, output);
  // Without this check, two failed runs that both give nothing would compare as equal.
  EXPECT_FALSE(canonicalInput.empty());
  EXPECT_EQ(canonicalOutput, canonicalInput);
  // Walks the tree from the root element, giving an element's attributes in sorted order before
  // its children. Sorting makes the result independent of the order in which the attributes were
  // written. It reads and writes bytes, so the locale of the process has no say in the encoding.
  const char *script = "import sys, xml.dom.minidom as m\n"
                       "d = m.parseString(sys.stdin.buffer.read())\n"
                       "def walk(n):\n"
                       "    if n.nodeType == n.TEXT_NODE: yield n.data\n"
                       "    if n.attributes:\n"
                       "        for k in sorted(n.attributes.keys()): yield k + '=' + n.attributes[k].value\n"
                       "    for c in n.childNodes: yield from walk(c)\n"
                       "sys.stdout.buffer.write('|'.join(walk(d.documentElement)).encode('utf-8'))\n";
  EXPECT_EQ(ReferenceTool::runTool({python, "-c", script}, output), ReferenceTool::runTool({python, "-c", script}, input));
  // Comparing input and output alone would miss an error made on both sides, so the characters are
  // spelled out as well. For example, reference 256 must arrive as the bytes C4 80 and 4E00 as E4
  // B8 80. The root has no text of its own, so its two attributes come first, with cjk sorted
  // before latin.
  EXPECT_EQ(ReferenceTool::runTool({python, "-c", script}, output),
            "cjk=\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\x80\xE3\x80\x80|latin=caf\xC3\xA9 \xC2\xB7 \xC3\xA9|"
            "astral=\xF0\x9F\x98\x80\xF0\x9F\x98\x80|\xE2\x82\xAC \xE2\x82\xAC \xC4\x80 \xF0\x9D\x84\x9E\xF4\x8F\xBF\xBF|"
            "<&>");
}

namespace {

// Writes the document into memory and returns the bytes unchanged. A failed write is noted with
// EXPECT, because the function returns a value and an ASSERT could not be used; the test then goes
// on with whatever was written.
std::string writtenText(XMLDocument &doc)
{
  char *buffer = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buffer, &size);
  EXPECT_TRUE(doc.write(f, 0, 0));
  fclose(f);
  std::string out(buffer, size);
  // The string is built from buffer and size, so it stays complete even if the text held a NUL;
  // only after that may the stream's memory go.
  free(buffer);
  return out;
}

// The text nodes and attribute values of a document as Python's XML reader
// sees them, joined by '|'.
const char *const domWalk = "import sys, xml.dom.minidom as m\n"
                            "d = m.parseString(sys.stdin.buffer.read())\n"
                            "def walk(n):\n"
                            "    if n.nodeType in (n.TEXT_NODE, n.CDATA_SECTION_NODE): yield n.data\n"
                            "    if n.attributes:\n"
                            "        for k in sorted(n.attributes.keys()): yield k + '=' + n.attributes[k].value\n"
                            "    for c in n.childNodes: yield from walk(c)\n"
                            "sys.stdout.buffer.write('|'.join(walk(d.documentElement)).encode('utf-8'))\n";

// The same with each tab and line feed of an attribute value as a blank:
// the parser keeps those written in a value as they stand (lists in values
// may span lines) where XML's readers make them blanks.
const char *const domWalkValuesAsXML = "import sys, xml.dom.minidom as m\n"
                                       "d = m.parseString(sys.stdin.buffer.read())\n"
                                       "def walk(n):\n"
                                       "    if n.nodeType in (n.TEXT_NODE, n.CDATA_SECTION_NODE): yield n.data\n"
                                       "    if n.attributes:\n"
                                       "        for k in sorted(n.attributes.keys()):\n"
                                       "            yield k + '=' + n.attributes[k].value.replace('\\t', ' ').replace('\\n', ' ')\n"
                                       "    for c in n.childNodes: yield from walk(c)\n"
                                       "sys.stdout.buffer.write('|'.join(walk(d.documentElement)).encode('utf-8'))\n";

} // namespace

// Carriage returns in text, alone or before a line feed, read as XML reads
// them, and what is written back reads the same again.
TEST(XMLReferenceTest, LineEndsReadAsXMLReadsThem)
{
  const std::string python = ReferenceTool::requireTool("python3");
  ASSERT_FALSE(python.empty());
  // Covers a lone carriage return, one before a line feed, several in a row, one given as a
  // reference and one right before a tag. Line end handling turns the first text into x, y, z on
  // lines of their own, two empty lines, then w and v. The three breaks after z come from a line
  // feed, a lone return and a return with its line feed. The referenced return between w and v
  // stays a carriage return.
  const std::string input = "<a>x\ry\r\nz\n\r\r\nw&#13;v\r<b>p\rq</b><![CDATA[c\rd\r\ne]]></a>";
  XMLDocument doc(true);
  ASSERT_TRUE(doc.parse(input.c_str())) << doc.errorText;
  std::string ours;
  // Collects the text of the root's direct children in document order, joined like the output of
  // the Python script, so that the two strings can be compared directly. Only one level is needed
  // because the b element holds nothing but text.
  for (const XMLNode *n = doc.root->firstChild; n; n = n->nextSibling) {
    const char *text = "";
    // Character data and CDATA sections are separate node types, each with its own text, so both
    // casts are tried before the node is taken for an element. The element's first child is then
    // cast without a check, which holds because b contains plain text alone.
    if (const XMLData *d = dynamic_cast<const XMLData *>(n))
      text = d->text;
    else if (const XMLCDATASection *c = dynamic_cast<const XMLCDATASection *>(n))
      text = c->text;
    else if (n->firstChild)
      text = static_cast<const XMLData *>(n->firstChild)->text;
    if (!*text)
      continue; // the reference shows no empty text nodes
    // The separator goes before every piece but the first, as Python's join does it.
    if (!ours.empty())
      ours += '|';
    ours += text;
  }
  const std::string reference = ReferenceTool::runTool({python, "-c", domWalk}, input);
  EXPECT_EQ(ours, reference);
  // The written text must read the same as the input did. This fails if the carriage return that
  // came from a reference is written as a raw byte, because the next reader would turn it into a
  // line feed.
  EXPECT_EQ(ReferenceTool::runTool({python, "-c", domWalk}, writtenText(doc)), reference);
}

// Characters XML does not allow are left out of what is written, so that the
// file stays well-formed; everything else of the values survives.
TEST(XMLReferenceTest, WrittenFilesHoldOnlyCharactersXMLAllows)
{
  const std::string xmllint = ReferenceTool::requireTool("xmllint");
  const std::string python = ReferenceTool::requireTool("python3");
  ASSERT_FALSE(xmllint.empty() || python.empty());
  // The tree is built by hand, because a parser that follows XML refuses such characters and could
  // not supply them.
  XMLDocument doc(true);
  XMLElement *root = new XMLElement(xmlStringCopy("r"));
  doc.root = root;
  // The literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: "\x01b" would be one escape and not the byte 01 and a b. The three-byte sequences are
  // U+FFFE and U+FFFF, which XML excludes. Tab, carriage return, line feed and 7F are allowed and
  // must survive.
  root->setAttribute(xmlStringCopy("v"), xmlStringCopy("a\x01" "b\x08\x0b\x0c\x1f" "c\xEF\xBF\xBE" "d\xEF\xBF\xBF" "e\t\r\n\x7f"));
  // U+FFFD is the neighbour of the two excluded code points and is allowed, so it must stay while
  // U+FFFE before it goes.
  root->appendChild(new XMLData(xmlStringCopy("x\x02y\xEF\xBF\xBEz\xEF\xBF\xBD")));
  const std::string out = writtenText(doc);
  // The excluded characters vanish without a substitute. In the value, tab and line ends are
  // written as references, since a reader would turn them into blanks if they stood there raw. In
  // the text, U+FFFD becomes its decimal reference 65533, which keeps the output ASCII.
  EXPECT_EQ(out, "<r v=\"abcde&#x9;&#xd;&#xa;&#x7f;\">xyz&#65533;</r>");
  ReferenceTool::runTool({xmllint, "--noout", "-"}, out); // fails the test when not well-formed
  // Another reader must find the tab, carriage return, line feed and 7F as they were set, which
  // shows that the references carry the right values.
  EXPECT_EQ(ReferenceTool::runTool({python, "-c", domWalk}, out), "v=abcde\t\r\n\x7f|xyz\xEF\xBF\xBD");
  XMLDocument back(true);
  ASSERT_TRUE(back.parse(out.c_str())) << back.errorText;
  // Writing what was read back gives the same bytes, so a second round changes nothing further.
  EXPECT_EQ(writtenText(back), out);
}

namespace {

// A changed text with a description of the change. The description includes the position, so that
// a failure can be traced back to its byte.
struct Mutation {
  std::string name;
  std::string text;
};

// The places of a text where a value or character data may hold more: the
// bytes inside double-quoted attribute values, and inside text between tags
// that holds more than blanks.
std::vector<size_t> contentPlaces(const std::string &s)
{
  std::vector<size_t> places;
  // Two flags follow the text byte by byte. For a start tag a with b="xy" followed by the text hi,
  // the offsets are 6 and 7 for the value and 11 for the i.
  bool inTag = false, inValue = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (inValue) {
      if (c == '"')
        inValue = false;
      else
        places.push_back(i);
    } else if (inTag) {
      // Inside a value just the closing quote counts, because that state is tested first. A
      // greater-than sign in a value therefore does not end the tag.
      if (c == '"')
        inValue = true;
      else if (c == '>')
        inTag = false;
    } else if (c == '<') {
      // Comments are content here; a document type is markup.
      inTag = s.compare(i, 4, "<!--") != 0;
    } else if (i > 0 && c != ' ' && c != '\n' && s[i - 1] != '>') {
      // The byte right after a tag is left out, as are blanks and line feeds. The h of hi,
      // directly behind the start tag, is thus no place, while the i is.
      places.push_back(i);
    }
  }
  return places;
}

// The places of the attributes of a text: where each name starts and where
// its value's closing quote is.
std::vector<std::pair<size_t, size_t>> attributePlaces(const std::string &s)
{
  std::vector<std::pair<size_t, size_t>> places;
  // Looks for an equals sign directly followed by a double quote. Attributes in single quotes or
  // with blanks around the sign are not found.
  for (size_t eq = s.find("=\""); eq != std::string::npos; eq = s.find("=\"", eq + 1)) {
    size_t start = eq;
    // Walks back over letters, digits and underscores to the start of the name. The cast matters
    // because isalnum() is undefined for negative values, which a plain char beyond ASCII can
    // have. A name with a prefix yields just the part after the colon.
    while (start > 0 && (isalnum(static_cast<unsigned char>(s[start - 1])) || s[start - 1] == '_'))
      --start;
    // eq + 2 is the first byte after the opening quote, so an empty value finds its closing quote
    // right there. For b="xy" at offset 3, the sign is at 4 and the pair is 3 and 8.
    const size_t close = s.find('"', eq + 2);
    if (start < eq && close != std::string::npos && s.compare(0, 5, "<?xml") != 0)
      places.emplace_back(start, close);
  }
  return places;
}

// Seeded mutations of a real document: bytes that are no UTF-8, control
// characters, malformed and undefined references and attributes without a
// value put into values and text; the same places given well-formed
// characters and references; truncations and flipped bytes anywhere.
std::vector<Mutation> mutations(const std::string &original, unsigned seed, int count)
{
  // A piece of bytes to put into the text, with a name for the failure message.
  struct Insertion {
    const char *name;
    const char *bytes;
    // Given separately because the bytes may include a NUL, whose length strlen() would report as
    // 0. It counts bytes, not characters: the euro sign has 3.
    size_t length;
  };
  // The order fixes which mutation number gets which entry, so adding or moving one changes every
  // mutation that follows for a given seed. A wrong length would cut the piece short or read past
  // its end.
  static const Insertion insertions[] = {
      {"byte FF", "\xFF", 1},
      {"lone continuation byte", "\x80", 1},
      {"truncated sequence", "\xE2\x82", 2},
      {"overlong slash", "\xC0\xAF", 2},
      {"encoded surrogate", "\xED\xA0\x80", 3},
      {"encoded U+FFFF", "\xEF\xBF\xBF", 3},
      {"U+0001", "\x01", 1},
      {"U+001F", "\x1F", 1},
      {"vertical tab", "\x0B", 1},
      {"NUL", "\0", 1},
      {"amp without semicolon", "&amp", 4},
      {"ampersand and blank", "& x", 3},
      {"undefined entity", "&bogus;", 7},
      {"reference to U+0001", "&#1;", 4},
      {"ampersand at the end", "&", 1},
      // Well-formed: must read, and read the same.
      {"e acute", "\xC3\xA9", 2},
      {"euro sign", "\xE2\x82\xAC", 3},
      {"astral character", "\xF0\x9F\x98\x80", 4},
      {"predefined references", "&amp;&lt;&gt;&quot;&apos;", 25},
      {"numeric references", "&#233;&#x20AC;&#x1F600;", 23},
      {"delete and C1 control", "\x7F\xC2\x85", 3},
      {"tab", "\t", 1},
  };
  // Both lists hold offsets into the original. They stay valid for every mutation, because each
  // one starts from a fresh copy. The text needs at least one content place and one attribute,
  // since the draws below take a remainder by the size of the lists.
  const std::vector<size_t> content = contentPlaces(original);
  const std::vector<std::pair<size_t, size_t>> attributes = attributePlaces(original);
  // The sequence of this generator is fixed by the C++ standard, and the draws use a plain
  // remainder. The same seed thus yields the same numbers with any library, and a failure can be
  // repeated. The slight unevenness of a remainder does not matter here.
  std::mt19937 random(seed);
  std::vector<Mutation> list;
  // The four kinds beyond the insertions are the attribute without a value, the truncation and two
  // bit flips. With 22 insertions that makes 26.
  const int kinds = int(std::size(insertions)) + 4;
  for (int n = 0; n < count; ++n) {
    // Takes the kinds in turn and leaves just the position to chance, so each kind is sure to
    // occur. With a count of 120 and 26 kinds there are four full rounds, and the first 16 kinds
    // come a fifth time.
    const int kind = n % kinds;
    std::string text = original;
    std::string name;
    if (kind < int(std::size(insertions))) {
      const Insertion &insertion = insertions[kind];
      // The bytes go in before the one at this offset. The last place of a value is the byte
      // before its closing quote, so nothing is inserted directly in front of that quote.
      const size_t at = content[random() % content.size()];
      text.insert(at, insertion.bytes, insertion.length);
      name = std::string(insertion.name) + " at " + std::to_string(at);
    } else if (kind == int(std::size(insertions))) {
      // <a b>: the name stays, its '=' and value go.
      const auto &a = attributes[random() % attributes.size()];
      // The first equals sign from the start of the name is the attribute's own. With the pair 3
      // and 8 and the sign at 4, 8 + 1 - 4 = 5 bytes go, which are the sign, both quotes and the
      // two characters of the value.
      const size_t eq = original.find('=', a.first);
      text.erase(eq, a.second + 1 - eq);
      name = "attribute without value at " + std::to_string(a.first);
    } else if (kind == int(std::size(insertions)) + 1) {
      // The new length is always below the old one, so at least one byte goes. A draw of 0 leaves
      // an empty text. Cutting off only a final line feed can leave a valid document, which both
      // parsers then have to accept.
      const size_t at = random() % original.size();
      text.resize(at);
      name = "truncated to " + std::to_string(at);
    } else {
      const size_t at = random() % original.size();
      // Bit 0x80 turns an ASCII byte into one beyond ASCII, which mostly breaks the UTF-8. Bit
      // 0x40 keeps it in ASCII but makes it another character: a less-than sign, 3C, becomes a
      // bar, 7C. The mutation may still be well-formed, so neither kind has a verdict fixed in
      // advance.
      const unsigned char bit = kind == int(std::size(insertions)) + 2 ? 0x80 : 0x40;
      text[at] = char(static_cast<unsigned char>(text[at]) ^ bit);
      // The bit is printed in decimal, so the names end in 128 or 64.
      name = "byte " + std::to_string(at) + " xor " + std::to_string(bit);
    }
    list.push_back({name, text});
  }
  return list;
}

} // namespace

// Mutations of files the system reads (a solution and a memory map): every
// one xmllint rejects is rejected by the parser too, and every one it
// accepts reads with the same content, as another reader finds in the input
// and in what the parser writes back.
TEST(XMLReferenceTest, MutationsOfRealFilesReadAsXmllintReadsThem)
{
  // These locals hold the paths of the tools. The first one has the same name as the function that
  // runs xmllint and hides it in this test.
  const std::string xmllint = ReferenceTool::requireTool("xmllint");
  const std::string python = ReferenceTool::requireTool("python3");
  ASSERT_FALSE(xmllint.empty() || python.empty());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The paths start from the test data directory and climb to the samples, so moving either
  // directory breaks them; the open below then ends the test with the path in its message.
  const char *const sources[] = {MORVALEN_TEST_DATA "/../../../resources/samples/hello/hello.kqp",
                                 MORVALEN_TEST_DATA "/../../../resources/samples/hello/memory_map.xml"};
  unsigned seed = 1;
  for (const char *source : sources) {
    QFile f(QString::fromUtf8(source));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << source;
    const QByteArray bytes = f.readAll();
    const std::string original(bytes.constData(), size_t(bytes.size()));
    // The seed goes up with each file, so the two files draw different positions. Together they
    // give 240 mutations. Changing the seed or the order of the files gives another set.
    for (const Mutation &m : mutations(original, seed++, 120)) {
      // One name serves for all mutations, and each overwrites the one before.
      const QString path = dir.filePath(QStringLiteral("m.xml"));
      {
        // As with the cases above, the block ends before the file is read, so that its content has
        // been flushed.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(m.text.data(), qint64(m.text.size()));
      }
      XMLDocument doc(true);
      const bool ours = doc.load(QFile::encodeName(path).constData()) && doc.root != nullptr;
      // The leading colons reach the function at file scope; without them the name would mean the
      // local string.
      const LintResult reference = ::xmllint(QString::fromStdString(xmllint), path);
      // Names the sample without its directories, followed by the mutation, so one line is enough
      // to find what failed.
      const std::string label = std::string(source).substr(std::string(source).rfind('/') + 1) + ", " + m.name;
      // Checks the verdict in both directions and goes on after a failure, so one run lists every
      // mutation on which the parsers disagree.
      EXPECT_EQ(ours, reference.accepted) << label << ": ours " << (ours ? "accepts" : "rejects: ")
                                          << (ours ? "" : doc.errorText) << ", xmllint "
                                          << (reference.accepted ? "accepts" : "rejects");
      // A bad character or reference is found where it stands, by both.
      const bool placed = strstr(doc.errorText, "character") || strstr(doc.errorText, "reference") ||
                          strstr(doc.errorText, "entity");
      if (!ours && reference.line && placed) {
        // As before, 1 is added because errorLine counts from 0.
        EXPECT_EQ(doc.errorLine + 1, reference.line) << label << ": " << doc.errorText;
      }
      // Content is compared only if both accept; a rejected text has none, and a differing verdict
      // has been reported above. The script that turns tabs and line feeds in values into blanks
      // is needed on both sides: the parser keeps them, while Python's reader has already changed
      // those in the input.
      if (ours && reference.accepted) {
        // The same texts and values, read by another reader, in what was
        // read and in what the parser writes back.
        EXPECT_EQ(ReferenceTool::runTool({python, "-c", domWalkValuesAsXML}, writtenText(doc)),
                  ReferenceTool::runTool({python, "-c", domWalkValuesAsXML}, m.text))
            << label;
      }
    }
  }
}
