// write_picture and read_picture over the DOS layer: the steps, the buffers they use (the
// screen for the picture, picture_copy for a compressed body) and the message of every way
// a save or a load can fail.
#include "picfile/picture_file.h"

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "input/keyboard.h"
#include "picfile/dos_file.h"

PicFileState pic_file;

namespace {

void show_menu_screen_again()
{
    if (running_program->show_menu_screen != nullptr)
        running_program->show_menu_screen();
}

// A read that fails before the screen changed: the show program, which reads over the
// picture on view, shows its menu screen first all the same.
void show_menu_screen_before_message()
{
    if (running_program->read_failure_shows_menu)
        show_menu_screen_again();
}

// Closes the file and reports a short read: the DOS error when DOS reported one, else the
// end of the file came early. The code is the read's, whatever the close does.
void report_short_read(uint16_t handle)
{
    const uint16_t code = dos_file.last_dos_error;
    file_close(handle);
    dos_file.last_dos_error = code;
    if (code == 0)
        show_file_message(PREMATURE_END_TEXT, nullptr);
    else
        show_file_message(nullptr);
}

// A header the reader refuses: every such refusal is "Picture too Big".
void report_too_big(uint16_t handle)
{
    file_close(handle);
    show_file_message(TOO_BIG_TEXT, nullptr);
}

// Exactly `length` bytes of body must arrive into picture_copy, and not one more: the
// byte behind them is asked for on its own, so that a body of 32,768 bytes stays within
// picture_copy.
bool read_whole_body(uint16_t handle, uint16_t length)
{
    if (file_read(handle, uint16_t(PICTURE_COPY_OFFSET), length, DATA_SEGMENT) != length)
        return false;
    uint8_t beyond[1];
    return file_read(handle, beyond, 1) == 0;
}

} // namespace

void write_picture(const char* name)
{
    program.resume_picture = 0;
    set_whole_region();
    const uint16_t handle = file_create(name, 0);
    if (handle == FILE_FAILED) {
        show_file_message(nullptr);
        return;
    }
    // From here on the screen is the picture's only copy: picture_copy takes the body.
    enter_picture_display();
    choose_method();
    pic_codec.text_length = measure_text_block(pic_file.text_block);
    build_pic_header(pic_file.header, raster.picture_palette);
    uint8_t header[PIC_HEADER_BYTES];
    put_pic_header(pic_file.header, header);

    const uint16_t text_length = pic_codec.text_length;
    bool complete = file_write(handle, header, PIC_HEADER_BYTES) == PIC_HEADER_BYTES
        && file_write(handle, pic_file.text_block, text_length) == text_length;
    if (complete) {
        if (pic_codec.method == METHOD_RAW)
            complete
                = file_write(handle, 0, RAW_BODY_BYTES, video.display_segment) == RAW_BODY_BYTES;
        else
            complete = file_write(handle, uint16_t(PICTURE_COPY_OFFSET), pic_codec.body_length,
                           DATA_SEGMENT)
                == pic_codec.body_length;
    }
    uint16_t code = dos_file.last_dos_error;
    // The disk keeps the earlier file until the new one is closed complete, so a close
    // that fails is a failed save too.
    if (file_close(handle) == FILE_FAILED && complete) {
        complete = false;
        code = dos_file.last_dos_error;
    }
    save_screen();
    if (!complete) {
        show_menu_screen_again();
        dos_file.last_dos_error = code;
        if (code == 0)
            show_file_message(NO_ROOM_TEXT, nullptr); // a full disk
        else
            show_file_message(nullptr);
        return;
    }
    click_sound();
    program.resume_picture = 1;
}

void read_picture(const char* name)
{
    const uint16_t handle = file_open(name, 0);
    if (handle == FILE_FAILED) {
        show_menu_screen_before_message();
        show_file_message(nullptr);
        return;
    }
    uint8_t header[PIC_HEADER_BYTES];
    if (file_read(handle, header, PIC_HEADER_BYTES) != PIC_HEADER_BYTES) {
        show_menu_screen_before_message();
        report_short_read(handle);
        return;
    }
    // From here on picture_palette holds the file's values, also if a later step fails.
    take_pic_header(header, pic_file, raster.picture_palette);
    if (text_block_refusal() != PIC_READ_OK) {
        show_menu_screen_before_message();
        report_too_big(handle);
        return;
    }
    for (uint8_t& b : pic_file.text_block)
        b = 0;
    const uint16_t text_length = pic_codec.text_length;
    if (file_read(handle, pic_file.text_block, text_length) != text_length) {
        show_menu_screen_before_message();
        report_short_read(handle);
        return;
    }
    if (body_refusal(pic_file.header.video_mode) != PIC_READ_OK) {
        show_menu_screen_before_message();
        report_too_big(handle);
        return;
    }

    // The previous picture appears, now in the new palette.
    enter_picture_display();
    const uint8_t method = pic_codec.method;
    if (method == METHOD_RAW) {
        // Straight into video memory; picture_copy keeps the previous picture meanwhile.
        if (file_read(handle, 0, RAW_BODY_BYTES, video.display_segment) != RAW_BODY_BYTES) {
            show_menu_screen_again();
            report_short_read(handle);
            return;
        }
    } else if (!read_whole_body(handle, pic_codec.body_length)) {
        // The screen still shows the previous picture: picture_copy gets it back.
        const uint16_t code = dos_file.last_dos_error;
        save_screen();
        show_menu_screen_again();
        dos_file.last_dos_error = code;
        report_short_read(handle);
        return;
    }
    file_close(handle);

    if (method != METHOD_RAW) {
        const uint8_t placement = placement_for(pic_file.header.video_mode);
        if (decompress_region(method, placement) != 0) {
            clear_picture_copy();
            show_menu_screen_again();
            show_file_message(DECOMPRESSION_ERROR_TEXT, name, nullptr);
            return;
        }
    }
    save_screen();
    if (running_program->click_on_picture_read)
        click_sound();
    program.resume_picture = 1;
}
