// The installer's question pages and its two small dialogs, each built as
// the standard application builds it and driven with the mouse and the
// keyboard: what the page shows, and what the user's answer changes (the
// install macros, the application's mode, the items' selection).
#include "ConfigurationList.h"
#include "InstallCheckMessageBox.h"
#include "InstallContext.h"
#include "InstallPages.h"
#include "InstallSettingItems.h"
#include "InstallWidgets.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

QApplication *application()
{
  static QApplication *app = testApplication();
  return app;
}

// Runs `answer` on the first modal widget of the given type that opens
// while `action` runs (a chooser, a question, a menu), then lets it close.
template <typename Modal>
bool whileOpen(const std::function<void()> &action, const std::function<void(Modal *)> &answer)
{
  bool seen = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (seen)
      return;
    Modal *open = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *m = qobject_cast<Modal *>(w); m && m->isVisible())
        open = m;
    if (!open)
      return;
    seen = true;
    answer(open);
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

// The directory chooser's answer: the folder typed into its name field and
// accepted, or the chooser cancelled when the folder is empty.
void answerChooser(QFileDialog *chooser, const QString &folder)
{
  if (folder.isEmpty()) {
    chooser->reject();
    return;
  }
  // With no name typed a directory chooser answers the folder it shows.
  chooser->setDirectory(folder);
  if (auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
    name->clear();
  QMetaObject::invokeMethod(chooser, "accept");
}

class InstallPages : public ::testing::Test
{
protected:
  void SetUp() override
  {
    application();
    ASSERT_TRUE(top.isValid());
    // The choosers must be Qt's own dialogs so that the test can answer them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    setInstallMacroText(QStringLiteral("Product"), QStringLiteral("Morvalen for ARM"));
    setInstallMacroText(QStringLiteral("Version"), QStringLiteral("4.2"));
    savedDest = installMacroText(QStringLiteral("DestDir"));
    savedSrc = installMacroText(QStringLiteral("SrcDir"));
    savedFolder = installMacroText(QStringLiteral("ProgramFolderDir"));
  }
  void TearDown() override
  {
    setInstallMacroText(QStringLiteral("DestDir"), savedDest);
    setInstallMacroText(QStringLiteral("SrcDir"), savedSrc);
    setInstallMacroText(QStringLiteral("ProgramFolderDir"), savedFolder);
    setAskUserAnswerer(nullptr);
  }

  QString folder(const QString &name)
  {
    const QString path = top.filePath(name);
    QDir().mkpath(path);
    return path;
  }

  QTemporaryDir top;
  QString savedDest, savedSrc, savedFolder;
};

QStringList labelTexts(const QWidget *page)
{
  QStringList texts;
  for (const QLabel *label : page->findChildren<QLabel *>())
    texts << label->text();
  return texts;
}

} // namespace

// The maintenance page selects the choice of the current mode, a click on
// a choice sets the mode, and each choice has its text, its explanation and
// a picture of its own.
TEST_F(InstallPages, MaintenancePageShowsAndSetsTheMode)
{
  const struct
  {
    InstallApplication::Mode mode;
    int checked; // the id of the radio button checked at construction, or -1
  } cases[] = {
    {InstallApplication::Modify, 4},
    {InstallApplication::Repair, 5},
    {InstallApplication::Remove, 6},
    {InstallApplication::Typical, -1},
    {InstallApplication::Upgrade, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.mode));
    InstallApplication context;
    context.setMode(c.mode);
    InstallMaintenanceDialog page(&context);
    EXPECT_EQ(page.title(), QStringLiteral("Program Maintenance"));
    EXPECT_EQ(page.subtitle(), QStringLiteral("Modify, repair or remove the program."));
    EXPECT_EQ(page.flags(), int(InstallWizardDialog::BackDisabled));
    const QList<QRadioButton *> radios = page.findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 3);
    QButtonGroup *group = radios.first()->group();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->checkedId(), c.checked);
    EXPECT_EQ(group->button(4)->text(), QStringLiteral("Modify"));
    EXPECT_EQ(group->button(5)->text(), QStringLiteral("Repair"));
    EXPECT_EQ(group->button(6)->text(), QStringLiteral("Remove"));
    const QString all = labelTexts(&page).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Change which program features are installed.")));
    EXPECT_TRUE(all.contains(QStringLiteral("This option displays the Custom Selection dialog in which you can "
                                            "change the way features are installed.")));
    EXPECT_TRUE(all.contains(QStringLiteral("Repair errors in the program.")));
    EXPECT_TRUE(all.contains(QStringLiteral("This option fixes missing or corrupt files, shortcuts, and registry "
                                            "entries.")));
    EXPECT_TRUE(all.contains(QStringLiteral("Remove Morvalen for ARM from your computer."))) << all.toStdString();

    // One picture for each choice, each of its own.
    QList<QImage> pictures;
    for (const QLabel *label : page.findChildren<QLabel *>())
      if (!label->pixmap().isNull())
        pictures << label->pixmap().toImage();
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[2]);

    page.resize(500, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (int id : {6, 4, 5}) {
      QAbstractButton *choice = group->button(id);
      QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
      EXPECT_EQ(int(context.mode()), id);
    }
  }
}

// The environment-variables page lists the system variables shown in the
// tree, one row each ("Update " and the name), and a row's check mark is
// the item's selection.
TEST_F(InstallPages, EnvironmentVariablesPageListsTheShownSystemVariables)
{
  InstallApplication context;
  InstallConfigurationList list;
  context.setConfigurationList(&list);
  auto *base = new InstallConfigurationItem(&list, QStringLiteral("Base"), QString(), 0, true, -1);
  auto *path = new InstallSystemEnvironmentConfigurationItem(0, InstallEnvironmentConfigurationItem::Prepend, ':',
                                                              QStringLiteral("PATH"), QStringLiteral("$(DestDir)/bin"),
                                                              base, QStringLiteral("Path"), QString(), 3, true, -1);
  new InstallSystemEnvironmentConfigurationItem(0, InstallEnvironmentConfigurationItem::Replace, ':',
                                                QStringLiteral("MORVALEN_HOME"), QStringLiteral("$(DestDir)"), base,
                                                QStringLiteral("Home"), QString(), 3, true, -1);
  new InstallSystemEnvironmentConfigurationItem(0, InstallEnvironmentConfigurationItem::Append, ':',
                                                QStringLiteral("HIDDEN"), QStringLiteral("x"), base,
                                                QStringLiteral("Hidden"), QString(), 3, false, -1);
  new InstallConfigurationItem(base, QStringLiteral("Documentation"), QStringLiteral("Manuals"), 3, true, -1);
  base->setInstall(true, false);
  path->setInstall(true, false);
  ASSERT_TRUE(path->willInstall());

  InstallEnvironmentVariablesDialog page(&context);
  EXPECT_EQ(page.title(), QStringLiteral("Update Environment Variables"));
  EXPECT_EQ(page.subtitle(), QStringLiteral("Select the environment variables that you want to update."));
  EXPECT_EQ(page.text(), QStringLiteral("The installer can update the following environment variables in order to "
                                        "run Morvalen for ARM 4.2.<p>Select the environment variables you want to "
                                        "update, then click Next to continue."));
  ASSERT_EQ(page.count(), 2);
  QTreeWidgetItem *pathRow = page.list()->topLevelItem(0);
  EXPECT_EQ(pathRow->text(0), QStringLiteral("Update PATH"));
  EXPECT_EQ(page.list()->topLevelItem(1)->text(0), QStringLiteral("Update MORVALEN_HOME"));
  EXPECT_EQ(pathRow->checkState(0), Qt::Checked);
  page.list()->setCurrentItem(pathRow);
  EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>Description:</b> ."));

  // The user's click on the check mark deselects the item, and the item's
  // selection made elsewhere shows in the row.
  page.resize(468, 300);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  const QRect box = page.list()->visualItemRect(pathRow);
  QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 12, box.center().y()));
  EXPECT_EQ(pathRow->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(path->willInstall());
  path->setInstall(true, false);
  EXPECT_EQ(pathRow->checkState(0), Qt::Checked);
}

// The destination and program-folder pages show the macros and write what
// the user types, or chooses with Browse, back into them.
TEST_F(InstallPages, DestinationAndProgramFolderPagesFollowTheUser)
{
  const QString first = folder(QStringLiteral("first"));
  const QString chosen = folder(QStringLiteral("chosen place"));
  setInstallMacroText(QStringLiteral("DestDir"), first);
  InstallApplication context;
  InstallChooseDestinationDialog destination(&context);
  EXPECT_EQ(destination.title(), QStringLiteral("Choose Destination Location"));
  EXPECT_EQ(destination.lineEdit()->text(), first);
  EXPECT_TRUE(labelTexts(&destination).join(QString()).contains(
      QStringLiteral("Setup will install Morvalen for ARM 4.2 in the following folder.")));
  destination.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&destination));

  // Typing changes DestDir at once.
  destination.lineEdit()->clear();
  QTest::keyClicks(destination.lineEdit(), top.filePath(QStringLiteral("typed")));
  EXPECT_EQ(installMacroText(QStringLiteral("DestDir")), top.filePath(QStringLiteral("typed")));

  // Browse opens a directory chooser at DestDir, under the page, with its
  // caption; a cancelled chooser changes nothing, a chosen folder is taken.
  setInstallMacroText(QStringLiteral("DestDir"), first);
  destination.refresh();
  auto *browse = destination.findChild<QToolButton *>();
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->text(), QStringLiteral("..."));
  QString caption, start;
  bool directoriesOnly = false;
  ASSERT_TRUE(whileOpen<QFileDialog>([&] { QTest::mouseClick(browse, Qt::LeftButton); },
                                     [&](QFileDialog *chooser) {
                                       caption = chooser->windowTitle();
                                       start = chooser->directory().absolutePath();
                                       directoriesOnly = chooser->fileMode() == QFileDialog::Directory;
                                       answerChooser(chooser, QString());
                                     }));
  EXPECT_EQ(caption, QStringLiteral("Please select destination folder."));
  EXPECT_EQ(start, first);
  EXPECT_TRUE(directoriesOnly);
  EXPECT_EQ(installMacroText(QStringLiteral("DestDir")), first);
  EXPECT_EQ(destination.lineEdit()->text(), first);
  ASSERT_TRUE(whileOpen<QFileDialog>([&] { QTest::mouseClick(browse, Qt::LeftButton); },
                                     [&](QFileDialog *chooser) { answerChooser(chooser, chosen); }));
  EXPECT_EQ(QDir(installMacroText(QStringLiteral("DestDir"))).absolutePath(), chosen);
  EXPECT_EQ(QDir(destination.lineEdit()->text()).absolutePath(), chosen);

  setInstallMacroText(QStringLiteral("ProgramFolderDir"), QStringLiteral("Morvalen/ARM"));
  InstallProgramFolderDialog programFolder(&context);
  EXPECT_EQ(programFolder.title(), QStringLiteral("Select Program Folder"));
  EXPECT_EQ(programFolder.subtitle(), QStringLiteral("Please select a program folder."));
  auto *edit = programFolder.findChild<QLineEdit *>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("Morvalen/ARM"));
  programFolder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&programFolder));
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("Tools/Embedded"));
  EXPECT_EQ(installMacroText(QStringLiteral("ProgramFolderDir")), QStringLiteral("Tools/Embedded"));
}

// The help page: the installer's name, its picture and the two texts,
// with Next disabled.
TEST_F(InstallPages, HelpPageNamesTheInstallerAndExplainsTheButtons)
{
  InstallApplication context;
  InstallHelpDialog help(&context);
  EXPECT_EQ(help.title(), QStringLiteral("Help"));
  EXPECT_TRUE(help.subtitle().isEmpty());
  EXPECT_EQ(help.flags(), int(InstallWizardDialog::NextDisabled));
  const QString all = labelTexts(&help).join(QLatin1Char('\n'));
  EXPECT_TRUE(all.contains(QStringLiteral("<b>ZephInstall</b>")));
  EXPECT_TRUE(all.contains(
      QStringLiteral("The installer will allow you to install, modify, repair or remove Morvalen for ARM.")))
      << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("Click Next to step through each installer stage, click Back to move to "
                                          "the previous installer stage and click Cancel to terminate the "
                                          "installation.")));
  bool picture = false;
  for (const QLabel *label : help.findChildren<QLabel *>())
    if (!label->pixmap().isNull())
      picture = (label->minimumSize() == QSize(50, 30) && label->maximumSize() == QSize(50, 30)) || picture;
  EXPECT_TRUE(picture) << "no 50 by 30 picture";
}

// The custom-setup page's feature menu, opened by a click on a feature's
// picture: the first choice selects the feature and its parents, the second
// all of its sub-features too, the third deselects it (asking first for a
// feature of the minimal installation).
TEST_F(InstallPages, CustomSetupMenuChoicesSelectAndDeselectFeatures)
{
  InstallApplication context;
  // The page serves a custom installation: the items' selection decides.
  context.setMode(InstallApplication::Custom);
  InstallConfigurationList list;
  context.setConfigurationList(&list);
  auto *tools = new InstallConfigurationItem(&list, QStringLiteral("Tools"), QStringLiteral("The programs"), 0,
                                             true, -1);
  auto *examples = new InstallConfigurationItem(tools, QStringLiteral("Examples"), QStringLiteral("Projects"), 2,
                                                true, -1);
  auto *boards = new InstallConfigurationItem(examples, QStringLiteral("Boards"), QString(), 3, true, -1);
  auto *chips = new InstallConfigurationItem(examples, QStringLiteral("Chips"), QString(), 3, true, -1);
  for (InstallConfigurationItem *item : {tools, examples, boards, chips})
    item->setInstall(false, false);

  InstallCustomSetupDialog page(&context);
  page.resize(500, 400);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QTreeWidget *tree = page.tree();
  tree->expandAll();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem *toolsRow = tree->topLevelItem(0);
  ASSERT_EQ(toolsRow->childCount(), 1);
  QTreeWidgetItem *examplesRow = toolsRow->child(0);
  ASSERT_EQ(examplesRow->childCount(), 2);
  QTreeWidgetItem *boardsRow = examplesRow->child(0);
  EXPECT_EQ(boardsRow->text(1), QStringLiteral("Boards"));

  const QImage off = installerFeaturePixmap(false).toImage();
  const QImage on = installerFeaturePixmap(true).toImage();
  auto shows = [](QTreeWidgetItem *row) { return row->icon(0).pixmap(16, 16).toImage(); };
  EXPECT_EQ(shows(boardsRow), off);

  // A left click on the picture opens the menu with its three entries;
  // `choose` picks one by its text.
  auto choose = [&](QTreeWidgetItem *row, const QString &entry) {
    tree->scrollToItem(row);
    const QRect r = tree->visualItemRect(row);
    const int x = tree->header()->sectionPosition(0) + tree->header()->sectionSize(0) / 2;
    QStringList entries;
    const bool opened = whileOpen<QMenu>(
        [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y())); },
        [&](QMenu *menu) {
          for (QAction *a : menu->actions())
            if (!a->isSeparator())
              entries << a->text();
          for (QAction *a : menu->actions())
            if (a->text() == entry) {
              menu->setActiveAction(a);
              QTest::keyClick(menu, Qt::Key_Return);
              return;
            }
          menu->close();
        });
    EXPECT_TRUE(opened) << entry.toStdString();
    return entries;
  };
  const QStringList entries =
      choose(boardsRow, QStringLiteral("This feature will be installed on the local hard drive."));
  EXPECT_EQ(entries, (QStringList{QStringLiteral("This feature will be installed on the local hard drive."),
                                  QStringLiteral("This feature, and all subfeatures, will be installed on the "
                                                 "local hard drive."),
                                  QStringLiteral("This feature will not be available.")}));
  // The feature and its parents, not its sibling.
  EXPECT_TRUE(boards->willInstall());
  EXPECT_TRUE(examples->willInstall());
  EXPECT_TRUE(tools->willInstall());
  EXPECT_FALSE(chips->willInstall());
  EXPECT_EQ(shows(boardsRow), on);
  EXPECT_EQ(shows(examplesRow->child(1)), off);

  // With all sub-features.
  boards->setInstall(false, false);
  page.update();
  choose(examplesRow,
         QStringLiteral("This feature, and all subfeatures, will be installed on the local hard drive."));
  EXPECT_TRUE(boards->willInstall());
  EXPECT_TRUE(chips->willInstall());
  EXPECT_EQ(shows(examplesRow->child(1)), on);

  // Deselecting: a feature of level 0 asks first; No keeps it.
  QStringList asked;
  int answer = CheckNo;
  setAskUserAnswerer([&](const QString &message, const QString &detail, int buttons, int defaultButton) {
    asked << message << detail << QString::number(buttons) << QString::number(defaultButton);
    return answer;
  });
  choose(toolsRow, QStringLiteral("This feature will not be available."));
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Remove Tools?"),
                                QStringLiteral("The Tools component is required for the minimal installation.<p>Are "
                                               "you sure you want to remove it?"),
                                QString::number(CheckYes | CheckNo), QString::number(CheckNo)}));
  EXPECT_TRUE(tools->willInstall());
  answer = CheckYes;
  choose(toolsRow, QStringLiteral("This feature will not be available."));
  EXPECT_FALSE(tools->willInstall());
  EXPECT_EQ(shows(toolsRow), off);
  // A feature of another level is deselected without a question.
  asked.clear();
  tools->setInstall(true, false);
  page.update();
  choose(examplesRow->child(1), QStringLiteral("This feature will not be available."));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_FALSE(chips->willInstall());
}

// The question box: the buttons of the set in their fixed order, the
// default one focused, Enter answering it; no buttons for an empty set;
// no default when the default is not in the set.
TEST_F(InstallPages, QuestionBoxButtonsAndDefaults)
{
  const struct
  {
    int buttons;
    int defaultButton;
    QStringList texts;
    int focused; // the code of the default button, 0 for none
  } cases[] = {
    {CheckYes | CheckNo, CheckNo, {QStringLiteral("&Yes"), QStringLiteral("&No")}, CheckNo},
    {CheckCancel | CheckRetry | CheckOK, CheckRetry,
     {QStringLiteral("&OK"), QStringLiteral("&Retry"), QStringLiteral("&Cancel")}, CheckRetry},
    {0x1FF, CheckIgnoreAll,
     {QStringLiteral("&Yes"), QStringLiteral("Yes to &All"), QStringLiteral("&OK"), QStringLiteral("&Retry"),
      QStringLiteral("&No"), QStringLiteral("No to A&ll"), QStringLiteral("&Ignore"), QStringLiteral("I&gnore All"),
      QStringLiteral("&Cancel")},
     CheckIgnoreAll},
    {CheckYes | CheckNo, CheckCancel, {QStringLiteral("&Yes"), QStringLiteral("&No")}, 0},
    {0, CheckYes, {}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.buttons);
    InstallCheckMessageBox box(QStringLiteral("Question"), QStringLiteral("Detail"), c.buttons, c.defaultButton,
                               nullptr);
    EXPECT_EQ(box.objectName(), QStringLiteral("install-check-message-box"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Morvalen for ARM 4.2 Setup"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QList<QPushButton *> buttons = box.findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList texts;
    QPushButton *isDefault = nullptr;
    for (QPushButton *b : buttons) {
      texts << b->text();
      if (b->isDefault())
        isDefault = b;
    }
    EXPECT_EQ(texts, c.texts);
    if (c.focused) {
      ASSERT_NE(isDefault, nullptr);
      EXPECT_EQ(isDefault->objectName(), QStringLiteral("button%1").arg(c.focused));
      EXPECT_TRUE(isDefault->hasFocus());
      QTest::keyClick(&box, Qt::Key_Return);
      EXPECT_EQ(box.result(), c.focused);
    } else {
      EXPECT_EQ(isDefault, nullptr);
      // Only closing the window ends it, with 0.
      box.close();
      EXPECT_FALSE(box.isVisible());
      EXPECT_EQ(box.result(), 0);
    }
  }
}

// The locate dialog's three kinds, chosen by the macros in the missing
// path: its texts, what it starts with and what typing and browsing change.
TEST_F(InstallPages, LocateDialogKindsFollowTheMissingPath)
{
  const QString source = folder(QStringLiteral("media"));
  const QString product = folder(QStringLiteral("product"));
  const QString other = folder(QStringLiteral("other"));
  setInstallMacroText(QStringLiteral("SrcDir"), source);
  setInstallMacroText(QStringLiteral("DestDir"), product);

  // A missing file with neither macro: the file kind.
  {
    const QString missing = top.filePath(QStringLiteral("media/Setup.dat"));
    InstallFindFileDialog find(nullptr, missing);
    EXPECT_EQ(find.objectName(), QStringLiteral("install-get-source-directory-dialog"));
    EXPECT_EQ(find.kind(), InstallFindFileDialog::File);
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Locate File"));
    EXPECT_EQ(find.lineEdit()->text(), missing);
    const QString all = labelTexts(&find).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("<p>Cannot find the file named:<p>") + missing)) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("<p>Please locate the Setup.dat file and then click OK to continue. "
                                            "Click Cancel to terminate installation.")));
    find.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
    // A cancelled chooser leaves the path; typing changes it.
    ASSERT_TRUE(whileOpen<QFileDialog>([&] { find.onBrowse(); },
                                       [&](QFileDialog *chooser) { answerChooser(chooser, QString()); }));
    EXPECT_EQ(find.path(), missing);
    find.lineEdit()->clear();
    QTest::keyClicks(find.lineEdit(), other + QStringLiteral("/Setup.dat"));
    EXPECT_EQ(find.path(), other + QStringLiteral("/Setup.dat"));
    EXPECT_EQ(installMacroText(QStringLiteral("SrcDir")), source);
  }
  // The product folder kind: $(DestDir) in the path.
  {
    InstallFindFileDialog find(nullptr, QStringLiteral("$(DestDir)/bin/missing-tool"));
    EXPECT_EQ(find.kind(), InstallFindFileDialog::ProductFolder);
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Locate Morvalen for ARM Folder"));
    EXPECT_EQ(find.lineEdit()->text(), product);
    const QString all = labelTexts(&find).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Please locate the 'Morvalen for ARM 4.2' folder"))) << all.toStdString();
    find.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
    find.lineEdit()->clear();
    QTest::keyClicks(find.lineEdit(), other);
    EXPECT_EQ(installMacroText(QStringLiteral("DestDir")), other);
    EXPECT_EQ(find.path(), QStringLiteral("$(DestDir)/bin/missing-tool"));
    QString caption;
    ASSERT_TRUE(whileOpen<QFileDialog>([&] { find.onBrowse(); },
                                       [&](QFileDialog *chooser) {
                                         caption = chooser->windowTitle();
                                         answerChooser(chooser, product);
                                       }));
    EXPECT_EQ(caption, QStringLiteral("Please locate Morvalen for ARM folder."));
    EXPECT_EQ(QDir(installMacroText(QStringLiteral("DestDir"))).absolutePath(), product);
    EXPECT_EQ(QDir(find.lineEdit()->text()).absolutePath(), product);
    EXPECT_EQ(installMacroText(QStringLiteral("SrcDir")), source);
  }
  // The installation folder kind wins over the product folder's macro.
  {
    InstallFindFileDialog find(nullptr, QStringLiteral("$(SrcDir)/$(DestDir)"));
    EXPECT_EQ(find.kind(), InstallFindFileDialog::InstallationFolder);
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Locate Installation Folder"));
    EXPECT_EQ(find.lineEdit()->text(), source);
  }
}
