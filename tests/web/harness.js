// What the browser tests share: the web version served from its build folder on this
// machine alone, Debian's Chromium driven by Playwright, the canvas read back as RGB, the
// desktop's headless runner and picture tools run on the same input for what to expect, and
// PNG files read and made with Node's zlib.
//   PICTAVEL_WEB_DIR      the web build's folder of the page (build-web/web)
//   PICTAVEL_DESKTOP_DIR  the desktop build's apps/ folder (pictavel-suite, pic2png, png2pic)
//   CHROMIUM              the browser to drive (default: chromium on PATH)
"use strict";
const { chromium } = require("playwright-core");
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const ROOT = path.resolve(__dirname, "..", "..");
const WEB_DIR = process.env.PICTAVEL_WEB_DIR || path.join(ROOT, "build-web", "web");
const DESKTOP_DIR = process.env.PICTAVEL_DESKTOP_DIR || path.join(ROOT, "build", "apps");

// The screen as the desktop window shows it at --scale 3: the picture 960 x 720 (each of
// its 200 lines 3.6 rows tall, 4:3) inside the monitor's border of 29 pixels' width at each
// side, 12 lines above and 24 below: 1134 x 849. A canvas of that size shows the same.
const SCREEN_W = 1134;
const SCREEN_H = 849;
const PICTURE_LEFT = 3 * 29;
const PICTURE_TOP = 12 * 3.6;

// The canvas position of the middle of picture pixel (x, y).
function canvasPoint(x, y) {
    return [PICTURE_LEFT + 3 * x + 1.5, PICTURE_TOP + 3.6 * y + 1.8];
}

function findChromium() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
        const candidate = path.join(dir, "chromium");
        if (fs.existsSync(candidate))
            return candidate;
    }
    throw new Error("no chromium on PATH (apt-get install chromium, or set CHROMIUM)");
}

// The page's folder served on a free port of 127.0.0.1 by the suite's own server.
async function startServer() {
    const server = spawn(process.execPath, [path.join(ROOT, "scripts", "serve-web.js"), WEB_DIR, "0"],
        { stdio: ["ignore", "pipe", "inherit"] });
    const url = await new Promise((resolve, reject) => {
        let out = "";
        server.stdout.on("data", (d) => {
            out += d;
            const m = out.match(/http:\/\/\S+/);
            if (m)
                resolve(m[0]);
        });
        server.on("exit", (code) => reject(new Error("the server ended with " + code)));
    });
    return { url, close: () => server.kill() };
}

async function launch() {
    return chromium.launch({
        executablePath: findChromium(),
        // No connections to the outside world: this machine has none.
        args: ["--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-first-run", "--disable-gpu"],
    });
}

// A page of the web version with its canvas at the desktop window's size, every console
// error and uncaught exception kept in `problems`; `init`, a function, runs in the page before
// its own scripts do, at every load.
async function openPage(context, url, init = null) {
    const page = await context.newPage();
    if (init)
        await page.addInitScript(init);
    page.problems = [];
    page.on("console", (m) => {
        if (m.type() === "error")
            page.problems.push(m.type() + ": " + m.text());
    });
    page.on("pageerror", (e) => page.problems.push("exception: " + e.message));
    await page.goto(url);
    await fitCanvas(page);
    return page;
}

// The canvas at the desktop window's size once the page has started.
async function fitCanvas(page) {
    await page.addStyleTag({ content: `#screen { width: ${SCREEN_W}px !important;
        height: ${SCREEN_H}px !important; inset: auto !important; left: 0 !important; top: 0 !important; }` });
    await page.waitForFunction(() => window.pictavel && window.pictavel.ready);
    await page.waitForFunction(([w, h]) => {
        const c = document.getElementById("screen");
        return c.width === w && c.height === h;
    }, [SCREEN_W, SCREEN_H]);
}

// The page loaded again (what a reload leaves is what the user finds), its canvas as before.
async function reloadPage(page) {
    await page.reload();
    await fitCanvas(page);
}

async function newContext(browser, options = {}) {
    return browser.newContext({
        viewport: { width: SCREEN_W + 200, height: SCREEN_H + 120 },
        deviceScaleFactor: 1,
        acceptDownloads: true,
        ...options,
    });
}

// The canvas as RGB rows.
async function canvasRgb(page) {
    const data = await page.evaluate(() => {
        const c = document.getElementById("screen");
        const rgba = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        const rgb = new Uint8Array(c.width * c.height * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
            rgb[j] = rgba[i];
            rgb[j + 1] = rgba[i + 1];
            rgb[j + 2] = rgba[i + 2];
        }
        let text = "";
        for (let i = 0; i < rgb.length; i += 0x8000)
            text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
        return { width: c.width, height: c.height, rgb: btoa(text) };
    });
    return { width: data.width, height: data.height, rgb: Buffer.from(data.rgb, "base64") };
}

// A file of the page's disk folder as the page has it, or null.
async function diskFile(page, name) {
    const bytes = await page.evaluate((n) => {
        const b = window.pictavel.diskFile(n);
        return b ? Array.from(b) : null;
    }, name);
    return bytes ? Buffer.from(bytes) : null;
}

function differingPixels(a, b) {
    if (a.width !== b.width || a.height !== b.height)
        return a.width * a.height;
    let n = 0;
    for (let i = 0; i < a.rgb.length; i += 3)
        if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2])
            ++n;
    return n;
}

// Waits until the canvas equals `expected`; returns how many pixels still differ.
async function canvasBecomes(page, expected, ms = 8000) {
    const end = Date.now() + ms;
    let left;
    do {
        left = differingPixels(await canvasRgb(page), expected);
        if (left === 0)
            return 0;
        await page.waitForTimeout(100);
    } while (Date.now() < end);
    return left;
}

function tempDir(name) {
    return fs.mkdtempSync(path.join(os.tmpdir(), "pictavel-web-" + name + "-"));
}

// The desktop suite run headless under `script` (lines), on the disk folder `disk`.
function desktop(script, disk) {
    const dir = tempDir("script");
    const file = path.join(dir, "script.txt");
    fs.writeFileSync(file, script.join("\n") + "\n");
    try {
        execFileSync(path.join(DESKTOP_DIR, "pictavel-suite"),
            ["--headless", "--script", file, "--disk", disk], { stdio: "pipe" });
    } catch (err) {
        if (err.status !== 64) // the script ended while the suite still ran, as meant
            throw new Error("the desktop suite ended with " + err.status + ": " + err.stderr);
    }
}

function tool(name, args) {
    execFileSync(path.join(DESKTOP_DIR, name), args, { stdio: "pipe" });
}

// ---- PNG ---------------------------------------------------------------------------------

function crc32(bytes) {
    let c = ~0;
    for (const b of bytes) {
        c ^= b;
        for (let k = 0; k < 8; ++k)
            c = c & 1 ? (c >>> 1) ^ 0xEDB88320 : c >>> 1;
    }
    return ~c >>> 0;
}

function chunk(type, data) {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "latin1");
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
}

// An 8-bit RGB PNG with no gamma, colour profile or other chunk beside its pixels.
function makePng(width, height, rgb) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;
    header[9] = 2;
    const raw = Buffer.alloc((width * 3 + 1) * height);
    for (let y = 0; y < height; ++y)
        Buffer.from(rgb.buffer, rgb.byteOffset + y * width * 3, width * 3).copy(raw, y * (width * 3 + 1) + 1);
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
        chunk("IHDR", header), chunk("IDAT", zlib.deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

// A PNG of 8-bit RGB, or of a palette of up to 8 bits, not interlaced: its pixels as RGB,
// and for a palette one its indices and palette.
function readPng(bytes) {
    let at = 8, width = 0, height = 0, depth = 0, type = 0, palette = null;
    const idat = [];
    while (at < bytes.length) {
        const length = bytes.readUInt32BE(at);
        const kind = bytes.toString("latin1", at + 4, at + 8);
        const data = bytes.subarray(at + 8, at + 8 + length);
        if (kind === "IHDR") {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            depth = data[8];
            type = data[9];
            if (data[12] !== 0)
                throw new Error("interlaced PNG");
        } else if (kind === "PLTE") {
            palette = Buffer.from(data);
        } else if (kind === "IDAT") {
            idat.push(data);
        }
        at += 12 + length;
    }
    const channels = type === 2 ? 3 : 1;
    const bits = depth * channels;
    const stride = Math.ceil(width * bits / 8);
    const bpp = Math.max(1, bits / 8);
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const a = x >= bpp ? rows[y * stride + x - bpp] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
            const c = x >= bpp && y > 0 ? rows[(y - 1) * stride + x - bpp] : 0;
            let v = line[x];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            rows[y * stride + x] = v & 0xFF;
        }
    }
    const rgb = Buffer.alloc(width * height * 3);
    const indices = type === 3 ? Buffer.alloc(width * height) : null;
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
            const i = y * width + x;
            if (type === 2) {
                rows.copy(rgb, 3 * i, y * stride + 3 * x, y * stride + 3 * x + 3);
            } else {
                const bit = x * depth;
                const index = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
                indices[i] = index;
                palette.copy(rgb, 3 * i, 3 * index, 3 * index + 3);
            }
        }
    return { width, height, rgb, palette, indices };
}

// A test file's browser and server, started before its first test and stopped after its
// last: `env.browser`, `env.server`.
function useBrowser(test) {
    const env = {};
    test.before(async () => {
        env.server = await startServer();
        env.browser = await launch();
    });
    test.after(async () => {
        await env.browser.close();
        env.server.close();
    });
    return env;
}

// A mouse click on picture pixel (x, y).
async function clickPicture(page, x, y, button = "left") {
    const [cx, cy] = canvasPoint(x, y);
    await page.mouse.click(cx, cy, { button });
}

// ---- the paint program worked as a user works it ---------------------------------------

// The title's spot that a first touch takes (the desktop's scripts move there first).
const TITLE = [160, 100];
// The desktop's way from the title to the Draw tool on the picture.
const DESKTOP_TO_DRAW = [`move ${TITLE[0]} ${TITLE[1]}`, "wait 1500", "click", "wait 1000",
    "key d", "wait 300", "key Space", "wait 600"];
// A stroke of Draw along one row from x0 to x1: the trail is the row between them however
// the pointer's readings fall on the way.
function desktopStroke([x0, x1, y]) {
    return [`move ${x0} ${y}`, "wait 200", "down", "wait 200", `glide ${x1} ${y} 300`,
        "wait 200", "up", "wait 300"];
}
// The desktop's file of the strokes saved with Save Picture as `name` from the menu.
function desktopSaved(strokes, name) {
    const disk = tempDir("disk");
    desktop([...DESKTOP_TO_DRAW, ...strokes.flatMap(desktopStroke), "key Space", "wait 600",
        "key s", "wait 600", "key s", "wait 600", `type ${name}`, "key Enter", "wait 1500"], disk);
    return fs.readFileSync(path.join(disk, name + ".PIC"));
}

// The page's way from the title to the Draw tool on the picture, and its strokes.
async function toDraw(page) {
    await clickPicture(page, ...TITLE);
    await page.waitForTimeout(1000);
    await page.keyboard.press("d");
    await page.waitForTimeout(300);
    await page.keyboard.press(" ");
    await page.waitForTimeout(600);
}
async function stroke(page, [x0, x1, y]) {
    const [ax, ay] = canvasPoint(x0, y);
    const [bx, by] = canvasPoint(x1, y);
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

// The names of the page's disk folder, as the programs' files go (not the hidden ones).
async function diskNames(page) {
    return page.evaluate(() => window.pictavel.module.FS.readdir("/disk")
        .filter((n) => !n.startsWith(".")).sort());
}

module.exports = {
    useBrowser, clickPicture, TITLE, DESKTOP_TO_DRAW, desktopStroke, desktopSaved, toDraw, stroke,
    switchAway, diskNames,
    SCREEN_W, SCREEN_H, WEB_DIR, DESKTOP_DIR, canvasPoint, startServer, launch, newContext,
    openPage, reloadPage, diskFile, canvasRgb, canvasBecomes, differingPixels, tempDir, desktop,
    tool, makePng, readPng,
};
