#include "TolmSplitter.h"

#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"

#include <QDialog>
#include <QEvent>

TolmSplitter::TolmSplitter(const QList<float> &defaultProportions, Qt::Orientation orientation, QWidget *parent,
                           const QString &name)
  : QSplitter(orientation, parent), defaultProportions_(defaultProportions)
{
  setObjectName(name);
  setOpaqueResize(true);
  setChildrenCollapsible(false);
}

TolmSplitter::TolmSplitter(const QList<float> &defaultProportions, QWidget *parent, const QString &name)
  : TolmSplitter(defaultProportions, Qt::Horizontal, parent, name)
{
}

TolmSplitter::~TolmSplitter()
{
  qDeleteAll(sizesSettings_);
  qDeleteAll(classes_);
}

EnvironmentPropertyValue *TolmSplitter::sizesSetting(const QString &perspective)
{
  auto it = sizesSettings_.find(perspective);
  if (it != sizesSettings_.end())
    return *it;
  QWidget *host = parentWidget();
  while (host && !host->inherits("QDialog") && !host->inherits("HUD") && host->parentWidget())
    host = host->parentWidget();
  const QString key = QStringLiteral("Environment/%1/Splitters/%2/%3")
                        .arg(host ? host->objectName() : QString(), objectName(), perspective);
  auto *cls = new PropertyClass(key, PropertyClass::String, QString(), QString(), QString(), QString());
  classes_.append(cls);
  auto *value = new EnvironmentPropertyValue(cls, EnvironmentPropertyValue::VersionScope);
  sizesSettings_.insert(perspective, value);
  return value;
}

void TolmSplitter::saveSizes(const QString &perspective)
{
  QStringList parts;
  for (int size : sizes())
    parts << QString::number(size);
  sizesSetting(perspective)->setValue(parts.join(QLatin1Char(',')));
}

void TolmSplitter::restoreSizes(const QString &perspective)
{
  const QString text = sizesSetting(perspective)->propertyValue();
  QList<int> list;
  if (!text.isEmpty()) {
    for (const QString &part : text.split(QLatin1Char(',')))
      list << part.toInt(nullptr, 10);
  } else {
    list = defaultSizes(perspective);
  }
  setSizes(list);
}

void TolmSplitter::setDefaultProportions(const QString &perspective, const QList<float> &proportions)
{
  perspectiveProportions_.insert(perspective, proportions);
}

QList<int> TolmSplitter::defaultSizes(const QString &perspective) const
{
  QList<int> list;
  const int extent = (orientation() == Qt::Vertical ? height() : width()) + 1;
  const auto own = perspectiveProportions_.constFind(perspective);
  for (float proportion : own != perspectiveProportions_.constEnd() ? *own : defaultProportions_)
    list << int(proportion * extent);
  return list;
}

bool TolmSplitter::event(QEvent *e)
{
  if (e->type() == QEvent::LayoutRequest && isVisible()) {
    bool anyVisible = false;
    for (int i = 0; i < count(); ++i)
      if (widget(i)->isVisibleTo(this))
        anyVisible = true;
    if (!anyVisible && count() > 0) {
      emit allWidgetsHidden();
      hide();
    }
  }
  return QSplitter::event(e);
}
