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
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// "error: " and the message on standard error, every byte of it (a NUL in
// the script's text does not end it).
void printError(const std::string &message)
{
  std::fputs("error: ", stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

// A lone argument that names an existing .js file is that file to run: as
// script text the name would be a property read that does nothing.
bool namesScriptFile(const QStringList &lines)
{
  if (lines.size() != 1 || !lines.first().endsWith(QLatin1String(".js")))
    return false;
  const QFileInfo info(lines.first());
  return info.isFile();
}

// The host objects a script finds, each method with its help text (its
// markup dropped), or with its argument count where it has none; listed
// from a context set up as the scripts' own is.
void listHostObjects()
{
  WScriptESClass wscript;
  ZephScriptMVSysESClass mvsys;
  BinaryFileESClass binaryFile;
  ElfFileESClass elfFile;
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  ESContext *c = context.get();
  wscript.initialise(c);
  mvsys.initialise(c);
  binaryFile.initialise(c);
  elfFile.initialise(c);
  const ESEvalResult listing = c->evaluate(
    QStringLiteral("(help)"),
    QStringLiteral("var names = ['WScript', 'MVSys', 'BinaryFile', 'ElfFile'], s = '';"
                   "for (var i = 0; i < names.length; i++) {"
                   "  var o = this[names[i]]; s += names[i] + '\\n';"
                   "  for (var k in o) {"
                   "    var m = o[k]; if (typeof m != 'function') continue;"
                   "    s += '  ' + (m.help ? m.help : names[i] + '.' + k + '() (' + m.length + ' arguments)') + '\\n';"
                   "  }"
                   "}"
                   "s"));
  if (listing.status != ESEvalNormal)
    return;
  QString text = toString(c, listing.value);
  static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
  text.remove(markup);
  std::fputs("Host objects and their methods:\n\n", stderr);
  std::fputs(text.toUtf8().constData(), stderr);
  std::fputs("\n", stderr);
}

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
    if (namesScriptFile(options.scriptLines)) {
      const QString &file = options.scriptLines.first();
      if (options.verbose)
        std::printf("loading: %s\n", file.toLocal8Bit().constData());
      if (!c->globalClass->load(c, file))
        throw HException(QStringLiteral("cannot load ") + file);
      return 0;
    }
    const QString text = options.scriptLines.join(QLatin1Char('\n'));
    if (!text.isEmpty()) {
      if (options.verbose)
        std::printf("executing: %s\n", text.toLocal8Bit().constData());
      const ESEvalResult completion = c->evaluate(commandLineName, text);
      if (completion.status == ESEvalException && options.scriptLines.size() == 1 &&
          text.endsWith(QLatin1String(".js"))) {
        // A file name that names no file, given as the script.
        try {
          c->throwIfUncaught(completion);
        } catch (const HException &e) {
          throw HException(e.message + "\nnote: the arguments are script text; -load runs a file (zephscript -load " +
                           text.toStdString() + ")");
        }
      }
      c->throwIfUncaught(completion);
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
    listHostObjects();
    return 0;
  }
  int status = 1;
  try {
    status = runScripts(options);
  } catch (const HException &e) {
    printError(e.message);
  } catch (const ESFatalError &e) {
    printError(e.message.toLocal8Bit().toStdString());
  } catch (...) {
    std::fputs("Internal error detected\n", stderr);
  }
  return zephScriptOutputStatus(status);
}
