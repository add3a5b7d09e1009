// The entry builtins of a method run, which ask the user and check the answer against what the host can hold,
// and the text of a prompt with its placeholders filled.
#include <cmath>
#include <limits>

#include "host/builtins.h"
#include "host/values.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

std::vector<std::string> split_options(std::u16string_view options) {
    std::vector<std::string> r;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = options.find(u';', start);
        r.push_back(to_utf8(options.substr(start, end == std::u16string_view::npos ? end : end - start)));
        if (end == std::u16string_view::npos) return r;
        start = end + 1;
    }
}

// The answer quoted as a refusal shows it, then why.
std::string refusal(const std::string& answer, const std::string& why) { return "\"" + escaped(answer) + "\": " + why; }

// Enter or "ok": the answer that keeps, refused where there is nothing to keep.
std::string keep_refused(const std::string& why) { return "Enter (ok): " + why; }

// The option of `count` an answer picks: a whole number is its index, any other text the option it names
// (`named`, compared as labels are); nothing when it picks none.
template <class Named>
std::optional<std::size_t> picked(const host::answer& a, std::size_t count, Named named) {
    const auto index = static_cast<std::size_t>(a.choice);
    if (a.choice >= 0) return index < count ? std::optional(index) : std::nullopt;
    if (decimal_integer(a.value)) return std::nullopt;
    return named(a.value);
}

// Why an answer picks none of `count` options.
std::string no_option(const host::answer& a, std::size_t count) {
    const std::string range = "0 to " + std::to_string(count - 1);
    return refusal(a.value, decimal_integer(a.value) ? "not one of " + range
                                                     : "neither one of " + range + " nor the text of an option");
}

bool confirms(const host::answer& a) {
    std::string lower;
    for (char c : a.value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.keep || lower.empty() || lower == "ok" || lower == "y" || lower == "yes";
}

}  // namespace

std::string builtins::fill(std::u16string_view text, const VARIANT* ids) {
    std::string out;
    std::size_t i = 0;
    // The value a placeholder stands for, or nothing when it cannot be found.
    auto lookup = [&](std::u16string_view key, std::string_view format) -> std::optional<std::string> {
        bool digits = !key.empty();
        for (char16_t c : key) digits = digits && c >= u'0' && c <= u'9';
        if (digits) {
            if (!ids || key.size() > 4) return std::nullopt;
            if ((ids->vt & ~VT_BYREF) != (VT_ARRAY | VT_I4)) return std::nullopt;
            SAFEARRAY* a = (ids->vt & VT_BYREF) ? (ids->pparray ? *ids->pparray : nullptr) : ids->parray;
            LONG index = std::stol(to_utf8(key)), id = 0;
            if (!a || failed(SafeArrayGetElement(a, &index, &id))) return std::nullopt;
            if (id < std::numeric_limits<SHORT>::min() || id > std::numeric_limits<SHORT>::max()) return std::nullopt;
            std::u16string name = host_.variable_name(static_cast<SHORT>(id));
            if (name.empty()) return std::nullopt;
            variant v = host_.value(name);
            return host_.type_of(name).readable(v, format);
        }
        if (locals_.empty() || !locals_.back()) return std::nullopt;
        variant k(key), v;
        if (failed(locals_.back()->Item(&k, &v))) return std::nullopt;
        return value_type().readable(v, format);
    };
    while (i < text.size()) {
        std::size_t pct = text.find(u'%', i);
        out += to_utf8(text.substr(i, pct == std::u16string_view::npos ? pct : pct - i));
        if (pct == std::u16string_view::npos) break;
        // "%{key}" or "%[format]{key}"
        std::size_t j = pct + 1;
        std::string format;
        if (j < text.size() && text[j] == u'[') {
            std::size_t close = text.find(u']', j);
            if (close != std::u16string_view::npos) {
                format = to_utf8(text.substr(j + 1, close - j - 1));
                j = close + 1;
            }
        }
        std::size_t close = j < text.size() && text[j] == u'{' ? text.find(u'}', j) : std::u16string_view::npos;
        std::optional<std::string> v;
        if (close != std::u16string_view::npos) v = lookup(text.substr(j + 1, close - j - 1), format);
        if (v) {
            out += *v;
            i = close + 1;
        } else {
            out += '%';
            i = pct + 1;
        }
    }
    return out;
}

HRESULT builtins::acknowledge(BSTR Prompt, VARIANT* Ids, LONG* result) {
    if (auto hr = call("IDDBuiltins.acknowledge", Prompt, Ids); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        prompt p;
        p.text = fill(bstr_view(Prompt), Ids);
        for (;;) {
            host::answer a = ask(p);
            if (a.abort) {
                *result = aborted_here;
                return;
            }
            if (confirms(a)) break;
            p.refused = refusal(a.value, std::string("Enter, ok, y or yes goes on; ") + abort_words + " aborts");
        }
        *result = done;
    });
}

// The variable's description decides what is asked: a choice among an enumeration's labels or an INDEX's
// elements, text for a text variable, a number within the type's range and the variable's limits otherwise.
// An answer that does not fit is refused and the value asked for again; the variable keeps its value until an
// answer fits.
HRESULT builtins::get_dev_var_value(BSTR Prompt, VARIANT* Ids, BSTR VariableName, LONG* result) {
    if (auto hr = call("IDDBuiltins.get_dev_var_value", Prompt, Ids, VariableName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        std::u16string name(bstr_view(VariableName));
        variant current = host_.value(name);
        const value_type type = host_.type_with_unit(name);
        prompt p;
        p.what = prompt::kind::device_value;
        p.text = fill(bstr_view(Prompt), Ids);
        p.variable = to_utf8(name);
        p.label = type.label().empty() ? p.variable : type.label();
        p.unit = type.unit();
        p.current = type.readable(current);
        for (const auto& c : type.choices()) p.options.push_back(c.label);
        p.text_entry = type.is_text();
        if (p.options.empty()) p.limits = type.accepts();
        for (;;) {
            host::answer a = ask(p);
            if (a.abort) {
                *result = aborted_here;
                return;
            }
            // Keeping needs a value to keep: the library would send the variable without one.
            if (a.keep || (a.value.empty() && p.options.empty())) {
                if (current.vt != VT_EMPTY) break;
                p.refused = keep_refused("there is no current value to keep; type one");
                continue;
            }
            if (!p.options.empty()) {
                auto chosen = picked(a, p.options.size(), [&](std::string_view t) { return type.choice_named(t); });
                if (!chosen) {
                    p.refused = no_option(a, p.options.size());
                    continue;
                }
                host_.assign(name, variant(static_cast<LONG>(type.choices()[*chosen].value)));
                break;
            }
            value_type::entry e = type.parse(a.value);
            if (!e.value) {
                p.refused = refusal(a.value, e.refusal);
                continue;
            }
            host_.assign(name, *e.value);
            break;
        }
        *result = done;
    });
}

HRESULT builtins::get_local_var_value(BSTR Prompt, VARIANT* Ids, VARIANT* Local, LONG* result) {
    if (auto hr = call("IDDBuiltins.get_local_var_value", Prompt, Ids, Local); failed(hr)) return hr;
    if (!result) return E_POINTER;
    if (!Local || Local->vt != (VT_BYREF | VT_R4) || !Local->pfltVal) return DISP_E_TYPEMISMATCH;
    return guarded([&] {
        const value_type single = value_type::single_local();
        prompt p;
        p.what = prompt::kind::local_value;
        p.text = fill(bstr_view(Prompt), Ids);
        p.current = single.readable(*Local);
        p.limits = single.accepts();
        for (;;) {
            host::answer a = ask(p);
            if (a.abort) {
                *result = aborted_here;
                return;
            }
            if (a.keep || a.value.empty()) break;
            value_type::entry e = single.parse(a.value);
            if (!e.value) {
                p.refused = refusal(a.value, e.refusal);
                continue;
            }
            *Local->pfltVal = e.value->fltVal;
            break;
        }
        *result = done;
    });
}

HRESULT builtins::select_from_list(BSTR Prompt, VARIANT* Ids, BSTR Options, LONG* result) {
    if (auto hr = call("IDDBuiltins.select_from_list", Prompt, Ids, Options); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        prompt p;
        p.what = prompt::kind::select;
        p.text = fill(bstr_view(Prompt), Ids);
        p.options = split_options(bstr_view(Options));
        for (;;) {
            host::answer a = ask(p);
            if (a.abort) {
                *result = aborted_here;
                return;
            }
            // A list has no current choice: Enter picks none.
            if (!a.keep)
                if (auto chosen =
                        picked(a, p.options.size(), [&](std::string_view t) { return option_named(p.options, t); })) {
                    *result = static_cast<LONG>(*chosen);
                    return;
                }
            p.refused = a.keep ? keep_refused("a list has no current choice; type one of 0 to " +
                                              std::to_string(p.options.size() - 1))
                               : no_option(a, p.options.size());
        }
    });
}

}  // namespace host
