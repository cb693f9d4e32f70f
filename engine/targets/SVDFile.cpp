#include "SVDFile.h"

#include "QXMLDocument.h"
#include "XMLCDATASection.h"
#include "XMLData.h"

#include <QFile>

#include <cstring>

namespace {

bool isTag(const XMLNode *node, const char *tag)
{
  const XMLElement *e = dynamic_cast<const XMLElement *>(node);
  return e && e->tagName && std::strcmp(e->tagName, tag) == 0;
}

const XMLElement *childElement(const XMLElement *parent, const char *tag)
{
  if (!parent)
    return nullptr;
  for (const XMLNode *n = parent->firstChild; n; n = n->nextSibling)
    if (isTag(n, tag))
      return static_cast<const XMLElement *>(n);
  return nullptr;
}

// The concatenated text children of an element.
QString textOf(const XMLElement *e)
{
  if (!e)
    return QString();
  QByteArray bytes;
  for (const XMLNode *n = e->firstChild; n; n = n->nextSibling) {
    if (const XMLData *data = dynamic_cast<const XMLData *>(n))
      bytes += data->text;
    else if (const XMLCDATASection *cdata = dynamic_cast<const XMLCDATASection *>(n))
      bytes += cdata->text;
  }
  return QString::fromUtf8(bytes);
}

QString childText(const XMLElement *parent, const char *tag)
{
  return textOf(childElement(parent, tag));
}

// A name-like child text: without the blanks and line breaks around it.
QString childName(const XMLElement *parent)
{
  return childText(parent, "name").trimmed();
}

// The element's own child text, or the base's when its own is empty.
QString childTextOr(const XMLElement *own, const XMLElement *base, const char *tag)
{
  QString text = childText(own, tag);
  if (text.isEmpty() && base)
    text = childText(base, tag);
  return text;
}

QString withBreaks(QString text)
{
  return text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

// The first element with the tag, in document order, after its descendants.
void indexByName(const XMLNode *node, const char *tag, QHash<QString, const XMLElement *> &index)
{
  for (const XMLNode *n = node; n; n = n->nextSibling) {
    if (!dynamic_cast<const XMLElement *>(n))
      continue;
    indexByName(n->firstChild, tag, index);
    if (isTag(n, tag)) {
      const QString name = childName(static_cast<const XMLElement *>(n));
      if (!index.contains(name))
        index.insert(name, static_cast<const XMLElement *>(n));
    }
  }
}

struct Refused
{
  QString message;
};

} // namespace

struct SVDFile::Conversion
{
  int flags = 0;
  QString ignore;
  QString deviceWidth, deviceSize, deviceAccess, deviceResetValue, deviceResetMask;
  QHash<QString, const XMLElement *> fieldsByName, enumerationsByName;
  unsigned elements = 0;

  // The last child of each parent filled so far, so that appending stays
  // linear however long a group gets.
  QHash<XMLNode *, XMLNode *> tails;

  bool descriptions() const { return !(flags & IgnoreDescriptions); }
  void append(XMLNode *parent, XMLNode *child)
  {
    XMLNode *&tail = tails[parent];
    if (!tail)
      for (tail = parent->firstChild; tail && tail->nextSibling;)
        tail = tail->nextSibling;
    child->parent = parent;
    child->nextSibling = nullptr;
    if (tail)
      tail->nextSibling = child;
    else
      parent->firstChild = child;
    tail = child;
  }
  void count(unsigned n)
  {
    elements += n;
    if (elements > maximumElements)
      throw Refused{QStringLiteral("more than %1 registers, fields and values").arg(maximumElements)};
  }
};

SVDFile::SVDFile() = default;

SVDFile::~SVDFile() = default;

uint64_t SVDFile::svdNumber(const QString &given, bool *ok)
{
  const QString text = given.trimmed();
  bool good = false;
  uint64_t value = 0;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    value = text.mid(2).toULongLong(&good, 16);
  else if (text.startsWith(QLatin1Char('#')))
    value = text.mid(1).toULongLong(&good, 2);
  else if (!text.isEmpty() && text[0].isDigit())
    value = text.toULongLong(&good, 10);
  if (!good)
    value = 0;
  if (ok)
    *ok = good;
  return value;
}

void SVDFile::setInterruptTableSize(int n)
{
  interruptNames.assign(size_t(n > 0 ? n : 0), QString());
  highestInterrupt = 0;
}

MemoryMapElement *SVDFile::newElement(const char *tag)
{
  return static_cast<MemoryMapElement *>(createElement(xmlStringCopy(tag)));
}

MemoryMapElement *SVDFile::addElement(MemoryMapElement *parent, const char *tag, const QString &name,
                                      const QString &start, const QString &size, const QString &access,
                                      const QString &description)
{
  MemoryMapElement *e = newElement(tag);
  if (!name.isEmpty())
    e->setText("name", name);
  if (!start.isEmpty())
    e->setText("start", start);
  if (!size.isEmpty())
    e->setText("size", size);
  if (!access.isEmpty())
    e->setText("access", access);
  if (!description.isEmpty())
    e->setText("description", description);
  if (!parent)
    parent = rootElement();
  if (parent)
    parent->appendChild(e);
  else
    root = e;
  return e;
}

MemoryMapElement *SVDFile::addRegisterGroup(MemoryMapElement *parent, const QString &start, const QString &size,
                                            const QString &name, const QString &description)
{
  return addElement(parent, "RegisterGroup", name, start, size, QString(), description);
}

MemoryMapElement *SVDFile::addRegister(MemoryMapElement *parent, const QString &start, const QString &size,
                                       const QString &access, const QString &name, const QString &description)
{
  return addElement(parent, "Register", name, start, size, access, description);
}

MemoryMapElement *SVDFile::addBitField(MemoryMapElement *parent, const QString &start, const QString &size,
                                       const QString &name, const QString &description)
{
  return addElement(parent, "BitField", name, start, size, QString(), description);
}

bool SVDFile::load(const QString &svdPath, int flags, const char *ignoreFieldName)
{
  delete root;
  root = newElement("Processor");
  QXMLDocument svd(true);
  if (!svd.loadFile(svdPath)) {
    snprintf(errorText, sizeof errorText, "%s", svd.errorText);
    errorLine = svd.errorLine;
    return false;
  }
  return convert(svd, flags, ignoreFieldName);
}

bool SVDFile::convert(const XMLDocument &svd, int flags, const char *ignoreFieldName)
{
  MemoryMapElement *processor = rootElement();
  if (!processor) {
    delete root;
    root = processor = newElement("Processor");
  }
  const XMLElement *device = nullptr;
  for (const XMLNode *n = svd.root; n && !device; n = n->nextSibling)
    if (isTag(n, "device"))
      device = static_cast<const XMLElement *>(n);
  if (!device) {
    snprintf(errorText, sizeof errorText, "%s", "no device element");
    errorLine = 0;
    return false;
  }

  Conversion c;
  c.flags = flags;
  if (ignoreFieldName && *ignoreFieldName)
    c.ignore = QString::fromUtf8(ignoreFieldName).toUpper();
  processor->setText("name", childName(device));
  const QString description = childText(device, "description");
  if (c.descriptions() && !description.isEmpty())
    processor->setText("description", withBreaks(description));
  c.deviceWidth = childText(device, "width");
  c.deviceSize = childText(device, "size");
  c.deviceAccess = childText(device, "access").trimmed();
  c.deviceResetValue = childText(device, "resetValue").trimmed();
  c.deviceResetMask = childText(device, "resetMask").trimmed();
  indexByName(svd.root, "field", c.fieldsByName);
  indexByName(svd.root, "enumeratedValues", c.enumerationsByName);

  try {
    if (const XMLElement *peripherals = childElement(device, "peripherals"))
      for (const XMLNode *n = peripherals->firstChild; n; n = n->nextSibling)
        if (isTag(n, "peripheral"))
          convertPeripheral(c, static_cast<const XMLElement *>(n), peripherals);
  } catch (const Refused &refused) {
    snprintf(errorText, sizeof errorText, "%s", refused.message.toUtf8().constData());
    errorLine = 0;
    return false;
  }
  return true;
}

namespace {

// The entries of a dimIndex text: a range "first-last" or a list "A,B,C";
// at most limit entries are made.
QStringList dimIndexList(const QString &text, unsigned limit)
{
  const QStringList range = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
  QStringList out;
  if (range.size() == 2) {
    const uint64_t first = SVDFile::svdNumber(range[0]);
    const uint64_t last = SVDFile::svdNumber(range[1]);
    for (uint64_t i = first; i <= last && unsigned(out.size()) < limit; ++i)
      out << QString::number(i);
    return out;
  }
  out = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (QString &entry : out)
    entry = entry.trimmed();
  return out;
}

// The number of elements of an array, refused above the limit; 1 when the
// text is empty.
unsigned dimCount(const QString &dim, const QString &what)
{
  if (dim.isEmpty())
    return 1;
  bool ok = false;
  const uint64_t n = SVDFile::svdNumber(dim, &ok);
  if (!ok)
    return 0;
  if (n > SVDFile::maximumDim)
    throw Refused{QStringLiteral("%1 has dim %2, more than %3 elements")
                    .arg(what, dim.trimmed())
                    .arg(SVDFile::maximumDim)};
  return unsigned(n);
}

QString replaceFirst(QString text, const QString &what, const QString &with)
{
  const int at = text.indexOf(what);
  if (at >= 0)
    text.replace(at, what.size(), with);
  return text;
}

} // namespace

MemoryMapElement *SVDFile::newGroup(const QString &name, const QString &start, const QString &description)
{
  MemoryMapElement *group = newElement("RegisterGroup");
  group->setText("name", name);
  group->setText("start", start);
  if (!description.isEmpty())
    group->setText("description", description);
  return group;
}

void SVDFile::convertPeripheral(Conversion &c, const XMLElement *peripheral, const XMLElement *peripherals)
{
  const XMLElement *base = nullptr;
  if (const char *derived = peripheral->attribute("derivedFrom")) {
    const QString baseName = QString::fromUtf8(derived).trimmed();
    for (const XMLNode *n = peripherals->firstChild; n && !base; n = n->nextSibling)
      if (isTag(n, "peripheral") && childName(static_cast<const XMLElement *>(n)) == baseName)
        base = static_cast<const XMLElement *>(n);
  }
  const QString name = childName(peripheral);
  QString start = childText(peripheral, "baseAddress").trimmed();
  if (start.startsWith(QLatin1String("0X")))
    start.replace(0, 2, QLatin1String("0x"));
  QString description;
  if (c.descriptions())
    description = withBreaks(childTextOr(peripheral, base, "description"));
  const QString prefix = childTextOr(peripheral, base, "prependToName").trimmed();
  const QString suffix = childTextOr(peripheral, base, "appendToName").trimmed();
  const QString peripheralSize = childTextOr(peripheral, base, "size");
  const XMLElement *registers = childElement(peripheral, "registers");
  if (!registers && base)
    registers = childElement(base, "registers");

  MemoryMapElement *processor = rootElement();
  if (registers) {
    QList<const XMLElement *> clusters;
    bool hasRegister = false;
    for (const XMLNode *n = registers->firstChild; n; n = n->nextSibling) {
      if (isTag(n, "cluster"))
        clusters << static_cast<const XMLElement *>(n);
      else if (isTag(n, "register"))
        hasRegister = true;
    }
    bool alternate = !clusters.isEmpty() && !hasRegister;
    if (alternate) {
      const QString firstOffset = childText(clusters[0], "addressOffset");
      const QString firstName = childName(clusters[0]);
      for (int i = 1; i < clusters.size() && alternate; ++i)
        alternate = childText(clusters[i], "addressOffset") == firstOffset &&
                    childText(clusters[i], "alternateCluster").trimmed() == firstName;
    }
    if (alternate) {
      for (const XMLElement *cluster : clusters) {
        c.count(1);
        MemoryMapElement *group = newGroup(name + " (" + childName(cluster) + ")", start, description);
        c.append(processor, group);
        convertRegisters(c, cluster, group, prefix, suffix, peripheralSize, QString());
      }
    } else {
      c.count(1);
      MemoryMapElement *group = newGroup(name, start, description);
      c.append(processor, group);
      convertRegisters(c, registers, group, prefix, suffix, peripheralSize, QString());
      for (const XMLElement *cluster : clusters) {
        const QString clusterName = childName(cluster);
        const unsigned n = dimCount(childText(cluster, "dim"), QStringLiteral("cluster ") + name + "." + clusterName);
        const QStringList index = dimIndexList(childText(cluster, "dimIndex"), n);
        const QString increment = childText(cluster, "dimIncrement").trimmed();
        const QString offset = childText(cluster, "addressOffset").trimmed();
        for (unsigned i = 0; i < n; ++i) {
          const QString entry = i < unsigned(index.size()) ? index[int(i)] : QString::number(i);
          const QString instance = replaceFirst(clusterName, QStringLiteral("%s"), entry);
          QString instanceOffset = offset;
          if (!increment.isEmpty())
            instanceOffset += "+" + QString::number(i) + "*" + increment;
          convertRegisters(c, cluster, group, prefix + instance + ".", suffix, peripheralSize, instanceOffset);
        }
      }
    }
  }

  for (const XMLNode *n = peripheral->firstChild; n; n = n->nextSibling) {
    if (!isTag(n, "interrupt"))
      continue;
    const XMLElement *interrupt = static_cast<const XMLElement *>(n);
    bool ok = false;
    const uint64_t value = svdNumber(childText(interrupt, "value"), &ok);
    if (!ok || value >= uint64_t(interruptNames.size()))
      continue;
    QString interruptName = childName(interrupt);
    if (interruptName.startsWith(QLatin1String("INT_")))
      interruptName = interruptName.mid(4);
    else if (interruptName.endsWith(QLatin1String("_IRQ")))
      interruptName.chop(4);
    interruptNames[size_t(value)] = interruptName;
    if (int(value) > highestInterrupt)
      highestInterrupt = int(value);
  }
}

void SVDFile::convertRegisters(Conversion &c, const XMLElement *parent, MemoryMapElement *group,
                               const QString &prefix, const QString &suffix, const QString &peripheralSize,
                               const QString &offset)
{
  for (const XMLNode *n = parent->firstChild; n; n = n->nextSibling) {
    if (!isTag(n, "register"))
      continue;
    const XMLElement *reg = static_cast<const XMLElement *>(n);
    const XMLElement *base = nullptr;
    if (const char *derived = reg->attribute("derivedFrom")) {
      const QString baseName = QString::fromUtf8(derived).trimmed();
      for (const XMLNode *s = parent->firstChild; s && !base; s = s->nextSibling)
        if (isTag(s, "register") && childName(static_cast<const XMLElement *>(s)) == baseName)
          base = static_cast<const XMLElement *>(s);
    }
    const QString ownName = childName(reg);
    const QString dim = childTextOr(reg, base, "dim");
    unsigned count = 1;
    uint64_t increment = 0;
    QStringList index;
    if (!dim.isEmpty()) {
      count = dimCount(dim, QStringLiteral("register ") + prefix + ownName);
      if (count == 0)
        continue;
      increment = svdNumber(childTextOr(reg, base, "dimIncrement"));
      index = dimIndexList(childTextOr(reg, base, "dimIndex"), count);
    }
    c.count(count);

    const QString addressOffset = childTextOr(reg, base, "addressOffset").trimmed();
    QString sizeText = childTextOr(reg, base, "size");
    if (sizeText.isEmpty())
      sizeText = peripheralSize;
    if (sizeText.isEmpty())
      sizeText = c.deviceSize;
    if (sizeText.isEmpty())
      sizeText = c.deviceWidth;
    uint64_t size = svdNumber(sizeText);
    if (!(c.flags & SizesInBytes))
      size /= 8;
    QString accessText = childTextOr(reg, base, "access").trimmed();
    if (accessText.isEmpty())
      accessText = c.deviceAccess;
    QString access = accessText == QLatin1String("read-only")                                           ? "ReadOnly"
                     : accessText == QLatin1String("write-only") || accessText == QLatin1String("writeOnce") ? "WriteOnly"
                                                                                                              : "Read/Write";
    if (!childText(reg, "readAction").trimmed().isEmpty())
      access = QStringLiteral("None");
    QString description;
    if (c.descriptions())
      description = withBreaks(childTextOr(reg, base, "description"));
    QString resetValue = childTextOr(reg, base, "resetValue").trimmed();
    if (resetValue.isEmpty())
      resetValue = c.deviceResetValue;
    QString resetMask = childTextOr(reg, base, "resetMask").trimmed();
    if (resetMask.isEmpty())
      resetMask = c.deviceResetMask;
    const XMLElement *fields = childElement(reg, "fields");
    if (!fields && base)
      fields = childElement(base, "fields");

    for (unsigned i = 0; i < count; ++i) {
      MemoryMapElement *r = newElement("Register");
      QString start = QStringLiteral("+");
      if (!offset.isEmpty())
        start += offset + "+";
      start += addressOffset;
      if (increment)
        start += "+" + QString::number(uint64_t(i) * increment);
      r->setText("start", start);
      r->setText("size", QString::number(size));
      QString baseName = ownName;
      if (increment)
        baseName = replaceFirst(baseName, QStringLiteral("%s"),
                                i < unsigned(index.size()) ? index[int(i)] : QString::number(i));
      r->setText("name", prefix + baseName + suffix);
      r->setText("access", access);
      if (!description.isEmpty())
        r->setText("description", description);
      if (!resetValue.isEmpty())
        r->setText("reset_value", resetValue);
      if (!resetMask.isEmpty())
        r->setText("reset_mask", resetMask);
      c.append(group, r);
      if (fields)
        convertFields(c, fields, r);
    }
  }
}

void SVDFile::convertFields(Conversion &c, const XMLElement *fields, MemoryMapElement *reg)
{
  for (const XMLNode *n = fields->firstChild; n; n = n->nextSibling) {
    if (!isTag(n, "field"))
      continue;
    const XMLElement *field = static_cast<const XMLElement *>(n);
    const XMLElement *base = nullptr;
    if (const char *derived = field->attribute("derivedFrom"))
      base = c.fieldsByName.value(QString::fromUtf8(derived).trimmed(), nullptr);
    const QString name = childName(field);
    if (!c.ignore.isEmpty() && name.toUpper().startsWith(c.ignore))
      continue;
    c.count(1);
    MemoryMapElement *f = newElement("BitField");
    uint64_t start = 0, size = 0;
    const QString bitOffset = childTextOr(field, base, "bitOffset");
    const QString bitRange = childTextOr(field, base, "bitRange").trimmed();
    const QString lsb = childTextOr(field, base, "lsb");
    if (!bitOffset.isEmpty()) {
      start = svdNumber(bitOffset);
      size = svdNumber(childTextOr(field, base, "bitWidth"));
    } else if (!bitRange.isEmpty()) {
      const QStringList parts = bitRange.mid(1, bitRange.size() - 2).split(QLatin1Char(':'));
      const uint64_t msb = svdNumber(parts.value(0));
      start = parts.size() > 1 ? svdNumber(parts.value(1)) : 0;
      size = msb - start + 1;
    } else if (!lsb.isEmpty()) {
      start = svdNumber(lsb);
      size = svdNumber(childTextOr(field, base, "msb")) - start + 1;
    }
    f->setText("start", QString::number(start));
    f->setText("size", QString::number(uint32_t(size)));
    f->setText("name", name);
    c.append(reg, f);

    const XMLElement *values = childElement(field, "enumeratedValues");
    if (!values && base)
      values = childElement(base, "enumeratedValues");
    if (values) {
      if (const char *derived = values->attribute("derivedFrom"))
        if (const XMLElement *other = c.enumerationsByName.value(QString::fromUtf8(derived).trimmed(), nullptr))
          values = other;
      for (const XMLNode *v = values->firstChild; v; v = v->nextSibling) {
        if (!isTag(v, "enumeratedValue"))
          continue;
        const XMLElement *value = static_cast<const XMLElement *>(v);
        const QString valueName = childName(value);
        QString valueText = childText(value, "value").trimmed();
        if (valueText.startsWith(QLatin1Char('#')))
          valueText.replace(0, 1, QLatin1String("0b"));
        if (valueName.isEmpty() || valueText.isEmpty())
          continue;
        c.count(1);
        MemoryMapElement *e = newElement("Enum");
        e->setText("name", valueName);
        e->setText("start", valueText);
        const QString valueDescription = childText(value, "description");
        if (c.descriptions() && !valueDescription.isEmpty())
          e->setText("description", withBreaks(valueDescription));
        c.append(f, e);
      }
    }
    if (c.descriptions()) {
      const QString fieldDescription = childTextOr(field, base, "description");
      if (!fieldDescription.isEmpty())
        f->setText("description", withBreaks(fieldDescription));
    }
  }
}
