// The server's open connections, and which of them have not yet finished
// their TLS handshake: those are given up first when room runs short, so
// that clients that send nothing cannot keep out one with a certificate.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace devserver {

class ConnectionTable {
 public:
  using Id = std::uint64_t;
  using Clock = std::chrono::steady_clock;

  explicit ConnectionTable(std::size_t capacity) : capacity_(capacity) {}

  /// Counts a connection that arrived at `now`, still in its handshake;
  /// `shed` closes it.
  Id Add(std::function<void()> shed, Clock::time_point now);
  /// The connection finished its handshake: it is no longer shed.
  void Authenticated(Id id);
  /// The connection is gone (also after it was shed).
  void Remove(Id id);

  bool Full() const { return size() >= capacity_; }
  std::size_t size() const { return pending_.size() + authenticated_.size(); }
  /// Closes the connection that has waited longest in its handshake, and
  /// stops counting it, if it arrived before `cutoff`: a newer one does not
  /// push out one that had no time for its handshake yet. False when none
  /// is shed.
  bool ShedOldestPending(Clock::time_point cutoff);

 private:
  struct Pending {
    std::function<void()> shed;
    Clock::time_point arrived;
  };

  std::size_t capacity_;
  Id next_ = 0;
  std::map<Id, Pending> pending_;  // in order of arrival
  std::set<Id> authenticated_;
};

}  // namespace devserver
