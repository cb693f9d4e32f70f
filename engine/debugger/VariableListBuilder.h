#pragma once

#include <QString>

#include <cstdint>

class ExpressionValue;
struct EvaluationContext;

// Receiver of a variable listing: leaves, structures and arrays in the order
// they are met.
class VariableListBuilder
{
public:
  // How a pointer is shown.
  enum PointerDisplay { ShowPointer = 0, ShowPointee = 1, ShowArray = 2, ShowString = 3 };
  // How an array is shown.
  enum ArrayDisplay { Collapsed = 0, ByElement = 2, AsString = 3 };

  virtual ~VariableListBuilder();

  virtual void begin(const EvaluationContext &context, const ExpressionValue &value);
  virtual int pointerDisplay(const QString &expression, const QString &pointeeType, uint32_t pointer,
                             uint32_t &elementCount);
  virtual int arrayDisplay(const QString &expression, const QString &elementType, uint32_t &elementCount);
  virtual void addValue(const QString &name, const QString &expression, const ExpressionValue &value,
                        const QString &typeText, const QString &locationText) = 0;
  virtual void *beginStruct(const QString &name, const QString &expression, const ExpressionValue &value,
                            const QString &typeText, const QString &locationText, uint32_t size) = 0;
  virtual void endStruct(void *handle) = 0;
  virtual void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                           const QString &typeText, const QString &locationText, uint32_t size) = 0;
  virtual void endArray(void *handle) = 0;
  virtual void note();
  virtual const void *listTemplate(const QString &expression);
};
