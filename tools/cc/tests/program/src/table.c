/*
 * Eight constants that main.c passes to accumulate().
 */
#include "config.h"

const int table[TABLE_SIZE] = {3, 1, 4, 1, 5, 9, 2, 6};
