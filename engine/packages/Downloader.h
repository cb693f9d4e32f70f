#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// An HTTP fetch: started with a URL and a byte offset, it delivers the body
// in pieces, reports progress and says once whether the transfer failed.
class Downloader : public QObject
{
  Q_OBJECT

public:
  explicit Downloader(QObject *parent) : QObject(parent) {}

  virtual int start(const QUrl &url, qint64 offset) = 0;
  virtual void abort() = 0;
  virtual QString errorString() = 0;
  // The proxy the requests go through ("host:port"), empty when they go
  // straight to the server.
  virtual QString proxyText() const { return QString(); }

signals:
  void dataReceived(const QByteArray &data);
  void downloadProgress(int done, int total);
  // The server sent the whole body from its first byte although a resume
  // was asked for: what the owner kept of the file is to be discarded.
  void downloadRestarted();
  void downloadComplete(bool error);
};
