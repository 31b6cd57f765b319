// BoundedString: a text of fixed capacity; storing a longer text keeps its first characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace menu {

template <std::size_t N>
class BoundedString {
 public:
  static constexpr std::size_t kCapacity = N;

  constexpr BoundedString() = default;
  explicit constexpr BoundedString(std::string_view s) { assign(s); }

  constexpr void assign(std::string_view s) {
    size_ = std::min(s.size(), N);
    std::copy_n(s.data(), size_, chars_.data());
  }
  constexpr void clear() { size_ = 0; }
  // Lets `fill(chars, capacity)` store the text in place and return how many it stored.
  template <typename Fill>
  constexpr void fill_with(Fill fill) {
    size_ = std::min(fill(chars_.data(), N), N);
  }

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr std::string_view view() const { return {chars_.data(), size_}; }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }

  friend constexpr bool operator==(const BoundedString& a, const BoundedString& b) {
    return a.view() == b.view();
  }

 private:
  std::array<char, N> chars_{};
  std::size_t size_ = 0;
};

}  // namespace menu
