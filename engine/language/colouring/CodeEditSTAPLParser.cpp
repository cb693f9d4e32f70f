#include "CodeEditSTAPLParser.h"

const QStringList &CodeEditSTAPLParser::keywords() {
  static const QStringList words = {
      "ACTION", "BOOLEAN", "CALL", "CRC", "DATA", "DRSCAN", "DRSTOP", "ENDDATA", "ENDPROC", "EXIT", "EXPORT",
      "FOR", "GOTO", "IF", "INTEGER", "IRSCAN", "IRSTOP", "NEXT", "NOTE", "POP", "POSTDR", "POSTIR", "PREDR",
      "PREIR", "PRINT", "PROCEDURE", "PUSH", "STATE", "TRST", "WAIT", "BOOL", "CAPTURE", "CHR$", "COMPARE",
      "CYCLES", "INT", "MAX", "OPTIONAL", "RECOMMENDED", "STEP", "THEN", "TO", "USES", "USEC", "VECTOR",
      "VMAP", "FREQUENCY", "ELSE", "BEGIN", "END", "WHILE", "WEND", "REPEAT", "UNTIL", "RESET", "IDLE",
      "DRSELECT", "DRCAPTURE", "DRSHIFT", "DREXIT1", "DRPAUSE", "DREXIT2", "DRUPDATE", "IRSELECT",
      "IRCAPTURE", "IRSHIFT", "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE"};
  return words;
}

CodeEditSTAPLParser::CodeEditSTAPLParser() : CodeEditStandardParser(true) { lists_[0] = keywords(); }
