/*
 * Gives a debug script its methods and carries out the target selection, download and symbolic
 * debugging behind them. Script calls enter through call, which checks the run state, hands over
 * to callMethod and turns C++ exceptions into printed text or script errors. showStop and
 * showFrame record the located frame, file, line and address, which later evaluations, register
 * reads and listings use as their context. The stopped flag links the run commands to waitForStop:
 * a run command clears it, showStop sets it. A target must be selected before connecting and
 * connected before downloading, while the debugging methods need a debugger set through
 * setDebugger.
 */
#include "Loader.h"

#include "CallStackExtent.h"

#include "ARMDebugger.h"
#include "ARMBreakpoint.h"
#include "BreakpointRequestFailure.h"
#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESObject.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "HException.h"
#include "HtmlPages.h"
#include "HostPlatform.h"
#include "JavaScriptVariableView.h"
#include "LoadFileInterface.h"
#include "LoadFileSections.h"
#include "ParserException.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "RegisterViewDescription.h"
#include "Settings.h"
#include "StringListText.h"
#include "SymbolicDebuggerInterface.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"
#include "TextTargetIOServerTerminal.h"
#include "TextVariableView.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Expected document type of targets.xml, handed to loadTypedDocument when the definitions are
// read.
const char targetDefinitionType[] = "Sarnel_Target_Definition_File";

// A setting's text: through its option when one is defined, else as the
// settings files hold it (the version store before the root store).
QString settingText(const QString &key)
{
  // Without an environment the result is a null string, which callers handle like an empty
  // setting.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return QString();
  if (EnvironmentPropertyValue *value = settings->option(key))
    return settings->value(value);
  if (EnvironmentPropertyValue *value = settings->findPropertyValue(key))
    return settings->value(value);
  // Scope 1 is asked before scope 0, so a value in the first hides one in the second.
  for (int scope : {1, 0})
    if (Settings *store = settings->settingsFile(scope)) {
      // Only a null text passes the search on. A key stored with an empty value ends it, so an
      // empty entry in scope 1 still hides a filled one in scope 0.
      const QString text = store->value(key);
      if (!text.isNull())
        return text;
    }
  return QString();
}

// The element "objects" of a target document: the root itself or the first
// element of that name below it.
QDomElement objectsElement(const QDomDocument &document)
{
  const QDomElement root = document.documentElement();
  if (root.tagName() == QLatin1String("objects"))
    return root;
  // With no such element, item(0) is a null node and toElement gives a null element. childElements
  // then returns an empty list, so callers need no check of their own.
  return document.elementsByTagName(QStringLiteral("objects")).item(0).toElement();
}

// The configured targets of the "Target/Targets" setting; an empty document
// when the setting is empty.
QDomDocument configuredTargets()
{
  QDomDocument document;
  const QString text = settingText(QStringLiteral("Target/Targets"));
  if (text.isEmpty())
    return document;
  QString message;
  int line = 0, column = 0;
  // Malformed XML is an error rather than an empty list. The parser's message is extended by its
  // position, for example "... line: 3 column: 7".
  if (!document.setContent(text, false, &message, &line, &column))
    throw HException(message + QStringLiteral(" line: ") + QString::number(line) + QStringLiteral(" column: ") +
                     QString::number(column));
  return document;
}

// Collects the direct child elements in document order. Text and comments between them are
// skipped, and a null parent gives an empty list.
QList<QDomElement> childElements(const QDomElement &parent)
{
  QList<QDomElement> list;
  for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    list << e;
  return list;
}

// The name a kind is listed under. selectTarget accepts both forms, the type name directly and the
// short name through typeNameForShortName.
QString kindName(const TargetInterfaceFactory::Type &type)
{
  return type.shortName.isEmpty() ? type.typeName : type.shortName;
}

QString quoted(const QString &text)
{
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// Only an undefined argument takes the fallback; an explicit 0 is kept. The conversion is
// ECMAScript's ToInt32, so larger numbers wrap modulo 2^32.
int integerArgument(ESContext *context, int n, int argc, ESValue *args, int fallback)
{
  const ESValue &v = ESClass::argument(n, argc, args);
  return v.isUndefined() ? fallback : int(toInt32(context, v));
}

// An explicit false is kept, which matters where the fallback is true, as for the hardware
// argument of the breakpoint methods.
bool booleanArgument(int n, int argc, ESValue *args, bool fallback)
{
  const ESValue &v = ESClass::argument(n, argc, args);
  return v.isUndefined() ? fallback : toBoolean(v);
}

// An undefined argument becomes a null string instead of the text "undefined".
QString textArgument(ESContext *context, int n, int argc, ESValue *args)
{
  const ESValue &v = ESClass::argument(n, argc, args);
  return v.isUndefined() ? QString() : toString(context, v);
}

// The methods that need the program stopped.
bool needsStop(int index)
{
  // Two of the tests are ranges over the method enumeration, so the order of its members matters:
  // a method inserted between StepInto and Evaluate, or between Where and GetLineNumber, is
  // refused while the program runs.
  return (index >= Loader::StepInto && index <= Loader::Evaluate) || index == Loader::Print ||
         index == Loader::PrintRegisters || (index >= Loader::Where && index <= Loader::GetLineNumber);
}

// A one-line text view with the listing's settings.
std::unique_ptr<TextVariableView> textView(int radix, int arrayLimit, bool strings, const QString &floatFormat,
                                           bool newlineAtTop)
{
  const QByteArray format = floatFormat.toLatin1();
  return std::make_unique<TextVariableView>(radix, arrayLimit, false, true, true, strings, format.constData(), true,
                                            false, newlineAtTop);
}

QStringList nonEmptyLines(const QString &text)
{
  return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Letters, digits, underscore and dollar. Counting the dollar keeps registerSpellings from taking
// one inside a name such as a$b for the start of a register.
bool isNamePart(QChar c)
{
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

// Rewrites gdb's $name register spelling as @name by one scan over the text, leaving quoted text
// and the program's own $ symbols alone. "$r0 + 1" becomes "@r0 + 1" when r0 is a register. With
// forDisplay the M-profile names stay short: "$primask" gives "@primask" for showing but "(@cfbp &
// 0xff)" for evaluating.
QString Loader::registerSpellings(const QString &expression, bool forDisplay) const
{
  // Without a dollar there is nothing to rewrite, and without a debugger no register names to look
  // up.
  if (!expression.contains(QLatin1Char('$')) || !debuggerInterface)
    return expression;
  QString out;
  QStringList symbols;
  bool symbolsRead = false;
  QChar quote;
  for (int i = 0; i < expression.size(); ++i) {
    const QChar c = expression.at(i);
    // Inside a string or character literal everything is copied unchanged. A backslash takes the
    // next character with it, so an escaped quote does not end the literal.
    if (!quote.isNull()) {
      out += c;
      if (c == QLatin1Char('\\') && i + 1 < expression.size())
        out += expression.at(++i);
      else if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      out += c;
      continue;
    }
    // A dollar that follows a name character belongs to that name. In "$$x" the first dollar
    // yields an empty name and is copied, the second follows a name character and is copied too,
    // so the text stays as it was.
    if (c != QLatin1Char('$') || (i > 0 && isNamePart(expression.at(i - 1)))) {
      out += c;
      continue;
    }
    // The name runs from behind the dollar to the next character that is no name part, or to
    // another dollar. For "$r12+1" end is 4 and the name is "r12".
    int end = i + 1;
    while (end < expression.size() && isNamePart(expression.at(end)) && expression.at(end) != QLatin1Char('$'))
      ++end;
    const QString name = expression.mid(i + 1, end - i - 1);
    // gdb's names of the M-profile stack pointers and special registers.
    static const std::pair<const char *, const char *> gdbNames[] = {
        {"msp", "@sp_main"},
        {"psp", "@sp_process"},
        {"primask", "(@cfbp & 0xff)"},
        {"basepri", "((@cfbp >> 8) & 0xff)"},
        {"faultmask", "((@cfbp >> 16) & 0xff)"},
        {"control", "((@cfbp >> 24) & 0xff)"}};
    bool spelled = false;
    // These names are tried before the register lookup and before the program's symbols, and only
    // on an M-profile core. The special registers share the packed word @cfbp, hence the shifts
    // and masks: with 0x01002000 in it, basepri is 0x20 and control is 1.
    if (auto *arm = dynamic_cast<ARMDebugger *>(debuggerInterface); arm && arm->isMProfile())
      for (const auto &[gdb, ours] : gdbNames)
        if (name == QLatin1String(gdb)) {
          out += forDisplay ? QStringLiteral("@") + name : QLatin1String(ours);
          // The loop's own increment then moves on to the first character after the name.
          i = end - 1;
          spelled = true;
          break;
        }
    if (spelled)
      continue;
    // An empty name, from a lone dollar, is never looked up and comes out as the dollar it was.
    bool isRegister = !name.isEmpty() && debuggerInterface->registerNumber(name) != ARMDebugger::unknownRegister;
    if (isRegister) {
      // A symbol of the program spelt the same way stays the symbol.
      if (!symbolsRead) {
        // The symbol names of all load files are gathered at most once per call, and only when
        // some name is a register, so ordinary expressions do not pay for it.
        for (const LoadFileList::Entry &entry : files.list())
          symbols += debuggerInterface->symbolNames(entry.path, false);
        symbolsRead = true;
      }
      isRegister = !symbols.contains(QLatin1Char('$') + name);
    }
    out += (isRegister ? QStringLiteral("@") : QStringLiteral("$")) + name;
    i = end - 1;
  }
  return out;
}

// The global function needs its leading colons, because inside the constructor the plain name
// finds the member of the same name.
Loader::Loader() : ESClass("debug"), installDirectory(::installDirectory())
{
}

Loader::~Loader()
{
  // The target is owned here, so a connection still open is closed before the object goes.
  deleteTarget();
}

ESObject *Loader::initialise(ESContext *context)
{
  return context->defineDebugObject(this);
}

// ---- Target ------------------------------------------------------------------

TargetInterface *Loader::target() const
{
  // Callers may use the result without a null check, since a missing target ends in an exception.
  if (!targetInterface)
    throw HException("No target selected");
  return targetInterface;
}

// Safe to repeat, as a second call finds no target and returns. The connection is closed first
// because the interface must still exist to do that. The kind is cleared too, since it describes
// the target just deleted.
void Loader::deleteTarget()
{
  if (!targetInterface)
    return;
  if (targetInterface->isConnected())
    targetInterface->disconnect();
  delete targetInterface;
  targetInterface = nullptr;
  kind = nullptr;
}

// Makes the interface through the factory and stores it together with its kind. On failure both
// members stay as they were. The previous pointer is overwritten without being deleted, so
// deleteTarget has to run first, as selectTarget sees to.
bool Loader::createTarget(const QString &className)
{
  if (!factory || className.isEmpty())
    return false;
  const QByteArray name = className.toUtf8();
  TargetInterface *made = factory->create(name.constData());
  if (!made)
    return false;
  targetInterface = made;
  kind = factory->findType(className);
  return true;
}

// The element's tag is the class name, and its attributes are property values. Only attributes
// that match a property of the new target are applied; properties without an attribute keep the
// value the target was made with.
bool Loader::createTargetFromElement(const QDomElement &element)
{
  if (!createTarget(element.tagName()))
    return false;
  PropertyValueList values;
  targetInterface->propertyValues(values);
  for (PropertyValue *value : values) {
    const PropertyClass *c = value ? value->propertyClass() : nullptr;
    if (c && element.hasAttribute(c->name()))
      value->setPropertyValue(element.attribute(c->name()));
  }
  return true;
}

// Tries the sources in a fixed order, and the first that yields a target wins: configured targets,
// the definition file, a class name, then a short name. The old target is deleted before the
// search, so an unknown name leaves none selected. The exception then carries the whole list of
// choices.
void Loader::selectTarget(const QString &name)
{
  deleteTarget();
  // Configured targets.
  const QDomDocument configured = configuredTargets();
  // An empty setting leaves the document null, and the search goes on with the definition file. An
  // entry whose tag the factory cannot create does not end the search either, so a later one of
  // the same name can still match.
  if (!configured.isNull()) {
    for (const QDomElement &e : childElements(objectsElement(configured)))
      if (e.attribute(QStringLiteral("name")) == name && createTargetFromElement(e))
        return;
  }
  // The target definition file.
  const DefinitionEntries entries = definitionEntries();
  // The second half of each pair is the label, so an entry without a name attribute is selected by
  // its kind's menu text.
  for (const auto &entry : entries.list)
    if (entry.second == name && createTargetFromElement(entry.first))
      return;
  // A kind by class name or id.
  if (createTarget(name))
    return;
  if (factory) {
    const QString className = factory->typeNameForShortName(name);
    if (!className.isNull() && createTarget(className))
      return;
  }
  throw HException(QStringLiteral("unknown target ") + quoted(name) + QStringLiteral("\n\n") + targetListing());
}

QStringList Loader::configuredTargetNames() const
{
  QStringList names;
  const QDomDocument configured = configuredTargets();
  if (configured.isNull())
    return names;
  for (const QDomElement &e : childElements(objectsElement(configured))) {
    const QString name = e.attribute(QStringLiteral("name"));
    // Entries whose kind the factory does not have are left out, since selecting them by this
    // entry would fail.
    if (!name.isEmpty() && factory && factory->hasType(e.tagName()))
      names << name;
  }
  return names;
}

// Reads the targets defined in the installation, each paired with the label it is listed and
// selected by. The document is returned beside the elements that point into it. A missing
// definition file gives an empty result, not an error.
Loader::DefinitionEntries Loader::definitionEntries() const
{
  DefinitionEntries entries;
  const QString definitions = installDirectory + QStringLiteral("/targets/targets.xml");
  if (!QFileInfo::exists(definitions))
    return entries;
  loadTypedDocument(entries.document, definitions, QLatin1String(targetDefinitionType));
  // Names or tags of definitions that the setting lists as initialised; the loop below leaves
  // those out.
  const QStringList initialised =
      splitPropertyStringList(settingText(QStringLiteral("Target/Initialised Targets")), false);
  for (const QDomElement &e : childElements(objectsElement(entries.document))) {
    // Unnamed entries go by their kind's display name and by their tag.
    QString label = e.attribute(QStringLiteral("name"));
    // The key is compared with the initialised targets, the label is what the user sees. They are
    // equal for a named entry. An unnamed one has its tag as key and its kind's menu text as
    // label; if the kind is unknown the label stays empty and the entry is dropped.
    QString key = label;
    if (label.isEmpty()) {
      key = e.tagName();
      const TargetInterfaceFactory::Type *type = factory ? factory->findType(e.tagName()) : nullptr;
      label = type ? type->menuText : QString();
    }
    if (!label.isEmpty() && !initialised.contains(key))
      entries.list.append({e, label});
  }
  return entries;
}

QString Loader::targetListing() const
{
  const QString heading = QStringLiteral("Sarnel Target Interfaces");
  QStringList lines;
  // The underline takes its length from the heading, here 24 dashes.
  lines << heading << QString(heading.size(), QLatin1Char('-'));
  lines << configuredTargetNames();
  // The loop holds a reference to a member of the returned temporary, which keeps the whole
  // entries object, document included, alive until the loop ends.
  for (const auto &entry : definitionEntries().list)
    lines << entry.second;
  // The 25 dashes match the length of this fixed heading, so the two have to be changed together.
  lines << QString() << QStringLiteral("Default Target Interfaces") << QString(25, QLatin1Char('-'));
  if (factory)
    for (const TargetInterfaceFactory::Type &type : factory->types())
      lines << kindName(type);
  return lines.join(QLatin1Char('\n'));
}

void Loader::connect()
{
  TargetInterface *t = target();
  if (t->isConnected())
    throw HException("Target already connected");
  // The preparation comes before selectedConnection is read, so the connection used is the one
  // that stands after it.
  t->prepareConnection();
  t->connect(t->selectedConnection(), true);
}

void Loader::disconnect()
{
  TargetInterface *t = target();
  if (!t->isConnected())
    throw HException("Target is not connected");
  t->disconnect();
}

// Checks everything before flash is touched: the connection, overlaps between the files, and
// whether each file fits the target. Any of these throws while the old contents are still in
// place. The work then goes through the named loader if there is one, else directly to the target.
void Loader::download(bool eraseAll, bool download, bool verify)
{
  TargetInterface *t = target();
  if (!t->isConnected())
    throw HException("Target is not connected");
  // The sorted order is also the order in which the files are later erased, programmed and
  // verified.
  files.sortByAddress();
  if (files.hasOverlaps())
    throw HException("cannot download multiple load files because they overlap");
  for (const LoadFileList::Entry &entry : files.list())
    t->checkLoadFileFits(entry.file);
  if (!loaderName.isEmpty())
    downloadThroughLoader(download, verify);
  else
    downloadDirectly(eraseAll, download, verify);
}

// Erases, programs and verifies through the target's named loader. The loader stays selected only
// for this call: both the normal end and the catch block end the programming and select an empty
// name again. With download false and verify true the flash is only compared.
void Loader::downloadThroughLoader(bool download, bool verify)
{
  TargetInterface *t = targetInterface;
  const QStringList names = t->loaderNames();
  // An unknown name is refused before anything is selected, with the supported loaders listed one
  // to a line.
  if (!names.contains(loaderName)) {
    QString text = QStringLiteral("Supported loaders:");
    for (const QString &n : names)
      text += QStringLiteral("\n\t") + n;
    throw HException(text);
  }
  t->selectLoader(loaderName);
  t->beginMemoryProgramming();
  try {
    TargetMemoryInterface *memory = t->loaderMemoryInterface();
    // Every file is programmed: all their ranges are erased first (so that a
    // sector two files share is not erased again after the first was
    // programmed), then each file's sections are written.
    if (download) {
      for (const LoadFileList::Entry &entry : files.list()) {
        LoadFileSections &s = entry.file->sections();
        // The total size is 64 bits wide and the parameter is unsigned, so it is capped at
        // 0xFFFFFFFF. A plain cast of 0x100000010 would give 0x10; the cap gives 0xFFFFFFFF.
        t->eraseSections(memory, t->flashRangeList(), s.list(), unsigned(std::min<uint64_t>(s.totalSize(), 0xFFFFFFFFu)),
                         false, false, true);
      }
      for (const LoadFileList::Entry &entry : files.list()) {
        LoadFileSections &s = entry.file->sections();
        t->programSections(memory, t->flashRangeList(), s.list(),
                           unsigned(std::min<uint64_t>(s.totalSize(), 0xFFFFFFFFu)), false, false);
      }
      // The download is ended before verification starts reading back.
      t->endDownload();
    }
    if (verify)
      for (const LoadFileList::Entry &entry : files.list()) {
        LoadFileSections &s = entry.file->sections();
        if (!t->verifySections(memory, t->flashRangeList(), s.list(),
                               unsigned(std::min<uint64_t>(s.totalSize(), 0xFFFFFFFFu)), false, false))
          throw HException(QStringLiteral("Verification of ") + entry.path + QStringLiteral(" has failed"));
      }
  } catch (...) {
    t->endMemoryProgramming();
    t->selectLoader(QString());
    throw;
  }
  t->endMemoryProgramming();
  t->selectLoader(QString());
}

// Lets the target handle whole load files instead of passing their sections to a loader.
// Programming is ended on both ways out, so a failed erase, download or verification does not
// leave the target in programming mode.
void Loader::downloadDirectly(bool eraseAll, bool download, bool verify)
{
  TargetInterface *t = targetInterface;
  t->beginMemoryProgramming();
  try {
    if (download) {
      // Either the caller or the target's own setting can ask for a full erase. Otherwise only
      // what the files need is erased, and for all of them before the first is programmed, so that
      // no erase can hit data just written.
      if (eraseAll || t->eraseAllBeforeDownload()) {
        t->eraseAll();
      } else {
        for (const LoadFileList::Entry &entry : files.list()) {
          // The local array keeps the encoded path alive for as long as the target uses the
          // pointer during the call.
          const QByteArray path = entry.path.toLocal8Bit();
          t->eraseLoadFile(entry.file, path.constData(), false, true);
        }
      }
      for (const LoadFileList::Entry &entry : files.list()) {
        const QByteArray path = entry.path.toLocal8Bit();
        t->download(entry.file, path.constData(), false, true);
      }
      t->endDownload();
    }
    if (verify)
      for (const LoadFileList::Entry &entry : files.list()) {
        const QByteArray path = entry.path.toLocal8Bit();
        if (!t->verify(entry.file, path.constData(), false, false))
          throw HException(QStringLiteral("Verification of ") + entry.path + QStringLiteral(" has failed"));
      }
  } catch (...) {
    t->endMemoryProgramming();
    throw;
  }
  t->endMemoryProgramming();
}

// ---- Output and location -----------------------------------------------------

void Loader::printLines(const QStringList &lines)
{
  // A terminal receives the lines as they are, empty ones included; on standard output the empty
  // ones are skipped.
  if (terminal) {
    terminal->printLines(lines);
    return;
  }
  for (const QString &l : lines)
    if (!l.isEmpty())
      std::fprintf(stdout, "%s\n", l.toLocal8Bit().constData());
  // Flushed at once, so the text appears even while a later call waits for the program.
  std::fflush(stdout);
}

void Loader::setDebugger(SymbolicDebuggerInterface *debugger)
{
  debuggerInterface = debugger;
  // A frame belongs to the debugger that made it, so the located one is dropped with the old
  // debugger.
  frame = nullptr;
}

SymbolicDebuggerInterface *Loader::requireDebugger() const
{
  // Used at the start of most methods: the exception comes before any state is changed, and the
  // caller gets a pointer it need not test.
  if (!debuggerInterface)
    throw HException("not debugging");
  return debuggerInterface;
}

// Keeps the lines of one source file, so that stepping within a file does not read it again. The
// lines stay until another file replaces them. A file that cannot be opened gives false and leaves
// the cached one in place.
bool Loader::cacheFile(const QString &path)
{
  // An empty path never counts as cached, not even before the first file has been read.
  if (path == cachedFile && !cachedFile.isEmpty())
    return true;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  QStringList lines;
  QTextStream in(&f);
  while (!in.atEnd())
    lines << in.readLine();
  cachedFile = path;
  cachedLines = lines;
  return true;
}

QString Loader::sourceLine(const QString &path, int number)
{
  if (!cacheFile(path) || path != cachedFile)
    return QString();
  // Line numbers start at 1. Anything outside the file gives a null string, which differs from the
  // empty string of a blank line.
  if (number < 1 || number > cachedLines.size())
    return QString();
  return cachedLines.at(number - 1);
}

Frame *Loader::locatedFrame() const
{
  // The debugger rebuilds its frames at stops and when it is located
  // anew; a frame it no longer has is not used.
  if (!frame || !debuggerInterface)
    return nullptr;
  // The stored pointer is only compared with the debugger's present frames and not followed,
  // because it may refer to a frame that is gone. Callers pass the null result on as a context
  // without a frame.
  const int count = debuggerInterface->frameCount();
  for (int i = 0; i < count; ++i)
    if (debuggerInterface->frame(i) == frame)
      return frame;
  return nullptr;
}

void Loader::showStop()
{
  // This is what ends the loop in waitForStop and lets the methods that need a stopped program
  // through again.
  stopped = true;
  showFrame(0);
}

// Makes a frame the located one and prints its surroundings, as source or disassembly according to
// the mode. The file, line and address it stores serve later calls too: Evaluate and Print take
// their context from them, and GetFileName and GetLineNumber return them. A number outside the
// present frames changes nothing and prints nothing.
void Loader::showFrame(int number)
{
  SymbolicDebuggerInterface *d = debuggerInterface;
  if (!d || number < 0 || number >= d->frameCount())
    return;
  frame = d->frame(number);
  QString function, returnType, sourceFile;
  int lineNumber = 0;
  uint32_t pc = 0, sp = 0;
  d->describeFrame(frame, function, returnType, sourceFile, lineNumber, pc, sp);
  file = sourceFile;
  line = lineNumber;
  address = pc;
  QStringList out;
  if (sourceMode) {
    if (!file.isEmpty() && cacheFile(file) && file == cachedFile) {
      const int first = std::max(1, line - sourceBefore);
      const int last = std::min(int(cachedLines.size()), line + sourceAfter);
      for (int n = first; n <= last; ++n)
        out << QString::number(n) + QStringLiteral(":\t") + cachedLines.at(n - 1);
    }
  } else {
    d->setDisassemblyRange(address);
    const QStringList listing = d->disassembly();
    // The lower bound stops at 0, as the unsigned subtraction would otherwise wrap: address 0x10
    // with 0x20 before gives 0, not 0xFFFFFFF0.
    const uint32_t from = address >= uint32_t(disassemblyBefore) ? address - uint32_t(disassemblyBefore) : 0;
    const uint32_t to = address + uint32_t(disassemblyAfter);
    // Lines without an address are held back until the next line that has one, and are printed
    // only if that line lies in the window. They thus appear with the instruction they precede,
    // and those of an instruction outside the window are dropped with it.
    QStringList pending;
    for (int i = 0; i < listing.size(); ++i) {
      // The debugger counts listing lines from 1, the list from 0.
      const uint32_t at = d->disassemblyAddressOf(i + 1);
      if (at == SymbolicDebuggerInterface::noAddress) {
        pending << listing.at(i);
        continue;
      }
      if (at >= from && at <= to)
        out << pending << listing.at(i);
      pending.clear();
    }
  }
  printLines(out);
}

// ---- The Debug methods ---------------------------------------------------------

void Loader::call(ESContext *context, ESObject *function, ESObject *, int argc, ESValue *args)
{
  // Each script function carries the index of its method, which is all that tells the calls apart
  // here.
  const int index = function->methodIndex;
  try {
    if (needsStop(index) && !stopped)
      throw HException("not stopped");
    if (index == BreakNow && stopped)
      throw HException("already stopped");
    // args[0] is both the first argument and the place for the result. It is written only after
    // callMethod has returned, when the arguments have been read.
    args[0] = callMethod(context, index, argc, args);
  } catch (const DebuggerBreakpointFailure &failure) {
    printLines({QString::fromUtf8(failure.text())});
    args[0] = ESValue();
  } catch (const BreakpointRequestFailure &failure) {
    printLines({failure.message()});
    args[0] = ESValue();
  } catch (const ParserException &failure) {
    printLines({QString::fromUtf8(failure.text())});
    args[0] = ESValue();
  } catch (const HException &failure) {
    // The script's own error: a try/catch around the call sees it, and an
    // uncaught one still ends the run with this message.
    context->throwPlainError(QString::fromStdString(failure.message));
  }
}

// Carries out one script method and returns its result. The state checks are already done by call,
// but each branch still has to make sure of a debugger itself. The run commands return without
// waiting for the next stop; a script uses Wait for that.
ESValue Loader::callMethod(ESContext *context, int index, int argc, ESValue *args)
{
  switch (index) {
  case BreakExpr: {
    const QString expression = registerSpellings(textArgument(context, 0, argc, args));
    const bool temporary = booleanArgument(1, argc, args, false);
    const int count = integerArgument(context, 2, argc, args, 0);
    const bool hardware = booleanArgument(3, argc, args, true);
    // Breakpoint expressions name code and data of the program, not of a
    // frame.
    const EvaluationContext where;
    DebuggerBreakpoint *b = requireDebugger()->setExpressionBreakpoint(where, expression, QString(), count, hardware,
                                                                       temporary ? 1 : 0, QString(), QString());
    // A temporary breakpoint returns 0 and is not recorded. It therefore does not appear in
    // ShowBreak, cannot be deleted by number, and is not reported by Wait.
    return ESValue::fromNumber(temporary ? 0 : recordBreakpoint(b, true, expression, 0));
  }
  case BreakLine: {
    // A file here by its full path, as the line tables name files; else,
    // or when the line tables have no such path, the name matched by its
    // last components against the line tables' files.
    const QString given = textArgument(context, 0, argc, args);
    // With /work as the current directory and an existing src/main.c there, "src/main.c" is first
    // tried as "/work/src/main.c". A name that does not exist here is used as given.
    QString path = given.isEmpty() || !QFileInfo::exists(given) ? given
                                                                : QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    const int lineNumber = integerArgument(context, 1, argc, args, 0);
    const bool temporary = booleanArgument(2, argc, args, false);
    const int count = integerArgument(context, 3, argc, args, 0);
    const bool hardware = booleanArgument(4, argc, args, true);
    DebuggerBreakpoint *b = nullptr;
    try {
      b = requireDebugger()->setLineBreakpoint(QString(), path, lineNumber, count, hardware, temporary ? 1 : 0,
                                               QString(), QString());
    } catch (const DebuggerBreakpointFailure &) {
      // A second attempt makes sense only if the first used a different spelling. If the path was
      // the given one, or the given one was already absolute, the failure goes on to call, which
      // prints it.
      if (path == given || QFileInfo(given).isAbsolute())
        throw;
      // The path is replaced as well, so that the record and the ShowBreak listing show the
      // spelling that worked.
      path = given;
      b = requireDebugger()->setLineBreakpoint(QString(), path, lineNumber, count, hardware, temporary ? 1 : 0,
                                               QString(), QString());
    }
    return ESValue::fromNumber(temporary ? 0 : recordBreakpoint(b, false, path, lineNumber));
  }
  case BreakNow:
    requireDebugger()->stop();
    return ESValue();
  case DeleteBreak:
    deleteBreakpoints(integerArgument(context, 0, argc, args, 0));
    return ESValue();
  case ShowBreak:
    printLines(breakpointLines(integerArgument(context, 0, argc, args, 0)));
    return ESValue();
  case ShowExceptions: {
    SymbolicDebuggerInterface *d = requireDebugger();
    QStringList out;
    QStringList names;
    // A name can occur in several groups; it is listed once, at its first place.
    for (const QString &group : d->exceptionGroups())
      for (const QString &name : d->exceptionNames(group))
        if (!names.contains(name))
          names << name;
    for (const QString &name : names)
      out << name + (d->isExceptionEnabled(name) ? QStringLiteral(" enabled") : QStringLiteral(" disabled"));
    printLines(out);
    return ESValue();
  }
  case EnableException:
    requireDebugger()->enableException(textArgument(context, 0, argc, args), booleanArgument(1, argc, args, false));
    return ESValue();
  case StepInto:
  case StepOver: {
    SymbolicDebuggerInterface *d = requireDebugger();
    // Cleared before the step starts, so that a stop reported while the call is still running is
    // not overwritten afterwards. Go and StepOut keep the same order.
    stopped = false;
    // The ARM debugger is told whether the display is in disassembly mode, so the mode chosen by
    // Source or Disassembly also affects stepping. The general interface takes no such argument.
    if (auto *arm = dynamic_cast<ARMDebugger *>(d)) {
      if (index == StepInto)
        arm->stepInto(!sourceMode);
      else
        arm->stepOver(!sourceMode);
    } else if (index == StepInto) {
      d->stepInto();
    } else {
      d->stepOver();
    }
    return ESValue();
  }
  case Go:
    // Asked first, so that a missing debugger throws while the stopped flag is still unchanged.
    requireDebugger();
    stopped = false;
    debuggerInterface->go();
    return ESValue();
  case StepOut: {
    SymbolicDebuggerInterface *d = requireDebugger();
    // Without a caller there is nowhere to return to: the program stays
    // stopped.
    if (d->frameCount() < 2)
      return ESValue();
    stopped = false;
    // Frame 0 is the current function, so frame 1 is the caller to return to.
    d->stepOut(d->frame(1));
    return ESValue();
  }
  case Evaluate: {
    SymbolicDebuggerInterface *d = requireDebugger();
    const QString expression = registerSpellings(textArgument(context, 0, argc, args));
    JavaScriptVariableView view(context);
    EvaluationContext where;
    where.frame = locatedFrame();
    where.sourceFile = file;
    where.line = line;
    // A failed evaluation returns a default value to the script, while a parse error is thrown and
    // printed by call.
    if (!d->evaluateInto(where, expression, expression, &view))
      return ESValue();
    return view.result();
  }
  case Print:
    // A failed evaluation yields a null text, which splits into no lines, so nothing is printed.
    printLines(nonEmptyLines(
        printedValue(textArgument(context, 0, argc, args), textArgument(context, 1, argc, args))));
    return ESValue();
  case PrintRegisters:
    printRegisters(context, argc, args);
    return ESValue();
  case PrintLocals:
  case PrintGlobals: {
    SymbolicDebuggerInterface *d = requireDebugger();
    auto view = textView(printRadix, arrayLimit, printStrings, floatFormat, true);
    if (index == PrintLocals)
      d->locals(locatedFrame(), view.get());
    else
      d->globals(locatedFrame(), view.get());
    printLines(nonEmptyLines(view->text()));
    return ESValue();
  }
  case Wait:
    return ESValue::fromNumber(waitForStop(integerArgument(context, 0, argc, args, 0)));
  case Stopped:
    return ESValue::fromBool(stopped);
  case Quit:
    if (terminal)
      terminal->end();
    return ESValue();
  case Where:
    printLines(frameLines());
    return ESValue();
  case Locate: {
    const ESValue &n = argument(0, argc, args);
    // With a number, the frame is picked from the present stack. Without one the frames are
    // refreshed first, which also undoes a stack located by hand through LocatePC or
    // LocateRegisters.
    if (!n.isUndefined()) {
      showFrame(int(toInt32(context, n)));
    } else {
      requireDebugger()->refreshFrames();
      showFrame(0);
    }
    return ESValue();
  }
  case LocatePC:
    // The signed conversion and the cast back keep all 32 bits: 0x80000000 becomes -2147483648 and
    // then 0x80000000 again.
    requireDebugger()->setFramePC(uint32_t(toInt32(context, argument(0, argc, args))));
    showFrame(0);
    return ESValue();
  case LocateRegisters: {
    SymbolicDebuggerInterface *d = requireDebugger();
    int count = 0;
    // The array from the context is owned by the pointer here, so it is freed even if a later call
    // throws.
    std::unique_ptr<int32_t[]> values(context->toIntArray(argument(0, argc, args), count));
    std::vector<uint32_t> registers;
    for (int i = 0; i < count; ++i)
      registers.push_back(uint32_t(values[i]));
    d->setFrameRegisters(registers);
    showFrame(0);
    return ESValue();
  }
  case Disassembly:
    // The mode is switched before showFrame, which lists by it. Each argument left out keeps its
    // present setting, and negative distances become 0.
    sourceMode = false;
    disassemblySource = booleanArgument(0, argc, args, disassemblySource);
    disassemblyLabels = booleanArgument(1, argc, args, disassemblyLabels);
    disassemblyBefore = std::max(0, integerArgument(context, 2, argc, args, disassemblyBefore));
    disassemblyAfter = std::max(0, integerArgument(context, 3, argc, args, disassemblyAfter));
    // The listing depends on these settings.
    if (debuggerInterface)
      debuggerInterface->clearDisassemblyCache();
    showFrame(0);
    return ESValue();
  case Source:
    sourceMode = true;
    // The distances are lines here, while those of Disassembly are added to addresses. Each mode
    // keeps its own pair, so switching back and forth loses neither.
    sourceBefore = std::max(0, integerArgument(context, 0, argc, args, sourceBefore));
    sourceAfter = std::max(0, integerArgument(context, 1, argc, args, sourceAfter));
    showFrame(0);
    return ESValue();
  case GetFileName:
    return ESValue::fromText(file);
  case GetLineNumber:
    return ESValue::fromNumber(line);
  case SetPrintRadix:
    // Without an argument the radix stays as it is; the other print settings work the same way.
    printRadix = integerArgument(context, 0, argc, args, printRadix);
    return ESValue();
  case SetPrintArray:
    arrayLimit = integerArgument(context, 0, argc, args, arrayLimit);
    return ESValue();
  case SetPrintString:
    printStrings = booleanArgument(0, argc, args, printStrings);
    return ESValue();
  case Echo:
    printLines({textArgument(context, 0, argc, args)});
    return ESValue();
  default:
    return ESValue();
  }
}

// Evaluates an expression and returns its text. Two spellings are used: one with the real register
// expressions for evaluation, one with the short names for display. The format applies to this
// call only, as it changes local copies of the print settings.
QString Loader::printedValue(const QString &given, const QString &format)
{
  SymbolicDebuggerInterface *d = requireDebugger();
  const QString expression = registerSpellings(given);
  const QString shown = registerSpellings(given, true);
  int radix = printRadix;
  bool strings = printStrings;
  QString floating = floatFormat;
  // Only the first letter counts, and an empty or unknown format keeps the settings. "x" gives
  // radix 16; "p" does too but also turns strings off, while "s" turns them on and leaves the
  // radix alone.
  switch (format.isEmpty() ? 0 : format.at(0).unicode()) {
  case 'b': radix = 2; break;
  case 'c': radix = TextVariableView::CharacterRadix; break;
  case 'd': radix = 10; break;
  case 'e': radix = 10; floating = QStringLiteral("%e"); break;
  case 'f': radix = 10; floating = QStringLiteral("%f"); break;
  case 'g': radix = 10; floating = QStringLiteral("%g"); break;
  case 'i': radix = 10; break;
  case 'o': radix = 8; break;
  case 'p': radix = 16; strings = false; break;
  case 's': strings = true; break;
  case 'u': radix = TextVariableView::UnsignedDecimalRadix; break;
  case 'x': radix = 16; break;
  default: break;
  }
  auto view = textView(radix, arrayLimit, strings, floating, false);
  // gdb's M-profile stack pointers and special registers by themselves
  // are read as the register list reads them.
  if (auto *arm = dynamic_cast<ARMDebugger *>(d); arm && arm->isMProfile()) {
    // Drops the leading dollar. Only a name standing alone is found in the list; "$msp + 1" is
    // not, and goes through the ordinary evaluation below.
    const QString name = given.trimmed().mid(1);
    const QStringList special = {QStringLiteral("msp"),     QStringLiteral("psp"),       QStringLiteral("primask"),
                                 QStringLiteral("basepri"), QStringLiteral("faultmask"), QStringLiteral("control")};
    const int index = given.trimmed().startsWith(QLatin1Char('$')) ? int(special.indexOf(name)) : -1;
    if (index >= 0) {
      Frame *located = locatedFrame();
      uint32_t value = 0;
      // The first two entries of the list are the stack pointers, each a register of its own. The
      // order of the list is therefore part of the computation.
      if (index < 2) {
        value = uint32_t(d->readRegister(located, index == 0 ? ARMDebugger::spMain : ARMDebugger::spProcess, 4, true));
      } else {
        const uint32_t packed = uint32_t(d->readRegister(located, ARMDebugger::spProcess + 1, 4, true));
        // The remaining entries stand in the order of their bytes, lowest first. For basepri the
        // index is 3 and the shift 8, so 0x01002000 gives 0x20; for control the index is 5 and the
        // shift 24, which gives 1.
        value = (packed >> (8 * (index - 2))) & 0xFFu;
      }
      view->addValue(shown, shown, ExpressionValue::fromUnsigned(value, 4), QString(), QString());
      return view->text();
    }
  }
  EvaluationContext where;
  where.frame = locatedFrame();
  where.sourceFile = file;
  where.line = line;
  if (!d->evaluateInto(where, expression, shown, view.get()))
    return QString();
  return view->text();
}

// Prints one register group in hexadecimal, read in the located frame. A given name is looked up
// among the register groups first and the peripheral groups second; a name found in neither prints
// nothing.
void Loader::printRegisters(ESContext *context, int argc, ESValue *args)
{
  SymbolicDebuggerInterface *d = requireDebugger();
  const ESValue &group = argument(0, argc, args);
  QString name;
  if (group.isUndefined()) {
    // The CPU registers: the described group of that name (else the first
    // described group), else the core's own registers.
    const QStringList groups = d->registerGroups();
    // value(0) gives an empty string when no groups are described, which leads to the core
    // registers below.
    name = groups.contains(QStringLiteral("CPU")) ? QStringLiteral("CPU") : groups.value(0);
    if (name.isEmpty()) {
      printLines(coreRegisterLines());
      return;
    }
  } else {
    name = toString(context, group);
  }
  const std::vector<RegisterViewDescription> *registers = d->registersOfGroup(name);
  if (!registers)
    registers = d->registersOfPeripheralGroup(name);
  if (!registers)
    return;
  auto view = textView(16, arrayLimit, printStrings, floatFormat, true);
  Frame *located = locatedFrame();
  for (const RegisterViewDescription &r : *registers) {
    const uint64_t value = d->readRegister(located, r.location, int(r.size), r.isRegisterNumber);
    view->addValue(r.name, r.name, ExpressionValue::fromUnsigned(value, r.size ? int(r.size) : 4), QString(),
                   QString());
  }
  printLines(nonEmptyLines(view->text()));
}

// Reads the core registers by name, for a debugger without described register groups. Names the
// debugger does not know are skipped, so the list can be shorter than the names asked for.
QStringList Loader::coreRegisterLines()
{
  SymbolicDebuggerInterface *d = requireDebugger();
  auto *arm = dynamic_cast<ARMDebugger *>(d);
  const bool mProfile = arm && arm->isMProfile();
  QStringList names;
  // r0 to r12; the remaining three of the sixteen follow under their names sp, lr and pc.
  for (int i = 0; i < 13; ++i)
    names << QStringLiteral("r%1").arg(i);
  names << QStringLiteral("sp") << QStringLiteral("lr") << QStringLiteral("pc");
  names << (mProfile ? QStringLiteral("xpsr") : QStringLiteral("cpsr"));
  auto view = textView(16, arrayLimit, printStrings, floatFormat, true);
  Frame *located = locatedFrame();
  for (const QString &n : names) {
    const int number = d->registerNumber(n);
    if (number == ARMDebugger::unknownRegister)
      continue;
    view->addValue(n, n, ExpressionValue::fromUnsigned(d->readRegister(located, uint32_t(number), 4, true), 4),
                   QString(), QString());
  }
  if (mProfile) {
    // The stack pointers, and the special registers packed in one word as
    // CONTROL, FAULTMASK, BASEPRI and PRIMASK from the top byte down.
    const uint32_t msp = uint32_t(d->readRegister(located, ARMDebugger::spMain, 4, true));
    const uint32_t psp = uint32_t(d->readRegister(located, ARMDebugger::spProcess, 4, true));
    const uint32_t packed = uint32_t(d->readRegister(located, ARMDebugger::spProcess + 1, 4, true));
    const std::pair<const char *, uint32_t> special[] = {
        {"msp", msp}, {"psp", psp}, {"primask", packed & 0xff}, {"basepri", (packed >> 8) & 0xff},
        {"faultmask", (packed >> 16) & 0xff}, {"control", packed >> 24}};
    for (const auto &[n, value] : special)
      view->addValue(QLatin1String(n), QLatin1String(n), ExpressionValue::fromUnsigned(value, 4), QString(), QString());
  }
  return nonEmptyLines(view->text());
}

QStringList Loader::frameLines()
{
  SymbolicDebuggerInterface *d = requireDebugger();
  QStringList out;
  // As gdb's backtrace, the frames end at main unless asked for those of
  // the start-up code that called it.
  const int count = CallStackExtent::frameCount(d, backtracePastMain);
  for (int i = 0; i < count; ++i) {
    Frame *f = d->frame(i);
    QString function, returnType, sourceFile;
    int lineNumber = 0;
    uint32_t pc = 0, sp = 0;
    d->describeFrame(f, function, returnType, sourceFile, lineNumber, pc, sp);
    QString text = QString::number(i) + QStringLiteral(") ");
    if (function.isEmpty()) {
      text += QStringLiteral("???");
    } else {
      // Every frame gets a fresh view, as the view gathers text and would otherwise repeat the
      // arguments of the frames before.
      auto view = textView(printRadix, arrayLimit, printStrings, floatFormat, false);
      d->arguments(f, view.get());
      text += function + QLatin1Char('(') + view->text() + QLatin1Char(')');
    }
    if (!sourceFile.isEmpty())
      text += QLatin1Char('\t') + sourceFile + QLatin1Char(':') + QString::number(lineNumber);
    out << text;
  }
  return out;
}

// Stores a breakpoint under the next number and returns that number to the script. Numbers only
// count up here, so one freed by a deletion is not given out again and an old number cannot reach
// a newer breakpoint.
int Loader::recordBreakpoint(DebuggerBreakpoint *breakpoint, bool isExpression, const QString &text, int lineNumber)
{
  BreakpointRecord r;
  r.number = nextBreakpointNumber++;
  r.breakpoint = breakpoint;
  r.isExpression = isExpression;
  r.text = text;
  r.line = lineNumber;
  breakpoints.push_back(r);
  return r.number;
}

// Number 0 deletes all recorded breakpoints, which is also what a script gets by leaving the
// argument out. An unknown number is ignored. The debugger's breakpoint goes first, since the
// record holds the pointer needed to delete it.
void Loader::deleteBreakpoints(int number)
{
  SymbolicDebuggerInterface *d = requireDebugger();
  if (number == 0) {
    for (const BreakpointRecord &r : breakpoints)
      d->deleteBreakpoint(r.breakpoint);
    breakpoints.clear();
    return;
  }
  auto it = std::find_if(breakpoints.begin(), breakpoints.end(),
                         [number](const BreakpointRecord &r) { return r.number == number; });
  if (it == breakpoints.end())
    return;
  d->deleteBreakpoint(it->breakpoint);
  breakpoints.erase(it);
}

// Lists one recorded breakpoint, or all for number 0. A line breakpoint reads like "3) main.c:42",
// an expression breakpoint shows just its expression; ARM breakpoints add their own description.
QStringList Loader::breakpointLines(int number) const
{
  QStringList out;
  for (const BreakpointRecord &r : breakpoints) {
    if (number != 0 && r.number != number)
      continue;
    QString text = QString::number(r.number) + QStringLiteral(") ") + r.text;
    if (!r.isExpression)
      text += QLatin1Char(':') + QString::number(r.line);
    if (const auto *arm = dynamic_cast<const ARMBreakpoint *>(r.breakpoint))
      text += QLatin1Char(' ') + QString::fromStdString(arm->description());
    out << text;
  }
  return out;
}

// Polls until the program stops and returns the number of the recorded breakpoint that was hit.
// The result 0 covers a timeout, an ended program and a stop without a recorded breakpoint alike;
// a script tells them apart with Stopped.
int Loader::waitForStop(int milliseconds)
{
  QElapsedTimer timer;
  timer.start();
  while (!stopped) {
    // Tested before the first poll, so a wait of 0 milliseconds returns at once if the program is
    // running. If it is already stopped the loop is skipped, whatever the time.
    if (timer.elapsed() >= milliseconds)
      return 0;
    // A program that has ended stops no more.
    if (terminal && terminal->hasEnded())
      return 0;
    // Without a poll function nothing in this loop could bring about the stop, and it would only
    // spin until the time is up.
    if (!pollFunction)
      return 0;
    pollFunction();
  }
  if (!debuggerInterface)
    return 0;
  // The debugger is asked only after the stop, and its answer holds breakpoints without a record
  // too, such as temporary ones; these match nothing below.
  const std::set<DebuggerBreakpoint *> hit = debuggerInterface->refreshTargetState();
  // The first record, in the order they were set, whose breakpoint was hit.
  for (const BreakpointRecord &r : breakpoints)
    if (hit.count(r.breakpoint))
      return r.number;
  return 0;
}
