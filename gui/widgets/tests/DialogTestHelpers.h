#pragma once
// Helpers for tests of modal dialogs: clicks and keys delivered to the next
// modal window as soon as it shows, and a settings object in a temporary
// user directory.

#include "EnvironmentSettings.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Runs the action on the next modal window once it is shown; a window that
// never shows ends the wait after 5 s with the action not run (the test
// then fails on its result instead of hanging).
inline void whenModalShows(std::function<void(QWidget *)> action) {
  auto *timer = new QTimer;
  auto started = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action, started] {
    QWidget *w = QApplication::activeModalWidget();
    if (w && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      action(w);
    } else if (++*started > 1000) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

inline QPushButton *pushButtonWithText(QWidget *window, const QString &text) {
  for (QPushButton *b : window->findChildren<QPushButton *>())
    if (b->text() == text && b->isVisible())
      return b;
  return nullptr;
}

// Clicks the button with the text in the next modal window; with no such
// button the window is rejected so that exec returns.
inline void clickWhenShown(const QString &text) {
  whenModalShows([text](QWidget *w) {
    if (QPushButton *b = pushButtonWithText(w, text))
      QTest::mouseClick(b, Qt::LeftButton);
    else if (auto *d = qobject_cast<QDialog *>(w))
      d->done(-99);
  });
}

class NoSaveScheduler : public EnvironmentSettings::SaveScheduler {
public:
  void start(int, std::function<void()>) override {}
};

// A settings object whose files live in a temporary root user directory.
struct TemporarySettings {
  QTemporaryDir directory;
  std::unique_ptr<EnvironmentSettings> settings;
  TemporarySettings() {
    EnvironmentSettings::setRootUserDirectory(directory.path());
    settings = std::make_unique<EnvironmentSettings>(new NoSaveScheduler);
  }
  ~TemporarySettings() {
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(QString());
  }
  // The per-version settings file after saving.
  QString savedVersionFile() {
    settings->saveSettings();
    QFile f(EnvironmentSettings::tolmUserDir() + "/settings.xml");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};
