#include "MethodWrapper.h"
#include "ScriptEngine.h"

void EditorMethodWrapper::invoke(ScriptEngine *)
{
  if (ide)
    ide->editorOperation(operation);
}

void EditorInsert::invoke(ScriptEngine *engine)
{
  QString text = engine->popString();
  if (ide)
    ide->editorInsert(text);
}

void DebuggingQuery::invoke(ScriptEngine *engine)
{
  engine->pushInteger(ide && ide->isDebugging() ? 1 : 0);
}

void ActionWrapper::invoke(ScriptEngine *)
{
  if (ide)
    ide->activateAction(actionName);
}

void PrintLocalsWrapper::invoke(ScriptEngine *engine)
{
  if (!ide)
    return;
  QString text = ide->localVariablesText();
  if (!text.isEmpty())
    engine->print(text);
}

void LaunchBrowserWrapper::invoke(ScriptEngine *engine)
{
  QString url = engine->popString();
  if (ide)
    ide->externalBrowserShowURL(url);
}
