// The C interface driven as a careless caller would: any class, initialiser and selector, with
// arguments of any kind, dictionaries read from any JSON. Whatever the input, every call returns
// a status and leaves no handle behind.
//
// The input is lines: the class name, the initialiser (empty: the selector goes to the class),
// the selector, then one line per argument, a kind letter and its text: "n" null, "t" text, "b"
// bytes, "?" Boolean, "d" double, "l" 64-bit and "i" 32-bit integer, "j" a dictionary from JSON,
// "c" a callback, "o" the object made. The arguments before a line "-" go to the initialiser,
// the rest to the selector.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/corvane_c.h"

namespace {

void ignoreText(void* /*context*/, const char* /*text*/) {}

std::vector<std::string> linesOf(std::string_view input) {
  std::vector<std::string> lines;
  while (!input.empty()) {
    size_t end = input.find('\n');
    lines.emplace_back(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return lines;
}

// Owns the values made for one call.
class Arguments {
 public:
  Arguments() = default;
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments() {
    for (corvane_value* value : values_) corvane_value_release(value);
  }

  // A line the interface refuses (text that is not UTF-8, JSON that is no object) is left out.
  void add(const std::string& line, corvane_object* made) {
    if (line.empty()) return;
    const std::string payload = line.substr(1);
    corvane_value* value = nullptr;
    switch (line[0]) {
      case 'n':
        value = corvane_value_null();
        break;
      case 't':
        corvane_value_text(payload.c_str(), &value);
        break;
      case 'b':
        value = corvane_value_bytes(payload.data(), payload.size());
        break;
      case '?':
        value = corvane_value_boolean(payload == "1");
        break;
      case 'd':
        value = corvane_value_double(std::strtod(payload.c_str(), nullptr));
        break;
      case 'l':
        value = corvane_value_int64(std::strtoll(payload.c_str(), nullptr, 10));
        break;
      case 'i':
        value =
            corvane_value_int32(static_cast<int32_t>(std::strtol(payload.c_str(), nullptr, 10)));
        break;
      case 'j':
        corvane_value_dictionary_from_json(payload.c_str(), &value);
        break;
      case 'c':
        value = corvane_value_callback(ignoreText, nullptr, nullptr);
        break;
      case 'o':
        if (made != nullptr) corvane_value_object(made, &value);
        break;
      default:
        break;
    }
    if (value != nullptr) values_.push_back(value);
  }

  corvane_value* const* data() const { return values_.data(); }
  size_t size() const { return values_.size(); }

 private:
  std::vector<corvane_value*> values_;
};

void release(corvane_value* value) {
  if (value == nullptr) return;
  char* json = nullptr;
  if (corvane_value_get_json(value, &json) == CORVANE_OK) corvane_string_release(json);
  corvane_value_release(value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The SDK keeps its files under the data directory: a fresh one of the fuzzer's own.
  char directory[] = "/tmp/corvane-c-interface-fuzzer-XXXXXX";
  if (mkdtemp(directory) == nullptr) std::abort();
  setenv("XDG_DATA_HOME", directory, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines =
      linesOf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lines.size() < 3) return 0;
  const std::string& className = lines[0];
  const std::string& initialiser = lines[1];
  const std::string& selector = lines[2];
  // Start-up installs process-wide crash handlers, which would hide the fuzzer's own.
  if (selector.starts_with("initSDK")) return 0;

  const corvane_class* cls = nullptr;
  if (corvane_class_lookup(className.c_str(), &cls) != CORVANE_OK) return 0;

  size_t next = 3;
  corvane_object* made = nullptr;
  if (!initialiser.empty()) {
    Arguments arguments;
    for (; next < lines.size() && lines[next] != "-"; ++next) arguments.add(lines[next], nullptr);
    ++next;
    if (corvane_object_create(cls, initialiser.c_str(), arguments.data(), arguments.size(),
                              &made) != CORVANE_OK) {
      if (made != nullptr) std::abort();  // a failed call hands out nothing
      return 0;
    }
  }
  Arguments arguments;
  for (; next < lines.size(); ++next) arguments.add(lines[next], made);
  corvane_value* result = nullptr;
  corvane_status status =
      made != nullptr
          ? corvane_object_send(made, selector.c_str(), arguments.data(), arguments.size(), &result)
          : corvane_class_send(cls, selector.c_str(), arguments.data(), arguments.size(), &result);
  if (status != CORVANE_OK && result != nullptr) std::abort();
  release(result);
  corvane_object_release(made);
  (void)corvane_last_error_message();
  return 0;
}
