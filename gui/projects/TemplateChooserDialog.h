#pragma once
// Chooses a project template by name for a templated project of a solution
// being opened: a type-to-narrow list of the template names, each with its
// description ("Search Project Templates"), and whether the choice goes for
// every further project of the solution.

#include "TolmDialog.h"

#include <QStringList>

class ChoiceNarrowingWidget;
class ProjectTemplates;
class QCheckBox;
class QLabel;

class TemplateChooserDialog : public TolmDialog
{
  Q_OBJECT
public:
  // label: the text above the list; empty gives "Select a template for the
  // project '<projectName>'".  initialText narrows the list at once.
  TemplateChooserDialog(QWidget *parent, ProjectTemplates *templates, const QString &projectName,
                               const QString &initialText, const QStringList &templateNames,
                               const QString &label = QString());

  ChoiceNarrowingWidget *chooser() const { return chooser_; }
  QLabel *label() const { return label_; }
  QCheckBox *allProjectsBox() const { return allProjects_; }
  // The template name of the selected row; empty without one.
  QString templateName() const;
  bool useForAllProjects() const;

  // Every non-empty template name of the templates, in index order.
  static QStringList templateNames(const ProjectTemplates *templates);

private:
  QStringList names_;
  ChoiceNarrowingWidget *chooser_ = nullptr;
  QLabel *label_ = nullptr;
  QCheckBox *allProjects_ = nullptr;
};
