// The paint program's easel in Chromium beside the desktop suite run headless on the same
// input: strokes undone and done again by the keys and by the buttons beside the screen, and
// the picture kept in the disk folder when the page is hidden or left: found there after a
// reload as the desktop saves it, one file however often the page is hidden and after the
// tab is closed, none for a picture saved.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const env = h.useBrowser(test);

const TITLE = [160, 100];
// Draw's strokes, each along one row from x0 to x1: the trail is the row between them
// however the pointer's readings fall on the way.
const STROKES = [[60, 200, 50], [80, 240, 100], [40, 280, 150], [100, 220, 180]];

const TO_DRAW = [`move ${TITLE[0]} ${TITLE[1]}`, "wait 1500", "click", "wait 1000",
    "key d", "wait 300", "key Space", "wait 600"];
function desktopStroke([x0, x1, y]) {
    return [`move ${x0} ${y}`, "wait 200", "down", "wait 200", `glide ${x1} ${y} 300`,
        "wait 200", "up", "wait 300"];
}
// The strokes, then Save Picture as `name` from the menu.
function desktopSaved(strokes, name) {
    const disk = h.tempDir("disk");
    h.desktop([...TO_DRAW, ...strokes.flatMap(desktopStroke), "key Space", "wait 600",
        "key s", "wait 600", "key s", "wait 600", `type ${name}`, "key Enter", "wait 1500"], disk);
    return fs.readFileSync(path.join(disk, name + ".PIC"));
}

async function toDraw(page) {
    await h.clickPicture(page, ...TITLE);
    await page.waitForTimeout(1000);
    await page.keyboard.press("d");
    await page.waitForTimeout(300);
    await page.keyboard.press(" ");
    await page.waitForTimeout(600);
}
async function stroke(page, [x0, x1, y]) {
    const [ax, ay] = h.canvasPoint(x0, y);
    const [bx, by] = h.canvasPoint(x1, y);
    await page.mouse.move(ax, ay);
    await page.waitForTimeout(200);
    await page.mouse.down();
    await page.waitForTimeout(200);
    await page.mouse.move(bx, by, { steps: 20 });
    await page.waitForTimeout(200);
    await page.mouse.up();
    await page.waitForTimeout(300);
}

// The page hidden (another tab, another window) and shown again. Headless Chromium keeps
// every page visible, so the page is told as a browser tells it.
async function switchAway(page) {
    await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
        document.dispatchEvent(new Event("visibilitychange"));
        delete document.visibilityState;
        document.dispatchEvent(new Event("visibilitychange"));
    });
}

async function diskNames(page) {
    return page.evaluate(() => window.pictavel.module.FS.readdir("/disk")
        .filter((n) => !n.startsWith(".")).sort());
}
// Two strokes, then undo, undo, redo, redo: the desktop's screens after stroke one, none,
// stroke one and both, whichever way the page is told.
const UNDO_WAYS = [
    { way: "the keys", steps: ["Control+z", "Meta+z", "Control+Shift+Z", "Control+y"]
        .map((keys) => (page) => page.keyboard.press(keys)) },
    { way: "the buttons", steps: ["#undo", "#undo", "#redo", "#redo"]
        .map((button) => (page) => page.click(button)) },
];

test("two strokes undone and done again give the desktop's screens, by the keys and by the buttons", async () => {
    const dir = h.tempDir("undo");
    const shot = (n) => path.join(dir, `s${n}.png`);
    h.desktop([...TO_DRAW, ...STROKES.slice(0, 2).flatMap(desktopStroke),
        `framed ${shot(2)} 3`, "undo", "wait 500", `framed ${shot(1)} 3`,
        "undo", "wait 500", `framed ${shot(0)} 3`], h.tempDir("disk"));
    const screens = [0, 1, 2].map((n) => h.readPng(fs.readFileSync(shot(n))));
    assert.ok(h.differingPixels(screens[0], screens[1]) > 100, "stroke one shows");
    assert.ok(h.differingPixels(screens[1], screens[2]) > 100, "stroke two shows");

    for (const { way, steps } of UNDO_WAYS) {
        const context = await h.newContext(env.browser);
        const page = await h.openPage(context, env.server.url);
        await toDraw(page);
        for (const s of STROKES.slice(0, 2))
            await stroke(page, s);
        assert.strictEqual(await h.canvasBecomes(page, screens[2]), 0, way + ": both strokes");
        const expected = [1, 0, 1, 2];
        for (let i = 0; i < steps.length; ++i) {
            await steps[i](page);
            assert.strictEqual(await h.canvasBecomes(page, screens[expected[i]]), 0,
                `${way}, step ${i + 1}: the screen with ${expected[i]} strokes`);
            if (i === 0) {
                assert.strictEqual(await page.evaluate(() => window.pictavel.noteText()), "undone");
                assert.strictEqual(await page.title(), "Pictavel - undone");
            }
        }
        assert.deepStrictEqual(page.problems, [], way);
        await context.close();
    }
});

test("a picture left on the easel is in the disk after a reload as the desktop saves it, and in the storage menu's index", async () => {
    const expected = desktopSaved(STROKES.slice(0, 2), "TWO");
    const indexDisk = h.tempDir("index");
    fs.writeFileSync(path.join(indexDisk, "RECOVR01.PIC"), expected);
    const indexShot = path.join(h.tempDir("shot"), "index.png");
    h.desktop([`move ${TITLE[0]} ${TITLE[1]}`, "wait 1500", "click", "wait 1000", "key s",
        "wait 600", "key i", "wait 1500", `framed ${indexShot} 3`], indexDisk);

    const context = await h.newContext(env.browser);
    const page = await h.openPage(context, env.server.url);
    await toDraw(page);
    for (const s of STROKES.slice(0, 2))
        await stroke(page, s);
    await h.reloadPage(page);
    assert.deepStrictEqual(await diskNames(page), ["RECOVR01.PIC"]);
    assert.ok((await h.diskFile(page, "RECOVR01.PIC")).equals(expected),
        "the kept picture is the desktop's save of the same strokes, byte for byte");
    assert.match(await page.evaluate(() => window.pictavel.noteText()),
        /left with a picture on the easel: it is saved as RECOVR01\.PIC/);

    await h.clickPicture(page, ...TITLE);
    await page.waitForTimeout(1000);
    await page.keyboard.press("s");
    await page.waitForTimeout(600);
    await page.keyboard.press("i");
    assert.strictEqual(await h.canvasBecomes(page, h.readPng(fs.readFileSync(indexShot))), 0,
        "the index lists it as the desktop's does");
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});

test("hidden again and again with changes in between, and then closed, the page keeps one file with the newest picture", async () => {
    const expected = desktopSaved(STROKES, "FOUR");
    const context = await h.newContext(env.browser);
    let page = await h.openPage(context, env.server.url);
    await toDraw(page);
    let before = null;
    for (const s of STROKES.slice(0, 3)) {
        await stroke(page, s);
        await switchAway(page);
        await switchAway(page);
        assert.deepStrictEqual(await diskNames(page), ["RECOVR01.PIC"]);
        const kept = await h.diskFile(page, "RECOVR01.PIC");
        assert.ok(before === null || !kept.equals(before), "the newer picture replaced the older");
        before = kept;
    }
    await stroke(page, STROKES[3]);
    assert.deepStrictEqual(page.problems, []);
    await page.close();
    page = await h.openPage(context, env.server.url);
    assert.deepStrictEqual(await diskNames(page), ["RECOVR01.PIC"]);
    assert.ok((await h.diskFile(page, "RECOVR01.PIC")).equals(expected),
        "the browser's storage has the picture as the tab was closed");
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});

test("a picture just saved through Store makes no recovery file", async () => {
    const context = await h.newContext(env.browser);
    const page = await h.openPage(context, env.server.url);
    await toDraw(page);
    await stroke(page, STROKES[0]);
    for (const key of [" ", "s", "s"]) {
        await page.keyboard.press(key);
        await page.waitForTimeout(600);
    }
    await page.keyboard.type("MINE");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.pictavel.diskFile("MINE.PIC") !== null);
    await page.evaluate(() => window.pictavel.kept());
    await switchAway(page);
    await h.reloadPage(page);
    assert.deepStrictEqual(await diskNames(page), ["MINE.PIC"]);
    assert.match(await page.evaluate(() => window.pictavel.noteText()), /saved already as MINE\.PIC/);
    assert.deepStrictEqual(page.problems, []);
    await context.close();
});
