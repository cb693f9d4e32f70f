#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QMap>
#include <QString>

// A page template, the page generated from it and the text macros placed
// into it.  "import" elements of the template take content from the
// previous output (or the page itself); "macro" elements become the
// macro's text.
class HtmlDocument
{
public:
  HtmlDocument();
  virtual ~HtmlDocument();

  void loadPage(const QString &path, int outputMode);
  void loadPageWithTime(const QString &path);
  QDomDocument pageDocument() const { return page; }
  QString pageTitle() const;
  void setMacro(const QString &name, const QString &value);
  // Expands the template into output; throws HException when no template
  // is loaded.
  void generate();
  void writeHtml(const QString &path, int indent);

  QMap<QString, QString> macros;
  QDomDocument page;
  QDomDocument output;
  QDateTime pageTime;

private:
  void expand(QDomNode node, const QDomDocument &source);
};
