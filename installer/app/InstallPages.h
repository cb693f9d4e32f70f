#pragma once

#include "InstallConfigurationItem.h"
#include "InstallContext.h"
#include "InstallWizardDialog.h"

#include <QObject>
#include <QTreeWidgetItem>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;

// A check-box row standing for one configuration item: checking it selects
// the item, and the row follows the item's will-install state.
class InstallConfigurationItemCheckBox : public QObject, public QTreeWidgetItem
{
  Q_OBJECT

public:
  InstallConfigurationItemCheckBox(QTreeWidget *list, const QString &text, InstallConfigurationItem *item,
                                   const QString &description);

  QString name() const { return text(0); }
  const QString &description() const { return description_; }
  InstallConfigurationItem *item() const { return item_; }

  // Called by the list when the user changed the check mark.
  void stateChange(bool on);

public slots:
  void willInstallChanged(int on);

private:
  InstallConfigurationItem *item_;
  QString description_;
  bool applying_ = false;
};

// A text page over a list of check-box rows and the selected row's
// description.
class InstallCheckBoxDialog : public InstallTextDialog
{
  Q_OBJECT

public:
  InstallCheckBoxDialog(InstallApplication *application, const QString &title, const QString &subtitle,
                        const QString &text);

  InstallConfigurationItemCheckBox *addItem(const QString &name, const QString &description,
                                            InstallConfigurationItem *item);
  int count() const;
  QTreeWidget *list() const { return list_; }
  QLabel *descriptionLabel() const { return description_; }

public slots:
  void selectionChanged();

protected:
  // Rows for every item of the class that is shown in trees.
  QList<InstallConfigurationItem *> shownItems(const char *className) const;

private:
  QTreeWidget *list_;
  QLabel *description_;
};

class InstallAssociateFilesDialog : public InstallCheckBoxDialog
{
  Q_OBJECT

public:
  explicit InstallAssociateFilesDialog(InstallApplication *application);
};

class InstallEnvironmentVariablesDialog : public InstallCheckBoxDialog
{
  Q_OBJECT

public:
  explicit InstallEnvironmentVariablesDialog(InstallApplication *application);
};

class InstallOptionalDialog : public InstallCheckBoxDialog
{
  Q_OBJECT

public:
  explicit InstallOptionalDialog(InstallApplication *application);
};

class InstallChooseDestinationDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  explicit InstallChooseDestinationDialog(InstallApplication *application);
  void refresh();
  QLineEdit *lineEdit() const { return edit_; }

public slots:
  void browse();
  void textChanged(const QString &text);

private:
  QLineEdit *edit_;
};

class InstallProgramFolderDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  explicit InstallProgramFolderDialog(InstallApplication *application);
  void refresh();

public slots:
  void textChanged(const QString &text);

private:
  QLineEdit *edit_;
};

class InstallConfigurationDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  explicit InstallConfigurationDialog(InstallApplication *application);
  QButtonGroup *group() const { return group_; }

public slots:
  void update(int id);
  void installationModeChanged(InstallApplication::Mode mode);

private:
  QButtonGroup *group_;
};

// A row of the feature tree.
class CustomItem : public QObject, public QTreeWidgetItem
{
  Q_OBJECT

public:
  CustomItem(QTreeWidget *tree, QTreeWidgetItem *parent, InstallConfigurationItem *item);
  InstallConfigurationItem *item() const { return item_; }

public slots:
  void update();

private:
  InstallConfigurationItem *item_;
};

class InstallCustomSetupDialog : public InstallWizardDialog, public InstallConfigurationItemBuilder
{
  Q_OBJECT

public:
  explicit InstallCustomSetupDialog(InstallApplication *application);

  void *build(void *previous, InstallConfigurationItem *item) override;
  QTreeWidget *tree() const { return tree_; }
  QLabel *descriptionLabel() const { return description_; }

public slots:
  void onSelection(QTreeWidgetItem *row);
  void popupSelected(int id);
  void update();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void update(QTreeWidgetItem *row);

  QTreeWidget *tree_;
  QLabel *description_;
};

class InstallMaintenanceDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  explicit InstallMaintenanceDialog(InstallApplication *application);

public slots:
  void update(int id);
};

class InstallLicenseAgreementDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  InstallLicenseAgreementDialog(InstallApplication *application, const QString &agreement);
  bool accepted() const { return accepted_; }
  QButtonGroup *group() const { return group_; }

public slots:
  void buttonSelected(int id);

private:
  QButtonGroup *group_;
  bool accepted_ = false;
};

class InstallHelpDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  explicit InstallHelpDialog(InstallApplication *application);
};
