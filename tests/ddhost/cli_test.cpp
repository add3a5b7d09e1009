// ddhost as a careless user or an attacker drives it: bad library files, bad options, bad answers files.
// Every case ends with a clear message and a non-zero exit, never with a signal; messages show bad input cut
// and escaped.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct outcome {
    bool exited = false;  // false: ended by a signal
    int code = -1;
    std::string out, err;
};

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("t88-cli-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts ddhost with `args` as they stand (no shell) and the file actions given, which it takes over; -1 when
    // it cannot.
    static pid_t spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t& actions) {
        std::vector<std::string> all = {DDHOST_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, DDHOST_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }
    // Waits for the process and notes how it ended.
    static void ended(pid_t pid, outcome& o) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        o.exited = WIFEXITED(status);
        o.code = o.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    // Runs ddhost with `args` as they stand (no shell), its input from `input` (/dev/null by default); its output
    // is kept, or goes to `stdout_to` ("-": standard output closed).
    outcome run(const std::vector<std::string>& args, const std::string& stdout_to = "",
                const std::string& input = "/dev/null") {
        std::string out_file = (dir_ / "stdout").string(), err_file = (dir_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        if (stdout_to == "-") posix_spawn_file_actions_addclose(&actions, 1);
        else if (!stdout_to.empty()) posix_spawn_file_actions_addopen(&actions, 1, stdout_to.c_str(), O_WRONLY, 0);
        else posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = spawn(args, actions);
        outcome o;
        if (pid < 0) return o;
        ended(pid, o);
        o.out = read(out_file);
        o.err = read(err_file);
        return o;
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // ddhost with its output on a terminal (written line by line, so that the test sees how far it got), its
    // input from `input` and its errors kept in a file; interrupted once with SIGINT as soon as its output shows
    // `marker` and it has written `then_written` bytes more (to any file: work that shows no output, such as a trace
    // kept in a temporary file). How long it ran on after the signal is `after_signal`. With `typed_later` (a
    // marker and a text), the input is a pipe, as a person's typing is: a read past `input` waits, and the text
    // comes once the output shows the marker after the signal, then the input ends.
    struct interrupted_run {
        outcome o;
        bool saw_marker = false;
        std::chrono::steady_clock::duration after_signal{};
    };
    interrupted_run interrupt(const std::vector<std::string>& args, const std::string& input, const std::string& marker,
                              std::uint64_t then_written = 0,
                              std::optional<std::pair<std::string, std::string>> typed_later = {}) {
        using clock = std::chrono::steady_clock;
        interrupted_run r;
        int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return r;
        }
        std::string slave_name = ::ptsname(master);
        int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        std::string in_file = file("input", input), err_file = (dir_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int typing[2] = {-1, -1};
        if (!typed_later) posix_spawn_file_actions_addopen(&actions, 0, in_file.c_str(), O_RDONLY, 0);
        else if (::pipe2(typing, O_CLOEXEC) == 0 &&
                 ::write(typing[1], input.data(), input.size()) == ssize_t(input.size()))
            posix_spawn_file_actions_adddup2(&actions, typing[0], 0);
        else ADD_FAILURE() << "no input pipe";
        posix_spawn_file_actions_adddup2(&actions, slave, 1);
        posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, master);
        pid_t pid = spawn(args, actions);
        ::close(slave);
        if (typing[0] >= 0) ::close(typing[0]);
        auto type_the_rest = [&] {
            if (typing[1] < 0) return;
            const std::string& text = typed_later->second;
            EXPECT_EQ(::write(typing[1], text.data(), text.size()), ssize_t(text.size()));
            ::close(typing[1]);
            typing[1] = -1;
        };
        if (pid < 0) {
            type_the_rest();
            ::close(master);
            ADD_FAILURE() << "cannot start ddhost";
            return r;
        }
        // Reads the output until it ends; a run that does not end within the limit is killed.
        const auto limit = clock::now() + std::chrono::seconds(30);
        clock::time_point signalled{};
        std::uint64_t written_at_marker = 0;
        bool sent = false;
        for (;;) {
            if (!r.saw_marker && r.o.out.find(marker) != std::string::npos) {
                r.saw_marker = true;
                written_at_marker = written(pid);
            }
            if (r.saw_marker && !sent && written(pid) >= written_at_marker + then_written) {
                sent = true;
                signalled = clock::now();
                ::kill(pid, SIGINT);
            }
            if (sent && typing[1] >= 0 && r.o.out.find(typed_later->first, r.o.out.find(marker)) != std::string::npos)
                type_the_rest();
            pollfd p{master, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - clock::now()).count();
            int timeout = r.saw_marker && !sent ? 5 : static_cast<int>(std::max<long long>(left, 0));
            int ready = left <= 0 ? 0 : ::poll(&p, 1, timeout);
            if (ready == 0 && left > 0 && r.saw_marker && !sent) continue;
            if (ready <= 0) {
                ADD_FAILURE() << "ddhost did not end; its output:\n" << r.o.out;
                ::kill(pid, SIGKILL);
                break;
            }
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;  // the terminal closed with the process
            r.o.out.append(buf, static_cast<std::size_t>(n));
        }
        type_the_rest();
        ended(pid, r.o);
        if (r.saw_marker) r.after_signal = clock::now() - signalled;
        ::close(master);
        r.o.err = read(err_file);
        return r;
    }

    // The line of the first Ctrl-C's notice ("" when there is none).
    static std::string interrupt_notice(const std::string& out) {
        std::size_t at = out.find("Ctrl-C: ");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    }

    // The bytes a process has written so far (0 when the system does not tell).
    static std::uint64_t written(pid_t pid) {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        for (std::string key; io >> key;) {
            std::uint64_t n = 0;
            io >> n;
            if (key == "wchar:") return n;
        }
        return 0;
    }

    std::string file(const std::string& name, const std::string& content) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    // A clean refusal: an exit (no signal) with a non-zero code and one "ddhost: " line matching `message`.
    void expect_refused(const std::vector<std::string>& args, const std::string& message,
                        const std::string& stdout_to = "") {
        outcome o = run(args, stdout_to);
        std::string shown_args;
        for (const std::string& a : args) shown_args += " " + a.substr(0, 40);
        EXPECT_TRUE(o.exited) << shown_args << " ended by signal " << -o.code;
        EXPECT_NE(o.code, 0) << shown_args;
        EXPECT_TRUE(std::regex_search(o.err, std::regex(message))) << shown_args << "\n  stderr: " << o.err;
        for (char c : o.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << shown_args;
    }

    // The descriptions of a variable's labels by value (`list`: "EnumValues" or "BitEnumValues"), from the library.
    std::map<int, std::string> descriptions(const char* name, const char* list) {
        std::map<int, std::string> out;
        const auto item = nlohmann::ordered_json::parse(run({"show", name, "--json"}).out);
        for (const auto& e : item.at("TypeInfo").at(list))
            out[e.at("key").get<int>()] = e.at("value").at("Description").get<std::string>();
        return out;
    }
    // The piece of a description before its first marker (English), or after `marker` up to the next one.
    static std::string piece(const std::string& d, const std::string& marker) {
        std::size_t from = marker.empty() ? 0 : d.find(marker) + marker.size();
        return d.substr(from, d.find('|', from) - from);
    }

    fs::path dir_;
};

TEST_F(Cli, BadLibraryFilesAreRefusedWithTheirReason) {
    std::ifstream in(DD_LIBRARY_PATH, std::ios::binary);
    std::string library((std::istreambuf_iterator<char>(in)), {});
    fs::create_directories(dir_ / "folder.so");
    struct bad_library {
        std::string path;
        const char* message;
    };
    const bad_library cases[] = {
        {file("half.so", library.substr(0, 4096)), "^ddhost: cannot load .*half\\.so: is truncated or damaged"},
        {file("empty.so", ""), "^ddhost: cannot load .*empty\\.so: is empty\n$"},
        {file("text.so", "not a library\n"), "^ddhost: cannot load .*text\\.so: is not an ELF file\n$"},
        {(dir_ / "folder.so").string(), "^ddhost: cannot load .*folder\\.so: is a directory\n$"},
        {(dir_ / "missing.so").string(), "^ddhost: cannot load .*missing\\.so: No such file or directory\n$"},
        {DDHOST_PATH, "^ddhost: cannot load .*ddhost: .+\n$"},  // an executable: the loader's own words
        {file("\x1b[2Jname.so", ""), "^ddhost: cannot load .*\\\\x1B\\[2Jname\\.so: is empty\n$"},
        // The four entry points, but not this library: the refusal names the call and its result code.
        {LOOKALIKE_LIBRARY_PATH,
         "^ddhost: cannot load .*lookalike_library\\.so: DllGetClassObject for KernelInformation answered 0x80040111\n$"},
    };
    for (const bad_library& c : cases) expect_refused({"--library", c.path, "info"}, c.message);
    // A bare name is a file in the current folder, not a name on the loader's search path.
    expect_refused({"--library", "libm.so.6", "info"}, "^ddhost: cannot load libm\\.so\\.6: No such file or directory");
}

TEST_F(Cli, OptionsThatAreWrongNameTheirOption) {
    struct bad_options {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string dir = dir_.string();
    const bad_options cases[] = {
        {{"bogus"}, "^ddhost: unknown command \"bogus\""},
        {{}, "^ddhost: a command is required"},
        {{"show", "tag", "extra"}, "^ddhost: unexpected \"extra\" after the command"},
        // What the option reader itself refuses is worded as the rest, under the command it belongs to.
        {{"show"}, "^ddhost: show: name is required \\(--help says more\\)\n$"},
        {{"run", "return_to_auto", "--answers"}, "^ddhost: run: --answers: [^\n]*missing"},
        {{"--libary", "x", "info"}, "^ddhost: unknown option \"--libary\" \\(did you mean --library\\?\\)\n$"},
        {{"--verison"}, "^ddhost: unknown option \"--verison\" \\(did you mean --version\\?\\)\n$"},
        {{"-v"}, "^ddhost: unknown option \"-v\" \\(did you mean --version\\?\\)\n$"},
        {{"show", "tag", "--jsn"}, "^ddhost: unknown option \"--jsn\" \\(did you mean --json\\?\\)\n$"},
        {{"run", "--lst"}, "^ddhost: unknown option \"--lst\" \\(did you mean --list\\?\\)\n$"},
        {{"info", "--qqqqqqqq"}, "^ddhost: unknown option \"--qqqqqqqq\"\n$"},
        {{"--json", "dump"}, "^ddhost: \"--json\" is an option of the command: it goes after \"dump\"\n$"},
        {{"show", "nosuch"}, "^ddhost: no item is named \"nosuch\""},
        {{"menu", "nosuch"}, "^ddhost: no menu is named \"nosuch\""},
        {{"menu", "tag"}, "^ddhost: no menu is named \"tag\""},
        {{"run", "--list", "extra"}, "^ddhost: run --list names every method; it takes no name"},
        {{"run", "nosuch"}, "^ddhost: no method is named \"nosuch\""},
        {{"run", "return_to_auto", "--answers", dir}, "^ddhost: cannot read the answers file .*: Is a directory\n$"},
        {{"run", "return_to_auto", "--answers", dir + "/missing"},
         "^ddhost: cannot read the answers file .*missing: No such file or directory\n$"},
        {{"run", "return_to_auto", "--respond", "99999999999=1"}, "^ddhost: --respond 99999999999=1: wants"},
        {{"run", "return_to_auto", "--respond", "65536=1"}, "^ddhost: --respond 65536=1: wants"},
        {{"run", "return_to_auto", "--respond", "76=256"}, "^ddhost: --respond 76=256: wants"},
        {{"run", "return_to_auto", "--respond", "76"}, "^ddhost: --respond wants COMMAND"},
        {{"run", "return_to_auto", "--device", "=5"}, "^ddhost: --device wants NAME=VALUE, not \"=5\""},
        {{"run", "return_to_auto", "--device", "nosuch=5"}, "^ddhost: --device nosuch=5: no variable is named"},
        {{"show", "tag", "--set", "nosuch=5"}, "^ddhost: --set nosuch=5: no variable is named \"nosuch\""},
        {{"show", "tag", "--set", "root_menu=5"}, "^ddhost: --set root_menu=5: no variable is named"},
        {{"show", "tag", "--set", "pressure_units"}, "^ddhost: --set wants NAME=VALUE"},
        {{"show", "loopCurrent", "--set", "percentRange=0x6"},
         "percentRange cannot hold \"0x6\": no finite decimal number"},
        {{"show", "loopCurrent", "--set", "percentRange= 6"}, "percentRange cannot hold \" 6\""},
        {{"show", "loopCurrent", "--set", "percentRange=nan"}, "percentRange cannot hold \"nan\""},
        {{"show", "loopCurrent", "--set", "percentRange=1e999"}, "percentRange cannot hold \"1e999\""},
        {{"show", "loopCurrent", "--set", "pressure_units=" + std::string(100000, '7') + "x"},
         "cannot hold \"7{80}\\.\\.\\.\": neither a decimal number nor one of its labels\n$"},
        {{"show", "loopCurrent", "--set", "pressure_units=\x1b[31m"}, "cannot hold \"\\\\x1B\\[31m\""},
    };
    for (const bad_options& c : cases) expect_refused(c.args, c.message);
}

// An option that names a file refuses an empty name rather than take it for none (an empty --answers would leave
// the prompts to standard input), and --respond refuses an empty code between its commas rather than drop it. Each
// is refused before the run, with the status of a refusal, whatever the input holds.
TEST_F(Cli, EmptyFileNamesAndEmptyCodesAreRefused) {
    const std::string typed = file("typed.input", "ok\n5\nok\n");  // would answer change_polling_address_method
    struct row {
        std::vector<std::string> args;
        const char* message;
    };
    const row rows[] = {
        {{"--library", "", "info"}, "--library: [^\n]*no file"},
        {{"info", "--library", ""}, "--library: [^\n]*no file"},
        {{"run", "change_polling_address_method", "--answers", ""}, "--answers: [^\n]*no file"},
        {{"run", "change_polling_address_method", "--respond", "6=1,,2"}, "--respond 6=1,,2: wants codes"},
        {{"run", "change_polling_address_method", "--respond", "6=,1"}, "--respond 6=,1: wants codes"},
        {{"run", "change_polling_address_method", "--respond", "6=1,"}, "--respond 6=1,: wants codes"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.args));
        outcome o = run(r.args, "", typed);
        EXPECT_TRUE(o.exited);
        EXPECT_EQ(o.code, 1) << o.err;
        EXPECT_EQ(o.out, "") << "refused before the run";
        EXPECT_TRUE(std::regex_search(o.err, std::regex("^ddhost: [^\n]*" + std::string(r.message)))) << o.err;
    }
}

// The tool's own options are taken before and after the command; --version shows the version before the output.
TEST_F(Cli, ToolOptionsAreTakenBeforeAndAfterTheCommand) {
    const std::vector<std::string> cases[] = {
        {"--version", "info"}, {"info", "--version"}, {"--library", DD_LIBRARY_PATH, "--version", "info"},
        {"info", "--library", DD_LIBRARY_PATH, "--version"},
    };
    for (const auto& args : cases) {
        outcome o = run(args);
        EXPECT_EQ(o.code, 0) << args.front() << " " << args.back() << ": " << o.err;
        EXPECT_TRUE(std::regex_search(o.out, std::regex("^ddhost [0-9.]+\nlibrary: [^\n]*\n(.*\n)*ManufacturerName: ")))
            << args.front() << " " << args.back() << ":\n" << o.out;
    }
}

// --version and the command speak of one file: one load serves both, so the library's file is opened as often as
// for the command alone. The opens are counted as the system notes them, on a copy no other test opens; the system
// merges a note into the one before it when they are alike, so closes are noted too: each open after a close (a
// load of its own) is counted.
TEST_F(Cli, TheVersionAndTheCommandShareOneLoad) {
    const std::string library = (dir_ / "library.so").string();
    fs::copy_file(DD_LIBRARY_PATH, library);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    ASSERT_GE(::inotify_add_watch(watch, library.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0) << std::strerror(errno);
    const auto opens = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--library", library});
        outcome o = run(args);
        EXPECT_EQ(o.code, 0) << o.err;
        int n = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
            for (char* e = events; e < events + got; e += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(e)->len)
                n += (reinterpret_cast<inotify_event*>(e)->mask & IN_OPEN) != 0;
        return n;
    };
    const std::vector<std::string> commands[] = {{"info"}, {"show", "tag"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        const int alone = opens(command);
        std::vector<std::string> with_version = command;
        with_version.push_back("--version");
        EXPECT_GT(alone, 0);
        EXPECT_EQ(opens(with_version), alone);
    }
    ::close(watch);
}

TEST_F(Cli, TextVariablesKeepTextThatLooksLikeANumber) {
    outcome o = run({"show", "tag", "--set", "tag=0x6", "--set", "message=123"});
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.code, 0) << o.err;
}

TEST_F(Cli, AbortWordsAtTheTerminalInAnyCase) {
    for (const char* word : {"A", "ABORT", "q", "Quit"}) {
        // Through a shell, so that the word reaches ddhost's standard input.
        std::string cmd = "printf '%s\\n' " + std::string(word) + " | \"" DDHOST_PATH "\" run return_to_auto 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << word << ": the user aborted";
        EXPECT_NE(out.find("a/abort/q/quit: abort"), std::string::npos) << out;
        EXPECT_NE(out.find("== return_to_auto aborted, ended =="), std::string::npos) << word << "\n" << out;
    }
}

// Output that cannot be written is an error: a full device, or no standard output at all.
TEST_F(Cli, LostOutputIsAnError) {
    const std::vector<std::string> commands[] = {
        {"info"}, {"--version"}, {"show", "tag"}, {"dump"}, {"dump", "--json"}, {"menu"}, {"run", "--list"},
        {"run", "return_to_auto", "--answers", file("ok.answers", "ok\n")},
    };
    for (const auto& args : commands) {
        expect_refused(args, "^ddhost: cannot write the output: No space left on device\n$", "/dev/full");
        expect_refused(args, "^ddhost: cannot write the output: Bad file descriptor\n$", "-");
    }
}

// The first Ctrl-C aborts a method that resends without limit: the abort check after the next send sees it, the
// abort methods run and the run ends as an abort does, its output and its trace whole. The method lists no abort
// steps, and the notice promises none.
TEST_F(Cli, TheFirstInterruptAbortsAResendLoop) {
    interrupted_run r = interrupt({"run", "clear_configuration_changed_status_method", "--respond", "38=32", "--trace",
                                   "--answers", file("ok.answers", "ok\n")},
                                  "", "> ok\n", std::uint64_t{1} << 16);
    EXPECT_TRUE(r.saw_marker) << r.o.out;
    EXPECT_TRUE(r.o.exited) << "ended by signal " << -r.o.code;
    EXPECT_EQ(r.o.code, 4) << r.o.err;
    const std::string notice = interrupt_notice(r.o.out);
    EXPECT_NE(notice.find("no abort steps"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("abort steps run"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("loop current"), std::string::npos) << notice;
    // The trace (a std::regex over it would recurse too deep): the command resent, an abort check after a send,
    // and the end of an aborted run.
    const std::string& out = r.o.out;
    std::size_t trace = out.find("== trace ==\n"), send = out.find("IDDBuiltins.send(38, DDByteArray)\n", trace);
    ASSERT_NE(trace, std::string::npos) << out.substr(0, 2000);
    ASSERT_NE(send, std::string::npos);
    EXPECT_NE(out.find("IDDBuiltins.send(38, DDByteArray)\n", send + 1), std::string::npos) << "sent once only";
    EXPECT_NE(out.find("IDDBuiltins.send(38, DDByteArray)\nIDDBuiltins.get_Aborted()\n", trace), std::string::npos);
    EXPECT_TRUE(out.ends_with("\n== clear_configuration_changed_status_method aborted, ended ==\n"))
        << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
}

// A Ctrl-C during a delay at the terminal aborts at once, not when the delay ends. The method's abort steps run
// then; the loop current is not fixed, and the notice says nothing of it.
TEST_F(Cli, AnInterruptEndsADelayAtOnce) {
    interrupted_run r = interrupt({"run", "device_master_reset"}, "\n\n\n\n", "Please wait...  (6 s)\n");
    EXPECT_TRUE(r.saw_marker) << r.o.out;
    EXPECT_TRUE(r.o.exited) << "ended by signal " << -r.o.code;
    EXPECT_EQ(r.o.code, 4) << r.o.err;
    const std::string notice = interrupt_notice(r.o.out);
    EXPECT_NE(notice.find("abort steps run first"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("loop current"), std::string::npos) << notice;
    EXPECT_LT(r.after_signal, std::chrono::seconds(6));
    EXPECT_NE(r.o.out.find("== device_master_reset aborted, ended ==\n"), std::string::npos) << r.o.out;
}

// A Ctrl-C while a prompt waits for the person aborts there, as an abort word would: the abort method gives the
// loop back (its delay shows) and asks its own confirmation; the input has not ended, so ddhost says that Ctrl-C
// aborted the run, not that the input ended, and exits as a run the user aborted.
// A line half typed when Ctrl-C comes is thrown away with the prompt, as a terminal does: it neither keeps the
// prompt waiting for its end nor becomes the start of the abort method's answer.
TEST_F(Cli, AnInterruptAtAPromptAbortsWithoutEndingTheInput) {
    for (const char* typed : {"\n0\n", "\n0\n1"}) {
        interrupted_run r = interrupt({"run", "transmitter_loop_test"}, typed, "fixed at 4.000mA\n", 0,
                                      std::pair<std::string, std::string>{"  (1 s)\n", "\n"});
        EXPECT_TRUE(r.saw_marker) << r.o.out;
        EXPECT_TRUE(r.o.exited) << "ended by signal " << -r.o.code;
        EXPECT_EQ(r.o.code, 4) << r.o.err;
        EXPECT_EQ(r.o.err, "ddhost: transmitter_loop_test: aborted by Ctrl-C\n");
        // The person is told that the abort steps now run and what a second Ctrl-C would leave: the loop fixed.
        const std::string notice = interrupt_notice(r.o.out);
        EXPECT_NE(notice.find("abort steps run first"), std::string::npos) << notice;
        EXPECT_NE(notice.find("second Ctrl-C"), std::string::npos) << notice;
        EXPECT_NE(notice.find("loop current fixed"), std::string::npos) << notice;
        EXPECT_TRUE(std::regex_search(
            r.o.out, std::regex("  \\(1 s\\)\n[\\s\\S]*\n== transmitter_loop_test aborted, ended ==\n$")))
            << r.o.out;
    }
}

// A Ctrl-C while the abort steps of a method that ended itself run: they go on, and the notice says so.
TEST_F(Cli, AnInterruptDuringTheAbortStepsLetsThemGoOn) {
    interrupted_run r = interrupt({"run", "transmitter_loop_test"}, "ok\n0\nok\n4\n",
                                  "Returning the device to its original output.  (1 s)\n", 0,
                                  std::pair<std::string, std::string>{"automatic control", "\n"});
    EXPECT_TRUE(r.saw_marker) << r.o.out;
    EXPECT_TRUE(r.o.exited) << "ended by signal " << -r.o.code;
    EXPECT_EQ(r.o.code, 4) << r.o.err;
    const std::string notice = interrupt_notice(r.o.out);
    EXPECT_NE(notice.find("abort steps are running already and go on"), std::string::npos) << notice;
    EXPECT_TRUE(r.o.out.ends_with("\n== transmitter_loop_test aborted, ended ==\n")) << r.o.out;
}

// Input that ended aborted the run, not the user: a Ctrl-C in the abort steps that follow lets them go on, as in
// any abort steps, and the run ends as one whose input ended.
TEST_F(Cli, AnInterruptAfterTheInputEndedLeavesTheRunToTheEndOfTheInput) {
    interrupted_run r = interrupt({"run", "transmitter_loop_test"}, "ok\n0\n",
                                  "Returning the device to its original output.  (1 s)\n");
    EXPECT_TRUE(r.saw_marker) << r.o.out;
    EXPECT_TRUE(r.o.exited) << "ended by signal " << -r.o.code;
    EXPECT_EQ(r.o.code, 3) << r.o.err;
    EXPECT_NE(interrupt_notice(r.o.out).find("abort steps are running already"), std::string::npos) << r.o.out;
    EXPECT_TRUE(r.o.err.starts_with("ddhost: transmitter_loop_test: the input ended at the prompt ")) << r.o.err;
    EXPECT_EQ(r.o.err.find("aborted by Ctrl-C"), std::string::npos) << r.o.err;
}

// Each option takes its one value and stands anywhere after the command, the command's name included; a
// repeatable one is repeated. Each command's help names the tool's own options too.
TEST_F(Cli, OptionsStandAnywhereAfterTheCommand) {
    const std::vector<std::string> cases[] = {
        {"run", "--device-after", "loopCurrent", "return_to_auto", "--answers", file("ok.answers", "ok\n")},
        {"menu", "--set", "pressure_units=12", "process_variables_root_menu"},
        {"show", "--set", "tag=A", "--set", "message=B", "tag"},
    };
    for (const auto& args : cases) {
        outcome o = run(args);
        EXPECT_EQ(o.code, 0) << args[0] << " " << args[1] << ": " << o.err;
    }
    expect_refused({"run", "--device-after", "loopCurrent", "return_to_auto", "extra"}, "unexpected \"extra\"");
    for (const char* command : {"info", "dump", "show", "menu", "run"}) {
        outcome o = run({command, "--help"});
        EXPECT_EQ(o.code, 0) << command;
        EXPECT_NE(o.out.find("--library"), std::string::npos) << command << ":\n" << o.out;
        EXPECT_NE(o.out.find("--version"), std::string::npos) << command << ":\n" << o.out;
    }
}

// Each command's help speaks only of options that command takes (or the tool's own, which stand anywhere).
TEST_F(Cli, EachCommandsHelpSpeaksOnlyOfItsOwnOptions) {
    const std::regex option_line("^  (-\\w,)?(--[\\w-]+)"), any_option("--[\\w-]+");
    for (const char* command : {"info", "dump", "show", "menu", "run"}) {
        SCOPED_TRACE(command);
        outcome o = run({command, "--help"});
        ASSERT_EQ(o.code, 0);
        std::vector<std::string> taken = {"--library", "--version"};
        std::istringstream lines(o.out);
        for (std::string line; std::getline(lines, line);)
            if (std::smatch m; std::regex_search(line, m, option_line)) taken.push_back(m[2]);
        for (std::sregex_iterator it(o.out.begin(), o.out.end(), any_option), end; it != end; ++it)
            EXPECT_NE(std::find(taken.begin(), taken.end(), it->str()), taken.end()) << it->str() << " in\n" << o.out;
    }
}

// Standard input is searched for line ends across its reads: lines of any length, each ending where it ends,
// whatever read it falls in. One that cannot be read is named, not taken for its end.
TEST_F(Cli, TheTerminalReadsLongLinesWholeAndNamesInputItCannotRead) {
    // Leading zeros keep a number's value: a line cut anywhere would give another answer. The second line ends
    // with the first 4096 bytes, the third spans three reads, and the last read holds two more lines.
    const std::string input = "ok\n" + std::string(4090, '0') + "64\n" + std::string(9000, '0') + "65\n" + "7\nok\n";
    outcome o = run({"run", "change_polling_address_method", "--device-after", "polling_address"}, "",
                    file("long.input", input));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::size_t refused = 0;
    for (std::size_t at = o.out.find("\nrefused "); at != std::string::npos; at = o.out.find("\nrefused ", at + 1))
        ++refused;
    EXPECT_EQ(refused, 2u) << o.out;
    EXPECT_TRUE(o.out.ends_with("\n== change_polling_address_method ended ==\ndevice polling_address: 7\n")) << o.out;

    o = run({"run", "change_polling_address_method"}, "", "/");
    EXPECT_EQ(o.code, 3);
    EXPECT_TRUE(o.err.starts_with("ddhost: change_polling_address_method: the input could not be read (" +
                                  std::string(std::strerror(EISDIR)) + ") at the prompt \"Warning"))
        << o.err;
}

// A script without end (here /dev/zero, as an answers file and as standard input) is refused once it passes what a
// script holds, naming where, as a file or input that cannot be read is: an answers file before the run begins, and
// standard input at the prompt it was to answer, which aborts the run.
TEST_F(Cli, AScriptWithoutEndIsRefusedWhereItPassesTheBound) {
    struct row {
        std::vector<std::string> args;
        const char* input;
        int code;
        const char* message;
    };
    const row rows[] = {
        {{"run", "change_polling_address_method", "--answers", "/dev/zero"}, "/dev/null", 1,
         "^ddhost: the answers file /dev/zero line 1: larger than 1 MiB, the most a script file may hold\n$"},
        {{"run", "change_polling_address_method"}, "/dev/zero", 3,
         "^ddhost: change_polling_address_method: the input could not be read \\(standard input line 1: longer than "
         "1 MiB, the most a line may hold\\) at the prompt \"Warning[^\n]*; the method was aborted\n$"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input);
        outcome o = run(r.args, "", r.input);
        EXPECT_TRUE(o.exited);
        EXPECT_EQ(o.code, r.code);
        EXPECT_TRUE(std::regex_search(o.err, std::regex(r.message))) << o.err;
    }
}

// A method's texts break their lines as the terminal does (the description writes CR LF), and info marks the
// standard menu entries that name no item of the description, which menu and show cannot find.
TEST_F(Cli, TextsAndNamesAsTheTerminalShowsThem) {
    outcome o = run({"run", "configure_alarm_and_saturation_method", "--answers",
                     file("other.answers", "ok\nok\n2\nabort\nok\nok\n")});
    ASSERT_NE(o.out.find("Enter the High Alarm\nMust be"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find('\r'), std::string::npos) << o.out;

    o = run({"info"});
    EXPECT_EQ(o.code, 0) << o.err;
    std::smatch entry;
    std::string out = o.out;
    int marked = 0;
    for (std::regex line("\n  [0-9]+: ([^\n]+)"); std::regex_search(out, entry, line); out = entry.suffix()) {
        std::string name = entry[1];
        bool own = name.ends_with(" (a host's own)");
        if (own) name.resize(name.size() - std::string(" (a host's own)").size());
        outcome shown = run({"show", name});
        EXPECT_EQ(shown.code == 0, !own) << name << ": " << shown.err;
        marked += own;
    }
    EXPECT_GT(marked, 0);
}

// With --json and --trace the output is one document, the trace a member of it; the reports listed are those of
// the computations shown, each once: as many as the trace's ReportError calls.
TEST_F(Cli, JsonWithTraceIsOneDocumentWhoseReportsMatchTheTrace) {
    const std::vector<std::string> cases[] = {
        {"show", "range_refresh", "--set", "primary_variable_code=3", "--json", "--trace"},
        {"dump", "--set", "primary_variable_code=3", "--json", "--trace"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front());
        outcome o = run(args);
        ASSERT_EQ(o.code, 0) << o.err;
        nlohmann::json j = nlohmann::json::parse(o.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << o.out.substr(0, 500);
        ASSERT_TRUE(j.contains("trace") && j["trace"].is_array());
        std::size_t reported = 0;
        for (const auto& line : j["trace"])
            if (line.get<std::string>().starts_with("IDDErrorReporter.ReportError(")) ++reported;
        EXPECT_GT(reported, 0u);
        EXPECT_EQ(j["reports"].size(), reported);
    }
}

TEST_F(Cli, InfoShowsEachPropertyOnce) {
    outcome o = run({"info"});
    ASSERT_EQ(o.code, 0) << o.err;
    std::map<std::string, int> seen;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != ' ') ++seen[line.substr(0, line.find(':'))];
    EXPECT_EQ(seen.count("StdMenuEntry"), 1u);
    for (auto& [key, count] : seen) EXPECT_EQ(count, 1) << key;
}

TEST_F(Cli, AnswersFilesOfRandomBytesEndCleanly) {
    std::mt19937 rng(18);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 300);
    for (int i = 0; i < 12; ++i) {
        std::string content;
        for (int n = length(rng); n > 0; --n) content += static_cast<char>(byte(rng));
        // Every other file starts as a script line, so that the device lines meet random bytes too.
        if (i % 2) content = (i % 4 == 1 ? "respond 76 " : "device pressure_units ") + content;
        outcome o = run({"run", "method_complete", "--answers", file("random.answers", content)});
        EXPECT_TRUE(o.exited) << "file " << i << " ended by signal " << -o.code;
        for (char c : o.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "file " << i;
        EXPECT_LT(o.err.size(), 2000u) << "file " << i;
    }
    for (int i = 0; i < 8; ++i) {
        std::string value;
        for (int n = 1 + length(rng) % 40; n > 0; --n) value += static_cast<char>(1 + byte(rng) % 255);
        outcome o = run({"show", "loopCurrent", "--set", "percentRange=" + value, "--set", value});
        EXPECT_TRUE(o.exited) << "value " << i;
        for (char c : o.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "value " << i;
    }
}

// One parser for --set, --device and answers-file device lines: each refuses what its variable cannot hold,
// naming the variable, the value and the reason (and the line), and takes what it can hold.
TEST_F(Cli, DeviceValuesAreReadByTheVariablesTypeOnEveryPath) {
    struct row {
        std::string name, value;
        const char* refusal;  // nullptr: taken
    };
    const row rows[] = {
        {"polling_address", "300", "outside 0 to 63"},
        {"polling_address", "-5", "outside 0 to 63"},
        {"polling_address", "1.5", "not a whole number"},
        {"polling_address", "true", "no finite decimal number"},
        {"polling_address", "63", nullptr},
        {"tag", "ABCDEFGHI", "longer than 8 characters"},
        {"pressure_units", "furlongs", "neither a decimal number nor one of its labels"},
        {"pressure_value", "abc", "no finite decimal number"},
        {"longTag", "0012", nullptr},
        {"dummy_variable_time_int", "4294967295", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name + "=" + r.value);
        const std::string message = r.name + " cannot hold \"" + r.value + "\": " + (r.refusal ? r.refusal : "");
        outcome set = run({"show", "tag", "--set", r.name + "=" + r.value});
        outcome device = run({"run", "method_complete", "--device", r.name + "=" + r.value});
        std::string answers = file("device.answers", "# a device value\ndevice " + r.name + " " + r.value + "\n");
        outcome line = run({"run", "method_complete", "--answers", answers});
        if (!r.refusal) {
            EXPECT_EQ(set.code, 0) << set.err;
            EXPECT_EQ(device.code, 0) << device.err;
            EXPECT_EQ(line.code, 0) << line.err;
            continue;
        }
        EXPECT_EQ(set.err, "ddhost: --set " + r.name + "=" + r.value + ": " + message + "\n");
        EXPECT_EQ(device.err, "ddhost: --device " + r.name + "=" + r.value + ": " + message + "\n");
        EXPECT_NE(line.code, 0);
        EXPECT_NE(line.err.find("line 2 \"device " + r.name + " " + r.value + "\": " + message), std::string::npos) << line.err;
        EXPECT_EQ(line.out, "") << "refused before the run";
    }
}

// Response codes for a command the description lacks, or a transaction its command lacks, would never be used:
// --respond and an answers file's respond line are refused before the run, naming the command or transaction.
TEST_F(Cli, ResponsesForWhatTheDescriptionLacksAreRefusedBeforeTheRun) {
    const std::string answers = file("respond.answers", "ok\nrespond 76/5 1\n");
    struct row {
        std::vector<std::string> options;
        std::string error;
    };
    const row rows[] = {
        {{"--respond", "999=1"}, "ddhost: --respond 999=1: no command is numbered 999\n"},
        {{"--respond", "76/5=1"}, "ddhost: --respond 76/5=1: command 76 has no transaction 5\n"},
        {{"--answers", answers},
         "ddhost: the answers file " + answers + " line 2 \"respond 76/5 1\": command 76 has no transaction 5\n"},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = {"run", "return_to_auto"};
        args.insert(args.end(), r.options.begin(), r.options.end());
        outcome o = run(args);
        EXPECT_EQ(o.code, 1) << r.error;
        EXPECT_EQ(o.err, r.error);
        EXPECT_EQ(o.out, "") << "refused before the run";
    }
}

// A number is decided on its digits: a tiny one is no 0 for a float, a fraction too fine for a double is still
// no whole number at the prompt.
TEST_F(Cli, NumbersAreDecidedOnTheDigitsTyped) {
    expect_refused({"run", "method_complete", "--device", "upperRange_value=1e-400"},
                   "^ddhost: --device upperRange_value=1e-400: upperRange_value cannot hold \"1e-400\": too small for "
                   "a 4-byte float: it would be 0\n$");
    outcome o = run({"run", "change_polling_address_method", "--answers",
                     file("address.answers", "ok\n62.999999999999999\n5\nok\n"), "--device-after", "polling_address"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("\nrefused \"62.999999999999999\": not a whole number\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\ndevice polling_address: 5\n"), std::string::npos) << o.out;
}

// --device-after names a variable before the run and shows the device's value as its type says.
TEST_F(Cli, DeviceValuesAfterTheRunShowAsTheirType) {
    outcome o = run({"run", "method_complete", "--empty-device", "--device", "tag=HELLO", "--device", "final_assembly_number=12345678",
                     "--device-after", "tag", "--device-after", "final_assembly_number", "--device-after", "loopCurrent"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("device tag: HELLO\ndevice final_assembly_number: 12345678\ndevice loopCurrent: (no value)\n"),
              std::string::npos) << o.out;
    expect_refused({"run", "method_complete", "--device-after", "nosuch"},
                   "^ddhost: --device-after nosuch: no variable is named \"nosuch\"\n$");
    EXPECT_EQ(run({"run", "method_complete", "--device-after", "nosuch"}).out, "") << "refused before the run";
}

// --language takes a code in any case and refuses one the description has no piece in, naming those it has.
TEST_F(Cli, LanguagesAreTakenInAnyCaseAndAnUnknownOneIsRefused) {
    EXPECT_EQ(run({"run", "method_complete", "--language", "FR"}).code, 0);
    outcome o = run({"run", "method_complete", "--language", "english"});
    EXPECT_NE(o.code, 0);
    EXPECT_TRUE(std::regex_search(o.err, std::regex("^ddhost: --language english: the description has the languages en(, [a-z]{2})+\n$")))
        << o.err;
    for (const char* code : {" fr", " de", " kt"}) EXPECT_NE(o.err.find(code), std::string::npos) << o.err;
}

// The language is chosen before any value is read: --set and --device take a label in it, with each command that
// reads them.
TEST_F(Cli, ValuesAreReadInTheLanguageChosenByEveryCommand) {
    const auto item = nlohmann::ordered_json::parse(run({"show", "loop_alarm_code", "--json"}).out);
    std::map<int, std::string> german;
    for (const auto& e : item.at("TypeInfo").at("EnumValues")) {
        const std::string d = e.at("value").at("Description");
        const std::size_t from = d.find("|de|") + 4;
        german[e.at("key").get<int>()] = d.substr(from, d.find('|', from) - from);
    }
    const std::string high = german.at(0), low = german.at(1);
    const std::string menu_line = "[loop_alarm_code] (DISPLAY_VALUE, READ_ONLY) = " + low + "\n";
    struct row {
        std::vector<std::string> args;
        std::string shown;  // in the output
    };
    const row rows[] = {
        {{"run", "method_complete", "--set", "loop_alarm_code=" + high}, "== method_complete ended ==\n"},
        {{"menu", "--set", "loop_alarm_code=" + low}, menu_line},
        {{"menu", "--device", "loop_alarm_code=" + low}, menu_line},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = r.args;
        args.insert(args.end(), {"--language", "de"});
        SCOPED_TRACE(::testing::PrintToString(args));
        outcome o = run(args);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_NE(o.out.find(r.shown), std::string::npos) << o.out;
    }
}

// show prints what the computation under the values given wrote: with the PV code whose unit reference evaluates to
// nothing, the unit relation holds a units variable exactly when the trace of its computation gives one.
TEST_F(Cli, ShowPrintsOnlyWhatTheComputationShownWrote) {
    for (const char* code : {"0", "3"}) {
        SCOPED_TRACE(code);
        outcome o = run(
            {"show", "--json", "--trace", "pv_units_relation", "--set", std::string("primary_variable_code=") + code});
        EXPECT_EQ(o.code, 0) << o.err;
        const auto j = nlohmann::ordered_json::parse(o.out);
        bool written = false;
        for (const auto& line : j.at("trace"))
            written = written || line.get<std::string>().starts_with("IDDUnitRelation.putref_UnitVariable(");
        EXPECT_EQ(written, std::string(code) == "0") << "the case this test stands on";
        EXPECT_EQ(j.contains("UnitVariable"), written) << o.out;
    }
}

// A leading byte-order mark is no part of the first answer.
TEST_F(Cli, AnAnswersFileWithAByteOrderMarkIsRead) {
    outcome o = run({"run", "return_to_auto", "--answers", file("marked.answers", "\xEF\xBB\xBFok\n")});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("== return_to_auto ended =="), std::string::npos) << o.out;
}

// menu shows values as a host does: an enumeration by its label, a text as itself, a float in its display format
// (which follows the device's units and sensor module: none here, as for show).
TEST_F(Cli, MenusShowValuesAsAHostShowsThem) {
    outcome function = run({"show", "scaled_transfer_function", "--json"});
    outcome pressure = run({"show", "pressure_value", "--json"});
    auto f = nlohmann::ordered_json::parse(function.out);
    auto p = nlohmann::ordered_json::parse(pressure.out);
    std::string label;
    for (const auto& e : f.at("TypeInfo").at("EnumValues"))
        if (e.at("key") == 1) label = e.at("value").at("Description").get<std::string>();
    label = label.substr(0, label.find('|'));
    char shown[64];
    std::snprintf(shown, sizeof shown, ("%" + p.at("TypeInfo").at("DisplayFormat").get<std::string>()).c_str(), 3.5);
    outcome o = run({"menu", "--set", "scaled_transfer_function=1", "--set", "tag=ABC", "--set", "pressure_value=3.5",
                     "--set", "final_assembly_number=12345678", "--empty-device"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(std::regex_search(o.out, std::regex("\\[scaled_transfer_function\\] \\(.*\\) = " + label + "\n"))) << o.out;
    EXPECT_TRUE(std::regex_search(o.out, std::regex("\\[tag\\] \\(.*\\) = ABC\n"))) << o.out;
    // Under the default general format every digit of a whole number shows.
    EXPECT_TRUE(std::regex_search(o.out, std::regex("\\[final_assembly_number\\] \\(.*\\) = 12345678\n"))) << o.out;
    EXPECT_NE(o.out.find("[pressure_value] (DISPLAY_VALUE, READ_ONLY) = " + std::string(shown) + "\n"), std::string::npos) << o.out;
}

// A burst update period carries a scaling factor of 1/32000 and the unit seconds: a person types and reads
// seconds, the host holds counts. An entry between two counts is taken at the nearest; the limits are scaled
// too; the held value (JSON) stays the count. A menu value carries its unit, a constant one or a unit
// relation's.
TEST_F(Cli, ScaledValuesAreTypedAndShownInWhatAPersonReads) {
    outcome held = run({"show", "compat_update_per_int_1", "--set", "compat_update_per_int_1=2"});
    EXPECT_NE(held.out.find("\nValue:\n  I4: 64000\n"), std::string::npos) << held.out;  // 2 s in counts of 1/32000 s
    outcome menu = run({"menu", "--set", "compat_update_per_int_1=2.00001", "--set", "pressure_units=12",
                        "--set", "pressure_value=3.5"});
    EXPECT_EQ(menu.code, 0) << menu.err;
    const std::string seconds = nlohmann::ordered_json::parse(run({"show", "compat_update_per_int_1", "--json"}).out)
                                    .at("ConstantUnit").get<std::string>();
    EXPECT_TRUE(std::regex_search(menu.out, std::regex("\\[compat_update_per_int_1\\] \\(.*\\) = 2 " + seconds + "\n")))
        << menu.out;
    EXPECT_NE(held.out.find("\nShown: 2 " + seconds + "\n"), std::string::npos) << held.out;  // beside the held value
    const auto units = nlohmann::ordered_json::parse(run({"show", "pressure_units", "--json"}).out);
    std::string kpa;
    for (const auto& e : units.at("TypeInfo").at("EnumValues"))
        if (e.at("key") == 12) kpa = e.at("value").at("Description").get<std::string>();
    kpa = kpa.substr(0, kpa.find('|'));
    EXPECT_TRUE(std::regex_search(menu.out, std::regex("\\[pressure_value\\] \\(.*\\) = +3\\.50* " + kpa + "\n"))) << menu.out;
    outcome device = run({"run", "method_complete", "--device", "compat_update_per_int_1=0.5", "--device-after",
                          "compat_update_per_int_1"});
    EXPECT_NE(device.out.find("device compat_update_per_int_1: 0.5\n"), std::string::npos) << device.out;
    expect_refused({"show", "tag", "--set", "compat_update_per_int_1=200000"},
                   "^ddhost: --set compat_update_per_int_1=200000: compat_update_per_int_1 cannot hold \"200000\": "
                   "outside 0 to 134217\\.72796875\n$");
}

// A 3-byte date is typed and shown as YYYY-MM-DD wherever a person meets it; the held value (JSON) stays day,
// month and year - 1900, a byte each. A date that does not exist is refused.
TEST_F(Cli, ADateIsTypedAndShownAsADate) {
    outcome menu = run({"menu", "device_information_identification_hh_menu", "--set", "date=2024-05-01"});
    EXPECT_EQ(menu.code, 0) << menu.err;
    EXPECT_TRUE(std::regex_search(menu.out, std::regex("\\[date\\] \\(.*\\) = 2024-05-01\n"))) << menu.out;
    outcome held = run({"show", "date", "--set", "date=2024-05-01"});
    EXPECT_NE(held.out.find("\nValue:\n  I4: 66940\n"), std::string::npos) << held.out;  // 0x01057C
    // The simulated device's own date, from its file.
    outcome device = run({"run", "method_complete", "--device-after", "date"});
    EXPECT_NE(device.out.find("device date: 2025-10-14\n"), std::string::npos) << device.out;
    expect_refused({"show", "date", "--set", "date=2024-02-30"},
                   "^ddhost: --set date=2024-02-30: date cannot hold \"2024-02-30\": no such date: February 2024 has "
                   "days 01 to 29\n$");
}

// menu and run read the simulated device before they show or ask: a menu shows the device's value, a prompt
// offers it with its unit; --set stands over what was read, --device changes the device, --empty-device starts it
// with none. show and dump read no device.
TEST_F(Cli, MenuAndRunShowWhatTheHostReadFromTheDevice) {
    const std::string menu = "device_information_identification_hh_menu_ro";
    const std::string tag_line = "[tag] (DISPLAY_VALUE, READ_ONLY)";
    struct row {
        std::vector<std::string> args;
        std::string shown;  // in the output
    };
    const std::string answers = file("temperature.answers", "ok\n0\nok\nok\n");
    const row rows[] = {
        {{"menu", menu}, tag_line + " = PT-101\n"},
        {{"menu", menu, "--set", "tag=ABC"}, tag_line + " = ABC\n"},
        {{"menu", menu, "--device", "tag=XYZ"}, tag_line + " = XYZ\n"},
        {{"menu", menu, "--empty-device"}, tag_line + "\n"},
        {{"run", "simulate_sensor_temperature_method", "--answers", answers, "--set", "temperature_value=30"},
         ") [ 30.00]: 0\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.args));
        outcome o = run(r.args);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_NE(o.out.find(r.shown), std::string::npos) << o.out;
    }
    // What the device holds is offered at the prompt; a device started empty offers nothing.
    EXPECT_TRUE(std::regex_search(run({"run", "simulate_sensor_temperature_method", "--answers", answers}).out,
                                  std::regex("Sensor Temperature \\(degC; [^\n]*\\) \\[ *23\\.50*\\]: ")));
    EXPECT_NE(run({"run", "simulate_sensor_temperature_method", "--answers", answers, "--empty-device"}).out.find(") []: "),
              std::string::npos);
    EXPECT_EQ(run({"show", "tag"}).out.find("PT-101"), std::string::npos) << "show reads no device";
}

// The simulated T88 follows what a method does to it: the values each run leaves on the device, as --device-after
// shows them once the method has ended.
TEST_F(Cli, TheSimulatedDeviceFollowsWhatTheMethodDid) {
    // The status bits of a reset, 0x20, and of a configuration changed, 0x40, by the description's labels.
    const auto status_bits = descriptions("device_status", "BitEnumValues");
    const std::string reset_status = piece(status_bits.at(0x20), "") + ", " + piece(status_bits.at(0x40), "") + " (96)";
    // The bits of the process: 0x01 primary variable out of limits, 0x04 loop current saturated, 0x08 fixed.
    const std::string saturated = piece(status_bits.at(0x04), "");
    const std::string out_of_limits = piece(status_bits.at(0x01), "");
    const std::string fixed_and_changed =
        piece(status_bits.at(0x08), "") + ", " + piece(status_bits.at(0x40), "") + " (72)";
    const std::string changed = piece(status_bits.at(0x40), "") + " (64)";
    // applied_rerange: the 4 mA point set at the process, the 20 mA point left as found.
    const std::string rerange_4ma = "ok\n0\nok\n0\n1\nok\n2\nok\n";
    struct row {
        const char* what;
        std::vector<std::string> args;
        std::string answers;
        std::string ends;  // the output from the run's end on
    };
    const row rows[] = {
        {"applied_rerange sets the 4 mA point at the 2.5 the device reads, keeping the span of 250; the loop then "
         "reads 4 mA",
         {"applied_rerange", "--device-after", "lowerRange_value", "--device-after", "upperRange_value",
          "--device-after", "loopCurrent"},
         "device pressure_value 2.5\n" + rerange_4ma,
         "== applied_rerange ended ==\ndevice lowerRange_value: 2.5\ndevice upperRange_value: 252.5\n"
         "device loopCurrent: 4\n"},
        {"applied_rerange at 240 keeps the span of 250",
         {"applied_rerange", "--device-after", "lowerRange_value", "--device-after", "upperRange_value"},
         "device pressure_value 240\n" + rerange_4ma,
         "== applied_rerange ended ==\ndevice lowerRange_value: 240\ndevice upperRange_value: 490\n"},
        {"applied_rerange beyond the upper sensor limit of 2000 is refused: the range stands",
         {"applied_rerange", "--device-after", "lowerRange_value", "--device-after", "upperRange_value"},
         "device pressure_value 2500\n" + rerange_4ma,
         "== applied_rerange ended ==\ndevice lowerRange_value: 0\ndevice upperRange_value: 250\n"},
        {"a device started with its loop fixed at 12 mA holds it through applied_rerange",
         {"applied_rerange", "--device", "device_status=8", "--device", "loopCurrent=12", "--device-after",
          "lowerRange_value", "--device-after", "upperRange_value", "--device-after", "loopCurrent",
          "--device-after", "device_status"},
         rerange_4ma,
         "== applied_rerange ended ==\ndevice lowerRange_value: 42.5\ndevice upperRange_value: 292.5\n"
         "device loopCurrent: 12\ndevice device_status: " + fixed_and_changed + "\n"},
        {"a reset at half the range with a square-root output: 4 + 16 x sqrt(0.5) mA",
         {"device_master_reset", "--device", "pressure_value=125", "--device", "transfer_function=1",
          "--device-after", "loopCurrent"},
         "ok\nok\nok\n", "== device_master_reset ended ==\ndevice loopCurrent: 15.313708\n"},
        {"2500 lies beyond the sensor limit of 2000 and holds the loop at the high saturation level",
         {"refresh_alerts", "--device", "pressure_value=2500", "--device-after", "loopCurrent", "--device-after",
          "device_status"},
         "", "== refresh_alerts ended ==\ndevice loopCurrent: 20.8\ndevice device_status: " + out_of_limits + ", " +
                 saturated + " (5)\n"},
        {"a write-protected device takes none of the writes of return_alert",
         {"return_alert", "--device", "write_protect=1", "--device-after", "device_status"}, "",
         "== return_alert ended ==\ndevice device_status: 0\n"},
        {"the loop test's release gives back the current of 42.5 on 0 to 250",
         {"transmitter_loop_test", "--device-after", "loopCurrent"}, "ok\n0\nok\n4\nok\n",
         "== transmitter_loop_test aborted, ended ==\ndevice loopCurrent: 6.72\n"},
        {"on a zero span no current can be worked out: the release leaves the 6.72 before the fix",
         {"transmitter_loop_test", "--device", "lowerRange_value=250", "--device-after", "loopCurrent"},
         "ok\n0\nok\n4\nok\n", "== transmitter_loop_test aborted, ended ==\ndevice loopCurrent: 6.72\n"},
        {"a write-protected device refuses to clear its configuration changed, which stays",
         {"clear_configuration_changed_status_method", "--device", "write_protect=1", "--device", "device_status=64",
          "--device-after", "device_status"},
         "ok\n",
         "== clear_configuration_changed_status_method aborted, ended ==\ndevice device_status: " + changed + "\n"},
        {"a device started cold shows it in its first reply only: applied_rerange leaves the configuration changed",
         {"applied_rerange", "--device", "device_status=32", "--device-after", "device_status"}, rerange_4ma,
         "== applied_rerange ended ==\ndevice device_status: " + changed + "\n"},
        {"the host reading a device started cold as it connects sends no command: the device still holds the bit",
         {"dd_revision_method", "--device", "device_status=32", "--device-after", "device_status"}, "ok\n",
         "== dd_revision_method ended ==\ndevice device_status: " + piece(status_bits.at(0x20), "") + " (32)\n"},
        {"a reset shows the reset and keeps the configuration changed",
         {"device_master_reset", "--device", "device_status=64", "--device-after", "device_status"}, "ok\nok\nok\n",
         "== device_master_reset ended ==\ndevice device_status: " + reset_status + "\n"},
        {"the sensor trim recalled is the factory's: the user's trim point is gone",
         {"factory_trim_recall_method", "--device", "pressure_lower_trim_point=0.5", "--device-after",
          "pressure_lower_trim_point"},
         "ok\n0\nok\nok\n", "== factory_trim_recall_method ended ==\ndevice pressure_lower_trim_point: (no value)\n"},
        {"a lower trim in mbar leaves the pressure and its units",
         {"lower_trim", "--device-after", "pressure_value", "--device-after", "pressure_units", "--device-after",
          "pressure_lower_trim_point"},
         "ok\n7\nok\nok\n12.5\nok\nok\n",
         "== lower_trim ended ==\ndevice pressure_value: 42.5\ndevice pressure_units: kPa (12)\n"
         "device pressure_lower_trim_point: 12.5\n"},
        {"a unit code is given by its label, in any case, and shown with it",
         {"return_to_auto", "--device", "pressure_units=KPA", "--device-after", "pressure_units"}, "ok\n",
         "== return_to_auto ended ==\ndevice pressure_units: kPa (12)\n"},
        {"the units typed are read back in their long form",
         {"configure_scaled_variable_method", "--device-after", "scaled_units_string_long"},
         "ok\nkPa\n0\n10\n0\n100\n200\n50\nok\nok\n",
         "== configure_scaled_variable_method ended ==\ndevice scaled_units_string_long: kPa\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::string> args = {"run"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        args.insert(args.end(), {"--answers", file("device.answers", r.answers)});
        outcome o = run(args);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_TRUE(o.out.ends_with("\n" + r.ends)) << o.out;
    }
}

// A method that fails (here the description's own division by zero: a scaled trim whose low and high ends are
// equal) keeps its exit status, says why in words with the code, and still shows the device it left unchanged.
// What the library reported in the run follows, each report once: here the references a primary variable code
// that no device variable bears leaves without their element.
TEST_F(Cli, AFailingMethodSaysWhyInWordsAndShowsTheDeviceAfter) {
    const std::string answers = file("equal_ends.answers", "1\nok\n1\n5\n5\n0\n");
    const std::string failed = "ddhost: analog_output_calibration_method failed: division by zero (0x80020012)\n";
    const std::regex report("ddhost: analog_output_calibration_method: the library reported: [^\n]+: reference "
                            "evaluates to Nothing");
    for (const char* code : {"0", "9"}) {
        SCOPED_TRACE(std::string("primary_variable_code ") + code);
        outcome o = run({"run", "analog_output_calibration_method", "--device-after", "loopCurrent", "--answers",
                         answers, "--device", std::string("primary_variable_code=") + code});
        EXPECT_EQ(o.code, 2);
        EXPECT_TRUE(o.out.ends_with("\n== analog_output_calibration_method failed ==\ndevice loopCurrent: 6.72\n"))
            << o.out;
        ASSERT_TRUE(o.err.starts_with(failed)) << o.err;
        std::vector<std::string> reports;
        std::istringstream rest(o.err.substr(failed.size()));
        for (std::string line; std::getline(rest, line);) {
            EXPECT_TRUE(std::regex_match(line, report)) << line;
            EXPECT_EQ(std::count(reports.begin(), reports.end(), line), 0) << "twice: " << line;
            reports.push_back(line);
        }
        EXPECT_EQ(reports.empty(), std::string(code) == "0") << o.err;
    }
}

// The exit status tells a script how a run ended: its work done (through the method's own abort steps too), a
// refusal, a failure, answers or input that ran out, or the user's abort at any prompt, from a file or typed (even
// when the answers then run out in the abort steps); and every status but 0 comes with its reason in a "ddhost: "
// line, the user's abort naming the prompt.
TEST_F(Cli, TheExitStatusTellsHowTheRunEnded) {
    struct row {
        const char* what;
        std::vector<std::string> args;
        std::string typed;  // standard input
        int status;
        std::string ends;  // the line that ends the run's output ("": none)
        std::string says;  // standard error
    };
    int files = 0;
    const auto answers = [&](const std::string& lines) {
        return file("status" + std::to_string(++files) + ".answers", lines);
    };
    const std::string returned = "at the prompt \"Note - Loop may be returned to automatic control.\"";
    const row rows[] = {
        {"the method ends", {"return_to_auto", "--answers", answers("ok\n")}, "", 0, "== return_to_auto ended ==", ""},
        {"the method ends through its own abort steps",
         {"transmitter_loop_test", "--answers", answers("ok\n0\nok\n4\nok\n")}, "", 0,
         "== transmitter_loop_test aborted, ended ==", ""},
        {"an abort word in an answers file", {"return_to_auto", "--answers", answers("a\n")}, "", 4,
         "== return_to_auto aborted, ended ==", "ddhost: return_to_auto: aborted " + returned + "\n"},
        {"an abort word typed", {"transmitter_loop_test"}, "ok\nQuit\nok\n", 4,
         "== transmitter_loop_test aborted, ended ==",
         "ddhost: transmitter_loop_test: aborted at the prompt \"Select analog output level:\"\n"},
        {"the escape at a text prompt", {"configure_scaled_variable_method", "--answers", answers("ok\n\\a\nok\n")},
         "", 4, "== configure_scaled_variable_method aborted, ended ==",
         "ddhost: configure_scaled_variable_method: aborted at the prompt \"Enter scaled variable units:\"\n"},
        {"the answers run out", {"return_to_auto", "--answers", answers("# none\n")}, "", 3,
         "== return_to_auto aborted, ended ==",
         "ddhost: return_to_auto: the answers ran out " + returned + "; the method was aborted\n"},
        {"the input ends", {"return_to_auto"}, "", 3, "== return_to_auto aborted, ended ==",
         "ddhost: return_to_auto: the input ended " + returned + "; the method was aborted\n"},
        // The user's abort stands when the abort steps then find no answer: it is named first.
        {"an abort word in an answers file, its abort steps left without answers",
         {"change_polling_address_method", "--answers", answers("ok\nabort\n")}, "", 4,
         "== change_polling_address_method aborted, ended ==",
         "ddhost: change_polling_address_method: aborted at the prompt \"Enter Polling Address\"\n"
         "ddhost: change_polling_address_method: the answers ran out in the abort steps " + returned + "\n"},
        {"an abort word typed, the input ending in the abort steps", {"change_polling_address_method"}, "ok\nabort\n",
         4, "== change_polling_address_method aborted, ended ==",
         "ddhost: change_polling_address_method: aborted at the prompt \"Enter Polling Address\"\n"
         "ddhost: change_polling_address_method: the input ended in the abort steps " + returned + "\n"},
        {"the method fails", {"analog_output_calibration_method", "--answers", answers("1\nok\n1\n5\n5\n0\n")}, "",
         2, "== analog_output_calibration_method failed ==",
         "ddhost: analog_output_calibration_method failed: division by zero (0x80020012)\n"},
        {"no such method", {"nosuch"}, "", 1, "",
         "ddhost: no method is named \"nosuch\" (ddhost run --list names them)\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::string> args = {"run"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        outcome o = run(args, "", file("typed.input", r.typed));
        EXPECT_TRUE(o.exited) << "ended by signal " << -o.code;
        EXPECT_EQ(o.code, r.status) << o.err;
        if (!r.ends.empty()) {
            EXPECT_TRUE(o.out.ends_with("\n" + r.ends + "\n")) << o.out;
        }
        EXPECT_EQ(o.err, r.says);
    }
}

// show lists a value as the value layer shows it: a 4-byte float by its own digits, not the double's.
TEST_F(Cli, ShowListsAFloatByItsOwnDigits) {
    outcome o = run({"show", "pressure_value", "--set", "pressure_value=0.1"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("\nValue:\n  R4: 0.1\n"), std::string::npos) << o.out;
}

// An enumeration is given by its label in the language read or in English, in any case (accented capitals too);
// --device-after shows it by its label, a bit enumeration by the labels of its bits set. A text that is not UTF-8
// is refused by its byte, not by a replacement character.
TEST_F(Cli, LabelsAreTakenInTheLanguageReadOrInEnglishAndBitsShowByTheirLabels) {
    auto capitals = [](std::string s) {
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 0x20);
            else if (s[i] == '\xC3' && i + 1 < s.size()) s[i + 1] = static_cast<char>(s[i + 1] - 0x20), ++i;
        return s;
    };
    const auto alarm = descriptions("alarm_selection_code", "EnumValues");
    const auto bits = descriptions("device_status", "BitEnumValues");
    struct row {
        std::string typed;
        int value;
    };
    const row rows[] = {
        {capitals(piece(alarm.at(1), "")), 1},         // English, the user reading French
        {capitals(piece(alarm.at(251), "|fr|")), 251},  // French, an accented capital
    };
    // Bits the device leaves as they are given (it works out 0x01, 0x04 and 0x08 itself).
    const std::string bits_shown = piece(bits.at(2), "|fr|") + ", " + piece(bits.at(16), "|fr|") + " (18)\n";
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        outcome o = run({"run", "return_to_auto", "--language", "fr", "--device", "alarm_selection_code=" + r.typed,
                         "--device", "device_status=18", "--device-after", "alarm_selection_code", "--device-after",
                         "device_status", "--answers", file("ok.answers", "ok\n")});
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_TRUE(o.out.ends_with("device alarm_selection_code: " + piece(alarm.at(r.value), "|fr|") + " (" +
                                    std::to_string(r.value) + ")\ndevice device_status: " + bits_shown))
            << o.out;
    }
    expect_refused({"run", "return_to_auto", "--device", "longTag=PT\xFF"},
                   "^ddhost: --device longTag=PT\\\\xFF: longTag cannot hold \"PT\\\\xFF\": not UTF-8 text: byte 3 "
                   "is 0xFF\n$");
}

}  // namespace
