#include "platform/key_decoder.h"

#include "platform/keys.h"

namespace kolvarn {
namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr size_t kMaxSequence = 40;  // longer "sequences" are garbage: dropped

DecodedKey Swallow(size_t n) {
  DecodedKey d;
  d.consumed = n;
  return d;
}

DecodedKey Char(size_t n, uint8_t c) {
  DecodedKey d;
  d.consumed = n;
  d.count = 1;
  d.codes = {c, 0};
  return d;
}

DecodedKey Ext(size_t n, uint8_t scan) {
  DecodedKey d;
  d.consumed = n;
  d.count = 2;
  d.codes = {0, scan};
  return d;
}

DecodedKey Incomplete() {
  DecodedKey d;
  d.incomplete = true;
  return d;
}

// Alt+letter and Alt+digit scan codes of the PC keyboard; 0 when none.
uint8_t AltScanOf(uint32_t c) {
  static constexpr uint8_t kLetters[26] = {
      key::kAltA, key::kAltB, key::kAltC, key::kAltD, key::kAltE, key::kAltF, key::kAltG,
      key::kAltH, key::kAltI, key::kAltJ, key::kAltK, key::kAltL, key::kAltM, key::kAltN,
      key::kAltO, key::kAltP, key::kAltQ, key::kAltR, key::kAltS, key::kAltT, key::kAltU,
      key::kAltV, key::kAltW, key::kAltX, key::kAltY, key::kAltZ};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(key::kAlt1 + (c - '1'));
  if (c == '0') return key::kAlt0;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

// Keys with distinct PC codes for their Shift, Ctrl and Alt forms.
enum class Named { kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
                   kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12 };

struct Codes {
  uint8_t plain, shift, ctrl, alt;
};

Codes CodesOf(Named k) {
  switch (k) {
    case Named::kUp: return {key::kUp, key::kUp, key::kCtrlUp, key::kAltUp};
    case Named::kDown: return {key::kDown, key::kDown, key::kCtrlDown, key::kAltDown};
    case Named::kRight: return {key::kRight, key::kRight, key::kCtrlRight, key::kAltRight};
    case Named::kLeft: return {key::kLeft, key::kLeft, key::kCtrlLeft, key::kAltLeft};
    case Named::kHome: return {key::kHome, key::kHome, key::kCtrlHome, key::kAltHome};
    case Named::kEnd: return {key::kEnd, key::kEnd, key::kCtrlEnd, key::kAltEnd};
    case Named::kPgUp: return {key::kPgUp, key::kPgUp, key::kCtrlPgUp, key::kAltPgUp};
    case Named::kPgDn: return {key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kAltPgDn};
    case Named::kIns: return {key::kIns, key::kIns, key::kCtrlIns, key::kAltIns};
    case Named::kDel: return {key::kDel, key::kDel, key::kCtrlDel, key::kAltDel};
    case Named::kF11: return {key::kF11, key::kShiftF11, key::kCtrlF11, key::kAltF11};
    case Named::kF12: return {key::kF12, key::kShiftF12, key::kCtrlF12, key::kAltF12};
    default: {
      const auto i = static_cast<uint8_t>(static_cast<int>(k) - static_cast<int>(Named::kF1));
      return {static_cast<uint8_t>(key::kF1 + i), static_cast<uint8_t>(key::kShiftF1 + i),
              static_cast<uint8_t>(key::kCtrlF1 + i), static_cast<uint8_t>(key::kAltF1 + i)};
    }
  }
}

Named FKey(int i) { return static_cast<Named>(static_cast<int>(Named::kF1) + i); }

// Modifier bits of the xterm parameter (value - 1): 1 Shift, 2 Alt, 4 Ctrl.
constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4;

// The largest parameter a terminal sends: 1 plus the eight modifier bits of the
// CSI-u protocol (Shift, Alt, Ctrl, Super, Hyper, Meta, Caps Lock, Num Lock).
constexpr long kMaxModifierParam = 256;
constexpr unsigned kNoSuchModifiers = ~0u;

// kNoSuchModifiers for a parameter no terminal sends: such a sequence is
// swallowed, never read as some modified key (a huge number once read as Alt+Y).
unsigned ModifierBits(long param) {
  if (param > kMaxModifierParam) return kNoSuchModifiers;
  return param >= 1 ? static_cast<unsigned>(param - 1) : 0;
}

DecodedKey NamedKey(size_t n, Named k, unsigned mods) {
  const Codes c = CodesOf(k);
  if (mods & kAlt) return Ext(n, c.alt);
  if (mods & kCtrl) return Ext(n, c.ctrl);
  if (mods & kShift) return Ext(n, c.shift);
  return Ext(n, c.plain);
}

DecodedKey TypedLetter(size_t n, char32_t c, CodePage page) {
  const int b = ByteOfLetter(page, c);
  return b >= 0 ? Char(n, static_cast<uint8_t>(b)) : Swallow(n);
}

// A key reported by its Unicode code and modifiers (modifyOtherKeys, CSI-u).
DecodedKey OtherKey(size_t n, uint32_t code, unsigned mods, CodePage page) {
  // No key has code 0 (a missing number reads as 0); as a character it would be
  // taken for the lead byte of an extended key and eat the next key.
  if (code == 0) return Swallow(n);
  const bool alt = mods & kAlt, ctrl = mods & kCtrl, shift = mods & kShift;
  switch (code) {
    case 13: return ctrl ? Char(n, key::kCtrlEnter) : Char(n, key::kEnter);
    case 9: return shift ? Ext(n, key::kShiftTab) : Char(n, key::kTab);
    case 27: return Char(n, key::kEsc);
    case 8:
    case 127: return alt ? Ext(n, 14) : Char(n, key::kBackspace);
    default: break;
  }
  if (code >= 57344) {  // kitty's private codes for keypad and other functional keys
    if (code >= 57399 && code <= 57408) return Char(n, static_cast<uint8_t>('0' + (code - 57399)));
    switch (code) {
      case 57409: return Char(n, '.');
      case 57410: return Char(n, '/');
      case 57411: return Char(n, '*');
      case 57412: return Char(n, '-');
      case 57413: return Char(n, '+');
      case 57414: return ctrl ? Char(n, key::kCtrlEnter) : Char(n, key::kEnter);
      case 57415: return Char(n, '=');
      case 57417: return NamedKey(n, Named::kLeft, mods);
      case 57418: return NamedKey(n, Named::kRight, mods);
      case 57419: return NamedKey(n, Named::kUp, mods);
      case 57420: return NamedKey(n, Named::kDown, mods);
      case 57421: return NamedKey(n, Named::kPgUp, mods);
      case 57422: return NamedKey(n, Named::kPgDn, mods);
      case 57423: return NamedKey(n, Named::kHome, mods);
      case 57424: return NamedKey(n, Named::kEnd, mods);
      case 57425: return NamedKey(n, Named::kIns, mods);
      case 57426: return NamedKey(n, Named::kDel, mods);
      default: return Swallow(n);
    }
  }
  if (code >= 128) return (alt || ctrl) ? Swallow(n) : TypedLetter(n, code, page);
  if (alt) {
    const uint8_t scan = AltScanOf(code);
    return scan ? Ext(n, scan) : Swallow(n);
  }
  if (ctrl) {
    if (code == '2' || code == ' ' || code == '@') return Ext(n, 3);  // Ctrl+@ is NUL: 0, 3
    if (code >= 0x40 && code < 0x80) {
      const auto c = static_cast<uint8_t>(code & 0x1F);
      return c == 0 ? Ext(n, 3) : Char(n, c);
    }
    if (code == '6') return Char(n, 30);
    return Char(n, static_cast<uint8_t>(code));
  }
  if (code < 32) return Char(n, static_cast<uint8_t>(code));
  if (shift && code >= 'a' && code <= 'z') return Char(n, static_cast<uint8_t>(code - 32));
  return Char(n, static_cast<uint8_t>(code));
}

// Numeric parameters of a CSI or SS3 sequence; a ':' sub-field keeps only its
// first number, missing numbers are 0.
struct Params {
  std::array<long, 4> v{};
  int count = 0;
  long At(int i, long fallback) const { return i < count && v[i] != 0 ? v[i] : fallback; }
  long event = 0;  // second ':' sub-field of the second parameter (kitty event type)
};

Params ParseParams(std::string_view p) {
  Params r;
  if (p.empty()) return r;
  r.count = 1;
  int sub = 0;
  for (char c : p) {
    if (c == ';') {
      if (r.count < static_cast<int>(r.v.size())) ++r.count;
      sub = 0;
    } else if (c == ':') {
      ++sub;
    } else if (c >= '0' && c <= '9') {
      long& target = r.v[r.count - 1];
      if (sub == 0 && target < 1000000) target = target * 10 + (c - '0');
      if (sub == 1 && r.count == 2 && r.event < 10) r.event = r.event * 10 + (c - '0');
    }
  }
  return r;
}

DecodedKey TildeKey(size_t n, long number, unsigned mods) {
  switch (number) {
    case 1: case 7: return NamedKey(n, Named::kHome, mods);
    case 2: return NamedKey(n, Named::kIns, mods);
    case 3: return NamedKey(n, Named::kDel, mods);
    case 4: case 8: return NamedKey(n, Named::kEnd, mods);
    case 5: return NamedKey(n, Named::kPgUp, mods);
    case 6: return NamedKey(n, Named::kPgDn, mods);
    case 11: case 12: case 13: case 14: case 15:
      return NamedKey(n, FKey(static_cast<int>(number - 11)), mods);
    case 17: case 18: case 19: case 20: case 21:
      return NamedKey(n, FKey(static_cast<int>(number - 12)), mods);
    case 23: return NamedKey(n, Named::kF11, mods);
    case 24: return NamedKey(n, Named::kF12, mods);
    // The Linux console's Shift+F3..Shift+F10 (Shift+F1/F2 share F11/F12's codes).
    case 25: case 26: return NamedKey(n, FKey(static_cast<int>(number - 23)), mods | kShift);
    case 28: case 29: return NamedKey(n, FKey(static_cast<int>(number - 24)), mods | kShift);
    case 31: case 32: case 33: case 34:
      return NamedKey(n, FKey(static_cast<int>(number - 25)), mods | kShift);
    default: return Swallow(n);
  }
}

DecodedKey Report(size_t n, TerminalReport what, long value) {
  DecodedKey d = Swallow(n);
  d.report = what;
  d.report_value = value;
  return d;
}

// Answers to the start-up queries; other private sequences (mouse, focus) are dropped.
DecodedKey PrivateCsi(size_t n, std::string_view params, char final) {
  const char lead = params[0];
  const Params p = ParseParams(params.substr(1));
  if (lead == '?' && final == 'u') return Report(n, TerminalReport::kKeyboardFlags, p.At(0, 0));
  if (lead == '?' && final == 'c') return Report(n, TerminalReport::kDeviceAttributes, p.At(0, 0));
  if (lead == '>' && final == 'm' && p.At(0, 0) == 4) {
    return Report(n, TerminalReport::kModifyOtherKeys, p.At(1, 0));
  }
  return Swallow(n);
}

DecodedKey FinalCsi(size_t n, std::string_view params, char final, CodePage page) {
  if (!params.empty() && params[0] >= '<' && params[0] <= '?') return PrivateCsi(n, params, final);
  const Params p = ParseParams(params);
  const unsigned mods = ModifierBits(p.At(1, 1));
  if (mods == kNoSuchModifiers) return Swallow(n);
  switch (final) {
    case 'A': return NamedKey(n, Named::kUp, mods);
    case 'B': return NamedKey(n, Named::kDown, mods);
    case 'C': return NamedKey(n, Named::kRight, mods);
    case 'D': return NamedKey(n, Named::kLeft, mods);
    case 'H': return NamedKey(n, Named::kHome, mods);
    case 'F': return NamedKey(n, Named::kEnd, mods);
    case 'P': case 'Q': case 'R': case 'S': return NamedKey(n, FKey(final - 'P'), mods);
    case 'Z': return Ext(n, key::kShiftTab);
    case 'a': return NamedKey(n, Named::kUp, kShift);  // rxvt Shift+arrows
    case 'b': return NamedKey(n, Named::kDown, kShift);
    case 'c': return NamedKey(n, Named::kRight, kShift);
    case 'd': return NamedKey(n, Named::kLeft, kShift);
    case '~':
      if (p.At(0, 0) == 27) return OtherKey(n, static_cast<uint32_t>(p.At(2, 0)), mods, page);
      return TildeKey(n, p.At(0, 0), mods);
    case '^': return TildeKey(n, p.At(0, 0), kCtrl);  // rxvt
    case '$': return TildeKey(n, p.At(0, 0), kShift);
    case '@': return TildeKey(n, p.At(0, 0), kCtrl | kShift);
    case 'u':
      if (p.event == 3) return Swallow(n);  // a key release event
      return OtherKey(n, static_cast<uint32_t>(p.At(0, 0)), mods, page);
    default: return Swallow(n);
  }
}

// ESC [ ...: parameters 0x30-0x3F, intermediates 0x20-0x2F, final 0x40-0x7E.
DecodedKey DecodeCsi(std::string_view in, CodePage page, bool more) {
  if (in.size() >= 3 && in[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (in.size() < 4) return more ? Incomplete() : Swallow(in.size());
    const char c = in[3];
    if (c >= 'A' && c <= 'E') return Ext(4, static_cast<uint8_t>(key::kF1 + (c - 'A')));
    return c >= 0x20 && c < 0x7F ? Swallow(4) : Swallow(3);
  }
  for (size_t i = 2; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == '$') return FinalCsi(i + 1, in.substr(2, i - 2), '$', page);  // rxvt Shift+key
    if (c >= 0x40 && c <= 0x7E) return FinalCsi(i + 1, in.substr(2, i - 2), static_cast<char>(c), page);
    if (c < 0x20 || c > 0x7E) return Swallow(i);  // broken off: drop what came so far
  }
  return more && in.size() < kMaxSequence ? Incomplete() : Swallow(in.size());
}

// ESC O ...: application-mode cursor keys, F1-F4, keypad.
// With escape_alt off, only F1-F4 are taken from it (the terminal reports the
// other keys in CSI form); anything else is Esc and the keys typed after it.
DecodedKey DecodeSs3(std::string_view in, bool more, bool escape_alt) {
  size_t i = 2;
  while (i < in.size() && i < 8 && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
  if (i >= in.size()) {
    if (more) return Incomplete();
    if (!escape_alt) return Char(1, key::kEsc);
    return i == 2 ? Ext(2, key::kAltO) : Swallow(in.size());
  }
  const Params p = ParseParams(in.substr(2, i - 2));
  const unsigned mods = ModifierBits(p.count >= 2 ? p.At(1, 1) : p.At(0, 1));
  const char c = in[i];
  const size_t n = i + 1;
  if (mods == kNoSuchModifiers) return Swallow(n);
  if (!escape_alt && (c < 'P' || c > 'S')) return Char(1, key::kEsc);
  switch (c) {
    case 'A': return NamedKey(n, Named::kUp, mods);
    case 'B': return NamedKey(n, Named::kDown, mods);
    case 'C': return NamedKey(n, Named::kRight, mods);
    case 'D': return NamedKey(n, Named::kLeft, mods);
    case 'H': return NamedKey(n, Named::kHome, mods);
    case 'F': return NamedKey(n, Named::kEnd, mods);
    case 'P': case 'Q': case 'R': case 'S': return NamedKey(n, FKey(c - 'P'), mods);
    case 'a': return NamedKey(n, Named::kUp, kCtrl);  // rxvt Ctrl+arrows
    case 'b': return NamedKey(n, Named::kDown, kCtrl);
    case 'c': return NamedKey(n, Named::kRight, kCtrl);
    case 'd': return NamedKey(n, Named::kLeft, kCtrl);
    case 'M': return Char(n, key::kEnter);
    case 'X': return Char(n, '=');
    default: break;
  }
  if (c >= 'j' && c <= 'y') return Char(n, static_cast<uint8_t>(c - 'j' + '*'));  // keypad * + , - . / 0-9
  if (c >= 0x20 && c < 0x7F) return Swallow(n);
  return Swallow(i);
}

size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A UTF-8 character starting at in[at]: its code and length, 0 length when
// invalid, or `incomplete` when it is cut short.
struct Utf8 {
  char32_t code = 0;
  size_t length = 0;
  bool truncated = false;
};

Utf8 ReadUtf8(std::string_view in, size_t at) {
  Utf8 r;
  const size_t len = Utf8Length(static_cast<unsigned char>(in[at]));
  if (len == 0) return r;
  char32_t code = static_cast<unsigned char>(in[at]) & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if (at + k >= in.size()) {
      r.truncated = true;
      r.length = k;
      return r;
    }
    const auto c = static_cast<unsigned char>(in[at + k]);
    if ((c & 0xC0) != 0x80) return r;
    code = (code << 6) | (c & 0x3F);
  }
  r.code = code;
  r.length = len;
  return r;
}

DecodedKey DecodeEscape(std::string_view in, const DecodeOptions& o, bool more) {
  if (in.size() == 1) return more ? Incomplete() : Char(1, key::kEsc);
  const auto c = static_cast<unsigned char>(in[1]);
  if (c == '[') return DecodeCsi(in, o.page, more);
  if (c == 'O') return DecodeSs3(in, more, o.escape_alt);
  if (!o.escape_alt) return Char(1, key::kEsc);  // Alt comes in the terminal's own reports
  if (c >= 0x80) {  // Alt with a national letter: no PC code
    const Utf8 u = ReadUtf8(in, 1);
    if (u.truncated) return more ? Incomplete() : Swallow(in.size());
    return u.length ? Swallow(1 + u.length) : Char(1, key::kEsc);
  }
  if (const uint8_t scan = AltScanOf(c)) return Ext(2, scan);
  switch (c) {
    case 0x7F: case 0x08: return Ext(2, 14);  // Alt+Backspace
    case 0x0D: return Ext(2, 28);             // Alt+Enter
    case 0x09: return Ext(2, 165);            // Alt+Tab
    default: break;
  }
  if (c >= 0x20) return Swallow(2);  // Alt with a key that has no PC code
  return Char(1, key::kEsc);         // Esc, then a control key of its own
}

}  // namespace

DecodedKey DecodeKey(std::string_view in, const DecodeOptions& options, bool more_may_follow) {
  if (in.empty()) return DecodedKey{};
  const CodePage page = options.page;
  const auto b = static_cast<unsigned char>(in[0]);
  if (b == kEscByte) return DecodeEscape(in, options, more_may_follow);
  if (b == 0x7F || b == 0x08) return Char(1, key::kBackspace);
  if (b == 0x00) return Ext(1, 3);  // Ctrl+Space / Ctrl+@: the PC's NUL key
  if (b < 0x80) return Char(1, b);
  const Utf8 u = ReadUtf8(in, 0);
  if (u.truncated) return more_may_follow ? Incomplete() : Swallow(in.size());
  if (u.length == 0) return Swallow(1);
  const int byte = ByteOfLetter(page, u.code);
  if (byte >= 0) return Char(u.length, static_cast<uint8_t>(byte));
  // xterm's default Alt sets the key's 8th bit; taken as Alt, where the
  // settings say the terminal does that, when the code page has no such letter.
  if (options.eight_bit_alt && u.code >= 0xA0 && u.code <= 0xFF) {
    if (const uint8_t scan = AltScanOf(u.code - 0x80)) return Ext(u.length, scan);
  }
  return Swallow(u.length);
}

std::vector<uint8_t> DecodeKeys(std::string_view input, const DecodeOptions& options) {
  std::vector<uint8_t> out;
  while (!input.empty()) {
    const DecodedKey d = DecodeKey(input, options, false);
    for (uint8_t k = 0; k < d.count; ++k) out.push_back(d.codes[k]);
    input.remove_prefix(d.consumed);
  }
  return out;
}

void TimedKeyDecoder::Feed(std::string_view bytes, uint64_t at_us, std::vector<DecodedKey>& out) {
  if (bytes.empty()) return;
  // What waited past its window is settled alone, before the new bytes join.
  if (!pending_.empty() && at_us >= DeadlineUs()) Decode(true, out);
  pending_.append(bytes);
  Decode(false, out);
  // What is left of this read alone waits from its arrival; a sequence begun
  // earlier keeps its own start.
  if (pending_.size() <= bytes.size()) pending_since_us_ = at_us;
}

void TimedKeyDecoder::Expire(uint64_t now_us, std::vector<DecodedKey>& out) {
  if (!pending_.empty() && now_us >= DeadlineUs()) Decode(true, out);
}

void TimedKeyDecoder::Decode(bool final, std::vector<DecodedKey>& out) {
  while (!pending_.empty()) {
    DecodedKey d = DecodeKey(pending_, options_, !final);
    if (d.incomplete) break;
    pending_.erase(0, d.consumed);
    if (d.count > 0 || d.report != TerminalReport::kNone) out.push_back(d);
  }
}

}  // namespace kolvarn
