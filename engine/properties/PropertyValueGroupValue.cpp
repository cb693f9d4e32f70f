/*
 * Represents the choice of one entry from a property value group on a project node. Writing
 * doesn't store a text here but asks the node to apply the entry, and reading takes the current
 * entry name from the inherited value text. That name is looked up in the group class each time,
 * so the description and the entry's property values follow the current choice.
 */
#include "PropertyValueGroupValue.h"

#include "ProjectNodeInterface.h"
#include "PropertyValueGroupClass.h"
#include "XMLElement.h"

#include <cstring>

namespace {

QString htmlEscaped(const QString &text)
{
  // Each character is replaced once in a single pass, so the "&" of an inserted entity isn't
  // escaped again: "a<b" becomes "a&lt;b".
  QString escaped;
  escaped.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
    case '&': escaped += QLatin1String("&amp;"); break;
    case '>': escaped += QLatin1String("&gt;"); break;
    case '<': escaped += QLatin1String("&lt;"); break;
    case '"': escaped += QLatin1String("&quot;"); break;
    case '\'': escaped += QLatin1String("&apos;"); break;
    case 0x00b7: escaped += QLatin1String("&middot;"); break;
    default: escaped += c;
    }
  }
  return escaped;
}

} // namespace

PropertyValueGroupValue::PropertyValueGroupValue(const PropertyValueGroupClass *groupClass,
                                                 ProjectNodeInterface *node,
                                                 const QString &configuration)
  : ProjectPropertyValue(groupClass, configuration, node), groupClass_(groupClass)
{
}

PropertyValueGroupValue::~PropertyValueGroupValue() = default;

PropertyValue *PropertyValueGroupValue::clone() const
{
  // The copy refers to the same class, node and configuration; no text is copied, as the value
  // lives with the node.
  return new PropertyValueGroupValue(groupClass_, node(), configuration());
}

void PropertyValueGroupValue::setPropertyValue(const QString &text)
{
  // Without a node the write is dropped.
  if (node())
    node()->applyPropertyGroupEntry(groupClass_, configuration(), text);
}

QString PropertyValueGroupValue::description() const
{
  QString text = PropertyValue::description();
  if (!groupClass_)
    return text;
  const XMLElement *entry = groupClass_->findGroupEntry(valueText());
  if (!entry)
    return text;
  const QList<const XMLElement *> children = PropertyValueGroupClass::childElements(entry);
  // An entry without child elements adds nothing, which avoids an empty list after the
  // description.
  if (children.isEmpty())
    return text;
  text += QLatin1String("<ul>");
  for (const XMLElement *child : children) {
    text += QLatin1String("<li><b>") + QString::fromUtf8(child->tagName) + QLatin1String("</b> ");
    // Presence is tested apart from the text so that an empty value still shows: name "Opt" with
    // value "" gives "Opt=", but without the attribute just "Opt".
    bool hasName = child->hasAttribute("name");
    bool hasValue = child->hasAttribute("value");
    QString name = htmlEscaped(PropertyValueGroupClass::attributeText(child, "name"));
    QString value = htmlEscaped(PropertyValueGroupClass::attributeText(child, "value"));
    if (hasName && hasValue)
      text += name + QLatin1Char('=') + value;
    else if (hasName)
      text += name;
    else if (hasValue)
      text += value;
    if (child->hasAttribute("configuration"))
      text += QLatin1Char('(') +
              htmlEscaped(PropertyValueGroupClass::attributeText(child, "configuration")) +
              QLatin1Char(')');
    text += QLatin1String("</li>");
  }
  text += QLatin1String("</ul>");
  return text;
}

QString PropertyValueGroupValue::entryPropertyValue(const QString &propertyName,
                                                    const QString &configuration) const
{
  if (!groupClass_)
    return QString();
  const XMLElement *entry = groupClass_->findGroupEntry(valueText());
  if (!entry)
    return QString();
  for (const XMLElement *child : PropertyValueGroupClass::childElements(entry)) {
    if (std::strcmp(child->tagName, "property") != 0)
      continue;
    // Both must match exactly. A child without "configuration" is found only by asking for the
    // empty configuration; it doesn't serve as a fallback for a named one.
    if (PropertyValueGroupClass::attributeText(child, "name") == propertyName &&
        PropertyValueGroupClass::attributeText(child, "configuration") == configuration)
      return PropertyValueGroupClass::attributeText(child, "value");
  }
  return QString();
}
