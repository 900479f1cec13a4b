"""The dashboard of `torvalin-cli serve` in headless Chromium: the page as a
browser shows it, its tabs, "Collect now" against the simulated meter, a
page of another origin trying to start a collection, and the phone's width.

Each test starts its own meter-sim, its own server and its own browser, all
on 127.0.0.1, over readings of its own: the last 30 of the 40 days the meter
holds, so that a collection has ten days to fetch.

  dashboard_browser_test.py --cli TORVALIN_CLI --meter-sim METER_SIM [TEST...]
"""

import argparse
import contextlib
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
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import dashboard_session as session

PROGRAMS = {}
PERIODS = ("day", "week", "month", "year", "bill")
METER_DAYS = 40
COLLECTED_DAYS = 30
# How long a wait for the page may take; generous, for the sanitizer build
# on a loaded machine, as a wait ends as soon as its condition holds.
WAIT_SECONDS = 60


def report_periods(folder, by, first_day=None):
    """The period names `torvalin-cli report` gives for |folder|'s files,
    from |first_day| on."""
    command = [
        PROGRAMS["cli"], "report", "--by", by, "--format", "json", "--csv",
        os.path.join(folder, "Values.csv"), "--config",
        os.path.join(folder, "config.ini")
    ]
    if first_day:
        command += ["--from", first_day]
    answer = subprocess.run(command, check=True, capture_output=True,
                            text=True)
    return [period["period"] for period in json.loads(answer.stdout)["periods"]]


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
    """The bars of the chart, the first cell of each row of the table, and
    the table's first day when it shows the last periods only."""
    return driver.execute_script("""
        const table = document.getElementById('periods');
        const rows = table.querySelectorAll('tbody tr');
        return [document.querySelectorAll('#chart svg g.period').length,
                [...rows].map(r => {
                  const cell = r.querySelector('th, td');
                  return cell.dataset.period || cell.textContent.trim();
                }),
                table.getAttribute('data-from')];""")


def shows_report(driver, folder, by):
    """Whether the chart and the table show the periods of the report over
    |folder|'s files, each as one bar and one row."""
    bars, names, first_day = page_periods(driver)
    return names == report_periods(folder, by, first_day) and bars == len(names)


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

    def test_the_page_speaks_german_or_dutch_as_the_browser_asks(self):
        url = self.start_dashboard()
        # The texts as de.po and nl.po have them; the dates as CLDR writes
        # them ("17.12.2026", "17-12-2026").
        cases = [("de", "de-AT,de;q=0.9,en;q=0.5", "Zählerstände", "Woche",
                  "Verbrauch", "Jetzt abrufen", r"\d\d\.\d\d\.\d{4}"),
                 ("nl", "nl-BE,fr;q=0.8", "Meterstanden", "Week",
                  "Verbruik", "Nu ophalen", r"\d\d-\d\d-\d{4}")]
        page = """
            const cells = [...document.querySelectorAll(
                '#periods tbody tr')].map(r => r.cells[1].textContent);
            return [document.documentElement.lang,
                    document.querySelector('#summary h2').textContent,
                    document.querySelector('#tabs [data-by=week]').textContent,
                    document.querySelector('#periods thead th:nth-child(2)')
                        .textContent,
                    document.querySelector('#collect button').textContent,
                    [...document.querySelectorAll('#summary time')]
                        .map(t => t.textContent),
                    cells,
                    document.getElementById('periods')
                        .getAttribute('data-from')];"""
        for lang, accept, readings, week, use, collect, date in cases:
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
                     cells, first_day) = driver.execute_script(page)
                    self.assertEqual(
                        (shown_lang, heading, week_tab, use_header, button),
                        (lang, readings, week, use, collect))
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
            const chart = document.getElementById('chart');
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--meter-sim", required=True)
    args, rest = parser.parse_known_args()
    PROGRAMS["cli"] = args.cli
    PROGRAMS["meter_sim"] = args.meter_sim
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
