// The user tools file made on first use from the built-in text (checked
// with xmllint) and kept on the second, and the menu commands that open the
// file or folder their menu text names.

#include "Bookmark.h"
#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HostPlatform.h"
#include "IdeTestSupport.h"
#include "LocationOpener.h"
#include "NewFileDialog.h"
#include "TolmLineEdit.h"
#include <QListWidget>
#include "SystemMacros.h"
#include "TolmAction.h"
#include "TolmWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for whatever opens files, so a test can compare the exact list of locations asked for;
// answering true reports each request as handled without an editor being made here.
class RecordingOpener : public LocationOpener
{
public:
  bool openLocation(const Bookmark &b) override
  {
    opened << b.location();
    return true;
  }
  QStringList opened;
};

// The fallback text keeps a file that can't be opened distinct from an empty one; without it, the
// check below that the emptied file stays empty would also pass for a missing file.
QByteArray readAll(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Each test gets a new fixture and so its own temporary root, which is why a test can count on the
// tools file not existing yet.
class UserFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    // An instance that already exists is used as it is; otherwise the fixture owns one until its
    // members are destroyed, after TearDown.
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    // The root is process-wide, so it is saved here and put back in TearDown. The redirect comes
    // before the settings and macros are set up, keeping the test's files under the temporary
    // directory.
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    defineTolmMacros(installDirectory());
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
  }
  void TearDown() override
  {
    // The runner is static and may still hold a lambda that refers to a finished test's locals, so
    // it must not outlive the test.
    TolmWindow::setFileManagerRunner(nullptr);
    // The window goes first, while the settings and builder it was made with still exist. If
    // loading the XML failed in SetUp, this is null and the delete does nothing.
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  // Matches on the object name, which is the bare file name and not the path; gives null when no
  // editor has it.
  CodeEdit *editor(const QString &name) const
  {
    for (CodeEdit *edit : window_->findChildren<CodeEdit *>())
      if (edit->objectName() == name)
        return edit;
    return nullptr;
  }

  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
};

TEST_F(UserFiles, TheToolsFileIsMadeOnFirstUseAndKeptOnTheSecond)
{
  const QString path = SystemMacros::instance()->expandMacros({}, "$(TolmUserDir)/tools.xml");
  // An unknown macro left in the path would make the next check pass for the wrong reason.
  ASSERT_FALSE(path.contains("$(")) << path;
  ASSERT_FALSE(QFile::exists(path));
  auto *command = qobject_cast<QAction *>(GUIBuilder::findObject("OpenToolsConfigurationFile"));
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->isEnabled());
  command->trigger();
  ASSERT_TRUE(QFile::exists(path));
  const QByteArray written = readAll(path);
  EXPECT_EQ(written, TolmWindow::defaultToolsText().toUtf8());
  const QList<QByteArray> lines = written.split('\n');
  // Splitting yields one more piece than there are line breaks: 19 pieces mean 18 breaks, and a
  // final break would add an empty twentieth.
  ASSERT_EQ(lines.size(), 19);
  EXPECT_EQ(lines.first(), "<tools>");
  EXPECT_EQ(lines[4], "  <if host_os=\"win\">");
  EXPECT_EQ(lines[13].left(8), "        ");
  EXPECT_EQ(lines.last(), "</tools>"); // no final line break
  // Well-formed as xmllint reads it.
  QProcess lint;
  // xmllint reports errors on standard error; merging the channels lets readAll show them in the
  // failure message.
  lint.setProcessChannelMode(QProcess::MergedChannels);
  lint.start("xmllint", {"--noout", path});
  // Also false when xmllint can't be started, so the test needs it installed.
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();
  CodeEdit *edit = editor("tools.xml");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->document()->text(), TolmWindow::defaultToolsText());
  EXPECT_FALSE(edit->isModified());

  // Second use: the user's file, even emptied, is opened as it is.
  {
    // The inner scope closes the file before the command runs again.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
  RecordingOpener opener;
  window_->setLocationOpener(&opener);
  command->trigger();
  EXPECT_EQ(opener.opened, QStringList{path});
  EXPECT_EQ(readAll(path), QByteArray());
  // The opener is a local and the window lives until TearDown, so the pointer is cleared first.
  window_->setLocationOpener(nullptr);
}

TEST_F(UserFiles, TheFolderCommandsShowTheirFolderAndNeedTheirAction)
{
  QStringList shown;
  TolmWindow::setFileManagerRunner([&](const QString &path) {
    shown << path;
    return true;
  });
  auto *user = qobject_cast<TolmAction *>(GUIBuilder::findObject("OpenTolmUserDirectory"));
  ASSERT_NE(user, nullptr);
  // The argument keeps the macro unexpanded; the folder that reaches the runner must have it
  // expanded.
  EXPECT_EQ(user->menuTextArgument(), "$(TolmUserDir)");
  user->trigger();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_FALSE(shown[0].contains("$(")) << shown[0];
  EXPECT_EQ(QDir::cleanPath(shown[0]), QDir::cleanPath(EnvironmentSettings::tolmUserDir()));
  // Called directly, not from a command, they do nothing.
  const int editors = window_->findChildren<CodeEdit *>().size();
  // The unchanged folder count covers the first call, the unchanged editor count the second.
  window_->openInFileExplorer();
  window_->openInFileEditor();
  EXPECT_EQ(shown.size(), 1);
  EXPECT_EQ(window_->findChildren<CodeEdit *>().size(), editors);
}

} // namespace

namespace {

TEST_F(UserFiles, TheNewFileDialogOffersTheTemplatesInOrderAndStartsOnCFile)
{
  QStringList shown;
  QString preselected;
  const QString folder = root_.filePath("work");
  // The runner plays the user: it reads the dialog's initial state, fills it in and ends it with
  // Ok.
  TolmWindow::setNewFileDialogRunner([&](NewFileDialog &dialog) {
    for (int i = 0; i < dialog.templateList()->count(); ++i)
      shown << dialog.templateList()->item(i)->text();
    preselected = dialog.templateList()->currentItem() ? dialog.templateList()->currentItem()->text() : QString();
    dialog.grab().save(screensDirectory() + "/new-file-dialog.png");
    dialog.folderEdit()->setText(folder);
    dialog.nameEdit()->setText("startup");
    // Rows count from 0, so row 4 is the fifth template; the name "startup", typed without an
    // extension, must become "startup.s".
    dialog.templateList()->setCurrentRow(4); // Assembly File (.s)
    dialog.done(TolmDialog::Ok);
    return dialog.result();
  });
  RecordingOpener opener;
  window_->setLocationOpener(&opener);
  window_->showNewFileDialog(nullptr);
  TolmWindow::setNewFileDialogRunner(nullptr);
  window_->setLocationOpener(nullptr);
  EXPECT_EQ(shown, (QStringList{"C++ File (.cpp)", "C File (.c)", "Header File (.h)", "Assembly File (.asm)",
                                "Assembly File (.s)", "Include File (.inc)", "JavaScript File (.js)",
                                "XML File (.xml)", "Text File (.txt)"}));
  EXPECT_EQ(TolmWindow::newFileTemplates().size(), 9);
  EXPECT_EQ(preselected, "C File (.c)");
  // The test never creates the "work" folder, so this also needs the folder to have been made
  // along the way.
  EXPECT_TRUE(QFile::exists(folder + "/startup.s"));
  EXPECT_EQ(opener.opened, QStringList{folder + "/startup.s"});
}

} // namespace
