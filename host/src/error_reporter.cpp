// The error reporter: every message the library reports, and each one heard, with when it last came.
#include "host/error_reporter.h"

#include <algorithm>
#include <string_view>

#include "host/calls.h"

namespace host {

using namespace comrt;

// received_ grows on every call that passes the pointer checks and serves as the stamp in heard_.
// A repeated message only moves its stamp; it does not add a second entry. messages_ and changes_
// grow only while depth() is zero, so a report made at a greater depth updates heard_ alone.
HRESULT error_reporter::ReportError(BSTR* Message) {
    if (auto hr = call("IDDErrorReporter.ReportError", Message); failed(hr)) return hr;
    if (!Message) return E_POINTER;
    ++received_;
    return guarded([&] {
        std::u16string_view message = bstr_view(*Message);
        auto known = std::find_if(heard_.begin(), heard_.end(), [&](const heard& h) { return h.message == message; });
        if (known != heard_.end()) known->last = received_;
        else heard_.push_back({std::u16string(message), received_});
        if (depth() > 0) return;
        ++changes_;
        messages_.emplace_back(message);
    });
}

// Lists the messages whose latest report came after since, in the order they were first heard. For
// example, with since taken as an earlier value of received_, it lists the messages reported after
// that point.
std::vector<std::u16string> error_reporter::received_since(std::uint64_t since) const {
    std::vector<std::u16string> r;
    for (const heard& h : heard_)
        if (h.last > since) r.push_back(h.message);
    return r;
}

void error_reporter::write_json(json_writer& w) const {
    w.begin_array();
    for (auto& m : messages_) w.string(std::u16string_view(m));
    w.end_array();
}

}  // namespace host
