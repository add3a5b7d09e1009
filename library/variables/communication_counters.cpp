// The device's three message counters, read by command 95. They differ only in label and help.
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

using enum ClassFlag;

void BuildCounter(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({HART, DYNAMIC});
    v.handling(read_only);
    v.type_unsigned(2);
}

}  // namespace

void VarAttrs_STX_count(const item_context& c, IDDVariable* obj) {
    BuildCounter(c, obj, u"STX Count", u"Count of STX messages received by this device");
}

void VarAttrs_ACK_count(const item_context& c, IDDVariable* obj) {
    BuildCounter(c, obj, u"ACK Count", u"Count of ACK messages received by this device");
}

void VarAttrs_BACK_count(const item_context& c, IDDVariable* obj) {
    BuildCounter(c, obj, u"BACK Count", u"Count of BACK messages received by this device");
}

}  // namespace t88
