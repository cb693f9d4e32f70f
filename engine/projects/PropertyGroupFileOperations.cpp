/*
 * Turns the current values of a property-groups file into build settings for one node and
 * configuration. A single traversal, forEachApplying, looks up each group's value, finds the
 * matching entry and hands the children whose conditions hold to a callback; the public methods
 * differ in the tag they ask for and in what the callback collects. The results are macros,
 * library names, include directories, compiler options, or values appended to the node's own
 * properties. In that last case a shared flag relaxes the condition check while the traversal
 * runs.
 */
#include "PropertyGroupFileOperations.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"

#include "XMLElement.h"

#include <cstring>

namespace {

QString text(const XMLElement *element, const char *name)
{
  return PropertyValueGroupClass::attributeText(element, name);
}

} // namespace

PropertyGroupFileOperations::PropertyGroupFileOperations(ProjectSystem &system,
                                                         const PropertyValueGroupFile *file)
  : system_(system), file_(file)
{
}

// Both conditions must hold when both are present, and an element with neither applies. While
// storing_ is set only the property condition counts.
bool PropertyGroupFileOperations::applies(const XMLElement *element, ProjectElement *node,
                                          const QString &configuration) const
{
  // With "Debug" asked for, an element for "Common" or "Debug" passes, and one for "Base" passes
  // only if the node's "Debug" inherits "Base".
  if (element->hasAttribute("configuration") && !storing_) {
    const QString wanted = text(element, "configuration");
    if (wanted != QLatin1String("Common") && wanted != configuration &&
        !ProjectSystem::inheritedConfigurations(node, configuration).contains(wanted))
      return false;
  }
  // The value is the one the node has in the asked configuration, so the same element can apply in
  // one configuration and not in another. The comparison is exact, including case.
  if (element->hasAttribute("property")) {
    const QString value = system_.propertyValue(node, text(element, "property"), configuration);
    if (value != text(element, "property_value"))
      return false;
  }
  return true;
}

// The callback receives a null child once per group, before any of that group's children, so each
// callback has to deal with null before it reads the element.
template <typename Visit>
void PropertyGroupFileOperations::forEachApplying(ProjectElement *node,
                                                  const QString &configuration, const char *tag,
                                                  Visit visit) const
{
  // Without a file there are no groups, so the callers add nothing and return empty lists.
  if (!file_)
    return;
  for (const PropertyValueGroupClass *group : file_->groups()) {
    const QString value = system_.propertyValue(node, group, configuration);
    const XMLElement *entry = group->findGroupEntry(value);
    // Reported even when the value has no entry in the group, so that the group's value still
    // becomes a macro.
    visit(group->name(), value, nullptr);
    if (!entry)
      continue;
    // Children come in the entry's order, which therefore is the order of the options and lists
    // built from them. The tag is compared first, so conditions are evaluated only for elements
    // the caller wants.
    for (const XMLElement *child : PropertyValueGroupClass::childElements(entry)) {
      if (tag && std::strcmp(child->tagName, tag) != 0)
        continue;
      if (applies(child, node, configuration))
        visit(group->name(), value, child);
    }
  }
}

// Inserting replaces an existing key, so a value already in the map gives way, and of two macros
// with one name the later one stays. A "macro" element named like its group thereby overrides the
// group's own value.
void PropertyGroupFileOperations::addMacros(ProjectElement *node, const QString &configuration,
                                            QMap<QString, QString> &macros) const
{
  forEachApplying(node, configuration, "macro",
                  [&](const QString &group, const QString &value, const XMLElement *child) {
                    if (!child)
                      macros.insert(group, value);
                    else
                      macros.insert(text(child, "name"), text(child, "value"));
                  });
}

// Duplicates are kept, and the order follows the groups and then the elements inside each entry.
QStringList PropertyGroupFileOperations::libraryFiles(ProjectElement *node,
                                                      const QString &configuration) const
{
  QStringList files;
  forEachApplying(node, configuration, "library",
                  [&](const QString &, const QString &, const XMLElement *child) {
                    if (child)
                      files << system_.expandMacros(node, text(child, "name"), configuration);
                  });
  return files;
}

QStringList PropertyGroupFileOperations::includeDirectories(ProjectElement *node,
                                                            const QString &configuration) const
{
  QStringList directories;
  forEachApplying(node, configuration, "cinclude",
                  [&](const QString &, const QString &, const XMLElement *child) {
                    // An element without a "value" is skipped, because it would otherwise add an
                    // empty directory.
                    if (child && child->hasAttribute("value"))
                      directories << system_.expandMacros(node, text(child, "value"),
                                                          configuration);
                  });
  return directories;
}

void PropertyGroupFileOperations::addIncludeOptions(ProjectElement *node,
                                                    const QString &configuration,
                                                    QStringList &options) const
{
  // Goes through includeDirectories, so these paths are already macro-expanded, unlike the values
  // of addDefineOptions. The options are added behind those the caller already has.
  for (const QString &directory : includeDirectories(node, configuration))
    options << QStringLiteral("-I") + directory;
}

void PropertyGroupFileOperations::addDefineOptions(ProjectElement *node,
                                                   const QString &configuration,
                                                   QStringList &options) const
{
  forEachApplying(node, configuration, "cdefine",
                  [&](const QString &, const QString &, const XMLElement *child) {
                    if (!child)
                      return;
                    QString option = QStringLiteral("-D") + text(child, "name");
                    // The presence of the attribute decides, not its content: name "LEVEL" with
                    // value "2" gives "-DLEVEL=2", without the attribute "-DLEVEL", and with an
                    // empty one "-DLEVEL=".
                    if (child->hasAttribute("value"))
                      option += QLatin1Char('=') + text(child, "value");
                    options << option;
                  });
}

// The configuration argument selects the group values and answers the property conditions; it does
// not decide where a setting is stored, which is up to each element.
void PropertyGroupFileOperations::applyAsProperties(ProjectElement *node,
                                                    const QString &configuration) const
{
  // A setting for one configuration is stored under that configuration,
  // where the lookup applies it to that configuration and those that
  // inherit it; checking it against the configuration being imported would
  // lose it.
  storing_ = true;
  // Clears the flag on every way out, including an exception from the traversal. Left set, it
  // would make later calls of applies ignore configuration conditions.
  struct Reset
  {
    bool &flag;
    ~Reset() { flag = false; }
  } reset{storing_};
  forEachApplying(node, configuration, nullptr,
                  [&](const QString &group, const QString &value, const XMLElement *child) {
                    const QString common = QStringLiteral("Common");
                    if (!child) {
                      // The group's value is kept as a macro under "Common", for example
                      // "BOARD=small", which matches the group entry that addMacros makes.
                      system_.appendPropertyValue(node, common, system_.macros_,
                                                  group + QLatin1Char('=') + value);
                      return;
                    }
                    // An element that names no configuration is stored under "Common".
                    const QString where = child->hasAttribute("configuration")
                                              ? text(child, "configuration")
                                              : common;
                    const char *tag = child->tagName;
                    QString property, item;
                    // Each known tag maps to one property and one item text. Definitions take the
                    // same form as in addDefineOptions but without "-D", and include paths and
                    // library names are stored with their macros unexpanded.
                    if (std::strcmp(tag, "cdefine") == 0) {
                      property = QStringLiteral("c_preprocessor_definitions");
                      item = text(child, "name");
                      if (child->hasAttribute("value"))
                        item += QLatin1Char('=') + text(child, "value");
                    } else if (std::strcmp(tag, "cinclude") == 0) {
                      property = QStringLiteral("c_user_include_directories");
                      item = text(child, "value");
                    } else if (std::strcmp(tag, "library") == 0) {
                      property = QStringLiteral("linker_additional_files");
                      item = text(child, "name");
                    } else if (std::strcmp(tag, "macro") == 0) {
                      property = QStringLiteral("macros");
                      item = text(child, "name") + QLatin1Char('=') + text(child, "value");
                    } else {
                      // The traversal runs without a tag filter here, so entries may bring other
                      // elements; these have no property to go to.
                      return;
                    }
                    // A property the system does not know has no class, and its setting is dropped
                    // silently.
                    if (const PropertyClass *propertyClass = system_.propertyClass(property))
                      system_.appendPropertyValue(node, where, propertyClass, item);
                  });
}
