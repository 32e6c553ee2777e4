/*
 * Encodes values by streaming them through an Encoder into a growing string, and decodes by
 * checking the file's size, magic line and checksum before parsing any record. Any malformed
 * record, unknown kind, shortfall or trailing byte makes the whole file undecodable rather than
 * partly read.
 */
#include "platform/defaults/defaults_format.h"

namespace corvane::platform::defaults_format {
namespace {

// Appends to a string, so it allocates; it is for the normal store, not for signal handlers.
struct StringSink {
  std::string bytes;
  void put(std::string_view more) { bytes.append(more); }
};

// Reads the file front to back; every read fails once the input is exhausted.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  // A count past the remaining input fails and consumes nothing.
  std::optional<std::string_view> take(uint64_t count) {
    if (count > rest_.size()) return std::nullopt;
    std::string_view taken = rest_.substr(0, static_cast<size_t>(count));
    rest_.remove_prefix(static_cast<size_t>(count));
    return taken;
  }

  std::optional<uint64_t> number() {
    std::optional<std::string_view> bytes = take(8);
    if (!bytes) return std::nullopt;
    uint64_t number = 0;
    // Goes from the last byte to the first, so the first byte ends up least significant: bytes 05
    // 01 00 00 00 00 00 00 give 0x105, which is 261.
    for (size_t i = 8; i-- > 0;) number = (number << 8) | static_cast<unsigned char>((*bytes)[i]);
    return number;
  }

  bool atEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string encode(const Values& values) {
  StringSink sink;
  Encoder encoder(sink);
  for (const auto& [key, value] : values) encoder.record(value.kind, key, value.bytes);
  encoder.finish();
  return std::move(sink.bytes);
}

std::optional<Values> decode(std::string_view bytes) {
  // The smallest possible file is the 12-byte magic line, the end byte and the 8-byte checksum, 21
  // bytes in all.
  if (bytes.size() < kMagic.size() + 1 + 8 || !bytes.starts_with(kMagic)) return std::nullopt;
  Checksum checksum;
  // The checksum covers every byte except the 8 that store it, magic line included.
  checksum.update(bytes.substr(0, bytes.size() - 8));
  Reader trailer(bytes.substr(bytes.size() - 8));
  if (trailer.number() != checksum.value()) return std::nullopt;

  // The records lie between the magic line and the checksum.
  Reader reader(bytes.substr(kMagic.size(), bytes.size() - kMagic.size() - 8));
  Values values;
  while (true) {
    std::optional<std::string_view> kindByte = reader.take(1);
    if (!kindByte) return std::nullopt;
    // A missing end byte fails through the take above, so a file that was cut short is rejected.
    if ((*kindByte)[0] == kEndOfRecords) break;
    auto kind = static_cast<Kind>((*kindByte)[0]);
    if (kind != Kind::kText && kind != Kind::kData) return std::nullopt;
    std::optional<uint64_t> keyLength = reader.number();
    // Each step runs only when the one before it succeeded, so the single check below covers all
    // four.
    std::optional<std::string_view> key = keyLength ? reader.take(*keyLength) : std::nullopt;
    std::optional<uint64_t> valueLength = key ? reader.number() : std::nullopt;
    std::optional<std::string_view> value = valueLength ? reader.take(*valueLength) : std::nullopt;
    if (!value) return std::nullopt;
    // A key that appears twice keeps its last value.
    values.insert_or_assign(std::string(*key), StoredValue{kind, std::string(*value)});
  }
  // The end byte must come right before the checksum; any bytes between them reject the file.
  if (!reader.atEnd()) return std::nullopt;
  return values;
}

}  // namespace corvane::platform::defaults_format
