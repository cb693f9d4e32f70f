#include "HelpLinks.h"

#include "HostPlatform.h"
#include "ProductIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace
{
QString &helpDirectoryOverride()
{
  static QString directory;
  return directory;
}
}

QString helpDirectory()
{
  if (!helpDirectoryOverride().isEmpty())
    return helpDirectoryOverride();
  return installDirectory() + QStringLiteral("/html");
}

void setHelpDirectory(const QString &directory) { helpDirectoryOverride() = directory; }

QString helpHomePage() { return helpDirectory() + QStringLiteral("/home.htm"); }

QString helpBinaryPath(const QString &contentsFile)
{
  const QFileInfo info(contentsFile);
  QString base = info.fileName();
  const int dot = base.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    base.truncate(dot);
  return info.path() + QLatin1Char('/') + base + QStringLiteral(".bin");
}

bool isExternalHelpLink(const QString &link)
{
  const QString scheme = QUrl(link).scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         link.endsWith(QLatin1String(".pdf"));
}

QString resolveHelpLink(const QString &link)
{
  if (link.isEmpty())
    return link;
  const QUrl url(link);
  const QString scheme = url.scheme();
  // A one-letter scheme is a drive letter of a plain path.
  if (!scheme.isEmpty() && scheme.size() > 1 && scheme != QLatin1String("file"))
    return link;
  QString path = link;
  QString fragment;
  if (scheme == QLatin1String("file"))
    path = url.path();
  const int hash = scheme == QLatin1String("file") ? -1 : path.indexOf(QLatin1Char('#'));
  if (scheme == QLatin1String("file") && url.hasFragment())
    fragment = QLatin1Char('#') + url.fragment();
  if (hash >= 0) {
    fragment = path.mid(hash);
    path.truncate(hash);
  }
  if (path.isEmpty())
    return link;
  if (QDir::isRelativePath(path))
    path = QDir(helpDirectory()).absoluteFilePath(path);
  return QDir::cleanPath(path) + fragment;
}

void processConditionalMarkup(QString &text)
{
  static const QString ide = QString::fromLatin1(tolmNameShort());
  static const QString platform = QString::fromLatin1(platformName());
  // The end markers that no hidden block took are the ends of shown blocks
  // (or strays): mark-up, never text of the page.
  const auto blankEndMarkers = [&text] {
    for (qsizetype at = text.indexOf(QLatin1String("#endhtmlif")); at >= 0;
         at = text.indexOf(QLatin1String("#endhtmlif"), at + 10))
      for (qsizetype i = at; i < at + 10; ++i)
        text[i] = QLatin1Char(' ');
  };
  qsizetype pos = 0;
  for (;;) {
    const qsizetype start = text.indexOf(QLatin1String("#htmlif"), pos);
    if (start < 0) {
      blankEndMarkers();
      return;
    }
    const qsizetype open = text.indexOf(QLatin1Char('('), start);
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0) {
      pos = start + 7;
      continue;
    }
    const QString keyword = text.mid(start, open - start);
    const QStringList names = text.mid(open + 1, close - open - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool hide;
    if (keyword == QLatin1String("#htmlif ide=") || keyword == QLatin1String("#htmlif "))
      hide = !names.contains(ide);
    else if (keyword == QLatin1String("#htmlif platform="))
      hide = !names.contains(platform);
    else if (keyword == QLatin1String("#htmlifnot ide=") || keyword == QLatin1String("#htmlifnot "))
      hide = names.contains(ide);
    else if (keyword == QLatin1String("#htmlifnot platform="))
      hide = names.contains(platform);
    else {
      pos = start + 7;
      continue;
    }
    if (!hide) {
      // A shown block keeps its contents; its directive is blanked (the
      // text keeps its length).
      for (qsizetype i = start; i <= close; ++i)
        text[i] = QLatin1Char(' ');
      pos = close + 1;
      continue;
    }
    const qsizetype end = text.indexOf(QLatin1String("#endhtmlif"), start);
    if (end < 0) {
      blankEndMarkers();
      return;
    }
    for (qsizetype i = start; i < end + 10; ++i)
      text[i] = QLatin1Char(' ');
    pos = end;
  }
}
