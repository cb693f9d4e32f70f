#pragma once

#include <QString>

// Quotes and dashes of progress and log texts.  Typographic punctuation uses
// the Unicode quotation marks and an em dash; plain punctuation uses ASCII
// quotes and "--".  One process-wide instance serves every text that is not
// built by a builder; each builder is a provider of its own.
class PunctuationProvider
{
public:
  PunctuationProvider() = default;
  virtual ~PunctuationProvider() = default;

  virtual QString openingSingleQuote() const;
  virtual QString closingSingleQuote() const;
  virtual QString openingDoubleQuote() const;
  virtual QString closingDoubleQuote() const;
  virtual QString dash() const;
  virtual QString doubleQuoted(const QString &text) const;
  virtual QString singleQuoted(const QString &text) const;
  virtual QString dashJoined(const QString &left, const QString &right) const;
  // Names in progress and connect messages: single quotes.
  virtual QString quoted(const QString &text) const;

  bool typographic() const { return m_typographic; }
  void setTypographic(bool on) { m_typographic = on; }

  // The process-wide provider (plain after start-up).
  static PunctuationProvider &global();
  // Makes the process-wide provider plain.
  static void setPlainPunctuation();

private:
  bool m_typographic = false;
};

// n copies of c (empty when n is 0 or less): a rule of dashes or blanks of
// a given width in a text.
QString repeatedChar(QChar c, int n);
