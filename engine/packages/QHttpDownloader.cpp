#include "QHttpDownloader.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>

namespace
{
QHttpDownloader::NetworkLogSink &logSink()
{
  static QHttpDownloader::NetworkLogSink sink;
  return sink;
}

int clampInt(qint64 value)
{
  return int(std::clamp<qint64>(value, -1, INT_MAX));
}
} // namespace

QHttpDownloader::QHttpDownloader(QObject *owner)
  : Downloader(owner), http_(new QNetworkAccessManager(this)), options_(environmentOptions())
{
}

QHttpDownloader::~QHttpDownloader() = default;

QHttpDownloader::Options QHttpDownloader::environmentOptions()
{
  Options options;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return options;
  auto text = [settings](const char *key) {
    return settings->value(settings->option(QLatin1String(key))).trimmed();
  };
  options.proxyHost = text("Environment/Internet/HTTP Proxy Server");
  options.proxyPort = std::clamp(text("Environment/Internet/HTTP Proxy Port").toInt(), 0, 65535);
  const QString debugging = text("Environment/Internet/Enable Debugging").toLower();
  options.logging = debugging == QLatin1String("yes") || debugging == QLatin1String("true") ||
                    debugging == QLatin1String("1");
  return options;
}

void QHttpDownloader::setNetworkLogSink(NetworkLogSink sink)
{
  logSink() = std::move(sink);
}

void QHttpDownloader::networkLog(const QString &text)
{
  if (options_.logging && logSink())
    logSink()(text);
}

const QString &QHttpDownloader::userAgent()
{
  static const QString agent = [] {
    const QString product = QLatin1String(tolmNameShort()) + QLatin1Char('-') + QLatin1String(platformName()) +
                            QLatin1Char('/') + QString::fromLatin1(majorMinorVersionString()).replace(' ', '_') +
                            QLatin1Char('.') + QString::number(releaseRevision()) + QLatin1Char('.') +
                            QLatin1String(buildStamp()) + QLatin1Char('.') + QString::number(buildNumber());
    const QString platform =
      hostOperatingSystem() + QLatin1Char(';') + hostMachineName() + QLatin1Char(';') + QLatin1String("armv7l");
    return product + QLatin1String(" (") + platform + QLatin1String(";)");
  }();
  return agent;
}

int QHttpDownloader::start(const QUrl &url, qint64 offset)
{
  if (reply_)
  {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
  }
  ++requestId_;
  offset_ = std::max<qint64>(offset, 0);
  received_ = 0;
  headerSeen_ = false;
  accepted_ = false;
  aborted_ = false;
  error_.clear();

  // The proxy is the setting's alone: with none the connection is direct,
  // whatever the process environment says.
  if (options_.proxyHost.isEmpty())
    http_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  else
    http_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options_.proxyHost, quint16(options_.proxyPort)));

  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", userAgent().toUtf8());
  request.setRawHeader("Keep-Alive", "300");
  request.setRawHeader("Connection", "Keep-Alive");
  // Byte offsets only hold for the body as stored.
  request.setRawHeader("Accept-Encoding", "identity");
  if (offset_ > 0)
    request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset_).toLatin1());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(10);
  request.setTransferTimeout(options_.stallTimeoutMilliseconds);

  reply_ = http_->get(request);
  connect(reply_, &QNetworkReply::readyRead, this, &QHttpDownloader::readData);
  connect(reply_, &QNetworkReply::finished, this, &QHttpDownloader::readFinished);
  connect(reply_, &QNetworkReply::downloadProgress, this,
          [this](qint64 done, qint64 total) { emit downloadProgress(clampInt(done), clampInt(total)); });
  return 0;
}

void QHttpDownloader::abort()
{
  aborted_ = true;
  if (reply_)
    reply_->abort();
}

QString QHttpDownloader::errorString()
{
  if (!error_.isEmpty())
    return error_;
  return reply_ ? reply_->errorString() : QString();
}

QString QHttpDownloader::proxyText() const
{
  if (options_.proxyHost.isEmpty())
    return QString();
  return options_.proxyHost + QLatin1Char(':') + QString::number(options_.proxyPort);
}

void QHttpDownloader::fail(const QString &message)
{
  if (error_.isEmpty())
    error_ = message;
  if (reply_)
    reply_->abort();
}

void QHttpDownloader::readData()
{
  QNetworkReply *reply = reply_;
  if (!reply || sender() != reply)
    return;
  networkLog(QStringLiteral("readData: (id = %1)").arg(requestId_));
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  networkLog(QStringLiteral("readData: (statusCode = %1)").arg(status));
  if (!headerSeen_)
  {
    headerSeen_ = true;
    if (status == 206)
    {
      // The partial answer must start where the resume asked.
      const QString range = QString::fromLatin1(reply->rawHeader("Content-Range"));
      const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^bytes (\\d+)-")).match(range);
      if (!match.hasMatch() || match.captured(1).toLongLong() != offset_)
      {
        networkLog(QStringLiteral("readData: abort (id = %1, status = %2)").arg(requestId_).arg(status));
        fail(QStringLiteral("the server sent the wrong part of the file"));
        return;
      }
      accepted_ = true;
    }
    else if (status == 200)
    {
      accepted_ = true;
      // The Range was not honoured: the body starts at byte 0.
      if (offset_ > 0)
      {
        offset_ = 0;
        emit downloadRestarted();
      }
    }
    else
    {
      networkLog(QStringLiteral("readData: abort (id = %1, status = %2)").arg(requestId_).arg(status));
      fail(QStringLiteral("the server answered %1 %2")
             .arg(status)
             .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
      return;
    }
  }
  if (!accepted_)
    return;
  const QByteArray data = reply->readAll();
  if (data.isEmpty())
    return;
  received_ += data.size();
  networkLog(QStringLiteral("readData: read (id = %1, size = %2)").arg(requestId_).arg(data.size()));
  emit dataReceived(data);
}

void QHttpDownloader::readFinished()
{
  QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
  if (!reply || reply != reply_)
    return;
  if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
    readData();
  if (!headerSeen_ && reply->error() == QNetworkReply::NoError)
    readData();
  bool error = reply->error() != QNetworkReply::NoError || !error_.isEmpty() || !accepted_;
  // Complete only when the body is as long as announced.
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (!error && length.isValid() && length.toLongLong() != received_)
  {
    error = true;
    error_ = QStringLiteral("the transfer ended after %1 of %2 bytes").arg(received_).arg(length.toLongLong());
  }
  // Cancelled without anyone asking: the transfer timeout found the
  // connection silent.
  if (reply->error() == QNetworkReply::OperationCanceledError && error_.isEmpty() && !aborted_)
    error_ = QStringLiteral("the server stopped sending (nothing received for %1 s)")
               .arg(QString::number(options_.stallTimeoutMilliseconds / 1000.0, 'g', 3));
  if (reply->error() == QNetworkReply::OperationCanceledError && error_.isEmpty())
    error_ = reply->errorString();
  emit downloadComplete(error);
}
