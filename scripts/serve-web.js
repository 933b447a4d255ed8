// Serves the web version's folder on this machine alone (127.0.0.1): GET and HEAD of the
// files in it, index.html for "/", the types a browser needs for each (application/wasm
// for the module), nothing outside the folder. Used by ./run.sh --web and the browser tests.
//   node scripts/serve-web.js FOLDER [PORT]      (PORT 0: any free port)
// It prints the address it serves at, then serves until it is stopped.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".json": "application/json",
};

const root = fs.realpathSync(process.argv[2] || ".");
const port = Number(process.argv[3] || 8080);

const server = http.createServer((request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
    }
    let name;
    try {
        name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch (err) {
        response.writeHead(400).end();
        return;
    }
    if (name.endsWith("/"))
        name += "index.html";
    const file = path.join(root, path.normalize(name));
    fs.realpath(file, (err, real) => {
        if (err || (real !== root && !real.startsWith(root + path.sep))) {
            response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
            return;
        }
        fs.stat(real, (err2, stat) => {
            if (err2 || !stat.isFile()) {
                response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
                return;
            }
            response.writeHead(200, {
                "Content-Type": TYPES[path.extname(real).toLowerCase()] || "application/octet-stream",
                "Content-Length": stat.size,
                "Cache-Control": "no-cache",
            });
            if (request.method === "HEAD")
                response.end();
            else
                fs.createReadStream(real).pipe(response);
        });
    });
});

server.on("error", (err) => {
    console.error(`serve-web: cannot serve at 127.0.0.1:${port}: ${err.message}`);
    process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
});
