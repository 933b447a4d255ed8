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

const TITLE = h.TITLE;
// Draw's strokes, each along one row from x0 to x1.
const STROKES = [[60, 200, 50], [80, 240, 100], [40, 280, 150], [100, 220, 180]];

const { desktopSaved, toDraw, stroke, switchAway, diskNames } = h;
const TO_DRAW = h.DESKTOP_TO_DRAW;
const desktopStroke = h.desktopStroke;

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
