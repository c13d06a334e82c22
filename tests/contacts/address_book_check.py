"""The desktop's address book end to end, on the session bus this runs on (address-book-test
starts it with a scratch home): a generated home whose conversations go by their numbers,
a card added for one of them through Evolution Data Server's own API, then the kit's tests
against the service and the real ostrel naming that conversation in `ostrel conversations`
and in its window.
Usage: address_book_check.py TEST-BINARY OSTREL-KIT OSTREL UNAVAILABLE-STATUS"""
import json
import os
import re
import signal
import subprocess
import sys

binary, kit, ostrel, unavailable = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
here = os.path.dirname(os.path.abspath(__file__))
home = os.environ["HOME"]
NAME = "Zelda Quill"
sys.path.insert(0, os.path.join(os.path.dirname(here), "support"))
from checks import FAILURES, bus_starts, check, wait_until  # noqa: E402
# The registry's own thread keeps what it allocated to the end; the leak check is told so,
# and unwinds through the libraries' frames to see it.
SANITIZER = {"ASAN_OPTIONS": ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0"))),
             "LSAN_OPTIONS": "suppressions=" + os.path.join(os.path.dirname(here), "lsan-suppressions.txt")}


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=kwargs.pop("timeout", 120), **kwargs)


def by_number(conversations):
    return next(c for c in conversations if not c["isGroup"] and c["displayName"].startswith("+14155550"))


def main():
    # The address book and the settings it keeps, and nothing else that is installed.
    check(bus_starts() == ["ca.desrt.dconf", "org.gnome.evolution.dataserver.AddressBook10",
                           "org.gnome.evolution.dataserver.Sources5"],
          f"the bus starts the address book and its settings alone ({bus_starts()})")
    messages = os.path.join(home, "Library", "Messages")
    config = os.path.join(home, ".config", "org.ostrel.Ostrel")
    os.makedirs(messages)
    os.makedirs(config)
    chat = os.path.join(messages, "chat.db")
    made = run(kit, "sample-db", chat, "--seed", "7", "--messages", "300")
    if not check(made.returncode == 0, f"a home without a contacts file is generated ({made.stderr.strip()})"):
        return 1
    # A returning user, so that the list is the first thing the window shows.
    with open(os.path.join(config, "Ostrel.conf"), "w", encoding="utf-8") as conf:
        conf.write("[General]\nonboarding.welcomeCompleted=true\nlegal.acceptedVersion=2026-06-16\n"
                   "whatsNew.seenVersion=1.1\ntour.seenVersion=1\n")
    listed = [json.loads(line) for line in run(kit, "conversations", chat).stdout.splitlines() if line]
    target = by_number(listed)
    number = target["identifiers"][0]
    # Written the way a person keeps it, nationally: the loader reads it in the locale's region.
    national = f"({number[2:5]}) {number[5:8]}-{number[8:]}"

    added = run("/usr/bin/python3", os.path.join(here, "add_cards.py"), national, timeout=90)
    if not check(added.returncode == 0, f"Evolution Data Server takes the cards ({added.stderr.strip()[-400:]})"):
        return 1
    env = dict(os.environ, OSTREL_TEST_NUMBER=national, OSTREL_TEST_OWNER=added.stdout.strip(),
               LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8", TZ="UTC")
    kit_tests = run(binary, "--gtest_filter=AddressBookPresent.*", env=dict(env, **SANITIZER))
    check(kit_tests.returncode == 0,
          "the kit reads the address book\n" + kit_tests.stdout[-3000:] + kit_tests.stderr[-3000:])

    # The real application, on a display of its own.
    display = subprocess.Popen(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1400x900x24"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    app = None
    try:
        env.update(DISPLAY=":" + display.stdout.readline().strip(), QT_QPA_PLATFORM="xcb",
                   ASAN_OPTIONS=":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"))))
        app = subprocess.Popen([ostrel], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

        def window():
            # The main window: shown, titled, and at least the smallest size it takes.
            for wid in run("xdotool", "search", "--onlyvisible", "--pid", str(app.pid), "--name", ".", env=env).stdout.split():
                info = run("xwininfo", "-id", wid, env=env).stdout
                width = re.search(r"Width: (\d+)", info)
                if width and int(width.group(1)) >= 820:
                    return wid
            return None

        shown = wait_until(window, 90)
        if not check(shown is not None, "ostrel shows its main window"):
            return 1
        answered = run(ostrel, "conversations", env=env, timeout=60)
        named = [c for c in map(json.loads, filter(None, answered.stdout.splitlines())) if c["id"] == target["id"]]
        check(answered.returncode == 0 and named and named[0]["name"] == NAME,
              f"ostrel conversations names {number} {NAME} ({named[:1]}, {answered.stderr.strip()})")
        opened = run(ostrel, "open", target["id"], env=env, timeout=60)
        check(opened.returncode == 0, f"ostrel open hands the conversation over ({opened.stderr.strip()})")
        title = lambda: run("xdotool", "getwindowname", shown, env=env).stdout.strip()
        check(wait_until(lambda: title().startswith(NAME), 60), f"the window shows {NAME} ({title()})")
    finally:
        if app is not None and app.poll() is None:
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(30)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        if app is not None and FAILURES:
            print("ostrel's standard error:\n" + app.stderr.read()[-3000:])
        display.terminate()
        display.wait()
    return 1 if FAILURES else 0


sys.exit(main())
