#pragma once
// Edits one property from a menu item: keeps a copy of the value and runs
// its editor when the item is chosen.

#include <QObject>

#include <memory>

class PropertyValue;

class PropertyEditorDelegate : public QObject
{
  Q_OBJECT
public:
  PropertyEditorDelegate(const PropertyValue *value, QObject *parent);
  ~PropertyEditorDelegate() override;
  PropertyValue *value() const { return value_.get(); }

public slots:
  void editProperty();

private:
  std::unique_ptr<PropertyValue> value_;
};
