// Whether this build runs under AddressSanitizer, as GCC (__SANITIZE_ADDRESS__) and clang
// (__has_feature) each say it: for the code that tells it what it cannot see for itself (the
// program's switches of stacks), and for the tests of that.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PICTAVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICTAVEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PICTAVEL_ADDRESS_SANITIZER
#define PICTAVEL_ADDRESS_SANITIZER 0
#endif

namespace host {

constexpr bool ADDRESS_SANITIZER = PICTAVEL_ADDRESS_SANITIZER;

} // namespace host
