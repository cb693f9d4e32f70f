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

namespace {

// The editors' checker: the dictionary is read when the first word is
// looked up, not when the first editor is made (reading it takes longer
// than drawing the main window's first frame).  A dictionary that cannot
// be read marks no word.
class DictionaryOnFirstUse : public CodeEditSpellChecker
{
public:
  DictionaryOnFirstUse(const QString &affixFile, const QString &dictionaryFile)
    : affixFile_(affixFile), dictionaryFile_(dictionaryFile)
  {
  }
  int spell(const QByteArray &word) override
  {
    if (!checker_)
      checker_ = std::make_unique<MySpellChecker>(affixFile_, dictionaryFile_);
    return checker_->isLoaded() ? checker_->spell(word) : 1;
  }

private:
  QString affixFile_, dictionaryFile_;
  std::unique_ptr<MySpellChecker> checker_;
};

} // namespace

void MySpellChecker::installForEditors(const QString &installDirectory)
{
  static std::unique_ptr<DictionaryOnFirstUse> checker;
  if (checker || CodeEditCommentServices::spellChecker())
    return;
  const QString affix = installDirectory + QStringLiteral("/bin/en_us.aff");
  const QString dictionary = installDirectory + QStringLiteral("/bin/en_us.dic");
  if (!QFileInfo(affix).isFile() || !QFileInfo(dictionary).isFile())
    return;
  checker = std::make_unique<DictionaryOnFirstUse>(affix, dictionary);
  CodeEditCommentServices::setSpellChecker(checker.get());
}
