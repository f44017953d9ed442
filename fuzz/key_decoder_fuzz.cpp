// Arbitrary terminal input: the decoder always makes progress, never reports
// more than one key at a time, and never gives a character code of 0, which
// the program would take for the lead byte of an extended key and so eat the
// next key as a scan code. A sequence the decoder calls complete while more
// may follow decodes the same when nothing follows.
#include <cstdint>

#include "fuzz_util.h"
#include "platform/key_decoder.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

namespace {

void CheckKey(const DecodedKey& d, size_t available) {
  if (d.consumed > available) Fail("consumed more than the input");
  if (d.count > 2) Fail("more than two codes");
  if (d.count == 1 && d.codes[0] == 0) Fail("a character code of 0");
  if (d.count == 2 && (d.codes[0] != 0 || d.codes[1] == 0)) Fail("an extended key is not 0 and a code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  for (CodePage page : {CodePage::k437, CodePage::k866}) {
    std::string_view rest = input;
    while (!rest.empty()) {
      const DecodedKey waiting = DecodeKey(rest, page, true);
      CheckKey(waiting, rest.size());
      const DecodedKey last = DecodeKey(rest, page, false);
      CheckKey(last, rest.size());
      if (last.incomplete) Fail("incomplete although nothing more follows");
      if (last.consumed == 0) Fail("no progress");
      if (waiting.incomplete) {
        if (waiting.consumed != 0 || waiting.count != 0) Fail("incomplete but consumed");
      } else if (waiting.consumed != last.consumed || waiting.count != last.count ||
                 waiting.codes != last.codes) {
        Fail("a complete key decodes differently when nothing follows");
      }
      rest.remove_prefix(last.consumed);
    }
    const std::vector<uint8_t> keys = DecodeKeys(input, page);
    // Every 0 in the stream leads an extended key: it is followed by its scan code.
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == 0) {
        if (i + 1 >= keys.size() || keys[i + 1] == 0) Fail("0 without its scan code");
        ++i;
      }
    }
  }
  return 0;
}
