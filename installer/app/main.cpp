// The installer: installs, upgrades, modifies, repairs and removes the
// product, one instance at a time.
#include "ConfigurationList.h"
#include "InstallCheckMessageBox.h"
#include "InstallCommandLine.h"
#include "InstallContext.h"
#include "InstallDesktopItems.h"
#include "InstallUserFiles.h"
#include "InstallWizard.h"
#include "SarnelInstallerApplication.h"

#include "ProductIdentity.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// The socket of one product version's installer for this user: in the
// session's runtime folder when there is one.
QString instanceName()
{
  QString key = QStringLiteral("%1 %2 %3%4 Setup")
                    .arg(QString::fromUtf8(companyName()), QString::fromUtf8(tolmName()),
                         QString::fromUtf8(majorVersionString()), QString::fromUtf8(minorVersionString()));
  key.replace(QLatin1Char(' '), QLatin1Char('-'));
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
    return runtime + QLatin1Char('/') + key;
  return key + QStringLiteral("-%1").arg(geteuid());
}

} // namespace

int main(int argc, char **argv)
{
  QApplication application(argc, argv);
  const QString name = instanceName();
  {
    QLocalSocket other;
    other.connectToServer(name);
    if (other.waitForConnected(1000)) {
      other.write("", 0);
      other.waitForBytesWritten(5000);
      other.disconnectFromServer();
      return 0;
    }
  }
  QLocalServer::removeServer(name);
  QLocalServer server;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  server.listen(name);

  qInstallMessageHandler(discardMessages);
  QApplication::setFont(QFont(QStringLiteral("Sans"), 10));
  QCoreApplication::setOrganizationName(QString::fromUtf8(companyName()));
  QCoreApplication::setApplicationName(QStringLiteral("installer"));
  const QStringList arguments = QCoreApplication::arguments();
  defineInstallMacros(QCoreApplication::applicationFilePath());
  // A per-user installation registers its desktop entry and file types in
  // the user's data folder.
  if (InstallCommandLine::parse(arguments).userMode) {
    const QString data = userModeApplicationDirectory();
    for (const char *folder : {"/applications", "/mime/packages", "/icons/hicolor/256x256/mimetypes"})
      QDir().mkpath(data + QString::fromLatin1(folder));
    setFreeDesktopDataDirectory(data);
  }
  installInstallerQuestions();

  auto *wizard = new ClassicInstallWizard(nullptr, QPixmap());
  QObject::connect(&server, &QLocalServer::newConnection, wizard, [&server, wizard] {
    while (QLocalSocket *socket = server.nextPendingConnection())
      socket->deleteLater();
    wizard->raise();
    wizard->activateWindow();
  });
  int status = 1;
  {
    ConfigurationList list;
    SarnelInstallerApplication installer(arguments, nullptr, wizard, &list, true, sarnelLicenceAgreement(),
                                         QString(), QString(), QString());
    status = installer.run();
  }
  giveSettingsBackToInvokingUser(QProcessEnvironment::systemEnvironment());
  return status;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, D-Bus, GLib and xcb keep their caches until the process ends;
// they are not leaks of this program.
extern "C" const char *__lsan_default_suppressions()
{
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libgio-2.0.so\nleak:libxcb\n";
}
#endif
