#pragma once
// The installed versions of the product family, from the installer's
// records in the user's Qt settings, and the launcher that starts the
// version that suits a file.

#include "VersionNumber.h"

#include <QButtonGroup>
#include <QDialog>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TolmInstallation
{
  QString product;
  VersionNumber version;
  QString executable;
};

// The product edition names of a family code (0: all of them).
QStringList productEditions(int familyCode);
// companyName + "/Sarnel Launcher/Last Selected/" + code + "/" + entry.
QString launcherSettingsKey(int familyCode, const QString &entryName);
void parseVersionText(const QString &text, int &major, int &minor, int &revision, QString &suffix, int &build);
VersionNumber versionFromText(const QString &text);

class TolmInstallations
{
public:
  TolmInstallations(int familyCode, bool latestOnly);
  // An empty list, for tests.
  TolmInstallations() = default;
  virtual ~TolmInstallations();

  // Adds a record when the executable exists; true when it is the running
  // installation (this product, this major.minor).
  bool addInstallation(const QString &product, const QString &versionKey, const QString &executable);
  void finish(bool latestOnly, bool runningFound, int familyCode);

  const std::vector<std::unique_ptr<TolmInstallation>> &list() const { return list_; }
  int count() const { return int(list_.size()); }
  const TolmInstallation *at(int i) const { return list_[size_t(i)].get(); }

private:
  void insertSorted(std::unique_ptr<TolmInstallation> record);
  std::vector<std::unique_ptr<TolmInstallation>> list_;
};

// Whether an installation record is the running one: this product name and
// the same major.minor version.
bool isRunningInstallation(const TolmInstallation &installation);

// Starts an installation's program with the arguments, not waiting.
// Returns false (with the reason) when it could not be started.
bool startInstallation(const TolmInstallation &installation, const QStringList &arguments, QString *error = nullptr);

class TolmChooserRadioButton : public QRadioButton
{
  Q_OBJECT
public:
  TolmChooserRadioButton(const TolmInstallation *installation, QButtonGroup *group, QWidget *parent);
  const TolmInstallation *installation() const { return installation_; }

private:
  const TolmInstallation *installation_;
};

class TolmChooserDialog : public QDialog
{
  Q_OBJECT
public:
  TolmChooserDialog(const TolmInstallations &installations, int familyCode, QWidget *parent = nullptr);
  const TolmInstallation *selection() const { return selection_; }
  QList<TolmChooserRadioButton *> buttons() const { return buttons_; }

public slots:
  void onOk();
  void onCancel();
  void buttonClicked();

private:
  int familyCode_;
  const TolmInstallation *selection_ = nullptr;
  QList<TolmChooserRadioButton *> buttons_;
};

// What the launcher did with a file named on the command line.
enum class LauncherResult
{
  GoOn,        // this instance goes on starting
  Started,     // another installation was started: this one ends
  Cancelled    // the user cancelled the chooser: this one ends
};

// The launcher's decision for a file.  The chooser (when several versions
// suit the file) is asked through the choice function, which returns the
// chosen record or null when cancelled; the default shows the dialog.
// A failure to start the chosen installation is reported and this
// instance goes on.
typedef std::function<const TolmInstallation *(const TolmInstallations &, int familyCode)> InstallationChooser;
LauncherResult runLauncher(const QString &file, bool latestOnly, const InstallationChooser &chooser = {});
// The family code of a file: a solution's root "target" attribute, else 0.
int familyCodeOfFile(const QString &file);
