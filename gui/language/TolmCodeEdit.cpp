/*
 * Turns the CodeEdit base into a source editor with language colouring, libclang completion and
 * navigation, breakpoints, bookmarks and context menus. The base calls back for the colours and
 * decorations of a line, which are read from the styled text the buffer's parser produces.
 * Features that need the compiler share one clangBridge: they stand back while it is busy, parse
 * the editor's current text and dispose of the unit themselves. The rest of the IDE is reached
 * through the optional hooks of services(), tested before they are called. Completion is
 * asynchronous: findSuggestions starts it, pollTimer_ watches it and presentSuggestions shows the
 * popup.
 */
#include "TolmCodeEdit.h"

#include "ProductIdentity.h"
#include "TolmMessageBox.h"

#include "DiffDialog.h"
#include "FileUtilities.h"

#include "EnvironmentSettings.h"

#include "EnvironmentPropertyValue.h"

#include "HostPlatform.h"

#include "MySpellChecker.h"

#include "CodeEditColourParser.h"
#include "CodeEditLanguages.h"
#include "EditorColorScheme.h"
#include "ExternalBrowser.h"
#include "SuggestionPopup.h"
#include "GUIBuilder.h"
#include "MethodMatcher.h"
#include "PropertyClass.h"
#include "PaletteStrip.h"
#include "TextEncodings.h"
#include "TolmAction.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include "TolmLabel.h"
#include <QHelpEvent>
#include <QToolTip>
#include <QApplication>
#include <climits>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QHBoxLayout>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QUrl>
#include <QSlider>
#include <QStyle>
#include <QWidgetAction>

// The steps depend on their order: the settings are looked up first, the language options are
// defined from them, and only then can applyDocumentProperties find values to apply. The parser is
// not chosen here; that waits for loadFile or for a rename of the document.
TolmCodeEdit::TolmCodeEdit(QWidget *parent, int kind) : CodeEdit(parent), kind_(kind) {
  setLineColourer([this](int line, const QString &text) { return lineColours(line, text); });
  setLineDecorator([this](int line, const QString &text) { return lineDecoration(line, text); });
  // The editors' spell checker, made by the first editor.
  MySpellChecker::installForEditors(installDirectory());
  // Any change of the line count moves breakpoints: ask again.
  connect(document(), &CodeEditDocument::numberOfLinesChanged, this, [this] { forgetBreakpointStates(); });
  // The grey ranges are moved along with the text at once, so that they stay on the right lines
  // without a new parse.
  connect(document(), &CodeEditDocument::numberOfLinesChanged, this, &TolmCodeEdit::numberOfLinesChanged);
  // A document saved under another name is of that name's kind.
  connect(document(), &CodeEditDocument::renamed, this, [this] {
    // A rename to the path already in use is passed over. This keeps a highlighting picked by hand
    // from the menu, because setSyntaxHighlight changes the parser but leaves languagePath_ alone.
    if (filePath().toString() != languagePath_) chooseParser(filePath().toString());
  });
  // The assignment is meant: settings_ may be null, and then no listener is registered. The
  // returned connection number is kept for the destructor, which has to take the listener away
  // because it captures this.
  if ((settings_ = EnvironmentSettings::instance()))
    settingConnection_ = settings_->connectSettingChanged([this](const QString &key) {
      // The two tests are independent. A change to any language's indent key reapplies the
      // properties, even when that language is not this document's; the work is small and the
      // result is then the same as before.
      if (key == QLatin1String("Text Editor/Grey Out Skipped Code")) getSkippedRanges();
      if (key.startsWith(QLatin1String("Text Editor/Indent/"))) applyDocumentProperties();
    });
  // Definition has to come before applyDocumentProperties, which returns without setting anything
  // when the default language has no options. A null settings object is accepted.
  defineLanguageSettings(settings_);
  applyDocumentProperties();
  applyColorScheme();
  // These four menus live as long as the editor and are inserted into each context or margin menu
  // made later. QMenu::addMenu does not take ownership of them, so deleting such a menu leaves
  // them in place. They are filled when they are about to be shown, from the text as it is then.
  includeMenu_ = new QMenu(tr("Go to &Included File"), this);
  functionsMenu_ = new QMenu(tr("Go to &Function"), this);
  bookmarksMenu_ = new QMenu(tr("Go to &Bookmark"), this);
  breakpointsMenu_ = new QMenu(tr("Go to B&reakpoint"), this);
  connect(includeMenu_, &QMenu::aboutToShow, this, &TolmCodeEdit::includeFilesMenuAboutToShow);
  connect(functionsMenu_, &QMenu::aboutToShow, this, &TolmCodeEdit::gotoFunctionMenuAboutToShow);
  connect(bookmarksMenu_, &QMenu::aboutToShow, this, &TolmCodeEdit::gotoBookmarkMenuAboutToShow);
  connect(breakpointsMenu_, &QMenu::aboutToShow, this, &TolmCodeEdit::gotoBreakpointMenuAboutToShow);
  // Hovering over a line entry scrolls the editor to that line without moving the caret. Entries
  // without a line, such as the greyed "(No Bookmarks)", carry no data and are passed over by the
  // isValid test.
  for (QMenu *m : {bookmarksMenu_, breakpointsMenu_})
    connect(m, &QMenu::hovered, this, [this](QAction *a) {
      if (a->data().isValid()) preview(a->data().toInt());
    });
  // With an interval of 0 the timer fires whenever the event loop has nothing else waiting, so
  // results are picked up soon after they arrive while typing is still handled.
  pollTimer_.setInterval(0);
  connect(&pollTimer_, &QTimer::timeout, this, &TolmCodeEdit::pollCodeCompletion);
}

TolmCodeEdit::~TolmCodeEdit() {
  // No setting change may reach an editor that is gone.
  if (settings_ && EnvironmentSettings::instance() == settings_) settings_->disconnectSettingChanged(settingConnection_);
  // One popup serves the whole program, so the parent is compared: a popup that belongs to another
  // editor stays open.
  if (SuggestionPopup::current() && SuggestionPopup::current()->parent() == this) SuggestionPopup::closePopup();
}

// One set of hooks is shared by all editors and made at the first call. A hook may be left unset,
// so new callers must test it before calling it, as the existing ones do, and must have an answer
// for its absence, such as the plain path in place of compileArguments.
TolmCodeEdit::Services &TolmCodeEdit::services() {
  static Services s;
  return s;
}

// Shared by all editors, so a change made through the returned reference holds for all of them
// from their next key press or request.
TolmCodeEdit::CompletionSettings &TolmCodeEdit::completionSettings() {
  static CompletionSettings s;
  return s;
}

// The parser comes first so that the text is coloured in its language from the start. chooseParser
// also sets completionEnabled_, which the getSkippedRanges call queued by load depends on: without
// it no range would be asked for.
bool TolmCodeEdit::loadFile(const Path &path) {
  chooseParser(path.toString());
  return load(path);
}

// When the base fails to load, the ranges of the previous text are kept and nothing is queued. The
// queued call has this editor as its context, so Qt drops it if the editor is destroyed first.
bool TolmCodeEdit::load(const Path &path, const QString &codecName) {
  if (!CodeEdit::load(path, codecName)) return false;
  // Asked from the event loop: a bridge call lets other events run, and
  // they must meet the editor its owner has finished setting up.
  QTimer::singleShot(0, this, &TolmCodeEdit::getSkippedRanges);
  return true;
}

bool TolmCodeEdit::isLineSkipped(int line) const {
  for (const auto &r : skippedRanges_)
    if (line >= r.first && line <= r.second) return true;
  return false;
}

// Replaces the grey ranges with what libclang reports for the current text. The old ones are
// cleared first, so each way out leaves either fresh ranges or none. It returns without parsing
// when the option is off, clang is not available or the file is not a C or C++ one.
void TolmCodeEdit::getSkippedRanges() {
  // Remembers whether anything was grey, so that the early exits repaint only if there is
  // something to wipe out.
  const bool had = !skippedRanges_.isEmpty();
  skippedRanges_.clear();
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *grey =
      settings ? settings->option(QStringLiteral("Text Editor/Grey Out Skipped Code")) : nullptr;
  // Without a settings object the option's default (on) holds.
  const bool on = !grey || grey->valueText() != QLatin1String("No");
  if (!on || !isClangSupported() || !clangBridge || !completionEnabled_) {
    if (had) update();
    return;
  }
  // The bridge handles one job at a time. While it is busy the call queues itself again and so
  // keeps trying from the event loop, where a wait here would block the editor.
  if (clangBridge->isBusy()) {
    QTimer::singleShot(0, this, &TolmCodeEdit::getSkippedRanges);
    if (had) update();
    return;
  }
  const QString path = filePath();
  const QStringList arguments = services().compileArguments ? services().compileArguments(path) : QStringList{path};
  // The unit belongs to this function from here on and is disposed of after the last range has
  // been read, since the iteration runs over it.
  if (const ClangTranslationUnit unit = clangBridge->parse(0, unsavedFilesSnapshot(), arguments, true, false)) {
    clangBridge->beginSkippedRanges(unit, path);
    int first = 0, last = 0;
    while (clangBridge->nextSkippedRange(first, last))
      if (first >= 1 && last >= first) skippedRanges_.append({first - 1, last - 1});
    clangBridge->disposeTranslationUnit(unit);
  }
  update();
}

void TolmCodeEdit::numberOfLinesChanged(int line, int delta) {
  // Ranges after the line move; the one the change is inside of only moves
  // its end (and goes when nothing of it is left); those before stay.  The
  // ranges after a changed range move too.
  for (int i = 0; i < skippedRanges_.size();) {
    QPair<int, int> &r = skippedRanges_[i];
    if (r.first >= line) {
      r.first += delta;
      r.second += delta;
    } else if (r.second >= line) {
      r.second += delta;
      if (r.second <= r.first) {
        // The next range slides into place i, so the index must not advance here, or that range
        // would be missed. The reference r is no longer valid after the removal.
        skippedRanges_.removeAt(i);
        continue;
      }
    }
    ++i;
  }
}

// Sets all that follows from a file's name: the parser, completion, the indent settings and the
// syntax checker. It is called by loadFile before the text is read and again when the document is
// renamed.
void TolmCodeEdit::chooseParser(const QString &fileName) {
  setParser(CodeEditLanguages::instance().parserForFile(fileName));
  const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
  // The ending is taken after the last dot of the whole path. A dot in a directory does no harm:
  // "/a.b/Makefile" gives "b/Makefile", which is not in the list below. The comparison is
  // case-sensitive.
  const QString ext = dot >= 0 ? fileName.mid(dot + 1) : QString();
  completionEnabled_ = QStringList{"c", "cpp", "cxx", "cc", "h", "hpp", "hxx"}.contains(ext);
  // Must be set before applyDocumentProperties, which prefers it to filePath(). During loadFile
  // the document still has its former path, and the wrong language would be applied.
  languagePath_ = fileName;
  applyDocumentProperties();
  // The checker registered for the extension (XML documents), if any.
  setSyntaxChecker(CodeEditLanguages::instance().checkerForFile(fileName));
}

// A checker of the editor's own is enough. Otherwise the project is asked, which needs a document
// with a path, so an unsaved new text without a checker cannot be checked.
bool TolmCodeEdit::canCheckSyntax() const {
  if (CodeEdit::canCheckSyntax()) return true;
  const QString path = filePath().toString();
  return !path.isEmpty() && services().projectCanCheckSyntax && services().projectCanCheckSyntax(path);
}

// The editor's own checker wins over the project's. With neither of them the call does nothing.
void TolmCodeEdit::checkSyntax() {
  if (syntaxChecker()) return CodeEdit::checkSyntax();
  if (canCheckSyntax() && services().projectCheckSyntax) services().projectCheckSyntax(filePath().toString());
}

// ---- the languages' document settings --------------------------------------------------

QStringList TolmCodeEdit::languageNames() {
  // These names are parts of the setting keys and are also what languageOf returns. The two must
  // agree to the letter, or a language would look up options that were never defined and fall back
  // to the default ones.
  return {QStringLiteral("Default"), QStringLiteral("Java"), QStringLiteral("C and C++"),
          QStringLiteral("Assembly Language")};
}

// Decides which group of indent settings applies, not which parser colours the text; that is the
// choice of CodeEditLanguages. "boot.S" and "boot.s" both give the assembly language, and a name
// with no listed ending gives "Default".
QString TolmCodeEdit::languageOf(const QString &path) {
  // The endings are compared as they are written: "x.C" is no C file.
  auto endsWith = [&path](std::initializer_list<const char *> endings) {
    for (const char *e : endings)
      if (path.endsWith(QLatin1String(e), Qt::CaseSensitive)) return true;
    return false;
  };
  if (endsWith({".java"})) return QStringLiteral("Java");
  if (endsWith({".c", ".h", ".cpp", ".cxx", ".cc"})) return QStringLiteral("C and C++");
  if (endsWith({".s", ".S", ".asm", ".inc"})) return QStringLiteral("Assembly Language");
  return QStringLiteral("Default");
}

namespace {
// "C and C++" with "/Tab Size" makes "Text Editor/Indent/C and C++/Tab Size". The constructor's
// listener tests for the same beginning, so a change to it has to be made in both places.
QString languageKey(const QString &language, const char *suffix) {
  return QStringLiteral("Text Editor/Indent/") + language + QLatin1String(suffix);
}
} // namespace

// Each editor calls this, but the options are to be defined once. The default language's tab size
// stands for the whole set: when it exists, all the others were defined with it.
void TolmCodeEdit::defineLanguageSettings(EnvironmentSettings *settings) {
  if (!settings || settings->option(languageKey(QStringLiteral("Default"), "/Tab Size"))) return;
  const QString page = QStringLiteral("Languages");
  for (const QString &l : languageNames()) {
    const QString group = l + QStringLiteral(" Settings");
    // Defines a whole number from 1 to maximum. The arguments give the default value before the
    // maximum, so "8, 32" means 8 by default and at most 32. The lambdas refer to the loop's l and
    // group, so they are made afresh for each language.
    auto columns = [&](const char *suffix, const char *name, const char *text, int value, int maximum,
                       const char *unit) {
      auto *c = new PropertyClass(languageKey(l, suffix), PropertyClass::IntegerRange, 1, maximum, page, group,
                                  QString::fromLatin1(name), QString::fromLatin1(text), value);
      c->setSuffix(QString::fromLatin1(unit));
      settings->defineOption(c, 1);
    };
    auto flag = [&](const char *suffix, const char *name, const char *text) {
      settings->defineOption(new PropertyClass(languageKey(l, suffix), page, group, QString::fromLatin1(name),
                                               QString::fromLatin1(text), false),
                             1);
    };
    columns("/Tab Size", "Tab Size", "The number of columns between tabstops.", 8, 32, "columns");
    columns("/Size", "Indent Size", "The number of columns to indent a code block.", 2, 32, "columns");
    flag("/Use Tabs", "Use Tabs", "Insert tabs when indenting.");
    // The order of the three names matters: applyDocumentProperties limits the mode to 0 to 2 and
    // uses 1 as its fallback, the place of "Indent", which is the default here too.
    settings->defineOption(new PropertyClass(languageKey(l, "/Indent Mode"), PropertyClass::Enumeration,
                                             QStringList{"None", "Indent", "Smart"}, page, group,
                                             QStringLiteral("Indent Mode"),
                                             QStringLiteral("How to indent when a new line is inserted."),
                                             QStringLiteral("Indent")),
                           1);
    flag("/Open Brace", "Indent Opening Brace", "Indent the opening brace of compound statements.");
    flag("/Close Brace", "Indent Closing Brace", "Indent the closing brace of compound statements.");
    columns("/Context Lines", "Indent Context", "The number of lines to use for context when indenting.", 100, 100,
            "lines");
    settings->defineOption(new PropertyClass(languageKey(l, "/Keywords"), PropertyClass::StringList, page, group,
                                             QStringLiteral("User-Defined Keywords"),
                                             QStringLiteral("Additional identifiers to highlight as keywords.")),
                           1);
    settings->defineOption(new PropertyClass(languageKey(l, "/Column Guides"), PropertyClass::String, page, group,
                                             QStringLiteral("Column Guide Columns"),
                                             QStringLiteral("The columns that guides are drawn for.")),
                           1);
  }
}

// Brings the editor in line with the settings of its language. It runs on construction, on a
// change of file name and on a change of any indent setting, so it must be safe to repeat.
void TolmCodeEdit::applyDocumentProperties() {
  // The name given to chooseParser comes first, as the document may not have it yet. The
  // document's own path serves for an editor whose parser was not chosen by name.
  const QString path = languagePath_.isEmpty() ? filePath().toString() : languagePath_;
  QString l = languageOf(path);
  // Taken from the true language, before the fallback below can change l to "Default". Moved
  // further down, it would be lost for an assembly file that has no settings of its own.
  assembly_ = l == QLatin1String("Assembly Language");
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings) return;
  // A language without settings takes the default language's.
  if (!settings->option(languageKey(l, "/Tab Size"))) l = QStringLiteral("Default");
  if (!settings->option(languageKey(l, "/Tab Size"))) return;
  language_ = l;
  // Refers to l as it stands after the fallback, so all the values below come from one and the
  // same language.
  auto value = [&](const char *suffix) { return settings->option(languageKey(l, suffix)); };
  auto number = [&](const char *suffix, int fallback) {
    const EnvironmentPropertyValue *v = value(suffix);
    return v ? v->intValue() : fallback;
  };
  auto on = [&](const char *suffix) {
    const EnvironmentPropertyValue *v = value(suffix);
    return v && v->toBool();
  };
  CodeEditIndentSettings indent = indentSettings();
  // The bounds hold even if the stored value is out of range: 0 becomes 1, 40 becomes 32, and a
  // missing option gives 8. A tab size of 0 must not get through, as walkStyledLine takes
  // remainders by the tab size.
  indent.tabSize = qBound(1, number("/Tab Size", 8), 32);
  indent.indentSize = qBound(1, number("/Size", 2), 32);
  indent.useTabs = on("/Use Tabs");
  indent.indentMode = qBound(0, number("/Indent Mode", 1), 2);
  indent.indentOpeningBrace = on("/Open Brace");
  indent.indentClosingBrace = on("/Close Brace");
  indent.indentContext = qBound(1, number("/Context Lines", 100), 100);
  setIndentSettings(indent);
  setTabSize(indent.tabSize);
  // "80;120,,132": guides at 80, 120 and 132.
  QList<int> guides;
  // Pieces that are not numbers, or are negative, are left out without a message: "80;x;-3;120"
  // gives guides at 80 and 120. An empty list is still passed on below, which removes earlier
  // guides.
  if (const EnvironmentPropertyValue *v = value("/Column Guides"))
    for (const QString &piece : v->valueText().split(QRegularExpression(QStringLiteral("[,;:]")), Qt::SkipEmptyParts)) {
      bool ok = false;
      const int column = piece.trimmed().toInt(&ok);
      if (ok && column >= 0) guides << column;
    }
  setGuideColumns(guides);
  // The language's extra keywords; open editors repaint with them at once.
  QStringList words;
  if (const EnvironmentPropertyValue *v = value("/Keywords")) words = v->stringListValue();
  // The comparison spares a repaint when some other indent setting changed. The words are kept in
  // the editor as well as in the parser, because another editor may replace the parser's copy.
  if (words != userKeywords_) {
    userKeywords_ = words;
    if (parser_) parser_->setUserKeywords(userKeywords_);
    update();
  }
}

// Must run before any call of styledLine, as lineColours and lineDecoration do. The comparison
// matters because it happens for each line painted: the words are handed over only when another
// editor has put its own in.
void TolmCodeEdit::handUserKeywords() {
  // Editors of different languages may share one parser: each hands it its
  // own words before the parser colours its lines.
  if (parser_ && parser_->userKeywords() != userKeywords_) parser_->setUserKeywords(userKeywords_);
}

// The editor does not own the parser; those chosen from the menu belong to the list in
// CodeEditLanguages. Null is allowed and turns the colouring off, as lineColours and
// lineDecoration then return empty results.
void TolmCodeEdit::setParser(CodeEditColourParser *parser) {
  parser_ = parser;
  handUserKeywords();
  document()->buffer().setParser(parser);
  update();
}

// The style is limited to 0 to 16, the text styles of a scheme. A style without a colour takes
// that of style 0, and if that has none either, black.
QColor TolmCodeEdit::styleColour(int style) {
  // The current scheme's text colour; the alpha carries the font style as
  // CodeEdit reads it (254 bold, 253 italic, 252 both).
  const ColorSchemeEntry &e = EditorColorScheme::current().entries[qBound(0, style, 16)];
  const QColor base = EditorColorScheme::current().entries[0].text;
  QColor c = e.text.isValid() ? e.text : base.isValid() ? base : QColor(Qt::black);
  const int f = e.flags & (ColorSchemeEntry::Bold | ColorSchemeEntry::Italic);
  // f holds the bold bit, 1, and the italic bit, 2. Bold gives 254, italic 253, both 252 and plain
  // 255, that is, 255 less the bits. lineColours relies on this to read the bits back.
  c.setAlpha(f == 3 ? 252 : f == 2 ? 253 : f == 1 ? 254 : 255);
  return c;
}

// Must be called again after another scheme has become current, as the palette holds copies of its
// colours. The colours of the text styles are not copied: styleColour reads them from the scheme
// at each paint.
void TolmCodeEdit::applyColorScheme() {
  const EditorColorScheme &s = EditorColorScheme::current();
  QPalette pal = palette();
  const QColor background = s.entries[EditorColorScheme::Background].text;
  pal.setColor(QPalette::Base, background.isValid() ? background : QColor(Qt::white));
  const QColor text = s.entries[0].text;
  pal.setColor(QPalette::Text, text.isValid() ? text : QColor(Qt::black));
  const QColor selection = s.entries[EditorColorScheme::Selection].text;
  // Selected text keeps the ordinary text colour, so this has to follow the setting of
  // QPalette::Text. A scheme without a selection colour leaves the highlight colours of the
  // palette as they were.
  if (selection.isValid()) {
    pal.setColor(QPalette::Highlight, selection);
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
  }
  setPalette(pal);
  // The execution line's bands, focused and not (entries 20 and 21).
  setExecutionLineColours(s.entries[20].text, s.entries[21].text);
  // The cursor line in the scheme's colour; a scheme without one keeps the
  // light band, which a dark scheme sets.
  setCursorLineColour(s.entries[EditorColorScheme::CursorLine].text);
  update();
}

namespace {
// Walks a marked-up line in display columns: each character (a tab as the
// columns the display text gives it) with the style and flags in force.
template <class F>
void walkStyledLine(const unsigned short *m, const QString &displayText, int tabSize, F each) {
  // The style and the flags hold from the marker that sets them to the next one that changes them.
  // At the start of a line both are 0, so nothing is carried over from the line before.
  int style = 0, flags = 0, column = 0;
  for (; *m; ++m) {
    // A marker and the code after it take no column. Codes up to 16 set the style. Otherwise the
    // low byte tells what to do and the high byte which flags: 0x081B turns flag 8 on, 0x081C
    // turns it off. Other codes are passed over.
    if (*m == Colour::Marker) {
      const unsigned short code = *++m;
      if (code <= 16) style = code;
      else if ((code & 0xFF) == 0x1B) flags |= code >> 8;
      else if ((code & 0xFF) == 0x1C) flags &= ~(code >> 8);
      continue;
    }
    int n = 1;
    // With a tab size of 8, a tab at column 3 covers 5 columns, 3 to 7, and one at column 8 covers
    // the 8 columns 8 to 15. The end of the display text stops it as well.
    if (*m == '\t') {
      // The display text holds the spaces the tab became.
      while (column + n < displayText.size() && n < tabSize && (column + n) % tabSize != 0) ++n;
    }
    // Called once for each column, in rising order without gaps. lineColours counts on this: it
    // appends one colour per call and does not look at the column number.
    for (int k = 0; k < n; ++k) each(column++, style, flags);
  }
}
} // namespace

// Gives one colour for each display column, with tabs already spread out. The result is empty when
// there is no parser or the buffer has no styled form of the line.
QVector<QRgb> TolmCodeEdit::lineColours(int line, const QString &displayText) {
  QVector<QRgb> out;
  if (!parser_) return out;
  handUserKeywords();
  const unsigned short *m = document()->buffer().styledLine(line);
  if (!m) return out;
  QRgb table[17];
  // All 17 colours are worked out once per line, so the walk needs just a table lookup for each
  // column.
  for (int s = 0; s < 17; ++s) table[s] = styleColour(s).rgba();
  out.reserve(displayText.size());
  walkStyledLine(m, displayText, tabSize(), [&](int, int style, int flags) {
    QRgb c = table[style];
    // Bold and italic marked by the parser join the style's own.
    if (flags & 6) {
      // The alpha is turned back into bits, 1 for bold and 2 for italic, and the parser's flags, 2
      // for bold and 4 for italic, are added. An italic style, alpha 253, under flag 2 has 255 -
      // 253 = 2, joined with 1 makes 3, and gives alpha 252: both.
      const int a = qAlpha(c);
      int face = a >= 252 && a < 255 ? 255 - a : 0;
      if (flags & 2) face |= 1;
      if (flags & 4) face |= 2;
      c = qRgba(qRed(c), qGreen(c), qBlue(c), 255 - face);
    }
    out << c;
  });
  return out;
}

// Collects what is drawn besides the text colours: the band, the backgrounds, and the underlined
// and misspelt stretches. Stretches are pairs of display columns, the second one just past the
// end: columns 4 to 8 make the pair (4, 9).
CodeEdit::LineDecoration TolmCodeEdit::lineDecoration(int line, const QString &displayText) {
  LineDecoration d;
  if (!parser_) return d;
  handUserKeywords();
  const unsigned short *m = document()->buffer().styledLine(line);
  if (!m) return d;
  QRgb backgrounds[17];
  bool underline[17];
  bool anyBackground = false;
  for (int s = 0; s < 17; ++s) {
    const ColorSchemeEntry &e = EditorColorScheme::current().entries[s];
    // 0 stands for no background. It cannot be mistaken for black, because QColor::rgb() sets the
    // alpha to 255, which makes black 0xFF000000.
    backgrounds[s] = e.background.isValid() ? e.background.rgb() : 0;
    anyBackground |= e.background.isValid();
    underline[s] = e.flags & ColorSchemeEntry::Underline;
  }
  if (anyBackground) d.backgrounds.reserve(displayText.size());
  // -1 means that no stretch is open. A stretch is opened at the first column with its mark and
  // closed at the first column without it, so neighbouring columns join into one pair.
  int start = -1, underlineStart = -1;
  walkStyledLine(m, displayText, tabSize(), [&](int column, int style, int flags) {
    if (flags & 8) d.band = true;
    if ((flags & 1) && start < 0) start = column;
    if (!(flags & 1) && start >= 0) {
      d.misspelt << qMakePair(start, column);
      start = -1;
    }
    if (underline[style] && underlineStart < 0) underlineStart = column;
    if (!underline[style] && underlineStart >= 0) {
      d.underlined << qMakePair(underlineStart, column);
      underlineStart = -1;
    }
    if (anyBackground) d.backgrounds << backgrounds[style];
  });
  // A stretch that runs to the end of the line meets no column that would close it inside the
  // walk, so it is closed here at the length of the display text.
  if (start >= 0) d.misspelt << qMakePair(start, int(displayText.size()));
  if (underlineStart >= 0) d.underlined << qMakePair(underlineStart, int(displayText.size()));
  // A band flag set where no character follows still bands the line.
  for (const unsigned short *q = m; *q; ++q)
    if (*q == Colour::Marker) {
      // The high byte of a code carries the flags, so 0x0800 is the same flag 8 that the walk
      // tests. The extra pass is needed because the walk reports flags only together with a
      // character: an empty line would show no band.
      ++q;
      if ((*q & 0xFF) == 0x1B && (*q & 0x0800)) d.band = true;
    }
  return d;
}

// Hands libclang the text being edited, so that results fit what is on the screen and not the last
// saved copy. Changes in other open editors are not part of it.
QList<ClangUnsavedFile> TolmCodeEdit::unsavedFilesSnapshot() const {
  return {ClangUnsavedFile(filePath(), text())};
}

// Completion.

void TolmCodeEdit::findSuggestions() {
  // An active timer means that a request is still running, so typing on does not start a second
  // one. When that request ends, pollCodeCompletion notices that the caret has moved and asks
  // anew.
  if (!isClangSupported() || !clangBridge || !completionEnabled_ || clangBridge->isBusy() || pollTimer_.isActive())
    return;
  const CodeBufferPosition caret = document()->caret();
  // Kept so that pollCodeCompletion can tell whether the answer still fits the caret.
  requestPosition_ = caret;
  const QString path = filePath();
  const QStringList arguments =
      services().compileArguments ? services().compileArguments(path) : QStringList{path};
  // No arguments: the file is kept out of indexing and gets no completions
  // (the caret line's diagnostics are still shown when asked for).
  if (arguments.isEmpty()) {
    state_.clear();
    // The flag limits the line's diagnostics to suggestions asked for with showSuggestions; a
    // popup caused by typing does not bring them on this path. It is set back to true because the
    // path through the timer expects it so.
    lineDiagnosticsWanted_ = explicitRequest_;
    presentSuggestions();
    lineDiagnosticsWanted_ = true;
    return;
  }
  CodeCompletion completion(clangBridge);
  // The bridge that was asked is remembered. If clangBridge is another one by the time of a poll,
  // the request is given up.
  requestBridge_ = clangBridge;
  // True means that a request is under way and the rest happens in pollCodeCompletion. The local
  // completion object may go out of scope, as the request lives on with the bridge and a new
  // object finds it again.
  if (completion.start(path, arguments, unsavedFilesSnapshot(), document()->buffer().lineText(caret.line), caret.line,
                       caret.column, completionSettings().preprocessorSuggestions, state_, &memberAccess_)) {
    pollTimer_.start();
    return;
  }
  // Nothing is wanted here: the popup closes.
  state_.clear();
  // The same limit as above: without an explicit request nothing is left to show, and
  // presentSuggestions just closes the old popup, unless templates fit the typed text.
  lineDiagnosticsWanted_ = explicitRequest_;
  presentSuggestions();
  lineDiagnosticsWanted_ = true;
}

// explicitRequest_ is needed only while findSuggestions runs, since that reads it before
// returning. Resetting it here keeps the next typed character from counting as an explicit
// request.
void TolmCodeEdit::showSuggestions() {
  memberAccess_ = true;
  explicitRequest_ = true;
  findSuggestions();
  explicitRequest_ = false;
}

// Runs from the timer until the request is settled. It stops for one of two reasons: the bridge
// has changed or the result has arrived.
void TolmCodeEdit::pollCodeCompletion() {
  if (!clangBridge || clangBridge != requestBridge_) {
    pollTimer_.stop();
    return;
  }
  CodeCompletion completion(clangBridge);
  if (completion.pending()) return;
  // Has to come before the call of findSuggestions below, which returns at once while the timer is
  // active. The new request would otherwise not be started.
  pollTimer_.stop();
  // An unmoved caret means the result fits. It is presented before the unit is released, because
  // collateSuggestions reads the shared unit.
  if (document()->caret() == requestPosition_) {
    presentSuggestions();
    completion.releaseUnit();
  } else {
    // The caret has moved, so the result belongs to another place. The unit is released unread and
    // the question put again for the new position.
    completion.releaseUnit();
    findSuggestions();
  }
}

// Fills state_ from up to three sources: the finished completion, the templates and the
// diagnostics of the caret line. Without a shared unit the first part is emptied, but templates
// and diagnostics can still give a popup.
void TolmCodeEdit::collateSuggestions() {
  CodeCompletion completion(clangBridge);
  if (clangBridge && CodeCompletion::sharedUnit())
    completion.collate(state_, memberAccess_, completionSettings().spaceBeforeParens);
  else
    state_.clear();
  const CompletionSettings &cs = completionSettings();
  if (cs.templateSuggestions) {
    const CodeBufferPosition caret = document()->caret();
    // Only the text to the left of the caret is passed: with "for|each", where the bar is the
    // caret, the templates are matched against "for".
    CodeCompletion::addTemplates(state_, cs.templates, document()->buffer().lineText(caret.line).left(caret.column),
                                 cs.templateCharacters);
  }
  if (lineDiagnosticsWanted_ && services().lineDiagnostics)
    state_.diagnostics = services().lineDiagnostics(filePath(), document()->caret().line);
}

// The result has one list for each diagnostic given, at the same index, even when it returns
// early. A list stays empty if no range was found for its diagnostic.
QList<QList<CodeEditSelection>> TolmCodeEdit::diagnosticRanges(const QList<Bookmark> &diagnostics) {
  QList<QList<CodeEditSelection>> out;
  for (int i = 0; i < diagnostics.size(); ++i) out.append(QList<CodeEditSelection>());
  if (diagnostics.isEmpty() || !isClangSupported() || !clangBridge || clangBridge->isBusy()) return out;
  // libclang's diagnostics of the file, with their ranges.
  const QString path = filePath();
  const QStringList arguments = services().compileArguments ? services().compileArguments(path) : QStringList{path};
  const ClangTranslationUnit unit = clangBridge->parse(0, unsavedFilesSnapshot(), arguments, false, false);
  if (!unit) return out;
  QList<ClangDiagnostic> found;
  clangBridge->beginDiagnostics(unit);
  // Diagnostics from included headers are left out by comparing the files. The ones kept are
  // copied, because found is still read after the unit has been disposed of.
  while (const ClangDiagnostic *d = clangBridge->nextDiagnostic())
    if (!d->ranges.isEmpty() && QFileInfo(d->fileName) == QFileInfo(path)) found.append(*d);
  clangBridge->disposeTranslationUnit(unit);
  // A diagnostic of the line takes the ranges of libclang's diagnostic
  // at its column, or of the one with a range starting there.
  for (int i = 0; i < diagnostics.size(); ++i) {
    const int line = diagnostics[i].line(), column = diagnostics[i].column();
    // An exact match of line and column is preferred. The second loop gets past its first test
    // only if there was none, and then accepts a diagnostic of the line that has a range starting
    // at the column.
    const ClangDiagnostic *match = nullptr;
    for (const ClangDiagnostic &d : found)
      if (d.line == line && d.column == column) {
        match = &d;
        break;
      }
    for (const ClangDiagnostic &d : found) {
      if (match) break;
      if (d.line != line) continue;
      for (const ClangRange &r : d.ranges)
        if (r.line == line && r.column == column) match = &d;
    }
    if (!match) continue;
    for (const ClangRange &r : match->ranges)
      out[i].append(CodeEditSelection(CodeBufferPosition(r.line - 1, r.column - 1),
                                      CodeBufferPosition(r.endLine - 1, r.endColumn - 1)));
  }
  return out;
}

// Replaces any open popup. With nothing to show it ends with the popup closed, which is how
// findSuggestions takes down one that no longer fits.
void TolmCodeEdit::presentSuggestions() {
  SuggestionPopup::closePopup();
  collateSuggestions();
  if (state_.isEmpty()) return;
  CodeCompletion::sort(state_.suggestions);
  auto *popup = new SuggestionPopup(this, this);
  connect(popup, &SuggestionPopup::suggestionChosen, this, [this] { insertCurrentSuggestion(); });
  const QList<QList<CodeEditSelection>> ranges = diagnosticRanges(state_.diagnostics);
  for (int i = 0; i < state_.diagnostics.size(); ++i) popup->addSuggestion(state_.diagnostics[i], ranges.value(i));
  popup->diagnosticsList()->setVisible(!state_.diagnostics.isEmpty());
  // The separators are hidden first and shown again when there is something on both sides: this
  // one between diagnostics and signatures, the other between the suggestions and whatever stands
  // above them.
  popup->diagnosticsSeparator()->hide();
  if (!state_.signatures.isEmpty()) {
    popup->diagnosticsSeparator()->setVisible(!state_.diagnostics.isEmpty());
    popup->headerWidget()->show();
    for (const SignatureHint &h : state_.signatures) popup->addSignature(h);
    popup->showSignature(state_.signatures.front());
  }
  popup->suggestionsSeparator()->hide();
  QListWidget *list = popup->suggestionsList();
  if (!state_.suggestions.isEmpty()) {
    popup->suggestionsSeparator()->setVisible(!state_.signatures.isEmpty() || !state_.diagnostics.isEmpty());
    list->show();
    for (const Suggestion &s : state_.suggestions) popup->addSuggestion(s);
    // A negative index means that no suggestion goes with the typed word; the list then opens
    // without a chosen row.
    const int current = CodeCompletion::currentIndex(state_.suggestions, state_.typedWord);
    if (current >= 0) {
      list->setCurrentRow(current);
      // Puts the chosen row fifth from the top where it can: row 10 is shown with row 6 at the
      // top, row 3 with row 0. With nine rows visible this leaves some neighbours in view on
      // either side.
      list->scrollToItem(list->item(current < 5 ? 0 : current - 4), QAbstractItemView::PositionAtTop);
    }
  }
  // Heights: nine suggestion rows, ten diagnostic rows at most.
  if (list->count() > 0)
    list->setFixedHeight(int(qMin(list->count(), 9)) * list->sizeHintForRow(0) + 2 * list->frameWidth());
  else
    list->hide();
  QListWidget *diagnostics = popup->diagnosticsList();
  if (diagnostics->count() > 0)
    diagnostics->setFixedHeight(int(qMin(diagnostics->count(), 10)) * diagnostics->sizeHintForRow(0) +
                                2 * diagnostics->frameWidth() + 1);
  // The layout must take in the new fixed heights and the hidden parts before its size hint is
  // read, or the popup would get the size of an earlier state.
  popup->layout()->activate();
  popup->resize(qMax(280, popup->sizeHint().width()), popup->layout()->sizeHint().height());
  // Under the start of the word, kept on the screen.
  const CodeBufferPosition caret = document()->caret();
  const QString line = document()->buffer().lineText(caret.line);
  // Walks back from the caret to the start of the word, so that the popup stays in one place while
  // the word is being typed. The caret column is limited to the length of the line first.
  int start = qMin(caret.column, int(line.size()));
  while (start > 0 && (line.at(start - 1).isLetterOrNumber() || line.at(start - 1) == QLatin1Char('_'))) --start;
  // The visual column counts tabs at their full width, and leftColumn() takes off what is scrolled
  // out of view on the left.
  const int x = gutterWidth() + characterWidth() * (visualColumn(caret.line, start) - leftColumn());
  const int rowTop = (caret.line - topLine()) * lineHeight();
  QPoint at = mapToGlobal(QPoint(x, rowTop + lineHeight() + 1));
  if (QScreen *screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    if (at.x() + popup->width() > area.right()) at.setX(qMax(area.left(), area.right() - popup->width()));
    // The popup goes above the line only if it does not fit below and there is more room above. On
    // a screen from 0 to 1000, at 800 with a height of 300 it moves up; at 300 with a height of
    // 800 it stays below.
    if (at.y() + popup->height() > area.bottom() && at.y() - area.top() > area.bottom() - at.y())
      at.setY(mapToGlobal(QPoint(0, rowTop)).y() - popup->height());
  }
  popup->move(at);
  popup->show();
  // The keyboard stays with the editor, so typing goes on while the popup is open. keyPressEvent
  // hands on the keys that are meant for the list.
  setFocus();
}

// Returns false when there is no popup or no chosen row. keyPressEvent then lets Return or Tab do
// its ordinary work in the text.
bool TolmCodeEdit::insertCurrentSuggestion() {
  SuggestionPopup *popup = SuggestionPopup::current();
  const Suggestion *s = popup ? popup->currentSuggestion() : nullptr;
  if (!s) return false;
  // The suggestion is reached through the popup, which is closed on the next line, so a copy is
  // taken first.
  const Suggestion chosen = *s;
  SuggestionPopup::closePopup();
  // The suggestion goes in as a template: the typed part replaced, later
  // lines indented to the word's column, the caret at the first "|".  A call
  // whose parentheses are left empty asks for suggestions again, for the
  // parameters.
  const QString body = chosen.templateText.isEmpty() ? chosen.insertionText : chosen.templateText;
  if (expandTemplate(CodeTemplateEntry{chosen.insertionText, chosen.displayText, body, chosen.replaceLength, 0}))
    showSuggestions();
  return true;
}

// Deals with a key in three steps: keys meant for an open popup, then Ctrl+Space, then ordinary
// typing, after which suggestions may be asked for.
void TolmCodeEdit::keyPressEvent(QKeyEvent *e) {
  SuggestionPopup *popup = SuggestionPopup::isOpen() ? SuggestionPopup::current() : nullptr;
  // A shortcut with Ctrl or Alt is meant for the editor, so the popup gives way and the key goes
  // on to be handled below. Space is excepted because Ctrl+Space asks for the suggestions.
  if (popup && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && e->key() != Qt::Key_Space) {
    SuggestionPopup::closePopup();
    popup = nullptr;
  }
  if (popup) {
    switch (e->key()) {
    case Qt::Key_Down: popup->cursorDown(); return;
    case Qt::Key_Up: popup->cursorUp(); return;
    case Qt::Key_PageDown: popup->pageDown(); return;
    case Qt::Key_PageUp: popup->pageUp(); return;
    case Qt::Key_Home: popup->home(); return;
    case Qt::Key_End: popup->end(); return;
    case Qt::Key_Escape: SuggestionPopup::closePopup(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      // The key is used up only if something was inserted. With no row chosen it falls through,
      // and the editor adds its new line or tab.
      if (insertCurrentSuggestion()) return;
      break;
    default: break;
    }
  }
  // Ctrl+Space asks for suggestions at the caret.
  if (e->key() == Qt::Key_Space && (e->modifiers() & Qt::ControlModifier)) {
    showSuggestions();
    return;
  }
  // The base class has to insert the character first: findSuggestions reads the line and the caret
  // from the document, and both must already contain what was typed.
  const QString typed = e->text();
  CodeEdit::keyPressEvent(e);
  if (typed.size() != 1 || !completionSettings().suggestWhileTyping || !completionEnabled_) {
    if (popup && typed.size() == 1) SuggestionPopup::closePopup();
    return;
  }
  // Besides the letters of a word, the last characters of ".", "->" and "::" ask for members, and
  // "(" and "," for the parameters of a call. Any other single character, such as a space or ";",
  // ends the word and closes the popup.
  const QChar c = typed.at(0);
  if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('>') ||
      c == QLatin1Char(':') || c == QLatin1Char('(') || c == QLatin1Char(','))
    findSuggestions();
  else
    SuggestionPopup::closePopup();
}

// Focus going to a widget inside the popup keeps it open, so its lists can be used. It also stays
// when no widget of the program has the focus, as when another window is activated.
void TolmCodeEdit::focusOutEvent(QFocusEvent *e) {
  CodeEdit::focusOutEvent(e);
  QWidget *to = QApplication::focusWidget();
  if (SuggestionPopup::current() && to && to != this && !SuggestionPopup::current()->isAncestorOf(to))
    SuggestionPopup::closePopup();
}

// Navigation.

void TolmCodeEdit::goToDefinition() { goTo(true); }

void TolmCodeEdit::goToDeclaration() { goTo(false); }

// Takes a line and a column counted from 1. The way point is recorded before anything moves, so
// that it holds the place being left.
void TolmCodeEdit::goToPlace(const QString &path, int line, int column) {
  if (services().recordWaypoint) services().recordWaypoint();
  // Files are compared and not the texts of the paths, so two spellings of one file's path are
  // treated as the same file and it is not opened a second time.
  if (QFileInfo(path) == QFileInfo(filePath())) {
    document()->beginTransaction(0, 0);
    document()->setCaret(line - 1, column - 1);
    document()->endTransaction(CodeEditDocument::RepaintAll | CodeEditDocument::CentreJump);
    ensureCaretVisible(true);
    return;
  }
  // Another file is handed to the hook and also announced by the signal. The signal is sent
  // whether or not a hook is set.
  if (services().openFile) services().openFile(path, line, column);
  emit openFileRequested(path, line, column);
}

// Works in stages: an include line opens its file, otherwise libclang is asked about the place of
// the caret. The word or selection found on the way serves for the source browser and for
// messages, not for libclang, which gets the position.
void TolmCodeEdit::goTo(bool definition) {
  CodeEditDocument *d = document();
  const CodeBufferPosition caret = d->caret();
  const QString lineText = d->buffer().lineText(caret.line);
  // On an include line the search ends here even if no operand can be read from it. A selection
  // turns this off, so that a selected word on such a line can be looked up.
  if (!d->hasSelection() && lineText.trimmed().startsWith(QLatin1String("#include"))) {
    const QString operand = ClangNavigator::includeOperand(lineText);
    if (!operand.isEmpty()) openIncludeFile(operand);
    return;
  }
  // The symbol: the selection within one line, else the word at the caret.
  QString symbol;
  // A selection over several lines is not taken as a symbol; the word at the caret is used in its
  // place.
  if (d->hasSelection() && d->selection().first().line == d->selection().last().line) {
    symbol = d->selectedText();
  } else {
    // a and b start at the caret and move outwards over letters, digits and underscores. A caret
    // at the end of "foo_bar" finds the whole word, and one between two spaces finds an empty
    // string, which ends the search below.
    int a = qMin(caret.column, int(lineText.size())), b = a;
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (a > 0 && word(lineText.at(a - 1))) --a;
    while (b < lineText.size() && word(lineText.at(b))) ++b;
    symbol = lineText.mid(a, b - a);
  }
  if (symbol.trimmed().isEmpty() || !isClangSupported() || !clangBridge || clangBridge->isBusy()) return;
  const QString path = filePath();
  const QStringList arguments =
      services().compileArguments ? services().compileArguments(path) : QStringList{path};
  // With the preprocessing record, so that a macro's use leads to its
  // #define.
  const ClangTranslationUnit unit = clangBridge->parse(0, unsavedFilesSnapshot(), arguments, true, false);
  if (!unit) return;
  const QList<ClangNavigator::ProjectSource> sources =
      services().projectSources ? services().projectSources(path) : QList<ClangNavigator::ProjectSource>();
  ClangNavigator navigator(clangBridge);
  ClangLocation place;
  QString usr;
  // The document counts lines and columns from 0 and libclang from 1, hence the additions. place
  // is filled for the jump, and usr names the symbol for the hooks even when no place is found.
  bool found = navigator.goTo(unit, path, caret.line + 1, caret.column + 1, definition, sources, &place, &usr);
  if (!found && definition) {
    // No definition in the units: the source browser's entry, else what
    // clang's cursor declares (a macro's #define, a function only
    // declared in a header).
    if (services().definitionInIndex && services().definitionInIndex(symbol, usr)) {
      // Each way out after the parse has to dispose of the unit, this early return included.
      clangBridge->disposeTranslationUnit(unit);
      return;
    }
    // The second try asks for the declaration. It does not pass usr, so the value from the first
    // try is kept for the definitionNotFound hook below.
    found = navigator.goTo(unit, path, caret.line + 1, caret.column + 1, false, sources, &place);
  }
  clangBridge->disposeTranslationUnit(unit);
  if (found)
    goToPlace(place.fileName, place.line, place.column);
  else if (!services().definitionNotFound || !services().definitionNotFound(path, symbol, usr, caret.line, caret.column))
    emit message(tr("Definition of '%1' not found").arg(symbol));
}

// Gives the text libclang has for the symbol under the mouse, or nothing. It is silent while
// debugging, when tips show values instead, and when the option is switched off; an option without
// a value counts as on.
QString TolmCodeEdit::symbolTipAt(const QPoint &point) {
  if (point.x() < gutterWidth()) return QString();
  if (services().debugging && services().debugging()) return QString();
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *show = settings->option(QStringLiteral("Text Editor/Show Tooltip")))
      if (!show->valueText().isEmpty() && !show->toBool()) return QString();
  if (!isClangSupported() || !clangBridge || clangBridge->isBusy()) return QString();
  const CodeBufferPosition at = positionFromPoint(point);
  // The mouse can be below the last line, where there is no text to ask about.
  if (at.line < 0 || at.line >= document()->buffer().lineCount()) return QString();
  const QString path = filePath();
  const QStringList arguments =
      services().compileArguments ? services().compileArguments(path) : QStringList{path};
  // Each tip parses the current text anew, so the tests above are there to turn away what they can
  // before this costly step. The preprocessing record is kept as in goTo.
  const ClangTranslationUnit unit = clangBridge->parse(0, unsavedFilesSnapshot(), arguments, true, false);
  if (!unit) return QString();
  QString text;
  const ClangCursor cursor = clangBridge->cursorAt(unit, path, at.line + 1, at.column + 1);
  if (!clangBridge->isNullCursor(cursor)) text = clangBridge->cursorText(unit, cursor);
  clangBridge->disposeTranslationUnit(unit);
  return text;
}

// Finds what a debugger should evaluate. A selection under the mouse comes first, since it can
// hold more than a name, such as "p->size"; the word under the mouse is next.
QString TolmCodeEdit::dataTipWordAt(const QPoint &point) const {
  if (point.x() < gutterWidth()) return QString();
  const CodeBufferPosition at = positionFromPoint(point);
  const CodeEditDocument *d = document();
  if (at.line < 0 || at.line >= d->buffer().lineCount()) return QString();
  if (d->hasSelection()) {
    // The selection counts when it lies within the mouse's line and covers the column: with
    // columns 4 to 9 selected, 4 to 8 count and 9 does not.
    const CodeEditSelection s = d->selection();
    if (s.first().line == s.last().line && s.first().line == at.line && s.first().column <= at.column &&
        at.column < s.last().column)
      return d->selectedText();
  }
  const QString line = d->buffer().lineText(at.line);
  auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  // Unlike the searches at the caret, this one needs a word character right under the mouse. The
  // space after a word, or past the end of the line, gives no tip.
  if (at.column >= line.size() || !word(line.at(at.column))) return QString();
  int a = at.column, b = at.column;
  while (a > 0 && word(line.at(a - 1))) --a;
  while (b < line.size() && word(line.at(b))) ++b;
  return line.mid(a, b - a);
}

// Sorts out tool tips in order: values in the text while debugging, symbols in the text otherwise,
// and diagnostics over the gutter. Tips none of these take, and all other events, go to the base
// class.
bool TolmCodeEdit::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip && services().debugging && services().debugging() && services().dataTip) {
    // While debugging, the value of the word under the mouse.
    auto *help = static_cast<QHelpEvent *>(event);
    if (help->pos().x() >= gutterWidth()) {
      const QString word = dataTipWordAt(help->pos());
      // The hook gets the line counted from 1. An empty answer hides the tip that may still be
      // showing for another word.
      const QString text = word.isEmpty() ? QString() : services().dataTip(path(), positionFromPoint(help->pos()).line + 1, word);
      if (text.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), text, this, QRect(help->pos(), QSize(1, 1)));
      return true;
    }
  }
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    // While debugging without a dataTip hook this is false as well, so the text area then gets no
    // symbol tip and the event goes on to the base class.
    const bool inText = help->pos().x() >= gutterWidth() && !(services().debugging && services().debugging());
    if (inText) {
      const QString text = symbolTipAt(help->pos());
      if (text.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), text, this, QRect(help->pos(), QSize(1, 1)));
      return true;
    }
    // Over the gutter: what the IDE knows of the line (its diagnostics),
    // one entry a line.
    if (help->pos().x() < gutterWidth() && services().lineDiagnostics) {
      // qMax guards the division against a line height of 0. The line is an index from 0, and a
      // place below the last line gives no texts, so an old tip is hidden.
      const int line = topLine() + help->pos().y() / qMax(1, lineHeight());
      QStringList texts;
      if (line >= 0 && line < document()->lineCount())
        for (const Bookmark &b : services().lineDiagnostics(filePath(), line)) texts << b.title();
      if (texts.isEmpty()) {
        QToolTip::hideText();
      } else {
        const int top = (line - topLine()) * lineHeight();
        // The rectangle covers the gutter beside this one line. The tip stays while the mouse is
        // within it and goes when the mouse moves on to another line.
        QToolTip::showText(help->globalPos(), texts.join(QLatin1Char('\n')), this,
                           QRect(0, top, gutterWidth(), lineHeight()));
      }
      return true;
    }
  }
  return CodeEdit::event(event);
}

// Works out which symbol is at the caret and leaves the search to the hook. The symbol is passed
// by its USR, libclang's identifier for it, along with its name, so that symbols that share a name
// can be told apart.
void TolmCodeEdit::findReferences() {
  if (!isClangSupported() || !clangBridge || clangBridge->isBusy()) return;
  const QString path = filePath().toString();
  const QStringList arguments =
      services().compileArguments ? services().compileArguments(path) : QStringList{path};
  const ClangTranslationUnit unit = clangBridge->parse(0, unsavedFilesSnapshot(), arguments, true, false);
  if (!unit) return;
  const CodeBufferPosition caret = document()->caret();
  ClangCursor cursor = clangBridge->cursorAt(unit, path, caret.line + 1, caret.column + 1);
  // A macro definition is its own symbol; anything else stands for what it
  // refers to.
  const uint32_t macroDefinition = 501;
  if (!clangBridge->isNullCursor(cursor) && cursor.kind != macroDefinition)
    cursor = clangBridge->referencedCursor(cursor);
  // The name and the USR are read before the unit is disposed of, as the cursor is part of it. An
  // empty USR stands for both failures, no cursor and a cursor without an identifier.
  const QString usr = clangBridge->isNullCursor(cursor) ? QString() : clangBridge->cursorUSR(cursor);
  const QString name = usr.isEmpty() ? QString() : clangBridge->cursorSpelling(cursor);
  clangBridge->disposeTranslationUnit(unit);
  if (usr.isEmpty()) {
    emit message(tr("Unrecognized source element"));
    return;
  }
  if (services().findReferences) services().findReferences(name, usr);
}

// The operand comes with its delimiters: "<a.h>" has its first and last characters taken off and
// gives "a.h". With fewer than three characters there is no name inside, and nothing happens.
void TolmCodeEdit::openIncludeFile(const QString &operand) {
  if (operand.size() < 3) return;
  const QString name = operand.mid(1, operand.size() - 2);
  if (services().findIncludeFile) {
    // An empty directory tells the hook that the name was in angle brackets, so the folder of the
    // including file does not count.
    const QString directory = operand.startsWith(QLatin1Char('<')) ? QString() : QFileInfo(filePath()).absolutePath();
    const QString found = services().findIncludeFile(filePath(), directory, name);
    if (!found.isEmpty() && QFileInfo(found).isFile()) {
      goToPlace(QFileInfo(found).absoluteFilePath(), 1, 1);
      return;
    }
  }
  // The editor's own search follows when the hook is unset or finds no file. The order of the list
  // decides: the file's own folder for a quoted name, then the folders of the compile arguments,
  // then the system's.
  QStringList dirs;
  if (!operand.startsWith(QLatin1Char('<'))) dirs << QFileInfo(filePath()).absolutePath();
  const QStringList arguments =
      services().compileArguments ? services().compileArguments(filePath()) : QStringList();
  for (int i = 0; i < arguments.size(); ++i) {
    const QString &a = arguments[i];
    // Covers an option whose folder is the next argument. The increment steps over that argument
    // so that it is not looked at again, and the test before it guards against an option at the
    // very end. "-Iinclude" is handled by the branch below.
    if (a == QLatin1String("-I") || a == QLatin1String("-isystem")) {
      if (i + 1 < arguments.size()) dirs << arguments[++i];
    } else if (a.startsWith(QLatin1String("-I"))) {
      dirs << a.mid(2);
    }
  }
  dirs << QStringLiteral("/usr/local/include") << QStringLiteral("/usr/include");
  // The first folder that has the file wins, as it would when compiling.
  for (const QString &dir : dirs) {
    const QFileInfo f(QDir(dir), name);
    if (f.isFile()) {
      goToPlace(f.absoluteFilePath(), 1, 1);
      return;
    }
  }
  TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()), tr("Can't find include file"),
                      tr("Can't find the file '%1' for reading in any directory.").arg(name),
                      TolmDialog::Ok | TolmDialog::DefaultButton);
}

// Formatting and queries.

SourceFormatter::Options &TolmCodeEdit::formattingOptions() {
  static SourceFormatter::Options options;
  return options;
}

// Shared by all editors. While it is empty, sourceFormat uses SourceFormatter's default program.
QString &TolmCodeEdit::formatterProgram() {
  static QString program;
  return program;
}

// Formats the whole file or the selected lines and puts the result in place of the text. It
// returns true also when the formatter had nothing to change.
bool TolmCodeEdit::sourceFormat() {
  CodeEditDocument *d = document();
  // The formatter is given the path, so the file on disk has to match the editor. If saving fails,
  // nothing is formatted.
  if (!save()) return false;
  const bool selected = d->hasSelection();
  const CodeEditSelection s = d->selection();
  const QString path = filePath();
  const QString program = formatterProgram().isEmpty() ? SourceFormatter::defaultProgram() : formatterProgram();
  const QString directory =
      services().projectDirectory ? services().projectDirectory(path) : QFileInfo(path).absolutePath();
  const SourceFormatter::Result r = SourceFormatter::run(program, formattingOptions(), path, selected, s.first().line,
                                                         s.last().line, s.last().column, directory);
  if (!r.ok) {
    emit message(r.errors.join(QLatin1Char('\n')));
    return false;
  }
  // Without a difference the document is left untouched, so neither the text nor the caret is set
  // again.
  if (r.text == d->text()) return true;
  const CodeBufferPosition caret = d->caret();
  const int top = topLine();
  d->beginTransaction(0, 0);
  d->replaceAllText(r.text);
  const int line = qMin(caret.line, d->lineCount() - 1);
  d->setCaret(line, qMin(caret.column, d->buffer().lineLength(line)));
  d->endTransaction(CodeEditDocument::RepaintAll);
  // The replacement can scroll the view, so the first visible line is put back once the
  // transaction has ended.
  setTopLine(top);
  return true;
}

// Has a visible effect besides its result: with nothing selected, the word at the caret becomes
// selected, which shows what is being looked up. No word gives an empty string, and executeQuery
// then does nothing.
QString TolmCodeEdit::queryURL(const QString &urlTemplate) {
  CodeEditDocument *d = document();
  QString text;
  if (d->hasSelection()) {
    text = d->selectedText();
  } else {
    const CodeBufferPosition caret = d->caret();
    const QString line = d->buffer().lineText(caret.line);
    int a = qMin(caret.column, int(line.size())), b = a;
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (a > 0 && word(line.at(a - 1))) --a;
    while (b < line.size() && word(line.at(b))) ++b;
    if (b > a) {
      d->beginTransaction(0, 0);
      d->setSelection(CodeBufferPosition(caret.line, a), CodeBufferPosition(caret.line, b));
      d->endTransaction(CodeEditDocument::RepaintAll);
      text = line.mid(a, b - a);
    }
  }
  if (text.isEmpty()) return QString();
  QString url = urlTemplate;
  // The text is percent-encoded, so that spaces and characters such as "&" stay part of the search
  // words: "a b" becomes "a%20b".
  url.replace(QLatin1String("%1"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
  return url;
}

void TolmCodeEdit::executeQuery(const QString &urlTemplate) {
  const QString url = queryURL(urlTemplate);
  if (url.isEmpty()) return;
  if (services().showURL)
    services().showURL(url);
  else
    externalBrowserShowURL(url);
}

// Breakpoints in the margin.

namespace {
// One object answers for the breakpoints of all editors. It is kept as a plain pointer and not
// deleted here, so whoever installs it has to keep it alive or set null. Without one no line has a
// known state.
EditorBreakpoints *installedBreakpoints = nullptr;
// The answer for a line is kept in the line's own flags: 0x80 says that it is known, the three
// bits from 8 up hold the state, and 0x8000 the trace mark. State 3 with trace is 0x80 + 0x300 +
// 0x8000 = 0x8380.
const int cacheValid = 0x80, cacheShift = 8, cacheMask = 0x700, traceBit = 0x8000;
} // namespace

void TolmCodeEdit::setBreakpoints(EditorBreakpoints *breakpoints) { installedBreakpoints = breakpoints; }

EditorBreakpoints *TolmCodeEdit::breakpoints() { return installedBreakpoints; }

// Takes a line counted from 0 and returns its state, or -1 if the line does not exist or nobody
// knows. Here 2 to 4 count as a breakpoint and 1 as none. The flags spare a call for each line at
// each repaint.
int TolmCodeEdit::breakpointState(int line, bool *trace) {
  CodeEditBuffer &b = document()->buffer();
  if (line < 0 || line >= b.lineCount()) return -1;
  const int flags = b.lineFlags(line);
  if (flags & cacheValid) {
    if (trace) *trace = flags & traceBit;
    return (flags & cacheMask) >> cacheShift;
  }
  const QString p = path();
  bool t = false;
  // The line is passed on counted from 1. A text without a path has no breakpoints to ask for.
  const int state = p.isEmpty() || !installedBreakpoints ? -1 : installedBreakpoints->breakpointState(p, line + 1, &t);
  if (trace) *trace = t;
  // -1 is not cached: a line nobody knows is asked about again.
  if (state >= 0 && state <= 4)
    b.setLineFlags(line, (flags & ~(cacheMask | traceBit)) | cacheValid | (state << cacheShift) | (t ? traceBit : 0));
  return state;
}

// Setting 1 removes a breakpoint and 2 sets one. The kept answer is thrown away and not
// overwritten, so the next question goes to the breakpoints object, which has the last word on the
// state.
void TolmCodeEdit::setBreakpointState(int line, int state) {
  if (!installedBreakpoints || path().isEmpty()) return;
  installedBreakpoints->setBreakpointState(path(), line + 1, state);
  forgetBreakpointState(line + 1);
}

// Clears just the bits of the kept answers; bookmarks and other flags of the lines stay. The lines
// are asked about again as they are next needed.
void TolmCodeEdit::forgetBreakpointStates() {
  CodeEditBuffer &b = document()->buffer();
  for (int i = 0; i < b.lineCount(); ++i)
    if (b.lineFlags(i) & (cacheValid | cacheMask | traceBit))
      b.setLineFlags(i, b.lineFlags(i) & ~(cacheValid | cacheMask | traceBit));
  update();
}

// Takes a line counted from 1, unlike breakpointState and setBreakpointState, which count from 0.
// Lines outside the document are passed over.
void TolmCodeEdit::forgetBreakpointState(int line) {
  CodeEditBuffer &b = document()->buffer();
  if (line < 1 || line > b.lineCount()) return;
  b.setLineFlags(line - 1, b.lineFlags(line - 1) & ~(cacheValid | cacheMask | traceBit));
  update();
}

// Gives line indexes from 0 in rising order. Disabled breakpoints, state 3, are included.
QList<int> TolmCodeEdit::breakpointLines() {
  QList<int> lines;
  for (int i = 0; i < document()->lineCount(); ++i) {
    const int s = breakpointState(i);
    if (s >= 2 && s <= 4) lines << i;
  }
  return lines;
}

// A left press in the icon gutter belongs to breakpoints and bookmarks and does not reach the base
// class, so it neither moves the caret nor selects. Alt is tested before Ctrl and wins if both are
// held.
void TolmCodeEdit::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && e->position().x() < iconGutterWidth() && iconGutterWidth() > 0) {
    const int line = topLine() + int(e->position().y()) / qMax(1, lineHeight());
    if (e->modifiers() & Qt::AltModifier) {
      // Alt and a click: the bookmark colour popup.
      e->accept();
      // The menu is null for a press below the last line. Otherwise it is the caller's to delete,
      // after exec has returned.
      if (QMenu *menu = bookmarkColourMenu(line)) {
        menu->exec(e->globalPosition().toPoint());
        delete menu;
      }
      return;
    }
    if (line >= document()->lineCount()) return;
    const int state = breakpointState(line);
    if (e->modifiers() & Qt::ControlModifier) {
      // Enable or disable a breakpoint that is there.
      if (state == 2 || state == 3) setBreakpointState(line, state == 2 ? 3 : 2);
    } else {
      // States 2, 3 and 4 go to 1 and all others to 2, so a press on a disabled breakpoint removes
      // it. A line of unknown state, -1, asks for a new breakpoint.
      setBreakpointState(line, state >= 2 && state <= 4 ? 1 : 2);
    }
    e->accept();
    return;
  }
  CodeEdit::mousePressEvent(e);
}

// Menus and the mini toolbar.

namespace {

// Pairs an action's object name with its menu text. The text is translated where it is used, in
// TolmCodeEdit::action.
struct ActionText {
  const char *name, *text;
};
// The texts of the shared actions, for an editor without a main window;
// "%1" takes the word the menu is opened on.
const ActionText actionTexts[] = {
    {"EditGoToDefinition", "Go To &Definition"},
    {"EditGoToDeclaration", "Go To Dec&laration"},
    {"EditFindReferences", "Find Re&ferences %1"},
    {"EditFindInDocument", "Find %1 in &Document"},
    {"EditFindInProject", "Find %1 in &Project"},
    {"EditFindInSolution", "Find %1 in &Solution"},
    {"BreakpointToggle", "&Toggle Breakpoint"},
    {"BreakpointDeleteAll", "&Delete All Breakpoints"},
    {"BookmarkToggle", "Toggle &Bookmark"},
    {"BookmarkClearAll", "&Clear All Bookmarks"},
    {"Debug.RunToCursor", "Run To &Cursor"},
    {"Debug.SetNextStatement", "Set Ne&xt Statement"},
    {"Debug.ShowNextStatement", "Show &Next Statement"},
    {"DebugLocateMemory", "Locate in &Memory"},
    {"DebugQuickWatch", "&Quick Watch %1"},
    {"DebugAddToWatch", "Add %1 to &Watch"},
    {"DebugDeleteWatch", "Remove %1 from Watch"},
    {"SetExpressionBreakpoint", "Set Breakpoint on E&xpression %1"},
    {"ToolCheckSyntax", "Check S&yntax"},
    {"EditCut", "Cu&t"},
    {"EditCopy", "&Copy"},
    {"EditPaste", "&Paste"},
    {"EditToggleVisibleWhitespace", "Show &Whitespace"},
    {"EditProperties", "P&roperties..."},
    {"EditFindNextSelected", "Find Next Selected"},
    {"EditIndent", "&Indent"},
    {"EditOutdent", "&Outdent"},
    {"EditComment", "Co&mment"},
    {"HTMLBold", "&Bold"},
    {"HTMLItalic", "&Italic"},
    {"HTMLUnderline", "&Underline"},
};

// Puts the word into an action's menu text. "Find %1 in &Document" with "foo" in quotes reads:
// Find "foo" in &Document. With an empty word simplified() closes the double space that is left.
void setMenuArgument(QAction *a, const QString &argument) {
  // The main window's actions expand their own menu-text templates.
  if (auto *shared = qobject_cast<TolmAction *>(a)) {
    shared->setMenuTextArgument(argument);
    return;
  }
  // Setting the text overwrites the "%1", so the template is put by in a property the first time.
  // Later calls start from it and not from the text with the previous word.
  if (!a->property("textTemplate").isValid()) a->setProperty("textTemplate", a->text());
  QString t = a->property("textTemplate").toString();
  if (t.contains(QLatin1String("%1")))
    a->setText(t.replace(QLatin1String("%1"), argument).simplified());
}

// Actions that were given no argument have no template and are left alone.
void resetMenuArgument(QAction *a) {
  if (qobject_cast<TolmAction *>(a) || a->property("textTemplate").isValid()) setMenuArgument(a, QString());
}

} // namespace

bool &TolmCodeEdit::miniToolbarEnabled() {
  static bool on = true;
  return on;
}

// The text is trimmed and cut: 25 characters become the first 20 and "...", all in quotes. An
// empty text stays empty, without quotes, because contextMenu uses isEmpty to decide which entries
// to offer.
QString TolmCodeEdit::menuArgument(const QString &text) {
  QString t = text.trimmed();
  if (t.size() > 20) t = t.left(20) + QLatin1String("...");
  return t.isEmpty() ? t : QLatin1Char('"') + t + QLatin1Char('"');
}

// Looks for the shared action first, then for one this editor made earlier, and makes one as a
// last resort. The result is therefore not null, and callers put it straight into menus and
// buttons.
QAction *TolmCodeEdit::action(const QString &name) {
  if (services().sharedAction)
    if (QAction *a = services().sharedAction(name)) {
      // A shared action the GUI description gives no text takes the
      // editor's own.
      auto *shared = qobject_cast<TolmAction *>(a);
      if (shared && shared->menuTextTemplate().isEmpty() && a->text().isEmpty())
        for (const ActionText &t : actionTexts)
          if (name == QLatin1String(t.name))
            shared->setMenuText(tr(t.text).replace(QLatin1String(" %1"), QLatin1String("%1")));
      return a;
    }
  // Made actions are kept by name, so repeated menus reuse the same object and its signal is
  // connected once.
  if (QAction *a = ownActions_.value(name)) return a;
  // A name that is not in the table serves as its own text.
  QString text = name;
  for (const ActionText &t : actionTexts)
    if (name == QLatin1String(t.name)) text = tr(t.text);
  auto *a = new QAction(text, this);
  a->setObjectName(name);
  ownActions_.insert(name, a);
  static const QMap<QString, void (TolmCodeEdit::*)()> handlers{
      {"EditGoToDefinition", &TolmCodeEdit::goToDefinition},
      {"EditGoToDeclaration", &TolmCodeEdit::goToDeclaration},
      {"EditFindReferences", &TolmCodeEdit::findReferences},
      {"BreakpointToggle", &TolmCodeEdit::toggleBreakpoint},
      {"BreakpointDeleteAll", &TolmCodeEdit::deleteAllBreakpoints},
      {"BookmarkToggle", &TolmCodeEdit::toggleBookmark},
      {"BookmarkClearAll", &TolmCodeEdit::clearAllBookmarks},
      {"HTMLBold", &TolmCodeEdit::bold},
      {"HTMLItalic", &TolmCodeEdit::italic},
      {"HTMLUnderline", &TolmCodeEdit::underline},
      {"EditFindMethod", &CodeEdit::findMethod},
      {"EditFindInclude", &CodeEdit::findInclude}};
  if (name == QLatin1String("EditCut"))
    connect(a, &QAction::triggered, this, &CodeEdit::cut);
  else if (name == QLatin1String("EditCopy"))
    connect(a, &QAction::triggered, this, &CodeEdit::copy);
  else if (name == QLatin1String("EditPaste"))
    connect(a, &QAction::triggered, this, &CodeEdit::paste);
  else if (handlers.contains(name))
    connect(a, &QAction::triggered, this, handlers.value(name));
  else
    a->setEnabled(false);  // the main window's business
  return a;
}

// With identifierOnly the selection is ignored, so the search entries get the name at the caret
// while the watch entries can get a selected expression. The word may be empty.
QString TolmCodeEdit::wordAtCaret(bool identifierOnly) const {
  const CodeEditDocument *d = document();
  if (!identifierOnly && d->hasSelection() && d->selection().first().line == d->selection().last().line)
    return d->selectedText();
  const CodeBufferPosition caret = d->caret();
  const QString line = d->buffer().lineText(caret.line);
  auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  int a = qMin(caret.column, int(line.size())), b = a;
  while (a > 0 && word(line.at(a - 1))) --a;
  while (b < line.size() && word(line.at(b))) ++b;
  return line.mid(a, b - a);
}

// Builds a new menu for each use from the caret, the selection and the state of the IDE; the
// caller deletes it. The order of the calls is the order of the entries.
QMenu *TolmCodeEdit::contextMenu(const QPoint &) {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("CodeEditContextMenu"));
  // Two words are used: w may be a selected expression, for the debugger's entries, and sym is the
  // identifier at the caret, for the searches. They have to be put into the actions before the
  // menu is shown.
  const QString w = menuArgument(wordAtCaret(false));
  const QString sym = menuArgument(wordAtCaret(true));
  for (const char *n : {"DebugQuickWatch", "DebugAddToWatch", "DebugDeleteWatch", "ToolFindInFiles", "SetExpressionBreakpoint"})
    setMenuArgument(action(QLatin1String(n)), w);
  for (const char *n : {"EditFindReferences", "EditFindInDocument", "EditFindInProject", "EditFindInSolution"})
    setMenuArgument(action(QLatin1String(n)), sym);
  const bool debugging = services().debugging && services().debugging();
  if (isClangSupported() && clangBridge) {
    menu->addAction(action(QStringLiteral("EditGoToDefinition")));
    menu->addAction(action(QStringLiteral("EditGoToDeclaration")));
    menu->addMenu(includeMenu_);
    menu->addMenu(functionsMenu_);
    menu->addSeparator();
  }
  if (!sym.isEmpty()) {
    auto *extras = menu->addMenu(tr("Find E&xtras"));
    const QList<QAction *> web = services().webSearchTools ? services().webSearchTools() : QList<QAction *>();
    if (!web.isEmpty())
      extras->addSection(QStringLiteral("In %1...").arg(QString::fromUtf8(tolmNameShort())));
    extras->addAction(action(QStringLiteral("EditFindInDocument")));
    extras->addAction(action(QStringLiteral("EditFindInProject")));
    extras->addAction(action(QStringLiteral("EditFindInSolution")));
    if (!web.isEmpty()) {
      extras->addSection(tr("On the Web..."));
      extras->addActions(web);
    }
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("EditFindReferences")));
    menu->addMenu(extras);
  }
  menu->addSeparator();
  menu->addAction(action(QStringLiteral("BreakpointToggle")));
  if (services().hasDebugger && services().hasDebugger())
    menu->addAction(tr("Edit Breakpoint..."), this, &TolmCodeEdit::editBreakpoint);
  if (debugging && services().stopped && services().stopped()) {
    menu->addAction(action(QStringLiteral("Debug.RunToCursor")));
    menu->addAction(action(QStringLiteral("Debug.SetNextStatement")));
    menu->addAction(action(QStringLiteral("Debug.ShowNextStatement")));
  }
  if (!w.isEmpty()) {
    menu->addSeparator();
    if (debugging) menu->addAction(action(QStringLiteral("DebugQuickWatch")));
    menu->addAction(action(QStringLiteral("DebugAddToWatch")));
    menu->addAction(action(QStringLiteral("SetExpressionBreakpoint")));
    if (debugging) {
      menu->addAction(action(QStringLiteral("DebugLocateMemory")));
      menu->addAction(tr("Go To Disassembly"), this, &TolmCodeEdit::locateDisassembly);
    }
  }
  // The file's source-control commands while it is the explorer's current
  // element.
  if (services().sourceControlled && services().sourceControlled(filePath())) {
    menu->addSeparator();
    for (const char *n : {"SourceControlCommit", "SourceControlUpdate", "SourceControlRevert"})
      menu->addAction(action(QLatin1String(n)));
  }
  menu->addSeparator();
  menu->addAction(action(QStringLiteral("ToolCheckSyntax")));
  menu->addAction(tr("Compare To Dis&k Copy"), this, &TolmCodeEdit::compareToDisk);
  // QWidgetAction takes over the widget it is given, so the chooser is deleted along with the
  // menu. The hook has to supply a new one for each call.
  if (QWidget *chooser = services().projectChooser ? services().projectChooser(filePath()) : nullptr) {
    QMenu *add = menu->addMenu(tr("&Add File to Project"));
    auto *holder = new QWidgetAction(add);
    holder->setDefaultWidget(chooser);
    add->addAction(holder);
    add->setFocusProxy(chooser);
  }
  menu->addSeparator();
  menu->addAction(action(QStringLiteral("EditCut")));
  menu->addAction(action(QStringLiteral("EditCopy")));
  menu->addAction(action(QStringLiteral("EditPaste")));
  // The main window's tools, on the file's project node.
  if (services().toolsMenu)
    if (QMenu *tools = services().toolsMenu(filePath())) {
      menu->addSeparator();
      QAction *entry = menu->addAction(tr("&Tools"));
      // The tools menu is hung on an entry of this menu without being taken over: it still belongs
      // to whoever supplied it.
      entry->setMenu(tools);
    }
  menu->addSeparator();
  QMenu *options = menu->addMenu(tr("Option&s"));
  options->addAction(action(QStringLiteral("EditToggleVisibleWhitespace")));
  // The editor settings that a user switches while editing.
  if (GUIBuilder *builder = GUIBuilder::instance())
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      for (const char *key : {"Text Editor/Suggest Completion While Typing", "Text Editor/Preprocessor Definition Suggestions",
                              "Text Editor/Template Suggestions", "Text Editor/Spell Checking",
                              "Text Editor/Column Mode Tab", "Text Editor/Grey Out Skipped Code",
                              "Text Editor/Show Tooltip"})
        if (EnvironmentPropertyValue *value = settings->option(QLatin1String(key)))
          builder->addPropertyToMenu(options, value, QString());
  options->addSeparator();
  const auto &languages = CodeEditLanguages::instance().languages();
  if (!languages.empty()) {
    QMenu *syntax = options->addMenu(tr("Syntax &Highlighting"));
    QAction *none = syntax->addAction(tr("&None"));
    none->setCheckable(true);
    none->setChecked(!parser_);
    // 39321 is the number setSyntaxHighlight understands as no highlighting; all the others are
    // indexes into the list of languages.
    connect(none, &QAction::triggered, this, [this] { setSyntaxHighlight(39321); });
    for (int i = 0; i < int(languages.size()); ++i) {
      QAction *a = syntax->addAction(languages[i].menuName);
      a->setCheckable(true);
      // The parser in use marks the entry, so the tick is right for a parser chosen by file name
      // as well as for one picked here.
      a->setChecked(parser_ && languages[i].parser.get() == parser_);
      connect(a, &QAction::triggered, this, [this, i] { setSyntaxHighlight(i); });
    }
  }
  addOptionsEntries(options);
  QMenu *endings = options->addMenu(tr("Line &Endings"));
  // The place in this list is the number the document uses for the line ending: 0, 1 or 2. The
  // order must not change. Text after the tab character appears in the menu's shortcut column.
  const char *endingTexts[3] = {"&Windows\t(CR, LF)", "&Unix\t(LF)", "&OS-9\t(CR)"};
  for (int i = 0; i < 3; ++i) {
    QAction *a = endings->addAction(tr(endingTexts[i]));
    a->setCheckable(true);
    a->setChecked(document()->lineEnding() == i);
    connect(a, &QAction::triggered, this, [this, i] { document()->setLineEnding(i); });
  }
  options->addSeparator();
  options->addAction(action(QStringLiteral("EditProperties")));
  // The actions may be shared with the main window, whose menus would go on showing this editor's
  // word. The texts are therefore put back as soon as the menu hides.
  connect(menu, &QMenu::aboutToHide, this, [this] {
    for (const char *n : {"DebugQuickWatch", "DebugAddToWatch", "DebugDeleteWatch", "ToolFindInFiles",
                          "SetExpressionBreakpoint", "EditFindReferences", "EditFindInDocument", "EditFindInProject",
                          "EditFindInSolution"})
      resetMenuArgument(action(QLatin1String(n)));
  });
  return menu;
}

// The commands act on the caret line. contextMenuEvent moves the caret to the line under the mouse
// before it calls this.
QMenu *TolmCodeEdit::marginMenu() {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("CodeEditMarginMenu"));
  menu->addAction(action(QStringLiteral("BreakpointToggle")));
  menu->addMenu(breakpointsMenu_);
  menu->addSeparator();
  menu->addAction(action(QStringLiteral("BookmarkToggle")));
  menu->addMenu(bookmarksMenu_);
  return menu;
}

// Returns a reference, so that the settings can store a name in it. An index out of range is moved
// to the nearest end, 15 to 11, so it must be checked beforehand where that matters, as chordMenu
// does.
QString &TolmCodeEdit::chordActionName(int chord) {
  static QString names[12];
  return names[qBound(0, chord, 11)];
}

QAction *TolmCodeEdit::chordMenu(int chord) {
  // The chords' actions come with the editor settings (readSettings).
  if (chord < 0 || chord >= 12) return nullptr;
  // Turns the names used in the settings into the names of actions. A chord with an empty or
  // unlisted name gives null, which means it has no action.
  static const QMap<QString, QString> actions{{"Paste", "EditPaste"},
                                              {"Go To Definition", "EditGoToDefinition"},
                                              {"Find References", "EditFindReferences"},
                                              {"Find in Solution", "EditFindInSolution"},
                                              {"Find Help", "HelpF1Help"},
                                              {"Go To Method", "EditFindMethod"},
                                              {"Go To Include", "EditFindInclude"}};
  const QString name = actions.value(chordActionName(chord));
  return name.isEmpty() ? nullptr : action(name);
}

// The two searches are called directly on this editor, whatever the action itself is connected to.
// All the other actions, null included, go to the base class.
void TolmCodeEdit::runChordAction(QAction *a, const QPoint &globalPosition) {
  // The method and include searches open their popups.
  if (a && a->objectName() == QLatin1String("EditFindMethod")) {
    findMethod();
    return;
  }
  if (a && a->objectName() == QLatin1String("EditFindInclude")) {
    findInclude();
    return;
  }
  CodeEdit::runChordAction(a, globalPosition);
}

namespace {
// A menu entry holding a widget.
void addWidgetEntry(QMenu *menu, QWidget *widget) {
  // The widget passes into the ownership of the action, and the action into that of the menu, so
  // deleting the menu removes both.
  auto *a = new QWidgetAction(menu);
  a->setDefaultWidget(widget);
  menu->addAction(a);
}

// Returns the slider and gives the box around it through holder, so that a caller can add more
// widgets to the row.
QSlider *addSlider(QMenu *menu, int minimum, int maximum, int pageStep, int value, QWidget **holder) {
  auto *box = new QWidget(menu);
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(6, 2, 6, 2);
  auto *strip = new TolmSlider(box);
  QSlider *s = strip->slider();
  s->setOrientation(Qt::Horizontal);
  s->setMinimumSize(120, 20);
  s->setRange(minimum, maximum);
  s->setPageStep(pageStep);
  // The range has to be set first, since a slider limits its value to it: 40 in a range of 6 to 36
  // shows as 36. Callers connect valueChanged after this, so setting the slider up changes nothing
  // in the editor.
  s->setValue(value);
  row->addWidget(strip, 1);
  addWidgetEntry(menu, box);
  *holder = box;
  return s;
}
} // namespace

// Adds the entries that can be changed without a dialog: text size, tab size, formatting style and
// encoding. They read the current values when the menu is built.
void TolmCodeEdit::addOptionsEntries(QMenu *options) {
  QMenu *size = options->addMenu(tr("&Text Size"));
  size->setObjectName(QStringLiteral("TextSizeMenu"));
  QWidget *box = nullptr;
  QSlider *points = addSlider(size, 6, 36, 3, font().pointSize(), &box);
  points->setObjectName(QStringLiteral("TextSizeSlider"));
  connect(points, &QSlider::valueChanged, this, &TolmCodeEdit::setFontSize);
  // The slider sits directly in its TolmSlider, which is how the two step buttons are reached. The
  // cast gives null if that ever changes, and the buttons then just go without icons.
  auto *strip = qobject_cast<TolmSlider *>(points->parentWidget());
  if (strip) {
    strip->decrementButton()->setIcon(action(QStringLiteral("EditDecreaseTextSize"))->icon());
    strip->incrementButton()->setIcon(action(QStringLiteral("EditIncreaseTextSize"))->icon());
  }
  auto *keep = new QToolButton(box);
  keep->setObjectName(QStringLiteral("KeepTextSize"));
  keep->setToolTip(tr("Make text size change permanent"));
  keep->setAutoRaise(true);
  keep->setText(QStringLiteral("\u2713"));
  box->layout()->addWidget(keep);
  connect(keep, &QToolButton::clicked, this, [this] { saveTextSize(); });
  setTextSizePopup(size);

  QMenu *tabs = options->addMenu(tr("Ta&b Size"));
  tabs->setObjectName(QStringLiteral("TabSizeMenu"));
  QSlider *tab = addSlider(tabs, 2, 16, 1, tabSize(), &box);
  tab->setObjectName(QStringLiteral("TabSizeSlider"));
  // Changes this editor alone and not the stored setting. The next change to an indent setting
  // calls applyDocumentProperties, which puts the stored tab size back.
  connect(tab, &QSlider::valueChanged, this, [this](int n) { setTabSize(n); });

  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (EnvironmentPropertyValue *style = settings ? settings->option(QStringLiteral("Text Editor/FormattingStyle")) : nullptr) {
    QMenu *formatting = options->addMenu(tr("Code &Formatting"));
    const QStringList names = style->propertyClass() ? style->propertyClass()->enumerates() : QStringList();
    for (int i = 0; i < names.size(); ++i) {
      QAction *a = formatting->addAction(names[i]);
      a->setCheckable(true);
      a->setChecked(names[i] == style->propertyValue());
      connect(a, &QAction::triggered, this, [this, i] { setFormatterStyle(i); });
    }
  }

  QMenu *encodings = options->addMenu(tr("Text Encoding"));
  // setTextCodecByIndex makes the list again and looks the index up in it, so both must call
  // textCodecNames with the same arguments.
  const QStringList codecs = textCodecNames(false, false);
  for (int i = 0; i < codecs.size(); ++i) {
    QAction *a = encodings->addAction(codecs[i]);
    a->setCheckable(true);
    a->setChecked(codecs[i] == document()->codecName());
    connect(a, &QAction::triggered, this, [this, i] { setTextCodecByIndex(i); });
  }
}

// functionLine gives an index from 0, or INT_MAX if there is no function further on; the test has
// to come before the addition, which would overflow.
void TolmCodeEdit::findNextFunction() {
  const int line = MethodMatcher::functionLine(this, true);
  if (line == INT_MAX)
    emit message(tr("No next procedure"));
  else
    gotoLine(line + 1, -1);
}

// Here a negative line stands for no function before the caret, unlike the search forwards.
void TolmCodeEdit::findPrevFunction() {
  const int line = MethodMatcher::functionLine(this, false);
  if (line < 0)
    emit message(tr("No next procedure"));
  else
    gotoLine(line + 1, -1);
}

// QFont does not accept a point size below 1, so such a value is dropped.
void TolmCodeEdit::setFontSize(int size) {
  if (size < 1) return;
  QFont f = font();
  f.setPointSize(size);
  setFont(f);
}

void TolmCodeEdit::setTextCodecByIndex(int index) {
  const QStringList codecs = textCodecNames(false, false);
  if (index < 0 || index >= codecs.size()) return;
  document()->setCodecName(codecs[index]);
  emit finished();
}

// Writes to the settings, so the choice is not limited to this editor. Without the option the list
// of names is empty and each index is refused, so setValue is not reached with a null style.
void TolmCodeEdit::setFormatterStyle(int index) {
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *style = settings ? settings->option(QStringLiteral("Text Editor/FormattingStyle")) : nullptr;
  const QStringList names = style && style->propertyClass() ? style->propertyClass()->enumerates() : QStringList();
  if (index < 0 || index >= names.size()) return;
  settings->setValue(style, names[index]);
}

// Carries the pressed line from bookmarkColourMenu to setBookmark, because the strip's signal
// brings just a colour name. It is shared by all editors, which works because each popup sets it
// anew before it opens.
int &TolmCodeEdit::bookmarkLine() {
  static int line = -1;
  return line;
}

// The line is checked again here, as the stored one may be outside the document. "Clear" removes
// the bookmark, and a name for which no fill is found, 0, changes nothing.
void TolmCodeEdit::setBookmark(const QString &colour) {
  const int line = bookmarkLine();
  if (line < 0 || line >= document()->lineCount()) return;
  if (colour == QLatin1String("Clear"))
    clearLineBookmark(line);
  else if (const int fill = fillForPaletteName(colour))
    setLineBookmark(line, fill);
}

QMenu *TolmCodeEdit::bookmarkColourMenu(int line) {
  bookmarkLine() = line;
  if (line < 0 || line >= document()->lineCount()) return nullptr;
  auto *menu = new TolmPopupMenu(this, QStringLiteral("BookmarkColourMenu"));
  auto *strip = new PaletteStrip(menu, QStringLiteral("BookmarkColours"), 1, true);
  addWidgetEntry(menu, strip);
  // Connected before the closing of the menu, so the bookmark is set first; Qt calls the slots of
  // a signal in the order of their connection.
  connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, &TolmCodeEdit::setBookmark);
  connect(strip, qOverload<const QString &>(&PaletteStrip::selected), menu, &QMenu::close);
  return menu;
}

namespace {
// The local files a drag carries, in order.
QStringList droppedFiles(const QMimeData *data) {
  QStringList files;
  // Links that do not lead to a local file are left out, so a drag of web addresses gives an empty
  // list.
  if (data && data->hasUrls())
    for (const QUrl &url : data->urls())
      if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}
} // namespace

// Any URL is accepted while dragging, without a look at where it leads. dropEvent does the
// sorting, and gives the drop to the base class if no local file is among them.
void TolmCodeEdit::dragEnterEvent(QDragEnterEvent *e) {
  if (e->mimeData()->hasUrls()) return e->acceptProposedAction();
  CodeEdit::dragEnterEvent(e);
}

void TolmCodeEdit::dragMoveEvent(QDragMoveEvent *e) {
  if (e->mimeData()->hasUrls()) return e->acceptProposedAction();
  CodeEdit::dragMoveEvent(e);
}

void TolmCodeEdit::dropEvent(QDropEvent *e) {
  const QStringList files = droppedFiles(e->mimeData());
  if (files.isEmpty()) return CodeEdit::dropEvent(e);
  e->acceptProposedAction();
  // The editor may be closed by what an opening asks, so it is guarded.
  QPointer<TolmCodeEdit> self(this);
  // The guard is tested before each file and not just once, since opening one file can close this
  // editor. After that the rest of the files are dropped.
  for (const QString &file : files)
    if (self && services().openDroppedFile) services().openDroppedFile(this, file);
}

void TolmCodeEdit::contextMenuEvent(QContextMenuEvent *e) {
  if (rightPressTaken()) return; // the press ran a chord
  const bool margin = e->pos().x() < gutterWidth();
  if (margin) {
    // The line under the mouse becomes the caret line for the margin's commands.
    const int line = topLine() + e->pos().y() / qMax(1, lineHeight());
    // A press below the last line leaves the caret where it is, so the menu's commands then apply
    // to the old caret line.
    if (line < document()->lineCount()) document()->setCaret(line, 0);
  }
  QMenu *menu = margin ? marginMenu() : contextMenu(e->globalPos());
  // exec returns when the menu has closed, and with it the chosen command has been run, so the
  // menu can be deleted right after.
  menu->exec(e->globalPos());
  delete menu;
}

// Shared by the bookmark and the breakpoint menu. The lines are indexes from 0 and are shown
// counted from 1.
void TolmCodeEdit::fillLineMenu(QMenu *menu, const QList<int> &lines, const QString &none, const QString &clearAction) {
  // Clearing deletes the entries that the menu made. The action that clears all belongs to the
  // editor or the main window and survives, so it can be added again below.
  menu->clear();
  for (int line : lines) {
    QAction *a = menu->addAction(tr("Line %1").arg(line + 1));
    // The data is what the hovered handler of the constructor reads to preview the line. Choosing
    // the entry, in contrast, moves the caret.
    a->setData(line);
    connect(a, &QAction::triggered, this, [this, line] {
      document()->setCaret(line, 0);
      ensureCaretVisible(true);
      update();
    });
  }
  if (lines.isEmpty()) menu->addAction(none)->setEnabled(false);
  menu->addSeparator();
  menu->addAction(action(clearAction));
}

void TolmCodeEdit::gotoBookmarkMenuAboutToShow() {
  QList<int> lines;
  for (int i = 0; i < document()->lineCount(); ++i)
    if (document()->buffer().lineFlags(i) & CodeEditBuffer::Bookmarked) lines << i;
  fillLineMenu(bookmarksMenu_, lines, tr("(No Bookmarks)"), QStringLiteral("BookmarkClearAll"));
}

void TolmCodeEdit::gotoBreakpointMenuAboutToShow() {
  fillLineMenu(breakpointsMenu_, breakpointLines(), tr("(No Breakpoints)"), QStringLiteral("BreakpointDeleteAll"));
}

// Goes through all the lines whenever the menu opens, so it lists the include lines as they are
// now, in the order of the text. Lines without an operand are passed over.
void TolmCodeEdit::includeFilesMenuAboutToShow() {
  includeMenu_->clear();
  for (int i = 0; i < document()->lineCount(); ++i) {
    const QString operand = ClangNavigator::includeOperand(document()->buffer().lineText(i));
    if (operand.isEmpty()) continue;
    QAction *a = includeMenu_->addAction(operand);
    connect(a, &QAction::triggered, this, [this, operand] { openIncludeFile(operand); });
  }
  if (includeMenu_->isEmpty()) includeMenu_->addAction(tr("(No Included Files)"))->setEnabled(false);
  // Has to follow the test for an empty menu: the tip adds entries of its own, and the greyed line
  // would then not appear.
  addShortcutTip(includeMenu_, QStringLiteral("EditFindInclude"));
}

void TolmCodeEdit::addShortcutTip(QMenu *menu, const QString &command) {
  // The command's key, when it has one, is offered as the quicker way.
  QAction *a = action(command);
  if (!a || a->shortcut().isEmpty()) return;
  menu->addSection(tr("Tip"));
  auto *label = new TextIconLabel(menu);
  label->setObjectName(QStringLiteral("shortcut-tip"));
  label->setPixmap(0, style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  label->setText(0, tr(" You can access this quickly using ") + a->shortcut().toString(QKeySequence::NativeText));
  label->setBackgroundRole(QPalette::Base);
  label->setAutoFillBackground(true);
  auto *item = new QWidgetAction(menu);
  item->setDefaultWidget(label);
  menu->addAction(item);
}

// Lists the functions libclang finds in the current text. If the bridge is missing or busy, or the
// parse fails, the menu opens at once with its greyed entry and does not wait.
void TolmCodeEdit::gotoFunctionMenuAboutToShow() {
  functionsMenu_->clear();
  if (clangBridge && !clangBridge->isBusy()) {
    const QString path = filePath();
    const QStringList arguments =
        services().compileArguments ? services().compileArguments(path) : QStringList{path};
    if (const ClangTranslationUnit unit = clangBridge->parse(0, unsavedFilesSnapshot(), arguments, false, false)) {
      clangBridge->findDeclarations(unit, true);
      while (const ClangDeclaration *d = clangBridge->nextDeclaration()) {
        // A unit contains the declarations of all its headers too, so those of other files are
        // passed over.
        if (QFileInfo(d->fileName) != QFileInfo(path) || (d->cursorKind != 8 && d->cursorKind != 21)) continue;
        QAction *a = functionsMenu_->addAction(d->displayName);
        // The numbers are copied for the handler, which runs after the unit has been disposed of.
        const int line = d->line, column = d->column;
        connect(a, &QAction::triggered, this, [this, line, column] { goToPlace(filePath(), line, column); });
      }
      clangBridge->disposeTranslationUnit(unit);
    }
  }
  if (functionsMenu_->isEmpty()) functionsMenu_->addAction(tr("(No Functions)"))->setEnabled(false);
  addShortcutTip(functionsMenu_, QStringLiteral("EditFindMethod"));
}

void TolmCodeEdit::preview(int line) {
  if (line < 0) return;
  setTopLine(qMax(0, line - visibleLines() / 2));
}

// Follows the same rule as a plain press in the icon gutter, so a change to one should be made in
// the other too.
void TolmCodeEdit::toggleBreakpoint() {
  const int line = document()->caret().line;
  const int state = breakpointState(line);
  setBreakpointState(line, state >= 2 && state <= 4 ? 1 : 2);
}

// The list is complete before the first breakpoint is removed, so the removals cannot disturb the
// walk. It covers the lines of this document.
void TolmCodeEdit::deleteAllBreakpoints() {
  for (int line : breakpointLines()) setBreakpointState(line, 1);
}

void TolmCodeEdit::toggleBookmark() {
  // The editor's own toggle: the default fill, and the Bookmarks window
  // hears of it.
  bookmarkToggle();
}

// Takes away the bookmark bit alone. The kept breakpoint states share the same flags and must
// survive.
void TolmCodeEdit::clearAllBookmarks() {
  CodeEditBuffer &b = document()->buffer();
  for (int i = 0; i < b.lineCount(); ++i)
    if (b.lineFlags(i) & CodeEditBuffer::Bookmarked) b.setLineFlags(i, b.lineFlags(i) & ~CodeEditBuffer::Bookmarked);
  update();
}

// Picks a parser by its place in the list, or none for 39321. Any other number leaves the present
// one in use.
void TolmCodeEdit::setSyntaxHighlight(int id) {
  const auto &languages = CodeEditLanguages::instance().languages();
  if (id == 39321)
    setParser(nullptr);
  else if (id >= 0 && id < int(languages.size()))
    setParser(languages[id].parser.get());
}

// Puts an element's tags around the selection, which stays selected without the tags. With no
// selection the empty element goes in at the caret.
void TolmCodeEdit::wrapInElement(const QString &element) {
  CodeEditDocument *d = document();
  const QString open = QLatin1Char('<') + element + QLatin1Char('>');
  const QString close = QLatin1String("</") + element + QLatin1Char('>');
  d->beginTransaction(0, 0);
  if (d->hasSelection()) {
    const CodeEditSelection s = d->selection();
    const CodeBufferPosition first = s.first(), last = s.last();
    d->clearSelection();
    // The closing tag goes in first. It lies behind the start, so the position of first is still
    // right for the opening tag; the other way round, last would have moved.
    d->insertText(last, close);
    d->insertText(first, open);
    // On one line the opening tag pushes the end along: "word" at columns 4 to 8 wrapped in "b"
    // ends up selected from 7 to 11. Over several lines the end is on another line, and its column
    // stays.
    const CodeBufferPosition end(last.line, last.column + (last.line == first.line ? int(open.size()) : 0));
    d->setSelection(CodeBufferPosition(first.line, first.column + int(open.size())), end);
  } else {
    const CodeBufferPosition at = d->caret();
    d->insertText(at, open + close);
    // The caret lands between the two tags, ready for typing.
    d->setCaret(at.line, at.column + int(open.size()));
  }
  d->endTransaction(CodeEditDocument::RepaintAll);
}

// A selection is given up but its text stays; the tag goes in at the caret, which then stands
// behind it.
void TolmCodeEdit::horizontalLine() {
  CodeEditDocument *d = document();
  d->beginTransaction(0, 0);
  d->clearSelection();
  const CodeBufferPosition at = d->caret();
  const QString line = QStringLiteral("<hr/>");
  d->insertText(at, line);
  d->setCaret(at.line, at.column + int(line.size()));
  d->endTransaction(CodeEditDocument::RepaintAll);
}

void TolmCodeEdit::mouseReleaseEvent(QMouseEvent *e) {
  // Worked out before the base class deals with the release. The toolbar appears for a left button
  // let go over the text, and only if a selection is there afterwards.
  const bool selecting = e->button() == Qt::LeftButton && e->position().x() >= gutterWidth();
  CodeEdit::mouseReleaseEvent(e);
  if (selecting && document()->hasSelection() && miniToolbarEnabled()) showMiniToolbar(e->globalPosition().toPoint());
}

// Shows a small row of buttons above the selection. An earlier toolbar is deleted first, so there
// is one at a time.
void TolmCodeEdit::showMiniToolbar(const QPoint &globalPosition) {
  delete hud_;
  auto *hud = new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint);
  hud->setObjectName(QStringLiteral("EditorHUD"));
  // Together with the buttons' Qt::NoFocus this leaves the keyboard with the editor, so one can go
  // on typing with the selection in place.
  hud->setAttribute(Qt::WA_ShowWithoutActivating);
  hud->setFrameStyle(QFrame::Box | QFrame::Plain);
  hud->setAutoFillBackground(true);
  auto *row = new QHBoxLayout(hud);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(1);
  QStringList names;
  const CodeEditSelection s = document()->selection();
  const bool debugging = services().debugging && services().debugging();
  // A selection within one line is treated as a name to look up or watch, one over several lines
  // as a block to indent or comment.
  if (s.first().line == s.last().line)
    names = debugging ? QStringList{"DebugQuickWatch", "EditGoToDefinition", "EditFindNextSelected", "DebugAddToWatch"}
                      : QStringList{"EditGoToDefinition", "EditGoToDeclaration", "EditFindNextSelected"};
  else
    names = QStringList{"EditIndent", "EditOutdent", "EditComment"};
  names << "HTMLBold" << "HTMLItalic" << "HTMLUnderline";
  for (const QString &n : names) {
    auto *b = new QToolButton(hud);
    b->setDefaultAction(action(n));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(b);
  }
  hud->adjustSize();
  // Shown 46 pixels above the mouse, so that it does not cover the place where the button was let
  // go.
  hud->move(globalPosition - QPoint(0, 46));
  hud->show();
  hud_ = hud;
  setFocus();
}

// Compares the lines in the editor with those read from the file, without saving or changing
// either.
void TolmCodeEdit::compareToDisk() {
  const QString name = QFileInfo(filePath()).fileName();
  DiffDialog dialog(this, name + QStringLiteral(" (in editor)"), name + QStringLiteral(" (on disk)"), lines(),
                    readTextFileLines(filePath()),
                    QStringLiteral("Comparing editor copy of %1 and disk copy").arg(name));
  // The dialog lives on this function's stack, so the hook has to run it to its end before it
  // returns and must not keep the pointer.
  if (services().runDialog)
    services().runDialog(&dialog);
  else
    dialog.exec();
}

// Common way for the debugger's commands: a command's name, the word, the file and the line
// counted from 1 go to the debugCommand hook. With needsWord an empty word stops the command;
// without it the command is sent with the empty word.
void TolmCodeEdit::sendDebugCommand(const char *command, bool needsWord) {
  // The selection within one line, else the word at the caret.
  const QString word = wordAtCaret(false).trimmed();
  if ((needsWord && word.isEmpty()) || !services().debugCommand)
    return;
  services().debugCommand(QString::fromLatin1(command), word, path(), document()->caret().line + 1);
}

void TolmCodeEdit::quickWatch() { sendDebugCommand("quickWatch", false); }
void TolmCodeEdit::addToWatch() { sendDebugCommand("addToWatch", true); }
void TolmCodeEdit::removeFromWatch() { sendDebugCommand("removeFromWatch", true); }
void TolmCodeEdit::editBreakpoint() { sendDebugCommand("editBreakpoint", false); }
void TolmCodeEdit::locateMemory() { sendDebugCommand("locateMemory", true); }
void TolmCodeEdit::locateDisassembly() { sendDebugCommand("locateDisassembly", false); }
void TolmCodeEdit::setExpressionBreakpoint() { sendDebugCommand("setExpressionBreakpoint", true); }
