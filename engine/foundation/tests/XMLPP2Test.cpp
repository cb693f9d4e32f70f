/*
 * Checks what XMLPP2 makes of XML whose elements act as directives: conditions, definitions,
 * loops, fragments and includes. The cases in the two tables load a text or a file into a
 * recording subclass, write the resulting tree back as a string and compare it, along with the
 * gathered warnings, to what is expected. Further tests push the limits on nesting, included files
 * and element counts, and look for a few marks or counts instead of comparing everything. The
 * macro map functions are called directly, without a document.
 */
#include "XMLElement.h"
#include "XMLPP2.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Gathers warnings in the order they are raised, so that a test can search them after the load.
// Nothing here empties the list. Cases therefore need an object each: with a shared one, a warning
// from an earlier case would fail a later case that expects none.
class RecordingPP : public XMLPP2
{
public:
  void warning(const QString &message) override { warnings << message; }
  QStringList warnings;
};

// An element class of its own, to see that the preprocessor's copies and
// includes come from the document's factory.
class OwnElement : public XMLElement
{
public:
  using XMLElement::XMLElement;
};

// Inherits the warning list and changes just the element type. The tag name goes on to the
// constructor as it came in, without a copy.
class FactoryPP : public RecordingPP
{
public:
  XMLElement *createElement(char *tagName) override { return new OwnElement(tagName); }
};

// Writes the tree through a memory stream, because write() wants a FILE, and returns it as one
// string. In the loop at the end, the match begins at the closing quote, so at + 1 is the blank
// that is erased; the next search can start from the same place since the pattern is no longer
// there.
std::string written(XMLDocument &doc)
{
  char *buffer = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buffer, &size);
  doc.write(f, 0, 0);
  // The stream settles buffer and size only when it is flushed or closed, so the string must not
  // be built before this call.
  fclose(f);
  std::string out(buffer, size);
  // The stream's memory was allocated with malloc and belongs to the caller. The string above
  // holds its own copy.
  free(buffer);
  // The writer puts a blank before "/>" after attributes; the cases are
  // written without it.
  for (size_t at = out.find("\" />"); at != std::string::npos; at = out.find("\" />", at))
    out.erase(at + 1, 1);
  return out;
}

// One find() over the joined text covers every warning, and an empty list gives an empty string.
// The search does not tell which warning matched or how many there were.
std::string joined(const QStringList &list)
{
  return list.join(QLatin1Char('|')).toStdString();
}

struct Case
{
  const char *name;
  // Holds no blanks or line feeds between elements, because the result is compared byte for byte.
  const char *input;
  // Definitions separated by semicolons. A backslash before a semicolon keeps it in the value, and
  // in a C++ literal that backslash is doubled.
  const char *macros;
  // Decides whether references in ordinary attributes are replaced by macros. Loop variables do
  // not depend on it: the for and foreach cases that pass false still get their values, and ifex
  // still expands its expression.
  bool expand;
  const char *expected;
  const char *warning; // a text every warning list must contain, or "" for none
};

// The end of a loop is exclusive. The _ap value is index times mul, plus add, minus sub: with mul
// 4 and add 64, i = 2 gives 72 or 0x48; with sub 8, k = 32 gives 24. At the top of 64 bits,
// 0xFFFFFFFFFFFFFFFD plus 4 would wrap to 1, which is below the end again, so the loop has to stop
// at the overflow after one copy. Conditions take a comma list: "y,x" matches A=x by its second
// entry.
const Case cases[] = {
  {"if matches one of the listed values", "<r><if A=\"y,x\"><a/></if><b/></r>", "A=x", false, "<r><a/><b/></r>", ""},
  {"ifnot drops its subtree", "<r><ifnot A=\"y,x\"><a><c/></a></ifnot><b/></r>", "A=x", false, "<r><b/></r>", ""},
  {"undefined macro is empty and stays undefined",
   "<r><if U=\"x\"><a/></if><ifdef name=\"U\"><c/></ifdef><ifndef name=\"U\"><d/></ifndef></r>", "", false,
   "<r><d/></r>", ""},
  {"if needs exactly one attribute", "<r><if A=\"x\" B=\"y\"><a/></if></r>", "A=x", false,
   "<r><if A=\"x\" B=\"y\"><a/></if></r>", "one condition required for <if[not]>"},
  {"switch picks a case after default",
   "<r><switch name=\"A\"><default><d/></default><case value=\"q,x\"><c/></case></switch></r>", "A=x", false,
   "<r><c/></r>", ""},
  {"switch falls back to the last default",
   "<r><switch name=\"A\"><default><d/></default><case value=\"q\"/><default><e/></default></switch></r>", "A=x",
   false, "<r><e/></r>", ""},
  {"switch without match or default vanishes", "<r><switch name=\"A\"><case value=\"q\"><c/></case></switch><b/></r>",
   "A=x", false, "<r><b/></r>", ""},
  {"define is seen by later children, not by siblings",
   "<r><g><define name=\"V\" value=\"1\"/><a v=\"$(V)\"/></g><b v=\"$(V)\"/></r>", "", true,
   "<r><g><a v=\"1\"/></g><b v=\"$(V)\"/></r>", ""},
  {"define inside a true if stays inside",
   "<r><if A=\"x\"><define name=\"V\" value=\"1\"/><a v=\"$(V)\"/></if><b v=\"$(V)\"/></r>", "A=x", true,
   "<r><a v=\"1\"/><b v=\"$(V)\"/></r>", ""},
  {"define from expressions",
   "<r><define name=\"N\" expression=\"0x10\"/><define name=\"H\" hex_expression=\"255\"/>"
   "<define name=\"Bad\" expression=\"1+\"/><a n=\"$(N)\" h=\"$(H)\" b=\"$(Bad)\"/></r>",
   "", true, "<r><a n=\"16\" h=\"0xFF\" b=\"$(Bad)\"/></r>", ""},
  {"define without name", "<r><define value=\"1\"/></r>", "", false, "<r/>", "missing name in <define>"},
  {"define without value", "<r><define name=\"X\"/></r>", "", false, "<r/>",
   "missing value or expression in <define>"},
  {"for with offset and scale",
   "<r><for index=\"i\" start=\"0\" end=\"3\" incr=\"1\" add=\"64\" mul=\"4\">"
   "<reg n=\"$(i)\" a=\"$(i_ap_hex)\" d=\"$(i_ap)\" c=\"$(i_alpha)\" h=\"$(i_hex)\"/></for></r>",
   "", false,
   "<r><reg n=\"0\" a=\"0x40\" d=\"64\" c=\"A\" h=\"0x0\"/><reg n=\"1\" a=\"0x44\" d=\"68\" c=\"B\" h=\"0x1\"/>"
   "<reg n=\"2\" a=\"0x48\" d=\"72\" c=\"C\" h=\"0x2\"/></r>",
   ""},
  {"for with sub and a step of 16",
   "<r><for index=\"k\" start=\"16\" end=\"48\" incr=\"16\" sub=\"8\"><x a=\"$(k_ap)\" h=\"$(k_hex)\"/></for></r>",
   "", false, "<r><x a=\"8\" h=\"0x10\"/><x a=\"24\" h=\"0x20\"/></r>", ""},
  {"for copies are processed with the enclosing macros",
   "<r><for index=\"i\" start=\"0\" end=\"2\" incr=\"1\"><a v=\"$(i)$(A)\"><if A=\"x\"><b/></if></a></for></r>",
   "A=x", true, "<r><a v=\"0x\"><b/></a><a v=\"1x\"><b/></a></r>", ""},
  {"for with start equal to end makes nothing", "<r><for index=\"i\" start=\"3\" end=\"3\" incr=\"1\"><a/></for></r>",
   "", false, "<r/>", ""},
  {"for with a step of 0 is refused", "<r><for index=\"i\" start=\"0\" end=\"3\" incr=\"0\"><a/></for><b/></r>", "",
   false, "<r><b/></r>", "increment of 0"},
  {"for with too many passes is refused",
   "<r><for index=\"i\" start=\"0\" end=\"0xFFFFFFFF\" incr=\"1\"><a/></for></r>", "", false, "<r/>",
   "more than 65536"},
  // Bounds and steps are 64-bit numbers.
  {"for with bounds above 32 bits",
   "<r><for index=\"i\" start=\"4294967295\" end=\"4294967297\" incr=\"1\"><a v=\"$(i)\" h=\"$(i_hex)\"/></for></r>",
   "", false, "<r><a v=\"4294967295\" h=\"0xFFFFFFFF\"/><a v=\"4294967296\" h=\"0x100000000\"/></r>", ""},
  {"for with a step above 32 bits",
   "<r><for index=\"i\" start=\"0\" end=\"0x300000000\" incr=\"0x100000000\"><a h=\"$(i_hex)\"/></for></r>", "",
   false, "<r><a h=\"0x0\"/><a h=\"0x100000000\"/><a h=\"0x200000000\"/></r>", ""},
  {"for at the top of 64 bits ends",
   "<r><for index=\"i\" start=\"0xFFFFFFFFFFFFFFFD\" end=\"0xFFFFFFFFFFFFFFFF\" incr=\"4\"><a h=\"$(i_hex)\"/></for></r>",
   "", false, "<r><a h=\"0xFFFFFFFFFFFFFFFD\"/></r>", ""},
  {"for with a step that is no number", "<r><for index=\"i\" start=\"0\" end=\"3\" incr=\"x\"><a/></for><b/></r>", "",
   false, "<r><b/></r>", "<for index=\"i\"> incr=\"x\" is not a number; it is left out"},
  {"for with an end that is no number", "<r><for index=\"i\" start=\"0\" end=\"n\" incr=\"1\"><a/></for><b/></r>",
   "", false, "<r><b/></r>", "<for index=\"i\"> end=\"n\" is not a number; 0 is used"},
  {"for without incr shows the usage", "<r><for index=\"i\" start=\"0\" end=\"3\"><a/></for></r>", "", false, "<r/>",
   "<for index=\"i\" start=\"0\" end=\"32\" incr=\"1\">"},
  {"foreach forms every combination, last fastest",
   "<r><foreach a=\"1,2\" b=\"x,&#10;y\"><e v=\"$(a)$(b)\"/></foreach></r>", "", false,
   "<r><e v=\"1x\"/><e v=\"1y\"/><e v=\"2x\"/><e v=\"2y\"/></r>", ""},
  {"foreach with an empty list makes nothing", "<r><foreach a=\"1,2\" b=\"\"><e/></foreach></r>", "", false, "<r/>",
   ""},
  {"foreach without attributes makes one copy", "<r><foreach><e v=\"$(a)\"/></foreach></r>", "", false,
   "<r><e v=\"$(a)\"/></r>", ""},
  {"xmlput before its xmldef", "<r><xmlput name=\"F\"/><xmldef name=\"F\"><p/></xmldef><xmlput name=\"F\"/></r>", "",
   false, "<r><xmlput name=\"F\"/><p/></r>", "xmlput cannot fine xmldef named F"},
  {"xmlput with its own macros",
   "<r><xmldef name=\"F\"><p v=\"$(X)\"/></xmldef><xmlput name=\"F\" expand_macros=\"1\" macros=\"X=7\"/>"
   "<xmlput name=\"F\"/></r>",
   "", false, "<r><p v=\"7\"/><p v=\"$(X)\"/></r>", ""},
  {"xmldef replaced by a later one",
   "<r><xmldef name=\"F\"><p/></xmldef><xmldef name=\"F\"><q/></xmldef><xmlput name=\"F\"/></r>", "", false,
   "<r><q/></r>", ""},
  {"ifex evaluates the expanded expression",
   "<r><ifex expression=\"$(N)\"><a/></ifex><ifex expression=\"0\"><b/></ifex><ifex expression=\"junk\"><c/></ifex>"
   "<ifex><d/></ifex></r>",
   "N=1", false, "<r><a/><ifex><d/></ifex></r>", ""},
  {"expansion leaves unknown references", "<r a=\"$(A)-$(Q)\"><b c=\"$(B)\"/></r>", "A=1;B=x\\;y", true,
   "<r a=\"1-$(Q)\"><b c=\"x;y\"/></r>", ""},
  {"no expansion without the flag", "<r a=\"$(A)\"/>", "A=1", false, "<r a=\"$(A)\"/>", ""},
  {"a directive as root is left as it stands", "<if A=\"x\"><a/></if>", "A=x", false, "<if A=\"x\"><a/></if>",
   "cannot be the document's root element"},
};

TEST(XMLPP2Test, DirectivesRewriteTheTree)
{
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPP pp;
    // A failed load ends the whole test, so the cases after it do not run. A wrong result further
    // down is noted and the loop goes on.
    ASSERT_TRUE(pp.loadText(QString::fromUtf8(c.input), QString::fromUtf8(c.macros), c.expand));
    EXPECT_EQ(written(pp), c.expected);
    // The empty text is the stricter demand: then no warning at all may come. A case that names a
    // text still passes when other warnings come with it.
    if (*c.warning) {
      EXPECT_NE(joined(pp.warnings).find(c.warning), std::string::npos) << joined(pp.warnings);
    } else {
      EXPECT_TRUE(pp.warnings.isEmpty()) << joined(pp.warnings);
    }
  }
}

TEST(XMLPP2Test, MacrosTextPieces)
{
  // The pieces are A=1, B with an escaped semicolon, C, an empty one, A=2 and D=a=b. The empty
  // piece adds nothing and the second A replaces the first, which leaves four names.
  XmlMacroMap map = readMacrosText(QStringLiteral("A=1;B=x\\;y;C;;A=2;D=a=b"));
  EXPECT_EQ(map.size(), 4);
  EXPECT_EQ(map.value("A"), "2");
  EXPECT_EQ(map.value("B"), "x;y");
  // value() gives an empty string for an unknown name too, so contains() is what proves that C is
  // defined.
  EXPECT_TRUE(map.contains("C"));
  EXPECT_EQ(map.value("C"), "");
  // Only the first equals sign separates name and value; later ones belong to the value.
  EXPECT_EQ(map.value("D"), "a=b");
}

TEST(XMLPP2Test, MacroMapsFromListsAndMerged)
{
  // The entries come already separated. "C" gets an empty value, "=v" is kept under the empty name
  // and the later A wins, so five entries give four names.
  const XmlMacroMap list = macroMapFromList({"A=1", "B=x=y", "C", "A=2", "=v"});
  const XmlMacroMap expected{{"A", "2"}, {"B", "x=y"}, {"C", ""}, {"", "v"}};
  EXPECT_EQ(list, expected);

  // A is in both maps and takes its value from the second one. Names found in one map alone are
  // kept.
  const XmlMacroMap merged = mergeMacroMaps({{"A", "1"}, {"K", "kept"}}, {{"A", "new"}, {"N", "added"}});
  const XmlMacroMap mergedExpected{{"A", "new"}, {"K", "kept"}, {"N", "added"}};
  EXPECT_EQ(merged, mergedExpected);
  EXPECT_EQ(mergeMacroMaps({}, {}), XmlMacroMap());
}

TEST(XMLPP2Test, DeepNestingIsLeftUnprocessed)
{
  // Directives nested deeper than the walk goes are left as they stand;
  // those above are still carried out.
  QString xml = QStringLiteral("<r><if A=\"x\"><top/></if>");
  // A hundred levels past the limit, so the inner condition lies beyond it however the levels are
  // counted. The depth follows the constant, but the warning text below spells out 1024, so a
  // changed limit needs both.
  const int depth = XMLPP2::maxNesting + 100;
  for (int i = 0; i < depth; ++i)
    xml += QStringLiteral("<n>");
  xml += QStringLiteral("<if A=\"x\"><deep/></if>");
  for (int i = 0; i < depth; ++i)
    xml += QStringLiteral("</n>");
  xml += QStringLiteral("</r>");
  RecordingPP pp;
  ASSERT_TRUE(pp.loadText(xml, "A=x", false));
  EXPECT_NE(joined(pp.warnings).find("nested deeper than 1024 levels"), std::string::npos) << joined(pp.warnings);
  const std::string out = written(pp);
  EXPECT_NE(out.find("<top/>"), std::string::npos);
  // The upper condition holds and dissolves into its child, so a directive still in the output is
  // the one below the limit.
  EXPECT_NE(out.find("<if A=\"x\">"), std::string::npos);
}

TEST(XMLPP2Test, FragmentThatPlacesItselfEnds)
{
  RecordingPP pp;
  // Placing F brings in one q and another xmlput of F, which is processed in turn. Without a limit
  // on the depth this would never end.
  ASSERT_TRUE(pp.loadText("<r><xmldef name=\"F\"><q/><xmlput name=\"F\"/></xmldef><xmlput name=\"F\"/></r>", "",
                          false));
  std::string out = written(pp);
  EXPECT_NE(joined(pp.warnings).find("placed within itself"), std::string::npos);
  // Each level placed one q before the depth limit stopped it.
  size_t qs = 0;
  for (size_t at = out.find("<q/>"); at != std::string::npos; at = out.find("<q/>", at + 1))
    ++qs;
  // Each placement adds exactly one q, so the count equals the placements carried out. The xmlput
  // that was refused stays in the tree, as the next check expects.
  EXPECT_EQ(qs, size_t(XMLPP2::maxIncludeDepth));
  EXPECT_NE(out.find("<xmlput name=\"F\"/>"), std::string::npos);
}

TEST(XMLPP2Test, NestedLoopsAreBoundedInAll)
{
  // 16 x 65536 elements are more than one document may gain; the budget refuses the
  // inner loops once it is spent.
  RecordingPP pp;
  // After the outer copies, 262144 - 32 = 262112 elements are left. Three inner loops take 196608
  // of them and leave 65504, which is 32 short of what a fourth needs. Each inner loop has exactly
  // 65536 passes, so the limit on a single loop does not refuse it first.
  ASSERT_TRUE(pp.loadText("<r><for index=\"i\" start=\"0\" end=\"16\" incr=\"1\">"
                          "<for index=\"j\" start=\"0\" end=\"0x10000\" incr=\"1\"><a/></for></for></r>",
                          "", false));
  EXPECT_NE(joined(pp.warnings).find("elements in all"), std::string::npos);
  // The outer copies take 32 of the 262144 elements; three inner loops fit.
  int as = 0;
  // The cast holds because the input has no text between its elements, so the root's children are
  // all elements.
  for (XMLNode *n = pp.root->firstChild; n; n = n->nextSibling)
    as += std::string(static_cast<XMLElement *>(n)->tagName) == "a";
  EXPECT_EQ(as, 3 * 65536);
}

TEST(XMLPP2Test, ANegativeIncrementIsAnError)
{
  // Taken as an unsigned 64-bit number, -1 would be a huge step and the loop would end after one
  // copy. The empty root is therefore as telling as the message.
  for (const char *incr : {"-1", "-3", "-0x10"}) {
    RecordingPP pp;
    ASSERT_TRUE(pp.loadText(QStringLiteral("<r><for index=\"i\" start=\"0\" end=\"4\" incr=\"%1\"><a/></for></r>").arg(incr),
                            "", false));
    EXPECT_NE(joined(pp.warnings).find("negative increment"), std::string::npos) << incr << ": " << joined(pp.warnings);
    EXPECT_EQ(pp.root->firstChild, nullptr) << incr;
  }
}

TEST(XMLPP2Test, CopiesComeFromTheFactory)
{
  FactoryPP pp;
  ASSERT_TRUE(pp.loadText("<r><for index=\"i\" start=\"0\" end=\"2\" incr=\"1\"><a><b/></a></for>"
                          "<xmldef name=\"F\"><c/></xmldef><xmlput name=\"F\"/></r>",
                          "", false));
  int count = 0;
  for (XMLNode *n = pp.root->firstChild; n; n = n->nextSibling) {
    EXPECT_NE(dynamic_cast<OwnElement *>(n), nullptr);
    // Where a node has a child, the child is tested too, which covers the b inside each loop copy.
    // The c has none, so the node itself is tested a second time.
    EXPECT_NE(dynamic_cast<OwnElement *>(n->firstChild ? n->firstChild : n), nullptr);
    ++count;
  }
  // Two copies from the loop and the one child of the fragment.
  EXPECT_EQ(count, 3);
}

// Gives each test a temporary directory of its own, which is removed with its files when the
// fixture is destroyed.
class XMLPP2IncludeTest : public ::testing::Test
{
protected:
  // A fatal failure in SetUp keeps the test body from running, so no file is written without a
  // valid directory.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Replaces a file of the same name and returns the full path. The content ends at its first NUL,
  // since it is written as a C string. The QFile closes on return, so the caller can load the file
  // at once.
  QString file(const QString &name, const char *content)
  {
    QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(XMLPP2IncludeTest, IncludeCases)
{
  file("env.xml", "<envelope><e1/><e2/></envelope>");
  file("plain.xml", "<m a=\"$(X)\" k=\"old\"><c b=\"$(X)\"/></m>");
  file("broken.xml", "<m><unclosed");
  file("empty.xml", "");
  // The inner include names second.xml relative to the directory of first.xml. It is found only if
  // the base directory follows the included file and not the main document.
  file("sub/first.xml", "<s1><include filename=\"second.xml\"/></s1>");
  file("sub/second.xml", "<s2/>");
  // The two files include each other. Starting from a, the include of b is carried out, and the
  // one leading back to a is refused and stays in the tree.
  file("a.xml", "<a><include filename=\"b.xml\"/></a>");
  file("b.xml", "<b><include filename=\"a.xml\"/></b>");
  // Has no macros or flag of its own, because every case loads without macros. Where values are
  // replaced, they come from the attributes of the include itself.
  struct IncludeCase
  {
    const char *name;
    const char *main;
    const char *expected;
    const char *warning;
  } includeCases[] = {
    {"envelope contributes its children", "<r><include filename=\"env.xml\"/><z/></r>", "<r><e1/><e2/><z/></r>", ""},
    {"no_root dissolves the included root", "<r><include filename=\"plain.xml\" no_root=\"1\"/></r>",
     "<r><c b=\"$(X)\"/></r>", ""},
    {"include with macros", "<r><include filename=\"plain.xml\" expand_macros=\"1\" macros=\"X=5&#10;\"/></r>",
     "<r><m a=\"5\" k=\"old\"><c b=\"5\"/></m></r>", ""},
    // Definitions on lines of their own: the line feeds go, nothing else.
    {"include with macros on several lines",
     "<r><include filename=\"plain.xml\" expand_macros=\"1\" macros=\"W=4;\nX=6\n\"/></r>",
     "<r><m a=\"6\" k=\"old\"><c b=\"6\"/></m></r>", ""},
    {"inherited attributes, a missing one as empty",
     "<r><include filename=\"plain.xml\" inherit_attributes=\"k;gone\" k=\"new\"/></r>",
     "<r><m a=\"$(X)\" k=\"new\" gone=\"\"><c b=\"$(X)\"/></m></r>", ""},
    {"missing file", "<r><include filename=\"none.xml\"/></r>", "<r><include filename=\"none.xml\"/></r>", " line:0"},
    {"syntax error before the first element", "<r><include filename=\"broken.xml\"/></r>",
     "<r><include filename=\"broken.xml\"/></r>", "is empty"},
    {"empty file", "<r><include filename=\"empty.xml\"/></r>", "<r><include filename=\"empty.xml\"/></r>",
     "is empty"},
    {"relative include inside an included file", "<r><include filename=\"sub/first.xml\"/></r>",
     "<r><s1><s2/></s1></r>", ""},
    {"include cycle is an error", "<r><include filename=\"a.xml\"/></r>",
     "<r><a><b><include filename=\"a.xml\"/></b></a></r>", "includes itself"},
    {"include without filename", "<r><include/></r>", "<r><include/></r>", "missing filename in <include>"},
    {"include as the root", "<include filename=\"plain.xml\"/>", "<m a=\"$(X)\" k=\"old\"><c b=\"$(X)\"/></m>", ""},
  };
  for (const IncludeCase &c : includeCases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites main.xml, while the files it may include stay the same throughout.
    QString main = file("main.xml", c.main);
    RecordingPP pp;
    // Loading from a path gives the relative names in the includes a directory to start from.
    ASSERT_TRUE(pp.load(main, QString(), false));
    EXPECT_EQ(written(pp), c.expected);
    if (*c.warning)
      EXPECT_NE(joined(pp.warnings).find(c.warning), std::string::npos) << joined(pp.warnings);
    else
      EXPECT_TRUE(pp.warnings.isEmpty()) << joined(pp.warnings);
  }
}

TEST_F(XMLPP2IncludeTest, DeepIncludeChainIsCut)
{
  // The last file, d49, names a d50 that does not exist. The chain is cut well before it, so no
  // warning about a missing file comes into play.
  for (int i = 0; i < 50; ++i)
    file(QStringLiteral("d%1.xml").arg(i),
         QStringLiteral("<d%1><include filename=\"d%2.xml\"/></d%1>").arg(i).arg(i + 1).toUtf8().constData());
  RecordingPP pp;
  ASSERT_TRUE(pp.load(dir.filePath("d0.xml"), QString(), false));
  EXPECT_NE(joined(pp.warnings).find("nested deeper than 32 includes"), std::string::npos);
  std::string out = written(pp);
  // d0 includes d1 and so on: 32 levels of includes are taken, the 33rd
  // include stays as it stands.
  EXPECT_NE(out.find("<d32><include filename=\"d33.xml\"/></d32>"), std::string::npos) << out;
  EXPECT_EQ(out.find("<d33>"), std::string::npos);
}

TEST_F(XMLPP2IncludeTest, IncludesThatFanOutAreBounded)
{
  // Each file includes the next twice: 2^20 loads without a bound.
  for (int i = 0; i < 20; ++i)
    file(QStringLiteral("f%1.xml").arg(i), QStringLiteral("<f%1><include filename=\"f%2.xml\"/><include filename=\"f%2.xml\"/></f%1>")
                                               .arg(i)
                                               .arg(i + 1)
                                               .toUtf8()
                                               .constData());
  // The chain ends 20 levels down, which is below the limit of 32 nested includes, so the number
  // of files is what stops the run.
  file("f20.xml", "<leaf/>");
  RecordingPP pp;
  ASSERT_TRUE(pp.load(dir.filePath("f0.xml"), QString(), false));
  const std::string warnings = joined(pp.warnings);
  EXPECT_NE(warnings.find("more than 4096 files included in one run"), std::string::npos) << warnings.substr(0, 300);
  // The message names the directive, its file and its line.
  EXPECT_NE(warnings.find("<include filename=\"f"), std::string::npos);
  // The path stops after the "f", since which of the files meets the limit is left open.
  EXPECT_NE(warnings.find(".xml\"> in " + dir.filePath("f").toStdString()), std::string::npos);
  EXPECT_NE(warnings.find(".xml line 1: error: more than 4096"), std::string::npos)
      << warnings.substr(0, 300);
}

TEST_F(XMLPP2IncludeTest, AnIncludeInALoopStaysWithinTheElementBudget)
{
  std::string big = "<big>";
  for (int i = 0; i < 5000; ++i)
    big += "<e/>";
  big += "</big>";
  file("big.xml", big.c_str());
  RecordingPP pp;
  ASSERT_TRUE(pp.loadText("<r>\n<for index=\"i\" start=\"0\" end=\"4096\" incr=\"1\"><include filename=\"" +
                              dir.filePath("big.xml") + "\"/></for></r>",
                          QString(), false));
  EXPECT_NE(joined(pp.warnings).find("would make more than 262144 elements in all"), std::string::npos);
  EXPECT_NE(joined(pp.warnings).find("in the text line 2"), std::string::npos) << joined(pp.warnings).substr(0, 300);
  // Counts the children of the root's children, that is the e elements of each included file. An
  // include left standing has no children and adds nothing.
  uint64_t elements = 0;
  for (XMLNode *n = pp.root->firstChild; n; n = n->nextSibling)
    for (XMLNode *c = n->firstChild; c; c = c->nextSibling)
      ++elements;
  EXPECT_LE(elements, uint64_t(1) << 18);
  // At 5001 elements a file, no more than 52 whole copies fit into 262144. The lower bound would
  // catch a budget that is used up far too early.
  EXPECT_GT(elements, 200000u);
}

TEST_F(XMLPP2IncludeTest, LoadFailures)
{
  RecordingPP pp;
  EXPECT_FALSE(pp.load(dir.filePath("nothing.xml"), QString(), false));
  EXPECT_NE(std::string(pp.errorText).find("couldn't read"), std::string::npos);
  // A syntax error in the main text makes the load itself fail. In an included file, as the table
  // above shows, it is just a warning.
  EXPECT_FALSE(pp.loadText("<r><a></b></r>", QString(), false));
}

TEST_F(XMLPP2IncludeTest, IncludeKeepsTheDocumentsOwnType)
{
  // The two files declare different types, so the last check can tell which one the document ended
  // up with.
  file("typed.xml", "<!DOCTYPE Other><t/>");
  QString main = file("main.xml", "<!DOCTYPE Mine><r><include filename=\"typed.xml\"/></r>");
  RecordingPP pp;
  ASSERT_TRUE(pp.load(main, QString(), false));
  ASSERT_NE(pp.doctype, nullptr);
  EXPECT_STREQ(pp.doctype, "Mine");
}

} // namespace
