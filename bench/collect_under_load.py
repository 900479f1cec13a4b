"""Starts a collection from the dashboard's page as a browser would (the
form's POST with its csrf token and the page's own Origin), follows its
event stream to the end, and meanwhile fetches the page over and over,
checking that every answer is a whole page showing either the figures from
before the collection or those from after it, never a mix. The bench runs
it while wrk loads the server.

The figures are the page's chart (#chart), table (#periods) and summary
(#summary); the rest of the page (the last collection, its log) may change
while a run goes on. It fetches until SIGTERM or SIGINT, then once more for
the figures after the run, and prints what it saw. Exit status 0 when the
collection ended with "done", every answer was whole and showed the one
figures or the other, and the two differ; 1 otherwise. Python's standard
library only; it talks to the given loopback URL alone.

  collect_under_load.py DASHBOARD_URL
"""

import hashlib
import re
import signal
import sys
import threading
import time
import urllib.parse
import urllib.request

FIGURES = [
    re.compile(r'<figure id="chart".*?</figure>', re.S),
    re.compile(r'<table id="periods".*?</table>', re.S),
    re.compile(r'<section id="summary".*?</section>', re.S),
]
CSRF = re.compile(r'<input[^>]*name="csrf"[^>]*>')
VALUE = re.compile(r'value="([^"]*)"')
TIMEOUT_SECONDS = 60

# Only the dashboard on loopback: no proxy from the environment.
OPENER = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class Stop(Exception):
    pass


def figures(page):
    """The digest of the page's figures; raises ValueError for a page that
    is not whole."""
    if not page.rstrip().endswith("</html>"):
        raise ValueError("the page does not end with </html>")
    digest = hashlib.sha256()
    for pattern in FIGURES:
        found = pattern.findall(page)
        if len(found) != 1:
            raise ValueError(f"{len(found)} times {pattern.pattern}")
        digest.update(found[0].encode())
    return digest.hexdigest()


def fetch(url):
    with OPENER.open(url, timeout=TIMEOUT_SECONDS) as answer:
        if answer.status != 200:
            raise ValueError(f"status {answer.status}")
        # read() raises IncompleteRead when fewer bytes come than
        # Content-Length promised.
        return answer.read().decode("utf-8")


class Collection(threading.Thread):
    """The press of "Collect now" and its event stream to "done"."""

    def __init__(self, url, page):
        super().__init__(daemon=True)
        self.url = url
        self.token = VALUE.search(CSRF.search(page).group(0)).group(1)
        self.days = 0
        self.done_after = None
        self.fault = None

    def run(self):
        started = time.monotonic()
        try:
            origin = self.url.rstrip("/")
            request = urllib.request.Request(
                self.url + "collect",
                data=urllib.parse.urlencode({"csrf": self.token}).encode(),
                headers={"Origin": origin})
            with OPENER.open(request, timeout=TIMEOUT_SECONDS) as answer:
                answer.read()
            with OPENER.open(self.url + "collect/events",
                             timeout=TIMEOUT_SECONDS) as events:
                for line in events:
                    line = line.decode("utf-8").rstrip("\r\n")
                    if line == "event: day":
                        self.days += 1
                    elif line == "event: done":
                        self.done_after = time.monotonic() - started
                        return
            self.fault = "the event stream ended without done"
        except (OSError, ValueError) as error:
            self.fault = str(error)


def main():
    url = sys.argv[1]
    page = fetch(url)
    before = figures(page)
    collection = Collection(url, page)

    def stop(signum, frame):
        raise Stop()

    seen = {}
    faults = []
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    collection.start()
    try:
        while True:
            try:
                digest = figures(fetch(url))
                seen[digest] = seen.get(digest, 0) + 1
            except (OSError, ValueError) as error:
                faults.append(str(error))
    except Stop:
        pass
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    collection.join(TIMEOUT_SECONDS)
    after = figures(fetch(url))

    if collection.done_after is not None:
        print(f"collection: {collection.days} day lines, done after "
              f"{collection.done_after:.2f} s")
    else:
        print(f"collection: not done: {collection.fault or 'still running'}")
    answers = sum(seen.values()) + len(faults)
    other = sum(n for d, n in seen.items() if d not in (before, after))
    print(f"{answers} answers during it: {seen.get(before, 0)} with the "
          f"figures before, {seen.get(after, 0) if after != before else 0} "
          f"with those after, {other} other, {len(faults)} not whole")
    for fault in faults[:5]:
        print(f"  not whole: {fault}")
    if before == after:
        print("  the figures after the collection are those from before it")
    ok = (collection.done_after is not None and not faults and other == 0 and
          before != after)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
