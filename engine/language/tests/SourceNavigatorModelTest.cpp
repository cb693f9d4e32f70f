#include "SourceNavigatorModel.h"

#include "ClangTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace
{
const QString kBoard = QStringLiteral(MORVALEN_TEST_DATA "/fixtures/board");

QList<ClangNavigator::ProjectSource> boardProject()
{
  QList<ClangNavigator::ProjectSource> sources;
  for (const char *file : {"main.c", "board.c"}) {
    const QString path = kBoard + "/" + file;
    sources.append({path, {"-I" + kBoard, path}});
  }
  return sources;
}

// grep -n -w over the project's files: every (file, 0-based line) naming the word.
// (-Z ends each file name with a NUL, so a directory holding ':' stays whole.)
std::set<std::pair<QString, int>> grepLines(const QString &word)
{
  QProcess grep;
  grep.setWorkingDirectory(kBoard);
  grep.start("grep", {"-n", "-w", "-Z", word, kBoard + "/main.c", kBoard + "/board.c", kBoard + "/board.h"});
  EXPECT_TRUE(grep.waitForFinished(30000));
  std::set<std::pair<QString, int>> lines;
  for (const QString &line : QString::fromUtf8(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const qsizetype end = line.indexOf(QChar(0));
    EXPECT_GT(end, 0) << line.toStdString();
    lines.insert({line.left(end), line.mid(end + 1).section(':', 0, 0).toInt() - 1});
  }
  return lines;
}
} // namespace

class SourceNavigatorModelTest : public ::testing::TestWithParam<BridgeKind>
{
protected:
  void SetUp() override
  {
    bridge = makeBridge(GetParam());
    ASSERT_TRUE(bridge);
  }
  std::unique_ptr<ClangInterface> bridge;
};

// The index of the two-file project holds each function, variable and
// structure once, at its definition; references equal grep's lines.
TEST_P(SourceNavigatorModelTest, IndexAndReferencesOfATwoFileProject)
{
  SourceNavigatorModel model;
  ASSERT_TRUE(model.index(bridge.get(), boardProject()));
  std::map<QString, const SourceNavigatorModel::Entry *> byName;
  for (const auto &e : model.entries())
    if (e.location.file.startsWith(kBoard))
      byName[e.displayName.section('(', 0, 0)] = &e;
  for (const char *name : {"board_init", "board_read", "main", "readings", "name"})
    ASSERT_TRUE(byName.count(name)) << name;
  // board_init is declared in board.h, defined in board.c: the entry is the definition.
  EXPECT_TRUE(byName["board_init"]->isDefinition);
  EXPECT_EQ(QFileInfo(byName["board_init"]->location.file).fileName(), QString("board.c"));
  int definitionLine = -1;
  for (const auto &[file, line] : grepLines("board_init"))
    if (file.endsWith("board.c") && definitionLine < 0)
      definitionLine = line;
  EXPECT_EQ(byName["board_init"]->location.line, definitionLine);
  EXPECT_EQ(byName["board_init"]->category, SourceNavigatorModel::Functions);
  EXPECT_EQ(byName["readings"]->category, SourceNavigatorModel::Variables);
  // A C structure is none of the categories.
  EXPECT_FALSE(byName.count("led"));
  std::set<QString> usrs;
  for (const auto &e : model.entries())
    EXPECT_TRUE(usrs.insert(e.usr).second) << "one entry per symbol: " << e.displayName.toStdString();

  for (const char *name : {"board_init", "board_read", "readings"}) {
    SCOPED_TRACE(name);
    std::set<std::pair<QString, int>> ours;
    for (const auto &l : SourceNavigatorModel::references(bridge.get(), boardProject(), byName[name]->usr))
      ours.insert({l.file, l.line});
    EXPECT_EQ(ours, grepLines(name));
  }

  std::vector<int> starts;
  const auto found = model.matching("  BOARD_", &starts);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(starts, (std::vector<int>{0, 0}));
  EXPECT_FALSE(model.index(nullptr, boardProject()));
}

// The navigator's parse report of a file holds the compiler's notes too,
// each after the diagnostic it belongs to, as a note (kind 2) beside the
// warnings (3) and errors (4).
TEST_P(SourceNavigatorModelTest, TheParseReportHoldsTheCompilersNotes)
{
  const QString path = QStringLiteral(MORVALEN_TEST_DATA "/fixtures/notes.c");
  const QStringList options = {QStringLiteral("-Wall")};
  const QByteArray output =
      runReference(QStringLiteral(LANGUAGE_CLANG), QStringList(options) << "-fsyntax-only" << "-fno-caret-diagnostics"
                                                                        << "-fno-diagnostics-show-option"
                                                                        << "-fno-color-diagnostics" << path);
  const QMap<QString, int> kinds{{"note", 2}, {"warning", 3}, {"error", 4}, {"fatal error", 5}};
  const QRegularExpression form(QStringLiteral("^(.*):(\\d+):(\\d+): (note|warning|error|fatal error): (.*)$"));
  QStringList expected;
  for (const QByteArray &l : output.split('\n')) {
    const auto m = form.match(QString::fromUtf8(l));
    if (m.hasMatch())
      expected << QStringLiteral("%1:%2:%3 %4 %5")
                      .arg(m.captured(1), m.captured(2), m.captured(3))
                      .arg(kinds.value(m.captured(4)))
                      .arg(m.captured(5));
  }
  ASSERT_GE(expected.filter(QStringLiteral(" 2 ")).size(), 4) << output.constData();

  SourceNavigatorModel model;
  ASSERT_TRUE(model.index(bridge.get(), {{path, QStringList(options) << path}}));
  ASSERT_EQ(model.reports().size(), 1u);
  QStringList reported;
  for (const auto &d : model.reports()[0].diagnostics)
    reported << QStringLiteral("%1:%2:%3 %4 %5").arg(d.file).arg(d.line).arg(d.column).arg(d.kind).arg(d.message);
  EXPECT_EQ(reported, expected);
}

INSTANTIATE_TEST_SUITE_P(Bridges, SourceNavigatorModelTest, ::testing::Values(BridgeKind::inProcess, BridgeKind::server));
