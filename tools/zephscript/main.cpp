// zephscript: runs JavaScript with the system's host objects (WScript, MVSys,
// BinaryFile, ElfFile) from the command line.
#include "BinaryFileESClass.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESNativeGlobal.h"
#include "ElfFileESClass.h"
#include "HException.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"
#include "ScriptApproveAll.h"
#include "TerminalQuestionHook.h"
#include "WScriptESClass.h"
#include "ZephScriptArgParse.h"
#include "ZephScriptMVSysESClass.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>

namespace {

void usage()
{
  printReleaseBanner("ZephScript");
  std::fputs("\n"
             "Usage: zephscript [options] script\n"
             "\n"
             "  -define 'variable'='value'  Define a global variable\n"
             "  -help                       Print options help\n"
             "  -load 'file'                Load a script file\n"
             "  -verbose                    Produce verbose output\n"
             "\n",
             stderr);
}

// The name under which the command line's script text is compiled, so that
// its errors say where they are.
const QString commandLineName = QStringLiteral("(command line)");

int runScripts(const ZephScriptArgParse &options)
{
  WScriptESClass wscript;
  ZephScriptMVSysESClass mvsys;
  BinaryFileESClass binaryFile;
  ElfFileESClass elfFile;
  // The user runs their own scripts: every operation is allowed.
  ScriptApproveAll approveAll;
  TerminalQuestionHook terminal;
  mvsys.setApprovalHook(&approveAll);
  mvsys.setQuestionHook(&terminal);

  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  ESContext *c = context.get();
  wscript.initialise(c);
  mvsys.initialise(c);
  binaryFile.initialise(c);
  elfFile.initialise(c);
  std::srand(unsigned(std::time(nullptr)));

  try {
    for (const QString &definition : options.definitions) {
      const QStringList pieces = definition.split(QLatin1Char('='));
      const QString name = pieces.value(0);
      const QString value = pieces.value(1);
      if (options.verbose)
        std::printf("defining: %s=%s\n", name.toLocal8Bit().constData(), value.toLocal8Bit().constData());
      c->setProperty(c->globalObject, 0, internAtom(name), ESValue::fromText(value));
    }
    for (const QString &file : options.loadFiles) {
      if (options.verbose)
        std::printf("loading: %s\n", file.toLocal8Bit().constData());
      if (!c->globalClass->load(c, file))
        throw HException(QStringLiteral("cannot load ") + file);
    }
    const QString text = options.scriptLines.join(QLatin1Char('\n'));
    if (!text.isEmpty()) {
      if (options.verbose)
        std::printf("executing: %s\n", text.toLocal8Bit().constData());
      c->throwIfUncaught(c->evaluate(commandLineName, text));
    }
  } catch (const ESException &e) {
    // A loaded file that ended by a throw.
    ESEvalResult completion;
    completion.status = ESEvalException;
    completion.value = e.value;
    c->throwIfUncaught(completion);
  }
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  initInstallDirectories(QFile::encodeName(executablePath()).constData(), 1);
  if (argc < 2) {
    usage();
    return 0;
  }
  ErrorChannel channel(argv[0], std::cerr);
  ZephScriptArgParse options(channel);
  options.parse(argc - 1, argv + 1, 1);
  if (channel.errorCount > 0)
    return 1;
  if (options.help) {
    usage();
    return 0;
  }
  int status = 1;
  try {
    status = runScripts(options);
  } catch (const HException &e) {
    std::fprintf(stderr, "error: %s\n", e.text());
  } catch (const ESFatalError &e) {
    std::fprintf(stderr, "error: %s\n", e.message.toLocal8Bit().constData());
  } catch (...) {
    std::fputs("Internal error detected\n", stderr);
  }
  std::fflush(stdout);
  return status;
}
