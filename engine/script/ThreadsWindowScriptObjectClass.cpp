#include "ThreadsWindowScriptObjectClass.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESNativeGlobal.h"
#include "ESObject.h"
#include "HostPlatform.h"
#include "ThreadListInterface.h"

#include <memory>

namespace {
const ESHostMethod threadsMethods[] = {
    {"clear", "Debug.prototype.clear", 0, 0, nullptr},
    {"newqueue", "Debug.prototype.newqueue", 1, 1, nullptr},
    {"add", "Debug.prototype.add", 1, 2, nullptr},
    {"setColumns", "Debug.prototype.setColumns", 1, 3, nullptr},
    {"setSortByNumber", "Debug.prototype.setSortByNumber", 1, 4, nullptr},
};
}

ThreadsWindowScriptObjectClass *defineThreadsObject(ThreadListInterface *window, ESContext *context)
{
  auto *threads = new ThreadsWindowScriptObjectClass();
  ESHostObject::define(context, "Threads", threadsMethods, threads);
  const QString directory = installDirectory();
  if (!directory.isEmpty())
    context->globalClass->addLoadPath(directory);
  threads->window = window;
  return threads;
}

void ThreadsWindowScriptObjectClass::call(ESContext *c, ESObject *function, ESObject *thisObject, int argc,
                                          ESValue *args)
{
  if (!window) {
    ESClass::call(c, function, thisObject, argc, args);
    return;
  }
  switch (function->methodIndex) {
  case Clear:
    window->clearRows();
    currentQueue = 0;
    lastRow = 0;
    break;
  case NewQueue:
    currentQueue = lastRow = window->addQueueRow(toString(c, args[0]));
    break;
  case Add: {
    if (lastRow >= window->rowLimit())
      c->throwPlainError(QStringLiteral("Maximum thread number to display reached"));
    QStringList columns;
    for (int i = 0; i + 1 < argc; i++)
      columns.append(toString(c, args[i]));
    const ESValue &last = args[argc - 1];
    QList<uint32_t> values;
    if (last.isObject() && c->isArrayObject(last.object)) {
      int count = 0;
      std::unique_ptr<uint32_t[]> numbers(c->toUintArray(last, count));
      for (int i = 0; i < count; i++)
        values.append(numbers[i]);
    } else {
      values.append(toUint32(c, last));
    }
    lastRow = window->addThreadRow(currentQueue, columns, values);
    break;
  }
  case SetColumns:
    for (int i = 0; i < argc; i++)
      window->addColumn(toString(c, args[i]));
    break;
  case SetSortByNumber:
    window->setSortByNumber(toString(c, args[0]));
    break;
  default:
    ESClass::call(c, function, thisObject, argc, args);
    return;
  }
  args[0] = ESValue();
}
