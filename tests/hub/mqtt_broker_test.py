"""torvalin-cli's live sensors through Debian's mosquitto broker, started
by each test on 127.0.0.1 with a config file of its own: a listener that
takes a user and password from a file made by mosquitto_passwd, and a TLS
listener with a CA and certificate that openssl makes in the test's folder.
What the broker holds is read back with mosquitto_sub.

Usage: mqtt_broker_test.py --cli TORVALIN_CLI [--no-tls] [unittest arguments]
       [--emulator PROGRAM...]
"""

import argparse
import contextlib
import datetime
import getpass
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

# How long a program may take to start, a broker to answer or a message to
# come (the sanitizer build and a loaded machine are slow).
WAIT_SECONDS = 30

USER = "torvalin"
PASSWORD = "s3cret-Broker-pw"
SENSORS = ["reading", "energy", "month_cost", "billing_year_cost",
           "billing_year_balance", "month_forecast_cost", "price",
           "newest_value", "days_since"]

ARGS = None


def find_program(name):
    path = shutil.which(name)
    if not path:
        raise RuntimeError(f"{name} is not on PATH (make deps installs it)")
    return path


def free_port():
    """A port nothing listens on, for the broker, which cannot say which
    port it got for 0."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run(command, **kwargs):
    return subprocess.run(command, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True,
                          timeout=WAIT_SECONDS * 4, **kwargs)


def make_certificates(folder):
    """A CA and the broker's certificate for 127.0.0.1 and localhost; a
    second CA that signed nothing of the broker's; and a certificate of
    the first CA for another host name."""
    openssl = find_program("openssl")

    def ca(name):
        run([openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes",
             "-keyout", f"{name}.key", "-out", f"{name}.crt", "-days", "2",
             "-subj", f"/CN=Torvalin test {name}"], cwd=folder, check=True)

    def certificate(name, names):
        with open(os.path.join(folder, f"{name}.ext"), "w") as ext:
            ext.write(f"subjectAltName={names}\n")
        run([openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout",
             f"{name}.key", "-out", f"{name}.csr", "-subj", f"/CN={name}"],
            cwd=folder, check=True)
        run([openssl, "x509", "-req", "-in", f"{name}.csr", "-CA", "ca.crt",
             "-CAkey", "ca.key", "-CAcreateserial", "-out", f"{name}.crt",
             "-days", "2", "-extfile", f"{name}.ext"], cwd=folder, check=True)

    ca("ca")
    ca("other-ca")
    certificate("broker", "IP:127.0.0.1,DNS:localhost")
    certificate("elsewhere", "DNS:elsewhere.invalid")


class Broker:
    """mosquitto on two ports of 127.0.0.1: plain MQTT and TLS, both
    asking for the user and password."""

    def __init__(self, folder, certificate="broker"):
        self.folder = folder
        self.port = free_port()
        self.tls_port = free_port()
        passwords = os.path.join(folder, "passwd")
        run([find_program("mosquitto_passwd"), "-b", "-c", passwords, USER,
             PASSWORD], check=True)
        config = os.path.join(folder, "mosquitto.conf")
        with open(config, "w") as f:
            f.write("\n".join([
                "per_listener_settings false",
                "allow_anonymous false",
                f"password_file {passwords}",
                "persistence false",
                f"user {getpass.getuser()}",
                f"listener {self.port} 127.0.0.1",
                f"listener {self.tls_port} 127.0.0.1",
                f"cafile {os.path.join(folder, 'ca.crt')}",
                f"certfile {os.path.join(folder, certificate + '.crt')}",
                f"keyfile {os.path.join(folder, certificate + '.key')}",
            ]) + "\n")
        self.log = open(os.path.join(folder, "mosquitto.log"), "w")
        self.process = subprocess.Popen(
            [find_program("mosquitto"), "-c", config],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        for port in (self.port, self.tls_port):
            self._wait_for(port)

    def _wait_for(self, port):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                break
            with contextlib.suppress(OSError):
                socket.create_connection(("127.0.0.1", port), 1).close()
                return
            time.sleep(0.05)
        raise RuntimeError(f"mosquitto does not listen on {port}: " +
                           open(self.log.name).read())

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT_SECONDS)
        self.log.close()

    def subscribe(self, topics, count, retained_only=False):
        """The first |count| messages on |topics| as (retained, topic,
        payload), within WAIT_SECONDS."""
        command = [find_program("mosquitto_sub"), "-h", "127.0.0.1", "-p",
                   str(self.port), "-u", USER, "-P", PASSWORD, "-C",
                   str(count), "-W", str(WAIT_SECONDS), "-F", "%r\t%t\t%p"]
        if retained_only:
            command.append("--retained-only")
        for topic in topics:
            command += ["-t", topic]
        result = run(command)
        return [tuple(line.split("\t", 2))
                for line in result.stdout.splitlines()]

    def publish(self, topic, payload, retain=False):
        command = [find_program("mosquitto_pub"), "-h", "127.0.0.1", "-p",
                   str(self.port), "-u", USER, "-P", PASSWORD, "-t", topic,
                   "-m", payload, "-q", "1"]
        if retain:
            command.append("-r")
        run(command, check=True)


class Watcher:
    """mosquitto_sub in the background, its lines read as they come."""

    def __init__(self, broker, topics, count):
        command = [find_program("mosquitto_sub"), "-h", "127.0.0.1", "-p",
                   str(broker.port), "-u", USER, "-P", PASSWORD, "-C",
                   str(count), "-W", str(WAIT_SECONDS * 2), "-F",
                   "%r\t%t\t%p"]
        for topic in topics:
            command += ["-t", topic]
        self.lines = []
        self.changed = threading.Condition()
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.changed:
                self.lines.append(tuple(line.rstrip("\n").split("\t", 2)))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def wait_for(self, count):
        """The first |count| lines, once they are there."""
        return self.wait_until(lambda lines: len(lines) >= count)[:count]

    def wait_until(self, done):
        """The lines so far, once |done| holds for them."""
        deadline = time.monotonic() + WAIT_SECONDS * 2
        with self.changed:
            while not done(self.lines):
                left = deadline - time.monotonic()
                if left <= 0 or (self.process.poll() is not None and
                                 not self.reader.is_alive()):
                    break
                self.changed.wait(min(left, 0.5))
            return list(self.lines)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.reader.join()
        self.process.stdout.close()


def cli_command(*args):
    return ARGS.emulator + [ARGS.cli] + list(args)


def write_files(folder, broker_lines):
    """Readings of the last 40 days up to today, 2.5 m³ a day, under a
    tariff of 10 kWh a m³ at 0.1 a kWh with a standing charge and monthly
    instalments, and a config.ini with |broker_lines| in [MQTT]."""
    today = datetime.date.today()
    with open(os.path.join(folder, "Values.csv"), "w") as f:
        f.write("Date;Value\n")
        for i in range(41):
            day = today - datetime.timedelta(days=40 - i)
            f.write(f"{day.isoformat()};{1000 + 2.5 * i:.1f}\n")
    with open(os.path.join(folder, "Tariffs.csv"), "w") as f:
        start = today.replace(day=1) - datetime.timedelta(days=400)
        f.write("From;Factor;Price;PerDay;Instalment\n")
        f.write(f"{start.isoformat()};10;0.1;0.3;40\n")
    password_file = os.path.join(folder, "mqtt-password")
    with open(password_file, "w") as f:
        f.write(PASSWORD + "\n")
    os.chmod(password_file, 0o600)
    config = os.path.join(folder, "config.ini")
    with open(config, "w") as f:
        f.write("\n".join([
            "[MAIN]",
            f"CsvFile={os.path.join(folder, 'Values.csv')}",
            f"Log={os.path.join(folder, 'logs')}{os.sep}",
            "[REPORT]",
            f"Tariffs={os.path.join(folder, 'Tariffs.csv')}",
            "[MQTT]",
            f"User={USER}",
            f"PasswordFile={password_file}",
        ] + broker_lines) + "\n")
    return config


def report(config, by):
    result = run(cli_command("report", "--config", config, "--format",
                             "json", "--by", by, "--forecast"), check=True)
    return json.loads(result.stdout)


class MqttBrokerTest(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="torvalin-mqtt-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        make_certificates(self.folder)
        self.broker = Broker(self.folder)
        self.addCleanup(self.broker.stop)

    def plain(self, *more):
        return write_files(self.folder,
                           [f"Broker=mqtt://127.0.0.1:{self.broker.port}"] +
                           list(more))

    def publish(self, config, env=None):
        result = run(cli_command("publish", "--config", config), env=env)
        self.assertNotIn(PASSWORD, result.stdout + result.stderr)
        return result

    def start_serve(self, config):
        process = subprocess.Popen(
            cli_command("serve", "--listen", "127.0.0.1:0", "--config",
                        config), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        lines = []
        reader = threading.Thread(
            target=lambda: lines.extend(process.stderr), daemon=True)
        reader.start()

        def stop():
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
            process.wait(timeout=WAIT_SECONDS)
            reader.join()
            process.stderr.close()
            self.assertNotIn(PASSWORD, "".join(lines))
        self.addCleanup(stop)
        return process, lines

    def test_publish_leaves_every_config_and_the_state_retained(self):
        config = self.plain()
        result = self.publish(config)
        self.assertEqual(result.returncode, 0, result.stderr)
        messages = self.broker.subscribe(
            ["homeassistant/#", "torvalin/gas/#"], len(SENSORS) + 2)
        self.assertEqual(len(messages), len(SENSORS) + 2, messages)
        by_topic = {topic: payload for _, topic, payload in messages}
        self.assertTrue(all(retained == "1" for retained, _, _ in messages))
        self.assertEqual(by_topic["torvalin/gas/status"], "online")
        state = json.loads(by_topic["torvalin/gas/state"])
        self.assertEqual(sorted(state), sorted(SENSORS))
        for sensor in SENSORS:
            with self.subTest(sensor=sensor):
                config_of = json.loads(by_topic[
                    f"homeassistant/sensor/torvalin_gas_{sensor}/config"])
                self.assertEqual(config_of["state_topic"],
                                 "torvalin/gas/state")
                self.assertEqual(config_of["availability_topic"],
                                 "torvalin/gas/status")
                self.assertEqual(config_of["value_template"],
                                 f"{{{{ value_json.{sensor} }}}}")
                self.assertEqual(config_of["unique_id"],
                                 f"torvalin_gas_{sensor}")
        # The figures are the report's.
        months = report(config, "month")
        bills = report(config, "bill")
        month = months["periods"][-1]
        year = bills["periods"][-1]
        today = datetime.date.today()
        self.assertEqual(month["period"], today.strftime("%Y-%m"))
        figures = [
            ("reading", 1100.0),
            ("energy", months["total"]["energy"]),
            ("month_cost", month["cost"]),
            ("billing_year_cost", year["cost"]),
            ("billing_year_balance", year["balance"]),
            ("price", 0.1),
            ("days_since", 0),
        ]
        if "forecast" in month:
            figures.append(("month_forecast_cost", month["forecast"]["cost"]))
        for key, expected in figures:
            with self.subTest(figure=key):
                self.assertAlmostEqual(state[key], expected, places=2)
        self.assertTrue(state["newest_value"].startswith(
            today.isoformat() + "T00:00:00"))

    def test_a_set_topic_and_prefix_hold_the_sensors(self):
        config = self.plain("Topic=home/meter", "DiscoveryPrefix=hub")
        self.assertEqual(self.publish(config).returncode, 0)
        messages = self.broker.subscribe(["hub/#", "home/meter/#"],
                                         len(SENSORS) + 2)
        topics = {topic for _, topic, _ in messages}
        self.assertIn("home/meter/state", topics)
        self.assertIn("home/meter/status", topics)
        self.assertIn("hub/sensor/torvalin_gas_reading/config", topics)

    def test_tls_checks_the_brokers_certificate(self):
        if ARGS.no_tls:
            # This build's libmosquitto has none: mqtts:// is refused, and
            # says why.
            config = write_files(self.folder, [
                f"Broker=mqtts://127.0.0.1:{self.broker.tls_port}",
                f"CAFile={os.path.join(self.folder, 'ca.crt')}"])
            result = self.publish(config)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertIn("has no TLS: mqtts:// is not available here",
                          result.stderr)
            return
        cases = [
            ("the CA file that signed it", "ca.crt", 0, None),
            ("a CA that did not sign it", "other-ca.crt", 1,
             "certificate was not trusted"),
        ]
        # A broker whose certificate its CA signed for another host name.
        elsewhere_folder = os.path.join(self.folder, "elsewhere")
        os.mkdir(elsewhere_folder)
        for name in ("ca.crt", "elsewhere.crt", "elsewhere.key"):
            shutil.copy(os.path.join(self.folder, name), elsewhere_folder)
        elsewhere = Broker(elsewhere_folder, certificate="elsewhere")
        self.addCleanup(elsewhere.stop)
        cases.append(("a certificate for another host name", "ca.crt", 1,
                      "certificate was not trusted", elsewhere))
        # Without CAFile the system's store decides, which OpenSSL takes
        # from SSL_CERT_FILE where it is set.
        system_store = dict(os.environ,
                            SSL_CERT_FILE=os.path.join(self.folder, "ca.crt"))
        cases.append(("the system's store, which holds the CA", None, 0, None,
                      self.broker, system_store))
        cases.append(("the system's store, which lacks it", None, 1,
                      "certificate was not trusted", self.broker,
                      dict(os.environ, SSL_CERT_FILE=os.path.join(
                          self.folder, "other-ca.crt"))))
        for name, ca_file, status, words, *more in cases:
            with self.subTest(name):
                broker = more[0] if more else self.broker
                lines = [f"Broker=mqtts://127.0.0.1:{broker.tls_port}"]
                if ca_file:
                    lines.append(
                        f"CAFile={os.path.join(self.folder, ca_file)}")
                config = write_files(self.folder, lines)
                # No status left by the case before.
                self.broker.publish("torvalin/gas/status", "", retain=True)
                result = self.publish(config, more[1] if len(more) > 1
                                      else None)
                self.assertEqual(result.returncode, status, result.stderr)
                if words:
                    self.assertIn(words, result.stderr)
                else:
                    retained = self.broker.subscribe(["torvalin/gas/status"],
                                                     1)
                    self.assertEqual(retained,
                                     [("1", "torvalin/gas/status", "online")])

    def test_a_dry_run_prints_each_message_and_connects_to_nothing(self):
        # Nothing listens on the broker's port.
        config = write_files(self.folder,
                             [f"Broker=mqtt://127.0.0.1:{free_port()}"])
        result = run(cli_command("publish", "--config", config, "--dry-run"))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual(len(lines), len(SENSORS) + 2)
        self.assertTrue(all(line["retain"] for line in lines))
        self.assertEqual(
            [line["topic"] for line in lines[:len(SENSORS)]],
            [f"homeassistant/sensor/torvalin_gas_{sensor}/config"
             for sensor in SENSORS])
        self.assertEqual(lines[-2]["topic"], "torvalin/gas/state")
        self.assertEqual(json.loads(lines[-2]["payload"])["reading"], 1100)
        self.assertEqual(lines[-1], {"topic": "torvalin/gas/status",
                                     "retain": True, "payload": "online"})
        self.assertNotIn(PASSWORD, result.stdout + result.stderr)

    def test_a_wrong_password_is_a_clear_failure(self):
        config = self.plain()
        with open(os.path.join(self.folder, "mqtt-password"), "w") as f:
            f.write("not-the-password\n")
        result = self.publish(config)
        self.assertEqual(result.returncode, 1)
        self.assertIn("the broker refused the user name or password",
                      result.stderr)
        self.assertNotIn("not-the-password", result.stdout + result.stderr)

    def test_a_password_file_others_may_read_is_refused(self):
        config = self.plain()
        password_file = os.path.join(self.folder, "mqtt-password")
        os.chmod(password_file, 0o644)
        result = self.publish(config)
        if ARGS.cli.endswith(".exe"):
            # Windows files take the permissions of the user's profile.
            self.assertEqual(result.returncode, 0, result.stderr)
            return
        self.assertEqual(result.returncode, 2)
        self.assertIn(f'the password file "{password_file}" may be read by '
                      f'others (mode 0644), so it is refused', result.stderr)

    def test_settings_show_the_password_only_as_set(self):
        config = self.plain()
        result = run(cli_command("settings", "--config", config))
        self.assertEqual(result.returncode, 0, result.stderr)
        password_file = os.path.join(self.folder, "mqtt-password")
        self.assertIn(f"PasswordFile={password_file}  (file; the password "
                      f"(set, from {password_file}))", result.stdout)
        self.assertIn(f"Broker=mqtt://127.0.0.1:{self.broker.port}  (file)",
                      result.stdout)
        self.assertIn("Topic=torvalin/gas  (default)", result.stdout)
        self.assertNotIn(PASSWORD, result.stdout + result.stderr)

    def test_serve_leaves_its_last_will_when_killed(self):
        config = self.plain()
        watcher = Watcher(self.broker, ["torvalin/gas/status"], 10)
        self.addCleanup(watcher.stop)
        process, _ = self.start_serve(config)
        payloads = lambda lines: [payload for _, _, payload in lines]
        online = watcher.wait_until(lambda lines: "online" in payloads(lines))
        self.assertEqual(set(payloads(online)), {"online"})
        process.kill()
        process.wait()
        after = watcher.wait_until(lambda lines: "offline" in payloads(lines))
        self.assertEqual(payloads(after)[-1], "offline")
        retained = self.broker.subscribe(["torvalin/gas/status"], 1)
        self.assertEqual(retained, [("1", "torvalin/gas/status", "offline")])

    def test_serve_announces_the_configs_again_when_the_hub_starts(self):
        config = self.plain()
        topic = "homeassistant/sensor/torvalin_gas_reading/config"
        watcher = Watcher(self.broker, [topic], 2)
        self.addCleanup(watcher.stop)
        self.start_serve(config)
        first = watcher.wait_for(1)
        self.assertEqual(len(first), 1)
        self.broker.publish("homeassistant/status", "online")
        both = watcher.wait_for(2)
        self.assertEqual(len(both), 2, both)
        self.assertEqual(both[1][1], topic)
        self.assertEqual(json.loads(both[1][2])["unique_id"],
                         "torvalin_gas_reading")

    def test_serve_serves_while_the_broker_is_down(self):
        config = write_files(self.folder,
                             [f"Broker=mqtt://127.0.0.1:{free_port()}"])
        process, lines = self.start_serve(config)
        deadline = time.monotonic() + WAIT_SECONDS
        url = None
        while time.monotonic() < deadline and process.poll() is None:
            listening = [line for line in lines
                         if line.startswith("listening on ")]
            told = [line for line in lines if line.startswith("MQTT: ")]
            if listening and told:
                url = listening[0][len("listening on "):].strip()
                break
            time.sleep(0.05)
        self.assertIsNotNone(url, lines)
        self.assertIn("trying again", told[0])
        with urllib.request.urlopen(url + "metrics", timeout=WAIT_SECONDS) as page:
            self.assertEqual(page.status, 200)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--no-tls", action="store_true",
                        help="the build's libmosquitto has no TLS")
    parser.add_argument("--emulator", nargs=argparse.REMAINDER, default=[])
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
