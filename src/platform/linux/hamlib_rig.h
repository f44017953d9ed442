// The radio through Hamlib: a serial CAT link, or a rigctld (model 2) that
// other programs share. All Hamlib calls run on the rig's own thread, which
// polls the VFO and publishes finished readings; a fault is published too and
// the thread keeps trying to reach the radio again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rig.h"

namespace kolvarn::linux_platform {

struct RigSettings {
  int model = 0;       // Hamlib model number as `rigctl -l` lists it; 0 = no radio
  std::string device;  // serial path, or host:port of a rigctld for model 2
  int speed = 0;       // serial speed in baud; 0 = the model's default
  bool keyer = false;  // CW goes out through the radio's own keyer (send_morse)
  bool ptt = false;    // voice messages key the radio by CAT PTT (set_ptt)
};

struct RigTiming {
  unsigned poll_ms = 200;     // between readings while the radio answers
  unsigned retry_ms = 1000;   // between attempts to reach it after a fault
  unsigned timeout_ms = 800;  // Hamlib's wait for one answer
};

// Why `device` must not be opened as a radio, or empty: the terminal the
// program runs in (by name, /dev/tty, or as the same device as its standard
// input, output or error), the system console or a virtual console. Hamlib
// would read the operator's keys from it and set it to the radio's speed.
std::string TerminalDeviceProblem(const std::string& device);

class HamlibRig final : public Rig {
 public:
  // Starts the thread when a model is set. `news` runs on that thread after
  // each change of the reading (to wake the main thread's wait).
  explicit HamlibRig(const RigSettings& settings, std::function<void()> news = {}, RigTiming timing = {});
  // Tells the thread to stop and gives it a moment; a thread caught in a call
  // to a dead radio is left to finish alone, so quitting never waits for it.
  ~HamlibRig() override;
  HamlibRig(const HamlibRig&) = delete;
  HamlibRig& operator=(const HamlibRig&) = delete;

  RigReading Latest() override;
  uint32_t Serial() override;
  void RequestReading() override;
  bool KeysCw() override { return keys_cw_; }
  void SendMorse(const std::string& text, int wpm) override;
  void StopMorse() override;
  bool KeysPtt() override { return keys_ptt_; }
  void SetPtt(bool on) override;
  bool AwaitReadingAskedSince(uint64_t since_us, uint64_t deadline_us) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  bool keys_cw_ = false;
  bool keys_ptt_ = false;
};

}  // namespace kolvarn::linux_platform
