// Two tabs of the page in one browser, sharing the disk folder in the browser's storage, beside
// the desktop suite run headless on the same input: a picture saved in each tab is in both,
// in the other's Index without a reload and after a reload of either; a picture deleted in
// one tab is gone from the other's Index, and the other's later writing does not bring it
// back; a picture saved under one name in both, one after the other, holds the later one,
// whole, and a Load in the first reads it; pictures opened from the computer, screenshots and
// the picture kept as a tab is hidden take names of their own. Where a tab must see the
// other's work by its own looking (before a directory search or a name's lookup), it does not
// hear what the other tabs tell it (BroadcastChannel).
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const env = h.useBrowser(test);

const STROKES = [[60, 200, 50], [80, 240, 100]];
// A tab that hears nothing from the others (what it says still goes out).
const DEAF = () => {
    window.BroadcastChannel = class extends window.BroadcastChannel {
        set onmessage(listener) {}
    };
};

// The tab the user works in: the browser runs a tab in the background slowly.
async function front(page) {
    await page.bringToFront();
    return page;
}

async function keys(page, ...names) {
    for (const name of names) {
        await page.keyboard.press(name);
        await page.waitForTimeout(600);
    }
}

// Waits until the page's disk holds `bytes` as `name` (null: until it holds no such file).
async function untilFile(page, name, bytes, ms = 10000) {
    const end = Date.now() + ms;
    let now;
    do {
        now = await h.diskFile(page, name);
        if (bytes === null ? now === null : now !== null && now.equals(bytes))
            return;
        await page.waitForTimeout(100);
    } while (Date.now() < end);
    assert.fail(`${name} in the page's disk is ${now ? now.length + " other bytes" : "missing"}`);
}

// Save Picture as `name` from the picture, with the answer Y to "File already exists. OK to
// replace?" where `replace` says so; done once the browser's storage has it.
async function saveAs(page, name, bytes, replace = false) {
    await keys(page, " ", "s", "s");
    await page.keyboard.type(name);
    await page.keyboard.press("Enter");
    if (replace) {
        await page.waitForTimeout(1000);
        await page.keyboard.press("y");
    }
    await untilFile(page, name + ".PIC", bytes);
    await page.evaluate(() => window.pictavel.kept());
}

// The pointer where the desktop's scripts leave the stylus, so that the crosshair stands where
// it stands there.
async function pointAtTitle(page) {
    const [x, y] = h.canvasPoint(...h.TITLE);
    await page.mouse.move(x, y);
    await page.waitForTimeout(300);
}

// The storage menu's Index, from the title (a touch) or from the picture (its keys).
async function index(page, fromTitle) {
    if (fromTitle) {
        await h.clickPicture(page, ...h.TITLE);
        await page.waitForTimeout(1000);
    } else {
        await pointAtTitle(page);
    }
    await keys(page, "s", "i");
}

// What the browser's storage holds, as a page opened now finds it.
async function stored(context) {
    const fresh = await h.openPage(context, env.server.url);
    const names = await h.diskNames(fresh);
    const files = {};
    for (const name of names)
        files[name] = await h.diskFile(fresh, name);
    await fresh.close();
    return files;
}

const pictures = (names) => names.filter((n) => /\.PIC$/.test(n));

// The desktop's screen after `script`, as the window shows it at scale 3, on a disk of `files`.
function desktopScreen(files, script) {
    const disk = h.tempDir("disk");
    for (const [name, bytes] of Object.entries(files))
        fs.writeFileSync(path.join(disk, name), bytes);
    const shot = path.join(h.tempDir("shot"), "screen.png");
    h.desktop([...script, "wait 1500", `framed ${shot} 3`], disk);
    return h.readPng(fs.readFileSync(shot));
}
// The Index as the desktop shows it, asked for from the title.
const desktopIndex = (files) => desktopScreen(files, [`move ${h.TITLE[0]} ${h.TITLE[1]}`,
    "wait 1500", "click", "wait 1000", "key s", "wait 600", "key i"]);

test("a picture saved in each of two tabs is in both: in the other's Index without a reload, and after a reload of either", async () => {
    const house = h.desktopSaved([STROKES[0]], "HOUSE");
    const plane = h.desktopSaved([STROKES[1]], "PLANE");
    const both = desktopIndex({ "HOUSE.PIC": house, "PLANE.PIC": plane });

    const context = await h.newContext(env.browser);
    const a = await h.openPage(context, env.server.url, DEAF);
    const b = await h.openPage(context, env.server.url);
    await h.toDraw(await front(a));
    await h.stroke(a, STROKES[0]);
    await saveAs(a, "HOUSE", house);
    await h.toDraw(await front(b));
    await h.stroke(b, STROKES[1]);
    await saveAs(b, "PLANE", plane);

    await index(await front(a), false);
    assert.strictEqual(await h.canvasBecomes(a, both), 0,
        "the first tab's Index lists the second tab's picture beside its own");
    for (const page of [a, b]) {
        await h.reloadPage(await front(page));
        assert.deepStrictEqual(await h.diskNames(page), ["HOUSE.PIC", "PLANE.PIC"]);
        assert.ok((await h.diskFile(page, "HOUSE.PIC")).equals(house), "HOUSE is the first tab's");
        assert.ok((await h.diskFile(page, "PLANE.PIC")).equals(plane), "PLANE is the second tab's");
    }
    assert.deepStrictEqual([...a.problems, ...b.problems], []);
    await context.close();
});

test("a picture deleted in one tab is gone from the other's Index, and the other's later writing does not bring it back", async () => {
    const house = h.desktopSaved([STROKES[0]], "HOUSE");
    const plane = h.desktopSaved(STROKES, "PLANE");
    const planeAlone = desktopIndex({ "PLANE.PIC": plane });

    const context = await h.newContext(env.browser);
    const a = await h.openPage(context, env.server.url);
    await h.toDraw(a);
    await h.stroke(a, STROKES[0]);
    await saveAs(a, "HOUSE", house);
    await h.stroke(a, STROKES[1]);
    await saveAs(a, "PLANE", plane);
    const b = await h.openPage(context, env.server.url, DEAF);
    assert.deepStrictEqual(await h.diskNames(b), ["HOUSE.PIC", "PLANE.PIC"]);

    await keys(await front(a), " ", "s", "d");
    await a.keyboard.type("HOUSE");
    await a.keyboard.press("Enter");
    await untilFile(a, "HOUSE.PIC", null);
    await a.evaluate(() => window.pictavel.kept());

    await index(await front(b), true);
    assert.strictEqual(await h.canvasBecomes(b, planeAlone), 0,
        "the second tab's Index has PLANE alone");
    // The second tab writes into the storage: a screenshot.
    await b.click("#shot");
    await b.waitForFunction(() => window.pictavel.diskFile("SHOT0001.PNG") !== null);
    await b.evaluate(() => window.pictavel.kept());
    assert.deepStrictEqual(pictures(Object.keys(await stored(context))), ["PLANE.PIC"],
        "the browser's storage has no HOUSE");
    await h.reloadPage(b);
    assert.deepStrictEqual(pictures(await h.diskNames(b)), ["PLANE.PIC"]);
    assert.deepStrictEqual([...a.problems, ...b.problems], []);
    await context.close();
});

test("a picture saved under one name in both tabs, one after the other, holds the later one, and a Load in the first reads it", async () => {
    const first = h.desktopSaved([STROKES[0]], "SAME");
    const later = h.desktopSaved([STROKES[1]], "SAME");
    const loaded = desktopScreen({ "SAME.PIC": later }, [...h.DESKTOP_TO_DRAW, "key Space",
        "wait 600", "key s", "wait 600", "key l", "wait 600", "type SAME", "key Enter"]);

    const context = await h.newContext(env.browser);
    const a = await h.openPage(context, env.server.url, DEAF);
    const b = await h.openPage(context, env.server.url);
    await h.toDraw(await front(a));
    await h.stroke(a, STROKES[0]);
    await saveAs(a, "SAME", first);
    // Told by the first tab, the second lists the picture beside its screen at once.
    await front(b);
    await b.click("#files-toggle");
    await b.locator("#file-list", { hasText: "SAME.PIC" }).waitFor({ timeout: 10000 });
    await b.click("#files-close");
    await h.toDraw(b);
    await h.stroke(b, STROKES[1]);
    await saveAs(b, "SAME", later, true);
    assert.ok((await stored(context))["SAME.PIC"].equals(later),
        "the browser's storage has the later picture");

    await pointAtTitle(await front(a));
    await keys(a, " ", "s", "l");
    await a.keyboard.type("SAME");
    await a.keyboard.press("Enter");
    assert.strictEqual(await h.canvasBecomes(a, loaded), 0, "the first tab loads the later picture");
    assert.ok((await h.diskFile(a, "SAME.PIC")).equals(later));
    assert.deepStrictEqual([...a.problems, ...b.problems], []);
    await context.close();
});

test("pictures opened from the computer and screenshots in two tabs take names of their own", async () => {
    const house = h.desktopSaved([STROKES[0]], "HOUSE");
    const other = h.desktopSaved([STROKES[1]], "HOUSE");
    const context = await h.newContext(env.browser);
    const a = await h.openPage(context, env.server.url, DEAF);
    const b = await h.openPage(context, env.server.url, DEAF);
    const open = (page, bytes) => page.evaluate((b) => window.pictavel.openFile(
        new File([new Uint8Array(b)], "House.pic")), Array.from(bytes));
    // The second tab, in front since it opened, is never shown again, and its program, past
    // the title, makes no directory search meanwhile: it looks at the storage by itself before
    // it names a file.
    await h.clickPicture(b, ...h.TITLE);
    await b.waitForTimeout(1000);
    assert.strictEqual(await open(a, house), "House.pic is on the disk");
    assert.strictEqual(await open(b, other), "House.pic is on the disk as HOUSE2.PIC");
    await a.click("#shot");
    await a.evaluate(() => window.pictavel.kept());
    await b.click("#shot");
    await b.waitForFunction(() => window.pictavel.diskFile("SHOT0002.PNG") !== null);
    await b.evaluate(() => window.pictavel.kept());

    const files = await stored(context);
    assert.deepStrictEqual(Object.keys(files).sort(),
        ["HOUSE.PIC", "HOUSE2.PIC", "SHOT0001.PNG", "SHOT0002.PNG"]);
    assert.ok(files["HOUSE.PIC"].equals(house) && files["HOUSE2.PIC"].equals(other));
    assert.deepStrictEqual([...a.problems, ...b.problems], []);
    await context.close();
});

test("the picture kept as a tab is hidden takes a name of its own, never the file another tab stored under that name meanwhile", async () => {
    const theirs = h.desktopSaved([STROKES[1]], "RECOVR01");
    const kept = h.desktopSaved([STROKES[0]], "KEPT");
    const context = await h.newContext(env.browser);
    const a = await h.openPage(context, env.server.url, DEAF);
    const b = await h.openPage(context, env.server.url, DEAF);
    await h.toDraw(b);
    await h.stroke(b, STROKES[0]);
    assert.strictEqual(await a.evaluate((bytes) => window.pictavel.openFile(
        new File([new Uint8Array(bytes)], "RECOVR01.PIC")), Array.from(theirs)),
    "RECOVR01.PIC is on the disk");
    await a.evaluate(() => window.pictavel.kept());
    await h.switchAway(b);
    await b.evaluate(() => window.pictavel.kept());

    const files = await stored(context);
    assert.deepStrictEqual(Object.keys(files).sort(), ["RECOVR01.PIC", "RECOVR02.PIC"]);
    assert.ok(files["RECOVR01.PIC"].equals(theirs), "the other tab's file is as it stored it");
    assert.ok(files["RECOVR02.PIC"].equals(kept), "the hidden tab's picture is kept beside it");
    assert.deepStrictEqual(await h.diskNames(b), ["RECOVR01.PIC", "RECOVR02.PIC"]);
    assert.deepStrictEqual([...a.problems, ...b.problems], []);
    await context.close();
});
