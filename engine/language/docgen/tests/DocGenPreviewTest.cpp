#include "DocGen.h"

#include <QDir>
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
