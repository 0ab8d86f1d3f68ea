// Request bodies held while they arrive: memory in step with the bytes that
// came, not with the length a client announced, and one limit for all of
// them together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

/// The memory that the bodies still arriving hold between them.
class BodyBudget {
 public:
  explicit BodyBudget(std::size_t limit) : limit_(limit) {}
  std::size_t held() const { return held_; }

 private:
  friend class BodyBuffer;
  std::size_t limit_;
  std::size_t held_ = 0;
};

/// One request body. Its memory counts against a budget from CountAgainst
/// until Take, or until it goes away.
class BodyBuffer {
 public:
  enum class Growth { Done, OverBudget, OutOfMemory };

  BodyBuffer() = default;
  BodyBuffer(BodyBuffer&& other) noexcept;
  BodyBuffer& operator=(BodyBuffer&& other) noexcept;
  ~BodyBuffer() { release(); }

  /// Counts the memory it takes from now on against `budget`.
  void CountAgainst(BodyBudget& budget);
  /// The length that the request announced: the memory never grows past
  /// it, but neither is it taken before the bytes come.
  void SetAnnouncedLength(std::uint64_t length) { announced_ = length; }
  /// Adds bytes that arrived. On OverBudget or OutOfMemory nothing is added.
  Growth Append(std::string_view bytes);
  /// The bytes; the budget gets back what they held.
  std::string Take();

  std::size_t size() const { return bytes_.size(); }
  /// The memory counted against the budget.
  std::size_t held() const { return held_; }

 private:
  void release();

  std::string bytes_;
  BodyBudget* budget_ = nullptr;
  std::optional<std::uint64_t> announced_;
  std::size_t held_ = 0;
};

}  // namespace devserver
