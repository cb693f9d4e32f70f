// The docgen driver run as a user runs it, its output checked with xmllint
// and tidy.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
  int status = -1;
  QString out, err;
};

Outcome run(const QString &program, const QStringList &arguments, const QString &directory = QString())
{
  QProcess p;
  if (!directory.isEmpty())
    p.setWorkingDirectory(directory);
  p.start(program, arguments);
  Outcome r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    r.err = "timed out";
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

QString readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

const QString book = QStringLiteral(MORVALEN_TEST_DATA "/book");

// Every page passes tidy without errors (exit status 2) or warnings about
// its document type and attributes, and every link to
// a page of the documentation names a page that was written.
void checkPages(const QString &directory, const QStringList &written)
{
  const QRegularExpression href("href=\"([^\"]*)\"");
  for (const QString &path : written) {
    if (!path.endsWith(".htm"))
      continue;
    if (*DOCGEN_TIDY) {
      const Outcome tidy = run(DOCGEN_TIDY, {"-q", "-e", path});
      EXPECT_LT(tidy.status, 2) << path.toStdString() << "\n" << tidy.err.toStdString();
      EXPECT_FALSE(tidy.err.contains("Error:")) << path.toStdString() << "\n" << tidy.err.toStdString();
      // A document type, only attributes and values HTML defines, and only
      // elements HTML5 keeps.
      for (const char *warning :
           {"missing <!DOCTYPE>", "proprietary attribute", "has invalid value", "removed from HTML5"})
        EXPECT_FALSE(tidy.err.contains(QLatin1String(warning))) << path.toStdString() << "\n" << tidy.err.toStdString();
    }
    if (*DOCGEN_XMLLINT) {
      const Outcome lint = run(DOCGEN_XMLLINT, {"--html", "--noout", path});
      EXPECT_EQ(lint.status, 0) << path.toStdString() << "\n" << lint.err.toStdString();
      EXPECT_EQ(lint.err, "") << path.toStdString();
    }
    const QString page = readFile(path);
    for (auto m = href.globalMatch(page); m.hasNext();) {
      const QString target = m.next().captured(1);
      if (target.startsWith("http:") || target == "default.css")
        continue;
      EXPECT_TRUE(written.contains(directory + "/" + target)) << path.toStdString() << " links " << target.toStdString();
    }
  }
}

} // namespace

TEST(DocGenDriver, SampleBook)
{
  QTemporaryDir out;
  const Outcome r = run(DOCGEN_DRIVER, {"-o", out.path(), "bsp.dg"}, book);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  const QStringList written = r.out.split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(written, QStringList({out.path() + "/bsp_intro.htm", out.path() + "/bsp_startup.htm",
                                  out.path() + "/bsp_uart.htm", out.path() + "/bsp.xml"}));
  if (*DOCGEN_XMLLINT) {
    const Outcome lint = run(DOCGEN_XMLLINT, {"--noout", out.path() + "/bsp.xml"});
    EXPECT_EQ(lint.status, 0) << lint.err.toStdString();
  }
  checkPages(out.path(), written);
  EXPECT_EQ(readFile(out.path() + "/bsp.xml"),
            "<contents>\n<content title=\"Board Support Package 2.1\">\n<content url=\"bsp_intro.htm\">\n"
            "<include filename=\"gnu_libc.xml\" />\n<content url=\"board_notes.htm\" />\n</content>\n"
            "<content url=\"bsp_startup.htm\">\n</content>\n<content url=\"bsp_uart.htm\">\n</content>\n</content>\n"
            "</contents>");

  const QString intro = readFile(out.path() + "/bsp_intro.htm");
  EXPECT_TRUE(intro.contains("data-cols=\"3\" data-fm-widths=\"1in,0.787402in,3.2126in\""));
  EXPECT_TRUE(intro.contains("<col width=\"30%\"/><col width=\"30%\"/><col width=\"30%\"/>"));
  // @def with a continuation line, and the html part only.
  EXPECT_TRUE(intro.contains("for the LPC2148 evaluation board gives you"));
  EXPECT_TRUE(intro.contains("This is the on-line edition"));
  EXPECT_FALSE(intro.contains("printed edition"));
  EXPECT_TRUE(intro.contains("<a href=\"bsp_startup.htm\">Start-up code</a>"));
  EXPECT_TRUE(intro.contains("<tr><td colspan=\"3\"><b>Drivers</b>"));
  const QString startup = readFile(out.path() + "/bsp_startup.htm");
  EXPECT_TRUE(startup.contains("<span class=\"dgx-code-register\">r0</span>")) << startup.toStdString();
  const QString uart = readFile(out.path() + "/bsp_uart.htm");
  EXPECT_TRUE(uart.contains("<span class=\"dgx-code-comment\">/* 8 data bits, no parity */</span>"));

  // The printed edition takes the other part.
  QTemporaryDir print;
  const Outcome p = run(DOCGEN_DRIVER, {"-o", print.path(), "-format", "print", "bsp.dg"}, book);
  ASSERT_EQ(p.status, 0);
  const QString printed = readFile(print.path() + "/bsp_intro.htm");
  EXPECT_TRUE(printed.contains("This is the printed edition."));
  EXPECT_FALSE(printed.contains("<h1>"));
}

TEST(DocGenDriver, DocumentedHeader)
{
  QTemporaryDir out;
  const Outcome r = run(DOCGEN_DRIVER, {"-o", out.path() + "/api", "-x", "UART_BUFFER_SIZE", book + "/uart.h"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QString api = out.path() + "/api";
  const QStringList written = r.out.split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(written, QStringList({api + "/uart_settings_t.htm", api + "/uart_init.htm", api + "/uart_configure.htm",
                                  api + "/uart_putc.htm", api + "/uart_getc.htm", api + "/uart_h.htm", api + "/uart.xml"}));
  if (*DOCGEN_XMLLINT) {
    const Outcome lint = run(DOCGEN_XMLLINT, {"--noout", api + "/uart.xml"});
    EXPECT_EQ(lint.status, 0) << lint.err.toStdString();
  }
  checkPages(api, written);
  const QString summary = readFile(api + "/uart_h.htm");
  // Groups in the order the overview gives.
  EXPECT_LT(summary.indexOf("<b>Set-up</b>"), summary.indexOf("<b>Transfer</b>"));
  EXPECT_FALSE(summary.contains("UART_BUFFER_SIZE"));
  EXPECT_FALSE(summary.contains("uart_irq_handler"));
  const QString init = readFile(api + "/uart_init.htm");
  EXPECT_TRUE(init.contains("<span class=\"dgx-code-function\">uart_init</span><span class=\"dgx-code-operator\">(</span>"
                            "<span class=\"dgx-code-literal\">9600</span>"));
}

TEST(DocGenDriver, MenusAndKeysFromTheGuiDefinitions)
{
  const QString gui = QStringLiteral(DOCGEN_SOURCE_DIR "/resources/tolm.xml");
  if (!*DOCGEN_XMLLINT)
    GTEST_SKIP() << "xmllint is not installed";
  // The reference: the definitions read with xmllint.
  auto xpath = [&](const QString &expression) {
    return run(DOCGEN_XMLLINT, {"--xpath", expression, gui}).out.trimmed();
  };
  QString menu = xpath("string(//definemenu[item/@name='FileOpenFile']/@caption)");
  QString text = xpath("string(//messagescheme/item[@name='FileOpenFile']/text)");
  const QString key = xpath("string(//keyscheme/item[@name='FileOpenFile']/key)");
  ASSERT_FALSE(menu.isEmpty());
  ASSERT_FALSE(key.isEmpty());
  const QString path = menu.remove('&') + " &gt; " + text.remove('&');

  QTemporaryDir dir;
  QFile doc(dir.filePath("ui.dg"));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.write("\\split ui\nTo open a file, \\choose FileOpenFile.  \\menu FileOpenFile, \\key FileOpenFile.\n"
            "\\menu NoSuchAction\n");
  doc.close();
  const Outcome r = run(DOCGEN_DRIVER, {"-o", dir.path(), "-gui", gui, "ui.dg"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QString page = readFile(dir.filePath("ui.htm"));
  EXPECT_TRUE(page.contains("To open a file, choose <b>" + path + "</b> or press <b>" + key + "</b>."))
    << page.toStdString();
  EXPECT_TRUE(page.contains("<b>" + path + "</b>, <b>" + key + "</b>."));
  EXPECT_TRUE(r.err.contains("ui.dg:3: warning: Can't find NoSuchAction in message scheme")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("ui.dg:3: warning: \\menu Can't find NoSuchAction")) << r.err.toStdString();
}

// docgen is one of the installed programs; without a file it says what it
// takes.
TEST(DocGenDriver, InstalledWithTheOtherProgramsAndSaysWhatItTakes)
{
  const QString installed = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/docgen");
  EXPECT_EQ(QFileInfo(QStringLiteral(DOCGEN_DRIVER)).canonicalFilePath(), QFileInfo(installed).canonicalFilePath());
  ASSERT_TRUE(QFileInfo(installed).isExecutable());
  const Outcome r = run(installed, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.contains("usage: docgen [-o dir] [-format html|print] [-preview] [-x name]... [-gui tolm.xml] "
                             "file.dg|file.h"))
      << r.err.toStdString();
}

TEST(DocGenDriver, BadInputAndPageNamesOutsideTheOutputDirectory)
{
  QTemporaryDir dir;
  QFile doc(dir.filePath("evil.dg"));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.write("\\split ../escaped\ntext\n\\split /tmp/absolute\nmore\n\\split fine\nok\n");
  doc.close();
  QDir(dir.path()).mkdir("out");
  const Outcome r = run(DOCGEN_DRIVER, {"-o", dir.filePath("out"), "evil.dg"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("error: ../escaped.htm: page name leaves the output directory")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("error: /tmp/absolute.htm: page name leaves the output directory")) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.htm")));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/fine.htm")));

  const Outcome missing = run(DOCGEN_DRIVER, {"-o", dir.path(), "nothing.dg"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "error: cannot open nothing.dg\n");
  const Outcome option = run(DOCGEN_DRIVER, {"-format", "pdf", "evil.dg"}, dir.path());
  EXPECT_EQ(option.status, 1);
  EXPECT_TRUE(option.err.startsWith("error: -format needs html or print"));
}

TEST(DocGenDriver, CharactersBeyondAsciiInPagesAndContents)
{
  QTemporaryDir dir;
  QFile doc(dir.filePath("intl.dg"));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.write("\\contents <contents>\n\\title Caf\xc3\xa9 \xe2\x80\x94 r\xc3\xa9sum\xc3\xa9\n\\split p\n"
            "\\title \xc3\x9c\xe2\x86\x92\nText \xe2\x82\xac 5 and \\code\nx \xe2\x80\x94 y\n\\endcode\n"
            "\\contents sync\n\\contents </contents>\n");
  doc.close();
  const Outcome r = run(DOCGEN_DRIVER, {"-o", dir.path(), "intl.dg"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QString contents = readFile(dir.filePath("intl.xml"));
  EXPECT_TRUE(contents.contains("<content title=\"Caf&#xe9; &#x2014; r&#xe9;sum&#xe9;\">")) << contents.toStdString();
  const QString page = readFile(dir.filePath("p.htm"));
  EXPECT_TRUE(page.contains(QString::fromLatin1("<h1>\xdc&#x2192;</h1>"))) << page.toStdString();
  EXPECT_TRUE(page.contains("x &#x2014; y"));
  if (*DOCGEN_XMLLINT) {
    const Outcome lint = run(DOCGEN_XMLLINT, {"--noout", dir.filePath("intl.xml")});
    EXPECT_EQ(lint.status, 0) << lint.err.toStdString();
  }
  checkPages(dir.path(), {dir.filePath("p.htm")});
}

namespace {

// The declarations of a header that carry a documentation comment, as
// clang names them.
QStringList clangDocumentedNames(const QString &header)
{
  const Outcome dump = run(DOCGEN_CLANG, {"-x", "c", "-fsyntax-only", "-Xclang", "-ast-dump=json", header});
  QStringList names;
  const QJsonArray top = QJsonDocument::fromJson(dump.out.toUtf8()).object().value("inner").toArray();
  for (const QJsonValue &v : top) {
    const QJsonObject decl = v.toObject();
    if (decl.value("isImplicit").toBool() || decl.value("loc").toObject().contains("includedFrom"))
      continue;
    for (const QJsonValue &child : decl.value("inner").toArray())
      if (child.toObject().value("kind").toString() == "FullComment") {
        names << decl.value("name").toString();
        break;
      }
  }
  names.sort();
  return names;
}

} // namespace

// Declarations whose type is written with a macro are named after the
// declaration, as clang names them; every contents entry and summary link
// names a page that was written, and the pages use only elements HTML5
// keeps.
TEST(DocGenDriver, HeaderDeclarationsNamedAsTheCompilerNamesThem)
{
  if (!*DOCGEN_CLANG)
    GTEST_SKIP() << "clang is not installed";
  QTemporaryDir dir;
  QFile header(dir.filePath("port.h"));
  ASSERT_TRUE(header.open(QIODevice::WriteOnly));
  header.write("#define API(type) type __attribute__((visibility(\"default\")))\n"
               "#define EXPORT\n"
               "#define DEPRECATED __attribute__((deprecated))\n"
               "/*! \\brief Opens a port.\n * \\param port the port\n */\n"
               "API(int) port_open(int port);\n"
               "/*! \\brief Closes a port.\n * \\param port the port, \\c{port_open}'s\n */\n"
               "API(void) port_close(int port);\n"
               "/*! \\brief The port's name.\n * \\description Text in \\c{code}, \\tt{tt}, \\p{p}, \\file{f.h} and \\big{big}.\n * See \\titleref{port_open}.\n */\n"
               "API(const char *) port_name(int port);\n"
               "/*! \\brief Only a brief description. */\n"
               "API(unsigned long) port_speed(int port);\n"
               "/*! \\brief Also only a brief description. */\n"
               "int port_count(void);\n"
               "/*! Reads \\c size bytes. */\n"
               "EXPORT int port_read(int port, char *buffer, int size) DEPRECATED;\n"
               "/*! Writes. */\n"
               "DEPRECATED int port_write(int port);\n"
               "/*! The ports. */\n"
               "extern API(int) port_total;\n");
  header.close();
  const QStringList expected = clangDocumentedNames(header.fileName());
  ASSERT_EQ(expected.size(), 8) << expected.join(' ').toStdString();

  const QString out = dir.filePath("out");
  const Outcome r = run(DOCGEN_DRIVER, {"-o", out, header.fileName()});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList written = r.out.split('\n', Qt::SkipEmptyParts);
  // One page each.
  EXPECT_EQ(QSet<QString>(written.begin(), written.end()).size(), written.size()) << r.out.toStdString();
  checkPages(out, written);
  for (const QString &path : written)
    EXPECT_FALSE(readFile(path).contains("<tt>")) << path.toStdString();

  // The summary lists every documented declaration under its name.
  const QString summary = readFile(out + "/port_h.htm");
  const QRegularExpression row("<tr><td valign=\"middle\">(?:<a href=\"[^\"]*\" class=\"Heading\">)?([^<]+)");
  QStringList listed;
  for (auto m = row.globalMatch(summary); m.hasNext();)
    listed << m.next().captured(1);
  listed.sort();
  EXPECT_EQ(listed.join(' '), expected.join(' ')) << summary.toStdString();

  // Every page the contents name was written, and a page was written for
  // each declaration whose comment has more than a brief description.
  const QString contents = readFile(out + "/port.xml");
  const QRegularExpression url("<content url=\"([^\"]*)\"");
  QStringList linked;
  for (auto m = url.globalMatch(contents); m.hasNext();) {
    const QString target = m.next().captured(1);
    linked << target;
    EXPECT_TRUE(written.contains(out + "/" + target)) << target.toStdString() << "\n" << contents.toStdString();
  }
  for (const QString &name : expected)
    if (name != "port_speed" && name != "port_count")
      EXPECT_TRUE(linked.contains(name + ".htm")) << name.toStdString() << "\n" << contents.toStdString();
  EXPECT_EQ(linked.size(), expected.size() - 2 + 1) << contents.toStdString();
  if (*DOCGEN_XMLLINT) {
    const Outcome lint = run(DOCGEN_XMLLINT, {"--noout", out + "/port.xml"});
    EXPECT_EQ(lint.status, 0) << lint.err.toStdString();
  }
}
