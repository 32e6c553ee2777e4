#pragma once

#include <string>
#include <vector>

namespace corvane {

// The pages of an ad as a list literal shows them: "[" + each page in double quotes, its quotes,
// backslashes and control characters escaped, joined by ", " + "]"; no pages give "[]".
std::string pageListText(const std::vector<std::string>& pages);

}  // namespace corvane
