#!/usr/bin/python3
"""A first run's start against an ordinary start, on a small home.

    bench/app/startup_setup.py BUILD_DIR [RUNS]

BUILD_DIR is a Release build (app/ostrel and tools/ostrel-kit in it). Two homes share one
small sample chat.db (made once under BUILD_DIR/bench-home-setup): in one the welcome and
terms keys are stored, so `ostrel` opens its ready window; in the other they are not, so it
opens on setup. On Qt's offscreen platform, runs of the two alternate, each timed from exec to
the first paint of what it shows (the start-up probe's report): target, the setup flow within
1.1× of the ready window. Prints the medians, the processor time of each start and the spread.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
OSTREL = os.path.join(BUILD, "app", "ostrel")
KIT = os.path.join(BUILD, "tools", "ostrel-kit")
ROOT = os.path.join(BUILD, "bench-home-setup")
HOMES = {"ready": os.path.join(ROOT, "ready"), "setup": os.path.join(ROOT, "setup")}


def chat_db(home):
    return os.path.join(home, "Library", "Messages", "chat.db")


def make_homes():
    for shown, home in HOMES.items():
        if os.path.exists(chat_db(home)):
            continue
        os.makedirs(os.path.dirname(chat_db(home)), exist_ok=True)
        subprocess.run([KIT, "sample-db", chat_db(home), "--messages", "2000"], check=True,
                       stdout=subprocess.DEVNULL)
        config = os.path.join(home, ".config", "org.ostrel.Ostrel")
        os.makedirs(config, exist_ok=True)
        if shown == "ready":
            with open(os.path.join(config, "Ostrel.conf"), "w", encoding="utf-8") as conf:
                conf.write("[General]\nonboarding.welcomeCompleted=true\nlegal.acceptedVersion=2026-06-16\n")


def run(shown, runtime):
    """Wall and processor seconds from exec to the first paint the probe reports."""
    home = HOMES[shown]
    # Settings written by an earlier run would turn a first run into an ordinary one.
    if shown == "setup":
        conf = os.path.join(home, ".config", "org.ostrel.Ostrel", "Ostrel.conf")
        if os.path.exists(conf):
            os.remove(conf)
    probe = os.path.join(runtime, "probe.txt")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="offscreen", LANG="en_US.UTF-8", TZ="UTC", OSTREL_STARTUP_PROBE=probe)
    start = time.monotonic()
    child = subprocess.Popen([OSTREL], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not os.path.exists(probe) or os.path.getsize(probe) == 0:
        if child.poll() is not None:
            sys.exit(f"ostrel ended before it painted ({shown})")
        time.sleep(0.001)
    wall = time.monotonic() - start
    _, status, usage = os.wait4(child.pid, 0)
    figures = dict(field.split("=") for field in open(probe, encoding="ascii").read().split())
    os.remove(probe)
    if figures.get("shown") != shown:
        sys.exit(f"expected the {shown} window, the probe saw {figures.get('shown')}")
    # Processor time to the end of the process, which quits straight after the report.
    return wall, usage.ru_utime + usage.ru_stime


def main():
    make_homes()
    times = {shown: [] for shown in HOMES}
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        for shown in HOMES:  # one unmeasured start of each warms the file cache
            run(shown, runtime)
        for _ in range(RUNS):
            for shown in HOMES:
                times[shown].append(run(shown, runtime))
    wall = {shown: statistics.median(w for w, _ in figures) for shown, figures in times.items()}
    cpu = {shown: statistics.median(c for _, c in figures) for shown, figures in times.items()}
    for shown, figures in times.items():
        walls = sorted(w for w, _ in figures)
        print(f"{shown}: wall median {wall[shown] * 1000:.1f} ms (min {walls[0] * 1000:.1f}, "
              f"max {walls[-1] * 1000:.1f}), processor median {cpu[shown] * 1000:.1f} ms, {len(figures)} runs")
    print(f"| exec to the first painted setup page, against exec to the painted ready window (small home) "
          f"| within 1.1× | {wall['setup'] * 1000:.0f} ms against {wall['ready'] * 1000:.0f} ms: "
          f"{wall['setup'] / wall['ready']:.2f}× wall; {cpu['setup'] * 1000:.0f} against "
          f"{cpu['ready'] * 1000:.0f} ms processor: {cpu['setup'] / cpu['ready']:.2f}× |")
    print(f"load average {' '.join(f'{l:.1f}' for l in os.getloadavg())}")


if __name__ == "__main__":
    main()
