#pragma once

#include <QObject>
#include <QString>

class ProjectElement;
class TolmWizard;

// An entry of the New Project list: the texts the list shows, and how the
// project is made.  The base creates a plain project of its type.
class NewProjectTemplate : public QObject
{
public:
  explicit NewProjectTemplate(QObject *parent);
  ~NewProjectTemplate() override;

  virtual QString cpuName() const { return cpuName_; }
  virtual QString cpuManufacturer() const { return cpuManufacturer_; }
  virtual QString boardName() const { return boardName_; }
  virtual QString boardManufacturer() const { return boardManufacturer_; }
  virtual QString projectType() const { return projectType_; }
  virtual QString description() const { return description_; }
  // The name of the entry's icon.
  virtual QString icon() const { return icon_; }
  virtual bool hasSettingsPages() const;
  // The wizard's pages belong to the dialog; the choices they collect are
  // handed to finishProject.
  virtual void addSettingsPages(TolmWizard *wizard);
  virtual void finishProject(ProjectElement *solution, ProjectElement *project,
                             bool *importAllFiles);
  // An executable or library project gets the solution's "Debug" and
  // "Release" configurations when they are missing.
  virtual ProjectElement *createProject(ProjectElement *solution, const QString &name,
                                        const QString &directory);

protected:
  QString cpuName_, cpuManufacturer_, boardName_, boardManufacturer_, projectType_,
      description_;
  QString icon_ = QStringLiteral("project");
};
