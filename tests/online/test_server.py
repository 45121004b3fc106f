#!/usr/bin/env python3
"""The online tests' own HTTP(S) server on 127.0.0.1.

    test_server.py [--cert CERT.pem --key KEY.pem] [--root FOLDER] [--one-cpu]

It listens on a free port of 127.0.0.1 and writes that port number, alone, as
the first line of its standard output; the tests read it and end the server
by its process id. With a certificate and key it speaks TLS only. Files are
served from the root folder (the current folder by default), which the tests
fill with manifests and archives.

Every request is answered by the first route of ROUTES whose method set holds
the request's method and whose pattern matches the whole request target (the
path with its query; an absolute "http://..." target when the server is used
as a proxy). A handler receives the request handler and the match, and
answers with `reply`. To teach the server new requests, add a function and a
line to ROUTES.

Every request is recorded, before it is answered, in the request log that
"GET /log" returns (JSON, one object per request: method, target, headers,
body length); "DELETE /log" empties it.
"""

import argparse
import base64
import binascii
import json
import os
import re
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = "."
LOG = []
LOG_LOCK = threading.Lock()


def reply(handler, status, body=b"", content_type="text/plain", headers=None):
    """Answers with a status, a body and headers (Content-Length is added)."""
    if isinstance(body, str):
        body = body.encode("utf-8")
    handler.send_response(status)
    handler.send_header("Content-Type", content_type)
    handler.send_header("Content-Length", str(len(body)))
    for name, value in (headers or {}).items():
        handler.send_header(name, value)
    handler.end_headers()
    if handler.command != "HEAD":
        handler.wfile.write(body)


def safe_file(name):
    """The path of a file under the root, or None for a name that leaves it."""
    root = os.path.realpath(ROOT)
    path = os.path.realpath(os.path.join(root, name))
    if not path.startswith(root + os.sep) or not os.path.isfile(path):
        return None
    return path


# ---- handlers -------------------------------------------------------------

def serve_file(handler, match):
    """A file of the root folder; 404 when there is none."""
    path = safe_file(match.group("name"))
    if path is None:
        reply(handler, 404, "no such file")
        return
    with open(path, "rb") as f:
        data = f.read()
    kind = "text/xml" if path.endswith(".xml") else "application/octet-stream"
    reply(handler, 200, data, kind)


def status(handler, match):
    """Answers the status in the path, e.g. /status/401, /status/503."""
    code = int(match.group("code"))
    reply(handler, code, "status %d" % code)


def hang(handler, match):
    """Says nothing for the given milliseconds, then answers 200 "late"."""
    time.sleep(int(match.group("ms")) / 1000.0)
    reply(handler, 200, "late")


def slow(handler, match):
    """Sends the given number of bytes in ten parts over the given milliseconds
    (a last step of the path, a file name, is not read)."""
    size = int(match.group("bytes"))
    pause = int(match.group("ms")) / 1000.0 / 10
    handler.send_response(200)
    handler.send_header("Content-Type", "application/octet-stream")
    handler.send_header("Content-Length", str(size))
    handler.end_headers()
    sent = 0
    for part in range(10):
        count = size // 10 if part < 9 else size - sent
        handler.wfile.write(b"x" * count)
        handler.wfile.flush()
        sent += count
        time.sleep(pause)


def unsized(handler, match):
    """Sends the given number of bytes without telling their size first, in
    two parts with a pause between them, then closes the connection (a last
    step of the path, a file name, is not read)."""
    size = int(match.group("bytes"))
    handler.send_response(200)
    handler.send_header("Content-Type", "application/octet-stream")
    handler.send_header("Connection", "close")
    handler.end_headers()
    handler.wfile.write(b"x" * (size // 2))
    handler.wfile.flush()
    time.sleep(0.25)  # longer than the client's pause between two progress reports
    handler.wfile.write(b"x" * (size - size // 2))
    handler.wfile.flush()
    handler.close_connection = True


def trickle(handler, match):
    """Announces the given number of bytes and sends them one at a time, one
    after each pause of the given milliseconds (a last step of the path, a
    file name, is not read)."""
    size = int(match.group("bytes"))
    pause = int(match.group("ms")) / 1000.0
    handler.send_response(200)
    handler.send_header("Content-Type", "application/octet-stream")
    handler.send_header("Content-Length", str(size))
    handler.end_headers()
    for _ in range(size):
        time.sleep(pause)
        handler.wfile.write(b"x")
        handler.wfile.flush()


def echo(handler, match):
    """The request as JSON: method, target, headers (repeated ones joined by
    ", ") and body."""
    headers = {}
    for name, value in handler.headers.items():
        headers[name] = headers[name] + ", " + value if name in headers else value
    answer = {
        "method": handler.command,
        "target": handler.path,
        "headers": headers,
        "body": handler.body.decode("utf-8", "replace"),
    }
    reply(handler, 200, json.dumps(answer), "application/json")


def read_log(handler, match):
    with LOG_LOCK:
        entries = list(LOG)
    reply(handler, 200, json.dumps(entries), "application/json")


def clear_log(handler, match):
    with LOG_LOCK:
        LOG.clear()
    reply(handler, 200, "cleared")



# ---- the course server's REST service --------------------------------------
# Tokens come from "POST /restservices/authorize/" with Basic authentication;
# every other "/restservices/" request needs "Authorization: Bearer <token>"
# with a token given and not revoked. The tests script it with "PUT /course"
# (a JSON object whose members replace those of COURSE_DEFAULTS), end the
# tokens given so far with "POST /course/revoke" and start afresh, tokens
# forgotten, with "DELETE /course"; none of the three is logged.

COURSE_DEFAULTS = {
    "users": {},              # name -> {"password": text, "id": number}
    "expires_in": "3600",     # given as it stands: a text or a number
    "authorize": None,        # a status that answers every token request instead
    "authorize_delay_ms": 0,  # a pause before each token answer
    "answers": {},            # "METHOD path" or path (without query) -> answers, taken in
                              # turn, the last kept: {"status": n, "body": text, "delay_ms": n}
}
COURSE = {}
COURSE_TOKENS = {"given": [], "revoked": set()}
COURSE_LOCK = threading.Lock()


def course_reset(tokens=True):
    with COURSE_LOCK:
        COURSE.clear()
        COURSE.update(json.loads(json.dumps(COURSE_DEFAULTS)))
        if tokens:
            COURSE_TOKENS["given"] = []
            COURSE_TOKENS["revoked"] = set()


def course_script(handler, match):
    """A new script; the tokens given so far stay as they are."""
    course_reset(tokens=False)
    with COURSE_LOCK:
        COURSE.update(json.loads(handler.body.decode("utf-8") or "{}"))
    reply(handler, 200, "scripted")


def course_clear(handler, match):
    course_reset()
    reply(handler, 200, "cleared")


def course_revoke(handler, match):
    with COURSE_LOCK:
        COURSE_TOKENS["revoked"].update(COURSE_TOKENS["given"])
    reply(handler, 200, "revoked")


def course_json(handler, status, value):
    reply(handler, status, json.dumps(value), "application/json")


def course_bearer_ok(handler):
    header = handler.headers.get("Authorization") or ""
    if not header.startswith("Bearer "):
        return False
    token = header[len("Bearer "):]
    with COURSE_LOCK:
        return token in COURSE_TOKENS["given"] and token not in COURSE_TOKENS["revoked"]


def course_authorize(handler, match):
    with COURSE_LOCK:
        forced = COURSE.get("authorize")
        delay = COURSE.get("authorize_delay_ms", 0)
        users = dict(COURSE.get("users", {}))
        expires = COURSE.get("expires_in")
    if delay:
        time.sleep(delay / 1000.0)
    if forced:
        course_json(handler, int(forced), {"error": "token request refused"})
        return
    header = handler.headers.get("Authorization") or ""
    try:
        name, password = base64.b64decode(header[len("Basic "):]).decode("utf-8").split(":", 1)
    except (ValueError, UnicodeDecodeError, binascii.Error):
        name, password = "", None
    user = users.get(name)
    if not header.startswith("Basic ") or user is None or user.get("password") != password:
        course_json(handler, 401, {"error": "bad credentials"})
        return
    with COURSE_LOCK:
        token = "tok-%d-%s" % (len(COURSE_TOKENS["given"]) + 1, name)
        COURSE_TOKENS["given"].append(token)
    course_json(handler, 200, {"access_token": token, "expires_in": expires})


def course_call(handler, match):
    path = match.group("path")
    with COURSE_LOCK:
        scripted = COURSE.get("answers", {})
        answers = scripted.get(handler.command + " " + path, scripted.get(path))
        answer = None
        if answers:
            answer = answers[0] if len(answers) == 1 else answers.pop(0)
        users = dict(COURSE.get("users", {}))
    answer = answer or {}
    if answer.get("delay_ms"):
        time.sleep(answer["delay_ms"] / 1000.0)
    if "status" not in answer and not course_bearer_ok(handler):
        course_json(handler, 401, {"error": "token not accepted"})
        return
    if "status" in answer:
        reply(handler, int(answer["status"]), answer.get("body", ""), "application/json")
        return
    ids = re.fullmatch(r"/restservices/users/ids/(?P<name>[^/]+)", path)
    if ids:
        name = urllib.parse.unquote(ids.group("name")).lower()
        if name not in users:
            course_json(handler, 404, {"error": "no such user"})
        else:
            course_json(handler, 200, {"name": name, "id": users[name].get("id")})
        return
    course_json(handler, 200, {"method": handler.command, "path": path,
                               "body": handler.body.decode("utf-8", "replace")})


course_reset()

ANY = {"GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"}

# (methods, pattern of the whole request target, handler, logged), first match wins.
ROUTES = [
    ({"GET"}, r"/log", read_log, False),
    ({"DELETE"}, r"/log", clear_log, False),
    ({"GET", "HEAD"}, r"/files/(?P<name>[^?]+)(\?.*)?", serve_file, True),
    (ANY, r"/status/(?P<code>\d{3})(\?.*)?", status, True),
    (ANY, r"/hang/(?P<ms>\d+)(\?.*)?", hang, True),
    ({"GET"}, r"/slow/(?P<bytes>\d+)/(?P<ms>\d+)(/[^/?]+)?", slow, True),
    ({"GET"}, r"/unsized/(?P<bytes>\d+)(/[^/?]+)?", unsized, True),
    ({"GET"}, r"/trickle/(?P<bytes>\d+)/(?P<ms>\d+)(/[^/?]+)?", trickle, True),
    (ANY, r"/echo(/.*)?(\?.*)?", echo, True),
    # As a proxy: the target is an absolute address.
    (ANY, r"http://.*", echo, True),
    # ---- the course server (see "the course server's REST service") ----
    ({"PUT"}, r"/course", course_script, False),
    ({"DELETE"}, r"/course", course_clear, False),
    ({"POST"}, r"/course/revoke", course_revoke, False),
    ({"POST"}, r"/restservices/authorize/", course_authorize, True),
    (ANY, r"(?P<path>/restservices/[^?]*)(\?.*)?", course_call, True),
]


# ---- cloud object store -----------------------------------------------------
# The identity service, object storage and CDN listing of the cloud store,
# held in memory. Tests drive it with "POST /cloud/setup" (a JSON object,
# not logged; every member optional, applied in this order):
#   "reset": true            forget everything (containers, tokens, faults)
#   "user", "key"            the only credentials the identity service takes
#   "region"                 the user's default region ("TEST")
#   "storage_endpoints"      "cloudFiles" endpoints in that region (1)
#   "cdn_endpoints"          "cloudFilesCDN" endpoints in that region (1)
#   "revoke": true           every token issued so far is refused (401)
#   "containers"             {container: {object: text}} added
#   "generate"               {"container", "count", "size"}: objects
#                            "obj-00000".. of that many bytes each
#   "cdn"                    [[container, cdn_uri], ...]: the CDN listing
#   "faults"                 [{"method", "target", "times", "status",
#                              "delay_ms", "etag"}] appended: the next "times"
#                            requests (-1: all) whose method matches ("*" any)
#                            and whose target matches the regex are delayed,
#                            answered with the status, and/or (with
#                            "etag": "wrong") given a wrong ETag
# "GET /cloud/objects" answers {container: {object: text}}.
# Storage lives at /v1/AUTH_test, the CDN management at /cdn.

import base64
import hashlib
import urllib.parse

CLOUD_LOCK = threading.Lock()
CLOUD = {}


def cloud_reset():
    CLOUD.clear()
    CLOUD.update({"user": None, "key": None, "region": "TEST", "storage_endpoints": 1, "cdn_endpoints": 1,
                  "tokens": set(), "issued": 0, "containers": {}, "cdn": [], "faults": []})


cloud_reset()


def cloud_base(handler):
    scheme = "https" if isinstance(handler.request, ssl.SSLSocket) else "http"
    return "%s://127.0.0.1:%d" % (scheme, handler.server.server_address[1])


def cloud_setup(handler, match):
    try:
        setup = json.loads(handler.body.decode("utf-8") or "{}")
    except ValueError:
        reply(handler, 400, "not JSON")
        return
    with CLOUD_LOCK:
        if setup.get("reset"):
            cloud_reset()
        for name in ("user", "key", "region", "storage_endpoints", "cdn_endpoints"):
            if name in setup:
                CLOUD[name] = setup[name]
        if setup.get("revoke"):
            CLOUD["tokens"].clear()
        for container, objects in setup.get("containers", {}).items():
            store = CLOUD["containers"].setdefault(container, {})
            for name, text in objects.items():
                store[name] = text.encode("utf-8")
        generate = setup.get("generate")
        if generate:
            store = CLOUD["containers"].setdefault(generate["container"], {})
            for i in range(generate["count"]):
                store["obj-%05d" % i] = (b"%05d-" % i + b"x" * generate["size"])[:generate["size"]]
        if "cdn" in setup:
            CLOUD["cdn"] = [tuple(entry) for entry in setup["cdn"]]
        CLOUD["faults"].extend(setup.get("faults", []))
    reply(handler, 200, "ok")


def cloud_objects(handler, match):
    with CLOUD_LOCK:
        answer = {c: {n: v.decode("utf-8", "replace") for n, v in objects.items()}
                  for c, objects in CLOUD["containers"].items()}
    reply(handler, 200, json.dumps(answer), "application/json")


def cloud_fault(handler):
    """The fault this request meets (taken off when used up), or None."""
    with CLOUD_LOCK:
        for fault in CLOUD["faults"]:
            method = fault.get("method", "*")
            if method not in ("*", handler.command) or not re.search(fault.get("target", ""), handler.path):
                continue
            times = fault.get("times", 1)
            if times > 0:
                fault["times"] = times - 1
                if times == 1:
                    CLOUD["faults"].remove(fault)
            elif times == 0:
                continue
            return dict(fault)
    return None


def cloud_apply_fault(handler):
    """Delays the request or answers it as its fault says; True when answered."""
    fault = cloud_fault(handler)
    if fault is None:
        return None, False
    if fault.get("delay_ms"):
        time.sleep(fault["delay_ms"] / 1000.0)
    if fault.get("status"):
        reply(handler, fault["status"], "fault %d" % fault["status"])
        return fault, True
    return fault, False


def cloud_identity(handler, match):
    fault, answered = cloud_apply_fault(handler)
    if answered:
        return
    try:
        credentials = json.loads(handler.body.decode("utf-8"))["auth"]["RAX-KSKEY:apiKeyCredentials"]
    except (ValueError, KeyError, TypeError):
        reply(handler, 400, "bad identity request")
        return
    base = cloud_base(handler)
    with CLOUD_LOCK:
        if CLOUD["user"] is None or credentials.get("username") != CLOUD["user"] \
                or credentials.get("apiKey") != CLOUD["key"]:
            reply(handler, 401, "unknown user")
            return
        CLOUD["issued"] += 1
        token = "token-%d-%s" % (CLOUD["issued"], base64.b16encode(os.urandom(8)).decode().lower())
        CLOUD["tokens"].add(token)
        region = CLOUD["region"]
        storage = [{"region": region, "publicURL": base + "/v1/AUTH_test"}] * CLOUD["storage_endpoints"]
        cdn = [{"region": region, "publicURL": base + "/cdn"}] * CLOUD["cdn_endpoints"]
    catalogue = [
        {"name": "cloudFiles",
         "endpoints": [{"region": "ELSEWHERE", "publicURL": base + "/v1/AUTH_elsewhere"}] + storage},
        {"name": "cloudFilesCDN", "endpoints": cdn},
    ]
    answer = {"access": {"token": {"id": token, "expires": "2099-01-01T00:00:00Z"},
                         "user": {"name": credentials.get("username"), "RAX-AUTH:defaultRegion": region},
                         "serviceCatalog": catalogue}}
    reply(handler, 200, json.dumps(answer), "application/json")


def cloud_authorised(handler):
    with CLOUD_LOCK:
        if handler.headers.get("X-Auth-Token") in CLOUD["tokens"]:
            return True
    reply(handler, 401, "token refused")
    return False


def cloud_listing(handler, container, query):
    objects = CLOUD["containers"].get(container)
    if objects is None:
        reply(handler, 404, "no such container")
        return
    prefix = query.get("prefix", [""])[0]
    marker = query.get("marker", [""])[0]
    limit = int(query.get("limit", ["10000"])[0])
    names = sorted(n for n in objects if n.startswith(prefix) and n > marker)[:limit]
    entries = [{"name": n, "bytes": len(objects[n]), "hash": hashlib.md5(objects[n]).hexdigest()} for n in names]
    reply(handler, 200, json.dumps(entries), "application/json")


def cloud_storage(handler, match):
    fault, answered = cloud_apply_fault(handler)
    if answered or not cloud_authorised(handler):
        return
    path, _, raw_query = handler.path.partition("?")
    query = urllib.parse.parse_qs(raw_query, keep_blank_values=True)
    rest = path[len("/v1/AUTH_test"):]
    parts = rest[1:].split("/", 1) if rest.startswith("/") else []
    container = urllib.parse.unquote(parts[0]) if parts else None
    name = urllib.parse.unquote(parts[1]) if len(parts) > 1 else None
    command = handler.command
    with CLOUD_LOCK:
        containers = CLOUD["containers"]
        if container is None:
            if command == "DELETE" and "bulk-delete" in query:
                deleted = missing = 0
                for line in handler.body.decode("utf-8").split("\n"):
                    if not line:
                        continue
                    c, _, n = urllib.parse.unquote(line).lstrip("/").partition("/")
                    if n in containers.get(c, {}):
                        del containers[c][n]
                        deleted += 1
                    else:
                        missing += 1
                reply(handler, 200, json.dumps({"Number Deleted": deleted, "Number Not Found": missing,
                                                "Errors": []}), "application/json")
            else:
                reply(handler, 405, "not here")
        elif name is None:
            if command == "GET":
                cloud_listing(handler, container, query)
            elif command == "HEAD":
                if container not in containers:
                    reply(handler, 404)
                else:
                    reply(handler, 204, headers={"X-Container-Object-Count": str(len(containers[container]))})
            elif command == "PUT":
                containers.setdefault(container, {})
                reply(handler, 201)
            else:
                reply(handler, 405, "not here")
        elif command == "PUT":
            source = handler.headers.get("X-Copy-From")
            if source is not None:
                c, _, n = urllib.parse.unquote(source).lstrip("/").partition("/")
                if n not in containers.get(c, {}):
                    reply(handler, 404, "no such source")
                    return
                data = containers[c][n]
            else:
                data = handler.body
            containers.setdefault(container, {})[name] = data
            reply(handler, 201, headers={"ETag": hashlib.md5(data).hexdigest()})
        elif command in ("GET", "HEAD"):
            data = containers.get(container, {}).get(name)
            if data is None:
                reply(handler, 404, "no such object")
                return
            etag = hashlib.md5(data).hexdigest()
            if fault and fault.get("etag") == "wrong":
                etag = hashlib.md5(data + b"!").hexdigest()
            reply(handler, 200, data, "text/plain", {"ETag": etag})
        elif command == "DELETE":
            if containers.get(container, {}).pop(name, None) is None:
                reply(handler, 404, "no such object")
            else:
                reply(handler, 204)
        else:
            reply(handler, 405, "not here")


def cloud_cdn(handler, match):
    fault, answered = cloud_apply_fault(handler)
    if answered or not cloud_authorised(handler):
        return
    with CLOUD_LOCK:
        entries = [{"name": c, "cdn_uri": uri, "cdn_enabled": True} for c, uri in CLOUD["cdn"]]
    reply(handler, 200, json.dumps(entries), "application/json")


ROUTES.extend([
    ({"POST"}, r"/cloud/setup", cloud_setup, False),
    ({"GET"}, r"/cloud/objects", cloud_objects, False),
    ({"POST"}, r"/v2\.0/tokens", cloud_identity, True),
    (ANY, r"/v1/AUTH_test([/?].*)?", cloud_storage, True),
    ({"GET"}, r"/cdn/v1/AUTH_test/[^?]*\?format=json", cloud_cdn, True),
])


# ---- the server -----------------------------------------------------------

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes: without this the body
    # waits for the client's delayed acknowledgement (some 40 ms).
    # Headers and body leave in separate writes: without this each answer
    # would wait for the client's delayed acknowledgement (about 40 ms).
    disable_nagle_algorithm = True

    def setup(self):
        super().setup()
        if isinstance(self.request, ssl.SSLSocket):
            self.request.do_handshake()

    def log_message(self, format, *args):
        pass  # quiet

    def dispatch(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length > 0 and hasattr(socket, "TCP_QUICKACK"):
            # Clients send the body once the headers are acknowledged:
            # acknowledge them now rather than some 40 ms later.
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        self.body = self.rfile.read(length) if length > 0 else b""
        for methods, pattern, handler, logged in ROUTES:
            match = re.fullmatch(pattern, self.path)
            if self.command in methods and match:
                if logged:
                    entry = {
                        "method": self.command,
                        "target": self.path,
                        "headers": dict(self.headers.items()),
                        "length": len(self.body),
                    }
                    with LOG_LOCK:
                        LOG.append(entry)
                try:
                    handler(self, match)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    self.close_connection = True
                return
        reply(self, 404, "no route")

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = dispatch


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that gives up (or refuses the certificate) is no error here


def main():
    global ROOT
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--root", default=".")
    parser.add_argument("--one-cpu", action="store_true",
                        help="run every thread on one processor: threads that take turns at the interpreter"
                             " lock on several processors spend several times the processor time per request")
    args = parser.parse_args()
    ROOT = args.root
    if args.one_cpu and hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})

    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        # The handshake runs in the request's own thread, so a client that
        # stalls cannot hold up the others.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
