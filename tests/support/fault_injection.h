// Ways to make the file system refuse the program, for fault-injection tests.
// Tests run as root in CI, and root ignores permission bits; these helpers make
// the refusals real for root as well. Each guard undoes its fault when it goes
// out of scope; error() is empty when the fault is in place, otherwise it says
// why this machine cannot do it (the test then skips with that reason).
#pragma once

#include <cstddef>
#include <string>

namespace kolvarn::testing {

// Drops root's power to ignore permission bits (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) for as long as it lives, so that chmod binds root too.
class PermissionsBindRoot {
 public:
  PermissionsBindRoot();
  ~PermissionsBindRoot();
  PermissionsBindRoot(const PermissionsBindRoot&) = delete;
  PermissionsBindRoot& operator=(const PermissionsBindRoot&) = delete;
  // False only for root when the capabilities could not be dropped.
  bool binds() const { return binds_; }

 private:
  bool dropped_ = false;
  bool binds_ = true;
};

// The immutable attribute (chattr +i): the file cannot be opened for writing,
// renamed, replaced or removed, by root neither; a folder gets no new entries.
class Immutable {
 public:
  explicit Immutable(std::string path);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string error_;
};

// A tmpfs of `bytes` mounted on an existing folder, in a mount namespace of
// this process's own, so nothing outside the test sees it or outlives it.
class SmallDisk {
 public:
  SmallDisk(std::string folder, size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& error() const { return error_; }
  // Writes a filler file until the disk is full; RemoveFiller gives the space back.
  void Fill();
  void RemoveFiller();
  // Remounts the disk read-only in place, as a file system does after errors.
  bool SetReadOnly(bool read_only);

 private:
  std::string folder_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace kolvarn::testing
