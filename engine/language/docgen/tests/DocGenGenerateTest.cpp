// Documents and headers from files: the preprocessor, inclusion, the
// contents file, header documentation through the source browser, and bad
// input.
#include "DocGen.h"
#include "DocGenSourceBrowserCParser.h"
#include "SourceBrowserContainer.h"
#include "SourceBrowserObject.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// A temporary working directory: documents name their inclusions relative
// to it.
class DocGenFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  void TearDown() override { QDir::setCurrent(previous); }

  void write(const QString &name, const QByteArray &text)
  {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  // Generates a document; the body of its single page "p".
  QString page(const QByteArray &text, const QString &format = "html")
  {
    write("doc.dg", "\\split p\n" + text);
    outputs.clear();
    generator = std::make_unique<DocGen>();
    generator->generate(1, "doc.dg", "out", &outputs, format);
    for (const OutputFile &o : outputs)
      if (o.path == "p.htm") {
        const int start = int(o.content.indexOf("<body>\n")) + 7;
        return o.content.mid(start, o.content.indexOf("</body>") - start);
      }
    return QString();
  }

  QString diagnostics() const { return generator->diagnostics.join('\n'); }

  QTemporaryDir dir;
  QString previous;
  QList<OutputFile> outputs;
  std::unique_ptr<DocGen> generator;
};

} // namespace

TEST_F(DocGenFiles, PreprocessorDirectives)
{
  EXPECT_EQ(page("% a comment\n   % indented\n\\code\nx\n  %in code\n\\endcode\n"), "\n<pre class=\"dgx-code\">x</pre>");
  EXPECT_EQ(page("@def name x y\n@(name)\n"), "<p>x y</p>");
  EXPECT_EQ(page("@(undefined:fallback)\n"), "<p>fallback</p>");
  EXPECT_EQ(page("@elide\n@def A 1\n@end\n[@(A)]\n"), "<p>[]</p>");
  EXPECT_TRUE(diagnostics().contains("doc.dg:5: warning: @(A) is not defined")) << diagnostics().toStdString();
  EXPECT_EQ(page("@html\nH\n@print\nP\n@end\nafter\n"), "<p>H\nafter</p>");
  EXPECT_EQ(page("@html\nH\n@print\nP\n@end\nafter\n", "print"), "<p>P\nafter</p>");
  EXPECT_EQ(page("@arm\nA\n@avr\nV\n@codespace\nC\n@end\n"), "<p>A</p>");
  // "@morvalen" pushes the state; "@elide" sets it; the first "@end" pops
  // the pushed 0, the second finds the stack empty.
  EXPECT_EQ(page("@morvalen\n@elide\nhidden\n@end\nshown\n@end\nalso\n"), "<p>shown\nalso</p>");
  EXPECT_EQ(page("@def LONG one \\\ntwo \\\nthree\n@(LONG)\n"), "<p>one two three</p>");
  // A continuation on the last line keeps its backslash.
  EXPECT_EQ(page("@def END tail\\"), "");
  EXPECT_EQ(page("@def X 1\n@define Y 2\n@(Y)\n"), "<p>2</p>");
}

TEST_F(DocGenFiles, MacrosThatExpandForeverStop)
{
  EXPECT_EQ(page("@def A @(A)@(A)\n@(A)\n"), "<p>@(A)</p>");
  EXPECT_TRUE(diagnostics().contains(QRegularExpression("doc\\.dg:3: error: macro expansion"))) << diagnostics().toStdString();
  // Each definition doubles the text of the one before it: the expansion
  // stops at its bound instead of growing without one.
  QByteArray doubling = "@def M0 xxxxxxxxxxxxxxxx\n";
  for (int i = 1; i < 40; ++i)
    doubling += QStringLiteral("@def M%1 @(M%2)@(M%2)\n").arg(i).arg(i - 1).toUtf8();
  EXPECT_EQ(page(doubling + "@(M39)\n"), "<p>@(M39)</p>");
  EXPECT_TRUE(diagnostics().contains("doc.dg:42: error: macro expansion grows without bound")) << diagnostics().toStdString();
}

TEST_F(DocGenFiles, IncludedDocuments)
{
  write("part.dg", "In the part.\n@def FROM part\n");
  EXPECT_EQ(page("Before\n\\include   part.dg\nAfter @(FROM)\n"), "<p>Before\nIn the part.</p><p>After part</p>");
  // Inside a skipped section the inclusion is dropped; .htm goes to the
  // contents.
  page("@elide\n\\include part.dg\n@end\n\\include part.htm\n");
  ASSERT_FALSE(outputs.isEmpty());
  EXPECT_EQ(outputs.last().path, "out/doc.xml");
  EXPECT_EQ(outputs.last().content, "<content url=\"p.htm\">\n<content url=\"part.htm\" />\n</content>");
  EXPECT_EQ(page("x\n\\include missing.dg\n"), "<p>x</p>");
  EXPECT_TRUE(diagnostics().contains("doc.dg:3: error: cannot open included document missing.dg")) << diagnostics().toStdString();
}

TEST_F(DocGenFiles, IncludeCyclesAndDepthAreRefused)
{
  write("a.dg", "in a\n\\include b.dg\n");
  write("b.dg", "in b\n\n\\include a.dg\n");
  EXPECT_EQ(page("\\include a.dg\nend\n"), "<p>in a\nin b</p><p>end</p>");
  EXPECT_TRUE(diagnostics().contains("b.dg:3: error: include cycle: doc.dg -> a.dg -> b.dg -> a.dg")) << diagnostics().toStdString();

  write("self.dg", "s\n\\include self.dg\n");
  page("\\include self.dg\n");
  EXPECT_TRUE(diagnostics().contains("self.dg:2: error: include cycle")) << diagnostics().toStdString();

  // A chain deeper than the limit, without a cycle.
  for (int i = 0; i < 40; ++i)
    write(QStringLiteral("d%1.dg").arg(i), QStringLiteral("d%1\n\\include d%2.dg\n").arg(i).arg(i + 1).toUtf8());
  const QString body = page("\\include d0.dg\n");
  EXPECT_TRUE(body.contains(QStringLiteral("d%1").arg(DocGen::maximumIncludeDepth - 1)));
  EXPECT_FALSE(body.contains(QStringLiteral("d%1\n").arg(DocGen::maximumIncludeDepth + 1)));
  EXPECT_TRUE(diagnostics().contains(QStringLiteral("d%1.dg:2: error: includes nested deeper than %2")
                                       .arg(DocGen::maximumIncludeDepth - 1)
                                       .arg(DocGen::maximumIncludeDepth)))
    << diagnostics().toStdString();
}

TEST_F(DocGenFiles, IncludedDeviceWithoutEndStops)
{
  // Neither a pipe without a writer nor a device is read.
  ASSERT_EQ(mkfifo(dir.filePath("pipe.dg").toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.dg")));
  EXPECT_EQ(page("before\n\\include pipe.dg\n\\include zero.dg\n\\copyin pipe.dg\n"), "<p>before\n</p>");
  const QString d = diagnostics();
  EXPECT_TRUE(d.contains("doc.dg:3: error: cannot open included document pipe.dg")) << d.toStdString();
  EXPECT_TRUE(d.contains("doc.dg:4: error: cannot open included document zero.dg")) << d.toStdString();
  EXPECT_TRUE(d.contains("doc.dg:5: warning: \\copyin: pipe.dg is not a regular file")) << d.toStdString();
  ASSERT_EQ(mkfifo(dir.filePath("pipe.h").toLocal8Bit().constData(), 0600), 0);
  DocGen header;
  QList<OutputFile> out;
  header.generate(1, "pipe.h", "out", &out, "html");
  EXPECT_TRUE(header.diagnostics.join('\n').contains("pipe.h:0: error: cannot open the header for reading"));
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[1].content, "<contents>\n<content url=\"pipe_h.htm\">\n\n</content>\n</contents>");
}

TEST_F(DocGenFiles, ContentsFileWithoutAnOutputList)
{
  // The contents record of a document is not appended to a missing list.
  write("doc.dg", "\\split a\ntext\n");
  DocGen g;
  g.generate(1, "doc.dg", "out", nullptr, "html");
  EXPECT_EQ(g.contents, QStringList({"<content url=\"a.htm\">", "</content>"}));
}

TEST_F(DocGenFiles, MalformedMarkUpIsReportedWithFileAndLine)
{
  write("part.dg", "fine\n\\nosuch here\n");
  page("first\n\\code{c}\nint x;\n\n\\include part.dg\n\\b{unclosed\n\\matrix{a}\n|x\n\\pre\nopen code\n");
  const QString d = diagnostics();
  EXPECT_TRUE(d.contains("doc.dg:3: warning: \\code{c} block has no \\endcode")) << d.toStdString();
  // The rest is code, so commands in it are not read.
  EXPECT_FALSE(d.contains("nosuch")) << d.toStdString();
  page("ok\n\\include part.dg\n\\b{unclosed\nx \\pre\nopen code\n");
  const QString e = diagnostics();
  EXPECT_TRUE(e.contains("part.dg:2: warning: unknown command \\nosuch")) << e.toStdString();
  EXPECT_TRUE(e.contains("doc.dg:4: warning: argument \"{unclosed\" has no closing \"}\"")) << e.toStdString();
  EXPECT_TRUE(e.contains("doc.dg:5: warning: code block not closed")) << e.toStdString();
  page("@bogus directive\n");
  EXPECT_TRUE(diagnostics().contains("doc.dg:2: warning: unknown directive @bogus")) << diagnostics().toStdString();

  DocGen g;
  QList<OutputFile> out;
  g.generate(1, "nothing-here.dg", "out", &out, "html");
  EXPECT_TRUE(g.diagnostics.join('\n').contains("nothing-here.dg:0: error: cannot open the document for reading"));
  ASSERT_EQ(out.size(), 1);
  EXPECT_EQ(out[0].content, "");
}

TEST_F(DocGenFiles, LargePageIsRenderedInOnePass)
{
  // About 5 MB of mark-up with lists, tables and code, and one unclosed
  // code block at its end.
  QByteArray text;
  int lines = 2;
  while (text.size() < 5 * 1024 * 1024) {
    text += "A paragraph with \\b{bold} and \\c{code} words, a link \\xref{p} and <> a space.\n"
            "\\item one\n\\item two\n\n\\table{1in,*}\n|| A | B\n|| a | b\n\n\\code{c}\nint x = 1;\n\\endcode\n\n";
    lines += 12;
  }
  text += "\\code{asm}\nmov r0, r1\n";
  page(text);
  ASSERT_FALSE(outputs.isEmpty());
  EXPECT_GT(outputs.first().content.size(), text.size());
  EXPECT_TRUE(diagnostics().contains(QStringLiteral("doc.dg:%1: warning: \\code{asm} block has no \\endcode").arg(lines)))
    << diagnostics().left(400).toStdString();

  // One line of 5 MB without a line end is read in pieces of a bounded
  // length, and the unclosed argument at its end is found.
  page(QByteArray(5 * 1024 * 1024, 'x') + "\\b{");
  EXPECT_TRUE(diagnostics().contains("doc.dg:7: warning: argument \"{\" has no closing")) << diagnostics().left(400).toStdString();
}

namespace {

// The declarations the source browser reads from a header.
struct Parsed
{
  SourceBrowserContainer root;
  std::unique_ptr<DocGenSourceBrowserCParser> parser;
  explicit Parsed(const QString &path) : parser(new DocGenSourceBrowserCParser(&root, nullptr))
  {
    parser->parseFile(path, QStringList{QString()});
  }
};

QString withoutTags(QString html)
{
  html.remove(QRegularExpression("<[^>]*>"));
  return html.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&").replace("&apos;", "'");
}

// The synopsis of a declaration's page.
QString synopsisOf(const QString &page)
{
  const int start = int(page.indexOf("<h5>Synopsis</h5><pre>"));
  if (start < 0)
    return QString();
  const int from = start + 22;
  return withoutTags(page.mid(from, page.indexOf("</pre>", from) - from)).trimmed();
}

} // namespace

TEST_F(DocGenFiles, HeaderOfTheRepository)
{
  // The target run-time header, with its declaration comments made into
  // documentation comments.
  QFile source(QStringLiteral(DOCGEN_SOURCE_DIR "/resources/targets/debugio/debugio.h"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(source.readAll());
  const int firstDeclarationComment = int(text.indexOf("/* The trap"));
  ASSERT_GT(firstDeclarationComment, 0);
  text = text.left(firstDeclarationComment) +
         text.mid(firstDeclarationComment).replace("/* ", "/*! \\ingroup Host services\n\\synopsis\n\\description\n");
  text.replace("/*! \\ingroup Host services\n\\synopsis\n\\description\nOne request whose block holds its only",
               "/*! \\ingroup Requests\n\\brief One word request.\n\\synopsis\n\\param op the request\n\\return\n"
               "As \\show debugio_request but with \\show nothing one word.\n"
               "\\code\n    if (\\this(3, 0) < 0)\n      fail();\n\\endcode\nOne request whose block holds its only");
  write("debugio.h", text.toUtf8());
  DocGen g;
  QList<OutputFile> out;
  g.generate(1, "debugio.h", "api", &out, "html", {"debugio_exit"});
  QStringList paths;
  for (const OutputFile &o : out)
    paths << o.path;
  // The trap's comment documents its first name only: a comment belongs to
  // the one declaration below it.
  EXPECT_EQ(paths, QStringList({"api/__do_debug_operation.htm",
                                "api/debugio_request.htm", "api/debugio_word.htm", "api/debugio_arguments.htm",
                                "api/debugio_h.htm", "api/debugio.xml"}));

  Parsed parsed("debugio.h");
  for (const OutputFile &o : out) {
    if (o.path.endsWith("_h.htm") || o.path.endsWith(".xml"))
      continue;
    const QList<SourceBrowserMethod *> functions = parsed.root.functionsNamed(o.title);
    ASSERT_EQ(functions.size(), 1) << o.title.toStdString();
    EXPECT_EQ(synopsisOf(o.content), functions.first()->text(23) + ";") << o.title.toStdString();
  }
  const OutputFile &word = out[2];
  EXPECT_TRUE(word.content.contains("<b>op</b> &mdash; the request")) << word.content.toStdString();
  EXPECT_TRUE(word.content.contains("<b>debugio_word</b> returns &mdash;"));
  EXPECT_TRUE(word.content.contains("As <pre>" + parsed.root.functionsNamed("debugio_request").first()->text(23) +
                                    ";</pre> but with  one word.")) << word.content.toStdString();
  EXPECT_TRUE(g.diagnostics.join('\n').contains("\\show nothing: the header declares no such name"));
  // "\this" names the function; the code keeps its indentation relative to
  // its first line.
  EXPECT_TRUE(withoutTags(word.content).contains("if (debugio_word(3, 0) < 0)\n  fail();")) << word.content.toStdString();

  const OutputFile &summary = out[4];
  EXPECT_EQ(summary.title, "debugio.h");
  EXPECT_TRUE(summary.content.contains("<title style=\"\">&lt;debugio.h&gt;</title>"));
  EXPECT_TRUE(summary.content.contains("<b>Requests</b></td></tr>\n<tr><td valign=\"middle\"><a href=\"debugio_word.htm\" "
                                       "class=\"Heading\">debugio_word</a></td>" +
                                       QString(28, ' ') + "<td width=\"100%\">One word request.</td></tr>"))
    << summary.content.toStdString();
  EXPECT_EQ(out[5].content, "<contents>\n<content url=\"debugio_h.htm\">\n"
                            "<content url=\"__do_debug_operation.htm\" />\n"
                            "<content url=\"debugio_arguments.htm\" />\n<content url=\"debugio_request.htm\" />\n"
                            "<content url=\"debugio_word.htm\" />\n</content>\n</contents>");
}

TEST_F(DocGenFiles, NewlibHeaderWithDocumentationComments)
{
  QFile source(QStringLiteral(DOCGEN_NEWLIB_INCLUDE "/ctype.h"));
  if (!source.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "newlib's ctype.h is not installed";
  QString text = QString::fromUtf8(source.readAll());
  // Comments added to three declarations, in the boxed style; a blank line
  // after each keeps the next declaration from taking the comment too.
  const char *const documented[][2] = {{"int isalpha (int __c);", "Tests for a letter."},
                                       {"int isdigit (int __c);", "Tests for a decimal digit."},
                                       {"int toupper (int __c);", "Converts to upper case."}};
  for (const auto &d : documented) {
    ASSERT_TRUE(text.contains(d[0])) << d[0];
    text.replace(d[0], QStringLiteral("/*! \\ingroup Characters\n * \\brief %1\n * \\synopsis\n * \\param __c the "
                                      "character\n */\n%2\n")
                         .arg(d[1], d[0]));
  }
  text.prepend("/*!! \\grouporder Characters\nThe character classes of the C library. */\n");
  write("ctype.h", text.toUtf8());
  DocGen g;
  QList<OutputFile> out;
  g.generate(1, "ctype.h", "lib", &out, "html");
  QStringList paths;
  for (const OutputFile &o : out)
    paths << o.path;
  ASSERT_EQ(paths, QStringList({"lib/isalpha.htm", "lib/isdigit.htm", "lib/toupper.htm", "lib/ctype_h.htm", "lib/ctype.xml"}));
  Parsed parsed("ctype.h");
  for (int i = 0; i < 3; ++i) {
    const QList<SourceBrowserMethod *> functions = parsed.root.functionsNamed(out[i].title);
    ASSERT_EQ(functions.size(), 1) << out[i].title.toStdString();
    EXPECT_EQ(synopsisOf(out[i].content), functions.first()->text(23) + ";");
    EXPECT_TRUE(out[i].content.contains("<b>c</b> &mdash; the character") ||
                out[i].content.contains("<b>__c</b> &mdash; the character"))
      << out[i].content.toStdString();
  }
  EXPECT_TRUE(out[3].content.contains("The character classes of the C library."));
  EXPECT_TRUE(out[3].content.contains("<h3>API Summary</h3>"));
  EXPECT_TRUE(out[3].content.contains(">Tests for a letter.</td>"));
}

TEST_F(DocGenFiles, PresentedAndCopiedFiles)
{
  write("main.c", "int main(void) { return a < b; } /* $(LICENSE) */\n");
  write("board.kqp", "<board name=\"x\"/>\n");
  write("notes.txt", "a < b & c\n");
  write("raw.html", "<hr/>");
  const QString inCode = page("\\code\nbefore\n\\present{c} main.c\nafter\\endcode\n");
  EXPECT_TRUE(inCode.startsWith("\n<pre class=\"dgx-code\">before\nint main(void) { return a &lt; b; } /* " +
                                DocGen::licenseNotice() + " */\nafter</pre>"))
    << inCode.toStdString();
  const QString coloured = page("\\present{c} main.c\ntext\n");
  EXPECT_TRUE(coloured.startsWith("\n<pre class=\"dgx-code\"><span class=\"dgx-code-keyword\">int</span>")) << coloured.toStdString();
  EXPECT_TRUE(coloured.endsWith("</pre><p>text</p>")) << coloured.toStdString();
  EXPECT_TRUE(page("\\present board.kqp\n").contains("dgx-code-markup"));
  EXPECT_EQ(page("\\present notes.txt\n"), "\n<pre class=\"dgx-code\">a &lt; b &amp; c</pre>");
  EXPECT_EQ(page("\\present missing.c\n"), "\n<pre class=\"dgx-code\">***missing.c not found ***</pre>");
  EXPECT_TRUE(diagnostics().contains("doc.dg:2: warning: \\present: cannot open missing.c")) << diagnostics().toStdString();
  EXPECT_EQ(page("x\n\\copyin raw.html\n\\copyin none.html\n"), "<p>x\n</p><hr/>");
  EXPECT_TRUE(diagnostics().contains("doc.dg:4: warning: \\copyin: cannot open none.html")) << diagnostics().toStdString();
  EXPECT_EQ(page("\\copyin /dev/zero\n"), "");
  EXPECT_TRUE(diagnostics().contains("doc.dg:2: warning: \\copyin: /dev/zero is not a regular file")) << diagnostics().toStdString();
}

namespace {

struct ToolRun
{
  int status = -1;
  QString out, err;
};

ToolRun runTool(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  ToolRun r;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

} // namespace

// Comment text is text: what looks like mark-up in it reaches the reader as
// written (xmllint reads it back), and the pages are clean for tidy.  The
// warnings name the comment's own lines, and a comment line that lost its
// star leaves the others stripped.
TEST_F(DocGenFiles, HeaderCommentsAreEscapedAndWarningsNameTheirLines)
{
  write("escape.h",
        "/*! \\ingroup Calls\n"                          // 1
        " * Compares a < b && c > d.\n"                  // 2
        " * \\nosuch here\n"                              // 3
        " * Calls <sip:user@host> with <script>alert(1)</script> & more.\n" // 4
        "   a line without its star\n"                    // 5
        " * \\code\n"                                     // 6
        " *     if (a < b && b > c) return;\n"           // 7
        " * \\endcode\n"                                  // 8
        " */\n"                                           // 9
        "int compare(int a, int b);\n"                    // 10
        "\n"
        "/*! \\ingroup Calls\n"                           // 12
        " * \\brief Second.\n"                            // 13
        " *\n"                                            // 14
        " * \\alsonosuch\n"                               // 15
        " */\n"
        "int second(void);\n");
  DocGen g;
  QList<OutputFile> out;
  g.generate(1, "escape.h", dir.filePath("out"), &out, "html");
  const QString d = g.diagnostics.join('\n');
  EXPECT_TRUE(d.contains("escape.h:3: warning: unknown command \\nosuch")) << d.toStdString();
  EXPECT_TRUE(d.contains("escape.h:15: warning: unknown command \\alsonosuch")) << d.toStdString();
  QString page;
  QDir().mkpath(dir.filePath("out"));
  for (const OutputFile &o : out) {
    if (!o.path.endsWith(".htm"))
      continue;
    if (o.path.endsWith("/compare.htm"))
      page = o.content;
    QFile f(o.path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << o.path.toStdString();
    f.write(o.content.toLatin1());
  }
  ASSERT_FALSE(page.isEmpty());
  EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n")) << page.left(40).toStdString();
  EXPECT_FALSE(page.contains("<script>"));
  EXPECT_FALSE(page.contains("<sip:"));
  EXPECT_TRUE(page.contains("Compares a &lt; b &amp;&amp; c &gt; d.")) << page.toStdString();
  // The line without its star stays as it is; every other star is gone.
  EXPECT_TRUE(page.contains("a line without its star"));
  EXPECT_FALSE(page.contains(" * ")) << page.toStdString();
  for (const OutputFile &o : out) {
    if (!o.path.endsWith(".htm"))
      continue;
    SCOPED_TRACE(o.path.toStdString());
    if (*DOCGEN_TIDY) {
      const ToolRun tidy = runTool(DOCGEN_TIDY, {"-q", "-e", o.path});
      EXPECT_EQ(tidy.status, 0) << tidy.err.toStdString();
    }
  }
  if (!*DOCGEN_XMLLINT)
    return;
  const QString path = dir.filePath("out/compare.htm");
  const ToolRun lint = runTool(DOCGEN_XMLLINT, {"--html", "--noout", path});
  EXPECT_EQ(lint.status, 0) << lint.err.toStdString();
  EXPECT_EQ(lint.err, "");
  const ToolRun text = runTool(DOCGEN_XMLLINT, {"--html", "--xpath", "string(/html/body)", path});
  EXPECT_TRUE(text.out.contains("Calls <sip:user@host> with <script>alert(1)</script> & more."))
      << text.out.toStdString();
  EXPECT_TRUE(text.out.contains("if (a < b && b > c) return;")) << text.out.toStdString();
  const ToolRun scripts = runTool(DOCGEN_XMLLINT, {"--html", "--xpath", "count(//script)", path});
  EXPECT_EQ(scripts.out.trimmed(), "0");
}

TEST(DocGenHeader, CommentLeaders)
{
  EXPECT_EQ(DocGen::stripCommentLeaders("! Adds two numbers.\n * \\param a one\n * \\param b two\n "),
            "! Adds two numbers.\n \\param a one\n \\param b two\n ");
  EXPECT_EQ(DocGen::stripCommentLeaders("!\n* text\n*"), "!\n text\n");
  EXPECT_EQ(DocGen::stripCommentLeaders("!\n *     code\n */"), "!\n     code\n /");
  EXPECT_EQ(DocGen::stripCommentLeaders("! a\nplain\n * b\n"), "! a\nplain\n * b\n");
  // One line without its star among starred ones: the others lose theirs.
  EXPECT_EQ(DocGen::stripCommentLeaders("! a\n * b\nplain\n * c\n */"), "! a\n b\nplain\n c\n /");
  // Blank inner lines do not count against the stars.
  EXPECT_EQ(DocGen::stripCommentLeaders("! a\n * b\n\n * c\n"), "! a\n b\n\n c\n");
}

TEST_F(DocGenFiles, MutatedBooksNeverHang)
{
  // The sample book, mutated at random: bytes dropped, doubled or replaced
  // by mark-up characters, lines cut.  Every run ends, and every problem
  // names a file and line.
  const QStringList names = {"bsp.dg", "bsp_startup.dg", "bsp_uart.dg"};
  QList<QByteArray> originals;
  for (const QString &name : names) {
    QFile f(QStringLiteral(MORVALEN_TEST_DATA "/book/") + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    originals << f.readAll();
  }
  const char pieces[][20] = {"\\", "{", "}", "|", "||", "||-", "\n\n", "\\code{c}", "\\endcode", "\\include bsp.dg",
                             "@(", "@end", "@else", "@morvalen", "\\table{", "\\matrix{", "\\item{", "\\split ", "<>",
                             "\\contents up", "\\contents down", "\xc3\xa9", "\xe2\x80\x94"};
  QRandomGenerator random(70);
  const QRegularExpression line("^[^:\\n]+:\\d+: (warning|error): ");
  for (int run = 0; run < 2000; ++run) {
    for (int f = 0; f < names.size(); ++f) {
      QByteArray text = originals[f];
      const int edits = 1 + int(random.bounded(8));
      for (int e = 0; e < edits && !text.isEmpty(); ++e) {
        const int at = int(random.bounded(text.size()));
        switch (random.bounded(4)) {
        case 0: text.remove(at, 1 + int(random.bounded(20))); break;
        case 1: text.insert(at, text.mid(at, int(random.bounded(40)))); break;
        case 2: text.insert(at, pieces[random.bounded(int(sizeof pieces / sizeof pieces[0]))]); break;
        default: text.truncate(at); break;
        }
      }
      write(names[f], text);
    }
    DocGen g;
    QList<OutputFile> out;
    g.generate(1, "bsp.dg", "out", &out, "html");
    ASSERT_FALSE(out.isEmpty()) << "run " << run;
    EXPECT_EQ(out.last().path, "out/bsp.xml");
    for (const QString &d : g.diagnostics)
      ASSERT_TRUE(line.match(d).hasMatch()) << d.toStdString();
  }
}
