"""Holds connections to the dashboard as slow clients and event streams
do, while the bench measures the answers to the others.

  slow_clients.py meter
      A meter that answers every request with two bytes of its body a
      second, so that a collection from it goes on for minutes; prints
      "listening on URL" and serves until SIGTERM.
  slow_clients.py hold DASHBOARD_URL SLOW STREAMS
      Starts a collection as the page's form does, opens STREAMS event
      streams of it and SLOW clients that each send a byte of their
      request's head a second (a new one in place of each the server
      closes), until SIGTERM or SIGINT; then prints how many of each were
      connected at the end. Exit status 1 when a stream was not one.

Python's standard library only; it talks to the given loopback URL alone.
"""

import re
import selectors
import signal
import socket
import sys
import time
import urllib.parse
import urllib.request

OPENER = urllib.request.build_opener(urllib.request.ProxyHandler({}))
ENDING = []


def stop(*_):
    ENDING.append(True)


def meter():
    listener = socket.create_server(("127.0.0.1", 0))
    print(f"listening on http://127.0.0.1:{listener.getsockname()[1]}/",
          flush=True)
    held = []
    listener.settimeout(0.2)
    next_byte = time.monotonic()
    while not ENDING:
        try:
            client = listener.accept()[0]
            client.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
            held.append(client)
        except socket.timeout:
            pass
        # Two bytes a second, above the stall limit of one: the day takes
        # minutes.
        if time.monotonic() >= next_byte:
            next_byte += 0.5
            for client in held:
                try:
                    client.send(b"x")
                except OSError:
                    pass


def start_collection(url):
    page = OPENER.open(url, timeout=30).read().decode()
    csrf = re.search(r'name="csrf" value="([0-9a-f]+)"', page).group(1)
    origin = url.rstrip("/")
    request = urllib.request.Request(
        url + "collect", data=urllib.parse.urlencode({"csrf": csrf}).encode(),
        headers={"Origin": origin})
    OPENER.open(request, timeout=30).read()


def hold(url, slow_count, stream_count):
    address = urllib.parse.urlsplit(url)
    target = (address.hostname, address.port)
    host = f"Host: {address.netloc}\r\n"
    start_collection(url)
    selector = selectors.DefaultSelector()
    streams = []
    for _ in range(stream_count):
        stream = socket.create_connection(target)
        stream.sendall(f"GET /collect/events HTTP/1.1\r\n{host}\r\n".encode())
        streams.append(stream)
    head = f"GET / HTTP/1.1\r\n{host}X-Slow: {'x' * 1000}".encode()
    slow = {}  # socket: bytes sent

    def open_slow():
        client = socket.create_connection(target)
        client.setblocking(False)
        slow[client] = 0
        selector.register(client, selectors.EVENT_READ)

    for _ in range(slow_count):
        open_slow()
    replaced = 0
    while not ENDING:
        for client in list(slow):
            try:
                client.send(head[slow[client] % len(head):][:1])
                slow[client] += 1
            except OSError:
                pass
        deadline = time.monotonic() + 1
        while not ENDING and time.monotonic() < deadline:
            for key, _ in selector.select(timeout=0.2):
                try:
                    closed = not key.fileobj.recv(65536)
                except OSError:
                    closed = True
                if closed:
                    selector.unregister(key.fileobj)
                    del slow[key.fileobj]
                    key.fileobj.close()
                    open_slow()
                    replaced += 1
    # Open: answered as a stream whose end has not come, all looked at
    # together.
    got = {stream: b"" for stream in streams}
    for stream in streams:
        stream.setblocking(False)
        selector.register(stream, selectors.EVENT_READ)
    deadline = time.monotonic() + 1
    while time.monotonic() < deadline:
        for key, _ in selector.select(timeout=0.1):
            if key.fileobj in got:
                try:
                    got[key.fileobj] += key.fileobj.recv(65536)
                except OSError:
                    pass
    open_streams = sum(
        1 for data in got.values()
        if data.startswith(b"HTTP/1.1 200") and b"event: done" not in data)
    print(f"{len(slow)} slow clients connected ({replaced} closed by the "
          f"server and opened anew), {open_streams} of {stream_count} event "
          "streams open")
    return 0 if open_streams == stream_count else 1


def main():
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if sys.argv[1:2] == ["meter"]:
        meter()
        return 0
    return hold(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))


if __name__ == "__main__":
    sys.exit(main())
