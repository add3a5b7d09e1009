// Failures as a person reads them.
#include "host/failure_text.h"

#include <cstdio>
#include <utility>

namespace host {

using namespace comrt;

namespace {

// "0x80004005"
std::string hresult_text(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

std::string code_text(HRESULT hr) {
    // The failures a request or a method run ends with: the body's own arithmetic and conversions, and the
    // host calls it makes.
    static constexpr std::pair<HRESULT, const char*> words[] = {
        {DISP_E_DIVBYZERO, "division by zero"},
        {DISP_E_OVERFLOW, "overflow"},
        {DISP_E_TYPEMISMATCH, "type mismatch"},
        {DISP_E_BADINDEX, "index out of range"},
        {DISP_E_MEMBERNOTFOUND, "member not found"},
        {DISP_E_PARAMNOTFOUND, "parameter not found"},
        {DISP_E_UNKNOWNNAME, "unknown name"},
        {DISP_E_BADPARAMCOUNT, "wrong number of parameters"},
        {DISP_E_ARRAYISLOCKED, "array is locked"},
        {E_OUTOFMEMORY, "out of memory"},
        {E_INVALIDARG, "invalid argument"},
        {E_POINTER, "null pointer"},
        {E_NOINTERFACE, "interface not supported"},
        {E_NOTIMPL, "not implemented"},
        {E_ABORT, "aborted"},
        {E_UNEXPECTED, "unexpected failure"},
        {E_FAIL, "unspecified failure"},
    };
    for (const auto& [code, text] : words)
        if (code == hr) return std::string(text) + " (" + hresult_text(hr) + ")";
    return hresult_text(hr);
}

}  // namespace

failure failure_answered(HRESULT hr) { return {hr, hr == E_UNEXPECTED ? GetErrorText() : std::string()}; }

std::string failure_text(const failure& f) {
    return f.said.empty() ? code_text(f.code) : code_text(f.code) + ": " + f.said;
}

}  // namespace host
