#include "ClangInterface.h"

#include "ClangDLL.h"
#include "ClangServer.h"
#include "HException.h"
#include "HostPlatform.h"

#include <QFile>
#include <QFileInfo>

ClangInterface *clangBridge = nullptr;
const char *const clangUnsupportedMessage = "Clang is not supported on this OS version";

namespace {
bool configuredServer = true;
QString configuredPath;
} // namespace

ClangInterface::~ClangInterface() = default;

bool isClangSupported()
{
  return true;
}

void setClangConfiguration(bool useServer, const QString &libclangPath)
{
  configuredServer = useServer;
  configuredPath = libclangPath;
}

QString defaultLibclangPath()
{
  const QByteArray fromEnvironment = qgetenv("LIBCLANG");
  if (!fromEnvironment.isEmpty())
    return QString::fromLocal8Bit(fromEnvironment);
  const QString installed = installDirectory() + QStringLiteral("/llvm/bin/libclang.so");
  if (!installDirectory().isEmpty() && QFileInfo::exists(installed))
    return installed;
  return QStringLiteral(MORVALEN_LIBCLANG);
}

ClangInterface *createClangBridge(QString *message)
{
  if (!isClangSupported() || configuredPath.isEmpty())
    return nullptr;
  try {
    if (configuredServer)
      return new ClangServer(configuredPath.toUtf8());
    auto *bridge = new ClangDLL(configuredPath.toUtf8());
    if (!bridge->usable()) {
      if (message)
        *message = bridge->problem();
      delete bridge;
      return nullptr;
    }
    return bridge;
  } catch (const HException &failure) {
    if (message)
      *message = QString::fromUtf8(failure.text());
    return nullptr;
  }
}
