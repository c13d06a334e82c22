# The transcript in both forms as a screen reader and the clipboard meet them: the reading
# page and the raw text read through the accessibility tree, Ctrl+2 and Ctrl+1 switching
# between them (the choice kept in the settings), and a copied selection giving the
# transcript's own text; and the chips under the pointer and the redaction keys (`chips`).

from steps import *  # noqa: F401,F403  (the shared steps)


def _transcript_showing(frame, name, timeout):
    def probe():
        return find_matching(frame, lambda n: n.name == name and n.getState().contains(pyatspi.STATE_SHOWING),
                             limit=20)
    return wait_until(probe, timeout, 0.2)


def _all_text(node):
    text = node.queryText()
    return text.getText(0, min(text.characterCount, 400000))


def _copied_selection(wid, node, start, end):
    """Selects [start, end) of the node through its text interface and copies it with Ctrl+C."""
    subprocess.run(["xclip", "-selection", "clipboard"], input="before the copy", text=True, check=True)
    # Ctrl+C copies the transcript's selection only while the transcript has the focus; from
    # elsewhere in the window it is the page's Copy.
    node.queryComponent().grabFocus()
    wait_until(lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 60)
    node.queryText().setSelection(0, start, end)
    press_keys(wid, "ctrl+c")
    return wait_until(lambda: (lambda t: t if t != "before the copy" else None)(clipboard()), 60, 0.2)


def check_reading_forms():
    env = make_home("reading", database=generated(3000, "home-3000.db"))
    with running(env, "reading") as (app, frame, wid):
        if frame is None:
            return
        reading = _transcript_showing(frame, "Transcript, reading view", 60)
        if not check(reading is not None, "reading: the reading page is on screen"):
            return
        page = wait_until(lambda: _all_text(reading) or None, 60, 0.5) or ""
        check(len(page) > 200 and "## " not in page and "\t" in page,
              f"reading: the page reads as typeset text, without the transcript's day lines ({page[:80]!r})")
        # A message body on the page is the transcript's own text: copied, it comes back as it is.
        line = next((l for l in page.split("\n") if "\t" in l and len(l.split("\t", 1)[1]) >= 8
                     and "\u2028" not in l), None)
        if check(line is not None, "reading: the page shows a message body"):
            body = line.split("\t", 1)[1]
            at = text_units(page[:page.find(line) + len(line) - len(body)])
            copied = _copied_selection(wid, reading, at, at + text_units(body))
            check(copied == body.replace("\u00a0", " ").replace("\u2011", "-"),
                  f"reading: Ctrl+C copies the selected body ({copied!r}, shown {body!r})")

        press_keys(wid, "ctrl+2")
        raw = _transcript_showing(frame, "Transcript, raw text", 60)
        if not check(raw is not None, f"reading: Ctrl+2 shows the raw text ({conf_value(env, 'page.transcriptMode')}, "
                                      f"{[n.name for n in nodes_named(frame, ('Transcript, reading view',), limit=20)]})"):
            return
        check(wait_until(lambda: conf_value(env, "page.transcriptMode") == "raw", 60),
              f"reading: and keeps the choice ({conf_value(env, 'page.transcriptMode')})")
        text = wait_until(lambda: _all_text(raw) or None, 60, 0.5) or ""
        check("\n## " in text or text.startswith("## "), f"reading: the raw text has the day lines ({text[:80]!r})")
        day = text.find("## ")
        if day >= 0:
            end = text.find("\n", day)
            copied = _copied_selection(wid, raw, text_units(text[:day]), text_units(text[:end]))
            check(copied == text[day:end], f"reading: a raw line copies as it is ({copied!r})")
        keep_shots(wid, "reading-raw")

        press_keys(wid, "ctrl+1")
        check(_transcript_showing(frame, "Transcript, reading view", 20) is not None,
              "reading: Ctrl+1 shows the reading page again")
        check(wait_until(lambda: conf_value(env, "page.transcriptMode") != "raw", 60),
              f"reading: and keeps that choice ({conf_value(env, 'page.transcriptMode')})")


def _menu_item(frame, name):
    """The menu bar's item called `name`, found through the menus under it."""
    bar = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_MENU_BAR, limit=3)
    return find_matching(bar, lambda n: n.name == name and n.getRole() == pyatspi.ROLE_MENU_ITEM, limit=6)


def _click_at_unit(node, unit):
    """A real pointer click on the character at `unit` of the node's text."""
    x, y, width, height = node.queryText().getCharacterExtents(unit, pyatspi.DESKTOP_COORDS)
    click_at(x + max(1, width // 2), y + height // 2)


def check_reading_chips():
    """The chips under the pointer and the keys: a flagged chip clicked is redacted and Edit ▸
    "Undo Redact" brings it back; a copy across a redacted chip gives the transcript's
    "[redacted]" with the clipboard's marks; a redacted chip clicked, then Ctrl+Shift+Backspace,
    puts the text back."""
    env = redaction_home("reading-chips")
    with running(env, "chips") as (app, frame, wid):
        if frame is None:
            return
        reading = _transcript_showing(frame, "Transcript, reading view", 60)
        if not check(reading is not None, "chips: the reading page is on screen"):
            return
        page = wait_until(lambda: (lambda t: t if "Blue42skyline" in t else None)(_all_text(reading)), 60, 0.5) or ""
        if not check("Blue42skyline" in page, "chips: the page shows the flagged password"):
            return

        # A click on the flagged chip redacts it; the Edit menu's undo names the redaction.
        _click_at_unit(reading, text_units(page[:page.find("Blue42skyline") + 4]))
        check(wait_until(lambda: "Blue42skyline" not in _all_text(reading), 60),
              "chips: a click on the flagged chip redacts it")
        undo = wait_until(lambda: _menu_item(frame, "Undo Redact"), 60)
        if check(undo is not None, f"chips: the Edit menu offers \"Undo Redact\" "
                                   f"({[n for n in menu_items(frame) if n.startswith('Undo')]})"):
            press_action(undo)
            check(wait_until(lambda: "Blue42skyline" in _all_text(reading), 60),
                  "chips: Edit ▸ Undo Redact brings the password back")

        # Selected and redacted with the keyboard, the street becomes a redacted chip; a copy
        # across it gives the transcript's own words.
        page = _all_text(reading)
        at = page.find("Larkspur")
        if not check(at >= 0, "chips: the page shows the street"):
            return
        reading.queryComponent().grabFocus()
        wait_until(lambda: reading.getState().contains(pyatspi.STATE_FOCUSED), 60)
        reading.queryText().setSelection(0, text_units(page[:at]), text_units(page[:at + len("Larkspur")]))
        press_keys(wid, "ctrl+BackSpace")
        page = wait_until(lambda: (lambda t: t if "Larkspur" not in t else None)(_all_text(reading)), 60) or ""
        if not check(page != "", "chips: Ctrl+Backspace redacts the selected street"):
            return
        start_at = page.find("meet me on")
        end_at = page.find("tomorrow", start_at) + len("tomorrow")
        if not check(start_at >= 0 and end_at > start_at, f"chips: the message reads around its chip "
                                                          f"({page[max(0, start_at):start_at + 40]!r})"):
            return
        copied = _copied_selection(wid, reading, text_units(page[:start_at]), text_units(page[:end_at]))
        check(copied == "meet me on [redacted] tomorrow",
              f"chips: a copy across the redacted chip gives the transcript's text ({copied!r})")
        targets = clipboard("TARGETS").split()
        check("org.nspasteboard.TransientType" in targets and "x-kde-passwordManagerHint" in targets,
              f"chips: the copy carries both clipboard marks ({targets})")
        check(clipboard("x-kde-passwordManagerHint") == "secret",
              "chips: the password manager hint says \"secret\"")

        # A click on the redacted chip arms it; Ctrl+Shift+Backspace puts the street back.
        chip = page.find("[redacted]", start_at)
        if not check(chip >= 0, f"chips: the redacted chip is on the page ({page[start_at:start_at + 40]!r})"):
            return
        _click_at_unit(reading, text_units(page[:chip + 3]))
        time.sleep(0.5)
        check("Larkspur" not in _all_text(reading), "chips: the click alone leaves the chip redacted")
        press_keys(wid, "ctrl+shift+BackSpace")
        check(wait_until(lambda: "Larkspur" in _all_text(reading), 60),
              "chips: Ctrl+Shift+Backspace after the click puts the street back")
        keep_shots(wid, "reading-chips")


GROUPS = {"reading": check_reading_forms, "chips": check_reading_chips}
