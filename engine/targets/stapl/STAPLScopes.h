#pragma once

#include <QHash>
#include <QString>

class STAPLTree;

// The four name scopes of a procedure or data block.
struct STAPLScopes
{
  QHash<QString, STAPLTree *> variables;
  QHash<QString, STAPLTree *> procedures;
  QHash<QString, STAPLTree *> labels;
  QHash<QString, STAPLTree *> dataBlocks;
};
