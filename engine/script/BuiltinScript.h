#pragma once

#include "ESClass.h"

#include <QStringList>

class ScriptTextSink;

// "Script", also bound as "WScript", in the IDE's script contexts: Echo
// appends to the text sink (the JavaScript console), one line for each "\n"
// separated piece; "Arguments" holds the script's arguments.
class BuiltinScript : public ESClass
{
public:
  explicit BuiltinScript(ScriptTextSink *sink = nullptr) : ESClass("Object"), sink(sink) {}

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

  // Binds the object under "Script" and "WScript" (not enumerated) with Echo
  // and an "Arguments" array of the strings.
  ESObject *defineScriptObject(ESContext *context, const QStringList &strings = QStringList());

  void setTextSink(ScriptTextSink *textSink) { sink = textSink; }

  // The arguments array made by the last defineScriptObject.
  ESObject *arguments = nullptr;

private:
  ScriptTextSink *sink;
};
