"""What a look at the dashboard in a real browser needs: the simulated meter,
`torvalin-cli serve` over a folder of readings, and headless Chromium driven
by chromedriver, every one of them on 127.0.0.1 and ended with the session.

The browser tests (tests/browser) and the screenshots of the page
(scripts/screenshot-dashboard) share it. Python's standard library and
Debian's python3-selenium, chromium and chromium-driver are all it uses.
"""

import contextlib
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# How long a program may take to say where it listens (the sanitizer build
# and a loaded machine start slowly).
START_SECONDS = 60


class ListeningProcess:
    """A program started in the background whose output is read by threads
    of its own, so that it never blocks on a full pipe, and whose lines can
    be waited for."""

    def __init__(self, name, command, env=None):
        self.name = name
        self._lines = {"stdout": [], "stderr": []}
        self._changed = threading.Condition()
        self._process = subprocess.Popen(
            command,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=env,
        )
        self._readers = [
            threading.Thread(target=self._read, args=(stream, pipe), daemon=True)
            for stream, pipe in (("stdout", self._process.stdout),
                                 ("stderr", self._process.stderr))
        ]
        for reader in self._readers:
            reader.start()

    def _read(self, stream, pipe):
        for raw in iter(pipe.readline, b""):
            with self._changed:
                self._lines[stream].append(
                    raw.decode("utf-8", "replace").rstrip("\r\n"))
                self._changed.notify_all()
        pipe.close()
        with self._changed:
            self._changed.notify_all()

    @property
    def pid(self):
        return self._process.pid

    def lines(self, stream):
        with self._changed:
            return list(self._lines[stream])

    def output(self):
        """Both streams as one text, for a failure's message."""
        return "\n".join([f"{self.name} stdout:"] + self.lines("stdout") +
                         [f"{self.name} stderr:"] + self.lines("stderr"))

    def wait_for_first_line(self, stream, prefix):
        """The rest of the first line of |stream|, which must start with
        |prefix|; raises when the program ends, says something else first or
        says nothing for START_SECONDS."""
        deadline = time.monotonic() + START_SECONDS
        with self._changed:
            while not self._lines[stream]:
                left = deadline - time.monotonic()
                if left <= 0 or self._process.poll() is not None:
                    break
                self._changed.wait(min(left, 0.5))
            first = self._lines[stream][0] if self._lines[stream] else None
        if first is None or not first.startswith(prefix):
            raise RuntimeError(
                f"{self.name} did not say '{prefix}...' first:\n{self.output()}")
        return first[len(prefix):]

    def stop(self):
        """Ends it with SIGTERM as a service manager would; its exit status."""
        if self._process.poll() is None:
            self._process.send_signal(signal.SIGTERM)
        try:
            status = self._process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self._process.kill()
            status = self._process.wait()
        for reader in self._readers:
            reader.join()
        return status


def start_meter_sim(stack, meter_sim, days, temperatures=None):
    """The simulated meter serving the |days| days before today; its folder
    URL. With |temperatures|, it writes their daily means there first."""
    command = [meter_sim, "--port", "0", "--days", str(days)]
    if temperatures:
        command += ["--temperatures", temperatures]
    sim = ListeningProcess("meter-sim", command)
    stack.callback(sim.stop)
    return sim.wait_for_first_line("stdout", "listening on ")


class Dashboard:
    """`torvalin-cli serve` on a loopback port (a free one for 0) over the files of
    |folder|: Values.csv, Tariffs.csv beside it, logs/ and config.ini."""

    def __init__(self, cli, folder, meter_url, days, extra=(), port=0):
        self.folder = folder
        self.csv = os.path.join(folder, "Values.csv")
        self.logs = os.path.join(folder, "logs") + os.sep
        self.config = os.path.join(folder, "config.ini")
        command = [
            cli, "serve", "--listen", f"127.0.0.1:{port}", "--config",
            self.config,
            "--url", meter_url, "--days", str(days), "--dir", self.logs,
            "--csv", self.csv, *extra
        ]
        self.process = ListeningProcess("torvalin-cli serve", command)
        try:
            self.url = self.process.wait_for_first_line("stderr",
                                                        "listening on ")
        except BaseException:
            self.process.stop()
            raise

    def stop(self):
        return self.process.stop()


def write_config(folder, temperatures=None, factor="10,5", price="0,12"):
    """A config.ini with the report's settings; the folders and URL come
    from the command line."""
    lines = ["[REPORT]", f"Factor={factor}", f"Price={price}"]
    if temperatures:
        lines.append(f"Temperatures={temperatures}")
    with open(os.path.join(folder, "config.ini"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def collect(cli, folder, meter_url, days):
    """Fills |folder|'s Values.csv with `torvalin-cli collect`, as the
    user's first runs would have."""
    subprocess.run([
        cli, "collect", "--quiet", "--url", meter_url, "--days",
        str(days), "--dir",
        os.path.join(folder, "logs") + os.sep, "--csv",
        os.path.join(folder, "Values.csv"), "--config",
        os.path.join(folder, "config.ini")
    ], check=True, stdin=subprocess.DEVNULL, capture_output=True)


def find_program(name):
    path = shutil.which(name)
    if not path:
        raise RuntimeError(f"{name} is not on PATH (make deps installs it)")
    return path


# What keeps the browser from any server but the page's: no background
# fetches of its own, and every host name but 127.0.0.1 unresolvable (but
# those a test maps to 127.0.0.1 itself).
CHROMIUM_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--disable-extensions",
]
RESOLVER_RULES = "MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"


def start_chromium(stack, width=1280, height=900, scale=1, mobile=False,
                   scripts=True, dark=False, loopback_names=(),
                   languages=None):
    """A fresh headless Chromium whose page is |width| x |height| CSS
    pixels (|scale| device pixels each), with or without running the
    pages' scripts, preferring a light or a dark scheme, resolving the
    host names |loopback_names| to 127.0.0.1 (as a rebinding DNS would),
    asking for |languages| ("de-AT,de", its Accept-Language) where given;
    its console and CSP violations are kept for console_errors."""
    profile = stack.enter_context(
        tempfile.TemporaryDirectory(prefix="torvalin-chromium-"))
    options = webdriver.ChromeOptions()
    options.binary_location = find_program("chromium")
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    rules = [f"MAP {name} 127.0.0.1" for name in loopback_names]
    options.add_argument("--host-resolver-rules=" +
                         ", ".join(rules + [RESOLVER_RULES]))
    options.add_argument(f"--user-data-dir={profile}/profile")
    options.add_argument(f"--window-size={width},{height}")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    prefs = {}
    if not scripts:
        prefs["profile.managed_default_content_settings.javascript"] = 2
    if languages:
        options.add_argument(f"--lang={languages.split(',')[0]}")
        prefs["intl.accept_languages"] = languages
    if prefs:
        options.add_experimental_option("prefs", prefs)
    # Its caches and settings go into the fresh profile, not the home.
    env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=f"{profile}/config",
               XDG_CACHE_HOME=f"{profile}/cache")
    service = Service(executable_path=find_program("chromedriver"),
                      env=env, log_path=os.devnull)
    driver = webdriver.Chrome(service=service, options=options)
    stack.callback(driver.quit)
    driver.execute_cdp_cmd(
        "Emulation.setDeviceMetricsOverride", {
            "width": width,
            "height": height,
            "deviceScaleFactor": scale,
            "mobile": mobile
        })
    driver.execute_cdp_cmd(
        "Emulation.setEmulatedMedia", {
            "features": [{
                "name": "prefers-color-scheme",
                "value": "dark" if dark else "light"
            }]
        })
    # Every CSP violation of every page, kept where console_errors reads
    # it; scripts added through the DevTools protocol are not subject to
    # the page's policy.
    driver.execute_cdp_cmd(
        "Page.addScriptToEvaluateOnNewDocument", {
            "source":
                "window.__violations = [];"
                "document.addEventListener('securitypolicyviolation', e =>"
                " window.__violations.push(e.violatedDirective + ' '"
                " + e.blockedURI));"
        })
    return driver


def console_errors(driver):
    """The errors and warnings of the console since the last call, and the
    CSP violations of the page shown now."""
    found = [
        f"{entry['level']}: {entry['message']}"
        for entry in driver.get_log("browser")
        if entry["level"] in ("SEVERE", "WARNING")
    ]
    violations = driver.execute_script("return window.__violations || [];")
    found += [f"CSP violation: {v}" for v in violations]
    return found


@contextlib.contextmanager
def scratch_folder():
    with tempfile.TemporaryDirectory(prefix="torvalin-dashboard-") as folder:
        yield folder
