"""Settings from the tray: a tab chosen and a switch flipped are stored and come back after a
relaunch."""

from steps import *  # noqa: F401,F403  (the shared steps)


def check_settings():
    """Settings: switch to Sensitive Data, flip "Street addresses", quit and relaunch."""
    env = make_home("settings", database=generated(3000, "home-3000.db"))
    conf = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    app = start(env)
    try:
        if not check(ready_frame() is not None, "settings: the ready page"):
            return
        frame = open_settings_from_tray(app.pid)
        if not check(frame is not None, "settings: the tray opens \"Ostrel Settings\""):
            return
        check(selected_tab(frame) == "General", f"settings: opens on General ({selected_tab(frame)})")
        tab = find_node(frame, pyatspi.ROLE_PAGE_TAB, "Sensitive Data")
        if not check(tab is not None and press_action(tab), "settings: the Sensitive Data tab can be pressed"):
            return
        wait_until(lambda: selected_tab(frame) == "Sensitive Data", 60)
        street = wait_until(lambda: find_node(frame, pyatspi.ROLE_CHECK_BOX, "Street addresses"), 60)
        if not check(street is not None, "settings: a check box \"Street addresses\""):
            return
        check(not street.getState().contains(pyatspi.STATE_CHECKED), "settings: street addresses start off")
        press_action(street)
        wait_until(lambda: street.getState().contains(pyatspi.STATE_CHECKED), 60)
        check(street.getState().contains(pyatspi.STATE_CHECKED), "settings: street addresses on after a press")
        # The file is written a moment after the change, off the GUI thread.
        stored = wait_until(lambda: (lambda text: text if "sensitive.scrubber.postalAddress=true" in text
                                     and "prefs.selectedTab=sensitiveData" in text else None)(
                                         open(conf, encoding="utf-8").read()), 60) or open(conf, encoding="utf-8").read()
        check("sensitive.scrubber.postalAddress=true" in stored, "settings: the removal is stored in Ostrel.conf")
        check("prefs.selectedTab=sensitiveData" in stored, "settings: the tab is stored in Ostrel.conf")
    finally:
        stop(app)
    app = start(env)
    try:
        if not check(ready_frame() is not None, "settings: the ready page after a relaunch"):
            return
        frame = open_settings_from_tray(app.pid)
        if not check(frame is not None, "settings: opens again after a relaunch"):
            return
        check(selected_tab(frame) == "Sensitive Data", f"settings: reopens on Sensitive Data ({selected_tab(frame)})")
        street = find_node(frame, pyatspi.ROLE_CHECK_BOX, "Street addresses")
        check(street is not None and street.getState().contains(pyatspi.STATE_CHECKED),
              "settings: street addresses still on after a relaunch")
    finally:
        stop(app)


GROUPS = {"settings": check_settings}
