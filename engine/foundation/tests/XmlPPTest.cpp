/*
 * Runs XmlPP on small XML texts and on files in a temporary directory, then compares the processed
 * document with an expected one-line string. RecordingXmlPP collects the warnings, so that a case
 * can demand a certain message or none. compact() flattens the DOM through canonical(), which
 * makes the comparison independent of attribute order and of comments. Texts go through
 * setContent(), which returns false on a parse error; whole files go through loadDocument(), which
 * throws. The file tests write their inputs with file() before the run that reads them.
 */
#include "HException.h"
#include "XmlPP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecordingXmlPP : public XmlPP
{
public:
  void warning(const QString &message) override { warnings << message; }
  QStringList warnings;
};

// The document in one line with each element's attributes in name order
// (the DOM keeps no order of its own).
void canonical(const QDomNode &node, QString &out)
{
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
    // CDATA sections count as text here too, so their content is written like plain text. Nothing
    // is escaped, neither here nor in attribute values.
    if (n.isText()) {
      out += n.nodeValue();
      continue;
    }
    // Comments and processing instructions leave no trace in the output.
    if (!n.isElement())
      continue;
    QDomElement e = n.toElement();
    QStringList names;
    for (int i = 0; i < e.attributes().count(); ++i)
      names << e.attributes().item(i).nodeName();
    names.sort();
    out += '<' + e.tagName();
    for (const QString &name : names)
      out += ' ' + name + "=\"" + e.attribute(name) + '"';
    // An element holding just a comment has a child, so it gets separate start and end tags with
    // nothing between them, not the short form.
    if (e.firstChild().isNull()) {
      out += "/>";
    } else {
      out += '>';
      canonical(e, out);
      out += "</" + e.tagName() + '>';
    }
  }
}

std::string compact(const QDomDocument &doc)
{
  QString out;
  canonical(doc, out);
  return out.toStdString();
}

struct Case
{
  const char *name;
  const char *input;
  // Semicolon-separated name=value pairs, set before the parse; empty for none.
  const char *variables;
  bool expand;
  const char *expected;
  // Part of the expected warning text. Empty means that no warning at all may be raised.
  const char *warning;
};

// Traced example, "ifnot and switch" with A=x: the ifnot fails and its content goes, the case
// value "y,x" is a list that contains x, so c stays and the default is dropped. In
// "expand_attributes" both attributes hold $(A), but just the one named is expanded, and the
// naming attribute itself disappears. A directive that lacks what it needs raises a warning and
// still lets the parse succeed: the bad define is removed, the bad if stays as written.
const Case cases[] = {
  {"define holds after the conditional",
   "<r><if A=\"x\"><define name=\"V\" value=\"1\"/></if><ifdef name=\"V\"><yes/></ifdef></r>", "A=x", false,
   "<r><yes/></r>", ""},
  {"define_macro is the same", "<r><define_macro name=\"V\" value=\"1\"/><a v=\"$(V)\"/></r>", "", true,
   "<r><a v=\"1\"/></r>", ""},
  {"define needs a value", "<r><define name=\"V\"/></r>", "", false, "<r/>",
   "missing name and/or value in <define_macro>"},
  {"expand_attributes names what is expanded",
   "<r><a one=\"$(A)\" two=\"$(A)\" expand_attributes=\"one\"/></r>", "A=x", false,
   "<r><a one=\"x\" two=\"$(A)\"/></r>", ""},
  {"expand_definition of an undefined name without default",
   "<r><expand_definition name=\"U\"/><if A=\"x\"><b/></if></r>", "A=x", false, "<r><b/></r>", ""},
  {"expand_definition with lowercase and underscores",
   "<r><t><expand_definition name=\"N\" lowercase=\"1\" underscore_spaces=\"1\"/></t></r>", "N=Main Window", false,
   "<r><t>main_window</t></r>", ""},
  {"expand_definition falls back to its default", "<r><t><expand_definition name=\"U\" default=\"D\"/></t></r>", "",
   false, "<r><t>D</t></r>", ""},
  {"ifnot and switch", "<r><ifnot A=\"x\"><a/></ifnot><switch name=\"A\"><case value=\"y,x\"><c/></case>"
   "<default><d/></default></switch></r>",
   "A=x", false, "<r><c/></r>", ""},
  {"if needs exactly one attribute", "<r><if><a/></if></r>", "", false, "<r><if><a/></if></r>",
   "one condition required for <if[not]>"},
  {"built-in variables are seen", "<r><if host_os=\"linux\"><l/></if><if host=\"WIN32\"><w/></if></r>", "", false,
   "<r><l/></r>", ""},
};

TEST(XmlPPTest, Directives)
{
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case keeps one case's variables and warnings out of the next.
    RecordingXmlPP pp;
    // The value is everything after the first '=', so it may contain further '=' signs. An empty
    // list gives no pieces and sets nothing.
    for (const QString &piece : QString::fromUtf8(c.variables).split(';', Qt::SkipEmptyParts))
      pp.setVariable(piece.section('=', 0, 0), piece.section('=', 1));
    QString message;
    int line = 0, column = 0;
    // A parse failure ends the whole test here, while a mismatch below lets the remaining cases
    // run.
    ASSERT_TRUE(pp.setContent(QString::fromUtf8(c.input), c.expand, &message, &line, &column));
    EXPECT_EQ(compact(pp.document()), c.expected);
    if (*c.warning)
      EXPECT_TRUE(pp.warnings.join('|').contains(c.warning)) << pp.warnings.join('|').toStdString();
    else
      EXPECT_TRUE(pp.warnings.isEmpty()) << pp.warnings.join('|').toStdString();
  }
}

TEST(XmlPPTest, BuiltInVariables)
{
  XmlPP::MacroMap map = XmlPP::builtInVariables();
  const char *names[] = {"ide", "ide_branding", "ide_owner", "ide_url", "ide_product_generic_name",
                         "ide_major_version", "ide_minor_version", "ide_revision", "platform", "release"};
  // These need only be present with some text; the values checked below are fixed, so a change in
  // one of them shows up here.
  for (const char *name : names)
    EXPECT_FALSE(map.value(name).isEmpty()) << name;
  EXPECT_EQ(map.value("host_os"), "linux");
  EXPECT_EQ(map.value("build"), "RELEASE");
  EXPECT_EQ(map.value("host"), "UNIX");
  EXPECT_EQ(map.value("platform"), "ARM");
  XmlPP::defineGlobalVariable("test_global", "g");
  // Built after the global definition, so this covers objects created later, not ones that already
  // existed.
  XmlPP later;
  EXPECT_EQ(later.variableMap().value("test_global"), "g");
}

TEST(XmlPPTest, ParseFailureReportsPosition)
{
  XmlPP pp;
  QString message;
  int line = 0, column = 0;
  EXPECT_FALSE(pp.setContent("<r>\n<a></b></r>", false, &message, &line, &column));
  EXPECT_FALSE(message.isEmpty());
  // Lines count from 1: the mismatched end tag stands after the first newline. The column is left
  // unchecked.
  EXPECT_EQ(line, 2);
}

// Too deep a nesting is a warning and not a parse error: what lies above the limit is processed,
// what lies below stays as written.
TEST(XmlPPTest, DeepNestingIsLeftUnprocessed)
{
  QString xml = QStringLiteral("<r><if A=\"x\"><top/></if>");
  const int depth = XmlPP::maxNesting + 100;
  for (int i = 0; i < depth; ++i)
    xml += QStringLiteral("<n>");
  xml += QStringLiteral("<if A=\"x\"><deep/></if>");
  for (int i = 0; i < depth; ++i)
    xml += QStringLiteral("</n>");
  xml += QStringLiteral("</r>");
  RecordingXmlPP pp;
  pp.setVariable("A", "x");
  QString message;
  int line = 0, column = 0;
  ASSERT_TRUE(pp.setContent(xml, false, &message, &line, &column)) << message.toStdString();
  EXPECT_TRUE(pp.warnings.join('|').contains(QStringLiteral("nested deeper than %1 levels").arg(XmlPP::maxNesting))) << pp.warnings.join('|').toStdString();
  // canonical() calls itself once per element level, so a much larger depth would also cost stack
  // in the test itself.
  const std::string out = compact(pp.document());
  EXPECT_NE(out.find("<top/>"), std::string::npos);
  // A is x, so this condition would hold. That the if element is still there shows that it was not
  // evaluated.
  EXPECT_NE(out.find("<if A=\"x\"><deep/></if>"), std::string::npos);
}

// Each test gets its own fixture object and so its own directory, which is why two tests can both
// write a bad.xml. The directory is removed with the fixture.
class XmlPPFileTest : public ::testing::Test
{
protected:
  QString file(const QString &name, const char *content)
  {
    QString path = dir.filePath(name);
    // Opening a file for writing does not create directories, so names such as sub/one.xml need
    // their parent made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // WriteOnly truncates an existing file, which lets Includes write main.xml anew for every
    // case. The data is flushed when f is destroyed on return.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(XmlPPFileTest, Includes)
{
  // One file serves three cases: the macro reference, the child that no_root lifts out, and a
  // definition the including text can test afterwards.
  file("part.xml", "<p a=\"$(X)\"><c/><define name=\"FromInclude\" value=\"1\"/></p>");
  file("bad.xml", "<p><q></p>");
  // Names two.xml without its directory, so it is found only if names are resolved against the
  // including file and not against main.xml.
  file("sub/one.xml", "<o><include filename=\"two.xml\"/></o>");
  file("sub/two.xml", "<t/>");
  file("loop.xml", "<l><include filename=\"loop.xml\"/></l>");
  // An include that fails leaves its element in place and adds a warning. In the cycle, loop.xml
  // is taken in once and the include inside it is the one refused. The macros case sets X to 9 for
  // the included file although expansion is off for the main text.
  struct
  {
    const char *name;
    const char *main;
    const char *expected;
    const char *warning;
  } includeCases[] = {
    {"plain include; its definitions hold afterwards",
     "<r><include filename=\"part.xml\"/><ifdef name=\"FromInclude\"><after/></ifdef></r>",
     "<r><p a=\"$(X)\"><c/></p><after/></r>", ""},
    {"no_root", "<r><include filename=\"part.xml\" no_root=\"1\"/></r>", "<r><c/></r>", ""},
    {"macros of the include", "<r><include filename=\"part.xml\" expand_macros=\"1\" macros=\"X=9\"/></r>",
     "<r><p a=\"9\"><c/></p></r>", ""},
    {"missing include file", "<r><include filename=\"none.xml\"/></r>", "<r><include filename=\"none.xml\"/></r>",
     "couldn't open include file none.xml"},
    {"include with a syntax error", "<r><include filename=\"bad.xml\"/></r>",
     "<r><include filename=\"bad.xml\"/></r>", "in include file bad.xml line:1"},
    {"nested relative include", "<r><include filename=\"sub/one.xml\"/></r>", "<r><o><t/></o></r>", ""},
    {"include cycle", "<r><include filename=\"loop.xml\"/></r>",
     "<r><l><include filename=\"loop.xml\"/></l></r>", "includes itself"},
  };
  for (const auto &c : includeCases) {
    SCOPED_TRACE(c.name);
    QString main = file("main.xml", c.main);
    QFile f(main);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RecordingXmlPP pp;
    QString message;
    int line = 0, column = 0;
    // The path passed last is what relative include names are resolved against.
    ASSERT_TRUE(pp.setContent(QString::fromUtf8(f.readAll()), false, &message, &line, &column, main));
    EXPECT_EQ(compact(pp.document()), c.expected);
    if (*c.warning)
      EXPECT_TRUE(pp.warnings.join('|').contains(c.warning)) << pp.warnings.join('|').toStdString();
    else
      EXPECT_TRUE(pp.warnings.isEmpty()) << pp.warnings.join('|').toStdString();
  }
}

TEST_F(XmlPPFileTest, IncludesThatFanOutAreBounded)
{
  // Each file includes the next twice: 2^20 loads without a bound.
  for (int i = 0; i < 20; ++i)
    file(QStringLiteral("f%1.xml").arg(i),
         QStringLiteral("<f%1>\n<include filename=\"f%2.xml\"/><include filename=\"f%2.xml\"/></f%1>")
             .arg(i)
             .arg(i + 1)
             .toUtf8()
             .constData());
  // Ends the chain: f19.xml includes this file twice and nothing follows.
  file("f20.xml", "<leaf/>");
  RecordingXmlPP pp;
  QString message;
  int line = 0, column = 0;
  // No main.xml is written in this test; its path just supplies the directory for the includes and
  // the name used in warnings.
  ASSERT_TRUE(pp.setContent("<r><include filename=\"f0.xml\"/></r>", false, &message, &line, &column,
                            dir.filePath("main.xml")));
  const QString warnings = pp.warnings.join('|');
  EXPECT_TRUE(warnings.contains("more than 4096 files included in one run")) << warnings.left(300).toStdString();
  // A directive refused inside an included file is reported with that file's path.
  EXPECT_TRUE(warnings.contains(".xml\"> in " + dir.filePath("f"))) << warnings.left(300).toStdString();

  // A directive of the text itself is named with its line.
  RecordingXmlPP again;
  ASSERT_TRUE(again.setContent(QStringLiteral("<r>\n") + QStringLiteral("<include filename=\"f0.xml\"/>").repeated(2) + "</r>",
                               false, &message, &line, &column, dir.filePath("main.xml")));
  EXPECT_TRUE(again.warnings.join('|').contains("<include filename=\"f0.xml\"> in " + dir.filePath("main.xml") + " line 2"))
      << again.warnings.join('|').left(300).toStdString();
}

// Fifty files in a row, with no cycle and far fewer loads than the total bound, so the depth limit
// alone can stop this run.
TEST_F(XmlPPFileTest, DeepIncludeChainIsCut)
{
  for (int i = 0; i < 50; ++i)
    file(QStringLiteral("d%1.xml").arg(i),
         QStringLiteral("<d%1><include filename=\"d%2.xml\"/></d%1>").arg(i).arg(i + 1).toUtf8().constData());
  RecordingXmlPP pp;
  QString message;
  int line = 0, column = 0;
  ASSERT_TRUE(pp.setContent("<r><include filename=\"d0.xml\"/></r>", false, &message, &line, &column,
                            dir.filePath("main.xml")));
  EXPECT_TRUE(pp.warnings.join('|').contains("nested deeper than 32 includes")) << pp.warnings.join('|').toStdString();
  const std::string out = compact(pp.document());
  // Thirty-two files are taken in; the next include stays as it stands.
  EXPECT_NE(out.find("<d31><include filename=\"d32.xml\"/></d31>"), std::string::npos) << out;
  EXPECT_EQ(out.find("<d32>"), std::string::npos) << out;
}

TEST_F(XmlPPFileTest, LoadDocumentOutputModes)
{
  QString path = file("page.xml", "<page><if output=\"html\"><h/></if><if output=\"print\"><p/></if>"
                                  "<ifndef name=\"output\"><n/></ifndef></page>");
  // Mode 0 leaves the output variable undefined, 1 sets it to print and 2 to html.
  EXPECT_EQ(compact(XmlPP::loadDocument(path, 0)), "<page><n/></page>");
  EXPECT_EQ(compact(XmlPP::loadDocument(path, 1)), "<page><p/></page>");
  EXPECT_EQ(compact(XmlPP::loadDocument(path, 2)), "<page><h/></page>");
}

TEST_F(XmlPPFileTest, LoadDocumentKeepsSpaceOnlyText)
{
  // The blank between two inline elements is part of the page's text; a
  // parse from a text drops such runs as Qt's parser does.
  const char *page = "<p>Press <b>Ctrl</b> <b>F5</b>\n<!-- c --> <i>now</i><![CDATA[ ]]></p>";
  QString path = file("space.xml", page);
  // The comment is gone from the compact form but the newline before it and the blank after it
  // remain; the last blank comes from the CDATA section.
  EXPECT_EQ(compact(XmlPP::loadDocument(path, 0)), "<p>Press <b>Ctrl</b> <b>F5</b>\n <i>now</i> </p>");
  QDomDocument loaded = XmlPP::loadDocument(path, 0);
  // compact() cannot tell CDATA from text, so the node type is checked separately.
  EXPECT_TRUE(loaded.documentElement().lastChild().isCDATASection());
  // toString() also covers the comments that compact() skips.
  EXPECT_FALSE(loaded.toString(-1).contains(QChar(0xFDD0)));

  XmlPP pp;
  QString message;
  int line = 0, column = 0;
  ASSERT_TRUE(pp.setContent(page, false, &message, &line, &column));
  // The same page as a text loses its three space-only runs, but the blank in the CDATA section
  // survives.
  EXPECT_EQ(compact(pp.document()), "<p>Press <b>Ctrl</b><b>F5</b><i>now</i> </p>");

  // Directives inside keep the runs around them.
  path = file("space2.xml", "<p><if output=\"html\"><b>a</b> <b>b</b></if> <b>c</b></p>");
  EXPECT_EQ(compact(XmlPP::loadDocument(path, 2)), "<p><b>a</b> <b>b</b> <b>c</b></p>");
}

TEST_F(XmlPPFileTest, LoadDocumentFailures)
{
  try {
    XmlPP::loadDocument(dir.filePath("none.xml"), 0);
    // Reached only when nothing was thrown; it records the failure and leaves the test.
    FAIL() << "no exception";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, ("cannot open xml file " + dir.filePath("none.xml")).toStdString());
  }
  QString bad = file("bad.xml", "<a>\n<b></a>");
  try {
    XmlPP::loadDocument(bad, 0);
    FAIL() << "no exception";
  } catch (const HException &e) {
    // rfind() with position 0 can match only at the start, so this is a prefix test. The parser's
    // own wording after it is left open.
    EXPECT_EQ(e.message.rfind(("Cannot load xml file: " + bad + " - ").toStdString(), 0), 0u) << e.message;
    EXPECT_NE(e.message.find(", line 2, col "), std::string::npos) << e.message;
  }
}

} // namespace
