// Reading solution files into the project tree: the file's load command,
// its imports and the lists of templated projects and dynamic folders that
// opening a solution consumes.

#include "ProjectElement.h"
#include "ProjectFileNotFoundErrorHandler.h"
#include "ProjectLoadProgressGroup.h"
#include "ProjectSystem.h"
#include "ProjectSystemXMLPP2.h"
#include "SolutionLoadError.h"

#include "FileUtilities.h"
#include "Path.h"
#include "QTxProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// The doctype a file must declare to be accepted as a solution; the comparison is exact.
const char solutionDoctype[] = "Sarnel_Project_File";

QString common()
{
  return QStringLiteral("Common");
}

// "a/b/c.xml" gives "c.xml", and a text without a slash is returned whole.
QString afterLastSlash(const QString &text)
{
  const int slash = int(text.lastIndexOf(QLatin1Char('/')));
  return slash < 0 ? text : text.mid(slash + 1);
}

// Restores the reader's lists when a read fails, so that a later read is
// neither refused as already loaded nor handed nodes that were destroyed.
class ReadGuard
{
public:
  // Remembers the list sizes at the start of one read. Reads nest through imports, so each guard
  // may take back only what was added after it was made.
  ReadGuard(QStringList &stack, ProjectSystem::NodeList &templated,
            ProjectSystem::NodeList &dynamic, ProjectSystem::NodeList &replaced)
    : stack_(stack), templated_(templated), dynamic_(dynamic), replaced_(replaced),
      stackSize_(int(stack.size())),
      templatedSize_(int(templated.size())), dynamicSize_(int(dynamic.size()))
  {
  }
  ~ReadGuard()
  {
    if (done_)
      return;
    // Trimming from the end keeps the entries of the outer reads, which stand before the
    // remembered size.
    while (stack_.size() > stackSize_)
      stack_.removeLast();
    while (templated_.size() > templatedSize_)
      templated_.removeLast();
    while (dynamic_.size() > dynamicSize_)
      dynamic_.removeLast();
    // Replaced imports are detached from every tree.
    for (ProjectElement *import : replaced_)
      delete import;
    // This list is emptied whole instead of trimmed. An import's failure passes through the outer
    // reads as well, so none of them needs its entries any more.
    replaced_.clear();
  }
  void release() { done_ = true; }

private:
  QStringList &stack_;
  ProjectSystem::NodeList &templated_;
  ProjectSystem::NodeList &dynamic_;
  ProjectSystem::NodeList &replaced_;
  int stackSize_, templatedSize_, dynamicSize_;
  bool done_ = false;
};

} // namespace

// Reads one file and, through readNode, everything it imports, and returns a tree that belongs to
// the caller. Every failure is thrown; the guard then restores the shared lists.
ProjectElement *ProjectSystem::loadSolution(const QString &baseDirectory, const QString &name,
                                            ProjectFileNotFoundErrorHandler *handler,
                                            ProjectLoadProgressInterface *progress,
                                            const QString &macros)
{
  QString fileName = name;
  // A relative name given with a base directory (an import) is taken from
  // the directory of the file that names it, whatever the working
  // directory holds.
  if (!baseDirectory.isEmpty() && QDir::isRelativePath(fileName))
    fileName = baseDirectory + QLatin1Char('/') + fileName;
  // A handler that answers true lets the read go on, and the probe below still rejects a file that
  // cannot be opened.
  if (!QFileInfo::exists(fileName) && !(handler && handler->fileNotFound(fileName)))
    throw SolutionLoadError(fileName, QStringLiteral(" does not exist"));
  {
    // Opening the file once beforehand gives an unreadable file its own message instead of a
    // parser error. The block closes it again before the parser runs.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly))
      throw SolutionLoadError(fileName, QStringLiteral(" cannot access"));
  }
  const ProjectLoadProgressGroup group(
      progress, QStringLiteral("Loading solution ") + afterLastSlash(fileName), 2);

  const QString absolute = QFileInfo(fileName).absoluteFilePath();
  // The stack holds only files whose reading has not finished. A file that imports itself,
  // directly or through others, is refused, while two imports of one file side by side are
  // accepted. Absolute paths make different relative spellings comparable.
  if (loadingStack_.contains(absolute))
    throw SolutionLoadError(fileName, QStringLiteral(" solution already loaded"));

  ReadGuard guard(loadingStack_, templatedProjects_, dynamicFolders_, replacedImports_);
  ProjectSystemXMLPP2 document;
  if (!document.load(absolute, macros, true)) {
    // The parser reports an unreadable file through its error text, and such a failure has no
    // useful line. Other errors have theirs raised by one, so a parser line of 0 is shown as 1.
    if (std::strncmp(document.errorText, "couldn't read", 13) == 0)
      throw SolutionLoadError(fileName, QStringLiteral(" cannot access"));
    throw SolutionLoadError(fileName, QString::fromUtf8(document.errorText),
                            int(document.errorLine) + 1);
  }
  if (!document.doctype || std::strcmp(document.doctype, solutionDoctype) != 0)
    throw SolutionLoadError(fileName, QStringLiteral(" not a solution file"));
  auto *root = dynamic_cast<ProjectElement *>(document.root);
  // An "import" cannot be the root: readNode would put another node in its place, while the steps
  // below go on using this root.
  if (!root || std::strcmp(root->tagName, "import") == 0)
    throw SolutionLoadError(fileName, QStringLiteral(" is a malformed solution file (bad XML)"));
  for (const QString &text : document.warnings)
    if (progress)
      progress->addLine(text);

  // Entered before the children are read, so that imports inside this file are checked against it.
  loadingStack_ << absolute;
  const QString directory = QFileInfo(absolute).absolutePath();

  // The parsed attribute is asked for directly, because loadAttributes runs only later, in
  // readNode. Macros are expanded before the approver is asked, so it decides on the same text
  // that is run.
  const char *commandAttribute = root->XMLElement::attribute("load_command");
  const QString command =
      commandAttribute ? expandGlobalMacros(QString::fromUtf8(commandAttribute)) : QString();
  if (!command.trimmed().isEmpty()) {
    // A solution file is data: its command runs only when the user allows
    // that file to run that command.
    if (!loadCommandApprover_ || !loadCommandApprover_(absolute, command))
      throw SolutionLoadError(fileName,
                              QStringLiteral(" load command not allowed: ") + command);
    if (progress) {
      progress->beginGroup(QStringLiteral("Executing load commands"), 2);
      progress->beginGroup(QStringLiteral("Executing ") + command, 2);
    }
    QStringList output, errors;
    // Runs before the imports are read, so the command can still produce those files. This file is
    // already parsed, so changes the command makes to it do not show in this read.
    const int status =
        runProcess(splitCommandLine(command), true, directory, &output, &errors);
    if (progress) {
      for (const QString &line : output)
        progress->addLine(line);
      for (const QString &line : errors)
        progress->addLine(line);
      progress->endGroup();
      progress->endGroup();
    }
    // A command that fails stops the whole read, and with it the solution that imports this file.
    if (status != 0)
      throw SolutionLoadError(fileName, QStringLiteral("solution load command failed (") +
                                            QString::number(status) + QLatin1Char(')'));
  }

  readNode(directory, root, handler, progress);
  root->setPath(Path(absolute));
  // Taken after the load command, so a change the command made to the file is included in the
  // time.
  root->fileTime = QFileInfo(absolute).lastModified();
  root->usedDirectives = document.usedDirectives;
  // Nested reads have removed their own entries by now, so the last one is this file's.
  loadingStack_.removeLast();

  // Bringing the version to "2" is part of reading, so it must leave neither a modified flag nor a
  // log entry behind.
  if (attribute(root, QStringLiteral("version")) != QLatin1String("2")) {
    setAttribute(root, QStringLiteral("version"), QStringLiteral("2"));
    clearModified(root, true);
    changeLog_.clear();
  }
  // The replaced import elements stand in no tree any more, so deleting the tree would not reach
  // them.
  for (ProjectElement *import : replacedImports_)
    delete import;
  replacedImports_.clear();
  // Detaches the tree from the document, which would otherwise still hold it when it goes out of
  // scope. The guard is released last, as nothing can fail after this.
  document.root = nullptr;
  guard.release();
  return root;
}

// Returns the node that now stands at this place in the tree: the element itself, or for an import
// the root of the imported file. Callers must go on with the result and not with the node they
// passed in.
ProjectElement *ProjectSystem::readNode(const QString &baseDirectory, ProjectElement *element,
                                        ProjectFileNotFoundErrorHandler *handler,
                                        ProjectLoadProgressInterface *progress)
{
  if (!element)
    return nullptr;
  if (std::strcmp(element->tagName, "import") == 0) {
    const char *nameText = element->XMLElement::attribute("file_name");
    const char *macrosText = element->XMLElement::attribute("macros");
    // The name is kept as written beside its expanded form, so an import of "$(LIB)/a.xml" keeps
    // its macro in the tree.
    const QString written = nameText ? QString::fromUtf8(nameText) : QString();
    const QString importMacros = macrosText ? QString::fromUtf8(macrosText) : QString();
    ProjectElement *imported = loadSolution(baseDirectory, expandGlobalMacros(written), handler,
                                            progress, expandGlobalMacros(importMacros));
    // Written straight into the map rather than through setAttribute, since this is no edit.
    imported->attributeMap.insert(QStringLiteral("file_name"), written);
    imported->importMacros = importMacros;
    imported->imported = true;
    imported->modified = false;
    if (element->parent) {
      element->parent->replaceChild(element, imported);
    }
    // With its links cleared the old element no longer points into the tree it left, and it waits
    // in replacedImports_ until loadSolution deletes it.
    element->parent = nullptr;
    element->nextSibling = nullptr;
    replacedImports_ << element;
    return imported;
  }

  element->loadAttributes(element);
  // A node with both attributes counts as templated only. Imported files add to the same lists, so
  // the entries stand in reading order across all files.
  if (element->hasAttribute(QStringLiteral("template_name")))
    templatedProjects_ << element;
  else if (element->hasAttribute(QStringLiteral("path")))
    dynamicFolders_ << element;

  // Counted beforehand to give the progress its total; nodes that are not project elements are
  // left out.
  int count = 0;
  for (XMLNode *at = element->firstChild; at; at = at->nextSibling)
    if (dynamic_cast<ProjectElement *>(at))
      ++count;
  int index = 0;
  // The loop has no step of its own, because reading a child may replace it.
  for (XMLNode *at = element->firstChild; at;) {
    auto *child = dynamic_cast<ProjectElement *>(at);
    if (!child) {
      at = at->nextSibling;
      continue;
    }
    ProjectElement *made = readNode(baseDirectory, child, handler, progress);
    if (isConfiguration(made))
      element->configurations.insert(nodeName(made), made);
    // The top level of the top-level file reports its steps.
    if (progress && progress->depth() == 1 && !element->parent)
      progress->setProgress(++index, count);
    // Continues from the node now in the tree; the sibling link of a replaced import has been
    // cleared and would end the loop early.
    at = made->nextSibling;
  }
  element->modified = false;
  return element;
}

// Returns null without a parent, the existing child when the file is already linked there, and
// otherwise the newly read tree.
ProjectElement *ProjectSystem::linkSolution(ProjectElement *parent, const QString &fileName,
                                            ProjectLoadProgressInterface *progress,
                                            ProjectFileNotFoundErrorHandler *handler)
{
  if (!parent)
    return nullptr;
  // No read is under way here, so the stack is rebuilt from the files the parent lies in. Linking
  // one of those files is then refused as already loaded, just like a circular import.
  loadingStack_.clear();
  for (ProjectElement *at = parent; at; at = ProjectSystem::parent(at)) {
    const Path own = path(at, common());
    if (!own.isEmpty())
      loadingStack_.prepend(QFileInfo(own.absFilePath()).absoluteFilePath());
  }
  const QString directory = path(parent, common()).isEmpty()
                                ? QString()
                                : path(parent, common()).dirPath(true);
  // A name with a macro is loaded expanded but stored as written; any other name is stored in the
  // form it is loaded by.
  const bool hasMacro = fileName.contains(QLatin1Char('$'));
  const QString file = hasMacro ? expandGlobalMacros(fileName)
                                : relativeOrAbsolutePath(directory, fileName);
  const QString stored = hasMacro ? fileName : file;
  for (XMLNode *at = parent->firstChild; at; at = at->nextSibling) {
    auto *child = dynamic_cast<ProjectElement *>(at);
    // Only direct children are compared, and by the stored text, so two spellings of one file do
    // not match.
    if (child && child->attribute(QStringLiteral("file_name")) == stored)
      return child;
  }
  ProjectElement *linked = nullptr;
  try {
    linked = loadSolution(directory, file, handler, progress, QString());
  } catch (...) {
    // The guard only takes the stack back to the ancestor entries made above, so these are removed
    // here.
    loadingStack_.clear();
    throw;
  }
  loadingStack_.clear();
  linked->attributeMap.insert(QStringLiteral("file_name"), stored);
  linked->imported = true;
  appendChild(parent, linked);
  // Cleared after the linking steps, so the freshly read solution does not count as changed
  // itself.
  linked->modified = false;
  reindex();
  return linked;
}

// Does nothing. openSolution calls it once the dynamic folders are filled, before solutionLoaded
// is emitted.
void ProjectSystem::postLoad(ProjectElement *) {}
