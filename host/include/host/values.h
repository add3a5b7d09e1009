// Values, one typed layer: the text a person or a script gives becomes a value through value_type::parse, and
// every value shown becomes text through value_type::show. Both go by the variable's description as it stands:
// its type, size, character set, limits, labels and display format, in the language the user reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comrt/comrt.h"
#include "hostapi/enums.h"

namespace host {

class item;
class object;

// The piece of a multilingual text in `language` ("|de|..." up to the next marker; "" or "en": the piece before
// the first marker), the English piece when the text has none in that language. The ".b." and ".e." markers
// around a stretch left untranscribed are taken out; the stretch stays. `language` is a code in lower case.
std::string in_language(std::u16string_view text, std::string_view language);
// The language codes of the pieces a text carries after its English one, in order ("fr", "de", ...).
std::vector<std::string> language_codes(std::u16string_view text);

// The number a VARIANT holds (by reference too); nothing for EMPTY, text and objects.
std::optional<double> number_in(const comrt::VARIANT& v);

class value_type {
public:
    // The variable as the library describes it now; null (or without a type): a value is read as it looks
    // (a number when it is one, else text) and shown as the runtime shows it.
    explicit value_type(const item* variable, std::string language = {});
    // A method's local of type Single.
    static value_type single_local();

    // What an entry takes: text, a choice among labels (an enumeration's or an INDEX's), or a number.
    bool is_text() const { return text_; }
    bool is_number() const { return !text_ && choices_.empty(); }
    struct choice {
        std::int64_t value;
        std::string label;
    };
    const std::vector<choice>& choices() const { return choices_; }
    // What a number entry or a text entry accepts: "a whole number 0 to 63", "a number -10 to 10 or 20 to 30",
    // "text of up to 8 characters"; "" when anything is taken.
    std::string accepts() const;

    // The value the text stands for, or why the variable cannot hold it. Numbers are decimal (no hexadecimal,
    // nan or inf); whole-number types take whole numbers within their size and sign; every type takes only
    // what its minimum and maximum values admit (a lone one counts). Texts are counted in characters and
    // checked against the type's character set (PACKED_ASCII upper-cases letters first). A choice is not read
    // here: its entry is the option's index.
    struct entry {
        std::optional<comrt::variant> value;
        std::string refusal;
    };
    entry parse(std::string_view text) const;
    // Whether a number is one the variable holds (whole where its type is, within its type's range and limits).
    bool holds(double n) const;
    // The same, or std::invalid_argument with the refusal.
    comrt::variant read(std::string_view text) const;

    // The value as a host shows it: an enumeration (or INDEX) by its label, a bit enumeration by the labels of
    // its bits set, a text as itself, a number by `format` (a printf conversion such as "5.2f" or "%d",
    // applied by the value's own type) or else the variable's display format, else in its shortest form. A general
    // conversion without a precision ("%G", every numeric variable's default) shows the shortest form too.
    std::string show(const comrt::VARIANT& v, std::string_view format = {}) const;
    // The value by its type alone, as a device holds it: a whole number whole, a floating value in its
    // shortest form, a text as itself; no labels, no display format.
    std::string bare(const comrt::VARIANT& v) const;

private:
    value_type() = default;
    bool inside(double n) const;
    std::string ranges_text() const;
    std::string limit_text(double n) const;  // "0 to 63", "-10 to 10 or 20 to 30"
    std::optional<hostapi::VariableType> type_;
    std::int32_t size_ = 0;
    bool text_ = false;
    bool whole_ = false;
    double low_ = 0, high_ = 0;                      // the type's own range (numbers)
    std::vector<std::pair<double, double>> ranges_;  // the variable's MIN/MAX pairs within it; empty: none
    std::vector<choice> choices_;
    std::vector<choice> bits_;  // a bit enumeration's labels by mask
    std::string display_format_;
    std::string language_;
};

}  // namespace host
