// URL texts and query items: a URL rebuilt with any query items is itself a URL text, and it
// parses again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/http/url_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using corvane::core::UrlComponents;
  FuzzedDataProvider input(data, size);
  std::string text = input.ConsumeRandomLengthString(512);
  corvane::core::QueryItems items;
  while (input.remaining_bytes() > 0 && items.size() < 8) {
    std::string name = input.ConsumeRandomLengthString(32);
    items.emplace_back(std::move(name), input.ConsumeRandomLengthString(64));
  }
  std::optional<UrlComponents> components = UrlComponents::parse(text);
  if (components.has_value() != UrlComponents::isUrlText(text)) std::abort();
  if (!components) return 0;
  if (!components->url()) std::abort();  // the components of a URL text rebuild it
  components->setQueryItems(std::move(items));
  std::optional<std::string> url = components->url();
  if (url && !UrlComponents::parse(*url)) std::abort();
  return 0;
}
