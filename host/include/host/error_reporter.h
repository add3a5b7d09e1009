// The error reporter the library reports its messages to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comrt/comrt.h"
#include "host/json_writer.h"
#include "host/object.h"
#include "hostapi/hostapi.h"

namespace host {

class snapshot;  // the tests' (tests/support/snapshot.h), which takes a session back to a moment

// Collects every message reported, in order.
class error_reporter final : public com_object<error_reporter, object, hostapi::IDDErrorReporter> {
public:
    static constexpr const char* interface_name = "IDDErrorReporter";
    const char* class_name() const override { return "ErrorReporter"; }

    comrt::HRESULT ReportError(comrt::BSTR* Message) override;

    // What the library reported in the requests themselves; reports made while the host computed an item of its
    // own accord (nested work) are not the request's and are left out.
    const std::vector<std::u16string>& messages() const { return messages_; }
    // Every report received, the host's own work included.
    std::uint64_t received() const { return received_; }
    // The messages received after received() answered `since`, the host's own work included: each once, in the
    // order first received. What a run made the library report, wherever in it.
    std::vector<std::u16string> received_since(std::uint64_t since) const;
    void clear() {
        ++changes_;
        messages_.clear();
        heard_.clear();
    }
    void write_json(json_writer& w) const override;

private:
    friend class snapshot;
    std::vector<std::u16string> messages_;
    std::uint64_t changes_ = 0;
    std::uint64_t received_ = 0;
    // Each message received, once, with the count of reports received when it last came.
    struct heard {
        std::u16string message;
        std::uint64_t last;
    };
    std::vector<heard> heard_;
};

}  // namespace host
