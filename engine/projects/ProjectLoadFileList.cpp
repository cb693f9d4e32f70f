/*
 * Opens load files through the factory, fills in the load address and entry point a file lacks,
 * and appends them to a list. Project loads take these values from the external_ and
 * debug_additional_ properties, command-line loads from the virtual methods. A file belongs to the
 * running method until it is appended, so errors before that release it here; afterwards
 * releaseLoadFiles frees the owned entries.
 */
#include "ProjectLoadFileList.h"

#include "HException.h"
#include "LoadFileFactory.h"
#include "LoadFileInterface.h"
#include "LoadFileList.h"
#include "ProjectSystem.h"

#include <QFileInfo>

namespace {

QString quoted(const QString &text)
{
  return "\"" + text + "\"";
}

// An unset type means the same as "Detect", so both lead to detection by the factory.
bool isDetect(const QString &type)
{
  return type.isEmpty() || type == QLatin1String("Detect");
}

} // namespace

ProjectLoadFileList::ProjectLoadFileList(ProjectSystem *projectSystem) : projects(projectSystem)
{
}

ProjectLoadFileList::~ProjectLoadFileList() = default;

// Base 0 lets the prefix choose the radix: "0x8000" gives 32768 and "010" gives 8, while "08" is
// refused. A value above 0xFFFFFFFF is refused too, and address keeps its old value on failure.
bool ProjectLoadFileList::parseAddress(const QString &text, uint32_t &address)
{
  bool ok = false;
  const qulonglong value = text.trimmed().toULongLong(&ok, 0);
  if (!ok || value > 0xFFFFFFFFull)
    return false;
  address = uint32_t(value);
  return true;
}

// Answers true with 0, so unless a derived class overrides this, loadFiles gives entry point 0 to
// files that have none.
bool ProjectLoadFileList::startAddress(uint32_t &address)
{
  address = 0;
  return true;
}

QString ProjectLoadFileList::fileType()
{
  return QStringLiteral("Detect");
}

// Without a project system or a project the result is a null string, which callers treat like an
// unset property.
QString ProjectLoadFileList::property(ProjectElement *project, const char *name, const QString &configuration,
                                      bool expanded)
{
  if (!projects || !project)
    return QString();
  const QString key = QString::fromLatin1(name);
  return expanded ? projects->expandedPropertyValue(project, key, configuration)
                  : projects->propertyValue(project, key, configuration);
}

LoadFileInterface *ProjectLoadFileList::loadFile(const Path &path, const QString &type)
{
  if (!QFileInfo::exists(path.toString()))
    throw HException(path.fileName() + " does not exist.");
  // A null type never reaches the factory; it ends in the same exception as a type the factory
  // cannot create.
  LoadFileInterface *file = type.isNull() ? nullptr : factory()->create(path.toString(), type);
  if (!file)
    throw HException("Cannot load unknown load file type " + path.fileName());
  return file;
}

LoadFileInterface *ProjectLoadFileList::loadProjectFile(const Path &path, const QString &type, ProjectElement *,
                                                        const QString &)
{
  return loadFile(path, type);
}

QString ProjectLoadFileList::detectFileType(const Path &path, ProjectElement *project, const QString &configuration)
{
  // A type set in the project wins over detection; the factory is asked only when it is empty or
  // "Detect".
  const QString given = property(project, "external_load_file_type", configuration, false);
  if (project && !isDetect(given))
    return given;
  return factory()->formatForFile(path.toString());
}

// Addresses carried by the file win over the project's settings. For a missing load address the
// property comes first, then loadAddress, and having neither is an error.
LoadFileInterface *ProjectLoadFileList::loadMainFile(const Path &path, const QString &type, ProjectElement *project,
                                                     const QString &configuration)
{
  LoadFileInterface *file = loadProjectFile(path, type, project, configuration);
  try {
    if (!file->hasAddresses()) {
      const QString text = property(project, "external_load_address", configuration, false);
      uint32_t address = 0;
      if (!text.isEmpty()) {
        if (!parseAddress(text, address))
          throw HException("bad load address " + quoted(text));
      } else if (!loadAddress(address)) {
        throw HException("No load address specified");
      }
      file->setLoadAddress(address);
    }
    if (!file->hasEntryPoint()) {
      const QString text = property(project, "external_start_address", configuration, false);
      uint32_t address = 0;
      // Unlike the load address, the entry point is optional: an empty or unparsable property
      // leaves it unset without an exception.
      if (!text.isEmpty() && parseAddress(text, address))
        file->setEntryPoint(address);
    }
  } catch (...) {
    // The file is in no list yet, so nobody else could release it.
    factory()->release(file);
    throw;
  }
  return file;
}

// The main file is opened first, so a failure there leaves the list untouched, but it is appended
// last, behind the additional files. When one of those fails, the main file is released here,
// while additional files already appended stay in the list for the caller to release.
LoadFileInterface *ProjectLoadFileList::loadProjectFiles(ProjectElement *project, const QString &configuration,
                                                         LoadFileList &list)
{
  QString name = property(project, "external_build_file_name", configuration, true);
  // An externally built file takes precedence; without one the project's own output file is
  // loaded.
  if (name.isEmpty() && projects)
    name = projects->outputFileName(project, configuration, true);
  const Path path(name);
  const QString type = detectFileType(path, project, configuration);
  LoadFileInterface *main = loadMainFile(path, type, project, configuration);
  try {
    addAdditionalLoadFiles(project, configuration, list, true);
  } catch (...) {
    factory()->release(main);
    throw;
  }
  list.append(main, name, true, true);
  return main;
}

void ProjectLoadFileList::addAdditionalLoadFiles(ProjectElement *project, const QString &configuration,
                                                 LoadFileList &list, bool owned)
{
  // The three tables run in parallel: index i picks the name, type and address of the same slot.
  static const char *const names[4] = {"debug_additional_load_file", "debug_additional_load_file1",
                                       "debug_additional_load_file2", "debug_additional_load_file3"};
  static const char *const types[4] = {"debug_additional_load_file_type", "debug_additional_load_file_type1",
                                       "debug_additional_load_file_type2", "debug_additional_load_file_type3"};
  static const char *const addresses[4] = {"debug_additional_load_file_address", "debug_additional_load_file_address1",
                                           "debug_additional_load_file_address2",
                                           "debug_additional_load_file_address3"};
  for (int i = 0; i < 4; ++i) {
    const QString name = property(project, names[i], configuration, true);
    // An empty slot is skipped and does not end the search, so slots may be filled with gaps.
    if (name.isEmpty())
      continue;
    const Path path(name);
    QString type = property(project, types[i], configuration, false);
    if (isDetect(type))
      type = factory()->formatForFile(path.toString());
    LoadFileInterface *file = loadProjectFile(path, type, project, configuration);
    if (!file->hasAddresses()) {
      const QString text = property(project, addresses[i], configuration, false);
      uint32_t address = 0;
      // Only a non-empty text that does not parse is an error; an empty one loads the file at
      // address 0.
      if (!text.isEmpty() && !parseAddress(text, address)) {
        factory()->release(file);
        throw HException("bad load address " + quoted(text) + " for " + path.fileName());
      }
      file->setLoadAddress(address);
    }
    list.append(file, name, false, owned);
  }
}

void ProjectLoadFileList::releaseLoadFiles(LoadFileList &list)
{
  // Entries that are not owned stay alive for their holder. The list is cleared afterwards so that
  // it keeps no pointers to released files.
  for (const LoadFileList::Entry &entry : list.list())
    if (entry.owned)
      factory()->release(entry.file);
  list.clear();
}

// Goes straight to the factory, so overrides of loadFile and loadProjectFile have no effect here.
// Load address and entry point are asked for once, before the loop, and serve all the paths.
LoadFileInterface *ProjectLoadFileList::loadFiles(const QStringList &paths, LoadFileList &list)
{
  const QString type = fileType();
  uint32_t address = 0, start = 0;
  const bool haveAddress = loadAddress(address);
  const bool haveStart = startAddress(start);
  LoadFileInterface *last = nullptr;
  // Files without addresses of their own all go to the one load address,
  // so a second one would overwrite the first; files that place themselves
  // do not block each other.
  bool addresslessLoaded = false;
  for (const QString &name : paths) {
    const Path path(name);
    QString fileTypeOfPath = type;
    if (fileTypeOfPath == QLatin1String("Detect"))
      fileTypeOfPath = factory()->formatForFile(path.toString());
    if (fileTypeOfPath.isEmpty())
      throw HException("Cannot determine type of file " + quoted(path.fileName()));
    if (!QFileInfo::exists(path.toString()))
      throw HException(path.fileName() + " does not exist.");
    LoadFileInterface *file = factory()->create(path.toString(), fileTypeOfPath);
    if (!file)
      throw HException("Cannot load file " + quoted(path.fileName()));
    if (!file->hasAddresses()) {
      // With two address-less files the first takes the load address and the second throws, after
      // being released because it is not in the list yet. A missing load address matters only once
      // such a file turns up.
      if (addresslessLoaded || !haveAddress) {
        factory()->release(file);
        throw HException(addresslessLoaded ? "only one load file without address information can be specified"
                                           : "no load address specified (-loadaddress option)");
      }
      file->setLoadAddress(address);
      addresslessLoaded = true;
    }
    if (!file->hasEntryPoint() && haveStart)
      file->setEntryPoint(start);
    list.append(file, name, false, true);
    last = file;
  }
  return last;
}
