// The builtins object of a method run: what the library's method bodies call to talk to the user and the
// device, and the run's aborted flag and abort-method list.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "host/method_run.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// The result of a prompt or send builtin: 0 done, -1 when the user aborted at the prompt.
constexpr LONG done = 0;
constexpr LONG aborted_here = -1;

// A number for the builtins: a variable without a value counts as 0.
std::optional<double> number_of(const VARIANT& value) { return value.vt == VT_EMPTY ? 0.0 : number_in(value); }

bool is_text(const VARIANT& v) { return (v.vt & VT_TYPEMASK) == VT_BSTR; }

// A whole number or a decimal number, nothing else around it.
std::optional<double> parse_number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (*end != 0 || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The value entered for a device variable, of the kind the variable holds now.
variant entered_value(const std::string& text, const VARIANT& current) {
    if (is_text(current)) return variant(std::u16string_view(to_utf16(text)));
    auto d = parse_number(text);
    if (!d) throw hresult_error(DISP_E_TYPEMISMATCH);
    if ((current.vt & VT_TYPEMASK) == VT_R4) {
        if (std::fabs(*d) > std::numeric_limits<float>::max()) throw hresult_error(DISP_E_OVERFLOW);
        return variant(static_cast<float>(*d));
    }
    bool whole = std::trunc(*d) == *d && std::fabs(*d) <= std::numeric_limits<LONG>::max();
    if (whole && (current.vt & VT_TYPEMASK) != VT_R8) return variant(static_cast<LONG>(*d));
    return variant(*d);
}

// A printf format of a placeholder: flags, width, precision and one floating or integer conversion.
bool valid_format(std::string_view f) {
    std::size_t i = 0;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) ++i;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    if (i < f.size() && f[i] == '.') {
        ++i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    }
    return i + 1 == f.size() && std::string_view("feEgGd").find(f[i]) != std::string_view::npos;
}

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

// The piece of a multilingual text in `language` ("|de|..." up to the next marker), the English piece (before
// the first marker) when the text has none in that language.
std::string in_language(std::u16string_view text, const std::string& language) {
    auto marker_at = [&](std::size_t i) { return i + 3 < text.size() && text[i] == u'|' && text[i + 3] == u'|'; };
    std::size_t first = text.size();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (marker_at(i)) {
            first = i;
            break;
        }
    if (!language.empty() && language != "en")
        for (std::size_t i = first; i < text.size(); ++i) {
            if (!marker_at(i) || to_utf8(text.substr(i + 1, 2)) != language) continue;
            std::size_t end = i + 4;
            while (end < text.size() && !marker_at(end)) ++end;
            return to_utf8(text.substr(i + 4, end - i - 4));
        }
    return to_utf8(text.substr(0, first));
}

const object* type_of(const item* variable) {
    return variable ? object_of(variable->props().object("TypeInfo")) : nullptr;
}
std::optional<VariableType> type_code(const object* type) {
    auto t = type ? type->props().integer("Type") : std::nullopt;
    return t ? std::optional(static_cast<VariableType>(*t)) : std::nullopt;
}

// The values a variable offers by label: an enumeration's entries, an INDEX's elements, in their order.
std::vector<std::pair<std::int64_t, std::string>> offered(const item* variable, const std::string& language) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    const object* type = type_of(variable);
    auto t = type_code(type);
    if (t == VariableType::ENUMERATED) {
        if (const auto* entries = type->props().entries("EnumValues"))
            for (const auto& [key, v] : *entries) {
                auto* p = std::get_if<com_ptr<IUnknown>>(&v);
                const object* e = p ? object_of(p->get()) : nullptr;
                const std::u16string* d = e ? e->props().text("Description") : nullptr;
                out.emplace_back(key, d ? in_language(*d, language) : std::to_string(key));
            }
    } else if (t == VariableType::INDEX) {
        auto* array = object_of(type->props().object("IndexedArray"));
        auto* elements = array ? object_as<list_base>(array->props().object("Elements")) : nullptr;
        auto* indexes = object_as<list_base>(type->props().object("IndexValues"));
        for (std::size_t i = 0; indexes && i < indexes->size(); ++i) {
            auto n = number_of(indexes->elements()[i]);
            if (!n) continue;
            std::string label = std::to_string(static_cast<std::int64_t>(*n));
            for (std::size_t k = 0; elements && k < elements->size(); ++k) {
                const object* e = elements->element(k);
                const std::u16string* d = e ? e->props().text("Description") : nullptr;
                if (e && d && e->props().integer("Index") == static_cast<std::int32_t>(*n)) label = in_language(*d, language);
            }
            out.emplace_back(static_cast<std::int64_t>(*n), std::move(label));
        }
    }
    return out;
}

// The limits of a numeric variable: its type's range for its size, narrowed to the MIN/MAX pairs it has
// (a value must lie in one of the pairs).
struct number_limits {
    bool whole = false;
    double low = -std::numeric_limits<float>::max(), high = std::numeric_limits<float>::max();
    std::vector<std::pair<double, double>> ranges;

    bool admits(double d) const {
        if (!(d >= low && d <= high) || (whole && std::trunc(d) != d)) return false;
        if (ranges.empty()) return true;
        for (auto [a, b] : ranges)
            if (d >= a && d <= b) return true;
        return false;
    }
    std::string text() const {
        auto shown = [](double d) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.10g", d);
            return std::string(buf);
        };
        std::string out;
        for (auto [a, b] : ranges.empty() ? std::vector<std::pair<double, double>>{{low, high}} : ranges)
            out += (out.empty() ? "" : " or ") + shown(a) + " to " + shown(b);
        return (whole ? "a whole number " : "a number ") + out;
    }
};

number_limits limits_of(const object* type) {
    number_limits l;
    auto t = type_code(type);
    std::int32_t size = type->props().integer("Size").value_or(4);
    if (t == VariableType::INTEGER || t == VariableType::UNSIGNED_INTEGER) {
        l.whole = true;
        double span = std::ldexp(1.0, 8 * std::clamp(size, 1, 4));
        l.low = t == VariableType::INTEGER ? -span / 2 : 0;
        l.high = t == VariableType::INTEGER ? span / 2 - 1 : span - 1;
    }
    const auto* mins = type->props().entries("MinValue");
    const auto* maxs = type->props().entries("MaxValue");
    for (std::size_t i = 0; mins && maxs && i < mins->size(); ++i) {
        auto* lo = std::get_if<variant>(&(*mins)[i].second);
        const value* hi_v = type->props().get_at("MaxValue", (*mins)[i].first);
        auto* hi = hi_v ? std::get_if<variant>(hi_v) : nullptr;
        auto a = lo ? number_of(*lo) : std::nullopt;
        auto b = hi ? number_of(*hi) : std::nullopt;
        if (a && b) l.ranges.emplace_back(std::max(*a, l.low), std::min(*b, l.high));
    }
    return l;
}

}  // namespace

const char* kind_name(prompt::kind k) {
    switch (k) {
    case prompt::kind::acknowledge: return "acknowledge";
    case prompt::kind::delay: return "delay";
    case prompt::kind::device_value: return "device_value";
    case prompt::kind::local_value: return "local_value";
    case prompt::kind::select: return "select";
    case prompt::kind::status: return "status";
    }
    return "?";
}

builtins::builtins(method_host& host, std::u16string method) : host_(host), method_(std::move(method)) {}

host::answer builtins::ask(prompt p) {
    host::answer a = host_.user().ask(p);
    if (a.abort) aborted_ = true;
    return a;
}

// ---- prompts --------------------------------------------------------------------------------------------------

std::string builtins::value_text(const VARIANT& v, std::string_view format, const item* variable) {
    const object* type = type_of(variable);
    auto t = type_code(type);
    auto n = number_of(v);
    std::string display_format;  // owns the variable's own format while `format` views it
    if (format.empty() && type && n && v.vt != VT_EMPTY) {
        // A value no 64-bit integer holds (NaN, infinite, huge) names no label or bit.
        const bool fits = std::isfinite(*n) && std::fabs(*n) < 9.0e18;
        std::int64_t whole = fits ? static_cast<std::int64_t>(*n) : 0;
        if (fits && (t == VariableType::ENUMERATED || t == VariableType::INDEX))
            for (const auto& [value, label] : offered(variable, host_.language()))
                if (value == whole) return label;
        if (fits && t == VariableType::BIT_ENUMERATED) {
            std::string labels;
            if (const auto* bits = type->props().entries("BitEnumValues"))
                for (const auto& [mask, entry] : *bits) {
                    auto* p = std::get_if<com_ptr<IUnknown>>(&entry);
                    const object* e = p ? object_of(p->get()) : nullptr;
                    const std::u16string* d = e ? e->props().text("Description") : nullptr;
                    if (d && (whole & mask) != 0) labels += (labels.empty() ? "" : ", ") + in_language(*d, host_.language());
                }
            if (!labels.empty()) return labels;
        }
        if (const std::u16string* display = type->props().text("DisplayFormat")) {
            display_format = to_utf8(*display);
            format = display_format;
        }
    }
    std::string f(format);
    if (f.starts_with('%')) f.erase(0, 1);
    if (!f.empty() && n && valid_format(f)) {
        char buf[64];
        if (f.back() == 'd') std::snprintf(buf, sizeof buf, ("%" + f).c_str(), static_cast<long long>(*n));
        else std::snprintf(buf, sizeof buf, ("%" + f).c_str(), *n);
        return buf;
    }
    bstr s;
    if (failed(VariantToString(&v, s.put()))) return "?";
    return s.utf8();
}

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
            return value_text(host_.value(name), format, host_.variable(name));
        }
        if (locals_.empty() || !locals_.back()) return std::nullopt;
        variant k(key), v;
        if (failed(locals_.back()->Item(&k, &v))) return std::nullopt;
        return value_text(v, format);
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
        *result = ask(std::move(p)).abort ? aborted_here : done;
    });
}

HRESULT builtins::delay(SHORT Seconds, BSTR Prompt, VARIANT* Ids) {
    if (auto hr = call("IDDBuiltins.delay", Seconds, Prompt, Ids); failed(hr)) return hr;
    return guarded([&] {
        prompt p;
        p.what = prompt::kind::delay;
        p.seconds = Seconds;
        p.text = fill(bstr_view(Prompt), Ids);
        ask(std::move(p));
    });
}

HRESULT builtins::display_response_status(SHORT Command, SHORT Code) {
    if (auto hr = call("IDDBuiltins.display_response_status", Command, Code); failed(hr)) return hr;
    return guarded([&] {
        prompt p;
        p.what = prompt::kind::status;
        p.text = to_utf8(host_.response_text(Command, Code));
        ask(std::move(p));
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
        const item* variable = host_.variable(name);
        const object* type = type_of(variable);
        auto t = type_code(type);
        prompt p;
        p.what = prompt::kind::device_value;
        p.text = fill(bstr_view(Prompt), Ids);
        p.variable = to_utf8(name);
        p.current = current.vt == VT_EMPTY ? "" : value_text(current, {}, variable);
        auto choices = offered(variable, host_.language());
        for (const auto& c : choices) p.options.push_back(c.second);
        bool text = t ? (t == VariableType::ASCII || t == VariableType::PACKED_ASCII) : is_text(current);
        p.numeric = !text && choices.empty();
        std::optional<number_limits> limits;
        std::int32_t text_size = type ? type->props().integer("Size").value_or(0) : 0;
        if (p.numeric && type && t != VariableType::DATE) {
            limits = limits_of(type);
            p.limits = limits->text();
        } else if (text && text_size > 0) {
            p.limits = "text of up to " + std::to_string(text_size) + " characters";
        }
        for (;;) {
            host::answer a = ask(p);
            if (a.abort) {
                *result = aborted_here;
                return;
            }
            if (!choices.empty()) {
                if (a.choice < 0 || static_cast<std::size_t>(a.choice) >= choices.size()) {
                    p.refused = "not one of the choices";
                    continue;
                }
                if (!a.keep) host_.assign(name, variant(static_cast<LONG>(choices[a.choice].first)));
                break;
            }
            if (a.value.empty()) break;
            if (text) {
                if (text_size > 0 && to_utf16(a.value).size() > static_cast<std::size_t>(text_size)) {
                    p.refused = "longer than " + std::to_string(text_size) + " characters";
                    continue;
                }
                host_.assign(name, variant(std::u16string_view(to_utf16(a.value))));
                break;
            }
            auto d = parse_number(a.value);
            if (!d) {
                p.refused = "not a number";
                continue;
            }
            if (limits && !limits->admits(*d)) {
                p.refused = "outside " + limits->text();
                continue;
            }
            if (t == VariableType::FLOAT) host_.assign(name, variant(static_cast<float>(*d)));
            else if (limits && limits->whole) host_.assign(name, variant(static_cast<LONG>(*d)));
            else host_.assign(name, entered_value(a.value, current));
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
        prompt p;
        p.what = prompt::kind::local_value;
        p.text = fill(bstr_view(Prompt), Ids);
        p.current = value_text(*Local);
        host::answer a = ask(std::move(p));
        if (!a.abort && !a.value.empty()) {
            auto d = parse_number(a.value);
            if (!d) throw hresult_error(DISP_E_TYPEMISMATCH);
            if (std::fabs(*d) > std::numeric_limits<float>::max()) throw hresult_error(DISP_E_OVERFLOW);
            *Local->pfltVal = static_cast<float>(*d);
        }
        *result = a.abort ? aborted_here : done;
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
        std::size_t count = p.options.size();
        host::answer a = ask(std::move(p));
        if (a.abort) {
            *result = aborted_here;
            return;
        }
        if (a.choice < 0 || static_cast<std::size_t>(a.choice) >= count) throw hresult_error(E_INVALIDARG);
        *result = a.choice;
    });
}

// ---- abort --------------------------------------------------------------------------------------------------

HRESULT builtins::get_Aborted(VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.get_Aborted"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    // A Ctrl-C between prompts aborts here; outside a run nobody answers, and nothing interrupts.
    if (!aborted_) try {
            aborted_ = host_.user().interrupted();
        } catch (...) {
        }
    *result = aborted_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT builtins::process_abort() {
    if (auto hr = call("IDDBuiltins.process_abort"); failed(hr)) return hr;
    aborted_ = true;
    return S_OK;
}

// A new list of new method references, in list order: what the library holds of it is its own.
HRESULT builtins::get_AbortMethods(IDispatch** result) {
    if (auto hr = call("IDDBuiltins.get_AbortMethods"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        nested own_work;
        auto list = make_object<item_ref_list>();
        for (const std::u16string& name : abort_methods_) {
            auto ref = make_object<item_ref>();
            bstr n(name);
            BSTR raw_name = n.get();
            LONG kind = value_of(ItemKind::METHOD);
            check(ref->Init(&raw_name, &kind));
            IDDItemRef* raw = ref.get();
            LONG zero = 0;
            check(list->Add(&raw, &zero, &zero));
        }
        *result = static_cast<IDDItemRefList*>(list.detach());
    });
}

HRESULT builtins::add_abort_method(BSTR MethodName, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.add_abort_method", MethodName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        abort_methods_.emplace_back(bstr_view(MethodName));
        *result = VARIANT_TRUE;
    });
}

HRESULT builtins::remove_abort_method(BSTR MethodName, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.remove_abort_method", MethodName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    auto it = std::find(abort_methods_.begin(), abort_methods_.end(), bstr_view(MethodName));
    *result = it != abort_methods_.end() ? VARIANT_TRUE : VARIANT_FALSE;
    if (it != abort_methods_.end()) abort_methods_.erase(it);
    return S_OK;
}

HRESULT builtins::remove_all_abort_methods() {
    if (auto hr = call("IDDBuiltins.remove_all_abort_methods"); failed(hr)) return hr;
    abort_methods_.clear();
    return S_OK;
}

// ---- response handling ----------------------------------------------------------------------------------------

HRESULT builtins::SetResponseMaskHandling1(BYTE Mask, LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseMaskHandling1", Mask, Action); failed(hr)) return hr;
    return guarded([&] { props().set_at("ResponseMaskHandling1", Mask, Action); });
}
HRESULT builtins::SetResponseHandling1(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling1", Action); failed(hr)) return hr;
    return store("ResponseHandling1", Action);
}
HRESULT builtins::SetResponseHandling2(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling2", Action); failed(hr)) return hr;
    return store("ResponseHandling2", Action);
}
HRESULT builtins::SetResponseMaskHandling2(BYTE Mask, LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseMaskHandling2", Mask, Action); failed(hr)) return hr;
    return guarded([&] { props().set_at("ResponseMaskHandling2", Mask, Action); });
}
HRESULT builtins::SetResponseHandling3(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling3", Action); failed(hr)) return hr;
    return store("ResponseHandling3", Action);
}
HRESULT builtins::SetResponseHandling4(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling4", Action); failed(hr)) return hr;
    return store("ResponseHandling4", Action);
}

// ---- device variables -----------------------------------------------------------------------------------------

// An unsigned integer variable holds values that 16 bits cannot carry (the 4-byte burst update periods): such a
// value is handed out by ivar_value as a token, and the token assigned back to an unsigned integer variable
// gives that variable the value exactly. Tokens are -1, -2, ... in the order the values were first handed out
// in this run, one per distinct value; no unsigned variable holds a negative value, so a token never stands
// for a value of its own there. A token assigned to any other variable is the plain number it is.
HRESULT builtins::iassign(BSTR VariableName, SHORT Value, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.iassign", VariableName, Value); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        std::u16string_view name = bstr_view(VariableName);
        std::size_t token = Value < 0 ? static_cast<std::size_t>(-(Value + 1)) : large_values_.size();
        const object* type = token < large_values_.size() ? type_of(host_.variable(name)) : nullptr;
        if (type_code(type) == VariableType::UNSIGNED_INTEGER) {
            const variant& exact = large_values_[token];
            if (!limits_of(type).admits(number_of(exact).value_or(-1))) throw hresult_error(DISP_E_OVERFLOW);
            host_.assign(name, exact);
        } else {
            host_.assign(name, variant(Value));
        }
        *result = VARIANT_TRUE;
    });
}

// A 16-bit view of the value: a fraction rounds to the nearest integer, a text is a type mismatch. A whole value
// outside 16 bits is an unsigned integer variable's token (see iassign), or else an overflow; so is the 32769th
// distinct value of one run.
HRESULT builtins::ivar_value(BSTR VariableName, SHORT* result) {
    if (auto hr = call("IDDBuiltins.ivar_value", VariableName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        std::u16string_view name = bstr_view(VariableName);
        variant v = host_.value(name);
        auto n = number_of(v);
        if (!n) throw hresult_error(DISP_E_TYPEMISMATCH);
        double r = std::nearbyint(*n);
        if (r >= std::numeric_limits<SHORT>::min() && r <= std::numeric_limits<SHORT>::max()) {
            *result = static_cast<SHORT>(r);
            return;
        }
        if (r != *n || type_code(type_of(host_.variable(name))) != VariableType::UNSIGNED_INTEGER)
            throw hresult_error(DISP_E_OVERFLOW);
        auto same = std::find_if(large_values_.begin(), large_values_.end(),
                                 [&](const variant& held) { return number_of(held) == n; });
        if (same == large_values_.end()) {
            if (large_values_.size() > static_cast<std::size_t>(std::numeric_limits<SHORT>::max()))
                throw hresult_error(DISP_E_OVERFLOW);
            same = large_values_.insert(large_values_.end(), std::move(v));
        }
        *result = static_cast<SHORT>(-1 - (same - large_values_.begin()));
    });
}

HRESULT builtins::fassign(BSTR VariableName, float Value, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.fassign", VariableName, Value); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        host_.assign(bstr_view(VariableName), variant(Value));
        *result = VARIANT_TRUE;
    });
}

HRESULT builtins::AssignFloat(BSTR VariableName, float Value, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.AssignFloat", VariableName, Value); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        host_.assign(bstr_view(VariableName), variant(Value));
        *result = VARIANT_TRUE;
    });
}

HRESULT builtins::fvar_value(BSTR VariableName, double* result) {
    if (auto hr = call("IDDBuiltins.fvar_value", VariableName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        auto n = number_of(host_.value(bstr_view(VariableName)));
        if (!n) throw hresult_error(DISP_E_TYPEMISMATCH);
        *result = *n;
    });
}

HRESULT builtins::GetVariableId(BSTR VariableName, SHORT* result) {
    if (auto hr = call("IDDBuiltins.GetVariableId", VariableName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] { *result = host_.variable_id(bstr_view(VariableName)); });
}

HRESULT builtins::save_values(LONG* result) {
    if (auto hr = call("IDDBuiltins.save_values"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = done;
    return guarded([&] { props().set("SaveValues", props().integer("SaveValues").value_or(0) + 1); });
}

// ---- commands -------------------------------------------------------------------------------------------------

// The buffer, when given, must be one of ours with room for the response code; it is checked before the
// command goes out.
HRESULT builtins::perform(SHORT command, std::optional<std::int32_t> transaction, IDDByteArray** status,
                          LONG* result) {
    if (!result) return E_POINTER;
    byte_array* buffer = nullptr;
    if (status) {
        if (!*status) return E_POINTER;
        buffer = object_as<byte_array>(*status);
        if (!buffer) return E_INVALIDARG;
        if (buffer->size() < 1) return DISP_E_BADINDEX;
    }
    return guarded([&] {
        BYTE code = host_.perform(command, transaction);
        if (buffer) buffer->set_byte(0, code);
        *result = done;
    });
}

HRESULT builtins::send(SHORT Command, IDDByteArray** Status, LONG* result) {
    if (auto hr = call("IDDBuiltins.send", Command, Status); failed(hr)) return hr;
    return Status ? perform(Command, std::nullopt, Status, result) : E_POINTER;
}

HRESULT builtins::send_command(SHORT Command, LONG* result) {
    if (auto hr = call("IDDBuiltins.send_command", Command); failed(hr)) return hr;
    return perform(Command, std::nullopt, nullptr, result);
}

HRESULT builtins::send_trans(SHORT Command, SHORT Transaction, IDDByteArray** Status, LONG* result) {
    if (auto hr = call("IDDBuiltins.send_trans", Command, Transaction, Status); failed(hr)) return hr;
    return Status ? perform(Command, Transaction, Status, result) : E_POINTER;
}

// ---- locals ---------------------------------------------------------------------------------------------------

HRESULT builtins::SetLocals(_Collection** Locals) {
    // Shown in the trace by the number of entries.
    std::string shown;
    try {
        LONG count = 0;
        bool counted = Locals && *Locals && succeeded((*Locals)->Count(&count));
        shown = counted ? "Collection[" + std::to_string(count) + "]" : "null";
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (auto hr = call("IDDBuiltins.SetLocals", shown); failed(hr)) return hr;
    if (!Locals) return E_POINTER;
    return guarded([&] { locals_.push_back(com_ptr<_Collection>::copy(*Locals)); });
}

}  // namespace host
