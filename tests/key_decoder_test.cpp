#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace kolvarn {
namespace {

using Codes = std::vector<uint8_t>;

Codes E(uint8_t scan) { return {0, scan}; }
Codes C(uint8_t c) { return {c}; }

struct Case {
  const char* name;
  std::string bytes;
  Codes expected;
};

// What terminals send for the keys the program uses, one burst per key.
const Case kCases[] = {
    // Plain bytes, raw control keys.
    {"letter", "a", C('a')},
    {"ctrl_c", "\x03", C(3)},
    {"ctrl_s", "\x13", C(19)},
    {"ctrl_t", "\x14", C(20)},
    {"ctrl_w", "\x17", C(23)},
    {"ctrl_q", "\x11", C(17)},
    {"ctrl_z", "\x1a", C(26)},
    {"ctrl_j_is_ctrl_enter", "\n", C(key::kCtrlEnter)},
    {"enter", "\r", C(key::kEnter)},
    {"tab", "\t", C(key::kTab)},
    {"del_byte_is_backspace", "\x7f", C(key::kBackspace)},
    {"bs_byte_is_backspace", "\x08", C(key::kBackspace)},
    {"nul_is_extended_3", std::string(1, '\0'), E(3)},
    // Function keys: SS3, CSI ~, Linux console.
    {"f1_ss3", "\x1bOP", E(key::kF1)},
    {"f4_ss3", "\x1bOS", E(key::kF4)},
    {"f1_csi_11", "\x1b[11~", E(key::kF1)},
    {"f5_csi", "\x1b[15~", E(key::kF5)},
    {"f6_csi", "\x1b[17~", E(key::kF6)},
    {"f10_csi", "\x1b[21~", E(key::kF10)},
    {"f11_csi", "\x1b[23~", E(key::kF11)},
    {"f12_csi", "\x1b[24~", E(key::kF12)},
    {"f1_linux_console", "\x1b[[A", E(key::kF1)},
    {"f5_linux_console", "\x1b[[E", E(key::kF5)},
    {"shift_f3_linux_console", "\x1b[25~", E(key::kShiftF1 + 2)},
    {"shift_f10_linux_console", "\x1b[34~", E(key::kShiftF1 + 9)},
    {"shift_f1_xterm", "\x1b[1;2P", E(key::kShiftF1)},
    {"shift_f10_xterm", "\x1b[21;2~", E(key::kShiftF1 + 9)},
    {"ctrl_f1", "\x1b[1;5P", E(key::kCtrlF1)},
    {"ctrl_f2", "\x1b[1;5Q", E(key::kCtrlF2)},
    {"alt_f1", "\x1b[1;3P", E(key::kAltF1)},
    {"alt_f2", "\x1b[1;3Q", E(key::kAltF2)},
    {"alt_f9", "\x1b[20;3~", E(key::kAltF9)},
    {"alt_f10", "\x1b[21;3~", E(key::kAltF10)},
    {"alt_f12", "\x1b[24;3~", E(key::kAltF12)},
    {"ctrl_f1_old_xterm_ss3", "\x1bO5P", E(key::kCtrlF1)},
    {"f3_kitty", "\x1b[13~", E(key::kF1 + 2)},
    // Editing and cursor keys in all their forms.
    {"ins", "\x1b[2~", E(key::kIns)},
    {"del", "\x1b[3~", E(key::kDel)},
    {"home_tmux", "\x1b[1~", E(key::kHome)},
    {"end_tmux", "\x1b[4~", E(key::kEnd)},
    {"home_xterm", "\x1b[H", E(key::kHome)},
    {"end_xterm", "\x1b[F", E(key::kEnd)},
    {"home_ss3", "\x1bOH", E(key::kHome)},
    {"end_ss3", "\x1bOF", E(key::kEnd)},
    {"home_rxvt", "\x1b[7~", E(key::kHome)},
    {"end_rxvt", "\x1b[8~", E(key::kEnd)},
    {"pgup", "\x1b[5~", E(key::kPgUp)},
    {"pgdn", "\x1b[6~", E(key::kPgDn)},
    {"up", "\x1b[A", E(key::kUp)},
    {"down", "\x1b[B", E(key::kDown)},
    {"right", "\x1b[C", E(key::kRight)},
    {"left", "\x1b[D", E(key::kLeft)},
    {"up_application_mode", "\x1bOA", E(key::kUp)},
    {"left_application_mode", "\x1bOD", E(key::kLeft)},
    {"shift_tab", "\x1b[Z", E(key::kShiftTab)},
    // xterm modified keys.
    {"ctrl_ins", "\x1b[2;5~", E(key::kCtrlIns)},
    {"alt_ins", "\x1b[2;3~", E(key::kAltIns)},
    {"ctrl_del", "\x1b[3;5~", E(key::kCtrlDel)},
    {"alt_pgup", "\x1b[5;3~", E(key::kAltPgUp)},
    {"alt_pgdn", "\x1b[6;3~", E(key::kAltPgDn)},
    {"ctrl_pgup", "\x1b[5;5~", E(key::kCtrlPgUp)},
    {"ctrl_pgdn", "\x1b[6;5~", E(key::kCtrlPgDn)},
    {"ctrl_home", "\x1b[1;5H", E(key::kCtrlHome)},
    {"ctrl_end", "\x1b[1;5F", E(key::kCtrlEnd)},
    {"ctrl_home_tmux_tilde", "\x1b[1;5~", E(key::kCtrlHome)},
    {"ctrl_up", "\x1b[1;5A", E(key::kCtrlUp)},
    {"alt_down", "\x1b[1;3B", E(key::kAltDown)},
    {"shift_up_is_up", "\x1b[1;2A", E(key::kUp)},
    {"ctrl_alt_pgup_counts_as_alt", "\x1b[5;7~", E(key::kAltPgUp)},
    {"rxvt_ctrl_ins", "\x1b[2^", E(key::kCtrlIns)},
    {"rxvt_ctrl_up", "\x1bOa", E(key::kCtrlUp)},
    {"rxvt_shift_ins", "\x1b[2$", E(key::kIns)},
    // Alt keys as ESC + key.
    {"alt_x", "\x1bx", E(key::kAltX)},
    {"alt_shift_x", "\x1bX", E(key::kAltX)},
    {"alt_h", "\x1bh", E(key::kAltH)},
    {"alt_1", "\x1b" "1", E(key::kAlt1)},
    {"alt_9", "\x1b" "9", E(key::kAlt9)},
    {"alt_0", "\x1b" "0", E(key::kAlt0)},
    {"alt_backspace", "\x1b\x7f", E(14)},
    // Latin-1 letters the code page lacks are nothing, never 8th-bit Alt keys
    // (unless the settings say the terminal sends those, below).
    {"o_slash_not_alt_x", "\xc3\xb8", {}},
    {"capital_o_slash_not_alt_x", "\xc3\x98", {}},
    {"u_grave_capital_not_alt_y", "\xc3\x99", {}},
    // Ctrl+Enter and Ctrl+letters under modifyOtherKeys and CSI-u.
    {"ctrl_enter_csi_u", "\x1b[13;5u", C(key::kCtrlEnter)},
    {"ctrl_enter_modify_other_keys", "\x1b[27;5;13~", C(key::kCtrlEnter)},
    {"enter_csi_u_plain", "\x1b[13u", C(key::kEnter)},
    {"shift_enter_is_enter", "\x1b[13;2u", C(key::kEnter)},
    {"ctrl_c_kitty", "\x1b[99;5u", C(3)},
    {"ctrl_s_kitty", "\x1b[115;5u", C(19)},
    {"ctrl_t_modify_other_keys", "\x1b[27;5;116~", C(20)},
    {"ctrl_w_modify_other_keys", "\x1b[27;5;119~", C(23)},
    {"ctrl_q_kitty", "\x1b[113;5u", C(17)},
    {"ctrl_z_modify_other_keys", "\x1b[27;5;122~", C(26)},
    {"ctrl_j_modify_other_keys", "\x1b[27;5;106~", C(key::kCtrlEnter)},
    {"ctrl_shift_c_kitty", "\x1b[99;6u", C(3)},
    {"tab_modify_other_keys", "\x1b[27;1;9~", C(key::kTab)},
    {"shift_tab_modify_other_keys", "\x1b[27;2;9~", E(key::kShiftTab)},
    {"shift_enter_modify_other_keys", "\x1b[27;2;13~", C(key::kEnter)},
    {"backspace_modify_other_keys", "\x1b[27;5;127~", C(key::kBackspace)},
    {"alt_x_modify_other_keys", "\x1b[27;3;120~", E(key::kAltX)},
    {"alt_shift_y_csi_u", "\x1b[121;4u", E(key::kAltY)},
    {"ctrl_c_kitty_with_alternate_key", "\x1b[99:67;5u", C(3)},
    {"ctrl_c_kitty_press_event", "\x1b[99;5:1u", C(3)},
    {"key_release_swallowed", "\x1b[99;5:3u", {}},
    {"alt_x_csi_u", "\x1b[120;3u", E(key::kAltX)},
    {"alt_1_modify_other_keys", "\x1b[27;3;49~", E(key::kAlt1)},
    {"shift_tab_csi_u", "\x1b[9;2u", E(key::kShiftTab)},
    {"esc_csi_u", "\x1b[27u", C(key::kEsc)},
    {"backspace_csi_u", "\x1b[127u", C(key::kBackspace)},
    {"shift_letter_csi_u", "\x1b[97;2u", C('A')},
    {"kitty_keypad_enter", "\x1b[57414u", C(key::kEnter)},
    {"kitty_keypad_digit", "\x1b[57400u", C('1')},
    {"kitty_modifier_alone_swallowed", "\x1b[57441;2u", {}},
    // A key number of 0 (or none) names no key; it must not come out as a 0
    // code, which would turn the next key into an extended key.
    {"csi_u_without_key_swallowed", "\x1b[ua", C('a')},
    {"csi_u_key_0_swallowed", "\x1b[0;5ub", C('b')},
    {"modify_other_keys_key_0_swallowed", "\x1b[27;5;0~c", C('c')},
    // Modifiers no terminal sends are no key at all (a capped huge number once
    // had the Alt bit and read as Alt+Y, which deletes the last QSO).
    {"csi_u_huge_modifier_swallowed", "\x1b[121;9999999uk", C('k')},
    {"csi_u_modifier_257_swallowed", "\x1b[121;257uk", C('k')},
    {"csi_u_modifier_256_kept", "\x1b[121;256u", E(key::kAltY)},
    {"tilde_huge_modifier_swallowed", "\x1b[3;99999~k", C('k')},
    {"modify_other_keys_huge_modifier_swallowed", "\x1b[27;4000;121~k", C('k')},
    {"ss3_huge_modifier_swallowed", "\x1bO777Pk", C('k')},
    // Keypad in application mode.
    {"keypad_enter", "\x1bOM", C(key::kEnter)},
    {"keypad_plus", "\x1bOk", C('+')},
    {"keypad_7", "\x1bOw", C('7')},
    // Letters of the code page.
    {"cp437_e_acute", "\xc3\xa9", C(0x82)},
    {"cp437_n_tilde", "\xc3\xb1", C(0xA4)},
    {"cyrillic_not_in_cp437_dropped", "\xd0\x96", {}},
    {"euro_sign_dropped", "\xe2\x82\xac", {}},
    // Sequences with no PC meaning are swallowed whole.
    {"unknown_csi", "\x1b[99~", {}},
    {"focus_in", "\x1b[I", {}},
    {"cursor_report", "\x1b[?1;2c", {}},
    {"sgr_mouse", "\x1b[<0;10;5M", {}},
    {"paste_markers", "\x1b[200~ab\x1b[201~", Codes{'a', 'b'}},
    {"alt_punctuation", "\x1b/", {}},
    {"stray_continuation_byte", "\x80", {}},
    {"invalid_utf8_lead", "\xff", {}},
    // Several keys in one burst.
    {"burst_keys", "a\x1b[A\x1bx\x03", Codes{'a', 0, key::kUp, 0, key::kAltX, 3}},
    {"esc_esc", "\x1b\x1b", Codes{27, 27}},
    {"esc_then_ctrl_c", "\x1b\x03", Codes{27, 3}},
    {"esc_then_csi", "\x1b\x1b[B", Codes{27, 0, key::kDown}},
    {"broken_csi_then_letter", "\x1b[1;\x01z", Codes{1, 'z'}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesToPcCodes) {
  const Case& c = GetParam();
  EXPECT_EQ(DecodeKeys(c.bytes, CodePage::k437), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTable, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(KeyDecoder, Cp866TakesCyrillicAndGivesNoEighthBitAlt) {
  EXPECT_EQ(DecodeKeys("\xd0\x96", CodePage::k866), C(0x86));   // Ж
  EXPECT_EQ(DecodeKeys("\xd1\x91", CodePage::k866), C(0xF1));   // ё
  EXPECT_EQ(DecodeKeys("\xc3\xa9", CodePage::k866), Codes{});    // é: no such letter, and no Alt
  EXPECT_EQ(DecodeKeys("\xc3\xb6", CodePage::k866), Codes{});    // ö
}

// xterm without metaSendsEscape sets the 8th bit for Alt; only where the
// settings say so is a Latin-1 character the code page lacks an Alt key. A
// letter of the code page stays a letter either way.
TEST(KeyDecoder, EighthBitAltOnlyWhenTheSettingsSaySo) {
  struct Row {
    const char* bytes;
    CodePage page;
    Codes with_setting, without;
  };
  const Row rows[] = {
      {"\xc3\xb8", CodePage::k437, E(key::kAltX), {}},  // ø = Alt+x
      {"\xc3\x99", CodePage::k437, E(key::kAltY), {}},  // Ù = Alt+Y
      {"\xc3\xb6", CodePage::k866, E(key::kAltV), {}},  // ö = Alt+v under 866
      {"\xc3\xa9", CodePage::k437, C(0x82), C(0x82)},   // é is a CP437 letter
      {"\xc3\xb9", CodePage::k437, C(0x97), C(0x97)},   // ù too
  };
  for (const Row& r : rows) {
    DecodeOptions eight{r.page};
    eight.eight_bit_alt = true;
    EXPECT_EQ(DecodeKeys(r.bytes, eight), r.with_setting) << r.bytes;
    EXPECT_EQ(DecodeKeys(r.bytes, DecodeOptions{r.page}), r.without) << r.bytes;
  }
}

// Once the terminal reports Alt in its own sequences, ESC and the keys after
// it are separate keys even when they arrive in one piece (an ssh link after a
// stall), while the reported keys decode as before.
TEST(KeyDecoder, WithAltReportedEscAndKeysStayApart) {
  DecodeOptions reported;
  reported.escape_alt = false;
  struct Row {
    std::string bytes;
    Codes expected;
  };
  const Row rows[] = {
      {"\x1bYU1ABC", Codes{27, 'Y', 'U', '1', 'A', 'B', 'C'}},
      {"\x1bx", Codes{27, 'x'}},
      {"\x1bOK1", Codes{27, 'O', 'K', '1'}},
      {"\x1bO", Codes{27, 'O'}},
      {"\x1b\x7f", Codes{27, key::kBackspace}},
      {"\x1b\xc3\xa9", Codes{27, 0x82}},
      {"\x1bOP", E(key::kF1)},
      {"\x1b[A", E(key::kUp)},
      {"\x1b[120;3u", E(key::kAltX)},
      {"\x1b[27;3;120~", E(key::kAltX)},
      {"\x1b[27u", C(27)},
      {"\x1b[99;5u", C(3)},
  };
  for (const Row& r : rows) EXPECT_EQ(DecodeKeys(r.bytes, reported), r.expected) << r.bytes;
  EXPECT_EQ(DecodeKeys("\x1bYU1ABC", CodePage::k437), (Codes{0, key::kAltY, 'U', '1', 'A', 'B', 'C'}))
      << "terminals that do not report Alt: ESC and a key is still Alt";
}

TEST(KeyDecoder, AnswersToTheStartUpQueriesAreReportsNotKeys) {
  struct Row {
    const char* bytes;
    TerminalReport report;
    long value;
  };
  const Row rows[] = {
      {"\x1b[?1u", TerminalReport::kKeyboardFlags, 1},
      {"\x1b[?0u", TerminalReport::kKeyboardFlags, 0},
      {"\x1b[>4;2m", TerminalReport::kModifyOtherKeys, 2},
      {"\x1b[>4m", TerminalReport::kModifyOtherKeys, 0},
      {"\x1b[?62;22c", TerminalReport::kDeviceAttributes, 62},
      {"\x1b[?1;2c", TerminalReport::kDeviceAttributes, 1},
      {"\x1b[>1;2m", TerminalReport::kNone, 0},
  };
  for (const Row& r : rows) {
    const DecodedKey d = DecodeKey(r.bytes, CodePage::k437, true);
    EXPECT_EQ(d.consumed, std::string_view(r.bytes).size()) << r.bytes;
    EXPECT_EQ(d.count, 0) << r.bytes;
    EXPECT_EQ(d.report, r.report) << r.bytes;
    EXPECT_EQ(d.report_value, r.value) << r.bytes;
  }
}

// Pieces of input with their arrival times (ms): the Esc window is measured
// between the arrivals, whenever the pieces are handed in.
TEST(TimedKeyDecoder, TheGapBetweenArrivalsDecidesEscOrAlt) {
  struct Piece {
    const char* bytes;
    uint64_t at_ms;
  };
  struct Row {
    const char* name;
    std::vector<Piece> pieces;
    Codes expected;
  };
  const Row rows[] = {
      {"esc_then_letter_30ms_later", {{"\x1b", 0}, {"R", 30}}, Codes{27, 'R'}},
      {"esc_then_letters_50ms_later", {{"\x1b", 0}, {"RO", 50}}, Codes{27, 'R', 'O'}},
      {"esc_then_letter_just_past_window", {{"\x1b", 0}, {"x", 10}}, Codes{27, 'x'}},
      {"alt_split_inside_window", {{"\x1b", 0}, {"x", 3}}, E(key::kAltX)},
      {"alt_in_one_piece", {{"\x1bx", 0}}, E(key::kAltX)},
      {"csi_split_inside_window", {{"\x1b[", 0}, {"2;5", 4}, {"~", 9}}, E(key::kCtrlIns)},
      {"csi_window_runs_from_its_start", {{"\x1b[", 0}, {"2;5", 6}, {"~a", 12}}, Codes{'~', 'a'}},
      {"utf8_split", {{"\xc3", 0}, {"\xa9", 2}}, C(0x82)},
      {"keys_then_lone_esc_then_letter", {{"ab\x1b", 0}, {"c", 40}}, Codes{'a', 'b', 27, 'c'}},
      {"two_escs_apart", {{"\x1b", 0}, {"\x1b", 20}}, Codes{27, 27}},
  };
  for (const Row& r : rows) {
    TimedKeyDecoder decoder;
    std::vector<DecodedKey> out;
    // Handed in late on purpose: only at the next piece (as a busy program would).
    for (const Piece& p : r.pieces) decoder.Feed(p.bytes, p.at_ms * 1000, out);
    decoder.Expire(r.pieces.back().at_ms * 1000 + TimedKeyDecoder::kEscWindowUs, out);
    EXPECT_EQ(decoder.DeadlineUs(), 0u) << r.name;
    Codes got;
    for (const DecodedKey& d : out) got.insert(got.end(), d.codes.begin(), d.codes.begin() + d.count);
    EXPECT_EQ(got, r.expected) << r.name;
  }
}

TEST(TimedKeyDecoder, ALoneEscWaitsOnlyItsWindow) {
  TimedKeyDecoder decoder;
  std::vector<DecodedKey> out;
  decoder.Feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoder.DeadlineUs(), 1000 + TimedKeyDecoder::kEscWindowUs);
  decoder.Expire(1000 + TimedKeyDecoder::kEscWindowUs - 1, out);
  EXPECT_TRUE(out.empty()) << "not before its window is over";
  decoder.Expire(1000 + TimedKeyDecoder::kEscWindowUs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].codes[0], key::kEsc);
}

// Prefixes of longer sequences wait for more bytes while more may follow, and
// consume nothing; once the wait is over a lone ESC is Esc and a truncated
// sequence is dropped, never typed.
TEST(KeyDecoder, IncompleteInputWaitsThenResolves) {
  const char* prefixes[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xd0", "\xe2\x82",
                            "\x1b\xd0", "\x1b[27;5;13"};
  for (const char* p : prefixes) {
    const DecodedKey waiting = DecodeKey(p, CodePage::k437, true);
    EXPECT_TRUE(waiting.incomplete) << p;
    EXPECT_EQ(waiting.consumed, 0u) << p;
  }
  EXPECT_EQ(DecodeKeys("\x1b", CodePage::k437), C(27));
  EXPECT_EQ(DecodeKeys("\x1bO", CodePage::k437), E(key::kAltO));
  for (const char* p : {"\x1b[", "\x1b[1;5", "\x1b[[", "\xe2\x82", "\x1b[27;5;13"}) {
    EXPECT_EQ(DecodeKeys(p, CodePage::k437), Codes{}) << p;
  }
  // A complete key is never held back.
  const DecodedKey done = DecodeKey("\x1b[A", CodePage::k437, true);
  EXPECT_FALSE(done.incomplete);
  EXPECT_EQ(done.consumed, 3u);
}

TEST(KeyDecoder, OverlongSequenceIsDroppedNotTyped) {
  std::string junk = "\x1b[" + std::string(100, '1') + "~x";
  EXPECT_EQ(DecodeKeys(junk, CodePage::k437), C('x'));
  // Without its end it is not waited for beyond a sane length either.
  EXPECT_FALSE(DecodeKey(junk.substr(0, 60), CodePage::k437, true).incomplete);
}

}  // namespace
}  // namespace kolvarn
