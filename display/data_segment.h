// The program's 64 KB data segment: variables and tables at the bottom, `picture_copy`,
// `menu_copy` right behind it, free scratch space, and the machine stack at the top.
// The memory limits of the fill's span stack, the copy tool's block buffer and the
// picture index's name slots follow from these offsets.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t DATA_SEGMENT_BYTES = 65'536;
constexpr uint32_t PICTURE_COPY_BYTES = 32'768;
constexpr uint32_t MENU_COPY_BYTES = 9'680;          // 121 lines x 80 bytes, 2 bits a pixel

// Variables, tables and Panels take the first 8,704 bytes.
constexpr uint32_t PICTURE_COPY_OFFSET = 0x2200;
constexpr uint32_t MENU_COPY_OFFSET = PICTURE_COPY_OFFSET + PICTURE_COPY_BYTES;   // 0xA200
constexpr uint32_t MENU_COPY_END = MENU_COPY_OFFSET + MENU_COPY_BYTES;          // 0xC7D0: scratch starts here
constexpr uint32_t STACK_TOP = 0xFFF0;                 // the entry code's stack pointer
// What the main routine, the main loop, picture mode and a tool's own frames take below
// the top of the stack before a tool's scratch user sets up its storage.
constexpr uint32_t STACK_RESERVE_BYTES = 384;
constexpr uint32_t TOOL_STACK_POSITION = STACK_TOP - STACK_RESERVE_BYTES;     // 0xFE70

struct DataSegment {
    alignas(16) std::array<uint8_t, DATA_SEGMENT_BYTES> bytes = {};
};
extern DataSegment data_segment;

inline uint8_t* data_at(uint32_t offset) { return data_segment.bytes.data() + offset; }
inline uint8_t* picture_copy() { return data_at(PICTURE_COPY_OFFSET); }
inline uint8_t* menu_copy() { return data_at(MENU_COPY_OFFSET); }
