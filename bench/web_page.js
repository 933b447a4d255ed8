// The web version in Debian's Chromium, served from this machine: the page's files in bytes,
// the time from navigation to the title whole on the canvas, pointer moves to the changed
// canvas (in milliseconds and in turns of the page's loop: 1 is the next animation frame),
// and the CPU of the page's processes while the menu waits and while the mouse moves.
//   node bench/web_page.js [SECONDS]      (after ./scripts/build-web.sh and the plain build;
//                                          playwright-core from tests/web, npm ci there)
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const h = require("../tests/web/harness");

const seconds = Number(process.argv[2] || 10);
const TICKS = 100; // clock ticks a second in /proc's times

// The CPU seconds of `pid` and its descendants, by process type (renderer, gpu, browser...).
function cpuByType(pid) {
    const out = {};
    const visit = (p) => {
        let stat, cmd;
        try {
            stat = fs.readFileSync(`/proc/${p}/stat`, "utf8");
            cmd = fs.readFileSync(`/proc/${p}/cmdline`, "utf8");
        } catch (err) {
            return;
        }
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        const ticks = Number(fields[11]) + Number(fields[12]);
        const type = (cmd.match(/--type=([a-z-]+)/) || [null, "browser"])[1];
        out[type] = (out[type] || 0) + ticks / TICKS;
        let children = "";
        try {
            children = fs.readFileSync(`/proc/${p}/task/${p}/children`, "utf8");
        } catch (err) {
            return;
        }
        for (const c of children.trim().split(/\s+/).filter(Boolean))
            visit(c);
    };
    visit(pid);
    return out;
}

// The browser that Playwright started: this process's child.
function browserPid() {
    const children = fs.readFileSync(`/proc/${process.pid}/task/${process.pid}/children`, "utf8")
        .trim().split(/\s+/).filter(Boolean);
    for (const c of children)
        if (/chrom/.test(fs.readFileSync(`/proc/${c}/cmdline`, "utf8")))
            return c;
    throw new Error("no browser among this process's children");
}

async function cpuShare(browser, page, ms, work) {
    const pid = browserPid();
    const before = cpuByType(pid);
    const start = Date.now();
    await work(ms);
    const wall = (Date.now() - start) / 1000;
    const after = cpuByType(pid);
    const share = {};
    for (const type of Object.keys(after))
        share[type] = (100 * (after[type] - (before[type] || 0)) / wall).toFixed(2) + " %";
    return share;
}

function median(values) {
    const v = [...values].sort((a, b) => a - b);
    return v.length ? v[Math.floor(v.length / 2)] : NaN;
}

(async () => {
    const files = fs.readdirSync(h.WEB_DIR).filter((n) => /\.(html|js|css|wasm)$/.test(n));
    let bytes = 0;
    for (const n of files)
        bytes += fs.statSync(path.join(h.WEB_DIR, n)).size;
    console.log(`page files: ${files.length} files, ${bytes} bytes (${(bytes / 1048576).toFixed(2)} MB)`);

    // The title as the desktop shows it, for the page to watch for at every frame.
    const disk = h.tempDir("bench");
    const shot = path.join(h.tempDir("bench-shot"), "title.png");
    h.desktop(["wait 1500", `framed ${shot} 3`], disk);
    const title = h.readPng(fs.readFileSync(shot));

    const server = await h.startServer();
    const browser = await h.launch();
    const times = [];
    for (let run = 0; run < 5; ++run) {
        const context = await h.newContext(browser);
        const page = await context.newPage();
        // Sample points of the title; checked on the canvas at every animation frame from the
        // start, the page's own clock counting from the navigation.
        const points = [];
        for (let i = 0; i < 64; ++i) {
            const x = Math.floor((i * 7919) % h.SCREEN_W), y = Math.floor((i * 104729) % h.SCREEN_H);
            points.push([x, y, ...title.rgb.subarray(3 * (y * title.width + x), 3 * (y * title.width + x) + 3)]);
        }
        await page.addInitScript(([pts, w, hh]) => {
            window.titleShownMs = null;
            const style = document.createElement("style");
            style.textContent = `#screen { width: ${w}px !important; height: ${hh}px !important;
                inset: auto !important; left: 0 !important; top: 0 !important; }`;
            const watch = () => {
                const c = document.getElementById("screen");
                if (c && c.width === w) {
                    const g = c.getContext("2d");
                    if (pts.every(([x, y, r, gg, b]) => {
                        const d = g.getImageData(x, y, 1, 1).data;
                        return d[0] === r && d[1] === gg && d[2] === b;
                    })) {
                        window.titleShownMs = performance.now();
                        return;
                    }
                }
                requestAnimationFrame(watch);
            };
            document.addEventListener("DOMContentLoaded", () => {
                document.head.appendChild(style);
                requestAnimationFrame(watch);
            });
        }, [points, h.SCREEN_W, h.SCREEN_H]);
        await page.goto(server.url);
        await page.waitForFunction(() => window.titleShownMs !== null, null, { timeout: 10000 });
        times.push(await page.evaluate(() => window.titleShownMs));
        await context.close();
    }
    console.log(`navigation to the title on the canvas: median ${median(times).toFixed(0)} ms, `
        + `runs ${times.map((t) => t.toFixed(0)).join(", ")} ms`);

    const context = await h.newContext(browser);
    const page = await h.openPage(context, server.url);
    const [tx, ty] = h.canvasPoint(160, 100);
    await page.mouse.click(tx, ty);
    await page.waitForTimeout(2000);
    const waiting = await cpuShare(browser, page, seconds * 1000, (ms) => page.waitForTimeout(ms));
    console.log(`menu waiting ${seconds} s, share of one core:`, waiting);

    await page.evaluate(() => window.pictavel.measure());
    const moving = await cpuShare(browser, page, seconds * 1000, async (ms) => {
        const end = Date.now() + ms;
        for (let i = 0; Date.now() < end; ++i) {
            const a = (i % 60) / 60 * 2 * Math.PI;
            const [x, y] = h.canvasPoint(160 + 100 * Math.cos(a), 100 + 60 * Math.sin(a));
            await page.mouse.move(x, y);
            await page.waitForTimeout(50);
        }
    });
    const latency = await page.evaluate(() => window.pictavel.latency);
    const ms = latency.map((l) => l.ms), handled = latency.map((l) => l.handled_ms);
    const frames = latency.map((l) => l.frames);
    console.log(`mouse moving ${seconds} s (a move every 50 ms), share of one core:`, moving);
    console.log(`pointer move to the changed canvas: ${latency.length} moves; from the event's `
        + `time stamp median ${median(ms).toFixed(1)} ms, worst ${Math.max(...ms).toFixed(1)} ms; `
        + `from the page's handler median ${median(handled).toFixed(1)} ms, worst `
        + `${Math.max(...handled).toFixed(1)} ms; before the next animation frame began: `
        + `${frames.filter((f) => f === 0).length} of ${frames.length}, within it `
        + `${frames.filter((f) => f <= 1).length}, worst ${Math.max(...frames)} frames later`);
    assert(page.problems.length === 0, page.problems.join("\n"));
    await browser.close();
    server.close();
})().catch((err) => {
    console.error(err);
    process.exit(1);
});

function assert(ok, why) {
    if (!ok)
        throw new Error(why);
}
