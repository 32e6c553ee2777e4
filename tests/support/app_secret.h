#pragma once

// Tests make app secrets the way the partner back end hands them out.
#include "partner_back_end/app_secret.h"

namespace corvane::test {

using tools::makeAppSecret;

}  // namespace corvane::test
