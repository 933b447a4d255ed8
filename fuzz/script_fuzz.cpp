// Runs one script through parse_script; see script_fuzz.h.
#include "fuzz/script_fuzz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "host/headless.h"

namespace {

// A line number, a reason and a quoted word cut to 150 characters, each of which may take
// four bytes (a UTF-8 sequence, or \xNN for a byte shown by its code).
constexpr size_t MESSAGE_MAX_BYTES = 1'000;

// The detail is printed as it stands, so callers shorten it first where it may be long; abort() is
// what makes the fuzzer keep the input.
void fail(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "script fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

size_t line_count(std::string_view text)
{
    return size_t(std::count(text.begin(), text.end(), '\n')) + 1;
}

// True when `text` is UTF-8 that a terminal shows as it stands: no control characters (C0,
// DEL, C1), no malformed or overlong sequences, no surrogates, and none of the marks that
// break a line or turn its direction.
bool shows_as_it_stands(std::string_view text)
{
    // The step depends on the sequence, so the loop header has none: one byte for ASCII, length
    // bytes at the end of the body otherwise.
    for (size_t at = 0; at < text.size();) {
        const uint8_t first = uint8_t(text[at]);
        if (first < 0x80) {
            // Newline and tab are refused as well, which keeps a message on a single line.
            if (first < 0x20 || first == 0x7F)
                return false;
            ++at;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if ((first & 0xE0) == 0xC0) {
            length = 2;
            code = first & 0x1F;
        } else if ((first & 0xF0) == 0xE0) {
            length = 3;
            code = first & 0x0F;
        } else if ((first & 0xF8) == 0xF0) {
            length = 4;
            code = first & 0x07;
        } else {
            // A continuation byte without a lead byte (0x80 to 0xBF) and the values from 0xF8 up
            // end here.
            return false;
        }
        // Must come before the continuation bytes are read, as a sequence cut off by the end of
        // the text would index past it.
        if (at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i) {
            const uint8_t next = uint8_t(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: 0xC3 0xA9 starts with 3 and becomes 3 << 6 |
            // 0x29, which is 0xE9.
            code = code << 6 | (next & 0x3F);
        }
        // The smallest code that needs this many bytes; 0xC0 0x80 decodes to 0, below 0x80, and is
        // refused as overlong.
        const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0xA0
            || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069))
            return false;
        at += length;
    }
    return true;
}

// Holds a parsed command to the ranges the runner can carry out, so a parser that lets a bad value
// through is caught without running the script.
void check_command(const host::ScriptCommand& c, size_t lines)
{
    using K = host::CommandKind;
    if (c.line < 1 || size_t(c.line) > lines)
        fail("a command of a line the script does not have");
    switch (c.kind) {
    case K::MOVE:
    case K::GLIDE:
        if (c.x < 0 || c.x > 319 || c.y < 0 || c.y > 199)
            fail("a stylus position off the picture");
        break;
    case K::DOWN:
    case K::UP:
    case K::CLICK:
        if (c.button != 0 && c.button != 1)
            fail("a button the tablet does not have");
        break;
    case K::TYPE:
        // Bytes from 0x80 up fail whether char is signed or not: they are either below 0x20 as
        // negative numbers or above 0x7E.
        for (char ch : c.text)
            if (ch < 0x20 || ch > 0x7E)
                fail("type takes a character it cannot type");
        // The loop above passes an empty text, so that case needs its own test.
        if (c.text.empty())
            fail("type with nothing to type");
        break;
    case K::SHOT:
    case K::DUMP:
    case K::SOUND:
    case K::FRAMED:
        if (c.text.empty())
            fail("a file command without a file");
        if (c.kind == K::FRAMED && (c.scale < 1 || c.scale > 10))
            fail("a scale the window does not have");
        break;
    case K::DISK:
        if (c.disk == host::DiskCommand::FAULT && c.fault_code > 12)
            fail("a critical code DOS does not have");
        // A count is positive, or -1 for every operation; zero and anything below -1 are refused.
        if ((c.disk == host::DiskCommand::FAULT || c.disk == host::DiskCommand::ERROR)
            && (c.fault_count == 0 || c.fault_count < -1))
            fail("a fault for no operation");
        if (c.disk == host::DiskCommand::ERROR && c.fault_code == 0)
            fail("a DOS error of code 0");
        break;
    default:
        break;
    }
    // Kept outside the switch because GLIDE has both a position, checked there, and a time.
    // isfinite is needed as NaN would pass both comparisons.
    if (c.kind == K::WAIT || c.kind == K::GLIDE)
        if (!std::isfinite(c.ms) || c.ms < 0 || c.ms > host::SCRIPT_STEP_MAX_MS)
            fail("a time the runner cannot wait");
}

} // namespace

// Parses the text once and follows one of two paths. A script that is taken must leave no message
// and give commands in range and in order. A refused one must give a short, printable message
// naming a line that exists, and a second parse must refuse it with the same words.
void script_fuzz_one(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::Script script;
    std::string error;
    const bool taken = host::parse_script(text, script, error);
    const size_t lines = line_count(text);
    if (taken) {
        if (!error.empty())
            fail("a script taken with a message:", error);
        int previous = 0;
        for (const host::ScriptCommand& c : script.commands) {
            check_command(c, lines);
            // Lines must rise strictly, so a line gives at most one command; gaps are fine, as
            // blank lines and comments give none.
            if (c.line <= previous)
                fail("commands out of the script's order");
            previous = c.line;
        }
        return;
    }
    // Tested first, and only 100 bytes of the message are printed.
    if (error.size() > MESSAGE_MAX_BYTES)
        fail("a message too long:", error.substr(0, 100));
    if (!shows_as_it_stands(error))
        fail("a message with a byte a terminal would not show:", error);
    unsigned long line = 0;
    // The prefix test runs first, so reading from offset 5 stays inside the string; an empty
    // message fails here too.
    if (error.compare(0, 5, "line ") != 0 || std::sscanf(error.c_str() + 5, "%lu:", &line) != 1
        || line < 1 || line > lines)
        fail("a message that names no line of the script:", error);
    // Refused twice alike: nothing of the last script is left in the reader.
    host::Script again;
    std::string error_again;
    if (host::parse_script(text, again, error_again) || error_again != error)
        fail("the same script read two ways");
}

// Mixes a script that uses the whole command set with awkward ones: "move 320 0" is one past the
// last column check_command accepts, and other seeds hold an overlong word, control bytes and "#"
// in different places.
int write_script_corpus(const std::string& dir)
{
    // clang-format off
    const std::pair<const char*, const char*> seeds[] = {
        {"every_command.txt",
         "# each command once\n"
         "move 10 20\nglide 319 199 12.5\ndown\nup 1\nclick 1\nkey Ctrl-C\nkey F10\nkey #\n"
         "type Hello, #1 world\nwait 250\nshot out/a.png\nframed f.png 10\ndump mem.bin\n"
         "sound beep.wav\ndisk fault 10 3\ndisk fault 11 after 4\ndisk error 5 2 after 0\n"
         "disk full 1000\ndisk readonly\ndisk notready\ndisk ok\n"
         "printer timeout after 400\nprinter nopaper after 243 bytes\nprinter ready\n"},
        {"refused.txt", "wait 1\r\nmove 320 0\n"},
        {"long_word.txt", "key aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"},
        {"odd_bytes.txt", "wait 10 # settle\n\x1B[2J\tkey \x7F\x80\n"},
        {"comments.txt", "wait 10 # settle\nmove 5 6 #corner\nkey # # the hash key\ntype a # b\nclick   # with button 0\n"},
    };
    // clang-format on
    int n = 0;
    for (const auto& [name, text] : seeds) {
        // Binary mode keeps the "\r\n" and the odd bytes of the seeds exactly as written above.
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
        n += out.good() ? 1 : 0;
    }
    return n;
}
