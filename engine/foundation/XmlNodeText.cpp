#include "XmlNodeText.h"

#include "XmlMacroExpansion.h"

#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QTextStream>

void expandAttributeMacros(QDomNode element, const QMap<QString, QString> &context)
{
  QDomNamedNodeMap attributes = element.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    QDomNode attribute = attributes.item(i);
    attribute.setNodeValue(expandXmlMacros(context, attribute.nodeValue(), false, false));
  }
}

QString childrenXmlText(const QDomNode &node)
{
  QString text;
  QTextStream stream(&text);
  for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
    child.save(stream, 0);
  stream.flush();
  return text;
}
