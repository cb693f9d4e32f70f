#include "TextVariableView.h"

TextVariableView::TextVariableView(int radix, int maxElements, bool showTypes, bool showNames, bool showValues,
                                   bool charPointerAsString, const char *floatFormat, bool expand,
                                   bool showAggregateAddress, bool newlineAtTop)
  : newlineAtTop(newlineAtTop), radix(radix), maxElements(maxElements), floatFormat(floatFormat ? floatFormat : ""),
    showTypes(showTypes), showNames(showNames), showValues(showValues), charPointerAsString(charPointerAsString),
    expand(expand), showAggregateAddress(showAggregateAddress)
{
}

void TextVariableView::append(const QString &name, const QString &typeText, const QString &valueText)
{
  if (!first)
    rendered += newlineAtTop && depth == 0 ? "\n" : ", ";
  if (showTypes)
    rendered += typeText + " ";
  bool named = false;
  if (showNames) {
    rendered += name;
    named = true;
  }
  if (showValues) {
    if (named)
      rendered += "=";
    rendered += valueText;
  }
  first = false;
}

int TextVariableView::pointerDisplay(const QString &, const QString &pointeeType, uint32_t, uint32_t &)
{
  return charPointerAsString && (pointeeType == "const char" || pointeeType == "char") ? ShowString : ShowPointer;
}

int TextVariableView::arrayDisplay(const QString &, const QString &, uint32_t &elementCount)
{
  // An array inside a cut array keeps the outer mark for its own end.
  if (maxElements >= 0 && uint32_t(maxElements) < elementCount) {
    elementCount = uint32_t(maxElements);
    truncated = true;
  } else {
    truncated = false;
  }
  return ByElement;
}

void TextVariableView::addValue(const QString &name, const QString &, const ExpressionValue &v,
                                const QString &typeText, const QString &)
{
  if (depth > 0 && !expand)
    return;
  const char *format = floatFormat.isEmpty() ? nullptr : floatFormat.constData();
  QString valueText;
  if (radix == UnsignedDecimalRadix)
    valueText = v.toText(10, true, false, format);
  else if (radix == CharacterRadix)
    valueText = v.toText(10, false, true, format);
  else
    valueText = v.toText(radix, false, false, format);
  append(name, typeText, valueText);
  if (depth == 0) {
    value = v;
    hasValue = true;
  }
}

void *TextVariableView::open(const QString &name, const ExpressionValue &v, const QString &typeText,
                             const char *bracket, bool namesInside)
{
  if (depth > 0 && !expand) {
    // Inside a collapsed aggregate nothing is written.
    ++depth;
    levels.push_back(showNames);
    truncatedLevels.push_back(false);
    return nullptr;
  }
  QString item;
  if (showAggregateAddress)
    item = v.toText(16);
  item += expand ? QString(bracket) : QString(bracket) + "...";
  append(name, typeText, item);
  // Without values the bracket still opens, so the text stays balanced.
  if (!showValues)
    rendered += expand ? QString(bracket) : QString(bracket) + "...";
  if (expand) {
    // Contents are written straight after the bracket.
    first = true;
  } else {
    // Collapsed: the closing bracket was written with the opening one.
    rendered += bracket[0] == '{' ? "}" : "]";
  }
  ++depth;
  levels.push_back(showNames);
  truncatedLevels.push_back(truncated);
  showNames = namesInside;
  if (depth == 1) {
    value = v;
    hasValue = true;
  }
  return nullptr;
}

void TextVariableView::close(const char *bracket)
{
  if (depth == 0)
    return;
  const bool wasTruncated = truncatedLevels.back();
  if (expand)
    rendered += QString(bracket[0] == ']' && wasTruncated ? ",...]" : bracket);
  first = false;
  --depth;
  showNames = levels.back();
  levels.pop_back();
  truncatedLevels.pop_back();
}

void *TextVariableView::beginStruct(const QString &name, const QString &, const ExpressionValue &v,
                                    const QString &typeText, const QString &, uint32_t)
{
  return open(name, v, typeText, "{", true);
}

void TextVariableView::endStruct(void *)
{
  close("}");
}

void *TextVariableView::beginArray(const QString &name, const QString &, const ExpressionValue &v,
                                   const QString &typeText, const QString &, uint32_t)
{
  return open(name, v, typeText, "[", false);
}

void TextVariableView::endArray(void *)
{
  close("]");
}
