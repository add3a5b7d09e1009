// A variable request's host calls, read as the attribute steps they make, and the steps that expectations
// are built from.
//
// Each step is a fixed pattern of host calls: the pattern must match completely (a fresh getter before each
// setter, the reset of all thirteen class flags in ascending order, the four calls of a read, the eight
// lookups of a copied label, ...), else the raw line is kept and the comparison shows where it went wrong.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace item_testing {

using steps_t = std::vector<std::string>;

inline steps_t operator+(steps_t a, const steps_t& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class step_reader {
public:
    explicit step_reader(const std::vector<std::string>& lines) : lines_(lines) {}

    steps_t read() {
        steps_t out;
        while (i_ < lines_.size()) out.push_back(next());
        return out;
    }

private:
    // Matches `patterns` line by line from the current position; on success consumes them and gives the
    // captures of all lines in order.
    bool match(std::initializer_list<const char*> patterns, std::vector<std::string>* captures = nullptr) {
        std::vector<std::string> caught;
        std::size_t j = i_;
        for (const char* p : patterns) {
            std::smatch m;
            if (j >= lines_.size() || !std::regex_match(lines_[j], m, std::regex(p))) return false;
            for (std::size_t k = 1; k < m.size(); ++k) caught.push_back(m[k]);
            ++j;
        }
        i_ = j;
        if (captures) *captures = std::move(caught);
        return true;
    }

    bool classes_cleared() {
        if (i_ + 14 > lines_.size() || lines_[i_] != "IDDVariable.get_ClassFlags()") return false;
        for (int k = 0; k < 13; ++k)
            if (lines_[i_ + 1 + k] != "IDDClassFlags.put_Flag(" + std::to_string(k) + ", false)") return false;
        i_ += 14;
        return true;
    }

    // The lookup of a copied label: the table variable as the host computed it, and its value's label.
    static constexpr std::initializer_list<const char*> lookup = {
        R"(create DDItemRef)", R"re(IDDItemRef\.Init\("(\w+)", 0\))re", R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))",
        R"(IDDVariable\.get_GenericItem\(\))", R"(IDDItem\.get_Variable\(\))", R"(IDDVariable\.get_TypeInfo\(\))",
        R"(IDDTypeInfo\.get_EnumValue\((\d+)\))", R"(IDDEnumValue\.get_Description\(\))"};

    static std::string kind_name(const std::string& k) { return k == "0" ? "DV" : k == "2" ? "AO" : k; }

    // AddBitEnumValue with a label of its own: "bit M", then "status F..." with "output KIND F0 F1" per output
    // class, or "no status".
    bool bit(std::string* step) {
        std::vector<std::string> c;
        if (!match({R"(create DDBitEnumValue)", R"(IDDBitEnumValue\.put_Value\((\d+)\))",
                    R"(IDDBitEnumValue\.put_Description\(.*\))", R"(IDDBitEnumValue\.put_Help\((.*)\))",
                    R"(IDDBitEnumValue\.putref_Actions\(null\))", R"(IDDBitEnumValue\.putref_ClassFlags\(null\))"},
                   &c))
            return false;
        std::string s = "bit " + c[0];
        if (c[1] != "\"\"") s += " with help";
        if (match({R"(IDDBitEnumValue\.putref_StatusClass\(null\))"})) {
            s += " no status";
        } else if (match({R"(create DDStatusClass)", R"(IDDBitEnumValue\.putref_StatusClass\(DDStatusClass\))",
                          R"(IDDBitEnumValue\.get_StatusClass\(\))", R"(create DDOutputClassList)",
                          R"(IDDStatusClass\.putref_OutputClasses\(DDOutputClassList\))"})) {
            std::string outputs;
            std::vector<std::string> o;
            while (match({R"(create DDOutputClass)", R"(IDDOutputClass\.put_Kind\((\d+)\))",
                          R"(IDDOutputClass\.put_Flag\(0, (true|false)\))",
                          R"(IDDOutputClass\.put_Flag\(1, (true|false)\))", R"(IDDBitEnumValue\.get_StatusClass\(\))",
                          R"(IDDStatusClass\.get_OutputClasses\(\))", R"(IDDOutputClassList\.Add\(DDOutputClass\))"},
                         &o))
                outputs += " output " + kind_name(o[0]) + " " + o[1] + " " + o[2];
            s += " status";
            std::vector<std::string> f;
            while (match({R"(IDDBitEnumValue\.get_StatusClass\(\))", R"(IDDStatusClass\.put_Flag\((\d+), true\))"}, &f))
                s += " " + f[0];
            s += outputs;
        } else {
            return false;
        }
        std::vector<std::string> k;
        if (!match({R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.putref_BitEnumValue\((\d+), DDBitEnumValue\))"},
                   &k) ||
            k[0] != c[0])
            return false;
        *step = s;
        return true;
    }

    // The indexed array of an INDEX variable and its index values: "indexed ARRAY 0 1".
    bool indexed(std::string* step) {
        std::vector<std::string> c;
        if (!match({R"(create DDItemRef)", R"re(IDDItemRef\.Init\("(\w+)", 8\))re",
                    R"(IDDKernel\.ResolveReferenceArray\((\w+)/REFERENCE_ARRAY\))", R"(IDDReferenceArray\.get_GenericItem\(\))",
                    R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDItem\.get_ReferenceArray\(\))",
                    R"(IDDTypeInfo\.putref_IndexedArray\((\w+)/REFERENCE_ARRAY\))", R"(IDDVariable\.get_TypeInfo\(\))",
                    R"(create DDIndexValueList)", R"(IDDTypeInfo\.putref_IndexValues\(DDIndexValueList\))",
                    R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.get_IndexedArray\(\))",
                    R"(IDDReferenceArray\.get_Elements\(\))", R"(IDDArrayElementList\._NewEnum\(\))"},
                   &c) ||
            c[0] != c[1] || c[0] != c[2])
            return false;
        std::string s = "indexed " + c[0];
        std::vector<std::string> v;
        while (match({R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.get_IndexValues\(\))",
                      R"(IDDArrayElement\.get_Index\(\))", R"(IDDIndexValueList\.Add\(I2 (-?\d+)\))"},
                     &v))
            s += " " + v[0];
        *step = s;
        return true;
    }

    std::string next() {
        const std::size_t start = i_;
        std::vector<std::string> c, d, e;
        std::string step;
        if (classes_cleared()) return "classes cleared";
        if (match({R"(IDDVariable\.get_ClassFlags\(\))", R"(IDDClassFlags\.put_Flag\((\d+), true\))"}, &c))
            return "class " + c[0];
        if (match({R"(IDDVariable\.put_Handling\(0, false\))", R"(IDDVariable\.put_Handling\(1, false\))"}))
            return "handling cleared";
        if (match({R"(IDDVariable\.put_Handling\(([01]), true\))"}, &c)) return c[0] == "1" ? "READ" : "WRITE";
        if (match({R"(IDDVariable\.put_Label\(.*\))"})) return "label";
        if (match({R"(IDDVariable\.put_Help\(""\))"})) return "help \"\"";
        if (match({R"(IDDVariable\.put_Help\(.*\))"})) return "help";
        if (match({R"(IDDVariable\.put_ConstantUnit\(.*\))"})) return "unit";
        if (match({R"(create DDTypeInfo)", R"(IDDVariable\.putref_TypeInfo\(DDTypeInfo\))"})) return "new type info";
        if (match({R"(create DDItemRef)", R"re(IDDItemRef\.Init\("(\w+)", 0\))re",
                   R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))", R"(IDDVariable\.get_Value\(\))"},
                  &c) &&
            c[0] == c[1])
            return "read " + c[0];
        i_ = start;
        if (match({R"(create DDEnumValue)", R"(IDDEnumValue\.put_Value\((\d+)\))",
                   R"(IDDEnumValue\.put_Description\(.*\))", R"(IDDEnumValue\.put_Help\(.*\))",
                   R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.putref_EnumValue\((\d+), DDEnumValue\))"},
                  &c) &&
            c[0] == c[1])
            return "value " + c[0];
        i_ = start;
        if (match({R"(create DDEnumValue)", R"(IDDEnumValue\.put_Value\((\d+)\))"}, &c) && match(lookup, &d) &&
            match({R"(IDDEnumValue\.put_Description\(.*\))", R"(IDDEnumValue\.put_Help\(""\))",
                   R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.putref_EnumValue\((\d+), DDEnumValue\))"},
                  &e) &&
            d[0] == d[1] && c[0] == d[2] && c[0] == e[0])
            return "value " + c[0] + " from " + d[0];
        i_ = start;
        if (match({R"(create DDBitEnumValue)", R"(IDDBitEnumValue\.put_Value\((\d+)\))"}, &c) && match(lookup, &d) &&
            match({R"(IDDBitEnumValue\.put_Description\(.*\))", R"(IDDBitEnumValue\.put_Help\(""\))",
                   R"(IDDBitEnumValue\.putref_Actions\(null\))", R"(IDDBitEnumValue\.putref_ClassFlags\(null\))",
                   R"(IDDBitEnumValue\.putref_StatusClass\(null\))", R"(IDDVariable\.get_TypeInfo\(\))",
                   R"(IDDTypeInfo\.putref_BitEnumValue\((\d+), DDBitEnumValue\))"},
                  &e) &&
            d[0] == d[1] && c[0] == e[0])
            return "bit " + c[0] + " from " + d[0] + " value " + d[2];
        i_ = start;
        if (bit(&step)) return step;
        i_ = start;
        if (indexed(&step)) return step;
        i_ = start;
        if (match({R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.put_(\w+)\((.*)\))"}, &c))
            return c[0] + "(" + c[1] + ")";
        return lines_[i_++];
    }

    const std::vector<std::string>& lines_;
    std::size_t i_ = 0;
};

inline steps_t steps_of(const std::vector<std::string>& lines) { return step_reader(lines).read(); }

// ---- steps the expectations are built from -------------------------------------------------------------------

inline steps_t classes(std::initializer_list<int> flags) {
    steps_t s{"classes cleared"};
    for (int f : flags) s.push_back("class " + std::to_string(f));
    return s;
}
inline const steps_t read_only{"handling cleared", "READ"};
inline const steps_t read_write{"handling cleared", "READ", "WRITE"};
inline const steps_t write_only{"handling cleared", "WRITE"};
// What a numeric type writes after its type and size.
inline const steps_t numeric_defaults{"ScalingFactor(I2 1)", R"(DisplayFormat("%G"))", R"(EditFormat("%G"))",
                                      "ArithmeticFlag(0)"};
inline const steps_t float_type = steps_t{"new type info", "Type(0)"} + numeric_defaults;
inline steps_t unsigned_type(int size) {
    return steps_t{"Type(3)", "Size(" + std::to_string(size) + ")"} + numeric_defaults;
}
// An enumeration (or bit enumeration) of one byte, up to its highest value.
inline steps_t enumerated(int highest) { return {"Type(4)", "Size(1)", "MaxEnumValue(" + std::to_string(highest) + ")"}; }
inline steps_t bit_enumerated(int highest) {
    return {"Type(5)", "Size(1)", "MaxBitEnumValue(" + std::to_string(highest) + ")"};
}
// Values whose labels are copied from the code table `table`, in order.
inline steps_t copied(std::initializer_list<int> values, const std::string& table) {
    steps_t s;
    for (int v : values) s.push_back("value " + std::to_string(v) + " from " + table);
    return s;
}
// An INDEX variable of one byte over `array`, offering the indexes of its elements in order.
inline steps_t index_type(const std::string& array, std::initializer_list<int> indexes) {
    std::string s = "indexed " + array;
    for (int i : indexes) s += " " + std::to_string(i);
    return {"Type(6)", "Size(1)", s};
}

inline steps_t reads(std::initializer_list<const char*> names) {
    steps_t s;
    for (const char* n : names) s.push_back(std::string("read ") + n);
    return s;
}
// A format set on the type description: format("DisplayFormat", "8.3f").
inline steps_t format(const char* which, const std::string& f) { return {std::string(which) + "(\"" + f + "\")"}; }

// One evaluation of the pressure rule that finds a cell, and of the magnitude rule that tests `thresholds`
// bounds (four reads per bound).
inline const steps_t pressure_rule = reads({"module_type_code", "module_range_code", "pressure_units"});
inline steps_t magnitude_rule(int thresholds) {
    steps_t s;
    for (int i = 0; i < thresholds; ++i)
        s = s + reads({"scaled_point_y_2", "scaled_point_y_1", "scaled_point_y_1", "scaled_point_y_2"});
    return s;
}

}  // namespace item_testing
