#include "assets/pak_passphrase.h"

#include <cstdlib>

#ifndef OSBN_PAK_DEFAULT_PASSPHRASE
#define OSBN_PAK_DEFAULT_PASSPHRASE ""
#endif

namespace osbn::pak {

std::string passphrase() {
    if (const char* env = std::getenv(PASSPHRASE_ENV); env && *env) return env;
    return OSBN_PAK_DEFAULT_PASSPHRASE;
}

}  // namespace osbn::pak
