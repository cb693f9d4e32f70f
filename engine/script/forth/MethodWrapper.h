// IDE operations offered as script words: each wrapper's invoke takes its
// arguments from, and leaves its results on, the engine's stack.
#pragma once

#include "PelliskIdeInterface.h"

#include <QString>

class ScriptEngine;

class MethodWrapper
{
public:
  virtual ~MethodWrapper() {}
  virtual void invoke(ScriptEngine *engine) = 0;
};

class EditorMethodWrapper : public MethodWrapper
{
public:
  EditorMethodWrapper(PelliskIdeInterface *ide, PelliskIdeInterface::EditorOperation operation) : ide(ide), operation(operation) {}
  void invoke(ScriptEngine *engine) override;
  PelliskIdeInterface *ide;
  PelliskIdeInterface::EditorOperation operation;
};

class EditorInsert : public MethodWrapper
{
public:
  explicit EditorInsert(PelliskIdeInterface *ide) : ide(ide) {}
  void invoke(ScriptEngine *engine) override;
  PelliskIdeInterface *ide;
};

class DebuggingQuery : public MethodWrapper
{
public:
  explicit DebuggingQuery(PelliskIdeInterface *ide) : ide(ide) {}
  void invoke(ScriptEngine *engine) override;
  PelliskIdeInterface *ide;
};

class ActionWrapper : public MethodWrapper
{
public:
  ActionWrapper(PelliskIdeInterface *ide, const QString &actionName) : ide(ide), actionName(actionName) {}
  void invoke(ScriptEngine *engine) override;
  PelliskIdeInterface *ide;
  QString actionName;
};

class PrintLocalsWrapper : public MethodWrapper
{
public:
  explicit PrintLocalsWrapper(PelliskIdeInterface *ide) : ide(ide) {}
  void invoke(ScriptEngine *engine) override;
  PelliskIdeInterface *ide;
};

class LaunchBrowserWrapper : public MethodWrapper
{
public:
  explicit LaunchBrowserWrapper(PelliskIdeInterface *ide) : ide(ide) {}
  void invoke(ScriptEngine *engine) override;
  PelliskIdeInterface *ide;
};
