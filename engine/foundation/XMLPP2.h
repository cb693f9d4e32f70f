#pragma once

#include "QXMLDocument.h"
#include "XmlMacroExpansion.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

class XMLElement;
class XMLNode;

// An XML document that, after loading, rewrites its own tree by directive
// elements: conditionals on macro values and expressions ("if", "ifnot",
// "ifex", "ifdef", "ifndef", "switch"), "include", "define", the loops
// "for" and "foreach", and stored fragments ("xmldef", "xmlput").
// Subclasses supply the element factory and decide what a warning does;
// every problem is reported through warning() and processing goes on.
class XMLPP2 : public QXMLDocument
{
public:
  typedef XmlMacroMap MacroMap;

  explicit XMLPP2(bool keepCharacterData = false);
  ~XMLPP2() override;

  virtual void warning(const QString &message) = 0;

  // When set, an attribute's $(name:default) or $(name::default) whose name
  // the preprocessor's own macros do not define is left as written, for the
  // reader's own expansion (with the global and system macros) to decide;
  // otherwise the default is taken at once.
  bool keepUnknownDefaults = false;
  // The text with the references of that kind escaped ("$$(") so that an
  // expansion leaves them as written.
  static QString protectUnknownDefaults(const QString &text, const MacroMap &macros);

  using XMLDocument::load;
  // Loads the file, then preprocesses the tree with the macros text
  // ("name=value;..."); false only when the file itself can't be loaded.
  bool load(const QString &path, const QString &macros, bool expand);
  // The same for a text, with an empty path.
  bool loadText(const QString &text, const QString &macros, bool expand);

  // Processes node and its following siblings.
  void processConditionals(XMLNode *node, const QString &path, MacroMap *macros, bool expand);

  // Fragments stored by "xmldef", owned.
  QMap<QString, XMLElement *> definitions;

  // Files included within one another at most this deep.
  static constexpr int maxIncludeDepth = 32;
  // Elements nested (across includes and placed fragments) at most this
  // deep are processed; deeper ones are left as they stand.
  static constexpr int maxNesting = 1024;
  // The most passes a "for" or combinations a "foreach" may make.
  static constexpr unsigned maxLoopPasses = 1u << 16;
  // The most files one run may include, counting every inclusion.
  static constexpr int maxLoadedFiles = 4096;

private:
  bool preprocessLoaded(const QString &path, const QString &macros, bool expand);
  XMLNode *processElement(XMLElement *e, const QString &path, MacroMap *macros, bool expand);
  XMLNode *processDirective(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand);
  XMLNode *ordinary(XMLElement *e, const QString &path, const MacroMap &macros, bool expand);
  XMLNode *select(XMLElement *directive, XMLNode *prev, XMLNode *selected, const QString &path, const MacroMap &macros,
                  bool expand);
  XMLNode *discard(XMLElement *e, XMLNode *prev);
  XMLNode *processSwitch(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand);
  XMLNode *processInclude(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand);
  XMLNode *processDefine(XMLElement *e, XMLNode *prev, MacroMap *macros);
  XMLNode *processFor(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand);
  XMLNode *processForeach(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand);
  XMLNode *processXmlput(XMLElement *e, XMLNode *prev, const QString &path, MacroMap *macros, bool expand);
  XMLNode *insertCopies(XMLElement *loop, XMLNode *prev, const QList<MacroMap> &passes);
  bool withinBudget(XMLElement *loop, uint64_t passes);
  XMLElement *copyExpanded(const XMLElement *source, const MacroMap &map);
  void expandAttributes(XMLElement *e, const MacroMap &macros);

  QStringList includeChain;
  int nesting = 0;
  int putDepth = 0;
  XMLNode *walkPrev = nullptr;
  uint64_t copiedElements = 0;
  int loadedFiles = 0;
  bool includeBudgetSpent = false;
};
