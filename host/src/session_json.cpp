// A session shown: KernelInformation's answers, every item with why its last request failed, and the reports
// received, as JSON.
#include "host/session.h"

#include <functional>
#include <string>

#include "host/failure_text.h"

namespace host {

using namespace comrt;
using namespace hostapi;

// Converts each of the reporter's messages to UTF-8, keeping the order that messages() gives them.
std::vector<std::string> session::reports() const {
    std::vector<std::string> r;
    for (auto& m : reporter_->messages()) r.push_back(to_utf8(m));
    return r;
}

// Writes one JSON object with each IKernelInformation answer under its property's name. A getter
// that fails writes {"error": text} in place of its value, so one failing property never stops the
// rest from being written.
void session::write_identity(json_writer& w) const {
    IKernelInformation* info = info_.get();
    auto error = [&](HRESULT hr) {
        w.begin_object();
        w.key("error");
        w.string(failure_text({hr}));
        w.end_object();
    };
    auto text = [&](const char* key, auto get) {
        bstr s;
        HRESULT hr = get(s.put());
        w.key(key);
        if (failed(hr)) error(hr);
        else w.string(s.view());
    };
    // A call that succeeds but hands back no picture is reported as E_POINTER. Otherwise the
    // picture becomes an object whose "images" array holds the width, height and colours of each
    // image, for indices 0 to ImageCount - 1.
    auto picture = [&](const char* key, HRESULT (IKernelInformation::*get)(IPictureDisp**)) {
        com_ptr<IPictureDisp> p;
        HRESULT hr = (info->*get)(p.put());
        w.key(key);
        if (failed(hr) || !p) return error(failed(hr) ? hr : E_POINTER);
        LONG count = 0;
        p->get_ImageCount(&count);
        w.begin_object();
        w.key("images");
        w.begin_array();
        for (LONG i = 0; i < count; ++i) {
            LONG width = 0, height = 0, colours = 0;
            p->GetImageSize(i, &width, &height);
            p->GetImageColours(i, &colours);
            w.begin_object();
            w.key("width");
            w.integer(width);
            w.key("height");
            w.integer(height);
            w.key("colours");
            w.integer(colours);
            w.end_object();
        }
        w.end_array();
        w.end_object();
    };
    w.begin_object();
    picture("ManufacturerIcon", &IKernelInformation::get_ManufacturerIcon);
    text("ManufacturerName", [&](BSTR* r) { return info->get_ManufacturerName(r); });
    picture("DeviceIcon", &IKernelInformation::get_DeviceIcon);
    text("DeviceName", [&](BSTR* r) { return info->get_DeviceName(r); });
    text("DeviceDescription", [&](BSTR* r) { return info->get_DeviceDescription(r); });
    text("ExternalHelpFile", [&](BSTR* r) { return info->get_ExternalHelpFile(r); });
    w.key("StdMenuEntry");
    w.begin_object();
    // Menu entries are asked for ids 1 to 12 and keyed by their number as text, for example "7".
    // The lambda is called within its own iteration, so capturing id by reference reads the
    // current id.
    for (LONG id = 1; id <= 12; ++id) {
        std::string key = std::to_string(id);
        text(key.c_str(), [&](BSTR* r) { return info->get_StdMenuEntry(id, r); });
    }
    w.end_object();
    // Only entry 0 of the extended menu is asked for.
    text("ExtMenuEntry", [&](BSTR* r) { return info->get_ExtMenuEntry(0, r); });
    text("ServerPath", [&](BSTR* r) { return info->get_ServerPath(r); });
    text("ServerName", [&](BSTR* r) { return info->get_ServerName(r); });
    text("GetLocalVersion", [&](BSTR* r) { return info->get_GetLocalVersion(r); });
    w.end_object();
}

// The dump is one object holding "identity", then "items", then "reports". Whatever `more` writes
// goes inside that same object, after "reports", so its keys must not repeat these.
void session::write_dump(json_writer& w, const std::function<void(json_writer&)>& more) const {
    w.begin_object();
    w.key("identity");
    write_identity(w);
    w.key("items");
    w.begin_array();
    for (auto& e : items_->entries()) {
        // Entries that are not items are skipped and write nothing.
        item* it = object_as<item>(e.get());
        if (!it) continue;
        w.begin_object();
        it->write_members(w);
        // The "error" key comes after the item's own members, and only for an item that has a
        // failure recorded in failures_.
        if (auto f = failures_.find(it); f != failures_.end()) {
            w.key("error");
            w.string(failure_text(f->second));
        }
        w.end_object();
    }
    w.end_array();
    w.key("reports");
    reporter_->write_json(w);
    if (more) more(w);
    w.end_object();
}

}  // namespace host
