#include "SarnelInstallerApplication.h"

#include "InstallWizard.h"
#include "InstallWizardDialog.h"

#include "ProductIdentity.h"

SarnelInstallerApplication::SarnelInstallerApplication(const QStringList &arguments, QWidget *frame,
                                                       InstallWizard *wizard,
                                                       InstallStandardInstallerConfigurationList *list,
                                                       bool rootRequired, const QString &agreement,
                                                       const QString &launchLabel, const QString &launchCommand,
                                                       const QString &releaseNotes)
    : InstallStandardInstallerApplication(arguments, frame, wizard, list, rootRequired, agreement, launchLabel,
                                          launchCommand, releaseNotes)
{
  if (!isReady())
    return;
  if (auto *page = qobject_cast<InstallTextDialog *>(wizard->dialog(StartRemoveDialog)))
    page->setText(QStringLiteral("<p>To start removal of <b>") + QString::fromUtf8(productName()) +
                  QStringLiteral("</b>, click <b>Remove</b>.</p><br/><p>Please note, the uninstaller does not "
                                 "remove any user data such as settings or installed packages.</p><p>User data can "
                                 "be removed by selecting the <b>Tools &gt; Admin &gt; Remove All User Data...</b> "
                                 "option in <b>") +
                  QString::fromUtf8(tolmNameShort()) + QStringLiteral("</b>.</p>"));
}

QString sarnelLicenceAgreement()
{
  return QStringLiteral(
      "<h3>Morvalen for ARM 3.7 Licence Agreement</h3>"
      "<p>This licence agreement is between you and Tarvik Associates Limited (\"Tarvik\") and covers the "
      "software Morvalen for ARM, its programs, libraries, target descriptions, samples and documentation (the "
      "\"Software\").</p>"
      "<p><b>1. Licence.</b> Tarvik grants you a non-exclusive, non-transferable licence to install and use "
      "the Software on computers under your control for developing software for ARM processors.</p>"
      "<p><b>2. Restrictions.</b> You may not rent, lease or sublicense the Software, nor remove any notice of "
      "ownership from it. Programs you build with the Software, and the run-time libraries that the Software "
      "links into them, are yours to distribute.</p>"
      "<p><b>3. Ownership.</b> The Software is licensed, not sold. Tarvik and its licensors keep every right "
      "that this agreement does not grant to you.</p>"
      "<p><b>4. Third-party components.</b> Parts of the Software are made available under their own licences, "
      "which are installed with the Software; those licences take precedence for those parts.</p>"
      "<p><b>5. No warranty.</b> The Software is provided \"as is\", without warranty of any kind, express or "
      "implied, including fitness for a particular purpose.</p>"
      "<p><b>6. Limitation of liability.</b> Tarvik is not liable for any indirect, incidental or consequential "
      "damages arising from the use of the Software, to the extent the law allows.</p>"
      "<p><b>7. Termination.</b> This licence ends if you break its terms; you must then remove the Software "
      "from your computers.</p>"
      "<p>Copyright &copy; 2026 Tarvik Associates Limited. All rights reserved.</p>");
}
