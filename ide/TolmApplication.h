#pragma once
// The IDE's application object: one running instance per user and
// installed major.minor version (a second start hands its file over and
// ends), the input block of long operations, and deferred actions and
// focus changes run after the current event.

#include <QApplication>
#include <QEvent>
#include <QLocalServer>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

class TolmApplication : public QApplication
{
  Q_OBJECT
public:
  enum DeviceType { NoDevice = 0, UsbDevice = 1 };
  enum DeviceEvent { DeviceArrived = 0, DeviceRemoved = 1 };

  TolmApplication(int &argc, char **argv);
  ~TolmApplication() override;

  // The name of the single-instance channel: company, product and
  // major.minor, made safe as a socket name, per user.
  static QString instanceChannelName();
  static constexpr int sendTimeoutMilliseconds = 5000;

  // Another instance listens on the channel.
  bool isRunning();
  // Sends the text to the running instance; false when none took it within
  // the time-out.
  bool sendMessage(const QString &message, int timeoutMilliseconds = sendTimeoutMilliseconds);
  // Starts listening for other instances' messages.  False when the channel
  // can't be made.
  bool initialize();
  // Stops listening: a program started after this one ends (a restart)
  // must not take it for a running instance.
  void closeInstanceChannel();

  bool notify(QObject *receiver, QEvent *event) override;

  bool blockUserInput = false;
  Qt::HANDLE guiThread = nullptr;
  // The widget that mouse clicks still reach while input is blocked.
  QPointer<QWidget> stopButton;
  // What Escape does while input is blocked.
  std::function<void()> cancelRequest;
  // What F1 does.
  std::function<void()> contextHelp;

signals:
  void messageReceived(const QString &message);
  void deviceChange(TolmApplication::DeviceType type, TolmApplication::DeviceEvent event);

private:
  void readConnection();
  QLocalServer *server_ = nullptr;
};

// Events of type QEvent::User posted to run a function, or to move the
// focus, after the current event.
class DeferredAction : public QEvent
{
public:
  explicit DeferredAction(std::function<void()> action) : QEvent(QEvent::User), action_(std::move(action)) {}
  void run() const
  {
    if (action_)
      action_();
  }

private:
  std::function<void()> action_;
};

class DeferredFocusEvent : public QEvent
{
public:
  explicit DeferredFocusEvent(QWidget *widget) : QEvent(QEvent::User), widget_(widget) {}
  QWidget *widget() const { return widget_; }

private:
  QPointer<QWidget> widget_;
};
