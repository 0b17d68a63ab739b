#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 with gzip, and prints its address.

    serve.py SITE [--port N] [--mount /prefix=DIR ...] [--port-file FILE]

Port 0 (the default) takes a free one. Each --mount serves DIR under /prefix (the browser
test serves its fixtures and reference pictures that way). Files are gzipped once per
change, in memory, for clients that accept it.
"""
import argparse
import gzip
import http.server
import mimetypes
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".json": "application/json",
    ".data": "application/octet-stream",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css",
    ".png": "image/png",
    ".jpg": "image/jpeg",
}


class Site:
    def __init__(self, root, mounts):
        self.root = os.path.realpath(root)
        self.mounts = [(p.rstrip("/") + "/", os.path.realpath(d)) for p, d in mounts]
        self.zipped = {}
        self.lock = threading.Lock()

    def path_of(self, url_path):
        path = urllib.parse.unquote(url_path.split("?", 1)[0])
        base, rest = self.root, path
        for prefix, folder in self.mounts:
            if path.startswith(prefix):
                base, rest = folder, path[len(prefix) - 1:]
                break
        if rest.endswith("/"):
            rest += "index.html"
        full = os.path.realpath(os.path.join(base, rest.lstrip("/")))
        if full != base and not full.startswith(base + os.sep):
            return None  # outside the served folder
        return full if os.path.isfile(full) else None

    def gzipped(self, full):
        stamp = os.stat(full).st_mtime_ns
        with self.lock:
            hit = self.zipped.get(full)
            if hit and hit[0] == stamp:
                return hit[1]
        with open(full, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=6, mtime=0)
        with self.lock:
            self.zipped[full] = (stamp, body)
        return body


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            pass  # quiet: the page logs what matters

        def do_HEAD(self):
            self.do_GET(body=False)

        def do_GET(self, body=True):
            full = site.path_of(self.path)
            if not full:
                self.send_error(404)
                return
            ext = os.path.splitext(full)[1]
            kind = TYPES.get(ext) or mimetypes.guess_type(full)[0] or "application/octet-stream"
            zip_ok = "gzip" in self.headers.get("Accept-Encoding", "") and ext not in (".png", ".jpg")
            if zip_ok:
                data = site.gzipped(full)
            else:
                with open(full, "rb") as f:
                    data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-cache")
            if zip_ok:
                self.send_header("Content-Encoding", "gzip")
            self.end_headers()
            if body:
                self.wfile.write(data)

    return Handler


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--mount", action="append", default=[], metavar="/PREFIX=DIR")
    ap.add_argument("--port-file", help="also write the port here (for scripts)")
    a = ap.parse_args()
    mounts = []
    for m in a.mount:
        prefix, _, folder = m.partition("=")
        if not prefix.startswith("/") or not folder:
            ap.error("--mount takes /PREFIX=DIR, not " + m)
        mounts.append((prefix, folder))
    if not os.path.isfile(os.path.join(a.site, "index.html")):
        ap.error(a.site + " has no index.html: build it with scripts/web first")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler_for(Site(a.site, mounts)))
    port = server.server_address[1]
    if a.port_file:
        with open(a.port_file + ".new", "w") as f:
            f.write("%d\n" % port)
        os.replace(a.port_file + ".new", a.port_file)
    print("skyfront: serving %s at http://127.0.0.1:%d/" % (a.site, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
