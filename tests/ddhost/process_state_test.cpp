// What ddhost holds once for the process: the session a command leaves to the exit, and the terminal's Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "comrt/comrt.h"
#include "host/session.h"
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

}  // namespace
