/*
 * Returns one shared module of the program's dialogs and strings, built on first call.
 */
#include "res/ProgramResources.h"

#include "res/ResourceData.h"

const ResourceModule& ProgramResources() {
  static const ResourceModule module{kProgramDialogs, kProgramStrings};
  return module;
}
