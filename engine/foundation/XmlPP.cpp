/*
 * Parses XML into a Qt DOM tree and carries out the preprocessor elements in it, changing the tree
 * in place. setContent parses the text and starts processConditionals on the document; that walk
 * follows a sibling list, hands elements to processElement and calls itself for their children.
 * Each step returns the node where the walk goes on, since a directive may remove or replace
 * itself. The macro map travels as a pointer, so a definition reaches what is visited after it,
 * while the include chain, nesting depth and load counters are members that bound a run. Directive
 * problems go to warning() and the walk continues; a parse error in the main text makes setContent
 * return false.
 */
#include "XmlPP.h"

#include "HException.h"
#include "ProductIdentity.h"

#include <QDir>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

const QString prefix = QStringLiteral("XmlPP::processConditionals(): ");

// Returns the one shared map by reference: defineGlobalVariable writes into the same map that the
// constructor copies.
XmlMacroMap &builtIns()
{
  // Created on first use and never freed, so it outlives every XmlPP.
  static XmlMacroMap *map = [] {
    auto *m = new XmlMacroMap;
    (*m)[QStringLiteral("ide")] = QString::fromUtf8(productNameShort());
    (*m)[QStringLiteral("ide_branding")] = QString::fromUtf8(productName());
    (*m)[QStringLiteral("ide_owner")] = QString::fromUtf8(companyName());
    (*m)[QStringLiteral("ide_url")] = QString::fromUtf8(companyWebAddress());
    (*m)[QStringLiteral("ide_product_generic_name")] = QString::fromUtf8(tolmNameShort());
    (*m)[QStringLiteral("ide_major_version")] = QString::number(majorVersion());
    (*m)[QStringLiteral("ide_minor_version")] = QString::number(minorVersion());
    (*m)[QStringLiteral("ide_revision")] = QString::number(releaseRevision());
    (*m)[QStringLiteral("platform")] = QString::fromUtf8(platformName());
    (*m)[QStringLiteral("release")] = QString::fromUtf8(majorMinorVersionString());
    (*m)[QStringLiteral("host_os")] = QStringLiteral("linux");
    (*m)[QStringLiteral("build")] = QStringLiteral("RELEASE");
    (*m)[QStringLiteral("host")] = QStringLiteral("UNIX");
    return m;
  }();
  return *map;
}

// Expands the attributes of this one element; its children are left to the walk.
void expandAll(QDomElement e, const XmlMacroMap &macros)
{
  QDomNamedNodeMap attributes = e.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    QDomAttr a = attributes.item(i).toAttr();
    QString value = a.value();
    if (value.contains(QLatin1Char('$'))) {
      QString expanded = expandXmlMacros(macros, value, false, false);
      if (expanded != value)
        a.setValue(expanded);
    }
  }
}

// Splits without trimming and drops empty parts: "a,,b" gives "a" and "b", "a, b" gives "a" and "
// b", and an empty text gives an empty list. An empty string is thus never in the result, which
// the conditions below rely on for undefined variables.
QStringList commaList(const QString &text)
{
  return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Qt's DOM parser drops character data made only of white space, which
// would join "<b>Ctrl</b> <b>F5</b>" into "CtrlF5" on a page.  Each such
// run inside the root element is marked by a character that the parser
// keeps and that is taken out again once the tree is built.
const QChar spaceMark(0xFDD0);

// For "<p><b>Ctrl</b> <b>F5</b></p>" the blank is at 14 and the next '<' at 15, so the mark is
// inserted at 15. The run then holds a character that isn't white space and the DOM parser keeps
// it.
QString markSpaceOnlyText(const QString &text)
{
  QXmlStreamReader reader(text);
  QList<qsizetype> marks;
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartElement:
      ++depth;
      break;
    case QXmlStreamReader::EndElement:
      --depth;
      break;
    case QXmlStreamReader::Characters:
      if (depth > 0 && reader.isWhitespace() && !reader.isCDATA()) {
        // The reader has taken the '<' that ends the run; the mark goes
        // before it.  A position that doesn't look so is left unmarked.
        const qsizetype at = qsizetype(reader.characterOffset()) - 1;
        const qsizetype length = reader.text().size();
        // The first test keeps the start of the slice from going negative. A run written as a
        // character reference such as &#32; differs from the raw text and gets no mark.
        if (at >= length && at < text.size() && text.at(at) == QLatin1Char('<')
            && QStringView(text).mid(at - length, length) == reader.text())
          marks << at;
      }
      break;
    default:
      break;
    }
  }
  // A text that isn't well-formed is parsed as it stands, so that the
  // error and its position are those of the text as written.
  if (reader.hasError() || marks.isEmpty())
    return text;
  // The marks were collected in reading order, so they ascend and one forward pass can copy the
  // pieces between them.
  QString marked;
  marked.reserve(text.size() + marks.size());
  qsizetype from = 0;
  for (qsizetype at : marks) {
    marked += QStringView(text).mid(from, at - from);
    marked += spaceMark;
    from = at;
  }
  marked += QStringView(text).mid(from);
  return marked;
}

// Undoes markSpaceOnlyText over the whole tree. CDATA sections are passed over because they are
// never marked.
void removeSpaceMarks(QDomNode node)
{
  for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isText() && !child.isCDATASection()) {
      QDomText t = child.toText();
      if (t.data().contains(spaceMark))
        t.setData(t.data().remove(spaceMark));
    } else if (child.hasChildNodes()) {
      removeSpaceMarks(child);
    }
  }
}

} // namespace

// Copies the built-in map, so later changes to either map don't show in the other.
XmlPP::XmlPP() : variables(builtIns())
{
}

XmlPP::~XmlPP() = default;

// Must be called before setContent to affect that run. The map isn't reset between runs, so
// definitions made by one document are still there for the next one parsed by the same object.
void XmlPP::setVariable(const QString &name, const QString &value)
{
  variables[name] = value;
}

void XmlPP::defineGlobalVariable(const QString &name, const QString &value)
{
  builtIns()[name] = value;
}

XmlPP::MacroMap XmlPP::builtInVariables()
{
  return builtIns();
}

// The message goes in as an argument of "%s", because file names and attribute values in it may
// hold '%' characters.
void XmlPP::warning(const QString &message)
{
  qWarning("%s", qPrintable(message));
}

bool XmlPP::setContent(const QString &text, bool expand, QString *errorMessage, int *errorLine, int *errorColumn,
                       const QString &path)
{
  QString message;
  int line = 0, column = 0;
  const bool marked = keepSpaceOnlyText;
  if (!doc.setContent(marked ? markSpaceOnlyText(text) : text, false, &message, &line, &column)) {
    if (errorMessage)
      *errorMessage = message;
    if (errorLine)
      *errorLine = line;
    if (errorColumn)
      *errorColumn = column;
    return false;
  }
  // The marks go before the walk, so that no directive sees them.
  if (marked)
    removeSpaceMarks(doc);
  // The main file is the first link of the chain, so an include that leads back to it is refused.
  // Both counters start again with each run.
  includeChain.clear();
  if (!path.isEmpty())
    includeChain << QFileInfo(path).absoluteFilePath();
  loadedFiles = 0;
  loadedElements = 0;
  processConditionals(doc, path, &variables, expand);
  includeChain.clear();
  return true;
}

// With any other output mode "output" isn't set here, and conditions on it see whatever the
// built-in map holds. The variable has to be set before setContent, which does the whole walk.
QDomDocument XmlPP::loadDocument(const QString &path, int outputMode)
{
  XmlPP pp;
  pp.keepSpaceOnlyText = true;
  if (outputMode == 1)
    pp.setVariable(QStringLiteral("output"), QStringLiteral("print"));
  else if (outputMode == 2)
    pp.setVariable(QStringLiteral("output"), QStringLiteral("html"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("cannot open xml file ") + path);
  QTextStream stream(&file);
  const QString text = stream.readAll();
  QString message;
  int line = 0, column = 0;
  if (!pp.setContent(text, false, &message, &line, &column, path))
    throw HException(QStringLiteral("Cannot load xml file: %1 - %2, line %3, col %4")
                         .arg(path, message.isEmpty() ? QStringLiteral("No error") : message)
                         .arg(line)
                         .arg(column));
  // A deep copy, so the caller's tree is separate from the one that goes away with pp.
  return pp.doc.cloneNode(true).toDocument();
}

// Walks the node and its following siblings, not the node alone.
void XmlPP::processConditionals(QDomNode node, const QString &path, MacroMap *macros, bool expand)
{
  if (node.isNull())
    return;
  // The null test above comes first, so an element without children at the limit gives no warning.
  // The depth counts nested calls, including the one for the document node.
  if (nesting >= maxNesting) {
    warning(prefix + QStringLiteral("elements nested deeper than %1 levels are left unprocessed").arg(maxNesting));
    return;
  }
  ++nesting;
  while (!node.isNull()) {
    QDomNode next = node.nextSibling();
    if (node.isElement()) {
      next = processElement(node.toElement(), path, macros, expand);
    } else {
      // The document node and other containers: their children.
      processConditionals(node.firstChild(), path, macros, expand);
    }
    node = next;
  }
  --nesting;
}

// The sibling is read first, because a removed node no longer has one.
QDomNode XmlPP::discard(QDomNode node)
{
  QDomNode next = node.nextSibling();
  node.parentNode().removeChild(node);
  return next;
}

// Replaces the directive by the children of the selected node. They are processed while still
// inside it, then moved: for <if>A B</if> C the list becomes A B C and C is returned, so A and B
// aren't walked a second time.
QDomNode XmlPP::select(QDomElement directive, QDomNode selected, const QString &path, MacroMap *macros, bool expand)
{
  processConditionals(selected.firstChild(), path, macros, expand);
  QDomNode parent = directive.parentNode();
  QDomNode next = directive.nextSibling();
  QDomNode after = directive;
  while (!selected.firstChild().isNull()) {
    QDomNode child = selected.firstChild();
    // insertAfter moves the child out of the selected node.
    after = parent.insertAfter(child, after);
  }
  parent.removeChild(directive);
  return next;
}

namespace {

// Kept out of the walk's own frame: the walk recurses once per level of
// nesting, and these need many temporaries.
Q_NEVER_INLINE void expandElement(QDomElement e, const XmlMacroMap &macros, bool expand)
{
  // With expand on, all attributes are expanded and the list in expand_attributes isn't read.
  if (expand) {
    expandAll(e, macros);
  } else if (e.hasAttribute(QStringLiteral("expand_attributes"))) {
    const QStringList names = commaList(e.attribute(QStringLiteral("expand_attributes")));
    e.removeAttribute(QStringLiteral("expand_attributes"));
    for (const QString &name : names)
      if (e.hasAttribute(name))
        e.setAttribute(name, expandXmlMacros(macros, e.attribute(name), false, false));
  }
}

Q_NEVER_INLINE bool isDirective(const QDomElement &e)
{
  static const QStringList tags{"if",     "ifnot",        "ifdef",  "ifndef",           "switch",
                                "include", "define", "define_macro", "expand_definition"};
  return tags.contains(e.tagName());
}

} // namespace

// Attributes are expanded before the tag is tested, so a directive acts on the expanded values of
// its own attributes.
QDomNode XmlPP::processElement(QDomElement e, const QString &path, MacroMap *macros, bool expand)
{
  expandElement(e, *macros, expand);
  if (isDirective(e))
    return processDirective(e, path, macros, expand);
  processConditionals(e.firstChild(), path, macros, expand);
  return e.nextSibling();
}

Q_NEVER_INLINE QDomNode XmlPP::processDirective(QDomElement e, const QString &path, MacroMap *macros, bool expand)
{
  const QString tag = e.tagName();
  // Keeps the element in the tree and processes its children, as for any other element.
  auto ordinary = [&]() {
    processConditionals(e.firstChild(), path, macros, expand);
    return e.nextSibling();
  };

  if (tag == QLatin1String("if") || tag == QLatin1String("ifnot")) {
    QDomNamedNodeMap attributes = e.attributes();
    // With expand off, expandElement has already taken out expand_attributes, so it doesn't count
    // as a condition here.
    if (attributes.count() != 1) {
      warning(prefix + QStringLiteral("one condition required for <if[not]>"));
      return ordinary();
    }
    QDomAttr condition = attributes.item(0).toAttr();
    // The attribute's name is the variable and its value the list of accepted values: with host_os
    // at "linux", host_os="linux,other" holds. An undefined variable reads as empty and matches
    // nothing, so <if> drops its content and <ifnot> keeps it.
    bool holds = commaList(condition.value()).contains(macros->value(condition.name()));
    if (tag == QLatin1String("ifnot"))
      holds = !holds;
    return holds ? select(e, e, path, macros, expand) : discard(e);
  }
  if (tag == QLatin1String("ifdef") || tag == QLatin1String("ifndef")) {
    // Tests presence alone: a variable defined as empty counts as defined.
    bool holds = macros->contains(e.attribute(QStringLiteral("name")));
    if (tag == QLatin1String("ifndef"))
      holds = !holds;
    return holds ? select(e, e, path, macros, expand) : discard(e);
  }
  if (tag == QLatin1String("switch")) {
    const QString value = macros->value(e.attribute(QStringLiteral("name")));
    QDomNode chosen;
    QDomNode fallback;
    // The first matching case wins and a default may stand anywhere, since it is used after the
    // loop only if nothing matched. With several defaults the last one counts.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
      if (c.tagName() == QLatin1String("case") && chosen.isNull()
          && commaList(c.attribute(QStringLiteral("value"))).contains(value))
        chosen = c;
      else if (c.tagName() == QLatin1String("default"))
        fallback = c;
    }
    if (chosen.isNull())
      chosen = fallback;
    return chosen.isNull() ? discard(e) : select(e, chosen, path, macros, expand);
  }
  if (tag == QLatin1String("include"))
    return processInclude(e, path, macros, expand);
  if (tag == QLatin1String("define") || tag == QLatin1String("define_macro")) {
    if (e.hasAttribute(QStringLiteral("name")) && e.hasAttribute(QStringLiteral("value")))
      (*macros)[e.attribute(QStringLiteral("name"))] = e.attribute(QStringLiteral("value"));
    else
      warning(prefix + QStringLiteral("missing name and/or value in <define_macro>"));
    return discard(e);
  }
  if (tag == QLatin1String("expand_definition")) {
    // An empty value is treated like an undefined one: the default takes its place, and without a
    // default the element vanishes. With both flags present "My Tool" becomes "my_tool"; the flags
    // count by presence, whatever their value.
    QString value = macros->value(e.attribute(QStringLiteral("name")));
    if (value.isEmpty())
      value = e.attribute(QStringLiteral("default"));
    if (value.isEmpty())
      return discard(e);
    if (e.hasAttribute(QStringLiteral("lowercase")))
      value = value.toLower();
    if (e.hasAttribute(QStringLiteral("underscore_spaces")))
      value.replace(QLatin1Char(' '), QLatin1Char('_'));
    QDomNode next = e.nextSibling();
    // The value goes in as a text node, so a '<' in it stays text and isn't parsed as markup.
    e.parentNode().replaceChild(e.ownerDocument().createTextNode(value), e);
    return next;
  }
  return ordinary();
}

// Replaces the include by the root element of the named file. When the file is refused or can't be
// read, the include element stays and its children are processed.
QDomNode XmlPP::processInclude(QDomElement e, const QString &path, MacroMap *macros, bool expand)
{
  auto ordinary = [&]() {
    processConditionals(e.firstChild(), path, macros, expand);
    return e.nextSibling();
  };
  if (!e.hasAttribute(QStringLiteral("filename"))) {
    warning(prefix + QStringLiteral("missing filename in <include>"));
    return ordinary();
  }
  QString name = e.attribute(QStringLiteral("filename"));
  // The map passed is empty, so the variables of this walk are not handed over for the file name.
  if (e.hasAttribute(QStringLiteral("expand_macros")))
    name = expandXmlMacros(MacroMap(), name, false, true);
  // Relative names start from the directory of the including file: "parts/b.xml" in docs/a.xml is
  // docs/parts/b.xml, and includes inside that one start from docs/parts.
  QString file = name;
  if (QDir::isRelativePath(file))
    file = QFileInfo(path).path() + QLatin1Char('/') + name;

  // The chain holds the files being processed now, not those finished, so one file may be included
  // several times side by side.
  const QString absolute = QFileInfo(file).absoluteFilePath();
  if (includeChain.contains(absolute)) {
    warning(prefix + QStringLiteral("include file %1 includes itself").arg(name));
    return ordinary();
  }
  // With a path given, the main file takes one entry, so 32 nested includes pass and the next is
  // refused at 33 entries.
  if (includeChain.size() > maxIncludeDepth) {
    warning(prefix + QStringLiteral("include file %1 is nested deeper than %2 includes").arg(name).arg(maxIncludeDepth));
    return ordinary();
  }

  // One run loads a bounded number of files and elements, however the
  // includes fan out.
  // Elements taken in from other files have no line of their own.
  const QString where = QStringLiteral("<include filename=\"%1\"> in %2%3: ")
                            .arg(name, path.isEmpty() ? QStringLiteral("the text") : path,
                                 e.lineNumber() > 0 ? QStringLiteral(" line %1").arg(e.lineNumber()) : QString());
  if (loadedFiles >= maxLoadedFiles) {
    warning(prefix + where + QStringLiteral("more than %1 files included in one run; it is left as it stands")
                                 .arg(maxLoadedFiles));
    return ordinary();
  }
  // Counted before opening, so a file that can't be opened uses up one of the allowed number too.
  ++loadedFiles;
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) {
    warning(prefix + QStringLiteral("couldn't open include file ") + name);
    return ordinary();
  }
  QTextStream stream(&input);
  const QString text = stream.readAll();
  QDomDocument included;
  QString message;
  int line = 0, column = 0;
  if (!included.setContent(text, false, &message, &line, &column)) {
    warning(prefix + QStringLiteral("error \"%1\" in include file %2 line:%3 column:%4").arg(message, name).arg(line).arg(column));
    return ordinary();
  }
  const int size = included.elementsByTagName(QStringLiteral("*")).size();
  // Tested before the import, so a refused file adds nothing to the tree. The limit is 262144:
  // with 262000 loaded, a file of 144 elements is taken and one of 145 is not.
  if (size > maxLoadedElements - loadedElements) {
    warning(prefix + where + QStringLiteral("the includes would make more than %1 elements in all; it is left as it "
                                            "stands")
                                 .arg(maxLoadedElements));
    return ordinary();
  }
  loadedElements += size;
  QDomElement includedRoot = e.ownerDocument().importNode(included.documentElement(), true).toElement();
  QDomNode parent = e.parentNode();
  if (includedRoot.isNull()) {
    // A document without an element contributes nothing.
    return discard(e);
  }
  // From here the include is out of the tree, but e still refers to it and its attributes are read
  // below.
  parent.replaceChild(includedRoot, e);

  // Paired with removeLast after the content is processed; a return in between would leave the
  // file marked as in use.
  includeChain << absolute;
  if ((expand || e.hasAttribute(QStringLiteral("expand_macros"))) && e.hasAttribute(QStringLiteral("macros"))) {
    QString macrosText = e.attribute(QStringLiteral("macros"));
    macrosText.remove(QLatin1Char('\n'));
    // The include's own definitions hold for the included content only.
    MacroMap map = readMacrosText(macrosText, *macros);
    // The walk starts at the root's children, so the root's own attributes are expanded here and
    // its tag is not tried as a directive.
    expandAll(includedRoot, map);
    processConditionals(includedRoot.firstChild(), file, &map, true);
  } else {
    if (expand)
      expandAll(includedRoot, *macros);
    // Here the caller's map is shared, so definitions made in the included file stay in force
    // after it.
    processConditionals(includedRoot.firstChild(), file, macros, expand);
  }
  includeChain.removeLast();

  // Read before the children are moved out: they have been processed already, and the walk must go
  // on behind them.
  QDomNode next = includedRoot.nextSibling();
  if (e.hasAttribute(QStringLiteral("no_root"))) {
    QDomNode after = includedRoot;
    while (!includedRoot.firstChild().isNull())
      after = parent.insertAfter(includedRoot.firstChild(), after);
    parent.removeChild(includedRoot);
  }
  return next;
}
