// The source path map lives with the solution's session: a located source
// recorded in the map (as the source lookup records the user's answer) is
// in the session file File › Close Solution writes, and opening the
// solution again brings back the exact mapping and the directory rule
// derived from it, so that another file of the same tree maps without
// asking. The session file is read with xmllint.
#include "IdeTestFixture.h"
#include "Path.h"
#include "PathMap.h"
#include "TolmWindow.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class SourcePathMapSession : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
};

TEST_F(SourcePathMapSession, TheMapAndItsRuleComeBackWithTheSession)
{
  ASSERT_FALSE(QStandardPaths::findExecutable("xmllint").isEmpty()) << "xmllint is needed";
  copySample(QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_FALSE(HasFatalFailure());
  const QString solution = sample_ + "/hello.kqp";
  window_->linkClicked(QUrl::fromLocalFile(solution).toString());
  ASSERT_TRUE(window_->isSolutionLoaded());
  // The program names /build/proj/src/main.c; the user located it here.
  window_->pathMap().clear();
  window_->pathMap().addMapping(Path("/build/proj/src/main.c"), Path("/home/user/work/src/main.c"), true);
  trigger("FileCloseSolution");
  ASSERT_FALSE(window_->isSolutionLoaded());

  QProcess xmllint;
  xmllint.start("xmllint", {"--xpath", "string(/session/TolmWindow/@debugSearchFileMap)", sample_ + "/hello.kqs"});
  ASSERT_TRUE(xmllint.waitForFinished(30000));
  const QString stored = QString::fromUtf8(xmllint.readAllStandardOutput());
  EXPECT_TRUE(stored.contains("/build/proj/src/main.c")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("/home/user/work/src/main.c")) << stored.toStdString();

  window_->pathMap().clear();
  window_->linkClicked(QUrl::fromLocalFile(solution).toString());
  ASSERT_TRUE(window_->isSolutionLoaded());
  EXPECT_EQ(window_->pathMap().exactLookup(Path("/build/proj/src/main.c")).toString(), "/home/user/work/src/main.c");
  // The rule (build, proj) -> (home, user, work) maps the tree's other files.
  EXPECT_EQ(window_->pathMap().ruleLookup(Path("/build/proj/src/stats.c")).toString(), "/home/user/work/src/stats.c");
  EXPECT_EQ(window_->pathMap().ruleLookup(Path("/build/proj/include/stats.h")).toString(),
            "/home/user/work/include/stats.h");
}

} // namespace
