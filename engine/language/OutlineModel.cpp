#include "OutlineModel.h"

#include "CPreviewOutliner.h"
#include "DocGenSourceBrowserCParser.h"
#include "SourceBrowserContainer.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QStringList>

#include <map>

QString OutlineModel::Row::text() const
{
  if (family == XmlRow && !open && !detail.isEmpty())
    return label + QLatin1Char(' ') + detail;
  return label;
}

OutlineModel::OutlineModel(std::function<bool(const QString &)> setting) : settings(std::move(setting)) {}

OutlineModel::Content OutlineModel::contentFor(const QString &fileName)
{
  const QString lower = fileName.toLower();
  for (const char *ext : {".cpp", ".c", ".h", ".hpp"})
    if (lower.endsWith(QLatin1String(ext)))
      return CCode;
  if (lower.endsWith(QLatin1String(".dg")))
    return DocGen;
  for (const char *ext : {".htm", ".html", ".fo", ".xsl", ".xml"})
    if (lower.endsWith(QLatin1String(ext)))
      return Xml;
  if (QFileInfo(fileName).suffix() == QLatin1String("kqp"))
    return Xml;
  return Nothing;
}

OutlineModel::Row *OutlineModel::addRow(Row *parent, int family, int kind, const QString &label, int line)
{
  auto row = std::make_unique<Row>();
  row->family = family;
  row->kind = kind;
  row->label = label;
  row->name = label;
  row->line = line;
  row->parent = parent;
  auto &list = parent ? parent->children : top;
  list.push_back(std::move(row));
  return list.back().get();
}

namespace
{
void copyCode(OutlineModel &model, OutlineModel::Row *parent, const CodeOutlineItem &item)
{
  for (const auto &child : item.children) {
    OutlineModel::Row *row = model.addRow(parent, OutlineModel::CodeRow, child->kind, child->text, child->line);
    row->name = child->name.isEmpty() ? child->text : child->name;
    row->open = child->open;
    copyCode(model, row, *child);
  }
}

QString simplifiedLines(const QString &text)
{
  QString joined = text;
  joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return joined.simplified();
}

// An element's text content, depth first, until it reaches 100 characters.
void gatherText(const QDomNode &node, QString &detail)
{
  for (QDomNode n = node.firstChild(); !n.isNull() && detail.size() < 100; n = n.nextSibling()) {
    if (n.isText() || n.isCDATASection()) {
      const QString t = simplifiedLines(n.nodeValue());
      if (!t.isEmpty())
        detail += QLatin1Char(' ') + t;
    } else if (n.isElement()) {
      gatherText(n, detail);
    }
  }
}

void buildNodes(OutlineModel &model, OutlineModel::Row *parent, const QDomNode &first, int depth)
{
  if (depth > 200)
    return; // deeper documents are shown down to here
  for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
    const int line = n.lineNumber() > 0 ? n.lineNumber() - 1 : 0;
    if (n.isElement()) {
      const QDomElement e = n.toElement();
      OutlineModel::Row *row = model.addRow(parent, OutlineModel::XmlRow, OutlineModel::XmlElement, e.tagName(), line);
      QString detail;
      std::map<QString, QString> attributes;
      const QDomNamedNodeMap map = e.attributes();
      // The XML reader keeps no attribute order: they go by name.
      for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        attributes[a.name()] = a.value();
      }
      for (const auto &[name, value] : attributes)
        detail += QStringLiteral(" %1=\"%2\"").arg(name, value);
      gatherText(e, detail);
      row->detail = detail.simplified();
      for (const auto &[name, value] : attributes)
        model.addRow(row, OutlineModel::XmlRow, OutlineModel::XmlAttribute, QStringLiteral("%1=%2").arg(name, value),
                     line);
      buildNodes(model, row, e.firstChild(), depth + 1);
    } else if (n.isComment()) {
      model.addRow(parent, OutlineModel::XmlRow, OutlineModel::XmlComment, simplifiedLines(n.nodeValue()), line);
    } else if (n.isText() || n.isCDATASection()) {
      const QString t = simplifiedLines(n.nodeValue()).left(100);
      if (!t.isEmpty())
        model.addRow(parent, OutlineModel::XmlRow, OutlineModel::XmlText, t, line);
    }
  }
}
} // namespace

void OutlineModel::buildXml(const QString &text)
{
  QDomDocument document;
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(text, &message, &line, &column)) {
    error_ = QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(message);
    return;
  }
  doctype_ = document.doctype().name();
  buildNodes(*this, nullptr, document.documentElement(), 0);
}

OutlineModel::Content OutlineModel::build(const QString &fileName, const QString &text, const QStringList &commentTags)
{
  top.clear();
  error_.clear();
  doctype_.clear();
  const Content content = contentFor(fileName);
  if (content == CCode) {
    CPreviewOutliner outliner(settings);
    SourceBrowserContainer root;
    DocGenSourceBrowserCParser parser(&root, &outliner);
    parser.setText(text.isNull() ? QString(QLatin1String("")) : text);
    parser.parseFile(fileName, commentTags);
    copyCode(*this, nullptr, outliner.top());
  } else if (content == Xml) {
    buildXml(text);
  }
  return content;
}

std::vector<const OutlineModel::Row *> OutlineModel::allRows() const
{
  std::vector<const Row *> list;
  std::function<void(const std::vector<std::unique_ptr<Row>> &)> walk = [&](const auto &rows) {
    for (const auto &row : rows) {
      list.push_back(row.get());
      walk(row->children);
    }
  };
  walk(top);
  return list;
}

const OutlineModel::Row *OutlineModel::rowForCaret(int line) const
{
  const Row *exact = nullptr;
  const Row *before = nullptr;
  for (const Row *row : allRows()) {
    if (row->line == line && !exact)
      exact = row;
    else if (row->line < line)
      before = row;
  }
  if (exact)
    return exact;
  if (before)
    return before;
  return top.empty() ? nullptr : top.front().get();
}
