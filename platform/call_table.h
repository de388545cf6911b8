// The table through which each system's platform layer reaches the operating system,
// made from that system's one list QUORVEL_SYSTEM_CALLS(X), X(kind, table field, function
// type, default function), which its syscalls.h defines before it includes this header.
// Internal to platform/ and the tests.
#pragma once

#include <type_traits>

#include "platform/calls.h"

namespace platform::sys {

struct Table {
#define QUORVEL_TABLE_FIELD(kind, field, type, function) std::add_pointer_t<type> field;
    QUORVEL_SYSTEM_CALLS(QUORVEL_TABLE_FIELD)
#undef QUORVEL_TABLE_FIELD
};

// The table field of each kind, so that a wrapper names only its kind.
template <Call kind>
struct Entry;
#define QUORVEL_TABLE_ENTRY(kind_, field, type, function) \
    template <>                                           \
    struct Entry<Call::kind_> {                           \
        static constexpr auto member = &Table::field;     \
    };
QUORVEL_SYSTEM_CALLS(QUORVEL_TABLE_ENTRY)
#undef QUORVEL_TABLE_ENTRY

// The live table; tests may swap single entries and must restore them.
Table& Current();
// The table as the process started with it.
const Table& Original();

}  // namespace platform::sys
