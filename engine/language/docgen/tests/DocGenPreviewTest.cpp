#include "DocGen.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
QString dump(const OutlineModel &model)
{
  QString text;
  for (const OutlineModel::Row *row : model.allRows()) {
    int depth = 0;
    for (const OutlineModel::Row *p = row->parent; p; p = p->parent)
      ++depth;
    text += QString(depth * 2, ' ') + row->label + QStringLiteral(" [%1] %2%3\n").arg(row->kind).arg(row->line).arg(
                                                      row->open ? " open" : "");
  }
  return text;
}

QString previewOf(const QStringList &lines, OutlineModel &outline, int cursor = -1)
{
  DocGen generator;
  return generator.preview(0, QStringLiteral("/tmp/preview.dg"), &outline, cursor, &lines);
}
} // namespace

TEST(DocGenPreview, TitleAndCursor)
{
  EXPECT_EQ(DocGen::previewText({"\\title Intro", "text"}, 1), QString("\\line 0\n\\title Intro\n\\line 1\n\\here text\n"));
  OutlineModel outline;
  const QString html = previewOf({"\\title Intro", "text"}, outline, 1);
  EXPECT_EQ(dump(outline), QString("Intro [4] 0 open\n"));
  const QString body = html.mid(html.indexOf("<body"));
  EXPECT_EQ(body.count("<h1>Intro</h1>"), 2) << html.toStdString();
  EXPECT_LT(body.indexOf("<h1>Intro</h1>"), body.indexOf("text"));
}

// Sections, subsections, tasks and side notes find their parents; a
// missing parent is a phantom row; a second task is the first's sibling.
TEST(DocGenPreview, OutlineOfSectionsAndTasks)
{
  OutlineModel outline;
  previewOf({"\\section A", "\\title Book", "\\section Wiring", "\\subsection Pins", "\\task Solder", "\\task Test",
             "\\side Beware"},
            outline);
  EXPECT_EQ(dump(outline), QString("*** PHANTOM *** [5] -1\n"
                                   "  A [3] 0\n"
                                   "Book [4] 1\n"
                                   "  Wiring [3] 2\n"
                                   "    Pins [3] 3\n"
                                   "      Solder [0] 4\n"
                                   "      Test [0] 5\n"
                                   "      Beware [1] 6\n"));
}

// Every character is kept, U+9999 too; indentation becomes one space; only
// what follows the last page break is shown.
TEST(DocGenPreview, KeepsEveryCharacter)
{
  const QString odd = QString(QChar(0x9999));
  EXPECT_EQ(DocGen::previewText({"a" + odd + "b", "    x  y"}, -1), "\\line 0\na" + odd + "b\n\\line 1\n x y\n");
  OutlineModel outline;
  const QString html = previewOf({"before" + odd + "after"}, outline);
  EXPECT_TRUE(html.contains(odd) || html.contains("&#39321;") || html.contains("&#x9999;")) << html.toStdString();
  EXPECT_FALSE(html.contains("before\nafter"));

  const QString split = previewOf({"\\split a", "text A", "\\split b", "text B"}, outline);
  EXPECT_TRUE(split.contains("text B"));
  EXPECT_FALSE(split.contains("text A"));
}

// Inside a code block the text is shown as written, without line marks.
TEST(DocGenPreview, CodeBlocksCarryNoLineMarks)
{
  EXPECT_EQ(DocGen::previewText({"\\code{c}", "int x;", "\\endcode", "\\section After"}, 1),
            QString("\\line 0\n\\code{c}\nint x;\n\\endcode\n\\line 3\n\\section After\n"));
  OutlineModel outline;
  const QString html = previewOf({"\\title T", "\\code{c}", "int x;", "\\endcode", "\\section After"}, outline);
  EXPECT_FALSE(html.contains("\\line")) << html.toStdString();
  EXPECT_EQ(dump(outline), QString("T [4] 0\n  After [3] 4\n"));
}

TEST(DocGenPreview, OtherFilesAndUnreadable)
{
  DocGen generator;
  OutlineModel outline;
  EXPECT_EQ(generator.preview(0, "/nonexistent/x.dg", &outline, 0).contains("<body"), true);
  EXPECT_TRUE(outline.rows().empty());
}

// The preview of a C source: the rendering of each documented declaration,
// in the order of header documentation, one rule between two; the unsaved
// text of the editor is what is shown; an unreadable file shows nothing.
TEST(DocGenPreview, SourceDocumentation)
{
  const QStringList source = {"/*! \\brief Starts the UART.",
                              "\\synopsis",
                              "\\description",
                              "Sets the baud rate. */",
                              "void uart_init(unsigned baud);",
                              "/* Not documented. */",
                              "int uart_ready(void);",
                              "",
                              "/*! \\brief The receive buffer.",
                              "\\synopsis */",
                              "extern char uart_buffer[32];",
                              "/*! \\brief Sends one byte.",
                              "\\synopsis */",
                              "void uart_put(int c);"};
  QTemporaryDir dir;
  const QString path = dir.filePath("uart.c");
  DocGen generator;
  OutlineModel outline;
  const QString html = generator.preview(0, path, &outline, 0, &source);
  EXPECT_TRUE(outline.rows().empty());
  EXPECT_FALSE(html.startsWith("<hr/>")) << html.toStdString();
  const QStringList parts = html.split("<hr/>");
  ASSERT_EQ(parts.size(), 3) << html.toStdString();
  // Variables come before functions.
  EXPECT_TRUE(parts[0].contains("uart_buffer")) << parts[0].toStdString();
  EXPECT_TRUE(parts[1].contains("Sets the baud rate.")) << parts[1].toStdString();
  EXPECT_TRUE(parts[1].contains("uart_init")) << parts[1].toStdString();
  EXPECT_TRUE(parts[2].contains("uart_put")) << parts[2].toStdString();
  EXPECT_FALSE(html.contains("uart_ready"));
  EXPECT_FALSE(html.contains("<body")) << "no page template";

  // Each part is what header documentation renders on that declaration's
  // page, less the headings that a page in files mode adds.
  QFile header(dir.filePath("uart.h"));
  ASSERT_TRUE(header.open(QIODevice::WriteOnly));
  header.write(source.join('\n').toUtf8());
  header.close();
  DocGen pages;
  QList<OutputFile> out;
  pages.generate(1, header.fileName(), dir.filePath("api"), &out, "html", {});
  int compared = 0;
  for (const OutputFile &o : out)
    for (const QString &part : parts)
      if (part.contains(o.title) && o.path.endsWith(o.title + ".htm")) {
        EXPECT_TRUE(QString(o.content).remove(QRegularExpression("<h5>[^<]*</h5>")).contains(part))
            << o.title.toStdString() << "\n" << part.toStdString() << "\n" << o.content.toStdString();
        ++compared;
      }
  EXPECT_EQ(compared, 3);

  DocGen unreadable;
  EXPECT_EQ(unreadable.preview(0, dir.filePath("missing.c"), &outline, 0), QString());
}
