// The printer: the byte stream of interrupt 17h parsed into raster lines, pages handed to
// the host's picture hook as dots and written out with their raw bytes, and the status
// faults on demand.
#include "machine/printer.h"

#include <array>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "machine/core.h"
#include "machine/devices.h"
#include "machine/output_file.h"

namespace pc {

namespace {

    namespace fs = std::filesystem;

    constexpr uint8_t ESC_BYTE = 0x1B;
    constexpr size_t PLANES_BYTES = 3 * PRINT_PLANE_BYTES;
    constexpr size_t PRINT_MAX_LINES = 4'000; // a runaway stream stops growing the page here
    constexpr int PRINT_NUMBER_DIGITS = 3; // PRINT001, ... PRINT999, PRINT1000

    // Where the parser is in the stream:
    //   IDLE     between lines: ESC opens a raster line, 0 may open the closing line
    //   ESC      seen ESC, waiting for "C"
    //   ESC_C    seen ESC "C", waiting for "P"
    //   PLANES   taking the 240 plane bytes of a raster line
    //   ZEROS    counting the zero bytes of a closing line
    enum class Parse : uint8_t { IDLE, ESC, ESC_C, PLANES, ZEROS };

    struct PrinterState {
        fs::path dir;
        uint8_t fault_status = 0; // the fault in force: 0 none
        uint8_t pending_status = 0; // a fault that comes after `pending_after_bytes`
        uint64_t pending_after_bytes = 0;
        Parse parse = Parse::IDLE;
        size_t count = 0; // plane bytes or zero bytes of the line in progress
        std::array<uint8_t, PLANES_BYTES> line = {};
        std::vector<std::array<uint8_t, PLANES_BYTES>> lines;
        std::vector<uint8_t> raw; // every byte of the current print
        std::vector<std::string> written;
        PrintPictureHook picture_hook = nullptr;
        uint64_t refused_bytes = 0; // bytes offered while a fault was in force
        unsigned next_number = 1;
    };

    PrinterState printer;

    // clang-format off
constexpr uint8_t FAULT_STATUS[] = {
    0,                                   // READY
    PRINTER_NO_PAPER | PRINTER_SELECTED, // NO_PAPER
    PRINTER_IO_ERROR | PRINTER_SELECTED, // IO_ERROR
    PRINTER_TIMEOUT | PRINTER_SELECTED,  // TIMEOUT
};
    // clang-format on

    // What a dot looks like on paper, by its plane bits (index bit n is plane n). Each plane is
    // one of the three primaries, plane 0 red, 1 green, 2 blue: a set bit lets that primary
    // show, and the printer lays the complementary ink (cyan, magenta, yellow) where the bit
    // is clear. A dot with all three bits is bare paper, one with none black from all three
    // inks, so a print looks like the picture on the monitor.
    using Ink = std::array<uint8_t, 3>;
    constexpr std::array<Ink, 8> make_ink_palette()
    {
        std::array<Ink, 8> palette = {};
        for (int i = 0; i < 8; ++i) {
            uint8_t red = (i & 1) ? 255 : 0; // plane 0 clear: cyan takes the red away
            uint8_t green = (i & 2) ? 255 : 0; // plane 1 clear: magenta takes the green away
            uint8_t blue = (i & 4) ? 255 : 0; // plane 2 clear: yellow takes the blue away
            palette[i] = { red, green, blue };
        }
        return palette;
    }
    constexpr std::array<Ink, 8> INK_PALETTE = make_ink_palette();
    constexpr uint8_t BARE_PAPER = 7; // where no line was printed

    // Writes the print in progress, if there is one, under the next free number.
    void finish_print()
    {
        if (printer.lines.empty() && printer.raw.empty())
            return;
        int height = std::max<int>(PRINT_PAGE_LINES, int(printer.lines.size()));
        std::vector<uint8_t> dots(size_t(PRINT_WIDTH_DOTS) * size_t(height), BARE_PAPER);
        for (size_t y = 0; y < printer.lines.size(); ++y)
            for (int x = 0; x < PRINT_WIDTH_DOTS; ++x) {
                uint8_t planes = 0;
                for (int plane = 0; plane < 3; ++plane) {
                    uint8_t byte
                        = printer.lines[y][size_t(plane) * PRINT_PLANE_BYTES + size_t(x / 8)];
                    if (byte & (0x80 >> (x % 8)))
                        planes |= uint8_t(1 << plane);
                }
                dots[y * PRINT_WIDTH_DOTS + size_t(x)] = planes;
            }
        std::vector<uint8_t> picture;
        if (printer.picture_hook)
            picture = printer.picture_hook({ .width = PRINT_WIDTH_DOTS,
                .height = uint32_t(height),
                .dots = dots,
                .inks = INK_PALETTE });

        std::error_code ec;
        fs::create_directories(printer.dir, ec);
        // The picture and its bytes under one number that neither name has yet; each file
        // whole or not at all.
        std::vector<NumberedPart> parts;
        if (!picture.empty())
            parts.push_back({ "PNG", picture });
        parts.push_back({ "PRN", printer.raw });
        std::string error;
        unsigned n = write_numbered_files(
            printer.dir.string(), "PRINT", PRINT_NUMBER_DIGITS, parts, printer.next_number, error);
        if (n != 0) {
            printer.written.push_back((printer.dir
                / numbered_name("PRINT", PRINT_NUMBER_DIGITS, n, parts.front().extension))
                                          .string());
            printer.next_number = n + 1;
        }
        printer.lines.clear();
        printer.raw.clear();
    }

    void take_byte(uint8_t b)
    {
        printer.raw.push_back(b);
        switch (printer.parse) {
        case Parse::IDLE:
            if (b == ESC_BYTE) {
                printer.parse = Parse::ESC;
            } else if (b == 0) {
                printer.parse = Parse::ZEROS;
                printer.count = 1;
            }
            break;
        case Parse::ESC:
            printer.parse = b == 'C' ? Parse::ESC_C : b == ESC_BYTE ? Parse::ESC : Parse::IDLE;
            break;
        case Parse::ESC_C:
            printer.parse = b == 'P' ? Parse::PLANES : Parse::IDLE;
            printer.count = 0;
            break;
        case Parse::PLANES:
            printer.line[printer.count++] = b;
            if (printer.count == PLANES_BYTES) {
                if (printer.lines.size() < PRINT_MAX_LINES)
                    printer.lines.push_back(printer.line);
                printer.parse = Parse::IDLE;
            }
            break;
        case Parse::ZEROS:
            if (b == 0) {
                if (++printer.count == PRINT_LINE_BYTES) {
                    printer.parse = Parse::IDLE;
                    finish_print();
                }
            } else {
                printer.parse = b == ESC_BYTE ? Parse::ESC : Parse::IDLE;
            }
            break;
        }
    }

    uint8_t status() { return printer.fault_status ? printer.fault_status : PRINTER_READY; }

} // namespace

void printer_service(Registers& r)
{
    advance(BIOS_CALL_COST_TICKS);
    if (r.dx != 0) {
        r.set_ah(PRINTER_TIMEOUT); // no printer on the other ports
        return;
    }
    switch (r.ah()) {
    case 0x00:
        if (printer.fault_status) {
            ++printer.refused_bytes;
            // The byte is refused and the paper comes out as it stands: the line in
            // progress is lost, the lines before it make the print.
            printer.parse = Parse::IDLE;
            finish_print();
        } else {
            take_byte(r.al());
            r.set_ah(status()); // this byte went out; a fault due after it shows from now on
            if (printer.pending_status && --printer.pending_after_bytes == 0) {
                printer.fault_status = printer.pending_status;
                printer.pending_status = 0;
            }
            return;
        }
        break;
    case 0x01:
        printer.parse = Parse::IDLE;
        break;
    default:
        break;
    }
    r.set_ah(status());
}

std::string printer_print_path(size_t index)
{
    return index < printer.written.size() ? printer.written[index] : std::string();
}

// ---- machine.h ---------------------------------------------------------------------------

void printer_set_fault(PrinterFault fault, uint64_t after_bytes)
{
    uint8_t s = FAULT_STATUS[size_t(fault)];
    if (after_bytes == 0 || s == 0) {
        printer.fault_status = s;
        printer.pending_status = 0;
    } else {
        printer.fault_status = 0;
        printer.pending_status = s;
        printer.pending_after_bytes = after_bytes;
    }
}

size_t printer_prints_written() { return printer.written.size(); }

void set_print_picture_hook(PrintPictureHook hook) { printer.picture_hook = hook; }

uint64_t printer_bytes_refused() { return printer.refused_bytes; }

// ---- devices.h ---------------------------------------------------------------------------

void printer_reset(const MachineConfig& config)
{
    printer = {};
    printer.dir = config.print_dir.empty() ? (config.disk_dir.empty() ? "." : config.disk_dir)
                                           : config.print_dir;
    set_vector(0x17, { .routine = printer_service });
}

void printer_end_session()
{
    printer.parse = Parse::IDLE;
    finish_print();
}

} // namespace pc
