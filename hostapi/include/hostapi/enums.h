// The host's enumerations, with the widths the host's operations take them in.
// Operations declare the plain integer type; pass a value with `hostapi::value_of(ItemKind::MENU)`.
#pragma once

#include <type_traits>

#include "comrt/base.h"

namespace hostapi {

template <class E>
    requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> value_of(E e) {
    return static_cast<std::underlying_type_t<E>>(e);
}

// Kind of every item reference (IDDItemRef.Init, IDDItemRef.get_Kind).
enum class ItemKind : comrt::LONG {
    VARIABLE = 0,
    COMMAND = 1,
    MENU = 2,
    EDIT_DISPLAY = 3,
    METHOD = 4,
    REFRESH = 5,
    UNIT = 6,
    WRITE_AS_ONE = 7,
    REFERENCE_ARRAY = 8,
    COLLECTION = 9,
};

// IDDTypeInfo.put_Type; codes 1, 9 and 10 are never passed.
enum class VariableType : comrt::LONG {
    FLOAT = 0,
    INTEGER = 2,
    UNSIGNED_INTEGER = 3,
    ENUMERATED = 4,
    BIT_ENUMERATED = 5,
    INDEX = 6,
    ASCII = 7,
    PACKED_ASCII = 8,
    DATE = 11,
};

// Index of IDDVariable.put_Handling. WRITE is 0 here but 1 in CommandOperation.
enum class HandlingFlag : comrt::LONG {
    WRITE = 0,
    READ = 1,
};

// Index of IDDClassFlags.put_Flag. The host names only some of the thirteen; 3, 5 and 6 are only ever cleared.
enum class ClassFlag : comrt::LONG {
    class_flag_0 = 0,
    class_flag_1 = 1,
    class_flag_2 = 2,
    class_flag_3 = 3,
    ANALOG_OUTPUT = 4,
    class_flag_5 = 5,
    class_flag_6 = 6,
    HART = 7,
    DEVICE = 8,
    DYNAMIC = 9,
    DIAGNOSTIC = 10,
    class_flag_11 = 11,
    LOCAL = 12,
};
inline constexpr comrt::LONG CLASS_FLAG_COUNT = 13;

// IDDCommand.put_Operation (16-bit, by value).
enum class CommandOperation : comrt::SHORT {
    READ = 0,
    WRITE = 1,
    COMMAND = 2,
};

// IDDResponseCode.put_Type (16-bit, by value).
enum class ResponseCodeType : comrt::SHORT {
    SUCCESS = 0,
    DATA_ENTRY_WARNING = 1,
    MISC_WARNING = 2,
    DATA_ENTRY_ERROR = 3,
    MODE_ERROR = 4,
    PROCESS_ERROR = 5,
    MISC_ERROR = 6,
};

// IDDDataItem.put_Kind (32-bit, by reference).
enum class DataItemKind : comrt::LONG {
    DATA_ITEM_CONSTANT = 0,
    DATA_ITEM_REFERENCE = 1,
};

// Index of IDDMenuItem.put_Qualifier (32-bit, by reference).
enum class MenuItemQualifier : comrt::LONG {
    DISPLAY_VALUE = 0,
    READ_ONLY = 1,
};

// Index of IDDStatusClass.put_Flag: only the flags that the description sets are named.
enum class StatusClassFlag : comrt::LONG {
    status_class_0 = 0,
    status_class_5 = 5,
    status_class_9 = 9,
    status_class_13 = 13,
    status_class_15 = 15,
};

// IDDOutputClass.put_Kind (by value): only the kinds that the description uses are named.
enum class OutputClassKind : comrt::LONG {
    DV = 0,
    AO = 2,
};

// Index of IDDOutputClass.put_Flag; every output class receives both, 0 first.
enum class OutputClassFlag : comrt::LONG {
    output_class_flag_0 = 0,
    output_class_flag_1 = 1,
};

}  // namespace hostapi
