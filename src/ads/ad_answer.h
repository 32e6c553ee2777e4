#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvane/ad_item.h"
#include "corvane/error.h"

// How the back end's answer to an ad fetch becomes an ad.
namespace corvane::ads {

// The ad a JSON text describes: an object with "adData" (a list of texts), "adDataJson" (a text)
// and "size" (an object whose every member is an integral number that fits 64 bits, "width" and
// "height" among them); other members are ignored. Absent for anything else. Text that is not
// JSON prints one line, the reader's description of the error, whatever the debug log says; no
// other refusal writes anything.
std::optional<AdItem> parseAdItem(std::string_view text);

// The ad of a fetch's answer: none when there was an error (even with a body), no body, or a body
// that is not UTF-8 text; otherwise parseAdItem of the body.
std::optional<AdItem> adFromAnswer(const std::optional<std::string>& body,
                                   const std::optional<Error>& error);

}  // namespace corvane::ads
