/*
 * Supplies what the project tests share: printers for Qt texts, a project system with a small
 * fixed set of property classes, and helpers that write files and build node trees in memory. The
 * project system creates its property classes in the constructor and owns them, while its queries
 * hand out raw pointers to them. TreeBuilder only refers to a project system, which has to outlive
 * it. A tree starts with solution(), and the other helpers hang nodes below it; those that add a
 * solution or a project also reindex, while folders and files are just appended.
 */
#pragma once

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "StandardProjectSystem.h"
#include "SystemMacros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
  *out << '"' << text.toStdString() << '"';
}
// googletest finds PrintTo through the namespace of its argument, so both overloads stand inside
// the Qt namespace macros, which matter when Qt is built with a namespace of its own.
inline void PrintTo(const QStringList &list, std::ostream *out)
{
  *out << '{';
  // The separator is empty for index 0, so two entries print as {"a", "b"} and an empty list as
  // {}.
  for (int i = 0; i < list.size(); ++i)
    *out << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
  *out << '}';
}
QT_END_NAMESPACE

// A small toolchain over the standard project system: it registers the few
// toolchain properties the queries read, gives one compiler class and one
// class per project type, and names outputs by build kind.
class TestProjectSystem : public StandardProjectSystem
{
public:
  // Static, like projectTypes, because the constructor calls both in its initializer list, before
  // the base class exists.
  static QStringList fileTypes()
  {
    return {QStringLiteral("C"), QStringLiteral("C++"), QStringLiteral("Assembly"),
            QStringLiteral("Header"), QStringLiteral("Linker Script")};
  }
  // The order counts: the constructor makes one type class per entry, and
  // projectTypePropertyClasses uses the position here as its index.
  static QStringList projectTypes()
  {
    return {QStringLiteral("Executable"), QStringLiteral("Library"), QStringLiteral("Object file"),
            QStringLiteral("Staging"), QStringLiteral("Combining"),
            QStringLiteral("Externally Built Executable"),
            QStringLiteral("Externally Built Library")};
  }

  TestProjectSystem()
    : StandardProjectSystem(fileTypes(), projectTypes(),
                            QStringLiteral("$(TolmDir)/targets/project_templates.xml"))
  {
    // Creates a class, stores it in classes and registers the raw pointer. That pointer stays
    // valid when the vector grows, since only the unique_ptr moves and not the object it owns.
    // Without a third argument the default is an empty text.
    auto add = [&](const char *name, int type, const char *defaultValue = "") {
      classes.emplace_back(new PropertyClass(QString::fromLatin1(name), type, QString(), QString(),
                                             QString::fromLatin1(name), QString(),
                                             QString::fromLatin1(defaultValue)));
      registerPropertyClass(classes.back().get());
      return classes.back().get();
    };
    add("external_link_command", PropertyClass::String);
    add("external_build_file_name", PropertyClass::FileName);
    add("linker_map_file", PropertyClass::Boolean, "No");
    add("linker_output_format", PropertyClass::Enumeration, "None");
    add("linker_post_build_command_output_file", PropertyClass::FileName);
    add("linker_post_build_command_wd", PropertyClass::DirPath, "$(ProjectDir)");
    add("linker_memory_map_file", PropertyClass::FileName);
    add("linker_section_placement_file", PropertyClass::FileName);
    add("unity_build_file_name", PropertyClass::FileName);
    add("unity_build_exclude_filter", PropertyClass::String);
    add("c_preprocessor_definitions", PropertyClass::StringList);
    add("c_user_include_directories", PropertyClass::DirPathList);
    add("c_additional_options", PropertyClass::StringList);
    add("c_only_additional_options", PropertyClass::StringList);
    add("cpp_only_additional_options", PropertyClass::StringList);
    add("asm_additional_options", PropertyClass::StringList);
    add("compile_pre_build_command", PropertyClass::BuildCommand);
    add("compile_pre_build_command_output_file_name", PropertyClass::FileName);
    add("compile_pre_build_command_wd", PropertyClass::DirPath);
    add("compile_post_build_command", PropertyClass::BuildCommand);
    add("compile_post_build_command_wd", PropertyClass::DirPath);
    // These three pointers are kept because the overrides below add them to the compiler, C++ and
    // assembler lists.
    gcc_optimization = add("gcc_optimization_level", PropertyClass::String, "None");
    cpp_rtti = add("cpp_enable_rtti", PropertyClass::Boolean, "Yes");
    asm_option = add("asm_source_options", PropertyClass::String);
    // The type classes are not registered; they are handed out by projectTypePropertyClasses.
    // Their names carry a prefix, as in "type: Library".
    for (const QString &type : projectTypes())
      typeClasses.emplace_back(new PropertyClass(QStringLiteral("type: ") + type,
                                                 PropertyClass::String, QString(), QString(),
                                                 type, QString(), QString()));
  }

  QString objectFileExtension() const override { return objectExtension; }
  QString libraryFileExtension() const override { return QStringLiteral(".a"); }
  QString executableFileExtension() const override { return QStringLiteral(".elf"); }
  // The kind of build decides the name. The caller's bool is ignored and false is passed on, so
  // both values give the same result.
  QString outputFileName(ProjectElement *node, const QString &configuration, bool) override
  {
    return outputFileOfKind(buildKind(node, configuration), node, configuration, false);
  }
  // Appends to the caller's list without clearing it, so earlier entries stay and a second call on
  // the same list adds the class again. The C++ and assembler variants work the same way.
  PropertyClassList &compilerPropertyClasses(ProjectElement *, const QString &,
                                             PropertyClassList &list) override
  {
    return list << gcc_optimization;
  }
  PropertyClassList &cppPropertyClasses(ProjectElement *, const QString &,
                                        PropertyClassList &list) override
  {
    return list << cpp_rtti;
  }
  PropertyClassList &assemblerPropertyClasses(ProjectElement *, const QString &,
                                              PropertyClassList &list) override
  {
    return list << asm_option;
  }
  void projectTypePropertyClasses(ProjectElement *, const QString &, PropertyClassList &list,
                                  const QString &projectType) override
  {
    // An unknown type gives -1 and leaves the list as it was. "Staging" is at position 3, so
    // typeClasses[3] is added.
    int at = int(projectTypes().indexOf(projectType));
    if (at >= 0)
      list << typeClasses[size_t(at)].get();
  }
  // No toolchain: nothing to preprocess with.
  QString preprocessCommand(ProjectElement *, const QString &, Builder *) override
  {
    return QString();
  }
  QStringList preprocessorArguments(ProjectElement *, const QString &) override
  {
    return QStringList();
  }
  void additionalOutputFiles(ProjectElement *, const QString &, int kind,
                             const QString &absoluteOutput, QStringList &files) override
  {
    // The suffix is added to the full name and does not replace the extension: app.elf also yields
    // app.elf.lst. Other kinds of build add nothing.
    if (kind == ExecutableBuild)
      files << absoluteOutput + QStringLiteral(".lst");
  }

  // A plain member, so a test can assign another extension, which objectFileExtension returns from
  // then on.
  QString objectExtension = QStringLiteral(".o");
  PropertyClass *gcc_optimization;
  PropertyClass *cpp_rtti;
  PropertyClass *asm_option;
  // Owns the registered classes; the three pointers above refer to objects held here and must not
  // be used once they are removed.
  std::vector<std::unique_ptr<PropertyClass>> classes;
  std::vector<std::unique_ptr<PropertyClass>> typeClasses;
};

// Writes a file for a test, making its directory.
inline bool writeTestFile(const QString &path, const QByteArray &text)
{
  // The result of mkpath is not tested, as a directory that is still missing makes the open fail.
  // WriteOnly truncates an existing file, so the text replaces the old content, and a short write
  // returns false.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Tree building for tests.
struct TreeBuilder
{
  explicit TreeBuilder(ProjectSystem &system) : ps(system) {}

  // A loaded solution at the path (not written anywhere).
  ProjectElement *solution(const QString &file, const QString &name = QStringLiteral("S"))
  {
    // Name and path are set before setSolution, so the system receives a root that already has
    // both.
    auto *root = new ProjectElement("solution");
    ProjectSystem::setName(root, name);
    root->setPath(Path(file));
    ps.setSolution(root);
    return root;
  }
  ProjectElement *subSolution(ProjectElement *parent, const QString &name)
  {
    auto *node = new ProjectElement("solution");
    ProjectSystem::setName(node, name);
    if (parent)
      node->setPath(parent->path);
    ProjectSystem::appendChild(parent, node);
    // Reindexing has to follow the append, otherwise the index would be built from a tree without
    // the new node.
    ps.reindex();
    return node;
  }
  ProjectElement *project(ProjectElement *parent, const QString &name)
  {
    auto *node = new ProjectElement("project");
    ProjectSystem::setName(node, name);
    ProjectSystem::appendChild(parent, node);
    ps.reindex();
    return node;
  }
  ProjectElement *folder(ProjectElement *parent, const QString &name)
  {
    auto *node = new ProjectElement("folder");
    ProjectSystem::setName(node, name);
    ProjectSystem::appendChild(parent, node);
    return node;
  }
  ProjectElement *file(ProjectElement *parent, const QString &fileName)
  {
    auto *node = new ProjectElement("file");
    ProjectSystem::appendChild(parent, node);
    // The name is set after the append, so setFileName runs on a node that already has its parent;
    // the other helpers name the node first.
    node->setFileName(fileName);
    return node;
  }
  // Sets a value directly (no log).
  void set(ProjectElement *node, const QString &configuration, const QString &name,
           const QString &value)
  {
    ps.setLocalValue(node, name, configuration, value);
  }
  ProjectElement *configuration(ProjectElement *solution, const QString &name,
                                const QString &inherits = QString(), bool hidden = false)
  {
    ProjectElement *c = ps.newConfiguration(solution, name);
    // Tests for null and not for empty: the default argument leaves the attribute out, while an
    // empty but non-null text still writes it.
    if (!inherits.isNull())
      ProjectSystem::setAttribute(c, QStringLiteral("inherited_configurations"), inherits);
    if (hidden)
      ProjectSystem::setAttribute(c, QStringLiteral("hidden"), QStringLiteral("Yes"));
    // Runs after the attributes are written, because a rebuild before that would miss the new
    // inheritance.
    ProjectSystem::rebuildInheritedConfigurations(solution);
    return c;
  }

  ProjectSystem &ps;
};
