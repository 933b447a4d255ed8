// The program's 64 KB data segment: variables and tables at the bottom, `picture_copy`,
// `menu_copy` right behind it, free scratch space, and the machine stack at the top.
// The memory limits of the fill's span stack, the copy tool's block buffer and the
// picture index's name slots follow from these offsets.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t DATA_SEGMENT_BYTES = 65'536;
constexpr uint32_t PICTURE_COPY_BYTES = 32'768;
constexpr uint32_t MENU_COPY_BYTES = 9'680; // 121 lines x 80 bytes, 2 bits a pixel

// Variables, tables and Panels take the first 8,704 bytes.
constexpr uint32_t PICTURE_COPY_OFFSET = 0x2200;
constexpr uint32_t PICTURE_COPY_END = PICTURE_COPY_OFFSET + PICTURE_COPY_BYTES; // 0xA200
constexpr uint32_t MENU_COPY_OFFSET = PICTURE_COPY_END;
// Scratch space starts at the end of menu_copy.
constexpr uint32_t MENU_COPY_END = MENU_COPY_OFFSET + MENU_COPY_BYTES; // 0xC7D0
constexpr uint32_t STACK_TOP = 0xFFF0; // the entry code's stack pointer
// What the main routine, the main loop, picture mode and a tool's own frames take below
// the top of the stack before a tool's scratch user sets up its storage.
constexpr uint32_t STACK_RESERVE_BYTES = 384;
constexpr uint32_t TOOL_STACK_POSITION = STACK_TOP - STACK_RESERVE_BYTES; // 0xFE70

// The scratch space runs from MENU_COPY_END up to the stack. A user that needs more may go
// on down into menu_copy, and then sets menu_first_draw; nothing may reach picture_copy.
//
// The flood fill's span stack: 4-byte entries growing down from 186 bytes below the tool
// stack position (room for the fill's nested calls). Its soft limit is the end of
// menu_copy; its hard limit lies 4 bytes past the end of picture_copy, the lowest address
// an entry may take.
constexpr uint32_t FILL_SPAN_BYTES = 4;
constexpr uint32_t FILL_CALLS_RESERVE_BYTES = 186;
constexpr uint32_t SPAN_STACK_BASE = TOOL_STACK_POSITION - FILL_CALLS_RESERVE_BYTES; // 0xFDB6
constexpr uint32_t SPAN_STACK_SOFT_LIMIT = MENU_COPY_END;
constexpr uint32_t SPAN_STACK_HARD_LIMIT = PICTURE_COPY_END + FILL_SPAN_BYTES;
constexpr uint32_t SPANS_BEFORE_SOFT_LIMIT
    = (SPAN_STACK_BASE - SPAN_STACK_SOFT_LIMIT) / FILL_SPAN_BYTES;
constexpr uint32_t SPANS_BEFORE_HARD_LIMIT
    = (SPAN_STACK_BASE - SPAN_STACK_HARD_LIMIT) / FILL_SPAN_BYTES;
static_assert(SPANS_BEFORE_SOFT_LIMIT > 3'400 && SPANS_BEFORE_SOFT_LIMIT < 3'500);
static_assert(SPANS_BEFORE_HARD_LIMIT > 5'800 && SPANS_BEFORE_HARD_LIMIT < 5'900);
// The copy tool's block buffer may reach up to 194 bytes below the tool stack position:
// about 23,000 bytes when it gives up menu_copy.
constexpr uint32_t COPY_CALLS_RESERVE_BYTES = 194;
constexpr uint32_t COPY_BUFFER_TOP = TOOL_STACK_POSITION - COPY_CALLS_RESERVE_BYTES;
static_assert(
    COPY_BUFFER_TOP - PICTURE_COPY_END > 23'000 && COPY_BUFFER_TOP - PICTURE_COPY_END < 23'600);

struct DataSegment {
    alignas(16) std::array<uint8_t, DATA_SEGMENT_BYTES> bytes = {};
};
extern DataSegment data_segment;

inline uint8_t* data_at(uint32_t offset) { return data_segment.bytes.data() + offset; }
inline uint8_t* picture_copy() { return data_at(PICTURE_COPY_OFFSET); }
inline uint8_t* menu_copy() { return data_at(MENU_COPY_OFFSET); }
