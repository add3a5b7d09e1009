// Display formats: a printf conversion applied to a number by its own type.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "value_layer.h"

namespace host {

using namespace comrt;

namespace {

// A printf conversion of a placeholder or display format: flags, width, precision and one conversion. A width
// or precision past what printf counts (INT_MAX) makes no conversion.
std::optional<char> conversion_of(std::string_view f) {
    std::size_t i = 0;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) ++i;
    auto count = [&] {
        std::size_t from = i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
        auto digits = f.substr(from, i - from);
        digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
        return digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647");
    };
    if (!count()) return std::nullopt;
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (!count()) return std::nullopt;
    }
    if (i + 1 != f.size() || std::string_view("feEgGdiuxX").find(f[i]) == std::string_view::npos) return std::nullopt;
    return f[i];
}

// The whole text printf gives, however wide.
template <class T>
std::optional<std::string> formatted(const std::string& format, T n) {
    int length = std::snprintf(nullptr, 0, format.c_str(), n);
    if (length < 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    std::snprintf(out.data(), out.size() + 1, format.c_str(), n);
    return out;
}

}  // namespace

bool general_without_precision(std::string_view format) {
    if (format.starts_with('%')) format.remove_prefix(1);
    auto c = conversion_of(format);
    return c && (*c == 'g' || *c == 'G') && format.find('.') == std::string_view::npos;
}

std::optional<std::string> printf_text(std::string_view format, double n, std::optional<whole_number> held, int bytes) {
    std::string f(format);
    if (f.starts_with('%')) f.erase(0, 1);
    auto c = conversion_of(f);
    if (!c || !std::isfinite(n)) return std::nullopt;
    f.insert(0, "%");
    if (std::string_view("diuxX").find(*c) == std::string_view::npos) return formatted(f, n);
    if (!held) held = whole_from(std::round(n));
    if (!held || *held < std::numeric_limits<long long>::min() ||
        *held > std::numeric_limits<unsigned long long>::max())
        return std::nullopt;
    f.insert(f.size() - 1, "ll");
    if (*held > std::numeric_limits<long long>::max())
        return *c == 'd' || *c == 'i' ? std::nullopt : formatted(f, static_cast<unsigned long long>(*held));
    const auto i = static_cast<long long>(*held);
    if (*c == 'd' || *c == 'i') return formatted(f, i);
    // A negative value as its two's complement at the variable's size, when that size holds it.
    auto u = static_cast<unsigned long long>(i);
    if (bytes < 8 && i < 0 && i >= -(1LL << (8 * bytes - 1))) u &= (1ULL << (8 * bytes)) - 1;
    return formatted(f, u);
}

}  // namespace host
