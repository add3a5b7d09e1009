#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "comrt/error.h"

using namespace comrt;

namespace {

// What an operation's exception becomes, and the words it leaves for whoever shows the failure: those of an
// unexpected one, which its code alone does not say; the earlier words stay where the code says it all.
TEST(ErrorText, AnUnexpectedFailureKeepsItsWordsForTheThread) {
    struct row {
        const char* what;
        std::function<void()> throws;
        HRESULT code;
        std::string words;
    };
    const std::string earlier = "an earlier failure";
    const row rows[] = {
        {"a failure code", [] { throw hresult_error(E_INVALIDARG); }, E_INVALIDARG, earlier},
        {"no memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, earlier},
        {"a standard exception", [] { throw std::out_of_range("index 7 of 3"); }, E_UNEXPECTED, "index 7 of 3"},
        {"anything else", [] { throw 42; }, E_UNEXPECTED, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        SetErrorText(earlier);
        EXPECT_EQ(guarded(r.throws), r.code);
        EXPECT_EQ(GetErrorText(), r.words);
    }
    SetErrorText({});
}

TEST(ErrorText, EachThreadHasItsOwn) {
    SetErrorText("this thread's");
    std::string there;
    std::thread([&] {
        there = GetErrorText();
        guarded([] { throw std::runtime_error("the other thread's"); });
    }).join();
    EXPECT_EQ(there, "");
    EXPECT_EQ(GetErrorText(), "this thread's");
    SetErrorText({});
}

}  // namespace
