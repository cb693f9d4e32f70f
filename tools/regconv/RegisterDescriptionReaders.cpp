#include "RegisterDescriptionReaders.h"

#include "QXMLDocument.h"
#include "SVDFile.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool isTag(const XMLNode *node, const char *tag)
{
  const XMLElement *e = dynamic_cast<const XMLElement *>(node);
  return e && e->tagName && std::strcmp(e->tagName, tag) == 0;
}

const XMLElement *firstElement(const XMLNode *node)
{
  for (; node; node = node->nextSibling)
    if (const XMLElement *e = dynamic_cast<const XMLElement *>(node))
      return e;
  return nullptr;
}

QString attributeText(const XMLElement *e, const char *name)
{
  const char *value = e->attribute(name);
  return value ? QString::fromUtf8(value) : QString();
}

unsigned long autoNumber(const QString &text)
{
  const QByteArray bytes = text.toLatin1();
  return strtoul(bytes.constData(), nullptr, 0);
}

unsigned long autoNumber(const char *text)
{
  return text ? strtoul(text, nullptr, 0) : 0;
}

MemoryMapElement *newElement(SVDFile &document, const char *tag)
{
  return static_cast<MemoryMapElement *>(document.createElement(xmlStringCopy(tag)));
}

// Sets the attribute only when the text is not empty.
void setGiven(MemoryMapElement *e, const char *name, const QString &value)
{
  if (!value.isEmpty())
    e->setText(name, value);
}

MemoryMapElement *makeRoot(SVDFile &document)
{
  delete document.root;
  MemoryMapElement *top = newElement(document, "Root");
  document.root = top;
  return top;
}

// The reason a file did not read, and its place, kept in the document for
// the message.
void keepError(SVDFile &document, const XMLDocument &failed)
{
  if (!failed.root && !failed.errorText[0]) {
    snprintf(document.errorText, sizeof document.errorText, "%s", "no document element");
    document.errorLine = -1;
    document.errorColumn = -1;
    return;
  }
  snprintf(document.errorText, sizeof document.errorText, "%s", failed.errorText);
  document.errorLine = failed.errorLine;
  document.errorColumn = failed.errorColumn;
}

} // namespace

bool RegisterDescriptionReaders::readTCF(SVDFile &document, const QString &path, QString &failedPath)
{
  QXMLDocument tcf(false);
  if (!tcf.loadFile(path) || !tcf.root) {
    failedPath = path;
    keepError(document, tcf);
    return false;
  }
  delete document.root;
  document.root = nullptr;
  if (!isTag(tcf.root, "boards"))
    return true;
  const XMLElement *board = firstElement(tcf.root->firstChild);
  if (!isTag(board, "board"))
    return true;
  MemoryMapElement *top = makeRoot(document);
  QList<const XMLElement *> enumerations;
  for (const XMLNode *n = board->firstChild; n; n = n->nextSibling)
    if (isTag(n, "enumeration"))
      enumerations << static_cast<const XMLElement *>(n);
  for (const XMLNode *p = board->firstChild; p; p = p->nextSibling) {
    if (!isTag(p, "peripheral"))
      continue;
    const XMLElement *peripheral = static_cast<const XMLElement *>(p);
    MemoryMapElement *group = newElement(document, "RegisterGroup");
    setGiven(group, "name", attributeText(peripheral, "name"));
    setGiven(group, "start", attributeText(peripheral, "offset"));
    top->appendChild(group);
    for (const XMLNode *r = peripheral->firstChild; r; r = r->nextSibling) {
      if (!isTag(r, "register"))
        continue;
      const XMLElement *reg = static_cast<const XMLElement *>(r);
      MemoryMapElement *out = newElement(document, "Register");
      setGiven(out, "name", attributeText(reg, "name"));
      setGiven(out, "start", attributeText(reg, "offset"));
      setGiven(out, "size", attributeText(reg, "size"));
      group->appendChild(out);
      for (const XMLNode *b = reg->firstChild; b; b = b->nextSibling) {
        if (!isTag(b, "bitField"))
          continue;
        const XMLElement *bits = static_cast<const XMLElement *>(b);
        MemoryMapElement *field = newElement(document, "BitField");
        setGiven(field, "name", attributeText(bits, "name"));
        setGiven(field, "start", attributeText(bits, "low_bit"));
        const unsigned long low = autoNumber(bits->attribute("low_bit"));
        const unsigned long high = autoNumber(bits->attribute("high_bit"));
        field->setText("size", QString::number(high - low + 1));
        out->appendChild(field);
        const QString id = attributeText(bits, "enumerationId");
        if (id.isEmpty())
          continue;
        for (const XMLElement *enumeration : enumerations) {
          if (attributeText(enumeration, "name") != id)
            continue;
          if (enumeration->hasAttribute("values")) {
            const QStringList values = attributeText(enumeration, "values").split(QLatin1Char(','));
            for (int i = 0; i < values.size(); ++i) {
              MemoryMapElement *value = newElement(document, "Enum");
              value->setText("name", values[i]);
              value->setText("start", QString::number(i));
              field->appendChild(value);
            }
          }
          break;
        }
      }
    }
  }
  return true;
}

QStringList RegisterDescriptionReaders::tokenizeDDFLine(const QByteArray &line, int from)
{
  QStringList items;
  const int n = line.size();
  int i = from;
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '"' || line[i] == ',' || line[i] == '\t'))
      ++i;
    if (i >= n || line[i] == '\n')
      break;
    const int start = i;
    while (i < n && line[i] != '"' && line[i] != ',' && line[i] != '\t' && line[i] != '\n')
      ++i;
    if (i >= n)
      break; // not terminated: dropped
    items << QString::fromLatin1(line.mid(start, i - start));
    if (line[i] == '\n')
      break;
    ++i;
  }
  return items;
}

bool RegisterDescriptionReaders::readDDF(SVDFile &document, const QString &path, QString &failedPath)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    failedPath = path;
    snprintf(document.errorText, sizeof document.errorText, "%s", file.errorString().toUtf8().constData());
    document.errorLine = -1;
    document.errorColumn = -1;
    return false;
  }
  MemoryMapElement *top = makeRoot(document);
  // Every register read, and those with a size in the order read.
  std::vector<std::unique_ptr<MemoryMapElement>> all;
  QList<MemoryMapElement *> listed;
  MemoryMapElement *current = nullptr;
  while (!file.atEnd()) {
    QByteArray line = file.readLine(maximumLineLength + 1);
    if (line.endsWith("\r\n"))
      line.replace(line.size() - 2, 2, "\n");
    if (line.startsWith(';') || line.contains("//") || line == "[Sfr]" || line == "[Sfr]\n" ||
        line == "[SfrGroupInfo]" || line == "[SfrGroupInfo]\n")
      continue;
    const int sfr = line.indexOf("sfr = ");
    const int groupAt = line.indexOf("group = ");
    if (sfr >= 0) {
      const QStringList items = tokenizeDDFLine(line, sfr + 6);
      if (items.isEmpty())
        continue;
      const int dot = items[0].indexOf(QLatin1Char('.'));
      if (dot >= 0) {
        if (!current)
          continue;
        std::unique_ptr<MemoryMapElement> field(newElement(document, "BitField"));
        field->setText("name", items[0].mid(dot + 1));
        bool placed = false;
        for (const QString &item : items) {
          const int mask = item.indexOf(QLatin1String("bitMask="));
          const int range = item.indexOf(QLatin1String("bitRange="));
          if (mask >= 0) {
            const uint32_t bits = uint32_t(autoNumber(item.mid(mask + 8)));
            if (!bits)
              continue;
            int low = 0;
            while (!(bits & (1u << low)))
              ++low;
            field->setText("start", QString::number(low));
            field->setText("size", QString::number(__builtin_popcount(bits)));
          } else if (range >= 0) {
            const QString text = item.mid(range + 9);
            const int dash = text.indexOf(QLatin1Char('-'));
            const long first = text.left(dash < 0 ? text.size() : dash).toLong();
            long size = 1;
            if (dash >= 0) {
              bool ok = false;
              const long second = text.mid(dash + 1).toLong(&ok);
              if (ok && second - first + 1 > 0)
                size = second - first + 1;
            }
            field->setText("start", QString::number(first));
            field->setText("size", QString::number(size));
          } else {
            continue;
          }
          if (!placed) {
            current->appendChild(field.get());
            placed = true;
          }
        }
        if (placed)
          field.release();
      } else {
        MemoryMapElement *reg = newElement(document, "Register");
        all.emplace_back(reg);
        reg->setText("name", items[0]);
        current = reg;
        if (items.size() > 2 && (items[1] == QLatin1String("Memory") || items[1] == QLatin1String("Register"))) {
          reg->setText("start", items[2]);
          if (items.size() > 3) {
            reg->setText("size", items[3]);
            listed << reg;
          }
        }
      }
    } else if (groupAt >= 0) {
      const QStringList items = tokenizeDDFLine(line, groupAt + 8);
      if (items.isEmpty())
        continue;
      MemoryMapElement *group = newElement(document, "RegisterGroup");
      group->setText("name", items[0]);
      top->appendChild(group);
      uint32_t lowest = 0xFFFFFFFFu;
      for (int i = 1; i < items.size(); ++i) {
        for (MemoryMapElement *reg : listed) {
          if (reg->name() != items[i])
            continue;
          const uint32_t start = uint32_t(autoNumber(reg->startText()));
          if (start < lowest)
            lowest = start;
          // A register that a second group names again is copied.
          group->appendChild(reg->parent ? reg->clone() : reg);
          break;
        }
      }
      group->setText("start", QString::asprintf("0x%x", lowest));
    }
  }
  // What no group took is not part of the output.
  for (std::unique_ptr<MemoryMapElement> &reg : all)
    if (reg->parent)
      reg.release();
  return true;
}

const XMLElement *RegisterDescriptionReaders::findCortexA9Cpu(const XMLNode *node)
{
  for (; node; node = node->nextSibling) {
    const XMLElement *e = dynamic_cast<const XMLElement *>(node);
    if (!e)
      continue;
    if (isTag(e, "cpu") && attributeText(e, "id") == QLatin1String("CortexA9_0"))
      return e;
    if (const XMLElement *found = findCortexA9Cpu(e->firstChild))
      return found;
  }
  return nullptr;
}

bool RegisterDescriptionReaders::readRDT(SVDFile &document, const QString &path, QString &failedPath)
{
  QXMLDocument rdt(false);
  if (!rdt.loadFile(path) || !rdt.root) {
    failedPath = path;
    keepError(document, rdt);
    return false;
  }
  delete document.root;
  document.root = nullptr;
  const XMLElement *cpu = findCortexA9Cpu(rdt.root);
  if (!cpu)
    return true;
  MemoryMapElement *top = makeRoot(document);
  for (const XMLNode *n = cpu->firstChild; n; n = n->nextSibling) {
    if (!isTag(n, "instance"))
      continue;
    const XMLElement *instance = static_cast<const XMLElement *>(n);
    MemoryMapElement *group = newElement(document, "RegisterGroup");
    setGiven(group, "name", attributeText(instance, "id"));
    setGiven(group, "start", attributeText(instance, "baseaddr"));
    top->appendChild(group);
    const QString registersPath = attributeText(instance, "xml");
    QXMLDocument registers(false);
    if (!registers.loadFile(registersPath) || !registers.root) {
      failedPath = registersPath;
      keepError(document, registers);
      return false;
    }
    for (const XMLNode *r = registers.root->firstChild; r; r = r->nextSibling) {
      if (!isTag(r, "register"))
        continue;
      const XMLElement *reg = static_cast<const XMLElement *>(r);
      MemoryMapElement *out = newElement(document, "Register");
      setGiven(out, "name", attributeText(reg, "id"));
      out->setText("start", "+" + attributeText(reg, "offset"));
      group->appendChild(out);
      for (const XMLNode *b = reg->firstChild; b; b = b->nextSibling) {
        if (!isTag(b, "bitfield"))
          continue;
        const XMLElement *bits = static_cast<const XMLElement *>(b);
        if (attributeText(bits, "id") == QLatin1String("RESERVED"))
          continue;
        MemoryMapElement *field = newElement(document, "BitField");
        setGiven(field, "name", attributeText(bits, "id"));
        setGiven(field, "start", attributeText(bits, "end"));
        setGiven(field, "size", attributeText(bits, "width"));
        out->appendChild(field);
        for (const XMLNode *v = bits->firstChild; v; v = v->nextSibling) {
          const XMLElement *value = dynamic_cast<const XMLElement *>(v);
          if (!value)
            continue;
          MemoryMapElement *e = newElement(document, "Enum");
          setGiven(e, "name", attributeText(value, "id"));
          setGiven(e, "start", attributeText(value, "value"));
          field->appendChild(e);
        }
      }
    }
  }
  return true;
}
