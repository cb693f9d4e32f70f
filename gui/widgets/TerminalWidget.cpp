#include "TerminalWidget.h"

#include <QKeyEvent>

TerminalWidget::TerminalWidget(QWidget *parent) : TextLogWidget(parent) {
  pollTimer_.setObjectName(QStringLiteral("terminal-sense-timer"));
  connect(&pollTimer_, &QTimer::timeout, this, &TerminalWidget::poll);
  setPasteEnabled(true);
}

TerminalWidget::~TerminalWidget() { closeConnection(); }

bool TerminalWidget::openConnection(const QString &argument) {
  if (open_ || !io_ || !io_->open(argument))
    return false;
  open_ = true;
  pollTimer_.start(100);
  return true;
}

bool TerminalWidget::closeConnection() {
  if (!open_)
    return false;
  pollTimer_.stop();
  if (io_)
    io_->close();
  open_ = false;
  return true;
}

void TerminalWidget::poll() {
  if (!io_ || !open_)
    return;
  beginUpdate();
  for (int i = 0; i < BytesPerPoll; ++i) {
    const int c = io_->read();
    if (c < 0)
      break;
    receiveChar(c & 0xff);
  }
  endUpdate(0);
}

void TerminalWidget::sendChar(int character) {
  if (!io_ || !open_)
    return;
  if (io_->write(character) != -1 && localEcho_)
    receiveChar(character);
}

void TerminalWidget::sendText(const char *text) {
  for (; text && *text; ++text)
    sendChar(static_cast<unsigned char>(*text));
}

void TerminalWidget::insertText(const QString &text) {
  const QByteArray bytes = text.toLatin1();
  sendText(bytes.constData());
}

void TerminalWidget::receiveChar(int c) {
  if (c == 10) {
    append(QStringLiteral("\n"));
    carriageReturnPending_ = false;
  } else if (c == 8) {
    eraseBack(1, true);
    carriageReturnPending_ = false;
  } else if (c == 13) {
    if (carriageReturnIsNewline_) {
      append(QStringLiteral("\n"));
      carriageReturnPending_ = false;
    } else {
      carriageReturnPending_ = true;
    }
  } else if (carriageReturnPending_) {
    clearCurrentLine();
    // An escape sequence may follow a carriage return ("\r\033[K" redraws
    // a progress line), so the escape character is kept here too.
    if (c >= 32 || c == 27)
      append(QString(QChar(c)));
    carriageReturnPending_ = false;
  } else if (c >= 32 || c == 27) {
    append(QString(QChar(c)));
  }
}

void TerminalWidget::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    TextLogWidget::keyPressEvent(event);
    return;
  case Qt::Key_Backspace:
    sendChar(8);
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    sendChar(13);
    return;
  case Qt::Key_Delete:
    sendChar(127);
    return;
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Meta:
  case Qt::Key_Alt:
  case Qt::Key_CapsLock:
  case Qt::Key_NumLock:
  case Qt::Key_ScrollLock:
    return;
  default: {
    const QString t = event->text();
    if (t.size() == 1 && t.at(0).unicode() >= 32 && t.at(0).unicode() <= 126)
      insertText(t);
  }
  }
}
