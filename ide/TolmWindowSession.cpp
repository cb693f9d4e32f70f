// The session file beside a solution: the state of the session windows,
// the open editors with their carets, and the window's own selections; and
// the close guard that saves it before a solution closes or the IDE exits.

#include "EditorFields.h"
#include "HException.h"
#include "Path.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SessionObject.h"
#include "SessionOpenFile.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmScriptSystem.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

#include <memory>

namespace {
// The Project Explorer's part of the session.
class ProjectSession : public SessionObject
{
public:
  // readSessionFile calls this for all objects before it restores the first one; the explorer's
  // part has nothing to do at that step.
  void resetState() override {}
  void saveState(QDomDocument &document, QDomElement &element, const QString &directory) override
  {
    if (ProjectWindow *explorer = ProjectWindow::instance())
      explorer->saveSession(document, element, directory);
  }
  void restoreState(QDomDocument &document, QDomElement &element, const QString &) override
  {
    if (ProjectWindow *explorer = ProjectWindow::instance())
      explorer->restoreSession(document, element);
  }
};

// Made on first use and kept until the program ends, so sessionObjects() can hand out its address
// without anyone owning it.
ProjectSession &projectSession()
{
  static ProjectSession session;
  return session;
}

// Property values as attribute text and back: string lists joined with
// newlines, booleans "true" or "false", anything else as text.
QString attributeText(const QVariant &value)
{
  // The list "a", "b" becomes one attribute with a newline between them. The stream writer stores
  // the newline as a character reference, since a plain one in an attribute would be read back as
  // a space. An entry that itself holds a newline comes back as two.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(QLatin1Char('\n'));
  if (value.typeId() == QMetaType::Bool)
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return value.toString();
}

// The inverse of attributeText, with the type taken from the property that receives the value.
// Text that is not a number gives 0, and anything but "true" gives false. Other types stay text,
// and writing the property converts them where Qt can.
QVariant attributeValue(const QString &text, int type)
{
  switch (type) {
  case QMetaType::QStringList:
    // Splitting an empty text would give a list with one empty entry, so the empty list is made
    // explicitly.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  case QMetaType::Bool:
    return text == QLatin1String("true");
  case QMetaType::Int:
    return text.toInt();
  case QMetaType::UInt:
    return text.toUInt();
  default:
    return text;
  }
}

// A path of the session file: macros expanded, a relative one taken from
// the session's directory.
QString resolvedPath(const QString &stored, const QString &directory)
{
  QString path = stored;
  if (SystemMacros *macros = SystemMacros::instance())
    path = macros->expandMacros(SystemMacros::MacroMap(), stored);
  if (QFileInfo(path).isRelative())
    return directory + QLatin1Char('/') + stored;
  return path;
}

// The document as text with every element's attributes sorted by name:
// QDomDocument keeps them in a hash whose order changes from run to run,
// and a session file under version control should change only where the
// session did.
void writeOrderedNode(QXmlStreamWriter &out, const QDomNode &node)
{
  // Writes the children of the node and not the node itself, so a call with the document starts at
  // its root element. The declaration and the document type fall through the branches;
  // orderedDocumentText writes those.
  for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isElement()) {
      const QDomElement element = child.toElement();
      out.writeStartElement(element.tagName());
      const QDomNamedNodeMap attributes = element.attributes();
      // Attributes set as y, path, x come out as path, x, y. A name occurs once per element, so
      // the values do not affect the order.
      QList<QPair<QString, QString>> sorted;
      for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        sorted.append({attribute.name(), attribute.value()});
      }
      std::sort(sorted.begin(), sorted.end());
      for (const auto &attribute : sorted)
        out.writeAttribute(attribute.first, attribute.second);
      writeOrderedNode(out, element);
      out.writeEndElement();
    } else if (child.isCDATASection()) {
      // This test must come before the one for text: Qt counts a CDATA section as text too, and it
      // would be written out as escaped characters.
      out.writeCDATA(child.toCDATASection().data());
    } else if (child.isText()) {
      out.writeCharacters(child.toText().data());
    } else if (child.isComment()) {
      out.writeComment(child.toComment().data());
    }
  }
}

QByteArray orderedDocumentText(const QDomDocument &document)
{
  QByteArray text;
  QXmlStreamWriter out(&text);
  out.setAutoFormatting(true);
  out.setAutoFormattingIndent(1);
  // Writing to a byte array, the stream writer produces UTF-8 and says so in the declaration.
  // parseSession finds that declaration and leaves the decoding to the XML parser.
  out.writeStartDocument(QStringLiteral("1.0"));
  out.writeDTD(QStringLiteral("<!DOCTYPE ") + document.doctype().name() + QLatin1Char('>'));
  writeOrderedNode(out, document);
  out.writeEndDocument();
  return text;
}

// Old session files were written as Latin-1 without a declaration; a file
// with a declaration names its own encoding.
bool parseSession(const QByteArray &data, QDomDocument &document, QString *error)
{
  // The index skips a byte order mark and white space just to look for the declaration; the parser
  // still gets the data from its first byte. With a mark directly before "<?xml", i is 3 and the
  // file counts as declared.
  int i = 0;
  if (data.startsWith("\xEF\xBB\xBF"))
    i = 3;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
    ++i;
  const bool declared = data.mid(i, 5) == "<?xml";
  QString message;
  int line = 0, column = 0;
  const bool parsed = declared ? document.setContent(data, &message, &line, &column)
                               : document.setContent(QString::fromLatin1(data), &message, &line, &column);
  if (!parsed) {
    *error = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
    return false;
  }
  return true;
}

// The biggest session file read; anything larger is not one of ours.
constexpr qint64 kMaximumSessionSize = 64 * 1024 * 1024;
} // namespace

void TolmWindow::registerSessionObject(const QString &name, SessionObject *object)
{
  // The map keeps a plain pointer, so an object must be taken out again, by passing null for its
  // name, before it is destroyed. The name also becomes an element's tag in the session file and
  // has to be valid as one. Registering a name twice replaces the first object.
  if (object)
    editorFields()->sessionObjects.insert(name, object);
  else
    editorFields()->sessionObjects.remove(name);
}

QMap<QString, SessionObject *> TolmWindow::sessionObjects() const
{
  // A copy, so the explorer's part is added for the caller and not to the registered objects. An
  // object registered as "Project" takes its place. The map is sorted by key, which also fixes the
  // order of the elements in the file.
  QMap<QString, SessionObject *> objects = editorFields()->sessionObjects;
  if (!objects.contains(QStringLiteral("Project")) && ProjectWindow::instance())
    objects.insert(QStringLiteral("Project"), &projectSession());
  return objects;
}

QString TolmWindow::sessionFilePath(const QString &solutionPath)
{
  // "/work/demo.app" gives "/work/demo.kqs", "demo.app" gives "./demo.kqs" and "/demo.app", whose
  // directory part is empty, gives "/demo.kqs".
  const int slash = int(solutionPath.lastIndexOf(QLatin1Char('/')));
  const QString directory = slash >= 0 ? solutionPath.left(slash) : QStringLiteral(".");
  QString name = solutionPath.mid(slash + 1);
  const int dot = int(name.lastIndexOf(QLatin1Char('.')));
  // Only the last suffix goes, so "a.b.c" becomes "a.b". A dot in front is part of the name:
  // ".demo" stays whole.
  if (dot > 0)
    name = name.left(dot);
  return (directory.isEmpty() ? QStringLiteral("/") : directory + QLatin1Char('/')) + name + QStringLiteral(".kqs");
}

QStringList TolmWindow::sessionProperties() const
{
  // These must be names of the window's Qt properties, as writing and reading both go through the
  // meta-object. They are also the attribute names in the file, and they are restored in this
  // order, the configuration before the project.
  return {QStringLiteral("buildConfiguration"),         QStringLiteral("activeProject"),
          QStringLiteral("fileDialogInitialDirectory"), QStringLiteral("fileDialogDefaultFilter"),
          QStringLiteral("debugSearchPath"),            QStringLiteral("debugSearchFileMap")};
}

QString TolmWindow::activeProjectName() const
{
  ProjectElement *project = activeProject();
  // No active project is saved as an empty name, which setActiveProjectName ignores, so restoring
  // such a session leaves the active project alone.
  return project ? ProjectSystem::nodeName(project) : QString();
}

void TolmWindow::setActiveProjectName(const QString &name)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution() || name.isEmpty())
    return;
  // A name the solution does not have changes nothing, neither in the window nor in the explorer.
  if (ProjectElement *project = ProjectSystem::findProject(ps->solution(), name)) {
    setActiveProject(project);
    if (ProjectWindow *explorer = ProjectWindow::instance())
      explorer->setActiveProjectByName(name);
  }
}

QString TolmWindow::fileDialogInitialDirectory() const { return editorFields()->fileDialogDirectory; }
void TolmWindow::setFileDialogInitialDirectory(const QString &d) { editorFields()->fileDialogDirectory = d; }
QString TolmWindow::fileDialogDefaultFilter() const { return editorFields()->fileDialogFilter; }
void TolmWindow::setFileDialogDefaultFilter(const QString &f) { editorFields()->fileDialogFilter = f; }
QStringList TolmWindow::debugSearchPath() const { return editorFields()->debugSearchPath; }
void TolmWindow::setDebugSearchPath(const QStringList &p)
{
  // One empty entry is no path at all.
  editorFields()->debugSearchPath = p == QStringList{QString()} ? QStringList() : p;
}
// The session keeps the source path map: each looked-for path with the
// file found for it (empty: ignored).
QStringList TolmWindow::debugSearchFileMap() const { return pathMap_.toStringList(); }
void TolmWindow::setDebugSearchFileMap(const QStringList &m) { pathMap_.setMappings(m); }

// The whole document is built in memory before the disk is touched. Then an unread file under the
// same name is moved aside, and the new one is written last. False means that no new session file
// was put in place.
bool TolmWindow::writeSessionFile(const QMap<QString, SessionObject *> &objects, const QString &path)
{
  const QString directory = QFileInfo(path).path();
  QDomImplementation implementation;
  QDomDocument document(implementation.createDocumentType(QStringLiteral("Sarnel_Session_File"), QString(), QString()));
  document.insertBefore(document.createProcessingInstruction(QStringLiteral("xml"),
                                                             QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                        document.firstChild());
  QDomElement root = document.createElement(QStringLiteral("session"));
  document.appendChild(root);
  for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
    QDomElement element = document.createElement(it.key());
    root.appendChild(element);
    // The directory is passed along so that an object can store its paths relative to the session
    // file.
    it.value()->saveState(document, element, directory);
  }
  QDomElement files = document.createElement(QStringLiteral("Files"));
  root.appendChild(files);
  TolmCodeEdit *focused = currentCodeEdit(false);
  for (QWidget *editor : editors()) {
    const QString file = editorPath(editor);
    // An untitled document has no file to open again, so it leaves no record.
    if (file.isEmpty())
      continue;
    SessionOpenFile record;
    if (auto *code = qobject_cast<TolmCodeEdit *>(editor)) {
      const CodeBufferPosition caret = code->document()->caret();
      record.x = caret.column;
      record.y = caret.line;
      record.top = code->topLine();
      record.left = code->leftColumn();
      // The second path is recorded only where it differs from the file's own; readSessionFile
      // then leaves the path alone when the attribute is empty.
      if (code->path() != code->filePath())
        record.debugPath = relativeOrAbsolutePath(directory, code->path());
      record.selected = code == focused ? 1 : 0;
      record.codecName = code->document()->codecName();
      record.useTextEdit = code->editorKind() == 0 ? 1 : 0;
    } else {
      record.useBinaryEdit = 1;
    }
    record.path = relativeOrAbsolutePath(directory, file);
    QDomElement element = document.createElement(QStringLiteral("SessionOpenFile"));
    // Starting at propertyOffset leaves out what SessionOpenFile inherits, such as objectName. A
    // property added to that class is written without a change here, but readSessionFile asks for
    // attributes by name and must be taught to use it.
    const QMetaObject *meta = record.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
      element.setAttribute(QString::fromLatin1(meta->property(i).name()), attributeText(meta->property(i).read(&record)));
    element.setAttribute(QStringLiteral("name"), QStringLiteral("unnamed"));
    files.appendChild(element);
  }
  // The tag is the class name, and readSessionFile looks for the same one. Renaming the class
  // would leave the selections in existing session files unread.
  QDomElement window = document.createElement(QString::fromLatin1(metaObject()->className()));
  for (const QString &name : sessionProperties())
    window.setAttribute(name, attributeText(property(name.toLatin1().constData())));
  root.appendChild(window);
  // A session file that could not be read is kept: it moves aside before
  // a new one takes its name.
  EditorFields *f = editorFields();
  // All three must hold: a read has failed, it was this very file, and the file still exists. A
  // failure with another path does not move this one.
  if (!f->unreadSession.isEmpty() && Path(f->unreadSession) == Path(path) && QFileInfo::exists(path)) {
    QString aside = path + QStringLiteral(".unreadable");
    // The names tried are ".unreadable", then ".unreadable2" up to ".unreadable99". If all are
    // taken, the save fails rather than overwrite a kept file.
    for (int n = 2; QFileInfo::exists(aside) && n < 100; ++n)
      aside = path + QStringLiteral(".unreadable%1").arg(n);
    if (QFileInfo::exists(aside) || !QFile::rename(path, aside))
      return false;
    showWarning(QStringLiteral("The unreadable session file is kept as %1").arg(aside));
    // Cleared once the file has moved, so the next save replaces the new session file in the
    // ordinary way.
    f->unreadSession.clear();
  }
  // QSaveFile writes to a temporary file and puts it in place in commit(), so a failed write does
  // not leave half a session file. A failure during write() also makes commit() return false, so
  // testing that one result is enough.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly))
    return false;
  out.write(orderedDocumentText(document));
  return out.commit();
}

// A missing file gives false without a message, as for a solution opened the first time. An
// unreadable one gives false with a message. Otherwise the result is true, even if some of the
// listed files could not be opened again.
bool TolmWindow::readSessionFile(const QMap<QString, SessionObject *> &objects, const QString &path)
{
  const QString directory = QFileInfo(path).path();
  EditorFields *f = editorFields();
  // Forgets a failure from an earlier read, which would otherwise still count when the next
  // session is saved.
  f->unreadSession.clear();
  f->sessionFocus.clear();
  QFile file(path);
  if (!file.exists())
    return false;
  QDomDocument document;
  QString error;
  // The size is tested before readAll(), so an oversized file is never loaded into memory. A file
  // of exactly 67108864 bytes is still read.
  bool ok = file.open(QIODevice::ReadOnly);
  if (!ok)
    error = file.errorString();
  else if (file.size() > kMaximumSessionSize)
    error = QStringLiteral("the file is larger than %1 bytes").arg(kMaximumSessionSize), ok = false;
  else
    ok = parseSession(file.readAll(), document, &error);
  file.close();
  QDomElement root = document.documentElement();
  if (ok && root.tagName() != QLatin1String("session")) {
    error = QStringLiteral("line %1: the root element is \"%2\", not \"session\"").arg(root.lineNumber()).arg(root.tagName());
    ok = false;
  }
  // The path remembered here is what makes writeSessionFile move the file aside instead of
  // replacing it.
  if (!ok) {
    // Nothing is reset and the file stays as it is.
    f->unreadSession = path;
    const QString text = QStringLiteral("Cannot read the session file %1: %2").arg(path, error);
    emit message(text);
    TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Cannot read session file"),
                        text + QStringLiteral("\n\nThe last session is not restored; the file is kept."),
                        TolmMessageBox::Ok);
    return false;
  }
  // All objects are reset before the first is restored, so a later reset cannot undo what an
  // earlier object has just brought back.
  for (SessionObject *object : objects)
    object->resetState();
  for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
    // An object without an element in the file is still called, with a null element, so
    // restoreState has to cope with one.
    QDomElement element = root.firstChildElement(it.key());
    it.value()->restoreState(document, element, directory);
  }
  // The window's own selections: only the properties it keeps.
  const QDomElement window = root.firstChildElement(QString::fromLatin1(metaObject()->className()));
  if (!window.isNull())
    for (const QString &name : sessionProperties()) {
      // An attribute that is absent leaves the property as it is, so a file written with fewer
      // properties can still be read.
      if (!window.hasAttribute(name))
        continue;
      const int index = metaObject()->indexOfProperty(name.toLatin1().constData());
      if (index < 0)
        continue;
      const QMetaProperty meta = metaObject()->property(index);
      meta.write(this, attributeValue(window.attribute(name), meta.typeId()));
    }
  // The open files, each in a text or a binary editor.
  QWidget *selected = nullptr;
  const QDomElement files = root.firstChildElement(QStringLiteral("Files"));
  for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (e.tagName() != QLatin1String("SessionOpenFile"))
      continue;
    // A missing or malformed attribute counts as 0. A record without useBinaryEdit therefore opens
    // as text, and one without a caret position starts at the top.
    const auto number = [&e](const char *name) { return e.attribute(QString::fromLatin1(name)).toInt(); };
    const QString stored = e.attribute(QStringLiteral("path"));
    if (stored.isEmpty())
      continue;
    const QString file = resolvedPath(stored, directory);
    // A file that has since been deleted or moved is left out without a message.
    if (!QFileInfo(file).isFile())
      continue;
    QWidget *opened = nullptr;
    if (number("useBinaryEdit")) {
      opened = openBinaryFile(Path(file), 0, QPixmap());
    } else {
      const QString codec = e.attribute(QStringLiteral("codecName"));
      // The codec name "Default" is passed on as an empty name; other names go through unchanged.
      TolmCodeEdit *code = openTextFile(Path(file), 0, codec == QLatin1String("Default") ? QString() : codec);
      if (code) {
        CodeEditDocument *d = code->document();
        d->beginTransaction();
        // The file may have become shorter since the session was saved: a stored line of 120 in a
        // file of 80 lines becomes 79, the last one counted from 0. The column is only kept from
        // being negative.
        d->setCaret(qBound(0, number("y"), d->lineCount() - 1), qMax(0, number("x")));
        d->endTransaction(CodeEditDocument::NoFollowCaret);
        // The scroll position is set after the caret, so the stored view has the last word over
        // any scrolling the caret causes.
        code->setTopLine(qMax(0, number("top")));
        code->setLeftColumn(qMax(0, number("left")));
        const QString debugPath = e.attribute(QStringLiteral("debugPath"));
        if (!debugPath.isEmpty())
          code->setPath(resolvedPath(debugPath, directory));
      }
      opened = code;
    }
    if (opened && number("selected"))
      selected = opened;
  }
  // The focus is given after all files are open, because each one opened could take it. If several
  // records are marked as selected, the last one that opened wins.
  f->sessionFocus = selected;
  if (selected)
    focusEdit(selected);
  return true;
}

// There are three ways out: true when the file is written or there is nothing to save, false when
// the user chooses Ignore, and TolmCancelException for Cancel. A caller that must not go on after
// Cancel needs no test of the result.
bool TolmWindow::saveSession()
{
  const QString solution = editorFields()->solutionPath;
  if (!isSolutionLoaded() || solution.isEmpty())
    return true;
  const QString path = sessionFilePath(solution);
  // Each Retry gathers the objects and builds the document again, so the file holds the state at
  // the time of the last try.
  for (;;) {
    if (writeSessionFile(sessionObjects(), path))
      return true;
    emit message(QStringLiteral("Cannot save session file"));
    // The mask keeps the low byte, the button itself, so that the comparisons below are not upset
    // by flags such as DefaultButton.
    const int answer = TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(productName()),
                                           QStringLiteral("Cannot save session file"),
                                           QStringLiteral("Cannot open ") + path + QStringLiteral(" for writing."),
                                           TolmMessageBox::Retry | TolmMessageBox::DefaultButton,
                                           TolmMessageBox::Ignore,
                                           TolmMessageBox::Cancel | TolmMessageBox::EscapeButton) & 0xff;
    if (answer == TolmMessageBox::Retry)
      continue;
    if (answer == TolmMessageBox::Ignore)
      return false;
    throw TolmCancelException();
  }
}

// The refusals and questions come first and the closing last, so a false result before the closing
// loop leaves the editors and the solution open. Files saved on the way stay saved.
bool TolmWindow::okToClose(const QString &operation)
{
  setDisplayEnabled(false);
  // The destructor turns the display on again at each return, and also when saveSession() leaves
  // by its exception.
  struct Restore
  {
    TolmWindow *window;
    ~Restore() { window->setDisplayEnabled(true); }
  } restore{this};
  const QString name = QString::fromUtf8(tolmName());
  const auto refuse = [this, &name, &operation](const char *text) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, name, operation, QString::fromLatin1(text), TolmMessageBox::Ok);
    return false;
  };
  if (state() == Building)
    return refuse("You cannot exit or close a solution while building.");
  if (state() == Running || state() == Stopped)
    return refuse("You cannot exit or close a solution while debugging.");
  if (scriptSystem() && scriptSystem()->isRunning())
    return refuse("You cannot exit or close a solution while a script is running.");
  if (const QString why = closeRefusal(); !why.isEmpty())
    return refuse(why.toLatin1().constData());
  // Untitled documents ask through the editor's own question.
  for (TolmCodeEdit *code : codeEditors())
    if (!code->document()->hasPath() && code->document()->maybeSave() < 0)
      return false;
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectWindow *explorer = ProjectWindow::instance();
  if (ps && ps->solution() && ps->isSolutionModified()) {
    const int answer = TolmMessageBox::run(TolmMessageBox::Warning, this, name, QStringLiteral("Solution has changed"),
                                           QStringLiteral("Do you want to save the changes made to the current solution?"),
                                           TolmMessageBox::Yes | TolmMessageBox::DefaultButton, TolmMessageBox::No,
                                           TolmMessageBox::Cancel | TolmMessageBox::EscapeButton) & 0xff;
    // No goes on without saving the solution; Cancel, Escape or any other answer stops the close.
    if (answer != TolmMessageBox::Yes && answer != TolmMessageBox::No)
      return false;
    // A failed save stops the close as well, as does a missing explorer, since it is the one that
    // saves.
    if (answer == TolmMessageBox::Yes && (!explorer || !explorer->save()))
      return false;
  }
  // This has to happen while the editors are open, because the session lists them; after the loop
  // below the list would be empty. Ignore lets the close go on without a session file, while
  // Cancel ends it through the exception.
  saveSession();
  QStringList edited;
  for (QWidget *editor : editors())
    if (isEditorModified(editor))
      edited << QStringLiteral("   ") + QFileInfo(editorPath(editor).isEmpty() ? editor->windowTitle() : editorPath(editor)).fileName();
  if (!edited.isEmpty()) {
    const int answer = TolmMessageBox::run(TolmMessageBox::Warning, this, name, QStringLiteral("Unsaved edits"),
                                           QStringLiteral("The following files have been edited but not saved:\n\n") +
                                             edited.join(QLatin1Char('\n')),
                                           TolmMessageBox::SaveAll | TolmMessageBox::DefaultButton,
                                           TolmMessageBox::SaveNone,
                                           TolmMessageBox::Cancel | TolmMessageBox::EscapeButton) & 0xff;
    // An answer of 0, where no known button remains after the mask, is treated like Cancel.
    if (answer == TolmMessageBox::Cancel || answer == 0)
      return false;
    if (answer != TolmMessageBox::SaveNone && !saveAll())
      return false;
  } else if (!saveAll()) {
    // saveAll() runs even when no editor reports changes, and its failure still stops the close.
    return false;
  }
  // Every editor closes; what was to be kept has been saved.
  for (QWidget *editor : editors()) {
    // Clears the mark of unsaved changes, so close() finds nothing left to save. Edits still
    // unsaved here are the ones the user gave up with SaveNone.
    if (auto *code = qobject_cast<CodeEdit *>(editor))
      code->document()->markSaved();
    else
      editor->setProperty("modified", false);
    // Stopping here leaves the editors before this one closed and the solution loaded.
    if (!editor->close())
      return false;
    // Closing a widget may only hide it, so it is also taken out of its group and reported as gone
    // by hand.
    if (WindowGroup *group = WindowGroup::groupOf(editor))
      group->removeWindow(editor);
    editorDestroyed(editor);
  }
  // The connection was made for a project of the closed solution, and the
  // build indicator tells that solution's last build: the status bar shows
  // neither once it is gone.
  if (isTargetConnected())
    connectTargetInterface(nullptr, true, nullptr, QString());
  clearBuildIndicator();
  // The solution goes after its editors, and its path is cleared after that. With the path empty,
  // a later saveSession() returns at once instead of writing a session without files.
  if (explorer && ps && ps->solution())
    explorer->closeSolution();
  clearSolutionWindows();
  editorFields()->solutionPath.clear();
  editorFields()->unreadSession.clear();
  // Building, Running and Stopped were refused at the top. NoState becomes Idle, and any other
  // state is set again unchanged.
  const int remembered = state();
  setState(remembered == NoState ? Idle : remembered);
  return true;
}
