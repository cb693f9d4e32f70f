#pragma once

#include <QString>

#include <functional>

// Where the workspace windows (dashboard, news, history lists, release
// notice) send the links the user clicks.  The main window installs its
// link dispatch; every link goes through open(), which keeps links that
// came with downloaded content (news items, release lists) to web pages:
// such a link never names a command or a local file.
namespace WorkspaceLinks {

enum Origin {
  UserContent,      // the user's own histories, pinned projects and links
  DownloadedContent // news feeds, release lists and other downloaded text
};

void setDispatcher(std::function<void(const QString &link)> dispatcher);
bool hasDispatcher();
// Hands an allowed link to the dispatcher.
void dispatch(const QString &link);
// True when a link of that origin may be handed to the dispatcher.
bool isAllowed(const QString &link, Origin origin);
// Hands the link to the dispatcher when allowed; false when refused or when
// no dispatcher is installed.
bool open(const QString &link, Origin origin);

} // namespace WorkspaceLinks
