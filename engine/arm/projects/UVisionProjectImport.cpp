/*
 * Turns the target, group and file elements of uVision projects into nodes and property values of
 * one solution. Both entry points create the solution, let importTargets fill it once per project
 * file, and pass it to finishSolution, which writes it or, after a cancel, discards it. Within
 * importTargets the first target creates the project and, for an executable, its template body;
 * later targets add their settings and the files that are still lacking. Elements the walk does
 * not read go to the report of the shared import object.
 */
#include "UVisionProjectImport.h"

#include "ProjectElement.h"
#include "ProjectImport.h"
#include "ProjectSystem.h"
#include "ProjectTemplates.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Takes the values meant for a project or file as a whole rather than for one target.
const QString common = QStringLiteral("Common");

// Cuts at the first dot, so project.backup.uvproj gives project. The result names the solution and
// also the project made from a file.
QString solutionName(const QString &path)
{
  return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

QString directoryOf(const QString &path)
{
  return QFileInfo(path).absolutePath();
}

// Matches forward slashes only, so the text must have gone through normalisePath first:
// ../portable/RVDS/ARM_CM4F becomes ../portable/GCC/ARM_CM4F, while the same path with backslashes
// would pass unchanged.
QString portableGCC(QString path)
{
  if (path.contains(QLatin1String("portable/RVDS")))
    path.replace(QLatin1String("portable/RVDS"), QLatin1String("portable/GCC"));
  return path;
}

QDomElement path(const QDomElement &from, const QStringList &tags)
{
  QDomElement e = from;
  for (const QString &tag : tags)
    e = ProjectImport::childElement(e, tag);
  return e;
}

// Semicolons for the separators of a definitions text.
QString definitions(QString text)
{
  // Separators are replaced one for one, so a comma followed by a blank leaves an empty entry: "A,
  // B" becomes "A;;B".
  text.replace(QLatin1Char(','), QLatin1Char(';'));
  text.replace(QLatin1Char(' '), QLatin1Char(';'));
  return text;
}

} // namespace

QString UVisionProjectImport::importProject(const QString &filePath)
{
  ProjectSystem &system = import_.system();
  // Read before newSolution, so that an unreadable file throws while no solution has been created
  // yet.
  const QDomDocument document = ProjectImport::readXMLDocument(filePath);
  ProjectElement *solution = system.newSolution(solutionName(filePath), directoryOf(filePath));
  const bool done = importTargets(filePath, document, solution);
  return import_.finishSolution(solution, done);
}

QString UVisionProjectImport::importWorkspace(const QString &filePath)
{
  ProjectSystem &system = import_.system();
  const QDomDocument workspace = ProjectImport::readXMLDocument(filePath);
  ProjectElement *solution = system.newSolution(solutionName(filePath), directoryOf(filePath));
  const QDomElement root = ProjectImport::childElement(workspace, QStringLiteral("ProjectWorkspace"));
  import_.noteUnread(filePath, root, {"SchemaVersion", "Header", "WorkspaceName", "project"});
  // Projects may sit inside group elements, so the search goes to any depth.
  for (const QDomElement &project : ProjectImport::descendantElements(root, QStringLiteral("project"))) {
    QString projectPath = ProjectImport::normalisePath(ProjectImport::childText(project, QStringLiteral("PathAndName")));
    if (projectPath.isEmpty())
      continue;
    // A relative path counts from the workspace's own directory, not from the current directory of
    // the process.
    if (QFileInfo(projectPath).isRelative())
      projectPath = directoryOf(filePath) + QLatin1Char('/') + projectPath;
    const QDomDocument document = ProjectImport::readXMLDocument(projectPath);
    // A cancel in one project gives up the whole workspace, including the projects already
    // imported.
    if (!importTargets(projectPath, document, solution))
      return import_.finishSolution(solution, false);
  }
  return import_.finishSolution(solution, true);
}

bool UVisionProjectImport::importTargets(const QString &filePath, const QDomDocument &document,
                                         ProjectElement *solution)
{
  ProjectSystem &system = import_.system();
  const QDomElement projectElement = document.documentElement();
  import_.noteUnread(filePath, projectElement, {"SchemaVersion", "Header", "Targets"});
  const QList<QDomElement> targets =
      ProjectImport::childElements(ProjectImport::childElement(projectElement, QStringLiteral("Targets")),
                                   QStringLiteral("Target"));
  // Collected ahead of the main loop because the first target already needs the whole list, for
  // the configurations and, joined as in "Debug;Flash", for the template.
  QStringList names;
  for (const QDomElement &target : targets) {
    const QString name = ProjectImport::childText(target, QStringLiteral("TargetName"));
    if (!name.isEmpty())
      names << name;
  }
  const QString configurations = names.join(QLatin1Char(';'));
  const QString projectName = solutionName(filePath);
  ProjectElement *project = nullptr;
  QStringList importedPaths;

  for (const QDomElement &target : targets) {
    import_.noteUnread(filePath, target, {"TargetName", "ToolsetNumber", "ToolsetName", "pCCUsed",
                                          "pArmCC", "pAsmArmCC", "uAC6", "TargetOption", "Groups"});
    const QDomElement option = ProjectImport::childElement(target, QStringLiteral("TargetOption"));
    import_.noteUnread(filePath, option, {"TargetCommonOption", "TargetArmAds", "CommonProperty"});
    const QDomElement commonOption = ProjectImport::childElement(option, QStringLiteral("TargetCommonOption"));
    const QDomElement ads = ProjectImport::childElement(option, QStringLiteral("TargetArmAds"));
    import_.noteUnread(filePath, ads, {"ArmAdsMisc", "Cads"});
    const QDomElement cads = ProjectImport::childElement(ads, QStringLiteral("Cads"));
    import_.noteUnread(filePath, cads, {"VariousControls"});
    const QDomElement controls = ProjectImport::childElement(cads, QStringLiteral("VariousControls"));
    import_.noteUnread(filePath, controls, {"IncludePath", "Define", "Undefine"});

    const QString configuration =
        ProjectImport::settingsConfiguration(ProjectImport::childText(target, QStringLiteral("TargetName")));
    const bool library = ProjectImport::childText(commonOption, QStringLiteral("CreateLib")) == QLatin1String("1");
    // Must be taken before project is set below, since the template and core steps further down
    // still depend on it.
    const bool first = project == nullptr;
    if (first) {
      // The first target alone decides whether the project is a library or an executable.
      project = system.newProject(solution, projectName, directoryOf(filePath),
                                  library ? QStringLiteral("Library") : QStringLiteral("Executable"));
      for (const QString &name : names)
        ProjectTemplates::configurationOf(system, solution, name);
      system.reindex();
    }
    // A library takes no device template, which is why its core type is set by hand in the next
    // block.
    if (!library && first) {
      if (!import_.instantiateDeviceTemplate(ProjectImport::childText(commonOption, QStringLiteral("Device")),
                                             solution, project, configurations))
        return false;
    }
    if (library) {
      if (first) {
        QString core = ProjectImport::childText(path(ads, {"ArmAdsMisc"}), QStringLiteral("AdsCpuType"));
        // The core name may come in quotes, which are not part of the property's value.
        core.remove(QLatin1Char('"'));
        system.setLocalValue(project, QStringLiteral("arm_core_type"), common, core);
      }
      // normalisePath drops the directory's trailing slash, so exactly one is put back: "out\" and
      // "drv" give "out/drv", then "out/drv.lib".
      QString output = ProjectImport::normalisePath(ProjectImport::childText(commonOption, QStringLiteral("OutputDirectory"))) +
                       QLatin1Char('/') + ProjectImport::childText(commonOption, QStringLiteral("OutputName"));
      if (!output.endsWith(QLatin1String(".lib")))
        output += QStringLiteral(".lib");
      system.setLocalValue(project, QStringLiteral("build_output_file_name"), configuration, output);
    }

    QStringList includes;
    // The list is normalised as one text, so only a slash at its very end is removed; those before
    // a semicolon stay.
    for (const QString &part : ProjectImport::normalisePath(ProjectImport::childText(controls, QStringLiteral("IncludePath")))
                                   .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString entry = portableGCC(ProjectImport::simplified(part));
      if (!entry.isEmpty())
        includes << entry;
    }
    // The CMSIS directory accompanies a target's own paths; a target without include paths gets no
    // value at all.
    if (!includes.isEmpty())
      import_.setImportedList(project, QStringLiteral("c_user_include_directories"), configuration,
                           QStringLiteral("$(PackagesDir)/CMSIS_4/CMSIS/Include;") + includes.join(QLatin1Char(';')));
    const QString defines = definitions(ProjectImport::childText(controls, QStringLiteral("Define")));
    if (!defines.isEmpty())
      import_.setImportedList(project, QStringLiteral("c_preprocessor_definitions"), configuration, defines);
    const QString undefines = definitions(ProjectImport::childText(controls, QStringLiteral("Undefine")));
    if (!undefines.isEmpty())
      import_.setImportedList(project, QStringLiteral("c_preprocessor_undefinitions"), configuration, undefines);

    // Targets usually repeat the same groups, so folders are reused and the project ends up with
    // the union of the files. A file's properties come from the first target that lists it.
    for (const QDomElement &group : ProjectImport::descendantElements(target, QStringLiteral("Group"))) {
      import_.noteUnread(filePath, group, {"GroupName", "Files"});
      const QString groupName = ProjectImport::childText(group, QStringLiteral("GroupName"));
      if (groupName.isEmpty())
        continue;
      ProjectElement *folder = system.findOrCreateFolder(project, groupName, QString());
      for (const QDomElement &file : ProjectImport::descendantElements(group, QStringLiteral("File"))) {
        import_.noteUnread(filePath, file, {"FileName", "FileType", "FilePath"});
        const QString filePathText = portableGCC(ProjectImport::normalisePath(ProjectImport::childText(file, QStringLiteral("FilePath"))));
        if (filePathText.isEmpty())
          continue;
        // Compared after the path has been rewritten, since that is the form stored in the node.
        if (ProjectSystem::findFileChild(folder, filePathText))
          continue;
        auto *node = new ProjectElement("file");
        ProjectSystem::appendChild(folder, node);
        ProjectSystem::setFileName(node, filePathText);
        importedPaths << filePathText;
        const QString type = ProjectImport::childText(file, QStringLiteral("FileType"));
        // Type 2 stays visible in its folder but is left out of the build, and type 4 is marked as
        // a library. Other types get no property.
        if (type == QLatin1String("2"))
          system.setLocalValue(node, QStringLiteral("build_exclude_from_build"), common, QStringLiteral("Yes"));
        else if (type == QLatin1String("4"))
          system.setLocalValue(node, QStringLiteral("file_type"), common, QStringLiteral("Library"));
      }
    }
  }
  // Waits until the loop is over, because a template file may be replaced by a file that only the
  // last target lists. A document without targets has no project, so there is nothing to replace.
  if (project) {
    import_.dropTemplateFilesReplacedBy(project, importedPaths);
    system.reindex();
  }
  return true;
}
