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
});
