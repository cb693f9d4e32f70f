// The editors' spell checker over the system's US English dictionary,
// judged beside the hunspell program on the same dictionary.

#include "CodeEditCParser.h"
#include "CodeEditCommentServices.h"
#include "ColouringTestSupport.h"
#include "MySpellChecker.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace
{
const QString kDictionary = QStringLiteral("/usr/share/hunspell/en_US");

// The words hunspell -l lists as misspelt, one word a line in and out.
QSet<QString> referenceMisspelt(const QStringList &words)
{
  QProcess p;
  p.start(QStringLiteral("hunspell"), {QStringLiteral("-i"), QStringLiteral("utf-8"), QStringLiteral("-d"), kDictionary,
                                       QStringLiteral("-l")});
  if (!p.waitForStarted(30000))
    return {};
  p.write(words.join(QLatin1Char('\n')).toUtf8() + '\n');
  p.closeWriteChannel();
  p.waitForFinished(60000);
  QSet<QString> out;
  for (const QString &w : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    out.insert(w);
  return out;
}
} // namespace

TEST(SpellChecker, AgreesWithHunspellOnARealText)
{
  if (!QFile::exists(kDictionary + ".dic") || QStandardPaths::findExecutable("hunspell").isEmpty())
    GTEST_SKIP() << "needs hunspell-en-us and hunspell";
  MySpellChecker checker(kDictionary + ".aff", kDictionary + ".dic");
  ASSERT_TRUE(checker.isLoaded());
  QFile text(QStringLiteral("/usr/share/common-licenses/GPL-3"));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  // Words as the scanners take them: letters and apostrophes below 255.
  QSet<QString> unique;
  const QRegularExpression word(QStringLiteral("[A-Za-z\\x{C0}-\\x{FE}][A-Za-z\\x{C0}-\\x{FE}']*"));
  for (auto it = word.globalMatch(QString::fromUtf8(text.readAll())); it.hasNext();)
    unique.insert(it.next().captured(0));
  for (const char *planted : {"teh", "recieve", "seperate", "occured", "definately", "dont", "It's", "naïve",
                              "café", "résumé", "Ærø", "über"})
    unique.insert(QString::fromUtf8(planted));
  QStringList words(unique.begin(), unique.end());
  words.sort();
  ASSERT_GT(words.size(), 1000);
  const QSet<QString> misspelt = referenceMisspelt(words);
  ASSERT_FALSE(misspelt.isEmpty()) << "hunspell gave no answer";
  ASSERT_TRUE(misspelt.contains("teh"));
  QStringList disagree;
  for (const QString &w : words) {
    const bool ours = checker.spell(w.toLatin1()) == 0;
    if (ours != misspelt.contains(w))
      disagree << w + (ours ? " (we reject)" : " (we accept)");
  }
  EXPECT_TRUE(disagree.isEmpty()) << disagree.join(", ").toStdString();
}

TEST(SpellChecker, WithoutItsFilesItKnowsNoWordAndIsNotInstalled)
{
  MySpellChecker missing(QStringLiteral("/nonexistent/en_us.aff"), QStringLiteral("/nonexistent/en_us.dic"));
  EXPECT_FALSE(missing.isLoaded());
  EXPECT_EQ(missing.spell("the"), 0);
  CodeEditSpellChecker *before = CodeEditCommentServices::spellChecker();
  MySpellChecker::installForEditors(QStringLiteral("/nonexistent"));
  EXPECT_EQ(CodeEditCommentServices::spellChecker(), before);
}

TEST(SpellChecker, MisspeltCommentWordsAreMarkedInTheColouredLine)
{
  if (!QFile::exists(kDictionary + ".dic"))
    GTEST_SKIP() << "needs hunspell-en-us";
  MySpellChecker checker(kDictionary + ".aff", kDictionary + ".dic");
  CodeEditSpellChecker *before = CodeEditCommentServices::setSpellChecker(&checker);
  CodeEditCommentServices::setSpellCheckingSetting(1);
  CodeEditCParser c;
  const QString line = QStringLiteral("int x; // teh value of CPSR is recieved here");
  const QString on = colourLine(c, 0, line).dump;
  CodeEditCommentServices::setSpellCheckingSetting(0);
  const QString off = colourLine(c, 0, line).dump;
  CodeEditCommentServices::setSpellCheckingSetting(-1);
  CodeEditCommentServices::setSpellChecker(before);
  // The two words hunspell rejects between the misspelling flags, nothing
  // else; "CPSR", in capitals, is never checked.
  QString expected = off;
  for (const char *w : {"teh", "recieved"})
    expected.replace(QString::fromLatin1(w), QStringLiteral("{+0100}") + QString::fromLatin1(w) + QStringLiteral("{-0100}"));
  EXPECT_EQ(on, expected);
  EXPECT_EQ(referenceMisspelt({"teh", "value", "of", "is", "recieved", "here"}), (QSet<QString>{"teh", "recieved"}));
}

// The editors' checker of an installation (its bin/en_us.aff and .dic,
// here the system's dictionary copied into a folder) judges words as
// hunspell does, though it reads its dictionary only at the first word.
TEST(SpellChecker, TheEditorsCheckerOfAnInstallationJudgesAsHunspell)
{
  if (!QFile::exists(kDictionary + ".dic") || QStandardPaths::findExecutable("hunspell").isEmpty())
    GTEST_SKIP() << "needs hunspell-en-us and hunspell";
  QTemporaryDir installation;
  ASSERT_TRUE(installation.isValid());
  ASSERT_TRUE(QDir(installation.path()).mkdir("bin"));
  ASSERT_TRUE(QFile::copy(kDictionary + ".aff", installation.filePath("bin/en_us.aff")));
  ASSERT_TRUE(QFile::copy(kDictionary + ".dic", installation.filePath("bin/en_us.dic")));
  CodeEditSpellChecker *before = CodeEditCommentServices::setSpellChecker(nullptr);
  MySpellChecker::installForEditors(installation.path());
  CodeEditSpellChecker *installed = CodeEditCommentServices::spellChecker();
  ASSERT_NE(installed, nullptr);
  const QStringList words = {"teh", "value", "recieved", "register", "peripheral", "adress"};
  const QSet<QString> misspelt = referenceMisspelt(words);
  ASSERT_FALSE(misspelt.isEmpty());
  for (const QString &w : words)
    EXPECT_EQ(installed->spell(w.toLatin1()) == 0, misspelt.contains(w)) << w.toStdString();
  CodeEditCommentServices::setSpellChecker(before);
}
