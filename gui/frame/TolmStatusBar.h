#pragma once
// The main window's status bar.  Errors, warnings and find results are
// shown on a coloured box and stay up against ordinary messages for the
// seconds of "Environment/Error Display Timeout"; a right click emits
// contextMenuRequested for the main window's menu.

#include <QDateTime>
#include <QStatusBar>

#include <functional>

class TolmStatusBar : public QStatusBar
{
  Q_OBJECT
public:
  enum Kind { Plain = 0, Find = 1, Warning = 3, Error = 4 };

  explicit TolmStatusBar(QWidget *parent = nullptr, const QString &name = QStringLiteral("TolmStatusBar"));

  QString text() const { return text_; }
  int kind() const { return kind_; }
  // The clock the time-out is measured on (tests set their own).
  static void setClock(std::function<QDateTime()> clock);
  // The time-out in seconds (the setting, 5 without settings).
  static int errorTimeout();

public slots:
  void removeMessage();
  void error(const QString &text);
  void warning(const QString &text);
  void note(const QString &text);
  void find(const QString &text);

protected slots:
  void newText(const QString &text);

signals:
  void contextMenuRequested(const QPoint &globalPosition);

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void show(int kind, const QString &text);

  QString text_;
  int kind_ = Plain;
  bool inContextMenu_ = false;
};
