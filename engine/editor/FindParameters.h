#pragma once
// A find request and the search primitives that every search of the editor
// and of find in files shares: the pattern a request makes, one match in a
// line (forwards or backwards, whole words only), the expansion of captured
// texts in a replacement, the history settings and the process-wide state of
// the latest editor find.

#include "FindRegExp.h"

#include <QString>

class EnvironmentSettings;

struct FindParameters {
  enum Flag {
    RegExp = 0x01, WholeWord = 0x02, MatchCase = 0x04, Backwards = 0x08, ShowStatus = 0x10, Wrap = 0x20,
    ExactStart = 0x40, Dependencies = 0x80
  };
  int flags = 0;
  int context = 0;
  QString findText;
  QString replaceText;
  QString fileTypes;
  QString folder;
};

// The set options as text: "match case, whole word, regexp, dependencies"
// (only those set, in that order); empty when none is set.
QString describeFindParameters(const FindParameters &params);
// Puts a backslash before each of \ { } [ ] ( ) : ? ^ $ . + * , |
QString escapeRegExp(const QString &text);
// The pattern of a search: the text itself or escaped, case sensitive or
// not, always matching minimally (a.*b takes the nearest b).
FindRegExp makeFindRegExp(const QString &text, bool isRegExp, bool matchCase);
FindRegExp makeFindRegExp(const QString &text, const FindParameters &params);
FindRegExp makeFindRegExp(const FindParameters &params);
// One accepted match in a line from the start column: forwards the first
// one starting at or after it, backwards the last one starting at or before
// it.  Empty matches are never accepted; with wholeWord a match must not
// touch a word character (A-Z, a-z, 0-9, "_") on either side.  Returns the
// column and sets matched, or -1.
int findRegExpMatch(FindRegExp &rx, const QString &line, int start, bool forward, bool wholeWord, QString &matched);
int findRegExpMatch(FindRegExp &rx, const QString &line, int start, const FindParameters &params, QString &matched);
bool isFindWordCharacter(QChar c);
// Replaces "\0" ... "\9" in the replacement by the texts the latest match
// of rx captured.  One pass from left to right: a captured text is inserted
// as it is, never itself expanded.
void expandCapturedTexts(const FindRegExp &rx, QString &replacement);

// History settings (string lists): the text moves to the front, at most 10
// entries are kept; an empty text is added only when allowEmpty.
void addHistoryEntry(EnvironmentSettings &settings, const QString &key, const QString &text, bool allowEmpty);
QStringList historyEntries(const EnvironmentSettings &settings, const QString &key, bool allowEmpty);
bool booleanSetting(const EnvironmentSettings &settings, const QString &key);
void setBooleanSetting(EnvironmentSettings &settings, const QString &key, bool on);
// The request of the editor's find settings: the heads of the two
// histories and the three Boolean options.
FindParameters editorFindParameters(const EnvironmentSettings &settings);
// The same from the find-in-files settings (with "Dependencies").
FindParameters fileFindParameters(const EnvironmentSettings &settings);

// The latest editor find of any editor: its request and its pattern, whose
// matches every editor highlights (an empty pattern highlights nothing).
FindParameters &lastFindParameters();
FindRegExp &findHighlight();
