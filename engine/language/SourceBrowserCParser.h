/*
 * Declares a parser whose private readers pass their position along through fields, not arguments:
 * the current token, the queue and the line marks belong to the object, so each reader depends on
 * what the one before it left there. One instance therefore holds the state of one parse at a
 * time.
 */
#pragma once

#include "SourceBrowserContainer.h"
#include "SourceBrowserEventInterface.h"
#include "SourceBrowserLexer.h"

#include <QString>
#include <QStringList>

// Reads the declarations of C and C++ files into a source-browser model and
// reports them to a listener as it goes: a forgiving reader of namespaces,
// classes, structures, enumerations, typedefs, functions and variables that
// skips function bodies and initialisers and passes over what it does not
// understand.  Lines come from readLine.
class SourceBrowserCParser : public SourceBrowserLineIterator
{
public:
  SourceBrowserCParser(SourceBrowserContainer *root, SourceBrowserEventInterface *listener);
  ~SourceBrowserCParser() override;

  bool parse(const QString &path, const QStringList &commentTags);
  // Returns a reference to the parser's own field, so copy the text if it must outlive the parser
  // or a change to that field.
  const QString &documentText() const { return document; }

  // The three hooks have empty bodies, so a derived class overrides just the ones it wants.
  virtual void status(const QString &) {}
  virtual void warning(const QString &, int, const QString &) {}
  virtual void finished() {}

private:
  struct Queued
  {
    // Has no default, unlike line, so set it before an entry is read.
    int code;
    QString text; // written form
    QString word; // every token written, keywords by their words
    int line = -1;
  };

  int advance();
  void skipGroup();
  int line0() const;
  int currentLine0() const;
  void enqueue();
  QString typeString();
  void attach(SourceBrowserObject *object, int line);
  QString templateArguments();
  static bool isStorage(int token);

  void fileLoop();
  void storage(SourceBrowserContainer *container);
  void topLevel(SourceBrowserContainer *container);
  void readNamespace(SourceBrowserContainer *container);
  void usingDeclaration(SourceBrowserContainer *container);
  SourceBrowserContainer *classHead();
  void baseClasses(SourceBrowserContainer *c);
  void classBody(SourceBrowserContainer *c);
  bool member(SourceBrowserContainer *c);
  void nestedClass(SourceBrowserContainer *c);
  // Takes the pointer by reference and may replace it: after the call, use c and not an earlier
  // copy of it.
  void addClass(SourceBrowserContainer *container, SourceBrowserContainer *&c);
  SourceBrowserEnum *enumeration();
  SourceBrowserContainer *structureDeclaration(SourceBrowserContainer *container,
                                               int kind = SourceBrowserObject::Variable);
  SourceBrowserContainer *structure(SourceBrowserContainer *container);
  void structureBody(SourceBrowserContainer *s);
  void dropStructure(SourceBrowserContainer *s);

  // Being const, this test and the next leave the queue as it was, so they can be asked before a
  // reading is chosen.
  bool onlyIdentifiers() const;
  bool nameIsQualified(bool isOperator) const;
  void declaration(SourceBrowserContainer *container);
  bool macroWrappedType();
  SourceBrowserMethod *function();
  void functionBody(SourceBrowserMethod *f, bool isOperator, const QString &scopeText);
  void parameters(SourceBrowserMethod *f);
  void qualifiedDefinition(bool isOperator, SourceBrowserContainer *container);
  SourceBrowserVariable *declarator(int kind, bool events);
  void finishDeclaration(SourceBrowserVariable *v, bool events);
  void takeDeclarator(SourceBrowserVariable *v);
  void variableList(SourceBrowserContainer *container);
  QString takeFunctionName(bool isOperator);

  // Neither this pointer nor the listener has a default here; the constructor has to set both.
  SourceBrowserContainer *root;
  SourceBrowserEventInterface *listener;
  // Held by value, so the interface must stay a concrete class: a pure virtual method added there
  // would stop this field from compiling.
  SourceBrowserEventInterface quiet;
  SourceBrowserLexer *lexer = nullptr;
  int readingParameters = 0;
  int token = -1;
  QString tokenText;
  bool skippingGroup = false;
  QString file;
  int access = 0;
  bool staticMark = false;
  int startLine = -1;
  int declaratorLine = -1;
  bool bodySkipped = false;
  QList<Queued> queue;
  QString document;
};
