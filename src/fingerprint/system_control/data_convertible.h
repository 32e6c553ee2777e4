#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace corvane::fingerprint {

// Makes a value of type T from the raw bytes of a system value.
template <class T>
struct DataConvertible;

template <>
struct DataConvertible<std::string> {
  // The bytes as ASCII text, every byte kept (a system string's terminating NUL too); "Undefined"
  // when a byte is above 0x7F.
  static std::string from(std::span<const std::uint8_t> bytes);
};

template <>
struct DataConvertible<std::int64_t> {
  // The first 8 bytes in the processor's byte order. Fewer bytes are read as the low-order part
  // of the number, so nothing is read past them; no bytes give 0.
  static std::int64_t from(std::span<const std::uint8_t> bytes);
};

}  // namespace corvane::fingerprint
