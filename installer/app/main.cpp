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

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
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

void printUsage()
{
  std::fputs("Usage: installer [options]\n"
             "Installs, upgrades, modifies, repairs or removes Morvalen for ARM through its\n"
             "wizard; it needs a display.\n"
             "\n"
             "Options:\n"
             "  -modify                 change the installed features\n"
             "  -remove                 remove the installation (as bin/uninstall does)\n"
             "  -repair                 install the installed features again\n"
             "  -no-upgrade             install afresh where an installation is found\n"
             "  --data-file <file>      install from the package archive <file>\n"
             "  --data-offset <hex>     where the archive starts inside the data file\n"
             "  --user-mode-install     install for this user, without root\n",
             stderr);
}

// Without a display the windowing system cannot start (Qt would abort):
// the installer says so instead.
bool isSet(const char *name)
{
  const char *value = std::getenv(name);
  return value && *value;
}

// Whether the X server DISPLAY names answers: Qt's own connection would
// otherwise end the program in an abort.  The X library is the one Qt's
// X platform uses; without it that platform cannot start either.
bool canOpenXDisplay()
{
  void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb)
    return false;
  using Connect = void *(*)(const char *, int *);
  using HasError = int (*)(void *);
  using Disconnect = void (*)(void *);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool opened = false;
  if (connect && hasError && disconnect) {
    int screen = 0;
    void *connection = connect(std::getenv("DISPLAY"), &screen);
    opened = connection && hasError(connection) == 0;
    if (connection)
      disconnect(connection);
  }
  dlclose(xcb);
  return opened;
}

enum class DisplayState { Usable, NotSet, CannotOpen };

DisplayState displayState()
{
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) {
    if (std::strncmp(platform, "xcb", 3) == 0)
      return !isSet("DISPLAY") ? DisplayState::NotSet : canOpenXDisplay() ? DisplayState::Usable : DisplayState::CannotOpen;
    if (std::strncmp(platform, "wayland", 7) == 0)
      return isSet("WAYLAND_DISPLAY") ? DisplayState::Usable : DisplayState::NotSet;
    // offscreen, vnc and the like need no session.
    return DisplayState::Usable;
  }
  if (isSet("DISPLAY")) {
    if (canOpenXDisplay())
      return DisplayState::Usable;
    return isSet("WAYLAND_DISPLAY") ? DisplayState::Usable : DisplayState::CannotOpen;
  }
  return isSet("WAYLAND_DISPLAY") ? DisplayState::Usable : DisplayState::NotSet;
}

} // namespace

int main(int argc, char **argv)
{
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-help") == 0 || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printUsage();
      return 1;
    }
  }
  switch (displayState()) {
  case DisplayState::Usable:
    break;
  case DisplayState::NotSet:
    std::fputs("error: no display to show the installer on (DISPLAY is not set)\n\n", stderr);
    printUsage();
    return 1;
  case DisplayState::CannotOpen:
    std::fprintf(stderr, "error: cannot open the display \"%s\" to show the installer on\n\n", std::getenv("DISPLAY"));
    printUsage();
    return 1;
  }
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
  // the user's data folder: the application sets that up.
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
