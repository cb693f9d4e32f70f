#pragma once

#include "XMLPP2.h"

#include <QStringList>

// The preprocessing reader of solution files: every element is made as a
// project node, so the preprocessed document is the solution tree.  It
// notes whether the file used any preprocessor directive (the writer keeps
// such a file's original beside it) and collects the preprocessor's
// warnings.
class ProjectSystemXMLPP2 : public XMLPP2
{
public:
  ProjectSystemXMLPP2();
  ~ProjectSystemXMLPP2() override;

  XMLElement *createElement(char *tagName) override;
  void warning(const QString &message) override;

  static bool isDirectiveName(const char *tagName);

  bool usedDirectives = false;
  QStringList warnings;
};
