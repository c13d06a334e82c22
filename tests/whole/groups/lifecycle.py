"""The application's life around its database: an unreadable chat.db for a user who is not
root, the database changing and going away while Ostrel runs, one instance serving the
command line, and broken databases swapped in under the running application."""

from steps import *  # noqa: F401,F403  (the shared steps)

import json as _json
import sqlite3 as _sqlite3

NOBODY = 65534
WAITING = ("Allow access to chat.db", "You’re in", "Checking Messages access…", "Finding your conversations…",
           "No Messages database on this computer yet")
FAILED = "Ostrel could not read your messages"
UNSUPPORTED = "This Messages version is not supported yet"
GUIDANCE = "No Messages database on this computer yet"

# Runs as the unprivileged user inside a session of that user's own (TEST_SESSION on the home,
# its bus starting the accessibility bus alone), where the application's accessibility tree
# can be read (the test's bus only admits root). It starts Ostrel, then
# writes what is on screen to STATUS/status.json four times a second, presses the showing
# node named in STATUS/press, and on STATUS/stop ends Ostrel with SIGTERM and writes its
# exit status.
_PROBE = r'''
import json, os, signal, subprocess, sys, time
ostrel, status = sys.argv[1:3]
subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                "org.a11y.Bus.GetAddress"], check=True, capture_output=True)
import pyatspi
app = subprocess.Popen([ostrel], stdout=subprocess.DEVNULL, stderr=open(os.path.join(status, "stderr"), "wb"))

def walk(node, depth, found):
    if node is None or depth > 18:
        return
    try:
        if node.name and node.getState().contains(pyatspi.STATE_SHOWING):
            found.append(node)
        for i in range(min(node.childCount, 200)):
            walk(node.getChildAtIndex(i), depth + 1, found)
    except Exception:
        pass

def write(value):
    path = os.path.join(status, "status.json")
    with open(path + ".part", "w", encoding="utf-8") as out:
        json.dump(value, out)
    os.rename(path + ".part", path)

while app.poll() is None and not os.path.exists(os.path.join(status, "stop")):
    desktop = pyatspi.Registry.getDesktop(0)
    frames, showing = [], []
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == "Ostrel":
            for j in range(child.childCount):
                frame = child.getChildAtIndex(j)
                if frame is not None and frame.getRole() == pyatspi.ROLE_FRAME:
                    frames.append(frame.name)
                    walk(frame, 0, showing)
    press = os.path.join(status, "press")
    if os.path.exists(press):
        with open(press, encoding="utf-8") as wanted:
            name = wanted.read()
        for node in showing:
            if node.name == name:
                node.queryAction().doAction(0)
                os.remove(press)
                break
    write({"pid": app.pid, "frames": frames, "showing": [n.name for n in showing]})
    time.sleep(0.25)
if app.poll() is None:
    app.send_signal(signal.SIGTERM)
try:
    code = app.wait(20)
except subprocess.TimeoutExpired:
    app.kill()
    code = None
write({"pid": app.pid, "exit": code, "frames": [], "showing": []})
'''


def _showing_any(frame, names):
    return [n.name for n in nodes_named(frame, names, limit=18) if n.getState().contains(pyatspi.STATE_SHOWING)]


def _listed(frame):
    """The main page is up: a title past loading and none of the waiting screens on show."""
    return is_ready_title(frame.name) and not _showing_any(frame, WAITING)


def _settled_list(frame, timeout):
    return wait_until(lambda: _listed(frame) and (time.sleep(0.5) or _listed(frame)), timeout, 0.5)


def _home_with_copy(name):
    env = make_home(name)
    chat_db = os.path.join(env["HOME"], "Library", "Messages", "chat.db")
    shutil.copyfile(generated(3000, "home-3000.db"), chat_db)
    return env, chat_db


def _refresh_button(frame):
    return find_matching(frame, lambda n: n.name == "Refresh" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                         and n.getState().contains(pyatspi.STATE_SHOWING), limit=20)


def _focus(wid):
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False, capture_output=True, timeout=10)


def _come_back(wid):
    """The user goes to another application and comes back to Ostrel: the activation that
    refreshes the list and starts polling the database (the state the window came on screen
    with starts nothing)."""
    other = subprocess.Popen(["xmessage", "-geometry", "300x100+10+600", "another application"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(other.pid), ""],
                                                  capture_output=True, text=True).stdout.split(), 60)
        if found:
            _focus(found[0])
            time.sleep(0.5)
    finally:
        other.terminate()
        other.wait()
    _focus(wid)
    time.sleep(0.5)


# ---- flow 2: chat.db unreadable for the user Ostrel runs as
def check_unprivileged_access():
    if os.geteuid() != 0:
        print("skip  unprivileged access: the checks do not run as root", flush=True)
        return
    env, chat_db = _home_with_copy("unprivileged")
    os.chmod(chat_db, 0o600)
    status = os.path.join(WORK, "unprivileged-status")
    os.makedirs(status)
    probe = os.path.join(WORK, "unprivileged-probe.py")
    with open(probe, "w", encoding="utf-8") as script:
        script.write(_PROBE)
    # Everything of the home is the user's but chat.db, which stays root's and 0600.
    for root, folders, files in os.walk(env["HOME"]):
        for name in [root] + [os.path.join(root, f) for f in folders + files]:
            if name != chat_db:
                os.lchown(name, NOBODY, NOBODY)
    os.chown(status, NOBODY, NOBODY)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    log = open(os.path.join(WORK, "unprivileged-runner.log"), "wb")
    runner = subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--inh-caps=-all",
                               "sh", TEST_SESSION, env["HOME"], A11Y_BUS, "--", "/usr/bin/python3", probe, OSTREL, status],
                              env=env, stdout=log, stderr=subprocess.STDOUT, cwd=env["HOME"])

    def seen():
        try:
            with open(os.path.join(status, "status.json"), encoding="utf-8") as found:
                return _json.load(found)
        except (OSError, ValueError):
            return {}

    def showing(name):
        return name in seen().get("showing", [])

    def press(name):
        with open(os.path.join(status, "press.part"), "w", encoding="utf-8") as out:
            out.write(name)
        os.chown(os.path.join(status, "press.part"), NOBODY, NOBODY)
        os.rename(os.path.join(status, "press.part"), os.path.join(status, "press"))
        return wait_until(lambda: not os.path.exists(os.path.join(status, "press")), 60)

    try:
        if not check(wait_until(lambda: showing("Allow access to chat.db"), 90, 0.5),
                     "unprivileged: chat.db of root, mode 0600, shows the access page"):
            print(open(log.name, encoding="utf-8", errors="replace").read()[-4000:], seen(), flush=True)
            return
        pid = seen()["pid"]
        with open(f"/proc/{pid}/status", encoding="ascii") as proc:
            uid = next(line.split()[1] for line in proc if line.startswith("Uid:"))
        check(uid == str(NOBODY), f"unprivileged: Ostrel runs as uid {NOBODY} ({uid})")
        wid = wait_until(lambda: main_windows(pid), 60)
        if wid:
            keep_shots(wid[0], "flow2-access", on_our_bus=False)
        check(showing("Waiting for access. This page moves on by itself."), "unprivileged: the page waits for access")
        check(press("Check Again") and wait_until(lambda: showing("Not yet. Ostrel still cannot read chat.db."), 60, 0.2),
              "unprivileged: Check Again says not yet")
        if wid:
            keep_shots(wid[0], "flow2-not-yet", on_our_bus=False)
        os.chmod(chat_db, 0o644)
        fixed = time.monotonic()

        def listed():
            state = seen()
            return (any(is_ready_title(name) for name in state.get("frames", []))
                    and not set(WAITING) & set(state.get("showing", [])))
        ready = wait_until(lambda: listed() and (time.sleep(0.5) or listed()), 60, 0.5)
        check(bool(ready), f"unprivileged: the list follows the permission by itself ({time.monotonic() - fixed:.1f} s)")
        if ready and wid:
            keep_shots(wid[0], "flow2-list", on_our_bus=False)
    finally:
        with open(os.path.join(status, "stop"), "w", encoding="utf-8"):
            pass
        try:
            runner.wait(40)
        except subprocess.TimeoutExpired:
            runner.kill()
            runner.wait()
        log.close()
        end = seen()
        if not check(end.get("exit") == 0, f"unprivileged: Ostrel exits 0 on SIGTERM ({end.get('exit')})"):
            print(open(os.path.join(status, "stderr"), encoding="utf-8", errors="replace").read()[-6000:], flush=True)


# ---- one instance: the command line served by the running application
def _instance_commands(env, app, frame, conversations):
    """`ostrel conversations`, `copy` and `open` against the instance that runs."""
    def run(*arguments):
        return subprocess.run([OSTREL, *arguments], env=env, capture_output=True, text=True, timeout=60)

    listed = run("conversations")
    lines = [_json.loads(line) for line in listed.stdout.splitlines() if line.strip()]
    check(listed.returncode == 0 and bool(lines), f"instance: conversations answers ({listed.returncode}: {listed.stderr.strip()})")
    if not lines:
        return
    names = {line["name"] for line in lines}
    check(all(name in names for name in conversations[:5]),
          f"instance: the running list is the one printed ({conversations[:3]} in {sorted(names)[:3]}…)")
    subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=False)
    target = lines[-1]
    copied = run("copy", target["id"], "--how-much", "everything")
    check(copied.returncode == 0 and copied.stdout.startswith(f"Copied your conversation with {target['name']}."),
          f"instance: copy answers ({copied.returncode}: {copied.stdout.strip()} {copied.stderr.strip()})")
    text = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True).stdout
    check(len(text) > 40, f"instance: the clipboard holds the copy ({text[:50]!r})")
    opened = run("open", target["id"])
    check(opened.returncode == 0, f"instance: open answers ({opened.returncode}: {opened.stderr.strip()})")
    check(wait_until(lambda: frame.name.startswith(target["name"]), 60, 0.25),
          f"instance: the running window opens {target['name']} ({frame.name})")
    check(app.poll() is None and len(main_windows(app.pid)) == 1, "instance: still one process with one main window")
    lingering = [p for p in _ostrel_processes_of(env["HOME"]) if p != str(app.pid)]
    check(not lingering, f"instance: no other ostrel process stays ({lingering})")


def _ostrel_processes_of(home):
    """The ostrel processes running with this home on this run's X server, whatever other runs
    do beside this one (a run in another copy of the tree may use the same paths)."""
    found = []
    ours = {f"HOME={home}".encode(), f"DISPLAY={os.environ['DISPLAY']}".encode()}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(OSTREL):
                continue
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if ours <= set(environ.read().split(b"\0")):
                    found.append(pid)
        except OSError:  # gone, or not ours to read
            pass
    return found


# ---- flow 10: the database changes while Ostrel runs
REPLACED_LINE = "Messages database being replaced…"


def _slow_copy_in_place(frame, wid, chat_db):
    """Another history copied over chat.db in place as slowly as from a slow disk, as `cp`
    writes over a file: emptied, then written piece by piece. The list stays as it was, with
    the sidebar's line saying the database is being replaced, and is the new history's once
    the copy has ended."""
    before = [r for r in list_rows(frame) if r]
    source = os.path.join(os.path.dirname(chat_db), "..", "..", "other-history.db")
    subprocess.run([OSTREL_KIT, "sample-db", source, "--messages", "2000", "--seed", "5"], check=True,
                   stdout=subprocess.DEVNULL)
    with open(source, "rb") as f:
        data = f.read()
    piece = max(1, len(data) // 24)
    seen_line = False
    kept = True
    began = time.monotonic()
    with open(chat_db, "wb") as out:
        for offset in range(0, len(data), piece):
            out.write(data[offset:offset + piece])
            out.flush()
            # Long enough between pieces for a poll (every 10 s) to come in the middle.
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                _focus(wid)
                if showing_node(frame, REPLACED_LINE, 0.2) is not None:
                    seen_line = True
                    kept = kept and [r for r in list_rows(frame) if r] == before
    check(seen_line, f"lifecycle: a slow copy over chat.db shows \"{REPLACED_LINE}\" "
                     f"({time.monotonic() - began:.1f} s of copying)")
    check(kept, "lifecycle: and the list stays as it was while it is written")
    gone = wait_until(lambda: (_focus(wid), showing_node(frame, REPLACED_LINE, 0.2) is None)[1], 60, 0.5)
    listed = wait_until(lambda: (lambda now: now and now != before and now)([r for r in list_rows(frame) if r]),
                        60, 0.5)
    check(gone and bool(listed), f"lifecycle: then the copied history's list, without the line "
                                 f"({(listed or [None])[0]}; before: {before[0] if before else None})")


def check_database_lifecycle():
    env, chat_db = _home_with_copy("lifecycle")
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "lifecycle: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        rows = wait_until(lambda: [r for r in list_rows(frame) if r], 60) or []
        _instance_commands(env, app, frame, [r.split(", ")[0] for r in rows])

        _come_back(wid)
        before = [r for r in list_rows(frame) if r]
        keep_shots(wid, "flow10-list")
        add_newest_message(chat_db)
        changed = time.monotonic()
        button = _refresh_button(frame)
        if not check(button is not None, "lifecycle: the refresh button is on screen"):
            return
        marked = wait_until(lambda: (_focus(wid), description_now(button) == "New messages")[1], 60, 0.5)
        check(marked, f"lifecycle: the new-activity mark follows a commit ({time.monotonic() - changed:.1f} s)")
        keep_shots(wid, "flow10-new-activity")
        check([r for r in list_rows(frame) if r] == before, "lifecycle: the mark alone leaves the list as it was")
        press_keys(wid, "ctrl+r")
        # The list passes through other states while it reloads: what counts is that another
        # conversation than the one at the top before comes to the top.
        below = [r.split(", ")[0] for r in before[1:]]
        moved = wait_until(lambda: (lambda now: now and now[0].split(", ")[0] in below and now[0])(
            [r for r in list_rows(frame) if r]), 60, 0.3)
        check(bool(moved), "lifecycle: Refresh brings the conversation with the new message to the top "
                           f"({moved or ([r for r in list_rows(frame) if r] or [None])[0]})")
        # Without the mark the button is described by its tooltip.
        check(wait_until(lambda: description_now(button) == "Refresh the list and this conversation (Ctrl+R)", 60, 0.2),
              f"lifecycle: Refresh clears the mark ({description_now(button)!r})")
        keep_shots(wid, "flow10-refreshed")

        _slow_copy_in_place(frame, wid, chat_db)

        os.remove(chat_db)
        removed = time.monotonic()
        guidance = wait_until(lambda: (_focus(wid), showing_node(frame, GUIDANCE, 0.5))[1], 60, 0.5)
        check(guidance is not None and app.poll() is None,
              f"lifecycle: chat.db removed while running shows the guidance ({time.monotonic() - removed:.1f} s)")
        if guidance is not None:
            keep_shots(wid, "flow10-guidance")
        shutil.copyfile(generated(3000, "home-3000.db"), chat_db + ".part")
        os.rename(chat_db + ".part", chat_db)
        check(bool(_settled_list(frame, 40)), "lifecycle: and the list once chat.db is back")
    finally:
        status = stop(app)
        check(status == 0, f"lifecycle: Ostrel exits 0 on SIGTERM ({status})")


# ---- bad input while running
def _swap_in(chat_db, kind, in_place):
    """Puts a broken database at the path: random bytes, the first half of the good file, or
    the good file with a required column renamed; in place, or renamed over it."""
    if in_place and kind == "schema":
        db = _sqlite3.connect(chat_db)
        db.execute("ALTER TABLE message RENAME COLUMN is_from_me TO from_me")
        db.commit()
        db.close()
        return
    if in_place:
        with open(chat_db, "r+b") as out:
            if kind == "corrupt":
                out.write(os.urandom(os.path.getsize(chat_db)))
            else:
                out.truncate(os.path.getsize(chat_db) // 2)
        return
    part = chat_db + ".part"
    shutil.copyfile(generated(3000, "home-3000.db"), part)
    if kind == "corrupt":
        with open(part, "wb") as out:
            out.write(os.urandom(1 << 20))
    elif kind == "truncated":
        with open(part, "r+b") as out:
            out.truncate(os.path.getsize(part) // 2)
    else:
        db = _sqlite3.connect(part)
        db.execute("ALTER TABLE message RENAME COLUMN is_from_me TO from_me")
        db.commit()
        db.close()
    os.rename(part, chat_db)


def check_bad_input():
    env, chat_db = _home_with_copy("badinput")
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "bad input: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        _come_back(wid)
        for kind, screen in (("corrupt", FAILED), ("truncated", FAILED), ("schema", UNSUPPORTED)):
            for in_place in (False, True):
                how = f"{kind} {'in place' if in_place else 'renamed over'}"
                _focus(wid)
                _swap_in(chat_db, kind, in_place)
                swapped = time.monotonic()
                shown = wait_until(lambda: (_focus(wid), showing_node(frame, screen, 0.5))[1], 60, 0.5)
                alive = app.poll() is None
                check(shown is not None and alive,
                      f"bad input: {how} shows \"{screen}\" ({time.monotonic() - swapped:.1f} s, running: {alive})")
                if not alive:
                    print(app.stderr.read().decode(errors="replace")[-6000:], flush=True)
                    return
                if shown is not None:
                    keep_shots(wid, f"badinput-{kind}-{'inplace' if in_place else 'renamed'}")
                # The good history back, and Try Again: the list, ready for the next swap.
                shutil.copyfile(generated(3000, "home-3000.db"), chat_db + ".part")
                os.rename(chat_db + ".part", chat_db)
                press_named(frame, "Try Again")
                if not check(bool(_settled_list(frame, 40)), f"bad input: Try Again after {how} brings the list back"):
                    return
    finally:
        status = stop(app)
        check(status == 0, f"bad input: Ostrel exits 0 on SIGTERM ({status})")


def check_lifecycle():
    check_unprivileged_access()
    check_database_lifecycle()


GROUPS = {"lifecycle": check_lifecycle, "badinput": check_bad_input}
