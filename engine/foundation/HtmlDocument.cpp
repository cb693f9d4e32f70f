#include "HtmlDocument.h"

#include "HException.h"
#include "HtmlPages.h"
#include "XmlPP.h"

#include <QFileInfo>

HtmlDocument::HtmlDocument() = default;
HtmlDocument::~HtmlDocument() = default;

void HtmlDocument::loadPage(const QString &path, int outputMode)
{
  page = XmlPP::loadDocument(path, outputMode);
  pageTime = QDateTime();
}

void HtmlDocument::loadPageWithTime(const QString &path)
{
  page = XmlPP::loadDocument(path, 0);
  pageTime = QFileInfo(path).lastModified();
}

QString HtmlDocument::pageTitle() const
{
  QDomNodeList titles = page.elementsByTagName(QStringLiteral("title"));
  return titles.isEmpty() ? QString() : titles.item(0).toElement().text();
}

void HtmlDocument::setMacro(const QString &name, const QString &value)
{
  macros[name] = value;
}

void HtmlDocument::generate()
{
  if (page.isNull() || page.documentElement().isNull())
    throw HException("no template file loaded");
  QDomDocument source = output;
  output = page.cloneNode(true).toDocument();
  expand(output.firstChild(), source);
}

void HtmlDocument::expand(QDomNode node, const QDomDocument &source)
{
  while (!node.isNull()) {
    QDomNode next = node.nextSibling();
    QDomElement e = node.toElement();
    const QString tag = e.isNull() ? QString() : e.tagName();
    if (tag == QLatin1String("import")) {
      const QString type = e.attribute(QStringLiteral("element_type"));
      const QString attribute = e.attribute(QStringLiteral("attribute_name"));
      const QString value = e.attribute(QStringLiteral("attribute_value"));
      QDomElement found;
      if (!source.isNull())
        found = findElement(source.firstChild(), type, attribute, value);
      if (found.isNull())
        found = findElement(output.firstChild(), type, attribute, value);
      // An element that holds the import itself can't take its place.
      for (QDomNode up = e.parentNode(); !found.isNull() && !up.isNull(); up = up.parentNode())
        if (up == found)
          found = QDomElement();
      QDomNode parent = e.parentNode();
      if (found.isNull()) {
        parent.removeChild(e);
      } else {
        QDomNode imported = found.ownerDocument() == output ? QDomNode(found) : output.importNode(found, true);
        if (!e.attribute(QStringLiteral("import_root")).isEmpty()) {
          if (imported == found && !found.parentNode().isNull())
            found.parentNode().removeChild(found);
          parent.replaceChild(imported, e);
        } else {
          QDomDocumentFragment fragment = output.createDocumentFragment();
          while (!imported.firstChild().isNull())
            fragment.appendChild(imported.firstChild());
          if (!found.parentNode().isNull())
            found.parentNode().removeChild(found);
          parent.replaceChild(fragment, e);
        }
      }
    } else if (tag == QLatin1String("macro")) {
      const QString name = e.attribute(QStringLiteral("name"));
      QDomNode parent = e.parentNode();
      if (macros.contains(name))
        parent.replaceChild(output.createTextNode(macros.value(name)), e);
      else
        parent.removeChild(e);
    } else {
      expand(node.firstChild(), source);
    }
    node = next;
  }
}

void HtmlDocument::writeHtml(const QString &path, int indent)
{
  ::writeHtml(path, page, indent);
}
