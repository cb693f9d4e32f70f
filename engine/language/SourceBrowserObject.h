#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SourceBrowserContainer;

// The declared things read from C and C++ sources, as the source browser,
// the outline and the documentation see them.  Lines are 0-based; -1 is
// none.
class SourceBrowserObject
{
public:
  enum Kind { None = 0, Class = 1, Function = 2, Variable = 3, Typedef = 4, Structure = 5, Enumeration = 6,
              Namespace = 7, Macro = 8 };
  enum Access { NoAccess = 0, Public = 1, Protected = 2, Private = 4 };

  SourceBrowserObject() = default;
  virtual ~SourceBrowserObject();

  virtual QString text(int flags) const;
  virtual bool matches(const SourceBrowserObject *other) const;
  QString qualifiedName() const;

  int kind = None;
  QString name;
  QString scope;
  int access = NoAccess;
  int declarationLine = -1;
  int declarationEndLine = -1;
  int definitionLine = -1;
  int definitionEndLine = -1;
  QString declarationFile;
  QString definitionFile;
  QString comment;
  QString region;
  SourceBrowserContainer *owner = nullptr;
  // The container that frees an object that is only indexed (classes,
  // structures, typedefs and enumerations).
  SourceBrowserContainer *keeper = nullptr;
};

struct SourceBrowserArgument
{
  QString name;
  QString type;
  int namePosition = -1;

  QString text(int flags) const;
};

struct SourceBrowserBaseClass
{
  QString name;
  int access = 260;
};

class SourceBrowserVariable : public SourceBrowserObject
{
public:
  explicit SourceBrowserVariable(int kind = Variable) { this->kind = kind; }
  QString text(int flags) const override;
  bool matches(const SourceBrowserObject *other) const override;

  QString type;
  bool isStatic = false;
  bool isConst = false;
  int namePosition = -1;
};

class SourceBrowserMethod : public SourceBrowserVariable
{
public:
  SourceBrowserMethod() : SourceBrowserVariable(Function) {}
  QString text(int flags) const override;
  bool matches(const SourceBrowserObject *other) const override;

  QList<SourceBrowserArgument> arguments;
  bool isVirtual = false;
};

class SourceBrowserEnum : public SourceBrowserVariable
{
public:
  SourceBrowserEnum() : SourceBrowserVariable(Enumeration) {}
  QString text(int flags) const override;

  QStringList values;
};

class SourceBrowserMacro : public SourceBrowserObject
{
public:
  SourceBrowserMacro()
  {
    kind = Macro;
    access = Public;
  }
  QString text(int) const override { return definition; }

  QString definition;
};

// The text of a variable, typedef or argument: the type around the name.
QString sourceBrowserDeclaratorText(const QString &type, int namePosition, const QString &name, bool argument,
                                    int flags);
