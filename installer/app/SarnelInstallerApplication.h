#pragma once

#include "InstallStandardInstallerApplication.h"

// The product's installer: the standard one, with the removal page telling
// where the user's own data is removed.
class SarnelInstallerApplication : public InstallStandardInstallerApplication
{
  Q_OBJECT

public:
  SarnelInstallerApplication(const QStringList &arguments, QWidget *frame, InstallWizard *wizard,
                             InstallStandardInstallerConfigurationList *list, bool rootRequired,
                             const QString &agreement, const QString &launchLabel, const QString &launchCommand,
                             const QString &releaseNotes);
};

// The licence statement the agreement page shows, as rich text.
QString sarnelLicenceAgreement();
