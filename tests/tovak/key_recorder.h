// A key handler that takes every key and records it, for tests of where the
// keys typed into a window end up.
#pragma once

#include <string>

#include "tovak/twin_window.h"

// The keys the handler took, in order.
inline std::string& keys_heard()
{
    static std::string heard;
    return heard;
}

inline int hear_key(TwinWindow*, int character)
{
    keys_heard() += static_cast<char>(character);
    return 0;
}
