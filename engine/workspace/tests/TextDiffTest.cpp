// The line difference engine against the Part's cases and against GNU
// diff on generated and real inputs: the edit script must be as short as
// diff --minimal's and must turn the left text into the right one.

#include "TextDiff.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

static std::ostream &operator<<(std::ostream &os, const TextDiffChange &c)
{
  return os << "{" << c.leftFirst << "-" << c.leftLast << ", " << c.rightFirst << "-" << c.rightLast << ", kind "
            << c.kind << "}";
}

namespace {

QStringList lines(const char *text)
{
  if (!*text)
    return {};
  return QString::fromUtf8(text).split(QLatin1Char(','));
}

// Lines as diff reads them: each keeps its line feed, so a last line
// without one differs from the same text with one.
QStringList diffLines(const QByteArray &data)
{
  QStringList out;
  int start = 0;
  for (int i = 0; i < data.size(); ++i)
    if (data[i] == '\n') {
      out.append(QString::fromLatin1(data.mid(start, i + 1 - start)));
      start = i + 1;
    }
  if (start < data.size())
    out.append(QString::fromLatin1(data.mid(start)));
  return out;
}

// The script applied to left must give right; returns the number of
// deleted plus inserted lines.
int applyAndCount(const QStringList &left, const QStringList &right, const QList<TextDiffChange> &changes,
                  bool *ok)
{
  QStringList result;
  int next = 1, count = 0;
  int lastLeft = 0;
  *ok = true;
  for (const TextDiffChange &c : changes) {
    const bool hasLeft = c.kind != TextDiffChange::Inserted;
    const bool hasRight = c.kind != TextDiffChange::Deleted;
    const int keepTo = hasLeft ? c.leftFirst - 1 : c.leftFirst;
    if (keepTo < lastLeft || keepTo > left.size()) {
      *ok = false;
      return -1;
    }
    for (; next <= keepTo; ++next)
      result.append(left.at(next - 1));
    if (hasLeft) {
      if (c.leftLast < c.leftFirst || c.leftLast > left.size()) {
        *ok = false;
        return -1;
      }
      count += c.leftLast - c.leftFirst + 1;
      next = c.leftLast + 1;
    }
    if (hasRight) {
      if (c.rightLast < c.rightFirst || c.rightFirst < 1 || c.rightLast > right.size()) {
        *ok = false;
        return -1;
      }
      // The right range must start where the kept text has reached.
      if (c.rightFirst != result.size() + 1)
        *ok = false;
      for (int j = c.rightFirst; j <= c.rightLast; ++j)
        result.append(right.at(j - 1));
      count += c.rightLast - c.rightFirst + 1;
    } else if (c.rightFirst != result.size()) {
      *ok = false;
    }
    lastLeft = next - 1;
  }
  for (; next <= left.size(); ++next)
    result.append(left.at(next - 1));
  if (result != right)
    *ok = false;
  return count;
}

// The number of lines GNU diff --minimal deletes and inserts.
int gnuDiffCount(const QByteArray &left, const QByteArray &right, const QTemporaryDir &dir)
{
  const QString a = dir.filePath(QStringLiteral("left")), b = dir.filePath(QStringLiteral("right"));
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::WriteOnly) || !fb.open(QIODevice::WriteOnly))
    return -1;
  fa.write(left);
  fb.write(right);
  fa.close();
  fb.close();
  QProcess diff;
  diff.start(QStringLiteral("diff"), {QStringLiteral("--minimal"), QStringLiteral("-a"), a, b});
  if (!diff.waitForFinished(120000))
    return -1;
  int count = 0;
  for (const QByteArray &line : diff.readAllStandardOutput().split('\n'))
    if (line.startsWith("< ") || line.startsWith("> "))
      ++count;
  return count;
}

void expectLikeDiff(const QByteArray &left, const QByteArray &right, const QTemporaryDir &dir,
                    const std::string &what, TextDiff::Method *method = nullptr)
{
  const QStringList l = diffLines(left), r = diffLines(right);
  TextDiff diff;
  const QList<TextDiffChange> changes = diff.compare(l, r);
  if (method)
    *method = diff.lastMethod();
  bool ok = false;
  const int ours = applyAndCount(l, r, changes, &ok);
  EXPECT_TRUE(ok) << what << ": the changes do not turn the left text into the right one";
  const int theirs = gnuDiffCount(left, right, dir);
  ASSERT_GE(theirs, 0) << what << ": diff did not run";
  EXPECT_EQ(ours, theirs) << what;
  // Adjacent changes are merged: no two changes touch.
  for (int i = 1; i < changes.size(); ++i) {
    const TextDiffChange &p = changes[i - 1], &c = changes[i];
    const int pHi = p.kind == TextDiffChange::Inserted ? p.leftFirst : p.leftLast;
    const int cLo = c.kind == TextDiffChange::Inserted ? c.leftFirst + 1 : c.leftFirst;
    EXPECT_LT(pHi + 1, cLo) << what << " at change " << i;
  }
}

QByteArray joinLines(const std::vector<std::string> &v)
{
  QByteArray out;
  for (const std::string &s : v) {
    out += QByteArray::fromStdString(s);
    out += '\n';
  }
  return out;
}

} // namespace

TEST(TextDiff, PartCases)
{
  struct Case {
    const char *left, *right;
    QList<TextDiffChange> expected;
  } cases[] = {
      {"A,B,C", "A,B,C", {}},
      {"A,B,C", "A,C", {{2, 2, 1, 1, TextDiffChange::Deleted}}},
      {"A,C", "A,B,C", {{1, 1, 2, 2, TextDiffChange::Inserted}}},
      {"A", "B", {{1, 1, 1, 1, TextDiffChange::Changed}}},
      {"", "A,B,C", {{0, 0, 1, 3, TextDiffChange::Inserted}}},
      {"A,B,C", "", {{1, 3, 0, 0, TextDiffChange::Deleted}}},
      {"B,C", "A,B,C", {{0, 0, 1, 1, TextDiffChange::Inserted}}},
      {"A,B,C", "B,C", {{1, 1, 0, 0, TextDiffChange::Deleted}}},
      {"A,B", "A,B,C,D", {{2, 2, 3, 4, TextDiffChange::Inserted}}},
      {"a b", "a  b", {{1, 1, 1, 1, TextDiffChange::Changed}}},
      {"x,A,y,B,z", "x,A2,y,z,C", {{2, 2, 2, 2, TextDiffChange::Changed}, {4, 4, 3, 3, TextDiffChange::Deleted},
                                   {5, 5, 5, 5, TextDiffChange::Inserted}}},
  };
  for (const Case &c : cases) {
    TextDiff diff;
    EXPECT_EQ(diff.compare(lines(c.left), lines(c.right)), c.expected) << c.left << " / " << c.right;
  }
  // Equal lists are answered at once.
  TextDiff diff;
  EXPECT_TRUE(diff.compare(lines("A,B"), lines("A,B")).isEmpty());
  EXPECT_EQ(diff.lastMethod(), TextDiff::None);
}

TEST(TextDiff, LineHash)
{
  EXPECT_EQ(TextDiff::lineHash(QString()), 1);
  EXPECT_EQ(TextDiff::lineHash(QStringLiteral("A")), 66);          // 1 + 65
  EXPECT_EQ(TextDiff::lineHash(QStringLiteral("AB")), 1 + 65 + (66 << 7));
  // 0xFFFF + 1 = 0x10000 folds to 1 + 0 = 1; beyond 16 bits the sum is
  // folded twice and the low half read as signed.
  EXPECT_EQ(TextDiff::lineHash(QString(QChar(0xFFFF))), 1);
  EXPECT_EQ(TextDiff::lineHash(QString(QChar(0x8000))), int(int16_t(0x8001)));
}

TEST(TextDiff, LinesWithTheSameHashAreNotEqual)
{
  const QString a = QStringLiteral("axxb"), b = QStringLiteral("Axxc");
  ASSERT_EQ(TextDiff::lineHash(a), TextDiff::lineHash(b));
  struct Case {
    QStringList left, right;
    QList<TextDiffChange> expected;
  } cases[] = {
      {{a}, {b}, {{1, 1, 1, 1, TextDiffChange::Changed}}},
      {{"p", a}, {"p", b}, {{2, 2, 2, 2, TextDiffChange::Changed}}},
      {{a, "q"}, {b, "q"}, {{1, 1, 1, 1, TextDiffChange::Changed}}},
      {{"p", a, "r", a}, {"p", b, "r", b, a}, {{2, 2, 2, 2, TextDiffChange::Changed}, {3, 3, 4, 4, TextDiffChange::Inserted}}},
      // Grouped by hash alone, the two colliding pairs would make the
      // longer chain and then both be found unequal, costing the real
      // match of m: six changed lines instead of four.
      {{a, a, "m"}, {"m", b, b}, {{1, 2, 0, 0, TextDiffChange::Deleted}, {3, 3, 2, 3, TextDiffChange::Inserted}}},
  };
  for (Case &c : cases) {
    TextDiff diff;
    const QList<TextDiffChange> changes = diff.compare(c.left, c.right);
    EXPECT_EQ(changes, c.expected);
    bool ok = false;
    const int n = applyAndCount(c.left, c.right, changes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_GE(n, 2);
  }
  bool ok = false;
  EXPECT_EQ(applyAndCount(cases[4].left, cases[4].right, cases[4].expected, &ok), 4);
}

TEST(TextDiff, CharacterComparison)
{
  EXPECT_EQ(TextDiff::compareCharacters(QStringLiteral("abc"), QStringLiteral("abd")),
            (QList<TextDiffChange>{{3, 3, 3, 3, TextDiffChange::Changed}}));
  EXPECT_EQ(TextDiff::compareCharacters(QStringLiteral("abc"), QStringLiteral("ab")),
            (QList<TextDiffChange>{{3, 3, 2, 2, TextDiffChange::Deleted}}));
  EXPECT_EQ(TextDiff::compareCharacters(QStringLiteral("int x;"), QStringLiteral("int xy;")),
            (QList<TextDiffChange>{{5, 5, 6, 6, TextDiffChange::Inserted}}));
  EXPECT_TRUE(TextDiff::compareCharacters(QStringLiteral("same"), QStringLiteral("same")).isEmpty());
}

TEST(TextDiff, RandomPairsAgainstGnuDiff)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::mt19937 random(76);
  bool sawStone = false, sawMyers = false;
  for (int round = 0; round < 1000; ++round) {
    // Small alphabets give many equal lines, larger ones few.
    // Every 50th pair is long over two or three texts: so many equal
    // pairs that the match is found by Myers' method.
    const bool dense = round % 50 == 49;
    const int alphabet = dense ? 2 + int(random() % 2) : 2 + int(random() % (round % 3 == 0 ? 4 : 60));
    const int length = dense ? 1500 + int(random() % 500) : int(random() % (round % 10 == 0 ? 400 : 40));
    std::vector<std::string> left;
    for (int i = 0; i < length; ++i)
      left.push_back("line " + std::to_string(random() % alphabet));
    std::vector<std::string> right = left;
    const int edits = int(random() % 12);
    for (int e = 0; e < edits; ++e) {
      const int kind = int(random() % 3);
      const size_t at = right.empty() ? 0 : random() % (right.size() + 1);
      const std::string text = "line " + std::to_string(random() % (alphabet + 2));
      if (kind == 0 || right.empty() || at == right.size())
        right.insert(right.begin() + long(at), text);
      else if (kind == 1)
        right.erase(right.begin() + long(at));
      else
        right[at] = text;
    }
    QByteArray a = joinLines(left), b = joinLines(right);
    if (round % 7 == 3 && !b.isEmpty())
      b.chop(1); // a last line without its line feed
    TextDiff::Method method = TextDiff::None;
    expectLikeDiff(a, b, dir, "round " + std::to_string(round), &method);
    sawStone |= method == TextDiff::Stone;
    sawMyers |= method == TextDiff::Myers;
    if (HasFailure())
      break;
  }
  EXPECT_TRUE(sawStone);
  EXPECT_TRUE(sawMyers);
}

TEST(TextDiff, LineEndsAgainstGnuDiff)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char *left, *right;
  } cases[] = {
      {"a\nb\nc\n", "a\nb\nc"},          // the final line feed removed
      {"a\nb\nc", "a\nb\nc\nd"},         // a line added after a last line without one
      {"a\r\nb\r\nc\r\n", "a\nb\nc\n"},  // CRLF against LF
      {"a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"},
      {"a\r\nb\nc\r\n", "a\nb\r\nc\n"},  // mixed
      {"", "x\n"},
      {"x\n", ""},
      {"\n\n\n", "\n\n"},
      {"a\n\nb\n\n", "\na\n\nb\n"},
  };
  for (const Case &c : cases)
    expectLikeDiff(c.left, c.right, dir, std::string(c.left) + " / " + c.right);
}

namespace {
QByteArray git(const QStringList &args, bool *ok)
{
  QProcess p;
  p.setWorkingDirectory(QStringLiteral(MORVALEN_SOURCE_DIR));
  p.start(QStringLiteral("git"), args);
  *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  return p.readAllStandardOutput();
}
} // namespace

TEST(TextDiff, VersionsFromHistoryAgainstGnuDiff)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  bool ok = false;
  const QList<QByteArray> commits = git({"log", "--format=%H", "-n", "80", "HEAD"}, &ok).split('\n');
  if (!ok || commits.size() < 3)
    GTEST_SKIP() << "the sources carry no git history";
  int pairs = 0;
  for (int i = 0; i + 1 < commits.size() && pairs < 60; ++i) {
    const QString newer = QString::fromLatin1(commits[i]), older = QString::fromLatin1(commits[i + 1]);
    if (newer.isEmpty() || older.isEmpty())
      continue;
    const QList<QByteArray> files =
        git({"diff", "--name-only", "--diff-filter=M", older, newer, "--", "*.cpp", "*.h", "*.txt", "*.md", "*.xml"}, &ok)
            .split('\n');
    int taken = 0;
    for (const QByteArray &file : files) {
      if (file.isEmpty() || taken == 2)
        continue;
      bool okA = false, okB = false;
      const QByteArray a = git({"show", older + ":" + QString::fromUtf8(file)}, &okA);
      const QByteArray b = git({"show", newer + ":" + QString::fromUtf8(file)}, &okB);
      if (!okA || !okB)
        continue;
      expectLikeDiff(a, b, dir, file.toStdString() + " " + older.left(8).toStdString());
      // And the change undone.
      expectLikeDiff(b, a, dir, file.toStdString() + " reversed");
      ++taken;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 5);
}

TEST(TextDiff, LargeFileWithManyEqualLinesAgainstGnuDiff)
{
  // Sources of this repository, repeated to some 60,000 lines with blank
  // and brace lines by the thousand, edited at random places.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray base;
  const QStringList sources = QDir(QStringLiteral(MORVALEN_SOURCE_DIR "/engine/workspace")).entryList({"*.cpp", "*.h"});
  QByteArray corpus;
  for (const QString &name : sources) {
    QFile f(QStringLiteral(MORVALEN_SOURCE_DIR "/engine/workspace/") + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    corpus += f.readAll();
  }
  ASSERT_GT(corpus.size(), 1000);
  while (base.count('\n') < 60000)
    base += corpus;
  std::vector<std::string> lines;
  for (const QByteArray &l : base.split('\n'))
    lines.push_back(l.toStdString());
  std::mt19937 random(2026);
  std::vector<std::string> edited = lines;
  for (int e = 0; e < 300; ++e) {
    const size_t at = random() % edited.size();
    switch (random() % 3) {
    case 0: edited.insert(edited.begin() + long(at), "  // inserted " + std::to_string(e)); break;
    case 1: edited.erase(edited.begin() + long(at)); break;
    default: edited[at] = "}"; break;
    }
  }
  TextDiff::Method method = TextDiff::None;
  expectLikeDiff(joinLines(lines), joinLines(edited), dir, "large", &method);
  EXPECT_EQ(method, TextDiff::Myers);
}

TEST(TextDiff, UnrelatedTextsStayNearShortest)
{
  // One text against its own lines in reverse order: almost nothing in
  // common, so the edit path passes the bound at which Myers' method is
  // cut short.  The script must still turn left into right, and be
  // hardly longer than diff --minimal's.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::mt19937 random(19);
  std::vector<std::string> left;
  for (int i = 0; i < 10000; ++i)
    left.push_back(i % 9 == 0 ? std::string() : "item " + std::to_string(random() % 5000));
  std::vector<std::string> right(left.rbegin(), left.rend());
  const QByteArray a = joinLines(left), b = joinLines(right);
  const QStringList l = diffLines(a), r = diffLines(b);
  TextDiff diff;
  const QList<TextDiffChange> changes = diff.compare(l, r);
  EXPECT_EQ(diff.lastMethod(), TextDiff::Myers);
  bool ok = false;
  const int ours = applyAndCount(l, r, changes, &ok);
  EXPECT_TRUE(ok);
  const int minimal = gnuDiffCount(a, b, dir);
  ASSERT_GT(minimal, 0);
  EXPECT_GE(ours, minimal);
  EXPECT_LE(ours, minimal + minimal / 50) << "more than 2% above the shortest script";
}
