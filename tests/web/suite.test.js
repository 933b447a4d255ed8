// The suite in Chromium: the speaker starts with the first touch, the paint program hands
// over to the picture show, which shows a picture opened from the computer and hands back
// (the Undo and Redo buttons out of use meanwhile), and nothing on the way is an error on
// the console.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const env = h.useBrowser(test);

const sound = (page) => page.evaluate(() => ({ ...window.pictavel.sound, node: undefined }));

test("the speaker sounds only after the first touch, and then the program's clicks", async () => {
    const context = await h.newContext(env.browser);
    const page = await h.openPage(context, env.server.url);
    await page.waitForTimeout(1000);
    assert.strictEqual((await sound(page)).started, false, "no sound before the page was touched");
    await h.clickPicture(page, 160, 100); // the title: the paint program's menu comes
    await page.waitForFunction(() => window.pictavel.sound.started);
    await page.waitForTimeout(800);
    const before = await sound(page);
    // A press on the menu sounds the program's click.
    await h.clickPicture(page, 30, 40);
    await page.waitForFunction((n) => window.pictavel.sound.audible > n, before.audible,
        { timeout: 5000 });
    assert.ok((await sound(page)).played > before.played, "the speaker plays on");
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});

test("the picture show shows a picture opened from the computer and hands back to the paint program", async () => {
    // A picture with a bold pattern: stripes of the 16 colours, made into a .PIC by png2pic.
    const dir = h.tempDir("show");
    const w = 320, ht = 200, rgb = new Uint8Array(w * ht * 3);
    const colours = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0],
        [170, 0, 170], [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255],
        [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85],
        [255, 255, 255]];
    for (let y = 0; y < ht; ++y)
        for (let x = 0; x < w; ++x)
            rgb.set(colours[(Math.floor(x / 20) + Math.floor(y / 25)) % 16], 3 * (y * w + x));
    fs.writeFileSync(path.join(dir, "stripes.png"), h.makePng(w, ht, rgb));
    h.tool("png2pic", [path.join(dir, "stripes.png"), "-o", dir]);
    const picFile = path.join(dir, "STRIPES.PIC");

    const context = await h.newContext(env.browser);
    const page = await h.openPage(context, env.server.url);
    await h.clickPicture(page, 160, 100);
    await page.waitForTimeout(800);
    await page.click("#files-toggle");
    await page.setInputFiles("#open", picFile);
    await page.waitForFunction(() => window.pictavel.diskFile("STRIPES.PIC") !== null);
    const kept = await h.diskFile(page, "STRIPES.PIC");
    assert.ok(kept.equals(fs.readFileSync(picFile)), "a .PIC from the computer arrives as it is");
    await page.click("#files-close");

    // Exit, "Touch here for Picture Show".
    await page.keyboard.press("i");
    await page.waitForTimeout(600);
    await page.keyboard.press("p");
    await page.waitForFunction(() => window.pictavel.program() === "show");
    // The show has no easel: its Undo and Redo buttons do nothing, and say so.
    await page.waitForFunction(() => document.getElementById("undo").disabled
        && document.getElementById("redo").disabled);
    await page.waitForTimeout(1500);
    await h.clickPicture(page, 160, 100); // the show's title
    await page.waitForTimeout(1000);
    await page.keyboard.press("r");
    // The show's page of instructions first; any key goes on to the first picture.
    await page.waitForTimeout(1000);
    await page.keyboard.press("n");

    // The stripes fill the screen: every pixel's middle on the canvas shows its colour.
    const shown = async () => {
        const screen = await h.canvasRgb(page);
        let same = 0;
        for (let y = 0; y < ht; ++y)
            for (let x = 0; x < w; ++x) {
                const [cx, cy] = h.canvasPoint(x, y);
                const at = 3 * (Math.floor(cy) * screen.width + Math.floor(cx));
                const want = colours[(Math.floor(x / 20) + Math.floor(y / 25)) % 16];
                if (screen.rgb[at] === want[0] && screen.rgb[at + 1] === want[1] && screen.rgb[at + 2] === want[2])
                    ++same;
            }
        return same;
    };
    let best = 0;
    for (let i = 0; i < 40 && best < w * ht; ++i) {
        best = Math.max(best, await shown());
        await page.waitForTimeout(150);
    }
    assert.strictEqual(best, w * ht, "the show shows the picture whole");

    // Esc stops the show, Esc again asks to leave, P goes back to the paint program.
    await page.keyboard.press("Escape");
    await page.waitForTimeout(800);
    await page.keyboard.press("Escape");
    await page.waitForTimeout(800);
    await page.keyboard.press("p");
    await page.waitForFunction(() => window.pictavel.program() === "paint");
    await page.waitForFunction(() => !document.getElementById("undo").disabled);
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});

test("leaving for DOS ends the suite on the page, and it starts again at a touch", async () => {
    const context = await h.newContext(env.browser);
    const page = await h.openPage(context, env.server.url);
    await h.clickPicture(page, 160, 100);
    await page.waitForTimeout(800);
    await page.keyboard.press("i");
    await page.waitForTimeout(600);
    await page.keyboard.press("d");
    await page.waitForFunction(() => window.pictavel.exitCode === 0);
    assert.strictEqual(await page.isVisible("#notice"), true);
    assert.match(await page.textContent("#notice-text"), /Pictavel has ended/);
    assert.strictEqual(await page.evaluate(() => window.pictavel.program()), null);
    await page.click("#restart");
    await page.waitForFunction(() => window.pictavel.program() === "paint");
    assert.strictEqual(await page.isVisible("#notice"), false);
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});
