// Reaches the SDK only through its installed public headers and library.
#include <cstdio>
#include <memory>

#include "corvane/corvane_options.h"
#include "corvane/value.h"

int main() {
  auto options = std::make_shared<corvane::CorvaneOptions>();
  options->setExtraCode("consumer");
  corvane::Dictionary data{{"answer", 42}};
  data.merged(corvane::Dictionary{{"extra", options->extraCode()}});
  std::printf("%s\n", corvane::Value(data).description().c_str());
  return data.size() == 2 ? 0 : 1;
}
