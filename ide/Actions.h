#pragma once
// The IDE's command table: every command of the main window, created once
// in its constructor, family by family.  A command's object name is its
// identity: the GUI description gives its texts and keys and places it by
// that name, the main window connects it by that name.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>

class QActionGroup;
class QIcon;
class QWidget;
class TolmAction;

class Actions : public QObject
{
  Q_OBJECT
public:
  // Source-control operations: the code of a command is the operation
  // plus these bits.
  enum { Recursive = 16, Immediate = 32, SourceControlCodes = 57 };

  explicit Actions(QWidget *mainWindow, bool crashTest);
  ~Actions() override;

  static Actions *instance();

  // Every command, in creation order.
  const QList<TolmAction *> &all() const { return all_; }
  TolmAction *find(const QString &name) const;
  // The source-control command of an operation code, or null.
  TolmAction *sourceControl(int code) const;
  // "SourceControl" + operation word + "Immediate" + "Recursive"; empty for
  // codes that hold no command.
  static QString sourceControlName(int code);

  // Emits activated() of the enabled command of that name (links of the
  // help and start pages); false when there is none or it is disabled.
  bool activateByName(const QString &name) const;
  // The commands of the output window's transcript pane.
  QList<TolmAction *> transcriptPaneActions();

  QActionGroup *outlineViewGroup() const { return outlineGroup_; }
  QActionGroup *textSizeGroup() const { return textSizeGroup_; }

  // The built-in image of a key (an image file of that name, else drawn).
  static QIcon image(const QString &key);

private:
  enum Kind { Plain, Deferred, Toggle, Setting };
  TolmAction *make(const char *name, Kind kind, const char *image, QObject *parent = nullptr,
                   const char *setting = nullptr);
  void makeAll(bool crashTest);

  QWidget *window_;
  QList<TolmAction *> all_;
  std::array<TolmAction *, SourceControlCodes> sourceControl_{};
  QList<TolmAction *> transcriptActions_;
  QActionGroup *outlineGroup_ = nullptr;
  QActionGroup *textSizeGroup_ = nullptr;
};
