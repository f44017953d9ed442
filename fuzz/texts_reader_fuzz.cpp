// Texts.lst as a user may have edited it: every CW message stays within its
// 18 characters, the Ins message too, and the file the editor writes back reads
// as the same messages.
#include <cstdint>

#include "fuzz_util.h"
#include "keyer/morse.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CwMessages messages;
  messages.Slot[15] = "UNTOUCHED";
  ParseCwMessages(fuzz::AsText(data, size), messages);
  if (messages.Slot[15] != "UNTOUCHED") Fail("reading Texts.lst changed the Ins slot");
  for (int k = 1; k <= 14; ++k) {
    if (messages.Slot[k].size() > kMessageMax) Fail("message longer than 18");
    if (messages.Slot[k].find_first_of("\r\n") != std::string::npos) Fail("line end in a message");
  }
  DeriveInsMessage(messages);
  if (messages.Slot[15].size() > kMessageMax) Fail("Ins message longer than 18");

  CwMessages again;
  ParseCwMessages(FormatCwMessages(messages), again);
  for (int k = 1; k <= 14; ++k) {
    if (again.Slot[k] != messages.Slot[k]) Fail("saved Texts.lst reads back differently");
  }
  return 0;
}
