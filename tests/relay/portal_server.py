"""A stand-in portal over loopback HTTPS for the relay tests.

Usage: portal_server.py <work-dir> <portal-host> <openssl>

Makes a test certificate authority, a second unrelated one and a server
certificate for <portal-host> and other.harrowdel.test with the <openssl> CLI in
<work-dir>, then serves on 127.0.0.1 and prints "READY <port>". Each path picks
a behaviour (see ROUTES); responses are written byte for byte so that tests
control every header.
"""

import functools
import gzip
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

OTHER_HOST = "other.harrowdel.test"
PATTERN = bytes(i % 251 for i in range(251 * 4000))  # repeats seamlessly
PAIR = threading.Barrier(2)


OPENSSL = "openssl"


def openssl(*args, cwd):
    subprocess.run([OPENSSL, *args], cwd=cwd, check=True, capture_output=True)


def make_ca(cwd, name):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
            "-subj", "/CN=" + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=cwd)


def make_certificates(cwd, host):
    make_ca(cwd, "ca")
    make_ca(cwd, "other-ca")
    openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=" + host, cwd=cwd)
    with open(os.path.join(cwd, "server.ext"), "w") as ext:
        ext.write(f"subjectAltName=DNS:{host},DNS:{OTHER_HOST}\n"
                  "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext", cwd=cwd)


class Portal(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __getattr__(self, name):
        # Every method, known or not, goes to the same router.
        if name.startswith("do_"):
            return self.route
        raise AttributeError(name)

    def log_message(self, *args):
        pass

    # -- writing ---------------------------------------------------------

    def send(self, status, headers=(), body=b"", length=True):
        head = [f"HTTP/1.1 {status} Test".encode()]
        head += [h if isinstance(h, bytes) else h.encode() for h in headers]
        if length and body is not None:
            head.append(f"Content-Length: {len(body)}".encode())
        head.append(b"Connection: close")
        self.wfile.write(b"\r\n".join(head) + b"\r\n\r\n")
        if body and self.command != "HEAD":
            self.wfile.write(body)
        self.close_connection = True

    def read_body(self):
        length = self.headers.get("Content-Length")
        return None if length is None else self.rfile.read(int(length))

    # -- behaviours ------------------------------------------------------

    def route(self):
        url = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        parts = url.path.strip("/").split("/")
        if parts[0] in ("api", ".netlify") and len(parts) > 1:
            parts = parts[1:]  # pages reach the same behaviours below their portal paths
        handler = ROUTES.get(parts[0], Portal.echo)
        handler(self, parts[1:], query)

    def echo(self, _parts, _query):
        body = self.read_body()
        record = {
            "method": self.command,
            "target": self.path,
            "version": self.request_version,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": None if body is None else body.decode("utf-8", "replace"),
            "tls": self.connection.version(),
            "port": self.client_address[1],
        }
        self.send(200, ["Content-Type: application/json"], json.dumps(record).encode())

    def status(self, parts, query):
        code = int(parts[0])
        if code in (204, 304):
            self.send(code, [f"X-Status: {code}"], b"", length=False)
        else:
            self.send(code, [f"X-Status: {code}"], f"status {code}".encode())

    def redirect(self, parts, query):
        """/redirect/<code>?to=<location>: one redirect; no `to`, no location."""
        self.read_body()
        location = [f"Location: {query['to']}"] if "to" in query else []
        self.send(int(parts[0]), location, b"moved on")

    def hop(self, parts, query):
        """/hop/<code>/<n>: n redirects in a row, then the echo."""
        code, left = int(parts[0]), int(parts[1])
        if left == 0:
            return self.echo(parts, query)
        self.read_body()
        self.send(code, [f"Location: /hop/{code}/{left - 1}"], b"moved on")

    def gzip(self, parts, query):
        encoding = query.get("enc", "gzip")
        self.send(200, [f"Content-Encoding: {encoding}", "Content-Type: text/plain"],
                  gzip.compress(b"hello gzip " * 1000))

    def gzip_corrupt(self, parts, query):
        self.send(200, ["Content-Encoding: gzip"], gzip.compress(b"x" * 100)[:10] + b"\xff" * 40)

    def gzip_truncated(self, parts, query):
        whole = gzip.compress(bytes(PATTERN[:100000]))
        self.send(200, ["Content-Encoding: gzip"], whole[: len(whole) // 2])

    def gzip_bomb(self, parts, query):
        self.send(200, ["Content-Encoding: gzip"], bomb())

    def big(self, parts, query):
        """/big?n=<bytes>&framing=length|close: the repeating pattern."""
        size = int(query["n"])
        framing = query.get("framing", "length")
        head = "HTTP/1.1 200 Test\r\nConnection: close\r\n"
        if framing == "length":
            head += f"Content-Length: {size}\r\n"
        self.wfile.write((head + "\r\n").encode())
        sent = 0
        try:
            while sent < size:
                piece = PATTERN[: min(len(PATTERN), size - sent)]
                self.wfile.write(piece)
                sent += len(piece)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client stopped reading at its limit
        self.close_connection = True

    def broken(self, parts, query):
        self.wfile.write(b"HTTP/1.1 200 Test\r\nContent-Length: 1000\r\n\r\n0123456789")
        self.wfile.flush()
        self.connection.shutdown(socket.SHUT_RDWR)
        self.close_connection = True

    def malformed(self, parts, query):
        self.wfile.write(b"this is not HTTP\r\n\r\n")
        self.close_connection = True

    def odd_headers(self, parts, query):
        self.send(200, [
            b"Set-Cookie: a=1",
            b"Set-Cookie: b=2",
            b"X-Utf8: Gr\xc3\xbc\xc3\x9fe",
            b"X-Latin: caf\xe9",
            b"X-Pad: \t padded value \t",
            b"X-Mixed-Case: Mixed",
            b"x-dup: first",
            b"X-DUP: second",
            b"X-Late: \xc3\xbc",
            b"X-Late: plain",
            b"X-Empty:",
        ], b"odd")

    def set_cookie(self, parts, query):
        self.send(200, ["Set-Cookie: session=secret; Path=/"], b"cookie set")

    def pair(self, parts, query):
        """Answers only once a second request is waiting here at the same time."""
        try:
            PAIR.wait(timeout=10)
            self.send(200, [], b"paired")
        except threading.BrokenBarrierError:
            self.send(503, [], b"alone")


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Refused handshakes and dropped connections are what some tests are about.
        if not isinstance(sys.exc_info()[1], (ssl.SSLError, ConnectionError)):
            super().handle_error(request, client_address)


ROUTES = {
    "echo": Portal.echo,
    "status": Portal.status,
    "redirect": Portal.redirect,
    "hop": Portal.hop,
    "gzip": Portal.gzip,
    "gzip-corrupt": Portal.gzip_corrupt,
    "gzip-truncated": Portal.gzip_truncated,
    "gzip-bomb": Portal.gzip_bomb,
    "big": Portal.big,
    "broken": Portal.broken,
    "malformed": Portal.malformed,
    "odd-headers": Portal.odd_headers,
    "set-cookie": Portal.set_cookie,
    "pair": Portal.pair,
}

@functools.cache
def bomb():
    """70,000,000 zero bytes, gzip-compressed to a few dozen kilobytes."""
    return gzip.compress(bytes(70_000_000), compresslevel=9)


def exit_with_parent(parent):
    """A test process that crashes leaves no server behind."""
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    global OPENSSL
    work_dir, host, OPENSSL = sys.argv[1:4]
    make_certificates(work_dir, host)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(work_dir, "server.pem"), os.path.join(work_dir, "server.key"))
    server = Server(("127.0.0.1", 0), Portal)
    # The handshake runs in the request's thread, so one slow client holds up nobody.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=exit_with_parent, args=(os.getppid(),), daemon=True).start()
    print(f"READY {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
