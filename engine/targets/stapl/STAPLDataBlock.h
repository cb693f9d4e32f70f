#pragma once

#include "STAPLScopes.h"
#include "STAPLTree.h"

// A DATA block of a script with the names it sees.
class STAPLDataBlock : public STAPLTree
{
public:
  explicit STAPLDataBlock(int line);
  STAPLScopes scopes;
};
