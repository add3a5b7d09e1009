// The six device-specific status bytes that command 48 reads, and the time stamp. Every bit of the six
// carries a status class: the named ones class 0, the unused and reserved ones classes 5 and 15. The six
// bytes differ only in their bits and in the number their label and help carry.
#include <array>

#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ClassFlag;
using enum StatusClassFlag;

// Every named bit points at named_class, and every unused or reserved bit points at spare_class.
// own_value holds the address, so these stay at namespace scope.
constexpr StatusClassFlag named_flags[] = {status_class_0};
constexpr StatusClassFlag spare_flags[] = {status_class_5, status_class_15};
constexpr status_class named_class{named_flags};
constexpr status_class spare_class{spare_flags};

// A named bit gets an empty help text.
constexpr own_value named(LONG mask, text label) { return {mask, label, u"", &named_class}; }
// An unused bit carries "Unused" as both its label and its help.
constexpr own_value unused(LONG mask) { return {mask, u"Unused", u"Unused", &spare_class}; }
// Labelled "Reserved", with an empty help text unless one is passed, as byte_1 and byte_2 do with
// "Unused".
constexpr own_value reserved(LONG mask, text help = u"") { return {mask, u"Reserved", help, &spare_class}; }

using status_bits = std::array<own_value, 8>;

// From 0x80 down to 0x01.
constexpr status_bits byte_0 = {unused(0x80), unused(0x40), unused(0x20), named(0x10, u"Electronics Board Failure"),
                                unused(0x08), reserved(0x04), reserved(0x02), unused(0x01)};
// The seven upper bits are reserved with the help "Unused"; only 0x01 is an unused bit.
constexpr status_bits byte_1 = {reserved(0x80, u"Unused"), reserved(0x40, u"Unused"), reserved(0x20, u"Unused"),
                                reserved(0x10, u"Unused"), reserved(0x08, u"Unused"), reserved(0x04, u"Unused"),
                                reserved(0x02, u"Unused"), unused(0x01)};
// Named bits only at 0x04 and 0x01. The reserved bits differ in whether they carry help text.
constexpr status_bits byte_2 = {reserved(0x80, u"Unused"),
                                reserved(0x40),
                                reserved(0x20, u"Unused"),
                                reserved(0x10, u"Unused"),
                                reserved(0x08),
                                named(0x04, u"Critical Electronics Data Error"),
                                reserved(0x02),
                                named(0x01, u"Non-Critical User Data Warning")};
// The four low bits are the process and temperature alerts, all in status class 0.
constexpr status_bits byte_3 = {reserved(0x80),
                                reserved(0x40),
                                unused(0x20),
                                unused(0x10),
                                named(0x08, u"Sensor Temperature Beyond Limits"),
                                named(0x04, u"Temperature Alert"),
                                named(0x02, u"Pressure Alert"),
                                named(0x01, u"Pressure Out of Limits")};
constexpr status_bits byte_4 = {unused(0x80),
                                unused(0x40),
                                unused(0x20),
                                reserved(0x10),
                                named(0x08, u"Electronics Board Parameter Error"),
                                reserved(0x04),
                                unused(0x02),
                                named(0x01, u"Electronics Temperature Beyond Limits")};
// No named bit at all, so every bit of this byte falls in the spare classes.
constexpr status_bits byte_5 = {unused(0x80), unused(0x40), unused(0x20), unused(0x10),
                                unused(0x08), unused(0x04), unused(0x02), unused(0x01)};

// A text of the first byte with its one digit, wherever it stands, replaced by another byte's.
template <std::size_t N>
struct renumbered {
    // N counts the literal's terminating NUL, so the N - 1 characters are the text alone.
    std::array<char16_t, N - 1> chars{};
    // The view points into this object and stays valid only while it does; status_texts holds its
    // copies as static members for that reason.
    constexpr text view() const { return {chars.data(), chars.size()}; }
};

template <std::size_t N>
constexpr renumbered<N> renumber(const char16_t (&first)[N], char16_t from, char16_t to) {
    renumbered<N> out;
    // Every character equal to from is replaced, not only the first. Each language section of both
    // texts holds the digit once, so all sections are renumbered together.
    for (std::size_t i = 0; i + 1 < N; ++i) out.chars[i] = first[i] == from ? to : first[i];
    return out;
}

// The label counts the bytes from 0, the help from 1.
constexpr char16_t label_digit = u'0';
// Byte 0's help text already reads 1, so the help is renumbered from the digit 1.
constexpr char16_t help_digit = u'1';
constexpr const char16_t first_label[] = u"Status group 0|de|Statusgruppe 0|fr|Groupe états 0|kt|sute-tasu guru-pu0";
constexpr const char16_t first_help[] =
    u"Field Device Specific Status Byte 1- Data that has Field Device status information relating to: failures / warnings / status of process's.|fr|Octet d'état d'instrument 1- Octet contenant des informations d'état relatives à des défaillances / des avertissements / des procédés.|de|Feldgerätspezifischer Zustand Byte 1- Daten über feldgerätespezifische Informationen wie: Ausfall / Warnungen / Prozeßzustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 1 - kosyou / keikoku / purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu.";

template <int Byte>
struct status_texts {
    // Computed at compile time, once for each Byte. For Byte 3 the label digit becomes '0' + 3 =
    // '3' and the help digit '1' + 3 = '4'. One character is written, so this holds only up to
    // Byte 9 for the label and Byte 8 for the help.
    static constexpr auto label = renumber(first_label, label_digit, char16_t(label_digit + Byte));
    static constexpr auto help = renumber(first_help, help_digit, char16_t(help_digit + Byte));
};

// Every byte becomes a one-byte, read-only, bit-enumerated variable of the device, diagnostic and
// dynamic classes. Byte picks the texts and bits picks the table, so the two must name the same
// byte.
template <int Byte>
void device_specific_status(const item_context& c, IDDVariable* obj, const status_bits& bits) {
    BuildCodedVariable(c, obj,
                       {status_texts<Byte>::label.view(),
                        status_texts<Byte>::help.view(),
                        {DEVICE, DIAGNOSTIC, DYNAMIC},
                        read_only,
                        VariableType::BIT_ENUMERATED,
                        1},
                       bits);
}

}  // namespace

// The byte number and the table are passed separately, so renumbering a byte means changing both
// arguments.
void VarAttrs_device_specific_status_0(const item_context& c, IDDVariable* obj) {
    device_specific_status<0>(c, obj, byte_0);
}

void VarAttrs_device_specific_status_1(const item_context& c, IDDVariable* obj) {
    device_specific_status<1>(c, obj, byte_1);
}

void VarAttrs_device_specific_status_2(const item_context& c, IDDVariable* obj) {
    device_specific_status<2>(c, obj, byte_2);
}

void VarAttrs_device_specific_status_3(const item_context& c, IDDVariable* obj) {
    device_specific_status<3>(c, obj, byte_3);
}

void VarAttrs_device_specific_status_4(const item_context& c, IDDVariable* obj) {
    device_specific_status<4>(c, obj, byte_4);
}

void VarAttrs_device_specific_status_5(const item_context& c, IDDVariable* obj) {
    device_specific_status<5>(c, obj, byte_5);
}

// A bare four-byte count: no format, limit or unit of its own.
void VarAttrs_time_stamp_int(const item_context& c, IDDVariable* obj) {
    // A four-byte unsigned, read-only and dynamic value. Unlike the status bytes, it has no help
    // text and no device or diagnostic class.
    var v(c, obj);
    v.label(u"Time Stamp");
    v.classes({DYNAMIC});
    v.handling(read_only);
    v.type_unsigned(4);
}

}  // namespace t88
