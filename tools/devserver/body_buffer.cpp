#include "tools/devserver/body_buffer.h"

#include <algorithm>
#include <new>
#include <utility>

namespace devserver {

BodyBuffer::BodyBuffer(BodyBuffer&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      budget_(std::exchange(other.budget_, nullptr)),
      announced_(other.announced_),
      held_(std::exchange(other.held_, 0)) {}

BodyBuffer& BodyBuffer::operator=(BodyBuffer&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::move(other.bytes_);
    budget_ = std::exchange(other.budget_, nullptr);
    announced_ = other.announced_;
    held_ = std::exchange(other.held_, 0);
  }
  return *this;
}

void BodyBuffer::CountAgainst(BodyBudget& budget) {
  release();
  budget_ = &budget;
}

BodyBuffer::Growth BodyBuffer::Append(std::string_view bytes) {
  std::size_t needed = bytes_.size() + bytes.size();
  if (needed > bytes_.capacity()) {
    // Doubling keeps the copies few; the announced length caps the step.
    std::size_t wanted = std::max(needed, 2 * bytes_.capacity());
    if (announced_ && *announced_ < wanted)
      wanted = std::max(needed, static_cast<std::size_t>(*announced_));
    if (budget_ && budget_->held_ - held_ + wanted > budget_->limit_) return Growth::OverBudget;
    // An empty string reserves exactly what it is asked for; a full one may
    // round up to twice its size.
    std::string grown;
    try {
      grown.reserve(wanted);
    } catch (const std::bad_alloc&) {
      return Growth::OutOfMemory;
    }
    grown.append(bytes_);
    bytes_.swap(grown);
    if (budget_) {
      budget_->held_ += bytes_.capacity() - held_;
      held_ = bytes_.capacity();
    }
  }
  bytes_.append(bytes);
  return Growth::Done;
}

std::string BodyBuffer::Take() {
  release();
  return std::move(bytes_);
}

void BodyBuffer::release() {
  if (budget_) budget_->held_ -= held_;
  budget_ = nullptr;
  held_ = 0;
}

}  // namespace devserver
