#include "MySpellChecker.h"

#include <QFileInfo>

#include <hunspell.h>

#include <memory>

MySpellChecker::MySpellChecker(const QString &affixFile, const QString &dictionaryFile)
{
  // hunspell reads missing files as empty dictionaries and says nothing.
  if (!QFileInfo(affixFile).isFile() || !QFileInfo(dictionaryFile).isFile())
    return;
  handle_ = Hunspell_create(QFile::encodeName(affixFile).constData(), QFile::encodeName(dictionaryFile).constData());
  if (handle_) {
    const char *encoding = Hunspell_get_dic_encoding(handle_);
    utf8_ = encoding && QByteArray(encoding).toUpper().replace('-', "") == "UTF8";
  }
}

MySpellChecker::~MySpellChecker()
{
  if (handle_)
    Hunspell_destroy(handle_);
}

int MySpellChecker::spell(const QByteArray &word)
{
  // A closing apostrophe (the possessive of a plural, a quotation's end)
  // is not part of the word, as the hunspell program reads text.
  QByteArray plain = word;
  while (plain.endsWith('\''))
    plain.chop(1);
  if (!handle_ || plain.isEmpty())
    return 0;
  // The editors hand words over as Latin-1 bytes.
  const QByteArray text = utf8_ ? QString::fromLatin1(plain).toUtf8() : plain;
  return Hunspell_spell(handle_, text.constData()) != 0 ? 1 : 0;
}

void MySpellChecker::installForEditors(const QString &installDirectory)
{
  static std::unique_ptr<MySpellChecker> checker;
  if (checker || CodeEditCommentServices::spellChecker())
    return;
  auto made = std::make_unique<MySpellChecker>(installDirectory + QStringLiteral("/bin/en_us.aff"),
                                               installDirectory + QStringLiteral("/bin/en_us.dic"));
  if (!made->isLoaded())
    return;
  checker = std::move(made);
  CodeEditCommentServices::setSpellChecker(checker.get());
}
