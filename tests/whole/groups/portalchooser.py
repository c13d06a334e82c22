"""The desktop's file chooser portal: where it answers on the session bus, Export ▸ Text file
saves to the path its save panel returns, in a panel named after the command; Export asked
again while its panel is left open closes that panel and opens its own; Choose a Contacts
File reads the file its open panel returns, whose filter lists cards of any case; the
application still ends cleanly on SIGTERM after them."""

import fnmatch
import json

from gi.repository import Gio

from steps import *  # noqa: F401,F403  (the shared steps)

_CONTROL = ["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
            "--object-path", "/org/freedesktop/portal/desktop"]


def _offer(chosen):
    subprocess.run(_CONTROL + ["--method", "org.ostrel.WholeCheck.FileChooser.Offer", chosen],
                   check=True, stdout=subprocess.DEVNULL)


def _withdraw():
    subprocess.run(_CONTROL + ["--method", "org.ostrel.WholeCheck.FileChooser.Withdraw"],
                   check=False, stdout=subprocess.DEVNULL)


def _hold():
    subprocess.run(_CONTROL + ["--method", "org.ostrel.WholeCheck.FileChooser.Hold"],
                   check=True, stdout=subprocess.DEVNULL)


def _takes(filters, name):
    """Whether a panel lists a file of this name under the portal filters `filters`, as the
    desktop judges it: by the type its name tells, or by a glob, case by case."""
    guessed, _ = Gio.content_type_guess(name, None)
    return any(fnmatch.fnmatchcase(name, pattern) if kind == 0 else Gio.content_type_is_a(guessed, pattern)
               for _, rules in filters for kind, pattern in rules)


def _saves(asked):
    return [call for call in asked if call["method"] == "SaveFile"]


def _export_again(frame, app, before):
    """Export ▸ Text file once more, past the flagged-items warning when it comes: the calls the
    portal has had once a save panel beyond the `before` ones is asked for, else None."""
    if not export_by_keys(frame, app, "Text file", "portal-chooser"):
        return None

    def probe():
        asked = _asked()
        if len(_saves(asked)) > before:
            return asked
        warning = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                                and (" anyway (" in (n.name or "") or n.name == "Export Anyway"), limit=22)
        if warning is not None:
            warning.queryAction().doAction(0)
            pump()
        return None
    return wait_until(probe, 60, 0.3)


def _asked():
    result = subprocess.run(_CONTROL + ["--method", "org.ostrel.WholeCheck.FileChooser.Asked"],
                            capture_output=True, text=True, check=True)
    # gdbus prints the answer as a GVariant's text: ('…',)
    return json.loads(GLib.Variant.parse(None, result.stdout.strip(), None, None).unpack()[0])


def check_portal_chooser():
    env = make_home("portal-chooser", database=generated(3000, "home-3000.db"))
    saved = os.path.join(env["HOME"], "picked by the desktop", "saved ✓.txt")
    os.makedirs(os.path.dirname(saved))
    cards = os.path.join(env["HOME"], "cards", "people.vcf")
    os.makedirs(os.path.dirname(cards))
    with open(cards, "w", encoding="utf-8") as card:
        card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zelda Quill\r\nN:Quill;Zelda;;;\r\n"
                   "TEL:+14155550199\r\nEND:VCARD\r\n")
    _offer(saved)
    try:
        with running(env, "portal-chooser", clean_exit=True) as (app, frame, wid):
            if frame is None:
                return
            known = set(main_windows(app.pid))
            if not export_by_keys(frame, app, "Text file", "portal-chooser"):
                return
            go_ahead_if_warned(frame, app.pid, known)
            written = wait_until(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 120, 0.3)
            check(written, "portal-chooser: Export ▸ Text file saves where the desktop's panel says")
            asked = _asked()
            save = next((call for call in asked if call["method"] == "SaveFile"), None)
            if check(save is not None, f"portal-chooser: the desktop's save panel is asked ({asked})"):
                name = save["options"].get("current_name", "")
                check(name.startswith("Conversation with ") and name.endswith(".txt"),
                      f"portal-chooser: it proposes the conversation's file name ({name})")
                check(save["parent"].startswith("x11:"), f"portal-chooser: over our window ({save['parent']})")
                check(save["title"] == "Export", f"portal-chooser: the save panel is named Export ({save['title']!r})")

            # A panel left open, as one hidden behind the window is: Export again closes it and
            # asks anew, so that its panel comes in front.
            _hold()
            for attempt in ("a panel left open", "Export again"):
                before = _saves(_asked())
                asked = _export_again(frame, app, len(before))
                if not check(asked is not None, f"portal-chooser: Export asks for a save panel past {attempt}"):
                    return
                if attempt == "Export again":
                    closes = [call["request"] for call in asked if call["method"] == "Close"]
                    check(before[-1]["request"] in closes,
                          f"portal-chooser: the panel left open is closed ({before[-1]['request']} in {closes})")

            # Names from a contacts file chosen in the desktop's open panel.
            link = on_screen(frame, lambda n: n.name == "Turn on Contacts to see names")
            if not check(link is not None, "portal-chooser: the page offers to turn on Contacts"):
                return
            link.queryAction().doAction(0)
            pump()
            choose = on_screen(frame, lambda n: (n.name or "").startswith("Choose a Contacts File"))
            if not check(choose is not None, "portal-chooser: the Contacts sheet offers a file"):
                return
            held = _saves(_asked())[-1]["request"]
            _offer(cards)
            choose.queryAction().doAction(0)
            pump()
            chosen = wait_until(lambda: conf_value(env, "contacts.file") == cards, 60, 0.3)
            check(chosen, f"portal-chooser: the file the desktop's panel returns is read and kept "
                          f"({conf_value(env, 'contacts.file')})")
            opened = [call for call in _asked() if call["method"] == "OpenFile"]
            if check(len(opened) == 1, f"portal-chooser: the desktop's open panel is asked once ({opened})"):
                check(opened[0]["title"] == "Choose a Contacts File", f"portal-chooser: its title ({opened[0]['title']})")
                filters = opened[0]["options"].get("filters", [])
                for name, listed in (("BOOK.VCF", True), ("Mixed.Vcf", True), ("people.vcf", True), ("notes.txt", False)):
                    check(_takes(filters, name) == listed,
                          f"portal-chooser: its filter {'lists' if listed else 'leaves out'} {name} ({filters})")
            check(any(call["method"] == "Close" and call["request"] == held for call in _asked()),
                  f"portal-chooser: Choose a Contacts File closes the save panel left open ({held})")

    finally:
        _withdraw()


GROUPS = {"portal-chooser": check_portal_chooser}
