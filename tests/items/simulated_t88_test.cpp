// The values ddhost's simulated T88 starts with, against the description: each is a value its variable can hold
// (a listed enumeration value, a number its size and limits admit, a text of its type and length), and together
// they are one consistent transmitter.
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/device_script.h"
#include "host/simulated_device.h"
#include "host/values.h"

namespace {

using item_testing::json;

class SimulatedT88 : public item_testing::ItemTest {
protected:
    // NAME -> VALUE of the file's "device NAME VALUE" lines.
    static std::map<std::string, std::string> values() {
        std::map<std::string, std::string> v;
        std::ifstream in(DD_DEVICE_FILE);
        EXPECT_TRUE(in) << DD_DEVICE_FILE;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            EXPECT_TRUE(line.starts_with("device ")) << line;
            std::size_t space = line.find(' ', 7);
            EXPECT_NE(space, std::string::npos) << line;
            EXPECT_TRUE(v.emplace(line.substr(7, space - 7), line.substr(space + 1)).second) << "twice: " << line;
        }
        return v;
    }
    static double number(const std::map<std::string, std::string>& v, const std::string& name) {
        auto it = v.find(name);
        EXPECT_NE(it, v.end()) << name;
        return it == v.end() ? std::nan("") : std::stod(it->second);
    }
};

TEST_F(SimulatedT88, EveryValueIsOneItsVariableCanHold) {
    for (const auto& [name, text] : values()) {
        SCOPED_TRACE(name + " " + text);
        json a = attributes(name);
        ASSERT_TRUE(a.contains("TypeInfo"));
        const json& t = a["TypeInfo"];
        const std::string type = t["Type"];
        ASSERT_TRUE(type == "FLOAT" || t.contains("Size")) << t.dump();
        if (type == "ASCII" || type == "PACKED_ASCII") {
            EXPECT_LE(text.size(), t["Size"].get<std::size_t>());
            if (type == "PACKED_ASCII") {
                for (char c : text) EXPECT_TRUE(c >= 0x20 && c <= 0x5F) << "not in the packed set: " << c;
            }
            continue;
        }
        // The 3-byte date is written as a person reads it: a date YYYY-MM-DD that exists, in the years one byte
        // counts from 1900.
        if (type == "DATE" && t["Size"] == 3) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, std::regex("(\\d{4})-(\\d{2})-(\\d{2})")));
            const std::chrono::year_month_day date{std::chrono::year(std::stoi(m[1])),
                                                   std::chrono::month(static_cast<unsigned>(std::stoi(m[2]))),
                                                   std::chrono::day(static_cast<unsigned>(std::stoi(m[3])))};
            EXPECT_TRUE(date.ok());
            EXPECT_GE(date.year(), std::chrono::year(1900));
            EXPECT_LE(date.year(), std::chrono::year(2155));
            continue;
        }
        double n = std::stod(text);
        EXPECT_TRUE(std::isfinite(n));
        if (type == "FLOAT") continue;
        // A scaled value is written as a person reads it (the burst periods in seconds): the device holds it
        // divided by the factor, a whole count.
        if (t.contains("ScalingFactor")) {
            const double counts = n / t["ScalingFactor"].front().get<double>();
            n = std::nearbyint(counts);
            EXPECT_NEAR(counts, n, 1e-6) << "between two counts";
        }
        EXPECT_EQ(n, std::floor(n));
        if (type == "ENUMERATED") {
            bool listed = false;
            for (const json& e : t["EnumValues"]) listed = listed || e["key"] == n;
            EXPECT_TRUE(listed) << "no enumeration value " << n;
            continue;
        }
        EXPECT_GE(n, 0);
        EXPECT_LT(n, std::pow(256.0, t["Size"].get<double>()));
        // A limit is a value object of one member, its type and number ({"I4": 16777215}).
        for (const json& limit : t.value("MaxValue", json::array())) EXPECT_LE(n, limit["value"].front().get<double>());
        for (const json& limit : t.value("MinValue", json::array())) EXPECT_GE(n, limit["value"].front().get<double>());
    }
}

TEST_F(SimulatedT88, TheValuesAreOneConsistentTransmitter) {
    auto v = values();
    auto n = [&](const char* name) { return number(v, name); };
    // The range lies within the sensor limits and spans at least the minimum span.
    EXPECT_LE(n("pressure_lsl"), n("lowerRange_value"));
    EXPECT_LT(n("lowerRange_value"), n("upperRange_value"));
    EXPECT_LE(n("upperRange_value"), n("pressure_usl"));
    EXPECT_GE(n("upperRange_value") - n("lowerRange_value"), n("pressure_minSpan"));
    EXPECT_LE(n("pressure_lsl"), n("pressure_value"));
    EXPECT_LE(n("pressure_value"), n("pressure_usl"));
    EXPECT_LE(n("sensor_temperature_lsl"), n("temperature_value"));
    EXPECT_LE(n("temperature_value"), n("sensor_temperature_usl"));
    // The loop shows the pressure within the range: percent of range and its 4 to 20 mA current.
    double percent = 100 * (n("pressure_value") - n("lowerRange_value")) / (n("upperRange_value") - n("lowerRange_value"));
    EXPECT_NEAR(n("percentRange"), percent, 1e-4);
    EXPECT_NEAR(n("loopCurrent"), 4 + 16 * percent / 100, 1e-4);
    // Alarm beyond saturation beyond the 4 to 20 mA span, on both sides.
    EXPECT_LT(n("low_alarm_level"), n("low_saturation_level"));
    EXPECT_LT(n("low_saturation_level"), 4);
    EXPECT_GT(n("high_saturation_level"), 20);
    EXPECT_LT(n("high_saturation_level"), n("high_alarm_level"));
    // The scaled variable is the linear scaling of the pressure through its two points and offset, its sensor
    // limits those of the pressure scaled, and its long unit text the short one the device was given.
    auto scaled = [&](double pressure) {
        return n("scaled_point_y_1") + (pressure - n("scaled_point_x_1")) * (n("scaled_point_y_2") - n("scaled_point_y_1")) /
                                           (n("scaled_point_x_2") - n("scaled_point_x_1")) + n("scaled_offset");
    };
    EXPECT_EQ(n("scaled_transfer_function"), 0) << "linear";
    EXPECT_NEAR(n("scaled_value"), scaled(n("pressure_value")), 1e-4);
    EXPECT_NEAR(n("scaled_usl"), scaled(n("pressure_usl")), 1e-4);
    EXPECT_NEAR(n("scaled_lsl"), scaled(n("pressure_lsl")), 1e-4);
    EXPECT_EQ(v["scaled_units_string_long"], v["scaled_units_string_short"]);
    // Every unit of the pressure is the same, and so of the temperature.
    EXPECT_EQ(n("pressure_alert_units"), n("pressure_units"));
    EXPECT_EQ(n("pressure_trim_units"), n("pressure_units"));
    EXPECT_EQ(n("temperature_alert_units"), n("temperature_units"));
}

// Response codes are scripted only for what the description has: a command it lacks, or a transaction the command
// lacks, is never sent and its codes never answered. A respond line and the --respond option are refused alike,
// naming the command, and the transaction where that is what is lacking.
TEST_F(SimulatedT88, ResponseCodesAreScriptedOnlyForCommandsAndTransactionsTheDescriptionHas) {
    const host::script_description description{{},
                                               [this](std::int32_t command, std::optional<std::int32_t> transaction) {
                                                   return session().has_command(command, transaction);
                                               }};
    struct row {
        std::string target;
        std::vector<std::string> named;  // what the refusal names; none: taken
    };
    const row rows[] = {
        {"76", {}},
        {"76/0", {}},
        {"9/1", {}},
        {"179/1", {}},
        {"999", {"999"}},
        {"65535", {"65535"}},
        {"76/5", {"76", "transaction 5"}},
        {"9/2", {"9", "transaction 2"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.target);
        const std::string line = "respond " + r.target + " 1", option = r.target + "=1";
        std::string from_line, from_option;
        try {
            host::read_script({line}, "", host::script_holds::answers_and_directives, description);
        } catch (const std::runtime_error& e) {
            from_line = e.what();
        }
        try {
            host::device_directive::option("--respond", option, description);
        } catch (const std::invalid_argument& e) {
            from_option = e.what();
        }
        if (r.named.empty()) {
            EXPECT_EQ(from_line + from_option, "");
            continue;
        }
        const std::string prefix = "--respond " + option + ": ";
        ASSERT_TRUE(from_option.starts_with(prefix)) << from_option;
        const std::string reason = from_option.substr(prefix.size());
        EXPECT_EQ(from_line, "line 1 \"" + line + "\": " + reason);
        for (const std::string& n : r.named) EXPECT_NE(reason.find(n), std::string::npos) << reason;
    }
}

// A write-protected device answers "In write protect mode" (7) to each command that would change what it keeps
// (38 the configuration-changed bit) and whose own table lists that code, and changes nothing; the others are
// served as on a device unprotected: the command that sets the protection (165, which lists no 7), one that lists
// 7 but keeps nothing (40 fixes the loop for the while), those that list no 7 (42) and reads. Each command as the
// description has it; the host's values of its request are the write protection lifted and a loop current.
TEST_F(SimulatedT88, AWriteProtectedDeviceRefusesWhatWouldChangeWhatItKeeps) {
    struct host_values final : host::simulated_device::values {
        comrt::variant get(std::u16string_view v) override {
            if (v == u"write_protect") return comrt::variant(comrt::BYTE{0});
            return v == u"loopCurrent" ? comrt::variant(12.0f) : comrt::variant();
        }
        void put(std::u16string_view, const comrt::VARIANT&) override {}
    } host;
    struct row {
        const char* command;
        int number;
        bool refused;  // when write-protected
        int status;    // the status byte after, served
    };
    const row rows[] = {
        {"write_transmitter_alert_levels", 146, true, 0x40}, {"write_transmitter_alert_mode", 147, true, 0x40},
        {"write_device_variable", 79, true, 0x40},           {"set_pv_upper_range_value", 36, true, 0x40},
        {"set_pv_lower_range_value", 37, true, 0x40},        {"trim_pv_current_dac_zero", 45, true, 0x40},
        {"write_polling_address", 6, true, 0x40},            {"perform_factory_trim_recall", 138, true, 0x40},
        {"write_software_write_protect", 165, false, 0x40},  {"reset_configuration_change_flag", 38, true, 0},
        {"enter_exit_fixed_pv_current_mode", 40, false, 0x08}, {"perform_device_reset", 42, false, 0x20},
        {"read_pv", 1, false, 0},
    };
    host::simulated_device device;
    for (const row& r : rows) {
        ASSERT_EQ(session().compute(r.command), comrt::S_OK) << r.command;
        for (bool write_protected : {false, true}) {
            SCOPED_TRACE(r.command + std::string(write_protected ? " write-protected" : ""));
            device.clear();
            device.set(u"write_protect", comrt::variant(comrt::BYTE{write_protected}));
            const bool refused = write_protected && r.refused;
            EXPECT_EQ(device.perform(r.number, session().find(r.command), std::nullopt, host), refused ? 7 : 0);
            EXPECT_EQ(host::integer_in(device.value(u"device_status")).value_or(0), refused ? 0 : r.status);
            EXPECT_EQ(host::integer_in(device.value(u"write_protect")), r.number == 165 ? 0 : int{write_protected});
        }
    }
}

}  // namespace
