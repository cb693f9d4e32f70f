// File › Open From Solution lists each file with its size in whole kilo
// units of the unit Tools › Options sets ("Environment/Size Display
// Unit"): steps of 1000 ("kB") or of 1024 ("KB", "kiB"); any part of a unit
// counts as one. The sizes are stat(1)'s.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"
#include "ProjectOpenDialog.h"
#include "TolmDebugSession.h"
#include "TolmListView.h"
#include "TolmWindow.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class QuickOpenSizeUnit : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    makeWindow();
  }
  void TearDown() override
  {
    setProjectOpenRunner(nullptr);
    tearDownIde();
  }
};

TEST_F(QuickOpenSizeUnit, TheSizeColumnFollowsTheSizeUnitOption)
{
  copySample(QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_FALSE(HasFatalFailure());
  // 2020 bytes: 3 units of 1000 but 2 of 1024.
  ASSERT_TRUE(QFile::resize(sample_ + "/stats.c", 2020));
  QProcess stat;
  stat.start("stat", {"-c", "%s", sample_ + "/stats.c"});
  ASSERT_TRUE(stat.waitForFinished(30000));
  const qint64 size = QString::fromLatin1(stat.readAllStandardOutput()).trimmed().toLongLong();
  ASSERT_EQ(size, 2020);
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));

  const struct
  {
    const char *choice;
    qint64 unit;
    const char *prefix;
  } rows[] = {{"Decimal (kB)", 1000, "k"}, {"Binary (KB)", 1024, "K"}, {"Binary (KiB)", 1024, "ki"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.choice);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Size Display Unit", row.choice}}));
    QString shown;
    setProjectOpenRunner([&](QDialog &d) {
      auto &dialog = static_cast<ProjectOpenDialog &>(d);
      for (int i = 0; i < dialog.listView()->topLevelItemCount(); ++i)
        if (dialog.listView()->topLevelItem(i)->text(0) == "stats.c")
          shown = dialog.listView()->topLevelItem(i)->text(1);
      return int(QDialog::Rejected);
    });
    trigger("FileOpenFromSolution");
    setProjectOpenRunner(nullptr);
    const qint64 units = (size + row.unit - 1) / row.unit;
    EXPECT_EQ(shown, QStringLiteral("%1 %2B ").arg(units).arg(QString::fromLatin1(row.prefix)));
  }
}

} // namespace
