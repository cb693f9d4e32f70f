#include "PropertyDescriptions.h"

#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyGridModel.h"
#include "PropertyValue.h"
#include "TextHelpers.h"

#include <QRegularExpression>

namespace {
const char rule[] = "<hr height=\"1\" color=\"#9EB6CE\"/>";
}

QString PropertyDescriptions::escaped(const QString &text)
{
  QString html = escapeHtml(text);
  html.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
  html.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
  return html;
}

QString PropertyDescriptions::safeRichText(const QString &text)
{
  return ::safeRichText(text);
}

QString PropertyDescriptions::propertiesWindowText(const PropertyValue *value)
{
  if (!value)
    return QStringLiteral("<p>(No Property)</p>");
  QString html = QStringLiteral("<p>") + safeRichText(value->description());
  if (PropertyGridModel::projectValue(value)) {
    const PropertyTrace trace = PropertyGridModel::trace(value);
    if (!trace.isEmpty() && trace.first().node)
      html += QLatin1String(rule) + QStringLiteral("Inherited from <b>") +
              escaped(ProjectSystem::nodeName(trace.first().node)) +
              QStringLiteral("</b> in configuration <b>") + escaped(trace.first().where) +
              QStringLiteral("</b>.");
  }
  const PropertyClass *c = value->propertyClass();
  if (c && !c->name().isEmpty())
    html += QLatin1String(rule) + QStringLiteral("Property saved as <b>") + escaped(c->name()) +
            QStringLiteral("</b>.</p>");
  return html;
}

QString PropertyDescriptions::inheritanceText(const PropertyValue *value)
{
  const ProjectPropertyValue *project = PropertyGridModel::projectValue(value);
  if (!project)
    return QString();
  ProjectElement *own = PropertyGridModel::nodeOf(value);
  QString text;
  for (const PropertyTraceEntry &entry : PropertyGridModel::trace(value)) {
    if (!entry.node)
      continue;
    if (entry.node == own && entry.where == project->configuration())
      continue;
    text += QStringLiteral("\"") + escaped(entry.value) + QStringLiteral("\" from ");
    if (ProjectSystem::isSolution(entry.node))
      text += QStringLiteral("solution ");
    else if (ProjectSystem::isProject(entry.node))
      text += QStringLiteral("project ");
    else if (ProjectSystem::isFolder(entry.node))
      text += QStringLiteral("folder ");
    text += QStringLiteral("in ") + escaped(entry.where) + QStringLiteral(" configuration<br/>");
  }
  return text;
}

QString PropertyDescriptions::listDialogText(const PropertyValue *value)
{
  if (!value || !value->propertyClass())
    return QStringLiteral("<b>(No Property)</b>");
  QString html = QStringLiteral("<p><b>") + escaped(value->propertyClass()->shortDescription()) +
                 QStringLiteral("</b><p>") + safeRichText(value->description());
  const QString inherits = inheritanceText(value);
  if (!inherits.isEmpty())
    html += QStringLiteral("<p><b>Inherits</b><p>") + inherits;
  return html;
}

QString PropertyDescriptions::shortText(const PropertyValue *value)
{
  if (!value || !value->propertyClass())
    return QStringLiteral("<b>(No Property)</b>");
  return QStringLiteral("<b>") + escaped(value->propertyClass()->shortDescription()) +
         QStringLiteral("</b><p>") + safeRichText(value->propertyClass()->description());
}
