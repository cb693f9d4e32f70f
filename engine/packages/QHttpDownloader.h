#pragma once

#include "Downloader.h"

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The downloader of the system: one HTTP/1.1 GET, directly or through the
// HTTP proxy of the settings, resumable from a byte offset with a Range
// request.
class QHttpDownloader : public Downloader
{
  Q_OBJECT

public:
  // What a transfer takes from the environment settings.
  struct Options
  {
    QString proxyHost;   // "Environment/Internet/HTTP Proxy Server"; empty: direct
    int proxyPort = 0;   // "Environment/Internet/HTTP Proxy Port"
    bool logging = false; // "Environment/Internet/Enable Debugging"
    // A transfer that receives nothing for this long fails ("the server
    // stopped sending"); with the download manager's retries the defaults
    // give up on a silent server within a minute.
    int stallTimeoutMilliseconds = 10000;
  };

  explicit QHttpDownloader(QObject *owner);
  ~QHttpDownloader() override;

  // The settings' values, or the defaults without a settings object.
  static Options environmentOptions();
  void setOptions(const Options &options) { options_ = options; }
  const Options &options() const { return options_; }

  int start(const QUrl &url, qint64 offset) override;
  void abort() override;
  QString errorString() override;
  QString proxyText() const override;

  // Appends a line to the network log when logging is on and a log is
  // installed (the IDE's "&Network Log" pane).
  void networkLog(const QString &text);
  typedef std::function<void(const QString &line)> NetworkLogSink;
  static void setNetworkLogSink(NetworkLogSink sink);

  static const QString &userAgent();

private slots:
  void readData();
  void readFinished();

private:
  void fail(const QString &message);

  QNetworkAccessManager *http_;
  QNetworkReply *reply_ = nullptr;
  Options options_;
  int requestId_ = 0;
  qint64 offset_ = 0;
  qint64 received_ = 0;
  bool headerSeen_ = false;
  bool accepted_ = false;
  bool aborted_ = false;
  QString error_;
};
