#pragma once
// The New Project wizard: a project template chosen from the installed
// project templates, its name and location, then the template's files and
// configurations to add; Finish makes the project (in a new solution or
// the loaded one), saves it and shows it in the Project Explorer as the
// active project.

#include "TolmWizard.h"

#include <QList>
#include <QMap>
#include <functional>
#include <memory>

class FileSelectorComboBox;
class NewDomProjectTemplate;
class PropertiesChooserDialog;
class PropertyValueList;
class QAbstractButton;
class ProjectElement;
class ProjectTemplates;
class QCheckBox;
class QTreeWidgetItem;
class SearchBox;
class TolmLineEdit;
class TolmListView;

class NewProjectDialog : public TolmWizard
{
  Q_OBJECT
public:
  // How the dialog starts: a new solution, a project added to the given
  // solution, or asking which of the two (first page "Create new project").
  enum Mode { NewSolution = 0, AddToSolution = 1, AskWhere = 2 };
  // solution: where the project goes; null for a new solution. Without a
  // mode: NewSolution when solution is null, else AddToSolution.
  explicit NewProjectDialog(QWidget *parent, ProjectElement *solution, int mode = -1);
  ~NewProjectDialog() override;

  TolmListView *templateList() const { return templateList_; }
  TolmLineEdit *nameEdit() const { return nameEdit_; }
  FileSelectorComboBox *locationBox() const { return locationBox_; }
  SearchBox *searchBox() const { return searchBox_; }
  QWidget *templatePage() const { return templatePage_; }
  QWidget *wherePage() const { return wherePage_; }
  QAbstractButton *newSolutionButton() const { return newSolutionButton_; }
  QAbstractButton *addToSolutionButton() const { return addToSolutionButton_; }
  bool isNewSolution() const { return newSolution_; }
  // Asked before a new solution replaces the loaded one; false cancels.
  void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
  int grouping() const { return grouping_; }
  // The files page: a group row per kind of choice, under it one checked
  // row per file or folder the template offers ("File name", "Path").
  TolmListView *filesList() const { return filesList_; }
  // The rows of the template's choices, in the order it offers them.
  const QList<QTreeWidgetItem *> &choiceItems() const { return choiceItems_; }
  QCheckBox *importAllFilesBox() const { return importAllFilesBox_; }
  TolmListView *configurationsList() const { return configurationsList_; }
  // The page of the template's "Common" settings ("Choose common project
  // settings"): shown only when the template leaves some to the user.
  QWidget *propertiesPage() const { return propertiesPage_; }
  PropertiesChooserDialog *propertiesChooser() const { return propertiesChooser_; }
  ProjectElement *createdProject() const { return createdProject_; }
  // The solution file written by Finish.
  QString solutionFile() const { return solutionFile_; }
  // Selects the row of the template with that description.
  bool selectTemplate(const QString &description);

public slots:
  void refresh();
  // Groups the templates by the column's key: 0 board manufacturer,
  // 1 processor manufacturer, 2 board.
  void projectHeaderClicked(int column);
  void projectCurrentChanged();
  void newSolutionButtonClicked();
  void addToSolutionButtonClicked();
  void showPage(QWidget *page) override;
  void next() override;
  void back() override;
  void accept() override;
  void reject() override;

private:
  bool validateTemplatePage();
  NewDomProjectTemplate *currentTemplate() const;
  void dropCreated();
  QString defaultDirectory() const;
  void proposeLocation();

  std::unique_ptr<ProjectTemplates> templates_;
  QList<NewDomProjectTemplate *> entries_;
  QMap<QTreeWidgetItem *, NewDomProjectTemplate *> itemTemplates_;
  ProjectElement *solution_ = nullptr;
  bool newSolution_ = false;
  ProjectElement *createdProject_ = nullptr;
  TolmListView *templateList_ = nullptr;
  TolmLineEdit *nameEdit_ = nullptr;
  FileSelectorComboBox *locationBox_ = nullptr;
  SearchBox *searchBox_ = nullptr;
  QWidget *templatePage_ = nullptr;
  QWidget *propertiesPage_ = nullptr;
  PropertiesChooserDialog *propertiesChooser_ = nullptr;
  std::unique_ptr<PropertyValueList> propertyValues_;
  QWidget *filesPage_ = nullptr;
  QWidget *configurationsPage_ = nullptr;
  TolmListView *filesList_ = nullptr;
  QList<QTreeWidgetItem *> choiceItems_;
  QCheckBox *importAllFilesBox_ = nullptr;
  TolmListView *configurationsList_ = nullptr;
  bool nameEdited_ = false, locationEdited_ = false;
  int grouping_ = 0;
  bool askWhere_ = false;
  QWidget *wherePage_ = nullptr;
  QAbstractButton *newSolutionButton_ = nullptr, *addToSolutionButton_ = nullptr;
  std::function<bool()> closeGuard_;
  // Closes the solution set aside for a new one (asking the close guard);
  // false when the guard refuses, the set-aside solution kept.
  bool closeParkedSolution();
  QString solutionFile_;
  QString proposedLocation_;
};
