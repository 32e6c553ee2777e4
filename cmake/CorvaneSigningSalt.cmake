# The request-signing salt is a secret shared with the partner back end, so it lives in the build
# setting CORVANE_SIGNING_SALT rather than in the sources. It becomes a C++ literal in a generated
# header (a command-line definition could not carry ";", "#" or quotes) under
# ${CORVANE_GENERATED_INCLUDE_DIR}; the file is rewritten only when the salt changes.
set(corvane_placeholder_salt "corvane-salt-2026")
set(CORVANE_SIGNING_SALT "${corvane_placeholder_salt}" CACHE STRING
    "The request-signing salt shared with the partner back end: 17 printable ASCII characters")
string(LENGTH "${CORVANE_SIGNING_SALT}" corvane_salt_length)
if(NOT corvane_salt_length EQUAL 17 OR NOT CORVANE_SIGNING_SALT MATCHES "^[ -~]*$")
  message(FATAL_ERROR "CORVANE_SIGNING_SALT must be 17 printable ASCII characters")
endif()
if(CORVANE_SIGNING_SALT STREQUAL corvane_placeholder_salt)
  message(WARNING
    "CORVANE_SIGNING_SALT is the built-in placeholder \"${corvane_placeholder_salt}\". No real back "
    "end shares it, so every auth request of this build will be refused. Set the salt your back "
    "end shares (-DCORVANE_SIGNING_SALT='...') for any build you ship; the placeholder is only "
    "for development and tests.")
endif()

string(REPLACE "\\" "\\\\" corvane_salt_literal "${CORVANE_SIGNING_SALT}")
string(REPLACE "\"" "\\\"" corvane_salt_literal "${corvane_salt_literal}")
set(CORVANE_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${CORVANE_GENERATED_INCLUDE_DIR}/corvane_signing_salt.h CONTENT [=[
#pragma once

// Generated from the build setting CORVANE_SIGNING_SALT; do not edit.
namespace corvane::core {
inline constexpr char kSigningSalt[] = "@corvane_salt_literal@";
}  // namespace corvane::core
]=] @ONLY)
