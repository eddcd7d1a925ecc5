// The one simdjson function the delta reader's parser reaches in the library
// (the others are inline in its header), loading the library at the first
// call and handing on to it: the program does not link simdjson, so a start
// that reads no streamed delta never loads it.

#include "Platform/LazyModule.h"

#include <simdjson.h>

namespace simdjson {

internal::atomic_ptr<const implementation> &get_active_implementation()
{
    using Function = internal::atomic_ptr<const implementation> &(*)();
    static const auto real = reinterpret_cast<Function>(
        LazyModule::require(ZORVATH_SIMDJSON_LIBRARY, "_ZN8simdjson25get_active_implementationEv"));
    return real();
}

} // namespace simdjson
