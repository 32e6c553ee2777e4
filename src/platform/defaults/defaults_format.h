#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The file format of the user-defaults store, written both by the store and by its crash-time
// writer: a magic line, one record per key (a kind byte, the key's length and bytes, the value's
// length and bytes; lengths as 64-bit little-endian numbers), an end byte, and the FNV-1a 64
// checksum of every byte before it. Keys and values are arbitrary bytes; the checksum tells a
// damaged file from a valid one.
namespace corvane::platform::defaults_format {

enum class Kind : uint8_t { kText = 1, kData = 2 };

struct StoredValue {
  Kind kind = Kind::kText;
  std::string bytes;

  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

using Values = std::map<std::string, StoredValue, std::less<>>;

inline constexpr std::string_view kMagic = "CVDEFAULTS1\n";
inline constexpr char kEndOfRecords = 0;

// FNV-1a, 64 bits: cheap and allocation-free, enough to detect damage (not tampering).
class Checksum {
 public:
  void update(std::string_view bytes) noexcept {
    for (char byte : bytes) {
      value_ ^= static_cast<unsigned char>(byte);
      value_ *= 0x100000001b3ULL;
    }
  }
  uint64_t value() const noexcept { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
};

// Writes the format to a sink, any object with `void put(std::string_view bytes)`. It allocates
// nothing itself, so a signal handler may use it with a sink that writes to a file descriptor.
template <class Sink>
class Encoder {
 public:
  explicit Encoder(Sink& sink) : sink_(sink) { emit(kMagic); }

  void record(Kind kind, std::string_view key, std::string_view value) {
    const char kindByte = static_cast<char>(kind);
    emit(std::string_view(&kindByte, 1));
    emitLength(key.size());
    emit(key);
    emitLength(value.size());
    emit(value);
  }

  // Ends the records and appends the checksum; nothing may follow.
  void finish() {
    emit(std::string_view(&kEndOfRecords, 1));
    emitNumber(checksum_.value());
  }

 private:
  void emit(std::string_view bytes) {
    checksum_.update(bytes);
    sink_.put(bytes);
  }
  void emitLength(size_t length) {
    char bytes[8];
    littleEndian(static_cast<uint64_t>(length), bytes);
    emit(std::string_view(bytes, sizeof bytes));
  }
  void emitNumber(uint64_t number) {
    char bytes[8];
    littleEndian(number, bytes);
    sink_.put(std::string_view(bytes, sizeof bytes));
  }
  static void littleEndian(uint64_t number, char (&bytes)[8]) {
    for (char& byte : bytes) {
      byte = static_cast<char>(number & 0xFF);
      number >>= 8;
    }
  }

  Sink& sink_;
  Checksum checksum_;
};

// The whole file for these values.
std::string encode(const Values& values);
// The values a file holds; absent when the bytes are not a complete, undamaged file.
std::optional<Values> decode(std::string_view bytes);

}  // namespace corvane::platform::defaults_format
