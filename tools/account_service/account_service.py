#!/usr/bin/env python3
"""A local stand-in for the account and update service, for tests and for
running the program on a machine without the real service.

It listens on loopback only, checks the "sign" of every /v1/ request (the
signed parameters' keys and values in key order, then the shared suffix,
SHA-1, upper-case hex) and answers from a scenario file. Each request is
reported as one JSON line (on stdout, or in the --log file) that tests read:
path, whether the sign was right, whether an "Authorization" header came and
a SHA-256 of its value (never the value itself).

    account_service.py --suffix <24 characters> [--port 0] [--script s.json]
                       [--log requests.jsonl]

The first line on stdout is "listening http://127.0.0.1:<port>".

Scenario file (every key optional; "{base}" inside any reply text becomes
this server's own address):

    {
      "support_config": {...},          reply of /v1/GetSupportConfig
      "download": {...},                reply of /v1/GetDownload
      "files": {"group.png": {"path": "/abs/file", "type": "image/png"}},
                                        served as /files/<name>
      "status": {"/v1/GetSupportConfig": 500},
                                        answer a path with this HTTP status
      "hang": ["/files/slow.png"],      accept and never answer
      "redirect": {"/files/old.png": "{base}/files/new.png"}
                                        answer with a 302 to the address
    }

More endpoints are added with the @route decorator below: a handler gets
the request and the parsed query and returns (status, content type, body).
"""

import argparse
import hashlib
import http.server
import json
import socket
import sys
import threading
import urllib.parse

ROUTES = {}
# Query keys outside the signature, per path (the phone-app link's "key").
UNSIGNED_KEYS = {"/v1/GetDownload": {"key"}}


def route(path):
    def register(handler):
        ROUTES[path] = handler
        return handler

    return register


def sign(parameters, suffix):
    text = "".join(key + parameters[key] for key in sorted(parameters)) + suffix
    return hashlib.sha1(text.encode("utf-8")).hexdigest().upper()


def json_reply(value, status=200):
    return status, "application/json", json.dumps(value).encode("utf-8")


@route("/v1/GetSupportConfig")
def support_config(server, request, query):
    default = {"code": 200001, "data": {"email": "support@example.test"}}
    return json_reply(server.reply_object("support_config", default))


@route("/v1/GetDownload")
def download_link(server, request, query):
    default = {"code": 200001, "data": {"file_url": "{base}/files/app.apk"}}
    return json_reply(server.reply_object("download", default))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, suffix, script, log):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, Handler)
        self.suffix = suffix
        self.script = script
        self.log = log
        self.log_lock = threading.Lock()
        self.stopping = threading.Event()
        host, port = self.server_address[:2]
        self.base = "http://%s:%d" % ("[%s]" % host if ":" in host else host, port)

    def reply_object(self, name, default):
        text = json.dumps(self.script.get(name, default))
        return json.loads(text.replace("{base}", self.base))

    def record(self, entry):
        line = json.dumps(entry, sort_keys=True)
        with self.log_lock:
            self.log.write(line + "\n")
            self.log.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass  # the JSON lines are the log

    def do_GET(self):
        server = self.server
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        entry = {"method": "GET", "path": path, "query_keys": sorted(query)}
        authorization = self.headers.get("Authorization")
        entry["authorization"] = authorization is not None
        if authorization:
            entry["authorization_sha256"] = hashlib.sha256(
                authorization.encode("utf-8")).hexdigest()
        if path.startswith("/v1/"):
            given = query.pop("sign", None)
            for key in UNSIGNED_KEYS.get(path, ()):
                query.pop(key, None)
            entry["sign_ok"] = given is not None and given == sign(query, server.suffix)
        if path in server.script.get("hang", []):
            entry["hang"] = True
            server.record(entry)
            server.stopping.wait()
            return
        status = server.script.get("status", {}).get(path)
        redirect = server.script.get("redirect", {}).get(path)
        if redirect is not None and entry.get("sign_ok") is not False:
            entry["status"] = 302
            server.record(entry)
            self.send_response(302)
            self.send_header("Location", redirect.replace("{base}", server.base))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if entry.get("sign_ok") is False:
            reply = json_reply({"code": 4003, "msg": "bad sign"}, 403)
        elif status is not None:
            reply = json_reply({"code": status}, status)
        elif path in ROUTES:
            reply = ROUTES[path](server, self, query)
        elif path.startswith("/files/"):
            reply = self.file_reply(path[len("/files/"):])
        else:
            reply = json_reply({"code": 404}, 404)
        entry["status"] = reply[0]
        server.record(entry)
        self.send(*reply)

    def file_reply(self, name):
        served = self.server.script.get("files", {}).get(name)
        if served is None:
            return json_reply({"code": 404}, 404)
        with open(served["path"], "rb") as source:
            body = source.read()
        return 200, served.get("type", "application/octet-stream"), body

    def send(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host", default="127.0.0.1",
                        help="loopback address to listen on")
    parser.add_argument("--port", type=int, default=0, help="0: a free port")
    parser.add_argument("--suffix", required=True,
                        help="the 24-character signing suffix")
    parser.add_argument("--script", help="scenario file (JSON)")
    parser.add_argument("--log", help="file for the request lines (default stdout)")
    args = parser.parse_args()
    if args.host not in ("127.0.0.1", "::1", "localhost"):
        parser.error("the stand-in service listens on loopback only")
    if len(args.suffix) != 24:
        parser.error("the signing suffix has 24 characters")
    script = {}
    if args.script:
        with open(args.script, encoding="utf-8") as source:
            script = json.load(source)
    log = open(args.log, "a", encoding="utf-8") if args.log else sys.stdout
    server = Server((args.host, args.port), args.suffix, script, log)
    print("listening " + server.base, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
