/*
 * Moves a connection's id from the pending map to the authenticated set; ids only grow, so the
 * map's first entry arrived first.
 */
#include "tools/devserver/connection_table.h"

#include <utility>

namespace devserver {

ConnectionTable::Id ConnectionTable::Add(std::function<void()> shed, Clock::time_point now) {
  Id id = next_++;
  pending_.emplace(id, Pending{std::move(shed), now});
  return id;
}

void ConnectionTable::Authenticated(Id id) {
  if (pending_.erase(id) != 0) authenticated_.insert(id);
}

void ConnectionTable::Remove(Id id) {
  if (pending_.erase(id) == 0) authenticated_.erase(id);
}

bool ConnectionTable::ShedOldestPending(Clock::time_point cutoff) {
  if (pending_.empty() || pending_.begin()->second.arrived >= cutoff) return false;
  // Moved out and erased before the call, so that a Remove(id) from within shed finds nothing
  // left.
  std::function<void()> shed = std::move(pending_.begin()->second.shed);
  pending_.erase(pending_.begin());
  shed();
  return true;
}

}  // namespace devserver
