#pragma once

#include <QString>

class CodeEditColourParser;

// Code in documentation pages: every lexical element the editor's colouring
// scanners mark becomes a span with a "dgx-code-" class, so that the style
// sheet colours it as the editor does.  One scanner per language is kept for
// the whole program, with its line state, so that a language's state runs on
// from one piece of code to the next.
namespace DocGenCodeColouring {

// The HTML of a piece of code in a language; a language without a scanner
// gives the code HTML-escaped.
QString colourCode(const QString &text, const QString &language);
// The marked-up lines of a scanner as HTML.
QString codeToHtml(const QString &text, CodeEditColourParser *parser, bool isBasic);
// The class name of a style code, empty for codes without one.
QString styleClassName(int code);
// The language of a file by the extension after the last ".".
QString languageForFile(const QString &path);

}
