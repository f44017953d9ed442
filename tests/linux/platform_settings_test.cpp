/*
 * Feeds configuration text to ParsePlatformSettings and checks both of its results: the settings
 * it returns and the list of problem notices it fills. Good text must put its values in place and
 * leave the list empty, while a refused line must give one notice and leave the setting as it was.
 * The text is passed as a string, so no configuration file is needed. Only the certificate test
 * writes files, because there the parser looks at what the path holds. Each table row starts with
 * an empty problem list, so its count of one belongs to that row alone.
 */
#include "platform/linux/platform_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace kolvarn::linux_platform {
namespace {

TEST(PlatformSettings, DefaultsWithoutAFile) {
  // The problem list is optional; a caller that wants only the settings leaves it out.
  const PlatformSettings s = ParsePlatformSettings("");
  // Serial and parallel ports share one array: COM1 is index 0 and LPT1 is index 4. Device numbers
  // start at zero, so COM1 defaults to /dev/ttyS0 and LPT1 to /dev/parport0.
  EXPECT_EQ(s.ports[0], "/dev/ttyS0");
  EXPECT_EQ(s.ports[3], "/dev/ttyS3");
  EXPECT_EQ(s.ports[4], "/dev/parport0");
  EXPECT_EQ(s.ports[5], "/dev/parport1");
  EXPECT_EQ(s.audio, "default");
  EXPECT_EQ(s.code_page, CodePage::k437);
  EXPECT_FALSE(s.eight_bit_alt) << "a typed national letter is a letter";
  EXPECT_EQ(s.rig.model, 0) << "no radio unless one is named";
  EXPECT_TRUE(s.realtime);
  EXPECT_EQ(s.dashboard.port, 0) << "no dashboard unless a port is given";
  EXPECT_EQ(s.dashboard.address, "127.0.0.1") << "only this machine, unless the operator names another";
}

TEST(PlatformSettings, ReadsEveryNameAndKeepsDefaultsForTheRest) {
  std::vector<std::string> problems;
  // One text mixes the forms that must be accepted: both line endings, leading blanks, names in
  // either case, a comment on its own line and one after a value.
  const PlatformSettings s = ParsePlatformSettings(
      "# my station\r\n"
      "COM1 = /dev/ttyUSB0\r\n"
      "  com3=/dev/serial/by-id/usb-FTDI_1   # the keyer box\n"
      "LPT2 = /dev/parport3\n"
      "AUDIO = file:FILE=/tmp/side tone.raw,FORMAT=raw\n"
      "CODEPAGE = 866\n"
      "alt8bit = yes\n"
      "RIG_MODEL = 3073\n"
      "rig_device = /dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0\n"
      "RIG_SPEED = 19200\n"
      "realtime = no\n"
      "RIG_KEYER = yes\n"
      "KEYED_TRACE = /tmp/keyed.txt\n"
      "dashboard = 8073\n"
      "DASHBOARD_ADDRESS = ::1\n"
      "RIG_PTT = yes\n"
      "VOICE_AUDIO = plughw:CODEC\n"
      "voice_enter = YES\n"
      "OPERATORS = DL1ABC DL2XYZ\n",  // for kolvarn-export, no problem here
      &problems);
  EXPECT_EQ(s.ports[0], "/dev/ttyUSB0");
  // COM2 is not in the text, so it keeps its default even though COM1 and COM3 beside it are
  // changed.
  EXPECT_EQ(s.ports[1], "/dev/ttyS1");
  EXPECT_EQ(s.ports[2], "/dev/serial/by-id/usb-FTDI_1");
  EXPECT_EQ(s.ports[5], "/dev/parport3");
  // The line is split at its first equals sign only, so the later ones stay in the value. Blanks
  // around the value go, but the one inside the path is kept.
  EXPECT_EQ(s.audio, "file:FILE=/tmp/side tone.raw,FORMAT=raw");
  EXPECT_EQ(s.code_page, CodePage::k866);
  EXPECT_TRUE(s.eight_bit_alt);
  EXPECT_EQ(s.rig.model, 3073);
  EXPECT_EQ(s.rig.device, "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0");
  EXPECT_EQ(s.rig.speed, 19200);
  EXPECT_FALSE(s.realtime);
  EXPECT_TRUE(s.rig.keyer);
  EXPECT_EQ(s.keyed_trace, "/tmp/keyed.txt");
  EXPECT_EQ(s.dashboard.port, 8073);
  EXPECT_EQ(s.dashboard.address, "::1");
  EXPECT_TRUE(s.rig.ptt);
  EXPECT_EQ(s.voice_audio, "plughw:CODEC");
  EXPECT_TRUE(s.voice_enter_sends);
  EXPECT_TRUE(problems.empty());
}

TEST(PlatformSettings, BadLinesAreIgnoredAndReported) {
  struct Case {
    const char* text;
    // A part of the expected notice, looked up with find, so a row can leave out the line number
    // or the ending when they don't matter to it.
    const char* problem;
  };
  const Case cases[] = {
      {"COM1 = /dev/tty\x1b[2JS0\n", "line 1: empty value or control character in COM1"},
      {"\nAUDIO =\n", "line 2: empty value"},
      {"CODEPAGE = 850\n", "CODEPAGE must be 437 or 866"},
      {"SPEED = 9600\n", "unknown name SPEED"},
      {"ALT8BIT = 1\n", "ALT8BIT must be YES or NO"},
      {"REALTIME = OFF\n", "REALTIME must be YES or NO"},
      {"RIG_KEYER = ON\n", "RIG_KEYER must be YES or NO"},
      {"RIG_PTT = CAT\n", "RIG_PTT must be YES or NO"},
      {"VOICE_ENTER = 1\n", "VOICE_ENTER must be YES or NO"},
      {"VOICE_AUDO = hw:1\n", "unknown name VOICE_AUDO, ignored; VOICE_AUDIO is none"},
      {"COM1 /dev/ttyUSB0\n", "not NAME = value"},
      // Quoted names are shown escaped: this one would set the terminal's title.
      {"\x1b]0;t\x07 = 1\n", "unknown name \\x1B]0;T\\x07, ignored"},
      {"RIG_MODEL = IC-7300\n", "RIG_MODEL must be a Hamlib model number"},
      {"RIG_MODEL = -2\n", "RIG_MODEL must be a Hamlib model number"},
      {"RIG_SPEED = 19200baud\n", "RIG_SPEED must be a serial speed"},
      {"RIG_SPEED = 0\n", "RIG_SPEED must be a serial speed"},
      {"DASHBOARD = 70000\n", "DASHBOARD must be a TCP port number"},
      {"DASHBOARD = http\n", "DASHBOARD must be a TCP port number"},
      // A name would need a look-up at start-up; an address is written out.
      {"DASHBOARD_ADDRESS = shack-pc\n", "DASHBOARD_ADDRESS must be an IPv4 or IPv6 address"},
      {"DASHBOARD_ADDRESS = 192.168.1.300\n", "DASHBOARD_ADDRESS must be an IPv4 or IPv6 address"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const PlatformSettings s = ParsePlatformSettings(c.text, &problems);
    // The same fields are checked after every row, so a bad line may change neither its own
    // setting nor one of the others listed here.
    EXPECT_EQ(s.ports[0], "/dev/ttyS0") << c.text;
    EXPECT_EQ(s.audio, "default") << c.text;
    EXPECT_EQ(s.code_page, CodePage::k437) << c.text;
    EXPECT_EQ(s.rig.model, 0) << c.text;
    EXPECT_EQ(s.rig.speed, 0) << c.text;
    EXPECT_EQ(s.dashboard.port, 0) << c.text;
    EXPECT_EQ(s.dashboard.address, "127.0.0.1") << c.text;
    // ASSERT stops the test here, because the next check reads problems[0], which an empty list
    // doesn't have.
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

// A misspelt port line leaves the default device keying the transmitter: the
// notice says which setting was probably meant and what it is in the end.
TEST(PlatformSettings, AnIgnoredLineNamesWhatIsUsedInstead) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"C0M2 = /dev/ttyUSB0\n", "line 1: unknown name C0M2, ignored; COM2 is /dev/ttyS1"},
      {"COM2 = /dev/ttyUSB1\nCOMM2 = /dev/ttyUSB0\n", "line 2: unknown name COMM2, ignored; COM2 is /dev/ttyUSB1"},
      {"LTP1 = /dev/parport1\n", "unknown name LTP1, ignored"},
      {"LPT1 /dev/parport1\n", "line 1: not NAME = value, ignored; LPT1 is /dev/parport0"},
      {"AUDI0 = plughw:1\n", "unknown name AUDI0, ignored; AUDIO is default"},
      {"CODEPAGE = 850\n", "CODEPAGE must be 437 or 866, ignored; CODEPAGE is 437"},
      {"RIG_MODEL = IC-7300\n", "ignored; RIG_MODEL is 0 (no radio)"},
      {"COM3 =\n", "empty value or control character in COM3, ignored; COM3 is /dev/ttyS2"},
      {"DASHBORD = 8073\n", "unknown name DASHBORD, ignored; DASHBOARD is off"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    (void)ParsePlatformSettings(c.text, &problems);
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
  std::vector<std::string> problems;
  (void)ParsePlatformSettings("SPEED = 9600\n", &problems);
  ASSERT_EQ(problems.size(), 1u);
  // The whole notice is compared here, not a part of it, so the file name at the front and the
  // absence of any suggestion after "ignored" are both fixed.
  EXPECT_EQ(problems[0], "kolvarn.cfg line 1: unknown name SPEED, ignored") << "nothing is near it";
}

TEST(PlatformSettings, StationSettingsAreReadAndBadOnesRefused) {
  std::vector<std::string> problems;
  const PlatformSettings s = ParsePlatformSettings(
      "STATION_SERVERS = nats://10.0.0.1:4222, tls://hub.example.org:4222\n"
      "STATION_NAME = RUN-1\n"
      "STATION_CREDENTIALS = /home/op/.kolvarn-cred\n"
      "station_hub = yes\n"
      "SERIALS = station\n"
      "ONE_SIGNAL_PER_BAND = yes\n",
      &problems);
  EXPECT_TRUE(problems.empty());
  // The list is split at the comma, the blank after it is dropped, and the servers keep the order
  // in which they were written.
  EXPECT_EQ(s.station.servers, (std::vector<std::string>{"nats://10.0.0.1:4222", "tls://hub.example.org:4222"}));
  EXPECT_EQ(s.station.name, "RUN-1");
  EXPECT_EQ(s.station.credentials, "/home/op/.kolvarn-cred");
  EXPECT_TRUE(s.station.hub);
  EXPECT_EQ(s.station.serials, SerialRule::kStation);
  EXPECT_TRUE(s.station.one_signal_per_band);
  EXPECT_FALSE(ParsePlatformSettings("").station.one_signal_per_band) << "another PC's band is only told";
  // The words for SERIALS are matched in any case, like the setting names: "Band" here and
  // "station" above.
  EXPECT_EQ(ParsePlatformSettings("SERIALS = Band\n").station.serials, SerialRule::kBand);
  EXPECT_FALSE(ParsePlatformSettings("").station.Enabled()) << "without servers the PC logs alone";
  EXPECT_EQ(ParsePlatformSettings("").station.serials, SerialRule::kPc) << "each PC its own numbers, as ever";

  struct Case {
    const char* text;
    const char* problem;
  };
  // A server list is taken or refused as a whole: the empty entry between two good URLs leaves no
  // server at all. The long station name has 17 letters, one over the limit of 16, and RUN.1 fails
  // because of its dot.
  const Case cases[] = {
      {"STATION_SERVERS = http://10.0.0.1:4222\n", "STATION_SERVERS must be nats:// or tls:// URLs"},
      {"STATION_SERVERS = nats://a:4222,,nats://b:4222\n", "ignored; STATION_SERVERS is none (this PC logs alone)"},
      {"STATION_NAME = RUN.1\n", "STATION_NAME must be 1 to 16 letters"},
      {"STATION_NAME = ABCDEFGHIJKLMNOPQ\n", "STATION_NAME must be 1 to 16 letters"},
      {"STATION_HUB = 1\n", "STATION_HUB must be YES or NO"},
      {"ONE_SIGNAL_PER_BAND = 2\n", "ONE_SIGNAL_PER_BAND must be YES or NO, ignored; ONE_SIGNAL_PER_BAND is NO"},
      {"SERIALS = SHARED\n", "SERIALS must be PC, BAND or STATION, ignored; SERIALS is PC"},
      {"STATION_NAMES = A\n", "unknown name STATION_NAMES, ignored; STATION_NAME is not set"},
  };
  for (const Case& c : cases) {
    // The list is reused, so it is emptied here; the count below then holds whether or not the
    // parser clears it.
    problems.clear();
    const PlatformSettings bad = ParsePlatformSettings(c.text, &problems);
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    // No row may turn the station link on. For the first two this shows that a refused list counts
    // as having no servers.
    EXPECT_FALSE(bad.station.Enabled()) << c.text;
  }
}

// STATION_CA is kept as given; one that cannot serve is told at the start
// (the link tries it again at each connect).
TEST(PlatformSettings, AStationCaThatCannotServeIsTold) {
  const std::string dir = ::testing::TempDir();
  const std::string good = dir + "/kolvarn-ca-good.pem";
  const std::string text = dir + "/kolvarn-ca-text.pem";
  // Each stream is a temporary that closes its file at the end of the statement, so the contents
  // are on disk before the parser opens the path. The two blocks hold only a few letters between
  // their marker lines, which is enough for the check made here.
  std::ofstream(good) << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
                      << "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----\n";
  std::ofstream(text) << "not a certificate\n";
  struct Case {
    std::string path;
    std::string problem;  // empty: none
  };
  const Case cases[] = {
      {good, ""},
      {text, "STATION_CA " + text + " holds no PEM certificate: no tls:// server can be trusted"},
      {dir + "/kolvarn-ca-missing.pem",
       "STATION_CA " + dir + "/kolvarn-ca-missing.pem cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const PlatformSettings s = ParsePlatformSettings("STATION_CA = " + c.path + "\n", &problems);
    // Unlike the refused settings in the other tests, the path stays set even when a notice is
    // given for it.
    EXPECT_EQ(s.station.ca, c.path);
    if (c.problem.empty()) {
      // The message after << is evaluated only when the check fails, and then the list has a first
      // entry to show.
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.path;
      EXPECT_NE(problems[0].find("line 1: " + c.problem), std::string::npos) << problems[0];
    }
  }
  int certificates = 0;
  // Called directly, the check returns an empty text for a usable file and gives the number of
  // certificates through the pointer: 2, one for each block written above.
  EXPECT_EQ(StationCaProblem(good, &certificates), "");
  EXPECT_EQ(certificates, 2);
  (void)std::remove(good.c_str());
  (void)std::remove(text.c_str());
}

TEST(PlatformSettings, BroadcastDestinationsAndTheOperatorAreReadAndBadOnesRefused) {
  std::vector<std::string> problems;
  const PlatformSettings s =
      ParsePlatformSettings("UDP_BROADCAST = 192.168.1.255:12061, 127.0.0.1 10.0.0.7:9\nOPERATOR = ua3abc\n", &problems);
  EXPECT_TRUE(problems.empty());
  // A comma with a blank or a blank alone separates destinations. The port may be left out, and
  // such an entry stays as typed, with no port added.
  EXPECT_EQ(s.udp_broadcast, (std::vector<std::string>{"192.168.1.255:12061", "127.0.0.1", "10.0.0.7:9"}));
  // The call is stored in capitals, however it was typed.
  EXPECT_EQ(s.operator_call, "UA3ABC");
  EXPECT_TRUE(ParsePlatformSettings("").udp_broadcast.empty()) << "no broadcasts unless asked for";

  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"UDP_BROADCAST = scoreboard.local\n", "UDP_BROADCAST must be IPv4 addresses"},  // no name lookups
      {"UDP_BROADCAST = 127.0.0.1, 10.0.0.300\n", "ignored; UDP_BROADCAST is none"},
      {"UDP_BROADCAST = 127.0.0.1:70000\n", "UDP_BROADCAST must be IPv4 addresses"},
      {"UDP_BROADCAST = 127.0.0.1:\n", "UDP_BROADCAST must be IPv4 addresses"},
      {"OPERATOR = UA3<B>\n", "OPERATOR must be a call"},
      {"OPERATOR = ABCDEFGHIJKLM\n", "ignored; OPERATOR is the log's own call"},
  };
  for (const Case& c : cases) {
    problems.clear();
    const PlatformSettings bad = ParsePlatformSettings(c.text, &problems);
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    EXPECT_TRUE(bad.udp_broadcast.empty()) << c.text;
    EXPECT_TRUE(bad.operator_call.empty()) << c.text;
  }
}

}  // namespace
}  // namespace kolvarn::linux_platform
