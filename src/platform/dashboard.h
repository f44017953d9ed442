// The live dashboard: a read-only view of the log that a browser on another
// screen of the shack can follow. The system hands over each new view and
// goes on at once; the realisation serves it from its own thread and asks the
// view for its JSON there, so the cost of building it never falls on a key.
#pragma once

#include <memory>
#include <string>

namespace kolvarn {

// What the dashboard shows at one moment. Immutable once handed over: the
// server's thread reads it while the system builds the next one.
class DashboardView {
 public:
  DashboardView() = default;
  DashboardView(const DashboardView&) = delete;
  DashboardView& operator=(const DashboardView&) = delete;
  virtual ~DashboardView() = default;
  // The data the page draws; called on the server's thread, at most once per
  // view that a client asks for.
  virtual std::string DataJson() const = 0;
};

class Dashboard {
 public:
  virtual ~Dashboard() = default;
  // False when nothing is served: the system then builds no view at all.
  virtual bool Serving() const = 0;
  // The newest view replaces the last; never waits for the server or a client.
  virtual void Publish(std::shared_ptr<const DashboardView> view) = 0;
};

// No dashboard configured.
class NoDashboard final : public Dashboard {
 public:
  bool Serving() const override { return false; }
  void Publish(std::shared_ptr<const DashboardView> view) override { (void)view; }
};

}  // namespace kolvarn
