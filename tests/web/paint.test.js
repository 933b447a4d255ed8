// The paint program in Chromium beside the desktop suite run headless on the same input:
// the title pixel for pixel, a line drawn with the mouse and one with a finger, the picture
// saved in the browser's storage, kept over a reload, downloaded as .PIC and PNG, and a PNG
// from the computer opened into the disk.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const env = h.useBrowser(test);

// The desktop's screen after `script`, as the window shows it at scale 3.
function desktopScreen(script, disk = h.tempDir("disk")) {
    const out = path.join(h.tempDir("shot"), "screen.png");
    h.desktop([...script, "framed " + out + " 3"], disk);
    return h.readPng(fs.readFileSync(out));
}

// A finger's tap: touch start and end on one spot, as a touch screen sends them.
async function tap(page, x, y) {
    const [cx, cy] = h.canvasPoint(x, y);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: cx, y: cy }] });
    await page.waitForTimeout(60);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await cdp.detach();
}

const TITLE = [160, 100];
// Line tool: one line from A to B drawn with the mouse, one from C to D with a finger.
const A = [40, 50], B = [120, 90], C = [200, 60], D = [280, 150];

// What the page does, and the same as a headless script for the desktop.
const DESKTOP_DRAWING = [
    `move ${TITLE[0]} ${TITLE[1]}`, "wait 1500", "click", "wait 1000",
    "key l", "wait 300", "key Space", "wait 600",
    `move ${A[0]} ${A[1]}`, "wait 100", "click", "wait 300",
    `move ${B[0]} ${B[1]}`, "wait 100", "click", "wait 300",
    `move ${C[0]} ${C[1]}`, "wait 100", "click", "wait 300",
    `move ${D[0]} ${D[1]}`, "wait 100", "click", "wait 300",
    "key Space", "wait 600", "key s", "wait 600", "key s", "wait 600",
    "type WEBTEST", "key Enter", "wait 1500",
];

async function drawAndSave(page) {
    const keys = (...names) => async () => {
        for (const name of names)
            await page.keyboard.press(name);
    };
    const steps = [
        [() => h.clickPicture(page, ...TITLE), 1000], [keys("l"), 300], [keys(" "), 600],
        [() => h.clickPicture(page, ...A), 300], [() => h.clickPicture(page, ...B), 300],
        [() => tap(page, ...C), 300], [() => tap(page, ...D), 300],
        [keys(" "), 600], [keys("s"), 600], [keys("s"), 600],
        [() => page.keyboard.type("WEBTEST"), 0], [keys("Enter"), 0],
    ];
    for (const [act, ms] of steps) {
        await act();
        await page.waitForTimeout(ms);
    }
    await page.waitForFunction(() => window.pictavel.diskFile("WEBTEST.PIC") !== null,
        null, { timeout: 10000 });
    await page.evaluate(() => window.pictavel.kept());
}

async function downloadFrom(page, name, label) {
    if (await page.locator("#files").isHidden())
        await page.click("#files-toggle");
    const row = page.locator("#file-list tr", { hasText: name });
    const [download] = await Promise.all([
        page.waitForEvent("download"),
        row.locator("button", { hasText: label }).click(),
    ]);
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

test("the title on the canvas is the desktop's, pixel for pixel", async () => {
    const expected = desktopScreen(["wait 1500"]);
    const context = await h.newContext(env.browser);
    const page = await h.openPage(context, env.server.url);
    assert.strictEqual(await h.canvasBecomes(page, expected), 0, "pixels differing from the desktop's title");
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});

test("lines drawn with the mouse and a finger are saved as the desktop saves them, kept over a reload, downloaded as .PIC and PNG", async () => {
    const disk = h.tempDir("disk");
    h.desktop(DESKTOP_DRAWING, disk);
    const expected = fs.readFileSync(path.join(disk, "WEBTEST.PIC"));

    const context = await h.newContext(env.browser, { hasTouch: true });
    const page = await h.openPage(context, env.server.url);
    await drawAndSave(page);
    const saved = await h.diskFile(page, "WEBTEST.PIC");
    assert.ok(saved, "WEBTEST.PIC is on the disk");
    assert.ok(saved.equals(expected), "the saved picture is the desktop's, byte for byte");

    await page.reload();
    await page.waitForFunction(() => window.pictavel && window.pictavel.ready);
    const kept = await h.diskFile(page, "WEBTEST.PIC");
    assert.ok(kept && kept.equals(expected), "the picture is still there after a reload");

    const pic = await downloadFrom(page, "WEBTEST.PIC", ".PIC");
    assert.strictEqual(pic.name, "WEBTEST.PIC");
    assert.ok(pic.bytes.equals(expected), "the downloaded .PIC is the desktop's, byte for byte");

    const png = await downloadFrom(page, "WEBTEST.PIC", "PNG");
    const out = h.tempDir("pic2png");
    h.tool("pic2png", [path.join(disk, "WEBTEST.PIC"), "-o", out]);
    const desktopPng = h.readPng(fs.readFileSync(path.join(out, "WEBTEST.png")));
    const webPng = h.readPng(png.bytes);
    assert.strictEqual(png.name, "WEBTEST.png");
    assert.deepStrictEqual([webPng.width, webPng.height], [desktopPng.width, desktopPng.height]);
    assert.ok(webPng.palette.equals(desktopPng.palette), "the PNG's palette is pic2png's");
    assert.ok(webPng.indices.equals(desktopPng.indices), "the PNG's pixels are pic2png's");
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});

test("a PNG opened from the computer arrives on the disk as png2pic makes it", async () => {
    // A photograph's worth of colours: smooth ramps that the reduction has to dither.
    const w = 97, h2 = 61;
    const rgb = new Uint8Array(w * h2 * 3);
    for (let y = 0; y < h2; ++y)
        for (let x = 0; x < w; ++x) {
            const i = 3 * (y * w + x);
            rgb[i] = Math.round(255 * x / (w - 1));
            rgb[i + 1] = Math.round(255 * y / (h2 - 1));
            rgb[i + 2] = (x * 7 + y * 13) % 256;
        }
    const dir = h.tempDir("upload");
    const file = path.join(dir, "Sunset ramp.png");
    fs.writeFileSync(file, h.makePng(w, h2, rgb));
    h.tool("png2pic", [file, "-o", dir]);
    const expected = fs.readFileSync(path.join(dir, "SUNSETRA.PIC"));

    const context = await h.newContext(env.browser);
    const page = await h.openPage(context, env.server.url);
    await h.clickPicture(page, ...TITLE);
    await page.waitForTimeout(500);
    await page.click("#files-toggle");
    await page.setInputFiles("#open", file);
    await page.waitForFunction(() => window.pictavel.diskFile("SUNSETRA.PIC") !== null);
    const arrived = await h.diskFile(page, "SUNSETRA.PIC");
    assert.ok(arrived.equals(expected), "the picture is png2pic's, byte for byte");
    await page.waitForFunction(() => /SUNSETRA\.PIC/.test(
        document.getElementById("files-message").textContent));
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});
