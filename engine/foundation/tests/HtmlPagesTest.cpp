#include "HException.h"
#include "HtmlDocument.h"
#include "HtmlPages.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString write(QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
  QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
  return path;
}

QByteArray readAll(const QString &path)
{
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

const char *templateText = "<html><head><title>Package $(x) Notes</title></head><body>"
                           "<h1><macro name=\"name\"/></h1><p><macro name=\"missing\"/>after</p>"
                           "<import element_type=\"div\" attribute_name=\"id\" attribute_value=\"content\"/>"
                           "<import element_type=\"div\" attribute_name=\"id\" attribute_value=\"side\" import_root=\"1\"/>"
                           "<import element_type=\"div\" attribute_name=\"id\" attribute_value=\"nowhere\"/>"
                           "</body></html>";

TEST(HtmlPagesTest, GenerateExpandsTheTemplate)
{
  QTemporaryDir dir;
  HtmlDocument html;
  EXPECT_THROW(html.generate(), HException);
  html.loadPage(write(dir, "page.xml", templateText), 0);
  EXPECT_EQ(html.pageTitle(), "Package $(x) Notes");
  html.setMacro("name", "Drivers & <More>");
  ASSERT_TRUE(html.output.setContent(QStringLiteral(
      "<src><div id=\"content\"><p>one</p><p>two</p></div><div id=\"side\" class=\"nav\"><a/></div></src>")));
  html.generate();
  const QString out = html.output.toString(-1);
  EXPECT_FALSE(out.contains("<import")) << out.toStdString();
  EXPECT_FALSE(out.contains("<macro")) << out.toStdString();
  EXPECT_TRUE(out.contains("<h1>Drivers &amp; &lt;More></h1>")) << out.toStdString();
  EXPECT_TRUE(out.contains("<p>after</p><p>one</p><p>two</p>")) << out.toStdString();
  QDomElement side = findElement(html.output.firstChild(), "div", "id", "side");
  ASSERT_FALSE(side.isNull());
  EXPECT_EQ(side.attribute("class"), "nav");
  EXPECT_EQ(side.parentNode().toElement().tagName(), "body");
  EXPECT_FALSE(out.contains("nowhere"));
}

TEST(HtmlPagesTest, FindElement)
{
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QStringLiteral("<r><a/><b><div id=\"x\"/><div id=\"y\"/></b><c><div id=\"z\"/></c></r>")));
  struct
  {
    const char *tag;
    const char *value;
    const char *found; // id of the found div, "" for the first div, null for none
  } cases[] = {{"div", "", "x"}, {"div", "y", "y"}, {"div", "z", "z"}, {"div", "w", nullptr}, {"span", "", nullptr}};
  for (const auto &c : cases) {
    QDomElement e = findElement(doc.documentElement(), c.tag, "id", c.value);
    if (!c.found)
      EXPECT_TRUE(e.isNull()) << c.tag << c.value;
    else
      EXPECT_EQ(e.attribute("id"), c.found) << c.value;
  }
  // From a start inside the tree: its subtree and later siblings only.
  QDomElement c = doc.documentElement().firstChildElement("c");
  EXPECT_TRUE(findElement(c, "div", "id", "x").isNull());
  EXPECT_EQ(findElement(doc.documentElement().firstChildElement("b"), "div", "id", "z").attribute("id"), "z");
}

TEST(HtmlPagesTest, WriteHtmlIsAsciiAndValid)
{
  QTemporaryDir dir;
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QString::fromUtf8("<html><head><title>T</title></head><body>"
                                               "<p>caf\xc3\xa9\xc2\xa0x \xe2\x82\xac \xf0\x9f\x98\x80</p></body></html>")));
  const QString path = dir.filePath("page.html");
  writeHtml(path, doc, 1);
  const QByteArray bytes = readAll(path);
  for (char ch : bytes)
    ASSERT_LT(static_cast<unsigned char>(ch), 128u);
  EXPECT_TRUE(bytes.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\""));
  // A character beyond the basic plane is one reference to its code.
  EXPECT_TRUE(bytes.contains("caf&#233;&nbsp;x &#8364; &#128512;")) << bytes.constData();

  const QString xmllint = QStandardPaths::findExecutable("xmllint");
  ASSERT_FALSE(xmllint.isEmpty()) << "xmllint is needed for this test";
  QProcess lint;
  lint.start(xmllint, {"--html", "--noout", path});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  EXPECT_TRUE(lint.readAllStandardError().isEmpty());

  // A document with its own type gets no HTML declaration.
  QDomDocument typed;
  ASSERT_TRUE(typed.setContent(QStringLiteral("<!DOCTYPE html><html><body/></html>")));
  writeHtml(path, typed, 0);
  EXPECT_FALSE(readAll(path).contains("4.01"));

  EXPECT_THROW(writeHtml(dir.filePath("no/dir/x.html"), doc, 0), HException);
}

TEST(HtmlPagesTest, PageRoundTripsThroughWriteHtml)
{
  QTemporaryDir dir;
  HtmlDocument html;
  html.loadPageWithTime(write(dir, "page.xml", "<html><head><title>Notes</title></head><body><p a=\"1\">x</p></body></html>"));
  EXPECT_TRUE(html.pageTime.isValid());
  const QString out = dir.filePath("out.html");
  html.writeHtml(out, 0);
  // What was written loads back (without its declaration) to the same tree.
  QByteArray bytes = readAll(out);
  bytes = bytes.mid(bytes.indexOf('\n') + 1);
  QDomDocument back;
  ASSERT_TRUE(back.setContent(bytes));
  EXPECT_EQ(back.toString(-1), html.pageDocument().toString(-1));
}

TEST(HtmlPagesTest, TypedDocuments)
{
  QTemporaryDir dir;
  QDomDocument doc;
  const QString good = write(dir, "good.xml", "<!DOCTYPE PackageDescription><package/>");
  loadTypedDocument(doc, good, "PackageDescription");
  EXPECT_EQ(doc.documentElement().tagName(), "package");
  struct
  {
    QString path;
    std::string message;
  } cases[] = {
    {good, ("Cannot load " + good + ".<p>The document is not of type Other.").toStdString()},
    {dir.filePath("none.xml"), ("Cannot open " + dir.filePath("none.xml") + " for reading").toStdString()},
  };
  for (const auto &c : cases) {
    try {
      loadTypedDocument(doc, c.path, c.path == good ? "Other" : "PackageDescription");
      FAIL() << "no exception";
    } catch (const HException &e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
  const QString bad = write(dir, "bad.xml", "<a>\n<b></a>");
  try {
    loadTypedDocument(doc, bad, "X");
    FAIL() << "no exception";
  } catch (const HException &e) {
    EXPECT_NE(e.message.find(" line: 2 column: "), std::string::npos) << e.message;
  }
}

} // namespace
