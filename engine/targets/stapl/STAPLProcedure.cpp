#include "STAPLProcedure.h"

#include "STAPLToken.h"

STAPLProcedure::STAPLProcedure(int line) : STAPLTree(STAPLToken::PROCEDURE, line) {}
