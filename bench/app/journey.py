#!/usr/bin/python3
"""A user's journey through the application on a large home, step by step, against targets.

    bench/app/journey.py BUILD_DIR [RUNS]

BUILD_DIR is a Release build (app/ostrel and tools/ostrel-kit in it). On the 1,000,000-
message sample home (made once as BUILD_DIR/bench-home-1m, shared with startup.py) it runs,
on an X server of its own (Xvfb; Qt's offscreen platform when there is none, where the
clipboard does not read back, so Copy is refused) and RUNS times (default 3):
  - `ostrel-kit load` alone, the reference of the start, just before each run;
  - `ostrel` with its journey probe (OSTREL_JOURNEY_PROBE): start to the painted list, the
    search index, the largest conversation picked until its transcript is painted, How much
    to a year and back and another AI and plan until the fit sentence is painted, 240 frames
    of scrolling in the reading view, Redact All, an export of each format into a fresh
    folder, Trim to Fit, How much to 30 days (what fits a paste) and Copy; a 10 ms heartbeat
    on the GUI thread throughout, and the resident memory after each step.
Each step is timed to the painted result it names; a step that does not reach it (Trim to Fit
that sets no range, a refused copy, no other AI or plan to choose) ends the run with a failure.
It prints the medians (the worst heartbeat and the highest memory of all runs) against their
targets, with the load average of the machine at each run.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402  (the home and the environment are startup.py's)

RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
CONF = os.path.join(startup.HOME, ".config", "org.ostrel.Ostrel", "Ostrel.conf")
# Flows 3 to 6: the steps whose heartbeat counts against the 50 ms target.
FLOW_STEPS = ["select", "range-1y", "range-all", "ai", "plan", "scroll", "redact", "export-txt", "export-jsonl",
              "export-pdf", "export-csv", "export-xlsx", "export-docx", "trim", "range-30d", "copy"]


def load_average():
    return float(open("/proc/loadavg", encoding="ascii").read().split()[0])


def fresh_settings():
    """The settings of a user past onboarding who has read What's New and taken or skipped the
    tour: no redactions, place or choices kept. Without the last two, What's New (and after it
    the tour) stays open over the page for the whole walk, dimming it, and every repaint of the
    page repaints the sheet and its backdrop too, which no user working in the page sees."""
    with open(CONF, "w", encoding="utf-8") as conf:
        conf.write("[General]\nonboarding.welcomeCompleted=true\nlegal.acceptedVersion=2026-06-16\n"
                   "whatsNew.seenVersion=999\ntour.seenVersion=999\n")


class Display:
    """An Xvfb of this run's own, on a free display; none when Xvfb is not installed."""

    def __enter__(self):
        self.server = None
        self.name = None
        if shutil.which("Xvfb") is None:
            return self
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-nolisten", "tcp", "-noreset", "-displayfd", str(write), "-screen",
                                        "0", "1600x1000x24"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                sys.exit("Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *_):
        if self.server is not None:
            self.server.terminate()
            self.server.wait(10)

    def environment(self, env):
        if self.name is None:
            return env
        env = dict(env, QT_QPA_PLATFORM="xcb", DISPLAY=self.name)
        env.pop("WAYLAND_DISPLAY", None)
        return env


def stop_keyring(home):
    """Stops the keyring daemon started for a run: it leaves its session and lives on."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if f"HOME={home}".encode() in environ.read().split(b"\0"):
                    os.kill(int(pid), 15)
        except OSError:
            pass


def journey_run(runtime, display):
    """The probe's steps ({name: fields}) and the wall time from exec to the ready line."""
    fresh_settings()
    probe = os.path.join(runtime, "journey.txt")
    folder = os.path.join(runtime, "exports")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    env = display.environment(dict(startup.environment(runtime), OSTREL_JOURNEY_PROBE=probe,
                                   OSTREL_JOURNEY_FOLDER=folder))
    load = load_average()
    # A session bus and an unlocked keyring of its own, as on a desktop: without a bus, the
    # first use of the keyring (the first redaction) makes GLib fork a bus launcher from the
    # GUI thread, which costs hundreds of milliseconds in a process this large; with a bus
    # but a locked keyring, that redaction waits on the keyring's prompt. The bus and the
    # keyring take a few hundred milliseconds to start, which is the desktop's, not the
    # application's: the start is timed from the moment `ostrel` itself is executed, which
    # the last link of the chain notes on the monotonic clock (the same clock as here).
    command = [startup.OSTREL]
    stamp = os.path.join(runtime, "exec-stamp.txt")
    if os.path.exists(stamp):
        os.remove(stamp)
    if shutil.which("dbus-run-session") and shutil.which("gnome-keyring-daemon"):
        keyring = os.path.join(runtime, "keyring-home")
        os.makedirs(keyring, exist_ok=True)
        execute = ("import os, sys, time\n"
                   "with open(sys.argv[1], 'w') as out: out.write(repr(time.monotonic()))\n"
                   "os.execv(sys.argv[2], sys.argv[2:])")
        command = ["dbus-run-session", "--", "sh", "-c",
                   'echo -n bench | HOME="$1" XDG_DATA_HOME="$1" gnome-keyring-daemon --unlock --components=secrets '
                   '>/dev/null 2>&1; exec "$2" -c "$3" "$4" "$5"', "journey", keyring, sys.executable, execute, stamp,
                   startup.OSTREL]
    start = time.monotonic()
    # ostrel's own messages, shown when it fails.
    errors = open(os.path.join(runtime, "ostrel-stderr.txt"), "w+", encoding="utf-8", errors="replace")
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=errors)
    while not os.path.exists(probe) or "step=ready" not in open(probe, encoding="utf-8").read():
        if child.poll() is not None:
            sys.exit("ostrel ended before its ready page was painted")
        time.sleep(0.01)
    if os.path.exists(stamp):
        start = float(open(stamp, encoding="ascii").read())
    status = child.wait(900)
    stop_keyring(os.path.join(runtime, "keyring-home"))
    if status != 0:
        errors.seek(0)
        told = [line for line in errors.read().splitlines() if "OpenType support missing" not in line]
        print("\n".join(told[-40:]), file=sys.stderr)
        failed = []
        if os.path.exists(probe):
            written = open(probe, encoding="utf-8").read()
            print(written, file=sys.stderr)
            failed = [line for line in written.splitlines() if " failed=" in line]
        # A step that did not reach its result has no time to report: the run fails with it.
        sys.exit(f"ostrel ended with status {status} during the journey" + (f": {failed[0]}" if failed else ""))
    errors.close()
    steps = {}
    beats = []
    for line in open(probe, encoding="utf-8"):
        fields = dict(field.split("=", 1) for field in line.split() if "=" in field)
        if "beat" in fields:
            beats.append(fields)
            continue
        steps[fields.get("step", "end")] = fields
    os.remove(probe)
    files = sorted(os.listdir(folder))
    # The ready page's paint on the monotonic clock: the probe writes a step's line only after
    # the pause that follows it, so the line's arrival is no measure of the paint.
    painted = (int(steps["ready"]["begin_mono_ms"]) + int(steps["ready"]["ms"])) / 1000
    return {"steps": steps, "beats": beats, "ready": painted - start, "load": load, "files": files}


def main():
    startup.make_home()
    loads = []
    runs = []
    with tempfile.TemporaryDirectory() as runtime, Display() as display:
        os.chmod(runtime, 0o700)
        print(f"display: {display.name or 'offscreen'}", file=sys.stderr)
        for index in range(RUNS):
            # The loader just before each run: the same load varies by a sixth from one run to
            # the next here, more than the start's margin, so each start is set against its own.
            load = load_average()
            took, _ = startup.loader_run()
            loads.append((took, load))
            run = journey_run(runtime, display)
            run["ratio"] = run["ready"] / took
            runs.append(run)
            print(f"run {index + 1}: load {run['load']:.1f}, loader {took * 1000:.0f} ms, ready "
                  f"{run['ready'] * 1000:.0f} ms ({run['ratio']:.2f}×), {len(run['files'])} files exported",
                  file=sys.stderr)
            for name, fields in run["steps"].items():
                print("  " + name + " " + " ".join(f"{k}={v}" for k, v in fields.items() if k != "step"),
                      file=sys.stderr)
            for fields in run["beats"]:
                print("  late beat " + " ".join(f"{k}={v}" for k, v in fields.items()), file=sys.stderr)

    def med(values):
        return statistics.median(values)

    def step_values(name, key):
        return [int(run["steps"][name][key]) for run in runs if name in run["steps"] and key in run["steps"][name]]

    def loads_of(values):
        return ", ".join(f"{v:.1f}" for v in values)

    load_time = med([t for t, _ in loads])
    ready = med([run["ready"] for run in runs])
    print(f"load average at the loader runs: {loads_of([l for _, l in loads])}; "
          f"at the journeys: {loads_of([run['load'] for run in runs])}")
    print("| What | Target | Median (runs) |")
    print("|---|---|---|")
    ratios = [run["ratio"] for run in runs]
    print(f"| exec to the painted list, against `ostrel-kit load` just before | within 1.3× | {ready * 1000:.0f} ms "
          f"against {load_time * 1000:.0f} ms: {med(ratios):.2f}× (each run: "
          f"{', '.join(f'{r:.2f}×' for r in ratios)}) |")
    print(f"| search index built (after ready) | — | {med(step_values('index', 'ms'))} ms |")
    select = step_values("select", "ms")
    records = step_values("select", "records_ms")
    print(f"| largest conversation picked to its transcript painted | < 1.5 s | {med(select)} ms "
          f"({', '.join(map(str, select))}; records installed at {med(records) if records else '?'} ms) |")
    for name, what in [("range-1y", "How much to a year"), ("range-all", "How much back to all"),
                       ("ai", "Which AI changed"), ("plan", "plan changed"), ("trim", "Trim to Fit"),
                       ("range-30d", "How much to 30 days")]:
        values = step_values(name, "ms")
        hows = sorted({run["steps"][name].get("how", "?") for run in runs if name in run["steps"]})
        print(f"| {what}, to the fit sentence painted | < 300 ms | {med(values) if values else '?'} ms "
              f"({', '.join(map(str, values))}; {'/'.join(hows)}) |")
    frame_max = step_values("scroll", "frame_max_us")
    frame_p95 = step_values("scroll", "frame_p95_us")
    frame_med = step_values("scroll", "frame_median_us")
    over = step_values("scroll", "frames_over_16ms")
    if frame_max:
        print(f"| reading view scroll frame (240 frames): median, 95th, worst | every frame < 16 ms | "
              f"{med(frame_med) / 1000:.2f}, {med(frame_p95) / 1000:.2f}, {max(frame_max) / 1000:.2f} ms "
              f"(frames at or over 16 ms per run: {', '.join(map(str, over))}) |")
    for name in ["redact"] + [s for s in FLOW_STEPS if s.startswith("export-")] + ["copy"]:
        values = step_values(name, "ms")
        print(f"| {name} until done | — | {med(values) if values else '?'} ms |")
    worst = {name: max(step_values(name, "late_ms") or [0]) for name in FLOW_STEPS}
    worst_step = max(worst, key=worst.get)
    print(f"| worst heartbeat lateness through flows 3–6 | ≤ 50 ms | {worst[worst_step]} ms (in {worst_step}; "
          + ", ".join(f"{k} {v}" for k, v in worst.items()) + ") |")
    start_late = max(max(step_values("ready", "late_ms") or [0]), max(step_values("index", "late_ms") or [0]))
    print(f"| worst heartbeat lateness during start and index | ≤ 50 ms | {start_late} ms |")
    opened = [int(run["steps"][name]["peak_rss_kb"]) for run in runs for name in ("select", "range-1y", "range-all",
                                                                                   "ai", "plan", "scroll")
              if name in run["steps"]]
    peaks = [int(run["steps"]["end"]["peak_rss_kb"]) for run in runs if "end" in run["steps"]]
    print(f"| peak RSS with the largest conversation open (select to scroll) | < 1 GB | "
          f"{max(opened) / 1024:.0f} MB (highest of the runs) |")
    print(f"| peak RSS of the whole journey (redaction and six exports included) | < 1 GB | "
          f"{max(peaks) / 1024:.0f} MB (highest of the runs) |")


if __name__ == "__main__":
    main()
