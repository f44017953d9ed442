/*
 * Turns the recorded, timestamped port writes into a picture, a list of lengths or decoded text. A
 * value holds until the next write, so a stretch is measured between two timestamps and the last
 * write has no length of its own. DecodeMorse joins repeated values into one stretch; the other
 * two views take each write separately.
 */
#include "keying_trace.h"

#include <map>

namespace kolvarn::testing {

std::string KeyTrace(const FakePlatform& fake, uint64_t unit_us, LineValues v) {
  const auto& w = fake.PortWrites();
  size_t i = 0;
  while (i < w.size() && w[i].value != v.down) ++i;
  std::string out;
  for (; i < w.size(); ++i) {
    if (w[i].value == v.idle) {
      out += "|";
      continue;
    }
    // Nothing follows the last write, so its length is unknown and it is left out.
    if (i + 1 == w.size()) break;
    const uint64_t length = w[i + 1].at_us - w[i].at_us;
    if (length % unit_us != 0) {
      out.append("(").append(std::to_string(length)).append(")");
    } else {
      // With a unit of 60000, a key-down of 180000 becomes "===", while one of 150000 takes the
      // branch above and becomes "(150000)".
      out += std::string(length / unit_us, w[i].value == v.down ? '=' : '.');
    }
  }
  return out;
}

std::vector<uint64_t> KeyDownMs(const FakePlatform& fake, LineValues v) {
  const auto& w = fake.PortWrites();
  std::vector<uint64_t> out;
  // Comparing i + 1 matters on an empty list, where size() - 1 would wrap round.
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i].value == v.down) out.push_back((w[i + 1].at_us - w[i].at_us) / 1000);
  }
  return out;
}

std::string DecodeMorse(const FakePlatform& fake, uint64_t unit_us, LineValues v) {
  static const std::map<std::string, char> kCodes = {
      {".-", 'A'},    {"-...", 'B'},  {"-.-.", 'C'},  {"-..", 'D'},   {".", 'E'},
      {"..-.", 'F'},  {"--.", 'G'},   {"....", 'H'},  {"..", 'I'},    {".---", 'J'},
      {"-.-", 'K'},   {".-..", 'L'},  {"--", 'M'},    {"-.", 'N'},    {"---", 'O'},
      {".--.", 'P'},  {"--.-", 'Q'},  {".-.", 'R'},   {"...", 'S'},   {"-", 'T'},
      {"..-", 'U'},   {"...-", 'V'},  {".--", 'W'},   {"-..-", 'X'},  {"-.--", 'Y'},
      {"--..", 'Z'},  {"-----", '0'}, {".----", '1'}, {"..---", '2'}, {"...--", '3'},
      {"....-", '4'}, {".....", '5'}, {"-....", '6'}, {"--...", '7'}, {"---..", '8'},
      {"----.", '9'}, {"-..-.", '/'}, {"..--..", '?'}, {"...-.", '"'}};
  const auto& w = fake.PortWrites();
  std::string out, symbol;
  auto flush = [&] {
    if (symbol.empty()) return;
    auto it = kCodes.find(symbol);
    // A symbol that is not in the table shows up as '#' instead of vanishing.
    out += it == kCodes.end() ? '#' : it->second;
    symbol.clear();
  };
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    // A repeated value (PTT written again at the start of a queued message)
    // does not end the stretch: the gap lasts until the value changes.
    size_t end = i + 1;
    while (end + 1 < w.size() && w[end].value == w[i].value) ++end;
    // Rounds to the nearest unit: at 60000 per unit, 170000 gives (170000 + 30000) / 60000 = 3.
    const uint64_t units = (w[end].at_us - w[i].at_us + unit_us / 2) / unit_us;
    const size_t start = i;
    // The loop's own ++i then lands on end, the first write after the joined stretch.
    i = end - 1;
    if (w[start].value == v.down) {
      symbol += units >= 2 ? '-' : '.';
    } else if (w[start].value == v.ptt && !symbol.empty() && units >= 3) {
      // Shorter gaps only separate the elements of one character, so the symbol keeps growing
      // through them.
      flush();
      if (units >= 5) out += ' ';
    } else if (w[start].value == v.idle) {
      flush();  // PTT off between two messages
      if (!out.empty() && out.back() != ' ') out += ' ';
    }
  }
  // The last character may have no long gap after it to end it.
  flush();
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace kolvarn::testing
