#pragma once

#include "ESValue.h"
#include "VariableListBuilder.h"

#include <vector>

class ESContext;
class ESObject;

// Renders a variable listing as a script value: numbers, strings and
// booleans for leaves, objects for structures and arrays for arrays.
class JavaScriptVariableView : public VariableListBuilder
{
public:
  explicit JavaScriptVariableView(ESContext *context);

  // The listed value; undefined when nothing was listed.
  ESValue result() const;
  static ESValue scriptValue(const ExpressionValue &value);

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
  enum Kind { Leaf, Object, Array };
  struct Entry
  {
    Kind kind;
    ESObject *container;
    uint32_t count;
  };
  void store(const QString &name, const ESValue &value);
  void open(const QString &name, Kind kind);
  void close();

  ESContext *context;
  std::vector<Entry> stack;
  ESValue first;
  bool hasFirst = false;
};
