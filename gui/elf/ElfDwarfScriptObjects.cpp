/*
 * Forwards a script context to the ElfFile object, ignoring null.
 */
#include "ElfDwarfScriptObjects.h"

#include "ESContext.h"

void ElfDwarfScriptObjects::initialise(ESContext *context)
{
  if (context)
    elfFile_.initialise(context);
}
