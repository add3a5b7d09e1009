#include "comrt/text.h"

#include <cwctype>

#include <locale.h>

namespace comrt {

char32_t fold_case(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
    // Where folding differs from the lower case: the letters with more than one form in lower case, and the one
    // capital whose lower case only Turkish folds to.
    switch (c) {
    case 0xB5: return 0x3BC;    // micro sign: mu
    case 0x130: return c;       // capital I with dot above
    case 0x17F: return U's';    // long s
    case 0x345: return 0x3B9;   // combining ypogegrammeni: iota
    case 0x3C2: return 0x3C3;   // final sigma
    case 0x3D0: return 0x3B2;   // the Greek symbol forms: beta,
    case 0x3D1: return 0x3B8;   // theta,
    case 0x3D5: return 0x3C6;   // phi,
    case 0x3D6: return 0x3C0;   // pi,
    case 0x3F0: return 0x3BA;   // kappa,
    case 0x3F1: return 0x3C1;   // rho,
    case 0x3F5: return 0x3B5;   // epsilon
    case 0x1C80: return 0x432;  // the old Cyrillic forms: ve,
    case 0x1C81: return 0x434;  // de,
    case 0x1C82: return 0x43E;  // o,
    case 0x1C83: return 0x441;  // es,
    case 0x1C84:
    case 0x1C85: return 0x442;   // te,
    case 0x1C86: return 0x44A;   // hard sign,
    case 0x1C87: return 0x463;   // yat,
    case 0x1C88: return 0xA64B;  // monograph uk
    case 0x1E9B: return 0x1E61;  // long s with dot above
    case 0x1FBE: return 0x3B9;   // prosgegrammeni: iota
    default: break;
    }
    // Every other character by its lower case, which the C library knows for all of Unicode in its UTF-8 locale.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return unicode ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode)) : c;
}

std::u32string case_folded(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (const char16_t *s = text.data(), *end = s + text.size(); s != end;) {
        const char32_t c = fold_case(next_code_point(s, end));
        if (c == 0xDF) out += U"ss";  // the sharp s, small or capital
        else out += c;
    }
    return out;
}

}  // namespace comrt
