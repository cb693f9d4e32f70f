#include "STAPLDataBlock.h"

#include "STAPLToken.h"

STAPLDataBlock::STAPLDataBlock(int line) : STAPLTree(STAPLToken::DATA, line) {}
