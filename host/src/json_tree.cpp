// The JSON forms as trees, for callers that pick values out of them: what the writer writes, read back.
#include <nlohmann/json.hpp>

#include "host/objects.h"
#include "host/session.h"

namespace host {

namespace {

template <class Write>
nlohmann::ordered_json tree(Write write) {
    std::string text;
    json_writer w(text);
    write(w);
    return nlohmann::ordered_json::parse(text);
}

}  // namespace

nlohmann::ordered_json to_json(const comrt::VARIANT& v) {
    return tree([&](json_writer& w) { write_json(w, v); });
}
nlohmann::ordered_json to_json(const value& v, namer names) {
    return tree([&](json_writer& w) { write_json(w, v, names); });
}
nlohmann::ordered_json property_store::to_json() const {
    return tree([&](json_writer& w) { write_json(w); });
}
nlohmann::ordered_json object::to_json() const {
    return tree([&](json_writer& w) { write_json(w); });
}
nlohmann::ordered_json session::identity() const {
    return tree([&](json_writer& w) { write_identity(w); });
}
nlohmann::ordered_json session::dump() const {
    return tree([&](json_writer& w) { write_dump(w); });
}

}  // namespace host
