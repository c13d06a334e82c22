"""The desktop's file chooser portal: where it answers on the session bus, Export ▸ Text file
saves to the path its save panel returns and Choose a Contacts File reads the file its open
panel returns; the application still ends cleanly on SIGTERM after them."""

import json

from steps import *  # noqa: F401,F403  (the shared steps)

_CONTROL = ["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
            "--object-path", "/org/freedesktop/portal/desktop"]


def _offer(chosen):
    subprocess.run(_CONTROL + ["--method", "org.ostrel.WholeCheck.FileChooser.Offer", chosen],
                   check=True, stdout=subprocess.DEVNULL)


def _withdraw():
    subprocess.run(_CONTROL + ["--method", "org.ostrel.WholeCheck.FileChooser.Withdraw"],
                   check=False, stdout=subprocess.DEVNULL)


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

            # Names from a contacts file chosen in the desktop's open panel.
            link = on_screen(frame, lambda n: n.name == "Turn on Contacts to see names")
            if not check(link is not None, "portal-chooser: the page offers to turn on Contacts"):
                return
            link.queryAction().doAction(0)
            pump()
            choose = on_screen(frame, lambda n: (n.name or "").startswith("Choose a Contacts File"))
            if not check(choose is not None, "portal-chooser: the Contacts sheet offers a file"):
                return
            _offer(cards)
            choose.queryAction().doAction(0)
            pump()
            chosen = wait_until(lambda: conf_value(env, "contacts.file") == cards, 60, 0.3)
            check(chosen, f"portal-chooser: the file the desktop's panel returns is read and kept "
                          f"({conf_value(env, 'contacts.file')})")
            opened = [call for call in _asked() if call["method"] == "OpenFile"]
            if check(len(opened) == 1, f"portal-chooser: the desktop's open panel is asked once ({opened})"):
                check(opened[0]["title"] == "Choose a Contacts File", f"portal-chooser: its title ({opened[0]['title']})")

    finally:
        _withdraw()


GROUPS = {"portal-chooser": check_portal_chooser}
