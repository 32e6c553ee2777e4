#pragma once

#include <iosfwd>
#include <string>

#include "corvane/export.h"

namespace corvane {

// A width and a height.
struct CORVANE_EXPORT Size {
  double width = 0;
  double height = 0;

  // The width's text, "x", the height's text. Each number is the shortest decimal that reads back
  // to the same double, a whole number with ".0": 390 by 844 gives 390.0x844.0, one half 0.5.
  std::string description() const;

  friend bool operator==(const Size&, const Size&) = default;
};

// Writes the size's description: the text form of a size wherever the host app prints one.
CORVANE_EXPORT std::ostream& operator<<(std::ostream& stream, const Size& size);

}  // namespace corvane
