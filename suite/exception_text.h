#pragma once
// What a case that ended by throwing is reported with. A toolkit::Failure gives
// its message as it is; any other exception says that the case panicked and
// with what: "panicked with std::runtime_error: <what()>", or for a thrown
// non-exception "panicked with an unknown exception (int)".

#include <string>

namespace suite {

// Call only inside a catch handler: describes the exception being handled.
std::string current_exception_text();

}  // namespace suite
