#pragma once

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the documentation generator asks of the rest of the system: the texts
// and menus of the GUI definitions, the environment settings, and the text of
// a file that is open in an editor.  The engine's own answers are those of
// this class: no editor is open, the environment settings of the process
// (when it has any), and the GUI definitions loaded with loadGuiDefinitions.
// The IDE installs a subclass that answers from its GUI builder and its
// editors.
class DocGenSystem
{
public:
  struct Setting
  {
    QString displayName;
    QString name;
    int type = 0;
    QString longDescription;
  };

  DocGenSystem() = default;
  virtual ~DocGenSystem();
  DocGenSystem(const DocGenSystem &) = delete;
  DocGenSystem &operator=(const DocGenSystem &) = delete;

  // The process's answers (never null): the installed one, else the
  // engine's own.
  static DocGenSystem *instance();
  // Installs the answers (not owned); null restores the engine's own.
  static void install(DocGenSystem *system);

  // The GUI string table: key is an action name + ".text", ".key" or
  // ".tip"; an absent key gives an empty text.
  virtual QString guiString(const QString &key) const;
  // The menu path of an action ("File > Open File..."), empty with warnings
  // appended when the action has no menu text or is in no menu.
  virtual QString menuPath(const QString &action, QStringList &warnings) const;
  // The display name of the environment setting of that name; false when
  // there is none.
  virtual bool settingDisplayName(const QString &name, QString &displayName) const;
  // The settings registered on a page of the environment settings, in
  // registration order.
  virtual QList<Setting> settingsOnPage(const QString &page) const;
  // The lines of the editor that shows path; false when no editor does.
  virtual bool editorLines(const QString &path, QStringList &lines) const;

  // Reads the GUI definitions (tolm.xml) for guiString and menuPath; false
  // with a message naming the file and place when it can't be read.
  bool loadGuiDefinitions(const QString &path, QString &error);

private:
  QDomDocument gui_;
  QMap<QString, QString> strings_;
};
