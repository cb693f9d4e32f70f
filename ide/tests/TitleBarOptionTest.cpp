// The main window's caption names the open solution by the name its file
// gives it, or by the file's full path once Tools > Options turns on "Show
// Full Solution Path", at once and back.  The name expected is the
// solution element's Name attribute as xmllint reads it.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"
#include "ProductIdentity.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
class TitleBarOption : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
};
} // namespace

TEST_F(TitleBarOption, TheCaptionShowsTheSolutionsNameOrItsFullPath)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  const QString solution = QFileInfo(sample_ + "/hello.kqp").absoluteFilePath();
  ASSERT_TRUE(window_->openSolution(solution));
  window_->show();
  const QString name = toolOutput("xmllint", {"--xpath", "string(/solution/@Name)", solution});
  ASSERT_FALSE(name.isEmpty());
  // The IDE's full name, as the caption gives it without a solution.
  const QString product = QString::fromUtf8(tolmName());

  struct Case
  {
    const char *value;
    QString caption;
  } cases[] = {{"No", name + " - " + product}, {"Yes", solution + " - " + product}, {"No", name + " - " + product}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.value);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/General/Title Bar/Show Full Solution Path", k.value}}));
    EXPECT_EQ(window_->windowTitle().toStdString(), k.caption.toStdString());
  }
}
