/*
 * Sets the table length and a default SCALE that -DSCALE=3 can replace.
 */
#ifndef CONFIG_H
#define CONFIG_H

#define TABLE_SIZE 8

#ifndef SCALE
#define SCALE 2
#endif

#endif
