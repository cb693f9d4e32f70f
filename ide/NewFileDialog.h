#pragma once
// The New File dialog: the file templates by category, a description of
// the chosen one, the file's name and folder; OK creates the empty file
// and, with a target node, adds it to the project there.

#include "TolmDialog.h"

#include <QList>
#include <QPixmap>
#include <QString>

class ProjectElement;
class QLabel;
class QListWidget;
class TolmLineEdit;

struct NewFileTemplate
{
  QString category, name, description, extension;
  QPixmap icon;
};

class NewFileDialog : public TolmDialog
{
  Q_OBJECT
public:
  NewFileDialog(QWidget *parent, ProjectElement *target);

  ProjectElement *target() const { return target_; }
  void addTemplate(const NewFileTemplate &entry);
  const QList<NewFileTemplate> &templates() const { return templates_; }
  // The list's texts, "name (.ext)" each, and the chosen row.
  QListWidget *templateList() const { return list_; }
  TolmLineEdit *nameEdit() const { return name_; }
  TolmLineEdit *folderEdit() const { return folder_; }
  // Chooses "C File (.c)", else the first entry (after the templates are
  // added).
  void preselect();
  // The file OK makes: folder / name . extension.
  QString chosenPath() const;
  QString createdPath() const { return created_; }
  // The node OK added below the target (null without a target).
  ProjectElement *addedNode() const { return addedNode_; }

public slots:
  // OK creates the file; a failure keeps the dialog open.
  void done(int code) override;

private:
  void templateChosen();
  bool addToProject(const QString &path);
  ProjectElement *target_;
  QList<NewFileTemplate> templates_;
  QListWidget *list_;
  QLabel *description_;
  TolmLineEdit *name_;
  TolmLineEdit *folder_;
  QString created_;
  ProjectElement *addedNode_ = nullptr;
};
