// Tools > Source Control > Merge... on a modified file of a solution kept
// in git: the merge tool of "Environment/Source Code Control/MergeCommand"
// gets the file, the merged copy and the repository's copy; what it wrote
// into the merged copy replaces the file when the user says so in the
// "Save Merge" question.  The repository's copy is what git show gives.
#include "IdeTestFixture.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "SourceCodeControlSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SourceControlMerge : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([this](TolmMessageBox &box) {
      boxes_ << box.windowTitle() + ": " + box.text();
      return box.text().startsWith("Do you want to overwrite") ? answer_ : int(TolmDialog::Yes);
    }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  // The Tools menu's entry (in any submenu) for the command.
  QAction *toolsMenuEntry(const char *name) const
  {
    QList<QMenu *> menus;
    for (QAction *a : window_->menuBar()->actions())
      if (a->menu() && a->text().remove('&').trimmed() == QLatin1String("Tools"))
        menus << a->menu();
    while (!menus.isEmpty()) {
      QMenu *menu = menus.takeFirst();
      Q_EMIT menu->aboutToShow();
      for (QAction *a : menu->actions()) {
        if (a->menu())
          menus << a->menu();
        else if (a->objectName().section(QLatin1Char(':'), 0, 0) == QLatin1String(name))
          return a;
      }
    }
    return nullptr;
  }

  static QByteArray read(const QString &path)
  {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QStringList boxes_;
  int answer_ = TolmDialog::Yes;
};

} // namespace

TEST_F(SourceControlMerge, TheToolsMergedCopyReplacesTheFileWhenTheUserAgrees)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  ASSERT_NE(SourceCodeControlSystem::instance(), nullptr);
  useTestGitIdentity();
  sample_ = root_.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
  gitOutput(sample_, {"init", "-q", "-b", "main"});
  gitOutput(sample_, {"add", "."});
  gitOutput(sample_, {"commit", "-q", "-m", "first"});
  const QString main = sample_ + "/main.c";
  const QByteArray committed = gitOutput(sample_, {"show", "HEAD:main.c"}).toUtf8();
  ASSERT_FALSE(committed.isEmpty());
  // The merge tool: its arguments noted, and the repository's copy with a
  // line of its own written as the merge (or nothing written at all).
  const QString tool = root_.filePath("merge tool"), noted = root_.filePath("merge-arguments");
  {
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\n"
                         "printf '%s\\n' \"$@\" > '%1'\n"
                         "[ -e '%2' ] && exit 0\n"
                         "cat \"$3\" > \"$2\"\n"
                         "echo '/* merged */' >> \"$2\"\n")
                   .arg(noted, root_.filePath("write nothing"))
                   .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
  }
  EnvironmentPropertyValue *merge = settings_->option("Environment/Source Code Control/MergeCommand");
  ASSERT_NE(merge, nullptr);
  merge->setStringList({tool, "$(localfile)", "$(commonfile)", "$(remotefile)"});

  const struct
  {
    const char *what;
    bool toolWrites;
    int answer;
    bool asked, replaced;
  } cases[] = {
    {"declined", true, TolmDialog::No, true, false},
    {"nothing merged", false, TolmDialog::Yes, false, false},
    {"accepted", true, TolmDialog::Yes, true, true},
  };
  bool opened = false;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A local change makes the file one to merge.
    QFile local(main);
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    const QByteArray edited = committed + "/* local edit */\n";
    local.write(edited);
    local.close();
    if (c.toolWrites)
      QFile::remove(root_.filePath("write nothing"));
    else
      QFile(root_.filePath("write nothing")).open(QIODevice::WriteOnly);
    if (!opened) {
      ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
      opened = true;
    }
    ProjectWindow *explorer = ProjectWindow::instance();
    ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
    explorer->refreshSourceControlStatus();
    ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
    // The row of main.c, by its path in the repository.
    ProjectItem *row = ProjectItem::firstItemForPath("main.c");
    ASSERT_NE(row, nullptr);
    explorer->tree()->setCurrentItem(row);
    QApplication::processEvents();
    window_->updateGUI();
    QAction *entry = toolsMenuEntry("SourceControlMerge");
    ASSERT_NE(entry, nullptr) << "Merge is not in the Tools menu";
    ASSERT_TRUE(QTest::qWaitFor([entry] { return entry->isEnabled(); }, 10000));
    boxes_.clear();
    answer_ = c.answer;
    QFile::remove(noted);
    entry->trigger();
    // The tool had the file and two copies beside each other.
    const QStringList arguments = QString::fromUtf8(read(noted)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 3) << arguments.join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(arguments[0]).canonicalFilePath(), QFileInfo(main).canonicalFilePath());
    EXPECT_TRUE(arguments[1].endsWith("main.c_common")) << arguments[1].toStdString();
    EXPECT_TRUE(arguments[2].endsWith("main.c_remote")) << arguments[2].toStdString();
    // Both copies are gone once the tool has run.
    EXPECT_FALSE(QFileInfo::exists(arguments[1]));
    EXPECT_FALSE(QFileInfo::exists(arguments[2]));
    const QString question = "Save Merge: Do you want to overwrite " + main + " with the merged file";
    int asked = 0;
    for (const QString &box : boxes_)
      asked += box.startsWith("Save Merge: Do you want to overwrite ") ? 1 : 0;
    if (c.asked) {
      EXPECT_TRUE(boxes_.contains(question) ||
                  boxes_.contains("Save Merge: Do you want to overwrite " + QFileInfo(main).canonicalFilePath() +
                                  " with the merged file"))
        << boxes_.join("\n").toStdString();
    }
    EXPECT_EQ(asked, c.asked ? 1 : 0) << boxes_.join("\n").toStdString();
    EXPECT_EQ(read(main), c.replaced ? committed + "/* merged */\n" : edited);
  }
}
