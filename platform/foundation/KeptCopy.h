#pragma once
// Moves an unreadable file aside instead of losing it: to "<path><suffix>", or, when anything
// already stands there, to the first free "<path><suffix>.N" (N from 1 to maxCopies). A copy kept
// before is never replaced. Host paths; the caller serialises moves of one file.
#include <string>

namespace ns {

class KeptCopy {
public:
    static constexpr int maxCopies = 100;
    // The name the file went to; empty when it could not be moved (why, naming the paths, in
    // *error), including when every name is taken.
    static std::string keep(const std::string& path, const std::string& suffix, std::string* error);
};

} // namespace ns
