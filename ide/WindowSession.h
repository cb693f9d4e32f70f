#pragma once

#include "SessionObject.h"
#include "TolmWindow.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QPointer>

#include <functional>

// A window's part of the session file, through the window's own save and
// restore.  It belongs to the main window and does nothing once its window
// is gone.
class WindowSession : public QObject, public SessionObject
{
public:
  using Save = std::function<void(QDomDocument &, QDomElement &, const QString &)>;
  using Restore = std::function<void(const QDomElement &, const QString &)>;

  WindowSession(TolmWindow *window, QObject *dock, const QString &name, Save save, Restore restore,
                std::function<void()> reset = {})
    : QObject(window), dock_(dock), save_(std::move(save)), restore_(std::move(restore)), reset_(std::move(reset))
  {
    window->registerSessionObject(name, this);
  }
  void resetState() override
  {
    if (dock_ && reset_)
      reset_();
  }
  void saveState(QDomDocument &document, QDomElement &element, const QString &directory) override
  {
    if (dock_)
      save_(document, element, directory);
  }
  void restoreState(QDomDocument &, QDomElement &element, const QString &directory) override
  {
    if (dock_)
      restore_(element, directory);
  }

private:
  QPointer<QObject> dock_;
  Save save_;
  Restore restore_;
  std::function<void()> reset_;
};
