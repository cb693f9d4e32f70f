#include "XMLPP2.h"

#include "XMLElement.h"
#include "XmlConditionEvaluator.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

const QString prefix = QStringLiteral("XmlPP::processConditionals(): ");

// The most elements that loops and placed fragments may add to one
// document, so that nested loops or fragments that place themselves can't
// exhaust memory.
constexpr uint64_t maxCopiedElements = uint64_t(1) << 18;

QString text(const char *s)
{
  return s ? QString::fromUtf8(s) : QString();
}

QString attributeText(const XMLElement *e, const char *name)
{
  return text(e->attribute(name));
}

char *copyOf(const QString &s)
{
  QByteArray bytes = s.toUtf8();
  return xmlStringCopy(bytes.constData(), size_t(bytes.size()));
}

bool isTag(const XMLElement *e, const char *tag)
{
  return e->tagName && std::strcmp(e->tagName, tag) == 0;
}

uint64_t countElements(const XMLNode *node)
{
  uint64_t n = 0;
  for (const XMLNode *child = node->firstChild; child; child = child->nextSibling)
    if (dynamic_cast<const XMLElement *>(child))
      n += 1 + countElements(child);
  return n;
}

QString upperHex(uint64_t value)
{
  return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// Unlinks node from its parent's list, in constant time when prev is the
// node before it.
void unlink(XMLNode *node, XMLNode *prev)
{
  XMLNode *parent = node->parent;
  if (prev && prev->nextSibling == node)
    prev->nextSibling = node->nextSibling;
  else if (parent && parent->firstChild == node)
    parent->firstChild = node->nextSibling;
  else if (parent)
    parent->removeChild(node);
  node->nextSibling = nullptr;
  node->parent = nullptr;
}

const char *const directiveTags[] = {"if",     "ifnot", "ifex", "ifdef",   "ifndef", "switch",
                                     "define", "for",   "foreach", "xmldef", "xmlput"};

} // namespace

XMLPP2::XMLPP2(bool keepCharacterData) : QXMLDocument(keepCharacterData)
{
}

XMLPP2::~XMLPP2()
{
  qDeleteAll(definitions);
  definitions.clear();
}

bool XMLPP2::load(const QString &path, const QString &macros, bool expand)
{
  if (!loadFile(path))
    return false;
  return preprocessLoaded(path, macros, expand);
}

bool XMLPP2::loadText(const QString &xml, const QString &macros, bool expand)
{
  QByteArray bytes = xml.toUtf8();
  if (!parse(bytes.constData()))
    return false;
  return preprocessLoaded(QString(), macros, expand);
}

bool XMLPP2::preprocessLoaded(const QString &path, const QString &macros, bool expand)
{
  MacroMap map = readMacrosText(macros);
  includeChain.clear();
  if (!path.isEmpty())
    includeChain << QFileInfo(path).absoluteFilePath();
  copiedElements = 0;
  loadedFiles = 0;
  includeBudgetSpent = false;
  processConditionals(root, path, &map, expand);
  includeChain.clear();
  return true;
}

void XMLPP2::processConditionals(XMLNode *node, const QString &path, MacroMap *macros, bool expand)
{
  if (!node)
    return;
  if (nesting >= maxNesting) {
    warning(prefix + QStringLiteral("elements nested deeper than %1 levels are left unprocessed").arg(maxNesting));
    return;
  }
  ++nesting;
  // The node before the current one is kept so that directives are unlinked
  // without walking the singly linked list from its start: a loop that
  // makes thousands of siblings stays linear.
  XMLNode *parent = node->parent;
  XMLNode *prev = nullptr;
  if (parent)
    for (XMLNode *p = parent->firstChild; p && p != node; p = p->nextSibling)
      prev = p;
  while (node) {
    XMLNode *next = node->nextSibling;
    if (XMLElement *e = dynamic_cast<XMLElement *>(node)) {
      walkPrev = prev;
      next = processElement(e, path, macros, expand);
      if (!parent)
        break;
      // Step over whatever now stands between prev and next.
      XMLNode *p = prev ? prev->nextSibling : parent->firstChild;
      while (p && p != next) {
        prev = p;
        p = p->nextSibling;
      }
    } else {
      prev = node;
    }
    node = next;
  }
  --nesting;
}

QString XMLPP2::protectUnknownDefaults(const QString &text, const MacroMap &macros)
{
  QString out;
  out.reserve(text.size() + 8);
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('$') && i + 1 < text.size() && text[i + 1] == QLatin1Char('$')) {
      out += QStringLiteral("$$");
      ++i;
      continue;
    }
    if (c == QLatin1Char('$') && i + 1 < text.size() && text[i + 1] == QLatin1Char('(')) {
      int end = i + 2;
      while (end < text.size() && text[end] != QLatin1Char(':') && text[end] != QLatin1Char(')') &&
             text[end] != QLatin1Char('$') && text[end] != QLatin1Char('('))
        ++end;
      const QString name = text.mid(i + 2, end - i - 2);
      if (end < text.size() && text[end] == QLatin1Char(':') && !name.isEmpty() && !macros.contains(name)) {
        out += QStringLiteral("$$(");
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void XMLPP2::expandAttributes(XMLElement *e, const MacroMap &macros)
{
  for (XMLAttribute &a : e->attributes()) {
    if (!a.value || !std::strchr(a.value, '$'))
      continue;
    QString before = QString::fromUtf8(a.value);
    QString after =
        expandXmlMacros(macros, keepUnknownDefaults ? protectUnknownDefaults(before, macros) : before,
                        false, false);
    if (after != before) {
      delete[] a.value;
      a.value = copyOf(after);
    }
  }
}

XMLNode *XMLPP2::processElement(XMLElement *e, const QString &path, MacroMap *macros, bool expand)
{
  XMLNode *const prev = walkPrev;
  if (expand)
    expandAttributes(e, *macros);
  if (!e->tagName)
    return ordinary(e, path, *macros, expand);

  if (isTag(e, "include"))
    return processInclude(e, prev, path, macros, expand);

  bool directive = false;
  for (const char *tag : directiveTags)
    directive = directive || isTag(e, tag);
  if (!directive)
    return ordinary(e, path, *macros, expand);
  return processDirective(e, prev, path, macros, expand);
}

// Kept out of the walk's own frame: the walk recurses once per level of
// nesting, and the directives need many temporaries.
Q_NEVER_INLINE XMLNode *XMLPP2::processDirective(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros,
                                                 bool expand)
{
  if (!e->parent) {
    // A directive in the document's root has nowhere to put its result.
    warning(prefix + QStringLiteral("<%1> cannot be the document's root element").arg(text(e->tagName)));
    return ordinary(e, path, *macros, expand);
  }

  if (isTag(e, "if") || isTag(e, "ifnot")) {
    const XMLAttribute *condition = nullptr;
    int count = 0;
    for (const XMLAttribute &a : e->attributes()) {
      if (!condition)
        condition = &a;
      ++count;
    }
    if (count != 1) {
      warning(prefix + QStringLiteral("one condition required for <if[not]>"));
      return ordinary(e, path, *macros, expand);
    }
    const QString value = macros->value(text(condition->name));
    const QStringList list = text(condition->value).split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool holds = list.contains(value);
    if (isTag(e, "ifnot"))
      holds = !holds;
    return holds ? select(e, prev, e, path, *macros, expand) : discard(e, prev);
  }
  if (isTag(e, "ifex")) {
    const QString expression = attributeText(e, "expression");
    if (expression.isEmpty())
      return ordinary(e, path, *macros, expand);
    bool ok = false;
    bool holds = xmlConditionEvaluator()->evaluateCondition(expandXmlMacros(*macros, expression, false, false), &ok);
    return ok && holds ? select(e, prev, e, path, *macros, expand) : discard(e, prev);
  }
  if (isTag(e, "ifdef") || isTag(e, "ifndef")) {
    bool holds = macros->contains(attributeText(e, "name"));
    if (isTag(e, "ifndef"))
      holds = !holds;
    return holds ? select(e, prev, e, path, *macros, expand) : discard(e, prev);
  }
  if (isTag(e, "switch"))
    return processSwitch(e, prev, path, macros, expand);
  if (isTag(e, "define"))
    return processDefine(e, prev, macros);
  if (isTag(e, "for"))
    return processFor(e, prev, path, macros, expand);
  if (isTag(e, "foreach"))
    return processForeach(e, prev, path, macros, expand);
  if (isTag(e, "xmldef")) {
    if (!e->hasAttribute("name"))
      return ordinary(e, path, *macros, expand);
    XMLNode *next = e->nextSibling;
    unlink(e, prev);
    const QString name = attributeText(e, "name");
    delete definitions.value(name, nullptr);
    definitions[name] = e;
    return next;
  }
  return processXmlput(e, prev, path, macros, expand);
}

XMLNode *XMLPP2::ordinary(XMLElement *e, const QString &path, const MacroMap &macros, bool expand)
{
  MacroMap copy = macros;
  processConditionals(e->firstChild, path, &copy, expand);
  return e->nextSibling;
}

XMLNode *XMLPP2::select(XMLElement *directive, XMLNode *prev, XMLNode *selected, const QString &path, const MacroMap &macros,
                        bool expand)
{
  MacroMap copy = macros;
  processConditionals(selected->firstChild, path, &copy, expand);
  XMLNode *next = directive->nextSibling;
  XMLNode *chain = selected->firstChild;
  selected->firstChild = nullptr;
  if (chain)
    directive->parent->insertAfter(directive, chain);
  discard(directive, prev);
  return next;
}

XMLNode *XMLPP2::discard(XMLElement *e, XMLNode *prev)
{
  XMLNode *next = e->nextSibling;
  unlink(e, prev);
  delete e;
  return next;
}

XMLNode *XMLPP2::processSwitch(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand)
{
  const QString value = macros->value(attributeText(e, "name"));
  XMLNode *chosen = nullptr;
  XMLNode *fallback = nullptr;
  for (XMLNode *child = e->firstChild; child && !chosen; child = child->nextSibling) {
    XMLElement *c = dynamic_cast<XMLElement *>(child);
    if (!c)
      continue;
    if (isTag(c, "case")) {
      if (attributeText(c, "value").split(QLatin1Char(','), Qt::SkipEmptyParts).contains(value))
        chosen = c;
    } else if (isTag(c, "default")) {
      fallback = c;
    }
  }
  if (!chosen) {
    // The last "default" anywhere among the children.
    for (XMLNode *child = e->firstChild; child; child = child->nextSibling)
      if (XMLElement *c = dynamic_cast<XMLElement *>(child); c && isTag(c, "default"))
        fallback = c;
    chosen = fallback;
  }
  return chosen ? select(e, prev, chosen, path, *macros, expand) : discard(e, prev);
}

XMLNode *XMLPP2::processInclude(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand)
{
  if (!e->hasAttribute("filename")) {
    warning(prefix + QStringLiteral("missing filename in <include>"));
    return ordinary(e, path, *macros, expand);
  }
  const QString name = expandXmlMacros(MacroMap(), attributeText(e, "filename"), false, true);
  QString file = name;
  if (QDir::isRelativePath(file))
    file = QFileInfo(path).path() + QLatin1Char('/') + name;

  const QString absolute = QFileInfo(file).absoluteFilePath();
  if (includeChain.contains(absolute)) {
    warning(prefix + QStringLiteral("error: include file '%1' includes itself").arg(file));
    return ordinary(e, path, *macros, expand);
  }
  if (includeChain.size() > maxIncludeDepth) {
    warning(prefix + QStringLiteral("error: include file '%1' is nested deeper than %2 includes")
                         .arg(file)
                         .arg(maxIncludeDepth));
    return ordinary(e, path, *macros, expand);
  }
  // One run loads a bounded number of files and elements, however the
  // includes fan out or are repeated by loops.
  const QString where = QStringLiteral("<include filename=\"%1\"> in %2 line %3: ")
                            .arg(name, path.isEmpty() ? QStringLiteral("the text") : path)
                            .arg(e->line + 1);
  if (loadedFiles >= maxLoadedFiles) {
    warning(prefix + where + QStringLiteral("error: more than %1 files included in one run; it is left as it stands")
                                 .arg(maxLoadedFiles));
    return ordinary(e, path, *macros, expand);
  }
  if (includeBudgetSpent) {
    warning(prefix + where + QStringLiteral("error: the includes would make more than %1 elements in all; it is left "
                                            "as it stands")
                                 .arg(maxCopiedElements));
    return ordinary(e, path, *macros, expand);
  }
  ++loadedFiles;

  // Load into this document (same factory and character-data setting),
  // keeping this document's root and prologue.
  XMLNode *savedRoot = root;
  char *savedDoctype = doctype;
  char *savedVersion = version;
  char *savedEncoding = encoding;
  root = nullptr;
  doctype = version = encoding = nullptr;
  const bool loaded = loadFile(file);
  XMLNode *included = root;
  root = savedRoot;
  delete[] doctype;
  delete[] version;
  delete[] encoding;
  doctype = savedDoctype;
  version = savedVersion;
  encoding = savedEncoding;

  const bool openFailed = !loaded && !included && std::strncmp(errorText, "couldn't read", 13) == 0;
  XMLElement *includedRoot = dynamic_cast<XMLElement *>(included);
  if (!loaded && (included || openFailed)) {
    delete included;
    warning(prefix + QStringLiteral("error \"%1\" in include file %2 line:%3")
                         .arg(QString::fromUtf8(errorText), file)
                         .arg(errorLine));
    return ordinary(e, path, *macros, expand);
  }
  if (!includedRoot) {
    delete included;
    warning(prefix + QStringLiteral("error: include file '%1' is empty").arg(file));
    return ordinary(e, path, *macros, expand);
  }
  const uint64_t size = 1 + countElements(includedRoot);
  if (size > maxCopiedElements - copiedElements) {
    includeBudgetSpent = true;
    delete included;
    warning(prefix + where + QStringLiteral("error: the includes would make more than %1 elements in all; it is left "
                                            "as it stands")
                                 .arg(maxCopiedElements));
    return ordinary(e, path, *macros, expand);
  }
  copiedElements += size;

  const bool becameRoot = !e->parent;
  if (becameRoot)
    root = includedRoot;
  else {
    XMLNode *parent = e->parent;
    includedRoot->nextSibling = e->nextSibling;
    includedRoot->parent = parent;
    if (prev && prev->nextSibling == e)
      prev->nextSibling = includedRoot;
    else if (parent->firstChild == e)
      parent->firstChild = includedRoot;
    else
      parent->replaceChild(e, includedRoot);
  }
  e->nextSibling = nullptr;

  includeChain << absolute;
  if ((expand || e->hasAttribute("expand_macros")) && e->hasAttribute("macros")) {
    QString macrosText = attributeText(e, "macros");
    macrosText.remove(QLatin1Char('\n'));
    MacroMap map = readMacrosText(macrosText, *macros);
    expandAttributes(includedRoot, map);
    processConditionals(includedRoot->firstChild, file, &map, true);
  } else {
    if (expand)
      expandAttributes(includedRoot, *macros);
    MacroMap map = *macros;
    processConditionals(includedRoot->firstChild, file, &map, expand);
  }
  includeChain.removeLast();

  if (e->hasAttribute("inherit_attributes")) {
    const QStringList names = attributeText(e, "inherit_attributes").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &n : names) {
      QByteArray key = n.toUtf8();
      includedRoot->setAttribute(xmlStringCopy(key.constData()), xmlStringCopy(e->attribute(key.constData())));
    }
  }

  const bool dissolve = !becameRoot && (isTag(includedRoot, "envelope") || e->hasAttribute("no_root"));
  delete e;
  if (becameRoot)
    return nullptr;
  XMLNode *next = includedRoot->nextSibling;
  if (dissolve) {
    XMLNode *chain = includedRoot->firstChild;
    includedRoot->firstChild = nullptr;
    if (chain)
      includedRoot->parent->insertAfter(includedRoot, chain);
    discard(includedRoot, prev);
  }
  return next;
}

XMLNode *XMLPP2::processDefine(XMLElement *e, XMLNode *prev, MacroMap *macros)
{
  if (!e->hasAttribute("name")) {
    warning(prefix + QStringLiteral("missing name in <define>"));
  } else {
    const QString name = attributeText(e, "name");
    if (e->hasAttribute("value")) {
      (*macros)[name] = attributeText(e, "value");
    } else if (e->hasAttribute("expression") || e->hasAttribute("hex_expression")) {
      const bool hex = !e->hasAttribute("expression");
      const QString expression = attributeText(e, hex ? "hex_expression" : "expression");
      bool ok = false;
      uint64_t value = xmlConditionEvaluator()->evaluateInteger(expandXmlMacros(*macros, expression, false, false), &ok);
      if (ok)
        (*macros)[name] = hex ? upperHex(value) : QString::number(value);
    } else {
      warning(prefix + QStringLiteral("missing value or expression in <define>"));
    }
  }
  return discard(e, prev);
}

XMLNode *XMLPP2::processFor(XMLElement *e, XMLNode *prev, const QString &, MacroMap *macros, bool)
{
  if (!e->hasAttribute("index") || !e->hasAttribute("start") || !e->hasAttribute("end") || !e->hasAttribute("incr")
      || !e->firstChild) {
    warning(prefix + QStringLiteral("<for index=\"i\" start=\"0\" end=\"32\" incr=\"1\">"));
    return discard(e, prev);
  }
  XmlConditionEvaluator *evaluator = xmlConditionEvaluator();
  const QString index = attributeText(e, "index");
  auto notANumber = [&](const char *name, const char *outcome) {
    warning(prefix + QStringLiteral("<for index=\"%1\"> %2=\"%3\" is not a number; %4")
                         .arg(index, QLatin1String(name), attributeText(e, name), QLatin1String(outcome)));
  };
  // The bounds and the step are 64-bit numbers; one that can't be evaluated
  // is reported, and a bound then counts as 0.
  auto unsignedValue = [&](const char *name, bool &ok) {
    uint64_t v = evaluator->evaluateInteger(attributeText(e, name), &ok);
    return ok ? v : uint64_t(0);
  };
  auto signedValue = [&](const char *name) {
    bool ok = false;
    int64_t v = evaluator->evaluateSignedInteger(expandXmlMacros(*macros, attributeText(e, name), false, false), &ok);
    return ok ? uint64_t(v) : uint64_t(0);
  };
  bool ok = false;
  const uint64_t start = unsignedValue("start", ok);
  if (!ok)
    notANumber("start", "0 is used");
  const uint64_t end = unsignedValue("end", ok);
  if (!ok)
    notANumber("end", "0 is used");
  const uint64_t incr = unsignedValue("incr", ok);
  if (!ok) {
    notANumber("incr", "it is left out");
    return discard(e, prev);
  }
  bool incrOk = false;
  const int64_t signedIncr = evaluator->evaluateSignedInteger(attributeText(e, "incr"), &incrOk);
  if (incrOk && signedIncr < 0) {
    warning(prefix + QStringLiteral("<for index=\"%1\"> with a negative increment (%2) is left out")
                         .arg(index)
                         .arg(signedIncr));
    return discard(e, prev);
  }
  if (incr == 0) {
    warning(prefix + QStringLiteral("<for index=\"%1\"> with an increment of 0 never ends; it is left out").arg(index));
    return discard(e, prev);
  }
  // Counted without overflow, whatever the bounds: the loop below runs this
  // many passes rather than comparing an index that could wrap.
  const uint64_t passCount = start < end ? (end - start - 1) / incr + 1 : 0;
  if (passCount > maxLoopPasses) {
    warning(prefix + QStringLiteral("<for index=\"%1\"> would make %2 passes, more than %3; it is left out")
                         .arg(index)
                         .arg(passCount)
                         .arg(maxLoopPasses));
    return discard(e, prev);
  }
  if (!withinBudget(e, passCount))
    return discard(e, prev);
  // Offsets and scales are worked in unsigned arithmetic: the addresses wrap
  // as the target's would, and no signed overflow can occur.
  uint64_t offset = 0;
  if (e->hasAttribute("add"))
    offset = signedValue("add");
  else if (e->hasAttribute("sub"))
    offset = uint64_t(0) - signedValue("sub");
  const uint64_t scale = e->hasAttribute("mul") ? signedValue("mul") : 1;

  QList<MacroMap> passes;
  uint64_t ap = offset + scale * start;
  uint64_t i = start;
  for (uint64_t pass = 0; pass < passCount; ++pass, i += incr, ap += scale * incr) {
    MacroMap map;
    map[index] = QString::number(i);
    map[index + QStringLiteral("_alpha")] = QString(QChar(char16_t('A' + i)));
    map[index + QStringLiteral("_hex")] = upperHex(i);
    map[index + QStringLiteral("_ap")] = QString::number(int64_t(ap));
    map[index + QStringLiteral("_ap_hex")] = upperHex(ap);
    passes << map;
  }
  return insertCopies(e, prev, passes);
}

XMLNode *XMLPP2::processForeach(XMLElement *e, XMLNode *prev, const QString &, MacroMap *, bool)
{
  QStringList names;
  QList<QStringList> values;
  uint64_t combinations = 1;
  for (const XMLAttribute &a : e->attributes()) {
    QString list = text(a.value);
    list.remove(QLatin1Char('\n'));
    names << text(a.name);
    values << list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    combinations *= uint64_t(values.last().size());
    if (combinations > maxLoopPasses) {
      warning(prefix + QStringLiteral("<foreach> would make more than %1 combinations; it is left out").arg(maxLoopPasses));
      return discard(e, prev);
    }
  }
  if (!withinBudget(e, combinations))
    return discard(e, prev);
  QList<MacroMap> passes;
  if (combinations > 0) {
    // An odometer over the value lists, the last attribute turning fastest.
    QList<int> at(names.size(), 0);
    for (;;) {
      MacroMap map;
      for (int k = 0; k < names.size(); ++k)
        map[names[k]] = values[k][at[k]];
      passes << map;
      int k = int(names.size()) - 1;
      while (k >= 0 && ++at[k] == values[k].size()) {
        at[k] = 0;
        --k;
      }
      if (k < 0)
        break;
    }
  }
  return insertCopies(e, prev, passes);
}

bool XMLPP2::withinBudget(XMLElement *loop, uint64_t passes)
{
  if (countElements(loop) * passes <= maxCopiedElements - copiedElements)
    return true;
  warning(prefix + QStringLiteral("<%1> would make more than %2 elements in all; it is left out")
                       .arg(text(loop->tagName))
                       .arg(maxCopiedElements));
  return false;
}

XMLNode *XMLPP2::insertCopies(XMLElement *loop, XMLNode *prev, const QList<MacroMap> &passes)
{
  copiedElements += countElements(loop) * uint64_t(passes.size());
  XMLNode *last = loop;
  XMLNode *first = nullptr;
  for (const MacroMap &map : passes) {
    for (XMLNode *child = loop->firstChild; child; child = child->nextSibling) {
      const XMLElement *c = dynamic_cast<const XMLElement *>(child);
      if (!c)
        continue;
      XMLElement *copy = copyExpanded(c, map);
      loop->parent->insertAfter(last, copy);
      last = copy;
      if (!first)
        first = copy;
    }
  }
  XMLNode *next = discard(loop, prev);
  return first ? first : next;
}

XMLElement *XMLPP2::copyExpanded(const XMLElement *source, const MacroMap &map)
{
  XMLElement *copy = createElement(xmlStringCopy(source->tagName));
  if (!copy)
    copy = new XMLElement(xmlStringCopy(source->tagName));
  copy->line = source->line;
  for (const XMLAttribute &a : source->attributes()) {
    char *value = nullptr;
    if (a.value && std::strchr(a.value, '$'))
      value = copyOf(expandXmlMacros(map, QString::fromUtf8(a.value), false, false));
    else
      value = xmlStringCopy(a.value);
    copy->setAttribute(xmlStringCopy(a.name), value);
  }
  XMLNode *tail = nullptr;
  for (const XMLNode *child = source->firstChild; child; child = child->nextSibling) {
    const XMLElement *c = dynamic_cast<const XMLElement *>(child);
    if (!c)
      continue;
    XMLElement *childCopy = copyExpanded(c, map);
    childCopy->parent = copy;
    if (tail)
      tail->nextSibling = childCopy;
    else
      copy->firstChild = childCopy;
    tail = childCopy;
  }
  return copy;
}

XMLNode *XMLPP2::processXmlput(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand)
{
  if (!e->hasAttribute("name"))
    return ordinary(e, path, *macros, expand);
  const QString name = attributeText(e, "name");
  auto found = definitions.constFind(name);
  if (found == definitions.constEnd()) {
    warning(prefix + QStringLiteral("xmlput cannot fine xmldef named ") + name);
    return ordinary(e, path, *macros, expand);
  }
  const uint64_t size = countElements(found.value());
  if (putDepth >= maxIncludeDepth || size > maxCopiedElements - copiedElements) {
    warning(prefix + QStringLiteral("xmldef named %1 is placed within itself too often; <xmlput> is left as it stands")
                         .arg(name));
    return ordinary(e, path, *macros, expand);
  }
  copiedElements += size;
  XMLNode *copy = copyTree(found.value(), nullptr);
  ++putDepth;
  if ((expand || e->hasAttribute("expand_macros")) && e->hasAttribute("macros")) {
    QString macrosText = attributeText(e, "macros");
    macrosText.remove(QLatin1Char('\n'));
    MacroMap map = readMacrosText(macrosText, *macros);
    expandAttributes(e, map);
    processConditionals(copy->firstChild, path, &map, true);
  } else {
    MacroMap map = *macros;
    processConditionals(copy->firstChild, path, &map, expand);
  }
  --putDepth;
  XMLNode *chain = copy->firstChild;
  copy->firstChild = nullptr;
  delete copy;
  XMLNode *next = e->nextSibling;
  if (chain)
    e->parent->insertAfter(e, chain);
  discard(e, prev);
  return next;
}
