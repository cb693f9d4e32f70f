#include "ProxyAction.h"

#include <QApplication>
#include <QMetaMethod>
#include <QWidget>

namespace {

QPointer<QWidget> &active()
{
  static QPointer<QWidget> widget;
  return widget;
}

std::function<QObject *()> &editorLookup()
{
  static std::function<QObject *()> lookup;
  return lookup;
}

// "1cut()" -> "cut()"; a signature without the code character stays.
QByteArray slotSignature(const QByteArray &member)
{
  if (!member.isEmpty() && member.at(0) >= '0' && member.at(0) <= '9')
    return QMetaObject::normalizedSignature(member.constData() + 1);
  return QMetaObject::normalizedSignature(member.constData());
}

} // namespace

ProxyAction::ProxyAction(QObject *parent, const char *member) : QObject(parent), member_(member) {}

void ProxyAction::setActiveWidget(QWidget *widget) { active() = widget; }

QWidget *ProxyAction::activeWidget() { return active(); }

void ProxyAction::setEditorLookup(std::function<QObject *()> lookup) { editorLookup() = std::move(lookup); }

bool ProxyAction::deliver(QObject *object, const QByteArray &member)
{
  if (!object)
    return false;
  const QByteArray signature = slotSignature(member);
  const int index = object->metaObject()->indexOfSlot(signature.constData());
  if (index < 0)
    return false;
  const QMetaMethod method = object->metaObject()->method(index);
  if (method.parameterCount() != 0)
    return false;
  method.invoke(object, Qt::DirectConnection);
  return true;
}

void ProxyAction::activated()
{
  QWidget *start = active();
  if (!start)
    start = QApplication::focusWidget();
  for (QObject *object = start; object; object = object->parent())
    if (deliver(object, member_))
      return;
  if (editorLookup())
    deliver(editorLookup()(), member_);
}
