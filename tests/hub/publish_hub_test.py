"""`torvalin-cli publish` against the Home Assistant stand-in that each test
starts on 127.0.0.1 (port 0): ten years of days, a second publish that
changes nothing, an ignore event and a price change that rewrite the later
sums, a day of a daylight-saving change, a refused token, a refused batch,
a dry run that connects to nothing, a token file others may read, and the
token in no output. The sums the hub gets are held against the report's
own figures by day (`report --by day --format json`)."""

import argparse
import datetime
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hub_stand_in  # noqa: E402

CLI = None
TOKEN = "eyJhbGciOiJIUzI1NiJ9.c3RhbmQtaW4.long-lived-0123456789"


def ten_years_of_readings(first, days):
    """A reading a day that rises by a winter's or a summer's use, with a
    day left out now and then, as a camera on a meter gives them."""
    lines = ["Date;Value"]
    value = 1000.0
    for i in range(days):
        day = first + datetime.timedelta(days=i)
        winter = day.month in (11, 12, 1, 2, 3)
        value += (3.2 if winter else 0.6) + (i % 7) * 0.05
        if i % 97 == 50:
            continue  # a day the camera missed
        lines.append(f"{day.isoformat()};{value:.3f}")
    return "\r\n".join(lines) + "\r\n"


class PublishTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.token_file = self.write("ha-token", TOKEN + "\n", 0o600)
        self.csv = self.path("Values.csv")
        self.events = self.write("Events.csv",
                                 "Date;Event;Value;OldValue;Note\r\n")
        self.tariffs = self.write("Tariffs.csv",
                                  "From;Factor;Price;PerDay\r\n"
                                  "2016-01-01;10.5;0.08;0.3\r\n")
        self.running = None
        self.environment = dict(os.environ, TZ="Europe/Berlin", LC_ALL="C")
        self.environment.pop("TORVALIN_HA_TOKEN", None)

    def tearDown(self):
        if self.running is not None:
            self.running.stop()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, text, mode=0o644):
        path = self.path(name)
        with open(path, "w", encoding="utf-8", newline="") as file:
            file.write(text)
        os.chmod(path, mode)
        return path

    def start_hub(self, **options):
        self.running = hub_stand_in.Running(
            hub_stand_in.StandIn(TOKEN, **options))
        return self.running.start()

    def config(self, url, more=""):
        return self.write("config.ini",
                          f"[MAIN]\nCsvFile={self.csv}\n"
                          f"Log={self.path('logs/')}\n"
                          f"[REPORT]\nTariffs={self.tariffs}\n"
                          f"Events={self.events}\n"
                          f"[HOMEASSISTANT]\nURL={url}\n"
                          f"TokenFile={self.token_file}\n{more}", 0o600)

    def run_cli(self, *args, environment=None):
        """torvalin-cli with |args|; the token is never in what it prints."""
        result = subprocess.run([CLI, *args], capture_output=True,
                                text=True, env=environment or
                                self.environment, timeout=600)
        self.assertNotIn(TOKEN, result.stdout)
        self.assertNotIn(TOKEN, result.stderr)
        return result

    def publish(self, port, *more):
        config = self.config(f"http://127.0.0.1:{port}")
        return self.run_cli("publish", "--config", config, *more)

    def report_sums(self):
        """The running totals of the report's days, as the hub should hold
        them: {day: (use, energy, cost)}."""
        result = self.run_cli("report", "--config", self.path("config.ini"),
                              "--by", "day", "--format", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        sums, use, energy, cost = {}, 0.0, 0.0, 0.0
        for period in json.loads(result.stdout)["periods"]:
            use += period["use"]
            energy += period.get("energy", 0)
            cost += period.get("cost", 0)
            sums[period["period"]] = (use, energy, cost)
        return sums

    def held(self):
        """What the stand-in holds: {statistic_id: {utc start: row}}."""
        return self.running.snapshot()

    def assert_holds_the_report(self, snapshot):
        sums = self.report_sums()
        for index, kind in enumerate(("volume", "energy", "cost")):
            rows = snapshot["rows"][f"torvalin:gas_{kind}"]
            self.assertEqual(len(rows), len(sums), kind)
            for start, row in rows.items():
                # A day's row starts at its local midnight.
                local = datetime.datetime.fromisoformat(start).astimezone(
                    datetime.timezone(datetime.timedelta(hours=1))
                    if self.is_winter(start) else
                    datetime.timezone(datetime.timedelta(hours=2)))
                self.assertEqual((local.hour, local.minute), (0, 0), start)
                day = local.date().isoformat()
                self.assertAlmostEqual(row["sum"], sums[day][index], places=4,
                                       msg=f"{kind} {day}")

    @staticmethod
    def is_winter(utc_start):
        """Whether Berlin's clocks show winter time at |utc_start|: the
        offset its zone gives then, asked of the system's rules."""
        stamp = datetime.datetime.fromisoformat(utc_start).timestamp()
        return berlin_offset(stamp) == 3600

    def test_a_first_publish_of_ten_years_holds_the_reports_days(self):
        self.write("Values.csv", ten_years_of_readings(
            datetime.date(2016, 1, 1), 3653))
        port = self.start_hub()
        result = self.publish(port)
        self.assertEqual(result.returncode, 0, result.stderr)
        snapshot = self.held()
        self.assertEqual(sorted(snapshot["metadata"]), [
            "torvalin:gas_cost", "torvalin:gas_energy", "torvalin:gas_volume"])
        self.assertEqual(snapshot["metadata"]["torvalin:gas_volume"], {
            "has_sum": True, "mean_type": 0, "name": "Torvalin gas volume",
            "source": "torvalin", "statistic_id": "torvalin:gas_volume",
            "unit_class": "volume", "unit_of_measurement": "m³"})
        self.assertEqual(snapshot["metadata"]["torvalin:gas_cost"]
                         ["unit_class"], None)
        self.assertEqual(snapshot["metadata"]["torvalin:gas_cost"]
                         ["unit_of_measurement"], "EUR")
        self.assertEqual(snapshot["metadata"]["torvalin:gas_energy"]
                         ["unit_of_measurement"], "kWh")
        # In batches the hub takes, each awaited: 3652 days of three.
        self.assertEqual(snapshot["imports"], 3 * 8)
        self.assertLessEqual(snapshot["largest_batch"], 500)
        self.assert_holds_the_report(snapshot)
        # The reading itself is the volume's state where there is one.
        volume = snapshot["rows"]["torvalin:gas_volume"]
        states = [row for row in volume.values() if "state" in row]
        self.assertGreater(len(states), 3600)
        self.assertIn("torvalin:gas_volume: 3652 days sent, 2016-01-02 to "
                      "2025-12-31", result.stdout)

    def test_a_second_publish_changes_nothing(self):
        self.write("Values.csv", ten_years_of_readings(
            datetime.date(2024, 1, 1), 400))
        port = self.start_hub()
        self.assertEqual(self.publish(port).returncode, 0)
        first = self.held()
        second_run = self.publish(port)
        self.assertEqual(second_run.returncode, 0, second_run.stderr)
        second = self.held()
        self.assertEqual(second["rows"], first["rows"])
        self.assertEqual(second["metadata"], first["metadata"])
        self.assertEqual(second["imports"], 2 * first["imports"])

    def test_an_ignore_event_and_a_price_change_rewrite_the_later_sums(self):
        self.write("Values.csv", "Date;Value\r\n"
                                 "2026-01-01;100\r\n2026-01-02;102\r\n"
                                 "2026-01-03;104\r\n2026-01-04;109\r\n"
                                 "2026-01-05;108\r\n2026-01-06;110\r\n")
        port = self.start_hub()
        self.assertEqual(self.publish(port).returncode, 0)
        before = self.held()["rows"]
        # The 4th was misread; the price doubles from the 5th.
        self.write("Events.csv", "Date;Event;Value;OldValue;Note\r\n"
                                 "2026-01-04;ignore;;;misread\r\n")
        self.write("Tariffs.csv", "From;Factor;Price;PerDay\r\n"
                                  "2016-01-01;10.5;0.08;0.3\r\n"
                                  "2026-01-05;10.5;0.16;0.3\r\n")
        result = self.publish(port)
        self.assertEqual(result.returncode, 0, result.stderr)
        after = self.held()
        self.assert_holds_the_report(after)
        volume = [row["sum"] for row in
                  after["rows"]["torvalin:gas_volume"].values()]
        cost = [round(row["sum"], 6) for row in
                after["rows"]["torvalin:gas_cost"].values()]
        # By hand: 2, 2, then 104 to 108 over two days and 2: 2, 2, 2, 2, 2.
        self.assertEqual(volume, [2, 4, 6, 8, 10])
        # 2 × 10.5 kWh × 0.08 + 0.3 = 1.98 a day, then × 0.16: 3.66.
        self.assertEqual(cost, [1.98, 3.96, 5.94, 9.6, 13.26])
        # The days before the event keep their sums.
        first_days = list(after["rows"]["torvalin:gas_volume"])[:2]
        for start in first_days:
            self.assertEqual(after["rows"]["torvalin:gas_volume"][start],
                             before["torvalin:gas_volume"][start])

    def test_a_daylight_saving_day_starts_at_its_own_midnight(self):
        self.write("Values.csv", "Date;Value\r\n"
                                 "2026-03-28;100\r\n2026-03-29;101\r\n"
                                 "2026-03-30;102\r\n"
                                 "2026-10-24;300\r\n2026-10-25;301\r\n"
                                 "2026-10-26;302\r\n")
        port = self.start_hub()
        dry = self.publish(port, "--dry-run")
        starts = [row["start"] for row in
                  json.loads(dry.stdout.splitlines()[1])["stats"]]
        self.assertIn("2026-03-29T00:00:00+01:00", starts)
        self.assertIn("2026-03-30T00:00:00+02:00", starts)
        self.assertIn("2026-10-25T00:00:00+02:00", starts)
        self.assertIn("2026-10-26T00:00:00+01:00", starts)
        self.assertEqual(self.publish(port).returncode, 0)
        held = list(self.held()["rows"]["torvalin:gas_volume"])
        for utc in ("2026-03-28T23:00:00+00:00", "2026-03-29T22:00:00+00:00",
                    "2026-10-24T22:00:00+00:00", "2026-10-25T23:00:00+00:00"):
            self.assertIn(utc, held)

    def test_a_refused_token_is_exit_1_saying_so(self):
        self.write("Values.csv", "Date;Value\r\n2026-01-01;1\r\n"
                                 "2026-01-02;2\r\n")
        port = self.start_hub()
        self.token_file = self.write("other-token", "not-the-hubs-token\n",
                                     0o600)
        result = self.publish(port)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         "torvalin-cli: the hub refused the token (Invalid "
                         "access token or password): make a new long-lived "
                         "access token in Home Assistant's profile, under "
                         "Security\n")
        self.assertEqual(self.held()["imports"], 0)

    def test_a_refused_batch_is_exit_1_with_the_hubs_message(self):
        self.write("Values.csv", ten_years_of_readings(
            datetime.date(2024, 1, 1), 700))
        port = self.start_hub(refuse_import=2,
                              refusal="Database is locked")
        result = self.publish(port)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         "torvalin-cli: Home Assistant refused the rows of "
                         "torvalin:gas_volume from 2025-05-16 to 2025-11-30: "
                         "Database is locked\n")
        # Nothing after the refused batch was sent.
        self.assertEqual(self.held()["imports"], 1)

    def test_a_dry_run_prints_the_messages_and_connects_to_nothing(self):
        self.write("Values.csv", "Date;Value\r\n2026-01-01;1\r\n"
                                 "2026-01-02;2.5\r\n")
        port = self.start_hub()
        result = self.publish(port, "--dry-run")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual(lines[0], {"type": "auth", "access_token":
                                    f"(set, from {self.token_file})"})
        self.assertEqual([line["metadata"]["statistic_id"]
                          for line in lines[1:]],
                         ["torvalin:gas_volume", "torvalin:gas_energy",
                          "torvalin:gas_cost"])
        self.assertEqual([line["id"] for line in lines[1:]], [1, 2, 3])
        self.assertEqual(lines[1]["stats"], [
            {"start": "2026-01-02T00:00:00+01:00", "state": 2.5,
             "sum": 1.5}])
        self.assertEqual(self.held()["connections"], 0)

    def test_the_token_comes_from_the_environment_too(self):
        self.write("Values.csv", "Date;Value\r\n2026-01-01;1\r\n"
                                 "2026-01-02;2.5\r\n")
        port = self.start_hub()
        config = self.write("config.ini",
                            f"[MAIN]\nCsvFile={self.csv}\n"
                            f"[HOMEASSISTANT]\nURL=http://127.0.0.1:{port}\n",
                            0o600)
        environment = dict(self.environment, TORVALIN_HA_TOKEN=TOKEN)
        dry = self.run_cli("publish", "--config", config, "--dry-run",
                           environment=environment)
        self.assertEqual(json.loads(dry.stdout.splitlines()[0])
                         ["access_token"], "(set, from TORVALIN_HA_TOKEN)")
        listed = self.run_cli("settings", "--config", config,
                              environment=environment)
        self.assertIn("TokenFile=  (default; the token (set, from "
                      "TORVALIN_HA_TOKEN))\n", listed.stdout)
        result = self.run_cli("publish", "--config", config,
                              environment=environment)
        self.assertEqual(result.returncode, 0, result.stderr)
        # The three, priced by the Tariffs.csv beside the CSV file.
        self.assertEqual(self.held()["imports"], 3)
        unset = self.run_cli("settings", "--config", config)
        self.assertIn("TokenFile=  (default; the token (not set))\n",
                      unset.stdout)

    def test_a_token_file_others_may_read_is_refused(self):
        self.write("Values.csv", "Date;Value\r\n2026-01-01;1\r\n"
                                 "2026-01-02;2\r\n")
        port = self.start_hub()
        os.chmod(self.token_file, 0o644)
        for args in ([], ["--dry-run"]):
            result = self.publish(port, *args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stderr,
                             f"torvalin-cli: the token file "
                             f"\"{self.token_file}\" may be read by others "
                             f"(mode 0644), so it is refused, as ssh refuses "
                             f"such a key: make it readable by its owner "
                             f"alone (chmod 600 \"{self.token_file}\")\n")
        self.assertEqual(self.held()["connections"], 0)

    def test_a_csv_file_without_days_sends_nothing(self):
        port = self.start_hub()
        for readings in ("Date;Value\r\n", "Date;Value\r\n2026-01-01;1\r\n"):
            self.write("Values.csv", readings)
            result = self.publish(port)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, f"no days to publish: the report "
                                            f"of {self.csv} has none\n")
        self.assertEqual(self.held()["connections"], 0)

    def test_a_hub_that_cannot_be_reached_is_named_by_its_address(self):
        self.write("Values.csv", "Date;Value\r\n2026-01-01;1\r\n"
                                 "2026-01-02;2\r\n")
        # A port nothing listens on: taken from the system, then let go.
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        result = self.publish(port)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith(
            f"torvalin-cli: cannot connect to Home Assistant at "
            f"ws://127.0.0.1:{port}/api/websocket: "), result.stderr)

    def test_an_https_hub_is_trusted_by_its_certificate_alone(self):
        """A CA and the stand-in's certificate for 127.0.0.1, made here."""
        import ssl

        def openssl(*args):
            subprocess.run(["openssl", *args], check=True,
                           capture_output=True, cwd=self.folder.name)

        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                "2", "-subj", "/CN=Test CA", "-keyout", "ca.key", "-out",
                "ca.pem")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj",
                "/CN=127.0.0.1", "-keyout", "hub.key", "-out", "hub.csr")
        self.write("san.ext", "subjectAltName=IP:127.0.0.1\n")
        openssl("x509", "-req", "-in", "hub.csr", "-CA", "ca.pem", "-CAkey",
                "ca.key", "-CAcreateserial", "-days", "2", "-extfile",
                "san.ext", "-out", "hub.pem")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(self.path("hub.pem"), self.path("hub.key"))
        self.running = hub_stand_in.Running(hub_stand_in.StandIn(TOKEN),
                                            context)
        port = self.running.start()
        self.write("Values.csv", "Date;Value\r\n2026-01-01;1\r\n"
                                 "2026-01-02;2\r\n")
        url = f"https://127.0.0.1:{port}"
        # The system's store knows no such CA.
        untrusted = self.run_cli("publish", "--config", self.config(url))
        self.assertEqual(untrusted.returncode, 1)
        self.assertTrue(untrusted.stderr.startswith(
            f"torvalin-cli: cannot check the certificate of Home Assistant at "
            f"wss://127.0.0.1:{port}/api/websocket: "), untrusted.stderr)
        self.assertEqual(self.held()["imports"], 0)
        trusted = self.run_cli("publish", "--config", self.config(
            url, f"CAFile={self.path('ca.pem')}\n"))
        self.assertEqual(trusted.returncode, 0, trusted.stderr)
        self.assertEqual(self.held()["imports"], 3)


class StandInTest(unittest.TestCase):
    """The stand-in refuses what the hub's recorder refuses, as it words
    it, and holds one row a start: else publish's tests would prove
    nothing."""

    def test_the_stand_in_refuses_what_the_recorder_refuses(self):
        import asyncio
        import aiohttp

        running = hub_stand_in.Running(hub_stand_in.StandIn(TOKEN))
        port = running.start()
        self.addCleanup(running.stop)
        metadata = {"has_sum": True, "mean_type": 0, "name": None,
                    "source": "torvalin", "statistic_id": "torvalin:gas_x",
                    "unit_class": "volume", "unit_of_measurement": "m³"}

        def message(msg_id, start="2026-01-01T00:00:00+01:00", **changes):
            return {"id": msg_id, "type": "recorder/import_statistics",
                    "metadata": {**metadata, **changes},
                    "stats": [{"start": start, "sum": msg_id}]}

        cases = [
            (message(1, "2026-01-01T00:00:00"),
             ("home_assistant_error", "Naive timestamp")),
            (message(2, "2026-01-01T00:30:00+01:00"),
             ("home_assistant_error", "Invalid timestamp")),
            (message(3, source="other"),
             ("home_assistant_error", "Invalid source")),
            (message(4, statistic_id="torvalin:Gas"),
             ("home_assistant_error", "Invalid statistic_id")),
            (message(5, unit_class="energy"),
             ("home_assistant_error", "Unsupported unit_of_measurement "
              "'m³' for unit_class 'energy'")),
            (message(6, mean_type=7), ("invalid_format", None)),
            ({k: v for k, v in message(7).items() if k != "metadata"},
             ("invalid_format", None)),
            (message(8), None),
            (message(8), ("id_reuse", "Identifier values have to increase.")),
            (message(9), None),  # the same start again: overwritten
            ({"id": 10, "type": "recorder/no_such_thing"},
             ("unknown_command", "Unknown command.")),
        ]

        async def exchange():
            async with aiohttp.ClientSession() as session:
                async with session.ws_connect(
                        f"http://127.0.0.1:{port}/api/websocket") as ws:
                    self.assertEqual((await ws.receive_json())["type"],
                                     "auth_required")
                    await ws.send_json({"type": "auth",
                                        "access_token": TOKEN})
                    self.assertEqual((await ws.receive_json())["type"],
                                     "auth_ok")
                    answers = []
                    for sent, _ in cases:
                        await ws.send_json(sent)
                        answers.append(await ws.receive_json())
                    return answers

        answers = asyncio.run(exchange())
        for (sent, expected), answer in zip(cases, answers):
            with self.subTest(sent=sent):
                self.assertEqual(answer["type"], "result")
                if expected is None:
                    self.assertTrue(answer["success"], answer)
                    continue
                self.assertFalse(answer["success"])
                self.assertEqual(answer["error"]["code"], expected[0])
                if expected[1] is not None:
                    self.assertEqual(answer["error"]["message"], expected[1])
                else:
                    self.assertTrue(answer["error"]["message"])
        rows = running.snapshot()["rows"]["torvalin:gas_x"]
        self.assertEqual(rows, {"2025-12-31T23:00:00+00:00": {"sum": 9}})


def berlin_offset(stamp):
    """Berlin's UTC offset in seconds at |stamp|, from the system's zone
    rules (Python's own, under TZ)."""
    previous = os.environ.get("TZ")
    os.environ["TZ"] = "Europe/Berlin"
    time.tzset()
    offset = -time.altzone if time.localtime(stamp).tm_isdst > 0 \
        else -time.timezone
    if previous is None:
        del os.environ["TZ"]
    else:
        os.environ["TZ"] = previous
    time.tzset()
    return offset


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    args, rest = parser.parse_known_args()
    CLI = args.cli
    unittest.main(argv=[sys.argv[0], *rest])
