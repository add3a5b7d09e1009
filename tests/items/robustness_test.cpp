// Bounded randomized runs over everything a host can answer the library: any request name, any VARIANT as the
// current value of the variables it reads (empty, null, every integer and real width, texts with language
// markers, huge and NaN values), a kernel that now and then fails, answers nothing or answers an object that
// refuses the interface asked for, a failure injected at any call, and users who answer prompts at random.
// Nothing may crash, every request must end with a result code, and nothing may be left alive. The seeds are
// fixed, so that a failing run is repeated exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "fixture.h"

namespace {

using comrt::com_ptr;
using comrt::HRESULT;
using comrt::VARIANT;

using rng = std::mt19937;

bool chance(rng& r, int percent) { return std::uniform_int_distribution<int>(0, 99)(r) < percent; }

template <class T>
const T& pick(rng& r, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(r)];
}

// ---- values ------------------------------------------------------------------------------------------------

const std::vector<std::u16string> texts = {
    u"", u"0", u"1", u"-1", u"3.5", u"250", u"1e308", u"NaN", u"|de|", u"A|de|B", u"|fr|x|de|y|kt|z", u"A|fr|",
    u"Nothing", u"!Nothing!", u".b..e.", u"\u00e4\u00df\u20ac", u"\U0001F600", u"very long text of the kind a "
    u"host may hold for a variable whose declared length is far shorter than what reaches the library here",
};

// Any VARIANT a host may hold for a variable.
comrt::variant any_value(rng& r) {
    comrt::variant v;
    auto integer = [&](auto lo, auto hi) {
        using T = decltype(lo);
        static const std::vector<long long> edges = {0, 1, -1, 2, 3, 7, 244, 245, 250, 253, 254, 255, 256};
        if (chance(r, 50)) return static_cast<T>(std::clamp<long long>(pick(r, edges), lo, hi));
        return std::uniform_int_distribution<long long>(lo, hi)(r) > 0 ? hi : lo;
    };
    auto real = [&]() -> double {
        static const std::vector<double> reals = {0.0,
                                                  -0.0,
                                                  1.5,
                                                  -3.25,
                                                  1e308,
                                                  -1e308,
                                                  std::numeric_limits<double>::infinity(),
                                                  -std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::quiet_NaN(),
                                                  std::numeric_limits<double>::denorm_min(),
                                                  65535.0,
                                                  2147483648.0};
        return pick(r, reals);
    };
    switch (std::uniform_int_distribution<int>(0, 12)(r)) {
    case 0: break;  // EMPTY
    case 1: v.vt = comrt::VT_NULL; break;
    case 2: v.vt = comrt::VT_I1, v.cVal = integer(std::int8_t{-128}, std::int8_t{127}); break;
    case 3: v.vt = comrt::VT_UI1, v.bVal = integer(comrt::BYTE{0}, comrt::BYTE{255}); break;
    case 4: v = comrt::variant(integer(comrt::SHORT{-32768}, comrt::SHORT{32767})); break;
    case 5: v.vt = comrt::VT_UI2, v.uiVal = integer(comrt::USHORT{0}, comrt::USHORT{65535}); break;
    case 6: v = comrt::variant(integer(std::numeric_limits<comrt::LONG>::min(), std::numeric_limits<comrt::LONG>::max())); break;
    case 7: v.vt = comrt::VT_UI4, v.ulVal = integer(comrt::ULONG{0}, std::numeric_limits<comrt::ULONG>::max()); break;
    case 8: v = comrt::variant(static_cast<float>(real())); break;
    case 9: v = comrt::variant(real()); break;
    case 10: v = comrt::variant(chance(r, 50)); break;
    case 11:
    case 12: v = comrt::variant(std::u16string_view(pick(r, texts))); break;
    }
    return v;
}

// ---- names -------------------------------------------------------------------------------------------------

// A name a host may ask for: a registered one, one of another kind, or one slightly or wholly off.
std::u16string any_name(rng& r, const std::vector<std::u16string>& names) {
    std::u16string n = pick(r, names);
    switch (std::uniform_int_distribution<int>(0, 7)(r)) {
    case 0: n.clear(); break;
    case 1: n.push_back(u'x'); break;
    case 2: n.pop_back(); break;
    case 3: n[0] = static_cast<char16_t>(n[0] ^ 0x20); break;  // case changed
    case 4: n.insert(n.size() / 2, 1, u'\0'); break;
    case 5: n = pick(r, texts); break;
    default: break;  // as registered
    }
    return n;
}

// ---- a kernel that misbehaves ------------------------------------------------------------------------------

// Answers as the session's kernel, except that now and then a lookup fails, finds nothing, or (for the
// lookups that hand out IDispatch) yields an object that is no item and refuses every item interface.
class chaotic_kernel final : public comrt::implements<chaotic_kernel, hostapi::IDDKernel> {
public:
    chaotic_kernel(com_ptr<hostapi::IDDKernel> inner, rng& r) : inner_(std::move(inner)), r_(r) {}

    HRESULT ResolveVariable(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return twisted(result, [&] { return inner_->ResolveVariable(Ref, result); });
    }
    HRESULT ResolveReferenceArray(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return twisted(result, [&] { return inner_->ResolveReferenceArray(Ref, result); });
    }
    HRESULT ResolveMethod(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return twisted(result, [&] { return inner_->ResolveMethod(Ref, result); });
    }
    HRESULT GetElement(hostapi::IDDReferenceArray** Array, VARIANT* Index, hostapi::IDDItem** result) override {
        return twisted(result, [&] { return inner_->GetElement(Array, Index, result); });
    }
    HRESULT GetMember(hostapi::IDDCollection** Collection, VARIANT* Name, hostapi::IDDItem** result) override {
        return twisted(result, [&] { return inner_->GetMember(Collection, Name, result); });
    }

private:
    static constexpr HRESULT failures[] = {comrt::E_FAIL, comrt::E_UNEXPECTED, comrt::E_OUTOFMEMORY,
                                           comrt::E_NOINTERFACE, comrt::DISP_E_TYPEMISMATCH};

    // The generic item of an element or member is always an item: only the lookups that hand out IDispatch can
    // answer an object of another kind.
    template <class T, class Forward>
    HRESULT twisted(T** result, Forward forward) {
        if (!result) return comrt::E_POINTER;
        switch (std::uniform_int_distribution<int>(0, 19)(r_)) {
        case 0: *result = nullptr; return failures[std::uniform_int_distribution<std::size_t>(0, 4)(r_)];
        case 1: *result = nullptr; return comrt::S_OK;
        case 2:
            if constexpr (std::is_same_v<T, comrt::IDispatch>) {
                *result = comrt::create<comrt::IDispatch>(hostapi::CLSID_DDItemRef).detach();
                return comrt::S_OK;
            }
            [[fallthrough]];
        default: return forward();
        }
    }

    com_ptr<hostapi::IDDKernel> inner_;
    rng& r_;
};

// ---- requests ----------------------------------------------------------------------------------------------

// ---- users -------------------------------------------------------------------------------------------------

// Answers every prompt at random: confirms, aborts, enters any text or number, chooses any option (out of
// range too). A run that goes on asking is aborted, and one that asks on after that is refused outright.
class random_user final : public host::method_operator {
public:
    explicit random_user(rng& r) : r_(r) {}

    host::answer ask(const host::prompt& p) override {
        if (++asked_ > 200) throw comrt::hresult_error(comrt::E_ABORT);
        host::answer a;
        a.abort = asked_ > 60 || chance(r_, 8);
        a.keep = chance(r_, 20);
        a.choice = std::uniform_int_distribution<std::int32_t>(-1, static_cast<std::int32_t>(p.options.size()) + 1)(r_);
        static const std::vector<std::string> entries = {"", "0", "1", "-1", "4", "20", "12.5", "1e39", "nan",
                                                         "inf", "abc", "|de|", "99999999999"};
        a.value = entries[std::uniform_int_distribution<std::size_t>(0, entries.size() - 1)(r_)];
        return a;
    }

private:
    rng& r_;
    int asked_ = 0;
};

// ---- the runs ----------------------------------------------------------------------------------------------

struct registered_names {
    std::vector<std::u16string> all, variables, methods;
};

registered_names names_of(host::session& s) {
    registered_names n;
    for (host::item* it : s.items().items()) {
        n.all.push_back(it->name());
        if (it->kind() == static_cast<std::int32_t>(hostapi::ItemKind::VARIABLE)) n.variables.push_back(it->name());
        if (it->kind() == static_cast<std::int32_t>(hostapi::ItemKind::METHOD)) n.methods.push_back(it->name());
    }
    return n;
}

// The variable whose current value some unit variables show as the label of a value.
constexpr const char* label_source = "scaled_units_string_long";

// Arms a failure of one of the next calls now and then.
bool maybe_inject(rng& r) {
    if (!chance(r, 30)) return false;
    host::fail_call(std::uniform_int_distribution<std::uint64_t>(1, 400)(r), testing_support::injected_failure);
    return true;
}

void run_seed(unsigned seed, int rounds) {
    rng r(seed);
    auto s = item_testing::registered_session();
    const registered_names names = names_of(*s);
    auto kernel = comrt::make_object<chaotic_kernel>(com_ptr<hostapi::IDDKernel>::copy(s->kernel()), r);
    std::vector<host::item*> items = s->items().items();

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        for (int k = std::uniform_int_distribution<int>(0, 6)(r); k > 0; --k) {
            const std::string name = comrt::to_utf8(pick(r, names.variables));
            if (chance(r, 10)) s->clear_value(name);
            else s->set_value(name, any_value(r));
        }
        host::item& it = *pick(r, items);
        host::reset();
        switch (std::uniform_int_distribution<int>(0, 5)(r)) {
        case 0: {  // as a host asks, with nothing going wrong but the values: the request succeeds, unless a
                   // label is to be the text of a null value, which has none
            const HRESULT hr = s->compute(it);
            if (hr != comrt::S_OK && s->value(label_source).vt == comrt::VT_NULL)
                EXPECT_EQ(hr, comrt::DISP_E_TYPEMISMATCH) << comrt::to_utf8(it.name());
            else
                EXPECT_EQ(hr, comrt::S_OK) << comrt::to_utf8(it.name());
            break;
        }
        case 1: {  // a failure somewhere in the request
            maybe_inject(r);
            (void)s->compute(it);
            break;
        }
        case 2:  // any name into an object of any kind, through the kernel that misbehaves
        case 3: {
            maybe_inject(r);
            (void)item_testing::request(*s, it, kernel.get(), s->component_model(), any_name(r, names.all));
            break;
        }
        case 4:  // a method run answered at random, at any depth of aborting
        case 5: {
            random_user user(r);
            maybe_inject(r);
            (void)s->run_method(comrt::to_utf8(pick(r, names.methods)), user, chance(r, 20));
            break;
        }
        }
        host::reset();
        if (testing::Test::HasFatalFailure()) return;
    }
    kernel = nullptr;
}

TEST(Robustness, AnyAnswerOfTheHostEndsEveryRequestCleanly) {
    const long live = comrt::live_objects();
    for (unsigned seed : {1u, 2u, 3u, 4u}) run_seed(seed, 1000);
    host::reset();
    EXPECT_EQ(comrt::live_objects(), live) << "objects left alive after the sessions";
}

}  // namespace
