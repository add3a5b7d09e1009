// A session and the simulated device: what the device reads and writes of the values and the description, the
// host connecting to it, and the commands a method run sends it.
#include "host/session.h"

#include <cstddef>
#include <optional>
#include <string>

#include "host/calls.h"
#include "host/lists.h"
#include "host/simulated_device.h"

namespace host {

using namespace comrt;
using namespace hostapi;

// The device reads and writes the session's current values.
struct session::device_view final : simulated_device::values {
    explicit device_view(session& s) : s(s) {}
    variant get(std::u16string_view v) override { return s.value(v); }
    void put(std::u16string_view v, const VARIANT& x) override { s.assign(v, x); }
    std::u16string member_of(std::u16string_view array, const VARIANT& index, std::u16string_view name) override {
        nested own_work;
        item* a = s.items_->find(array, value_of(ItemKind::REFERENCE_ARRAY));
        if (!a) return {};
        s.compute(*a);
        item* c = s.kernel_->element(*a, index);
        if (!c) return {};
        s.compute(*c);
        item* m = s.kernel_->member(*c, name);
        return m ? m->name() : std::u16string();
    }
    session& s;
};

void session::connect() {
    // The device as its values make it: what it derives from them comes first.
    device_view host(*this);
    device_.settle(host);
    for (const auto& [name, v] : device_.held())
        if (items_->find(name, value_of(ItemKind::VARIABLE))) set_value(to_utf8(name), v);
}

item* session::command_numbered(std::int32_t number) {
    if (!commands_known_) {
        nested own_work;
        for (item* it : items_->items()) {
            if (it->kind() != value_of(ItemKind::COMMAND)) continue;
            if (!it->props().integer("Number")) compute(*it);
            if (auto n = it->props().integer("Number")) commands_.emplace(*n, it);
        }
        commands_known_ = true;
    }
    auto it = commands_.find(number);
    return it == commands_.end() ? nullptr : it->second;
}

bool session::has_command(std::int32_t number, std::optional<std::int32_t> transaction) {
    item* command = command_numbered(number);
    if (!command || !transaction) return command != nullptr;
    nested own_work;
    compute(*command);
    auto* transactions = object_as<list_base>(command->props().object("Transactions"));
    for (std::size_t i = 0; transactions && i < transactions->size(); ++i)
        if (const object* t = transactions->element(i); t && t->props().integer("Number") == *transaction) return true;
    return false;
}

// The command as the library describes it at this moment, then the device.
BYTE session::perform(std::int32_t command, std::optional<std::int32_t> transaction) {
    item* attributes = command_numbered(command);
    if (attributes) {
        nested own_work;
        note("compute COMMAND " + to_utf8(attributes->name()) + " for the device");
        // What a failed computation left is no command to send: the send fails as the computation did.
        check(compute(*attributes));
    }
    device_view host(*this);
    return device_.perform(command, attributes, transaction, host);
}

// The text of the command's response code, with all its language pieces.
std::u16string session::response_text(std::int32_t command, std::int32_t code) {
    if (const object* rc = described_code(command_numbered(command), code))
        if (const std::u16string* text = rc->props().text("Description")) return *text;
    return to_utf16("command " + std::to_string(command) + ": response code " + std::to_string(code));
}

}  // namespace host
