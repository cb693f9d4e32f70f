#pragma once
// The dialogs of the project import command: the project-template chooser
// and the "Set Project Properties" dialog over the rows a template asks the
// user to choose, and the command itself (file dialog, import, the path of
// the solution to open).

#include "ProjectImportInterface.h"
#include "TolmDialog.h"

#include <functional>

class ImportProjectProperties;
class ProjectSystem;
class QCheckBox;
class QListWidget;
class QTreeWidget;

class ImportProjectDialog : public TolmDialog
{
  Q_OBJECT
public:
  ImportProjectDialog(ImportProjectProperties &properties, QWidget *parent = nullptr);

  QTreeWidget *propertyList() const { return list_; }
  QCheckBox *useForAllBox() const { return useForAll_; }
  // Sets row's value as its editor would.
  void editRow(int row, const QString &value);

public slots:
  void reject() override;

private:
  ImportProjectProperties &properties_;
  QTreeWidget *list_;
  QCheckBox *useForAll_;
};

class ProjectTemplateChooserDialog : public TolmDialog
{
  Q_OBJECT
public:
  ProjectTemplateChooserDialog(const QString &caption, const QString &projectName, const QStringList &candidates,
                               QWidget *parent = nullptr);
  QListWidget *templateList() const { return list_; }
  QCheckBox *rememberBox() const { return remember_; }
  QString chosen() const;

private:
  QListWidget *list_;
  QCheckBox *remember_;
};

// The IDE's answers to an import's questions, through the two dialogs.
class DialogProjectImportInterface : public ProjectImportInterface
{
public:
  explicit DialogProjectImportInterface(QWidget *parent) : parent_(parent) {}
  bool chooseTemplate(const QString &caption, const QString &projectName, const QStringList &candidates,
                      QString &chosen, bool &remember) override;
  bool editImportProperties(ImportProjectProperties &properties, bool &useForAll) override;

  // The dialogs' seam for tests: fills and answers a shown dialog.
  static void setDialogRunner(std::function<bool(TolmDialog &)> runner);

private:
  QWidget *parent_;
};

// The import command: the file dialog (caption "Open uVision/EWARM
// Project", starting in the directory given), then the import.  Returns the
// solution file to open, empty when there is none.  Errors are shown and
// give an empty path; what the import left out is shown too.
QString runImportProjectCommand(QWidget *parent, ProjectSystem &system, const QString &startDirectory,
                                const std::function<QString()> &fileChooser = {});
