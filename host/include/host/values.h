// Values, one typed layer: the text a person or a script gives becomes a value through value_type::parse, and
// every value shown becomes the text a person reads through value_type::readable. Both go by the variable's
// description as it stands: its type, size, character set, limits, labels and display format, in the language
// the user reads.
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

// The number a VARIANT holds (by reference too); nothing for text and objects. An EMPTY value reads as `empty`:
// nothing, unless the reader counts a variable without a value as a number (the builtins and limits: 0).
std::optional<double> number_in(const comrt::VARIANT& v, std::optional<double> empty = std::nullopt);
// The same as a whole number, a fraction cut toward zero; nothing for EMPTY and past what 64 bits hold.
std::optional<std::int64_t> integer_in(const comrt::VARIANT& v);

// Text read as it looks, where nothing is known of the variable. "true"/"false" as BOOL, a decimal integer as I2
// (I4 when it needs more, R8 past that), another decimal number as R8; nothing for any other text.
std::optional<comrt::variant> number_from_text(std::string_view text);
// A number as above, else the text as a string, as it stands.
comrt::variant value_from_text(const std::string& text);

// The first of a list's `options` that `text` names, compared as labels are (case folded; blanks around an option
// are no part of its text); nothing when none does.
std::optional<std::size_t> option_named(const std::vector<std::string>& options, std::string_view text);

// A label of a value: an enumeration's value, an INDEX's element, or a bit enumeration's mask.
struct choice {
    std::int64_t value;
    std::string label;    // in the user's language
    std::string english;  // the English label, where the user reads another language; else ""
};

// Everything the layer reads and shows a value by: the variable as the library describes it now, in the user's
// language. A host builds it from the variable (see describe) and adds what only the host knows (the unit of a
// unit relation).
struct value_description {
    std::optional<hostapi::VariableType> type;  // none: a value is read as it looks and shown as the runtime shows it
    std::optional<std::int32_t> size;           // bytes, or characters of a text; none: the type's own
    // The MIN/MAX pairs by index; a side without a value is bounded by the type's range.
    struct range {
        std::optional<comrt::variant> min, max;
    };
    std::vector<range> ranges;
    std::vector<choice> labels;  // an enumeration's values or an INDEX's elements, by their descriptions
    std::vector<choice> bits;    // a bit enumeration's masks
    std::string label;           // the variable's own label ("" when it has none)
    std::string unit;            // the unit of its value ("" when it has none)
    std::string display_format;
    comrt::variant scaling_factor;  // EMPTY: none
};

// The description of the variable as its item holds it now (its type info, with the array an INDEX indexes),
// labels in `language`; no unit (the host adds it). Null, or a variable without a type: nothing is known.
value_description describe(const item* variable, std::string_view language);

// A whole number held exactly: every 8-byte value, signed or not, and a limit past them.
__extension__ typedef __int128 whole_number;

class value_type {
public:
    // Nothing known: a value is read as it looks (a number when it is one, else text) and shown as the runtime
    // shows it.
    value_type() = default;
    explicit value_type(value_description d);
    // A method's local of type Single.
    static value_type single_local();

    // Whether an entry takes text (else a choice among labels, a number or a date).
    bool is_text() const { return text_; }
    using choice = host::choice;
    const std::vector<choice>& choices() const { return choices_; }
    // The index in choices() of the choice `text` names by its label in the user's language, else in English; case
    // folded as Unicode folds it. Nothing when it names none.
    std::optional<std::size_t> choice_named(std::string_view text) const;
    std::optional<hostapi::VariableType> type() const { return type_; }
    // The variable's label, else "".
    const std::string& label() const { return label_; }
    const std::string& unit() const { return unit_; }
    // What a number entry or a text entry accepts: "a whole number 0 to 63", "a number -10 to 10 or 20 to 30",
    // "a number" (a FLOAT without limits of its own), "text of up to 8 characters", "a date YYYY-MM-DD, 1900-01-01
    // to 2155-12-31"; "" when anything is taken.
    std::string accepts() const;

    // The value the text stands for, or why the variable cannot hold it. Numbers are decimal (no hexadecimal,
    // nan or inf) and decided on the digits typed, at any magnitude: whole-number types take whole numbers within
    // their size and sign, exactly (8 bytes as I8 or UI8); a FLOAT takes the text rounded once to its own precision
    // (refused where that is 0 and the text is not), compared with its limits at that precision; every type takes only
    // what its minimum and maximum values admit (a lone one counts). Texts are counted in characters and
    // checked against the type's character set (PACKED_ASCII upper-cases letters first). An enumeration's (or
    // INDEX's) value is taken by its label too, in any case (choice_named); at a prompt a choice's entry is the
    // option's index or its label.
    // A 3-byte DATE takes a date YYYY-MM-DD that exists, 1900-01-01 to 2155-12-31, and no number.
    struct entry {
        std::optional<comrt::variant> value;
        std::string refusal;
    };
    entry parse(std::string_view text) const;
    // The text a setting gives (NAME=VALUE, a device line), as parse reads it for this variable: quotes around
    // it taken off where it may be text, so that it can start or end with blanks (a text variable's, and one's of
    // which nothing is known); a number or a label keeps them, and is refused as it came. The one place where
    // quotes come off.
    std::string setting_text(std::string_view given) const;
    // Whether a number is one the variable holds (whole where its type is, within its type's range and limits).
    bool holds(double n) const;

    // The text a person reads of the value, a number as held value × scaling factor (JSON and the trace keep the
    // held value): an enumeration (or INDEX) by its label, a bit enumeration by the labels of
    // its bits set, a text as itself, a number by `format` (a printf conversion such as "5.2f" or "%d",
    // applied by the value's own type) or else the variable's display format, else in its shortest form. A general
    // conversion without a precision ("%G", every numeric variable's default) shows the shortest form too.
    // A 3-byte DATE shows as bare shows it, whatever the format.
    std::string readable(const comrt::VARIANT& v, std::string_view format = {}) const;
    // The same followed by the variable's unit, where it has one.
    std::string readable_with_unit(const comrt::VARIANT& v) const;
    // What the value is called: an enumeration's (or INDEX's) label, the labels of a bit enumeration's bits set;
    // "" for a value without one.
    std::string named(const comrt::VARIANT& v) const;
    // The value by what it is called with the value held after it, "label (held)"; the held value alone (bare)
    // where it is called nothing, or only the held value itself.
    std::string named_with_held(const comrt::VARIANT& v) const;
    // The value by its type alone: a whole number whole, a floating value in its shortest form, a text as
    // itself; no labels, no display format. Scaled values show in the shortest form of held value × factor.
    // A 3-byte DATE as YYYY-MM-DD; a value that is no date as its number followed by "(not a date)".
    std::string bare(const comrt::VARIANT& v) const;

private:
    entry parse_text(std::string_view text) const;
    entry parse_number(std::string_view text) const;
    entry parse_date(std::string_view text) const;
    bool inside(whole_number n) const;
    bool inside(double n) const;      // a FLOAT's value at the variable's own precision
    std::string ranges_text() const;  // "0 to 63", "-10 to 10 or 20 to 30"
    std::string limit_text(whole_number n) const;
    std::string limit_text(double n) const;
    // The type's own range and the variable's MIN/MAX pairs within it (empty: none).
    template <class T>
    struct bounds {
        std::pair<T, T> own{};
        std::vector<std::pair<T, T>> limits;
    };
    std::optional<hostapi::VariableType> type_;
    std::int32_t size_ = 0;
    bool text_ = false;
    bool whole_ = false;
    bool date_ = false;  // HART's 3-byte date: day, month and year - 1900, shown and typed as YYYY-MM-DD
    bounds<whole_number> wholes_;  // a whole type's, exactly
    bounds<double> reals_;         // a FLOAT's, at the variable's own precision
    std::vector<choice> choices_;
    std::vector<choice> bits_;  // a bit enumeration's labels by mask
    double factor_ = 1;  // the scaling factor: a person reads and types the held value times it
    std::string label_;
    std::string unit_;
    std::string display_format_;
};

}  // namespace host
