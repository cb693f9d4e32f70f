// Files the user starts from: the user tools file (made from a built-in
// text on first use), and the menu commands that open a file or folder the
// command's menu text names.

#include "TolmWindow.h"

#include "Bookmark.h"
#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "LocationOpener.h"
#include "NewFileDialog.h"
#include "ProductIdentity.h"
#include "ProjectIcons.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "QTxProcess.h"
#include "SystemMacros.h"
#include "TolmAction.h"
#include "WindowGroup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The runner lives in a function-local static reached by reference, so setFileManagerRunner
// assigns the very object that openInFileExplorer tests. It is shared by the whole process, not
// kept per window, and while it is empty showInFileManager is used.
std::function<bool(const QString &)> &fileManager()
{
  static std::function<bool(const QString &)> run;
  return run;
}

// Shared the same way as the file manager runner; while it is empty, showNewFileDialog runs the
// dialog with exec().
std::function<int(NewFileDialog &)> &dialogRunnerForNewFile()
{
  static std::function<int(NewFileDialog &)> run;
  return run;
}

// Passes an empty set of project macros, so only what SystemMacros itself knows is replaced.
// Without a SystemMacros instance the text comes back unchanged, macro references included.
QString expandGlobal(const QString &text)
{
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros->expandMacros({}, text) : text;
}

} // namespace

// The text passes through two levels of escaping: C++ turns \\s into \s, and an XML reader turns
// &amp;PC-lint into &PC-lint, whose ampersand marks the menu accelerator. The $(...) references
// are written to the file as they stand, since openToolsDotXML does not expand this text.
const QString &TolmWindow::defaultToolsText()
{
  static const QString text = QStringLiteral(
      "<tools>\n"
      "\n"
      "  <!-- PC-lint - https://pclintplus.com/ -->\n"
      "\n"
      "  <if host_os=\"win\">\n"
      "    <item name=\"Tool.PClint\">\n"
      "      <menu>&amp;PC-lint (Unit Check)</menu>\n"
      "      <text>PC-lint (Unit Check)</text>\n"
      "      <tip>Run a PC-lint unit checkout on the selected file or folder</tip>\n"
      "      <key>Ctrl+L, Ctrl+P</key>\n"
      "      <match>*.c;*.cpp</match>\n"
      "      <message>Linting</message>\n"
      "      <commands>\n"
      "        &quot;$(LINTDIR)/lint-nt&quot; -v -incvar(__MV_ARM) -i$(LINTDIR)/lnt co-mv-arm.lnt lib-vmk.lnt "
      "$(DEFINES) $(INCLUDES) -D__GNUC__ -u -b +macros +macros -w2 -e537 +fie +ffn -width(0,4) -hF1 "
      "&quot;-format=%f:%l:%C:\\s%t:\\s%m [-e%n]&quot; &quot;$(InputPath)&quot;\n"
      "      </commands>\n"
      "    </item>\n"
      "  </if>\n"
      "\n"
      "</tools>");
  return text;
}

void TolmWindow::setNewFileDialogRunner(const std::function<int(NewFileDialog &)> &runner)
{
  dialogRunnerForNewFile() = runner;
}

void TolmWindow::setFileManagerRunner(const std::function<bool(const QString &)> &runner) { fileManager() = runner; }

// A null result does not by itself mean failure: it is also returned when the installed opener has
// shown the file. Only an editor created here is returned, and errors have already been shown to
// the user.
QWidget *TolmWindow::openTextDocument(const QString &path)
{
  // Through the editors' opener where one is installed.
  if (LocationOpener *opener = locationOpener()) {
    if (!opener->openLocation(Bookmark(path, 0)))
      showError(QStringLiteral("Cannot open \"%1\"").arg(path));
    return nullptr;
  }
  auto *edit = new CodeEdit(this);
  // Loading comes before docking, so a file that cannot be read leaves no empty editor in the
  // window group.
  if (!edit->document()->load(Path(path))) {
    delete edit;
    showError(QStringLiteral("Cannot open \"%1\"").arg(path));
    return nullptr;
  }
  // The name and title are the bare file name: /work/src/main.c gives main.c.
  edit->setObjectName(QFileInfo(path).fileName());
  edit->setWindowTitle(edit->objectName());
  if (WindowGroup *group = dockSite(QStringLiteral("DockEditLeft"))) {
    group->addWindow(edit, 0);
    group->showWidget(edit, true);
  }
  return edit;
}

// Works on the same path from which createTools reads the user's tools. An existing file is only
// opened, never overwritten with the default text.
void TolmWindow::openToolsDotXML()
{
  const QString path = expandGlobal(QStringLiteral("$(TolmUserDir)/tools.xml"));
  if (QFileInfo::exists(path)) {
    // The user's own file, whatever it holds now.
    openTextDocument(path);
    return;
  }
  // A new user's folder may not be there yet.
  QDir().mkpath(QFileInfo(path).absolutePath());
  auto *edit = new CodeEdit(this);
  // Gives the new document its path without reading anything, so that save() below knows where to
  // write.
  edit->document()->setFileName(Path(path));
  edit->setText(defaultToolsText());
  // Saving at once puts the file on disk, so the next call takes the branch for an existing file.
  // A folder that could not be created also shows up here, as the result of mkpath is not checked.
  if (!edit->save()) {
    delete edit;
    showError(QStringLiteral("Cannot write \"%1\"").arg(path));
    return;
  }
  edit->setObjectName(QFileInfo(path).fileName());
  edit->setWindowTitle(edit->objectName());
  if (WindowGroup *group = dockSite(QStringLiteral("DockEditLeft"))) {
    group->addWindow(edit, 0);
    group->showWidget(edit, true);
  }
  edit->setFocus();
}

void TolmWindow::openInFileEditor()
{
  // The path comes from the action that sent the signal; called directly, without a sender, the
  // slot does nothing.
  auto *action = qobject_cast<TolmAction *>(sender());
  if (!action)
    return;
  // Only global macros are expanded here, whereas openInFileExplorer also applies those of the
  // active project.
  openTextDocument(expandGlobal(action->menuTextArgument()));
}

void TolmWindow::openInFileExplorer()
{
  auto *action = qobject_cast<TolmAction *>(sender());
  if (!action)
    return;
  QString path = action->menuTextArgument();
  ProjectSystem *ps = ProjectSystem::instance();
  // Project macros need a loaded solution, an active project and a SystemMacros instance; if one
  // is absent, the path goes on unexpanded to the global step.
  if (ps && ps->solution())
    if (ProjectElement *project = activeProject())
      if (SystemMacros *macros = SystemMacros::instance())
        path = macros->expandMacros(ps->macros(project, buildConfiguration()), path, false, false);
  // Runs second, on whatever the project's macros have left in the path.
  path = expandGlobal(path);
  if (fileManager())
    fileManager()(path);
  else
    showInFileManager(Path(path));
}

// The rows are added to the dialog in this order. With hasCSupport() there are nine; without it
// the C++ row is dropped, leaving eight, and the header row's description speaks of C alone.
QList<NewFileTemplate> TolmWindow::newFileTemplates()
{
  const QPixmap source = ProjectIcons::pixmap(ProjectIcons::SourceFile);
  const QPixmap header = ProjectIcons::pixmap(ProjectIcons::HeaderFile);
  const QPixmap assembly = ProjectIcons::pixmap(ProjectIcons::File);
  const QPixmap include = ProjectIcons::pixmap(ProjectIcons::Property);
  const QPixmap script = ProjectIcons::pixmap(ProjectIcons::Star);
  const QPixmap text = ProjectIcons::pixmap(ProjectIcons::File);
  QList<NewFileTemplate> rows;
  const QString c = QStringLiteral("C"), as = QStringLiteral("Assembly"), misc = QStringLiteral("Miscellaneous");
  if (hasCSupport())
    rows.append({c, QStringLiteral("C++ File"), QStringLiteral("Creates a C++ source file."), QStringLiteral("cpp"), source});
  rows.append({c, QStringLiteral("C File"), QStringLiteral("Creates a C source file."), QStringLiteral("c"), source});
  if (hasCSupport())
    rows.append({c, QStringLiteral("Header File"), QStringLiteral("Creates a C/C++ header file."), QStringLiteral("h"), header});
  else
    rows.append({c, QStringLiteral("Header File"), QStringLiteral("Creates a C header file."), QStringLiteral("h"), header});
  rows.append({as, QStringLiteral("Assembly File"), QStringLiteral("Creates an assembly language source file."),
               QStringLiteral("asm"), assembly});
  // Differs from the row before only in its extension, s instead of asm.
  rows.append({as, QStringLiteral("Assembly File"), QStringLiteral("Creates an assembly language source file."),
               QStringLiteral("s"), assembly});
  rows.append({as, QStringLiteral("Include File"), QStringLiteral("Creates an assembly language include file."),
               QStringLiteral("inc"), include});
  rows.append({misc, QStringLiteral("JavaScript File"), QStringLiteral("Creates a JavaScript file."), QStringLiteral("js"), script});
  rows.append({misc, QStringLiteral("XML File"), QStringLiteral("Creates an XML file."), QStringLiteral("xml"), text});
  rows.append({misc, QStringLiteral("Text File"), QStringLiteral("Creates a text file."), QStringLiteral("txt"), text});
  return rows;
}

void TolmWindow::prepareNewFileDialog(NewFileDialog *) {}

void TolmWindow::showNewFileDialog(ProjectElement *target)
{
  NewFileDialog dialog(this, target);
  prepareNewFileDialog(&dialog);
  for (const NewFileTemplate &entry : newFileTemplates())
    dialog.addTemplate(entry);
  // Comes after the loop so that the templates are already in the dialog when it preselects.
  dialog.preselect();
  // An installed runner must return TolmDialog::Ok for acceptance, because its result is tested
  // just as that of exec() is.
  const int result = dialogRunnerForNewFile() ? dialogRunnerForNewFile()(dialog) : dialog.exec();
  if (result == TolmDialog::Ok && !dialog.createdPath().isEmpty())
    openTextDocument(dialog.createdPath());
}
