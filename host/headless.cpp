// The script parser and the headless runner. A script is parsed whole before the program
// starts, so a typing mistake on line 40 never leaves a half-run session behind.
#include "host/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>

#include "host/png_file.h"
#include "host/tablet_map.h"
#include "machine/output_file.h"

namespace host {

namespace {

    // Size of the stack buffer through which take_sound moves samples. It bounds one transfer
    // only: a longer slice takes several rounds.
    constexpr size_t SOUND_CHUNK_SAMPLES = 4'096;
    // The highest CODE that `disk fault` takes. The message in parse_disk spells the number out,
    // so the two must change together.
    constexpr uint8_t LAST_CRITICAL_CODE = 12;

    // A word of a message longer than this many characters keeps its start and its end.
    constexpr size_t MESSAGE_WORD_MAX = 160;
    // Head and tail make 150 characters, below the 160 at which cutting begins, so the two ends of
    // a cut word cannot overlap. A word of 161 characters loses 11 and gains the three dots.
    constexpr size_t MESSAGE_WORD_HEAD = 100;
    constexpr size_t MESSAGE_WORD_TAIL = 50;
    constexpr size_t UTF8_MAX_BYTES = 4;

    // One character of a message as it is shown: a printable character as it stands (ASCII,
    // or a whole UTF-8 sequence), anything else as \xNN. `at` moves past what was taken.
    std::string message_character(std::string_view text, size_t& at)
    {
        // `at` must lie inside `text`, since the byte is read without a check. The cast keeps
        // bytes from 0x80 up from turning negative in the comparisons below.
        const uint8_t first = uint8_t(text[at]);
        // Takes a single byte, even when a whole sequence was refused. The bytes after it are then
        // judged afresh by the next call, so a readable character behind a broken lead byte still
        // shows as itself.
        auto escaped = [&] {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", unsigned(first));
            ++at;
            return std::string(code);
        };
        if (first >= 0x20 && first < 0x7F)
            return std::string(1, text[at++]);
        // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only begin an overlong one,
        // and a lead above 0xF4 would pass U+10FFFF.
        if (first < 0xC2 || first > 0xF4)
            return escaped(); // a control character, or no UTF-8 lead byte
        // The lead byte alone gives the length. The check that follows has to come before the
        // loop, which reads text[at + i] for the rest of the sequence.
        const size_t length = first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        if (at + length > text.size())
            return escaped();
        // The mask drops the length marker of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 this leaves 3, and the loop makes it 3 << 6 | 0x29 = 0xE9.
        uint32_t code_point = first & (0xFF >> (length + 1));
        for (size_t i = 1; i < length; ++i) {
            const uint8_t next = uint8_t(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return escaped();
            code_point = code_point << 6 | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by the length itself, hence the
        // two zeros in front. E0 80 AF decodes to 0x2F, which is below 0x800, so its lead byte is
        // escaped.
        const uint32_t shortest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        // Overlong forms, surrogates, C1 controls and the marks that turn or break a line
        // of text are no characters to show as they are.
        if (code_point < shortest[length] || code_point > 0x10FFFF
            || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point < 0xA0
            || (code_point >= 0x2028 && code_point <= 0x202E)
            || (code_point >= 0x2066 && code_point <= 0x2069))
            return escaped();
        std::string out(text.substr(at, length));
        at += length;
        return out;
    }

    // Each element is one character as shown, so an escaped byte counts as one although it prints
    // as four. That is why append_message_word can cut between elements without splitting an
    // escape or a UTF-8 sequence.
    std::vector<std::string> message_characters(std::string_view text)
    {
        std::vector<std::string> out;
        for (size_t at = 0; at < text.size();)
            out.push_back(message_character(text, at));
        return out;
    }

    // One word of a message: shown whole, or its start and end around "...".
    void append_message_word(std::string_view word, std::string& out)
    {
        // A character takes at most four bytes, so a word of few bytes is short enough to
        // take apart whole; a longer one only at its two ends.
        if (word.size() <= UTF8_MAX_BYTES * MESSAGE_WORD_MAX) {
            // 640 bytes or fewer may still hold more than 160 characters, as 200 ASCII letters do.
            // Such a word falls through to the cut below.
            std::vector<std::string> all = message_characters(word);
            if (all.size() <= MESSAGE_WORD_MAX) {
                for (const std::string& c : all)
                    out += c;
                return;
            }
        }
        // 400 bytes are enough for 100 characters of up to four bytes. A sequence split at the end
        // of this piece does no harm: at least 397 bytes come before it, so it is the 101st
        // character or later, and the loop below stops at 100.
        std::vector<std::string> head
            = message_characters(word.substr(0, UTF8_MAX_BYTES * MESSAGE_WORD_HEAD));
        // The inner min keeps the subtraction from wrapping below zero for a word shorter than 200
        // bytes, which then gives its tail from the whole word.
        size_t tail_at = word.size() - std::min(word.size(), UTF8_MAX_BYTES * MESSAGE_WORD_TAIL);
        while (tail_at < word.size() && (uint8_t(word[tail_at]) & 0xC0) == 0x80)
            ++tail_at; // start on a character, not inside one
        std::vector<std::string> tail = message_characters(word.substr(tail_at));
        for (size_t i = 0; i < MESSAGE_WORD_HEAD && i < head.size(); ++i)
            out += head[i];
        out += "...";
        // Counts back from the end, because the last 200 bytes can hold up to 200 characters and
        // just the final 50 are wanted.
        for (size_t i = tail.size() - std::min(tail.size(), MESSAGE_WORD_TAIL); i < tail.size();
             ++i)
            out += tail[i];
    }

    // Rounds to the nearest tick on each call, so many short waits can differ by a few ticks from
    // one wait of their sum.
    uint64_t ms_to_ticks(double ms) { return uint64_t(std::llround(ms * pc::TIMER_HZ / 1000.0)); }

    // Splits at runs of spaces and tabs and returns no empty word, which lets callers look at
    // words[i][0] unchecked. The words are views into `line`: parse_script relies on that to find
    // where the first one ends.
    std::vector<std::string_view> split_words(std::string_view line)
    {
        std::vector<std::string_view> words;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            if (i > start)
                words.push_back(line.substr(start, i - start));
        }
        return words;
    }

    // The whole word must be a number from `min` to `max`, both included: "12px" stops before the
    // end of the word, and a number too large for 64 bits sets `ec`. `out` is written only on
    // success, so a caller's default survives a refusal.
    bool parse_int(std::string_view word, int64_t min, int64_t max, int64_t& out)
    {
        int64_t v = 0;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc {} || end != word.data() + word.size() || v < min || v > max)
            return false;
        out = v;
        return true;
    }

    // Milliseconds: a non-negative decimal number ("250", "16.5").
    bool parse_ms(std::string_view word, double& out)
    {
        double v = 0;
        // from_chars also reads "nan" and "inf". The test is written !(v >= 0) rather than v < 0
        // so that it refuses NaN as well, and isfinite refuses infinity.
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc {} || end != word.data() + word.size() || !(v >= 0)
            || !std::isfinite(v))
            return false;
        out = v;
        return true;
    }

    // Checks one line and fills in its command. Each parse routine first tests the number of
    // words, then the values, and returns through `fail` at the first thing wrong, so `error`
    // holds one message.
    struct LineParser {
        ScriptCommand& command;
        // Views into the script's text with a trailing comment already cut off. What must outlive
        // the parse is copied into `command` as a string or a number.
        std::vector<std::string_view> words;
        std::string_view rest; // the line after the command word, for `type`
        std::string& error;

        bool fail(const std::string& why)
        {
            // The message may quote a word of the script, so message_text makes it printable and
            // shortens it before anyone shows it. Returning false lets callers write `return
            // fail(...)`.
            error = message_text("line " + std::to_string(command.line) + ": " + why);
            return false;
        }

        static std::string too_long(const char* name)
        {
            return std::string(name) + " lasts at most "
                + std::to_string(int64_t(SCRIPT_STEP_MAX_MS)) + " ms (an hour); split a longer one";
        }

        // Reads the line by its command's record in COMMANDS (below).
        bool parse();

        bool position(const char* usage)
        {
            // Reads words[1] and words[2] without looking at the count, so the caller must have
            // made sure of three words or more. The limits are picture coordinates; the runner
            // turns them into tablet spots.
            int64_t x, y;
            if (!parse_int(words[1], 0, PICTURE_MAX_X, x))
                return fail(std::string(usage) + " (X is 0 to 319)");
            if (!parse_int(words[2], 0, PICTURE_MAX_Y, y))
                return fail(std::string(usage) + " (Y is 0 to 199)");
            command.x = int(x);
            command.y = int(y);
            return true;
        }

        bool parse_position()
        {
            return words.size() == 3 ? position("move needs X Y") : fail("move needs X Y");
        }

        bool parse_glide()
        {
            if (words.size() != 4)
                return fail("glide needs X Y MS");
            if (!parse_ms(words[3], command.ms))
                return fail("glide needs X Y MS (MS is a number of milliseconds)");
            // Bounds the step before ms_to_ticks turns it into a whole number of ticks. Exactly
            // SCRIPT_STEP_MAX_MS is still accepted.
            if (command.ms > SCRIPT_STEP_MAX_MS)
                return fail(too_long("glide"));
            return position("glide needs X Y MS");
        }

        bool parse_button()
        {
            // Button 0 is meant when the line gives none: `click` and `click 0` are the same
            // command.
            int64_t b = 0;
            size_t n = words.size();
            if (n > 2 || (n == 2 && !parse_int(words[1], 0, 1, b)))
                return fail(std::string(words[0]) + " takes an optional button 0 or 1");
            command.button = int(b);
            return true;
        }

        bool parse_key()
        {
            if (words.size() != 2)
                return fail("key needs one key name");
            std::optional<PcKey> k = key_from_name(words[1]);
            if (!k)
                return fail("unknown key '" + std::string(words[1]) + "'");
            command.key = *k;
            command.text = std::string(words[1]);
            return true;
        }

        bool parse_type()
        {
            if (rest.empty())
                return fail("type needs text");
            // The text is checked byte by byte here, before the program starts, because
            // HeadlessRunner::type passes over a character without a key in silence. The message
            // gives the byte in hex, as it may not be printable.
            for (char c : rest)
                if (!key_from_character(c)) {
                    char code[8];
                    std::snprintf(code, sizeof code, "0x%02X", unsigned(uint8_t(c)));
                    return fail(std::string("type cannot type the character ") + code);
                }
            command.text = std::string(rest);
            return true;
        }

        bool parse_wait()
        {
            if (words.size() != 2 || !parse_ms(words[1], command.ms))
                return fail("wait needs MS");
            if (command.ms > SCRIPT_STEP_MAX_MS)
                return fail(too_long("wait"));
            return true;
        }

        bool parse_alone()
        {
            return words.size() == 1 || fail(std::string(words[0]) + " takes no words");
        }

        bool parse_file()
        {
            if (words.size() != 2)
                return fail(std::string(words[0]) + " needs FILE");
            command.text = std::string(words[1]);
            return true;
        }

        bool parse_framed()
        {
            const size_t n = words.size();
            // Stays as it is when no SCALE is given, since parse_int runs only for a third word.
            int64_t scale = WINDOW_DEFAULT_SCALE;
            if (n < 2 || n > 3 || (n == 3 && !parse_int(words[2], 1, WINDOW_MAX_SCALE, scale)))
                return fail("framed needs FILE and an optional SCALE from 1 to 10");
            command.text = std::string(words[1]);
            command.scale = int(scale);
            return true;
        }

        bool parse_disk()
        {
            constexpr const char* USAGE
                = "disk needs readonly, notready, full N, fault CODE [COUNT] [after N], "
                  "error CODE [COUNT] [after N] or ok";
            size_t n = words.size();
            if (n < 2)
                return fail(USAGE);
            std::string_view what = words[1];
            // One variable serves each number on the line in turn, so every value has to be stored
            // in `command` before the next is parsed.
            int64_t v = 0;
            if ((what == "readonly" || what == "notready" || what == "ok") && n == 2) {
                command.disk = what == "readonly" ? DiskCommand::READ_ONLY
                    : what == "notready"          ? DiskCommand::NOT_READY
                                                  : DiskCommand::OK;
                return true;
            }
            if (what == "full" && n == 3) {
                if (!parse_int(words[2], 0, INT64_MAX, v))
                    return fail("disk full needs a number of bytes");
                command.disk = DiskCommand::FULL;
                command.amount = uint64_t(v);
                return true;
            }
            if (what == "fault" || what == "error") {
                const bool critical = what == "fault";
                // The trailing "after N" first, then the optional COUNT before it.
                if (n >= 5 && words[n - 2] == "after") {
                    if (!parse_int(words[n - 1], 0, INT32_MAX, v))
                        return fail(std::string("disk ") + std::string(what)
                            + "'s after N is a number of operations");
                    command.fault_after = uint32_t(v);
                    n -= 2;
                }
                // Three words are left without a COUNT and four with one; anything else is a word
                // too many or a missing CODE.
                if (n != 3 && n != 4)
                    return fail(USAGE);
                if (critical && !parse_int(words[2], 0, LAST_CRITICAL_CODE, v))
                    return fail("disk fault needs a critical error CODE from 0 to 12");
                // Error codes start at 1 while critical codes start at 0. Both ranges fit the
                // uint8_t they are stored in below.
                if (!critical && !parse_int(words[2], 1, 255, v))
                    return fail("disk error needs a DOS error CODE from 1 to 255");
                command.disk = critical ? DiskCommand::FAULT : DiskCommand::ERROR;
                command.fault_code = uint8_t(v);
                // A line without a COUNT passes on -1, the same value that run_disk gives for
                // readonly and notready. A written COUNT cannot produce it, as it starts at 1.
                command.fault_count = -1;
                if (n == 4) {
                    if (!parse_int(words[3], 1, INT32_MAX, v))
                        return fail(std::string("disk ") + std::string(what)
                            + "'s COUNT is a number of operations from 1");
                    command.fault_count = int32_t(v);
                }
                return true;
            }
            return fail(USAGE);
        }

        bool parse_printer()
        {
            constexpr const char* USAGE
                = "printer needs ready, nopaper, error or timeout [after N]";
            // `after N` may end with the word `bytes`: "printer nopaper after 500 bytes".
            size_t n = words.size();
            // A closing `bytes` is dropped from the count only when it is the fifth word, so the
            // line is then checked as "printer nopaper after 500". Without `after`, `amount` keeps
            // its default.
            if (n == 5 && words[4] == "bytes")
                n = 4;
            if (n != 2 && n != 4)
                return fail(USAGE);
            std::string_view what = words[1];
            if (what == "ready")
                command.printer = pc::PrinterFault::READY;
            else if (what == "nopaper")
                command.printer = pc::PrinterFault::NO_PAPER;
            else if (what == "error")
                command.printer = pc::PrinterFault::IO_ERROR;
            else if (what == "timeout")
                command.printer = pc::PrinterFault::TIMEOUT;
            else
                return fail(USAGE);
            if (n == 4) {
                int64_t v = 0;
                if (words[2] != "after" || !parse_int(words[3], 0, INT64_MAX, v))
                    return fail(USAGE);
                command.amount = uint64_t(v);
            }
            return true;
        }
    };

    // Gives the path a script's output file is written to: with the folder "out", "a.png" becomes
    // "out/a.png", while an absolute path stands as written. With no folder a relative name is
    // left to the process's current directory.
    std::string resolve(const std::string& output_dir, const std::string& file)
    {
        std::filesystem::path path(file);
        if (path.is_absolute() || output_dir.empty())
            return path.string();
        return (std::filesystem::path(output_dir) / path).string();
    }

    // What a command does when the script runs; false with `error` when a file cannot be
    // written.
    using RunRoutine = bool (*)(HeadlessRunner& runner, const ScriptCommand& c,
        const std::string& output_dir, std::string& error);

    // Each command of the script language: its word, how its line is read and how it runs.
    // One row per CommandKind, in the enumeration's order.
    struct CommandRecord {
        std::string_view name;
        CommandKind kind;
        // Called on the parser of the line once the name has matched. It fills in `command` and
        // must leave a message through `fail` when it returns false.
        bool (LineParser::*parse)();
        // Looked up by kind, not by name, when the command runs. When it returns false, `error`
        // has to say why; run_command puts the line number in front.
        RunRoutine run;
    };

    // `readonly` and `notready` are short forms of a critical fault with code 0 or 2 and no COUNT.
    // The settings go to the machine's disk, not to the runner, and nothing here can fail.
    bool run_disk(HeadlessRunner&, const ScriptCommand& c, const std::string&, std::string&)
    {
        switch (c.disk) {
        case DiskCommand::READ_ONLY:
            pc::disk_set_fault(0, -1);
            break;
        case DiskCommand::NOT_READY:
            pc::disk_set_fault(2, -1);
            break;
        case DiskCommand::FULL:
            pc::disk_set_full_after(c.amount);
            break;
        case DiskCommand::FAULT:
            pc::disk_set_fault(c.fault_code, c.fault_count, c.fault_after);
            break;
        case DiskCommand::ERROR:
            pc::disk_set_error(c.fault_code, c.fault_count, c.fault_after);
            break;
        case DiskCommand::OK:
            pc::disk_set_ok();
            break;
        }
        return true;
    }

    // clang-format off
    constexpr CommandRecord COMMANDS[] = {
        {"move", CommandKind::MOVE, &LineParser::parse_position,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.move(c.x, c.y);
             return true;
         }},
        {"glide", CommandKind::GLIDE, &LineParser::parse_glide,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.glide(c.x, c.y, c.ms);
             return true;
         }},
        {"down", CommandKind::DOWN, &LineParser::parse_button,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.press(c.button);
             return true;
         }},
        {"up", CommandKind::UP, &LineParser::parse_button,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.release(c.button);
             return true;
         }},
        {"click", CommandKind::CLICK, &LineParser::parse_button,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.click(c.button);
             return true;
         }},
        {"key", CommandKind::KEY, &LineParser::parse_key,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.key(c.key);
             return true;
         }},
        {"type", CommandKind::TYPE, &LineParser::parse_type,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.type(c.text);
             return true;
         }},
        {"wait", CommandKind::WAIT, &LineParser::parse_wait,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string&, std::string&) {
             r.run_ms(c.ms);
             return true;
         }},
        {"shot", CommandKind::SHOT, &LineParser::parse_file,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string& dir, std::string& error) {
             // frame() first runs out the time of a glide still pending, so the picture shows the
             // stylus where the glide ended.
             return write_frame_png(resolve(dir, c.text), r.frame(), &error);
         }},
        {"framed", CommandKind::FRAMED, &LineParser::parse_framed,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string& dir, std::string& error) {
             RgbImage image;
             r.framed(c.scale, image);
             return write_png(resolve(dir, c.text), image, &error);
         }},
        {"dump", CommandKind::DUMP, &LineParser::parse_file,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string& dir, std::string& error) {
             // The span points straight at the machine's video memory. The program does not run
             // while the file is written, so the dump is of one moment.
             return pc::write_file_whole(resolve(dir, c.text),
                 std::span<const uint8_t>(r.video_memory(), pc::VIDEO_BYTES), error);
         }},
        {"sound", CommandKind::SOUND, &LineParser::parse_file,
         [](HeadlessRunner& r, const ScriptCommand& c, const std::string& dir, std::string& error) {
             return r.record_sound(resolve(dir, c.text), error);
         }},
        {"disk", CommandKind::DISK, &LineParser::parse_disk, run_disk},
        {"printer", CommandKind::PRINTER, &LineParser::parse_printer,
         [](HeadlessRunner&, const ScriptCommand& c, const std::string&, std::string&) {
             pc::printer_set_fault(c.printer, c.amount);
             return true;
         }},
        {"undo", CommandKind::UNDO, &LineParser::parse_alone,
         [](HeadlessRunner& r, const ScriptCommand&, const std::string&, std::string&) {
             r.undo_key(false);
             return true;
         }},
        {"redo", CommandKind::REDO, &LineParser::parse_alone,
         [](HeadlessRunner& r, const ScriptCommand&, const std::string&, std::string&) {
             r.undo_key(true);
             return true;
         }},
    };
    // clang-format on

    constexpr bool commands_follow_their_kinds()
    {
        // run_command uses a command's kind as an index into the table. A row put in the wrong
        // place would run another command's routine, so the build stops here instead.
        for (size_t i = 0; i < std::size(COMMANDS); ++i)
            if (COMMANDS[i].kind != CommandKind(i))
                return false;
        return true;
    }
    static_assert(commands_follow_their_kinds());

    // Defined after COMMANDS because it walks the table, whose rows in turn need the parse
    // routines of the class. Names match exactly, so "Move" is an unknown command.
    bool LineParser::parse()
    {
        for (const CommandRecord& c : COMMANDS)
            if (c.name == words[0]) {
                command.kind = c.kind;
                return (this->*c.parse)();
            }
        return fail("unknown command '" + std::string(words[0]) + "'");
    }

} // namespace

// Makes text fit to show on one line: the words between spaces are escaped and shortened one by
// one. A newline or a tab is no separator here but part of a word, and comes out as \x0A or \x09.
std::string message_text(std::string_view text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t space = text.find(' ', at);
        if (space == std::string_view::npos)
            space = text.size();
        append_message_word(text.substr(at, space - at), out);
        if (space < text.size())
            out += ' ';
        // After the last word this steps past the end and stops the loop. Two spaces in a row give
        // an empty word, which adds nothing, so both spaces are kept.
        at = space + 1;
    }
    return out;
}

// Parses up to the first line that is wrong and returns false with its message; `out` then holds
// the commands before it and is not meant to be run. Blank lines and comment lines make no command
// but are counted, so line numbers match an editor's.
bool parse_script(std::string_view text, Script& out, std::string& error)
{
    out = {};
    int line_number = 0;
    size_t pos = 0;
    // `<=` lets the last line through when no newline ends it: `end` is then the text's size and
    // `pos` moves one beyond it. A text that does end in a newline gives one more, empty line,
    // which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        // Lines ending in CR LF lose the CR here. Otherwise it would stick to the last word, or be
        // typed as part of the text of `type`.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::vector<std::string_view> words = split_words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        ScriptCommand command;
        command.line = line_number;
        // `type` keeps its text verbatim: everything after the single space that follows it.
        size_t word_end = size_t(words[0].data() + words[0].size() - line.data());
        std::string_view rest
            = word_end < line.size() ? line.substr(word_end + 1) : std::string_view {};
        // Elsewhere a word that starts with '#' begins a comment, except the key name of
        // `key #`.
        if (words[0] != "type") {
            // For `key` the search starts after the key's name: `key #` presses that key, and in
            // `key A # note` the comment begins at index 2. A '#' inside a word, as in a#b.png,
            // starts nothing.
            size_t first = words[0] == "key" ? 2 : 1;
            for (size_t i = first; i < words.size(); ++i)
                if (words[i][0] == '#') {
                    words.resize(i);
                    break;
                }
        }
        // The parser holds `command` and `error` by reference, so what it fills in is here when
        // parse returns. Only then may the command be moved into the script.
        LineParser parser { command, std::move(words), rest, error };
        if (!parser.parse())
            return false;
        out.commands.push_back(std::move(command));
    }
    return true;
}

// ---- the runner --------------------------------------------------------------------------

HeadlessRunner::HeadlessRunner(ProgramEntry entry, const HeadlessOptions& options)
    : entry_(entry)
    , next_program_(options.next_program)
    , undo_key_(options.undo_key)
    , machine_(options.machine)
    , sound_max_bytes_(options.sound_max_bytes)
    , frame_(std::make_unique<pc::Frame>())
    , screen_(options.screen)
{
    // The time of day is the options' own, midnight unless they give one: a program that
    // asks for the time gets the same answer on every run, whenever the run happens.
    if (options.entry_is_routine)
        session_start_routine(entry, options.machine);
    else
        session_start(entry, options.machine, options.power_on);
    // Frames are captured from the start: a `shot` must find the frame before it complete.
    pc::video_capture_frames(true);
    // The hook runs once, after the program's first slice and before any script command. The
    // clocks below are read after it, so the script's time starts where this slice left the
    // machine.
    if (options.started) {
        // The program's first slice ends at its first machine call, after its reset.
        session_run_until(pc::now());
        options.started();
    }
    time_ticks_ = pc::now();
    sound_ticks_ = time_ticks_;
}

// A runner dropped without `finish` still ends its recording whole.
HeadlessRunner::~HeadlessRunner()
{
    // finish marks itself done, so a runner that was finished explicitly is not ended a second
    // time here.
    if (!finished_)
        finish();
}

// Runs the program up to `tick` on the machine's clock. The target time only moves forward: an
// earlier tick leaves it where it is.
void HeadlessRunner::run_until(uint64_t tick)
{
    time_ticks_ = std::max(time_ticks_, tick);
    // A program that ends before the tick hands the rest of the slice to the one next_program_
    // names, so one wait can span several programs. Without a successor the session stays ended
    // and the loop stops.
    while (session_run_until(time_ticks_) == SessionState::EXITED && next_program_ != nullptr) {
        const ProgramEntry next = next_program_(entry_, session_exit_code());
        if (next == nullptr)
            break;
        // The program's sound up to its end, then the next one on the same machine.
        take_sound();
        // entry_ has to follow the running program, because next_program_ is asked by the entry of
        // the one that ended. The start is made with power_on false, unlike the first, which takes
        // it from the options.
        entry_ = next;
        session_start(next, machine_, false);
    }
    behind_ = false;
    take_sound();
}

// Runs the time that a glide put aside. The input routines call it before they touch the machine:
// after a 500 ms glide the clock already stands at the glide's end, and a button pressed without
// this would reach a program still at its beginning.
void HeadlessRunner::catch_up()
{
    if (behind_)
        run_until(time_ticks_);
}

// Counts from the target time, not from where the program stands. After a 500 ms glide, a wait of
// 100 ms therefore runs the program 600 ms in one go, with no catch_up needed.
void HeadlessRunner::run_ms(double ms) { run_until(time_ticks_ + ms_to_ticks(ms)); }

void HeadlessRunner::move(int x, int y)
{
    catch_up();
    pc::game_port_set_stylus(tablet_spot_x(x), tablet_spot_y(y));
}

// The stylus moves by itself, so the glide's time is run together with whatever comes
// next: a glide and the wait after it cost one slice, not two.
void HeadlessRunner::glide(int x, int y, double ms)
{
    // Ends an earlier glide first, so that two in a row are followed one after the other and the
    // second starts from the first one's end.
    catch_up();
    uint64_t end = time_ticks_ + ms_to_ticks(ms);
    // The machine gets the start and end ticks, so the stylus is part way along at any time in
    // between. Only the target time moves here; behind_ marks that the program has yet to run up
    // to it.
    pc::game_port_glide_stylus(tablet_spot_x(x), tablet_spot_y(y), time_ticks_, end);
    time_ticks_ = end;
    behind_ = true;
}

void HeadlessRunner::press(int button)
{
    catch_up();
    pc::game_port_set_button(button, true);
}

void HeadlessRunner::release(int button)
{
    catch_up();
    pc::game_port_set_button(button, false);
}

void HeadlessRunner::click(int button)
{
    press(button);
    // The program has to run while the button is down, or it could miss the press altogether. The
    // second wait keeps the button up for as long, so that a following click is a separate one.
    run_ms(CLICK_HOLD_MS);
    release(button);
    run_ms(CLICK_HOLD_MS);
}

bool HeadlessRunner::key(std::string_view name)
{
    // An unknown name presses nothing, lets no time pass and returns false.
    std::optional<PcKey> k = key_from_name(name);
    if (k)
        key(*k);
    return bool(k);
}

void HeadlessRunner::key(PcKey k)
{
    catch_up();
    pc::keyboard_press(k.scan, k.character);
}

void HeadlessRunner::undo_key(bool redo)
{
    // The hook expects a program that has run up to the present and is parked, so pending time is
    // run before it is asked.
    catch_up();
    // Without a hook, or when it declines, the program gets the plain key. The result of
    // key_from_name is used unchecked, so both names must stay among those it knows.
    if (undo_key_ == nullptr || !undo_key_(redo))
        key(*key_from_name(redo ? "Ctrl-Y" : "Ctrl-Z"));
}

void HeadlessRunner::type(std::string_view text)
{
    for (char c : text) {
        // A character without a key is left out, but its gap still passes. The gap after each one
        // lets the program run and read the key before the next arrives.
        if (std::optional<PcKey> k = key_from_character(c))
            key(*k);
        run_ms(TYPE_GAP_MS);
    }
}

const pc::Frame& HeadlessRunner::frame()
{
    catch_up();
    // Until a first frame is complete there is nothing to copy, and an empty frame is given
    // instead. The reference is to the runner's own buffer, which the next call overwrites.
    if (!pc::video_last_frame(*frame_))
        *frame_ = {};
    return *frame_;
}

void HeadlessRunner::framed(int scale, RgbImage& out)
{
    // The window's size follows from the scale and the screen options, and the layout from that
    // size, so the image is composed for the window's default size at this scale.
    const PictureRect size = window_default_size(scale, screen_);
    render_screen(frame(), screen_layout(size.w, size.h, screen_), out);
}

const uint8_t* HeadlessRunner::video_memory()
{
    // The pointer leads to the live memory, not to a copy: what it shows changes as soon as the
    // program runs again.
    catch_up();
    return pc::video_memory();
}

void HeadlessRunner::start_sound()
{
    catch_up();
    // Sound up to this tick is taken while recording_ is still off, so it does not end up at the
    // start of the new recording.
    take_sound();
    sound_.clear();
    recording_ = true;
}

// Takes the speaker's samples up to where the clock stands (never past the slice's end, so
// two runs cut their sound at the same tick): into memory while recording there, into the
// `sound` file while one is open, and otherwise passed by without being made.
void HeadlessRunner::take_sound()
{
    // The machine's clock may stand past the slice's end, and sound beyond time_ticks_ is left for
    // the next call. If no new tick is covered, there is nothing to take.
    uint64_t up_to = std::min(pc::now(), time_ticks_);
    if (up_to <= sound_ticks_)
        return;
    sound_ticks_ = up_to;
    // Passing samples by still moves the speaker's position, so a recording begun later starts at
    // its own tick and not with old sound.
    if (!recording_ && !(sound_file_.is_open() && sound_error_.empty())) {
        pc::speaker_skip_samples(up_to);
        return;
    }
    int16_t chunk[SOUND_CHUNK_SAMPLES];
    // A full chunk may mean that more is waiting, a short one means the end. 10,000 samples come
    // as 4,096, 4,096 and 1,808; exactly 8,192 need a third round that returns none.
    for (;;) {
        size_t n = pc::speaker_take_samples(chunk, SOUND_CHUNK_SAMPLES, up_to);
        if (recording_)
            sound_.insert(sound_.end(), chunk, chunk + n);
        // Tested again for every chunk, as end_sound_file may have run in the round before.
        // Samples still due are then taken all the same, and a recording in memory goes on.
        if (sound_file_.is_open() && sound_error_.empty()) {
            std::string why;
            switch (sound_file_.append({ chunk, n }, why)) {
            case WavWriter::Append::OK:
                break;
            case WavWriter::Append::LIMIT:
                end_sound_file("a WAV file holds no more");
                break;
            case WavWriter::Append::FAILED:
                end_sound_file(why);
                break;
            }
        }
        if (n < SOUND_CHUNK_SAMPLES)
            break;
    }
}

// The recording into the file cannot go on: the file is closed with what it holds, and the
// script stops at the command that was running.
void HeadlessRunner::end_sound_file(const std::string& why)
{
    // The length and the path are read before the file is closed, since the message needs both
    // afterwards.
    const double seconds = double(sound_file_.samples_written()) / pc::AUDIO_RATE_HZ;
    char length[64];
    std::snprintf(length, sizeof length, "%.1f s", seconds);
    const std::string path = sound_file_.path();
    std::string close_error;
    // Either way sound_error_ is no longer empty, which stops further writing and makes
    // run_command fail. The wording depends on the close: the file is kept with its shorter sound,
    // or it is lost for the second reason.
    if (close_sound_file(close_error))
        sound_error_
            = "the sound recording into " + path + " ends here, " + length + " long: " + why;
    else
        sound_error_ = "the sound recording into " + path + " cannot go on (" + why
            + ") and was lost: " + close_error;
}

bool HeadlessRunner::close_sound_file(std::string& error)
{
    // With no file open there is nothing to lose, so this counts as success and leaves `error`
    // alone.
    return !sound_file_.is_open() || sound_file_.close(error);
}

SessionState HeadlessRunner::state()
{
    catch_up();
    return session_state();
}

int HeadlessRunner::exit_code()
{
    // state() runs pending time first, so a program that ends during a last glide reports its own
    // code and not EXIT_STILL_RUNNING.
    return state() == SessionState::RUNNING ? EXIT_STILL_RUNNING : session_exit_code();
}

bool HeadlessRunner::run_command(
    const ScriptCommand& c, const std::string& output_dir, std::string& error)
{
    std::string why;
    // The kind is the row's index, which the static_assert on COMMANDS guarantees. The routine's
    // reason goes into `why` and reaches `error` only with the line number in front.
    bool ok = COMMANDS[size_t(c.kind)].run(*this, c, output_dir, why);
    // A command that let the program run may have found that the recording cannot go on.
    if (ok && !sound_error_.empty()) {
        ok = false;
        why = sound_error_;
    }
    if (!ok)
        error = message_text("line " + std::to_string(c.line) + ": " + why);
    return ok;
}

bool HeadlessRunner::record_sound(const std::string& path, std::string& error)
{
    // The recording so far is finished first, then the new one starts at this tick.
    catch_up();
    // Sound up to this tick belongs to the old file and must be written before it is closed. If
    // that close fails, the new file is not opened, and `error` tells of the old one.
    take_sound();
    return close_sound_file(error) && sound_file_.open(path, error, sound_max_bytes_);
}

HeadlessResult HeadlessRunner::finish()
{
    HeadlessResult result;
    // A later call gives the exit code again but no message, so a failed recording is reported
    // once.
    if (finished_)
        return { exit_code(), "" };
    finished_ = true;
    catch_up();
    take_sound();
    std::string error;
    // If the recording broke off earlier, its file was closed then and the stored reason is the
    // one to report. Otherwise the file is closed now, and that may fail too.
    if (!sound_error_.empty())
        result.message = message_text(sound_error_);
    else if (!close_sound_file(error))
        result.message = message_text(error);
    // The exit code has to be read before session_end. A recording that failed outweighs the
    // program's own code and gives EXIT_BAD_SCRIPT.
    result.exit_code = result.message.empty() ? exit_code() : EXIT_BAD_SCRIPT;
    session_end();
    return result;
}

HeadlessResult run_headless(
    ProgramEntry entry, std::string_view text, const HeadlessOptions& options)
{
    Script script;
    std::string error;
    // The runner, and with it the session, is made only after the whole script has parsed, so a
    // refused script runs no part of the program and writes no file.
    if (!parse_script(text, script, error))
        return { EXIT_BAD_SCRIPT, error };
    HeadlessRunner runner(entry, options);
    for (const ScriptCommand& command : script.commands)
        if (!runner.run_command(command, options.output_dir, error)) {
            // Ends the session and closes an open recording. Its result is dropped, because the
            // error of the command that failed is what the caller should see.
            runner.finish();
            return { EXIT_BAD_SCRIPT, error };
        }
    return runner.finish();
}

// `options` is taken by value because the output folder may be filled in below without changing
// the caller's own.
HeadlessResult run_headless_file(
    ProgramEntry entry, const std::string& script_path, HeadlessOptions options)
{
    std::string text;
    std::string error;
    if (!read_script_file(script_path, text, error))
        return { EXIT_BAD_SCRIPT, message_text(error) };
    // Output goes beside the script by default: "tests/house.txt" gives "tests". A bare
    // "house.txt" has no parent folder, so the setting stays empty and resolve leaves names
    // relative to the current directory.
    if (options.output_dir.empty())
        options.output_dir = std::filesystem::path(script_path).parent_path().string();
    return run_headless(entry, text, options);
}

bool read_script_file(const std::string& path, std::string& text, std::string& error)
{
    text.clear();
    // O_NONBLOCK: a pipe with no writer must not hold the open up; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    // The check is made on the opened descriptor, so it is about the very file that is then read.
    // Were fstat to fail, the zeroed `st` is no folder, and the message says "not a regular file".
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a script file ("
            + (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") + ")";
        return false;
    }
    // The size is checked on what comes, not on what the folder says: a file may grow.
    char buffer[65'536];
    for (;;) {
        // A read broken off by a signal before any data came is simply tried again. A short read
        // is normal: the loop goes on until read returns 0.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = path + ": cannot be read (" + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Tested before appending, so `text` does not grow past SCRIPT_MAX_BYTES; a file of
        // exactly that size is accepted. What was read so far is dropped, so no caller gets half a
        // script.
        if (text.size() + size_t(n) > SCRIPT_MAX_BYTES) {
            error = path + ": longer than " + std::to_string(SCRIPT_MAX_BYTES / (1024 * 1024))
                + " MB, the most a script may be";
            ::close(fd);
            text.clear();
            return false;
        }
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

} // namespace host
