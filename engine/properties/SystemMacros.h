#pragma once

#include "PropertyClass.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class Path;

// The process-wide macro table: the built-in system macros, the global
// macros (command line, settings, package manager) and the $(name)
// expansion every subsystem uses with its own local macros.  As a list it
// holds one definition for each macro defined with a description, which
// property grids show as the system macro rows; it owns them.
class SystemMacros : public PropertyClassList
{
public:
  typedef QMap<QString, QString> MacroMap;

  // Who defines a global macro.  Macros that installed packages define may
  // not replace the macros that locate the installation (isProtectedMacro).
  enum MacroOrigin
  {
    UserMacro,
    PackageMacro
  };

  // Defines the built-in system macros; the first table made becomes the
  // process's table (instance()).
  SystemMacros();
  SystemMacros(const SystemMacros &) = delete;
  SystemMacros &operator=(const SystemMacros &) = delete;
  ~SystemMacros();

  static SystemMacros *instance();

  // Sets a system macro.  With a description the macro is listed; defining
  // a listed macro again updates its listed description.
  void setMacro(const QString &name, const QString &value, const QString &description = QString());
  void setMacro(const QString &name, const Path &value, const QString &description = QString());
  // The stored system value (empty when undefined; date and time names
  // give their stored empty value).
  QString systemMacro(const QString &name) const;
  MacroMap systemMacros() const { return system_; }
  MacroMap globalMacros() const { return global_; }

  // A non-empty value defines or replaces the global macro, an empty one
  // removes it.  A package may not define a protected name: the call is
  // refused with a warning and false.
  bool setGlobalMacro(const QString &name, const QString &value, MacroOrigin origin = UserMacro);
  // Replaces the whole global map (the settings' "Global Macros" list).
  void setGlobalMacros(const MacroMap &macros) { global_ = macros; }
  // Names of the built-in macros that locate the installation, the user's
  // directories, the packages and the programs.
  static bool isProtectedMacro(const QString &name);

  // A copy of a with every entry of b set (b wins).
  static MacroMap mergeMacros(const MacroMap &a, const MacroMap &b);
  // "name=value" items; no "=" gives an empty value; later items win.
  static MacroMap macrosFromList(const QStringList &items);

  // Expands $(name), $(name:default) (default expanded again),
  // $(name::default) (not expanded) and "$$", looking names up in the local
  // map, then the global and then the system macros as allowed.  Always
  // terminates: when a repeated pass changes nothing, or the passes or the
  // text grow past their bounds, the text is left as written with a warning.
  QString expandMacros(const MacroMap &local, const QString &text, bool useGlobal = true,
                       bool useSystem = true) const;

  // The clock the date and time macros read; null restores the real one.
  void setClock(QDateTime (*clock)()) { clock_ = clock; }
  // How often a date or time macro has read the clock in this process.
  static int clockReads();

  // The host's values of the host macros.
  static QString hostArchitecture();

  static constexpr int maximumPasses = 32;
  static constexpr int maximumExpandedLength = 1 << 20;

  const QChar macroCharacter = QLatin1Char('$');

private:
  bool lookUp(const MacroMap &local, const QString &name, bool useGlobal, bool useSystem,
              QString &value) const;

  MacroMap system_;
  MacroMap global_;
  QDateTime (*clock_)() = nullptr;
};

// Where defineTolmMacros takes the per-version user directory and the
// settings' global macro list from; the environment settings install these
// once they exist.  The list source answers false while no settings exist.
typedef QString (*UserDirectorySource)();
typedef bool (*GlobalMacroListSource)(QStringList &items);
void setTolmMacroSources(UserDirectorySource userDirectory, GlobalMacroListSource globalMacros);

// Defines the version, product, installation and user-directory macros on
// the process's table; then, when the settings exist, replaces the global
// macros by the settings' "Global Macros" list.
void defineTolmMacros(const QString &installDirectory);
// Defines PackagesDir, TargetsDir and SamplesDir from the (expanded)
// directory, creates the targets directory and its "frequencies.xml".
// Throws HException "cannot create <targets>/frequencies.xml".
void setPackagesDirectory(const QString &directory);
