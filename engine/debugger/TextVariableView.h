#pragma once

#include "ExpressionValue.h"
#include "VariableListBuilder.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Renders a variable listing as one line of text: structures as
// "{a=1, b=2}", arrays as "[1, 2]" ("{...}" and "[...]" when contents are
// not expanded, ",...]" when an array was cut short).
class TextVariableView : public VariableListBuilder
{
public:
  // Radix codes besides the plain radixes.
  enum { CharacterRadix = 1, UnsignedDecimalRadix = 11 };

  TextVariableView(int radix, int maxElements, bool showTypes, bool showNames, bool showValues,
                   bool charPointerAsString, const char *floatFormat, bool expand, bool showAggregateAddress,
                   bool newlineAtTop);

  const QString &text() const { return rendered; }
  bool hasTopValue() const { return hasValue; }
  const ExpressionValue &topValue() const { return value; }

  int pointerDisplay(const QString &expression, const QString &pointeeType, uint32_t pointer,
                     uint32_t &elementCount) override;
  int arrayDisplay(const QString &expression, const QString &elementType, uint32_t &elementCount) override;
  void addValue(const QString &name, const QString &expression, const ExpressionValue &value,
                const QString &typeText, const QString &locationText) override;
  void *beginStruct(const QString &name, const QString &expression, const ExpressionValue &value,
                    const QString &typeText, const QString &locationText, uint32_t size) override;
  void endStruct(void *handle) override;
  void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                   const QString &typeText, const QString &locationText, uint32_t size) override;
  void endArray(void *handle) override;

private:
  void append(const QString &name, const QString &typeText, const QString &valueText);
  void *open(const QString &name, const ExpressionValue &value, const QString &typeText, const char *bracket,
             bool namesInside);
  void close(const char *bracket);

  bool hasValue = false;
  ExpressionValue value;
  QString rendered;
  bool first = true;
  bool newlineAtTop;
  int depth = 0;
  int radix;
  int maxElements;
  QByteArray floatFormat;
  bool showTypes;
  bool showNames;
  bool showValues;
  bool charPointerAsString;
  bool expand;
  bool showAggregateAddress;
  bool truncated = false;
  std::vector<bool> levels;
  std::vector<bool> truncatedLevels;
};
