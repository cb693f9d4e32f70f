#include "ProjectSystemXMLPP2.h"

#include "ProjectElement.h"

#include <cstring>

ProjectSystemXMLPP2::ProjectSystemXMLPP2() : XMLPP2(false)
{
  // $(NAME:default) in a solution file takes -D NAME=value and the
  // settings' global macros as the same text set as a property does.
  keepUnknownDefaults = true;
}

ProjectSystemXMLPP2::~ProjectSystemXMLPP2() = default;

bool ProjectSystemXMLPP2::isDirectiveName(const char *tagName)
{
  static const char *const names[] = {"if",     "ifnot",  "ifex",    "ifdef", "ifndef",
                                      "switch", "include", "define", "for",   "foreach",
                                      "xmldef", "xmlput"};
  if (!tagName)
    return false;
  for (const char *name : names)
    if (std::strcmp(tagName, name) == 0)
      return true;
  return false;
}

XMLElement *ProjectSystemXMLPP2::createElement(char *tagName)
{
  if (isDirectiveName(tagName))
    usedDirectives = true;
  auto *element = new ProjectElement(tagName);
  delete[] tagName;
  return element;
}

void ProjectSystemXMLPP2::warning(const QString &message)
{
  warnings << message;
}
