// The page around the suite: the canvas it paints on, the pointer as the touch tablet's
// stylus, the keyboard and an on-screen strip of keys as the PC's keyboard, undo and redo
// by keys and buttons, the speaker through Web Audio, the disk folder kept in the browser's
// storage (IndexedDB) with the picture on the easel kept there whenever the page is hidden
// or left, and the pictures going out as downloads and coming in from the computer. The module
// (pictavel.js) runs the machine; everything it does goes through the exports used here.
"use strict";

(function () {
    const DISK = "/disk";
    const ASSETS = "/assets";
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d", { alpha: false });
    const notice = document.getElementById("notice");
    const noticeText = document.getElementById("notice-text");
    const restartButton = document.getElementById("restart");

    let M = null; // the module
    let running = false;
    let timer = 0;
    const errors = [];

    // Everything a test or a curious user may ask the page: window.pictavel.
    const page = {
        ready: false,
        exitCode: null,
        sound: { started: false, played: 0, audible: 0 },
        syncs: 0,
        errors,
    };
    window.pictavel = page;
    // "paint", "show", or null once the suite has ended.
    page.program = () => [null, "paint", "show"][M ? M._pictavel_program() : 0];
    // A file of the disk folder, or null.
    page.diskFile = (name) => {
        try {
            return M.FS.readFile(DISK + "/" + name);
        } catch (err) {
            return null;
        }
    };

    function showNotice(text, canRestart) {
        noticeText.textContent = text;
        restartButton.hidden = !canRestart;
        notice.hidden = false;
    }

    // ---- the loop ------------------------------------------------------------------------

    // One turn: the live loop's steps that are due run, and paint what they show. The next
    // turn comes when the loop asks for it, or at once when input comes.
    function step() {
        timer = 0;
        if (!running)
            return;
        ++turn;
        M._pictavel_step(performance.now());
        showUndoButtons();
        if (!running)
            return;
        timer = setTimeout(step, M._pictavel_wake_ms());
    }

    // Input came: a turn at once, in the event's own task, so that what it changes is on
    // the canvas before the browser paints its next frame.
    function wake() {
        if (!running)
            return;
        if (timer)
            clearTimeout(timer);
        step();
    }

    // ---- the canvas ----------------------------------------------------------------------

    // The canvas in device pixels, so that the screen's pixels are sharp at any size.
    function canvasSize() {
        const ratio = window.devicePixelRatio || 1;
        return [Math.max(1, Math.round(canvas.clientWidth * ratio)),
            Math.max(1, Math.round(canvas.clientHeight * ratio))];
    }

    function resize() {
        const [w, h] = canvasSize();
        if (w === canvas.width && h === canvas.height)
            return;
        canvas.width = w;
        canvas.height = h;
        context.fillStyle = "#000";
        context.fillRect(0, 0, w, h);
        if (M && page.ready)
            M._pictavel_resize(w, h);
    }

    // For the benchmark (bench/web_page.js): with page.latency an array, for each pointer
    // move the time from its event to the canvas changed (from the event's time stamp, and
    // from the moment the page handled it) and how many animation frames began in between.
    page.latency = null;
    let turn = 0;
    page.turns = () => turn;
    let frames = 0;
    const countFrames = () => {
        ++frames;
        if (page.latency)
            requestAnimationFrame(countFrames);
    };
    page.measure = () => {
        page.latency = [];
        requestAnimationFrame(countFrames);
    };
    let inputAt = null;
    function noteInput(e) {
        if (page.latency && inputAt === null)
            inputAt = { stamp: e.timeStamp, handled: performance.now(), frames };
    }

    const paint = (rows, width, left, top, x, y, w, h) => {
        const image = new ImageData(new Uint8ClampedArray(rows), width, h);
        context.putImageData(image, left, top + y, x, 0, w, h);
        if (page.latency && inputAt !== null) {
            const now = performance.now();
            page.latency.push({ ms: now - inputAt.stamp, handled_ms: now - inputAt.handled,
                frames: frames - inputAt.frames });
            inputAt = null;
        }
    };

    // Where a pointer event lies on the canvas, in the canvas's own pixels.
    function canvasPoint(e) {
        const box = canvas.getBoundingClientRect();
        return [(e.clientX - box.left) * canvas.width / box.width,
            (e.clientY - box.top) * canvas.height / box.height];
    }

    // ---- the stylus ----------------------------------------------------------------------

    // The primary pointer alone is the stylus: a mouse's left button, a pen's tip and a
    // finger press tablet button 0, a mouse's right button and a pen's barrel button 1.
    const pressed = new Set();
    function tabletButton(e) {
        if (e.button === 0)
            return 0;
        if (e.button === 2)
            return 1;
        return -1;
    }

    canvas.addEventListener("pointerdown", (e) => {
        startSound();
        if (!e.isPrimary || !running)
            return;
        e.preventDefault();
        const button = tabletButton(e);
        if (button < 0)
            return;
        canvas.setPointerCapture(e.pointerId);
        const [x, y] = canvasPoint(e);
        pressed.add(button);
        M._pictavel_pointer_button(x, y, button, 1);
        wake();
    });
    canvas.addEventListener("pointermove", (e) => {
        if (!e.isPrimary || !running)
            return;
        // A mouse button pressed while another is held comes as a move.
        noteInput(e);
        const [x, y] = canvasPoint(e);
        M._pictavel_pointer_move(x, y);
        wake();
    });
    const release = (e) => {
        if (!e.isPrimary || !running)
            return;
        const [x, y] = canvasPoint(e);
        const button = e.type === "pointercancel" ? -1 : tabletButton(e);
        for (const b of [...pressed]) {
            if (button >= 0 && b !== button && e.buttons !== 0)
                continue;
            pressed.delete(b);
            M._pictavel_pointer_button(x, y, b, 0);
        }
        wake();
    };
    canvas.addEventListener("pointerup", release);
    canvas.addEventListener("pointercancel", release);
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());

    // ---- the keyboard ----------------------------------------------------------------------

    // The browser's names of the keys that type no character, as the PC names them.
    const NAMED = {
        Enter: "Enter", Escape: "Esc", Backspace: "Backspace", Tab: "Tab",
        ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
        Home: "Home", End: "End", PageUp: "PgUp", PageDown: "PgDn", Insert: "Ins",
        Delete: "Del",
    };
    for (let i = 1; i <= 10; ++i)
        NAMED["F" + i] = "F" + i;

    function sendName(name) {
        const bytes = M.lengthBytesUTF8(name) + 1;
        const at = M._malloc(bytes);
        M.stringToUTF8(name, at, bytes);
        const taken = M._pictavel_key_name(at);
        M._free(at);
        wake();
        return taken;
    }

    function sendCharacter(text) {
        const code = text.codePointAt(0);
        const taken = M._pictavel_key_character(code);
        wake();
        return taken;
    }

    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z (Cmd+Z and Cmd+Shift+Z on a Mac): "z" or "y", or null
    // for any other key. The letter is the keyboard layout's, as the desktop takes it, or,
    // where the layout has no Latin letters, the key's place.
    function undoLetter(e) {
        if (e.altKey || !(e.ctrlKey || e.metaKey))
            return null;
        const letter = /^[a-z]$/i.test(e.key) ? e.key.toLowerCase()
            : { KeyZ: "z", KeyY: "y" }[e.code];
        if (letter === "z" || (letter === "y" && e.ctrlKey && !e.metaKey))
            return letter;
        return null;
    }

    window.addEventListener("keydown", (e) => {
        startSound();
        if (!running || e.target instanceof HTMLInputElement)
            return;
        if (e.key === "F11") {
            e.preventDefault();
            if (!e.repeat)
                toggleFullscreen();
            return;
        }
        // The undo keys go in their turn to the paint program's easel, or on as keys.
        const letter = undoLetter(e);
        if (letter) {
            e.preventDefault();
            withString(letter === "z" ? "Ctrl-Z" : "Ctrl-Y",
                (name) => M._pictavel_undo_key(name, letter === "y" || e.shiftKey ? 1 : 0));
            wake();
            return;
        }
        // The browser's own shortcuts stay the browser's.
        if (e.ctrlKey || e.metaKey || e.altKey)
            return;
        if (NAMED[e.key]) {
            e.preventDefault();
            sendName(NAMED[e.key]);
        } else if ([...e.key].length === 1) {
            e.preventDefault();
            sendCharacter(e.key);
        }
    });

    // The strip of keys for a touch screen without a keyboard: letters (capitals, or small
    // ones after "abc"), digits, Enter, Backspace, Space and Esc. Its buttons are no part
    // of the canvas, so none of them presses a tablet button.
    const keys = document.getElementById("keys");
    const keysToggle = document.getElementById("keys-toggle");
    let smallLetters = false;
    function buildKeys() {
        let row = null;
        const newRow = () => {
            row = document.createElement("div");
            row.className = "key-row";
            keys.appendChild(row);
        };
        const add = (label, action, wide, name) => {
            const b = document.createElement("button");
            b.type = "button";
            b.textContent = label;
            if (name) {
                b.setAttribute("aria-label", name);
                b.title = name;
            }
            if (wide)
                b.className = "wide";
            // Pressed on pointerdown, so a finger's tap types at once, and never focused,
            // so that the canvas's keys stay the page's.
            b.addEventListener("pointerdown", (e) => {
                e.preventDefault();
                startSound();
                if (running)
                    action(b);
            });
            b.addEventListener("click", (e) => {
                if (e.detail === 0 && running) // a keyboard's Enter on a focused button
                    action(b);
            });
            row.appendChild(b);
            return b;
        };
        const letters = [];
        const letter = (c) => letters.push(add(c, (b) => sendCharacter(b.textContent)));
        newRow();
        add("Esc", () => sendName("Esc"), true);
        for (const c of "1234567890")
            add(c, () => sendCharacter(c));
        add("\u232B", () => sendName("Backspace"), true, "Backspace");
        newRow();
        [..."QWERTYUIOP"].forEach(letter);
        newRow();
        [..."ASDFGHJKL"].forEach(letter);
        add("Enter", () => sendName("Enter"), true);
        newRow();
        const shift = add("abc", (b) => {
            smallLetters = !smallLetters;
            b.textContent = smallLetters ? "ABC" : "abc";
            for (const l of letters)
                l.textContent = smallLetters ? l.textContent.toLowerCase()
                    : l.textContent.toUpperCase();
        }, true);
        shift.title = "Small or capital letters";
        [..."ZXCVBNM"].forEach(letter);
        add("Space", () => sendCharacter(" "), true);
    }
    function showKeys(on) {
        keys.hidden = !on;
        keysToggle.setAttribute("aria-expanded", String(on));
        keysToggle.setAttribute("aria-pressed", String(on));
        requestAnimationFrame(resize);
    }
    keysToggle.addEventListener("click", () => showKeys(keys.hidden));
    // A touch screen gets its keys from the start.
    if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches)
        showKeys(true);

    // ---- undo and redo, and the notes beside the screen ---------------------------------------

    // Undo and Redo for a touch screen: pressed on pointerdown, never focused, as the strip of
    // keys is; usable while the paint program runs.
    const undoButtons = [document.getElementById("undo"), document.getElementById("redo")];
    undoButtons.forEach((b, redo) => {
        const press = () => {
            if (!running)
                return;
            M._pictavel_undo_button(redo);
            wake();
        };
        b.addEventListener("pointerdown", (e) => {
            e.preventDefault();
            startSound();
            press();
        });
        b.addEventListener("click", (e) => {
            if (e.detail === 0) // a keyboard's Enter on a focused button
                press();
        });
    });
    let undoShown = null;
    function showUndoButtons() {
        const painting = running && M._pictavel_program() === 1;
        if (painting === undoShown)
            return;
        undoShown = painting;
        for (const b of undoButtons)
            b.disabled = !painting;
    }

    // A note beside the screen for a while: what undo did, where a picture went. The short
    // ones stand in the page's title too, as the desktop's window has them.
    const noteLine = document.getElementById("note");
    const TITLE = document.title;
    const SHORT_NOTE_MS = 2000;
    let noteTimer = 0;
    function note(text, ms = SHORT_NOTE_MS) {
        noteLine.textContent = text;
        document.title = ms <= SHORT_NOTE_MS ? TITLE + " - " + text : TITLE;
        clearTimeout(noteTimer);
        noteTimer = setTimeout(() => {
            noteLine.textContent = "";
            document.title = TITLE;
        }, ms);
    }
    page.noteText = () => noteLine.textContent;

    // ---- sound -----------------------------------------------------------------------------

    // The browser lets a page sound only after the user has touched it: the speaker starts
    // at the first press or key.
    let audio = null;
    function startSound() {
        if (audio || !M || !window.AudioContext)
            return;
        try {
            audio = new AudioContext({ sampleRate: 48000, latencyHint: "interactive" });
        } catch (err) {
            audio = new AudioContext({ latencyHint: "interactive" });
        }
        audio.audioWorklet.addModule("speaker-worklet.js").then(() => {
            const node = new AudioWorkletNode(audio, "pictavel-speaker", { outputChannelCount: [1] });
            node.connect(audio.destination);
            node.port.onmessage = (e) => {
                page.sound.played = e.data.played;
                page.sound.audible = e.data.audible;
            };
            page.sound.node = node;
            page.sound.started = true;
            if (audio.sampleRate === 48000)
                M._pictavel_sound_on(1);
        }).catch((err) => errors.push("sound: " + err));
        audio.resume();
    }
    // The sound stops (its audio thread rests) once the speaker has been at rest for a while,
    // and starts again with its next sound; the samples of a speaker at rest are not sent.
    const QUIET_MS_BEFORE_PAUSE = 2000;
    const AUDIBLE = 1e-4;
    let lastSoundMs = 0;
    const sound = (samples) => {
        if (!page.sound.node)
            return;
        let audible = false;
        for (let i = 0; i < samples.length && !audible; ++i)
            audible = samples[i] > AUDIBLE || samples[i] < -AUDIBLE;
        const now = performance.now();
        if (audible) {
            lastSoundMs = now;
            if (audio.state === "suspended")
                audio.resume();
        } else if (now - lastSoundMs > QUIET_MS_BEFORE_PAUSE) {
            if (audio.state === "running")
                audio.suspend();
            return;
        }
        page.sound.node.port.postMessage(samples, [samples.buffer]);
    };

    // ---- full screen ------------------------------------------------------------------------

    function toggleFullscreen() {
        if (document.fullscreenElement)
            document.exitFullscreen();
        else
            document.documentElement.requestFullscreen().catch(() => {});
    }
    document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);

    // ---- the disk in the browser's storage ---------------------------------------------------

    // The disk folder is a folder of the module's memory (/disk) kept file by file in
    // IndexedDB, where every tab of the site keeps its copy of the same folder. The store is
    // the one emscripten's IDBFS keeps (the database named after the folder, its object store
    // FILE_DATA with a record { timestamp, mode, contents } under each file's path, and an
    // index of the timestamps), so that the pictures kept by earlier versions of the page are
    // found; a record's timestamp tells one version of a file from another.
    //
    // `known` holds, for each file, the version this tab last had from the store or gave it
    // (its timestamp, with the file's inode in the folder then): what differs between the
    // folder and it is what this tab changed, and only that is written back, each file in a
    // transaction of its own that reads the stored version first. A file made or replaced
    // here goes in unless the store holds a version another tab wrote later than this one; a
    // file deleted here goes out only while the store holds the version this tab deleted.
    // What the other tabs wrote comes in before each directory search and lookup the programs
    // make (DOS waits for it), when another tab says it changed something, and when the page
    // is shown again; a file this tab changed and has not written back is left as it is until
    // its writing has decided. One of these jobs runs at a time, writing first.
    const DB_VERSION = 21;
    const STORE = "FILE_DATA";
    let db = null;
    const known = new Map();
    // New recovered pictures being added: never written over a file another tab stored.
    const createOnly = new Set();
    // Other tabs of the site are told when this one changed the store, and look at it anew.
    const CHANNEL = "pictavel-disk";
    const channel = window.BroadcastChannel ? new BroadcastChannel(CHANNEL) : null;
    if (channel)
        channel.onmessage = () => refreshDisk();

    const pathOf = (name) => DISK + "/" + name;
    const stamp = (t) => (t instanceof Date ? t.getTime() : Number(t));
    // The name of a file the store keeps, from its path: the folder's own files, not the
    // hidden temporaries of a write under way.
    function nameOf(path) {
        if (typeof path !== "string" || !path.startsWith(DISK + "/"))
            return null;
        const name = path.slice(DISK.length + 1);
        return name && !name.startsWith(".") && !name.includes("/") ? name : null;
    }
    function storageFault(err) {
        errors.push("storage: " + (err && err.message ? err.message : err));
    }
    // A transaction's end: `apply` once it completed (a fault there kept as an abort's is),
    // and `then` whichever way it ended, so that the jobs after it always come.
    function whenDone(transaction, apply, then) {
        transaction.oncomplete = () => {
            try {
                apply();
            } catch (err) {
                storageFault(err);
            }
            then();
        };
        transaction.onabort = () => {
            storageFault(transaction.error);
            then();
        };
    }

    // A plain file of the folder as it stands: its inode, modification time and mode.
    function localFile(name) {
        try {
            const st = M.FS.stat(pathOf(name));
            return M.FS.isFile(st.mode) ? { ino: st.ino, ts: st.mtime.getTime(), mode: st.mode }
                : null;
        } catch (err) {
            return null;
        }
    }
    function unchangedHere(name) {
        const k = known.get(name);
        const f = localFile(name);
        return k ? f !== null && f.ino === k.ino && f.ts === k.ts : f === null;
    }

    // A stored version into the folder. A new file takes the name, so that one the program
    // has open goes on reading what it opened.
    function putHere(name, record) {
        const path = pathOf(name);
        const ts = stamp(record.timestamp);
        if (localFile(name))
            M.FS.unlink(path);
        M.FS.writeFile(path, record.contents);
        M.FS.chmod(path, record.mode);
        M.FS.utime(path, ts, ts);
        known.set(name, { ts, ino: localFile(name).ino });
    }
    const isFileRecord = (r) => r && ArrayBuffer.isView(r.contents) && M.FS.isFile(r.mode);

    // A file of the folder as a record to store, with a timestamp later than the version it
    // replaces however close together the two came.
    function recordOf(name) {
        let f = localFile(name);
        const base = known.get(name);
        if (f && base && f.ts <= base.ts) {
            M.FS.utime(pathOf(name), base.ts + 1, base.ts + 1);
            f = localFile(name);
        }
        if (!f)
            return null;
        return { file: f, entry: { timestamp: new Date(f.ts), mode: f.mode,
            contents: M.FS.readFile(pathOf(name)) } };
    }

    // The folder brought up to date with the store in one reading of it: the paths and
    // timestamps from its index, then the records of the versions this tab does not have.
    function refresh(done) {
        let transaction;
        try {
            transaction = db.transaction([STORE], "readonly");
        } catch (err) {
            storageFault(err);
            return done();
        }
        const store = transaction.objectStore(STORE);
        const stored = new Map();
        const fetched = new Map();
        store.index("timestamp").openKeyCursor().onsuccess = (e) => {
            const cursor = e.target.result;
            if (cursor) {
                const name = nameOf(cursor.primaryKey);
                if (name !== null)
                    stored.set(name, stamp(cursor.key));
                cursor.continue();
                return;
            }
            for (const [name, ts] of stored) {
                const k = known.get(name);
                if ((!k || k.ts !== ts) && unchangedHere(name))
                    store.get(pathOf(name)).onsuccess = (g) => fetched.set(name, g.target.result);
            }
        };
        whenDone(transaction, () => {
            for (const [name, record] of fetched) {
                const k = known.get(name);
                if (isFileRecord(record) && !(k && k.ts === stamp(record.timestamp))
                    && unchangedHere(name))
                    putHere(name, record);
            }
            for (const name of [...known.keys()]) {
                if (stored.has(name) || !unchangedHere(name))
                    continue;
                M.FS.unlink(pathOf(name));
                known.delete(name);
            }
        }, done);
    }

    // What this tab changed since it last had the folder from the store or gave it there.
    function changesHere() {
        const changes = [];
        for (const name of M.FS.readdir(DISK)) {
            if (nameOf(pathOf(name)) === null || createOnly.has(name))
                continue;
            const f = localFile(name);
            const k = known.get(name);
            if (f && (!k || k.ino !== f.ino || k.ts !== f.ts))
                changes.push({ name, made: true });
        }
        for (const name of known.keys())
            if (!localFile(name))
                changes.push({ name, made: false });
        return changes;
    }

    function tellOtherTabs() {
        if (channel)
            channel.postMessage("changed");
    }

    // One file made or replaced here into the store, whole in one transaction, unless the
    // store holds a version that another tab wrote later; then that one comes into the folder
    // instead, unless the program has changed the file again meanwhile.
    function writeFile(name, finished) {
        const path = pathOf(name);
        const base = known.get(name);
        const { file, entry } = recordOf(name);
        const transaction = db.transaction([STORE], "readwrite");
        const store = transaction.objectStore(STORE);
        let outcome = "written";
        let theirs = null;
        store.get(path).onsuccess = (e) => {
            const stored = e.target.result;
            const ts = stored ? stamp(stored.timestamp) : null;
            if (ts === file.ts) {
                outcome = "there"; // the picture kept as the page was hidden
            } else if (!stored || (base && ts === base.ts) || ts < file.ts) {
                store.put(entry, path);
            } else {
                outcome = "later there";
                theirs = stored;
            }
        };
        whenDone(transaction, () => {
            if (outcome === "later there") {
                const now = localFile(name);
                if (now && now.ino === file.ino && now.ts === file.ts && isFileRecord(theirs))
                    putHere(name, theirs);
                else
                    known.set(name, { ts: stamp(theirs.timestamp), ino: -1 });
            } else {
                known.set(name, { ts: file.ts, ino: file.ino });
            }
            if (outcome === "written") {
                ++page.syncs;
                tellOtherTabs();
            }
        }, finished);
    }

    // One file deleted here out of the store, while it holds the version this tab deleted: a
    // version another tab wrote since stays, and comes into the folder at the next refresh.
    function deleteFile(name, finished) {
        const path = pathOf(name);
        const base = known.get(name);
        const transaction = db.transaction([STORE], "readwrite");
        const store = transaction.objectStore(STORE);
        let deleted = false;
        store.get(path).onsuccess = (e) => {
            const stored = e.target.result;
            if (stored && stamp(stored.timestamp) === base.ts) {
                store.delete(path);
                deleted = true;
            }
        };
        whenDone(transaction, () => {
            if (known.get(name) === base)
                known.delete(name);
            if (deleted) {
                ++page.syncs;
                tellOtherTabs();
            }
        }, finished);
    }

    function writeBack(done) {
        let changes;
        try {
            changes = changesHere();
        } catch (err) {
            storageFault(err);
            return done();
        }
        let left = changes.length;
        if (left === 0)
            return done();
        const finished = () => {
            if (--left === 0)
                done();
        };
        for (const c of changes) {
            try {
                (c.made ? writeFile : deleteFile)(c.name, finished);
            } catch (err) {
                storageFault(err);
                finished();
            }
        }
    }

    // The jobs on the store, one at a time: the folder written back after the programs
    // changed it, and brought up to date for those who asked (each told when it is).
    let busy = false;
    let writeAsked = false;
    let refreshWaiters = null;
    function nextJob() {
        if (busy || !db)
            return;
        if (writeAsked) {
            writeAsked = false;
            busy = true;
            writeBack(() => {
                busy = false;
                refreshFiles();
                nextJob();
            });
        } else if (refreshWaiters) {
            const waiters = refreshWaiters;
            refreshWaiters = null;
            busy = true;
            refresh(() => {
                busy = false;
                for (const w of waiters)
                    w();
                refreshFiles();
                nextJob();
            });
        }
    }
    function keepDisk() {
        if (!db)
            return;
        writeAsked = true;
        nextJob();
    }
    function refreshDisk(then = null) {
        if (!db) {
            if (then)
                then();
            return;
        }
        (refreshWaiters = refreshWaiters || []).push(then || (() => {}));
        nextJob();
    }
    // DOS's ask (pictavel_js_disk_refresh), made from inside the program's call: 1 when the
    // folder is as up to date as it gets at once (no store, or one that failed there and
    // then), else 0, and the module is told later, with a turn of its own (a turn cannot be
    // taken from inside the program).
    function refreshForDos() {
        let asking = true;
        let answered = false;
        refreshDisk(() => {
            if (asking) {
                answered = true;
                return;
            }
            M._pictavel_disk_refreshed();
            wake();
        });
        asking = false;
        return answered ? 1 : 0;
    }
    const refreshed = () => new Promise((resolve) => refreshDisk(resolve));
    page.kept = () => new Promise((resolve) => {
        const wait = () => (busy || writeAsked || refreshWaiters || storing > 0
            ? setTimeout(wait, 20) : resolve());
        wait();
    });

    // The store opened as IDBFS opens it (made, with its index, where the browser has none).
    function openStore(then) {
        let request;
        try {
            request = indexedDB.open(DISK, DB_VERSION);
        } catch (err) {
            storageFault(err);
            return then();
        }
        request.onupgradeneeded = () => {
            const transaction = request.transaction;
            const store = request.result.objectStoreNames.contains(STORE)
                ? transaction.objectStore(STORE) : request.result.createObjectStore(STORE);
            if (!store.indexNames.contains("timestamp"))
                store.createIndex("timestamp", "timestamp", { unique: false });
        };
        request.onsuccess = () => {
            db = request.result;
            then();
        };
        request.onerror = (e) => {
            storageFault(request.error);
            e.preventDefault();
            then();
        };
    }

    // One file of the folder into the store at once, in a transaction begun and committed in
    // the caller's task: one that a page being left begins still completes, where one begun
    // in a later callback is lost. A file new to the store is added, never written over one
    // of that name that another tab stored meanwhile (then `clashed` is called, if the page
    // is still there); this tab's own earlier version is replaced.
    let storing = 0;
    function storeFileNow(name, clashed) {
        if (!db)
            return;
        const path = pathOf(name);
        const base = known.get(name);
        const record = recordOf(name);
        if (!record)
            return;
        if (!base)
            createOnly.add(name);
        try {
            const transaction = db.transaction([STORE], "readwrite");
            const store = transaction.objectStore(STORE);
            if (base)
                store.put(record.entry, path);
            else
                store.add(record.entry, path);
            ++storing;
            transaction.oncomplete = () => {
                --storing;
                createOnly.delete(name);
                known.set(name, { ts: record.file.ts, ino: record.file.ino });
                ++page.syncs;
                tellOtherTabs();
                refreshFiles();
            };
            transaction.onabort = () => {
                if (transaction.error && transaction.error.name === "ConstraintError") {
                    takeTheirs(name, () => {
                        --storing;
                        clashed();
                    });
                } else {
                    --storing;
                    createOnly.delete(name);
                    storageFault(transaction.error);
                }
            };
            if (transaction.commit)
                transaction.commit();
        } catch (err) {
            createOnly.delete(name);
            storageFault(err);
            keepDisk();
        }
    }

    // Another tab's file of the name a new recovered picture took: theirs comes into the
    // folder in its place, and then `then` keeps the picture again, under a name that is free.
    function takeTheirs(name, then) {
        const settled = () => {
            createOnly.delete(name);
            then();
        };
        let transaction, request;
        try {
            transaction = db.transaction([STORE], "readonly");
            request = transaction.objectStore(STORE).get(pathOf(name));
        } catch (err) {
            storageFault(err);
            return settled();
        }
        whenDone(transaction, () => {
            if (isFileRecord(request.result))
                putHere(name, request.result);
        }, settled);
    }

    // ---- the picture on the easel kept when the page is hidden or left -----------------------

    // The picture goes into the disk folder as RECOVRnn.PIC (web/web_recovery.cpp), and what
    // became of it into the page's local storage, which is written at once, for the page to
    // say at its next start where it went.
    const KEPT = "pictavel.kept";
    const KEPT_NOTE_MS = 20000;
    const KEPT_KINDS = [null, "already", "saved", "failed"];
    let lastKept = "";
    function keepPicture() {
        if (!M || !page.ready)
            return;
        M._pictavel_keep_picture();
        const kind = KEPT_KINDS[M._pictavel_kept_kind()];
        const name = M.UTF8ToString(M._pictavel_kept_name());
        const said = { kind, name, error: M.UTF8ToString(M._pictavel_kept_error()) };
        if (kind === "saved") {
            const bytes = M.FS.readFile(DISK + "/" + name);
            said.size = bytes.length;
            said.crc = crc32(bytes);
        }
        const record = kind ? JSON.stringify(said) : "";
        if (record === lastKept)
            return;
        lastKept = record;
        if (kind === "saved") {
            storeFileNow(name, () => {
                lastKept = "";
                keepPicture();
            });
            refreshFiles();
        }
        try {
            if (kind)
                localStorage.setItem(KEPT, record);
            else
                localStorage.removeItem(KEPT);
        } catch (err) {
            // A browser that keeps no local storage: the picture is kept all the same.
        }
    }
    // Shown again, the page looks at what the other tabs changed meanwhile, so that the next
    // picture it keeps takes a name that is free.
    document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "hidden")
            keepPicture();
        else if (page.ready)
            refreshDisk();
    });

    // What the page kept when it was last left, said once at the next start, as the desktop
    // says it on the terminal when its window is closed; a file that did not reach the
    // browser's storage whole is said to be lost.
    function sayWhatWasKept() {
        let said = null;
        try {
            said = JSON.parse(localStorage.getItem(KEPT) || "null");
            localStorage.removeItem(KEPT);
        } catch (err) {
            return;
        }
        if (!said)
            return;
        const left = "The page was left with a picture on the easel";
        let text;
        if (said.kind === "saved") {
            const bytes = page.diskFile(said.name);
            text = bytes && bytes.length === said.size && crc32(bytes) === said.crc
                ? left + ": it is saved as " + said.name + " (Store, then Load, brings it back)."
                : left + ", and it could not be kept in this browser's storage.";
        } else if (said.kind === "already") {
            text = left + ", saved already as " + said.name + ".";
        } else {
            text = left + ", and it could not be saved: " + said.error;
        }
        note(text, KEPT_NOTE_MS);
    }

    function crc32(bytes) {
        let c = ~0;
        for (let i = 0; i < bytes.length; ++i) {
            c ^= bytes[i];
            for (let k = 0; k < 8; ++k)
                c = c & 1 ? (c >>> 1) ^ 0xEDB88320 : c >>> 1;
        }
        return ~c >>> 0;
    }

    // ---- pictures in and out ------------------------------------------------------------------

    const files = document.getElementById("files");
    const filesToggle = document.getElementById("files-toggle");
    const fileList = document.getElementById("file-list");
    const filesMessage = document.getElementById("files-message");

    function download(name, bytes, type) {
        const url = URL.createObjectURL(new Blob([bytes], { type }));
        const a = document.createElement("a");
        a.href = url;
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 10000);
    }

    // Calls a conversion of the module: its bytes and name, or its reason.
    function withString(text, f) {
        const bytes = M.lengthBytesUTF8(text) + 1;
        const at = M._malloc(bytes);
        M.stringToUTF8(text, at, bytes);
        try {
            return f(at);
        } finally {
            M._free(at);
        }
    }
    function result(ok) {
        if (!ok)
            return { error: M.UTF8ToString(M._pictavel_result_text()) };
        const at = M._pictavel_result_bytes();
        return {
            bytes: M.HEAPU8.slice(at, at + M._pictavel_result_size()),
            name: M.UTF8ToString(M._pictavel_result_text()),
        };
    }

    function diskFiles() {
        return M.FS.readdir(DISK).filter((n) => /^[^.].*\.(pic|png)$/i.test(n)).sort();
    }

    function refreshFiles() {
        if (files.hidden || !M)
            return;
        fileList.textContent = "";
        const names = diskFiles();
        if (names.length === 0) {
            const row = fileList.insertRow();
            row.insertCell().textContent = "No pictures yet: save one with Store (S).";
        }
        for (const name of names) {
            const row = fileList.insertRow();
            const cell = row.insertCell();
            cell.className = "name";
            cell.textContent = name;
            const actions = row.insertCell();
            actions.className = "actions";
            const button = (label, f) => {
                const b = document.createElement("button");
                b.type = "button";
                b.textContent = label;
                b.addEventListener("click", f);
                actions.appendChild(b);
            };
            const bytes = () => M.FS.readFile(DISK + "/" + name);
            if (/\.pic$/i.test(name)) {
                button(".PIC", () => download(name, bytes(), "application/octet-stream"));
                button("PNG", () => {
                    const r = result(withString(name, (at) => M._pictavel_export_png(at)));
                    if (r.error)
                        filesMessage.textContent = name + ": " + r.error;
                    else
                        download(r.name, r.bytes, "image/png");
                });
            } else {
                button("PNG", () => download(name, bytes(), "image/png"));
            }
        }
    }

    function showFiles(on) {
        files.hidden = !on;
        filesToggle.setAttribute("aria-expanded", String(on));
        filesToggle.setAttribute("aria-pressed", String(on));
        if (on) {
            filesMessage.textContent = "";
            refreshFiles();
        }
    }
    filesToggle.addEventListener("click", () => showFiles(files.hidden));
    document.getElementById("files-close").addEventListener("click", () => showFiles(false));

    // An image's pixels as the browser decodes them, with no colour conversion and straight
    // alpha, for the same reduction png2pic makes.
    async function imagePixels(blob) {
        const bitmap = await createImageBitmap(blob,
            { colorSpaceConversion: "none", premultiplyAlpha: "none" });
        const off = new OffscreenCanvas(bitmap.width, bitmap.height);
        const c = off.getContext("2d", { colorSpace: "srgb" });
        c.drawImage(bitmap, 0, 0);
        const data = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
        bitmap.close();
        return { width: off.width, height: off.height, data };
    }

    // The colours of a PNG's palette (PLTE) and their transparency (tRNS), read from its
    // chunks, so a picture of the suite's own colours keeps its colour numbers.
    function pngPalette(bytes) {
        const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        let palette = null, alpha = null, type = -1;
        for (let at = 8; at + 8 <= bytes.length;) {
            const length = view.getUint32(at);
            const kind = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
            const data = bytes.subarray(at + 8, at + 8 + length);
            if (kind === "IHDR" && data.length >= 10)
                type = data[9];
            else if (kind === "PLTE")
                palette = data;
            else if (kind === "tRNS")
                alpha = data;
            else if (kind === "IDAT" || kind === "IEND")
                break;
            at += 12 + length;
        }
        if (type !== 3 || !palette)
            return null;
        const n = Math.floor(palette.length / 3);
        const rgba = new Uint8Array(n * 4);
        for (let i = 0; i < n; ++i) {
            rgba.set(palette.subarray(3 * i, 3 * i + 3), 4 * i);
            rgba[4 * i + 3] = alpha && i < alpha.length ? alpha[i] : 255;
        }
        return rgba;
    }

    function inModule(bytes, f) {
        const at = M._malloc(Math.max(1, bytes.length));
        M.HEAPU8.set(bytes, at);
        try {
            return f(at);
        } finally {
            M._free(at);
        }
    }

    // The picture comes into the disk under a name free in the store too, which another tab
    // may have taken since this one last looked.
    async function openFile(file) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        await refreshed();
        const isPng = bytes.length >= 8 && bytes[0] === 0x89 && bytes[1] === 0x50;
        const isJpeg = bytes.length >= 3 && bytes[0] === 0xFF && bytes[1] === 0xD8;
        let r;
        if (isPng || isJpeg) {
            let image;
            try {
                image = await imagePixels(new Blob([bytes]));
            } catch (err) {
                return file.name + ": the browser cannot read this picture";
            }
            const palette = isPng ? pngPalette(bytes) : null;
            r = result(withString(file.name, (name) => inModule(image.data, (pixels) =>
                inModule(palette || new Uint8Array(0), (colours) =>
                    M._pictavel_import_image(name, pixels, image.width, image.height,
                        colours, palette ? palette.length / 4 : 0)))));
        } else {
            r = result(withString(file.name, (name) => inModule(bytes, (data) =>
                M._pictavel_import_pic(name, data, bytes.length))));
        }
        if (r.error)
            return file.name + ": " + r.error;
        keepDisk();
        return file.name + (r.name.toUpperCase() === file.name.toUpperCase() ? " is on the disk"
            : " is on the disk as " + r.name);
    }

    document.getElementById("open").addEventListener("change", async (e) => {
        const chosen = [...e.target.files];
        e.target.value = "";
        const said = [];
        for (const file of chosen)
            said.push(await openFile(file));
        filesMessage.textContent = said.join("; ");
        refreshFiles();
    });
    page.openFile = openFile;

    // The screen as it is once the folder is up to date, so that the shot takes a number no
    // other tab has taken.
    document.getElementById("shot").addEventListener("click", () => refreshDisk(() => {
        if (!running)
            return;
        const r = result(M._pictavel_screenshot());
        if (r.error) {
            filesMessage.textContent = r.error;
            return;
        }
        keepDisk();
        download(r.name, r.bytes, "image/png");
    }));

    // ---- starting ----------------------------------------------------------------------------

    restartButton.addEventListener("click", () => {
        notice.hidden = true;
        page.exitCode = null;
        running = true;
        M._pictavel_restart(performance.now());
        wake();
    });

    window.addEventListener("error", (e) => errors.push(String(e.message)));

    const ended = (code) => {
        running = false;
        page.exitCode = code;
        keepDisk();
        if (code === 0)
            showNotice("Pictavel has ended.", true);
        else
            showNotice("Pictavel stopped on an error of its own (exit code " + code + ").", true);
    };

    new ResizeObserver(resize).observe(canvas);
    window.addEventListener("pagehide", () => {
        if (!M)
            return;
        keepPicture();
        keepDisk();
    });

    buildKeys();
    createPictavel({
        page: { paint, sound, ended, diskChanged: keepDisk, refreshDisk: refreshForDos, note },
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
    }).then((module) => {
        M = module;
        page.module = module;
        M.FS.mkdir(DISK);
        M.FS.mount(M.FS.filesystems.MEMFS, {}, DISK);
        openStore(() => refreshDisk(() => {
            resize();
            const [w, h] = [canvas.width, canvas.height];
            withString(DISK, (disk) => withString(ASSETS, (assets) =>
                M._pictavel_start(disk, assets, w, h, performance.now())));
            page.ready = true;
            running = true;
            sayWhatWasKept();
            wake();
        }));
    }).catch((err) => {
        errors.push(String(err));
        showNotice("Pictavel could not start in this browser: " + err, false);
    });
})();
