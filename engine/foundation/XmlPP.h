#pragma once

#include "XmlMacroExpansion.h"

#include <QDomDocument>
#include <QMap>
#include <QString>
#include <QStringList>

// Applies the preprocessor directives "if", "ifnot", "ifdef", "ifndef",
// "switch", "include", "define"/"define_macro" and "expand_definition" to a
// Qt DOM document.  All levels share one macro map: a definition holds for
// the rest of the walk.  Its variables start from the process-wide built-in
// preprocessor variables.
class XmlPP
{
public:
  typedef XmlMacroMap MacroMap;

  XmlPP();
  virtual ~XmlPP();

  void setVariable(const QString &name, const QString &value);
  const MacroMap &variableMap() const { return variables; }
  // Adds or replaces a built-in variable, seen by every XmlPP made later.
  static void defineGlobalVariable(const QString &name, const QString &value);
  static MacroMap builtInVariables();

  // Parses the text and preprocesses the document; false with Qt's message
  // and position when the text is not well-formed.  Relative includes are
  // taken from the directory of path.
  bool setContent(const QString &text, bool expand, QString *errorMessage, int *errorLine, int *errorColumn,
                  const QString &path = QString());
  QDomDocument document() const { return doc; }

  // Reads and preprocesses a file; output mode 1 sets "output" to "print",
  // 2 to "html".  Throws HException when the file can't be opened or parsed.
  static QDomDocument loadDocument(const QString &path, int outputMode);

  void processConditionals(QDomNode node, const QString &path, MacroMap *macros, bool expand);

  // Reports a directive problem; the walk goes on.  The default prints a Qt
  // warning.
  virtual void warning(const QString &message);

  static constexpr int maxIncludeDepth = 32;
  // Elements nested deeper than this are left unprocessed: the walk
  // recurses per level, and each level of a Qt DOM walk takes a large frame.
  static constexpr int maxNesting = 256;
  // The most files, and elements of them, one run may include.
  static constexpr int maxLoadedFiles = 4096;
  static constexpr int maxLoadedElements = 1 << 18;

private:
  QDomNode processElement(QDomElement e, const QString &path, MacroMap *macros, bool expand);
  QDomNode processDirective(QDomElement e, const QString &path, MacroMap *macros, bool expand);
  QDomNode select(QDomElement directive, QDomNode selected, const QString &path, MacroMap *macros, bool expand);
  QDomNode discard(QDomNode node);
  QDomNode processInclude(QDomElement e, const QString &path, MacroMap *macros, bool expand);

  QDomDocument doc;
  MacroMap variables;
  QStringList includeChain;
  int nesting = 0;
  int loadedFiles = 0;
  int loadedElements = 0;
  // Character data made only of white space is kept (pages read by
  // loadDocument); otherwise it is dropped, as Qt's parser does.
  bool keepSpaceOnlyText = false;
};
