#include "WorkspaceLinks.h"

#include <QUrl>

namespace WorkspaceLinks {

namespace {
std::function<void(const QString &)> &dispatcher()
{
  static std::function<void(const QString &)> d;
  return d;
}
} // namespace

void setDispatcher(std::function<void(const QString &)> d) { dispatcher() = std::move(d); }

bool hasDispatcher() { return bool(dispatcher()); }

void dispatch(const QString &link)
{
  if (dispatcher())
    dispatcher()(link);
}

bool isAllowed(const QString &link, Origin origin)
{
  const QString trimmed = link.trimmed();
  if (trimmed.isEmpty())
    return false;
  if (origin == UserContent)
    return true;
  // Downloaded text may only lead to web pages: no command links, no
  // script or data URLs, no local files or solutions.
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty())
    return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool open(const QString &link, Origin origin)
{
  if (!isAllowed(link, origin) || !dispatcher())
    return false;
  dispatcher()(link.trimmed());
  return true;
}

} // namespace WorkspaceLinks
