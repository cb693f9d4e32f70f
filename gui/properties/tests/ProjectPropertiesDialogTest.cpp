// The project properties dialog and the properties chooser panel on the
// example solution.

#include "PropertiesTestSupport.h"

#include "ConfigurationComboBox.h"
#include "MessageBoxTitleLabel.h"
#include "NodePropertyValues.h"
#include "PropertiesChooserDialog.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyGridModel.h"
#include "PropertyListDialog.h"
#include "PropertyListView.h"
#include "PropertyValueList.h"
#include "SearchBox.h"
#include "TolmLabel.h"
#include "TolmLineEdit.h"

#include <QCheckBox>
#include <QTextBrowser>

namespace {

class ProjectPropertiesDialogTest : public HelloSolution
{
protected:
  QTreeWidgetItem *pageRow(PropertyListDialog &dialog, const QString &page, const QString &group = QString())
  {
    TolmListView *tree = dialog.pageTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem *p = tree->topLevelItem(i);
      if (p->text(0) != page)
        continue;
      if (group.isEmpty())
        return p;
      for (int j = 0; j < p->childCount(); ++j)
        if (p->child(j)->text(0) == group)
          return p->child(j);
    }
    return nullptr;
  }
  QList<PropertyGridItem *> rows(PropertyListView *grid)
  {
    QList<PropertyGridItem *> list;
    for (QTreeWidgetItem *item : grid->allItems())
      if (auto *row = dynamic_cast<PropertyGridItem *>(item))
        list << row;
    return list;
  }
};

TEST_F(ProjectPropertiesDialogTest, PagesGroupsSearchAndModifiedOnly)
{
  PropertyListDialog dialog(nullptr, project, "Common");
  EXPECT_EQ(dialog.objectName(), QStringLiteral("ProjectPropertiesDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Properties"));
  EXPECT_EQ(dialog.headingLabel()->text(), QStringLiteral("Project 'hello' Properties"));
  EXPECT_EQ(dialog.configurationBox()->currentText(), QStringLiteral("Common"));
  TolmListView *tree = dialog.pageTree();
  ASSERT_GT(tree->topLevelItemCount(), 2);
  QStringList pages;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    pages << tree->topLevelItem(i)->text(0);
  EXPECT_FALSE(pages.contains("Properties"));
  if (pages.contains("General"))
    EXPECT_EQ(pages.first(), QStringLiteral("General"));

  // A group row narrows the grid to that page and group.
  const PropertyClass *level = system->propertyClass("gcc_optimization_level");
  QTreeWidgetItem *group = pageRow(dialog, level->page(), level->group());
  ASSERT_NE(group, nullptr);
  tree->setCurrentItem(group);
  group->setSelected(true);
  ASSERT_FALSE(rows(dialog.grid()).isEmpty());
  for (PropertyGridItem *row : rows(dialog.grid())) {
    EXPECT_EQ(row->propertyValue()->propertyClass()->page(), level->page());
    EXPECT_EQ(row->propertyValue()->propertyClass()->group(), level->group());
  }
  ASSERT_NE(dialog.grid()->currentPropertyRow(), nullptr);
  EXPECT_TRUE(dialog.descriptionView()->toHtml().contains(dialog.grid()->currentPropertyRow()->text(0).toHtmlEscaped()));

  // A page with a search: rows of that page matching it.
  QTreeWidgetItem *page = pageRow(dialog, level->page());
  tree->setCurrentItem(page);
  page->setSelected(true);
  dialog.searchBox()->lineEdit()->setText("optimization");
  ASSERT_FALSE(rows(dialog.grid()).isEmpty());
  for (PropertyGridItem *row : rows(dialog.grid())) {
    EXPECT_EQ(row->propertyValue()->propertyClass()->page(), level->page());
    EXPECT_TRUE(PropertyGridModel::matchesWords(row->propertyValue(), {"optimization"}));
  }
  dialog.searchBox()->lineEdit()->clear();

  // Modified only: after the next pass of the event loop, unset project
  // values are gone and the selected group stays selected.
  tree->setCurrentItem(group);
  group->setSelected(true);
  const QString groupText = group->text(0);
  dialog.modifiedOnlyBox()->setChecked(true);
  QApplication::processEvents();
  ASSERT_FALSE(tree->selectedItems().isEmpty());
  EXPECT_EQ(tree->selectedItems().first()->text(0), groupText);
  QTreeWidgetItem *architecture = pageRow(dialog, system->propertyClass("arm_core_type")->page());
  ASSERT_NE(architecture, nullptr);
  tree->setCurrentItem(architecture);
  architecture->setSelected(true);
  bool sawCore = false;
  for (PropertyGridItem *row : rows(dialog.grid())) {
    if (PropertyGridModel::projectValue(row->propertyValue()))
      EXPECT_TRUE(PropertyGridModel::isSetSomewhere(row->propertyValue())) << row->text(0);
    sawCore |= row->propertyValue()->propertyClass()->name() == QLatin1String("arm_core_type");
  }
  EXPECT_TRUE(sawCore);
}

TEST_F(ProjectPropertiesDialogTest, DescriptionNamesWhatItInherits)
{
  PropertyListDialog dialog(nullptr, project, "Debug");
  dialog.grid()->selectPropertyNamed(system->propertyClass("c_preprocessor_definitions")->shortDescription());
  dialog.propertySelected(dialog.grid()->currentItem());
  const QString text = dialog.descriptionView()->toPlainText();
  EXPECT_TRUE(text.contains("Inherits")) << text;
  EXPECT_TRUE(text.contains("\"DEBUG\" from solution in Debug configuration")) << text;
}

TEST_F(ProjectPropertiesDialogTest, ChooserPanelAndPictures)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Common"));
  PropertiesChooserDialog chooser(nullptr, values.get());
  EXPECT_EQ(chooser.grid()->rowCount(), values->size());
  EXPECT_TRUE(chooser.descriptionLabel()->text().startsWith("<b>"));

  PropertyListDialog dialog(nullptr, project, "Debug");
  dialog.resize(900, 620);
  const PropertyClass *level = system->propertyClass("gcc_optimization_level");
  QTreeWidgetItem *group = pageRow(dialog, level->page(), level->group());
  ASSERT_NE(group, nullptr);
  dialog.pageTree()->setCurrentItem(group);
  group->setSelected(true);
  dialog.show();
  QApplication::processEvents();
  ASSERT_TRUE(dialog.grab().save(screensDirectory() + "/project-properties-dialog.png"));
  dialog.reject();
}

} // namespace

#include "ProjectPropertiesRun.h"
#include "PropertyWindowServices.h"
#include "TolmMessageBox.h"

namespace {

TEST_F(ProjectPropertiesDialogTest, CancelOffersToForgetTheChanges)
{
  const PropertyClass *level = system->propertyClass("gcc_optimization_level");
  // The question is asked while its show-again setting is on; off, it
  // takes "Yes" at once.
  option("Project Explorer/Confirm Reject Property Changes")->setValue(QStringLiteral("Yes"));
  QList<ProjectElement *> reported;
  PropertyWindowServices::setProjectChangeListener([&](ProjectElement *node) { reported << node; });
  auto edit = [&](int answer) {
    return [this, level, answer](PropertyListDialog *dialog) {
      dialog->grid()->showProperties(dialog->values(), dialog, QString(), QString(), true, QString(), false);
      PropertyGridItem *row = dialog->grid()->rowFor(level);
      EXPECT_NE(row, nullptr);
      if (row)
        row->setValue(row->propertyValue(), QStringLiteral("Level 1"));
      return answer;
    };
  };
  struct Case
  {
    int dialogAnswer, boxAnswer;
    bool kept;
    int questions;
  } cases[] = {
    {QDialog::Accepted, TolmDialog::Yes, true, 0},
    {QDialog::Rejected, TolmDialog::No, true, 1},
    {QDialog::Rejected, TolmDialog::Yes, false, 1},
  };
  for (const Case &c : cases) {
    system->resetProperty(project, level, "Common");
    system->clearChangeLog();
    int questions = 0;
    TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
      ++questions;
      EXPECT_TRUE(box.text().contains("forget changes")) << box.text();
      return c.boxAnswer;
    });
    ProjectPropertiesRun::DialogRunner old = ProjectPropertiesRun::setDialogRunner(edit(c.dialogAnswer));
    const bool accepted = ProjectPropertiesRun::run(nullptr, project);
    ProjectPropertiesRun::setDialogRunner(old);
    TolmMessageBox::setAnswerer(previous);
    EXPECT_EQ(accepted, c.dialogAnswer == QDialog::Accepted);
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(ProjectSystem::localPropertyValue(project, level, "Common") == QLatin1String("Level 1"), c.kept)
        << c.dialogAnswer << " " << c.boxAnswer;
  }
  PropertyWindowServices::setProjectChangeListener(nullptr);
  EXPECT_FALSE(reported.isEmpty());
}

} // namespace
