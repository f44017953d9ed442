// The keying port chosen in the setup, from kolvarn.cfg to the operating
// screen: a device that cannot be opened is reported once and keying runs as
// with NONE. Only nonexistent paths and ptys are opened here, never a real port.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "keyer/cw_keyer.h"
#include "keyer/morse.h"
#include "keyer/sender.h"
#include "platform/linux/keying_ports.h"
#include "platform/linux/platform_settings.h"
#include "scenario.h"

namespace kolvarn::testing {
namespace {

struct PortCase {
  int choice;
  std::string label;
  std::string path;  // empty: a fresh pty
  std::string reason;
};

TEST(KeyerPortSetup, DeviceFromTheSettingsThatCannotBeOpenedGivesTheNoticeAndNoKeying) {
  int master = -1, slave = -1;
  char pty_name[256];
  ASSERT_EQ(openpty(&master, &slave, pty_name, nullptr, nullptr), 0);
  const PortCase cases[] = {
      {1, "COM1", "/nonexistent/kolvarn-tty", "No such file or directory"},
      {2, "COM2", "", "not a serial port"},  // a tty without modem lines
      {5, "LPT1", "/nonexistent/kolvarn-parport", "No such file or directory"},
  };
  for (const PortCase& c : cases) {
    TempDir dir;
    const std::string path = c.path.empty() ? std::string(pty_name) : c.path;
    WriteFileBytes("kolvarn.cfg", "# test ports\n" + c.label + " = " + path + "\n");
    const linux_platform::PlatformSettings settings = linux_platform::LoadPlatformSettings();
    linux_platform::LinuxKeyingPorts ports(settings.ports);

    FakePlatform fake;
    const Platform& base = fake.platform();
    Platform platform{base.screen, base.keyboard, base.speaker, base.timer,
                      base.clock,  base.memory,   ports,         base.rig, base.dashboard};
    Program p(platform);
    BuildMorseTable(p.morse);
    p.setup.CwPort = static_cast<uint8_t>(c.choice);
    fake.Press(' ');  // the operator reads the notice and goes on
    SetUpKeyerPort(p);

    // The notice's rows as one text: the reason may be wrapped at a blank.
    std::string notice;
    for (int y = 9; y <= 16; ++y) {
      std::string row = fake.TextAt(12, y, 58);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      while (!row.empty() && row.front() == ' ') row.erase(0, 1);
      if (!row.empty()) notice += (notice.empty() ? "" : " ") + row;
    }
    for (const std::string& part : {c.label, path, c.reason}) {
      EXPECT_NE(notice.find(part), std::string::npos) << c.label << " lacks " << part << ":\n" << notice;
    }
    EXPECT_EQ(fake.PendingKeys(), 0u) << "the notice waits for a key";
    EXPECT_EQ(p.port.Line, nullptr);

    SendMessage(p, "E", {});  // timed and with sidetone, as with NONE
    size_t sidetones = 0;
    for (const ToneEvent& t : fake.Tones()) sidetones += t.hz == kSidetoneHz;
    EXPECT_EQ(sidetones, 1u) << c.label;
    EXPECT_GT(fake.NowUs(), 0u);
  }
  close(master);
  close(slave);
}

}  // namespace
}  // namespace kolvarn::testing
