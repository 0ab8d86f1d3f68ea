// Request bodies held while they arrive: memory in step with the bytes that
// came, not with the length a client announced, and one limit for all of
// them together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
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
/// until it goes away.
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

  std::string_view bytes() const { return {data_.get(), size_}; }
  /// The memory counted against the budget.
  std::size_t held() const { return capacity_; }

 private:
  struct Free {
    void operator()(char* data) const { std::free(data); }
  };

  void release();

  // Grown with realloc, which moves the pages of a large block instead of
  // copying them.
  std::unique_ptr<char, Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  BodyBudget* budget_ = nullptr;
  std::optional<std::uint64_t> announced_;
};

}  // namespace devserver
