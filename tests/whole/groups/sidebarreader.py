"""A screen reader reading the sidebar's list while the user searches it: names typed into the
search field, a hit picked, the field cleared, round after round on a large home, while another
process walks the "Conversations" list's children as an assistive technology does. The
application lives through it, every answer fits what the list holds, and the list counts its
conversations only (the sparse-history card is not one of its rows).

Run as a script, this file is that other process: `sidebarreader.py WALK OUT STOP` walks the
list until the file STOP exists and writes what it met to OUT as JSON."""

import json
import os
import subprocess
import sys
import time

# The walker process needs none of the shared steps, and importing them there would take its
# arguments for the runner's.
if __name__ != "__main__":
    from steps import *  # noqa: F401,F403  (the shared steps)

READER_WORDS = ("Game", "Anna", "Ben")
READER_ROUNDS = 4


def _reader_holds(listed, at, child):
    """Whether the list's child at `at` is `child` itself (True for a list that shrank meanwhile).
    A row stands for its conversation, so its label may differ from one result to the next."""
    try:
        other = listed.getChildAtIndex(at)
        return other is None or other == child
    except Exception:  # noqa: BLE001  (changed again while read)
        return True


def _reader_walk(out, stop_file):
    """Walks the list's children over and over until `stop_file` exists. Each walk reads the
    count, then each child's role, name, state and index in its parent, and asks one child past
    the end; a node that went away while read is counted, not a fault."""
    import pyatspi
    from gi.repository import Atspi
    Atspi.set_timeout(60_000, 60_000)
    seen = {"walks": 0, "rows": 0, "gone": 0, "faults": [], "counts": []}

    def fault(text):
        if len(seen["faults"]) < 40:
            seen["faults"].append(text)

    def the_list():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != "Ostrel":
                continue
            stack = [app]
            while stack:
                node = stack.pop()
                if node.getRole() == pyatspi.ROLE_LIST and node.name == "Conversations":
                    return node
                stack.extend(node.getChildAtIndex(j) for j in range(node.childCount))
        return None

    listed = None
    while not os.path.exists(stop_file):
        try:
            if listed is None:
                listed = the_list()
                if listed is None:
                    time.sleep(0.2)
                    continue
            count = listed.childCount
            seen["counts"].append(count)
            for i in range(count):
                try:
                    child = listed.getChildAtIndex(i)
                    if child is None:
                        continue  # the list shrank since its count was read
                    role, name, state, at = child.getRole(), child.name, child.getState(), child.getIndexInParent()
                except Exception:  # noqa: BLE001  (gone while read)
                    seen["gone"] += 1
                    continue
                seen["rows"] += 1
                if role != pyatspi.ROLE_LIST_ITEM:
                    fault(f"child {i} of {count} is a {child.getRoleName()} ({name!r})")
                elif not (name or "").strip() and state.contains(pyatspi.STATE_FOCUSABLE):
                    fault(f"child {i} of {count} has no name")
                elif at not in (i, -1) and not _reader_holds(listed, at, child):
                    # A row that says it moved must be where it says (the list changed since the
                    # count was read); anything else is an answer that fits no list.
                    fault(f"child {i} of {count} ({name!r}) says it is child {at}, which is another row")
            try:
                listed.getChildAtIndex(count + 5)
            except Exception:  # noqa: BLE001  (an error for a row that is not there is an answer)
                pass
            seen["walks"] += 1
            # A screen reader asks again as the user moves, not without a pause.
            time.sleep(0.05)
        except Exception:  # noqa: BLE001  (the list itself went away: find it again)
            seen["gone"] += 1
            listed = None
    with open(out, "w", encoding="utf-8") as written:
        json.dump(seen, written)


def _reader_list(frame):
    return find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)


def _reader_children(listed):
    try:
        return [listed.getChildAtIndex(i) for i in range(listed.childCount)]
    except Exception:  # noqa: BLE001  (rebuilt while read)
        return None


def _reader_names(listed):
    children = _reader_children(listed)
    if children is None:
        return None
    try:
        return [child.name if child is not None else None for child in children]
    except Exception:  # noqa: BLE001  (rebuilt while read)
        return None


def _reader_selected(node):
    """Whether a row reads as selected (False for one gone while read)."""
    try:
        return node.getState().contains(pyatspi.STATE_SELECTED)
    except Exception:  # noqa: BLE001  (gone while read)
        return False


def _reader_conversations(env):
    """The number of conversations the home holds, as the loader lists them."""
    database = os.path.join(env["HOME"], "Library", "Messages", "chat.db")
    listed = subprocess.run([OSTREL_KIT, "conversations", database], capture_output=True, text=True, check=True,
                            env=env)
    return sum(1 for line in listed.stdout.splitlines() if line.strip())


def _reader_rounds(app, listed, wid, field, whole):
    """Names typed, a hit picked, the field cleared, round after round; how many picked rows
    the list showed selected. Stops at the first step that does not come."""
    picked = 0
    for round_ in range(READER_ROUNDS):
        for word in READER_WORDS:
            typed = type_into(wid, field, word, delay=20, select_all=True)
            if not check(typed == word, f"sidebar reader: round {round_ + 1} types {word!r} ({typed!r})"):
                return picked

            def narrowed():
                names = _reader_names(listed)
                return names if names and names != whole and all(names) else None
            if not check(bool(wait_until(narrowed, 60)),
                         f"sidebar reader: {word!r} changes the list ({(_reader_names(listed) or [])[:4]})"):
                return picked
            # A hit of the result on screen, one further down each round.
            rows = [c for c in _reader_children(listed) or [] if c is not None and ", " in (c.name or "")
                    and is_showing(c)]
            if rows:
                row = rows[(round_ * 3) % len(rows)]
                click(row)
                if wait_until(lambda: _reader_selected(row), 60):
                    picked += 1
            # Clearing the field brings the whole list back at once.
            field.queryComponent().grabFocus()
            wait_until(lambda: is_focused(field), 60)
            subprocess.run(["xdotool", "key", "Escape"], check=True)
            if not check(wait_until(lambda: _reader_names(listed) == whole, 60),
                         f"sidebar reader: clearing the field after {word!r} brings the whole list back"):
                return picked
            if app.poll() is not None:
                return picked
    return picked


def check_sidebar_reader():
    database = generated(BIG_MESSAGES, "home-1000000.db")
    env = make_home("sidebar-reader", database=database)
    log_path = os.path.join(WORK, "sidebar-reader.log")
    with open(log_path, "wb") as log:
        app = subprocess.Popen([OSTREL], env=env, stdout=subprocess.DEVNULL, stderr=log)
    walk_out = os.path.join(WORK, "sidebar-reader-walk.json")
    stop_file = os.path.join(WORK, "sidebar-reader-stop")
    walker = None
    try:
        frame = ready_frame(300)
        if not check(frame is not None, "sidebar reader: the large home reaches the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        listed = wait_until(lambda: _reader_list(frame), 60)
        field = find_matching(frame, lambda n: n.name == "Search names and messages")
        if not check(listed is not None and field is not None, "sidebar reader: the list and the search field"):
            return
        # Message text is searched once the whole history is indexed, a while on this home.
        if not check(messages_indexed(frame, 600), "sidebar reader: the messages are indexed for search"):
            return
        expected = _reader_conversations(env)
        whole = wait_until(lambda: (lambda names: names if names and len(names) == expected else None)(
            _reader_names(listed)), 60) or _reader_names(listed) or []
        card = find_matching(frame, lambda n: n.name == "Dismiss" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        check(card is not None and is_showing(card), "sidebar reader: the home shows the sparse-history card")
        check(len(whole) == expected and all(", " in (name or "") for name in whole),
              f"sidebar reader: the list has one row per conversation, each read as its label "
              f"({len(whole)} rows for {expected} conversations; {[n for n in whole if ', ' not in (n or '')][:3]})")

        walker = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "WALK", walk_out, stop_file])
        picked = _reader_rounds(app, listed, wid, field, whole)
        check(app.poll() is None, f"sidebar reader: Ostrel lives through the reading ({app.returncode})")
        check(picked == READER_ROUNDS * len(READER_WORDS),
              f"sidebar reader: a picked hit is the list's selected row ({picked} of {READER_ROUNDS * len(READER_WORDS)})")
    finally:
        open(stop_file, "w", encoding="utf-8").close()
        if walker is not None:
            try:
                walker.wait(120)
            except subprocess.TimeoutExpired:
                walker.kill()
                walker.wait()
        stop(app)
        if walker is not None:
            _reader_judge(walk_out, log_path)


def _reader_judge(walk_out, log_path):
    """What the reader met, and what Qt said, while the list changed under it."""
    try:
        with open(walk_out, encoding="utf-8") as read:
            seen = json.load(read)
    except (OSError, ValueError):
        seen = None
    if check(seen is not None, "sidebar reader: the reader wrote what it met"):
        check(seen["walks"] >= 20 and seen["rows"] > 0,
              f"sidebar reader: the reader walked the list while it changed ({seen['walks']} walks, "
              f"{seen['rows']} rows, {seen['gone']} gone while read)")
        check(not seen["faults"], f"sidebar reader: every row read fits the list ({seen['faults'][:6]})")
        check(len(set(seen["counts"])) > 2,
              f"sidebar reader: the reader saw the list change ({sorted(set(seen['counts']))[:8]})")
    with open(log_path, encoding="utf-8", errors="replace") as read:
        log = read.read()
    complaints = [line for line in log.splitlines()
                  if "QAccessibleTable" in line or "Cannot create accessible child" in line
                  or "Fix my children" in line or "ERROR: AddressSanitizer" in line]
    check(not complaints, f"sidebar reader: Qt asks no rows the list does not hold ({len(complaints)}: {complaints[:3]})")


GROUPS = {"sidebar-reader": check_sidebar_reader}


if __name__ == "__main__" and len(sys.argv) == 4 and sys.argv[1] == "WALK":
    _reader_walk(sys.argv[2], sys.argv[3])
