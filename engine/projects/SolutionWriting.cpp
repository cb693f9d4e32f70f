// Writing the solution tree back into solution files: one file per
// solution node, imported solutions as references to their own files.

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectWindowProjectFileSaveErrorHandler.h"
#include "SolutionSaveError.h"

#include "XMLDocument.h"
#include "XMLElement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char solutionDoctype[] = "Sarnel_Project_File";
constexpr unsigned indentWidth = 2;
constexpr unsigned wrapColumns = 75;

QString common()
{
  return QStringLiteral("Common");
}

XMLElement *newElement(const char *tagName)
{
  return new XMLElement(xmlStringCopy(tagName));
}

void setText(XMLElement *element, const char *name, const QString &value)
{
  element->setAttribute(xmlStringCopy(name), xmlStringCopy(value.toUtf8().constData()));
}

// The elements of a node and what it holds; top is the solution whose
// file is being written.
XMLElement *elementFor(ProjectElement *node, const ProjectElement *top)
{
  if (node != top && ProjectSystem::isSolution(node) && node->imported) {
    XMLElement *import = newElement("import");
    setText(import, "file_name", node->attribute(QStringLiteral("file_name")));
    if (!node->importMacros.isEmpty())
      setText(import, "macros", node->importMacros);
    return import;
  }
  if (node->attributeMap.contains(QStringLiteral("Name")) &&
      node->attributeMap.value(QStringLiteral("Name")).isEmpty()) {
    node->attributeMap.remove(QStringLiteral("Name"));
    node->modified = true;
  }
  const bool dynamicFolder =
      ProjectSystem::isFolder(node) && node->hasAttribute(QStringLiteral("path"));
  if (ProjectSystem::isFolder(node) && !dynamicFolder &&
      node->hasAttribute(QStringLiteral("file_name"))) {
    node->attributeMap.remove(QStringLiteral("file_name"));
    node->modified = true;
  }
  XMLElement *element = newElement(node->tagName);
  node->storeAttributes(element);
  for (XMLNode *at = node->firstChild; at; at = at->nextSibling) {
    auto *child = dynamic_cast<ProjectElement *>(at);
    if (!child || (dynamicFolder && !ProjectSystem::isConfiguration(child)))
      continue;
    element->appendChild(elementFor(child, top));
  }
  return element;
}

// The document's text, or an empty array when it could not be made.
QByteArray documentText(XMLDocument &document)
{
  char *buffer = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&buffer, &size);
  if (!stream)
    return QByteArray();
  const bool ok = document.write(stream, indentWidth, wrapColumns);
  std::fclose(stream);
  QByteArray text = ok ? QByteArray(buffer, qsizetype(size)) : QByteArray();
  std::free(buffer);
  return text;
}

// Replaces the file as a whole: the text goes to a temporary file beside it
// that is renamed over the old one (whose mode it takes), so a failed write
// (a full disk, a short write) leaves the old file as it was.  Every write
// is checked: a short write counts as a failure.  A file the user made
// read-only is not replaced.
bool replaceFile(const QString &path, const QByteArray &text)
{
  QFileInfo info(path);
  if (info.exists() && !info.isWritable())
    return false;
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  const QByteArray pattern =
      QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
  std::vector<char> name(pattern.constData(), pattern.constData() + pattern.size() + 1);
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return false;
  bool ok = true;
  struct stat old;
  if (::stat(target.constData(), &old) == 0) {
    ok = fchmod(fd, old.st_mode & 07777) == 0;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    ok = fchmod(fd, 0666 & ~mask) == 0;
  }
  for (qsizetype done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      ok = false;
    else
      done += n;
  }
  ok = fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok)
    ok = std::rename(name.data(), target.constData()) == 0;
  if (!ok)
    ::unlink(name.data());
  return ok;
}

} // namespace

// The text of a solution's file; copy leaves the node as it is.
static QByteArray solutionText(ProjectElement *solution, bool copy)
{
  XMLDocument document;
  document.doctype = xmlStringCopy(solutionDoctype);
  const QString target = QStringLiteral("target");
  const bool addTarget = !solution->hasAttribute(target);
  if (addTarget)
    solution->attributeMap.insert(target, QString::number(ProjectSystem::targetFamily));
  XMLElement *root = elementFor(solution, solution);
  if (addTarget && copy)
    solution->attributeMap.remove(target);
  else if (addTarget)
    solution->modified = true;
  if (solution->imported)
    root->removeAttribute("file_name");
  document.root = root;
  return documentText(document);
}

bool ProjectSystem::writeSolution(ProjectElement *solution)
{
  if (!isSolution(solution))
    return false;
  const QByteArray text = solutionText(solution, false);
  const QString file = path(solution, common()).absFilePath();
  if (text.isEmpty() || file.isEmpty())
    return false;
  // A file read through preprocessor directives is written as the tree it
  // gave; its original is kept once beside it.
  const QString backup = file + QStringLiteral(".bak");
  const bool keepOriginal = solution->usedDirectives && QFileInfo::exists(file);
  if (keepOriginal) {
    QFile::remove(backup);
    if (!QFile::copy(file, backup))
      return false;
  }
  if (!replaceFile(file, text))
    return false;
  if (keepOriginal) {
    solution->usedDirectives = false;
    emit saveNote(file + QStringLiteral(" was read through preprocessor directives; the original "
                                        "is kept as ") +
                  backup);
  }
  solution->fileTime = QFileInfo(file).lastModified();
  clearModified(solution, false);
  emit fileSaved(Path(file));
  return true;
}

bool ProjectSystem::saveModifiedSolutions(ProjectWindowProjectFileSaveErrorHandler *handler)
{
  const QMap<QString, ProjectElement *> solutions = solutions_;
  for (ProjectElement *solution : solutions) {
    if (!isModified(solution, false))
      continue;
    if (writeSolution(solution))
      continue;
    if (!handler || !handler->saveFailed(solution) || !writeSolution(solution))
      throw SolutionSaveError(solution);
  }
  return true;
}

bool ProjectSystem::saveSolutionCopy(ProjectElement *solution, const QString &newPath)
{
  if (!isSolution(solution) || newPath.isEmpty())
    return false;
  const QByteArray text = solutionText(solution, true);
  return !text.isEmpty() && replaceFile(newPath, text);
}

bool ProjectSystem::anySolutionChangedOnDisk()
{
  for (ProjectElement *solution : solutions_) {
    const QString file = path(solution, common()).absFilePath();
    if (file.isEmpty())
      continue;
    if (QFileInfo(file).lastModified() != solution->fileTime)
      return true;
  }
  return false;
}

void ProjectSystem::refreshSolutionTimes()
{
  for (ProjectElement *solution : solutions_) {
    const QString file = path(solution, common()).absFilePath();
    if (!file.isEmpty())
      solution->fileTime = QFileInfo(file).lastModified();
  }
}
