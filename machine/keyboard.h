// The keyboard and its controller: keys the host typed wait in a queue; the front one sits
// in the output buffer (port 0x60 gives its scan code) and raises IRQ 1 until the BIOS
// handler takes it. Entry points are in devices.h and machine.h (keyboard_press).
#pragma once
