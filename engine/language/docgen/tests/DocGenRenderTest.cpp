// The renderer, the pages and contents, and the code colouring, on texts
// given in place.
#include "DocGen.h"
#include "DocGenCodeColouring.h"
#include "DocGenSystem.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

QString rendered(const QString &text, int mode = 1)
{
  DocGen g;
  g.mode = mode;
  return g.render(text, nullptr);
}

struct RenderCase
{
  const char *text;
  const char *html;
};

} // namespace

TEST(DocGenRender, CharactersParagraphsAndBlocks)
{
  const RenderCase cases[] = {
    {"a<>b", "<p>a&nbsp;b</p>"},
    {"\\code\na<>b\\endcode", "\n<pre class=\"dgx-code\">a&lt;&gt;b</pre>"},
    {"  \n \n\n  ", ""},
    {"x", "<p>x</p>"},
    {"\\pi~r", "<p>&#x3c0;r</p>"},
    {"\\-~", "<p>&ndash;~</p>"},
    {"\\--", "<p>&mdash;</p>"},
    {"\\<-", ""},
    {"x\\", "<p>x</p>"},
    {"a\n\nb", "<p>a</p><p>b</p>"},
    {"\\item one\n\\item two\n\nafter", "<ul><li>one\n</li>\n<li>two</li></ul><p>after</p>"},
    {"\\code\na\n\nb\\endcode", "\n<pre class=\"dgx-code\">a\n\nb</pre>"},
    {"\\style h4 Title\n\nnext", "<h4> Title</h4><p>next</p>"},
    {"\\b{bold text} and \\i word", "<p><b>bold text</b> and <i>word</i></p>"},
    {"\\term T\n\\item D", "<dl><dt>T\n</dt>\n<dd>D</dd></dl>"},
    {"\\step a\n\\step b", "<ol><li> a\n</li>\n<li> b</li></ol>"},
    {"\\param size the size", "<p><b>size</b> &mdash; the size</p>"},
    {"\\img board", "<p><img src=\"board.png\" /></p>"},
    {"\\screen{shot.gif The window}", "<p><img class=\"screen\" src=\"shot.gif\" alt=\"The window\"/></p>"},
    {"\\input Enter", "<p><b>Enter</b> &#8629;</p>"},
    {"a\xc2\xb7" "b", "<p>a&#160;b</p>"},
    {"\\h2 A & B", "<h2>A &amp; B</h2>"},
    {"\\copy <hr/>", "<hr/>"},
    {"\\rem hidden\nshown", "<p>shown</p>"},
    {"\\errors", "<h5>Errors</h5>"},
  };
  for (const RenderCase &c : cases)
    EXPECT_EQ(rendered(QString::fromUtf8(c.text)), QString::fromUtf8(c.html)) << c.text;
}

TEST(DocGenRender, TablesAndMatrices)
{
  EXPECT_TRUE(rendered("\\table{1in,2cm,*}").contains("data-cols=\"3\" data-fm-widths=\"1in,0.787402in,3.2126in\""));
  EXPECT_TRUE(rendered("\\table{*}").contains("data-fm-widths=\"5in\""));
  // In preview the widths go to cols.
  EXPECT_TRUE(rendered("\\table{1in,*}", 0).contains("data-cols=\"1in,4in\" data-fm-widths=\"\""));

  const QString matrix = rendered("\\matrix{a,b,c}");
  EXPECT_TRUE(matrix.contains("data-cols=\"3\" data-fm-widths=\"2in,2in,2in\">\n"
                              "<col width=\"30%\"/><col width=\"30%\"/><col width=\"30%\"/>"));
  EXPECT_TRUE(rendered("\\matrix{}").contains("data-cols=\"1\" data-fm-widths=\"2in,2in,2in\">\n<col width=\"97%\"/>"));
  EXPECT_EQ(rendered("\\matrix{a,b}\n|x|y|z\\endmatrix"),
            "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"0\" cellspacing=\"4\" border=\"0\" data-cols=\"2\" "
            "data-fm-widths=\"2in,2in,2in\">\n<col width=\"47%\"/><col width=\"47%\"/>\n"
            "<tr>\n<td valign=\"top\">\nx</td>\n<td valign=\"top\">\ny</td>\n</tr>\n<tr><td valign=\"top\">\nz"
            "</td>\n<td valign=\"top\">\n</td></tr></table>");

  EXPECT_EQ(rendered("\\table{1in,*}\n|| A | B\n||- Group\n|| a | b\n\n"),
            "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"2\" border=\"0\" data-cols=\"2\" "
            "data-fm-widths=\"1in,4in\">\n\n<tr bgcolor=\"#cccccc\"><td>\n A </td><td> B\n</td></tr>\n"
            "<tr><td colspan=\"2\"><b>Group</b>\n</td></tr>\n<tr><td valign=\"top\"> a </td><td valign=\"top\"> b"
            "</td></tr></table>");
  EXPECT_TRUE(rendered("\\table{1in,*}\n|| A | B\n|| a | b", 0).contains("<tr bgcolor=\"#cccccc\"><th>\n A </th><th> B\n</th></tr>\n<tr><td>"));
}

TEST(DocGenRender, HeadingsByMode)
{
  EXPECT_EQ(rendered("\\description", 0), "");
  EXPECT_EQ(rendered("\\errors", 0), "<h5>Errors</h5>");
  EXPECT_EQ(rendered("\\description", 1), "<h5>Description</h5>");
  EXPECT_EQ(rendered("\\section A & B", 1), "<h3>A &amp; B</h3>");
  EXPECT_EQ(rendered("\\section S", 0), "<h2>S</h2>");
  EXPECT_EQ(rendered("\\subsection S", 1), "<h4>S</h4>");
  EXPECT_EQ(rendered("\\overview", 0), "<h2>Overview</h2>");
  EXPECT_EQ(rendered("\\task Do it"), "<h5>Do it</h5>");
}

TEST(DocGenRender, LinksUseTitlesAndEscapeTargets)
{
  DocGen g;
  g.titles.insert("intro", "Getting started");
  EXPECT_EQ(g.render("\\xref{intro}", nullptr), "<p><a href=\"intro.htm\">Getting started</a></p>");
  g.body.clear();
  EXPECT_EQ(g.render("\\xref{other}", nullptr), "<p><a href=\"other.htm\">other</a></p>");
  g.body.clear();
  EXPECT_EQ(g.render("\\xref{http://x.org/a?b=1&c=2 site}", nullptr),
            "<p><a href=\"http://x.org/a?b=1&amp;c=2\" target=\"_blank\">site</a></p>");
  g.body.clear();
  EXPECT_EQ(g.render("\\titleref{intro}", nullptr), "<p><span style=\"font-size: larger\"><a href=\"intro.htm\">Getting started</a></span><br/></p>");
}

TEST(DocGenRender, OutsideTextCannotBreakOutOfAttributes)
{
  // Names and attribute values read from the mark-up are escaped, so no
  // quote ends an attribute and no tag begins.
  const RenderCase cases[] = {
    {"\\xref{a\"onmouseover=\"x <script>}",
     "<p><a href=\"a&quot;onmouseover=&quot;x.htm\">&lt;script&gt;</a></p>"},
    {"\\img{x\"/><script>alert(1)</script>}",
     "<p><img src=\"x&quot;/&gt;&lt;script&gt;alert(1)&lt;/script&gt;.png\" /></p>"},
    {"\\screen{a.png \"onerror=\"alert(1)}",
     "<p><img class=\"screen\" src=\"a.png\" alt=\"&quot;onerror=&quot;alert(1)\"/></p>"},
    {"\\b{<i>}", "<p><b>&lt;i&gt;</b></p>"},
    {"\\item{<b>label</b>} x", "<ul><li><i>&lt;b&gt;label&lt;/b&gt;</i>:&nbsp;&nbsp;x</li></ul>"},
  };
  for (const RenderCase &c : cases)
    EXPECT_EQ(rendered(c.text), c.html) << c.text;

  DocGen g;
  g.render("\\title A \"quoted\" <title>\n\\begin B & C\n\\include a\"b.htm\n", nullptr);
  EXPECT_EQ(g.contents, QStringList({"<content title=\"A &quot;quoted&quot; &lt;title&gt;\">",
                                     "<content title=\"B &amp; C\">", "<content url=\"a&quot;b.htm\" />"}));
  // A paragraph tag must be a tag name.
  EXPECT_EQ(rendered("\\style{p onclick=x} t"), "<p> t</p>");
}

TEST(DocGenRender, TitlesAndContentsOfPages)
{
  DocGen g;
  QList<OutputFile> out;
  g.outputs = &out;
  g.render("\\title Book\n\\split a\n\\title A\ntext A\n\\split b\ntext B\n", nullptr);
  g.syncContents();
  g.flushPage();
  EXPECT_EQ(g.contents,
            QStringList({"<content title=\"Book\">", "</content>", "<content url=\"a.htm\">", "</content>",
                         "<content url=\"b.htm\">", "</content>"}));
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[0].path, "a.htm");
  EXPECT_EQ(out[0].title, "A");
  EXPECT_TRUE(out[0].content.contains("<title style=\"\">A</title>"));
  EXPECT_TRUE(out[0].content.contains("<body>\n<h1>A</h1><p>text A\n</p></body>\n</html>\n")) << out[0].content.toStdString();
  EXPECT_EQ(out[1].path, "b.htm");

  // Nested pages: "up" closes b, then a.
  DocGen n;
  n.render("\\split a\nx\n\\contents down\n\\split b\ny\n\\contents up\n", nullptr);
  EXPECT_EQ(n.contents, QStringList({"<content url=\"a.htm\">", "<content url=\"b.htm\">", "</content>", "</content>"}));

  // Two splits in a row: no page for the first, but its entry stays.
  DocGen e;
  QList<OutputFile> none;
  e.outputs = &none;
  e.render("\\split first\n\\split second.htm\nz\n", nullptr);
  e.flushPage();
  ASSERT_EQ(none.size(), 1);
  EXPECT_EQ(none[0].path, "second.htm");
  EXPECT_EQ(e.contents.first(), "<content url=\"first.htm\">");

  DocGen p;
  p.mode = 0;
  p.level = 1;
  p.setTitle("Intro");
  EXPECT_EQ(p.body, "<h2>Intro</h2>");
}

TEST(DocGenRender, CodeColouring)
{
  EXPECT_EQ(DocGenCodeColouring::colourCode("a < b\n\n&c", "plain"), "a &lt; b\n\n&amp;c");
  const QString c = DocGenCodeColouring::colourCode("int x;\n\nreturn x;", "c");
  EXPECT_TRUE(c.startsWith("<span class=\"dgx-code-keyword\">int</span>")) << c.toStdString();
  EXPECT_EQ(c.count('\n'), 3);
  EXPECT_TRUE(DocGenCodeColouring::colourCode("x \\vdots y", "c").contains("&#x205e;"));
  const QString asmCode = DocGenCodeColouring::colourCode("  ldr r0, =0x10 // load", "asm");
  EXPECT_TRUE(asmCode.contains("dgx-code-register")) << asmCode.toStdString();
  EXPECT_TRUE(asmCode.contains("dgx-code-comment")) << asmCode.toStdString();
  // "@" starts the ARM assembler's comments: the label before it stays a
  // symbol of its own.
  const QString armComment = DocGenCodeColouring::colourCode("\tb loop@ back to the start", "asm");
  EXPECT_TRUE(armComment.contains("<span class=\"dgx-code-comment\">@ back to the start</span>"))
      << armComment.toStdString();
  EXPECT_TRUE(armComment.contains(">loop</span>")) << armComment.toStdString();
  const QString basic = DocGenCodeColouring::colourCode("  20   GOTO 10", "basic");
  QString stripped = basic;
  stripped.remove(QRegularExpression("<[^>]*>"));
  EXPECT_EQ(stripped, "  GOTO 10\n");

  EXPECT_EQ(DocGenCodeColouring::languageForFile("board.kqp"), "xml");
  EXPECT_EQ(DocGenCodeColouring::languageForFile("main.C"), "plain");
  EXPECT_EQ(DocGenCodeColouring::languageForFile("lib.tar.js"), "javascript");
  EXPECT_EQ(DocGenCodeColouring::languageForFile("dir.c/notes"), "plain");
  EXPECT_EQ(DocGenCodeColouring::styleClassName(12), "");
  EXPECT_EQ(DocGenCodeColouring::styleClassName(16), "attribute");

  // A code block in C, with its characters escaped inside the spans.
  const QString block = rendered("\\code{c}\nif (a < b && c > d) s = \"<x>\";\n\\endcode\n");
  EXPECT_TRUE(block.startsWith("\n<pre class=\"dgx-code\"><span class=\"dgx-code-keyword\">if</span>"));
  EXPECT_TRUE(block.contains("&lt;")) << block.toStdString();
  EXPECT_TRUE(block.contains("&quot;&lt;x&gt;&quot;"));
  EXPECT_TRUE(block.endsWith("</pre>"));
}

namespace {

class FakeSystem : public DocGenSystem
{
public:
  QString guiString(const QString &key) const override { return strings.value(key); }
  QString menuPath(const QString &action, QStringList &warnings) const override
  {
    if (!menus.contains(action))
      warnings << QStringLiteral("Can't find %1 in any menu").arg(action);
    return menus.value(action);
  }
  bool settingDisplayName(const QString &name, QString &displayName) const override
  {
    if (!settings.contains(name))
      return false;
    displayName = settings.value(name);
    return true;
  }
  QList<Setting> settingsOnPage(const QString &page) const override
  {
    return page == "Editor" ? QList<Setting>{{"Tab <Size>", "Text Editor/Tab Size", 3, "Columns & spaces"}} : QList<Setting>{};
  }
  QMap<QString, QString> strings, menus, settings;
};

} // namespace

TEST(DocGenRender, CommandsThatConsultTheSystem)
{
  FakeSystem system;
  system.strings = {{"FileOpen.key", "Ctrl+O"}, {"FileOpen.tip", "Open a <file>"}, {"BuildAll.key", ""}};
  system.menus = {{"FileOpen", "File > Open..."}, {"BuildAll", "Build > Build All"}};
  system.settings = {{"Text Editor/Tab Size", "Tab \"Size\""}};
  DocGenSystem::install(&system);
  const RenderCase cases[] = {
    {"\\key FileOpen", "<p><b>Ctrl+O</b></p>"},
    {"\\key BuildAll", "<p><b>BuildAll</b></p>"},
    {"\\tip FileOpen", "<p>Open a &lt;file&gt;</p>"},
    {"\\tip BuildAll", "<p><b>***ERROR NO TIP*** BuildAll</b></p>"},
    {"\\menu{File > Open}", "<p><b>File &gt; Open</b></p>"},
    {"\\menu FileOpen", "<p><b>File &gt; Open...</b></p>"},
    {"\\menu Nothing", "<p><b></b></p>"},
    {"\\choose FileOpen", "choose <b>File &gt; Open...</b> or press <b>Ctrl+O</b>"},
    {"\\Choosing FileOpen", "Choosing <b>File &gt; Open...</b> or pressing <b>Ctrl+O</b>"},
    {"\\Choose BuildAll", "Choose <b>Build &gt; Build All</b>"},
    {"\\choose Nothing", "***ERROR***"},
    {"\\property{Text Editor/Tab Size}", "<b>Tab &quot;Size&quot;</b>"},
    {"\\property Nope", "<font color=\"red\">Unknown property Nope</font>"},
    {"\\envpage Empty", "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" border=\"0\" "
                        "data-cols=\"200pt 200pt\">\n<tr><td valign=\"middle\" bgcolor=\"#cccccc\"><b>Property</b></td> "
                        "<td valign=\"middle\" bgcolor=\"#cccccc\"><b>Description</b></td></tr>\n</table>"},
  };
  for (const RenderCase &c : cases)
    EXPECT_EQ(rendered(c.text), c.html) << c.text;
  EXPECT_TRUE(rendered("\\envpage Editor")
                .contains("<tr><td>Tab &lt;Size&gt;<small><code>Text Editor/Tab Size</code>&nbsp;&ndash;&nbsp;3</small></td>"
                          "<td>Columns &amp; spaces</td></tr>\n</table>"));
  DocGen g;
  g.render("\\menu Nothing", nullptr);
  EXPECT_TRUE(g.diagnostics.join("\n").contains("\\menu Can't find Nothing")) << g.diagnostics.join("\n").toStdString();
  DocGenSystem::install(nullptr);
}
