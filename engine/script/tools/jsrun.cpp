// jsrun: runs a script file through the engine and prints its completion
// value, or its error with the file name, line and source line.
#include "ESContext.h"
#include "HException.h"
#include "ESConversions.h"
#include "ESDisassembler.h"
#include "ESNativeError.h"
#include "ESNativeGlobal.h"
#include "ScriptCompiler.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void printTrace(const char *text)
{
  std::fputs(text, stderr);
}

void usage()
{
  std::fprintf(stderr, "usage: jsrun [-dump] [-e text | file]\n");
}

// Describes an uncaught thrown value the way the IDE reports script errors.
QString describeError(ESContext *c, const ESValue &value)
{
  if (!value.isObject() || !c->isInstance(c->errorClass->prototype(), value))
    return QStringLiteral("uncaught exception: ") + toString(c, value);
  ESObject *error = value.object;
  const ESAtoms &atoms = esAtoms();
  ESValue name = c->getProperty(error, atoms.name);
  ESValue message = c->getProperty(error, atoms.message);
  QString text = toString(c, name) + QStringLiteral(": ") + toString(c, message);
  ESValue file = c->getProperty(error, atoms.fileName);
  ESValue line = c->getProperty(error, atoms.lineNumber);
  ESValue source = c->getProperty(error, atoms.sourceLine);
  if (!file.isUndefined() || !line.isUndefined()) {
    text += QStringLiteral("\n  at ");
    text += file.isUndefined() ? QStringLiteral("(eval)") : toString(c, file);
    if (!line.isUndefined())
      text += QLatin1Char(':') + toString(c, line);
  }
  if (!source.isUndefined())
    text += QStringLiteral("\n  ") + toString(c, source);
  return text;
}

} // namespace

int main(int argc, char **argv)
{
  QString fileName;
  QString source;
  bool haveSource = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-dump") == 0) {
      ScriptCompiler::debugFlags |= 2;
      setESTraceHook(printTrace);
    } else if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) {
      source = QString::fromUtf8(argv[++i]);
      haveSource = true;
    } else if (argv[i][0] == '-') {
      usage();
      return 2;
    } else {
      fileName = QString::fromLocal8Bit(argv[i]);
    }
  }
  if (!haveSource) {
    if (fileName.isEmpty()) {
      usage();
      return 2;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "error: can't open file %s\n", qPrintable(fileName));
      return 1;
    }
    source = QString::fromUtf8(file.readAll());
  }
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  if (!fileName.isEmpty())
    context->globalClass->addLoadPath(QFileInfo(fileName).absolutePath());
  try {
    ESEvalResult result = context->evaluate(fileName, source);
    if (result.status == ESEvalException) {
      std::fprintf(stderr, "%s\n", qPrintable(describeError(context.get(), result.value)));
      return 1;
    }
    if (result.status == ESEvalStopped) {
      std::fprintf(stderr, "%s\n", qPrintable(result.message));
      return 1;
    }
    std::printf("%s\n", qPrintable(toString(context.get(), result.value)));
  } catch (const ESFatalError &e) {
    std::fprintf(stderr, "error: %s\n", qPrintable(e.message));
    return 1;
  } catch (const ESException &e) {
    std::fprintf(stderr, "%s\n", qPrintable(describeError(context.get(), e.value)));
    return 1;
  } catch (const HException &e) {
    std::fprintf(stderr, "error: %s\n", e.text());
    return 1;
  }
  return 0;
}
