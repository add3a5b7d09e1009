// One typed value layer: text to value by the variable's description, value to text as a host shows it.
#include "host/values.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include "host/objects.h"
#include "host/text_input.h"

namespace host {

using namespace comrt;
using hostapi::VariableType;

namespace {

bool marker_at(std::u16string_view text, std::size_t i) {
    return i + 3 < text.size() && text[i] == u'|' && text[i + 3] == u'|' && text[i + 1] >= u'a' && text[i + 1] <= u'z' &&
           text[i + 2] >= u'a' && text[i + 2] <= u'z';
}

// The pieces of a multilingual text in order, the English one first under "".
std::vector<std::pair<std::string, std::u16string_view>> pieces(std::u16string_view text) {
    std::vector<std::pair<std::string, std::u16string_view>> out;
    std::string code;
    std::size_t start = 0;
    for (std::size_t i = 0;; ++i) {
        if (i < text.size() && !marker_at(text, i)) continue;
        out.emplace_back(code, text.substr(start, std::min(i, text.size()) - start));
        if (i >= text.size()) return out;
        code = to_utf8(text.substr(i + 1, 2));
        start = i + 4;
        i += 3;
    }
}

// The text without the markers that enclose an untranscribed stretch.
std::string without_stretch_markers(std::string s) {
    for (const char* m : {".b.", ".e."})
        for (std::size_t at = s.find(m); at != std::string::npos; at = s.find(m, at)) s.erase(at, 3);
    return s;
}

const object* object_in(const value* v) {
    auto* p = v ? std::get_if<com_ptr<IUnknown>>(v) : nullptr;
    return p ? object_of(p->get()) : nullptr;
}

// The float a number rounds to; one that rounds past the largest float stays as it is (outside a float's range).
double as_float(double n) { return std::fabs(n) < 0x1p128 - 0x1p103 ? static_cast<float>(n) : n; }

// A whole value within its type's range as the smallest of I4 and UI4 that holds it, else as the 8-byte integer
// of the type's sign.
variant whole_value(whole_number n, bool signed_type = false) {
    if (n >= std::numeric_limits<LONG>::min() && n <= std::numeric_limits<LONG>::max())
        return variant(static_cast<LONG>(n));
    variant v;
    if (n >= 0 && n <= std::numeric_limits<ULONG>::max()) {
        v.vt = VT_UI4;
        v.ulVal = static_cast<ULONG>(n);
    } else if (signed_type) {
        v.vt = VT_I8;
        v.llVal = static_cast<std::int64_t>(n);
    } else {
        v.vt = VT_UI8;
        v.ullVal = static_cast<std::uint64_t>(n);
    }
    return v;
}

// The whole number a decimal without a fraction is, exactly; nothing past 38 digits, beyond every whole type.
std::optional<whole_number> whole_of(const exact_decimal& d) {
    if (static_cast<std::int64_t>(d.digits.size()) + d.exponent > 38) return std::nullopt;
    whole_number n = 0;
    for (char c : d.digits) n = n * 10 + (c - '0');
    for (std::int64_t i = 0; !d.digits.empty() && i < d.exponent; ++i) n *= 10;
    return d.negative ? -n : n;
}

std::string whole_text(whole_number n) {
    std::string digits;
    for (whole_number m = n < 0 ? -n : n; m > 0 || digits.empty(); m /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + m % 10));
    return n < 0 ? "-" + digits : digits;
}

// A whole type's limit as the whole numbers it admits (a minimum rounded up, a maximum down), an 8-byte one
// exactly; a limit without a value counts as 0, one that is no number as none.
std::optional<whole_number> whole_limit(const std::optional<variant>& limit, bool minimum) {
    variant v;
    if (!limit || failed(VariantCopyInd(&v, &*limit))) return std::nullopt;
    if (v.vt == VT_I8) return v.llVal;
    if (v.vt == VT_UI8) return v.ullVal;
    auto n = number_in(v, 0.0);
    if (!n) return std::nullopt;
    // Past 2^65 is past every whole type's range; a NaN admits nothing, as it compares to nothing.
    double r = std::isnan(*n) ? (minimum ? 0x1p65 : -0x1p65)
                              : std::clamp(minimum ? std::ceil(*n) : std::floor(*n), -0x1p65, 0x1p65);
    return static_cast<whole_number>(r);
}

// A FLOAT's limit at the variable's own precision (a 4-byte one as the float it is); one without a value counts
// as 0, one that is no number as none.
std::optional<double> real_limit(const std::optional<variant>& limit, double largest) {
    auto n = limit ? number_in(*limit, 0.0) : std::nullopt;
    if (!n) return std::nullopt;
    double r = std::clamp(*n, -largest, largest);
    return largest == std::numeric_limits<double>::max() ? r : static_cast<float>(r);
}

// The variable's MIN/MAX pairs within the type's own range: a side without a value is bounded by it.
template <class T, class Limit>
std::vector<std::pair<T, T>> within(std::pair<T, T> own, const std::vector<value_description::range>& ranges,
                                    Limit limit) {
    std::vector<std::pair<T, T>> out;
    for (const auto& r : ranges)
        out.emplace_back(std::max(limit(r.min, true).value_or(own.first), own.first),
                         std::min(limit(r.max, false).value_or(own.second), own.second));
    return out;
}

template <class T>
bool admits(const std::pair<T, T>& own, const std::vector<std::pair<T, T>>& limits, T n) {
    auto in = [n](const std::pair<T, T>& r) { return n >= r.first && n <= r.second; };
    return in(own) && (limits.empty() || std::any_of(limits.begin(), limits.end(), in));
}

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

// A general conversion ("%G", the default every numeric variable gets) without a precision of its own: it asks
// for no particular digits, so the value shows in its shortest form rather than cut to six digits.
bool general_without_precision(std::string_view format) {
    if (format.starts_with('%')) format.remove_prefix(1);
    auto c = conversion_of(format);
    return c && (*c == 'g' || *c == 'G') && format.find('.') == std::string_view::npos;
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

// The whole number an 8-byte integer holds, exactly: a double keeps only 53 bits of it.
std::optional<whole_number> whole_held(const VARIANT& v) {
    if (v.vt == VT_I8) return v.llVal;
    if (v.vt == VT_UI8) return v.ullVal;
    return std::nullopt;
}

// The number by the format, read as the conversion wants it: integer conversions take it whole (`held` when the
// value is a whole number held exactly, else `n` rounded to the nearest), "d" and "i" signed, "u", "x" and "X"
// unsigned as a variable of `bytes` bytes holds it.
std::optional<std::string> printf_text(std::string_view format, double n, std::optional<whole_number> held, int bytes) {
    std::string f(format);
    if (f.starts_with('%')) f.erase(0, 1);
    auto c = conversion_of(f);
    if (!c || !std::isfinite(n)) return std::nullopt;
    f.insert(0, "%");
    if (std::string_view("diuxX").find(*c) == std::string_view::npos) return formatted(f, n);
    if (!held && std::fabs(n) < 0x1p65) held = static_cast<whole_number>(std::round(n));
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

// The characters a text type carries: PACKED_ASCII the 64 of 0x20 to 0x5F, ASCII the printable ones of ISO
// Latin-1.
bool carried(VariableType t, char32_t c) {
    if (t == VariableType::PACKED_ASCII) return c >= 0x20 && c <= 0x5F;
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
}

std::vector<char32_t> code_points(std::u16string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

std::string utf8_of(char32_t c) {
    std::u16string u;
    if (c >= 0x10000) {
        u += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        u += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        u += static_cast<char16_t>(c);
    }
    return to_utf8(u);
}

// A text with its case folded, for comparing labels as a person types them: the simple folding of the Latin,
// Greek and Cyrillic letters, with the sharp s as "ss" (Unicode's full folding of it).
std::u32string folded(std::string_view text) {
    std::u32string out;
    for (char32_t c : code_points(to_utf16(text))) {
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
            (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
            c += 0x20;
        else if (c >= 0x400 && c <= 0x40F) c += 0x50;
        else if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) c |= 1;
        else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) c += c % 2;
        else if (c == 0x178) c = 0xFF;
        else if (c == 0x17F) c = U's';
        else if (c == 0xB5) c = 0x3BC;
        else if (c == 0x3C2) c = 0x3C3;
        // Greek capitals with tonos, which lie apart from the other capitals.
        else if (c == 0x386) c = 0x3AC;
        else if (c >= 0x388 && c <= 0x38A) c += 0x25;
        else if (c == 0x38C) c = 0x3CC;
        else if (c == 0x38E || c == 0x38F) c += 0x3F;
        else if (c == 0xDF || c == 0x1E9E) {
            out += U"ss";
            continue;
        }
        out += c;
    }
    return out;
}

// HART's date: day, month and year - 1900, a byte each, the day in the high byte; years 1900 to 2155.
const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* date_form = "a date YYYY-MM-DD, 1900-01-01 to 2155-12-31";

// The days of a month (1 to 12) of the Gregorian calendar.
int days_in(int year, int month) {
    using namespace std::chrono;
    return static_cast<int>(static_cast<unsigned>(
        year_month_day_last(std::chrono::year(year), month_day_last(std::chrono::month(static_cast<unsigned>(month)))).day()));
}

// A held date as an ISO 8601 date; nothing when the value is no date a device can hold.
std::optional<std::string> iso_date(double n) {
    if (!(n >= 0 && n <= 0xFFFFFF) || std::trunc(n) != n) return std::nullopt;
    const auto held = static_cast<std::uint32_t>(n);
    const int day = static_cast<int>(held >> 16), month = static_cast<int>((held >> 8) & 0xFF);
    const int year = 1900 + static_cast<int>(held & 0xFF);
    if (month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return std::nullopt;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

}  // namespace

std::optional<double> number_in(const VARIANT& value, std::optional<double> empty) {
    variant v;
    if (failed(VariantCopyInd(&v, &value))) return std::nullopt;
    switch (v.vt) {
    case VT_EMPTY: return empty;
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_BOOL: return v.boolVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_UI4: return v.ulVal;
    case VT_I8: return static_cast<double>(v.llVal);
    case VT_UI8: return static_cast<double>(v.ullVal);
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    default: return std::nullopt;
    }
}

std::optional<std::int64_t> integer_in(const VARIANT& v) {
    variant x;
    if (succeeded(VariantCopyInd(&x, &v)) && x.vt == VT_I8) return x.llVal;
    if (x.vt == VT_UI8 && x.ullVal <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(x.ullVal);
    auto n = number_in(v);
    if (!n || !(*n >= -9e18 && *n <= 9e18)) return std::nullopt;
    return static_cast<std::int64_t>(*n);
}

std::optional<comrt::variant> number_from_text(std::string_view text) {
    if (text == "true" || text == "false") return comrt::variant(text == "true");
    if (auto i = decimal_integer(text)) {
        if (*i >= -32768 && *i <= 32767) return comrt::variant(static_cast<comrt::SHORT>(*i));
        if (*i >= INT32_MIN && *i <= INT32_MAX) return comrt::variant(static_cast<comrt::LONG>(*i));
    }
    if (auto d = decimal_number(text)) return comrt::variant(*d);
    return std::nullopt;
}

comrt::variant value_from_text(const std::string& text) {
    if (auto n = number_from_text(text)) return std::move(*n);
    return comrt::variant(std::u16string_view(comrt::to_utf16(unquoted(text))));
}

std::string unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

std::string in_language(std::u16string_view text, std::string_view language) {
    auto all = pieces(text);
    for (const auto& [code, piece] : all)
        if (code == language) return without_stretch_markers(to_utf8(piece));
    return without_stretch_markers(to_utf8(all.front().second));
}

std::vector<std::string> language_codes(std::u16string_view text) {
    std::vector<std::string> out;
    for (const auto& [code, piece] : pieces(text))
        if (!code.empty()) out.push_back(code);
    return out;
}

value_description describe(const item* variable, std::string_view language) {
    value_description d;
    // A label in English too, where the user reads another language: a person may give either.
    auto english = [&](const std::u16string& text) {
        return language.empty() || language == "en" ? std::string() : in_language(text, "");
    };
    if (const std::u16string* label = variable ? variable->props().text("Label") : nullptr)
        d.label = in_language(*label, language);
    const object* type = variable ? object_of(variable->props().object("TypeInfo")) : nullptr;
    auto code = type ? type->props().integer("Type") : std::nullopt;
    if (!code) return d;
    d.type = static_cast<VariableType>(*code);
    const auto& p = type->props();
    d.size = p.integer("Size");
    if (auto display = p.text("DisplayFormat")) d.display_format = to_utf8(*display);
    if (auto* factor = p.get("ScalingFactor"))
        if (auto* v = std::get_if<variant>(factor)) d.scaling_factor = *v;
    // The MIN/MAX pairs by index.
    std::vector<std::int32_t> keys;
    for (const char* name : {"MinValue", "MaxValue"})
        if (const auto* e = p.entries(name))
            for (const auto& [key, v] : *e)
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    auto limit = [&](const char* name, std::int32_t key) -> std::optional<variant> {
        auto* v = p.get_at(name, key);
        auto* x = v ? std::get_if<variant>(v) : nullptr;
        return x ? std::optional(*x) : std::nullopt;
    };
    for (std::int32_t key : keys) d.ranges.push_back({limit("MinValue", key), limit("MaxValue", key)});
    // The labels a choice or a shown value takes.
    if (*d.type == VariableType::ENUMERATED) {
        if (const auto* entries = p.entries("EnumValues"))
            for (const auto& [key, v] : *entries) {
                const object* e = object_in(&v);
                const std::u16string* text = e ? e->props().text("Description") : nullptr;
                d.labels.push_back({key, text ? in_language(*text, language) : std::to_string(key),
                                    text ? english(*text) : ""});
            }
    } else if (*d.type == VariableType::BIT_ENUMERATED) {
        if (const auto* bits = p.entries("BitEnumValues"))
            for (const auto& [mask, v] : *bits) {
                const object* e = object_in(&v);
                if (const std::u16string* text = e ? e->props().text("Description") : nullptr)
                    d.bits.push_back({mask, in_language(*text, language)});
            }
    } else if (*d.type == VariableType::INDEX) {
        auto* array = object_of(p.object("IndexedArray"));
        auto* elements = array ? object_as<list_base>(array->props().object("Elements")) : nullptr;
        auto* indexes = object_as<list_base>(p.object("IndexValues"));
        for (std::size_t i = 0; indexes && i < indexes->size(); ++i) {
            auto n = number_in(indexes->elements()[i]);
            if (!n) continue;
            auto index = static_cast<std::int64_t>(*n);
            choice c{index, std::to_string(index), ""};
            for (std::size_t k = 0; elements && k < elements->size(); ++k) {
                const object* e = elements->element(k);
                const std::u16string* text = e ? e->props().text("Description") : nullptr;
                if (text && e->props().integer("Index") == index) c = {index, in_language(*text, language), english(*text)};
            }
            d.labels.push_back(std::move(c));
        }
    }
    return d;
}

value_type::value_type(value_description d)
    : type_(d.type), label_(std::move(d.label)), unit_(std::move(d.unit)),
      display_format_(std::move(d.display_format)) {
    if (!type_) return;
    // A factor that could not be divided by again (0, not finite) is taken as none.
    if (auto f = number_in(d.scaling_factor); f && std::isfinite(*f) && *f != 0) factor_ = *f;
    switch (*type_) {
    case VariableType::ASCII:
    case VariableType::PACKED_ASCII:
        text_ = true;
        size_ = d.size.value_or(0);
        return;
    case VariableType::FLOAT: {
        size_ = d.size.value_or(4);
        const double largest = size_ == 8 ? std::numeric_limits<double>::max() : std::numeric_limits<float>::max();
        reals_.own = {-largest, largest};
        reals_.limits = within(reals_.own, d.ranges, [&](auto& v, bool) { return real_limit(v, largest); });
        break;
    }
    default: {
        whole_ = true;
        size_ = std::clamp(d.size.value_or(*type_ == VariableType::DATE ? 3 : 4), 1, 8);
        // Only the 3-byte date is day, month and year; a DATE of another size is read as a whole number.
        date_ = *type_ == VariableType::DATE && size_ == 3;
        const whole_number span = whole_number{1} << (8 * size_);
        wholes_.own =
            *type_ == VariableType::INTEGER ? std::pair(-span / 2, span / 2 - 1) : std::pair(whole_number{0}, span - 1);
        wholes_.limits = within(wholes_.own, d.ranges, whole_limit);
    }
    }
    choices_ = std::move(d.labels);
    bits_ = std::move(d.bits);
}

value_type value_type::single_local() {
    value_type t;
    t.type_ = VariableType::FLOAT;
    t.size_ = 4;
    t.reals_.own = {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    return t;
}

std::string value_type::accepts() const {
    if (!type_) return {};
    if (date_) return date_form;
    if (text_) return size_ > 0 ? "text of up to " + std::to_string(size_) + " characters" : "text";
    // A FLOAT's own range is no limit a person needs told.
    if (!whole_ && reals_.limits.empty()) return "a number";
    return (whole_ && factor_ == 1 ? "a whole number " : "a number ") + ranges_text();
}

std::string value_type::limit_text(whole_number n) const {
    return factor_ != 1 ? number_text(static_cast<double>(n) * factor_) : whole_text(n);
}

// A Single's limit as the float it is.
std::string value_type::limit_text(double n) const {
    if (factor_ != 1) return number_text(n * factor_);
    return size_ == 4 ? number_text(static_cast<float>(n)) : number_text(n);
}

std::string value_type::ranges_text() const {
    auto text = [this](const auto& b) {
        std::string out;
        for (auto [low, high] : b.limits.empty() ? std::vector{b.own} : b.limits) {
            // A negative factor turns the held range over: what a person reads goes from the high end's.
            if (factor_ < 0) std::swap(low, high);
            out += (out.empty() ? "" : " or ") + limit_text(low) + " to " + limit_text(high);
        }
        return out;
    };
    return whole_ ? text(wholes_) : text(reals_);
}

value_type::entry value_type::parse(std::string_view text) const {
    if (!type_) {
        std::string t(text);
        return {value_from_text(t), {}};
    }
    if (date_) return parse_date(text);
    return text_ ? parse_text(text) : parse_number(text);
}

// Exactly YYYY-MM-DD, so that no number or short form is taken for a date it might not mean.
value_type::entry value_type::parse_date(std::string_view text) const {
    auto number = [&](std::size_t at, std::size_t length) {
        int n = 0;
        for (char c : text.substr(at, length)) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    const entry malformed{std::nullopt, "not a date YYYY-MM-DD"};
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return malformed;
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0) return malformed;
    if (month < 1 || month > 12) return {std::nullopt, "no such date: months are 01 to 12"};
    const int days = days_in(year, month);
    if (day < 1 || day > days)
        return {std::nullopt, "no such date: " + std::string(month_names[month - 1]) + " " + std::to_string(year) +
                                  " has days 01 to " + std::to_string(days)};
    if (year < 1900 || year > 2155) return {std::nullopt, "outside 1900-01-01 to 2155-12-31"};
    return {whole_value(day << 16 | month << 8 | (year - 1900)), {}};
}

value_type::entry value_type::parse_text(std::string_view text) const {
    if (auto at = not_utf8_at(text)) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[*at]));
        return {std::nullopt, "not UTF-8 text: byte " + std::to_string(*at + 1) + " is " + byte};
    }
    auto characters = code_points(to_utf16(text));
    std::u16string out;
    for (char32_t c : characters) {
        if (*type_ == VariableType::PACKED_ASCII && c >= U'a' && c <= U'z') c -= U'a' - U'A';
        if (!carried(*type_, c))
            return {std::nullopt, "\"" + shown(utf8_of(c)) + "\" is not a character of " +
                                      (*type_ == VariableType::PACKED_ASCII
                                           ? "packed text (A-Z, 0-9, space and @[\\]^_!\"#$%&'()*+,-./:;<=>?)"
                                           : "ISO Latin-1 text")};
        out += to_utf16(utf8_of(c));
    }
    if (size_ > 0 && characters.size() > static_cast<std::size_t>(size_))
        return {std::nullopt, "longer than " + std::to_string(size_) + " characters"};
    return {variant(std::u16string_view(out)), {}};
}

std::optional<std::size_t> option_named(const std::vector<std::string>& options, std::string_view text) {
    const std::u32string wanted = folded(text);
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string_view o = options[i];
        const std::size_t from = std::min(o.find_first_not_of(" \t"), o.size());
        o = o.substr(from, o.find_last_not_of(" \t") + 1 - from);
        if (folded(o) == wanted) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> value_type::choice_named(std::string_view text) const {
    const std::u32string wanted = folded(text);
    for (auto label : {&choice::label, &choice::english})
        for (std::size_t i = 0; i < choices_.size(); ++i)
            if (!(choices_[i].*label).empty() && folded(choices_[i].*label) == wanted) return i;
    return std::nullopt;
}

value_type::entry value_type::parse_number(std::string_view text) const {
    std::string number(text);
    std::optional<exact_decimal> d = decimal_exactly(number);
    // An enumeration's (or INDEX's) value is taken by its label too; a number stays the value.
    if (!d)
        if (auto i = choice_named(text)) d = decimal_exactly(number = std::to_string(choices_[*i].value));
    if (!d)
        return {std::nullopt,
                choices_.empty() ? "no finite decimal number" : "neither a decimal number nor one of its labels"};
    const entry outside{std::nullopt, "outside " + ranges_text()};
    // A person types the scaled value; the variable holds it in counts of the factor, taken at the nearest.
    const double scaled = factor_ != 1 ? std::strtod(number.c_str(), nullptr) / factor_ : 0;
    if (whole_) {
        std::optional<whole_number> n;
        if (factor_ != 1) {
            if (std::fabs(scaled) < 0x1p65) n = static_cast<whole_number>(std::nearbyint(scaled));
        } else if (d->exponent < 0) {
            // Decided on the digits typed: no double rounds the fraction away first.
            return {std::nullopt, "not a whole number"};
        } else {
            n = whole_of(*d);
        }
        if (!n || !inside(*n)) return outside;
        return {whole_value(*n, *type_ == VariableType::INTEGER), {}};
    }
    // Straight into the variable's own float, rounded once from the digits typed.
    double x = factor_ != 1 ? scaled
               : size_ == 4 ? std::strtof(number.c_str(), nullptr)
                            : std::strtod(number.c_str(), nullptr);
    if (size_ == 4) x = as_float(x);
    if (!inside(x)) return outside;
    // A number too small for the float would reach the device as 0.
    if (x == 0 && !d->digits.empty())
        return {std::nullopt, size_ == 4 ? "too small for a 4-byte float: it would be 0"
                                         : "too small for an 8-byte float: it would be 0"};
    return {size_ == 4 ? variant(static_cast<float>(x)) : variant(x), {}};
}

bool value_type::inside(whole_number n) const { return admits(wholes_.own, wholes_.limits, n); }

bool value_type::inside(double n) const { return admits(reals_.own, reals_.limits, n); }

bool value_type::holds(double n) const {
    if (!type_ || text_) return false;
    if (!whole_) return inside(size_ == 4 ? as_float(n) : n);
    return std::trunc(n) == n && std::fabs(n) < 0x1p65 && inside(static_cast<whole_number>(n));
}

namespace {

// A value to show: its text when that is all there is to it (empty, a text, no number), else its number.
struct shown_value {
    variant v;
    std::optional<std::string> text;
    double n = 0;
};
shown_value read_shown(const VARIANT& value) {
    shown_value r;
    if (failed(VariantCopyInd(&r.v, &value))) r.text = "?";
    else if (r.v.vt == VT_EMPTY) r.text = "";
    else if (r.v.vt == VT_BSTR) r.text = to_utf8(bstr_view(r.v.bstrVal));
    else if (auto n = number_in(r.v)) r.n = *n;
    else r.text = "?";
    return r;
}

}  // namespace

std::string value_type::show(const VARIANT& value, std::string_view format) const {
    if (date_) return bare(value);  // a number's format does not apply to a date
    shown_value r = read_shown(value);
    if (r.text) return *r.text;
    if (format.empty())
        if (std::string labels = named(r.v); !labels.empty()) return labels;
    if (format.empty()) format = display_format_;
    if (general_without_precision(format)) return bare(r.v);
    if (!format.empty())
        if (auto s =
                printf_text(format, r.n * factor_, factor_ == 1 ? whole_held(r.v) : std::nullopt, whole_ ? size_ : 8))
            return *s;
    return bare(r.v);
}

std::string value_type::named(const VARIANT& value) const {
    shown_value r = read_shown(value);
    // A value no 64-bit integer holds (NaN, infinite, huge) names no label or bit.
    if (r.text || !std::isfinite(r.n) || std::fabs(r.n) >= 9.0e18) return {};
    const auto whole = static_cast<std::int64_t>(r.n);
    for (const choice& c : choices_)
        if (c.value == whole) return c.label;
    std::string labels;
    for (const choice& b : bits_)
        if ((whole & b.value) != 0) labels += (labels.empty() ? "" : ", ") + b.label;
    return labels;
}

std::string value_type::bare(const VARIANT& value) const {
    shown_value r = read_shown(value);
    if (r.text) return *r.text;
    // A value that is no date shows as the number it is, never as a made-up date.
    if (date_) return iso_date(r.n).value_or(value_type().bare(value) + " (not a date)");
    if (factor_ != 1) return number_text(r.n * factor_);
    const VARTYPE vt = r.v.vt;
    if (vt == VT_I8) return std::to_string(r.v.llVal);
    if (vt == VT_UI8) return std::to_string(r.v.ullVal);
    const bool integral = std::isfinite(r.n) && std::fabs(r.n) < 9.0e18 && std::trunc(r.n) == r.n;
    if (integral && (whole_ || (vt != VT_R4 && vt != VT_R8))) return std::to_string(static_cast<std::int64_t>(r.n));
    if (vt == VT_R4) return number_text(r.v.fltVal);
    return number_text(r.n);
}

}  // namespace host
