#include "SkinFollower.h"

#include "EnvironmentPropertyValue.h"
#include "StyleChoice.h"

int skinFromSettingText(const QString &text) {
  const QString t = text.trimmed();
  if (t == QLatin1String("Office XP"))
    return 0;
  if (t == QLatin1String("Office 2007"))
    return 1;
  bool number = false;
  const int value = t.toInt(&number);
  return number ? value : 1;
}

SkinFollower::SkinFollower(EnvironmentPropertyValue *skin, const QStringList &arguments, QObject *parent)
    : QObject(parent), skin_(skin), arguments_(arguments) {
  if (!skin_ || noStyleRequested(arguments_))
    return;
  connection_ = skin_->connectChanged([this](EnvironmentPropertyValue *) { apply(); });
  apply();
}

SkinFollower::~SkinFollower() {
  if (skin_ && connection_)
    skin_->disconnectChanged(connection_);
}

void SkinFollower::apply() {
  const int skin = skinFromSettingText(skin_->propertyValue());
  if (skin == applied_)
    return;
  if (applySkin(skin, arguments_))
    applied_ = skin;
}
