/*
 * Turns a "group" element into an Enumeration by reading its attributes and "groupEntry" children
 * once, during construction. The items are fixed from then on, but entry lookups go back to the
 * element, so the XML document must outlive this object. The static helpers cope with null
 * elements and are also used by the other property-group code.
 */
#include "PropertyValueGroupClass.h"

#include "XMLElement.h"

#include <cstring>

namespace {

// An entry "Fast" with family "Speed" becomes "Fast~~Speed"; the attribute's presence decides, so
// an empty family still adds "~~".
QStringList entryItems(const XMLElement *group)
{
  QStringList items;
  for (const XMLElement *child : PropertyValueGroupClass::childElements(group)) {
    if (std::strcmp(child->tagName, "groupEntry") != 0)
      continue;
    QString name = PropertyValueGroupClass::attributeText(child, "name");
    if (child->hasAttribute("family"))
      items.append(QStringLiteral("%1~~%2").arg(name, PropertyValueGroupClass::attributeText(child, "family")));
    else
      items.append(name);
  }
  return items;
}

QString pageOf(const XMLElement *group)
{
  if (group && group->hasAttribute("page"))
    return PropertyValueGroupClass::attributeText(group, "page");
  return QStringLiteral("General");
}

} // namespace

// The base is built before group_ is set, so its arguments must read the parameter and not the
// member.
PropertyValueGroupClass::PropertyValueGroupClass(const XMLElement *group)
  : PropertyClass(attributeText(group, "name"), Enumeration, entryItems(group), pageOf(group),
                  attributeText(group, "group"), attributeText(group, "short"),
                  attributeText(group, "long"), attributeText(group, "default"), 0),
    group_(group)
{
}

PropertyValueGroupClass::~PropertyValueGroupClass() = default;

const XMLElement *PropertyValueGroupClass::findGroupEntry(const QString &entryName) const
{
  // Compares the bare "name", without the "~~family" part that the item text may carry.
  for (const XMLElement *child : childElements(group_))
    if (std::strcmp(child->tagName, "groupEntry") == 0 && attributeText(child, "name") == entryName)
      return child;
  return nullptr;
}

QList<const XMLElement *> PropertyValueGroupClass::childElements(const XMLElement *parent)
{
  QList<const XMLElement *> children;
  if (!parent)
    return children;
  for (const XMLNode *node = parent->firstChild; node; node = node->nextSibling)
    if (const auto *element = dynamic_cast<const XMLElement *>(node))
      if (element->tagName)
        children.append(element);
  return children;
}

QString PropertyValueGroupClass::attributeText(const XMLElement *element, const char *name)
{
  if (!element)
    return QString();
  const char *value = element->attribute(name);
  return value ? QString::fromUtf8(value) : QString();
}
