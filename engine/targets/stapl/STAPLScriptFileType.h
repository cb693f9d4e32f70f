#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class STAPLPlayer;

// The file type of STAPL scripts ("jam", "stapl", "stp"): edited by default,
// and run by a new player on the connected chain.
class STAPLScriptFileType
{
public:
  static QStringList extensions();
  // True for a path ending in ".jam", ".stapl" or ".stp".
  static bool isScript(const QString &path);

  // Sets up each new player (log, target, action, limits) before it runs.
  std::function<void(STAPLPlayer &)> preparePlayer;
  // Shows a file that can't be read: the heading and the text.
  std::function<void(const QString &heading, const QString &text)> showOpenError;

  // Plays the file; false when it can't be read.  exitCode, when given,
  // receives what the run returned.
  bool run(const QString &path, int *exitCode = nullptr);
};
