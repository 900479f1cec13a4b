"""A stand-in for Home Assistant's WebSocket API and its recorder, written
from the hub's protocol and the recorder's validation, for the tests of
`torvalin-cli publish`: no Home Assistant can be installed here.

It listens on 127.0.0.1, port 0 (the port it got is printed as
"listening on PORT"), and speaks what publish needs: auth_required, auth
with the token of a file, auth_ok or auth_invalid; result messages and
error messages in the hub's form; recorder/import_statistics with the
recorder's metadata schema (mean_type and unit_class beside has_sum),
refusing a start that is not timezone-aware or not on the hour and an
external statistic id whose source is not the part before its colon, and
overwriting the rows of the same start; recorder/statistics_during_period
to read back what it holds. Started as a program it serves until SIGTERM
and writes what it holds as JSON to --dump FILE at its end.
"""

import argparse
import asyncio
import datetime
import json
import re
import signal
import sys
import threading

from aiohttp import WSMsgType, web
import voluptuous as vol

HA_VERSION = "2026.9.0"
# The hub's own limit of a message it reads (aiohttp's default, which the
# hub keeps).
MAX_MESSAGE_BYTES = 4 * 1024 * 1024

# The units each unit class converts, of those a gas meter's statistics
# use (homeassistant/util/unit_conversion.py).
UNIT_CLASSES = {
    "volume": {"L", "mL", "gal", "fl. oz.", "m³", "ft³", "CCF", "MCF"},
    "energy": {"J", "kJ", "MJ", "GJ", "mWh", "Wh", "kWh", "MWh", "GWh",
               "TWh", "cal", "kcal", "Mcal", "Gcal"},
}

# homeassistant/core.py: valid_entity_id's pattern with ":" in place of ".".
VALID_STATISTIC_ID = re.compile(
    r"^(?!.+__)(?!_)[\da-z_]+(?<!_):(?!_)[\da-z_]+(?<!_)$")
VALID_ENTITY_ID = re.compile(
    r"^(?!.+__)(?!_)[\da-z_]+(?<!_)\.(?!_)[\da-z_]+(?<!_)$")


class HomeAssistantError(Exception):
    """Told as the hub tells its own errors: home_assistant_error."""


def parse_datetime(value):
    """homeassistant.helpers.config_validation.datetime."""
    if isinstance(value, datetime.datetime):
        return value
    try:
        return datetime.datetime.fromisoformat(str(value))
    except ValueError:
        raise vol.Invalid(f"Invalid datetime specified: {value}") from None


NUMBER = vol.Any(float, int)
IMPORT_STATISTICS = vol.Schema({
    vol.Required("id"): int,
    vol.Required("type"): "recorder/import_statistics",
    vol.Required("metadata"): {
        vol.Optional("has_mean"): bool,
        vol.Optional("mean_type"): vol.In([0, 1, 2]),
        vol.Required("has_sum"): bool,
        vol.Required("name"): vol.Any(str, None),
        vol.Required("source"): str,
        vol.Required("statistic_id"): str,
        vol.Optional("unit_class"): vol.Any(str, None),
        vol.Required("unit_of_measurement"): vol.Any(str, None),
    },
    vol.Required("stats"): [{
        vol.Required("start"): parse_datetime,
        vol.Optional("mean"): NUMBER,
        vol.Optional("min"): NUMBER,
        vol.Optional("max"): NUMBER,
        vol.Optional("last_reset"): vol.Any(parse_datetime, None),
        vol.Optional("state"): NUMBER,
        vol.Optional("sum"): NUMBER,
    }],
})
STATISTICS_DURING_PERIOD = vol.Schema({
    vol.Required("id"): int,
    vol.Required("type"): "recorder/statistics_during_period",
    vol.Required("start_time"): str,
    vol.Optional("end_time"): str,
    vol.Required("statistic_ids"): vol.All([str], vol.Length(min=1)),
    vol.Required("period"): vol.Any("5minute", "hour", "day", "week", "month"),
    vol.Optional("units"): dict,
    vol.Optional("types"): [str],
}, extra=vol.ALLOW_EXTRA)


def humanize(error, data):
    """voluptuous.humanize.humanize_error, as the hub words a bad message."""
    from voluptuous.humanize import humanize_error
    return humanize_error(data, error)


class Recorder:
    """The statistics the stand-in holds, by id and start (UTC)."""

    def __init__(self):
        self.metadata = {}
        self.rows = {}  # statistic_id -> {start (aware, UTC): row}
        self.imports = 0  # import messages taken
        self.connections = 0
        self.largest_batch = 0

    def import_statistics(self, metadata, stats):
        """The checks of async_add_external_statistics and async_import_
        statistics, then each row stored over the one of its start."""
        statistic_id = metadata["statistic_id"]
        if VALID_ENTITY_ID.match(statistic_id):
            if metadata["source"] != "recorder":
                raise HomeAssistantError("Invalid source")
        else:
            if not VALID_STATISTIC_ID.match(statistic_id):
                raise HomeAssistantError("Invalid statistic_id")
            domain = statistic_id.split(":", 1)[0]
            if not metadata["source"] or metadata["source"] != domain:
                raise HomeAssistantError("Invalid source")
        unit_class = metadata.get("unit_class")
        if unit_class is not None:
            if unit_class not in UNIT_CLASSES:
                raise HomeAssistantError(
                    f"Unsupported unit_class: '{unit_class}'")
            if metadata["unit_of_measurement"] not in UNIT_CLASSES[unit_class]:
                raise HomeAssistantError(
                    f"Unsupported unit_of_measurement "
                    f"'{metadata['unit_of_measurement']}' for unit_class "
                    f"'{unit_class}'")
        if "has_mean" in metadata and "mean_type" in metadata:
            if bool(metadata["mean_type"]) != metadata["has_mean"]:
                raise HomeAssistantError("Conflicting has_mean and mean_type")
        starts = []
        for statistic in stats:
            start = statistic["start"]
            if start.tzinfo is None or start.tzinfo.utcoffset(start) is None:
                raise HomeAssistantError("Naive timestamp")
            if start.minute != 0 or start.second != 0 or start.microsecond:
                raise HomeAssistantError("Invalid timestamp")
            starts.append(start.astimezone(datetime.timezone.utc))
        self.metadata[statistic_id] = dict(metadata)
        held = self.rows.setdefault(statistic_id, {})
        for start, statistic in zip(starts, stats):
            row = {key: value for key, value in statistic.items()
                   if key != "start"}
            held[start] = row
        self.imports += 1
        self.largest_batch = max(self.largest_batch, len(stats))

    def during_period(self, statistic_ids, start, end):
        """The rows of recorder/statistics_during_period, starts in ms."""
        result = {}
        for statistic_id in statistic_ids:
            rows = []
            for row_start, row in sorted(self.rows.get(statistic_id, {})
                                         .items()):
                if row_start < start or (end is not None and row_start >= end):
                    continue
                stamp = int(row_start.timestamp() * 1000)
                rows.append({"start": stamp, "end": stamp + 3600 * 1000,
                             **row})
            if rows:
                result[statistic_id] = rows
        return result

    def snapshot(self):
        """What it holds, as plain JSON: starts as UTC ISO texts."""
        return {
            "metadata": self.metadata,
            "rows": {statistic_id: {start.isoformat(): row
                                    for start, row in sorted(rows.items())}
                     for statistic_id, rows in self.rows.items()},
            "imports": self.imports,
            "connections": self.connections,
            "largest_batch": self.largest_batch,
        }


def result_message(msg_id, result=None):
    return {"id": msg_id, "type": "result", "success": True,
            "result": result}


def error_message(msg_id, code, message):
    return {"id": msg_id, "type": "result", "success": False,
            "error": {"code": code, "message": message}}


class StandIn:
    """The server: one recorder, a token, and an optional refusal of the
    n-th import (as a recorder that cannot take it says)."""

    def __init__(self, token, refuse_import=None, refusal="Database error"):
        self.token = token
        self.recorder = Recorder()
        self.refuse_import = refuse_import
        self.refusal = refusal
        self._imports_seen = 0

    async def websocket(self, request):
        socket = web.WebSocketResponse(max_msg_size=MAX_MESSAGE_BYTES)
        await socket.prepare(request)
        self.recorder.connections += 1
        await socket.send_json({"type": "auth_required",
                                "ha_version": HA_VERSION})
        message = await socket.receive()
        if message.type != WSMsgType.TEXT:
            await socket.close()
            return socket
        try:
            auth = json.loads(message.data)
            vol.Schema({vol.Required("type"): "auth",
                        vol.Exclusive("api_password", "auth"): str,
                        vol.Exclusive("access_token", "auth"): str})(auth)
        except (ValueError, vol.Invalid) as error:
            await socket.send_json({
                "type": "auth_invalid",
                "message": f"Auth message incorrectly formatted: {error}"})
            await socket.close()
            return socket
        if auth.get("access_token") != self.token:
            await socket.send_json({
                "type": "auth_invalid",
                "message": "Invalid access token or password"})
            await socket.close()
            return socket
        await socket.send_json({"type": "auth_ok", "ha_version": HA_VERSION})
        last_id = 0
        async for message in socket:
            if message.type != WSMsgType.TEXT:
                break
            try:
                command = json.loads(message.data)
            except ValueError:
                await socket.close()
                break
            if (not isinstance(command, dict)
                    or not isinstance(command.get("id"), int)
                    or not isinstance(command.get("type"), str)):
                await socket.send_json(error_message(
                    command.get("id") if isinstance(command, dict) else None,
                    "invalid_format", "Message incorrectly formatted."))
                continue
            msg_id = command["id"]
            if msg_id <= last_id:
                await socket.send_json(error_message(
                    msg_id, "id_reuse", "Identifier values have to increase."))
                continue
            last_id = msg_id
            await socket.send_json(self.handle(command))
        return socket

    def handle(self, command):
        msg_id = command["id"]
        if command["type"] == "recorder/import_statistics":
            try:
                valid = IMPORT_STATISTICS(command)
            except vol.Invalid as error:
                return error_message(msg_id, "invalid_format",
                                     humanize(error, command))
            self._imports_seen += 1
            if self._imports_seen == self.refuse_import:
                return error_message(msg_id, "home_assistant_error",
                                     self.refusal)
            try:
                self.recorder.import_statistics(valid["metadata"],
                                                valid["stats"])
            except HomeAssistantError as error:
                return error_message(msg_id, "home_assistant_error",
                                     str(error))
            return result_message(msg_id)
        if command["type"] == "recorder/statistics_during_period":
            try:
                valid = STATISTICS_DURING_PERIOD(command)
                start = parse_datetime(valid["start_time"])
                end = (parse_datetime(valid["end_time"])
                       if "end_time" in valid else None)
            except vol.Invalid as error:
                return error_message(msg_id, "invalid_format",
                                     humanize(error, command))
            return result_message(msg_id, self.recorder.during_period(
                valid["statistic_ids"], start, end))
        return error_message(msg_id, "unknown_command", "Unknown command.")


class Running:
    """The stand-in served from a thread of its own, for a test in the
    same process: start() gives the port, stop() ends it."""

    def __init__(self, stand_in, ssl_context=None):
        self.stand_in = stand_in
        self.ssl_context = ssl_context  # https and wss, when given
        self.port = None
        self._loop = None
        self._runner = None
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def start(self):
        self._thread.start()
        self._ready.wait()
        return self.port

    def _serve(self):
        self._loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self._loop)
        self._loop.run_until_complete(self._open())
        self._ready.set()
        self._loop.run_forever()
        self._loop.run_until_complete(self._runner.cleanup())
        self._loop.close()

    async def _open(self):
        app = web.Application()
        app.router.add_get("/api/websocket", self.stand_in.websocket)
        self._runner = web.AppRunner(app)
        await self._runner.setup()
        site = web.TCPSite(self._runner, "127.0.0.1", 0,
                           ssl_context=self.ssl_context)
        await site.start()
        self.port = site._server.sockets[0].getsockname()[1]

    def snapshot(self):
        """What the recorder holds, read on the server's own thread."""
        return asyncio.run_coroutine_threadsafe(
            self._snapshot(), self._loop).result()

    async def _snapshot(self):
        return self.stand_in.recorder.snapshot()

    def stop(self):
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--token-file", required=True)
    parser.add_argument("--dump", help="write what it holds here at its end")
    parser.add_argument("--refuse-import", type=int,
                        help="answer the n-th import with an error")
    args = parser.parse_args()
    with open(args.token_file, encoding="utf-8") as file:
        token = file.read().rstrip("\r\n")
    running = Running(StandIn(token, args.refuse_import))
    print(f"listening on {running.start()}", flush=True)
    stopped = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopped.set())
    signal.signal(signal.SIGINT, lambda *_: stopped.set())
    stopped.wait()
    if args.dump:
        with open(args.dump, "w", encoding="utf-8") as file:
            json.dump(running.snapshot(), file, ensure_ascii=False)
    running.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
