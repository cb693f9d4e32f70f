#pragma once
// Keeps the application's style in step with the setting
// "Environment/General/Skin": a change switches the style at once, without
// a restart; widgets with a style of their own keep it.

#include <QObject>
#include <QStringList>

class EnvironmentPropertyValue;

// The style number of a setting text: "Office XP" 0, "Office 2007" 1, a
// number as it is, anything else 1.
int skinFromSettingText(const QString &text);

class SkinFollower : public QObject {
  Q_OBJECT
public:
  // Applies the current value at once (unless "-nostyle" is among the
  // arguments, in which case nothing is ever applied).
  SkinFollower(EnvironmentPropertyValue *skin, const QStringList &arguments, QObject *parent = nullptr);
  ~SkinFollower() override;
  int appliedSkin() const { return applied_; }

private:
  void apply();
  EnvironmentPropertyValue *skin_;
  QStringList arguments_;
  int connection_ = 0;
  int applied_ = -1;
};
