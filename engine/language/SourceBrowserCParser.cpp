/*
 * Reads the tokens of a C or C++ file into a tree of containers, functions, variables and
 * enumerations, and reports scopes and declarations to a listener on the way. parse() sets up the
 * state, and the file, namespace and class loops hand each construct to a reader by its first
 * token. A declaration's words wait in a queue until a "(", ";" or "=" shows what it is; then the
 * name is taken from the queue's end and the rest becomes the type. The readers share the current
 * token, its text, the queue, the access level and the static mark. The loops advance after a
 * construct, so a reader should end on its last token and leave no words queued. Function bodies
 * are skipped, not read.
 */
#include "SourceBrowserCParser.h"

#include <QFile>
#include <QFileInfo>

using L = SourceBrowserLexer;

// Without a listener the events go to the quiet one, so the readers can call it without testing
// for null.
SourceBrowserCParser::SourceBrowserCParser(SourceBrowserContainer *root, SourceBrowserEventInterface *listener)
    : root(root), listener(listener ? listener : &quiet)
{
}

SourceBrowserCParser::~SourceBrowserCParser() = default;

bool SourceBrowserCParser::parse(const QString &path, const QStringList &commentTags)
{
  // What an earlier parse of the same file left in the tree is removed first, so that reading it
  // again does not list its objects twice.
  file = path;
  root->removeFile(path);
  status(QStringLiteral("Parsing ") + QFileInfo(path).fileName());
  // These members outlive a call, so marks and queued words from the previous file have to be
  // cleared before the first token is read.
  token = -1;
  access = 0;
  staticMark = false;
  startLine = -1;
  queue.clear();
  // The lexer lives only during this call. The document text is fetched while it still exists, and
  // the member pointer is reset so that it does not dangle afterwards.
  SourceBrowserLexer theLexer(this, listener, root, commentTags);
  lexer = &theLexer;
  fileLoop();
  document = theLexer.documentText();
  lexer = nullptr;
  finished();
  return true;
}

// ---- tokens ----------------------------------------------------------------

int SourceBrowserCParser::advance()
{
  // Filters words that would otherwise be taken for part of a type or a name. For
  // "__attribute__((packed)) int x;" the word and its group vanish and the caller sees "int" next.
  // Inside a skipped group words are not examined, so an "asm" there starts no nested skip.
  for (;;) {
    int t = lexer->nextToken();
    if (t == L::Identifier && !skippingGroup) {
      const QString &id = lexer->identifier();
      if (id == QLatin1String("__attribute__") || id == QLatin1String("__asm") || id == QLatin1String("asm") ||
          id == QLatin1String("__interrupt") || id == QLatin1String("__vmk_interrupt")) {
        t = lexer->nextToken();
        if (t == '(' || t == '[' || t == '{') {
          // skipGroup() takes its opening bracket from the current token, so that has to be set
          // here first.
          token = t;
          skipGroup();
        } else {
          // The word had no group after it, so the token just read is handed back and goes through
          // the same filter on the next round.
          lexer->pushBack(t, t == L::Identifier ? lexer->identifier() : QString());
        }
        continue;
      }
      if (id == QLatin1String("__monitor") || id == QLatin1String("__toplevel") || id == QLatin1String("__packed"))
        continue;
      tokenText = id;
    } else if (t >= L::Class && t <= L::Namespace) {
      tokenText = lexer->identifier();
    }
    token = t;
    return t;
  }
}

void SourceBrowserCParser::skipGroup()
{
  // Called with the current token on the opening bracket and ends on its partner. Only brackets of
  // that one kind are counted, so braces inside "( ... )" do not matter. At the end of the file it
  // stops with the group still open, and callers see End as the token.
  const int opener = token;
  const int closer = opener == '(' ? ')' : opener == '[' ? ']' : '}';
  // The earlier state is restored at the end rather than switched off, so that a skip started
  // inside another does not end the outer one.
  const bool wasSkipping = skippingGroup;
  skippingGroup = true;
  lexer->setSkipping(true);
  int depth = 1;
  while (depth > 0) {
    const int t = advance();
    if (t == L::End)
      break;
    if (t == opener)
      ++depth;
    else if (t == closer)
      --depth;
  }
  skippingGroup = wasSkipping;
  lexer->setSkipping(wasSkipping);
}

int SourceBrowserCParser::line0() const
{
  // The lexer counts lines from 1 while the tree stores them from 0. Calls to warning() add the 1
  // back.
  return lexer->tokenLine() - 1;
}

int SourceBrowserCParser::currentLine0() const
{
  return lexer->currentLine() - 1;
}

void SourceBrowserCParser::enqueue()
{
  // The text is what appears in a type. A keyword without a case below, such as "struct", gets an
  // empty text, and its spelling is kept in word.
  Queued q{token, QString(), QString(), line0()};
  if (token >= 32 && token <= 255)
    q.text = QChar(token);
  else if (token == L::Const)
    q.text = QStringLiteral("const");
  else if (token == L::Volatile)
    q.text = QStringLiteral("volatile");
  else if (token == L::Ellipsis)
    q.text = QStringLiteral("...");
  else if (token == L::Scope)
    q.text = QStringLiteral("::");
  else if (token == L::Identifier)
    q.text = tokenText;
  q.word = token >= L::Class && token <= L::Namespace ? tokenText : q.text;
  queue.append(q);
}

QString SourceBrowserCParser::typeString()
{
  // Each word is followed by a blank: "const", "char" and "*" give "const char * ".
  // finishDeclaration() counts that last blank when it places the name. The queue is emptied as
  // well, so a second call returns nothing.
  QString s;
  for (const Queued &q : queue)
    s += q.text + QLatin1Char(' ');
  queue.clear();
  return s;
}

void SourceBrowserCParser::attach(SourceBrowserObject *object, int line)
{
  QString text;
  int first = -1, last = -1;
  // Parameters are documented with their function.
  if (readingParameters > 0)
    return;
  lexer->pendingComment(text, first, last);
  if (last < 0)
    return;
  const int distance = line - (last - 1);
  if (distance == 1 || distance == 2) {
    // A comment documents the one declaration below it, not the next
    // ones as well.
    object->comment = text;
    lexer->clearPendingComment();
  }
}

QString SourceBrowserCParser::templateArguments()
{
  // The current token is "<"; ends on the matching ">".
  QString s = QStringLiteral("<");
  // Each "<" and ">" is counted, so nested arguments stay in one piece. Callers still have to step
  // past the final ">". At the end of the file the text gathered so far is returned.
  int depth = 1;
  while (depth > 0) {
    advance();
    if (token == L::End)
      break;
    if (token == '<')
      ++depth;
    else if (token == '>')
      --depth;
    if (token >= 32 && token <= 255)
      s += QChar(token);
    else if (token == L::Identifier || (token >= L::Class && token <= L::Namespace))
      s += tokenText;
    else if (token == L::Scope)
      s += QStringLiteral("::");
    else if (token == L::Ellipsis)
      s += QStringLiteral("...");
    if (token == ',')
      s += QLatin1Char(' ');
  }
  return s;
}

bool SourceBrowserCParser::isStorage(int t)
{
  // These tokens go to storage() instead of the declaration readers. For some of them, such as
  // "extern", storage() does nothing, so the word is passed over and the declaration after it is
  // read as usual.
  return t == L::Extern || t == L::Register || t == L::Static || t == L::Enum || t == L::Typedef ||
         t == L::Template || t == L::Throw;
}

// ---- files and scopes ----------------------------------------------------------

void SourceBrowserCParser::fileLoop()
{
  // The loop depends on one token being current at its top and on the advance after each
  // construct.
  advance();
  while (token != L::End) {
    startLine = line0();
    if (isStorage(token))
      storage(root);
    else
      topLevel(root);
    advance();
    // A linkage specification: after "extern" come the string and perhaps a brace. Stepping over
    // both reads the block's contents as file scope, and its closing brace is later ignored by
    // topLevel().
    if (token == L::String) {
      advance();
      if (token == '{')
        advance();
    }
  }
}

void SourceBrowserCParser::dropStructure(SourceBrowserContainer *s)
{
  // A structure that a container has taken has a keeper and is freed with it. One that was not
  // added, such as an unnamed union, has none and would leak.
  if (s && !s->keeper)
    delete s;
}

void SourceBrowserCParser::storage(SourceBrowserContainer *container)
{
  switch (token) {
  case L::Register:
  case L::Static:
    // The mark stays set until functionBody() has copied it into a function; the loop's reader for
    // the declaration clears it afterwards.
    staticMark = true;
    break;
  case L::Enum:
    // The enumeration has told the listener its name by now, and the object itself is not kept in
    // the tree.
    delete enumeration();
    break;
  case L::Typedef:
    advance();
    if (token == L::Struct || token == L::Union) {
      // "typedef struct X Y;" names a type.
      SourceBrowserContainer *s = structureDeclaration(container, SourceBrowserObject::Typedef);
      // structure() adds a structure that has a name by itself. Only one that was still unnamed is
      // added here, as a second addObject() would list it twice.
      if (s && token == L::Identifier) {
        const bool unnamed = s->name.isEmpty();
        s->name = tokenText;
        if (unnamed)
          container->addObject(s);
      }
      dropStructure(s);
      while (token != ';' && token != L::End)
        advance();
    } else if (token == L::Const || token == L::Volatile || token == L::Identifier) {
      if (SourceBrowserVariable *v = declarator(SourceBrowserObject::Typedef, true))
        container->addObject(v);
    } else if (token == L::Enum) {
      SourceBrowserEnum *e = enumeration();
      if (token == L::Identifier) {
        // In "typedef enum Tag { A } Name;" the name after the brace replaces the tag. Adding the
        // enumeration hands it to the container; without a name it is deleted here.
        e->name = tokenText;
        listener->declaration(SourceBrowserObject::Typedef, e->name, QString(), line0());
        container->addObject(e);
      } else {
        delete e;
      }
      while (token != ';' && token != L::End)
        advance();
    }
    // Words left by a typedef that was not fully read would otherwise become the start of the next
    // declaration's type.
    queue.clear();
    break;
  case L::Template:
    // Only the parameter list is read, up to its ">". The class or function that follows is then
    // read by the calling loop like one that is not a template.
    advance();
    if (token == '<')
      templateArguments();
    break;
  default:
    break;
  }
}

// Enters a class whose head classHead() has read and reads on to its closing brace. The container
// is passed by reference because it may be swapped for one that is already in the tree.
void SourceBrowserCParser::addClass(SourceBrowserContainer *container, SourceBrowserContainer *&c)
{
  listener->scopeBegin(1, c->name, c->name, QString(), c->declarationLine);
  const QString q = container->qualifiedName();
  if (!q.isEmpty())
    c->scope = q;
  // The scope is set before this lookup, which goes by qualified name. When the class is known,
  // the new object is dropped and the members go into the old one, so definitions find a single
  // class.
  if (SourceBrowserContainer *existing = root->classNamed(c->qualifiedName())) {
    existing->declarationLine = c->declarationLine;
    existing->declarationFile = c->declarationFile;
    delete c;
    c = existing;
  } else {
    // The root holds each class, also those of a namespace, because qualifiedDefinition() looks
    // classes up there. The namespace gets the same object in addition below.
    root->addObject(c);
  }
  if (!q.isEmpty() && container != root) {
    c->scope = q;
    container->addObject(c);
  }
  if (token == ':')
    baseClasses(c);
  classBody(c);
  listener->scopeEnd();
}

void SourceBrowserCParser::topLevel(SourceBrowserContainer *container)
{
  switch (token) {
  case '{':
    skipGroup();
    break;
  case L::Class:
  case L::Struct:
    // Without a body the tag is still queued. "struct point;" stops at the semicolon with one word
    // queued and is a mere forward declaration. "struct point *p;" stops at "*" and continues as a
    // declaration of type point.
    if (SourceBrowserContainer *c = classHead())
      addClass(container, c);
    else if (token != L::End && !queue.isEmpty() && !(token == ';' && queue.size() == 1))
      declaration(container); // such as "struct point origin;"
    else
      queue.clear();
    // "static" belongs to one declaration, so the mark must not reach the next.
    staticMark = false;
    break;
  case L::Union:
    dropStructure(structureDeclaration(container));
    break;
  case L::Namespace:
    readNamespace(container);
    break;
  case L::Using:
    usingDeclaration(container);
    break;
  case L::Identifier:
  case L::Const:
  case L::Volatile:
    // A leading qualifier belongs to the type ("const char *p").
    declaration(container);
    staticMark = false;
    break;
  default:
    break;
  }
}

void SourceBrowserCParser::readNamespace(SourceBrowserContainer *container)
{
  // Reads a namespace with everything in it, from the keyword to the closing brace. The new object
  // is only provisional: if the namespace is already known in the container, it is deleted and the
  // known one is filled further.
  auto *n = new SourceBrowserContainer(SourceBrowserObject::Namespace);
  n->region = lexer->regionName();
  n->declarationLine = startLine;
  n->declarationFile = n->definitionFile = file;
  attach(n, n->declarationLine);
  advance();
  if (token == '{') {
    // An unnamed namespace is listed under its file's name in parentheses, which keeps those of
    // differently named files apart.
    n->name = QLatin1Char('(') + QFileInfo(file).fileName() + QLatin1Char(')');
  } else {
    n->name = tokenText;
    advance();
    // "namespace a::b {" opens b inside a.
    QStringList inner;
    while (token == L::Scope) {
      advance();
      if (token != L::Identifier)
        break;
      inner << tokenText;
      advance();
    }
    // For "namespace a::b::c {" the first object stands for a, the loop below finds or creates b
    // inside it, and c becomes the namespace whose body is read, with b as its container.
    if (!inner.isEmpty() && token == '{') {
      SourceBrowserContainer *outer = container->namespaceNamed(n->name);
      if (!outer) {
        outer = n;
        container->addObject(n);
      } else {
        delete n;
      }
      for (int i = 0; i + 1 < inner.size(); ++i) {
        SourceBrowserContainer *next = outer->namespaceNamed(inner[i]);
        if (!next) {
          next = new SourceBrowserContainer(SourceBrowserObject::Namespace);
          next->region = lexer->regionName();
          next->name = inner[i];
          next->declarationLine = startLine;
          next->declarationFile = next->definitionFile = file;
          outer->addObject(next);
        }
        outer = next;
      }
      n = new SourceBrowserContainer(SourceBrowserObject::Namespace);
      n->region = lexer->regionName();
      n->name = inner.last();
      n->declarationLine = startLine;
      n->declarationFile = n->definitionFile = file;
      container = outer;
    }
    // Unexpected tokens are counted first and reported only once a brace is found. An alias such
    // as "namespace x = y;" also passes through here, but returns at its semicolon without a
    // warning.
    int strays = 0;
    while (token != '{' && token != L::End) {
      // A namespace alias ends at its semicolon.
      if (token == ';') {
        delete n;
        return;
      }
      ++strays;
      advance();
    }
    for (int i = 0; i < strays; ++i)
      warning(file, startLine + 1, QStringLiteral("Bad namespace identifier"));
  }
  if (token == '{')
    advance();
  // A namespace can be opened many times; its later parts join the first.
  if (SourceBrowserContainer *existing = container->namespaceNamed(n->name)) {
    delete n;
    n = existing;
  } else {
    container->addObject(n);
  }
  // Readers consume the braces of their own constructs, so a closing brace seen here is the
  // namespace's own. If the file ends first, no end line is set.
  while (token != '}' && token != L::End) {
    startLine = line0();
    if (isStorage(token))
      storage(n);
    else
      topLevel(n);
    advance();
  }
  if (token == '}')
    n->declarationEndLine = line0();
}

void SourceBrowserCParser::usingDeclaration(SourceBrowserContainer *container)
{
  // The current token is "using"; ends on the semicolon.  Only an alias
  // declaration ("using name = type;") declares something: a directive or a
  // using-declaration names what is declared elsewhere.
  advance();
  if (token == L::Identifier) {
    const QString name = tokenText;
    const int line = line0();
    advance();
    if (token == '=') {
      auto *v = new SourceBrowserVariable(SourceBrowserObject::Typedef);
      v->region = lexer->regionName();
      v->name = name;
      v->declarationFile = file;
      v->declarationLine = line;
      v->access = access;
      attach(v, line);
      QString type;
      advance();
      // The text after "=" is put together token by token. A bracketed group is left out, so
      // "using F = void(int);" gets the type "void", while template arguments are kept.
      while (token != ';' && token != L::End) {
        if (token == '<')
          type += templateArguments();
        else if (token == '(' || token == '[' || token == '{')
          skipGroup();
        else if (token == L::Identifier || (token >= L::Class && token <= L::Namespace))
          type += (type.isEmpty() ? QString() : QStringLiteral(" ")) + tokenText;
        else if (token == L::Scope)
          type += QStringLiteral("::");
        else if (token >= 32 && token <= 255)
          type += QChar(token);
        advance();
      }
      v->type = type.trimmed();
      v->declarationEndLine = currentLine0();
      listener->declaration(SourceBrowserObject::Typedef, name, QString(), line);
      container->addObject(v);
    }
  }
  while (token != ';' && token != L::End)
    advance();
  queue.clear();
}

SourceBrowserContainer *SourceBrowserCParser::classHead()
{
  // On success the token is on "{" or ":" and the caller owns the result. On null there is no
  // class body here, and the queue may still hold the tag for the caller to use.
  const int kind = token == L::Class ? SourceBrowserObject::Class : SourceBrowserObject::Structure;
  advance();
  auto *c = new SourceBrowserContainer(kind);
  c->region = lexer->regionName();
  c->declarationLine = line0();
  c->declarationFile = c->definitionFile = file;
  queue.clear();
  while (token == L::Identifier || token == L::Scope) {
    enqueue();
    advance();
  }
  // A specialisation ("struct tuple_size<pair<T1, T2>>") is the class of
  // its template's name.
  if (token == '<' && !queue.isEmpty() && queue.last().code == L::Identifier) {
    templateArguments();
    advance();
    if (token != '{' && token != ':') {
      // Only declared, or an explicit instantiation: nothing to show.
      queue.clear();
      delete c;
      return nullptr;
    }
  }
  if (token != '{' && token != ':') {
    // A forward declaration, or a declaration of something of this type:
    // the tag stays in the queue as the type of what follows.
    delete c;
    return nullptr;
  }
  // The last word before the body is the name, so in "class API Widget {" the macro is dropped and
  // Widget remains.
  c->name = queue.isEmpty() ? QStringLiteral("(Anonymous)") : queue.takeLast().text;
  queue.clear();
  return c;
}

void SourceBrowserCParser::baseClasses(SourceBrowserContainer *c)
{
  bool accessSet = false;
  int baseAccess = L::Private;
  // Starts on the colon, and each later round on a comma. It ends on the opening brace, from where
  // classBody() advances.
  while (token != '{' && token != L::End) {
    advance();
    if (token == L::Identifier) {
      baseAccess = L::Private;
      accessSet = true;
    } else if (token == L::Public || token == L::Protected || token == L::Private) {
      baseAccess = token;
      accessSet = true;
      advance();
    }
    QString name;
    while (token != ',' && token != '{' && token != L::End) {
      // Template arguments are read as one unit, so the comma in "Map<int, Item>" does not split
      // the base class in two.
      if (token == '<')
        name += templateArguments();
      else if (token >= 32 && token <= 255)
        name += QChar(token);
      else if (token == L::Identifier || (token >= L::Class && token <= L::Namespace))
        name += tokenText;
      else if (token == L::Scope)
        name += QStringLiteral("::");
      advance();
    }
    if (accessSet && !name.isEmpty())
      c->addBaseClass({name, baseAccess});
  }
}

void SourceBrowserCParser::classBody(SourceBrowserContainer *c)
{
  // The comment is claimed before any member is read; otherwise the first member could take it or
  // a comment inside the body could replace it.
  attach(c, c->declarationLine);
  // A nested class comes through here too, so the outer class's level is put back when its body
  // ends.
  const int saved = access;
  // Members of a struct are public, those of a class private.
  access = c->kind == SourceBrowserObject::Structure ? SourceBrowserObject::Public : SourceBrowserObject::Private;
  for (;;) {
    advance();
    startLine = line0();
    if (token == L::Identifier && (tokenText == QLatin1String("Q_PROPERTY") || tokenText == QLatin1String("Q_ENUM") ||
                                   tokenText == QLatin1String("Q_OVERRIDE"))) {
      // The words in these macros are not declarations, so everything up to the closing
      // parenthesis is passed over.
      while (token != ')' && token != L::End)
        advance();
      continue;
    }
    if (isStorage(token)) {
      storage(c);
      continue;
    }
    if (token == L::Using) {
      usingDeclaration(c);
      continue;
    }
    // member() returns true on the class's own closing brace and at the end of the file, the two
    // ways out of this loop.
    if (member(c))
      break;
  }
  access = saved;
}

void SourceBrowserCParser::nestedClass(SourceBrowserContainer *c)
{
  SourceBrowserContainer *c2 = classHead();
  if (!c2) {
    if (token != L::End && !queue.isEmpty() && !(token == ';' && queue.size() == 1) && access != 0)
      declaration(c);
    else
      queue.clear();
    return;
  }
  // Works like addClass(), but the scope is that of the enclosing class. The object goes into the
  // root, where a definition such as "Outer::Inner::f" is looked up, and into the enclosing class,
  // where it is shown.
  c2->scope = c->qualifiedName();
  listener->scopeBegin(1, c2->name, c2->name, QString(), c2->declarationLine);
  if (SourceBrowserContainer *existing = root->classNamed(c2->qualifiedName())) {
    existing->declarationLine = c2->declarationLine;
    existing->declarationFile = c2->declarationFile;
    existing->scope = c2->scope;
    delete c2;
    c2 = existing;
  } else {
    root->addObject(c2);
  }
  c->addObject(c2);
  if (token == ':')
    baseClasses(c2);
  classBody(c2);
  listener->scopeEnd();
}

bool SourceBrowserCParser::member(SourceBrowserContainer *c)
{
  switch (token) {
  case '}':
    c->declarationEndLine = line0();
    return true;
  case L::End:
    return true;
  case L::Class:
  case L::Struct:
    nestedClass(c);
    break;
  case L::Union:
    // A union member, named or not, is read as in a structure; it does not
    // end the class.
    dropStructure(structureDeclaration(c));
    break;
  case L::Public:
  case L::Protected:
  case L::Private:
    // The levels are stored as 1 for public, 2 for protected and 4 for private; 0 means that no
    // class is open. The colon after the word falls through to the default case.
    access = token == L::Public ? 1 : token == L::Protected ? 2 : 4;
    listener->accessSpecifier(access, line0());
    break;
  case L::Const:
  case L::Identifier:
  case '~':
  case L::Operator:
    // A destructor and a conversion operator are functions of their own.
    if (access != 0)
      declaration(c);
    staticMark = false;
    break;
  case L::Virtual: {
    advance();
    if (SourceBrowserMethod *f = function()) {
      // A match is one left from earlier reading. The place of its definition moves to the new
      // object before the old one is removed, so the link to the body survives.
      if (SourceBrowserMethod *e = c->findMatchingFunction(f)) {
        f->definitionFile = e->definitionFile;
        f->definitionLine = e->definitionLine;
        f->definitionEndLine = e->definitionEndLine;
        c->removeFunction(e);
      }
      f->isVirtual = true;
      c->addObject(f);
    }
    break;
  }
  default:
    break;
  }
  return false;
}

SourceBrowserEnum *SourceBrowserCParser::enumeration()
{
  // The caller owns the result and either adds it to a container or deletes it. After the body the
  // token is past the closing brace, so the typedef case can test it for a name.
  auto *e = new SourceBrowserEnum;
  e->region = lexer->regionName();
  e->declarationLine = e->definitionLine = line0();
  e->declarationFile = e->definitionFile = file;
  attach(e, e->declarationLine);
  advance();
  // A scoped enumeration and an underlying type.
  if (token == L::Class || token == L::Struct)
    advance();
  if (token == L::Identifier) {
    // A named enumeration is a type of its scope.
    e->name = tokenText;
    listener->declaration(SourceBrowserObject::Typedef, e->name, QString(), line0());
    advance();
  }
  // Passes over an underlying type, as in "enum Color : int {", up to the body or the semicolon.
  if (token == ':')
    while (token != '{' && token != ';' && token != L::End)
      advance();
  if (token == '{') {
    for (;;) {
      advance();
      // Finds the next enumerator's name; the loop below then passes over its value up to the
      // comma. "{ Red = 1, Green, }" gives Red and Green, and the trailing comma is harmless
      // because the brace follows it.
      while (token != L::Identifier && token != '}' && token != L::End)
        advance();
      if (token != L::Identifier)
        break;
      e->values << tokenText;
      do
        advance();
      while (token != ',' && token != '}' && token != L::End);
      if (token != ',')
        break;
    }
    if (token == '}')
      advance();
  }
  return e;
}

SourceBrowserContainer *SourceBrowserCParser::structureDeclaration(SourceBrowserContainer *container, int kind)
{
  // Returns a structure only when there is a body, and the caller must then pass it to
  // dropStructure(). Without one, "struct X Y;" becomes a variable Y of type X, which is added
  // here, and the result is null.
  startLine = line0();
  while (token != '{' && token != ';' && token != '=' && token != L::End) {
    enqueue();
    advance();
  }
  if (token == '{')
    return structure(container);
  auto *v = new SourceBrowserVariable(kind);
  v->region = lexer->regionName();
  // Events are off because the name is checked first. For "struct X;" the word after the keyword
  // is not taken as a name, so the variable stays unnamed and is dropped without a trace.
  finishDeclaration(v, false);
  if (v->name.isEmpty()) {
    delete v;
    queue.clear();
    return nullptr;
  }
  container->addObject(v);
  listener->declaration(kind, v->name, QString(), v->declarationLine);
  queue.clear();
  return nullptr;
}

SourceBrowserContainer *SourceBrowserCParser::structure(SourceBrowserContainer *container)
{
  // Called with the token on "{" and the tag, if any, last in the queue. The structure is added to
  // the container only if it has a name at the end, so the caller has to free an unnamed one.
  auto *s = new SourceBrowserContainer(SourceBrowserObject::Structure);
  s->region = lexer->regionName();
  s->owner = container;
  s->declarationLine = startLine;
  s->declarationFile = s->definitionFile = file;
  const QString q = container->qualifiedName();
  if (!q.isEmpty())
    s->scope = q;
  if (!queue.isEmpty() && queue.last().code == L::Identifier)
    s->name = queue.last().text;
  // A tagged structure is shown by its tag, an untagged one as "struct".
  listener->scopeBegin(5, s->name, s->name.isEmpty() ? QStringLiteral("struct") : s->name, QString(),
                       s->declarationLine);
  queue.clear();
  // The comment above the structure, before its members may take it.
  attach(s, s->declarationLine);
  // Steps past the brace, since structureBody() expects the first token of the body and returns on
  // the closing brace.
  advance();
  structureBody(s);
  if (token == '}')
    advance();
  s->declarationEndLine = currentLine0();
  listener->scopeEnd();
  // In "struct Tag { ... } name;" the word after the brace takes the place of the tag. The token
  // stays on it.
  if (token == L::Identifier) {
    s->name = tokenText;
    listener->declaration(5, s->name, QString(), line0());
  }
  if (!s->name.isEmpty())
    container->addObject(s);
  return s;
}

void SourceBrowserCParser::structureBody(SourceBrowserContainer *s)
{
  const int saved = access;
  access = SourceBrowserObject::Public;
  while (token != '}' && token != L::End) {
    startLine = line0();
    // functionBody() sets this flag when it skips a body. The token is then a closing brace, which
    // the loop condition would take for the end of the structure.
    bodySkipped = false;
    if (token == L::Struct || token == L::Union)
      dropStructure(structureDeclaration(s));
    else if (token == L::Const || token == L::Volatile || token == L::Identifier)
      declaration(s);
    else if (token == L::Enum)
      delete enumeration();
    else
      warning(file, line0() + 1, QStringLiteral("Bad struct declaration"));
    // A member function's body ends on its own brace, not the structure's.
    if (bodySkipped) {
      bodySkipped = false;
      advance();
      continue;
    }
    if (token != '}' && token != L::End)
      advance();
  }
  access = saved;
}

// ---- declarations ------------------------------------------------------------

bool SourceBrowserCParser::nameIsQualified(bool isOperator) const
{
  // Finds where the declared name begins and tests for "::" right before it. An operator's name
  // begins at the keyword and a destructor's at "~", so "A::~A" counts as qualified while
  // "std::string f" does not.
  int at = int(queue.size()) - 1;
  if (isOperator) {
    while (at >= 0 && queue[at].code != L::Operator)
      --at;
  } else if (at >= 0 && queue[at].code == L::Identifier && at > 0 && queue[at - 1].code == '~') {
    --at;
  }
  return at >= 1 && queue[at - 1].code == L::Scope;
}

bool SourceBrowserCParser::onlyIdentifiers() const
{
  // An empty queue gives false: with no word before it, a "struct" or "enum" starts the
  // declaration itself and must not be handed back.
  if (queue.isEmpty())
    return false;
  for (const Queued &q : queue)
    if (q.code != L::Identifier)
      return false;
  return true;
}

void SourceBrowserCParser::declaration(SourceBrowserContainer *container)
{
  // Collects tokens until one shows what is being declared: "(" leads to a function or function
  // pointer, ";" or "=" to variables. On return the queue has been used up or cleared.
  bool list = false, qualified = false, operatorMode = false, isOperator = false;
  for (;;) {
    if (token == L::End) {
      queue.clear();
      return;
    }
    // After "operator" each token belongs to the name until the parameter list opens. In
    // "operator()(int a)" the first "(" directly follows the keyword and is queued; the second one
    // follows ")" and starts the parameters.
    if (operatorMode && !(token == '(' && !queue.isEmpty() && queue.last().code != L::Operator)) {
      enqueue();
      advance();
      continue;
    }
    if (token == '(') {
      isOperator = operatorMode;
      // Qualified is a name whose own last part follows "::" ("A::f",
      // "A::operator=="), not one whose type has a "::" in it
      // ("std::string f", "typename T::type f").
      qualified = qualified && nameIsQualified(isOperator);
      if (qualified) {
        qualifiedDefinition(isOperator, container);
        return;
      }
      // Outside classes and structures, whose constructors are lone words
      // before their parentheses.
      if (!isOperator && container->kind != SourceBrowserObject::Class &&
          container->kind != SourceBrowserObject::Structure && macroWrappedType())
        continue;
      advance();
      if (token == '*') {
        // A name in parentheses, as in "int (*handler)(int)". Tokens pushed back come out last in,
        // first out, so "*" goes back before "(" and declarator() starts on the parenthesis.
        lexer->pushBack('*', QString());
        lexer->pushBack('(', QString());
        advance();
        if (SourceBrowserVariable *v = declarator(SourceBrowserObject::Variable, true)) {
          if (v->name.isEmpty())
            delete v;
          else
            container->addObject(v);
        }
        return;
      }
      // This was only a look ahead. Both tokens go back so that functionBody() finds the
      // parenthesis as its current token.
      lexer->pushBack(token, token == L::Identifier ? tokenText : QString());
      lexer->pushBack('(', QString());
      advance();
      auto *f = new SourceBrowserMethod;
      f->region = lexer->regionName();
      functionBody(f, isOperator, QString());
      if (f->name.isEmpty()) {
        delete f;
        return;
      }
      if (SourceBrowserMethod *e = container->findMatchingFunction(f)) {
        if (f->definitionFile.isEmpty() && !e->definitionFile.isEmpty()) {
          f->definitionFile = e->definitionFile;
          f->definitionLine = e->definitionLine;
          f->definitionEndLine = e->definitionEndLine;
        }
        if (f->declarationFile.isEmpty() && !e->declarationFile.isEmpty()) {
          f->declarationFile = e->declarationFile;
          f->declarationLine = e->declarationLine;
          f->declarationEndLine = e->declarationEndLine;
        }
        if (f->comment.isEmpty())
          f->comment = e->comment;
        container->removeFunction(e);
      }
      container->addObject(f);
      return;
    }
    if (token == ';' || token == '=') {
      // "int A::count;" names a member of A, so it is not added as a variable of this container.
      qualified = qualified && nameIsQualified(false);
      if (list) {
        if (qualified)
          queue.clear();
        else
          variableList(container);
      } else if (qualified) {
        queue.clear();
      } else {
        auto *v = new SourceBrowserVariable(SourceBrowserObject::Variable);
        v->region = lexer->regionName();
        finishDeclaration(v, true);
        if (v->name.isEmpty())
          delete v;
        else
          container->addObject(v);
      }
      return;
    }
    if (token == ',') {
      // The comma is queued too, as variableList() later uses it to tell the declarators apart.
      list = true;
      enqueue();
    } else if (token == L::Scope) {
      qualified = true;
      enqueue();
    } else if (token == L::Operator) {
      operatorMode = true;
      enqueue();
    } else if (token == '<') {
      // The arguments are dropped from the queue, so a comma, "::" or parenthesis inside them
      // cannot decide what is being declared.
      templateArguments();
    } else if (token == L::Typedef || token == L::Extern || token == L::Namespace || token == L::Template ||
               token == L::Using || token == L::Static ||
               ((token == L::Struct || token == L::Class || token == L::Union || token == L::Enum) && onlyIdentifiers())) {
      // What came before was a macro without a semicolon (such as a
      // linkage macro): the declaration starts here.
      lexer->pushBack(token, tokenText);
      queue.clear();
      return;
    } else if (token == '{' || token == '}') {
      // A brace outside an initialiser ends what this reader can follow.
      if (token == '{')
        skipGroup();
      queue.clear();
      return;
    } else {
      enqueue();
    }
    advance();
  }
}

// Returns true with the whole "API(int)" as one queued word and the token on what follows the
// group. On false all tokens read ahead are back in the lexer and the token is "(" again, so the
// caller goes on as if nothing had been read.
bool SourceBrowserCParser::macroWrappedType()
{
  // Only a lone word before the parentheses can be a macro that gives the
  // type ("API(int) open(int port);"): with a type before it, the word is
  // the name.
  if (queue.size() != 1 || queue.last().code != L::Identifier)
    return false;
  // The group, read ahead with the text of its tokens.
  QList<QPair<int, QString>> group;
  // Valid only right after advance(), because tokenText holds just the latest word.
  auto textOf = [this](int t) {
    return t == L::Identifier || (t >= L::Class && t <= L::Namespace) ? tokenText : QString();
  };
  int depth = 1;
  for (;;) {
    const int t = advance();
    if (t == L::End || t == ';' || t == '{' || t == '}') {
      // Not a group this reader can take: the tokens go back as they came.
      lexer->pushBack(t, textOf(t));
      // The last token goes back first, so the lexer returns them in their original order.
      for (int i = int(group.size()) - 1; i >= 0; --i)
        lexer->pushBack(group[i].first, group[i].second);
      token = '(';
      return false;
    }
    if (t == '(')
      ++depth;
    else if (t == ')' && --depth == 0)
      break;
    group.append({t, textOf(t)});
  }
  // The token after the group decides. In "API(int) open(int port);" it is a name, so the word was
  // a macro; in "main(void) {" it is a brace, so the word is the function's name. "noexcept" is a
  // word as well, but follows a parameter list.
  const int after = advance();
  const bool declaratorFollows = (after == L::Identifier && tokenText != QLatin1String("noexcept")) ||
                                 after == L::Struct || after == L::Union || after == L::Enum || after == '*' ||
                                 after == '&';
  if (!declaratorFollows) {
    lexer->pushBack(after, textOf(after));
    lexer->pushBack(')', QString());
    for (int i = int(group.size()) - 1; i >= 0; --i)
      lexer->pushBack(group[i].first, group[i].second);
    token = '(';
    return false;
  }
  // The macro and its arguments stand as one word of the type.
  Queued &macro = queue.last();
  QString text = macro.text + QLatin1Char('(');
  for (int i = 0; i < group.size(); ++i) {
    const QPair<int, QString> &g = group[i];
    const QString part = !g.second.isEmpty() ? g.second
                         : g.first == L::Scope  ? QStringLiteral("::")
                         : g.first == L::Ellipsis ? QStringLiteral("...")
                         : g.first >= 32 && g.first <= 255 ? QString(QChar(g.first))
                                                             : QString();
    // A blank is needed only between two words: "unsigned int" keeps one, while "std::string" gets
    // none.
    if (i > 0 && !part.isEmpty() && (part.at(0).isLetterOrNumber() || part.at(0) == QLatin1Char('_')) &&
        (text.back().isLetterOrNumber() || text.back() == QLatin1Char('_')))
      text += QLatin1Char(' ');
    text += part;
  }
  macro.text = text + QLatin1Char(')');
  macro.word = macro.text;
  return true;
}

SourceBrowserMethod *SourceBrowserCParser::function()
{
  // Used after "virtual". Reads up to the parameter list and returns a function the caller owns,
  // or null when a semicolon, a brace or the end of the file comes first.
  auto *f = new SourceBrowserMethod;
  f->region = lexer->regionName();
  bool isOperator = false;
  while (token != '(' || (isOperator && !queue.isEmpty() && queue.last().code == L::Operator)) {
    if (token == ';' || token == L::End || token == '{' || token == '}') {
      queue.clear();
      delete f;
      return nullptr;
    }
    if (token == L::Operator)
      isOperator = true;
    // In "operator<" the sign is part of the name and must be queued, not read as template
    // arguments.
    if (token == '<' && !isOperator)
      templateArguments();
    else
      enqueue();
    advance();
  }
  functionBody(f, isOperator, QString());
  return f;
}

QString SourceBrowserCParser::takeFunctionName(bool isOperator)
{
  // Takes the name off the end of the queue and leaves the return type. For "bool operator==" the
  // name is the "==" alone, and the keyword is removed with it, so "bool" remains.
  QString name;
  if (isOperator) {
    int at = int(queue.size()) - 1;
    while (at >= 0 && queue[at].code != L::Operator)
      --at;
    for (int i = at + 1; i < queue.size(); ++i)
      name += queue[i].text;
    while (queue.size() > qMax(at, 0))
      queue.removeLast();
  } else if (!queue.isEmpty()) {
    name = queue.takeLast().text;
  }
  // A destructor keeps its tilde.
  if (!queue.isEmpty() && queue.last().code == '~') {
    queue.removeLast();
    name.prepend(QLatin1Char('~'));
  }
  return name;
}

void SourceBrowserCParser::functionBody(SourceBrowserMethod *f, bool isOperator, const QString &scopeText)
{
  // Called with the token on "(" and the queue holding the return type and the name. The name has
  // to come off first, since typeString() turns all that is left into the type.
  f->name = takeFunctionName(isOperator);
  const QString type = typeString();
  if (!type.isEmpty())
    f->type = type.trimmed();
  advance();
  if (token != ';' && token != ')')
    parameters(f);
  // The listener is told only after the parameters are read, and the scope is closed at the end of
  // this method on every path.
  listener->scopeBegin(2, f->name, f->text(0), scopeText, startLine);
  f->access = access;
  f->isStatic = staticMark;
  advance();
  // What may stand between the parameters and the body: qualifiers,
  // exception specifications, attributes written as macros, a trailing
  // return type.
  for (;;) {
    if (token == L::Const) {
      f->isConst = true;
      advance();
    } else if (token == L::Throw) {
      advance();
      if (token == '(') {
        skipGroup();
        advance();
      }
    } else if (token == L::Identifier || token == L::Volatile || token == '&' || token == L::Scope ||
               token == '-' || token == '>' || token == '*') {
      advance();
      if (token == '(') {
        skipGroup();
        advance();
      }
    } else if (token == '<') {
      templateArguments();
      advance();
    } else {
      break;
    }
  }
  if (token == ':') {
    // A constructor's initialisers: each a name and a parenthesised or
    // braced group, which may itself hold braces.
    advance();
    for (;;) {
      // For ": a(1), b{2} {" this stops at each member's group. After "b{2}" no comma follows, so
      // the loop ends with the token on the body's brace. Without this, the brace of "b{2}" would
      // pass for the body.
      while (token != '(' && token != '{' && token != ';' && token != L::End) {
        if (token == '<')
          templateArguments();
        advance();
      }
      if (token != '(' && token != '{')
        break;
      skipGroup();
      advance();
      if (token == L::Ellipsis)
        advance();
      if (token != ',')
        break;
      advance();
    }
  }
  if (token == '{') {
    // The comment above the definition, before those inside the body
    // replace it.
    attach(f, startLine);
    skipGroup();
    // Tells structureBody() that the current closing brace is the function's.
    bodySkipped = true;
    f->definitionLine = startLine;
    f->definitionFile = file;
    // skipGroup() ended on the closing brace, so the current line is the end of the body.
    f->definitionEndLine = line0();
  } else {
    f->declarationFile = file;
    f->declarationLine = startLine;
    f->declarationEndLine = line0();
    attach(f, f->declarationLine);
  }
  listener->scopeEnd();
}

void SourceBrowserCParser::parameters(SourceBrowserMethod *f)
{
  // While this object lives the count is above zero and attach() does nothing, so a parameter
  // cannot use up the comment meant for its function. The destructor lowers the count on every way
  // out.
  struct Reading
  {
    int &depth;
    explicit Reading(int &d) : depth(d) { ++depth; }
    ~Reading() { --depth; }
  } reading(readingParameters);
  for (;;) {
    if (SourceBrowserVariable *v = declarator(SourceBrowserObject::Variable, false)) {
      SourceBrowserArgument a{v->name.trimmed(), v->type.trimmed(), v->namePosition};
      // In "f(void)" the lone word stays a type without a name, and the pair is not an argument.
      // "void *p" has the type "void *" and is kept.
      if (a.type != QLatin1String("void"))
        f->arguments.append(a);
      delete v;
    }
    if (token != ',')
      break;
    advance();
  }
}

void SourceBrowserCParser::qualifiedDefinition(bool isOperator, SourceBrowserContainer *container)
{
  const int definitionLine = currentLine0();
  // For "int ns::A::f(" this takes f, then A, then ns from the end of the queue and builds "ns.A",
  // the form in which classes are looked up. Only "int" stays behind as the return type.
  const QString name = takeFunctionName(isOperator);
  while (!queue.isEmpty() && queue.last().code != L::Scope)
    queue.removeLast();
  QString q;
  if (!queue.isEmpty()) {
    queue.removeLast();
    if (!queue.isEmpty())
      q = queue.takeLast().text;
    while (!queue.isEmpty() && queue.last().code == L::Scope) {
      queue.removeLast();
      if (!queue.isEmpty())
        q = queue.takeLast().text + QLatin1Char('.') + q;
    }
  }
  // functionBody() expects the name last in the queue. It is put back in its final form, such as
  // "~A" or "==", as a plain word, which is why the operator flag passed below is false.
  queue.append({L::Identifier, name, name, definitionLine});
  SourceBrowserMethod temporary;
  temporary.region = lexer->regionName();
  functionBody(&temporary, false, q);
  // Set only when functionBody() found a body; a qualified declaration without one changes
  // nothing.
  if (temporary.definitionLine >= 0) {
    QString looked = q;
    SourceBrowserContainer *k = root->classNamed(q);
    // Inside a namespace the name may be relative to it: "A::f" within ns is tried as "A" first
    // and then as "ns.A".
    if (!k && !container->qualifiedName().isEmpty()) {
      looked = container->qualifiedName() + QLatin1Char('.') + q;
      k = root->classNamed(looked);
    }
    if (k) {
      // The temporary serves only for the comparison. The method already in the class receives the
      // place of the definition, so no second entry appears.
      if (SourceBrowserMethod *m = k->findMatchingFunction(&temporary)) {
        m->definitionFile = file;
        m->definitionLine = definitionLine;
        m->definitionEndLine = currentLine0();
        k->definitionFile = file;
      } else {
        warning(file, definitionLine + 1,
                QStringLiteral("Method ") + name + QStringLiteral(" not found in class ") + q);
      }
    } else {
      warning(file, definitionLine + 1, QStringLiteral("Class ") + looked + QStringLiteral(" not found"));
    }
  }
  queue.clear();
}

SourceBrowserVariable *SourceBrowserCParser::declarator(int kind, bool events)
{
  // Reads one type with its name up to a comma, semicolon, closing parenthesis or the end of the
  // file, and leaves that token current. Returns null if there was nothing to read; otherwise the
  // caller owns the variable.
  bool afterEquals = false;
  while (token != ';' && token != ',' && token != ')' && token != L::End) {
    if (afterEquals) {
      // Groups in an initialiser or default argument are skipped whole, so the comma in "= f(1,
      // 2)" does not end the declarator.
      if (token == '(' || token == '{' || token == '[')
        skipGroup();
      advance();
      continue;
    }
    if (token == '=') {
      afterEquals = true;
      // Remembered for takeDeclarator(), which uses it when no name supplies a line.
      declaratorLine = line0();
      advance();
      continue;
    }
    if (token == '<') {
      templateArguments();
      advance();
      continue;
    }
    if (token == '(') {
      advance();
      if (token == '*' || token == '&') {
        const int pointer = token;
        // The parentheses are queued along with the name. "void (*cb)(int)" leaves "void ( * cb )
        // ( int )" in the queue, from which takeDeclarator() picks out the groups.
        queue.append({'(', QStringLiteral("("), QStringLiteral("("), line0()});
        token = pointer;
        enqueue();
        advance();
        if (token == L::Identifier) {
          enqueue();
          advance();
        }
        while (token != ')' && token != ';' && token != L::End) {
          enqueue();
          advance();
        }
        if (token == ')') {
          enqueue();
          advance();
          if (token == '(') {
            // Counting before queueing puts the closing parenthesis in the queue too. Commas
            // inside the list are queued here and do not end the declarator.
            int depth = 0;
            do {
              if (token == '(')
                ++depth;
              else if (token == ')')
                --depth;
              enqueue();
              advance();
            } while (depth > 0 && token != L::End);
          }
        }
        continue;
      }
      // A parameter list (of a function type): kept whole.
      queue.append({'(', QStringLiteral("("), QStringLiteral("("), line0()});
      // The opening parenthesis was already consumed and queued by hand, so the count starts at 1.
      int depth = 1;
      while (depth > 0 && token != L::End) {
        if (token == '(')
          ++depth;
        else if (token == ')')
          --depth;
        enqueue();
        advance();
      }
      continue;
    }
    enqueue();
    advance();
  }
  if (queue.isEmpty()) {
    declaratorLine = -1;
    return nullptr;
  }
  auto *v = new SourceBrowserVariable(kind);
  v->region = lexer->regionName();
  finishDeclaration(v, events);
  v->declarationEndLine = currentLine0();
  return v;
}

void SourceBrowserCParser::finishDeclaration(SourceBrowserVariable *v, bool events)
{
  // The order matters: the name and what follows it come off the queue first, then the remaining
  // words form the front of the type.
  takeDeclarator(v);
  const int spot = v->namePosition;
  const QString b = typeString();
  if (!b.isEmpty())
    v->type = (b + v->type).trimmed();
  // The position is where the name would stand in the type's text. "void (*cb)(int)" has the type
  // "void ( * )(int )"; the name sits at 4 in the suffix, and the 5 characters of "void " make it
  // 9.
  v->namePosition = int(b.size()) + qMax(spot, 0);
  if (events && !v->name.isEmpty())
    listener->declaration(v->kind, v->name, QString(), v->declarationLine);
  if (token == '=')
    while (token != ';' && token != L::End) {
      // A group is skipped whole, as the braces of a lambda may hold semicolons that do not end
      // the declaration.
      if (token == '{' || token == '(')
        skipGroup();
      advance();
    }
  // A declaration cut off by the end of the file loses its name, which makes the callers discard
  // it.
  if (token == L::End)
    v->name.clear();
  else
    v->declarationEndLine = currentLine0();
  attach(v, v->declarationLine);
}

void SourceBrowserCParser::takeDeclarator(SourceBrowserVariable *v)
{
  // Takes the declarator apart from its end: parenthesised groups, then array brackets, then the
  // name. What it leaves in the queue is the base type, or in a list the declarators before this
  // one.
  while (!queue.isEmpty() && (queue.last().code == L::Const || queue.last().code == L::Volatile))
    queue.removeLast();
  QString suffix;
  int spot = -1;
  int nameLine = -1;
  // Parenthesised groups at the end: a function pointer's name and its
  // parameter list.
  if (!queue.isEmpty() && queue.last().code == ')') {
    QList<QList<Queued>> groups;
    while (!queue.isEmpty() && queue.last().code == ')') {
      // Walks back to the parenthesis that opens the last group. Groups are put in front as they
      // are found, so the list ends up in source order; an unmatched one ends the search.
      int depth = 0, i = int(queue.size()) - 1;
      for (; i >= 0; --i) {
        if (queue[i].code == ')')
          ++depth;
        else if (queue[i].code == '(' && --depth == 0)
          break;
      }
      if (i < 0)
        break;
      groups.prepend(queue.mid(i));
      while (queue.size() > i)
        queue.removeLast();
    }
    for (const QList<Queued> &g : groups) {
      QString before, after;
      bool named = false;
      bool inBrackets = false;
      for (int j = 1; j + 1 < g.size(); ++j) {
        const Queued &t = g[j];
        if (t.code == '[') {
          inBrackets = true;
          continue;
        }
        if (t.code == ']') {
          inBrackets = false;
          continue;
        }
        if (inBrackets)
          continue;
        // A name is accepted only in a group that starts with "*" or "&", and only the first one.
        // In "(*cb)(int)" that is cb, while "int" in the second group stays part of the type.
        const int previous = g[j - 1].code;
        if (!named && t.code == L::Identifier &&
            (previous == L::Identifier || previous == '*' || previous == '}' || previous == '&' ||
             previous == L::Const || previous == L::Volatile) &&
            (g[0].code == '(' && (g[1].code == '*' || g[1].code == '&'))) {
          v->name = t.text;
          nameLine = t.line;
          named = true;
          continue;
        }
        if (t.code == L::Identifier && t.text == QLatin1String("void") && j + 2 == g.size() && j == 1)
          continue;
        (named ? after : before) += t.text + QLatin1Char(' ');
      }
      if (named) {
        // The 2 stands for the "( " written in front of the group, so the position points just
        // behind the "*".
        spot = int(suffix.size()) + 2 + int(before.size());
        suffix += QStringLiteral("( ") + before + after + QLatin1Char(')');
      } else {
        suffix += QLatin1Char('(') + before + QLatin1Char(')');
      }
    }
  }
  // Array brackets.
  while (!queue.isEmpty() && queue.last().code == ']') {
    // The size between the brackets is dropped: "a[3][4]" gives "[][]". The brackets go in front
    // of the suffix, so a position already found moves by 2.
    while (!queue.isEmpty() && queue.last().code != '[')
      queue.removeLast();
    if (!queue.isEmpty())
      queue.removeLast();
    suffix.prepend(QStringLiteral("[]"));
    if (spot >= 0)
      spot += 2;
  }
  // A bit-field's width, and anything after the last identifier.
  int lastIdentifier = int(queue.size()) - 1;
  // For "unsigned flag : 3" the colon and the width are removed and flag is last again.
  while (lastIdentifier >= 0 && queue[lastIdentifier].code != L::Identifier)
    --lastIdentifier;
  if (lastIdentifier >= 0)
    while (queue.size() > lastIdentifier + 1)
      queue.removeLast();
  if (!queue.isEmpty() && queue.last().code == L::Identifier && v->name.isEmpty()) {
    const Queued t = queue.takeLast();
    // A word is a name only if something that can end a type, or a comma of a list, stands before
    // it. A lone "int" has nothing before it and is put back as the type.
    const int previous = queue.isEmpty() ? -1 : queue.last().code;
    if (previous == L::Identifier || previous == '}' || previous == '*' || previous == ',' ||
        previous == L::Const || previous == L::Volatile || previous == '&') {
      v->name = t.text;
      nameLine = t.line;
    } else {
      queue.append(t);
    }
  }
  v->type = (v->type + suffix).trimmed();
  v->namePosition = spot;
  v->declarationFile = file;
  // The line of the declared name (else of the declarator's end, also when
  // an initialiser was skipped since).
  v->declarationLine = nameLine >= 0 ? nameLine : declaratorLine >= 0 ? declaratorLine : line0();
  // Reset so that the next declarator without a name does not inherit this line.
  declaratorLine = -1;
  v->access = access;
}

void SourceBrowserCParser::variableList(SourceBrowserContainer *container)
{
  // Works from the last name back. In "int a, *b, c[3];" it takes c with "[]", then b with "*",
  // then a, and only "int" is left for all three.
  QList<SourceBrowserVariable *> collected;
  for (;;) {
    auto *v = new SourceBrowserVariable(SourceBrowserObject::Variable);
    v->region = lexer->regionName();
    takeDeclarator(v);
    // Pointer signs between the comma and the name belong to this one declarator, so they move
    // from the queue into its type.
    while (!queue.isEmpty() && queue.last().code != L::Identifier && queue.last().code != ',') {
      v->type.prepend(queue.last().text);
      queue.removeLast();
    }
    v->declarationEndLine = currentLine0();
    collected.append(v);
    if (!queue.isEmpty() && queue.last().code == ',') {
      queue.removeLast();
      continue;
    }
    break;
  }
  // The shared base type can be read only now that all declarators are off the queue.
  const QString b = typeString();
  QString comment;
  int first = -1, last = -1;
  // attach() is not used here because it clears the comment at the first match; this way it is
  // cleared once, after all names have been compared with it.
  lexer->pendingComment(comment, first, last);
  bool commented = false;
  QList<SourceBrowserVariable *> kept;
  for (SourceBrowserVariable *v : collected) {
    if (v->name.isEmpty()) {
      delete v;
      continue;
    }
    // Completes the types of the example above: "int []", "int *" and "int".
    v->type = (b + v->type).trimmed();
    v->namePosition = -1;
    // One comment above the declaration documents each of its names.
    if (last >= 0) {
      const int distance = v->declarationLine - (last - 1);
      if (distance == 1 || distance == 2) {
        v->comment = comment;
        commented = true;
      }
    }
    kept.append(v);
  }
  // The outline lists the names in source order (the declarators were
  // taken from the last one back).
  for (auto it = kept.crbegin(); it != kept.crend(); ++it)
    listener->declaration((*it)->kind, (*it)->name, QString(), (*it)->declarationLine);
  for (SourceBrowserVariable *v : kept)
    container->addObject(v);
  if (commented)
    lexer->clearPendingComment();
}
