#pragma once

#include <QColor>
#include <QMainWindow>
#include <QStringList>

class QTextBrowser;
class QTimer;

// The installer's backdrop: a window shown maximized behind the wizard
// (which stays a window of its own) that can play a slideshow of pages.
// Closing it is refused: it asks for the run's termination instead.
class InstallMainWindow : public QMainWindow
{
  Q_OBJECT

public:
  explicit InstallMainWindow(QWidget *parent = nullptr);

  // Shows the pages of the list ("|" between names; empty names dropped),
  // found in the folder (install macros expanded), one every interval
  // seconds on the given paper; after the last one the show stops unless
  // it loops.
  void showSlideshow(const QString &folder, const QString &pages, int intervalSeconds, bool loop,
                     const QColor &paper);

  QTextBrowser *textView() const { return view_; }
  QTimer *slideTimer() const { return timer_; }
  const QStringList &slideshow() const { return slides_; }
  int position() const { return position_; }

  static QColor defaultPaper() { return QColor(36, 39, 152); }

signals:
  // The window was activated: the wizard should come to the front.
  void focus();
  void cancelClicked();

public slots:
  // The next page of the slideshow.
  void timeout();

protected:
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void setPaper(const QColor &paper);

  QStringList slides_;
  bool loop_ = false;
  int position_ = 0;
  QTimer *timer_;
  QTextBrowser *view_;
};
