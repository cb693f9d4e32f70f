#pragma once

#include <QString>

// What the declaration parser reports while it reads: directives, comment
// tags, scopes, declarations and access sections.  Lines are 0-based.
class SourceBrowserEventInterface
{
public:
  virtual ~SourceBrowserEventInterface() = default;
  virtual void preprocessorLine(const QString &, int) {}
  virtual void commentTag(const QString &, int) {}
  virtual void scopeBegin(int, const QString &, const QString &, const QString &, int) {}
  virtual void scopeEnd() {}
  virtual void declaration(int, const QString &, const QString &, int) {}
  virtual void accessSpecifier(int, int) {}
};

// Where the parser's lines come from.
class SourceBrowserLineIterator
{
public:
  virtual ~SourceBrowserLineIterator() = default;
  // The next line without its line end; false at the end.
  virtual bool readLine(QString &line) = 0;
};
