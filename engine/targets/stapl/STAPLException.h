#pragma once

#include <QString>

class STAPLTree;

// A failure while a script executes; it ends the whole run.
class STAPLException
{
public:
  STAPLException(const STAPLTree *node, const QString &message) : node(node), message(message) {}
  const STAPLTree *node;
  QString message;
};

// A GOTO on its way out to the block that holds its label.
class STAPLTransfer
{
public:
  explicit STAPLTransfer(const QString &label) : label(label) {}
  QString label;
};

// EXIT on its way out of the run, with the script's exit code.
class STAPLExit
{
public:
  explicit STAPLExit(int code) : code(code) {}
  int code;
};
