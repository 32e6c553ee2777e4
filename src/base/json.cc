#include "base/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"

namespace corvane::json {
namespace {

using Document = nlohmann::ordered_json;

constexpr int64_t kInvalidValueCode = 3840;

Error invalid(std::string description) {
  return Error(kErrorDomain, kInvalidValueCode, std::move(description));
}

Error unreadable(std::string_view why) {
  return invalid("The data couldn't be read because it isn't in the correct format. " +
                 std::string(why));
}

std::string tooDeep(size_t maximumDepth) {
  return "Nesting deeper than " + std::to_string(maximumDepth) + " levels.";
}

// Written as the shortest decimal that reads back as the same float, so 0.1f is 0.1.
double floatAsWritten(float number) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  double widened = 0;
  std::from_chars(buffer, end, widened);
  return widened;
}

// The library's own words for where a text that is not UTF-8 goes wrong.
Error malformedText(std::string_view text) {
  try {
    static_cast<void>(Document(std::string(text)).dump());
  } catch (const Document::exception& failure) {
    return invalid(failure.what());
  }
  return invalid("Invalid UTF-8 text in JSON write");
}

// Where a number or literal of a compact text ends.
bool endsScalar(char c) { return c == ',' || c == ']' || c == '}'; }

template <class Integer>
void appendChars(std::string& out, Integer number) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end);
}

// Builds the Value of a document from the parser's events, keeping the lists and dictionaries
// still open on a stack of its own and refusing to open one past the maximum depth.
class ValueBuilder {
 public:
  explicit ValueBuilder(size_t maximumDepth) : maximumDepth_(maximumDepth) {}

  bool null() { return add(Value()); }
  bool boolean(bool boolean) { return add(Value(boolean)); }
  bool number_integer(int64_t number) { return add(Value(JsonNumber(number))); }
  bool number_unsigned(uint64_t number) { return add(Value(JsonNumber(number))); }
  bool number_float(double number, const std::string&) { return add(Value(JsonNumber(number))); }
  bool string(std::string& text) { return add(Value(std::move(text))); }
  bool binary(Document::binary_t&) { return false; }  // JSON text has no binary values
  bool start_object(size_t) { return open(Value(Dictionary())); }
  bool key(std::string& key) {
    open_.back().key = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(Value(List())); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const Document::exception& failure) {
    error_ = failure.what();
    return false;
  }

  // The document's value once parsing succeeded; otherwise why it failed.
  Result<Value> finish(bool parsed) && {
    if (!parsed) return unreadable(error_);
    return std::move(root_);
  }

 private:
  struct Open {
    Value container;
    std::string key;  // of the next member, for a dictionary
  };

  bool add(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (List* list = open_.back().container.list()) {
      list->push_back(std::move(value));
    } else {
      open_.back().container.dictionary()->set(std::move(open_.back().key), std::move(value));
    }
    return true;
  }

  bool open(Value container) {
    if (open_.size() >= maximumDepth_) {
      error_ = tooDeep(maximumDepth_);
      return false;
    }
    open_.push_back({std::move(container), {}});
    return true;
  }

  bool close() {
    Value done = std::move(open_.back().container);
    open_.pop_back();
    return add(std::move(done));
  }

  size_t maximumDepth_;
  std::vector<Open> open_;
  Value root_;
  std::string error_;
};

// Walks a text in the form `write` gives compactly, and stops at the first byte out of that form.
// The keys of the objects still open are kept in `keys`, which the caller may reuse.
class CompactReader {
 public:
  // The most keys of one object that are checked for a repeat by a scan.
  static constexpr size_t kMaximumScannedKeys = 32;

  CompactReader(std::string_view text, size_t maximumDepth, std::vector<std::string_view>& keys)
      : text_(text), maximumDepth_(maximumDepth), keys_(keys) {
    keys_.clear();
  }

  // Whether the text is one object in the form; its members are appended to `members`.
  bool members(CompactObjectReader::Members& members) {
    bool whole = object(
        [&](std::string_view key, std::string_view value) { members.emplace_back(key, value); });
    return whole && at_ == text_.size();
  }

 private:
  bool value(size_t depth) {
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return depth < maximumDepth_ &&
               object([](std::string_view, std::string_view) {}, depth + 1);
      case '[':
        return depth < maximumDepth_ && list(depth + 1);
      case '"':
        return text();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  // `member` sees each key's and value's text; `depth` counts this object.
  template <class Member>
  bool object(Member member, size_t depth = 1) {
    if (!skip('{')) return false;
    if (skip('}')) return true;
    // This object's keys follow those of the objects around it on the one stack.
    size_t ownKeys = keys_.size();
    do {
      size_t keyStart = at_;
      if (!text()) return false;
      std::string_view key = text_.substr(keyStart, at_ - keyStart);
      // Dictionary keys are equal when canonically equivalent; for ASCII texts in this form that
      // is when their bytes are. A key beyond ASCII, or an object of more keys than a short scan
      // serves, is left to `read`, whose dictionaries find a key without a scan.
      if (!text::isAscii(key) || keys_.size() - ownKeys >= kMaximumScannedKeys ||
          std::find(keys_.begin() + static_cast<ptrdiff_t>(ownKeys), keys_.end(), key) !=
              keys_.end()) {
        return false;
      }
      keys_.push_back(key);
      if (!skip(':')) return false;
      size_t valueStart = at_;
      if (!value(depth)) return false;
      member(key, text_.substr(valueStart, at_ - valueStart));
    } while (skip(','));
    keys_.resize(ownKeys);
    return skip('}');
  }

  bool list(size_t depth) {
    ++at_;
    if (skip(']')) return true;
    do {
      if (!value(depth)) return false;
    } while (skip(','));
    return skip(']');
  }

  // Escaped exactly where and as Writer::text escapes, and valid UTF-8.
  bool text() {
    if (!skip('"')) return false;
    while (at_ < text_.size()) {
      auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte >= 0x80) {
        ptrdiff_t length = text::wellFormedLengthAt(text_, at_);
        if (length < 0) return false;
        at_ += static_cast<size_t>(length);
      } else if (byte == '\\') {
        if (!escape()) return false;
      } else if (byte < 0x20) {
        return false;
      } else {
        ++at_;
      }
    }
    return false;
  }

  bool escape() {
    std::string_view rest = text_.substr(at_);
    if (rest.size() >= 2 && std::string_view("\"\\bfnrt").find(rest[1]) != std::string_view::npos) {
      at_ += 2;
      return true;
    }
    // \u00 and two lower-case hex digits, for the control bytes that have no short escape.
    constexpr std::string_view kHex = "0123456789abcdef";
    if (rest.size() < 6 || rest.substr(0, 4) != "\\u00") return false;
    size_t high = kHex.find(rest[4]);
    size_t low = kHex.find(rest[5]);
    if (high > 1 || low == std::string_view::npos) return false;
    auto byte = static_cast<char>(high * 16 + low);
    if (std::string_view("\b\f\n\r\t").find(byte) != std::string_view::npos) return false;
    at_ += 6;
    return true;
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // A number is in the form exactly when the reader's value is written back as the same bytes.
  bool number() {
    size_t stop = at_;
    bool real = false;
    for (; stop < text_.size() && !endsScalar(text_[stop]); ++stop) {
      char c = text_[stop];
      if (c == '.' || c == 'e' || c == 'E') {
        real = true;
      } else if ((c < '0' || c > '9') && c != '-' && c != '+') {
        return false;
      }
    }
    std::string_view digits = text_.substr(at_, stop - at_);
    if (digits.empty()) return false;
    std::string written;
    if (!real) {
      if (!sameInteger<int64_t>(digits, written) && !sameInteger<uint64_t>(digits, written)) {
        return false;
      }
    } else {
      double number = 0;
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(number)) {
        return false;
      }
      char buffer[64];
      written.assign(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number));
    }
    if (written != digits) return false;
    at_ += digits.size();
    return true;
  }

  template <class Integer>
  static bool sameInteger(std::string_view digits, std::string& written) {
    Integer integer = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), integer);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    written.clear();
    appendChars(written, integer);
    return true;
  }

  bool skip(char expected) {
    if (at_ >= text_.size() || text_[at_] != expected) return false;
    ++at_;
    return true;
  }

  std::string_view text_;
  size_t maximumDepth_;
  size_t at_ = 0;
  std::vector<std::string_view>& keys_;
};

}  // namespace

// Byte for byte as the JSON library's own serialiser writes the same document (the back end has
// always received its bytes): numbers in its forms, texts escaped as it escapes them,
// pretty-printing indented by two spaces.
Writer::Writer(Style style, size_t maximumDepth)
    : pretty_(style == Style::kPretty), maximumDepth_(std::min(maximumDepth, kMaximumDepth)) {}

std::optional<Error> Writer::value(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      place();
      out_ += "null";
      return std::nullopt;
    case Value::Kind::kBoolean:
      boolean(*value.boolean());
      return std::nullopt;
    case Value::Kind::kInt32:
    case Value::Kind::kInt64:
      integer(*value.int64());
      return std::nullopt;
    case Value::Kind::kFloat:
    case Value::Kind::kDouble: {
      double number = *value.real();
      if (!std::isfinite(number)) {
        return invalid("Invalid number value (NaN or infinity) in JSON write");
      }
      if (value.kind() == Value::Kind::kFloat) number = floatAsWritten(static_cast<float>(number));
      place();
      writeReal(number);
      return std::nullopt;
    }
    case Value::Kind::kJsonNumber:
      place();
      std::visit([this](auto number) { writeNumber(number); },
                 value.jsonNumber()->representation());
      return std::nullopt;
    case Value::Kind::kText:
      return text(*value.text());
    case Value::Kind::kList:
      if (std::optional<Error> failure = beginList()) return failure;
      for (const Value& element : *value.list()) {
        if (std::optional<Error> failure = this->value(element)) return failure;
      }
      end();
      return std::nullopt;
    case Value::Kind::kDictionary:
      return dictionary(*value.dictionary());
    case Value::Kind::kObject:
      return invalid("Invalid type in JSON write (" + value.description() + ")");
  }
  return invalid("Invalid type in JSON write");
}

std::optional<Error> Writer::dictionary(const Dictionary& dictionary) {
  if (std::optional<Error> failure = beginDictionary()) return failure;
  for (const Dictionary::Entry& entry : dictionary) {
    if (std::optional<Error> failure = key(entry.key)) return failure;
    if (std::optional<Error> failure = value(entry.value)) return failure;
  }
  end();
  return std::nullopt;
}

// One pass: ASCII runs are copied whole, escapes written, multi-byte sequences checked.
std::optional<Error> Writer::text(std::string_view text) {
  // The ASCII bytes written as they are.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
  }();
  place();
  out_ += '"';
  size_t copied = 0;
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (kPlain[byte]) {
      ++i;
    } else if (byte >= 0x80) {
      ptrdiff_t length = text::wellFormedLengthAt(text, i);
      if (length < 0) return malformedText(text);
      i += static_cast<size_t>(length);
    } else {
      out_.append(text, copied, i - copied);
      appendEscaped(byte);
      copied = ++i;
    }
  }
  out_.append(text, copied, std::string_view::npos);
  out_ += '"';
  return std::nullopt;
}

void Writer::integer(int64_t number) {
  place();
  appendChars(out_, number);
}

void Writer::boolean(bool boolean) {
  place();
  out_ += boolean ? std::string_view("true") : std::string_view("false");
}

std::optional<Error> Writer::beginList() { return begin('[', ']'); }

std::optional<Error> Writer::beginDictionary() { return begin('{', '}'); }

std::optional<Error> Writer::begin(char open, char close) {
  if (open_.size() >= maximumDepth_) {
    return invalid("Invalid value in JSON write: " + tooDeep(maximumDepth_));
  }
  place();
  out_ += open;
  open_.push_back({close, true});
  return std::nullopt;
}

std::optional<Error> Writer::key(std::string_view key) {
  if (std::optional<Error> failure = text(key)) return failure;
  out_ += keySeparator();
  afterKey_ = true;
  return std::nullopt;
}

void Writer::end() {
  Open closed = open_.back();
  open_.pop_back();
  if (!closed.empty) newLine(open_.size());
  out_ += closed.close;
}

void Writer::place() {
  if (std::exchange(afterKey_, false) || open_.empty()) return;
  if (!std::exchange(open_.back().empty, false)) out_ += ',';
  newLine(open_.size());
}

// The text is trusted to be in CompactObjectReader's form: its texts and numbers are copied as they
// stand, and only the lists and dictionaries are laid out again.
std::optional<Error> Writer::compactValue(std::string_view compact) {
  size_t depth = open_.size();
  size_t i = 0;
  do {
    char c = compact[i];
    if (c == '{' || c == '[') {
      if (std::optional<Error> failure = begin(c, c == '{' ? '}' : ']')) return failure;
      ++i;
    } else if (c == '}' || c == ']') {
      end();
      ++i;
    } else if (c == ',' || c == ':') {
      ++i;
    } else {
      size_t length = 0;
      if (c == '"') {
        length = 1;
        while (compact[i + length] != '"') length += compact[i + length] == '\\' ? 2 : 1;
        ++length;
      } else {
        while (i + length < compact.size() && !endsScalar(compact[i + length])) ++length;
      }
      bool isKey = c == '"' && !afterKey_ && !open_.empty() && open_.back().close == '}' &&
                   open_.size() > depth;
      place();
      out_.append(compact, i, length);
      if (isKey) {
        out_ += keySeparator();
        afterKey_ = true;
      }
      i += length;
    }
  } while (open_.size() > depth);
  return std::nullopt;
}

void Writer::newLine(size_t indentLevel) {
  if (!pretty_) return;
  // A line break and the indentation of the usual depths, appended as one piece.
  static constexpr std::string_view kBreakAndIndent =
      "\n                                                                ";
  size_t indent = 2 * indentLevel;
  if (indent < kBreakAndIndent.size()) {
    out_.append(kBreakAndIndent.substr(0, indent + 1));
    return;
  }
  out_ += '\n';
  out_.append(indent, ' ');
}

void Writer::writeNumber(int64_t number) { appendChars(out_, number); }
void Writer::writeNumber(uint64_t number) { appendChars(out_, number); }
// The library writes a JSON number that holds no finite double as null.
void Writer::writeNumber(double number) {
  if (std::isfinite(number)) {
    writeReal(number);
  } else {
    out_ += "null";
  }
}

// The library's own shortest round-trip form (e.g. 1.0, 1e+100), which std::to_chars does not
// reproduce.
void Writer::writeReal(double number) {
  char digits[64];
  char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
  out_.append(digits, end);
}

void Writer::appendEscaped(unsigned char byte) {
  switch (byte) {
    case '"':
      out_ += "\\\"";
      return;
    case '\\':
      out_ += "\\\\";
      return;
    case '\b':
      out_ += "\\b";
      return;
    case '\f':
      out_ += "\\f";
      return;
    case '\n':
      out_ += "\\n";
      return;
    case '\r':
      out_ += "\\r";
      return;
    case '\t':
      out_ += "\\t";
      return;
    default: {
      constexpr const char* kHex = "0123456789abcdef";
      out_ += "\\u00";
      out_ += kHex[byte >> 4];
      out_ += kHex[byte & 0x0F];
    }
  }
}

Result<std::string> write(const Value& value, Style style, size_t maximumDepth) {
  Writer writer(style, maximumDepth);
  if (std::optional<Error> failure = writer.value(value)) return *std::move(failure);
  return std::move(writer).take();
}

CompactObjectReader::CompactObjectReader(size_t maximumDepth)
    : maximumDepth_(std::min(maximumDepth, kMaximumDepth)) {
  members_.reserve(kUsualKeys);
  keys_.reserve(2 * kUsualKeys);
}

const CompactObjectReader::Members* CompactObjectReader::members(std::string_view object) {
  members_.clear();
  if (!CompactReader(object, maximumDepth_, keys_).members(members_)) return nullptr;
  return &members_;
}

Result<Value> read(std::string_view text, size_t maximumDepth) {
  // The parser takes a NUL byte for the end of the text; JSON has none outside escapes.
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return unreadable("Unexpected NUL byte at offset " + std::to_string(nul) + ".");
  }
  ValueBuilder builder(std::min(maximumDepth, kMaximumDepth));
  bool parsed = Document::sax_parse(text, &builder);
  return std::move(builder).finish(parsed);
}

Result<Value> readObjectOrList(std::string_view document, size_t maximumDepth) {
  Result<Value> value = read(document, maximumDepth);
  if (!value) return value;
  Value::Kind kind = value.value().kind();
  if (kind == Value::Kind::kDictionary || kind == Value::Kind::kList) return value;
  return invalid(
      "JSON text did not start with array or object and option to allow fragments not set.");
}

}  // namespace corvane::json
