/*
 * Turns the text of one file into a tree of rows and, for register files, works out where each
 * register is drawn. build() picks the reader by extension: C and C++ go through the
 * source-browser parser, whose outline copyCode() copies row by row, and XML goes through a DOM
 * tree that buildXmlOutline() walks. Both add their rows through addRow(), which links child and
 * parent. layoutRegisterDatasheet() relies on sizes, starts and names that the XML walk stores
 * only under a memory-map doctype, so build() has to run first.
 */
#include "OutlineModel.h"

#include "CPreviewOutliner.h"
#include "DocGenSourceBrowserCParser.h"
#include "SourceBrowserContainer.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <map>

QString OutlineModel::Row::text() const
{
  // Once the element is open its child rows show the same attributes and text, so the detail is
  // appended only while it is closed.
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
  // The returned pointer stays good while siblings are added: the vector may move its unique_ptrs,
  // but the rows they own stay put. The name starts out equal to the label, and copyCode()
  // replaces it when the parser knows a shorter one.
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
  // The items belong to an outliner that is local to build(), so the texts and the tree shape are
  // copied before it goes away.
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
  // The detail arrives with the attributes already in it, so they count towards the 100
  // characters. The limit is tested before each node, so one long text can still run past it.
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

// An attribute as C's strtoul reads it with base 0; 0 when absent or not a
// number.
unsigned mapNumber(const QString &text)
{
  QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('+')))
    t.remove(0, 1);
  const QByteArray bytes = t.toLatin1();
  if (bytes.isEmpty())
    return 0;
  char *end = nullptr;
  // Base 0 lets the prefix decide: "0x10" gives 16, "010" gives 8 and "12ab" gives 12. The cast
  // below keeps the low 32 bits of a larger value.
  const unsigned long long v = std::strtoull(bytes.constData(), &end, 0);
  return unsigned(v);
}

void buildXmlOutline(OutlineModel &model, OutlineModel::Row *parent, const QDomNode &first, int depth)
{
  if (depth > 200)
    return; // deeper documents are shown down to here
  for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
    // The DOM counts lines from 1 and rows count from 0; a node without a known line falls back to
    // 0.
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
      if (model.isMemoryMap()) {
        row->mapName = e.attribute(QStringLiteral("name"));
        row->size = mapNumber(e.attribute(QStringLiteral("size")));
        row->start = mapNumber(e.attribute(QStringLiteral("start")));
        row->address = mapNumber(e.attribute(QStringLiteral("address")));
        row->access = e.attribute(QStringLiteral("access"));
      }
      // Attribute rows come after their element and carry its line, so rowForCaret(), which takes
      // the first row on a line, picks the element.
      for (const auto &[name, value] : attributes)
        model.addRow(row, OutlineModel::XmlRow, OutlineModel::XmlAttribute, QStringLiteral("%1=%2").arg(name, value),
                     line);
      buildXmlOutline(model, row, e.firstChild(), depth + 1);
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
  // The doctype has to be stored before the walk, because isMemoryMap() reads it for each element.
  doctype_ = document.doctype().name();
  buildXmlOutline(*this, nullptr, document.documentElement(), 0);
}

OutlineModel::Content OutlineModel::build(const QString &fileName, const QString &text, const QStringList &commentTags)
{
  // This frees the old rows, so pointers handed out earlier by allRows(), rowForCaret() or a
  // RegisterLayout must not be used after a rebuild.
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
  // The lambda calls itself, which needs a named std::function. Pushing a row before walking its
  // children gives the tree order that rowForCaret() depends on.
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

void OutlineModel::layoutRegisterDatasheet(const std::vector<std::unique_ptr<Row>> &rows, size_t first, int &y,
                                           const std::function<int(const QString &)> &textWidth, int headingAscent,
                                           std::vector<RegisterLayout> &out)
{
  for (size_t i = first; i < rows.size(); ++i) {
    const Row &row = *rows[i];
    if (row.family != XmlRow)
      return;
    if (row.kind != XmlElement)
      continue;
    // A converted register file has a processor where a board has its root.
    if (row.label == QLatin1String("Root") || row.label == QLatin1String("Processor") ||
        row.label == QLatin1String("RegisterGroup") || row.label == QLatin1String("MemorySegment")) {
      // Wrapper elements draw nothing themselves. Passing on the same y and out stacks the
      // registers of all nested groups in one column.
      layoutRegisterDatasheet(row.children, 0, y, textWidth, headingAscent, out);
      continue;
    }
    if (row.label != QLatin1String("Register"))
      continue;
    RegisterLayout r;
    // Leaves room for the heading above the block: an ascent of 12 moves y down by 44 before the
    // top is recorded.
    y += 2 * headingAscent + 20;
    r.y = y;
    for (int b = 0; b < 32; ++b) {
      r.spans[b] = 1;
      r.textWidths[b] = 1;
    }
    // The size is in bytes: 1 gives 8 bits, 2 gives 16, and 4 or more gives 32, the length of the
    // arrays. A missing size counts as 32 bits.
    r.bits = row.size == 0 ? 32 : int(qMin(row.size, 4u) * 8);
    r.name = row.mapName;
    r.access = row.access.isEmpty() ? QStringLiteral("Read/Write") : row.access;
    for (const auto &field : row.children) {
      if (field->family != XmlRow || field->kind != XmlElement)
        continue;
      const unsigned s = field->size, o = field->start;
      // A field with start 4 and size 3 fills bits 4 to 6, each with span 3. Bits above 31 are
      // dropped because the arrays end there.
      for (unsigned b = 0; b < s && o + b <= 31; ++b) {
        r.labels[o + b] = field->mapName;
        r.spans[o + b] = int(s);
        r.textWidths[o + b] = textWidth(field->mapName);
      }
    }
    // Runs of unnamed bits make one cell each, counted from the top; a run
    // ends with the register (a byte's last cell is no wider than its bits).
    for (int b = r.bits - 1; b >= 0;) {
      // In an 8-bit register whose only field covers bits 2 and 3, the run from bit 7 goes down to
      // 4 and gets span 4, then bits 1 and 0 get span 2.
      if (!r.labels[b].isEmpty()) {
        --b;
        continue;
      }
      int low = b;
      while (low > 0 && r.labels[low - 1].isEmpty())
        --low;
      for (int k = low; k <= b; ++k)
        r.spans[k] = b - low + 1;
      b = low - 1;
    }
    // The cells from bit 0 up: each starts at a bit and covers its span.
    const auto eachCell = [&r](const std::function<void(int bit)> &visit) {
      for (int b = 0; b < r.bits;) {
        visit(b);
        b += qMax(r.spans[b], 1);
      }
    };
    if (r.bits > 8) {
      // Shares a fixed width of 960 among the bits: 30 each for 32 bits, 60 each for 16.
      r.columnWidth = 960 / r.bits;
    } else if (r.bits <= 0) {
      r.columnWidth = 30;
      r.rowHeight = 30;
    } else {
      r.columnWidth = 30;
      // Up to 8 bits the columns double to 60 as soon as one label, with 9 to spare, does not fit
      // its cell.
      eachCell([&r](int b) {
        if (r.textWidths[b] + 9 >= r.columnWidth * r.spans[b])
          r.columnWidth = 60;
      });
    }
    r.rowHeight = 30;
    // Runs after the column width is final. A label that still does not fit raises the whole row
    // to its text width plus 28.
    eachCell([&r](int b) {
      if (r.textWidths[b] + 9 >= r.columnWidth * r.spans[b])
        r.rowHeight = qMax(r.rowHeight, r.textWidths[b] + 28);
    });
    y += r.rowHeight - 1;
    r.row = &row;
    rows[i]->datasheetOffset = r.y;
    out.push_back(r);
  }
}
