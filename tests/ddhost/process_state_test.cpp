// What ddhost holds once for the process: the session a command leaves to the exit, the terminal's Ctrl-C, and
// the simulated device the session starts and connects to; and how the terminal bounds a line of standard input.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "comrt/comrt.h"
#include "host/device_script.h"
#include "host/session.h"
#include "host/values.h"
#include "session_setup.h"
#include "terminal.h"

namespace {

// A second session is refused: the first, which its command goes on using, stays whole.
TEST(KeptSession, ASecondIsRefusedAndTheFirstStays) {
    static ddhost::kept_session kept;  // as main holds it: reachable at the exit
    host::session& first = kept.keep(std::make_unique<host::session>(DD_LIBRARY_PATH));
    EXPECT_THROW(kept.keep(std::make_unique<host::session>(DD_LIBRARY_PATH)), std::logic_error);
    EXPECT_EQ(first.register_all(), comrt::S_OK);
}

// A second terminal made while one takes Ctrl-C is refused, and the first still sees a Ctrl-C; once the first has
// ended, another may take it.
TEST(Terminal, ASecondIsRefusedWhileOneTakesCtrlC) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    {
        ddhost::terminal first(input[0]);
        EXPECT_THROW(ddhost::terminal second(input[0]), std::logic_error);
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(first.interrupted());
    }
    EXPECT_NO_THROW(ddhost::terminal next(input[0]));
    ::close(input[0]);
    ::close(input[1]);
}

// A line of standard input longer than a script holds ends the input, naming the line, and is not read on to find
// its end: the reads stop within one read past the bound. The lines before it, one as long as the bound among them,
// are read whole. Standard input without end is refused so at its first line.
TEST(Terminal, ALineLongerThanAScriptHoldsEndsTheInputNamingIt) {
    const std::string lines = ::testing::TempDir() + "t88-terminal-lines-" + std::to_string(::getpid());
    const std::string endless = ::testing::TempDir() + "t88-terminal-endless-" + std::to_string(::getpid());
    const std::string longest(host::script_bound, 'x');
    std::ofstream(lines, std::ios::binary) << "ok\n" << longest << '\n' << longest << "y\nlater\n";
    std::ofstream(endless, std::ios::binary) << longest << longest;
    struct row {
        const char* input;
        std::vector<std::string> lines;  // read before the line refused
        const char* refused;
        std::optional<off_t> read_at_most;
    };
    const row rows[] = {
        {lines.c_str(), {"ok", longest}, "standard input line 3: longer than 1 MiB, the most a line may hold", {}},
        {endless.c_str(), {}, "standard input line 1: longer than 1 MiB, the most a line may hold",
         static_cast<off_t>(host::script_bound + 65536)},
        {"/dev/zero", {}, "standard input line 1: longer than 1 MiB, the most a line may hold", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input);
        const int fd = ::open(r.input, O_RDONLY);
        ASSERT_GE(fd, 0);
        {
            ddhost::terminal t(fd);
            for (const std::string& line : r.lines) {
                host::line_read read = t.read_line();
                EXPECT_EQ(read.what, host::line_read::kind::line);
                EXPECT_TRUE(read.text == line) << read.text.size() << " bytes read";
            }
            EXPECT_EQ(t.read_line().what, host::line_read::kind::ended);
            EXPECT_EQ(t.error(), r.refused);
            EXPECT_EQ(t.read_line().what, host::line_read::kind::ended) << "the input stays ended";
            if (r.read_at_most) {
                EXPECT_LE(::lseek(fd, 0, SEEK_CUR), *r.read_at_most);
            }
        }
        ::close(fd);
    }
    std::remove(lines.c_str());
    std::remove(endless.c_str());
}

// The host connects to the device that its values make: the file's values with the --device ones over them,
// and what the device derives from those (the output of the process, the loop fixed as the status shows, the
// status bits of the process) before the host reads it. The file's T88 reads 42.5 kPa on 0 to 250 kPa (17 %,
// 6.72 mA), within sensor limits of -100 to 2000 kPa, and saturates at 3.9 and 20.8 mA.
TEST(StartedDevice, TheHostReadsTheDeviceItsValuesMake) {
    struct row {
        std::vector<std::string> given;  // --device
        float percent, loop;
        int status;
    };
    const row rows[] = {
        {{"pressure_value=125"}, 50, 12, 0},
        {{"loop_current_mode=0"}, 17, 4, 0},
        {{"device_status=8", "loopCurrent=12"}, 17, 12, 0x08},
        {{"loopCurrent=12"}, 17, 6.72f, 0},
        {{"pressure_value=300"}, 120, 20.8f, 0x04},
        {{"pressure_value=2500"}, 1000, 20.8f, 0x05},
        {{"transfer_function=1", "pressure_value=125"}, 70.7106781f, 15.3137085f, 0},
    };
    host::session s(DD_LIBRARY_PATH);
    ASSERT_EQ(s.register_all(), comrt::S_OK);
    for (const row& r : rows) {
        SCOPED_TRACE(r.given.back());
        s.device().clear();
        ddhost::start_device(s, {DD_DEVICE_FILE, false, r.given, {}});
        ddhost::connect(s, {});
        EXPECT_EQ(host::number_in(s.value("percentRange")), double{r.percent});
        EXPECT_EQ(host::number_in(s.value("loopCurrent")), double{r.loop});
        EXPECT_EQ(host::integer_in(s.value("device_status")), r.status);
    }
}

}  // namespace
