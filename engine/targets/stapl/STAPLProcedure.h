#pragma once

#include "STAPLScopes.h"
#include "STAPLTree.h"

// A PROCEDURE of a script with the names it sees.
class STAPLProcedure : public STAPLTree
{
public:
  explicit STAPLProcedure(int line);
  STAPLScopes scopes;
};
