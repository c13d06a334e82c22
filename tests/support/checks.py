"""What the Python checks share: each check's line, the list of those that failed, a wait
for a condition that must come, and what the test's session bus can start."""

import subprocess
import time

FAILURES = []


def check(condition, what):
    """Prints the check's line and keeps it among the failures when it does not hold; returns
    the condition."""
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def report_failures():
    """Prints the run's failed checks once more, together at its end; the run's exit status (1
    when any failed, else 0)."""
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed:", flush=True)
        for what in FAILURES:
            print(f"FAIL  {what}", flush=True)
        return 1
    return 0


def wait_until(probe, timeout, step=0.1):
    """The probe's first true value, or its last value once `timeout` seconds have passed. A
    check waiting for what must come gives it a minute or more, which only a hung program
    reaches on a busy machine; a shorter bound is for what may rightly never come."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def bus_starts():
    """The bus names the session bus can start, beside its own: those its test names (the
    test-session folder), never what happens to be installed."""
    listed = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListActivatableNames"],
                            check=True, capture_output=True, text=True, timeout=120).stdout
    return sorted(name for name in listed.replace("array [", " ").replace("]", " ").split()
                  if name != "org.freedesktop.DBus")
