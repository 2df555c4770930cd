#include "app/runner.h"

#include <iostream>

namespace bexo {
int RunHeadless(const Options&, std::ostream&) {
    return 0;
}
int RunMain(int, const char* const*) {
    return 0;
}
}  // namespace bexo
