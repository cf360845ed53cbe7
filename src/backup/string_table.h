#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tz::backup {

// A set of texts, each kept once in large blocks and numbered in the order first added: millions
// of identifiers cost little more than their bytes, and no block ever moves.
class StringTable {
 public:
  // The text's number and whether it was new.
  std::pair<std::uint32_t, bool> insert(std::string_view text);
  std::optional<std::uint32_t> find(std::string_view text) const;
  std::string_view at(std::uint32_t index) const { return texts_[index]; }
  std::size_t size() const { return texts_.size(); }

 private:
  std::string_view store(std::string_view text);
  void grow();
  std::size_t slot_of(std::string_view text) const;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = 0;
  std::size_t block_size_ = 0;
  std::vector<std::string_view> texts_;
  std::vector<std::uint32_t> slots_;  // number + 1, 0 when empty
};

}  // namespace tz::backup
