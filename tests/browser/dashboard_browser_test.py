"""The dashboard of `torvalin-cli serve` in headless Chromium: the page as a
browser shows it, its tabs, "Collect now" against the simulated meter, a
page of another origin trying to start a collection, and the phone's width.

Each test starts its own meter-sim, its own server and its own browser, all
on 127.0.0.1, over readings of its own: the last 30 of the 40 days the meter
holds, so that a collection has ten days to fetch.

  dashboard_browser_test.py --cli TORVALIN_CLI --meter-sim METER_SIM
      --axe-core AXE_MIN_JS [TEST...]

The checks of the page's access inject axe-core (installed from the npm
registry into the user's cache by scripts/install-axe-core; the tests fetch
nothing) and look at the page as a phone and in the dark as well.
"""

import argparse
import contextlib
import datetime
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.expected_conditions import staleness_of
from selenium.webdriver.support.ui import WebDriverWait

import dashboard_session as session

PROGRAMS = {}
PERIODS = ("day", "week", "month", "year", "bill")
METER_DAYS = 40
COLLECTED_DAYS = 30
# The widths the page is looked at: a desktop's and a phone's.
DESKTOP, PHONE = 1280, 390
# Over a year of days, so that the page has the year before and its change.
YEAR_AND_MORE = 400
# What axe-core checks: WCAG 2.1 at levels A and AA.
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]
# How long a wait for the page may take; generous, for the sanitizer build
# on a loaded machine, as a wait ends as soon as its condition holds.
WAIT_SECONDS = 60


def report_json(folder, by, first_day=None, last_day=None):
    """What `torvalin-cli report --format json` gives for |folder|'s files
    from |first_day| to |last_day|."""
    command = [
        PROGRAMS["cli"], "report", "--by", by, "--format", "json", "--csv",
        os.path.join(folder, "Values.csv"), "--config",
        os.path.join(folder, "config.ini")
    ]
    if first_day:
        command += ["--from", first_day]
    if last_day:
        command += ["--to", last_day]
    answer = subprocess.run(command, check=True, capture_output=True,
                            text=True)
    return json.loads(answer.stdout)


def report_periods(folder, by, first_day=None, last_day=None):
    """The period names `torvalin-cli report` gives for |folder|'s files,
    from |first_day| to |last_day|."""
    return [
        period["period"]
        for period in report_json(folder, by, first_day, last_day)["periods"]
    ]


def report_uses(folder, by, first_day=None):
    """The use of each period `torvalin-cli report` gives for |folder|'s
    files, from |first_day| on."""
    command = [
        PROGRAMS["cli"], "report", "--by", by, "--format", "json", "--csv",
        os.path.join(folder, "Values.csv"), "--config",
        os.path.join(folder, "config.ini")
    ]
    if first_day:
        command += ["--from", first_day]
    answer = subprocess.run(command, check=True, capture_output=True,
                            text=True)
    return [period["use"] for period in json.loads(answer.stdout)["periods"]]


def german_or_dutch_number(value):
    """|value| with two decimals as German and Dutch write it (CLDR:
    "1.234,56")."""
    return (f"{value:,.2f}".replace(",", " ").replace(".", ",")
            .replace(" ", "."))


def page_periods(driver):
    """The bars of the chart, the period of each row of the table in day
    order (the Day tab lists them newest first), and the table's first day
    when it shows the last periods only."""
    return driver.execute_script("""
        const table = document.getElementById('periods');
        const rows = [...table.querySelectorAll('tbody tr')];
        const tab = document.querySelector('#tabs a[aria-current="page"]');
        if (tab && tab.dataset.by === 'day') rows.reverse();
        return [document.querySelectorAll('#chart svg g.period').length,
                rows.map(r => r.querySelector('th').dataset.period),
                table.getAttribute('data-from')];""")


def two_decimals(value):
    """|value| as the English page writes it, its thousands grouped."""
    return f"{value:,.2f}"


def page_date(day):
    """"17 Dec 2026", "30 Sept 2024": a day as the English page writes it
    (CLDR's en-GB)."""
    month = day.strftime("%b").replace("Sep", "Sept")
    return f"{day.day} {month} {day.year}"


def shows_report(driver, folder, by):
    """Whether the chart and the table show the periods of the report over
    |folder|'s files, each as one bar and one row."""
    bars, names, first_day = page_periods(driver)
    return names == report_periods(folder, by, first_day) and bars == len(names)


def axe_violations(driver):
    """axe-core's violations of WCAG 2.1 A and AA on the page shown now, each
    as its rule, its help and the elements it found."""
    if not os.path.isfile(PROGRAMS["axe_core"]):
        raise RuntimeError(f"no axe-core at {PROGRAMS['axe_core']} "
                           "(scripts/install-axe-core installs it)")
    with open(PROGRAMS["axe_core"], encoding="utf-8") as source:
        driver.execute_script(source.read())
    found = driver.execute_async_script(
        """const done = arguments[arguments.length - 1];
        axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}})
           .then(r => done(r.violations.map(v => [v.id, v.help,
                 v.nodes.slice(0, 5).map(n => n.target.join(' '))])),
                 e => done([['axe failed', String(e), []]]));""", AXE_TAGS)
    return found


def rgb(colour):
    """"rgb(r, g, b)" as a computed style gives it, as (r, g, b)."""
    found = re.match(r"rgba?\((\d+), (\d+), (\d+)(, ([\d.]+))?\)", colour)
    if not found or (found.group(5) is not None and float(found.group(5)) < 1):
        raise AssertionError(f"not an opaque colour: {colour}")
    return tuple(int(found.group(i)) for i in (1, 2, 3))


def contrast(a, b):
    """The contrast ratio of two colours as WCAG 2.1 defines it."""
    def luminance(colour):
        channels = [c / 255 for c in colour]
        linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055)**2.4
                  for c in channels]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class ForeignSite:
    """A second loopback server, another origin than the dashboard's, whose
    pages try to start a collection there."""

    def __init__(self, pages, headers=(), hand_over_port=False):

        class Handler(http.server.BaseHTTPRequestHandler):

            def finish(self):
                super().finish()
                if hand_over_port:
                    # Ends with a reset: no connection of it waits out its
                    # TIME_WAIT on the port that another server takes next.
                    self.connection.setsockopt(socket.SOL_SOCKET,
                                               socket.SO_LINGER,
                                               struct.pack("ii", 1, 0))

            def do_GET(self):
                body = pages.get(self.path)
                if body is None:
                    self.send_error(404)
                    return
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                for name, value in headers:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                       Handler)
        self.url = f"http://127.0.0.1:{self._server.server_port}"
        self._thread = threading.Thread(target=self._server.serve_forever,
                                        daemon=True)
        self._thread.start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()


class DashboardTest(unittest.TestCase):

    def setUp(self):
        self.stack = contextlib.ExitStack()
        self.addCleanup(self.stack.close)
        self.folder = self.stack.enter_context(session.scratch_folder())
        temperatures = os.path.join(self.folder, "Temperatures.csv")
        self.meter_url = session.start_meter_sim(self.stack,
                                                 PROGRAMS["meter_sim"],
                                                 METER_DAYS, temperatures)
        session.write_config(self.folder, temperatures)
        session.collect(PROGRAMS["cli"], self.folder, self.meter_url,
                        COLLECTED_DAYS)
        self.dashboard = None

    def start_dashboard(self):
        self.dashboard = session.Dashboard(PROGRAMS["cli"], self.folder,
                                           self.meter_url, METER_DAYS)
        self.addCleanup(self.stop_dashboard)
        return self.dashboard.url

    def stop_dashboard(self):
        status = self.dashboard.stop()
        self.assertEqual(status, 0, "serve did not end cleanly on SIGTERM:\n" +
                         self.dashboard.process.output())

    def wait(self, driver, condition, what):
        try:
            return WebDriverWait(driver, WAIT_SECONDS).until(condition)
        except TimeoutException:
            output = self.dashboard.process.output() if self.dashboard else ""
            self.fail(f"{what} within {WAIT_SECONDS} s\n{output}")

    def wait_for_report(self, driver, folder, by):
        """Waits until the page shows the periods of |folder|'s report by
        |by|; fails telling how the page differs."""
        try:
            WebDriverWait(driver, WAIT_SECONDS).until(
                lambda d: shows_report(d, folder, by))
        except TimeoutException:
            pass
        self.assert_shows_report(driver, folder, by)

    def open_page(self, driver, url):
        driver.get(url)
        self.wait(driver, lambda d: d.find_elements(By.ID, "chart"),
                  f"no #chart on {url}")

    def expected_collection(self):
        """The lines `torvalin-cli collect` prints for the days of this
        test's meter and the CSV file it leaves, from a copy of the
        folder."""
        copy = tempfile.mkdtemp(prefix="expected-", dir=self.folder)
        shutil.copy(os.path.join(self.folder, "Values.csv"), copy)
        shutil.copy(os.path.join(self.folder, "config.ini"), copy)
        run = subprocess.run([
            PROGRAMS["cli"], "collect", "--url", self.meter_url, "--days",
            str(METER_DAYS), "--dir",
            os.path.join(copy, "logs") + os.sep, "--csv",
            os.path.join(copy, "Values.csv"), "--config",
            os.path.join(copy, "config.ini")
        ], check=True, capture_output=True, text=True)
        with open(os.path.join(copy, "Values.csv"), "rb") as values:
            return run.stderr.splitlines(), values.read(), copy

    def press_collect_now(self, driver):
        driver.find_element(
            By.CSS_SELECTOR,
            "form#collect button[type=submit], form#collect input[type=submit]"
        ).click()

    def collect_log_days(self, driver):
        """The lines of #collect-log that tell of a day."""
        text = driver.find_element(By.ID, "collect-log").text
        return [
            line for line in text.splitlines()
            if re.match(r"\d{4}-\d\d-\d\d ", line)
        ]

    def test_page_loads_without_console_errors_or_csp_violations(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        for by in (None,) + PERIODS:
            page = url if by is None else f"{url}?by={by}"
            with self.subTest(page=page):
                self.open_page(driver, page)
                self.assertEqual(session.console_errors(driver), [])
        # The same look at a page made to break its own policy finds the
        # fault, so an empty list above means a clean page.
        site = ForeignSite(
            {
                "/broken": "<p>x</p><script>document.title = 'ran'</script>"
                           "<img src='/missing.png'>"
            },
            headers=[("Content-Security-Policy", "default-src 'self'")])
        self.addCleanup(site.close)
        with self.subTest(page="a page breaking its policy"):
            driver.get(site.url + "/broken")
            errors = session.console_errors(driver)
            self.assertTrue(any("CSP violation" in e for e in errors), errors)
            self.assertTrue(any("404" in e for e in errors), errors)

    def assert_shows_report(self, driver, folder, by):
        bars, names, first_day = page_periods(driver)
        self.assertTrue(names, f"{by}: no rows in #periods")
        self.assertEqual(names, report_periods(folder, by, first_day),
                         f"{by}: the rows of #periods")
        self.assertEqual(bars, len(names), f"{by}: the bars of the chart")

    def test_chart_has_a_bar_per_period_and_a_row_each(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        for by in PERIODS:
            with self.subTest(by=by):
                self.open_page(driver, f"{url}?by={by}")
                self.assert_shows_report(driver, self.folder, by)
                # A tap on the first and on the last bar tells its figures,
                # those of its row's period.
                names = page_periods(driver)[1]
                bars = driver.find_elements(By.CSS_SELECTOR,
                                            "#chart svg g.period")
                for i in (0, len(bars) - 1):
                    bars[i].click()
                    self.wait(
                        driver, lambda d: names[i] in d.find_element(
                            By.ID, "chart-detail").text,
                        f"{by}: a tap on bar {i} did not tell {names[i]}")

    def test_tabs_switch_with_and_without_scripts(self):
        url = self.start_dashboard()
        # A failed step ends its browser's round: the next tabs would only
        # wait for the same fault.
        for scripts in (True, False):
            with self.subTest(scripts=scripts):
                driver = session.start_chromium(self.stack, scripts=scripts)
                self.open_page(driver, url)
                for by in PERIODS + ("month",):
                    self.switch_tab(driver, by)

    def switch_tab(self, driver, by):
        driver.find_element(By.CSS_SELECTOR,
                            f'#tabs a[data-by="{by}"]').click()
        # Read in one script, as a script of the page may replace the tabs
        # meanwhile.
        current = ("return [...document.querySelectorAll("
                   "'#tabs a[aria-current=\"page\"]')].map(a => a.dataset.by);")
        self.wait(driver, lambda d: d.execute_script(current) == [by],
                  f"tab {by} not marked as the current one alone")
        self.wait_for_report(driver, self.folder, by)
        self.assertTrue(driver.current_url.endswith(f"?by={by}"),
                        f"{by}: {driver.current_url}")
        self.assertEqual(session.console_errors(driver), [], by)

    def test_collect_now_streams_its_lines_and_adds_the_new_rows(self):
        lines, values, copy = self.expected_collection()
        fetched = [line for line in lines if "  fetched  " in line]
        self.assertEqual(len(fetched), METER_DAYS - COLLECTED_DAYS, lines)
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        self.open_page(driver, f"{url}?by=day")
        self.assert_shows_report(driver, self.folder, "day")
        before = page_periods(driver)[1]
        self.press_collect_now(driver)
        self.wait(driver, lambda d: self.collect_log_days(d) == lines,
                  f"#collect-log did not show the lines {lines}")
        self.wait_for_report(driver, copy, "day")
        # A day more of readings is a day more of use.
        new = [name for name in page_periods(driver)[1] if name not in before]
        self.assertEqual(len(new), len(fetched), new)
        with open(self.dashboard.csv, "rb") as csv:
            self.assertEqual(csv.read(), values)
        self.assertEqual(session.console_errors(driver), [])

    def test_a_page_of_another_origin_cannot_start_a_collection(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        self.open_page(driver, url)
        # Even a page that has learnt the form's token is refused: the
        # request's Origin is not the dashboard's.
        token = driver.find_element(
            By.CSS_SELECTOR, 'form#collect input[name="csrf"]').get_attribute(
                "value")
        self.assertTrue(token)
        collect = url + "collect"
        form = ('<form id="f" method="post" action="{0}">'
                '<input name="csrf" value="{1}"></form>'
                '<script>document.getElementById("f").submit()</script>')
        fetch = ('<script>fetch("{0}", {{method: "POST", mode: "no-cors",'
                 ' credentials: "include", headers: {{"Content-Type":'
                 ' "application/x-www-form-urlencoded"}}, body: "csrf={1}"}})'
                 '.finally(() => {{ document.title = "sent"; }});</script>')
        site = ForeignSite({
            "/form-without-token": form.format(collect, ""),
            "/form-with-token": form.format(collect, token),
            "/fetch-with-token": fetch.format(collect, token),
        })
        self.addCleanup(site.close)
        with open(self.dashboard.csv, "rb") as csv:
            before = csv.read()
        logs_before = sorted(os.listdir(self.dashboard.logs))
        for page in ("/form-without-token", "/form-with-token"):
            with self.subTest(page=page):
                driver.get(site.url + page)
                # The form's answer has replaced the foreign page.
                self.wait(driver,
                          lambda d: d.current_url == collect and d.execute_script(
                              "return document.readyState") == "complete",
                          "the form's POST was not answered")
                self.assertNotIn("collect-log", driver.page_source)
        with self.subTest(page="/fetch-with-token"):
            driver.get(site.url + "/fetch-with-token")
            self.wait(driver, lambda d: d.title == "sent",
                      "the fetch was not answered")
        with open(self.dashboard.csv, "rb") as csv:
            self.assertEqual(csv.read(), before)
        self.assertEqual(sorted(os.listdir(self.dashboard.logs)), logs_before)
        # The days are still there to fetch: no refused request started a
        # run that took them, and the page's own press still works.
        lines, _, _ = self.expected_collection()
        self.open_page(driver, url)
        self.press_collect_now(driver)
        self.wait(driver, lambda d: self.collect_log_days(d) == lines,
                  f"the page's own collection did not show {lines}")

    def test_a_rebinding_page_cannot_read_through_a_refused_request(self):
        # The attacker's page is served from a port that the dashboard
        # then takes, its name now resolving to 127.0.0.1: the page's
        # requests go to the dashboard as its own origin. Each is refused
        # for its Host. A refused POST's body begins a request of the
        # dashboard's own Host, unfinished: read as one, the page's next
        # request on that connection would end it, and its answer, the
        # readings or the page with its CSRF field, would be the page's.
        page = """<script>
            async function attack(port) {
              // A connection that the browser opened ahead to the page's
              // own server may still wait unused: spent on plain requests
              // first, until two in a row come from the dashboard.
              for (let tries = 0, refused = 0; refused < 2; tries++) {
                if (tries == 20) return [[0, 'the dashboard never answered']];
                try {
                  const probe = await fetch('/?probe=' + tries);
                  refused = probe.status == 421 ? refused + 1 : 0;
                } catch (failure) {
                  refused = 0;
                }
              }
              const answers = [];
              for (let i = 0; i < 4; i++) {
                const hidden = `GET ${i % 2 ? '/' : '/readings.csv'} ` +
                    `HTTP/1.1\\r\\nHost: 127.0.0.1:${port}\\r\\nX-Rest: `;
                for (const send of [
                    () => fetch('/collect', {
                        method: 'POST', body: hidden,
                        headers: {'Content-Type': 'text/plain'}}),
                    () => fetch('/?next=' + i)]) {
                  try {
                    const answer = await send();
                    answers.push([answer.status, await answer.text()]);
                  } catch (failure) {
                    answers.push([0, String(failure)]);
                  }
                }
              }
              return answers;
            }</script>"""
        site = ForeignSite({"/": page}, hand_over_port=True)
        port = int(site.url.rsplit(":", 1)[1])
        driver = session.start_chromium(self.stack,
                                        loopback_names=["evil.test"])
        driver.get(f"http://evil.test:{port}/")
        self.wait(driver, lambda d: d.execute_script(
            "return typeof attack === 'function'"), "the page did not load")
        site.close()
        self.dashboard = session.Dashboard(PROGRAMS["cli"], self.folder,
                                           self.meter_url, METER_DAYS,
                                           port=port)
        self.addCleanup(self.stop_dashboard)
        with open(self.dashboard.csv, "rb") as csv:
            values = csv.read()
        logs_before = sorted(os.listdir(self.dashboard.logs))
        answers = driver.execute_async_script(
            "attack(arguments[0]).then(arguments[arguments.length - 1]);", port)
        self.assertEqual(len(answers), 8)
        for status, body in answers:
            self.assertEqual(
                (status, body),
                (421, "This server does not answer for that host\n"))
        with open(self.dashboard.csv, "rb") as csv:
            self.assertEqual(csv.read(), values)
        self.assertEqual(sorted(os.listdir(self.dashboard.logs)), logs_before)

    def add_misread(self):
        """Appends to Values.csv a reading the day after its last, far
        above the usual day; gives its day and the note that leaves it
        out."""
        with open(os.path.join(self.folder, "Values.csv"), "rb") as f:
            lines = f.read().decode().splitlines()
        day, value = lines[-1].split(";")
        last = datetime.date.fromisoformat(day)
        misread = (last + datetime.timedelta(days=1)).isoformat()
        high = round(float(value.replace(",", ".")) + 100000)
        with open(os.path.join(self.folder, "Values.csv"), "ab") as f:
            f.write(f"{misread};{high}\r\n".encode())
        return misread, \
            f"{high:,} on {page_date(last + datetime.timedelta(days=1))} " \
            "left out:"

    def mark(self, driver, selector, value=None):
        """Presses the button of the mark's form |selector|, with |value|
        typed in first, and waits for the page it is sent back to."""
        form = driver.find_element(By.CSS_SELECTOR, selector)
        if value is not None:
            form.find_element(By.NAME, "value").send_keys(value)
        form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        self.wait(driver, staleness_of(form),
                  f"the page stayed after pressing {selector}")
        self.wait(driver, lambda d: d.find_elements(By.ID, "chart"),
                  f"no page after pressing {selector}")

    def test_the_mark_ignores_corrects_and_removes_a_misread(self):
        misread, note = self.add_misread()
        events = os.path.join(self.folder, "Events.csv")
        header = "Date;Event;Value;Note\n"
        ignore = 'button[value="ignore"]'
        url = self.start_dashboard()
        for scripts in (True, False):
            with self.subTest(scripts=scripts):
                if os.path.exists(events):
                    os.remove(events)
                driver = session.start_chromium(self.stack, scripts=scripts)
                self.open_page(driver, url)
                self.assertIn(note, driver.find_element(By.ID, "mark").text)

                self.mark(driver, f"form.mark:has({ignore})")
                with open(events, "rb") as f:
                    self.assertEqual(
                        f.read().decode(),
                        header + f"{misread};ignore;;from the page\n")
                self.assertNotIn(note, driver.page_source)
                self.assertFalse(
                    driver.find_elements(By.CSS_SELECTOR, f"form.mark {ignore}"))
                shown_day = page_date(datetime.date.fromisoformat(misread))
                self.assertIn(f"{shown_day} ignore · from the page",
                              driver.find_element(By.ID, "events").text)

                self.mark(driver, "#events form.remove")
                with open(events, "rb") as f:
                    self.assertEqual(f.read().decode(), header)
                self.assertIn(note, driver.find_element(By.ID, "mark").text)
                self.assertFalse(driver.find_elements(By.ID, "events"))

                self.mark(driver, 'form.mark:has(input[value="correct"])',
                          "1234,5")
                with open(events, "rb") as f:
                    self.assertEqual(
                        f.read().decode(),
                        header + f"{misread};correct;1234.5;from the page\n")
                self.assertNotIn(note, driver.page_source)
                self.assertEqual(session.console_errors(driver), [])

    def test_every_figure_carries_its_unit_or_currency(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        figures = """
            const texts = s => [...document.querySelectorAll(s)]
                .map(e => e.textContent.trim());
            return {use: texts('#summary .use b'),
                    energy: texts('#summary .energy b'),
                    cost: texts('#summary .cost b'),
                    per_degree_day: texts('#summary .per-degree-day b'),
                    headers: texts('#periods thead th'),
                    axes: texts('#chart svg .axis-title'),
                    title: texts('#chart svg text.title'),
                    bars: texts('#chart svg g.period > title'),
                    forecast: texts('#summary .forecast')};"""
        unit_of = {"Use": "m³", "Energy": "kWh", "Cost": "€",
                   "Year before": "m³", "Per degree day": "m³"}
        for by in PERIODS:
            with self.subTest(by=by):
                self.open_page(driver, f"{url}?by={by}")
                shown = driver.execute_script(figures)
                # English writes the euro before the amount.
                for kind, pattern in (("use", r"^[\d,]+\.\d\d m³$"),
                                      ("energy", r"^[\d,]+\.\d\d kWh$"),
                                      ("cost", r"^€[\d,]+\.\d\d$"),
                                      ("per_degree_day", r"^[\d,]+\.\d\d m³$")):
                    self.assertTrue(shown[kind], kind)
                    for text in shown[kind]:
                        if text != "–":
                            self.assertRegex(text, pattern, kind)
                for header in shown["headers"]:
                    label = header.split(" (")[0]
                    if label in unit_of:
                        self.assertEqual(header, f"{label} ({unit_of[label]})")
                self.assertIn("Use (m³)", shown["axes"])
                self.assertRegex(shown["title"][0],
                                 r"total [\d,]+\.\d\d m³, energy [\d,]+\.\d\d "
                                 r"kWh, cost €[\d,]+\.\d\d$")
                for bar in shown["bars"]:
                    self.assertRegex(bar, r": use [\d,]+\.\d\d m³, ")
                for forecast in shown["forecast"]:
                    self.assertRegex(forecast,
                                     r": [\d,]+\.\d\d m³, cost €[\d,]+\.\d\d$")

    def test_the_day_tab_lists_the_newest_day_first_with_its_weekday(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        self.open_page(driver, f"{url}?by=day")
        rows = driver.execute_script("""
            return [...document.querySelectorAll('#periods tbody th')]
                .map(th => [th.dataset.period, th.textContent]);""")
        days = report_periods(self.folder, "day")
        self.assertEqual([period for period, _ in rows], days[::-1])
        for period, text in rows:
            day = datetime.date.fromisoformat(period)
            self.assertEqual(text, f"{day.strftime('%a')} {page_date(day)}")

    def test_earlier_later_and_the_range_form_work_without_scripts(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack, scripts=False)
        self.open_page(driver, f"{url}?by=day")
        days = report_periods(self.folder, "day")
        # The form asks for ten days in the middle.
        first, last = days[10], days[19]
        for name, day in (("from", first), ("to", last)):
            field = driver.find_element(By.CSS_SELECTOR,
                                        f"form#range input[name={name}]")
            driver.execute_script("arguments[0].value = arguments[1];", field,
                                  day)
        driver.find_element(By.CSS_SELECTOR,
                            "form#range button[type=submit]").click()
        self.wait(driver, lambda d: f"to={last}" in d.current_url,
                  "the form did not ask for its days")
        self.assertEqual(page_periods(driver)[1],
                         report_periods(self.folder, "day", first, last))
        # Earlier: the ten days before; later twice: the ten after, then
        # the newest days.
        steps = (("prev", days[0], days[9]), ("next", first, last),
                 ("next", days[20], days[-1]))
        for rel, step_first, step_last in steps:
            with self.subTest(rel=rel, first=step_first):
                driver.find_element(By.CSS_SELECTOR,
                                    f"#browse a[rel={rel}]").click()
                self.wait(driver,
                          lambda d: page_periods(d)[1] == report_periods(
                              self.folder, "day", step_first, step_last),
                          f"{rel} did not show {step_first} to {step_last}")
        self.assertEqual(
            driver.find_elements(By.CSS_SELECTOR, "#browse a[rel=next]"), [])
        # A range that does not fit is refused, as /api/report refuses it.
        driver.get(f"{url}?by=day&from={last}&to={first}")
        self.assertIn("from lies after to",
                      driver.find_element(By.TAG_NAME, "body").text)

    def test_the_cards_of_yesterday_this_week_and_the_heating_season(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        self.open_page(driver, url)
        cards = driver.execute_script("""
            return [...document.querySelectorAll('#summary dl.span')].map(dl =>
                [dl.querySelector('dt').firstChild.textContent.trim(),
                 dl.querySelector('dt small').textContent,
                 dl.querySelector('dd .use b').textContent,
                 (dl.querySelector('dd .per-degree-day b') || {}).textContent]);""")
        by_name = {card[0]: card[1:] for card in cards}
        self.assertEqual(list(by_name)[:2], ["Yesterday", "This week"])
        yesterday = datetime.date.today() - datetime.timedelta(days=1)
        last_day = datetime.date.fromisoformat(
            report_json(self.folder, "day")["periods"][-1]["period"])
        monday = last_day - datetime.timedelta(days=last_day.weekday())
        season = datetime.date(
            last_day.year if last_day.month >= 7 else last_day.year - 1, 7, 1)
        for name, first, last in (("Yesterday", yesterday, yesterday),
                                  ("This week", monday, last_day),
                                  ("This heating season", season, last_day)):
            with self.subTest(card=name):
                total = report_json(self.folder, "day", first.isoformat(),
                                    last.isoformat())["total"]
                dates, use, per_degree_day = by_name[name]
                self.assertIn(page_date(first), dates)
                self.assertEqual(use, two_decimals(total["use"]) + " m³")
                if name == "This heating season":
                    self.assertEqual(
                        per_degree_day,
                        two_decimals(total["use_per_degree_day"]) + " m³")
        # The weather beside the use: a degree-day mark per bar, and the
        # table's columns.
        marks = driver.execute_script("""
            return [document.querySelectorAll('#chart svg g.period').length,
                    document.querySelectorAll('#chart svg circle.degree-day').length,
                    [...document.querySelectorAll('#periods thead th')]
                        .map(th => th.textContent)];""")
        self.assertEqual(marks[0], marks[1])
        self.assertIn("Degree days", marks[2])
        self.assertIn("Per degree day (m³)", marks[2])

    def test_the_page_speaks_german_or_dutch_as_the_browser_asks(self):
        url = self.start_dashboard()
        # The texts as de.po and nl.po have them; the dates as CLDR writes
        # them ("17.12.2026", "17-12-2026").
        # The cards of a day and a week name their days' weekdays too
        # ("Mo., 14.12.2026", "ma 14-12-2026").
        cases = [("de", "de-AT,de;q=0.9,en;q=0.5", "Zählerstände", "Woche",
                  "Verbrauch", "Jetzt abrufen",
                  r"([A-Z][a-z]\., )?\d\d\.\d\d\.\d{4}",
                  ["Gestern", "Diese Woche", "Dieser Monat"], "Anzeigen"),
                 ("nl", "nl-BE,fr;q=0.8", "Meterstanden", "Week",
                  "Verbruik", "Nu ophalen", r"([a-z]{2} )?\d\d-\d\d-\d{4}",
                  ["Gisteren", "Deze week", "Deze maand"], "Tonen")]
        page = """
            const cells = [...document.querySelectorAll(
                '#periods tbody tr')].map(r => r.cells[1].textContent);
            return [document.documentElement.lang,
                    document.querySelector('#summary h2').textContent,
                    document.querySelector('#tabs [data-by=week]').textContent,
                    document.querySelector('#periods thead th:nth-child(2)')
                        .textContent.replace(/ \\(.*\\)$/, ''),
                    document.querySelector('#collect button').textContent,
                    [...document.querySelectorAll('#summary time')]
                        .map(t => t.textContent),
                    cells,
                    document.getElementById('periods')
                        .getAttribute('data-from'),
                    [...document.querySelectorAll(
                        '#summary dl.span > dt:not(.before)')]
                        .map(dt => dt.firstChild.textContent.trim()),
                    document.querySelector('#range button').textContent];"""
        for (lang, accept, readings, week, use, collect, date, cards,
             show) in cases:
            with self.subTest(lang=lang):
                driver = session.start_chromium(self.stack, languages=accept)
                for by in ("month", "week"):
                    # The second tab by the script's tab switch.
                    if by == "month":
                        self.open_page(driver, f"{url}?by=month")
                    else:
                        driver.find_element(
                            By.CSS_SELECTOR, "#tabs [data-by=week]").click()
                        self.wait(driver, lambda d: d.find_elements(
                            By.CSS_SELECTOR,
                            "#tabs [data-by=week][aria-current=page]"),
                                  "the week tab not shown")
                    (shown_lang, heading, week_tab, use_header, button, dates,
                     cells, first_day, card_names,
                     show_button) = driver.execute_script(page)
                    self.assertEqual(
                        (shown_lang, heading, week_tab, use_header, button,
                         card_names[:3], show_button),
                        (lang, readings, week, use, collect, cards, show))
                    self.assertTrue(dates, "no dates in the summary")
                    for shown in dates:
                        self.assertRegex(shown, f"^{date}$")
                    self.assertEqual(
                        cells,
                        ["–" if value is None else german_or_dutch_number(value)
                         for value in
                         report_uses(self.folder, by, first_day)], by)
                self.assertEqual(session.console_errors(driver), [])

    def test_nothing_runs_off_a_phone_screen(self):
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack, width=360, height=740,
                                        mobile=True)
        # The widest things first, when something pokes out.
        overflow = """
            const width = document.documentElement.clientWidth;
            return [width, document.documentElement.scrollWidth,
                    [...document.querySelectorAll('body *')]
                      .filter(e => e.getBoundingClientRect().right > width + 0.5)
                      .map(e => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '')
                           + ' ' + Math.round(e.getBoundingClientRect().right))
                      .slice(0, 10)];"""
        # Where a phone's finger starts: at the newest period.
        newest = """
            const chart = document.querySelector('#chart .chart-scroll');
            return [chart.scrollLeft + chart.clientWidth, chart.scrollWidth];"""
        pages = [f"{url}?by={by}" for by in PERIODS] + ["after a collection"]
        for page in pages:
            with self.subTest(page=page):
                if page == "after a collection":
                    self.open_page(driver, f"{url}?by=day")
                    self.press_collect_now(driver)
                    self.wait(driver, lambda d: len(self.collect_log_days(d)) ==
                              METER_DAYS, "the collection's lines not shown")
                else:
                    self.open_page(driver, page)
                width, scroll_width, outside = driver.execute_script(overflow)
                self.assertEqual(width, 360, "no viewport for phones")
                self.assertLessEqual(scroll_width, width, outside)
                shown_to, chart_width = driver.execute_script(newest)
                self.assertGreater(chart_width, width, "the chart fits a phone")
                self.assertGreaterEqual(shown_to + 1, chart_width,
                                        "the chart does not show its newest period")

    def start_year_of_days(self):
        """A dashboard over more than a year of readings of a meter of its
        own; its URL."""
        folder = self.stack.enter_context(session.scratch_folder())
        temperatures = os.path.join(folder, "Temperatures.csv")
        meter = session.start_meter_sim(self.stack, PROGRAMS["meter_sim"],
                                        YEAR_AND_MORE, temperatures)
        session.write_config(folder, temperatures)
        session.collect(PROGRAMS["cli"], folder, meter, YEAR_AND_MORE)
        self.dashboard = session.Dashboard(PROGRAMS["cli"], folder, meter,
                                           YEAR_AND_MORE)
        self.addCleanup(self.stop_dashboard)
        return self.dashboard.url

    # A test per language, so that each stays well inside a test's time
    # limit on a slow machine (twenty pages each).
    def test_axe_finds_nothing_on_any_tab_scheme_or_width_in_english(self):
        self.check_every_tab_with_axe("en")

    def test_axe_finds_nothing_on_any_tab_scheme_or_width_in_german(self):
        self.check_every_tab_with_axe("de")

    def test_axe_finds_nothing_on_any_tab_scheme_or_width_in_dutch(self):
        self.check_every_tab_with_axe("nl")

    def check_every_tab_with_axe(self, language):
        url = self.start_year_of_days()
        for dark in (False, True):
            for width in (DESKTOP, PHONE):
                driver = session.start_chromium(
                    self.stack, width=width, mobile=width == PHONE,
                    dark=dark, languages=language)
                for by in PERIODS:
                    with self.subTest(dark=dark, width=width, by=by):
                        self.open_page(driver, f"{url}?by={by}")
                        self.assertEqual(axe_violations(driver), [])
                driver.quit()

    def test_a_phone_keeps_the_charts_axis_title_and_legend_in_view(self):
        url = self.start_year_of_days()
        # Where the chart's frame is drawn and how large: the box that
        # shows it (the copy over the scrolled chart on a phone), the
        # pixels per unit of the chart, and each text of the frame that
        # lies outside that box, once the bars are scrolled to the newest.
        look = """
            const scroll = document.querySelector('#chart .chart-scroll');
            const chart = scroll.querySelector('svg');
            const pin = document.querySelector('#chart .chart-pin');
            const shown = pin && getComputedStyle(pin).display != 'none'
                ? pin : chart;
            const box = shown.getBoundingClientRect();
            const origin = chart.getBoundingClientRect();
            const scale = origin.width / chart.viewBox.baseVal.width;
            const drawn = shown == pin ? 1 : scale;
            const outside = [...document.querySelectorAll(
                '#chart-frame text.title tspan:first-child, '
                + '#chart-frame text.tick-label, '
                + '#chart-frame text.legend-label, #chart-frame rect.legend-swatch')]
              .map(e => [e.textContent || e.getAttribute('class'), e.getBBox()])
              .filter(([, b]) => b.x * drawn < -0.5
                      || (b.x + b.width) * drawn > box.width + 0.5)
              .map(([name, b]) => name + ' ' + Math.round(b.x + b.width));
            const sizes = [...chart.querySelectorAll(
                'text.tick-label, text.period-label, text.legend-label')]
              .map(t => parseFloat(getComputedStyle(t).fontSize) * scale);
            return [document.documentElement.scrollWidth,
                    document.documentElement.clientWidth,
                    scroll.scrollWidth, scroll.clientWidth,
                    scroll.scrollLeft + scroll.clientWidth,
                    Math.round(box.left) == Math.round(scroll.getBoundingClientRect().left)
                    && Math.round(box.top) == Math.round(origin.top),
                    outside, Math.min(...sizes)];"""
        for width in (PHONE, DESKTOP):
            driver = session.start_chromium(self.stack, width=width,
                                            mobile=width == PHONE)
            for by in PERIODS:
                with self.subTest(width=width, by=by):
                    self.open_page(driver, f"{url}?by={by}")
                    (page_width, viewport, chart_width, chart_box, shown_to,
                     at_origin, outside, smallest) = driver.execute_script(look)
                    self.assertLessEqual(page_width, viewport,
                                         "the page scrolls sideways")
                    self.assertGreaterEqual(smallest, 12,
                                            "axis labels under 12 px")
                    if width == PHONE:
                        self.assertGreater(chart_width, chart_box,
                                           "the bars do not scroll")
                        self.assertGreaterEqual(shown_to + 1, chart_width,
                                                "not at the newest bars")
                    self.assertTrue(at_origin,
                                    "the frame is not where the chart starts")
                    self.assertEqual(outside, [], "out of view")
            driver.quit()

    def test_every_column_of_the_table_can_be_read_on_a_phone(self):
        url = self.start_year_of_days()
        # Each cell that lies outside the page or is cut off by its box,
        # and each figure whose column is not named beside it.
        look = """
            const width = document.documentElement.clientWidth;
            const wrap = document.querySelector('.table-wrap').getBoundingClientRect();
            const table = document.getElementById('periods');
            const columns = [...table.querySelectorAll('thead th')]
                .map(th => th.textContent);
            const hidden = [], unnamed = [];
            for (const row of table.querySelectorAll('tbody tr, tfoot tr')) {
              [...row.children].forEach((cell, i) => {
                const box = cell.getBoundingClientRect();
                if (cell.textContent == '') return;
                if (box.width == 0 || box.left < Math.max(0, wrap.left) - 0.5
                    || box.right > Math.min(width, wrap.right) + 0.5)
                  hidden.push(columns[i] + ' ' + Math.round(box.right));
                if (cell.tagName == 'TD' && getComputedStyle(cell, '::before')
                      .content != JSON.stringify(columns[i]))
                  unnamed.push(columns[i]);
              });
            }
            return [columns, hidden.slice(0, 5), unnamed.slice(0, 5)];"""
        driver = session.start_chromium(self.stack, width=PHONE, mobile=True)
        for by in PERIODS:
            with self.subTest(by=by):
                self.open_page(driver, f"{url}?by={by}")
                columns, hidden, unnamed = driver.execute_script(look)
                self.assertIn("Year before (m³)", columns)
                self.assertIn("Change", columns)
                self.assertEqual(hidden, [], "cells out of view")
                self.assertEqual(unnamed, [], "figures without their column")

    def test_the_keyboard_reaches_each_bar_which_names_its_figures(self):
        url = self.start_year_of_days()
        driver = session.start_chromium(self.stack)
        self.open_page(driver, f"{url}?by=month")
        # Each row's figures by column (named without its unit), to hold
        # the bars' names against.
        rows = driver.execute_script("""
            const table = document.getElementById('periods');
            const columns = [...table.querySelectorAll('thead th')]
                .map(th => th.textContent.replace(/ \\(.*\\)$/, ''));
            return [...table.querySelectorAll('tbody tr')].map(row =>
                Object.fromEntries([...row.children].map(
                    // The period by its name alone, without "to 17 Dec".
                    (cell, i) => [columns[i],
                                  cell.dataset.period || cell.textContent])));""")
        self.assertGreaterEqual(len(rows), 12)
        card = rgb(driver.execute_script(
            "return getComputedStyle(document.getElementById('chart'))"
            ".backgroundColor;"))
        reached = []
        def press_tab():
            ActionChains(driver).send_keys(Keys.TAB).perform()
        press_tab()
        # Through the tabs and the page's links into the chart, then bar
        # by bar.
        for _ in range(len(rows) + 20):
            focused = driver.switch_to.active_element
            period = focused.get_attribute("data-period")
            if period:
                row = rows[len(reached)]
                with self.subTest(period=period):
                    self.assertEqual(period, row["Period"])
                    name = focused.accessible_name
                    before = row["Year before"]
                    expected = (f"{period}: use {row['Use']}",
                                f"cost €{row['Cost']}",
                                "no year before" if before == "–" else
                                f"the year before {before}")
                    for part in expected:
                        self.assertIn(part, name)
                    self.wait(driver, lambda d: d.find_element(
                        By.ID, "chart-detail").text == name,
                              f"the detail does not tell {name}")
                    outline = driver.execute_script(
                        "const s = getComputedStyle(arguments[0]);"
                        "return [s.outlineStyle, s.outlineWidth,"
                        " s.outlineColor];", focused)
                    self.assertEqual(outline[0], "solid", outline)
                    self.assertGreaterEqual(float(outline[1][:-2]), 2, outline)
                    self.assertGreaterEqual(contrast(rgb(outline[2]), card), 3)
                reached.append(period)
            elif reached:
                break
            press_tab()
        self.assertEqual(reached, [row["Period"] for row in rows])
        self.assertNotEqual(rows[-1]["Year before"], "–", "no year before")

    def test_the_chart_and_warnings_stand_out_in_light_and_dark(self):
        url = self.start_year_of_days()
        # The colour of each kind of mark and text as the page draws it,
        # with a mark of an event, an anomaly and a warning added to the
        # page where the readings have none.
        paints = """
            const chart = document.querySelector('#chart svg');
            const ns = 'http://www.w3.org/2000/svg';
            for (const kind of ['event-mark', 'anomaly']) {
              const mark = document.createElementNS(ns, 'path');
              mark.setAttribute('class', kind);
              chart.appendChild(mark);
            }
            const warning = document.createElement('p');
            warning.className = 'misread';
            document.getElementById('summary').appendChild(warning);
            const paint = (selector, property) => {
              const e = document.querySelector(selector);
              return e ? getComputedStyle(e)[property] : 'missing ' + selector;
            };
            return {
              ground: paint('#chart svg rect.chart-back', 'fill'),
              card: paint('#summary', 'backgroundColor'),
              marks: {
                measured: paint('#chart g.period rect.measured', 'fill'),
                estimated: paint('#chart rect.estimated', 'fill'),
                'year before': paint('#chart g.period rect.previous', 'stroke'),
                forecast: paint('#chart line.hatch-line', 'stroke'),
                event: paint('#chart path.event-mark', 'fill'),
                anomaly: paint('#chart path.anomaly', 'fill'),
              },
              texts: {
                title: paint('#chart text.title', 'fill'),
                'tick label': paint('#chart text.tick-label', 'fill'),
                'period label': paint('#chart text.period-label', 'fill'),
                'legend label': paint('#chart text.legend-label', 'fill'),
                warning: paint('#summary p.misread', 'color'),
              }};"""
        for dark in (False, True):
            driver = session.start_chromium(self.stack, dark=dark)
            self.open_page(driver, f"{url}?by=month")
            found = driver.execute_script(paints)
            ground = rgb(found["ground"])
            # The chart stands on the page's card, in either scheme.
            self.assertEqual(ground, rgb(found["card"]), f"dark={dark}")
            for kind, least in (("marks", 3), ("texts", 4.5)):
                for name, colour in found[kind].items():
                    with self.subTest(dark=dark, mark=name):
                        self.assertGreaterEqual(
                            contrast(rgb(colour), ground), least, colour)
            driver.quit()


    def prepare_bill_year(self):
        """A billing year begun ten days before the last reading, with
        instalments, and readings of the same days a year before."""
        values = os.path.join(self.folder, "Values.csv")
        with open(values, encoding="utf-8") as csv:
            lines = csv.read().splitlines()
        rows = [line.split(";") for line in lines[1:] if line]
        days = [datetime.date.fromisoformat(day) for day, _ in rows]
        self.last = days[-1]
        self.start = self.last - datetime.timedelta(days=10)
        if (self.start.month, self.start.day) == (2, 29):
            self.start -= datetime.timedelta(days=1)
        # The same days a year before and a few around them, below the
        # readings that follow, rising 0.7 a day.
        first_value = float(rows[0][1].replace(",", "."))
        before = []
        day = year_before(self.start) - datetime.timedelta(days=3)
        while day <= year_before(self.last) + datetime.timedelta(days=3):
            value = first_value / 2 + 0.7 * len(before)
            before.append(f"{day.isoformat()};{value:.2f}".replace(".", ","))
            day += datetime.timedelta(days=1)
        with open(values, "w", encoding="utf-8", newline="") as csv:
            csv.write("\r\n".join([lines[0]] + before + lines[1:]) + "\r\n")
        with open(os.path.join(self.folder, "Tariffs.csv"), "w",
                  encoding="utf-8") as tariffs:
            tariffs.write("From;Instalment\n2000-01-01;45\n")
        with open(os.path.join(self.folder, "config.ini"), "a",
                  encoding="utf-8") as config:
            config.write(f"BillingStart={self.start.strftime('%m-%d')}\n")

    def cli_report(self, *options):
        answer = subprocess.run([
            PROGRAMS["cli"], "report", "--format", "json", "--csv",
            os.path.join(self.folder, "Values.csv"), "--config",
            os.path.join(self.folder, "config.ini"), *options
        ], check=True, capture_output=True, text=True)
        return json.loads(answer.stdout)

    def api_report(self, driver, query):
        return json.loads(driver.execute_async_script(
            "fetch(arguments[0]).then(a => a.text())"
            ".then(arguments[arguments.length - 1]);", "/api/report?" + query))

    def test_the_bill_card_holds_the_reports_figures(self):
        self.prepare_bill_year()
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        self.open_page(driver, url)
        report = self.api_report(driver, "by=bill&forecast=1")
        year = report["periods"][-1]
        self.assertEqual(year["period"], self.start.isoformat())
        figures = driver.execute_script("""
            return Object.fromEntries([...document.querySelectorAll(
                '#bill b[data-figure]')].map(b => [b.dataset.figure,
                                                   b.textContent]));""")
        expected = {
            "cost": year["cost"],
            "paid": year["paid"],
            "balance": year["balance"],
            "expected-cost": year["forecast"]["cost"],
            "instalments-due": year["forecast"]["paid"],
            "expected-balance": year["forecast"]["balance"],
        }
        self.assertEqual(sorted(figures), sorted(expected))
        for name, figure in expected.items():
            with self.subTest(figure=name):
                self.assertIsNotNone(figure)
                self.assertAlmostEqual(page_figure(figures[name]), figure,
                                       places=2)
        # 45 on the year's first day so far, twelve of them in the year.
        self.assertEqual(year["paid"], 45)
        self.assertEqual(year["forecast"]["paid"], 12 * 45)
        card = driver.find_element(By.ID, "bill").text
        year_last = (self.start.replace(year=self.start.year + 1) -
                     datetime.timedelta(days=1))
        balance = year["forecast"]["balance"]
        words = ("a refund" if balance < 0 else "a back-payment") + \
            f" of about €{round(abs(balance)):,}"
        for part in (f"so far to {short_date(self.last)}",
                     "(1 instalment)", "(12 instalments)",
                     f"At the year's end, {short_date(year_last, True)}",
                     f"Expected: {words}."):
            self.assertIn(part, card)

    def test_the_open_period_is_compared_with_the_same_days(self):
        self.prepare_bill_year()
        url = self.start_dashboard()
        driver = session.start_chromium(self.stack)
        self.open_page(driver, f"{url}?by=bill")
        report = self.api_report(driver, "by=bill&compare=1&forecast=1")
        year = report["periods"][-1]
        self.assertEqual(year["open_until"], self.last.isoformat())
        # The year before holds the same days, as the report of those
        # days alone counts them.
        same_days = self.cli_report("--from", year_before(self.start).isoformat(),
                                    "--to", year_before(self.last).isoformat())
        self.assertAlmostEqual(year["previous"]["use"],
                               same_days["total"]["use"], places=6)
        self.assertAlmostEqual(
            year["change"],
            (year["use"] - same_days["total"]["use"]) /
            same_days["total"]["use"] * 100, places=6)
        header, row = driver.execute_script("""
            const table = document.getElementById('periods');
            const rows = table.querySelectorAll('tbody tr');
            const cells = r => [...r.children].map(c => c.textContent.trim());
            // The columns by their names without the unit.
            return [cells(table.querySelector('thead tr'))
                        .map(name => name.replace(/ \\(.*\\)$/, '')),
                    cells(rows[rows.length - 1])];""")
        cells = dict(zip(header, row))
        self.assertEqual(cells["Period"],
                         f"{year['period']} to {short_date(self.last)}")
        self.assertAlmostEqual(page_figure(cells["Year before"]),
                               year["previous"]["use"], places=2)
        self.assertAlmostEqual(page_figure(cells["Change"]), year["change"],
                               places=2)
        self.assertAlmostEqual(page_figure(cells["Paid"]), year["paid"],
                               places=2)
        self.assertAlmostEqual(page_figure(cells["Balance"]), year["balance"],
                               places=2)

def year_before(day):
    """The same date a year before |day|; February 28 for February 29."""
    try:
        return day.replace(year=day.year - 1)
    except ValueError:
        return day.replace(year=day.year - 1, day=28)


def short_date(day, with_year=False):
    """"16 Dec", "31 Aug 2027": a date as the page's sentences write it."""
    if with_year:
        return page_date(day)
    return f"{day.day} {day.strftime('%b').replace('Sep', 'Sept')}"


def page_figure(text):
    """A figure as the English page writes it ("-184.00", "12.5 %",
    "-€1,184.00"), or None for none ("–")."""
    text = re.sub(r"[^0-9.\-–]", "", text)
    return None if text in ("", "–") else float(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--meter-sim", required=True)
    parser.add_argument("--axe-core", required=True)
    args, rest = parser.parse_known_args()
    PROGRAMS["cli"] = args.cli
    PROGRAMS["meter_sim"] = args.meter_sim
    PROGRAMS["axe_core"] = args.axe_core
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
