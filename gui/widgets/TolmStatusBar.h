#pragma once
// The main window's status bar: errors, warnings and find results are kept
// with their kind and drawn as coloured boxes; a plain message replaces
// such a message only after a minimum display time.

#include <QElapsedTimer>
#include <QStatusBar>

class TolmStatusBar : public QStatusBar {
  Q_OBJECT
public:
  enum Kind { Plain = 0, Find = 1, Warning = 3, Error = 4 };

  explicit TolmStatusBar(QWidget *parent = nullptr, const QString &name = QString());
  QString messageText() const { return messageText_; }
  int messageKind() const { return messageKind_; }
  bool inContextMenu() const { return inContextMenu_; }
  // The message as drawn: shortened with "..." to end before the leftmost
  // field (messageRight(), its left edge).
  QString shownMessage() const;
  int messageRight() const;
  // The shortest time a kinded message stays (the error display timeout).
  void setMinimumDisplayTime(int ms) { minimumDisplayTime_ = ms; }
  int minimumDisplayTime() const { return minimumDisplayTime_; }

public slots:
  void removeMessage();
  void error(const QString &text);
  void warning(const QString &text);
  void find(const QString &text);
  void newText(const QString &text);

signals:
  void contextMenuRequested(const QPoint &globalPosition);

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void showKind(int kind, const QString &text);
  QString messageText_;
  int messageKind_ = 0;
  bool inContextMenu_ = false;
  int minimumDisplayTime_ = 3000;
  QElapsedTimer shownAt_;
};

