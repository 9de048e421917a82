// One libFuzzer program per entry; MORVANE_FUZZ_ENTRY names it.
#include "fuzz/entries/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return MORVANE_FUZZ_ENTRY(data, size);
}
