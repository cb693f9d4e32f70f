#pragma once

#include <QString>

// Where the IDE's scripts write their text: the JavaScript console.
class ScriptTextSink
{
public:
  virtual ~ScriptTextSink() = default;
  // One line, without its line end.
  virtual void appendLine(const QString &line) = 0;
};
