#!/usr/bin/python3
"""What the GUI thread waited for during a journey's late beats, from a scheduler trace.

    perf record -k mono -e sched:sched_switch -e sched:sched_wakeup -g -o DATA -- \\
        python3 bench/app/journey.py BUILD_DIR 1 2> JOURNEY_LOG
    bench/app/journey_waits.py DATA JOURNEY_LOG [LATE_MS]

JOURNEY_LOG is journey.py's standard error: its "late beat" lines give each beat at least
LATE_MS (default 25) late with its span on the monotonic clock, which `-k mono` puts the
trace on. For each such beat it prints the GUI thread's time off the processor by kind
(preempted, the event loop's poll, the allocator's lock, other locks and semaphores, Qt's
painting helpers among them), who had the processors, and the longest waits with the GUI
thread's stack and the stack of whoever woke it. Then, for the whole run, every time the GUI
thread waited more than 2 ms for a processor once it could run, and how many of those it
spent behind a background thread (nice 10 or lower in priority), and its time off the
processor through flows 3 to 6 by kind.
"""

import collections
import re
import subprocess
import sys

HEAD = re.compile(r"^\s*(.+?)\s+(\d+)/(\d+)\s+\[(\d+)\]\s+([\d.]+):\s+(\S+):\s*(.*)$")


def fields(trace):
    return dict(re.findall(r"(\w+)=(\S+)", trace))


def read_events(data):
    out = subprocess.run(["perf", "script", "-i", data, "-F", "comm,pid,tid,cpu,time,event,trace,ip,sym,dso"],
                         capture_output=True, text=True, check=True).stdout
    events, current = [], None
    for line in out.splitlines():
        m = HEAD.match(line)
        if m:
            current = {"comm": m[1], "pid": int(m[2]), "tid": int(m[3]), "cpu": int(m[4]), "t": float(m[5]),
                       "switch": m[6].endswith("sched_switch"), "wakeup": m[6].endswith("sched_wakeup"),
                       "f": fields(m[7]), "stack": []}
            events.append(current)
        elif current is not None and line.strip():
            parts = line.split(None, 1)
            current["stack"].append(re.sub(r"\+0x[0-9a-f]+", "", parts[-1]))
    return events


def read_log(path, late_ms):
    beats, flows_begin = [], None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("late beat "):
            f = dict(x.split("=", 1) for x in line[len("late beat "):].split() if "=" in x)
            if int(f["late_ms"]) >= late_ms:
                beats.append(f)
        elif line.startswith("select ") and "begin_mono_ms=" in line:
            flows_begin = int(re.search(r"begin_mono_ms=(\d+)", line)[1]) / 1000
    return beats, flows_begin


def gui_thread(events):
    counts = collections.Counter(e["tid"] for e in events if e["switch"] and e["tid"] == e["pid"]
                                 and e["f"].get("prev_comm") == "ostrel")
    return counts.most_common(1)[0][0] if counts else None


def kind(state, stack):
    text = " ".join(stack)
    if state.startswith("R"):
        return "preempted"
    if "__lll_lock_wait_private" in text:
        return "allocator's lock"
    if "poll" in text:
        return "event loop's poll"
    if "futex" in text:
        return "lock or semaphore"
    return "other"


def frames(stack, count=8):
    """The user-space frames of a stack (the kernel's say only that it slept or woke)."""
    user = [frame for frame in stack if "kernel.kallsyms" not in frame]
    return " < ".join((user or stack)[:count])


def background(prio):
    return int(prio) >= 130


def main():
    data, log = sys.argv[1], sys.argv[2]
    late_ms = int(sys.argv[3]) if len(sys.argv) > 3 else 25
    events = read_events(data)
    beats, flows_begin = read_log(log, late_ms)
    gui = gui_thread(events)

    # The GUI thread's spells off the processor, and its waits for one once it could run.
    offs, ready_waits = [], []
    off, ready_at, woken_by = None, None, None
    running = {}  # cpu -> (tid, prio, since)
    behind = collections.Counter()  # while the GUI thread is ready: time each (cpu, background) ran
    for e in events:
        f = e["f"]
        if e["switch"]:
            prev = running.get(e["cpu"])
            if prev is not None and ready_at is not None:
                behind[(e["cpu"], background(prev[1]))] += e["t"] - max(prev[2], ready_at)
            running[e["cpu"]] = (int(f["next_pid"]), f["next_prio"], e["t"])
            if int(f["prev_pid"]) == gui:
                off = e
                woken_by = None
                if f["prev_state"].startswith("R"):
                    ready_at = e["t"]
                    behind.clear()
            elif int(f["next_pid"]) == gui:
                if off is not None:
                    offs.append({"from": off["t"], "to": e["t"], "kind": kind(off["f"]["prev_state"], off["stack"]),
                                 "stack": off["stack"], "waker": woken_by})
                if ready_at is not None:
                    spent = e["t"] - ready_at
                    ready_waits.append((spent, behind[(e["cpu"], True)] > spent / 2))
                off, ready_at = None, None
        elif e["wakeup"] and int(f.get("pid", -1)) == gui and off is not None:
            woken_by = e
            ready_at = e["t"]
            behind.clear()

    for beat in beats:
        t0, t1 = int(beat["from_mono_ms"]) / 1000, int(beat["to_mono_ms"]) / 1000
        print(f"beat in {beat['beat']}, {beat['late_ms']} ms late; held={beat.get('held', '')}")
        inside = [o for o in offs if o["to"] > t0 and o["from"] < t1]
        by_kind = collections.defaultdict(lambda: [0, 0.0, 0.0])
        for o in inside:
            spent = min(o["to"], t1) - max(o["from"], t0)
            k = by_kind[o["kind"]]
            k[0] += 1
            k[1] += spent
            k[2] = max(k[2], spent)
        print("  off the processor: " + "; ".join(f"{k} {v[0]}x {v[1] * 1000:.1f} ms (longest {v[2] * 1000:.1f})"
                                                  for k, v in sorted(by_kind.items(), key=lambda kv: -kv[1][1])))
        ran = collections.Counter()
        last = {}
        for e in events:
            if not e["switch"] or e["t"] < t0 - 1:
                continue
            if e["cpu"] in last:
                a, b = max(last[e["cpu"]][1], t0), min(e["t"], t1)
                if b > a:
                    ran[last[e["cpu"]][0]] += b - a
            last[e["cpu"]] = (f"{e['f']['next_comm']}/{e['f']['next_pid']}(prio {e['f']['next_prio']})", e["t"])
            if e["t"] > t1 + 1:
                break
        print("  ran meanwhile: " + ", ".join(f"{k} {v * 1000:.1f} ms" for k, v in ran.most_common(6)))
        for o in sorted(inside, key=lambda o: o["from"] - o["to"])[:3]:
            print(f"  {o['kind']} for {(o['to'] - o['from']) * 1000:.1f} ms: " + frames(o["stack"]))
            if o["waker"] is not None:
                w = o["waker"]
                print(f"    woken by {w['comm']}/{w['tid']} after {(w['t'] - o['from']) * 1000:.1f} ms: "
                      + frames(w["stack"]))

    long = [w for w in ready_waits if w[0] > 0.002]
    behind_background = [w for w in long if w[1]]
    print(f"run: waits for a processor over 2 ms: {len(long)}, {sum(w[0] for w in long) * 1000:.0f} ms; "
          f"behind a background thread: {len(behind_background)}, {sum(w[0] for w in behind_background) * 1000:.0f} ms; "
          f"over 4 ms: {sum(w[0] > 0.004 for w in long)}")
    if flows_begin is not None:
        totals = collections.defaultdict(lambda: [0, 0.0, 0.0])
        for o in offs:
            if o["from"] >= flows_begin:
                k = totals[o["kind"]]
                k[0] += 1
                k[1] += o["to"] - o["from"]
                k[2] = max(k[2], o["to"] - o["from"])
        print("flows 3-6 off the processor: " + "; ".join(
            f"{k} {v[0]}x {v[1] * 1000:.0f} ms (longest {v[2] * 1000:.1f})"
            for k, v in sorted(totals.items(), key=lambda kv: -kv[1][1])))


if __name__ == "__main__":
    main()
