#include "KnownLocales.h"

#include <unicode/uloc.h>

namespace sim {

bool KnownLocales::contains(const std::string& locale) {
    if (locale.empty() || locale.size() > ULOC_FULLNAME_CAPACITY || locale.find('@') != std::string::npos) return false;
    char canonical[ULOC_FULLNAME_CAPACITY + 1] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(locale.c_str(), canonical, ULOC_FULLNAME_CAPACITY, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return false;
    const int32_t count = uloc_countAvailable();
    for (int32_t i = 0; i < count; ++i)
        if (std::string(uloc_getAvailable(i)) == canonical) return true;
    return false;
}

} // namespace sim
