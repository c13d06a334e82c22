"""What a blind user hears of the dialogs over the main window, with Orca listening: the
sensitive-data warning, What's New and Export All each speak their heading and their text as
they open, with the keyboard inside; What's New's "Not Now" gives the keyboard back to where
the user was and says nothing more; a saved file is spoken with its name, and Export All's
confirmation, progress and summary are spoken as they come."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re

import speech


def _dialog(frame, name, timeout=60):
    return wait_until(lambda: find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == name
                                            and is_showing(n), limit=40), timeout, 0.2)


def _focus_inside(frame, holder):
    """The focused node once it is inside `holder`, else None after a minute."""
    return wait_until(lambda: (lambda node: node if is_inside(node, holder) else None)(focused_node(frame)), 60, 0.2)


def _says_each(orca, since, texts, prefix):
    """Checks that Orca said each of `texts` ((what, text) pairs) since `since`, each in some
    utterance, whatever Orca said around it; then lets Orca catch up."""
    for what, text in texts:
        heard = orca.wait_spoken(re.escape(text), since)
        check(heard is not None, f"{prefix}: Orca says the {what} ({text!r}; heard {orca.spoken_since(since)[-8:]})")
    orca_caught_up(orca, prefix)


def _opens_speaking(orca, frame, since, dialog_name, texts, prefix):
    """Checks that the dialog `dialog_name` came with the keyboard inside it and that Orca said
    each of `texts` since `since`; the dialog, or None."""
    dialog = _dialog(frame, dialog_name)
    if not check(dialog is not None, f"{prefix}: “{dialog_name}” is on screen as a dialog"):
        return None
    check(_focus_inside(frame, dialog) is not None,
          f"{prefix}: the keyboard is inside “{dialog_name}” ({focus_said(frame)})")
    _says_each(orca, since, texts, prefix + " as it opens")
    return dialog


def _keys_open_speaking(orca, frame, wid, keys, dialog_name, texts, prefix):
    """Presses `keys` once Orca has caught up, and checks as _opens_speaking does; the dialog,
    or None."""
    orca_caught_up(orca, prefix)
    since = orca.mark()
    press_keys(wid, keys)
    return _opens_speaking(orca, frame, since, dialog_name, texts, prefix)


def _answer_panel(orca, app, known, target, prefix):
    """Names `target` in the file panel that opens over the window and accepts it, once Orca has
    caught up: the name is set whole through the panel's field (typed key by key, it floods
    Orca with events, and what comes after is dropped with them)."""
    panels = wait_until(lambda: new_windows(app.pid, known), 60, 0.3)
    if not check(bool(panels), f"{prefix}: the file panel opens"):
        return False
    name = file_panel_field()
    if not check(name is not None, f"{prefix}: the file panel's name field has the keyboard"):
        return False
    name.queryEditableText().setTextContents(target)
    check(wait_until(lambda: field_text(name) == target, 60),
          f"{prefix}: the file panel's name field reads the path ({field_text(name)!r})")
    orca_caught_up(orca, prefix)
    press_keys(panels[0], "Return")
    return True


def _back_from_panel(app, wid, known):
    """Gives the window the keyboard back as the file panel closes, as the desktop's window
    manager does (this X server has none)."""
    wait_until(lambda: not new_windows(app.pid, known), 60, 0.3)
    focus_window(wid)


def _check_warning(orca, frame, wid):
    """A copy with a flagged item warns: the card opens speaking its heading and line with the
    keyboard on Review; Redact all answers it, so that the outputs after it go ahead."""
    hero = hero_button(frame, 60)
    if not check(hero is not None, "srsheets: the Copy button is on screen"):
        return
    take_keyboard(hero)
    card = _keys_open_speaking(orca, frame, wid, "space", "Sensitive data", (
        ("warning's heading", "We found 1 thing that looks sensitive. Review before this leaves your computer."),
        ("warning's line", "These stay in the text unless you redact them. You're the final reviewer.")),
        "srsheets: the warning")
    if card is None:
        return
    review = focused_when(frame, lambda n: n.name == "Review" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    check(review is not None and is_inside(review, card),
          f"srsheets: the warning opens with the keyboard on Review ({focus_said(frame)})")
    redact_all = find_matching(card, lambda n: n.name == "Redact all" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if check(redact_all is not None, "srsheets: the warning offers Redact all"):
        take_keyboard(redact_all)
        press_keys(wid, "space")
        check(wait_until(lambda: not is_showing(card), 60), "srsheets: Redact all closes the warning")


def _check_saved(orca, app, frame, wid, env):
    """Ctrl+S saves the transcript for upload: the confirmation that comes up is read as "Saved"
    with the file's name, and what to do next. The name is in the panel's own reading: the
    panel takes the keyboard, and its reading cuts off an announcement made just before."""
    text = transcript(frame)
    focus_window(wid)
    if not check(text is not None and take_keyboard(text), "srsheets: the transcript takes the keyboard"):
        return
    folder = os.path.join(env["HOME"], "Exports")
    os.makedirs(folder, exist_ok=True)
    known = set(main_windows(app.pid))
    orca_caught_up(orca, "srsheets: before Ctrl+S")
    press_keys(wid, "ctrl+s")
    since = orca.mark()
    if not _answer_panel(orca, app, known, os.path.join(folder, "Notes.txt"), "srsheets: Ctrl+S"):
        return
    _back_from_panel(app, wid, known)
    shown = wait_until(lambda: saved_confirmations(app.pid), 60, 0.3)
    if not check(bool(shown), "srsheets: the saved file's confirmation comes up"):
        return
    _says_each(orca, since, (("panel as the saved file, named", "Saved Notes.txt dialog"),
                             ("first step", "Upload Notes.txt to ChatGPT.")), "srsheets: the confirmation")
    subprocess.run(["xdotool", "key", "Return"], check=True)
    check(wait_until(lambda: not saved_confirmations(app.pid), 60), "srsheets: Return closes the confirmation")


def _sheet_at_text_format(orca, frame, wid, texts):
    """Opens Export All with its keys, checks that Orca said each of `texts`, and Tabs to the
    text format; the sheet, or None."""
    sheet = _keys_open_speaking(orca, frame, wid, "ctrl+shift+e", "Export All", texts, "srsheets-export: Export All")
    if sheet is None:
        return None
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    row = focused_when(frame, lambda n: n.name == "Export as Text file (.txt)")
    if not check(row is not None, f"srsheets-export: Tab reaches the text format ({focus_said(frame)})"):
        return None
    return sheet


def _check_export_all(orca, app, frame, wid, env):
    """Export All from the keyboard: the sheet, its confirmation after the folder panel, the
    run's progress and its summary are each spoken as they come, with the keyboard in the
    sheet; Done gives the keyboard back to the text."""
    text = transcript(frame)
    focus_window(wid)
    if not check(text is not None and take_keyboard(text), "srsheets-export: the transcript takes the keyboard"):
        return
    # Return on the focused format starts the export, as it presses the sheet's other buttons:
    # the folder panel opens. Cancelled, it closes the sheet.
    sheet = _sheet_at_text_format(orca, frame, wid, ())
    if sheet is None:
        return
    known = set(main_windows(app.pid))
    subprocess.run(["xdotool", "key", "Return"], check=True)
    panels = wait_until(lambda: new_windows(app.pid, known), 60, 0.3)
    if not check(bool(panels), "srsheets-export: Return on the focused format opens the folder panel"):
        return
    press_keys(panels[0], "Escape")
    _back_from_panel(app, wid, known)
    check(wait_until(lambda: not is_showing(sheet), 60), "srsheets-export: the cancelled panel closes the sheet")
    if not check(take_keyboard(text), "srsheets-export: the transcript takes the keyboard again"):
        return

    sheet = _sheet_at_text_format(orca, frame, wid, (
        ("sheet's heading", "Export All"),
        ("sheet's line", "Pick a format. Ostrel writes one file per conversation into a new folder.")))
    if sheet is None:
        return
    known = set(main_windows(app.pid))
    subprocess.run(["xdotool", "key", "space"], check=True)
    target = os.path.join(env["HOME"], "Everything")
    since = orca.mark()
    if not _answer_panel(orca, app, known, target, "srsheets-export: Export All"):
        return
    _back_from_panel(app, wid, known)
    confirm = on_screen(frame, lambda n: (n.name or "").startswith("One TXT file each, into "), 60)
    if not check(confirm is not None, "srsheets-export: Export All asks to confirm the run"):
        return
    title = on_screen(frame, lambda n: re.match(r"Export [\d,]+ conversations?$", n.name or ""), 60)
    heading = (("confirmation's heading", title.name),) if title is not None else ()
    check(title is not None, "srsheets-export: the confirmation's heading counts the conversations")
    _says_each(orca, since, heading + (("confirmation's line", "One TXT file each, into \u201cEverything\u201d."),),
               "srsheets-export: the confirmation")
    check(_focus_inside(frame, sheet) is not None,
          f"srsheets-export: the keyboard is in the sheet at the confirmation ({focus_said(frame)})")
    since = orca.mark()
    press_keys(wid, "Return")
    _says_each(orca, since, (("run's heading", "Distilling your archive\u2026"),
                             ("run's line", "Ostrel writes one file per conversation.")), "srsheets-export: the run")
    heard = orca.wait_spoken(r"^\d+ percent\.?$", since)
    check(heard is not None, f"srsheets-export: Orca reads the progress bar's value as it moves "
                             f"(heard {orca.spoken_since(since)[-8:]})")
    done = named_control(frame, "Done", 600)
    if not check(done is not None, "srsheets-export: the run ends with its summary"):
        return
    _says_each(orca, since, (("summary's heading", "Export complete"),
                             ("summary's line", "files in \u201cEverything\u201d.")), "srsheets-export: the summary")
    check(_focus_inside(frame, sheet) is not None,
          f"srsheets-export: the keyboard is in the sheet at the summary ({focus_said(frame)})")
    # Tab goes round the summary's buttons and never to the page behind it.
    reached = []
    with FocusEvents() as focused:
        for _ in range(3):
            node = focused.after_key("Tab")
            reached.append((node_said(node), node is not None and is_inside(node, sheet)))
    check(all(inside for _, inside in reached) and any("Done" in said for said, _ in reached),
          f"srsheets-export: Tab at the summary goes round its buttons ({reached})")
    take_keyboard(sheet)
    press_keys(wid, "Return")
    check(wait_until(lambda: not is_showing(sheet), 60), "srsheets-export: Return (Done) closes Export All")
    back = focused_when(frame, lambda n: (n.name or "").startswith("Transcript, "))
    check(back is not None, f"srsheets-export: Done gives the keyboard back to the text ({focus_said(frame)})")


def check_sheets_spoken():
    """The warning over a copy, and the confirmation of a saved file."""
    env = redaction_home("srsheets")
    app, frame, wid, orca = start_with_orca("srsheets", env)
    try:
        if orca is None:
            return
        _check_warning(orca, frame, wid)
        _check_saved(orca, app, frame, wid, env)
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def _many_conversations():
    """A sample home of some three hundred conversations, kept beside the run's folder like
    generated(): enough that Export All's run lasts while its progress is read."""
    path = os.path.join(os.path.dirname(WORK), "whole-cache", "home-people200.db")
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        part = f"{path}.part-{os.getpid()}"
        subprocess.run([OSTREL_KIT, "sample-db", part, "--people", "200", "--groups", "30", "--messages", "12000"],
                       check=True, stdout=subprocess.DEVNULL)
        os.rename(part, path)
    return path


def check_export_all_spoken():
    """Export All from the keyboard, from the sheet to its summary."""
    env = make_home("srsheets-export", database=_many_conversations())
    app, frame, wid, orca = start_with_orca("srsheets-export", env)
    try:
        if orca is None:
            return
        _check_export_all(orca, app, frame, wid, env)
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


WHATS_NEW = "What\u2019s New in Ostrel 1.1"
WHATS_NEW_TEXTS = (("heading", WHATS_NEW), ("thank-you line", "Thank you for using Ostrel. Here is what is new."))


def _not_now(orca, frame, sheet, back, where, prefix):
    """Tab to Not Now and press it: the sheet closes, the keyboard is back on the node `back`
    accepts (`where` names it), and Orca says nothing but that node."""
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    button = focused_when(frame, lambda n: n.name == "Not Now")
    if not check(button is not None, f"{prefix}: Tab reaches Not Now ({focus_said(frame)})"):
        return
    orca_caught_up(orca, prefix + ": before Not Now")
    since = orca.mark()
    subprocess.run(["xdotool", "key", "space"], check=True)
    check(wait_until(lambda: not is_showing(sheet), 60), f"{prefix}: Not Now closes What's New")
    node = focused_when(frame, back)
    if not check(node is not None, f"{prefix}: Not Now gives the keyboard back to {where} ({focus_said(frame)})"):
        return
    # What Orca says is the key and the control the keyboard is back on: the sheet is not read
    # again, nor the window, nor any announcement.
    orca.wait_spoken(re.escape(node.name), since)
    orca_heard_everything(orca, node, prefix + ": after Not Now")
    heard = orca.spoken_since(since)
    extra = [line for line in heard if re.search(r"What\u2019s New|Not Now|dialog|notification|frame", line)]
    check(any(node.name in line for line in heard) and not extra,
          f"{prefix}: after Not Now Orca says {where} and nothing more ({heard})")


def check_whats_new_spoken():
    """What's New over a returning user's window: it opens by itself speaking its heading and
    line with the keyboard inside, and Not Now gives the keyboard back to the conversation list;
    opened from the Help menu while reading, it gives it back to the text."""
    env = make_home("srsheets-new", database=generated(3000, "home-3000.db"), settings={"whatsNew.seenVersion": "1.0"})
    # Orca listens before the window comes: the sheet opens by itself half a second after it.
    orca = speech.start_orca(env, os.path.join(WORK, "srsheets-new-orca"))
    app = None
    try:
        since = orca.mark()
        app = start(env)
        frame = ready_frame()
        if not check(frame is not None, "srsheets-new: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        focus_window(wid)
        sheet = _opens_speaking(orca, frame, since, WHATS_NEW, WHATS_NEW_TEXTS, "srsheets-new: What's New")
        if sheet is None:
            return
        _not_now(orca, frame, sheet, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST,
                 "the conversation list", "srsheets-new")

        text = transcript(frame)
        if not check(text is not None and take_keyboard(text), "srsheets-new: the transcript takes the keyboard"):
            return
        item = find_matching(frame, lambda n: n.name == "What\u2019s New in Ostrel" and n.getRole() == pyatspi.ROLE_MENU_ITEM,
                             limit=10)
        if not check(item is not None, "srsheets-new: the Help menu offers What's New"):
            return
        orca_caught_up(orca, "srsheets-new: before What's New from Help")
        since = orca.mark()
        press_action(item)
        sheet = _opens_speaking(orca, frame, since, WHATS_NEW, WHATS_NEW_TEXTS, "srsheets-new: What's New from Help")
        if sheet is not None:
            _not_now(orca, frame, sheet, lambda n: (n.name or "").startswith("Transcript, "), "the text",
                     "srsheets-new: from Help")
    finally:
        orca.stop()
        if app is not None:
            stop(app)


GROUPS = {"srsheets": check_sheets_spoken, "srsheets-export": check_export_all_spoken,
          "srsheets-new": check_whats_new_spoken}
