// The context's hooks for hosts: the "Debug" object and the report of an
// uncaught exception.
#include "ESContext.h"
#include "ESDebugMethods.h"

#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESNativeError.h"
#include "HException.h"

namespace {

// Indexes 2 and 13 are not used.
const ESHostMethod debugMethods[] = {
    {"breakexpr", "Debug.property.breakexpr", 1, 0, "<b>Debug.breakexpr(expression, temporary, count, hardware)</b> set a breakpoint on <i>expression</i>, with optional <i>temporary</i>, ignore <i>count</i> and use <i>hardware</i> parameters. Return the, none zero, allocated breakpoint number."},
    {"breakline", "Debug.property.breakline", 2, 1, "<b>Debug.breakline(filename, linenumber, temporary, count, hardware)</b> set a breakpoint on <i>filename</i> and <i>linenumber</i>, with optional <i>temporary</i>, ignore <i>count</i> and use <i>hardware</i> parameters. Return the, none zero, allocated breakpoint number."},
    {"breaknow", "Debug.property.breaknow", 0, 3, "<b>Debug.breaknow()</b> break execution now."},
    {"deletebreak", "Debug.property.deletebreak", 1, 4, "<b>Debug.deletebreak(number)</b> delete the specified breakpoint or all breakpoints if zero is supplied."},
    {"showbreak", "Debug.property.showbreak", 1, 5, "<b>Debug.showbreak(number)</b> show information on the specified breakpoint or all breakpoints if zero is supplied."},
    {"showexceptions", "Debug.property.showexceptions", 1, 6, "<b>Debug.showexceptions()</b> show the exceptions."},
    {"enableexception", "Debug.property.enableexception", 1, 7, "<b>Debug.enableexception(exception, enable)</b> <i>enable</i> break on <i>exception</i>."},
    {"stepinto", "Debug.property.stepinto", 0, 8, "<b>Debug.stepinto()</b> step an instruction or a statement."},
    {"stepover", "Debug.property.stepover", 0, 9, "<b>Debug.stepover()</b> step an instruction or a statement stepping over function calls."},
    {"stepout", "Debug.property.stepout", 0, 11, "<b>Debug.stepout()</b> continue execution and break on return from current function."},
    {"go", "Debug.property.go", 0, 10, "<b>Debug.go()</b> continue execution."},
    {"evaluate", "Debug.prototype.evaluate", 1, 12, "<b>Debug.evaluate(expression)</b> evaluates debug <i>expression</i> and returns it as a JavaScript value."},
    {"print", "Debug.property.print", 1, 14, "<b>Debug.print(expression, fmt)</b> evaluate and display debug<i>expression</i> using optional <i>fmt</i>. Supported formats are <i>b</i> binary, <i>c</i> character, <i>d</i> decimal, <i>e</i> scientific float, <i>f</i> decimal float, <i>g</i> scientific or decimal float, <i>i</i> signed decimal, <i>o</i> octal, <i>p</i> pointer value, <i>s</i> null terminated string, <i>u</i> unsigned decimal, <i>x</i> hexadecimal."},
    {"printregisters", "Debug.property.printregisters", 0, 15, "<b>Debug.printregisters(group)</b> display the registers of the optional register <i>group</i>, the CPU registers when none is given."},
    {"printlocals", "Debug.property.printlocals", 1, 16, "<b>Debug.printlocals()</b> display local variables."},
    {"printglobals", "Debug.property.printglobals", 1, 17, "<b>Debug.printglobals()</b> display global variables."},
    {"wait", "Debug.property.wait", 1, 18, "<b>Debug.wait(ms)</b> wait <i>ms</i> millseconds for a breakpoint and return the number of the breakpoint that hit."},
    {"stopped", "Debug.property.stopped", 0, 19, "<b>Debug.stopped()</b> return stopped state."},
    {"quit", "Debug.property.quit", 0, 20, "<b>Debug.quit()</b> stop debugging."},
    {"locate", "Debug.property.locate", 0, 22, "<b>Debug.locate(frame)</b> locate the debugger to the optional <i>frame</i> context."},
    {"locatepc", "Debug.property.locatepc", 1, 23, "<b>Debug.locatepc(pc)</b> locate the debugger to the specified <i>pc</i>."},
    {"locateregisters", "Debug.property.locateregisters", 0, 24, "<b>Debug.locateregisters(registers)</b> locate the debugger to the specified <i>register</i> context."},
    {"where", "Debug.property.where", 0, 21, "<b>Debug.where()</b> display call stack."},
    {"disassembly", "debug.property.disassembly", 0, 25, "<b>Debug.disassembly(source, labels, before, after)</b> set debugger mode to disassembly mode. Optionally specify <i>source</i> and <i>labels</i> to be displayed and the number of bytes to disassemble <i>before</i> and <i>after</i> the located program counter."},
    {"source", "debug.property.source", 0, 26, "<b>Debug.source(before, after)</b> set debugger mode to source mode. Optionally specify the number of source lines to display <i>before</i> and <i>after</i> the location."},
    {"getfilename", "Debug.property.getfilename", 0, 27, "<b>Debug.getfilename()</b> return located filename."},
    {"getlinenumber", "Debug.property.getlinenumber", 0, 28, "<b>Debug.getlinenumber()</b> return located linenumber."},
    {"setprintradix", "Debug.property.setprintradix", 1, 29, "<b>Debug.setprintradix(radix)</b> set the default radix for printing variables."},
    {"setprintarray", "Debug.property.setprintarray", 1, 30, "<b>Debug.setprintarray(elements)</b> set the maximum number of array elements for printing variables."},
    {"setprintstring", "Debug.property.setprintstring", 1, 31, "<b>Debug.setprintstring(c)</b> set the default to print character pointers as strings."},
    {"echo", "Debug.property.echo", 1, 32, "<b>Debug.echo(s)</b> display string."},
};

} // namespace

ESObject *ESContext::defineDebugObject(ESClass *hostClass)
{
  return ESHostObject::define(this, "Debug", debugMethods, hostClass);
}

std::vector<std::pair<QString, QString>> debugMethodHelp()
{
  std::vector<std::pair<QString, QString>> list;
  for (const ESHostMethod &method : debugMethods)
    list.emplace_back(QString::fromLatin1(method.name), QString::fromUtf8(method.help ? method.help : ""));
  return list;
}

void ESContext::throwIfUncaught(const ESEvalResult &completion)
{
  if (completion.status != ESEvalException)
    return;
  const ESValue &value = completion.value;
  if (!isInstance(errorClass->prototype(), value))
    throw HException(QStringLiteral("uncaught exception - ") + toString(this, value));
  const ESAtoms &atoms = esAtoms();
  QString text = toString(this, getProperty(value.object, atoms.message));
  const ESValue file = getProperty(value.object, atoms.fileName);
  const ESValue line = getProperty(value.object, atoms.lineNumber);
  if (!line.isUndefined()) {
    text += QStringLiteral("\n  at ");
    text += file.isUndefined() ? QStringLiteral("line ") : toString(this, file) + QLatin1Char(':');
    text += toString(this, line);
    const ESValue source = getProperty(value.object, atoms.sourceLine);
    if (!source.isUndefined())
      text += QStringLiteral(": ") + toString(this, source).trimmed();
  }
  throw HException(text);
}
