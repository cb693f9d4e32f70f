#include "SourceCodeControlSystem.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HostPlatform.h"
#include "Process.h"
#include "PropertyClass.h"
#include "SystemMacros.h"

#include <QDomDocument>
#include <QFile>

namespace
{
SourceCodeControlSystem *theSystem = nullptr;
SourceCodeControlSystemProviderInterface *theInterface = nullptr;

// Collects one command's two output streams as bytes; lines() splits them
// as Process splits lines (at "\n", "\r\n" or a lone "\r").
class CollectingProcess : public Process
{
public:
  CollectingProcess() { rawOutput = true; }
  QByteArray output, errors;
  void outputLine(int kind, const char *text) override { (kind == 1 ? output : errors) += QByteArray(text) + '\n'; }
  void outputBytes(int kind, const char *data, size_t size) override
  {
    (kind == 1 ? output : errors).append(data, qsizetype(size));
  }
  static QStringList lines(const QByteArray &bytes)
  {
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c != '\n' && c != '\r')
        continue;
      result << QString::fromLocal8Bit(bytes.mid(start, i - start));
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        ++i;
      start = i + 1;
    }
    if (start < bytes.size())
      result << QString::fromLocal8Bit(bytes.mid(start));
    return result;
  }
};
} // namespace

SourceCodeControlSystem::SourceCodeControlSystem(const QString &installDirectory, EnvironmentSettings *settings)
  : installDirectory_(installDirectory), settings_(settings)
{
}

SourceCodeControlSystem::~SourceCodeControlSystem()
{
  if (theSystem == this)
    theSystem = nullptr;
  setCurrentProvider(nullptr);
  for (Provider *p : providers_) {
    if (p->interface) {
      if (p->release)
        p->release(p->interface);
      else
        delete p->interface;
    }
    if (p->handle)
      unloadLibrary(p->handle);
    delete p;
  }
  qDeleteAll(classes_);
}

SourceCodeControlSystem *SourceCodeControlSystem::instance() { return theSystem; }
void SourceCodeControlSystem::setInstance(SourceCodeControlSystem *system) { theSystem = system; }
SourceCodeControlSystemProviderInterface *SourceCodeControlSystem::currentInterface() { return theInterface; }

void SourceCodeControlSystem::readProviderList()
{
  const QString path = installDirectory_ + QStringLiteral("/bin/scproviders.xml");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("can't read ") + path;
    return;
  }
  QDomDocument document;
  QString message;
  int line = 0;
  if (!document.setContent(&file, &message, &line)) {
    error_ = QStringLiteral("%1(%2): %3").arg(path).arg(line).arg(message);
    return;
  }
  for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    auto *p = new Provider;
    p->name = e.attribute(QStringLiteral("name"));
    p->library = e.attribute(QStringLiteral("dll"));
    p->repositoryName = e.attribute(QStringLiteral("repositoryname"));
    p->browse = e.attribute(QStringLiteral("browse"));
    // The provider's options: "Environment/Source Code Control/..." settings.
    for (QDomElement o = e.firstChildElement(); !o.isNull(); o = o.nextSiblingElement()) {
      const QString name = o.attribute(QStringLiteral("name"));
      if (!name.startsWith(QLatin1String("Environment/Source Code Control/")))
        continue;
      const bool boolean = o.attribute(QStringLiteral("type")) == QLatin1String("Boolean");
      auto *c = new PropertyClass(name, boolean ? PropertyClass::Boolean : PropertyClass::String,
                                  QStringLiteral("Source Control"), p->name, o.attribute(QStringLiteral("title"), name),
                                  o.attribute(QStringLiteral("description")), o.attribute(QStringLiteral("default")));
      // The settings own the classes of the options they define.
      if (settings_ && !settings_->option(name))
        p->options << settings_->defineOption(c, 0);
      else if (settings_) {
        p->options << settings_->option(name);
        delete c;
      } else
        classes_ << c;
    }
    providers_ << p;
  }
}

void SourceCodeControlSystem::loadProviders()
{
  for (Provider *p : providers_)
    loadProvider(*p);
  setCurrentProvider(nullptr);
}

void SourceCodeControlSystem::loadProvider(Provider &provider)
{
  if (provider.handle)
    return;
  QString file = provider.library;
  if (SystemMacros *macros = SystemMacros::instance())
    file = macros->expandMacros({}, file);
  // Only a file of the installation's bin folder: the name may not leave it.
  if (file.isEmpty() || file.contains(QLatin1Char('/')) || file == QLatin1String("..")) {
    error_ = QStringLiteral("provider library '%1' is not a file name").arg(file);
    return;
  }
  const QString path = installDirectory_ + QStringLiteral("/bin/") + file;
  void *handle = loadLibrary(QFile::encodeName(path).constData());
  if (!handle) {
    error_ = QStringLiteral("can't load %1: %2").arg(path, QString::fromLocal8Bit(libraryError()));
    return;
  }
  auto allocate = reinterpret_cast<AllocateSourceCodeControlSystemInterfaceFunction>(
      resolveSymbol(handle, "AllocateSourceCodeControlSystemInterface"));
  auto release = reinterpret_cast<ReleaseSourceCodeControlSystemInterfaceFunction>(
      resolveSymbol(handle, "ReleaseSourceCodeControlSystemInterface"));
  SourceCodeControlSystemProviderInterface *interface = allocate ? allocate() : nullptr;
  if (!interface) {
    if (release)
      release(nullptr);
    unloadLibrary(handle);
    error_ = QStringLiteral("%1 gives no provider").arg(path);
    return;
  }
  provider.handle = handle;
  provider.interface = interface;
  provider.release = release;
  interface->initialise(this);
  for (EnvironmentPropertyValue *option : std::as_const(provider.options))
    interface->setOption(option->propertyClass()->name(), option->propertyValue());
}

SourceCodeControlSystem::Provider *SourceCodeControlSystem::providerFor(const QString &directory, QString &information)
{
  QMutexLocker locked(&SourceControl::lock());
  for (Provider *p : std::as_const(providers_))
    if (p->interface && p->interface->controls(directory, information))
      return p;
  return nullptr;
}

void SourceCodeControlSystem::setCurrentProvider(Provider *provider)
{
  current_ = provider;
  theInterface = provider ? provider->interface : nullptr;
}

void SourceCodeControlSystem::optionChanged(const QString &settingName)
{
  QMutexLocker locked(&SourceControl::lock());
  for (Provider *p : std::as_const(providers_))
    for (EnvironmentPropertyValue *option : std::as_const(p->options))
      if (p->interface && option->propertyClass()->name() == settingName)
        p->interface->setOption(settingName, option->propertyValue());
}

int SourceCodeControlSystem::runCommand(const QStringList &arguments, const QString &workingDirectory)
{
  output_.clear();
  errors_.clear();
  outputBytes_.clear();
  if (transcribing_) {
    if (!workingDirectory.isEmpty())
      transcript_ << QStringLiteral("cd ") + workingDirectory;
    transcript_ << arguments.join(QLatin1Char(' '));
  }
  CollectingProcess process;
  QList<QByteArray> words;
  for (const QString &a : arguments)
    words << a.toLocal8Bit();
  const QByteArray directory = QFile::encodeName(workingDirectory);
  const int status = process.run(words, true, workingDirectory.isEmpty() ? nullptr : directory.constData(), true, true);
  outputBytes_ = process.output;
  output_ = CollectingProcess::lines(process.output);
  errors_ = CollectingProcess::lines(process.errors);
  return status;
}

namespace SourceControl
{
QRecursiveMutex &lock()
{
  static QRecursiveMutex mutex;
  return mutex;
}

QString verb(int code)
{
  static const char *const verbs[] = {"Commit", "Update", "Revert", "Lock", "Unlock",
                                      "Add",    "Remove", "Resolved", "Get"};
  const int c = code & 0x0F;
  return c >= 0 && c <= 8 && (code & ~0x3F) == 0 ? QString::fromLatin1(verbs[c]) : QString();
}

QString actionName(int code)
{
  QString name = QStringLiteral("SourceControl") + verb(code);
  if (code & Immediate)
    name += QStringLiteral("Immediate");
  if (code & Recursive)
    name += QStringLiteral("Recursive");
  return name.left(127);
}

QString immediateSettingKey(int code)
{
  return QStringLiteral("Environment/Source Code Control/Immediate %1").arg(verb(code & 0x0F));
}

QString statusText(int state, int flags)
{
  switch (state) {
  case NotControllable: return QStringLiteral("Not Controllable");
  case Unknown: return QStringLiteral("Unknown at Present");
  case NotControlled: return QStringLiteral("Not Controlled");
  default: break;
  }
  if (flags & SourceControlFlags::Modified)
    return QStringLiteral("Modified");
  if (flags & SourceControlFlags::UpdateAvailable)
    return QStringLiteral("Update Available");
  if (flags & SourceControlFlags::Added)
    return QStringLiteral("Added");
  if (flags & SourceControlFlags::Removed)
    return QStringLiteral("Removed");
  return QStringLiteral("Clean");
}

int overlay(int state, int flags)
{
  if (state != Controlled)
    return NoOverlay;
  if (flags & SourceControlFlags::Conflict)
    return ConflictMark;
  if (flags & SourceControlFlags::Modified)
    return ModifiedMark;
  if (flags & SourceControlFlags::UpdateAvailable)
    return UpdateMark;
  return NoOverlay;
}

bool commandApplies(int command, int state, int flags, bool fileExists, bool lockingAvailable)
{
  using namespace SourceControlFlags;
  if (state == NotControllable || state == Unknown)
    return false;
  if (state == NotControlled)
    return command == Add && fileExists;
  const bool conflict = flags & Conflict;
  const bool changed = flags & (Modified | Removed | Added);
  switch (command) {
  case Commit: return !conflict && changed;
  case Update: return flags & UpdateAvailable;
  case Revert: return conflict || changed;
  case Lock: return lockingAvailable && !(flags & Locked);
  case Unlock: return lockingAvailable && (flags & Locked);
  case Remove: return !(flags & Modified);
  case Resolved: return conflict;
  case Get: return true;
  default: return false;
  }
}

QString normaliseRepositoryPath(const QString &text)
{
  QString s = text;
  while (s.contains(QLatin1String("//")))
    s.replace(QLatin1String("//"), QLatin1String("/"));
  if (s.startsWith(QLatin1Char('/')))
    s.remove(0, 1);
  if (s.endsWith(QLatin1Char('/')))
    s.chop(1);
  return s;
}

bool relativeRepositoryPath(const QString &root, const QString &path, QString &relative)
{
  const QString r = normaliseRepositoryPath(root), p = normaliseRepositoryPath(path);
  if (r.isEmpty()) { // the root of the file system
    relative = p;
    return true;
  }
  if (r == p) {
    relative.clear();
    return true;
  }
  if (p.startsWith(r + QLatin1Char('/'))) {
    relative = p.mid(r.size() + 1);
    return true;
  }
  return false;
}
} // namespace SourceControl
