// The launcher as a user runs it: a real window on an Xvfb display, worked with xdotool
// (a click on the title, Space, a drag that draws, Space, "I" then "D"), seen through xwd
// screenshots of the whole screen, compared with what the same steps show headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/picture_convert.h"
#include "core/paint/paint_main.h"
#include "host/headless.h"
#include "host/session.h"
#include "host/window.h"
#include "machine/font.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "show/show_main.h"

// Last, for its macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the screen is watched for what a step should show: long enough for a machine
// loaded with other work, since a wait that is met ends at once.
constexpr auto WAIT_LIMIT = 20s;

// A child process, killed if still running when it goes out of scope.
struct Child {
    pid_t pid = -1;
    Child() = default;
    Child(Child&& other) noexcept
        : pid(other.pid)
    {
        other.pid = -1;
    }
    Child& operator=(Child&& other) noexcept
    {
        stop();
        std::swap(pid, other.pid);
        return *this;
    }
    ~Child() { stop(); }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    // The exit code, or nothing if it has not ended within `limit`.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
};

// What a child gets besides its arguments: variables of its environment ("NAME=value"),
// resource limits, and end signals it starts with ignored (as under nohup).
struct ChildSetup {
    std::vector<std::string> environment;
    std::vector<std::pair<int, rlim_t>> limits; // RLIMIT_AS and so on, soft and hard
    std::vector<int> ignored_signals;
    int errors_fd = -1; // the error output, when not into a file
};

// Starts `args`, with `out_fd` as its fd 3 and its error output into `errors_path` (or
// nowhere). The end signals start as the default whatever the test runner ignores.
Child spawn(const std::vector<std::string>& args, int out_fd = -1,
    const std::string& errors_path = "", const ChildSetup& setup = {})
{
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        for (const int s : { SIGHUP, SIGINT, SIGQUIT, SIGTERM })
            signal(s, SIG_DFL);
        for (const int s : setup.ignored_signals)
            signal(s, SIG_IGN);
        for (const std::string& variable : setup.environment)
            putenv(const_cast<char*>(variable.c_str()));
        for (const auto& [resource, value] : setup.limits) {
            const rlimit limit { value, value };
            setrlimit(resource, &limit);
        }
        if (out_fd >= 0)
            dup2(out_fd, 3);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        if (!errors_path.empty())
            dup2(open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        if (setup.errors_fd >= 0)
            dup2(setup.errors_fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return c;
}

// A command's whole standard output (binary), given at most `limit` to finish.
std::string output_of(const std::string& command)
{
    std::string out;
    FILE* p = popen(("timeout 10 " + command).c_str(), "r");
    if (!p)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

bool run(const std::string& command) { return std::system(("timeout 10 " + command).c_str()) == 0; }

// A screenshot as read from xwd's format: a big-endian header, a colour map, then rows of
// pixels of bits_per_pixel / 8 bytes in the byte order the header gives.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB

    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

uint32_t be32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16
        | uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

uint32_t channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    return (pixel & mask) >> shift;
}

std::optional<Screenshot> read_xwd(const std::string& data)
{
    if (data.size() < 100)
        return std::nullopt;
    const uint32_t header_size = be32(data, 0), width = be32(data, 16), height = be32(data, 20),
                   byte_order = be32(data, 28), bits_per_pixel = be32(data, 44),
                   bytes_per_line = be32(data, 48), red_mask = be32(data, 56),
                   green_mask = be32(data, 60), blue_mask = be32(data, 64),
                   colours = be32(data, 76);
    const size_t bytes_per_pixel = bits_per_pixel / 8;
    const size_t start = header_size + size_t(colours) * 12;
    if (bytes_per_pixel < 3 || bytes_per_pixel > 4
        || data.size() < start + size_t(bytes_per_line) * height)
        return std::nullopt;
    Screenshot shot;
    shot.width = int(width);
    shot.height = int(height);
    shot.rgb.resize(size_t(width) * height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const size_t at = start + y * bytes_per_line + x * bytes_per_pixel;
            uint32_t v = 0;
            for (size_t i = 0; i < bytes_per_pixel; ++i) {
                const uint32_t b = uint8_t(data[at + i]);
                v |= byte_order == 0 ? b << (8 * i) : b << (8 * (bytes_per_pixel - 1 - i));
            }
            shot.rgb[y * width + x]
                = channel(v, red_mask) << 16 | channel(v, green_mask) << 8 | channel(v, blue_mask);
        }
    return shot;
}

uint32_t frame_pixel(const pc::Frame& f, int x, int y)
{
    return uint32_t(f.rgb[y][x][0]) << 16 | uint32_t(f.rgb[y][x][1]) << 8 | f.rgb[y][x][2];
}

// Drops the file `path` on the window `target` as a file manager does, by the XDND
// protocol: enter and position with the type text/uri-list, the drop once the target
// accepts, the selection handed over as the file's URI when the target asks for it, until
// the target says it has finished. False when it does not within five seconds.
bool drop_file(const std::string& display, Window target, const std::string& path)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    const auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const Atom selection = atom("XdndSelection"), uri_list = atom("text/uri-list");
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, selection, source, CurrentTime);
    const auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        const long l[5] = { long(source), l1, l2, l3, l4 };
        std::copy(std::begin(l), std::end(l), e.xclient.data.l);
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    };
    send("XdndEnter", 5L << 24, long(uri_list), 0, 0);
    send("XdndPosition", 0, 100L << 16 | 100, CurrentTime, long(atom("XdndActionCopy")));
    const std::string uri = "file://" + path + "\r\n";
    bool dropped = false, finished = false;
    const auto end = Clock::now() + 5s;
    while (!finished && Clock::now() < end) {
        if (!XPending(d)) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped
            && (e.xclient.data.l[1] & 1)) {
            send("XdndDrop", 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
            finished = true;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.property = r.property;
            reply.xselection.time = r.time;
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        }
    }
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    return finished;
}

// A signal sent to the program in a window after a stroke, and what it must do.
struct SignalCase {
    const char* what;
    const char* executable;
    int signal;
    bool burst = false; // the signal again every 5 ms until the program has ended
    bool ignored_from_start = false; // as under nohup; the window is closed after a while
    int exit_code = 0;
    const char* said = ""; // what happened, as the recovery's line tells it ("": nothing)
};

class SuiteInWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(std::system("command -v Xvfb xdotool xwd >/dev/null"), 0)
            << "Xvfb, xdotool or xwd is missing (./scripts/install-packages.sh installs them)";
        // A folder of its own: ctest runs these tests side by side.
        disk = std::filesystem::temp_directory_path()
            / ("pictavel_suite_in_window_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(disk);
        std::filesystem::create_directories(disk);
        home = disk.string() + ".home";
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        start_xvfb();
    }
    void TearDown() override
    {
        suite.stop();
        xvfb.stop();
        std::filesystem::remove_all(disk);
        std::filesystem::remove_all(home);
    }

    // A home and a state folder of the test's own, where a picture goes that the disk
    // folder cannot take.
    ChildSetup own_home() const
    {
        return { .environment
            = { "HOME=" + home.string(), "XDG_STATE_HOME=" + (home / "state").string() } };
    }
    // What a child wrote into `errors`.
    static std::string said_in(const std::string& errors)
    {
        std::ifstream in(errors);
        return { std::istreambuf_iterator<char>(in), {} };
    }
    // The lit pixels (as `lit(x, y)` says) on the stroke of drag_stroke, within a few pixels
    // of the segment from (100, 100) to (200, 150), which is y = 50 + x / 2, and elsewhere.
    template <typename Lit> static std::pair<int, int> stroke_pixels(const Lit& lit)
    {
        int on_stroke = 0, elsewhere = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (!lit(x, y))
                    continue;
                const bool near = x >= 98 && x <= 202 && std::abs(2 * y - (100 + x)) <= 6;
                (near ? on_stroke : elsewhere) += 1;
            }
        return { on_stroke, elsewhere };
    }
    // The picture of `file` holds the stroke of drag_stroke and nothing else: no crosshair,
    // no menu.
    static void expect_the_stroke(const std::filesystem::path& file)
    {
        PcPicture saved;
        std::string error;
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), {} };
        ASSERT_TRUE(read_picture_file(bytes, saved, error)) << file << ": " << error;
        const auto [on_stroke, elsewhere]
            = stroke_pixels([&](int x, int y) { return picture_index(saved, x, y) != 0; });
        EXPECT_GE(on_stroke, 90) << "the stroke";
        EXPECT_EQ(elsewhere, 0) << "no crosshair, nothing else";
    }
    // The names in `dir`, sorted; none when it is gone.
    static std::vector<std::string> names_in(const std::filesystem::path& dir)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
             it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void start_xvfb(const std::string& screen = "1280x1024x24")
    {
        // Xvfb picks a free display itself and writes its number to fd 3 once it listens.
        // -noreset: by default the server starts itself anew when its last client leaves, and
        // a program started while it does so finds no display.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = spawn(
            { "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" },
            fds[1]);
        close(fds[1]);
        std::string number;
        const auto end = Clock::now() + 10s;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (Clock::now() < end && number.find('\n') == std::string::npos) {
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n == 1)
                number += c;
            else if (n == 0)
                break;
            else
                std::this_thread::sleep_for(10ms);
        }
        close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
        display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", display.c_str(), 1);
    }

    std::optional<Screenshot> screenshot()
    {
        return read_xwd(output_of("xwd -root -silent -display " + display));
    }
    // The window's place on the screen. A loaded machine may take seconds to start the
    // program; one that ends before its window shows is a failure of its own.
    bool find_window()
    {
        const auto end = Clock::now() + 30s;
        while (Clock::now() < end) {
            if (suite.pid > 0) {
                int status = 0;
                if (waitpid(suite.pid, &status, WNOHANG) == suite.pid) {
                    suite.pid = -1;
                    ADD_FAILURE() << "the program ended before its window showed, with "
                                  << (WIFEXITED(status)
                                             ? "code " + std::to_string(WEXITSTATUS(status))
                                             : "signal " + std::to_string(WTERMSIG(status)));
                    return false;
                }
            }
            const std::string id = output_of("xdotool search --name '^Pictavel$'");
            if (!id.empty()) {
                window_id = id.substr(0, id.find('\n'));
                const std::string shell
                    = output_of("xdotool getwindowgeometry --shell " + window_id);
                int x = 0, y = 0, w = 0, h = 0;
                for (const char* line = shell.c_str(); *line;) {
                    std::sscanf(line, "X=%d", &x);
                    std::sscanf(line, "Y=%d", &y);
                    std::sscanf(line, "WIDTH=%d", &w);
                    std::sscanf(line, "HEIGHT=%d", &h);
                    const char* next = std::strchr(line, '\n');
                    line = next ? next + 1 : line + std::strlen(line);
                }
                if (w > 0 && h > 0) {
                    // Under a window manager xdotool counts the frame's offset twice; the X
                    // server tells where the window's own top-left corner is on the screen.
                    if (Display* d = XOpenDisplay(display.c_str())) {
                        Window child = 0;
                        XTranslateCoordinates(
                            d, std::stoul(window_id), DefaultRootWindow(d), 0, 0, &x, &y, &child);
                        XCloseDisplay(d);
                    }
                    window_x = x;
                    window_y = y;
                    window_w = w;
                    window_h = h;
                    rect = host::screen_layout(w, h, screen_options).picture;
                    return true;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The screen position in the middle of picture pixel (x, y).
    std::string at(int x, int y) const
    {
        const int sx = window_x + rect.x + (2 * x + 1) * rect.w / 640;
        const int sy = window_y + rect.y + (2 * y + 1) * rect.h / 400;
        return std::to_string(sx) + " " + std::to_string(sy);
    }
    uint32_t seen(const Screenshot& s, int x, int y) const
    {
        return s.at(window_x + rect.x + (2 * x + 1) * rect.w / 640,
            window_y + rect.y + (2 * y + 1) * rect.h / 400);
    }
    int differing(const Screenshot& s, const pc::Frame& expected) const
    {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                n += seen(s, x, y) != frame_pixel(expected, x, y);
        return n;
    }
    // Screenshots until one is within `tolerance` pixels of `expected`; the last one taken.
    Screenshot wait_for_picture(const pc::Frame& expected, int tolerance, int& differ)
    {
        Screenshot last;
        differ = 320 * 200;
        const auto end = Clock::now() + WAIT_LIMIT;
        while (Clock::now() < end && differ > tolerance) {
            if (std::optional<Screenshot> s = screenshot()) {
                last = *s;
                differ = differing(last, expected);
            }
            std::this_thread::sleep_for(100ms);
        }
        return last;
    }
    void xdotool(const std::string& args) { ASSERT_TRUE(run("xdotool " + args)) << args; }
    // A drag with the left button from picture pixel (100, 100) to (200, 150).
    void drag_stroke() { drag(100, 100, 200, 150); }
    // A drag with the left button from picture pixel (x0, y0) to (x1, y1) in ten steps.
    void drag(int x0, int y0, int x1, int y1)
    {
        xdotool("mousemove " + at(x0, y0));
        std::this_thread::sleep_for(200ms);
        xdotool("mousedown 1");
        std::this_thread::sleep_for(100ms);
        for (int i = 1; i <= 10; ++i) {
            xdotool("mousemove " + at(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10));
            std::this_thread::sleep_for(50ms);
        }
        std::this_thread::sleep_for(200ms);
        xdotool("mouseup 1");
    }
    // xdotool commands, each followed by its pause.
    using Step = std::pair<std::string, std::chrono::milliseconds>;
    void run_steps(std::initializer_list<Step> steps)
    {
        for (const auto& [step, then] : steps) {
            xdotool(step);
            std::this_thread::sleep_for(then);
        }
    }

    // The mouse onto the title, away from the menu's cells, and a click: the menu.
    void click_the_title()
    {
        xdotool("mousemove " + at(300, 160));
        std::this_thread::sleep_for(200ms);
        xdotool("click 1");
    }
    // Once the title is up: a click on it, the menu, Space, and the stroke of drag_stroke.
    void click_the_title_and_draw_a_stroke()
    {
        click_the_title_and_go_to_the_picture();
        drag_stroke();
    }
    // Once the window shows: the title, a click on it, the menu, Space: picture mode.
    void click_the_title_and_go_to_the_picture()
    {
        wait_until([&](const Screenshot& s) { return lit(s) > 1'000; }); // the title is up
        click_the_title();
        wait_until(paint_menu_shown);
        xdotool("key space");
        wait_until([&](const Screenshot& s) { return !paint_menu_shown(s); });
    }
    // The paint program's main menu: its grid's line in the menu's colour 3.
    const std::function<bool(const Screenshot&)> paint_menu_shown
        = [this](const Screenshot& s) { return seen(s, 5, 10) == 0xAA5500u; };
    // Screenshots until two in a row, 100 ms apart, are alike: the screen at rest.
    Screenshot settled()
    {
        Screenshot last;
        const auto end = Clock::now() + WAIT_LIMIT;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            std::optional<Screenshot> s = screenshot();
            if (!s)
                continue;
            if (s->rgb == last.rgb)
                return *s;
            last = *s;
        }
        return last;
    }

    // A stroke as click_the_title_and_draw_a_stroke draws it, then the crosshair left on
    // the picture at (60, 40), away from it: what expect_the_stroke finds in a saved file.
    void draw_a_stroke_and_rest_away()
    {
        click_the_title_and_draw_a_stroke();
        xdotool("mousemove " + at(60, 40));
        std::this_thread::sleep_for(300ms);
    }

    // Each case in turn: the program started, a stroke drawn, the signal sent; then its
    // exit code, its line and the file it saved.
    void expect_signal_cases(std::initializer_list<SignalCase> cases);

    // What a window manager's close button does: asks the window to close.
    void ask_window_to_close()
    {
        Display* d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr);
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = std::stoul(window_id);
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        EXPECT_NE(XSendEvent(d, e.xclient.window, False, NoEventMask, &e), 0);
        XCloseDisplay(d);
    }
    // The window's place widened by the frame a window manager put around it
    // (_NET_FRAME_EXTENTS: left, right, top, bottom), waited for a while.
    void frame_extents(int& left, int& top, int& right, int& bottom)
    {
        Display* d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr);
        const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
        bool found = false;
        for (int i = 0; i < 40 && !found; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, std::stoul(window_id), extents, 0, 4, False, XA_CARDINAL,
                    &type, &format, &count, &after, &data)
                    == Success
                && count == 4) {
                const long* e = reinterpret_cast<const long*>(data);
                left -= int(e[0]);
                right += int(e[1]);
                top -= int(e[2]);
                bottom += int(e[3]);
                found = true;
            }
            if (data)
                XFree(data);
            if (!found)
                std::this_thread::sleep_for(50ms);
        }
        XCloseDisplay(d);
        EXPECT_TRUE(found) << "the window manager's frame";
    }
    // The picture pixels of (x0, y0) to (x1, y1), ends included, of colour `rgb`.
    int count(const Screenshot& s, int x0, int y0, int x1, int y1, uint32_t rgb) const
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += seen(s, x, y) == rgb;
        return n;
    }
    // Screenshots until `ready` holds of one; the last one taken.
    template <typename Ready> Screenshot wait_until(const Ready& ready)
    {
        Screenshot last;
        const auto end = Clock::now() + WAIT_LIMIT;
        while (Clock::now() < end) {
            if (std::optional<Screenshot> s = screenshot()) {
                last = *s;
                if (ready(last))
                    break;
            }
            std::this_thread::sleep_for(100ms);
        }
        return last;
    }
    // The picture pixels that are not black.
    int lit(const Screenshot& s) const
    {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                n += seen(s, x, y) != 0;
        return n;
    }

    // For a person to look at: with PICTAVEL_KEEP_SHOTS naming a folder, each screenshot
    // goes there as NAME.ppm.
    static void keep_shots(std::initializer_list<std::pair<const char*, const Screenshot*>> shots)
    {
        const char* keep = std::getenv("PICTAVEL_KEEP_SHOTS");
        if (!keep)
            return;
        for (const auto& [name, shot] : shots) {
            std::FILE* f = std::fopen((std::string(keep) + "/" + name + ".ppm").c_str(), "wb");
            if (!f)
                continue;
            std::fprintf(f, "P6 %d %d 255\n", shot->width, shot->height);
            for (uint32_t v : shot->rgb) {
                const unsigned char rgb[3] = { uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) };
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
    }

    std::filesystem::path disk, home;
    Child xvfb, suite;
    std::string display, window_id;
    int window_x = 0, window_y = 0, window_w = 0, window_h = 0;
    host::ScreenOptions screen_options; // what the launcher was started with
    host::PictureRect rect;
};

TEST_F(SuiteInWindowTest, TitleMenuAndAStrokeShowAndExitingToDosEndsWithCodeZero)
{
    // What the user must see, from the same program run headless: the title, and the menu
    // after a click on it.
    host::HeadlessOptions options;
    options.machine.disk_dir = disk.string();
    options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
    pc::Frame title, menu;
    {
        host::HeadlessRunner headless(pictavel_entry, options);
        headless.run_ms(1'000);
        title = headless.frame();
        headless.move(300, 160);
        headless.click();
        headless.run_ms(1'000);
        menu = headless.frame();
    }

    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() });
    ASSERT_TRUE(find_window()) << "no window titled Pictavel";
    int differ = 0;
    wait_for_picture(title, 0, differ);
    EXPECT_EQ(differ, 0) << "pixels of the title that differ";

    // A click on the title brings the menu, with the crosshair where the mouse is.
    click_the_title();
    const Screenshot shown_menu = wait_for_picture(menu, 40, differ);
    EXPECT_LE(differ, 40) << "pixels of the menu that differ (besides the crosshair)";
    // Both palettes: the menu's colours above the swatch strip, the picture's in it.
    EXPECT_EQ(seen(shown_menu, 5, 10), 0xAA5500u) << "grid line in the menu's colour 3";
    EXPECT_EQ(seen(shown_menu, 8 + 19 + 5, 180), 0x0000AAu) << "swatch 1 in the picture's blue";

    // Space: picture mode with Draw on a blank picture; a drag draws a stroke.
    xdotool("key space");
    wait_until([&](const Screenshot& s) { return !paint_menu_shown(s); });
    drag_stroke();
    xdotool("mousemove " + at(60, 170)); // the crosshair out of the stroke's way
    const auto stroke = [&](const Screenshot& shot) {
        return stroke_pixels([&](int x, int y) { return seen(shot, x, y) != 0; });
    };
    const Screenshot drawn = wait_until([&](const Screenshot& shot) {
        const auto [on_stroke, elsewhere] = stroke(shot);
        return on_stroke >= 90 && elsewhere <= 30;
    });
    const auto [on_stroke, elsewhere] = stroke(drawn);
    EXPECT_GE(on_stroke, 90) << "the stroke, a pixel or more per column";
    EXPECT_LE(elsewhere, 30) << "nothing but the crosshair besides it";

    // Space back to the menu, then I and D: the Exit screen's way to DOS.
    xdotool("key space");
    EXPECT_TRUE(paint_menu_shown(wait_until(paint_menu_shown))) << "the menu is back";
    xdotool("key I");
    wait_until([&](const Screenshot& s) { return !paint_menu_shown(s); });
    xdotool("key D");
    const std::optional<int> code = suite.wait_for_exit(10s);
    ASSERT_TRUE(code.has_value()) << "the launcher did not end";
    EXPECT_EQ(*code, 0);
}

// Fast clicks as an impatient user (or xdotool) makes them: a hundred clicks in picture mode on
// a spot that lies on the menu's Line cell, then Space at once. Every click is the picture's:
// Space comes after them, the menu it brings still has Draw chosen, and the picture has the
// dot. Then five hundred clicks in about half a second, and the right button: the menu comes
// back within moments, not after the clicks have been replayed for most of a minute.
TEST_F(SuiteInWindowTest, FastClicksReachTheProgramInOrderAndABacklogIsMerged)
{
    host::HeadlessOptions options;
    options.machine.disk_dir = disk.string();
    options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
    pc::Frame menu;
    {
        host::HeadlessRunner headless(pictavel_entry, options);
        headless.run_ms(1'000);
        headless.move(300, 160);
        headless.click();
        headless.run_ms(1'000);
        menu = headless.frame();
    }
    // The tool grid (rows 0 to 135) as the headless menu shows it, the crosshair aside.
    const auto grid_differs = [&](const Screenshot& s) {
        int n = 0;
        for (int y = 0; y <= 135; ++y)
            for (int x = 0; x < 320; ++x)
                n += seen(s, x, y) != frame_pixel(menu, x, y);
        return n;
    };
    const auto menu_shown = [&](const Screenshot& s) { return seen(s, 5, 10) == 0xAA5500u; };

    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() });
    ASSERT_TRUE(find_window());
    std::this_thread::sleep_for(1'000ms);
    click_the_title();
    Screenshot first_menu = wait_until(menu_shown);
    ASSERT_TRUE(menu_shown(first_menu));
    xdotool("key space");
    wait_until([&](const Screenshot& s) { return !menu_shown(s); });

    // On the picture, over where the menu has its Line cell (x 107 to 160, y 10 to 40).
    xdotool("mousemove " + at(133, 25));
    std::this_thread::sleep_for(300ms);
    xdotool("click --repeat 100 --delay 1 1 key space");
    const auto spaced = Clock::now();
    const Screenshot back = wait_until(menu_shown);
    const double back_ms = std::chrono::duration<double, std::milli>(Clock::now() - spaced).count();
    ASSERT_TRUE(menu_shown(back)) << "the menu did not come back";
    EXPECT_LE(grid_differs(back), 40) << "Draw is still the tool: no click landed on the menu";
    EXPECT_LT(back_ms, 3'000) << "milliseconds from Space to the menu";

    // Space again: the picture, with the clicks' dot at the spot, the crosshair moved away.
    xdotool("mousemove " + at(250, 170));
    std::this_thread::sleep_for(300ms);
    xdotool("key space");
    const Screenshot dotted = wait_until([&](const Screenshot& s) { return !menu_shown(s); });
    EXPECT_GT(count(dotted, 131, 23, 135, 27, 0xFFFFFF), 0) << "the clicks drew on the picture";

    // A flood of clicks, then the right button, which ends picture mode.
    xdotool("mousemove " + at(60, 150));
    std::this_thread::sleep_for(300ms);
    xdotool("click --repeat 500 --delay 1 1 click 3");
    const auto right_clicked = Clock::now();
    const Screenshot after_flood = wait_until(menu_shown);
    const double flood_ms
        = std::chrono::duration<double, std::milli>(Clock::now() - right_clicked).count();
    ASSERT_TRUE(menu_shown(after_flood)) << "the menu did not come back after the flood";
    EXPECT_LT(flood_ms, 3'000) << "milliseconds from the right click to the menu";
    EXPECT_LE(grid_differs(after_flood), 40) << "Draw is still the tool";
    keep_shots({ { "fast_clicks_menu", &back }, { "fast_clicks_dot", &dotted },
        { "flood_menu", &after_flood } });
    ask_window_to_close();
    const std::optional<int> code = suite.wait_for_exit(3s);
    ASSERT_TRUE(code.has_value());
}

// The keys a program reads through INT 16h function 00h, as (scan code, character) words,
// until Esc or ten seconds of machine time.
std::vector<uint16_t> keys_read;

void read_keys_until_esc()
{
    keys_read.clear();
    while (pc::now() < 10ull * pc::TIMER_HZ) {
        pc::Registers r;
        r.ax = 0x0100;
        pc::interrupt(0x16, r);
        if (r.zero) {
            pc::cpu_delay(500);
            continue;
        }
        r.ax = 0x0000;
        pc::interrupt(0x16, r);
        keys_read.push_back(r.ax);
        if (r.ax == 0x011B)
            return;
    }
}

TEST_F(SuiteInWindowTest, KeysTypedInTheWindowReachTheProgramAsAPcKeyboardGivesThem)
{
    host::WindowOptions window;
    window.title = "Pictavel keys";
    window.screenshot_dir = disk.string();
    std::string error;
    ASSERT_TRUE(host::window_open(window, error)) << error;
    pc::MachineConfig config;
    config.disk_dir = disk.string();
    host::session_start_routine(read_keys_until_esc, config);

    // The user, from another thread while the window runs: the mouse onto the window so that
    // it has the keyboard, then characters, keys without one, Alt with keypad digits, Ctrl.
    std::thread user([] {
        const std::string id = output_of("xdotool search --sync --name '^Pictavel keys$'");
        const std::string xdo = "xdotool ";
        run(xdo + "mousemove --window " + id.substr(0, id.find('\n')) + " 100 100");
        std::this_thread::sleep_for(300ms);
        run(xdo + "type --delay 40 'aZ!\xc3\xa9 '");
        run(xdo + "key --delay 40 Home End Up Down Left Right Prior Next Insert Delete");
        run(xdo + "key --delay 40 F1 F2 F3 F4 F5 F6 F7 F8 F9 F10");
        for (const char* digits : { "KP_2 KP_0 KP_0", "KP_2 KP_5 KP_5", "KP_1 KP_3 KP_0" }) {
            run(xdo + "keydown Alt_L");
            run(xdo + "key --delay 40 " + digits);
            run(xdo + "keyup Alt_L");
        }
        run(xdo + "key --delay 40 Return BackSpace Tab shift+Tab ctrl+a F11 F12 Escape");
    });
    const host::SessionState end = host::window_run_session();
    user.join();
    host::window_close();
    EXPECT_EQ(end, host::SessionState::EXITED);

    // clang-format off
    const std::vector<uint16_t> expected = {
        0x1E61, 0x2C5A, 0x0221, 0x0082, 0x3920,          // a Z ! é (no US key) Space
        0x4700, 0x4F00, 0x4800, 0x5000, 0x4B00, 0x4D00,  // Home End Up Down Left Right
        0x4900, 0x5100, 0x5200, 0x5300,                  // PgUp PgDn Ins Del
        0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00,          // F1 to F10
        0x4000, 0x4100, 0x4200, 0x4300, 0x4400,
        0x00C8, 0x00FF, 0x0082,                          // Alt 200, 255, 130
        0x1C0D, 0x0E08, 0x0F09, 0x0F00, 0x1E01,          // Enter Backspace Tab Shift+Tab Ctrl+A
        0x011B,                                          // Esc (F11 and F12 are the window's)
    };
    // clang-format on
    std::string got, want;
    char word[8];
    for (uint16_t k : keys_read)
        got += (std::snprintf(word, sizeof word, "%04X ", k), word);
    for (uint16_t k : expected)
        want += (std::snprintf(word, sizeof word, "%04X ", k), word);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(std::filesystem::exists(disk / "SHOT0001.PNG")) << "F12 saved the picture";
}

// The title as the paint program shows it, run headless on the same disk.
pc::Frame headless_title(const std::filesystem::path& disk)
{
    host::HeadlessOptions options;
    options.machine.disk_dir = disk.string();
    options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
    host::HeadlessRunner headless(pictavel_entry, options);
    headless.run_ms(1'000);
    return headless.frame();
}

TEST_F(SuiteInWindowTest, AResizedWindowKeepsASharpPictureAndTheMouseBesideItIsAtItsEdge)
{
    const pc::Frame title = headless_title(disk);
    // Without the border the picture alone fills the window's height.
    screen_options.border = false;
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string(), "--no-border" });
    ASSERT_TRUE(find_window());
    xdotool("windowsize " + window_id + " 1000 500");
    for (int i = 0; i < 50 && rect.w != 666; ++i) {
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(find_window());
    }
    ASSERT_EQ(rect.w, 666) << "the window took its new size";
    int differ = 0;
    const Screenshot shown = wait_for_picture(title, 0, differ);
    EXPECT_EQ(differ, 0) << "pixels of the title that differ";
    // Sharp: every window pixel is its picture pixel's colour, never a blend of two, and the
    // bars beside the 4:3 picture (666 x 500, 167 pixels either side) are black.
    int blurred = 0, bar_lit = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) {
            const uint32_t c = shown.at(window_x + x, window_y + y);
            if (x < 167 || x >= 167 + 666)
                bar_lit += c != 0;
            else
                blurred += c != frame_pixel(title, (x - 167) * 320 / 666, y * 200 / 500);
        }
    EXPECT_EQ(blurred, 0);
    EXPECT_EQ(bar_lit, 0);

    // The title, then the right button (tablet button 1) on the menu: picture mode, blank.
    xdotool("mousemove --window " + window_id + " 500 250 click 1");
    EXPECT_TRUE(paint_menu_shown(wait_until(paint_menu_shown))) << "the menu";
    xdotool("click 3");
    const Screenshot blank = wait_until([&](const Screenshot& s) { return lit(s) <= 30; });
    EXPECT_LE(lit(blank), 30) << "a blank picture with the crosshair";

    // A drag that starts on the bar left of the picture starts at the picture's left edge,
    // on the row beside the mouse (window y 250 is picture row 100).
    xdotool("mousemove --window " + window_id + " 20 250");
    std::this_thread::sleep_for(200ms);
    xdotool("mousedown 1");
    std::this_thread::sleep_for(200ms);
    for (int x = 100; x <= 500; x += 50) {
        xdotool("mousemove --window " + window_id + " " + std::to_string(x) + " 250");
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(200ms);
    xdotool("mouseup 1");
    xdotool("mousemove --window " + window_id + " 700 450"); // the crosshair out of the way
    const auto columns = [&](const Screenshot& shot) {
        int n = 0;
        for (int x = 0; x <= 150; ++x) {
            bool on = false;
            for (int y = 98; y <= 102; ++y)
                on = on || seen(shot, x, y) != 0;
            n += on;
        }
        return n;
    };
    const Screenshot s = wait_until([&](const Screenshot& shot) { return columns(shot) >= 145; });
    EXPECT_GE(columns(s), 145) << "the stroke along row 100 from column 0";
    EXPECT_NE(seen(s, 0, 100) | seen(s, 0, 99) | seen(s, 0, 101), 0u) << "at the very edge";

    // The right button again: the menu is back. Closing the window ends the launcher at once.
    xdotool("click 3");
    EXPECT_TRUE(paint_menu_shown(wait_until(paint_menu_shown))) << "the menu is back";
    ask_window_to_close();
    const std::optional<int> code = suite.wait_for_exit(3s);
    ASSERT_TRUE(code.has_value()) << "the launcher went on after its window was closed";
    EXPECT_EQ(*code, 0);
}

TEST_F(SuiteInWindowTest, ThePaintProgramAloneEndsWithItsCodeOrWhenItsWindowIsClosed)
{
    const pc::Frame title = headless_title(disk);
    struct Case {
        const char* what;
        std::vector<std::string> steps; // xdotool commands after the title showed
        int exit_code;
        const char* said; // on the terminal
    };
    const Case cases[] = {
        { "window closed on the title", {}, 0, "" },
        { "Exit, then DOS", { "mousemove --window ID 480 360 click 1", "key I", "key D" }, 0, "" },
        { "Exit, then the show", { "mousemove --window ID 480 360 click 1", "key I", "key P" }, 1,
            "pictavel: the picture show was asked for; pictavel-suite starts it after the paint "
            "program\n" },
    };
    const std::string errors = (disk.parent_path() / (disk.filename().string() + ".err")).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        suite = spawn({ PICTAVEL_PATH, "--disk", disk.string() }, -1, errors);
        ASSERT_TRUE(find_window());
        int differ = 0;
        wait_for_picture(title, 0, differ);
        EXPECT_EQ(differ, 0) << "pixels of the title that differ";
        for (std::string step : c.steps) {
            if (const size_t id = step.find("ID"); id != std::string::npos)
                step.replace(id, 2, window_id);
            xdotool(step);
            std::this_thread::sleep_for(800ms);
        }
        if (c.steps.empty())
            ask_window_to_close();
        const std::optional<int> code = suite.wait_for_exit(3s);
        ASSERT_TRUE(code.has_value()) << "pictavel did not end";
        EXPECT_EQ(*code, c.exit_code);
        std::ifstream in(errors);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.said);
    }
    std::filesystem::remove(errors);
}

// Palette entry 0 set to blue in the colour menu: the window's border around the picture
// turns blue with it; with --no-border the window is the picture alone.
TEST_F(SuiteInWindowTest, BlueForColourZeroFramesThePictureUnlessTheBorderIsLeftOut)
{
    const pc::Frame title = headless_title(disk);
    for (const bool border : { true, false }) {
        SCOPED_TRACE(border ? "with the border" : "--no-border");
        screen_options.border = border;
        std::vector<std::string> args = { PICTAVEL_PATH, "--disk", disk.string(), "--scale", "3" };
        if (!border)
            args.push_back("--no-border");
        suite = spawn(args);
        ASSERT_TRUE(find_window());
        // The picture 960 x 720 at scale 3, with 87 pixels each side, 43 rows above, 86 below.
        EXPECT_EQ(window_w, border ? 1134 : 960);
        EXPECT_EQ(window_h, border ? 849 : 720);
        EXPECT_EQ(rect.x, border ? 87 : 0);
        EXPECT_EQ(rect.y, border ? 43 : 0);
        int differ = 0;
        wait_for_picture(title, 0, differ);
        EXPECT_EQ(differ, 0) << "pixels of the title that differ";
        const std::vector<std::string> steps = { "mousemove " + at(300, 160), "click 1", "key c",
            "mousemove " + at(15, 180), "click 1", "mousemove " + at(100, 8), "click 1",
            "key Escape", "mousemove " + at(160, 100) };
        for (const std::string& step : steps) {
            xdotool(step);
            std::this_thread::sleep_for(step.rfind("key", 0) == 0 ? 800ms : 300ms);
        }
        int frame_blue = 0, frame_other = 0, picture_blue = 0;
        const auto count_blue = [&](const Screenshot& shot) {
            frame_blue = frame_other = picture_blue = 0;
            for (int y = 0; y < window_h; ++y)
                for (int x = 0; x < window_w; ++x) {
                    const bool picture
                        = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
                    const bool blue = shot.at(window_x + x, window_y + y) == 0x0000AAu;
                    if (picture)
                        picture_blue += blue;
                    else
                        (blue ? frame_blue : frame_other) += 1;
                }
            return picture_blue >= rect.w * rect.h - 1'000 && frame_other == 0;
        };
        count_blue(wait_until(count_blue));
        EXPECT_GE(picture_blue, rect.w * rect.h - 1'000)
            << "the blank picture, blue, and the crosshair";
        EXPECT_EQ(frame_other, 0);
        EXPECT_EQ(frame_blue, border ? 1134 * 849 - 960 * 720 : 0);
        ask_window_to_close();
        const std::optional<int> code = suite.wait_for_exit(3s);
        ASSERT_TRUE(code.has_value());
    }
}

// Save, erase and load by the index in a real window, looking at the storage menu, the
// name prompt, the index and a message as the user sees them.
TEST_F(SuiteInWindowTest, APictureSavedErasedAndLoadedFromTheIndexComesBack)
{
    constexpr uint32_t GREEN = 0x00AA00, RED = 0xAA0000, BROWN = 0xAA5500;
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() });
    ASSERT_TRUE(find_window());
    // A stroke in picture mode, then the menu again.
    click_the_title_and_draw_a_stroke();
    xdotool("mousemove " + at(305, 184));
    std::this_thread::sleep_for(300ms);
    xdotool("key space");
    std::this_thread::sleep_for(800ms);

    // Store: the storage menu.
    xdotool("key s");
    Screenshot menu = wait_until([&](const Screenshot& s) {
        return count(s, 72, 52, 247, 59, RED) > 100 && count(s, 40, 189, 279, 196, BROWN) > 100;
    });
    EXPECT_GT(count(menu, 72, 52, 247, 59, RED), 100) << "- STORAGE -";
    EXPECT_GT(count(menu, 60, 68, 195, 75, GREEN), 60) << "L)   Load Picture";
    EXPECT_GT(count(menu, 40, 189, 279, 196, BROWN), 100) << "Press Esc to Return to Picture";

    // Save: the name prompt, then "abc".
    xdotool("key S");
    Screenshot prompt
        = wait_until([&](const Screenshot& s) { return count(s, 60, 138, 179, 145, GREEN) > 60; });
    EXPECT_GT(count(prompt, 60, 138, 179, 145, GREEN), 60) << "Enter File Name";
    EXPECT_GT(count(prompt, 60, 168, 155, 175, GREEN), 40) << "Use Keyboard";
    EXPECT_GT(count(prompt, 60, 78, 195, 85, RED), 60) << "S)   Save Picture, marked";
    xdotool("type --delay 60 abc");
    xdotool("key Return");
    for (int i = 0; i < 50 && !std::filesystem::exists(disk / "ABC.PIC"); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(std::filesystem::exists(disk / "ABC.PIC")) << "the saved picture";
    std::this_thread::sleep_for(500ms);
    xdotool("key space");
    std::this_thread::sleep_for(800ms);

    // Erase, then Load a name that is not there: the message.
    xdotool("key e");
    std::this_thread::sleep_for(700ms);
    xdotool("key y");
    std::this_thread::sleep_for(800ms);
    xdotool("key s");
    std::this_thread::sleep_for(800ms);
    xdotool("key L");
    std::this_thread::sleep_for(500ms);
    xdotool("type --delay 60 nosuch");
    xdotool("key Return");
    Screenshot message
        = wait_until([&](const Screenshot& s) { return count(s, 0, 168, 295, 175, RED) > 150; });
    EXPECT_GT(count(message, 0, 168, 295, 175, RED), 150)
        << "2 - Picture Not Found. Check Spelling";
    xdotool("key Return");
    std::this_thread::sleep_for(700ms);

    // The index, and a touch on the name.
    xdotool("key I");
    Screenshot index
        = wait_until([&](const Screenshot& s) { return count(s, 0, 128, 23, 135, BROWN) > 20; });
    EXPECT_GT(count(index, 0, 128, 23, 135, BROWN), 20) << "ABC in the grid";
    EXPECT_GT(count(index, 0, 168, 319, 175, GREEN), 150) << "the index prompt";
    xdotool("mousemove " + at(10, 131));
    std::this_thread::sleep_for(300ms);
    xdotool("click 1");
    xdotool("mousemove " + at(60, 170));
    Screenshot loaded = wait_until(
        [&](const Screenshot& s) { return count(s, 98, 95, 202, 155, 0xFFFFFF) >= 90; });
    int on_stroke = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (seen(loaded, x, y) != 0 && x >= 98 && x <= 202 && std::abs(2 * y - (100 + x)) <= 6)
                ++on_stroke;
    EXPECT_GE(on_stroke, 90) << "the stroke is back";
    keep_shots({ { "storage", &menu }, { "prompt", &prompt }, { "message", &message },
        { "index", &index }, { "loaded", &loaded } });
    ask_window_to_close();
    const std::optional<int> code = suite.wait_for_exit(3s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

// Text typed on the picture, the lettering copied elsewhere, and the magnified view of the
// copy, in a real window.
TEST_F(SuiteInWindowTest, TypedTextACopiedBlockAndTheMagnifiedViewShow)
{
    constexpr uint32_t WHITE = 0xFFFFFF;
    int letter_pixels = 0;
    for (const char c : std::string("Pictavel"))
        for (int row = 0; row < 8; ++row)
            letter_pixels += std::popcount(pc::graphics_font()[uint8_t(c) * 8 + row]);
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() });
    ASSERT_TRUE(find_window());
    std::this_thread::sleep_for(1'000ms);
    click_the_title();
    std::this_thread::sleep_for(1'000ms);

    // Text: a press near (40, 40), the word, a press to end it, and the pointer away.
    xdotool("key t");
    std::this_thread::sleep_for(300ms);
    xdotool("key space");
    std::this_thread::sleep_for(500ms);
    xdotool("mousemove " + at(40, 40));
    std::this_thread::sleep_for(300ms);
    xdotool("click 1");
    std::this_thread::sleep_for(300ms);
    xdotool("type --delay 60 Pictavel");
    std::this_thread::sleep_for(300ms);
    xdotool("click 1");
    std::this_thread::sleep_for(300ms);
    xdotool("mousemove " + at(300, 30));
    const Screenshot typed = wait_until(
        [&](const Screenshot& s) { return count(s, 26, 28, 112, 52, WHITE) == letter_pixels; });
    EXPECT_EQ(count(typed, 26, 28, 112, 52, WHITE), letter_pixels) << "the word, and only it";

    // Copy: the word framed from (28, 30) to (105, 49), 78 x 20, placed by the corner it was
    // framed to at (200, 130): the block's top-left at (122, 110).
    xdotool("key equal");
    std::this_thread::sleep_for(500ms);
    for (const auto& [x, y] : { std::pair { 28, 30 }, { 105, 49 }, { 200, 130 } }) {
        xdotool("mousemove " + at(x, y));
        std::this_thread::sleep_for(400ms);
        xdotool("click 1");
        std::this_thread::sleep_for(400ms);
    }
    xdotool("key Escape"); // ends the placing; Copy goes on
    std::this_thread::sleep_for(300ms);
    xdotool("mousemove " + at(160, 118));
    const Screenshot copied = wait_until(
        [&](const Screenshot& s) { return count(s, 118, 106, 206, 136, WHITE) >= letter_pixels; });
    EXPECT_EQ(count(copied, 26, 28, 112, 52, WHITE), letter_pixels) << "the word where it was";
    EXPECT_GE(count(copied, 118, 106, 206, 136, WHITE), letter_pixels) << "and its copy";

    // Zoom by its key while Copy runs: the view of 40 x 25 pixels around the pointer, each an
    // 8 x 8 block, the copied letters among them in white.
    xdotool("key z");
    const auto white_cells = [&](const Screenshot& s) {
        int n = 0;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 40; ++c)
                n += count(s, 8 * c, 8 * r, 8 * c + 7, 8 * r + 7, WHITE) == 64;
        return n;
    };
    const Screenshot zoomed = wait_until([&](const Screenshot& s) { return white_cells(s) > 40; });
    EXPECT_GT(white_cells(zoomed), 40) << "letters as blocks";
    int mixed = 0; // cells neither all white nor all black: the crosshair's shaded ones
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 40; ++c) {
            const int white = count(zoomed, 8 * c, 8 * r, 8 * c + 7, 8 * r + 7, WHITE);
            const int black = count(zoomed, 8 * c, 8 * r, 8 * c + 7, 8 * r + 7, 0);
            mixed += white != 64 && black != 64;
        }
    EXPECT_LE(mixed, 20) << "every other cell is one picture pixel";

    // Zoom off: the picture again, as it was.
    xdotool("key z");
    const Screenshot unzoomed = wait_until(
        [&](const Screenshot& s) { return count(s, 26, 28, 112, 52, WHITE) == letter_pixels; });
    EXPECT_EQ(count(unzoomed, 26, 28, 112, 52, WHITE), letter_pixels);
    keep_shots({ { "typed", &typed }, { "copied", &copied }, { "zoomed", &zoomed },
        { "unzoomed", &unzoomed } });
    ask_window_to_close();
    const std::optional<int> code = suite.wait_for_exit(3s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

// The display going away under a running window is no choice of the program's: both
// executables save the picture on the easel as on a close, end with the code of a lost
// display (never 1, which would start the picture show) and say why, whether the X server
// ends, the window is destroyed or the client is killed off the server.
TEST_F(SuiteInWindowTest, ALostDisplaySavesThePictureAndEndsWithItsOwnCode)
{
    enum class Loss { SERVER_ENDS, WINDOW_DESTROYED, CLIENT_KILLED };
    struct Case {
        const char* what;
        const char* executable;
        Loss loss;
        bool painted; // a stroke drawn first; else the title waits for a press
    };
    const Case cases[] = {
        { "pictavel, the X server ends", PICTAVEL_PATH, Loss::SERVER_ENDS, true },
        { "the launcher, the X server ends on the title", PICTAVEL_SUITE_PATH, Loss::SERVER_ENDS,
            false },
        { "pictavel, its window destroyed", PICTAVEL_PATH, Loss::WINDOW_DESTROYED, true },
        { "the launcher, killed off the server", PICTAVEL_SUITE_PATH, Loss::CLIENT_KILLED, true },
    };
    const std::string errors = (disk.parent_path() / (disk.filename().string() + ".err")).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(disk);
        std::filesystem::create_directories(disk);
        if (xvfb.pid < 0)
            start_xvfb();
        suite = spawn({ c.executable, "--disk", disk.string() }, -1, errors, own_home());
        ASSERT_TRUE(find_window());
        if (c.painted) {
            draw_a_stroke_and_rest_away();
        }
        std::this_thread::sleep_for(1'000ms);
        switch (c.loss) {
        case Loss::SERVER_ENDS:
            xvfb.stop();
            break;
        case Loss::WINDOW_DESTROYED: {
            Display* d = XOpenDisplay(display.c_str());
            ASSERT_NE(d, nullptr);
            XDestroyWindow(d, std::stoul(window_id));
            XSync(d, False);
            XCloseDisplay(d);
            break;
        }
        case Loss::CLIENT_KILLED:
            xdotool("windowkill " + window_id);
            break;
        }
        const std::optional<int> code = suite.wait_for_exit(10s);
        ASSERT_TRUE(code.has_value()) << "it went on without its display";
        EXPECT_EQ(*code, 74);
        const std::string said = said_in(errors);
        const std::string name = std::filesystem::path(c.executable).filename().string();
        EXPECT_EQ(said.rfind(name + ": the display was lost: ", 0), 0u) << said;
        const std::string saved = name
            + ": the display was lost with a picture on the easel: it is saved as "
            + (disk / "RECOVR01.PIC").string() + "\n";
        if (c.painted) {
            EXPECT_NE(said.find(saved), std::string::npos) << said;
            expect_the_stroke(disk / "RECOVR01.PIC");
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(names_in(disk), std::vector<std::string> {});
        }
    }
    std::filesystem::remove(errors);
}

// The whole suite as a user goes through it in one window: two pictures painted and saved,
// Exit to the picture show, the show run with both pictures appearing, Esc, Exit to the
// paint program, and Exit to DOS.
TEST_F(SuiteInWindowTest, TwoPicturesPaintedThenShownAndBackToPaintThenDos)
{
    constexpr uint32_t WHITE = 0xFFFFFF, RED = 0xAA0000;
    const pc::Frame paint_title = headless_title(disk);
    pc::Frame show_title;
    {
        host::HeadlessOptions options;
        options.machine.disk_dir = disk.string();
        options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
        host::HeadlessRunner headless(slidora_entry, options);
        headless.run_ms(1'000);
        show_title = headless.frame();
    }
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() });
    ASSERT_TRUE(find_window());
    int differ = 0;
    wait_for_picture(paint_title, 0, differ);
    // The menu, then picture mode. Two pictures: ONE holds the first line, TWO both.
    run_steps(
        { { "mousemove " + at(300, 160), 200ms }, { "click 1", 1'000ms }, { "key space", 500ms } });
    const std::pair<const char*, std::array<int, 4>> lines[]
        = { { "one", { 100, 100, 200, 150 } }, { "two", { 40, 30, 280, 50 } } };
    for (const auto& [name, line] : lines) {
        drag(line[0], line[1], line[2], line[3]);
        // Aside, the menu, Store, Save, the name.
        const std::pair<std::string, std::chrono::milliseconds> steps[]
            = { { "mousemove " + at(305, 184), 300ms }, { "key space", 800ms }, { "key s", 800ms },
                  { "key S", 500ms }, { std::string("type --delay 60 ") + name, 0ms },
                  { "key Return", 0ms } };
        for (const auto& [step, then] : steps) {
            xdotool(step);
            std::this_thread::sleep_for(then);
        }
        std::string file = name;
        for (char& c : file)
            c = char(std::toupper(uint8_t(c)));
        file += ".PIC";
        for (int i = 0; i < 50 && !std::filesystem::exists(disk / file); ++i)
            std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(std::filesystem::exists(disk / file));
        std::this_thread::sleep_for(700ms); // the picture again
    }
    // Exit to the picture show: its title in the same window.
    run_steps({ { "key space", 800ms }, { "key i", 800ms }, { "key p", 0ms } });
    const Screenshot shown_show_title = wait_for_picture(show_title, 0, differ);
    EXPECT_EQ(differ, 0) << "pixels of the show's title that differ";

    // A click on the title, then its menu.
    run_steps({ { "mousemove " + at(300, 100), 200ms }, { "click 1", 300ms },
        { "mousemove " + at(300, 60), 200ms } });
    const Screenshot show_menu
        = wait_until([&](const Screenshot& shot) { return count(shot, 32, 0, 287, 7, RED) > 150; });
    EXPECT_GT(count(show_menu, 32, 0, 287, 7, RED), 150) << "- PICTURE SHOW -";
    EXPECT_GT(count(show_menu, 16, 120, 39, 127, 0xAA5500), 20) << "ONE in the show list";

    // A display time of 2 seconds, Run, Space past the instruction page: both pictures.
    run_steps(
        { { "key s", 600ms }, { "key 2", 600ms }, { "key Escape", 600ms }, { "key r", 0ms } });
    // "To Stop Picture Show" at (80, 70), where the menu has nothing.
    const Screenshot instructions = wait_until(
        [&](const Screenshot& shot) { return 8 * 160 - count(shot, 80, 70, 239, 77, 0) > 100; });
    xdotool("key space");
    // ONE: the first line and not the second; TWO: both. A stroke drawn by hand through the
    // tablet wavers by a pixel or two about the straight line: a point counts as lit when the
    // stroke passes within two pixels of it.
    auto line_lit = [&](const Screenshot& shot, const std::array<int, 4>& l) {
        int n = 0;
        for (int i = 0; i <= 20; ++i) {
            const int x = l[0] + (l[2] - l[0]) * i / 20, y = l[1] + (l[3] - l[1]) * i / 20;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    near = seen(shot, x + dx, y + dy) == WHITE;
            n += near;
        }
        return n;
    };
    const Screenshot one = wait_until([&](const Screenshot& shot) {
        return line_lit(shot, lines[0].second) >= 15 && line_lit(shot, lines[1].second) == 0;
    });
    const Screenshot two = wait_until([&](const Screenshot& shot) {
        return line_lit(shot, lines[0].second) >= 15 && line_lit(shot, lines[1].second) >= 15;
    });
    EXPECT_GE(line_lit(one, lines[0].second), 15) << "ONE shown";
    EXPECT_EQ(line_lit(one, lines[1].second), 0);
    EXPECT_GE(line_lit(two, lines[1].second), 15) << "TWO shown";

    // Esc: the show's menu; Esc again and V: the paint program's title.
    const auto show_menu_shown
        = [&](const Screenshot& shot) { return count(shot, 32, 0, 287, 7, RED) > 150; };
    xdotool("key Escape");
    const Screenshot back = wait_until(show_menu_shown);
    EXPECT_TRUE(show_menu_shown(back)) << "the show's menu again";
    xdotool("key Escape");
    const Screenshot show_exit
        = wait_until([&](const Screenshot& shot) { return !show_menu_shown(shot); });
    xdotool("key v");
    const Screenshot paint_again = wait_for_picture(paint_title, 0, differ);
    EXPECT_EQ(differ, 0) << "pixels of the paint program's title that differ";
    run_steps({ { "mousemove " + at(300, 160), 200ms }, { "click 1", 1'000ms }, { "key i", 800ms },
        { "key d", 0ms } });
    const std::optional<int> code = suite.wait_for_exit(5s);
    keep_shots({ { "show_title", &shown_show_title }, { "show_menu", &show_menu },
        { "instructions", &instructions }, { "show_one", &one }, { "show_two", &two },
        { "show_back", &back }, { "show_exit", &show_exit }, { "paint_again", &paint_again } });
    ASSERT_TRUE(code.has_value()) << "the suite did not end";
    EXPECT_EQ(*code, 0);
}

// The window's name as the X server has it.
std::string window_name(const std::string& id)
{
    std::string name = output_of("xdotool getwindowname " + id);
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// Whether a window manager has announced itself on the display's root window.
bool window_manager_running(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False,
                           AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && count == 1;
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return found;
}

// F11 makes full screen and takes it back, with the picture whole each time, on a bare X
// server (the window does it itself) and under a window manager (which is asked to); F12
// says in the window's title which file it saved, for two seconds.
TEST_F(SuiteInWindowTest, FullScreenAndBackKeepThePictureWholeWithAndWithoutAWindowManager)
{
    ASSERT_EQ(std::system("command -v openbox >/dev/null"), 0)
        << "openbox is missing (./scripts/install-packages.sh installs it)";
    const pc::Frame title = headless_title(disk);
    for (const bool manager : { false, true }) {
        SCOPED_TRACE(manager ? "under openbox" : "no window manager");
        Child openbox;
        if (manager) {
            openbox = spawn({ "openbox", "--sm-disable" });
            for (int i = 0; i < 100 && !window_manager_running(display); ++i)
                std::this_thread::sleep_for(50ms);
            ASSERT_TRUE(window_manager_running(display));
        }
        suite = spawn({ PICTAVEL_PATH, "--disk", disk.string() });
        ASSERT_TRUE(find_window());
        const int w = window_w, h = window_h;
        int differ = 0;
        wait_for_picture(title, 0, differ);
        EXPECT_EQ(differ, 0) << "the title in the window";
        for (const bool full : { true, false }) {
            SCOPED_TRACE(full ? "full screen" : "back in the window");
            xdotool("mousemove --window " + window_id + " 200 200 key F11");
            const int want_w = full ? 1280 : w, want_h = full ? 1024 : h;
            for (int i = 0; i < 50 && (window_w != want_w || window_h != want_h); ++i) {
                std::this_thread::sleep_for(100ms);
                ASSERT_TRUE(find_window());
            }
            EXPECT_EQ(window_w, want_w);
            EXPECT_EQ(window_h, want_h);
            const Screenshot shown = wait_for_picture(title, 0, differ);
            EXPECT_EQ(differ, 0) << "the picture whole";
            keep_shots({ { full ? (manager ? "full_wm" : "full") : (manager ? "back_wm" : "back"),
                &shown } });
        }
        if (!manager) {
            // The note comes when the window takes the key, no sooner than it was sent, and
            // goes two seconds later: seen from here, between those two moments.
            const auto sent = Clock::now();
            xdotool("key F12");
            std::string name;
            auto shown = sent;
            for (int i = 0; i < 400 && name != "Pictavel - saved SHOT0001.PNG"; ++i) {
                shown = Clock::now();
                name = window_name(window_id);
            }
            EXPECT_EQ(name, "Pictavel - saved SHOT0001.PNG");
            EXPECT_TRUE(std::filesystem::exists(disk / "SHOT0001.PNG"));
            auto gone = shown;
            for (int i = 0; i < 400 && name != "Pictavel"; ++i) {
                std::this_thread::sleep_for(20ms);
                gone = Clock::now();
                name = window_name(window_id);
            }
            EXPECT_EQ(name, "Pictavel") << "the note is gone";
            EXPECT_GE(std::chrono::duration<double>(gone - sent).count(), 1.9)
                << "seconds from F12 to the title without its note";
            EXPECT_LE(std::chrono::duration<double>(gone - shown).count(), 2.3)
                << "seconds the note was seen";
        }
        ask_window_to_close();
        EXPECT_TRUE(suite.wait_for_exit(3s).has_value());
    }
}

// Closing the window in the middle of a picture: the launcher ends with code 0 and says on
// stderr where the picture went, and the file holds the stroke without the crosshair.
TEST_F(SuiteInWindowTest, ClosingTheWindowMidPictureLeavesTheRecoveryFile)
{
    const std::string errors = (disk.parent_path() / (disk.filename().string() + ".err")).string();
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() }, -1, errors);
    ASSERT_TRUE(find_window());
    draw_a_stroke_and_rest_away();
    ask_window_to_close();
    const std::optional<int> code = suite.wait_for_exit(5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    const std::string said = said_in(errors);
    std::filesystem::remove(errors);
    EXPECT_EQ(said,
        "pictavel-suite: the window was closed with a picture on the easel: it is saved as "
            + (disk / "RECOVR01.PIC").string() + "\n");
    expect_the_stroke(disk / "RECOVR01.PIC");
}

void SuiteInWindowTest::expect_signal_cases(std::initializer_list<SignalCase> cases)
{
    const std::string errors = (disk.parent_path() / (disk.filename().string() + ".err")).string();
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(disk);
        std::filesystem::create_directories(disk);
        ChildSetup setup = own_home();
        setup.limits.push_back({ RLIMIT_CORE, 0 });
        if (c.ignored_from_start)
            setup.ignored_signals.push_back(c.signal);
        suite = spawn({ c.executable, "--disk", disk.string() }, -1, errors, setup);
        const pid_t pid = suite.pid;
        ASSERT_TRUE(find_window());
        draw_a_stroke_and_rest_away();
        kill(pid, c.signal);
        std::optional<int> code;
        if (c.burst) {
            const auto end = Clock::now() + 10s;
            while (!code && Clock::now() < end) {
                std::this_thread::sleep_for(5ms);
                code = suite.wait_for_exit(0ms);
                if (!code)
                    kill(pid, c.signal);
            }
        } else if (c.ignored_from_start) {
            EXPECT_FALSE(suite.wait_for_exit(1'500ms).has_value()) << "it went on";
            ask_window_to_close();
        }
        if (!code)
            code = suite.wait_for_exit(10s);
        ASSERT_TRUE(code.has_value()) << "it did not end";
        EXPECT_EQ(*code, c.exit_code);
        const std::string said = said_in(errors);
        if (*c.said) {
            EXPECT_EQ(said,
                std::filesystem::path(c.executable).filename().string() + ": " + c.said
                    + " with a picture on the easel: it is saved as "
                    + (disk / "RECOVR01.PIC").string() + "\n");
            expect_the_stroke(disk / "RECOVR01.PIC");
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(names_in(disk), std::vector<std::string> {});
        }
    }
    std::filesystem::remove(errors);
}

// A hang-up, Ctrl+C, Ctrl+\ or kill ends the program as a closed window does, the picture
// saved first, with the signal's own code (128 and its number) every time, however many of
// them come.
TEST_F(SuiteInWindowTest, AnEndSignalSavesThePictureFirstAndEndsWithItsOwnCode)
{
    expect_signal_cases({
        { "SIGHUP", PICTAVEL_PATH, SIGHUP, false, false, 129, "ended by SIGHUP" },
        { "SIGINT, the launcher", PICTAVEL_SUITE_PATH, SIGINT, false, false, 130,
            "ended by SIGINT" },
        { "SIGQUIT", PICTAVEL_PATH, SIGQUIT, false, false, 131, "ended by SIGQUIT" },
        { "SIGTERM", PICTAVEL_PATH, SIGTERM, false, false, 143, "ended by SIGTERM" },
        { "SIGTERM every 5 ms", PICTAVEL_PATH, SIGTERM, true, false, 143, "ended by SIGTERM" },
    });
}

// A hang-up ignored from the start (nohup) stays ignored; a fault is no request to end and
// saves nothing.
TEST_F(SuiteInWindowTest, AnIgnoredHangUpGoesOnAndAFaultSavesNothing)
{
    expect_signal_cases({
        { "SIGHUP under nohup, then the window closed", PICTAVEL_PATH, SIGHUP, false, true, 0,
            "the window was closed" },
        { "SIGSEGV", PICTAVEL_PATH, SIGSEGV, false, false, 128 + SIGSEGV, "" },
    });
}

// A disk folder that cannot take the picture at the end (removed meanwhile, or full) costs
// no picture without a word: it goes into the state folder, and where no place takes it
// the user is told so; either way the code says it is not where it was asked to be.
TEST_F(SuiteInWindowTest, APictureTheDiskFolderCannotTakeIsSavedElsewhereOrSaidToBeLost)
{
    const std::filesystem::path state = home / "state" / "pictavel";
    for (const bool removed : { true, false }) {
        SCOPED_TRACE(removed ? "the disk folder removed" : "every file limited to no byte");
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(disk);
        ChildSetup setup = own_home();
        // The error output through a pipe, which no file size limit stops.
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        setup.errors_fd = pipe_fds[1];
        if (!removed) {
            setup.limits.push_back({ RLIMIT_FSIZE, 0 });
            setup.ignored_signals.push_back(SIGXFSZ);
        }
        suite = spawn({ PICTAVEL_PATH, "--disk", disk.string() }, -1, "", setup);
        close(pipe_fds[1]);
        ASSERT_TRUE(find_window());
        draw_a_stroke_and_rest_away();
        if (removed)
            std::filesystem::remove_all(disk);
        ask_window_to_close();
        const std::optional<int> code = suite.wait_for_exit(10s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 73);
        std::string said;
        char buffer[4'096];
        for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, size_t(n));
        close(pipe_fds[0]);
        const std::string opening = "pictavel: the window was closed with a picture on the easel";
        EXPECT_EQ(said.rfind(opening, 0), 0u) << said;
        if (removed) {
            EXPECT_NE(said.find("it could not be saved in the disk folder ("), std::string::npos)
                << said;
            EXPECT_NE(said.find(": it is saved as " + (state / "RECOVR01.PIC").string() + "\n"),
                std::string::npos)
                << said;
            expect_the_stroke(state / "RECOVR01.PIC");
        } else {
            EXPECT_NE(said.find(", and it could not be saved: " + (disk / "RECOVR01.PIC").string()),
                std::string::npos)
                << said;
            EXPECT_NE(said.find((state / "RECOVR01.PIC").string()), std::string::npos) << said;
            EXPECT_NE(said.find((home / "RECOVR01.PIC").string()), std::string::npos) << said;
            EXPECT_EQ(names_in(disk), std::vector<std::string> {});
            EXPECT_EQ(names_in(state), std::vector<std::string> {});
        }
    }
}

// A program thread that cannot be made (no memory for its stack) is out of memory, not an
// internal error.
TEST_F(SuiteInWindowTest, NoMemoryForTheProgramsThreadEndsWithTheCodeOfOutOfMemory)
{
    const std::string errors = (disk.parent_path() / (disk.filename().string() + ".err")).string();
    ChildSetup setup = own_home();
    // Each thread's stack is as big as the main one may grow: 1 GB, in 600 MB of addresses.
    setup.limits = { { RLIMIT_STACK, 1'000'000'000 }, { RLIMIT_AS, 600'000'000 } };
    suite = spawn({ PICTAVEL_PATH, "--disk", disk.string() }, -1, errors, setup);
    const std::optional<int> code = suite.wait_for_exit(20s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 71);
    const std::string said = said_in(errors);
    std::filesystem::remove(errors);
    EXPECT_EQ(said.rfind("pictavel: out of memory", 0), 0u) << said;
}

// Undo in the window: two strokes, Ctrl+Z, Ctrl+Z and Ctrl+Y show exactly the picture after
// the first stroke, after none and after the first again, in picture mode all along, and
// the title says "undone" and "redone" for a while.
TEST_F(SuiteInWindowTest, TwoStrokesThenUndoUndoRedoShowTheFirstNoneAndTheFirst)
{
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() });
    ASSERT_TRUE(find_window());
    click_the_title_and_go_to_the_picture();
    // Each picture is taken with the mouse resting on one spot, so that the crosshair is on
    // the same pixels in all of them.
    const auto rest_and_look = [&] {
        xdotool("mousemove " + at(300, 190));
        return settled();
    };
    const Screenshot none = rest_and_look();
    drag(40, 40, 200, 100);
    const Screenshot first = rest_and_look();
    drag(40, 150, 250, 120);
    const Screenshot second = rest_and_look();
    // The picture's pixels that differ between two screenshots.
    const auto differ = [&](const Screenshot& a, const Screenshot& b) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                n += seen(a, x, y) != seen(b, x, y);
        return n;
    };
    ASSERT_GT(differ(first, none), 100) << "the first stroke shows";
    ASSERT_GT(differ(second, first), 100) << "the second stroke shows";
    const auto title = [&] { return output_of("xdotool getwindowname " + window_id); };

    xdotool("key ctrl+z");
    const Screenshot undone_once
        = wait_until([&](const Screenshot& s) { return differ(s, first) == 0; });
    EXPECT_EQ(differ(undone_once, first), 0) << "the picture after the first stroke";
    EXPECT_EQ(title(), "Pictavel - undone\n");
    xdotool("key ctrl+z");
    const Screenshot undone_twice
        = wait_until([&](const Screenshot& s) { return differ(s, none) == 0; });
    EXPECT_EQ(differ(undone_twice, none), 0) << "the picture before any stroke";
    xdotool("key ctrl+y");
    const Screenshot redone
        = wait_until([&](const Screenshot& s) { return differ(s, first) == 0; });
    EXPECT_EQ(differ(redone, first), 0) << "the picture after the first stroke again";
    EXPECT_EQ(title(), "Pictavel - redone\n");
    std::this_thread::sleep_for(2'500ms);
    EXPECT_EQ(title(), "Pictavel\n") << "the note goes after two seconds";
    keep_shots({ { "undo-none", &none }, { "undo-first", &first }, { "undo-second", &second },
        { "undo-undone-once", &undone_once }, { "undo-undone-twice", &undone_twice },
        { "undo-redone", &redone } });

    // Still in picture mode with Draw: Space brings the menu as ever.
    xdotool("key space");
    const Screenshot menu
        = wait_until([&](const Screenshot& s) { return seen(s, 5, 10) == 0xAA5500u; });
    EXPECT_EQ(seen(menu, 5, 10), 0xAA5500u) << "the menu after Space";
}

// `pictavel-suite HOUSE.PIC`: the title, and once it is touched the picture of HOUSE.PIC in
// picture mode, in its own colours; the file is in the disk folder, and the terminal and the
// title say so.
TEST_F(SuiteInWindowTest, APictureNamedOnTheCommandLineIsShownOnceTheTitleIsTouched)
{
    PcPicture house;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            set_picture_index(house, x, y, (x / 40 + y / 25) % 8 + 1);
    for (int i = 0; i < 16; ++i)
        house.palette[size_t(i)] = uint8_t(15 - i);
    const std::filesystem::path elsewhere = disk.parent_path() / (disk.filename().string() + ".in");
    std::filesystem::create_directories(elsewhere);
    const std::filesystem::path file = elsewhere / "HOUSE.PIC";
    const std::vector<uint8_t> bytes = pic_file_bytes(house);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string errors = (disk.parent_path() / (disk.filename().string() + ".err")).string();
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string(), file.string() }, -1, errors);
    ASSERT_TRUE(find_window());
    std::this_thread::sleep_for(1'000ms);
    // The picture, pixel for pixel in its palette's colours, away from the crosshair at the
    // spot where the title was clicked.
    const auto differ = [&](const Screenshot& s) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (std::abs(x - 300) > 8 || std::abs(y - 160) > 8)
                    n += seen(s, x, y)
                        != hardware_rgb(house.palette[size_t(picture_index(house, x, y))]);
        return n;
    };
    const std::optional<Screenshot> title = screenshot();
    ASSERT_TRUE(title.has_value());
    EXPECT_GT(differ(*title), 10'000) << "the title first";
    click_the_title();
    const Screenshot shown = wait_until([&](const Screenshot& s) { return differ(s) == 0; });
    EXPECT_EQ(differ(shown), 0) << "HOUSE on the easel";
    EXPECT_EQ(output_of("xdotool getwindowname " + window_id), "Pictavel - HOUSE.PIC\n");
    keep_shots({ { "house-title", &*title }, { "house-shown", &shown } });
    std::vector<uint8_t> copied(bytes.size() + 1);
    std::ifstream in(disk / "HOUSE.PIC", std::ios::binary);
    in.read(reinterpret_cast<char*>(copied.data()), std::streamsize(copied.size()));
    copied.resize(size_t(in.gcount()));
    EXPECT_EQ(copied, bytes) << "copied into the disk folder as it is";
    ask_window_to_close();
    EXPECT_TRUE(suite.wait_for_exit(10s).has_value());
    // The picture on the easel when the window closes is a file of the folder already.
    EXPECT_EQ(said_in(errors),
        "pictavel-suite: " + file.string() + ": copied into the disk folder " + disk.string()
            + " as HOUSE.PIC\npictavel-suite: the window was closed with a picture on the easel, "
              "saved already as "
            + (disk / "HOUSE.PIC").string() + "\n");
    std::filesystem::remove_all(elsewhere);
    std::filesystem::remove(errors);
}

// Files dropped on the window, on the menu and on the picture: each goes into the disk
// folder and onto the easel, and shows in picture mode in its own colours.
TEST_F(SuiteInWindowTest, AFileDroppedOnTheWindowIsShownOnTheMenuAndOnThePicture)
{
    const std::filesystem::path elsewhere = disk.parent_path() / (disk.filename().string() + ".in");
    std::filesystem::create_directories(elsewhere);
    const auto picture_file = [&](const char* name, int shift) {
        PcPicture p;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                set_picture_index(p, x, y, (x / 40 + y / 25 + shift) % 8 + 1);
        const std::vector<uint8_t> bytes = pic_file_bytes(p);
        std::ofstream(elsewhere / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    };
    const PcPicture house = picture_file("house.pic", 0), barn = picture_file("barn.pic", 3);
    // The picture pixel for pixel, away from the crosshair where the mouse rests.
    const auto differ = [&](const Screenshot& s, const PcPicture& p) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (std::abs(x - 300) > 8 || std::abs(y - 160) > 8)
                    n += seen(s, x, y) != hardware_rgb(p.palette[size_t(picture_index(p, x, y))]);
        return n;
    };
    const std::string errors = (disk.parent_path() / (disk.filename().string() + ".err")).string();
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() }, -1, errors);
    ASSERT_TRUE(find_window());
    std::this_thread::sleep_for(1'000ms);
    click_the_title();
    wait_until([&](const Screenshot& s) { return seen(s, 5, 10) == 0xAA5500u; });
    ASSERT_TRUE(drop_file(display, std::stoul(window_id), (elsewhere / "house.pic").string()));
    const Screenshot on_menu
        = wait_until([&](const Screenshot& s) { return differ(s, house) == 0; });
    EXPECT_EQ(differ(on_menu, house), 0) << "dropped on the menu: shown in picture mode";
    ASSERT_TRUE(drop_file(display, std::stoul(window_id), (elsewhere / "barn.pic").string()));
    const Screenshot on_picture
        = wait_until([&](const Screenshot& s) { return differ(s, barn) == 0; });
    EXPECT_EQ(differ(on_picture, barn), 0) << "dropped on the picture: shown at once";
    EXPECT_EQ(output_of("xdotool getwindowname " + window_id), "Pictavel - BARN.PIC\n");
    keep_shots({ { "drop-on-menu", &on_menu }, { "drop-on-picture", &on_picture } });
    EXPECT_TRUE(std::filesystem::exists(disk / "HOUSE.PIC"));
    EXPECT_TRUE(std::filesystem::exists(disk / "BARN.PIC"));
    ask_window_to_close();
    EXPECT_TRUE(suite.wait_for_exit(10s).has_value());
    const std::string said = said_in(errors);
    EXPECT_NE(said.find((elsewhere / "barn.pic").string() + ": copied into the disk folder "
                  + disk.string() + " as BARN.PIC\n"),
        std::string::npos)
        << said;
    std::filesystem::remove_all(elsewhere);
    std::filesystem::remove(errors);
}

// The window opens as large as fits the screen, whole on it: on a laptop's 1366 x 768 at
// scale 2 (756 x 565, where scale 3's 849 rows would hang off it), on a 4K screen at scale 7
// (2,646 x 1,981); a --scale that does not fit is reduced, and the terminal says so. Under a
// window manager its frame and title bar stay on the screen too.
TEST_F(SuiteInWindowTest, TheWindowFitsTheScreenItOpensOn)
{
    struct Case {
        const char* what;
        const char* screen;
        int screen_w, screen_h;
        std::vector<std::string> options;
        bool manager;
        int window_w, window_h;
        const char* said; // on stderr
    };
    const Case cases[] = {
        { "1366 x 768", "1366x768x24", 1366, 768, {}, false, 756, 565, "" },
        { "3840 x 2160", "3840x2160x24", 3840, 2160, {}, false, 2646, 1981, "" },
        { "--scale 10 on 1366 x 768", "1366x768x24", 1366, 768, { "--scale", "10" }, false, 756,
            565,
            "pictavel: --scale 10 does not fit the screen (1366 x 768 usable): the window opens "
            "at scale 2\n" },
        { "1366 x 768 under openbox", "1366x768x24", 1366, 768, {}, true, 756, 565, "" },
    };
    const std::string errors = (disk / "errors.txt").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xvfb.stop();
        start_xvfb(c.screen);
        Child openbox;
        if (c.manager) {
            openbox = spawn({ "openbox", "--sm-disable" });
            for (int i = 0; i < 100 && !window_manager_running(display); ++i)
                std::this_thread::sleep_for(50ms);
            ASSERT_TRUE(window_manager_running(display));
        }
        std::vector<std::string> args = { PICTAVEL_PATH, "--disk", disk.string() };
        args.insert(args.end(), c.options.begin(), c.options.end());
        suite = spawn(args, -1, errors);
        ASSERT_TRUE(find_window());
        EXPECT_EQ(window_w, c.window_w);
        EXPECT_EQ(window_h, c.window_h);
        // The window, and under a window manager its whole frame, on the screen.
        int left = window_x, top = window_y, right = window_x + window_w,
            bottom = window_y + window_h;
        if (c.manager)
            frame_extents(left, top, right, bottom);
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(right, c.screen_w);
        EXPECT_LE(bottom, c.screen_h);
        ask_window_to_close();
        EXPECT_TRUE(suite.wait_for_exit(5s).has_value());
        std::ifstream in(errors);
        const std::string said(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(said, c.said);
    }
}

// A picture of one colour, `colour` (1 to 15) everywhere, saved as `name` on `disk`.
void one_colour_picture(const std::filesystem::path& disk, const std::string& name, int colour)
{
    PcPicture picture;
    picture.page.fill(uint8_t(colour * 0x11));
    const std::vector<uint8_t> bytes = pic_file_bytes(picture);
    std::ofstream(disk / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Both programs as a person meets them in one window: the pointer stands where the mouse is
// from its first move, in the paint program and in the show (which learns its calibration
// from the readings); a show nobody touches keeps its times on the wall clock, the
// instruction page about ten seconds and each picture of a display time of 3 about three;
// and four short presses of the left button, a second apart, go on by four pictures.
TEST_F(SuiteInWindowTest, BothProgramsFollowTheFirstMoveAndAShowKeepsItsTimes)
{
    constexpr int PICTURES = 5;
    for (int i = 0; i < PICTURES; ++i)
        one_colour_picture(disk, std::string(1, char('A' + i)) + ".PIC", i + 1);
    // What the screen must show, from the same steps headless: each program's menu with the
    // crosshair where one move put it (the show taught the tablet by two corners first).
    host::HeadlessOptions options;
    options.machine.disk_dir = disk.string();
    options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
    pc::Frame paint_title, paint_menu, show_title, show_menu;
    {
        host::HeadlessRunner headless(pictavel_entry, options);
        headless.run_ms(1'000);
        paint_title = headless.frame();
        headless.move(300, 160);
        headless.click();
        headless.run_ms(500);
        headless.move(200, 120);
        headless.run_ms(500);
        paint_menu = headless.frame();
    }
    {
        host::HeadlessRunner headless(slidora_entry, options);
        headless.run_ms(1'000);
        show_title = headless.frame();
        headless.move(300, 100);
        headless.click();
        headless.run_ms(300);
        for (const auto& [x, y] : { std::pair { 0, 0 }, { 319, 199 }, { 100, 60 } }) {
            headless.move(x, y);
            headless.run_ms(300);
        }
        show_menu = headless.frame();
    }
    suite = spawn({ PICTAVEL_SUITE_PATH, "--disk", disk.string() });
    ASSERT_TRUE(find_window());
    int differ = 0;
    wait_for_picture(paint_title, 0, differ);
    ASSERT_EQ(differ, 0) << "the paint program's title";
    click_the_title();
    wait_until([&](const Screenshot& shot) { return seen(shot, 5, 10) == 0xAA5500u; });
    xdotool("mousemove " + at(200, 120));
    const Screenshot paint_followed = wait_for_picture(paint_menu, 0, differ);
    EXPECT_EQ(differ, 0) << "pixels of the paint program's menu, crosshair and all, that differ";
    xdotool("key i");
    wait_until([&](const Screenshot& shot) { return seen(shot, 5, 10) != 0xAA5500u; });
    xdotool("key p");
    wait_for_picture(show_title, 0, differ);
    ASSERT_EQ(differ, 0) << "the show's title";
    xdotool("mousemove " + at(300, 100) + " click 1");
    constexpr uint32_t RED = 0xAA0000;
    wait_until([&](const Screenshot& shot) { return count(shot, 32, 0, 287, 7, RED) > 150; });
    xdotool("mousemove " + at(100, 60));
    const Screenshot show_followed = wait_for_picture(show_menu, 0, differ);
    EXPECT_EQ(differ, 0) << "pixels of the show's menu, crosshair and all, that differ";

    // A display time of 3 seconds, then Run, and hands off.
    xdotool("key s");
    std::this_thread::sleep_for(300ms);
    xdotool("key 3 Escape");
    std::this_thread::sleep_for(500ms);
    xdotool("mousemove " + at(300, 195));
    // Which picture the screen shows whole: 0 for A, ..., or -1.
    const auto picture = [&](const Screenshot& shot) {
        for (int i = 0; i < PICTURES; ++i) {
            const uint32_t rgb = hardware_rgb(standard_palette[i + 1]);
            bool all = true;
            for (int y = 0; y < 200 && all; y += 9)
                for (int x = 0; x < 320 && all; x += 9)
                    all = seen(shot, x, y) == rgb;
            if (all)
                return i;
        }
        return -1;
    };
    // Screenshots, as fast as they come, until `p` of one; the moment it was taken.
    const auto when = [&](const auto& p, std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            const auto taken = Clock::now();
            if (std::optional<Screenshot> shot = screenshot(); shot && p(*shot))
                return std::optional(taken);
        }
        return std::optional<Clock::time_point>();
    };
    xdotool("key r");
    const auto page = when(
        [&](const Screenshot& shot) {
            // "To Stop Picture Show" at (80, 70), where the menu has nothing.
            return 8 * 160 - count(shot, 80, 70, 239, 77, 0) > 100;
        },
        10s);
    ASSERT_TRUE(page.has_value()) << "the instruction page";
    const auto first = when([&](const Screenshot& shot) { return picture(shot) == 0; }, 15s);
    ASSERT_TRUE(first.has_value()) << "the first picture";
    const double page_s = std::chrono::duration<double>(*first - *page).count();
    EXPECT_GE(page_s, 8.0);
    EXPECT_LE(page_s, 11.0);
    auto last = *first;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const auto next = when([&](const Screenshot& shot) { return picture(shot) == i; }, 6s);
        ASSERT_TRUE(next.has_value());
        const double stayed_s = std::chrono::duration<double>(*next - last).count();
        EXPECT_GE(stayed_s, 2.7);
        EXPECT_LE(stayed_s, 3.3);
        last = *next;
    }
    // Four presses of 80 ms, a second apart: one picture each.
    int expected = 2;
    for (int press = 0; press < 4; ++press) {
        SCOPED_TRACE(press);
        const auto pressed = Clock::now();
        xdotool("mousedown 1");
        std::this_thread::sleep_for(80ms);
        xdotool("mouseup 1");
        expected = (expected + 1) % PICTURES;
        EXPECT_TRUE(when([&](const Screenshot& shot) { return picture(shot) == expected; }, 1s))
            << "the next picture";
        std::this_thread::sleep_until(pressed + 1s);
        const std::optional<Screenshot> shot = screenshot();
        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(picture(*shot), expected) << "and only that one";
    }
    keep_shots({ { "paint_followed", &paint_followed }, { "show_followed", &show_followed } });
    xdotool("key Escape");
    wait_until([&](const Screenshot& shot) { return count(shot, 32, 0, 287, 7, RED) > 150; });
    ask_window_to_close();
    EXPECT_TRUE(suite.wait_for_exit(5s).has_value());
}

} // namespace
