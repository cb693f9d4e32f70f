#include "SourceNavigatorWindow.h"

#include "ClangInterface.h"
#include "GuiTestSupport.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>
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
  QProcess grep;
  grep.start("grep", {"-n", "-w", "uart_put", kFixtures + "/main.c", kFixtures + "/uart.c", kFixtures + "/uart.h"});
  ASSERT_TRUE(grep.waitForFinished(30000));
  std::set<std::pair<QString, int>> expected;
  int definition = -1;
  for (const QString &line : QString::fromUtf8(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    expected.insert({line.section(':', 0, 0), line.section(':', 1, 1).toInt() - 1});
    if (line.contains("uart.c:") && line.section(':', 2).startsWith("int uart_put"))
      definition = line.section(':', 1, 1).toInt() - 1;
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
