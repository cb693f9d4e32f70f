#include "ReferencesWindow.h"

#include "Bookmark.h"
#include "BuildLog.h"
#include "ClangInterface.h"
#include "GuiTestSupport.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
const QString kFixtures = QStringLiteral(GUILANGUAGE_FIXTURES);

// The places libclang finds for a name of the blinky program.
std::vector<SourceNavigatorModel::Location> referencesOf(const QString &name, ClangInterface *bridge)
{
  QList<ClangNavigator::ProjectSource> sources;
  for (const char *file : {"main.c", "uart.c"}) {
    const QString path = kFixtures + "/" + file;
    sources.append({path, {"-I" + kFixtures, path}});
  }
  SourceNavigatorModel model;
  EXPECT_TRUE(model.index(bridge, sources));
  for (const SourceNavigatorModel::Entry &e : model.entries())
    if (e.displayName.startsWith(name + "("))
      return SourceNavigatorModel::references(bridge, sources, e.usr);
  ADD_FAILURE() << "no entry " << name.toStdString();
  return {};
}

// file -> the line texts grep -n -w lists for the name, leading spaces off.
// (-Z ends each file name with a NUL, so a directory holding ':' stays whole.)
std::map<QString, QStringList> grepLines(const QString &name)
{
  QProcess grep;
  grep.start("grep", {"-n", "-w", "-Z", name, kFixtures + "/main.c", kFixtures + "/uart.c", kFixtures + "/uart.h"});
  EXPECT_TRUE(grep.waitForFinished(30000));
  std::map<QString, QStringList> lines;
  for (const QString &line : QString::fromUtf8(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const qsizetype end = line.indexOf(QChar(0));
    EXPECT_GT(end, 0) << line.toStdString();
    QString text = line.mid(end + 1).section(':', 1);
    while (text.startsWith(' '))
      text.remove(0, 1);
    lines[line.left(end)] << text;
  }
  return lines;
}
} // namespace

class ReferencesWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!QCoreApplication::instance())
      testApplication();
    setClangConfiguration(false, defaultLibclangPath());
    QString message;
    bridge.reset(createClangBridge(&message));
    ASSERT_TRUE(bridge) << message;
  }
  std::unique_ptr<ClangInterface> bridge;
};

// The references of a function: one group per file, one row per place with
// the source line grep -n -w shows; a place given twice is listed once;
// the filter narrows the rows and hides groups left empty; locating steps
// to the places.
TEST_F(ReferencesWindowTest, RowsFilterAndLocate)
{
  ReferencesWindow window;
  auto places = referencesOf("uart_put", bridge.get());
  ASSERT_FALSE(places.empty());
  places.push_back(places.front());
  window.showReferences("uart_put(char)", places);

  std::map<QString, QStringList> ours;
  TolmListView *list = window.listView();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *group = list->topLevelItem(i);
    for (int c = 0; c < group->childCount(); ++c) {
      auto *row = static_cast<BuildLogItem *>(group->child(c));
      ours[row->bookmark().location()] << row->text(0);
    }
  }
  std::map<QString, QStringList> expected = grepLines("uart_put");
  QString seen;
  for (const auto &[file, lines] : ours)
    seen += file + ": " + lines.join(" | ") + "\n";
  EXPECT_EQ(ours.size(), expected.size()) << seen.toStdString();
  for (const auto &[file, lines] : expected) {
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(ours.count(file));
    EXPECT_EQ(ours[file].size(), lines.size());
    for (int i = 0; i < lines.size() && i < ours[file].size(); ++i)
      EXPECT_TRUE(ours[file][i].contains(lines[i])) << ours[file][i].toStdString();
  }
  int total = 0;
  for (const auto &[file, lines] : expected)
    total += lines.size();
  EXPECT_EQ(window.matchCount(), total);
  EXPECT_EQ(window.fileCount(), int(expected.size()));

  // Narrowed to the declarations (trimmed, any case): the rows grep finds
  // with that text, and only their groups.
  int declarations = 0, declaringFiles = 0;
  for (const auto &[file, lines] : expected) {
    const int n = int(lines.filter("int uart_put", Qt::CaseInsensitive).size());
    declarations += n;
    declaringFiles += n > 0;
  }
  ASSERT_GT(declarations, 0);
  window.searchBox()->lineEdit()->setText("  INT UART_PUT ");
  int visible = 0, groups = 0;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *group = list->topLevelItem(i);
    if (group->childCount() == 0 || group->isHidden())
      continue;
    ++groups;
    for (int c = 0; c < group->childCount(); ++c)
      visible += !group->child(c)->isHidden();
  }
  EXPECT_EQ(visible, declarations);
  EXPECT_EQ(groups, declaringFiles);
  EXPECT_LT(groups, int(expected.size()));
  EXPECT_EQ(window.hiddenCount(), total - declarations);
  window.searchBox()->lineEdit()->setText("no such text");
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->childCount() > 0)
      EXPECT_TRUE(list->topLevelItem(i)->isHidden());
  window.searchBox()->lineEdit()->clear();
  EXPECT_EQ(window.hiddenCount(), 0);

  QList<Bookmark> located;
  QObject::connect(&window, &ReferencesWindow::locateBookmark, &window,
                   [&located](const Bookmark &b) { located << b; });
  ASSERT_TRUE(window.locateNext());
  ASSERT_EQ(located.size(), 1);
  EXPECT_TRUE(expected.count(located[0].location())) << located[0].location().toStdString();
  // The place's line, 1-based, holds the name.
  QStringList lines;
  {
    QFile f(located[0].location());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    lines = QString::fromUtf8(f.readAll()).split('\n');
  }
  ASSERT_GE(located[0].line(), 1);
  EXPECT_TRUE(lines.value(located[0].line() - 1).contains("uart_put")) << located[0].line();
  // The name is what the place was found by, and it stands at the column.
  EXPECT_EQ(located[0].findText(), "uart_put");
  ASSERT_GE(located[0].column(), 1);
  EXPECT_TRUE(lines.value(located[0].line() - 1).mid(located[0].column() - 1).startsWith("uart_put"))
    << located[0].column();
  ASSERT_TRUE(window.locateNext());
  ASSERT_EQ(located.size(), 2);
  EXPECT_FALSE(located[1].location() == located[0].location() && located[1].line() == located[0].line());

  window.resize(420, 300);
  window.show();
  ASSERT_TRUE(window.grab().save(screensDirectory() + "/references.png"));
}

TEST_F(ReferencesWindowTest, NoIndexer)
{
  ReferencesWindow window;
  window.setIndexerAvailable(false);
  EXPECT_EQ(window.listView()->emptyText(), QString("No indexer"));
  window.setIndexerAvailable(true);
  EXPECT_EQ(window.listView()->emptyText(), QString("No results"));
}
