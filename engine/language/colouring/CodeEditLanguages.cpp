#include "CodeEditLanguages.h"

#include "CodeEditAssemblyParser.h"
#include "CodeEditBatchParser.h"
#include "CodeEditCParser.h"
#include "CodeEditDocGenParser.h"
#include "CodeEditForthParser.h"
#include "CodeEditJavaParser.h"
#include "CodeEditJavaScriptParser.h"
#include "CodeEditMDParser.h"
#include "CodeEditMarkdownParser.h"
#include "CodeEditOmbrelParser.h"
#include "CodeEditPindleParser.h"
#include "CodeEditSTAPLParser.h"
#include "CodeEditSVFParser.h"
#include "CodeEditVHDLParser.h"
#include "CodeEditXCParser.h"
#include "CodeEditXMLParser.h"
#include "CodeSyntaxXMLChecker.h"

namespace {
QString extensionOf(const QString &fileName) {
  const int slash = int(fileName.lastIndexOf(QLatin1Char('/')));
  const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
  return dot > slash ? fileName.mid(dot + 1) : QString();
}
}

CodeEditLanguages::CodeEditLanguages() {
  const QStringList xml = {"xml", "xsl", "fo", "htm", "kqp", "kqs"};
  registerParser("&Java", {"java"}, new CodeEditJavaParser);
  registerParser("JavaScri&pt", {"js", "jse"}, new CodeEditJavaScriptParser);
  registerParser("&XML and HTML", xml, new CodeEditXMLParser);
  registerParser("&VHDL", {"vhd", "vhdl", "bsd", "bsdl"}, new CodeEditVHDLParser);
  registerParser("&C/C++", {"c", "cpp", "cxx", "cc", "h", "hpp", "hxx"}, new CodeEditCParser);
  registerParser("XC", {"xc"}, new CodeEditXCParser);
  registerParser("&Forth", {"fth", "f", "fs"}, new CodeEditForthParser);
  registerParser("Ombrel", {"bas"}, new CodeEditOmbrelParser);
  registerParser("Markdown", {"md"}, new CodeEditMarkdownParser);
  registerParser("&Assembly Language", {"asm", "s", "S", "inc"}, new CodeEditAssemblyParser);
  registerParser("&Batch File", {"bat"}, new CodeEditBatchParser);
  registerParser("&DocGen", {"dg"}, new CodeEditDocGenParser);
  // The two that the derived main window adds.
  registerParser("&SVF", {"svf"}, new CodeEditSVFParser);
  registerParser("STAP&L", {"stp", "stapl", "jam"}, new CodeEditSTAPLParser);
  // Not in the menu by default, but reachable by extension.
  registerParser("&Pindle", {"pdl"}, new CodeEditPindleParser);
  registerParser("&Memory Description", {"mdf"}, new CodeEditMDParser);
  registerChecker("&XML", xml, new CodeSyntaxXMLChecker);
}

CodeEditLanguages &CodeEditLanguages::instance() {
  static CodeEditLanguages languages;
  return languages;
}

void CodeEditLanguages::registerParser(const QString &menuName, const QStringList &extensions,
                                       CodeEditColourParser *parser) {
  languages_.push_back({menuName, extensions, std::shared_ptr<CodeEditColourParser>(parser)});
}

void CodeEditLanguages::registerChecker(const QString &menuName, const QStringList &extensions,
                                        CodeSyntaxChecker *checker) {
  checkers_.push_back({menuName, extensions, std::shared_ptr<CodeSyntaxChecker>(checker)});
}

CodeEditColourParser *CodeEditLanguages::parserForFile(const QString &fileName) const {
  const QString ext = extensionOf(fileName);
  if (ext.isEmpty()) return nullptr;
  for (const Language &l : languages_)
    if (l.extensions.contains(ext)) return l.parser.get();
  return nullptr;
}

CodeEditColourParser *CodeEditLanguages::parserForMenuName(const QString &menuName) const {
  for (const Language &l : languages_)
    if (l.menuName == menuName) return l.parser.get();
  return nullptr;
}

CodeSyntaxChecker *CodeEditLanguages::checkerForFile(const QString &fileName) const {
  const QString ext = extensionOf(fileName);
  for (const Checker &c : checkers_)
    if (!ext.isEmpty() && c.extensions.contains(ext)) return c.checker.get();
  return nullptr;
}
