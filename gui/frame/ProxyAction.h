#pragma once
// Forwards one generic command (a slot signature such as "1cut()", as the
// SLOT macro writes it) to the widget that should take it: the active
// widget, else the focus widget, then their parents, innermost first; when
// none of them has the slot, the current editor.  Dropped silently when no
// one can take it.

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class ProxyAction : public QObject
{
  Q_OBJECT
public:
  ProxyAction(QObject *parent, const char *member);

  QByteArray member() const { return member_; }
  static void setActiveWidget(QWidget *widget);
  static QWidget *activeWidget();
  // Where the main window's current editor comes from.
  static void setEditorLookup(std::function<QObject *()> lookup);
  // Calls the slot on the object when its class has it; false otherwise.
  static bool deliver(QObject *object, const QByteArray &member);

public slots:
  void activated();

private:
  QByteArray member_;
};
