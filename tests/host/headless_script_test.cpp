// The script language: malformed lines are refused with their line number and reason
// before anything runs; good lines become the commands they say.
#include "host/headless.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessScriptTest, MalformedLinesAreRefusedWithTheirReason)
{
    // The message is the whole expected text. Rows for one command differ in which rule they
    // break: "disk fault 4 0" has a COUNT below 1, "disk fault 4 after" lacks the number after N
    // and so is refused as a bad COUNT, and "disk fault 4 1 2" has a word too many and gets the
    // general list of forms.
    struct Case {
        const char* script;
        const char* message;
    };
    // clang-format off
    const Case CASES[] = {
        {"wait 10\n\n# note\nglide 1 2",   "line 4: glide needs X Y MS"},
        {"glide 1 2 x",                    "line 1: glide needs X Y MS (MS is a number of milliseconds)"},
        {"move 10",                        "line 1: move needs X Y"},
        {"move 10 20 30",                  "line 1: move needs X Y"},
        {"move 320 0",                     "line 1: move needs X Y (X is 0 to 319)"},
        {"move 0 200",                     "line 1: move needs X Y (Y is 0 to 199)"},
        {"move -1 0",                      "line 1: move needs X Y (X is 0 to 319)"},
        {"move 1.5 0",                     "line 1: move needs X Y (X is 0 to 319)"},
        {"down 2",                         "line 1: down takes an optional button 0 or 1"},
        {"click 0 1",                      "line 1: click takes an optional button 0 or 1"},
        {"up x",                           "line 1: up takes an optional button 0 or 1"},
        {"key",                            "line 1: key needs one key name"},
        {"key Return",                     "line 1: unknown key 'Return'"},
        {"key a b",                        "line 1: key needs one key name"},
        {"type",                           "line 1: type needs text"},
        {"type caf\xC3\xA9",               "line 1: type cannot type the character 0xC3"},
        {"wait",                           "line 1: wait needs MS"},
        {"wait -5",                        "line 1: wait needs MS"},
        {"wait 5ms",                       "line 1: wait needs MS"},
        {"wait inf",                       "line 1: wait needs MS"},
        {"wait 3600000.5",                 "line 1: wait lasts at most 3600000 ms (an hour); split a longer one"},
        {"wait 1000000000",                "line 1: wait lasts at most 3600000 ms (an hour); split a longer one"},
        {"glide 1 2 3600001",              "line 1: glide lasts at most 3600000 ms (an hour); split a longer one"},
        {"shot",                           "line 1: shot needs FILE"},
        {"dump a b",                       "line 1: dump needs FILE"},
        {"framed",                         "line 1: framed needs FILE and an optional SCALE from 1 to 10"},
        {"framed a.png 0",                 "line 1: framed needs FILE and an optional SCALE from 1 to 10"},
        {"framed a.png 11",                "line 1: framed needs FILE and an optional SCALE from 1 to 10"},
        {"framed a.png 2 3",               "line 1: framed needs FILE and an optional SCALE from 1 to 10"},
        {"sound",                          "line 1: sound needs FILE"},
        {"disk",                           "line 1: disk needs readonly, notready, full N, fault CODE [COUNT] [after N], error CODE [COUNT] [after N] or ok"},
        {"disk broken",                    "line 1: disk needs readonly, notready, full N, fault CODE [COUNT] [after N], error CODE [COUNT] [after N] or ok"},
        {"disk full",                      "line 1: disk needs readonly, notready, full N, fault CODE [COUNT] [after N], error CODE [COUNT] [after N] or ok"},
        {"disk full lots",                 "line 1: disk full needs a number of bytes"},
        {"disk fault 13",                  "line 1: disk fault needs a critical error CODE from 0 to 12"},
        {"disk fault 4 0",                 "line 1: disk fault's COUNT is a number of operations from 1"},
        {"disk fault 4 after",             "line 1: disk fault's COUNT is a number of operations from 1"},
        {"disk fault 4 1 after x",         "line 1: disk fault's after N is a number of operations"},
        {"disk fault 4 1 2",               "line 1: disk needs readonly, notready, full N, fault CODE [COUNT] [after N], error CODE [COUNT] [after N] or ok"},
        {"disk error 0",                   "line 1: disk error needs a DOS error CODE from 1 to 255"},
        {"disk error 256 1",               "line 1: disk error needs a DOS error CODE from 1 to 255"},
        {"disk error 5 0 after 3",         "line 1: disk error's COUNT is a number of operations from 1"},
        {"disk ok now",                    "line 1: disk needs readonly, notready, full N, fault CODE [COUNT] [after N], error CODE [COUNT] [after N] or ok"},
        {"printer jammed",                 "line 1: printer needs ready, nopaper, error or timeout [after N]"},
        {"printer nopaper after",          "line 1: printer needs ready, nopaper, error or timeout [after N]"},
        {"printer error before 10",        "line 1: printer needs ready, nopaper, error or timeout [after N]"},
        {"printer error after 10 lines",   "line 1: printer needs ready, nopaper, error or timeout [after N]"},
        {"printer error after 10 bytes x", "line 1: printer needs ready, nopaper, error or timeout [after N]"},
        {"undo 2",                         "line 1: undo takes no words"},
        {"redo all",                       "line 1: redo takes no words"},
        {"wait 1\r\njump 3\r\n",           "line 2: unknown command 'jump'"},
        {"Wait 1",                         "line 1: unknown command 'Wait'"},
        {"\x1B[2Jclear",                   "line 1: unknown command '\\x1B[2Jclear'"},
        {"key \x7F\x80",                   "line 1: unknown key '\\x7F\\x80'"},
    };
    // clang-format on
    for (const Case& c : CASES) {
        // The rows share the same two checks, so a failure needs the script to tell which row it
        // came from.
        SCOPED_TRACE(c.script);
        // A fresh script and error for each row keep a message left by an earlier row from
        // satisfying this one.
        host::Script script;
        std::string error;
        // EXPECT rather than ASSERT lets the message be compared, and the later rows run, even
        // when a bad line is accepted.
        EXPECT_FALSE(host::parse_script(c.script, script, error));
        EXPECT_EQ(error, c.message);
    }
}

// The text has 21 lines and the first is a comment, so 20 commands come out and command i stands
// on line i + 2. A line inserted into the text shifts the indexes and line numbers checked below.
TEST(HeadlessScriptTest, GoodScriptBecomesItsCommands)
{
    const char* text = "# a drawing\n"
                       "  move 10 20\n"
                       "glide 319 199 12.5\n"
                       "down\n"
                       "up 1\n"
                       "click 1\n"
                       "key Ctrl-C\n"
                       "type Hello, #1 world\n"
                       "wait 250\n"
                       "shot out/a.png\n"
                       "dump mem.bin\n"
                       "sound beep.wav\n"
                       "disk fault 10 3\n"
                       "disk full 1000\n"
                       "printer timeout after 400\n"
                       "disk readonly\n"
                       "printer nopaper after 243 bytes\n"
                       "framed f.png\n"
                       "framed g.png 10\n"
                       "disk fault 11 after 4\n"
                       "disk error 5 2 after 0\n";
    host::Script script;
    std::string error;
    // The parser's own message is printed on failure, which names the line that was refused.
    ASSERT_TRUE(host::parse_script(text, script, error)) << error;
    // This must stop the test when it fails, because the checks below index up to c[19].
    ASSERT_EQ(script.commands.size(), 20u);
    const std::vector<host::ScriptCommand>& c = script.commands;
    using K = host::CommandKind;
    EXPECT_EQ(c[0].kind, K::MOVE);
    // The move is the first command but the second line, as the comment line counts too. Its two
    // leading spaces are ignored.
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].x, 10);
    EXPECT_EQ(c[0].y, 20);
    EXPECT_EQ(c[1].kind, K::GLIDE);
    EXPECT_EQ(c[1].x, 319);
    EXPECT_EQ(c[1].y, 199);
    // Durations may have a fraction of a millisecond.
    EXPECT_DOUBLE_EQ(c[1].ms, 12.5);
    EXPECT_EQ(c[2].kind, K::DOWN);
    // A button left out means 0.
    EXPECT_EQ(c[2].button, 0);
    EXPECT_EQ(c[3].kind, K::UP);
    EXPECT_EQ(c[3].button, 1);
    EXPECT_EQ(c[4].kind, K::CLICK);
    EXPECT_EQ(c[4].button, 1);
    EXPECT_EQ(c[5].kind, K::KEY);
    // Ctrl-C carries the scan code of the C key and the control character 3, the letter's place in
    // the alphabet, rather than 'c'.
    EXPECT_EQ(c[5].key.scan, 0x2E);
    EXPECT_EQ(c[5].key.character, 0x03);
    EXPECT_EQ(c[6].kind, K::TYPE);
    // The # here belongs to the typed text and starts no comment.
    EXPECT_EQ(c[6].text, "Hello, #1 world");
    EXPECT_EQ(c[7].kind, K::WAIT);
    EXPECT_DOUBLE_EQ(c[7].ms, 250.0);
    EXPECT_EQ(c[8].kind, K::SHOT);
    EXPECT_EQ(c[8].text, "out/a.png");
    EXPECT_EQ(c[9].kind, K::DUMP);
    EXPECT_EQ(c[10].kind, K::SOUND);
    EXPECT_EQ(c[10].text, "beep.wav");
    EXPECT_EQ(c[11].disk, host::DiskCommand::FAULT);
    EXPECT_EQ(c[11].fault_code, 10);
    EXPECT_EQ(c[11].fault_count, 3);
    EXPECT_EQ(c[12].disk, host::DiskCommand::FULL);
    // The amount field serves both disk full and the printer's "after N", so its meaning depends
    // on the kind of command.
    EXPECT_EQ(c[12].amount, 1000u);
    EXPECT_EQ(c[13].kind, K::PRINTER);
    EXPECT_EQ(c[13].printer, pc::PrinterFault::TIMEOUT);
    EXPECT_EQ(c[13].amount, 400u);
    EXPECT_EQ(c[14].disk, host::DiskCommand::READ_ONLY);
    EXPECT_EQ(c[14].line, 16);
    EXPECT_EQ(c[15].printer, pc::PrinterFault::NO_PAPER);
    // The word "bytes" after N is optional: the timeout line above leaves it out and fills the
    // same field.
    EXPECT_EQ(c[15].amount, 243u);
    EXPECT_EQ(c[16].kind, K::FRAMED);
    EXPECT_EQ(c[16].text, "f.png");
    EXPECT_EQ(c[16].scale, 3) << "the window's own default";
    EXPECT_EQ(c[17].scale, 10);
    EXPECT_EQ(c[18].disk, host::DiskCommand::FAULT);
    EXPECT_EQ(c[18].fault_code, 11);
    // -1 marks a COUNT that was not given. It cannot be mistaken for a written one, since those
    // start at 1.
    EXPECT_EQ(c[18].fault_count, -1);
    EXPECT_EQ(c[18].fault_after, 4u);
    EXPECT_EQ(c[19].disk, host::DiskCommand::ERROR);
    EXPECT_EQ(c[19].fault_code, 5);
    EXPECT_EQ(c[19].fault_count, 2);
    // Zero is allowed for "after N", although it is refused for COUNT.
    EXPECT_EQ(c[19].fault_after, 0u);
}

// Comment removal depends on the command: a # ends the line for wait, move and click, is taken as
// the key's name when it comes first after key, and is plain text after type.
TEST(HeadlessScriptTest, CommentsEndALineExceptInTypeAndAsAKeyName)
{
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parse_script("wait 10 # settle\n"
                                   "move 5 6 #corner\n"
                                   "key # # the hash key\n"
                                   "type a # b\n"
                                   "click   # with button 0\n",
        script, error))
        << error;
    ASSERT_EQ(script.commands.size(), 5u);
    EXPECT_DOUBLE_EQ(script.commands[0].ms, 10.0);
    // Were "#corner" kept as a word, the line would be refused like "move 10 20 30".
    EXPECT_EQ(script.commands[1].y, 6);
    EXPECT_EQ(script.commands[2].key.character, '#');
    // The # shares the key of the digit 3 on a US keyboard, hence that key's scan code.
    EXPECT_EQ(script.commands[2].key.scan, 0x04);
    EXPECT_EQ(script.commands[3].text, "a # b");
    // With the comment gone no word is left, so the button falls back to 0.
    EXPECT_EQ(script.commands[4].button, 0);
    // The comment is dropped before the words are checked, so this gives the same message as a
    // bare "wait".
    EXPECT_FALSE(host::parse_script("wait # no time given", script, error));
    EXPECT_EQ(error, "line 1: wait needs MS");
}

// Only the one space that separates the command from its text is removed. Of the three spaces
// after "type" two stay, and so do the double space inside and the one at the end.
TEST(HeadlessScriptTest, TypeKeepsSpacesAfterTheFirst)
{
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parse_script("type   two  spaces ", script, error)) << error;
    EXPECT_EQ(script.commands[0].text, "  two  spaces ");
}

// What a user gave comes back in messages as a terminal can show it: bytes that are no
// printable character as \xNN, and a word that is megabytes long cut to its two ends.
TEST(HeadlessScriptTest, MessagesShowUnprintableBytesAsEscapesAndCutLongWords)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    // At 160 characters a word is still shown whole.
    const std::string word160(160, 'w');
    // Different letters for head, middle and tail make a cut at the wrong place visible: a single
    // 'm' in the result, or a missing 'a' or 'z', fails the comparison.
    const std::string long_word
        = std::string(100, 'a') + std::string(1'000'000, 'm') + std::string(50, 'z');
    // The doubled backslashes expect a visible escape of four characters, not the byte itself.
    // Well-formed UTF-8 passes unchanged, while stray or overlong bytes are escaped one by one, as
    // are well-formed characters that control the display. Cutting works word by word, so "x" and
    // "y" around the long word survive.
    const Case cases[] = {
        { "plain words stay", "plain words stay" },
        { "bell\x07 tab\t escape\x1B[31m del\x7F", "bell\\x07 tab\\x09 escape\\x1B[31m del\\x7F" },
        { "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
            "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80" }, // e-acute, euro, a face
        { "cut\xC3 lone\xA9 over\xC0\xAF", "cut\\xC3 lone\\xA9 over\\xC0\\xAF" }, // broken UTF-8
        { "c1\xC2\x85 turn\xE2\x80\xAE",
            "c1\\xC2\\x85 turn\\xE2\\x80\\xAE" }, // NEL, right-to-left override
        { word160, word160 },
        { "x " + long_word + " y",
            "x " + std::string(100, 'a') + "..." + std::string(50, 'z') + " y" },
        { std::string(200, '\x01'),
            [] {
                // The cut is counted before escaping: of 200 control bytes the first 100 and last
                // 50 remain, each shown as four characters, which gives 400 + 3 + 200 = 603.
                std::string s;
                for (int i = 0; i < 100; ++i)
                    s += "\\x01";
                s += "...";
                for (int i = 0; i < 50; ++i)
                    s += "\\x01";
                return s;
            }() },
    };
    for (const Case& c : cases) {
        // The trace uses the expected form, shortened, so that a failure prints neither raw
        // control bytes nor a very long word.
        SCOPED_TRACE(c.shown.substr(0, 60));
        EXPECT_EQ(host::message_text(c.text), c.shown);
    }
    host::Script script;
    std::string error;
    // The same cutting must also reach the parser's messages, not just direct calls of
    // message_text.
    EXPECT_FALSE(host::parse_script("key " + long_word, script, error));
    // The opening quote takes one of the 100 leading places and the closing quote one of the 50
    // trailing ones, which leaves 99 and 49 letters.
    EXPECT_EQ(
        error, "line 1: unknown key '" + std::string(99, 'a') + "..." + std::string(49, 'z') + "'")
        << "the quotes are part of the word";
}

} // namespace
