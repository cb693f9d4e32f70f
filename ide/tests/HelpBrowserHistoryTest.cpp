// Help pages followed in the IDE are visits of the browser history: each
// page of the help contents that the help browser shows is recorded with
// the title of its contents entry, so the Browser History window offers
// it; a page outside the contents is shown but not recorded.
#include "HelpLinks.h"
#include "HistoryManager.h"
#include "IdeTestFixture.h"
#include "TolmWindow.h"
#include "WorkspaceWindows.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class HelpBrowserHistory : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    setHelpDirectory(QStringLiteral(MORVALEN_INSTALL_TREE "/html"));
    makeWindow();
  }
  void TearDown() override
  {
    tearDownIde();
    setHelpDirectory(QString());
  }

  // The page's own title, as its HTML gives it.
  static QString htmlTitle(const QString &path)
  {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return QString();
    const QRegularExpressionMatch m =
      QRegularExpression("<title>(.*?)</title>", QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption)
        .match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
  }
};

TEST_F(HelpBrowserHistory, HelpPagesShownAreRecordedWithTheirTitles)
{
  HistoryManager *browser = WorkspaceHistories::of(window_)->browser();
  ASSERT_NE(browser, nullptr);
  const int before = browser->count();
  const QString page = helpDirectory() + "/debugging.htm";
  window_->linkClicked(page);
  window_->linkClicked(helpDirectory() + "/projects.htm");
  const QList<Bookmark> visits = browser->sortedBookmarks(HistoryGrouping(7, 0, 0), 100);
  ASSERT_EQ(browser->count(), before + 2);
  QStringList titles, files;
  for (const Bookmark &b : visits) {
    titles << b.title();
    files << QFileInfo(QUrl(b.location()).isLocalFile() ? QUrl(b.location()).toLocalFile() : b.location()).fileName();
  }
  EXPECT_TRUE(files.contains("debugging.htm")) << files.join(' ').toStdString();
  EXPECT_TRUE(files.contains("projects.htm")) << files.join(' ').toStdString();
  const QString title = htmlTitle(page);
  ASSERT_FALSE(title.isEmpty());
  EXPECT_TRUE(titles.contains(title)) << titles.join('|').toStdString() << " / " << title.toStdString();

  // A page that is not in the help contents is not recorded.
  const QString other = root_.filePath("notes.htm");
  QFile f(other);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<html><head><title>Notes</title></head><body>Notes</body></html>");
  f.close();
  window_->linkClicked(other);
  EXPECT_EQ(browser->count(), before + 2);
}

} // namespace
