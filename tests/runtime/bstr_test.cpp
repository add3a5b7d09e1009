/*
 * Exercises the runtime's string, text-conversion and GUID helpers: length-prefixed BSTR
 * allocation and freeing, the owning bstr wrapper, conversion between UTF-8 and UTF-16 with
 * ill-formed input replaced or refused, and parsing and formatting of GUIDs. Each test stands
 * alone and frees every raw BSTR it allocates, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "comrt/base.h"
#include "comrt/bstr.h"

using namespace comrt;

TEST(Bstr, LengthPrefixCountsCodeUnitsAndTextIsTerminated) {
    const char16_t text[] = u"a\0b";  // an embedded zero is part of the string
    // The length is given explicitly, so the embedded zero is kept and the string counts 3 code
    // units, not the 1 a search for a terminator would find.
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    std::uint32_t bytes;
    // The four bytes just before the returned pointer hold the length in bytes, not characters: 3
    // code units of 2 bytes each give 6. memcpy reads them without an unaligned or aliasing
    // access.
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    // A terminator follows the counted text although the length does not include it.
    EXPECT_EQ(s[3], u'\0');
    SysFreeString(s);
}

TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    // A null source yields a null BSTR, not an empty allocation, and SysStringLen and
    // SysFreeString accept that null as the empty string.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    bstr b;
    EXPECT_TRUE(b.view().empty());
}

TEST(Bstr, OwnerCopiesMovesAndDetaches) {
    bstr a(u"QRVHART");
    bstr b = a;
    // Copying allocates a separate buffer with equal contents, so freeing either owner leaves the
    // other valid.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b, u"QRVHART");
    bstr c = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    // detach hands the buffer to the caller and empties the owner, so the caller must free it, as
    // the next lines do.
    BSTR raw = c.detach();
    EXPECT_EQ(c.get(), nullptr);
    SysFreeString(raw);
}

TEST(Bstr, Utf8RoundTripsThroughUtf16) {
    // Each text, the empty one included, must come back byte for byte after going to UTF-16 and
    // back.
    for (std::string s : {"", "plain", "Druckmessumformer \xc3\xa4\xc3\xb6", "\xe2\x82\xac", "\xf0\x9f\x98\x80"})
        EXPECT_EQ(to_utf8(to_utf16(s)), s);
    EXPECT_EQ(to_utf16("\xff"), u"\uFFFD");             // not UTF-8
    EXPECT_EQ(to_utf8(std::u16string(1, 0xD800)), "\xef\xbf\xbd");  // lone surrogate
}

// The classic ill-formed sequences: each maximal subpart (the longest start of a well-formed sequence, or else
// one byte) becomes one U+FFFD, and the strict form refuses the whole text.
TEST(Bstr, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
    constexpr char16_t R = u'\uFFFD';
    const struct {
        const char* what;
        std::string_view utf8;
        std::u16string utf16;
    } cases[] = {
        {"the standard's own example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {u'a', R, R, R, u'b', R, u'c', R, R, u'd'}},
        {"overlong NUL between letters", "A\xC0\x80" "B", {u'A', R, R, u'B'}},
        {"overlong two-byte", "\xC1\xBF", {R, R}},
        {"overlong three-byte /", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four-byte /", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"five-byte form", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"lead byte past F4", "\xF5\x80\x80\x80", {R, R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
        {"three-byte cut short at the end", "x\xE2\x82", {u'x', R}},
        {"three-byte cut short by a letter", "\xE2\x82" "A", {R, u'A'}},
        {"four-byte cut short", "\xF0\x9F\x98", {R}},
        {"four-byte cut short twice", "\xF0\x9F\xF0\x9F\x98" "z", {R, R, u'z'}},
        {"stray continuation bytes", "\x80\xBF\x80", {R, R, R}},
        {"bytes that never occur", "\xFE\xFF", {R, R}},
        {"lowest two-byte", "\xC2\x80", u"\u0080"},
        {"highest BMP", "\xEF\xBF\xBF", u"\uFFFF"},
        {"just below the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"lowest four-byte", "\xF0\x90\x80\x80", u"\U00010000"},
        {"highest four-byte", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(to_utf16(c.utf8), c.utf16);
        // A case counts as well formed exactly when its lenient result holds no replacement; no
        // valid input in the table converts to U+FFFD itself, so this test is exact.
        const bool well_formed = c.utf16.find(R) == std::u16string::npos;
        // The strict form must match the lenient one on good input and return nullopt, never a
        // partial result, on any bad input.
        EXPECT_EQ(to_utf16_strict(c.utf8), well_formed ? std::optional(c.utf16) : std::nullopt);
    }
}

// The other way, a surrogate without its partner is no character either.
TEST(Bstr, LoneSurrogatesBecomeReplacementsInUtf8) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {std::u16string{u'a', char16_t(0xDC00), u'b'}, "a" + R + "b"},
        {std::u16string{char16_t(0xD83D)}, R},
        {std::u16string{char16_t(0xD83D), u'x'}, R + "x"},
        {std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, R + "\xF0\x90\x80\x80"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, R + R},
    };
    // Only an unpaired surrogate is replaced: in the D800 D800 DC00 case the first D800 has no low
    // partner, while the second pairs with DC00 into one four-byte sequence; a low surrogate
    // before a high one pairs with nothing and gives two replacements.
    for (const auto& c : cases) EXPECT_EQ(to_utf8(c.utf16), c.utf8);
}

TEST(Guid, ParsesAndFormatsRegistryForm) {
    // guid is usable in a constant expression, so this identifier is built at compile time.
    constexpr GUID g = guid("{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604}");
    // Formatting writes upper-case hex inside braces, the registry form.
    EXPECT_EQ(to_string(g), "{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604}");
    GUID p{};
    // Parsing also accepts lower-case hex without braces and yields the same value.
    EXPECT_TRUE(parse_guid("0b6f2d91-7e35-4c08-a1d4-92e5f3c7b604", p));
    EXPECT_EQ(p, g);
    // Each is refused: empty text, an opening brace with no closing one, a wrong separator, and a
    // character that is not hex.
    for (const char* bad : {"", "{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604", "0B6F2D91x7E35-4C08-A1D4-92E5F3C7B604",
                            "{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B60G}"})
        EXPECT_FALSE(parse_guid(bad, p)) << bad;
}
