#pragma once
// Opening a URL in the user's external web browser.  The browser command
// line is split into words (double and single quotes group words, a
// backslash escapes the next character) and the URL is appended as one
// more argument: no shell ever sees the URL.

#include <QString>
#include <QStringList>

#include <functional>

struct BrowserCommand {
  QString program;
  QStringList arguments;
  bool isValid() const { return !program.isEmpty(); }
};

// The words of a command line as a POSIX shell would split them, without
// expansions of any kind.
QStringList splitBrowserCommandLine(const QString &line);

// The program and arguments that open the URL with the command line; an
// invalid command when the line has no words.
BrowserCommand browserCommand(const QString &commandLine, const QString &url);

enum class BrowserStart { Started, NoCommand, Failed };

// Starts the command without waiting for it.
BrowserStart startExternalBrowser(const QString &commandLine, const QString &url);

// Opens the URL with the command of the setting "Environment/External Web
// Browser" and reports a missing command or a failed start in a message
// box.  An empty URL does nothing.
void externalBrowserShowURL(const QString &url);

// Where message boxes send the links of their text; externalBrowserShowURL
// unless the main window (or a test) installs another handler.  Returns the
// previous handler; an empty function restores the default.
typedef std::function<void(const QString &url)> LinkHandler;
LinkHandler setLinkHandler(LinkHandler handler);
void openLink(const QString &url);
