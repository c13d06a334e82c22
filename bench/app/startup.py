#!/usr/bin/python3
"""Start-up of the application on a large home, against the loader alone.

    bench/app/startup.py BUILD_DIR [RUNS]

BUILD_DIR is a Release build (app/ostrel and tools/ostrel-kit in it). On the 1,000,000-
message sample home (made once as BUILD_DIR/bench-home-1m) it measures, on Qt's offscreen
platform:
  - exec to the painted ready window (the ready page's first paint), against
    `ostrel-kit load` on the same database: target within 1.3×;
  - the worst lateness of a 10 ms heartbeat on the GUI thread during start: target 50 ms;
  - peak resident memory, against the loader's peak: target within 120 MB more;
  - a second `ostrel` handing over to the running one: target under 300 ms.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
OSTREL = os.path.join(BUILD, "app", "ostrel")
KIT = os.path.join(BUILD, "tools", "ostrel-kit")
HOME = os.path.join(BUILD, "bench-home-1m")
DB = os.path.join(HOME, "Library", "Messages", "chat.db")
CONTACTS = os.path.join(HOME, ".local", "share", "org.ostrel.Ostrel", "contacts.vcf")


def make_home():
    if os.path.exists(DB):
        return
    os.makedirs(os.path.dirname(DB), exist_ok=True)
    os.makedirs(os.path.dirname(CONTACTS), exist_ok=True)
    subprocess.run([KIT, "sample-db", DB, "--messages", "1000000", "--contacts", CONTACTS], check=True,
                   stdout=subprocess.DEVNULL)
    os.makedirs(os.path.join(HOME, ".config", "org.ostrel.Ostrel"), exist_ok=True)
    with open(os.path.join(HOME, ".config", "org.ostrel.Ostrel", "Ostrel.conf"), "w", encoding="utf-8") as conf:
        conf.write("[General]\nonboarding.welcomeCompleted=true\nlegal.acceptedVersion=2026-06-16\n")


def environment(runtime):
    return dict(os.environ, HOME=HOME, XDG_CONFIG_HOME=os.path.join(HOME, ".config"),
                XDG_DATA_HOME=os.path.join(HOME, ".local", "share"), XDG_RUNTIME_DIR=runtime,
                QT_QPA_PLATFORM="offscreen", LANG="en_US.UTF-8", TZ="UTC")


def loader_run():
    """Wall time and peak RSS (kB) of the loader alone."""
    start = time.monotonic()
    child = subprocess.Popen([KIT, "load", DB, "--contacts", CONTACTS], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit("ostrel-kit load failed")
    return time.monotonic() - start, usage.ru_maxrss


def app_run(runtime):
    """Wall time from exec to the ready page's first paint, the probe's figures."""
    probe = os.path.join(runtime, "probe.txt")
    env = dict(environment(runtime), OSTREL_STARTUP_PROBE=probe)
    start = time.monotonic()
    child = subprocess.Popen([OSTREL], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not os.path.exists(probe) or os.path.getsize(probe) == 0:
        if child.poll() is not None:
            sys.exit("ostrel ended before its ready page was painted")
        time.sleep(0.002)
    wall = time.monotonic() - start
    child.wait(60)
    lines = open(probe, encoding="ascii").read().splitlines()
    os.remove(probe)
    figures = dict(field.split("=", 1) for field in lines[0].split())
    # The beats over 25 ms late, each with the deliveries that held it up.
    for line in lines[1:]:
        print(line, file=sys.stderr)
    return wall, int(figures["worst_late_ms"]), int(figures["peak_rss_kb"])


def handover_run(runtime):
    env = environment(runtime)
    first = subprocess.Popen([OSTREL], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = os.path.join(runtime, "org.ostrel.Ostrel", "instance")
    while not os.path.exists(socket):
        time.sleep(0.01)
    time.sleep(1)
    start = time.monotonic()
    second = subprocess.run([OSTREL], env=env, capture_output=True)
    took = time.monotonic() - start
    first.terminate()
    first.wait(30)
    if second.returncode != 0:
        sys.exit("the second ostrel did not hand over")
    return took


def main():
    make_home()
    # The loader alone and the application run in turns, each start judged against the load
    # just before it: the same load varies by a sixth from one run to the next on a shared
    # machine, more than all the loads of one stretch and all the starts of the next would.
    loads = []
    starts = []
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        for _ in range(RUNS):
            loads.append(loader_run())
            starts.append(app_run(runtime))
        handovers = [handover_run(runtime) for _ in range(RUNS)]
    load_time = statistics.median(t for t, _ in loads)
    load_peak = max(p for _, p in loads)
    start_time = statistics.median(t for t, _, _ in starts)
    ratios = [start[0] / load[0] for load, start in zip(loads, starts)]
    late = max(l for _, l, _ in starts)
    peak = max(p for _, _, p in starts)
    print(f"| exec to the painted ready window | within 1.3× of the loader | {start_time * 1000:.0f} ms against "
          f"{load_time * 1000:.0f} ms; ratio of each start to the load before it: median "
          f"{statistics.median(ratios):.2f}× ({', '.join(f'{r:.2f}' for r in ratios)}) |")
    print(f"| worst heartbeat lateness during start | ≤ 50 ms | {late} ms |")
    print(f"| peak RSS | loader + 120 MB | {peak / 1024:.0f} MB against {load_peak / 1024:.0f} MB: "
          f"+{(peak - load_peak) / 1024:.0f} MB |")
    print(f"| second launch hands over | < 300 ms | {statistics.median(handovers) * 1000:.0f} ms |")


if __name__ == "__main__":
    main()
