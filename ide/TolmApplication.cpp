#include "TolmApplication.h"

#include "ProductIdentity.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QKeyEvent>
#include <QListView>
#include <QLocalSocket>
#include <QPixmap>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

TolmApplication::TolmApplication(int &argc, char **argv) : QApplication(argc, argv)
{
  guiThread = QThread::currentThreadId();
}

TolmApplication::~TolmApplication() = default;

QString TolmApplication::instanceChannelName()
{
  // One channel per user: the server is made with UserAccessOption and the
  // name carries the user id, so another user's instance is never found.
  const QString identity = QString::fromLatin1(companyName()) + QLatin1Char(' ') + QString::fromLatin1(tolmName()) +
                           QLatin1Char(' ') + QString::fromLatin1(majorMinorVersionString());
  const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  const QString name = QStringLiteral("sarnel-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
  // The user's runtime directory (only the user can enter it) holds the
  // channel when there is one.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

bool TolmApplication::isRunning()
{
  QLocalSocket socket;
  socket.connectToServer(instanceChannelName());
  const bool connected = socket.waitForConnected(500);
  socket.abort();
  return connected;
}

bool TolmApplication::sendMessage(const QString &message, int timeoutMilliseconds)
{
  QLocalSocket socket;
  socket.connectToServer(instanceChannelName());
  if (!socket.waitForConnected(timeoutMilliseconds))
    return false;
  const QByteArray bytes = message.toUtf8();
  QByteArray block;
  QDataStream out(&block, QIODevice::WriteOnly);
  out << quint32(bytes.size());
  block.append(bytes);
  socket.write(block);
  if (!socket.waitForBytesWritten(timeoutMilliseconds))
    return false;
  // The receiver closes once it has the whole message.
  socket.waitForDisconnected(timeoutMilliseconds);
  return true;
}

bool TolmApplication::initialize()
{
  if (server_)
    return true;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = instanceChannelName();
  if (!server_->listen(name)) {
    // A channel left by an instance that died: nobody answers on it.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
      delete server_;
      server_ = nullptr;
      return false;
    }
  }
  connect(server_, &QLocalServer::newConnection, this, &TolmApplication::readConnection);
  return true;
}

void TolmApplication::closeInstanceChannel()
{
  if (!server_)
    return;
  server_->close();
  delete server_;
  server_ = nullptr;
}

void TolmApplication::readConnection()
{
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    // Only this user's programs may hand a file to this instance.
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != getuid()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    auto read = [this, socket, buffer] {
      buffer->append(socket->readAll());
      if (buffer->size() < 4)
        return;
      QDataStream in(*buffer);
      quint32 length = 0;
      in >> length;
      // A path is short; anything longer is not one of ours.
      if (length > (1u << 20)) {
        socket->abort();
        return;
      }
      if (quint32(buffer->size() - 4) < length)
        return;
      const QString message = QString::fromUtf8(buffer->mid(4, int(length)));
      buffer->clear();
      socket->disconnectFromServer();
      emit messageReceived(message);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    if (socket->bytesAvailable() > 0)
      read();
  }
}

bool TolmApplication::notify(QObject *receiver, QEvent *event)
{
  switch (event->type()) {
  case QEvent::Timer:
    break;
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyRelease:
  case QEvent::Shortcut:
  case QEvent::ShortcutOverride:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
    if (blockUserInput)
      return true;
    break;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
    if (blockUserInput && receiver != stopButton.data())
      return true;
    break;
  case QEvent::KeyPress: {
    auto *key = static_cast<QKeyEvent *>(event);
    if (blockUserInput) {
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && cancelRequest)
        cancelRequest();
      key->accept();
      return true;
    }
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && contextHelp) {
      key->accept();
      contextHelp();
    }
    break;
  }
  case QEvent::User:
    if (closingDown())
      return true;
    if (auto *action = dynamic_cast<DeferredAction *>(event)) {
      action->run();
      return true;
    }
    if (auto *focus = dynamic_cast<DeferredFocusEvent *>(event)) {
      if (focus->widget())
        focus->widget()->setFocus();
      return true;
    }
    break;
  default:
    break;
  }
  return QApplication::notify(receiver, event);
}
