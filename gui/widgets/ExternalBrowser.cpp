#include "ExternalBrowser.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TolmMessageBox.h"

#include <QProcess>

QStringList splitBrowserCommandLine(const QString &line) {
  QStringList words;
  QString word;
  bool inWord = false;
  QChar quote;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      else if (c == QLatin1Char('\\') && quote == QLatin1Char('"') && i + 1 < line.size() &&
               (line[i + 1] == QLatin1Char('"') || line[i + 1] == QLatin1Char('\\')))
        word += line[++i];
      else
        word += c;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      inWord = true;
    } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
      word += line[++i];
      inWord = true;
    } else if (c.isSpace()) {
      if (inWord)
        words << word;
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words << word;
  return words;
}

BrowserCommand browserCommand(const QString &commandLine, const QString &url) {
  QStringList words = splitBrowserCommandLine(commandLine);
  BrowserCommand command;
  if (words.isEmpty())
    return command;
  command.program = words.takeFirst();
  command.arguments = words;
  command.arguments << url;
  return command;
}

BrowserStart startExternalBrowser(const QString &commandLine, const QString &url) {
  const BrowserCommand command = browserCommand(commandLine, url);
  if (!command.isValid())
    return BrowserStart::NoCommand;
  // startDetached runs the program itself (execve), never through a shell.
  return QProcess::startDetached(command.program, command.arguments) ? BrowserStart::Started
                                                                    : BrowserStart::Failed;
}

void externalBrowserShowURL(const QString &url) {
  if (url.isEmpty())
    return;
  QString commandLine;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = settings->option(QStringLiteral("Environment/External Web Browser")))
      commandLine = value->valueText();
  const QString where = QStringLiteral(
      "<b>Tools > Options</b> and setting <b>Environment > Web Browser Options > External Web Browser</b>");
  switch (startExternalBrowser(commandLine, url)) {
  case BrowserStart::Started:
    break;
  case BrowserStart::NoCommand:
    TolmMessageBox::run(TolmMessageBox::Warning, nullptr, QStringLiteral("Warning"),
                        QStringLiteral("No external web browser command line specified."),
                        QStringLiteral("<p>You can select the external web browser command line by clicking %1 "
                                       "environment option.</p>")
                            .arg(where),
                        TolmDialog::Ok);
    break;
  case BrowserStart::Failed:
    TolmMessageBox::run(TolmMessageBox::Critical, nullptr, QString(),
                        QStringLiteral("Cannot start external web browser"),
                        QStringLiteral("<p>You can select the external web browser command line by choosing %1 "
                                       "to your preferred browser.</p>")
                            .arg(where),
                        TolmDialog::Ok);
    break;
  }
}

namespace {
LinkHandler &linkHandler() {
  static LinkHandler handler;
  return handler;
}
}  // namespace

LinkHandler setLinkHandler(LinkHandler handler) {
  LinkHandler previous = linkHandler();
  linkHandler() = std::move(handler);
  return previous;
}

void openLink(const QString &url) {
  if (linkHandler())
    linkHandler()(url);
  else
    externalBrowserShowURL(url);
}
