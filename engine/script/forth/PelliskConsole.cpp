#include "PelliskConsole.h"
#include "HException.h"
#include "MethodWrapper.h"
#include "PelliskIdeInterface.h"
#include "Source.h"
#include "WordList.h"

const char *const PelliskConsole::historySetting = "Environment/Pellisk/Console History";

PelliskConsole::PelliskConsole(PelliskIdeInterface *ide) : ide(ide), forth(new ForthInterpreter)
{
  forth->messages = this;
  forth->registerWords();
  registerIdeWords();
}

PelliskConsole::~PelliskConsole() = default;

QString PelliskConsole::banner() const
{
  return QStringLiteral("Tarvik Pellisk Interpreter v1.0.0\nCopyright (c) Tarvik. All rights reserved.\n\nOK\n");
}

QString PelliskConsole::process(const QString &line)
{
  log = QStringLiteral(" ");
  StringSource source(line.isNull() ? QByteArray() : line.toLatin1());
  forth->source = &source;
  forth->sourceId = 0;
  try {
    lastErrorText = forth->interpret();
  } catch (const HException &e) {
    lastErrorText = QString::fromStdString(e.message);
    log += lastErrorText + QLatin1Char('\n');
  }
  forth->source = nullptr;
  if (forth->state == 0)
    log += QStringLiteral(" OK");
  if (ide)
    ide->focusConsoleWindow();
  return log;
}

QString PelliskConsole::prompt() const
{
  return forth->state != 0 ? QStringLiteral(">") : QString();
}

void PelliskConsole::printOutput(const QString &text)
{
  log += text;
}

void PelliskConsole::printError(const QString &text)
{
  log += text + QLatin1Char('\n');
}

void PelliskConsole::printMessage(const MessageLocation &, const QString &text)
{
  log += text + QLatin1Char('\n');
}

void PelliskConsole::addMethod(const QString &name, MethodWrapper *wrapper)
{
  ForthArena::Scope scope(&forth->arena);
  wrappers.emplace_back(wrapper);
  Unwrapper *header = new Unwrapper;
  header->name = name.toUpper();
  header->wrapper = wrapper;
  header->engine = this;
  header->seal();
  forth->addDefinition(header);
}

void PelliskConsole::pushString(const QString &text)
{
  forth->push(ForthCell(text));
}

void PelliskConsole::pushInteger(qint32 value)
{
  forth->pushInteger(value);
}

QString PelliskConsole::popString()
{
  return forth->popString();
}

qint64 PelliskConsole::popInteger()
{
  return forth->popInteger();
}

void PelliskConsole::print(const QString &text)
{
  if (forth->messages)
    forth->messages->printOutput(text);
}

QStringList PelliskConsole::completions(const QString &prefix)
{
  QStringList result;
  if (forth->searchDepth == 0)
    return result;
  QString upper = prefix.toUpper();
  WordList *top = forth->searchOrder[forth->searchDepth - 1];
  for (auto it = top->names.cbegin(); it != top->names.cend(); ++it)
    if (it.key().toUpper().startsWith(upper))
      result.append(it.key());
  result.sort();
  result.removeDuplicates();
  return result;
}

void PelliskConsole::registerIdeWords()
{
  using E = PelliskIdeInterface;
  const struct
  {
    const char *name;
    E::EditorOperation operation;
  } editorWords[] = {
    {"EDIT-SCROLL-UP", E::ScrollUp},
    {"EDIT-SCROLL-DOWN", E::ScrollDown},
    {"EDIT-CHAR-LEFT", E::CharLeft},
    {"EDIT-CHAR-LEFT-EXTEND", E::CharLeftExtend},
    {"EDIT-CHAR-RIGHT", E::CharRight},
    {"EDIT-CHAR-RIGHT-EXTEND", E::CharRightExtend},
    {"EDIT-WORD-LEFT", E::WordLeft},
    {"EDIT-WORD-LEFT-EXTEND", E::WordLeftExtend},
    {"EDIT-WORD-RIGHT", E::WordRight},
    {"EDIT-WORD-RIGHT-EXTEND", E::WordRightExtend},
    {"EDIT-LINE-START-TOGGLE", E::LineStartToggle},
    {"EDIT-LINE-START-TOGGLE-EXTEND", E::LineStartToggleExtend},
    {"EDIT-LINE-END", E::LineEnd},
    {"EDIT-LINE-END-EXTEND", E::LineEndExtend},
    {"EDIT-PAGE-UP", E::PageUp},
    {"EDIT-PAGE-UP-EXTEND", E::PageUpExtend},
    {"EDIT-PAGE-DOWN", E::PageDown},
    {"EDIT-PAGE-DOWN-EXTEND", E::PageDownExtend},
    {"EDIT-UNDO", E::Undo},
    {"EDIT-REDO", E::Redo},
    {"EDIT-UNDO-ALL", E::UndoAll},
    {"EDIT-REDO-ALL", E::RedoAll},
    {"EDIT-CUT", E::Cut},
    {"EDIT-COPY", E::Copy},
    {"EDIT-PASTE", E::Paste},
  };
  for (const auto &w : editorWords)
    addMethod(QString::fromLatin1(w.name), new EditorMethodWrapper(ide, w.operation));
  addMethod(QStringLiteral("EDIT-INSERT"), new EditorInsert(ide));
  addMethod(QStringLiteral("DEBUGGING?"), new DebuggingQuery(ide));
  addMethod(QStringLiteral("EDIT-FIND-INCREMENTAL"), new EditorMethodWrapper(ide, E::FindIncremental));
  addMethod(QStringLiteral("EDIT-FIND-DIALOG"), new EditorMethodWrapper(ide, E::FindDialog));
  const struct
  {
    const char *name;
    const char *action;
  } actionWords[] = {
    {"DEBUG-GO", "Debug.Go"},
    {"DEBUG-BREAK", "Debug.Break"},
    {"DEBUG-STOP", "Debug.Stop"},
    {"DEBUG-STEP-OVER", "Debug.StepOver"},
    {"DEBUG-STEP-INTO", "Debug.StepInto"},
    {"DEBUG-STEP-OUT", "Debug.StepOut"},
    {"DEBUG-FRAME-UP", "Debug.FrameUp"},
    {"DEBUG-FRAME-DOWN", "Debug.FrameDown"},
    {"DEBUG-SHOW-NEXT", "Debug.ShowNextStatement"},
    {"HELP-ABOUT", "HelpAbout"},
    {"HELP-HELP", "HelpF1Help"},
    {"HELP-FAQ", "HelpFAQ"},
  };
  for (const auto &w : actionWords)
    addMethod(QString::fromLatin1(w.name), new ActionWrapper(ide, QString::fromLatin1(w.action)));
  addMethod(QStringLiteral(".LOCALS"), new PrintLocalsWrapper(ide));
  addMethod(QStringLiteral("LAUNCH-BROWSER"), new LaunchBrowserWrapper(ide));
}
