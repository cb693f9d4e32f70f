#pragma once
// The New Project wizard: a project template chosen from the installed
// project templates, its name and location, then the template's files and
// configurations to add; Finish makes the project (in a new solution or
// the loaded one), saves it and shows it in the Project Explorer as the
// active project.

#include "TolmWizard.h"

#include <QList>
#include <QMap>
#include <memory>

class FileSelectorComboBox;
class NewDomProjectTemplate;
class ProjectElement;
class ProjectTemplates;
class QListWidget;
class QTreeWidgetItem;
class SearchBox;
class TolmLineEdit;
class TolmListView;

class NewProjectDialog : public TolmWizard
{
  Q_OBJECT
public:
  // solution: where the project goes; null for a new solution.
  explicit NewProjectDialog(QWidget *parent, ProjectElement *solution);
  ~NewProjectDialog() override;

  TolmListView *templateList() const { return templateList_; }
  TolmLineEdit *nameEdit() const { return nameEdit_; }
  FileSelectorComboBox *locationBox() const { return locationBox_; }
  SearchBox *searchBox() const { return searchBox_; }
  QWidget *templatePage() const { return templatePage_; }
  QListWidget *filesList() const { return filesList_; }
  QListWidget *configurationsList() const { return configurationsList_; }
  ProjectElement *createdProject() const { return createdProject_; }
  // The solution file written by Finish.
  QString solutionFile() const { return solutionFile_; }
  // Selects the row of the template with that description.
  bool selectTemplate(const QString &description);

public slots:
  void refresh();
  void projectCurrentChanged();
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
  QWidget *filesPage_ = nullptr;
  QWidget *configurationsPage_ = nullptr;
  QListWidget *filesList_ = nullptr;
  QListWidget *configurationsList_ = nullptr;
  bool nameEdited_ = false, locationEdited_ = false;
  QString solutionFile_;
  QString proposedLocation_;
};
