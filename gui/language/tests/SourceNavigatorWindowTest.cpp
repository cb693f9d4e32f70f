#include "SourceNavigatorWindow.h"

#include "BuildLog.h"
#include "ClangInterface.h"
#include "GuiTestSupport.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"

#include <QAction>
#include <QProcess>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <set>

namespace
{
const QString kFixtures = QStringLiteral(GUILANGUAGE_FIXTURES);

QList<ClangNavigator::ProjectSource> blinkySources()
{
  QList<ClangNavigator::ProjectSource> sources;
  for (const char *file : {"main.c", "uart.c"}) {
    const QString path = kFixtures + "/" + file;
    sources.append({path, {"-I" + kFixtures, path}});
  }
  return sources;
}

QTreeWidgetItem *findRow(TolmListView *list, const QString &prefix)
{
  for (QTreeWidgetItemIterator it(list); *it; ++it)
    if ((*it)->parent() && (*it)->text(0).startsWith(prefix))
      return *it;
  return nullptr;
}
} // namespace

class SourceNavigatorWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The other tests of this program may have made the application.
    if (!QCoreApplication::instance())
      testApplication();
    window = std::make_unique<SourceNavigatorWindow>();
    setClangConfiguration(false, defaultLibclangPath());
    QString message;
    bridge.reset(createClangBridge(&message));
    ASSERT_TRUE(bridge) << message;
    window->setBridge(bridge.get());
    window->setSourceProvider(blinkySources);
  }
  std::unique_ptr<ClangInterface> bridge;
  std::unique_ptr<SourceNavigatorWindow> window;
  void TearDown() override { window.reset(); }
};

// Indexed, the window lists the project's symbols under their categories;
// references equal grep -n's lines; go to definition opens the defining line.
TEST_F(SourceNavigatorWindowTest, IndexReferencesAndDefinition)
{
  window->update();
  EXPECT_EQ(window->state(), SourceNavigatorWindow::Indexed);
  QStringList headers;
  for (int i = 0; i < window->listView()->topLevelItemCount(); ++i)
    headers << window->listView()->topLevelItem(i)->text(0);
  EXPECT_EQ(headers, (QStringList{"Functions", "Typedefs", "Variables"}));

  QTreeWidgetItem *put = findRow(window->listView(), "uart_put(");
  ASSERT_NE(put, nullptr);
  window->listView()->setCurrentItem(put);
  ASSERT_TRUE(window->action("Go To Definition")->isEnabled());
  EXPECT_FALSE(window->action("Go To Declaration")->isEnabled());
  QSignalSpy opened(window.get(), &SourceNavigatorWindow::openLocation);
  window->action("Go To Definition")->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0][0].toString(), kFixtures + "/uart.c");
  // grep's lines as file NUL line:text (-Z), so a directory holding ':'
  // stays whole.
  QProcess grep;
  grep.start("grep", {"-n", "-w", "-Z", "uart_put", kFixtures + "/main.c", kFixtures + "/uart.c", kFixtures + "/uart.h"});
  ASSERT_TRUE(grep.waitForFinished(30000));
  std::set<std::pair<QString, int>> expected;
  int definition = -1;
  for (const QString &line : QString::fromUtf8(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const qsizetype end = line.indexOf(QChar(0));
    ASSERT_GT(end, 0) << line.toStdString();
    const QString file = line.left(end), rest = line.mid(end + 1);
    expected.insert({file, rest.section(':', 0, 0).toInt() - 1});
    if (file.endsWith("/uart.c") && rest.section(':', 1).startsWith("int uart_put"))
      definition = rest.section(':', 0, 0).toInt() - 1;
  }
  EXPECT_EQ(opened[0][1].toInt(), definition);

  QSignalSpy found(window.get(), &SourceNavigatorWindow::referencesFound);
  window->action("Find References")->trigger();
  ASSERT_EQ(found.size(), 1);
  std::set<std::pair<QString, int>> ours;
  for (const auto &l : found[0][1].value<std::vector<SourceNavigatorModel::Location>>())
    ours.insert({l.file, l.line});
  EXPECT_EQ(ours, expected);
}

TEST_F(SourceNavigatorWindowTest, FilterAndPicture)
{
  window->update();
  window->searchBox()->lineEdit()->setText("uart_w");
  QStringList shown;
  for (QTreeWidgetItemIterator it(window->listView()); *it; ++it)
    if (!(*it)->isHidden() && (*it)->parent())
      shown << (*it)->text(0);
  EXPECT_EQ(shown, QStringList{"uart_write(const char *)"});
  EXPECT_EQ(window->listView()->topLevelItem(0)->text(0), QString("Functions (1)"));
  window->searchBox()->lineEdit()->clear();
  EXPECT_EQ(window->listView()->topLevelItem(0)->text(0), QString("Functions"));

  window->resize(360, 480);
  window->show();
  window->listView()->setCurrentItem(findRow(window->listView(), "main("));
  ASSERT_TRUE(window->grab().save(screensDirectory() + "/source-navigator.png"));
  window->invalidate();
  EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
  EXPECT_EQ(window->listView()->emptyText(), QString("No project"));
}

// While the project is indexed the list shows "Indexing" over a bar: one
// picture per source parsed, the bar filled by the fraction done (the
// columns that change from the empty bar), then the symbols.
TEST_F(SourceNavigatorWindowTest, IndexingShowsItsProgress)
{
  QList<ClangNavigator::ProjectSource> sources = blinkySources();
  sources += blinkySources();
  window->setSourceProvider([sources] { return sources; });
  window->resize(360, 480);
  window->show();
  QList<QPair<int, int>> steps;
  QList<QImage> shown;
  QObject::connect(window.get(), &SourceNavigatorWindow::indexingProgress, window.get(), [&](int done, int total) {
    steps << qMakePair(done, total);
    EXPECT_EQ(window->state(), SourceNavigatorWindow::Indexing);
    EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    shown << window->listView()->viewport()->grab().toImage();
  });
  window->update();
  const int n = int(sources.size());
  ASSERT_EQ(steps.size(), n + 1);
  for (int i = 0; i <= n; ++i)
    EXPECT_EQ(steps[i], qMakePair(i, n));
  for (int i = 1; i <= n; ++i)
    EXPECT_NE(shown[i], shown[i - 1]) << "the picture of " << i << " sources";
  EXPECT_EQ(window->state(), SourceNavigatorWindow::Indexed);
  // The picture gives way to the list and its text badge.
  EXPECT_GT(window->listView()->topLevelItemCount(), 0);
  EXPECT_FALSE(window->listView()->emptyText().isEmpty());

  // The bar's fill: the columns of the bar that differ from the empty bar.
  const QImage empty = window->indexingPicture(0, n).toImage();
  for (int k = 1; k <= n; ++k) {
    const QImage picture = window->indexingPicture(k, n).toImage();
    ASSERT_EQ(picture.size(), empty.size());
    const int row = picture.height() - int(6 * picture.devicePixelRatio());
    int changed = 0;
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, row) != empty.pixel(x, row))
        ++changed;
    const double expected = (SourceNavigatorWindow::kIndexingBarWidth - 2) * picture.devicePixelRatio() * k / n;
    EXPECT_NEAR(changed, expected, 3 * picture.devicePixelRatio()) << k << " of " << n;
  }
  QImage mid = shown[n / 2];
  ASSERT_TRUE(mid.save(screensDirectory() + "/source-navigator-indexing.png"));
}

namespace
{
// A diagnostic as the log or the compiler shows it.
struct Diagnostic
{
  QString file;
  int line, column, kind;
  QString message;
  bool operator<(const Diagnostic &o) const
  {
    return std::tie(file, line, column, kind, message) < std::tie(o.file, o.line, o.column, o.kind, o.message);
  }
  bool operator==(const Diagnostic &o) const { return !(*this < o) && !(o < *this); }
};
} // namespace

// The log of an indexing run: one group per source that did not parse or
// reported something, its arguments and then its diagnostics as clang-14
// reports them for the same arguments, and the closing "Project indexed".
TEST_F(SourceNavigatorWindowTest, LogShowsTheParsesDiagnostics)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString faulty = dir.filePath("faulty.c");
  {
    QFile file(faulty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#include \"uart.h\"\n"
               "\n"
               "int faulty(void)\n"
               "{\n"
               "  return uart_put(missing_name);\n"
               "}\n"
               "#warning the port is not done\n"
               "static int twice(void) { return 1; }\n"
               "static int twice(void) { return 2; }\n");
  }
  const QString gone = dir.filePath("gone.c");
  QList<ClangNavigator::ProjectSource> sources = blinkySources();
  sources.append({faulty, {"-I" + kFixtures, faulty}});
  sources.append({gone, {"-I" + kFixtures, gone}});
  window->setSourceProvider([sources] { return sources; });

  QList<BuildLog *> created;
  QObject::connect(window.get(), &SourceNavigatorWindow::logCreated, [&](BuildLog *made) { created << made; });
  window->update();
  window->update();
  EXPECT_EQ(window->state(), SourceNavigatorWindow::Indexed);
  ASSERT_EQ(created.size(), 1) << "the log is made once";
  BuildLog *log = window->navigatorLog();
  ASSERT_EQ(created[0], log);

  // clang-14's own diagnostics for the faulty source.
  QProcess clang;
  clang.start(QStringLiteral(GUILANGUAGE_CLANG), {"-fsyntax-only", "-fno-color-diagnostics", "-fno-caret-diagnostics",
                                                  "-fno-diagnostics-show-option", "-I" + kFixtures, faulty});
  ASSERT_TRUE(clang.waitForFinished(60000));
  const QRegularExpression shape(QStringLiteral(R"(^(.+):(\d+):(\d+): (note|warning|error|fatal error): (.*)$)"));
  const QMap<QString, int> kinds{{"note", 2}, {"warning", 3}, {"error", 4}, {"fatal error", 5}};
  std::vector<Diagnostic> expected;
  for (const QString &line : QString::fromUtf8(clang.readAllStandardError()).split('\n')) {
    const QRegularExpressionMatch m = shape.match(line);
    // A note belongs to the diagnostic before it, which libclang reports
    // with the note as its child: the log lists it after its diagnostic.
    if (m.hasMatch())
      expected.push_back({m.captured(1), m.captured(2).toInt(), m.captured(3).toInt(), kinds[m.captured(4)],
                          m.captured(5)});
  }
  ASSERT_GE(expected.size(), 4u) << "two errors, a warning and a note";

  const QList<BuildLogItem *> top = log->topLevelItems();
  QStringList titles;
  for (BuildLogItem *row : top)
    titles << row->message();
  ASSERT_EQ(titles, (QStringList{"Parsing " + faulty, "Parsing " + gone, "Project indexed"}))
      << titles.join(" | ").toStdString();
  // The faulty source: its arguments, then each diagnostic with its place.
  BuildLogItem *group = top[0];
  ASSERT_GE(group->childCount(), 1);
  auto *arguments = static_cast<BuildLogItem *>(group->child(0));
  EXPECT_EQ(arguments->message(), "-I" + kFixtures + " " + faulty);
  EXPECT_EQ(arguments->kind(), int(BuildLogItem::Plain));
  std::vector<Diagnostic> ours;
  for (int i = 1; i < group->childCount(); ++i) {
    const Bookmark b = static_cast<BuildLogItem *>(group->child(i))->bookmark();
    ours.push_back({b.location(), b.line(), b.column(), static_cast<BuildLogItem *>(group->child(i))->kind(),
                    b.title()});
  }
  EXPECT_EQ(ours.size(), expected.size());
  // In the compiler's order, each note after its diagnostic.
  for (size_t i = 0; i < std::min(ours.size(), expected.size()); ++i)
    EXPECT_EQ(ours[i].message, expected[i].message) << i;
  std::sort(ours.begin(), ours.end());
  std::sort(expected.begin(), expected.end());
  for (size_t i = 0; i < std::min(ours.size(), expected.size()); ++i) {
    EXPECT_EQ(ours[i].file, expected[i].file);
    EXPECT_EQ(ours[i].line, expected[i].line) << expected[i].message.toStdString();
    EXPECT_EQ(ours[i].column, expected[i].column) << expected[i].message.toStdString();
    EXPECT_EQ(ours[i].kind, expected[i].kind) << expected[i].message.toStdString();
    EXPECT_EQ(ours[i].message, expected[i].message);
  }
  // The source that is not there did not parse.
  ASSERT_EQ(top[1]->childCount(), 1);
  auto *failed = static_cast<BuildLogItem *>(top[1]->child(0));
  EXPECT_EQ(failed->message(), QString("Parsing failed"));
  EXPECT_EQ(failed->kind(), int(BuildLogItem::ErrorKind));
  // The indexed symbols include the faulty source's.
  EXPECT_NE(findRow(window->listView(), "faulty("), nullptr);

  // Show Source Navigator Log asks for the pane.
  QAction *show = window->action("SourceBrowserShowLog");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->text(), QString("&Show Source Navigator Log"));
  QSignalSpy shown(window.get(), &SourceNavigatorWindow::showLogRequested);
  show->trigger();
  EXPECT_EQ(shown.size(), 1);

  log->resize(640, 260);
  log->listView()->expandAll();
  ASSERT_TRUE(log->grab().save(screensDirectory() + "/source-navigator-log.png"));
}
