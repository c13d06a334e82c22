"""The main road in the running application: new messages noticed by a window that has had
the focus since launch, Review in the sensitive-data warning showing the inspector that
the View menu then names and bringing the flagged item into view, a seeded find from the
sidebar selecting its match in view, and Quit ending the application on the first start after an update,
while What's New is up, Edit ▸ Undo naming the new prompt while its field has the keyboard, and
the reading view's redacted chip offering Unredact and its made-up text the note that only
message text can be redacted, and a copy from the command line leaving the reader's folded
header folded."""

from steps import *  # noqa: F401,F403  (the shared steps)

import json as _json
import re


def _mainroad_selection_shown(frame):
    """The reading view's selected text when the selection stands inside the view's visible
    part, else None."""
    reading = find_matching(frame, lambda n: n.name == "Transcript, reading view" and is_showing(n), limit=24)
    if reading is None:
        return None
    try:
        text = reading.queryText()
        if text.getNSelections() < 1:
            return None
        start, end = text.getSelection(0)
        if end <= start:
            return None
        x, y, width, height = text.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)
        view = reading.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # The view ends above the action bar; its last 32 points lie under the bottom fade.
        if not (view.y <= y and y + height <= view.y + view.height - 32 and view.x <= x < view.x + view.width):
            return None
        return text.getText(start, end)
    except Exception:  # the view was replaced while read
        return None


def _mainroad_selection_facts(frame):
    """Where the reading view's selection stands, for a failed check's message."""
    reading = find_matching(frame, lambda n: n.name == "Transcript, reading view" and is_showing(n), limit=24)
    if reading is None:
        return "no reading view"
    try:
        text = reading.queryText()
        if text.getNSelections() < 1:
            return f"no selection (caret {text.caretOffset})"
        start, end = text.getSelection(0)
        extents = text.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)
        view = reading.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (f"{text.getText(start, end)!r} at {start}, {extents} in {(view.x, view.y, view.width, view.height)}; "
                f"the first character at {text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)}, "
                f"{text.characterCount} characters, the last at "
                f"{text.getCharacterExtents(text.characterCount - 1, pyatspi.DESKTOP_COORDS)}")
    except Exception as error:  # the view was replaced while read
        return f"gone ({error})"


def check_new_messages_after_launch():
    env = make_home("mainroad-poll")
    chat_db = os.path.join(env["HOME"], "Library", "Messages", "chat.db")
    shutil.copyfile(generated(3000, "home-3000.db"), chat_db)
    with running(env, "mainroad", clean_exit=True) as (app, frame, wid):
        if frame is None:
            return
        # The window is given the focus once and keeps it: no other application comes
        # between, so the first activation is the only one.
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False, capture_output=True, timeout=10)
        button = on_screen(frame, lambda n: n.name == "Refresh" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if not check(button is not None, "mainroad: the refresh button is on screen"):
            return
        at_rest = "Refresh the list and this conversation (Ctrl+R)"
        check(wait_until(lambda: description_now(button) == at_rest, 60, 0.25),
              f"mainroad: the refresh button starts at rest ({description_now(button)!r})")
        # Polling starts as the window first becomes active.
        check(wait_until(lambda: frame.getState().contains(pyatspi.STATE_ACTIVE), 60, 0.25),
              "mainroad: the window is active")
        add_newest_message(chat_db)
        changed = time.monotonic()
        # Polling runs every 10 seconds: the mark comes at the next poll or the one after.
        marked = wait_until(lambda: description_now(button) == "New messages", 60, 0.5)
        check(marked, f"mainroad: a window focused since launch notices the new message "
                      f"({time.monotonic() - changed:.1f} s, {description_now(button)!r})")
        if not marked:
            return
        press_keys(wid, "ctrl+r")
        check(wait_until(lambda: description_now(button) == at_rest, 60, 0.25),
              f"mainroad: after Refresh the button is back at rest ({description_now(button)!r})")


def check_copy_written_over_the_database():
    """Another history copied slowly over chat.db in place, as cp writes a large file (the file
    emptied, then written in pieces over 12 s, so that a poll falls inside the copy): within half a minute of the copy the
    window lists the new history with no error on screen, and the command line answers from it."""
    env = make_home("mainroad-copied")
    chat_db = os.path.join(env["HOME"], "Library", "Messages", "chat.db")
    shutil.copyfile(generated(3000, "home-3000.db"), chat_db)
    other = os.path.join(env["HOME"], "other.db")
    subprocess.run([OSTREL_KIT, "sample-db", other, "--messages", "2000", "--seed", "5"], check=True,
                   stdout=subprocess.DEVNULL)
    wanted = [c["id"] for c in conversations_of(other)]
    if not check(wanted and wanted[:3] != [c["id"] for c in conversations_of(chat_db)][:3],
                 "mainroad: the copied history lists other conversations"):
        return
    with running(env, "mainroad", clean_exit=True) as (app, frame, wid):
        if frame is None:
            return
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False, capture_output=True, timeout=10)
        check(wait_until(lambda: frame.getState().contains(pyatspi.STATE_ACTIVE), 60, 0.25),
              "mainroad: the window is active")
        first = wait_until(lambda: list_rows(frame)[:3], 60, 0.25)
        if not check(first, "mainroad: the list shows the first history"):
            return
        with open(other, "rb") as source, open(chat_db, "r+b") as target:
            target.truncate(0)
            while piece := source.read(65536):
                target.write(piece)
                target.flush()
                time.sleep(12.0 * 65536 / max(os.path.getsize(other), 1))
        copied = time.monotonic()

        def shows_new_history():
            rows = list_rows(frame)[:3]
            return rows and rows != first and "Ostrel could not read your messages" not in names_under(frame)

        shown = wait_until(shows_new_history, 30, 0.25)
        check(shown, f"mainroad: within 30 s of the copy the list is another history, no error shown "
                     f"({time.monotonic() - copied:.1f} s; {list_rows(frame)[:3]})")
        listed = ostrel_command(env, "conversations")
        answered = [_json.loads(line) for line in listed.stdout.splitlines() if line]
        check(listed.returncode == 0 and [c["id"] for c in answered][:3] == wanted[:3],
              f"mainroad: ostrel conversations answers from the copy ({listed.returncode}: "
              f"{[c['id'] for c in answered][:3]} against {wanted[:3]}; {listed.stderr.strip()})")
        rows = list_rows(frame)[:3]
        names = [c["name"] for c in answered][:3]
        check(rows and len(rows) == len(names) and all(row.startswith(name + ", ") for row, name in zip(rows, names)),
              f"mainroad: the window lists what the command line does ({rows} against {names})")


def _mainroad_home_with(name, text, pick, settings):
    """A home of its own with `settings` whose database is a copy of the generated home, its
    first listed conversation saying `text` in the message `pick` chooses (as
    first_conversation_copy takes it)."""
    path = first_conversation_copy(name, text, pick)
    env = make_home(name, settings=settings)
    shutil.copyfile(path, os.path.join(env["HOME"], "Library", "Messages", "chat.db"))
    os.remove(path)
    return env


def _mainroad_flagged_home(name="mainroad-review", pick="AND m.text IS NOT NULL ORDER BY m.date DESC LIMIT 1"):
    """A copy of the generated home whose first listed conversation, the one that opens,
    holds a password in the message `pick` chooses (its newest); the inspector hidden."""
    return _mainroad_home_with(name, "the wifi password: Blue42skyline", pick, {"page.showInspector": "false"})


def check_review_opens_the_inspector():
    env = _mainroad_flagged_home()
    with running(env, "mainroad", clean_exit=True) as (app, frame, wid):
        if frame is None:
            return

        def review_rows():
            return find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                 and (n.name or "").startswith("Redact password")
                                 and n.getState().contains(pyatspi.STATE_SHOWING), limit=22)

        check(review_rows() is None, "mainroad: the inspector starts hidden")
        line = "These stay in the text unless you redact them. You're the final reviewer."

        def go_ahead():
            return find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                                 and " anyway (" in (n.name or ""), limit=20)

        hero = hero_button(frame)
        if not check(hero is not None, "mainroad: the Copy button is on screen"):
            return
        hero.queryAction().doAction(0)
        if not check(wait_until(go_ahead, 60, 0.3) is not None, "mainroad: Copy brings up the warning"):
            return
        said = find_matching(frame, lambda n: n.name == line and is_showing(n), limit=20)
        check(said is not None, "mainroad: the warning says \"You're the final reviewer.\" with a plain apostrophe")
        press_keys(wid, "Return")
        check(wait_until(lambda: go_ahead() is None, 60, 0.25), "mainroad: Return closes the warning")
        check(wait_until(lambda: conf_value(env, "page.showInspector") == "true", 60, 0.25),
              "mainroad: Review stores the inspector as shown")
        check(wait_until(review_rows, 60, 0.25) is not None,
              "mainroad: Review shows the inspector with its review list")
        # The first flagged item is selected where the reader can see it, however far down.
        flagged = wait_until(lambda: _mainroad_selection_shown(frame), 60, 0.25)
        check(flagged is not None, f"mainroad: Review brings the first flagged item into view "
                                   f"({_mainroad_selection_facts(frame)})")
        # The View menu's item hides what is on screen.
        press_keys(wid, "ctrl+alt+i")
        check(wait_until(lambda: conf_value(env, "page.showInspector") == "false", 60, 0.25),
              "mainroad: the inspector key stores it hidden")
        check(wait_until(lambda: review_rows() is None, 60, 0.25), "mainroad: and the inspector goes")


def check_quit_under_whats_new():
    """Ctrl+Q and the tray's Quit end the application while What's New is up, and leave the
    notes due for the next start."""
    def by_keys(app, wid):
        press_keys(wid, "ctrl+q")
        return True

    def by_tray(app, wid):
        return tray_choose(app.pid, "Quit Ostrel")

    for way, quit in (("Ctrl+Q", by_keys), ("the tray's Quit Ostrel", by_tray)):
        home = "mainroad-quit-keys" if quit is by_keys else "mainroad-quit-tray"
        env = make_home(home, database=generated(3000, "home-3000.db"), settings={"whatsNew.seenVersion": "1.0"})
        with running(env, f"mainroad ({way})") as (app, frame, wid):
            if frame is None:
                continue
            notes = showing_node(frame, "What\u2019s New in Ostrel 1.1", 60)
            if not check(notes is not None, f"mainroad: What's New is up on the first start after an update ({way})"):
                continue
            if not check(quit(app, wid), f"mainroad: {way} is chosen"):
                continue
            try:
                status = app.wait(60)
            except subprocess.TimeoutExpired:
                status = None
            check(status == 0, f"mainroad: {way} under What's New ends Ostrel with 0 ({status})")
            check(conf_value(env, "whatsNew.seenVersion") == "1.0",
                  f"mainroad: quitting leaves What's New due ({conf_value(env, 'whatsNew.seenVersion')})")


def check_undo_names_the_new_prompt():
    env = make_home("mainroad-undo", database=generated(3000, "home-3000.db"))
    with running(env, "mainroad", clean_exit=True) as (app, main_frame, _):
        if main_frame is None:
            return
        frame = settings_by_keys(app.pid)
        if not check(frame is not None, "mainroad: Ctrl+, opens Ostrel Settings"):
            return
        wid = settings_wid(app.pid)
        check(open_tab(frame, "Prompts"), "mainroad: the Prompts tab can be pressed")
        plus = on_screen(frame, lambda n: n.name == "Write a new prompt" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if not check(plus is not None, "mainroad: the Prompts tab's plus button is on screen"):
            return
        focus_window(wid)
        plus.queryAction().doAction(0)
        pump()
        field = prompt_field(frame)
        if not check(field is not None and wait_until(lambda: is_focused(field), 60),
                     "mainroad: the new prompt's text field has the keyboard"):
            return
        check(wait_until(lambda: len(prompt_texts(env)) == 1, 60),
              f"mainroad: the new prompt is saved ({prompt_texts(env)})")
        undo = wait_until(lambda: (lambda t: t if t[0] == "Undo New Prompt" else None)(undo_titles(main_frame)),
                          60, 0.25) or undo_titles(main_frame)
        check(undo[0] == "Undo New Prompt", f"mainroad: Edit ▸ Undo reads \"Undo New Prompt\" ({undo[0]})")
        press_keys(wid, "ctrl+z")
        check(wait_until(lambda: prompt_texts(env) == [], 60),
              f"mainroad: Undo takes the new prompt away ({prompt_texts(env)})")


def check_seeded_find_in_view():
    env = make_home("mainroad-seeded", database=generated(3000, "home-3000.db"))
    with running(env, "mainroad", clean_exit=True) as (app, frame, wid):
        if frame is None:
            return
        search = find_matching(frame, lambda n: n.name == "Search names and messages")
        if not check(search is not None, "mainroad: the sidebar's search field is in the tree"):
            return
        typed = type_into(wid, search, "dinner", delay=40)
        check(typed == "dinner", f"mainroad: the sidebar's search field reads the typed word ({typed!r})")
        conversations = find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)

        hit = wait_until(lambda: conversations and settled_message_hit(conversations, "dinner"), 60)
        if not check(hit is not None, "mainroad: the sidebar lists a message hit of another conversation"):
            return
        click(hit)
        found = wait_until(lambda: (lambda t: t if t and t.lower() == "dinner" else None)(_mainroad_selection_shown(frame)),
                           60, 0.25)
        check(found is not None, f"mainroad: the seeded find's match is selected in view ({_mainroad_selection_facts(frame)})")


def check_copy_keeps_the_page():
    """`ostrel copy` of another conversation borrows the model and puts the reader's page back:
    the line the reader had near the top of the page stands where it stood, to a pixel or two,
    also deep in a message many screens tall, and the header stays as they left it, folded or
    not, on the reading page and on the raw text."""
    long_letter = "A long letter:" + " WWWW MMMM WWMM" * 340

    def letter_home(name):
        """A copy of the generated home whose first listed conversation, the one that opens,
        holds a message of some five thousand wide letters four messages before its last: set in
        the reading page's serif face it is several screens tall, far taller than a count of its
        letters makes it."""
        return _mainroad_home_with(name, long_letter, "ORDER BY m.date DESC LIMIT 1 OFFSET 4",
                                   {"scope.targetID": "claude"})

    def shown(frame, name):
        return find_matching(frame, lambda n: n.name == name and is_showing(n), limit=24)

    def y_of(frame, name, at):
        """Where the line holding offset `at` of the transcript view `name` stands on screen now."""
        view = shown(frame, name)
        if view is None:
            return None
        try:
            return view.queryText().getCharacterExtents(at, pyatspi.DESKTOP_COORDS)[1]
        except Exception:  # the view was replaced while read
            return None

    def first_line(frame, name):
        """The transcript view `name`'s first line of text, or None."""
        view = shown(frame, name)
        try:
            return view.queryText().getText(0, 80).split("\n")[0] if view is not None else None
        except Exception:  # the view was replaced while read
            return None

    env = letter_home("mainroad-copy")
    with running(env, "mainroad", clean_exit=True) as (app, frame, wid):
        if frame is None:
            return
        if not check(wait_until(lambda: _mainroad_reading(frame), 60, 0.25) is not None,
                     "mainroad: the reading view is on screen"):
            return
        listed = subprocess.run([OSTREL, "conversations"], env=env, capture_output=True, text=True, timeout=120)
        ids = [_json.loads(line)["id"] for line in listed.stdout.splitlines() if line]
        if not check(len(ids) >= 2, f"mainroad: ostrel conversations lists two or more ({listed.stderr.strip()})"):
            return

        collapse = []

        def folded():
            """Whether the header is folded: its Collapse button is off screen. The button, found
            once, is read again directly while the form holding it is on screen, since proving
            it absent walks every node of the window."""
            try:
                if collapse and collapse[0].name == "Collapse" and is_showing(collapse[0].parent.parent):
                    return not is_showing(collapse[0])
            except Exception:  # noqa: BLE001  (gone while read)
                pass
            collapse[:] = []
            found = find_matching(frame, lambda n: n.name == "Collapse" and is_showing(n), limit=24)
            if found is not None:
                collapse.append(found)
            return found is None

        def wheel(name, button, times):
            box = shown(frame, name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            focus_window(wid)
            move_pointer(box.x + box.width // 2, box.y + box.height // 2)
            subprocess.run(["xdotool", "click", "--repeat", str(times), "--delay", "100", str(button)], check=True)

        def long_message(name):
            """Where the long message begins and ends in the view's text."""
            text = wait_until(lambda: (lambda t: t if "A long letter:" in t else None)(
                _mainroad_text(shown(frame, name))), 60, 0.25)
            if not check(text is not None, f"mainroad: the page ({name}) shows the long message"):
                return None
            begin = text.find("A long letter:")
            end = text.find("\n", begin)
            return text_units(text[:begin]), text_units(text[:end if end > 0 else len(text)]) - 1

        def deep_in_the_long_message(name):
            """Scrolls with the wheel until the view's top stands 30 to 70 % down the long message:
            on the reading page far further than its letters counted would make it tall."""
            found = long_message(name)
            if found is None:
                return False
            begin, end = found
            top = shown(frame, name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y

            def there():
                y, last = y_of(frame, name, begin), y_of(frame, name, end)
                if y is None or last is None:
                    return False
                wanted = top - 0.5 * (last - y)
                if abs(y - wanted) <= 0.2 * (last - y):
                    return True
                notches = int(max(1, min(8, abs(y - wanted) // 120)))
                wheel(name, 5 if y > wanted else 4, notches)
                return False
            return check(wait_until(there, 60, 0.5), f"mainroad: the page ({name}) scrolls deep into the long message "
                                                     f"(from {y_of(frame, name, begin)} to "
                                                     f"{y_of(frame, name, end)}, the view's top at {top})")

        def unfolded_deep(name):
            # Scrolling down folds the header; a turn back up unfolds it, still deep in the message.
            if not check(wait_until(lambda: not folded(), 60, 0.25), "mainroad: the header starts unfolded"):
                return False
            if not deep_in_the_long_message(name):
                return False
            wheel(name, 5, 1)
            if not check(wait_until(folded, 60, 0.25), "mainroad: scrolling down folds the header"):
                return False
            wheel(name, 4, 1)
            return check(wait_until(lambda: not folded(), 60, 0.25), "mainroad: a turn back up unfolds it")

        def folded_by_hand(name):
            collapse = find_matching(frame, lambda n: n.name == "Collapse" and is_showing(n), limit=24)
            if not check(collapse is not None, "mainroad: the header offers Collapse"):
                return False
            collapse.queryAction().doAction(0)
            if not check(wait_until(folded, 60, 0.25), "mainroad: Collapse folds the header"):
                return False
            return deep_in_the_long_message(name)

        def raw_text(name):
            press_keys(wid, "ctrl+2")
            if not check(wait_until(lambda: shown(frame, name), 60, 0.25) is not None,
                         "mainroad: Ctrl+2 shows the raw text"):
                return False
            return deep_in_the_long_message(name)

        for what, name, prepare in (("the header unfolded", "Transcript, reading view", unfolded_deep),
                                    ("the header folded", "Transcript, reading view", folded_by_hand),
                                    ("the raw text", "Transcript, raw text", raw_text)):
            if not prepare(name):
                return
            # The line a third of the way down the view, under the header folded or not, once
            # the wheel has done.
            def line():
                view = shown(frame, name)
                try:
                    box = view.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    at = view.queryText().getOffsetAtPoint(box.x + box.width // 2, box.y + box.height * 3 // 10,
                                                           pyatspi.DESKTOP_COORDS)
                except Exception:  # the view was replaced while read
                    return None
                return (at, y_of(frame, name, at)) if at >= 0 else None
            place = wait_until(lambda: (lambda a, b: a if a and a == b and a[1] is not None else None)(line(), line()),
                               60, 0.25)
            if not check(place is not None, f"mainroad: with {what}, a line of text near the page's top"):
                return
            at, top = place
            was_folded = folded()
            title = first_line(frame, name)
            copied = subprocess.run([OSTREL, "copy", ids[1], "--how-much", "everything"], env=env, capture_output=True,
                                    text=True, timeout=120)
            check(copied.returncode == 0, f"mainroad: with {what}, ostrel copy of another conversation "
                                          f"({copied.returncode}: {copied.stdout.strip()} {copied.stderr.strip()})")
            # The reader's page comes back as they left it (the visited one may show meanwhile):
            # the same line where it stood.
            back = wait_until(lambda: first_line(frame, name) == title and
                              (lambda y: y is not None and abs(y - top) <= 2)(y_of(frame, name, at)), 60, 0.25)
            check(back, f"mainroad: with {what}, after the copy the line at {at} stands where it stood "
                        f"(at {y_of(frame, name, at)}, was {top})")
            check(folded() == was_folded, f"mainroad: with {what}, the header is as it was after the copy "
                                          f"({'folded' if folded() else 'unfolded'})")


def _mainroad_reading(frame):
    return find_matching(frame, lambda n: n.name == "Transcript, reading view" and is_showing(n), limit=24)


def _mainroad_text(node):
    try:
        text = node.queryText()
        return text.getText(0, min(text.characterCount, 400000))
    except Exception:  # gone while read
        return ""


def _mainroad_control(frame, test):
    """A control floating over the transcript (Unredact, the note), or None."""
    return find_matching(frame, lambda n: is_showing(n) and test(n), limit=24)


def window_bottom(wid):
    """Where the text over the page's action bar ends, in the run's screen coordinates."""
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    top = re.search(r"Absolute upper-left Y: +(-?\d+)", info)
    height = re.search(r"Height: (\d+)", info)
    return int(top.group(1)) + int(height.group(1)) - 100 if top and height else 0


def check_unredact_in_the_reading_view():
    # The password in the newest message: "Jump to latest messages" must bring the page's end
    # out from under the action bar.
    env = _mainroad_flagged_home("mainroad-unredact")
    with running(env, "mainroad", clean_exit=True) as (app, frame, wid):
        if frame is None:
            return
        reading = wait_until(lambda: _mainroad_reading(frame), 60, 0.25)
        if not check(reading is not None, "mainroad: the reading view is on screen"):
            return
        shown = wait_until(lambda: (lambda t: t if "Blue42skyline" in t else None)(_mainroad_text(reading)), 60, 0.25)
        if not check(shown is not None, "mainroad: the reading view shows the password"):
            return
        # The bridge counts in UTF-16 units: the emoji before the password count twice.
        at = text_units(shown[:shown.find("Blue42skyline")])
        reading.queryText().setSelection(0, at, at + len("Blue42skyline"))
        press_keys(wid, "ctrl+BackSpace")
        after = wait_until(lambda: (lambda t: t if t and "Blue42skyline" not in t else None)(_mainroad_text(reading)),
                           60, 0.25)
        if not check(after is not None, "mainroad: Redact Selection takes the password out"):
            return
        chip = after.find("the wifi password: ") + len("the wifi password: ")
        check(after[chip:].startswith("[redacted]"), f"mainroad: the chip reads [redacted] ({after[chip:chip + 12]!r})")
        at = text_units(after[:chip])

        def unredact_button():
            return _mainroad_control(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Unredact")

        def note():
            return _mainroad_control(frame, lambda n: (n.name or "").startswith("Only message text can be redacted."))

        # Selected from the keyboard's or a screen reader's side, the chip offers Unredact too.
        reading.queryText().setSelection(0, at, at + len("[redacted]"))
        check(wait_until(unredact_button, 60, 0.25) is not None,
              "mainroad: selecting the redacted chip shows Unredact")
        reading.queryText().setSelection(0, 0, 0)
        check(wait_until(lambda: unredact_button() is None, 60, 0.25), "mainroad: a caret elsewhere puts Unredact away")

        # Made-up text of the page: the title, a speaker's name, a day heading.
        lines = after.split("\n")
        starts = [sum(len(line) + 1 for line in lines[:i]) for i in range(len(lines))]
        day = next((i for i, line in enumerate(lines) if re.match(r"^[A-Z]+DAY, [A-Z]+ \d", line)), None)
        name = next((i for i in range(len(lines) - 1) if lines[i] and "\t" not in lines[i] and i > 1
                     and re.match(r"^\d+:\d\d\t", lines[i + 1])), None)
        for what, index in (("the title", 0), ("a speaker's name", name), ("a day heading", day)):
            if not check(index is not None and lines[index], f"mainroad: the reading page shows {what}"):
                continue
            begin = text_units(after[:starts[index]])
            reading.queryText().setSelection(0, begin, begin + text_units(lines[index]))
            check(wait_until(note, 60, 0.25) is not None,
                  f"mainroad: selecting {what} ({lines[index]!r}) shows the note that only message text can be redacted")
            reading.queryText().setSelection(0, 0, 0)
            wait_until(lambda: note() is None, 60, 0.25)

        # And a click on the chip, brought back into view by "Jump to latest messages" where the
        # page moved away from it.
        text = reading.queryText()
        jumps = []

        def chip_box():
            box = text.getCharacterExtents(at + 2, pyatspi.DESKTOP_COORDS)
            if 0 < box[1] and box[1] + box[3] < window_bottom(wid):
                return box
            jump = _mainroad_control(frame, lambda n: n.name == "Jump to latest messages"
                                     and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            if jump is not None:
                jump.queryAction().doAction(0)
                jumps.append(box)
            return None
        box = wait_until(chip_box, 60, 0.5)
        if not check(box is not None, f"mainroad: the redacted chip comes on screen (at "
                                      f"{text.getCharacterExtents(at + 2, pyatspi.DESKTOP_COORDS)}, the text ends "
                                      f"above {window_bottom(wid)}; Jump to latest pressed at {jumps[:3]})"):
            return
        click_at(box[0] + max(1, box[2] // 2), box[1] + box[3] // 2)
        check(wait_until(unredact_button, 60, 0.25) is not None, "mainroad: a click on the redacted chip shows Unredact")


GROUPS = {"mainroad-poll": check_new_messages_after_launch, "mainroad-review": check_review_opens_the_inspector,
          "mainroad-quit": check_quit_under_whats_new, "mainroad-undo": check_undo_names_the_new_prompt,
          "mainroad-unredact": check_unredact_in_the_reading_view, "mainroad-seeded": check_seeded_find_in_view,
          "mainroad-copy": check_copy_keeps_the_page,
          "mainroad-copied-over": check_copy_written_over_the_database}
