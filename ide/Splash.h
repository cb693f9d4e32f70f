#pragma once
// The start-up picture with a progress text and the copyright lines.  With
// "Environment/Splash Screen" at 1 it starts transparent and fades in one
// step per created dock window.

#include <QFont>
#include <QLabel>
#include <QPixmap>

class Splash : public QLabel
{
  Q_OBJECT
public:
  Splash(QWidget *parent, const QPixmap &pixmap, int timeoutMs, const QString &message, bool flag = false);
  Splash(QWidget *parent, const QString &imageFile, int timeoutMs, const QString &message, bool flag = false);

  void message(const QString &text);
  QString messageText() const { return message_; }
  // One step of the fade-in (a tenth of the way).
  void fadeStep();

public slots:
  void timeout();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void init(const QPixmap &pixmap, bool flag, int timeoutMs);
  QString message_;
  QPixmap composed_;
  QFont composedFont_;
  qint64 composedFrom_ = 0;
};
