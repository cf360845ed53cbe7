/*
 * Stores each distinct text once and numbers the texts in the order they were first inserted.
 * Bytes are copied into blocks that are never reallocated, so returned views stay valid while the
 * table lives. Lookup uses a slot table holding number plus one, probed linearly from the hash.
 * Insert grows the table before probing so that it stays at most half full and probing always
 * reaches a free slot.
 */
#include "backup/string_table.h"

#include <cstring>
#include <functional>

namespace tz::backup {
namespace {

constexpr std::size_t kBlockSize = 4 * 1024 * 1024;

}  // namespace

std::string_view StringTable::store(std::string_view text) {
  if (text.empty()) return {};
  // A text that does not fit abandons the rest of the current block and opens a new block of at
  // least 4 MiB, or of the text's own size when it is larger.
  if (block_used_ + text.size() > block_size_) {
    block_size_ = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique<char[]>(block_size_));
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  std::memcpy(at, text.data(), text.size());
  block_used_ += text.size();
  return {at, text.size()};
}

std::size_t StringTable::slot_of(std::string_view text) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(text)&mask;
  while (slots_[slot] != 0 && texts_[slots_[slot] - 1] != text) slot = (slot + 1) & mask;
  return slot;
}

void StringTable::grow() {
  std::vector<std::uint32_t> old = std::move(slots_);
  // Sizes stay powers of two, 1024 and then doubling, which the mask in slot_of needs.
  slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  for (std::uint32_t entry : old) {
    if (entry != 0) slots_[slot_of(texts_[entry - 1])] = entry;
  }
}

std::pair<std::uint32_t, bool> StringTable::insert(std::string_view text) {
  if ((texts_.size() + 1) * 2 > slots_.size()) grow();
  std::size_t slot = slot_of(text);
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  texts_.push_back(store(text));
  slots_[slot] = static_cast<std::uint32_t>(texts_.size());
  return {static_cast<std::uint32_t>(texts_.size() - 1), true};
}

std::optional<std::uint32_t> StringTable::find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  std::size_t slot = slot_of(text);
  if (slots_[slot] == 0) return std::nullopt;
  return slots_[slot] - 1;
}

}  // namespace tz::backup
