// The XML syntax checker's verdict beside xmllint's on generated documents.

#include "CodeSyntaxXMLChecker.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// A small well-formed document, then zero to two damages.
QString generate(std::mt19937 &random, int *damages) {
  static const char *names[] = {"a", "board", "x1", "m_n", "Item"};
  auto name = [&] { return QString::fromLatin1(names[random() % 5]); };
  std::function<QString(int)> element = [&](int depth) {
    const QString n = name();
    QString e = "<" + n;
    const int attributes = int(random() % 3);
    QStringList used;
    for (int i = 0; i < attributes; ++i) {
      const QString a = QStringLiteral("at%1").arg(i);
      e += " " + a + (random() % 2 ? "=\"v&amp;1\"" : "='w'");
    }
    if (depth > 3 || random() % 4 == 0) return e + "/>";
    e += ">";
    const int children = int(random() % 4);
    for (int i = 0; i < children; ++i) {
      switch (random() % 5) {
      case 0: e += "text &lt; more"; break;
      case 1: e += "<!-- note -->"; break;
      case 2: e += "<![CDATA[ <raw> & ]]>"; break;
      default: e += element(depth + 1); break;
      }
    }
    return e + "</" + n + ">";
  };
  QString doc = (random() % 2 ? "<?xml version=\"1.0\"?>\n" : "") + element(0) + "\n";
  *damages = int(random() % 3);
  for (int d = 0; d < *damages; ++d) {
    const int at = int(random() % unsigned(doc.size()));
    switch (random() % 8) {
    case 0: doc.insert(at, "<"); break;
    case 1: doc.insert(at, "&"); break;
    case 2: doc.remove(at, 1); break;
    case 3: doc.insert(at, "</zz>"); break;
    case 4: doc.insert(at, "\""); break;
    case 5: doc += "<second/>"; break;
    case 6: doc.insert(at, ">"); break;
    default: doc.truncate(at); break;
    }
  }
  return doc;
}

TEST(XMLCheckerReference, VerdictEqualsXmllint) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::mt19937 random(61);
  CodeSyntaxXMLChecker checker;
  int disagreements = 0, invalid = 0;
  for (int i = 0; i < 200; ++i) {
    int damages = 0;
    const QString doc = generate(random, &damages);
    const QString path = dir.filePath(QStringLiteral("d%1.xml").arg(i));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc.toUtf8());
    f.close();
    QProcess lint;
    lint.start("xmllint", {"--noout", "--nonet", path});
    ASSERT_TRUE(lint.waitForFinished(60000)) << "xmllint did not run";
    ASSERT_NE(lint.exitCode(), 127);
    const bool reference = lint.exitCode() == 0;
    QString message;
    int line = 0, column = 0;
    const bool ours = checker.check(doc, &message, &line, &column, 0);
    if (!ours) {
      ++invalid;
      EXPECT_FALSE(message.isEmpty());
      EXPECT_GT(line, 0);
    } else {
      EXPECT_EQ(message, "Valid Syntax");
    }
    if (ours != reference) {
      ++disagreements;
      ADD_FAILURE() << "document " << i << ": ours " << ours << ", xmllint " << reference << "\n"
                    << doc.toStdString() << "\n" << lint.readAllStandardError().toStdString();
    }
  }
  EXPECT_GT(invalid, 40);
  EXPECT_LT(invalid, 190);
  EXPECT_EQ(disagreements, 0);
}

} // namespace
