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
  static const QRegularExpression tag(
      QStringLiteral("\\G<\\s*(/?)\\s*(b|i|u|em|strong|code|tt|p|br|ul|ol|li|sub|sup|pre)\\s*(/?)\\s*>"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression entity(QStringLiteral("\\G&(amp|lt|gt|quot|apos|nbsp|#[0-9]{1,6});"));
  QString html;
  html.reserve(text.size() + 16);
  for (int i = 0; i < text.size();) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('<')) {
      const QRegularExpressionMatch m = tag.match(text, i);
      if (m.hasMatch()) {
        html += QLatin1Char('<') + m.captured(1) + m.captured(2).toLower() + m.captured(3) + QLatin1Char('>');
        i += int(m.capturedLength());
        continue;
      }
      html += QLatin1String("&lt;");
    } else if (c == QLatin1Char('>')) {
      html += QLatin1String("&gt;");
    } else if (c == QLatin1Char('&')) {
      const QRegularExpressionMatch m = entity.match(text, i);
      if (m.hasMatch()) {
        html += m.captured(0);
        i += int(m.capturedLength());
        continue;
      }
      html += QLatin1String("&amp;");
    } else if (c == QLatin1Char('\n')) {
      html += QLatin1String("<br/>");
    } else if (c != QLatin1Char('\r')) {
      html += c;
    }
    ++i;
  }
  return html;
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
