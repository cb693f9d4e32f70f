#pragma once
// A head-up window: a free tool window holding three window groups side by
// side.  It has an identifier, keeps its geometry, is shown or hidden per
// perspective and comes back after a restart through "Environment/HUD
// List".

#include <QFrame>
#include <QMap>
#include <QUuid>

class EnvironmentPropertyValue;
class PropertyClass;
class TolmSplitter;
class WindowGroup;

class HUD : public QFrame
{
  Q_OBJECT
public:
  HUD(QWidget *parent, const QUuid &id);
  ~HUD() override;

  static QList<HUD *> all();
  // Writes the identifiers of every head-up window to "Environment/HUD List".
  static void saveList();
  // One head-up window per identifier of the list, hidden.
  static void createFromList(QWidget *mainWindow);

  QUuid id() const { return id_; }
  QString name() const { return name_; }
  WindowGroup *leftGroup() const { return left_; }
  WindowGroup *middleGroup() const { return middle_; }
  WindowGroup *rightGroup() const { return right_; }
  TolmSplitter *splitter() const { return splitter_; }
  EnvironmentPropertyValue *geometrySetting() const { return geometrySetting_; }
  EnvironmentPropertyValue *perspectiveSetting(const QString &perspective);
  void applyPerspective(const QString &perspective);
  // Whether one of the three groups holds an editor or is the host of a
  // dock window in the perspective.
  bool hostsWindows(const QString &perspective) const;
  // Discards every head-up window that hosts nothing in any perspective.
  static void removeUnused();
  // Reads "x,y,width,height"; the null rectangle for anything else.
  static QRect rectFromText(const QString &text);

public slots:
  void showWindow();
  void hideWindow();

protected:
  void moveEvent(QMoveEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

  // Moves (and if need be shrinks) the window onto the screen it is
  // mostly on, else the primary screen: it never opens mostly off-screen.
  void keepOnScreen();

private:
  void storeGeometry();

  PropertyClass *geometryClass_;
  EnvironmentPropertyValue *geometrySetting_;
  TolmSplitter *splitter_;
  QMap<QString, EnvironmentPropertyValue *> perspectiveSettings_;
  QList<PropertyClass *> classes_;
  WindowGroup *middle_;
  WindowGroup *left_;
  WindowGroup *right_;
  QString name_;
  QUuid id_;
  bool discarded_ = false;
  bool ready_ = false;
};
