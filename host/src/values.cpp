// The value type: text to value by the variable's description, value to text as a person reads it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "host/text_input.h"
#include "value_layer.h"

namespace host {

using namespace comrt;
using hostapi::VariableType;

namespace {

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
    if (!limit) return std::nullopt;
    if (auto exact = exact_integer_in(*limit)) return exact;
    auto n = number_in(*limit, 0.0);
    if (!n) return std::nullopt;
    // Past 2^65 is past every whole type's range; a NaN admits nothing, as it compares to nothing.
    return whole_from(std::isnan(*n) ? (minimum ? 0x1p65 : -0x1p65)
                                     : std::clamp(minimum ? std::ceil(*n) : std::floor(*n), -0x1p65, 0x1p65));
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

}  // namespace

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

std::string value_type::setting_text(std::string_view given) const {
    if ((text_ || !type_) && given.size() >= 2 && given.front() == '"' && given.back() == '"')
        given = given.substr(1, given.size() - 2);
    return std::string(given);
}

value_type::entry value_type::parse(std::string_view text) const {
    if (!type_) {
        std::string t(text);
        return {value_from_text(t), {}};
    }
    if (date_) return parse_date(text);
    return text_ ? parse_text(text) : parse_number(text);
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
            return {std::nullopt, "\"" + escaped(utf8_of(c)) + "\" is not a character of " +
                                      (*type_ == VariableType::PACKED_ASCII
                                           ? "packed text (A-Z, 0-9, space and @[\\]^_!\"#$%&'()*+,-./:;<=>?)"
                                           : "ISO Latin-1 text")};
        append_utf16(out, c);
    }
    if (size_ > 0 && characters.size() > static_cast<std::size_t>(size_))
        return {std::nullopt, "longer than " + std::to_string(size_) + " characters"};
    return {variant(std::u16string_view(out)), {}};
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
            n = whole_from(std::nearbyint(scaled));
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
    auto whole = whole_from(n);
    return whole && inside(*whole);
}

namespace {

// A value as held: its text when that is all there is to it (empty, a text, no number), else its number.
struct held_value {
    variant v;
    std::optional<std::string> text;
    double n = 0;
};
held_value read_held(const VARIANT& value) {
    held_value r;
    if (failed(VariantCopyInd(&r.v, &value))) r.text = "?";
    else if (r.v.vt == VT_EMPTY) r.text = "";
    else if (r.v.vt == VT_BSTR) r.text = to_utf8(bstr_view(r.v.bstrVal));
    else if (auto n = number_in(r.v)) r.n = *n;
    else r.text = "?";
    return r;
}

}  // namespace

std::string value_type::readable(const VARIANT& value, std::string_view format) const {
    if (date_) return bare(value);  // a number's format does not apply to a date
    held_value r = read_held(value);
    if (r.text) return *r.text;
    if (format.empty())
        if (std::string labels = named(r.v); !labels.empty()) return labels;
    if (format.empty()) format = display_format_;
    if (general_without_precision(format)) return bare(r.v);
    if (!format.empty())
        if (auto s =
                printf_text(format, r.n * factor_, factor_ == 1 ? exact_integer_in(r.v) : std::nullopt, whole_ ? size_ : 8))
            return *s;
    return bare(r.v);
}

std::string value_type::readable_with_unit(const VARIANT& value) const {
    return readable(value) + (unit_.empty() ? "" : " " + unit_);
}

std::string value_type::named(const VARIANT& value) const {
    held_value r = read_held(value);
    if (r.text) return {};
    // A value that is no whole number (NaN, infinite, huge) names no label or bit.
    const std::optional<whole_number> whole = whole_in(r.v);
    if (!whole) return {};
    for (const choice& c : choices_)
        if (c.value == *whole) return c.label;
    std::string labels;
    for (const choice& b : bits_)
        if ((*whole & b.value) != 0) labels += (labels.empty() ? "" : ", ") + b.label;
    return labels;
}

std::string value_type::named_with_held(const VARIANT& value) const {
    std::string held = bare(value), label = named(value);
    return label.empty() || label == held ? held : label + " (" + held + ")";
}

std::string value_type::bare(const VARIANT& value) const {
    held_value r = read_held(value);
    if (r.text) return *r.text;
    // A value that is no date shows as the number it is, never as a made-up date.
    if (date_) return iso_date(r.n).value_or(value_type().bare(value) + " (not a date)");
    if (factor_ != 1) return number_text(r.n * factor_);
    if (auto exact = exact_integer_in(r.v)) return whole_text(*exact);
    const VARTYPE vt = r.v.vt;
    if (whole_ || (vt != VT_R4 && vt != VT_R8))
        if (auto whole = whole_from(r.n)) return whole_text(*whole);
    if (vt == VT_R4) return number_text(r.v.fltVal);
    return number_text(r.n);
}

}  // namespace host
