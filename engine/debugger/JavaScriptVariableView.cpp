#include "JavaScriptVariableView.h"

#include "ESContext.h"
#include "ESObject.h"
#include "ExpressionValue.h"

JavaScriptVariableView::JavaScriptVariableView(ESContext *context) : context(context)
{
}

ESValue JavaScriptVariableView::result() const
{
  return hasFirst ? first : ESValue::undefinedValue();
}

ESValue JavaScriptVariableView::scriptValue(const ExpressionValue &value)
{
  switch (value.kind()) {
  case ExpressionValue::Boolean:
    return ESValue::fromBool(value.isTrue());
  case ExpressionValue::Signed:
  case ExpressionValue::Unsigned:
  case ExpressionValue::Floating:
    return ESValue::fromNumber(value.toDouble());
  case ExpressionValue::String: {
    // A C string arrives as the listing shows it, quoted and escaped;
    // scripts get its characters.
    QString text = value.toText();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) {
      const QString quoted = text.mid(1, text.size() - 2);
      text.clear();
      for (int i = 0; i < quoted.size(); ++i) {
        QChar c = quoted.at(i);
        if (c == '\\' && i + 1 < quoted.size()) {
          const QChar e = quoted.at(++i);
          c = e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e == 'r' ? QChar('\r') : e == '0' ? QChar(0) : e;
        }
        text += c;
      }
    }
    return ESValue::fromText(text);
  }
  default:
    return ESValue::undefinedValue();
  }
}

int JavaScriptVariableView::pointerDisplay(const QString &, const QString &pointeeType, uint32_t, uint32_t &)
{
  return pointeeType == "char" || pointeeType == "const char" ? ShowString : ShowPointer;
}

int JavaScriptVariableView::arrayDisplay(const QString &, const QString &elementType, uint32_t &)
{
  return elementType == "char" || elementType == "const char" ? AsString : ByElement;
}

// Into the innermost open container: by index in an array, by name in an
// object.  The first value listed is the result.
void JavaScriptVariableView::store(const QString &name, const ESValue &value)
{
  if (!hasFirst) {
    first = value;
    hasFirst = true;
  }
  if (stack.empty())
    return;
  Entry &top = stack.back();
  ESObject *container = top.container;
  if (top.kind == Array)
    context->putIndex(container, top.count, value);
  else
    context->putProperty(container, internAtom(name), value);
  ++top.count;
}

void JavaScriptVariableView::addValue(const QString &name, const QString &, const ExpressionValue &value,
                                      const QString &, const QString &)
{
  store(name, scriptValue(value));
}

void JavaScriptVariableView::open(const QString &name, Kind kind)
{
  ESObject *object = kind == Array ? context->newArray(0, nullptr) : context->newPlainObject();
  const ESValue value = ESValue::fromObject(object);
  store(name, value);
  stack.push_back(Entry{kind, object, 0});
}

void JavaScriptVariableView::close()
{
  if (stack.empty())
    return;
  Entry &top = stack.back();
  context->putProperty(top.container, esAtoms().length, ESValue::fromNumber(top.count));
  stack.pop_back();
}

void *JavaScriptVariableView::beginStruct(const QString &name, const QString &, const ExpressionValue &,
                                          const QString &, const QString &, uint32_t)
{
  open(name, Object);
  return nullptr;
}

void JavaScriptVariableView::endStruct(void *)
{
  close();
}

void *JavaScriptVariableView::beginArray(const QString &name, const QString &, const ExpressionValue &,
                                         const QString &, const QString &, uint32_t)
{
  open(name, Array);
  return nullptr;
}

void JavaScriptVariableView::endArray(void *)
{
  close();
}
