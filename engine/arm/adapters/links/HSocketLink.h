// TCP data links: a connected stream socket, the client that connects out
// by host name and port, the server side's accepted connection and a
// single-threaded server that hands every connection with data waiting to
// its handle operation.  All calls block the calling thread.
#ifndef MORVALEN_HSOCKETLINK_H
#define MORVALEN_HSOCKETLINK_H

#include <QByteArray>
#include <QList>
#include <QString>

#include "HDataLink.h"

class HSocketLink : public HDataLink
{
public:
  explicit HSocketLink(int descriptor);
  // Does not close the descriptor.
  ~HSocketLink() override;

  int read(void *buffer, int n) override;
  int write(const void *buffer, int n) override;
  // Bounds each read and write by its time-out (a peer that stops
  // answering is an error, not a wait for ever); 0 or less waits.
  void setTimeouts(int readMs, int writeMs) override;
  bool waitReadable(int seconds);
  bool waitWritable(int seconds);
  int shutdownAndDrain();
  bool setSendTimeout(int seconds);
  bool setReceiveTimeout(int seconds);
  int descriptor() const { return socketDescriptor; }

protected:
  int socketDescriptor = -1;
};

class HClientSocketLink : public HSocketLink
{
public:
  HClientSocketLink(int port, const QString &host);
  ~HClientSocketLink() override;
};

class HServerSocketLink : public HSocketLink
{
public:
  explicit HServerSocketLink(int descriptor);
  ~HServerSocketLink() override;
  void requestClose() { closeRequested = true; }
  bool isCloseRequested() const { return closeRequested; }

private:
  bool closeRequested = false;
};

class HSynchronousServer
{
public:
  // Listens on the port of the address (loopback unless another is given;
  // port 0 takes a free port, see boundPort).
  HSynchronousServer(int port, bool noDelay, int idleSeconds, const QString &bindAddress = QStringLiteral("127.0.0.1"));
  virtual ~HSynchronousServer();

  void run();
  void stop() { running = false; }
  int boundPort() const { return port; }
  // At most this many connections at once; one more is closed as soon as
  // it is accepted.
  void setMaximumConnections(int n) { maximumConnections = n; }
  int connectionCount() const { return int(links.size()); }

  virtual void error(const QString &text);
  virtual void handle(HServerSocketLink *link) = 0;
  virtual void idle();
  virtual HServerSocketLink *createLink(int descriptor);

protected:
  int port;
  int listenDescriptor = -1;
  QList<HServerSocketLink *> links;
  bool running = false;
  bool noDelay;
  int idleSeconds;
  int maximumConnections = 16;
};

// One line from any interface, read a byte at a time (see the source).
int readLine(HIOInterface &interface, char *buffer, int size);

#endif
