#include <gtest/gtest.h>

#include <cstring>

#include "comrt/base.h"
#include "comrt/bstr.h"

using namespace comrt;

TEST(Bstr, LengthPrefixCountsCodeUnitsAndTextIsTerminated) {
    const char16_t text[] = u"a\0b";  // an embedded zero is part of the string
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(s[3], u'\0');
    SysFreeString(s);
}

TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    bstr b;
    EXPECT_TRUE(b.view().empty());
}

TEST(Bstr, OwnerCopiesMovesAndDetaches) {
    bstr a(u"QRVHART");
    bstr b = a;
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b, u"QRVHART");
    bstr c = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    BSTR raw = c.detach();
    EXPECT_EQ(c.get(), nullptr);
    SysFreeString(raw);
}

TEST(Bstr, Utf8RoundTripsThroughUtf16) {
    for (std::string s : {"", "plain", "Druckmessumformer \xc3\xa4\xc3\xb6", "\xe2\x82\xac", "\xf0\x9f\x98\x80"})
        EXPECT_EQ(to_utf8(to_utf16(s)), s);
    EXPECT_EQ(to_utf16("\xff"), u"\uFFFD");             // not UTF-8
    EXPECT_EQ(to_utf8(std::u16string(1, 0xD800)), "\xef\xbf\xbd");  // lone surrogate
}

TEST(Guid, ParsesAndFormatsRegistryForm) {
    constexpr GUID g = guid("{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604}");
    EXPECT_EQ(to_string(g), "{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604}");
    GUID p{};
    EXPECT_TRUE(parse_guid("0b6f2d91-7e35-4c08-a1d4-92e5f3c7b604", p));
    EXPECT_EQ(p, g);
    for (const char* bad : {"", "{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604", "0B6F2D91x7E35-4C08-A1D4-92E5F3C7B604",
                            "{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B60G}"})
        EXPECT_FALSE(parse_guid(bad, p)) << bad;
}
