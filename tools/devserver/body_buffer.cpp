/*
 * Grows a request body with realloc as bytes arrive and keeps the shared budget's held_ equal to
 * the capacities of the bodies counted against it. Append() checks that budget before it takes
 * memory, while moves and release() pass the claim on or give it back, so that each capacity is
 * counted once.
 */
#include "tools/devserver/body_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace devserver {

BodyBuffer::BodyBuffer(BodyBuffer&& other) noexcept
    : data_(std::move(other.data_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      budget_(std::exchange(other.budget_, nullptr)),
      announced_(other.announced_) {}

BodyBuffer& BodyBuffer::operator=(BodyBuffer&& other) noexcept {
  if (this != &other) {
    // Gives this body's own claim back before the other's takes its place; the assignment to data_
    // then frees the old block.
    release();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    budget_ = std::exchange(other.budget_, nullptr);
    announced_ = other.announced_;
  }
  return *this;
}

// Memory already held moves over to the new budget without a check against its limit. Only the
// pointer is kept, so the budget must outlive the body.
void BodyBuffer::CountAgainst(BodyBudget& budget) {
  if (budget_) budget_->held_ -= capacity_;
  budget_ = &budget;
  budget.held_ += capacity_;
}

BodyBuffer::Growth BodyBuffer::Append(std::string_view bytes) {
  std::size_t needed = size_ + bytes.size();
  if (needed > capacity_) {
    // Doubling keeps the moves few; the announced length caps the step.
    std::size_t wanted = std::max({needed, 2 * capacity_, std::size_t{64}});
    // With 1000 announced and 512 held, byte 513 asks for 1024 and gets 1000. If more than the
    // announced length arrives, needed wins.
    if (announced_ && *announced_ < wanted) {
      wanted = std::max(needed, static_cast<std::size_t>(*announced_));
    }
    if (budget_ && budget_->held_ - capacity_ + wanted > budget_->limit_) {
      return Growth::OverBudget;
    }
    // When realloc fails the old block stays valid, so the bytes so far are kept.
    auto* grown = static_cast<char*>(std::realloc(data_.get(), wanted));
    if (grown == nullptr) return Growth::OutOfMemory;
    (void)data_.release();
    // realloc has already dealt with the old block, so data_ had to let go of it first; otherwise
    // reset would free it again.
    data_.reset(grown);
    if (budget_) budget_->held_ += wanted - capacity_;
    capacity_ = wanted;
  }
  // An empty first append leaves data_ null, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
  size_ = needed;
  return Growth::Done;
}

void BodyBuffer::release() {
  if (budget_) budget_->held_ -= capacity_;
  budget_ = nullptr;
}

}  // namespace devserver
