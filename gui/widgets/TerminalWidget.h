#pragma once
// A simple character terminal over the text log: typed keys go out one
// character at a time through a connection, received characters are shown
// with line feed, carriage return and backspace handled and colour escape
// sequences passed on to the log.

#include "TextLogWidget.h"

#include <QTimer>

// The terminal's connection.
class TerminalWidgetIOInterface {
public:
  virtual ~TerminalWidgetIOInterface() {}
  // True when the connection is open.
  virtual bool open(const QString &argument) = 0;
  virtual void close() = 0;
  // The next received byte (0 to 255), or a negative value when none waits.
  virtual int read() = 0;
  // -1 when sending failed.
  virtual int write(int character) = 0;
};

class TerminalWidget : public TextLogWidget {
  Q_OBJECT
public:
  // Bytes taken from the connection per poll.
  static constexpr int BytesPerPoll = 100;

  explicit TerminalWidget(QWidget *parent = nullptr);
  ~TerminalWidget() override;

  void setIO(TerminalWidgetIOInterface *io) { io_ = io; }
  TerminalWidgetIOInterface *io() const { return io_; }
  void setLocalEcho(bool on) { localEcho_ = on; }
  bool localEcho() const { return localEcho_; }
  void setCarriageReturnIsNewline(bool on) { carriageReturnIsNewline_ = on; }
  bool carriageReturnIsNewline() const { return carriageReturnIsNewline_; }
  bool isOpen() const { return open_; }
  QTimer *pollTimer() { return &pollTimer_; }

  bool openConnection(const QString &argument);
  bool closeConnection();

  virtual void sendChar(int character);
  virtual void sendText(const char *text);
  virtual void receiveChar(int character);
  void insertText(const QString &text) override;

public slots:
  void poll();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QTimer pollTimer_;
  TerminalWidgetIOInterface *io_ = nullptr;
  bool localEcho_ = false;
  bool carriageReturnIsNewline_ = false;
  bool open_ = false;
  bool carriageReturnPending_ = false;
};
