#!/usr/bin/env python3
"""A package registry server for tests: 127.0.0.1, a free port, printed as "PORT n".

Seeded from a JSON fixture; answers the registry routes; /__test/ routes inject the next reply
and list the requests recorded so far. Exits on end of stdin or SIGTERM.
"""
import argparse
import base64
import email.parser
import email.policy
import hashlib
import json
import os
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STATE = {"fixture": {}, "injected": [], "requests": [], "shares": {}, "counter": 0}
LOCK = threading.Lock()


def envelope(code, message):
    return json.dumps({"error": {"code": code, "message": message}}).encode()


def package_summary(package):
    return {key: package[key] for key in package if key != "versions"}


def archive_bytes(version):
    if "archiveBase64" in version:
        return base64.b64decode(version["archiveBase64"])
    return version.get("archiveText", "").encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    # Replies -----------------------------------------------------------------
    def reply(self, status, body=b"", headers=None):
        self.send_response(status)
        for name, value in headers or []:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def reply_json(self, status, document):
        self.reply(status, json.dumps(document).encode(), [("Content-Type", "application/json")])

    def reply_injected(self, spec):
        time.sleep(spec.get("delay", 0))
        if spec.get("silence"):
            time.sleep(spec.get("silence"))
            self.close_connection = True
            return
        if spec.get("drop"):
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.close_connection = True
            return
        if spec.get("garbage"):
            self.wfile.write(b"\x00\xffNOT HTTP AT ALL\r\n\r\n")
            self.wfile.flush()
            self.close_connection = True
            return
        if "generate" in spec:
            body = bytes(range(256)) * (spec["generate"] // 256) + bytes(range(spec["generate"] % 256))
        elif "bodyBase64" in spec:
            body = base64.b64decode(spec["bodyBase64"])
        else:
            body = spec.get("body", "").encode()
        given = spec.get("headers", [])
        headers = list(given.items()) if isinstance(given, dict) else [tuple(pair) for pair in given]
        if spec.get("checksum"):
            headers.append(("X-ORV-SHA256", hashlib.sha256(body).hexdigest()))
        drip = spec.get("drip")
        self.send_response(spec.get("status", 200))
        for name, value in headers:
            self.send_header(name, value)
        if not spec.get("noLength"):
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if drip:
            step = spec.get("dripBytes", 1)
            for index in range(0, len(body), step):
                self.wfile.write(body[index:index + step])
                self.wfile.flush()
                time.sleep(drip)
        else:
            self.wfile.write(body)
        self.close_connection = True

    # Requests ----------------------------------------------------------------
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def record(self, body):
        parsed = urllib.parse.urlsplit(self.path)
        entry = {
            "method": self.command,
            "target": self.path,
            "path": parsed.path,
            "query": urllib.parse.parse_qs(parsed.query, keep_blank_values=True),
            "headers": [[name, value] for name, value in self.headers.items()],
            "bodyBase64": base64.b64encode(body).decode(),
        }
        content_type = self.headers.get("Content-Type", "")
        if content_type.startswith("multipart/form-data"):
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
            parts = []
            for part in message.iter_parts():
                payload = part.get_payload(decode=True) or b""
                parts.append({"name": part.get_param("name", header="content-disposition"),
                              "filename": part.get_filename(),
                              "contentType": part.get_content_type(),
                              "bodyBase64": base64.b64encode(payload).decode()})
            entry["multipart"] = parts
        with LOCK:
            STATE["requests"].append(entry)

    def handle_test(self, body):
        if self.path.startswith("/__test/next") and self.command == "POST":
            with LOCK:
                STATE["injected"].append(json.loads(body or b"{}"))
            return self.reply_json(200, {"ok": True})
        if self.path.startswith("/__test/requests"):
            with LOCK:
                return self.reply_json(200, STATE["requests"])
        if self.path.startswith("/__test/reset"):
            with LOCK:
                STATE["requests"].clear()
                STATE["injected"].clear()
            return self.reply_json(200, {"ok": True})
        return self.reply(404, envelope("not_found", "Unknown test route."))

    def dispatch(self):
        body = self.read_body()
        if self.path.startswith("/__test/"):
            return self.handle_test(body)
        self.record(body)
        with LOCK:
            spec = STATE["injected"].pop(0) if STATE["injected"] else None
        if spec is not None:
            return self.reply_injected(spec)
        parsed = urllib.parse.urlsplit(self.path)
        segments = [urllib.parse.unquote(s) for s in parsed.path.split("/")[1:]]
        if segments[:2] != ["api", "v1"]:
            return self.reply(404, envelope("not_found", "No such route."))
        rest = segments[2:]
        if rest and rest[0] == "packages":
            return self.packages(rest[1:], parsed, body)
        if rest and rest[0] == "shares":
            return self.shares(rest[1:], body)
        return self.reply(404, envelope("not_found", "No such route."))

    do_GET = dispatch
    do_POST = dispatch
    do_PUT = dispatch
    do_DELETE = dispatch
    do_PATCH = dispatch
    do_OPTIONS = dispatch
    do_HEAD = dispatch

    # Routes ------------------------------------------------------------------
    def find_package(self, slug):
        for package in STATE["fixture"].get("packages", []):
            if package["slug"].lower() == slug.lower():
                return package
        return None

    def packages(self, rest, parsed, body):
        if not rest and self.command == "GET":
            query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
            text = query.get("q", [""])[0].strip().lower()
            limit = int(query.get("limit", ["20"])[0])
            offset = int(query.get("offset", ["0"])[0])
            found = [package_summary(p) for p in STATE["fixture"].get("packages", [])
                     if text in p["slug"].lower() or text in p.get("displayName", "").lower()]
            page = found[offset:offset + limit]
            pagination = {"limit": limit, "offset": offset}
            if offset + limit < len(found):
                pagination["nextOffset"] = offset + limit
            return self.reply_json(200, {"items": page, "pagination": pagination})
        if not rest and self.command == "POST":
            token = STATE["fixture"].get("publisherToken")
            if self.headers.get("Authorization") != "Bearer %s" % token:
                return self.reply(401, envelope("publisher_auth_required", "A valid publisher token is required."),
                                  [("Content-Type", "application/json")])
            archive = b""
            manifest = {}
            for part in STATE["requests"][-1].get("multipart", []):
                if part["name"] == "archive":
                    archive = base64.b64decode(part["bodyBase64"])
                if part["name"] == "manifest":
                    manifest = json.loads(base64.b64decode(part["bodyBase64"]) or b"{}")
            return self.reply_json(201, {
                "ok": True, "package": manifest.get("name", ""), "namespace": manifest.get("namespace", ""),
                "version": manifest.get("version", ""), "sha256": hashlib.sha256(archive).hexdigest(),
                "sizeBytes": len(archive), "downloadUrl": "https://registry.invalid/download",
                "publishedAt": "2026-01-01T00:00:00Z"})
        package = self.find_package(rest[0]) if rest else None
        if package is None:
            return self.reply(404, envelope("package_not_found", "No package is published under this name."),
                              [("Content-Type", "application/json")])
        if len(rest) == 1:
            versions = [{k: v for k, v in version.items() if k not in ("archiveBase64", "archiveText")}
                        for version in package.get("versions", [])]
            return self.reply_json(200, {"package": package_summary(package), "versions": versions})
        if len(rest) == 3 and rest[2] == "download":
            for version in package.get("versions", []):
                if version["version"] == rest[1]:
                    data = archive_bytes(version)
                    return self.reply(200, data, [
                        ("Content-Type", "application/zip"),
                        ("X-ORV-SHA256", hashlib.sha256(data).hexdigest()),
                        ("Content-Disposition", 'attachment; filename="%s-%s.swlib.zip"' % (package["slug"], rest[1]))])
        return self.reply(404, envelope("version_not_found", "No such version."), [("Content-Type", "application/json")])

    def shares(self, rest, body):
        if not rest and self.command == "POST":
            with LOCK:
                STATE["counter"] += 1
                code = "ABC%03d" % STATE["counter"]
                code = code.replace("0", "Z").replace("1", "Y")
                project = self.headers.get("X-ORV-Share-Format") == "project"
                STATE["shares"][code] = {"format": "project" if project else "basic",
                                         "bodyBase64": base64.b64encode(body).decode()}
            title = self.headers.get("X-ORV-Title", "")
            title = title.encode("latin-1", "replace").decode("utf-8", "replace")
            return self.reply_json(201, {
                "code": code, "title": title, "url": "https://registry.invalid/s/" + code,
                "sha256": hashlib.sha256(body).hexdigest(), "sizeBytes": len(body), "deleteToken": "delete-" + code})
        if len(rest) == 1 and self.command == "GET":
            share = STATE["shares"].get(rest[0]) or STATE["fixture"].get("shares", {}).get(rest[0])
            if share is None:
                return self.reply(404, envelope("share_not_found", "No share has this code."),
                                  [("Content-Type", "application/json")])
            data = base64.b64decode(share["bodyBase64"]) if "bodyBase64" in share else share.get("bodyText", "").encode()
            headers = [("X-ORV-SHA256", hashlib.sha256(data).hexdigest())]
            if share.get("format") == "project":
                headers.append(("X-ORV-Share-Format", "project"))
            if share.get("filename"):
                headers.append(("Content-Disposition", 'attachment; filename="%s"' % share["filename"]))
            return self.reply(200, data, headers)
        return self.reply(404, envelope("not_found", "No such route."))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixture")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    arguments = parser.parse_args()
    if arguments.fixture:
        with open(arguments.fixture, encoding="utf-8") as file:
            STATE["fixture"] = json.load(file)
    ThreadingHTTPServer.request_queue_size = 64
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.handle_error = lambda request, address: None  # clients that hang up are expected
    if arguments.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(arguments.tls[0], arguments.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


if __name__ == "__main__":
    main()
