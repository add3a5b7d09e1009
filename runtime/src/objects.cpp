/*
 * Keeps each thread's last error text, counts live objects process-wide through the created and
 * destroyed hooks, and spells GUIDs in braced hexadecimal.
 */
#include <atomic>
#include <cstdio>

#include "comrt/error.h"
#include "comrt/implements.h"

namespace comrt {

namespace {
std::atomic<long> g_live{0};
// One per thread, so one thread's error never overwrites another's.
thread_local std::string error_text;
}  // namespace

void SetErrorText(std::string_view text) noexcept {
    try {
        error_text.assign(text);
    } catch (...) {
        error_text.clear();  // no room for the words: none rather than another failure's
    }
}

std::string GetErrorText() { return error_text; }

long live_objects() noexcept { return g_live.load(); }

namespace detail {
void object_created() noexcept { ++g_live; }
void object_destroyed() noexcept { --g_live; }
}  // namespace detail

std::string to_string(const GUID& g) {
    // The braced form takes 38 characters, so 40 leaves room for the terminating null.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

}  // namespace comrt
