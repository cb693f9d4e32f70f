#include "SVDFile.h"

#include "QXMLDocument.h"
#include "XMLCDATASection.h"
#include "XMLData.h"

#include <QFile>
#include <QRegularExpression>

#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>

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

// The first child text among a derivation chain (the element first, then
// its bases) that is not blank.
QString chainText(const SVDFile::Chain &chain, const char *tag)
{
  for (const XMLElement *e : chain) {
    const QString text = childText(e, tag);
    if (!text.trimmed().isEmpty())
      return text;
  }
  return QString();
}

const XMLElement *chainChild(const SVDFile::Chain &chain, const char *tag)
{
  for (const XMLElement *e : chain)
    if (const XMLElement *child = childElement(e, tag))
      return child;
  return nullptr;
}

bool hasRegistersOrClusters(const XMLElement *e)
{
  for (const XMLNode *n = e->firstChild; n; n = n->nextSibling)
    if (isTag(n, "register") || isTag(n, "cluster"))
      return true;
  return false;
}

// The element of a chain whose register and cluster children are used: the
// first that has any.
const XMLElement *chainContainer(const SVDFile::Chain &chain)
{
  for (const XMLElement *e : chain)
    if (hasRegistersOrClusters(e))
      return e;
  return chain.first();
}

// A number's text for a start expression: hexadecimal and plain decimal
// texts as written, every other number (a decimal with leading zeros, which
// the expression reader would take as octal, a binary one or a scaled one)
// in decimal; a text that is no number stays as found.
QString numberText(const QString &given)
{
  QString text = given.trimmed();
  bool ok = false;
  const uint64_t value = SVDFile::svdNumber(text, &ok);
  if (!ok)
    return text;
  if (text.startsWith(QLatin1Char('+')))
    text.remove(0, 1);
  const QChar last = text.back().toLower();
  const bool scaled = last == QLatin1Char('k') || last == QLatin1Char('m') || last == QLatin1Char('g') ||
                      last == QLatin1Char('t');
  if (scaled)
    return QString::number(value);
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    return QStringLiteral("0x") + text.mid(2);
  bool plain = text[0] != QLatin1Char('0') || text.size() == 1;
  for (int i = 0; plain && i < text.size(); ++i)
    plain = text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
  return plain ? text : QString::number(value);
}

QString hexText(uint64_t value)
{
  return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

struct Refused
{
  QString message;
  // The element refused, when there is one.
  const XMLNode *at = nullptr;
};

// The child of the first element of a chain that gives the tag a text that
// is not blank; else the first such child that is blank; else null.
const XMLElement *chainTextElement(const SVDFile::Chain &chain, const char *tag)
{
  const XMLElement *blank = nullptr;
  for (const XMLElement *e : chain)
    if (const XMLElement *child = childElement(e, tag)) {
      if (!textOf(child).trimmed().isEmpty())
        return child;
      if (!blank)
        blank = child;
    }
  return blank;
}

// The number an element gives in SVD's notation (decimal, 0x hexadecimal,
// # or 0b binary, a k, M, G or T scale); a blank text or one that is no
// such number is refused at the element, which `what` names.
uint64_t numberOf(const XMLElement *element, const QString &what)
{
  const QString text = textOf(element).trimmed();
  const QString tag = QString::fromUtf8(element->tagName);
  if (text.isEmpty())
    throw Refused{QStringLiteral("%1 has an empty %2").arg(what, tag), element};
  bool ok = false;
  const uint64_t value = SVDFile::svdNumber(text, &ok);
  if (!ok)
    throw Refused{QStringLiteral("%1 has %2 %3, which is no number").arg(what, tag, text), element};
  return value;
}

// An addressOffset's text for a start expression: empty when the chain
// gives none, refused when it gives a blank one or one that is no number.
QString offsetText(const SVDFile::Chain &chain, const QString &what)
{
  const XMLElement *element = chainTextElement(chain, "addressOffset");
  if (!element)
    return QString();
  numberOf(element, what);
  return numberText(textOf(element));
}

// The register properties a level hands down to the registers below it.
struct Properties
{
  QString size, access, resetValue, resetMask;

  // These values with the chain's own where it gives them.
  Properties under(const SVDFile::Chain &chain) const
  {
    Properties p = *this;
    const QString ownSize = chainText(chain, "size");
    if (!ownSize.isEmpty())
      p.size = ownSize;
    const QString ownAccess = chainText(chain, "access").trimmed();
    if (!ownAccess.isEmpty())
      p.access = ownAccess;
    const QString ownReset = chainText(chain, "resetValue").trimmed();
    if (!ownReset.isEmpty())
      p.resetValue = ownReset;
    const QString ownMask = chainText(chain, "resetMask").trimmed();
    if (!ownMask.isEmpty())
      p.resetMask = ownMask;
    return p;
  }
};

} // namespace

// What the registers of one container are converted with: the name prefix
// and suffix, the offset expression of the enclosing clusters (relative to
// the group), and the inherited register properties.
struct SVDFile::Scope
{
  QString prefix, suffix, offset;
  Properties properties;
};

struct SVDFile::Conversion
{
  int flags = 0;
  QString ignore;
  QString source;
  QString deviceWidth;
  Properties device;
  const XMLElement *peripherals = nullptr;
  QHash<QString, const XMLElement *> enumerationsByName;
  unsigned elements = 0;
  int resolving = 0;
  QSet<QString> reported;
  // The chains made so far, and the elements whose chains are being made.
  QHash<const XMLElement *, Chain> chains;
  QSet<const XMLElement *> making;
  // Containers being converted, so that a cluster that comes to hold itself
  // through derivedFrom is not expanded again.
  QList<const XMLElement *> active;
  // Elements of one tag in one parent by name (the first of each name).
  QHash<QPair<const XMLNode *, QByteArray>, QHash<QString, const XMLElement *>> names;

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
  void count(uint64_t n)
  {
    elements = unsigned(std::min<uint64_t>(uint64_t(elements) + n, uint64_t(maximumElements) + 1));
    if (elements > maximumElements)
      throw Refused{QStringLiteral("more than %1 registers, fields and values").arg(maximumElements)};
  }
  // The child of parent with the tag and the name, or null.
  const XMLElement *named(const XMLNode *parent, const char *tag, const QString &name)
  {
    if (!parent)
      return nullptr;
    auto key = qMakePair(parent, QByteArray(tag));
    auto it = names.find(key);
    if (it == names.end()) {
      QHash<QString, const XMLElement *> index;
      for (const XMLNode *n = parent->firstChild; n; n = n->nextSibling)
        if (isTag(n, tag)) {
          const QString childNameText = childName(static_cast<const XMLElement *>(n));
          if (!index.contains(childNameText))
            index.insert(childNameText, static_cast<const XMLElement *>(n));
        }
      it = names.insert(key, index);
    }
    return it->value(name, nullptr);
  }
  QString place(const XMLNode *node) const
  {
    const QString line = QString::number(node->line + 1);
    return source.isEmpty() ? QStringLiteral("line ") + line : source + ":" + line;
  }
};

SVDFile::SVDFile() = default;

SVDFile::~SVDFile() = default;

uint64_t SVDFile::svdNumber(const QString &given, bool *ok)
{
  QString text = given.trimmed();
  if (text.startsWith(QLatin1Char('+')))
    text.remove(0, 1);
  // A scale letter multiplies by a power of 1024.
  int shift = 0;
  if (!text.isEmpty())
    switch (text.back().toLower().unicode()) {
    case 'k':
      shift = 10;
      break;
    case 'm':
      shift = 20;
      break;
    case 'g':
      shift = 30;
      break;
    case 't':
      shift = 40;
      break;
    default:
      break;
    }
  if (shift)
    text.chop(1);
  int base = 10, from = 0;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    base = 16, from = 2;
  else if (text.startsWith(QLatin1Char('#')))
    base = 2, from = 1;
  else if (text.startsWith(QLatin1String("0b"), Qt::CaseInsensitive))
    base = 2, from = 2;
  bool good = from < text.size();
  uint64_t value = 0;
  for (int i = from; good && i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    unsigned digit = 99;
    if (ch >= u'0' && ch <= u'9')
      digit = unsigned(ch - u'0');
    else if (ch >= u'a' && ch <= u'f')
      digit = unsigned(ch - u'a') + 10;
    else if (ch >= u'A' && ch <= u'F')
      digit = unsigned(ch - u'A') + 10;
    if (digit >= unsigned(base) || value > (UINT64_MAX - digit) / unsigned(base))
      good = false;
    else
      value = value * unsigned(base) + digit;
  }
  if (good && shift && value > (UINT64_MAX >> shift))
    good = false;
  value = good ? value << shift : 0;
  if (ok)
    *ok = good;
  return value;
}

void SVDFile::allocateInterrupts(int n)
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
  warnings.clear();
  QXMLDocument svd(true);
  if (!svd.loadFile(svdPath)) {
    snprintf(errorText, sizeof errorText, "%s", svd.errorText);
    errorLine = svd.errorLine;
    errorColumn = svd.errorColumn;
    return false;
  }
  return convert(svd, flags, ignoreFieldName, svdPath);
}

bool SVDFile::convert(const XMLDocument &svd, int flags, const char *ignoreFieldName, const QString &sourceName)
{
  MemoryMapElement *processor = rootElement();
  if (!processor) {
    delete root;
    root = processor = newElement("Processor");
  }
  errorLine = 0;
  errorColumn = 0;
  const XMLElement *device = nullptr;
  for (const XMLNode *n = svd.root; n && !device; n = n->nextSibling)
    if (isTag(n, "device"))
      device = static_cast<const XMLElement *>(n);
  if (!device) {
    snprintf(errorText, sizeof errorText, "%s", "no device element");
    errorLine = -1;
    errorColumn = -1;
    return false;
  }

  Conversion c;
  c.flags = flags;
  c.source = sourceName;
  if (ignoreFieldName && *ignoreFieldName)
    c.ignore = QString::fromUtf8(ignoreFieldName).toUpper();
  processor->setText("name", childName(device));
  const QString description = childText(device, "description");
  if (c.descriptions() && !description.isEmpty())
    processor->setText("description", withBreaks(description));
  c.device.size = childText(device, "size");
  if (c.device.size.trimmed().isEmpty())
    c.device.size = childText(device, "width");
  c.device.access = childText(device, "access").trimmed();
  c.device.resetValue = childText(device, "resetValue").trimmed();
  c.device.resetMask = childText(device, "resetMask").trimmed();
  indexByName(svd.root, "enumeratedValues", c.enumerationsByName);

  try {
    if ((c.peripherals = childElement(device, "peripherals")))
      for (const XMLNode *n = c.peripherals->firstChild; n; n = n->nextSibling)
        if (isTag(n, "peripheral"))
          convertPeripheral(c, static_cast<const XMLElement *>(n));
  } catch (const Refused &refused) {
    snprintf(errorText, sizeof errorText, "%s", refused.message.toUtf8().constData());
    errorLine = refused.at ? refused.at->line : -1;
    errorColumn = refused.at ? refused.at->column : -1;
    return false;
  }
  return true;
}

void SVDFile::report(Conversion &c, const QString &message)
{
  if (c.reported.contains(message))
    return;
  c.reported.insert(message);
  warnings << message;
  warning(message);
}

namespace {

// The entries of a dimIndex text: a range of numbers "first-last" or of
// letters "A-D", or a list "A,B,C"; at most limit entries are made.
QStringList dimIndexList(const QString &given, unsigned limit)
{
  const QString text = given.trimmed();
  const QStringList range = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
  QStringList out;
  if (range.size() == 2) {
    const QString first = range[0].trimmed(), last = range[1].trimmed();
    if (first.size() == 1 && last.size() == 1 && first[0].isLetter() && last[0].isLetter()) {
      for (char16_t ch = first[0].unicode(); ch <= last[0].unicode() && unsigned(out.size()) < limit; ++ch)
        out << QString(QChar(ch));
      return out;
    }
    bool firstOk = false, lastOk = false;
    const uint64_t from = first.toULongLong(&firstOk, 10);
    const uint64_t to = last.toULongLong(&lastOk, 10);
    if (firstOk && lastOk) {
      for (uint64_t i = from; i <= to && unsigned(out.size()) < limit; ++i)
        out << QString::number(i);
      return out;
    }
  }
  out = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (QString &entry : out)
    entry = entry.trimmed();
  return out;
}

// The number of elements of an array, refused above the limit; 1 when the
// text is empty, 0 when it is no number.
unsigned dimCount(const QString &dim, const QString &what, const XMLNode *at)
{
  if (dim.trimmed().isEmpty())
    return 1;
  bool ok = false;
  const uint64_t n = SVDFile::svdNumber(dim, &ok);
  if (!ok)
    return 0;
  if (n > SVDFile::maximumDim)
    throw Refused{QStringLiteral("%1 has dim %2, more than %3 elements")
                    .arg(what, dim.trimmed())
                    .arg(SVDFile::maximumDim),
                  at};
  return unsigned(n);
}

QString replaceFirst(QString text, const QString &what, const QString &with)
{
  const int at = text.indexOf(what);
  if (at >= 0)
    text.replace(at, what.size(), with);
  return text;
}

// The dim elements of a chain: the count, the increment and the names that
// replace "%s".
struct Array
{
  unsigned count = 1;
  bool given = false;
  QString incrementText;
  uint64_t increment = 0;
  QStringList index;

  QString entry(unsigned i) const { return i < unsigned(index.size()) ? index[int(i)] : QString::number(i); }
};

// An element is an array when it gives a dim, or when its name has the
// "%s" of one and a base gives the dim: a name without "%s" derived from an
// array is one element.
Array arrayOf(const SVDFile::Chain &chain, const QString &what)
{
  Array a;
  if (childText(chain.first(), "dim").trimmed().isEmpty() && !childName(chain.first()).contains(QLatin1String("%s")))
    return a;
  const QString dim = chainText(chain, "dim");
  if (dim.trimmed().isEmpty())
    return a;
  a.given = true;
  a.count = dimCount(dim, what, chain.first());
  a.incrementText = chainText(chain, "dimIncrement").trimmed();
  a.increment = SVDFile::svdNumber(a.incrementText);
  a.index = dimIndexList(chainText(chain, "dimIndex"), a.count);
  return a;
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

SVDFile::Chain SVDFile::derivation(Conversion &c, const XMLElement *e)
{
  Chain chain;
  chain.append(e);
  if (!e->attribute("derivedFrom"))
    return chain;
  // Each chain is made once.  Resolving a path looks at the bases of the
  // elements on it, which may lead back to an element whose chain is being
  // made: that one is taken as it stands, without its bases.
  auto known = c.chains.constFind(e);
  if (known != c.chains.constEnd())
    return *known;
  if (c.making.contains(e))
    return chain;
  c.making.insert(e);
  chain = makeDerivation(c, e);
  c.making.remove(e);
  c.chains.insert(e, chain);
  return chain;
}

SVDFile::Chain SVDFile::makeDerivation(Conversion &c, const XMLElement *e)
{
  Chain chain;
  chain.append(e);
  // Paths through many derived elements nest: such nesting is cut off.
  if (c.resolving >= maximumDerivation) {
    report(c, QStringLiteral("%1: warning: derivedFrom of %2 %3 leads through more than %4 other derivations; "
                             "not followed")
                .arg(c.place(e), QString::fromUtf8(e->tagName), childName(e))
                .arg(maximumDerivation));
    return chain;
  }
  struct Depth
  {
    int &n;
    explicit Depth(int &value) : n(value) { ++n; }
    ~Depth() { --n; }
  } depth(c.resolving);
  // Resolves a name in the scope of element `at`.
  auto resolve = [this, &c](const XMLElement *at, const QString &name) -> const XMLElement * {
    const char *tag = at->tagName;
    if (isTag(at, "peripheral"))
      return c.named(c.peripherals, "peripheral", name);
    if (isTag(at, "enumeratedValues")) {
      if (!name.contains(QLatin1Char('.')))
        return c.enumerationsByName.value(name, nullptr);
    } else if (const XMLElement *same = c.named(at->parent, tag, name)) {
      // The same scope: the registers, cluster or fields element holding it
      // (the element itself when it names itself, a cycle).
      return same;
    }
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() < 2)
      return nullptr;
    // A path: its last part is the element, the parts before it name the
    // peripheral, clusters and (for a field) the register, (for values) the
    // field holding it.
    std::function<const XMLElement *(const XMLElement *, int)> walk;
    walk = [&, this](const XMLElement *container, int i) -> const XMLElement * {
      if (!container)
        return nullptr;
      const bool last = i == parts.size() - 1;
      if (last) {
        if (isTag(at, "field")) {
          if (const XMLElement *fields = chainChild(derivation(c, container), "fields"))
            return c.named(fields, "field", parts[i]);
          return nullptr;
        }
        if (isTag(at, "enumeratedValues")) {
          for (const XMLNode *n = container->firstChild; n; n = n->nextSibling)
            if (isTag(n, "enumeratedValues") && childName(static_cast<const XMLElement *>(n)) == parts[i])
              return static_cast<const XMLElement *>(n);
          return nullptr;
        }
        return c.named(container, tag, parts[i]);
      }
      // A register on the way: only a field's or values' path passes one,
      // and values pass a field.
      if (isTag(at, "enumeratedValues") && i == parts.size() - 2) {
        if (const XMLElement *fields = chainChild(derivation(c, container), "fields"))
          return walk(c.named(fields, "field", parts[i]), i + 1);
        return nullptr;
      }
      if (const XMLElement *cluster = c.named(container, "cluster", parts[i]))
        if (const XMLElement *found = walk(chainContainer(derivation(c, cluster)), i + 1))
          return found;
      if (const XMLElement *reg = c.named(container, "register", parts[i]))
        return walk(reg, i + 1);
      return nullptr;
    };
    // From each enclosing scope outwards, then from the device.
    for (const XMLNode *scope = at->parent; scope; scope = scope->parent) {
      const XMLElement *container = dynamic_cast<const XMLElement *>(scope);
      if (!container)
        break;
      if (isTag(container, "registers") || isTag(container, "cluster") || isTag(container, "register"))
        if (const XMLElement *found = walk(container, 0))
          return found;
      if (isTag(container, "peripheral"))
        break;
    }
    const XMLElement *peripheral = c.named(c.peripherals, "peripheral", parts[0]);
    return peripheral ? walk(chainChild(derivation(c, peripheral), "registers"), 1) : nullptr;
  };

  for (const XMLElement *at = e;;) {
    const char *derived = at->attribute("derivedFrom");
    if (!derived)
      break;
    const QString baseName = QString::fromUtf8(derived).trimmed();
    const XMLElement *base = resolve(at, baseName);
    if (!base)
      break;
    auto describe = [&chain](const XMLElement *last) {
      QStringList names;
      for (const XMLElement *link : chain)
        names << childName(link);
      names << childName(last);
      return names.join(QLatin1String(" -> "));
    };
    if (chain.contains(base)) {
      report(c, QStringLiteral("%1: warning: derivedFrom of %2 %3 runs in a circle (%4); followed no further")
                  .arg(c.place(e), QString::fromUtf8(e->tagName), childName(e), describe(base)));
      break;
    }
    if (chain.size() > maximumDerivation) {
      report(c, QStringLiteral("%1: warning: derivedFrom of %2 %3 is more than %4 deep; followed no further")
                  .arg(c.place(e), QString::fromUtf8(e->tagName), childName(e))
                  .arg(maximumDerivation));
      break;
    }
    chain << base;
    at = base;
  }
  return chain;
}

void SVDFile::convertPeripheral(Conversion &c, const XMLElement *peripheral)
{
  const Chain chain = derivation(c, peripheral);
  const QString name = childName(peripheral);
  const XMLElement *registers = chainChild(chain, "registers");
  // A base address is a number, perhaps scaled; a blank or missing one
  // would put every register of the peripheral nowhere.
  QString start;
  if (const XMLElement *startElement = chainTextElement(chain, "baseAddress")) {
    numberOf(startElement, QStringLiteral("peripheral ") + name);
    start = textOf(startElement).trimmed();
  } else if (registers) {
    throw Refused{QStringLiteral("peripheral %1 has no baseAddress").arg(name), peripheral};
  }
  start = numberText(start);
  QString description;
  if (c.descriptions())
    description = withBreaks(chainText(chain, "description"));
  Scope scope;
  scope.prefix = chainText(chain, "prependToName").trimmed();
  scope.suffix = chainText(chain, "appendToName").trimmed();
  scope.properties = c.device.under(chain);

  // An array of peripherals: one group for each, dimIncrement apart.
  const Array array = arrayOf(chain, QStringLiteral("peripheral ") + name);
  c.count(array.count);
  bool baseOk = false;
  const uint64_t baseAddress = svdNumber(start, &baseOk);

  MemoryMapElement *processor = rootElement();
  // A peripheral without registers (not even from its bases) has no group.
  for (unsigned i = 0; registers && i < array.count; ++i) {
    const QString instance = array.given ? replaceFirst(name, QStringLiteral("%s"), array.entry(i)) : name;
    QString instanceStart = start;
    if (array.given && i > 0)
      instanceStart = baseOk ? hexText(baseAddress + uint64_t(i) * array.increment)
                             : start + "+" + QString::number(uint64_t(i) * array.increment);
    // Alternate views: clusters only, every one after the first at the
    // first's offset naming it as its alternateCluster.  Each view is a
    // group of its own.
    const XMLElement *container = registers;
    QList<const XMLElement *> clusters;
    bool hasRegister = false;
    for (const XMLNode *n = container->firstChild; n; n = n->nextSibling) {
      if (isTag(n, "cluster"))
        clusters << static_cast<const XMLElement *>(n);
      else if (isTag(n, "register"))
        hasRegister = true;
    }
    bool alternate = clusters.size() > 1 && !hasRegister;
    if (alternate) {
      bool ok = false;
      const uint64_t firstOffset = svdNumber(childText(clusters[0], "addressOffset"), &ok);
      const QString firstName = childName(clusters[0]);
      for (int k = 1; k < clusters.size() && alternate; ++k) {
        bool same = false;
        alternate = svdNumber(childText(clusters[k], "addressOffset"), &same) == firstOffset && same == ok &&
                    childText(clusters[k], "alternateCluster").trimmed() == firstName;
      }
    }
    if (alternate) {
      for (const XMLElement *cluster : clusters) {
        c.count(1);
        MemoryMapElement *group = newGroup(instance + " (" + childName(cluster) + ")", instanceStart, description);
        c.append(processor, group);
        convertCluster(c, cluster, group, scope, true);
      }
    } else {
      c.count(1);
      MemoryMapElement *group = newGroup(instance, instanceStart, description);
      c.append(processor, group);
      convertContainer(c, container, group, scope);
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

void SVDFile::convertContainer(Conversion &c, const XMLElement *container, MemoryMapElement *group,
                               const Scope &scope)
{
  if (c.active.contains(container)) {
    report(c, QStringLiteral("%1: warning: cluster %2 comes to hold itself through derivedFrom; not expanded again")
                .arg(c.place(container), childName(container)));
    return;
  }
  c.active << container;
  for (const XMLNode *n = container->firstChild; n; n = n->nextSibling) {
    if (isTag(n, "register"))
      convertRegister(c, static_cast<const XMLElement *>(n), group, scope);
    else if (isTag(n, "cluster"))
      convertCluster(c, static_cast<const XMLElement *>(n), group, scope, false);
  }
  c.active.removeLast();
}

void SVDFile::convertCluster(Conversion &c, const XMLElement *cluster, MemoryMapElement *group, const Scope &outer,
                             bool view)
{
  const Chain chain = derivation(c, cluster);
  const QString name = childName(cluster);
  const QString what = QStringLiteral("cluster ") + group->name() + "." + outer.prefix + name;
  const Array array = arrayOf(chain, what);
  c.count(array.count);
  const QString offset = offsetText(chain, what);
  bool read = false;
  const bool zero = svdNumber(offset, &read) == 0 && read && array.incrementText.isEmpty();
  Scope scope = outer;
  scope.properties = outer.properties.under(chain);
  const XMLElement *container = chainContainer(chain);
  if (!hasRegistersOrClusters(container))
    return;
  for (unsigned i = 0; i < array.count; ++i) {
    // A view keeps its registers' own names; an array of views still
    // needs the element's name to tell them apart.
    if (!view || array.count > 1)
      scope.prefix = outer.prefix + replaceFirst(name, QStringLiteral("%s"), array.entry(i)) + ".";
    // A cluster at offset 0 adds nothing to its registers' starts.
    QString instanceOffset = zero ? QString() : offset;
    if (!array.incrementText.isEmpty())
      instanceOffset += "+" + QString::number(i) + "*" + numberText(array.incrementText);
    scope.offset = outer.offset.isEmpty() || instanceOffset.isEmpty() ? outer.offset + instanceOffset
                                                                      : outer.offset + "+" + instanceOffset;
    convertContainer(c, container, group, scope);
  }
}

void SVDFile::convertRegister(Conversion &c, const XMLElement *reg, MemoryMapElement *group, const Scope &scope)
{
  const Chain chain = derivation(c, reg);
  QString ownName = childName(reg);
  // Registers of an alternate group share their name with the register
  // they stand beside: the group's name tells them apart.
  const QString alternateGroup = childText(reg, "alternateGroup").trimmed();
  if (!alternateGroup.isEmpty())
    ownName += "_" + alternateGroup;
  const QString what = QStringLiteral("register ") + scope.prefix + ownName;
  const Array array = arrayOf(chain, what);
  if (array.count == 0)
    return;
  c.count(array.count);

  const QString addressOffset = offsetText(chain, what);
  const Properties properties = scope.properties.under(chain);
  uint64_t size = svdNumber(properties.size);
  if (!(c.flags & SizesInBytes))
    size /= 8;
  const QString accessText = properties.access;
  QString access = accessText == QLatin1String("read-only")                                           ? "ReadOnly"
                   : accessText == QLatin1String("write-only") || accessText == QLatin1String("writeOnce") ? "WriteOnly"
                                                                                                            : "Read/Write";
  if (!chainText(chain, "readAction").trimmed().isEmpty())
    access = QStringLiteral("None");
  QString description;
  if (c.descriptions())
    description = withBreaks(chainText(chain, "description"));
  const XMLElement *fields = chainChild(chain, "fields");

  for (unsigned i = 0; i < array.count; ++i) {
    MemoryMapElement *r = newElement("Register");
    QString start = QStringLiteral("+");
    if (!scope.offset.isEmpty())
      start += scope.offset + "+";
    start += addressOffset;
    if (array.increment)
      start += "+" + QString::number(uint64_t(i) * array.increment);
    r->setText("start", start);
    r->setText("size", QString::number(size));
    QString baseName = ownName;
    if (array.increment)
      baseName = replaceFirst(baseName, QStringLiteral("%s"), array.entry(i));
    r->setText("name", scope.prefix + baseName + scope.suffix);
    r->setText("access", access);
    if (!description.isEmpty())
      r->setText("description", description);
    if (!properties.resetValue.isEmpty())
      r->setText("reset_value", properties.resetValue);
    if (!properties.resetMask.isEmpty())
      r->setText("reset_mask", properties.resetMask);
    c.append(group, r);
    if (fields)
      convertFields(c, fields, r);
  }
}

namespace {

struct BitPosition
{
  uint64_t start = 0, size = 0;
  bool given = false;
};

// Where a field lies: given by the first element of its chain that places
// it, a bitOffset without bitWidth keeping the width of the bases.  A
// position that is no number, or a range whose msb lies below its lsb, is
// refused at its element; `what` names the field.
BitPosition positionOf(const SVDFile::Chain &chain, const QString &what, int from = 0)
{
  BitPosition p;
  for (int k = from; k < chain.size(); ++k) {
    const XMLElement *e = chain[k];
    const XMLElement *bitOffset = childElement(e, "bitOffset");
    const XMLElement *bitRange = childElement(e, "bitRange");
    const XMLElement *lsb = childElement(e, "lsb");
    if (bitOffset && !textOf(bitOffset).trimmed().isEmpty()) {
      p.given = true;
      p.start = numberOf(bitOffset, what);
      const XMLElement *width = childElement(e, "bitWidth");
      p.size = width && !textOf(width).trimmed().isEmpty() ? numberOf(width, what)
                                                           : positionOf(chain, what, k + 1).size;
      return p;
    }
    const QString range = textOf(bitRange).trimmed();
    if (!range.isEmpty()) {
      p.given = true;
      // "[msb:lsb]", both decimal; a range without ":" is bits 0 to msb.
      static const QRegularExpression form(QStringLiteral("^\\[\\s*(\\d+)\\s*(?::\\s*(\\d+)\\s*)?\\]$"));
      const QRegularExpressionMatch m = form.match(range);
      bool msbOk = false, lsbOk = true;
      const uint64_t msb = m.hasMatch() ? m.captured(1).toULongLong(&msbOk, 10) : 0;
      p.start = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toULongLong(&lsbOk, 10) : 0;
      if (!msbOk || !lsbOk)
        throw Refused{QStringLiteral("%1 has bitRange %2, which is no [msb:lsb] range").arg(what, range), bitRange};
      if (msb < p.start)
        throw Refused{QStringLiteral("%1 has bitRange %2, whose msb lies below its lsb").arg(what, range), bitRange};
      p.size = msb - p.start + 1;
      return p;
    }
    if (lsb && !textOf(lsb).trimmed().isEmpty()) {
      p.given = true;
      p.start = numberOf(lsb, what);
      const XMLElement *msbElement = childElement(e, "msb");
      if (!msbElement)
        throw Refused{QStringLiteral("%1 has an lsb and no msb").arg(what), e};
      const uint64_t msb = numberOf(msbElement, what);
      if (msb < p.start)
        throw Refused{QStringLiteral("%1 has msb %2 below its lsb %3").arg(what).arg(msb).arg(p.start), msbElement};
      p.size = msb - p.start + 1;
      return p;
    }
  }
  return p;
}

// The values a binary text with don't-care bits ("#1x", "0b1x") stands
// for, as binary texts of the same width; empty when it has none or isn't
// such a text.
QStringList dontCareValues(const QString &text, unsigned maximumBits, const XMLNode *at)
{
  QString digits;
  if (text.startsWith(QLatin1Char('#')))
    digits = text.mid(1);
  else if (text.startsWith(QLatin1String("0b"), Qt::CaseInsensitive))
    digits = text.mid(2);
  else
    return {};
  int free = 0;
  for (QChar ch : digits) {
    if (ch == QLatin1Char('x') || ch == QLatin1Char('X'))
      ++free;
    else if (ch != QLatin1Char('0') && ch != QLatin1Char('1'))
      return {};
  }
  if (free == 0 || digits.isEmpty())
    return {};
  if (unsigned(free) > maximumBits)
    throw Refused{QStringLiteral("enumerated value %1 has more than %2 don't-care bits").arg(text).arg(maximumBits),
                  at};
  QStringList out;
  for (uint64_t pick = 0; pick < (uint64_t(1) << free); ++pick) {
    QString value = digits;
    int bit = free;
    for (QChar &ch : value)
      if (ch == QLatin1Char('x') || ch == QLatin1Char('X'))
        ch = (pick >> --bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    out << QStringLiteral("0b") + value;
  }
  return out;
}

} // namespace

void SVDFile::convertFields(Conversion &c, const XMLElement *fields, MemoryMapElement *reg)
{
  for (const XMLNode *n = fields->firstChild; n; n = n->nextSibling) {
    if (!isTag(n, "field"))
      continue;
    const XMLElement *field = static_cast<const XMLElement *>(n);
    const QString name = childName(field);
    if (!c.ignore.isEmpty() && name.toUpper().startsWith(c.ignore))
      continue;
    const Chain chain = derivation(c, field);
    const BitPosition position = positionOf(chain, QStringLiteral("field ") + reg->name() + "." + name);
    // An array of fields: dimIncrement bits apart.
    const Array array = arrayOf(chain, QStringLiteral("field ") + reg->name() + "." + name);
    c.count(array.count);
    // Every field lies within its register (when the register's size is
    // known): a field past it reads bits that are not there.
    const uint64_t registerBits = 8 * reg->text("size").toULongLong();
    const uint64_t lastEnd = position.start + uint64_t(array.count ? array.count - 1 : 0) * array.increment +
                             position.size;
    if (registerBits && array.count && lastEnd > registerBits)
      throw Refused{QStringLiteral("field %1.%2 (bits %3 to %4) lies past the %5 bits of its register")
                      .arg(reg->name(), name)
                      .arg(lastEnd - position.size)
                      .arg(lastEnd - 1)
                      .arg(registerBits),
                    field};
    QString description;
    if (c.descriptions())
      description = withBreaks(chainText(chain, "description"));
    for (unsigned i = 0; i < array.count; ++i) {
      MemoryMapElement *f = newElement("BitField");
      f->setText("start", QString::number(position.start + uint64_t(i) * array.increment));
      f->setText("size", QString::number(uint32_t(position.size)));
      f->setText("name", array.given ? replaceFirst(name, QStringLiteral("%s"), array.entry(i)) : name);
      c.append(reg, f);
      convertValues(c, chain, f);
      if (!description.isEmpty())
        f->setText("description", description);
    }
  }
}

void SVDFile::convertValues(Conversion &c, const SVDFile::Chain &field, MemoryMapElement *f)
{
  // Every set of values of the field (or of the first base that has any):
  // a field may have one set for reading and another for writing.
  const XMLElement *owner = nullptr;
  for (const XMLElement *e : field)
    if (childElement(e, "enumeratedValues")) {
      owner = e;
      break;
    }
  if (!owner)
    return;
  for (const XMLNode *n = owner->firstChild; n; n = n->nextSibling)
    if (isTag(n, "enumeratedValues"))
      convertValueSet(c, static_cast<const XMLElement *>(n), f);
}

void SVDFile::convertValueSet(Conversion &c, const XMLElement *values, MemoryMapElement *f)
{
  // A derived set of values is a copy of its base: the first of the chain
  // that has values of its own.
  const Chain chain = derivation(c, values);
  values = chain.first();
  for (const XMLElement *e : chain)
    if (childElement(e, "enumeratedValue")) {
      values = e;
      break;
    }
  // The set's usage (its own, or its base's): "read", "write" or
  // "read-write", the last being what a set without one means.
  const QString usage = chainText(chain, "usage").trimmed();
  const bool keepUsage = !usage.isEmpty() && usage != QLatin1String("read-write");
  for (const XMLNode *v = values->firstChild; v; v = v->nextSibling) {
    if (!isTag(v, "enumeratedValue"))
      continue;
    const XMLElement *value = static_cast<const XMLElement *>(v);
    const QString valueName = childName(value);
    QString valueText = childText(value, "value").trimmed();
    if (valueName.isEmpty() || valueText.isEmpty())
      continue;
    if (valueText.startsWith(QLatin1Char('+')))
      valueText.remove(0, 1);
    // Binary texts with "x" bits stand for every value they match.
    QStringList starts = dontCareValues(valueText, 16, value);
    if (starts.isEmpty()) {
      if (valueText.startsWith(QLatin1Char('#')))
        valueText.replace(0, 1, QLatin1String("0b"));
      else if (valueText.startsWith(QLatin1String("0b"), Qt::CaseInsensitive))
        valueText.replace(0, 2, QLatin1String("0b"));
      else
        valueText = numberText(valueText);
      starts << valueText;
    }
    c.count(uint64_t(starts.size()));
    const QString valueDescription = childText(value, "description");
    for (const QString &start : starts) {
      MemoryMapElement *e = newElement("Enum");
      e->setText("name", valueName);
      e->setText("start", start);
      if (keepUsage)
        e->setText("usage", usage);
      if (c.descriptions() && !valueDescription.isEmpty())
        e->setText("description", withBreaks(valueDescription));
      c.append(f, e);
    }
  }
}
