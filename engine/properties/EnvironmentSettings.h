#pragma once

#include "PropertyValueList.h"
#include "Settings.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValue;
class QTimer;

// The user's own settings of the IDE and the tools: every option that is not
// part of a solution or project.  Two settings files hold them: the root user
// directory's "settings.xml" (shared by every installed version) and the
// per-version user directory's.  The object caches, signals and saves them;
// defineSettings creates the options.  Several processes share the files and
// merge their changes when they save.
//
// The process has one settings object (instance()); option values created
// without an explicit settings object register with it.
class EnvironmentSettings : public QObject
{
public:
  // The periodic save.  The default is a repeating QTimer child named
  // "environment-settings-save-timer"; tests install their own.
  class SaveScheduler
  {
  public:
    virtual ~SaveScheduler();
    // Calls tick every intervalMilliseconds until destroyed.
    virtual void start(int intervalMilliseconds, std::function<void()> tick) = 0;
  };

  static constexpr int saveIntervalMilliseconds = 60000;

  typedef QMap<QString, PropertyValueList *> PageMap;
  typedef QMap<QString, PropertyValue *> KeyMap;

  // Loads both files (root first) and starts the periodic save.  Defines no
  // option.  A scheduler given here is owned and replaces the QTimer.
  explicit EnvironmentSettings(SaveScheduler *scheduler = nullptr);
  EnvironmentSettings(const EnvironmentSettings &) = delete;
  EnvironmentSettings &operator=(const EnvironmentSettings &) = delete;
  // Destroys the stores (a store with unsaved changes writes its file unless
  // saving is disabled; a clean store writes nothing) and the page lists.
  ~EnvironmentSettings() override;

  static EnvironmentSettings *instance();

  // Creates every option.  A subclass calls the base version first, then
  // defines its own options the same way (defineOption).
  virtual void defineSettings();

  // Saves both stores, merging with what another process wrote meanwhile.
  // Always true.
  bool saveSettings();

  // The change notification: called with the key after a value was written
  // through setValue or setSetting.
  typedef std::function<void(const QString &key)> SettingChangedHandler;
  int connectSettingChanged(SettingChangedHandler handler);
  void disconnectSettingChanged(int connection);

  // Appends the value to the page's list (once per class) and makes it the
  // value of its key.
  void addPropertyValue(const QString &page, PropertyValue *value);
  // The registered value of a key, or null.
  EnvironmentPropertyValue *findPropertyValue(const QString &key) const;
  const PageMap &pages() const { return pages_; }
  const KeyMap &keys() const { return keys_; }
  // 0 the root store, 1 the version store, null otherwise.
  Settings *settingsFile(int scope) const;

  QString value(const EnvironmentPropertyValue *value) const;
  void setValue(EnvironmentPropertyValue *value, const QString &text);
  void removeValue(EnvironmentPropertyValue *value);
  void resetValue(EnvironmentPropertyValue *value);
  // Stores the text under the key in the version store without checking it
  // against a definition (the "-set-setting" option), then notifies.
  void setSetting(const QString &key, const QString &text);
  // Applies one "-set-setting" argument "key=text"; false (and nothing done)
  // unless splitting at "=" gives exactly two pieces.
  bool applySetSettingArgument(const QString &argument);
  void setSaveEnabled(bool on) { saveEnabled_ = on; }
  bool isSaveEnabled() const { return saveEnabled_; }
  // Removes every key the wildcard pattern matches as a whole (letter case
  // counts) from the version store, then the root store; drops the caches.
  void removeSettings(const QString &pattern);
  // Empties both stores (each keeps a ".bak" copy of its file); drops the
  // caches.  No notification.
  void restoreDefaults();
  void invalidateCachedValues();

  QString emailAddress() const;
  void setEmailAddress(const QString &address);

  // Every value created by the definition hooks, in definition order,
  // including the "(Internal)" ones that no page or key lookup reaches.
  const QList<EnvironmentPropertyValue *> &definedValues() const { return defined_; }
  // A value created by the definition hooks, by key (internal ones too).
  EnvironmentPropertyValue *option(const QString &key) const;

  // Often-read options.
  EnvironmentPropertyValue *statusBar() const { return option(QStringLiteral("Environment/Status Bar")); }
  EnvironmentPropertyValue *splashScreen() const { return option(QStringLiteral("Environment/Splash Screen")); }
  EnvironmentPropertyValue *globalMacros() const { return option(QStringLiteral("Environment/Macros/Global Macros")); }
  EnvironmentPropertyValue *solutionDirectory() const { return option(QStringLiteral("Environment/General/Solution Directory")); }
  EnvironmentPropertyValue *sizeDisplayUnit() const { return option(QStringLiteral("Environment/Size Display Unit")); }
  EnvironmentPropertyValue *textEditorFont() const { return option(QStringLiteral("Text Editor/Font")); }
  EnvironmentPropertyValue *toolChainRootDirectory() const { return option(QStringLiteral("Environment/Build/Tool Chain Root Directory")); }
  EnvironmentPropertyValue *buildingThreads() const { return option(QStringLiteral("Environment/Build/Building Threads")); }

  // The root user directory: set by "-rootuserdir", else (worked out once)
  // $MORVALEN_ROOT_USER_DIR, else the hidden home-directory form of the
  // company name.  An empty text makes the next read work it out again.
  static QString rootUserDirectory();
  static void setRootUserDirectory(const QString &directory);
  // The per-version user directory: root, "/", the product name, "/v" and
  // the major version.
  static QString tolmUserDir();

  // Services the option definitions take from other subsystems; each may be
  // left uninstalled (a fallback is used).
  typedef QStringList (*NameListSource)();
  static void setTextCodecNamesSource(NameListSource source);
  static void setFormattingStyleNamesSource(NameListSource source);
  // Called at the end of the base definition hook to add the source-control
  // service's options.
  typedef void (*OptionHook)(EnvironmentSettings &settings);
  static void setSourceControlOptionHook(OptionHook hook);

  // Keeps a class and its value made by a definition hook (or a service
  // with options of its own, such as the source-control providers) for the
  // life of the settings object and returns the value.
  EnvironmentPropertyValue *defineOption(PropertyClass *propertyClass, int scope);

  // Told the key of every option value read (propertyValue), in
  // any settings object.  A test installs one to learn which options the
  // program reads; null removes it.  Returns the one it replaces.
  typedef std::function<void(const QString &key)> ReadObserver;
  static ReadObserver setReadObserver(ReadObserver observer);
  static void noteRead(const QString &key);

protected:

private:
  void notifySettingChanged(const QString &key);

  std::unique_ptr<Settings> rootStore_;
  std::unique_ptr<Settings> versionStore_;
  bool saveEnabled_ = true;
  QTimer *saveTimer_ = nullptr;
  std::unique_ptr<SaveScheduler> scheduler_;
  PageMap pages_;
  KeyMap keys_;

  std::vector<std::unique_ptr<PropertyClass>> definedClasses_;
  QList<EnvironmentPropertyValue *> defined_;
  QHash<QString, EnvironmentPropertyValue *> definedByKey_;
  std::vector<std::pair<int, SettingChangedHandler>> changedHandlers_;
  int nextConnection_ = 1;
};
