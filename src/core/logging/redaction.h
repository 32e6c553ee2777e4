#pragma once

#include <string>
#include <string_view>

// How secrets appear in the debug log: enough of a session token to tell two apart, never enough
// to use one.
namespace corvane::core {

// The token's first four characters followed by "…"; a token of eight characters or fewer shows
// "…" alone (four would give half of it away), and the empty token stays empty.
std::string redactedToken(std::string_view token);

// The JSON text with the value of every "token" member, at any depth, written as its redacted
// form; everything else is kept byte for byte. Members are recognised however their texts are
// escaped. Text that is not JSON passes through unchanged apart from such members.
std::string redactingTokens(std::string_view json);

}  // namespace corvane::core
