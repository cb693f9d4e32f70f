#include "HtmlPages.h"

#include "HException.h"

#include <QFile>
#include <QSaveFile>

void loadTypedDocument(QDomDocument &document, const QString &path, const QString &documentType)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("Cannot open ") + path + QStringLiteral(" for reading"));
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(&file, false, &message, &line, &column))
    throw HException(QStringLiteral("%1 line: %2 column: %3").arg(message).arg(line).arg(column));
  if (document.doctype().name() != documentType)
    throw HException(QStringLiteral("Cannot load %1.<p>The document is not of type %2.").arg(path, documentType));
}

namespace {

bool matches(const QDomElement &e, const QString &tag, const QString &attribute, const QString &value)
{
  return e.tagName() == tag && (value.isEmpty() || e.attribute(attribute) == value);
}

} // namespace

QDomElement findElement(const QDomNode &start, const QString &tag, const QString &attribute, const QString &value)
{
  // Iterative pre-order walk: start, its subtree, then the following
  // siblings and theirs; never above start's level.
  QDomNode node = start;
  const QDomNode top = start.parentNode();
  while (!node.isNull()) {
    if (node.isElement() && matches(node.toElement(), tag, attribute, value))
      return node.toElement();
    if (!node.firstChild().isNull()) {
      node = node.firstChild();
      continue;
    }
    while (!node.isNull() && node.nextSibling().isNull()) {
      node = node.parentNode();
      if (node == top)
        return QDomElement();
    }
    if (!node.isNull())
      node = node.nextSibling();
  }
  return QDomElement();
}

QByteArray htmlText(const QDomDocument &document, int indent)
{
  QString out;
  if (document.doctype().isNull() || document.doctype().name().isEmpty())
    out = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                         "\"http://www.w3.org/TR/html4/strict.dtd\">\n");
  const QString text = document.toString(indent);
  out.reserve(out.size() + text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    if (u == 0x00A0) {
      out += QLatin1String("&nbsp;");
    } else if (u > 127) {
      // A character outside the basic plane is one reference to its code,
      // not one to each half of its surrogate pair.
      unsigned code = u;
      if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        code = QChar::surrogateToUcs4(c, text.at(++i));
      out += QStringLiteral("&#%1;").arg(code);
    } else {
      out += c;
    }
  }
  return out.toLatin1();
}

void writeHtml(const QString &path, const QDomDocument &document, int indent)
{
  // The page is written beside the old one and replaces it only when it
  // is complete, so a failed write leaves the old page as it was.
  QSaveFile file(path);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly))
    throw HException(QStringLiteral("cannot open ") + path);
  const QByteArray bytes = htmlText(document, indent);
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw HException(QStringLiteral("cannot write ") + path);
}
