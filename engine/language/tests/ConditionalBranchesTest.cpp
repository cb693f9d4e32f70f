// Which branches of a file's conditional directives are compiled, as the
// bridge reports them through the preprocessor's skipped ranges, against
// the compiler's own preprocessor: a copy of the file gets a marker token
// after every #if, #ifdef, #ifndef, #elif and #else (with a #line so that
// the lines keep their numbers), and a branch is taken exactly when its
// marker comes out of `clang -E`.

#include "ClangTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

struct Directive {
  int first = 0; // 1-based line of the "#"
  int last = 0;  // 1-based last line, after continuations and comments
};

// The conditional directives that open a branch, outside comments and
// strings; a directive goes on over "\" continuations and over a block
// comment begun on its line.
QList<Directive> branchDirectives(const QList<QByteArray> &lines)
{
  static const QRegularExpression opening(QStringLiteral("^\\s*#\\s*(if|ifdef|ifndef|elif|else)\\b"));
  QList<Directive> found;
  bool inComment = false;
  // Moves the comment state over one line.
  auto scan = [&inComment](const QByteArray &line) {
    char quote = 0;
    for (int i = 0; i < line.size(); ++i) {
      const char c = line[i];
      const char next = i + 1 < line.size() ? line[i + 1] : 0;
      if (inComment) {
        if (c == '*' && next == '/') {
          inComment = false;
          ++i;
        }
      } else if (quote) {
        if (c == '\\')
          ++i;
        else if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '/' && next == '/') {
        return;
      } else if (c == '/' && next == '*') {
        inComment = true;
        ++i;
      }
    }
  };
  for (int i = 0; i < lines.size(); ++i) {
    const bool directive = !inComment && opening.match(QString::fromUtf8(lines[i])).hasMatch();
    scan(lines[i]);
    if (!directive)
      continue;
    Directive d;
    d.first = i + 1;
    while ((lines[i].endsWith('\\') || inComment) && i + 1 < lines.size())
      scan(lines[++i]);
    d.last = i + 1;
    found << d;
  }
  return found;
}

QString markerOf(const Directive &d)
{
  return QStringLiteral("MORVALEN_BRANCH_%1_TAKEN").arg(d.first);
}

// The file with a marker line after each directive.
QByteArray markedCopy(const QList<QByteArray> &lines, const QList<Directive> &directives)
{
  QHash<int, const Directive *> after;
  for (const Directive &d : directives)
    after.insert(d.last, &d);
  QByteArray text;
  for (int i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || !lines[i].isEmpty())
      text += '\n';
    if (const Directive *d = after.value(i + 1))
      text += markerOf(*d).toUtf8() + "\n#line " + QByteArray::number(d->last + 1) + '\n';
  }
  return text;
}

struct Case {
  const char *name;
  QString path;
  QStringList arguments;
};

QString cxxConfigHeader()
{
  const QDir dir(QStringLiteral("/usr/include/x86_64-linux-gnu/c++"));
  const QStringList versions = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  return versions.isEmpty() ? QString() : dir.filePath(versions.last() + QStringLiteral("/bits/c++config.h"));
}

QList<Case> cases()
{
  const QString newlib = QStringLiteral("/usr/lib/arm-none-eabi/include");
  const QStringList m4 = {"--target=arm-none-eabi", "-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard",
                          "-mfpu=fpv4-sp-d16", "-isystem" + newlib, "-x", "c"};
  const QStringList m0 = {"--target=arm-none-eabi", "-mcpu=cortex-m0", "-mthumb", "-mfloat-abi=soft",
                          "-isystem" + newlib, "-x", "c"};
  const QStringList a7 = {"--target=arm-none-eabi", "-mcpu=cortex-a7", "-marm", "-mfloat-abi=softfp",
                          "-isystem" + newlib, "-x", "c", "-D_POSIX_C_SOURCE=200809L"};
  const QStringList hostC = {"-x", "c"};
  const QStringList hostCxx = {"-x", "c++", "-std=c++17"};
  return {
      {"fixture", fixture("conditionals.c"), hostC},
      {"fixture_m0", fixture("conditionals.c"), m0},
      {"newlib_features_m4", newlib + "/sys/features.h", m4},
      {"newlib_features_a7", newlib + "/sys/features.h", a7},
      {"newlib_ieeefp_m4", newlib + "/machine/ieeefp.h", m4},
      {"newlib_ieeefp_m0", newlib + "/machine/ieeefp.h", m0},
      {"newlib_ieeefp_a7", newlib + "/machine/ieeefp.h", a7},
      {"newlib_stdio_m4", newlib + "/stdio.h", m4},
      {"newlib_math_m0", newlib + "/math.h", m0},
      {"newlib_reent_m4", newlib + "/sys/reent.h", m4},
      {"newlib_intsup_m0", newlib + "/sys/_intsup.h", m0},
      {"glibc_features", "/usr/include/features.h", hostC},
      {"glibc_stdio", "/usr/include/stdio.h", hostC},
      {"libstdcxx_config", cxxConfigHeader(), hostCxx},
  };
}

class ConditionalBranchesTest : public ::testing::TestWithParam<BridgeKind>
{
};

TEST_P(ConditionalBranchesTest, TakenBranchesEqualThePreprocessors)
{
  auto bridge = makeBridge(GetParam());
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QFileInfo(c.path).isFile()) << c.path.toStdString();
    const QList<QByteArray> lines = fileLines(c.path);
    const QList<Directive> directives = branchDirectives(lines);
    ASSERT_FALSE(directives.isEmpty());

    // The preprocessor's answer, from the marked copy.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString copy = temp.filePath(QFileInfo(c.path).fileName());
    {
      QFile f(copy);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(markedCopy(lines, directives));
    }
    int status = -1;
    const QByteArray output = runReference(
        QStringLiteral(LANGUAGE_CLANG),
        QStringList(c.arguments) << "-iquote" + QFileInfo(c.path).absolutePath() << "-E" << "-P" << copy, &status);
    ASSERT_EQ(status, 0) << output.left(2000).constData();
    QSet<QString> emitted;
    static const QRegularExpression marker(QStringLiteral("MORVALEN_BRANCH_\\d+_TAKEN"));
    for (auto it = marker.globalMatch(QString::fromUtf8(output)); it.hasNext();)
      emitted.insert(it.next().captured());

    // The bridge's answer: a directive inside a skipped range (the range's
    // last line is the directive that ends the skipping) opens no branch.
    const ClangTranslationUnit unit = bridge->parse(0, {}, QStringList(c.arguments) << c.path, true, false);
    ASSERT_NE(unit, 0u);
    QList<QPair<int, int>> ranges;
    bridge->beginSkippedRanges(unit, c.path);
    int firstLine = 0, lastLine = 0;
    while (bridge->nextSkippedRange(firstLine, lastLine))
      ranges.append({firstLine, lastLine});
    bridge->disposeTranslationUnit(unit);

    QStringList expected, reported;
    int taken = 0;
    for (const Directive &d : directives) {
      const QString line = QString::fromUtf8(lines[d.first - 1]).simplified();
      const bool preprocessor = emitted.contains(markerOf(d));
      bool skipped = false;
      for (const auto &r : ranges)
        skipped = skipped || (r.first <= d.first && d.last < r.second);
      taken += preprocessor;
      expected << QStringLiteral("%1 %2: %3").arg(d.first).arg(line, preprocessor ? "taken" : "skipped");
      reported << QStringLiteral("%1 %2: %3").arg(d.first).arg(line, skipped ? "skipped" : "taken");
    }
    EXPECT_EQ(reported, expected);
    // Both outcomes occur in every file, so neither answer is trivial.
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, int(directives.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Bridges, ConditionalBranchesTest,
                         ::testing::Values(BridgeKind::inProcess, BridgeKind::server),
                         [](const ::testing::TestParamInfo<BridgeKind> &info) {
                           return std::string(info.param == BridgeKind::inProcess ? "InProcess" : "Server");
                         });

} // namespace
