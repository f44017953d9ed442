// The entry point of kolvarn-station.so: the NATS realisations made from the settings.
#include <algorithm>
#include <cstddef>

#include "platform/linux/nats_serial_counter.h"
#include "platform/linux/nats_station_link.h"
#include "platform/linux/station_module.h"

// Fills `parts` for StationModule::Load, which takes an empty link as a refusal and reads the
// reason from `error`. The link is therefore made first, and without it no counter is made.
extern "C" __attribute__((visibility("default"))) void kolvarn_make_station(
    const kolvarn::linux_platform::StationSettings* settings, const std::function<void()>* news,
    kolvarn::linux_platform::StationParts* parts) {
  using namespace kolvarn::linux_platform;
  parts->link = NatsStationLink::Start(*settings, *news, parts->error);
  if (!parts->link) return;
  if (settings->serials != kolvarn::SerialRule::kPc) {
    NatsSerialSettings s;
    s.servers = settings->servers;
    s.credentials = settings->credentials;
    s.ca = settings->ca;
    s.pc = settings->name;
    // One replica per server, at most three: 1 server gives 1, 5 give 3.
    s.replicas = static_cast<int>(std::min<size_t>(settings->servers.size(), 3));
    parts->serials = std::make_unique<NatsSerialCounter>(std::move(s));
  }
}
