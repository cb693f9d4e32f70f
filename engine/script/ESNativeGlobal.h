#pragma once

#include "ESClass.h"

#include <QStringList>

// The class of the global object and its functions (eval, parseInt, load ...).
class ESNativeGlobal : public ESClass
{
public:
  ESNativeGlobal() : ESClass("global") {}
  ~ESNativeGlobal() = default;

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;

  void addLoadPath(const QString &directory) { loadPath.append(directory); }
  // Runs a script file found directly or along the load path.  Only regular
  // files are scripts; one above maximumLoadSize bytes raises an Error.
  bool load(ESContext *context, const QString &name);

  qint64 maximumLoadSize = qint64(64) << 20;

  QStringList loadPath;
};
