#pragma once
// HashClass: the element of the string-keyed hash tables (a key text and a
// value that the key names). The database keys its entries, records and
// fields by the decimal text of their ids, and every lookup builds a pair
// with the sought id and no value.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

class HashClass {
 public:
  HashClass() = default;
  explicit HashClass(std::string_view key) : Key(key) {}
  HashClass(void* value, std::int32_t number) : Value(value), Key(std::to_string(number)) {}

  // Keys only; the values are not compared.
  bool operator==(const HashClass& other) const { return Key == other.Key; }
  // Byte order of the keys (unsigned characters), a prefix first.
  bool operator<(const HashClass& other) const {
    const std::size_t n = Key.size() < other.Key.size() ? Key.size() : other.Key.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto a = static_cast<unsigned char>(Key[i]);
      const auto b = static_cast<unsigned char>(other.Key[i]);
      if (a != b) return a < b;
    }
    return Key.size() < other.Key.size();
  }

  // The key's length, XORed with every little-endian 4-byte word of the key
  // (the last one padded with zeros).
  std::uint32_t HashValue() const {
    std::uint32_t h = static_cast<std::uint32_t>(Key.size());
    for (std::size_t i = 0; i < Key.size(); i += 4) {
      std::uint32_t word = 0;
      for (std::size_t j = 0; j < 4 && i + j < Key.size(); ++j)
        word |= static_cast<std::uint32_t>(static_cast<unsigned char>(Key[i + j])) << (8 * j);
      h ^= word;
    }
    return h;
  }

  void* Value = nullptr;  // not owned
  std::string Key;
};

inline std::ostream& operator<<(std::ostream& out, const HashClass& pair) {
  return out << '\'' << pair.Key << "' hash = " << pair.HashValue();
}

// For the standard hash containers.
struct HashClassHash {
  std::size_t operator()(const HashClass& pair) const { return pair.HashValue(); }
};
