// The easel's undo history and its turns. Each turn first takes the picture as it is now: if
// it differs from the step the history stands on, a change has been completed since, and it
// becomes the newest step (dropping the steps that could have been redone). Turns come when a
// rest between changes ends on a press or a key, so that the picture before every change is
// kept, when a tool completes a change and goes on (Copy's paste), and whenever something has
// been asked for, which is then done.
#include "host/easel.h"

#include <array>
#include <cstring>
#include <deque>

#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "host/session.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "machine/machine.h"
#include "picfile/pic_codec.h"
#include "picfile/picture_file.h"
#include "tools/settings/tool_settings.h"
#include "tools/tool_menu.h"

namespace host {

namespace {

    constexpr uint8_t SPACE_SCAN = 0x39;

    // KEEP: a turn, for easel_picture_now.
    enum class RequestKind : uint8_t { UNDO, REDO, OPEN, KEEP };
    struct Request {
        RequestKind kind = RequestKind::UNDO;
        std::vector<uint8_t> file; // OPEN: the .PIC file
        std::string note;
    };

    struct Easel {
        bool installed = false;
        std::deque<EaselPicture> history; // oldest first, at most UNDO_STEPS + 1
        size_t current = 0; // the step the easel shows, while the history is not empty
        std::deque<Request> requests; // oldest first
        bool at_rest = false; // the program waits between changes
        bool kept = false; // a KEEP turn has come
        std::string note;
    };
    Easel easel;

    // Where the picture is while the program waits between changes: in picture_copy under
    // the main menu and while the view is magnified, on the screen (and picture_copy as the
    // tool found it) otherwise.
    enum class Home : uint8_t { COPY, VIEW, SCREEN };

    Home home()
    {
        if (program.menu_shown)
            return Home::COPY;
        return video.zoom_active ? Home::VIEW : Home::SCREEN;
    }

    const uint8_t* page_of(Home h) { return h == Home::SCREEN ? screen() : picture_copy(); }

    bool shows(const EaselPicture& p, Home h)
    {
        return std::memcmp(p.page.data(), page_of(h), p.page.size()) == 0
            && p.palette == raster.picture_palette
            && std::memcmp(p.text_block.data(), pic_file.text_block, p.text_block.size()) == 0
            && std::memcmp(p.reserved_end.data(), pic_file.header.reserved_end, 2) == 0;
    }

    void take(EaselPicture& p, Home h)
    {
        std::memcpy(p.page.data(), page_of(h), p.page.size());
        p.palette = raster.picture_palette;
        std::memcpy(p.text_block.data(), pic_file.text_block, p.text_block.size());
        std::memcpy(p.reserved_end.data(), pic_file.header.reserved_end, 2);
    }

    void put(const EaselPicture& p, Home h)
    {
        std::memcpy(picture_copy(), p.page.data(), p.page.size());
        raster.picture_palette = p.palette;
        std::memcpy(pic_file.text_block, p.text_block.data(), p.text_block.size());
        std::memcpy(pic_file.header.reserved_end, p.reserved_end.data(), 2);
        switch (h) {
        case Home::COPY:
            // The main menu's schedule loads the picture palette for the swatch strip at
            // every frame, and the picture itself shows when picture mode starts.
            break;
        case Home::VIEW:
            zoom_follow();
            break;
        case Home::SCREEN:
            // picture_copy too, so that Text's Backspace takes back no undone pixel.
            std::memcpy(screen(), p.page.data(), p.page.size());
            write_picture_palette();
            break;
        }
    }

    // The picture now as the newest step, unless the history stands on it already.
    void record(Home h)
    {
        if (!easel.history.empty() && shows(easel.history[easel.current], h))
            return;
        if (!easel.history.empty())
            easel.history.erase(
                easel.history.begin() + long(easel.current) + 1, easel.history.end());
        take(easel.history.emplace_back(), h);
        if (easel.history.size() > size_t(UNDO_STEPS) + 1)
            easel.history.pop_front();
        easel.current = easel.history.size() - 1;
    }

    // A .PIC file onto the easel as read_picture reads it, over the picture now (a region
    // smaller than the screen leaves the rest of it) and from the palette now (a file that
    // gives four entries keeps the others).
    void open(const Request& r, Home h)
    {
        EaselPicture next = easel.history[easel.current];
        PicFileState kept = pic_file;
        std::vector<uint8_t> body(RAW_BODY_BYTES);
        if (read_picture_memory(
                r.file.data(), r.file.size(), kept, next.palette, next.page.data(), body.data())
            != PIC_READ_OK)
            return;
        std::memcpy(next.text_block.data(), kept.text_block, next.text_block.size());
        std::memcpy(next.reserved_end.data(), kept.header.reserved_end, 2);
        pic_file.header = kept.header;
        put(next, h);
        record(h);
        click_sound();
        easel.note = r.note;
        // Load ends in picture mode: from the main menu, Space goes there.
        if (h == Home::COPY)
            pc::keyboard_press(SPACE_SCAN, ' ');
    }

    uint16_t wants_turn()
    {
        easel.at_rest = true;
        return easel.requests.empty() ? 0 : 1;
    }

    void take_turn(uint16_t reason)
    {
        const Home h = home();
        record(h);
        if (reason == TURN_CHANGE_DONE)
            return;
        while (!easel.requests.empty()) {
            const Request r = std::move(easel.requests.front());
            easel.requests.pop_front();
            switch (r.kind) {
            case RequestKind::UNDO:
                if (easel.current > 0) {
                    put(easel.history[--easel.current], h);
                    easel.note = "undone";
                }
                break;
            case RequestKind::REDO:
                if (easel.current + 1 < easel.history.size()) {
                    put(easel.history[++easel.current], h);
                    easel.note = "redone";
                }
                break;
            case RequestKind::OPEN:
                open(r, h);
                break;
            case RequestKind::KEEP:
                // The picture as it stands is the step the history stands on now.
                easel.kept = true;
                break;
            }
        }
        if (reason == TURN_WAIT_ENDS)
            easel.at_rest = false;
    }

    bool painting() { return easel.installed && running_program == &PAINT_PROGRAM; }

    // Away from its rests: the Text tool is between the press of a typing run and the
    // button that ends it while the text cursor shows.
    bool typing_run()
    {
        return !program.menu_shown && tools.current_tool == &tool_menu[ROW_TEXT]
            && pointer.crosshair_visible;
    }

    // Away from its rests: a change that ends by itself or with the button let go.
    bool change_under_way()
    {
        if (program.menu_shown)
            return false;
        // Bit 0 of an event's history is the primary button up now (input/tablet.h).
        const bool primary_down = !(pointer.event & (EVENT_KEY | SECONDARY_FLAG | 1));
        return primary_down || tools.current_tool == &tool_menu[ROW_FILL];
    }

} // namespace

void easel_start()
{
    easel = {};
    easel.installed = true;
    desktop_hook = { .wants_turn = wants_turn, .take_turn = take_turn };
}

void easel_stop()
{
    easel = {};
    desktop_hook = {};
}

bool easel_undo_key(bool redo)
{
    if (!painting())
        return false;
    if (!easel.at_rest && typing_run())
        return false;
    if (easel.at_rest || change_under_way())
        easel.requests.push_back({ .kind = redo ? RequestKind::REDO : RequestKind::UNDO });
    return true;
}

void easel_open(std::vector<uint8_t> file, std::string note)
{
    easel.requests.push_back(
        { .kind = RequestKind::OPEN, .file = std::move(file), .note = std::move(note) });
}

std::string easel_take_note()
{
    std::string note;
    note.swap(easel.note);
    return note;
}

bool easel_picture_now(EaselPicture& out)
{
    // The main menu packs its grid the first time it is drawn: before that the title is up.
    if (!painting() || video.menu_copy_end == 0 || session_state() != SessionState::RUNNING)
        return false;
    if (easel.at_rest) {
        easel.kept = false;
        easel.requests.push_back({ .kind = RequestKind::KEEP });
        const uint64_t slice = pc::TIMER_HZ / 1'000;
        const uint64_t end = pc::now() + uint64_t(PICTURE_TURN_MS * pc::TIMER_HZ / 1'000);
        while (!easel.kept && pc::now() < end
            && session_run_until(pc::now() + slice) == SessionState::RUNNING) { }
        if (easel.kept) {
            out = easel.history[easel.current];
            return true;
        }
        // The program left its rest by itself meanwhile: the request waits for the next.
        if (session_state() != SessionState::RUNNING)
            return false;
    }
    if (program.menu_shown) {
        take(out, Home::COPY);
        return true;
    }
    if (easel.history.empty())
        return false;
    out = easel.history[easel.current];
    return true;
}

int easel_undo_steps() { return easel.history.empty() ? 0 : int(easel.current); }

int easel_redo_steps()
{
    return easel.history.empty() ? 0 : int(easel.history.size() - 1 - easel.current);
}

} // namespace host
