#pragma once
// The IDE's one way to run JavaScript: it owns the running script's
// context, keeps the windows alive while it runs, stops it on request,
// limits nesting and reports script errors to the user.

#include <QObject>
#include <QString>
#include <QStringList>

class ScriptSystem : public QObject {
  Q_OBJECT
public:
  explicit ScriptSystem(QObject *parent = nullptr) : QObject(parent) {}
  // True when the script completed; false after an error report or a stop.
  virtual bool run(const QString &source, bool processEvents, const QString &fileName) = 0;
  // The completion value as a list of strings (an object's own properties
  // as name, value pairs); empty after an error report.
  virtual QStringList evaluate(const QString &, bool, const QString &) { return QStringList(); }
  virtual bool isRunning() const = 0;
  virtual bool stopRequested() const = 0;

  // The process-wide script system (null before start-up made it).
  static ScriptSystem *instance();
  static void setInstance(ScriptSystem *system);

public slots:
  virtual void requestStop() = 0;
};
