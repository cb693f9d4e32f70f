#include "CodeEditCommentServices.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "StringListText.h"

#include <QChar>
#include <QString>

namespace {
CodeEditSpellChecker *gSpellChecker = nullptr;
bool gTagsLoaded = false;
QStringList gTags[3];
int gSpellSetting = -1;

QString settingText(const char *key) {
  const EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings) return QString();
  const EnvironmentPropertyValue *v = settings->option(QString::fromLatin1(key));
  return v ? settings->value(v) : QString();
}

void loadTags() {
  if (gTagsLoaded) return;
  gTagsLoaded = true;
  if (!EnvironmentSettings::instance()) return;
  gTags[0] = splitPropertyStringList(settingText("Text Editor/FIXME Tags"), false);
  gTags[1] = splitPropertyStringList(settingText("Text Editor/ATTENTION Tags"), false);
  gTags[2] = splitPropertyStringList(settingText("Text Editor/LINT Tags"), false);
}

bool spellLetter(unsigned short c) { return c < 255 && (c == '\'' || QChar(c).isLetter()); }
}

CodeEditSpellChecker *CodeEditCommentServices::spellChecker() { return gSpellChecker; }

CodeEditSpellChecker *CodeEditCommentServices::setSpellChecker(CodeEditSpellChecker *checker) {
  CodeEditSpellChecker *old = gSpellChecker;
  gSpellChecker = checker;
  return old;
}

const QStringList &CodeEditCommentServices::tags(int list) {
  loadTags();
  return gTags[qBound(0, list, 2)];
}

void CodeEditCommentServices::setTags(const QStringList &fixme, const QStringList &attention,
                                      const QStringList &lint) {
  gTagsLoaded = true;
  gTags[0] = fixme;
  gTags[1] = attention;
  gTags[2] = lint;
}

void CodeEditCommentServices::setSpellCheckingSetting(int on) { gSpellSetting = on; }

bool CodeEditCommentServices::spellingActive() {
  if (!gSpellChecker) return false;
  if (gSpellSetting >= 0) return gSpellSetting == 1;
  if (!EnvironmentSettings::instance()) return false;
  const QString v = settingText("Text Editor/Spell Checking");
  return v == QLatin1String("Yes") || v == QLatin1String("true") || v == QLatin1String("1");
}

void CodeEditCommentServices::commentTag(const unsigned short *&p, ColourWriter &w, int back) {
  if (!*p || !QChar(*p).isLetterOrNumber()) return;
  const unsigned short *e = p;
  while (*e && QChar(*e).isLetterOrNumber()) ++e;
  const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p);
  for (int list = 0; list < 3; ++list) {
    if (!tags(list).contains(word)) continue;
    w.marker(Colour::Fixme + list);
    while (p < e) w.put(*p++);
    w.marker(back);
    return;
  }
}

void CodeEditCommentServices::spellingWord(const unsigned short *&p, ColourWriter &w) {
  spellingWord(p, w, false);
}

void CodeEditCommentServices::spellingWord(const unsigned short *&p, ColourWriter &w, bool stopAtCommentEnd) {
  const unsigned short *e = p;
  while (*e && spellLetter(*e) && !(stopAtCommentEnd && e[0] == '*' && e[1] == '/')) ++e;
  bool misspelt = false;
  if (spellingActive()) {
    QByteArray word;
    word.reserve(int(e - p));
    for (const unsigned short *q = p; q < e; ++q) word.append(char(*q));
    const QString text = QString::fromLatin1(word);
    if (text.toUpper() != text) misspelt = gSpellChecker->spell(word) == 0;
  }
  if (misspelt) w.flag(Colour::MisspeltOn);
  while (p < e) w.put(*p++);
  if (misspelt) w.flag(Colour::MisspeltOff);
}
