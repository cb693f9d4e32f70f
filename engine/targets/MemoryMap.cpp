#include "MemoryMap.h"

#include "Encodings.h"
#include "SimpleExpressionParser.h"
#include "SystemMacros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that is missing, that the process may not write, or that has no
// write permission bit at all (which even a privileged user sees as a file
// not meant to be changed).
bool isReadOnlyFile(const QString &path)
{
  const QFileInfo info(path);
  if (!info.exists() || !info.isWritable())
    return true;
  return !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

QDateTime modificationTime(const QString &path)
{
  return QFileInfo(path).lastModified();
}

// True when the text reads as a number for stringToUInt64: a digit after
// optional blanks and sign.
bool startsWithDigit(const char *text)
{
  while (*text == ' ' || *text == '\t')
    ++text;
  if (*text == '+' || *text == '-')
    ++text;
  return *text >= '0' && *text <= '9';
}

} // namespace

MemoryMap::MemoryMap() : XMLPP2(false)
{
}

MemoryMap::~MemoryMap()
{
  delete[] loadedDoctype;
  delete[] loadedVersion;
  delete[] loadedEncoding;
}

XMLElement *MemoryMap::createElement(char *tagName)
{
  return new MemoryMapElement(tagName, loadingReadOnly);
}

void MemoryMap::warning(const QString &message)
{
  fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  fflush(stderr);
}

QString MemoryMap::expandPath(const QString &path) const
{
  if (SystemMacros *table = SystemMacros::instance())
    return table->expandMacros(SystemMacros::MacroMap(), path, true, true);
  return path;
}

MemoryMapElement *MemoryMap::loadFile(const QString &givenPath)
{
  QString path = expandPath(givenPath);
  if (QFileInfo(path).isRelative() && !fileName.isEmpty())
    path = QFileInfo(fileName).dir().filePath(path);

  XMLNode *savedRoot = root;
  char *savedDoctype = doctype;
  char *savedVersion = version;
  char *savedEncoding = encoding;
  const bool savedReadOnly = loadingReadOnly;
  root = nullptr;
  doctype = version = encoding = nullptr;
  loadingReadOnly = isReadOnlyFile(path);

  bool loaded;
  if (QFileInfo(path).isDir()) {
    snprintf(errorText, sizeof errorText, "couldn't read %s", QFile::encodeName(path).constData());
    errorLine = 0;
    loaded = false;
  } else if (preprocess) {
    loaded = XMLPP2::load(path, macros, true);
  } else {
    loaded = QXMLDocument::loadFile(path);
  }
  MemoryMapElement *result = loaded ? dynamic_cast<MemoryMapElement *>(root) : nullptr;
  if (loaded && !result) {
    // The text ended before its document element was complete, or has none.
    snprintf(errorText, sizeof errorText, "no complete document element in %s",
             QFile::encodeName(path).constData());
    QFile file(path);
    errorLine = file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
  }
  if (result) {
    result->fileTime = modificationTime(path);
    result->filePath = path;
  } else {
    delete root;
  }
  delete[] loadedDoctype;
  delete[] loadedVersion;
  delete[] loadedEncoding;
  loadedDoctype = doctype;
  loadedVersion = version;
  loadedEncoding = encoding;
  root = savedRoot;
  doctype = savedDoctype;
  version = savedVersion;
  encoding = savedEncoding;
  loadingReadOnly = savedReadOnly;
  return result;
}

void MemoryMap::importFiles(MemoryMapElement *top)
{
  for (MemoryMapElement *child = top->firstElementChild(); child;) {
    MemoryMapElement *next = child->nextElementSibling();
    if (child->tagName && std::strcmp(child->tagName, "Import") == 0) {
      MemoryMapElement *imported = loadFile(child->text("filename"));
      if (imported) {
        top->replaceChild(child, imported);
        child->parent = nullptr;
        child->nextSibling = nullptr;
        imported->importElement = child;
      }
    }
    child = next;
  }
}

bool MemoryMap::load(const QString &path, const QString &macroText, bool runPreprocessor)
{
  preprocess = runPreprocessor;
  macros = macroText;
  delete root;
  root = nullptr;
  // Relative names are taken from the working directory, imports from
  // beside this file.
  fileName.clear();
  MemoryMapElement *top = loadFile(path);
  delete[] doctype;
  delete[] version;
  delete[] encoding;
  doctype = loadedDoctype;
  version = loadedVersion;
  encoding = loadedEncoding;
  loadedDoctype = loadedVersion = loadedEncoding = nullptr;
  docType = doctype ? QString::fromUtf8(doctype) : QString();
  if (!top)
    return false;
  root = top;
  fileName = path;
  importFiles(top);
  computeAddresses(top, 0);
  return true;
}

bool MemoryMap::parse(const QString &text)
{
  fileName.clear();
  preprocess = false;
  delete[] doctype;
  doctype = nullptr;
  const QByteArray bytes = text.toUtf8();
  if (!XMLDocument::parse(bytes.constData()))
    return false;
  MemoryMapElement *top = rootElement();
  if (!top) {
    snprintf(errorText, sizeof errorText, "%s", "no complete document element");
    errorLine = int(bytes.count('\n'));
    return false;
  }
  docType = doctype ? QString::fromUtf8(doctype) : QString();
  importFiles(top);
  computeAddresses(top, 0);
  return true;
}

void MemoryMap::swapImports(MemoryMapElement *top, bool out)
{
  for (MemoryMapElement *child = top->firstElementChild(); child;) {
    MemoryMapElement *next = child->nextElementSibling();
    if (out && child->importElement) {
      MemoryMapElement *import = child->importElement;
      child->importElement = nullptr;
      top->replaceChild(child, import);
      child->parent = nullptr;
      child->nextSibling = nullptr;
      import->importElement = child;
    } else if (!out && child->importElement && child->tagName && std::strcmp(child->tagName, "Import") == 0) {
      MemoryMapElement *imported = child->importElement;
      child->importElement = nullptr;
      top->replaceChild(child, imported);
      child->parent = nullptr;
      child->nextSibling = nullptr;
      imported->importElement = child;
    }
    child = next;
  }
}

bool MemoryMap::save(const QString &path)
{
  MemoryMapElement *top = rootElement();
  if (!top)
    return false;
  fileName = path;
  swapImports(top, true);

  const QString target = expandPath(path);
  const QByteArray targetName = QFile::encodeName(target);
  QFileInfo info(target);
  QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                         QStringLiteral(".XXXXXX"));
  bool ok = false;
  int fd = mkstemp(pattern.data());
  if (fd >= 0) {
    FILE *file = fdopen(fd, "wb");
    if (file) {
      ok = write(file, 2, 0);
      ok = fflush(file) == 0 && ok;
      ok = fsync(fileno(file)) == 0 && ok;
      ok = fclose(file) == 0 && ok;
    } else {
      ::close(fd);
    }
    if (ok) {
      // The new file takes the old one's permissions, or the usual ones.
      struct stat st;
      mode_t mode;
      if (stat(targetName.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
      } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
      }
      chmod(pattern.constData(), mode);
      ok = rename(pattern.constData(), targetName.constData()) == 0;
    }
    if (!ok)
      unlink(pattern.constData());
  }
  if (ok) {
    top->fileTime = modificationTime(target);
    top->filePath = target;
  } else {
    snprintf(errorText, sizeof errorText, "couldn't write %s", targetName.constData());
    errorLine = 0;
  }
  swapImports(top, false);
  return ok;
}

bool MemoryMap::isUpToDate() const
{
  MemoryMapElement *top = rootElement();
  if (!top)
    return false;
  if (top->fileTime != modificationTime(expandPath(fileName)))
    return false;
  for (MemoryMapElement *child = top->firstElementChild(); child; child = child->nextElementSibling()) {
    if (!child->importElement)
      continue;
    QString path = expandPath(child->importElement->text("filename"));
    if (QFileInfo(path).isRelative() && !fileName.isEmpty())
      path = QFileInfo(fileName).dir().filePath(path);
    if (child->fileTime != modificationTime(path))
      return false;
  }
  return true;
}

MemoryMapElement *MemoryMap::rootElement() const
{
  return dynamic_cast<MemoryMapElement *>(root);
}

bool MemoryMap::rootFromReadOnlyFile() const
{
  MemoryMapElement *top = rootElement();
  return top && top->fromReadOnlyFile();
}

void MemoryMap::reportUnusable(const MemoryMapElement *element, const QString &file, const char *attribute,
                               const QString &text)
{
  warning(QStringLiteral("%1:%2: warning: %3 \"%4\" of %5 does not evaluate, 0 taken")
              .arg(file.isEmpty() ? QStringLiteral("<text>") : file)
              .arg(element->line + 1)
              .arg(QLatin1String(attribute), text, QString::fromUtf8(element->tagName)));
}

void MemoryMap::computeStart(MemoryMapElement *element, uint32_t base, const QString &file)
{
  element->setStart(0);
  const QString text = element->startText();
  // A core register ("@name") has no address of its own.
  if (text.isEmpty() || text.startsWith(QLatin1Char('@')))
    return;
  bool ok = false;
  uint32_t value = uint32_t(SimpleExpressionParser::instance()->evaluateInteger(text, &ok));
  if (!ok) {
    value = 0;
    reportUnusable(element, file, "start", text);
  }
  if (text.startsWith(QLatin1Char('+')))
    value += base;
  element->setStart(value);
}

void MemoryMap::computeAddresses(MemoryMapElement *element, uint32_t base)
{
  QString file = fileName;
  for (const XMLNode *n = element; n; n = n->parent)
    if (const MemoryMapElement *e = dynamic_cast<const MemoryMapElement *>(n))
      if (!e->filePath.isEmpty()) {
        file = e->filePath;
        break;
      }
  computeAddresses(element, base, file);
}

void MemoryMap::computeAddresses(MemoryMapElement *element, uint32_t base, const QString &inheritedFile)
{
  const QString &file = element->filePath.isEmpty() ? inheritedFile : element->filePath;
  const int kind = element->kind();
  if (element->hasAttribute("start")) {
    switch (kind) {
    case MemoryMapElement::Register:
      computeStart(element, base, file);
      break;
    case MemoryMapElement::BitField:
    case MemoryMapElement::Enum:
      computeStart(element, 0, file);
      break;
    case MemoryMapElement::MemorySegment:
    case MemoryMapElement::ProgramSection:
    case MemoryMapElement::RegisterGroup:
      computeStart(element, base, file);
      base = element->start();
      break;
    default:
      break;
    }
  }
  if (element->hasAttribute("size")) {
    const QString text = element->sizeText();
    switch (kind) {
    case MemoryMapElement::MemorySegment:
    case MemoryMapElement::ProgramSection:
    case MemoryMapElement::RegisterGroup: {
      bool ok = false;
      const uint64_t value = SimpleExpressionParser::instance()->evaluateInteger(text, &ok);
      if (ok)
        element->setSize(uint32_t(value));
      else
        reportUnusable(element, file, "size", text);
      break;
    }
    case MemoryMapElement::Register:
    case MemoryMapElement::BitField:
    case MemoryMapElement::Enum: {
      const char *raw = element->attribute("size");
      if (raw && startsWithDigit(raw)) {
        element->setSize(uint32_t(stringToUInt64(raw)));
      } else {
        element->setSize(0);
        reportUnusable(element, file, "size", text);
      }
      break;
    }
    default:
      break;
    }
  }
  for (MemoryMapElement *child = element->firstElementChild(); child; child = child->nextElementSibling())
    computeAddresses(child, base, file);
}

namespace {

void collect(MemoryMapElement *element, int kind, bool prepend, QList<MemoryMapElement *> &out)
{
  for (; element; element = element->nextElementSibling()) {
    if (element->kind() == kind) {
      if (prepend)
        out.prepend(element);
      else
        out.append(element);
    } else {
      collect(element->firstElementChild(), kind, prepend, out);
    }
  }
}

void collectAll(MemoryMapElement *element, QList<MemoryMapElement *> &out)
{
  for (; element; element = element->nextElementSibling()) {
    out.append(element);
    collectAll(element->firstElementChild(), out);
  }
}

} // namespace

QList<MemoryMapElement *> MemoryMap::memorySegments(bool reverse) const
{
  QList<MemoryMapElement *> out;
  if (MemoryMapElement *top = rootElement()) {
    if (top->kind() == MemoryMapElement::MemorySegment)
      out.append(top);
    else
      collect(top->firstElementChild(), MemoryMapElement::MemorySegment, reverse, out);
  }
  return out;
}

QList<MemoryMapElement *> MemoryMap::programSections(MemoryMapElement *element, bool inDocumentOrder) const
{
  QList<MemoryMapElement *> out;
  if (element) {
    if (element->kind() == MemoryMapElement::ProgramSection)
      out.append(element);
    else
      collect(element->firstElementChild(), MemoryMapElement::ProgramSection, !inDocumentOrder, out);
  }
  return out;
}

QList<MemoryMapElement *> MemoryMap::allElements() const
{
  QList<MemoryMapElement *> out;
  if (MemoryMapElement *top = rootElement()) {
    out.append(top);
    collectAll(top->firstElementChild(), out);
  }
  return out;
}

MemoryMapElement *MemoryMap::findElement(MemoryMapElement *element, int kind, const char *attributeName,
                                         const QString &value, bool caseSensitive)
{
  if (!element)
    return nullptr;
  if (element->kind() == kind) {
    if (!attributeName || value.isNull())
      return element;
    if (element->hasAttribute(attributeName) &&
        element->text(attributeName).compare(value, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
      return element;
  }
  for (MemoryMapElement *child = element->firstElementChild(); child; child = child->nextElementSibling())
    if (MemoryMapElement *found = findElement(child, kind, attributeName, value, caseSensitive))
      return found;
  return nullptr;
}

MemoryMapElement *MemoryMap::findByName(MemoryMapElement *element, const QString &name, int kind)
{
  return findElement(element, kind, "name", name, true);
}

MemoryMapElement *MemoryMap::findMemorySegment(const QString &name) const
{
  return findByName(rootElement(), name, MemoryMapElement::MemorySegment);
}

void MemoryMap::addRegisterDescriptions(const RegisterLookup &registerIndex, QList<RegisterDescription *> &list,
                                        MemoryMapElement *element)
{
  if (!element)
    return;
  switch (element->kind()) {
  case MemoryMapElement::MemorySegment:
  case MemoryMapElement::Root:
  case MemoryMapElement::RegisterGroup:
  case MemoryMapElement::Processor:
    for (MemoryMapElement *child = element->firstElementChild(); child; child = child->nextElementSibling())
      addRegisterDescriptions(registerIndex, list, child);
    return;
  case MemoryMapElement::Register:
    break;
  default:
    return;
  }
  RegisterDescription *d = new RegisterDescription;
  d->name = element->name().toUtf8();
  d->description = element->description().toUtf8();
  const QString start = element->startText();
  if (start.startsWith(QLatin1Char('@'))) {
    d->isCoreRegister = true;
    d->address = registerIndex ? uint32_t(registerIndex(start.mid(1))) : 0;
  } else {
    d->address = element->start();
  }
  d->size = element->size();
  d->access = element->isReadOnly()    ? RegisterDescription::ReadOnly
              : element->isWriteOnly() ? RegisterDescription::WriteOnly
              : element->isNoAccess()  ? RegisterDescription::NoAccess
                                       : RegisterDescription::ReadWrite;
  for (MemoryMapElement *f = element->firstElementChild(); f; f = f->nextElementSibling()) {
    RegisterDescription::Field field;
    field.name = f->name().toUtf8();
    field.description = f->description().toUtf8();
    field.start = f->start();
    field.size = f->size();
    for (MemoryMapElement *e = f->firstElementChild(); e; e = e->nextElementSibling())
      field.enumerators.push_back({e->name().toUtf8(), e->start()});
    d->fields.push_back(std::move(field));
  }
  list.append(d);
}
