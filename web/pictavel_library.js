// What the module calls on the page: each call hands the page's own routine (set on the
// module as `Module.page` by web/page.js) what it needs, read out of the module's memory.
mergeInto(LibraryManager.library, {
    pictavel_js_paint: function (rgba, width, left, top, x, y, w, h) {
        Module.page.paint(HEAPU8.subarray(rgba + y * width * 4, rgba + (y + h) * width * 4),
            width, left, top, x, y, w, h);
    },
    pictavel_js_sound: function (samples, count) {
        Module.page.sound(HEAPF32.slice(samples >> 2, (samples >> 2) + count));
    },
    pictavel_js_ended: function (code) {
        Module.page.ended(code);
    },
    pictavel_js_disk_changed: function () {
        Module.page.diskChanged();
    },
    pictavel_js_disk_refresh: function () {
        return Module.page.refreshDisk();
    },
    pictavel_js_note: function (text) {
        Module.page.note(UTF8ToString(text));
    },
    // A file's data is complete in memory when it is written, and the page keeps the disk
    // folder in IndexedDB after every change (web/page.js), each file in one transaction.
    // emscripten's own fsync would write it there behind the program's back, suspending it
    // mid-call, which its fiber cannot take.
    fd_sync__sig: "ii",
    fd_sync: function (fd) {
        return 0;
    },
});
