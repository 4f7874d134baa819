#pragma once
// The pack passphrase is a setting, not a constant of the code: the build option
// OSBN_PAK_PASSPHRASE gives its default, the environment variable of the same name overrides it
// at run time. It is never logged, shown or written anywhere by the program.
//
// Whoever holds the program holds the passphrase: the packs keep casual eyes off the art and
// catch damaged or swapped files; they are not a secret from a determined user.
#include <string>

namespace osbn::pak {

inline constexpr const char* PASSPHRASE_ENV = "OSBN_PAK_PASSPHRASE";

// The passphrase in effect ("" when none is configured: every pack then fails with "no key available").
std::string passphrase();

}  // namespace osbn::pak
