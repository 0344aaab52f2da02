#!/usr/bin/env python3
"""HTTP/1.1 test server for the online client's tests.

Listens on 127.0.0.1 on a free port, prints the port on its first line of
output, and serves until its standard input closes. It plays the save
server, the static server and a proxy (it accepts full-URL request targets
and routes them by path). Paths:

  /echo           200, the raw request as received, length-framed
  /length         200 with five body bytes; the connection stays open
  /chunked        chunked with an extension and a trailer
  /continue       a 100 reply, then 200 with two bytes
  /unframed       200 without framing, a body, then close
  /nostatus       a status line without a blank
  /closemid       a length of 100, ten bytes, then close
  /huge-length    a Content-Length of 2^31
  /huge-chunk     a chunk size of ffffffff
  /huge-line      a header line of 1 MB
  /slow           the reply after two seconds
  /silent         never answers
  /connection     200, the number of this connection; stays open
  /status/N       status N, body "status N"
  /__set__/P?status=S&body=B&delay=D&trickle=T   later requests of path P
                  get status S and body B (percent-encoded; body "-" means
                  no body at all), after D seconds (default 0); with T above
                  0 the reply goes out one byte every T seconds
  /__set__/P?raw=B    later requests of path P get the bytes B
                  (percent-encoded) as they are, then the connection closes
  /__unset__/P    path P answers as it did before any /__set__/P
  /__last__       the raw bytes of the last request not made to /__*
  /raw?r=B        the bytes B (percent-encoded) as they are, then close
  /Login.api      the save server's sign-in: user "alice" with password
                  "sesame" gets "OK 1234 key5678 3 MOD", any other name or
                  password "Incorrect username or password"
"""
import hashlib
import socket
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
canned = {}
last_request = [b""]
connection_count = [0]


def read_request(conn, pending):
    """(raw request bytes, rest) or (None, rest) when the peer closed."""
    while b"\r\n\r\n" not in pending:
        data = conn.recv(65536)
        if not data:
            return None, pending
        pending += data
    head, rest = pending.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        data = conn.recv(65536)
        if not data:
            return None, pending
        rest += data
    return head + b"\r\n\r\n" + rest[:length], rest[length:]


def target_path(raw):
    target = raw.split(b" ", 2)[1].decode("latin-1")
    if target.startswith("http://"):
        slash = target.find("/", 7)
        target = target[slash:] if slash >= 0 else "/"
    return target


LOGIN_USERS = {"alice": "sesame"}


def header_value(raw, wanted):
    for line in raw.split(b"\r\n\r\n", 1)[0].split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == wanted:
            return value.strip().decode("latin-1")
    return None


def login_reply(raw):
    """The sign-in answer: X-Auth-Hash is md5(user '-' md5(password))."""
    user = header_value(raw, b"x-auth-user")
    given = header_value(raw, b"x-auth-hash")
    password = LOGIN_USERS.get(user or "")
    if password is not None and given is not None:
        digest = hashlib.md5(password.encode()).hexdigest()
        expected = hashlib.md5(("%s-%s" % (user, digest)).encode()).hexdigest()
        if given == expected:
            return b"OK 1234 key5678 3 MOD"
    return b"Incorrect username or password"


def reply(status, body, extra=b""):
    return (b"HTTP/1.1 %d X\r\n" % status + extra +
            b"Content-Length: %d\r\n\r\n" % len(body) + body)


def answer(conn, raw, number):
    """Sends the reply; False when the connection is to close."""
    target = target_path(raw)
    path, _, query = target.partition("?")
    if path.startswith("/__set__/"):
        # latin-1 keeps every percent-encoded byte as it is: bodies may be binary.
        q = urllib.parse.parse_qs(query, keep_blank_values=True, encoding="latin-1")
        body = q.get("body", [""])[0]
        raw = q["raw"][0].encode("latin-1") if "raw" in q else None
        with lock:
            canned[path[len("/__set__"):]] = (int(q.get("status", ["200"])[0]), body,
                                              float(q.get("delay", ["0"])[0]),
                                              float(q.get("trickle", ["0"])[0]), raw)
        conn.sendall(reply(200, b""))
        return True
    if path.startswith("/__unset__/"):
        with lock:
            canned.pop(path[len("/__unset__"):], None)
        conn.sendall(reply(200, b""))
        return True
    if path == "/__last__":
        with lock:
            body = last_request[0]
        conn.sendall(reply(200, body))
        return True
    with lock:
        last_request[0] = raw
        entry = canned.get(path)
    if entry is not None:
        status, body, delay, trickle, raw = entry
        time.sleep(delay)
        if raw is not None:
            conn.sendall(raw)
            return False
        if body == "-":
            data = b"HTTP/1.1 %d X\r\nContent-Length: 0\r\n\r\n" % status
        else:
            data = reply(status, body.encode("latin-1"))
        if trickle <= 0:
            conn.sendall(data)
            return True
        for i in range(len(data)):
            conn.sendall(data[i:i + 1])
            time.sleep(trickle)
        return True
    if path == "/raw":
        # Reply shapes the client must refuse or read with care.
        conn.sendall(urllib.parse.unquote_to_bytes(query.partition("r=")[2]))
        return False
    if path == "/echo":
        conn.sendall(reply(200, raw))
    elif path == "/length":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
    elif path == "/chunked":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     b"4;name=value\r\nWiki\r\n5\r\npedia\r\n1a\r\n"
                     b"abcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: yes\r\n\r\n")
    elif path == "/continue":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n"
                     b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
    elif path == "/unframed":
        conn.sendall(b"HTTP/1.1 200 OK\r\n\r\nbody without framing")
        return False
    elif path == "/nostatus":
        conn.sendall(b"HTTP/1.1200\r\nContent-Length: 0\r\n\r\n")
    elif path == "/closemid":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789")
        return False
    elif path == "/huge-length":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nxyz")
    elif path == "/huge-chunk":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     b"ffffffff\r\nxyz")
    elif path == "/huge-line":
        conn.sendall(b"HTTP/1.1 200 OK\r\nX-Long: " + b"a" * (1 << 20) +
                     b"\r\nContent-Length: 2\r\n\r\nok")
    elif path == "/slow":
        time.sleep(2)
        conn.sendall(reply(200, b"late"))
    elif path == "/silent":
        time.sleep(30)
        return False
    elif path == "/connection":
        conn.sendall(reply(200, b"%d" % number))
    elif path == "/Login.api":
        conn.sendall(reply(200, login_reply(raw)))
    elif path.startswith("/status/"):
        code = int(path[len("/status/"):])
        conn.sendall(reply(code, b"status %d" % code))
    else:
        conn.sendall(reply(404, b"no such path"))
    return True


def serve_connection(conn):
    with lock:
        connection_count[0] += 1
        number = connection_count[0]
    pending = b""
    try:
        while True:
            raw, pending = read_request(conn, pending)
            if raw is None or not answer(conn, raw, number):
                break
    except OSError:
        pass
    finally:
        conn.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print(listener.getsockname()[1], flush=True)

    def accept_loop():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve_connection, args=(conn,), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
