#include "STAPLScriptFileType.h"

#include "STAPLPlayer.h"

#include <QFile>

QStringList STAPLScriptFileType::extensions()
{
  return {QStringLiteral("jam"), QStringLiteral("stapl"), QStringLiteral("stp")};
}

bool STAPLScriptFileType::isScript(const QString &path)
{
  for (const QString &e : extensions())
    if (path.endsWith(QLatin1Char('.') + e))
      return true;
  return false;
}

bool STAPLScriptFileType::run(const QString &path, int *exitCode)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (showOpenError)
      showOpenError(QStringLiteral("Can't open file"), QStringLiteral("%1\n\nCan't open file for reading.").arg(path));
    return false;
  }
  // Scripts are 8-bit text.
  const QString text = QString::fromLatin1(file.readAll());
  file.close();
  STAPLPlayer player;
  if (preparePlayer)
    preparePlayer(player);
  const int code = player.run(path, text);
  if (exitCode)
    *exitCode = code;
  return true;
}
