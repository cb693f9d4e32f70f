#pragma once

// Lines of 16 bytes on standard output, each byte as " %02X", then two
// blanks and the printable characters; count / 16 + 1 lines.
void printHexLines(int count, const unsigned char *data);
