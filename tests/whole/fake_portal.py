"""A stand-in for the desktop portal's settings on the test's session bus: it owns
org.freedesktop.portal.Desktop and answers org.freedesktop.portal.Settings for the settings
the checks turn: the appearance's colour scheme (0 no preference, 1 dark, 2 light), and any
Boolean a check sets (GNOME's enable-animations). The checks change them through methods of
their own on org.ostrel.WholeCheck.Appearance (Set for the scheme, SetSwitch and ClearSwitch
for a Boolean), which answer SettingChanged as the real portal does.

With --shortcuts it also offers org.freedesktop.portal.GlobalShortcuts as KDE Plasma and newer
GNOME do: a session per application, its shortcuts bound as asked, each answer a Response
signal on the request's own path. The checks read what was bound (Bound) and press a bound
shortcut (Press, which sends Activated) through org.ostrel.WholeCheck.Shortcuts. Without it, a
call of that interface fails as it does on a desktop without it (GNOME 43).

It also offers org.freedesktop.portal.FileChooser, but only while a check has offered it
through org.ostrel.WholeCheck.FileChooser (Offer with the path the user picks, "" to cancel;
Hold, a panel the user leaves open; Withdraw; Asked, the calls so far as JSON, each with the
path of its request, and a request's Close as a call of its own): until then its calls fail, as
on a desktop without it, and the application asks with Qt's own dialog. Each request is an
object of org.freedesktop.portal.Request on its path until it is answered or closed, as the
real portal makes it.

Run with Debian's python: fake_portal.py READY_FILE [SCHEME] [--shortcuts]. The file is written
once the name is owned, so that no application starts before the portal can answer."""

import json
import sys
import urllib.parse

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
CONTROL = "org.ostrel.WholeCheck.Appearance"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
SHORTCUTS_CONTROL = "org.ostrel.WholeCheck.Shortcuts"
FILE_CHOOSER = "org.freedesktop.portal.FileChooser"
CHOOSER_CONTROL = "org.ostrel.WholeCheck.FileChooser"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"

INTERFACES = f"""
<node>
  <interface name="{SETTINGS}">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{{sa{{sv}}}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="{CONTROL}">
    <method name="Set">
      <arg type="u" name="scheme" direction="in"/>
    </method>
    <method name="SetSwitch">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="b" name="value" direction="in"/>
    </method>
    <method name="ClearSwitch">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
    </method>
  </interface>
  <interface name="{FILE_CHOOSER}">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="{CHOOSER_CONTROL}">
    <method name="Offer">
      <arg type="s" name="chosen" direction="in"/>
    </method>
    <method name="Hold"/>
    <method name="Withdraw"/>
    <method name="Asked">
      <arg type="s" name="calls" direction="out"/>
    </method>
  </interface>
  <interface name="{SHORTCUTS_CONTROL}">
    <method name="Bound">
      <arg type="as" name="triggers" direction="out"/>
    </method>
    <method name="Press">
      <arg type="s" name="shortcut" direction="in"/>
    </method>
  </interface>
</node>
"""

# Registered only with --shortcuts; method calls of an interface not registered fail.
REQUEST = "org.freedesktop.portal.Request"
REQUEST_INTERFACE = Gio.DBusNodeInfo.new_for_xml(f"""
<node>
  <interface name="{REQUEST}">
    <method name="Close"/>
  </interface>
</node>
""").interfaces[0]

SHORTCUTS_INTERFACE = f"""
<node>
  <interface name="{SHORTCUTS}">
    <method name="CreateSession">
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{{sv}})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{{sv}}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def caller_of(sender):
    """The caller's unique name as the portal writes it in its object paths: ":1.42" as "1_42"."""
    return sender[1:].replace(".", "_")


def answer_with_request(sender, options, invocation):
    """Answers a portal call with the path of its request, named as the real portal names it
    (under the caller's name, by the call's handle_token); returns that path."""
    request = f"{PATH}/request/{caller_of(sender)}/{options.get('handle_token', 'ostrel')}"
    invocation.return_value(GLib.Variant("(o)", (request,)))
    return request


def respond(connection, request, code, results):
    """The request's Response signal: its code (0 done, 1 cancelled) and results."""
    connection.emit_signal(None, request, "org.freedesktop.portal.Request", "Response",
                           GLib.Variant("(ua{sv})", (code, results)))


class Portal:
    def __init__(self, scheme):
        self.scheme = scheme
        self.switches = {}
        self.connection = None
        # (session handle, shortcut id, preferred trigger) of every shortcut bound.
        self.bound = []
        # The path the user picks in the file chooser ("" cancels); None: no file chooser.
        self.chosen = None
        self.holding = False
        self.asked = []

    def shortcuts(self, connection, sender, method, parameters, invocation):
        """A GlobalShortcuts call: answered with its request's path, then its Response."""
        unpacked = parameters.unpack()
        options = unpacked[-1]
        request = answer_with_request(sender, options, invocation)
        if method == "CreateSession":
            session = f"{PATH}/session/{caller_of(sender)}/{options.get('session_handle_token', 'ostrel')}"
            results = {"session_handle": GLib.Variant("s", session)}
        else:
            session, shortcuts = unpacked[0], unpacked[1]
            for shortcut_id, shortcut_options in shortcuts:
                self.bound.append((session, shortcut_id, shortcut_options.get("preferred_trigger", "")))
            results = {"shortcuts": GLib.Variant("a(sa{sv})", [
                (shortcut_id, {"description": GLib.Variant("s", shortcut_options.get("description", "")),
                               "trigger_description": GLib.Variant("s", shortcut_options.get("preferred_trigger", ""))})
                for shortcut_id, shortcut_options in shortcuts])}
        respond(connection, request, 0, results)

    def file_chooser(self, connection, sender, method, parameters, invocation):
        """A FileChooser call while one is offered: its request's path, then the user's choice."""
        if self.chosen is None:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", "No such interface")
            return
        parent, title, options = parameters.unpack()
        shown = {key: (value.rstrip(b"\0").decode() if isinstance(value, bytes) else value)
                 for key, value in options.items()}
        request = answer_with_request(sender, options, invocation)
        self.asked.append({"method": method, "parent": parent, "title": title, "options": shown, "request": request})
        if self.holding:
            self.hold(connection, request)
            return
        if self.chosen:
            respond(connection, request, 0, {"uris": GLib.Variant("as", ["file://" + urllib.parse.quote(self.chosen)])})
        else:
            respond(connection, request, 1, {})

    def hold(self, connection, request):
        """The request of a panel left open, until the application closes it."""
        registered = []

        def closed(connection, sender, path, interface, method, parameters, invocation):
            self.asked.append({"method": "Close", "request": path})
            invocation.return_value(None)
            connection.unregister_object(registered[0])

        registered.append(connection.register_object(request, REQUEST_INTERFACE, closed, None, None))

    def value(self):
        return GLib.Variant("u", self.scheme)

    def settings(self):
        """Every setting answered: namespace → key → variant."""
        found = {NAMESPACE: {KEY: self.value()}}
        for (namespace, key), on in self.switches.items():
            found.setdefault(namespace, {})[key] = GLib.Variant("b", on)
        return found

    def call(self, connection, sender, path, interface, method, parameters, invocation):
        if interface == SHORTCUTS:
            self.shortcuts(connection, sender, method, parameters, invocation)
            return
        if interface == FILE_CHOOSER:
            self.file_chooser(connection, sender, method, parameters, invocation)
            return
        if interface == CHOOSER_CONTROL:
            if method == "Offer":
                (self.chosen,) = parameters.unpack()
                self.holding = False
                invocation.return_value(None)
            elif method == "Hold":
                self.chosen = self.chosen or ""
                self.holding = True
                invocation.return_value(None)
            elif method == "Withdraw":
                self.chosen = None
                self.holding = False
                invocation.return_value(None)
            else:
                invocation.return_value(GLib.Variant("(s)", (json.dumps(self.asked, default=str),)))
            return
        if interface == SHORTCUTS_CONTROL and method == "Bound":
            invocation.return_value(GLib.Variant("(as)", ([trigger for _, _, trigger in self.bound],)))
            return
        if interface == SHORTCUTS_CONTROL and method == "Press":
            (pressed,) = parameters.unpack()
            for session, shortcut_id, _ in self.bound:
                if shortcut_id == pressed:
                    connection.emit_signal(None, PATH, SHORTCUTS, "Activated",
                                           GLib.Variant("(osta{sv})", (session, shortcut_id, 0, {})))
            invocation.return_value(None)
            return
        if interface == CONTROL and method == "Set":
            (scheme,) = parameters.unpack()
            changed = scheme != self.scheme
            self.scheme = scheme
            invocation.return_value(None)
            if changed:
                connection.emit_signal(None, PATH, SETTINGS, "SettingChanged",
                                       GLib.Variant("(ssv)", (NAMESPACE, KEY, self.value())))
            return
        if interface == CONTROL and method == "SetSwitch":
            namespace, key, on = parameters.unpack()
            changed = self.switches.get((namespace, key)) != on
            self.switches[(namespace, key)] = on
            invocation.return_value(None)
            if changed:
                connection.emit_signal(None, PATH, SETTINGS, "SettingChanged",
                                       GLib.Variant("(ssv)", (namespace, key, GLib.Variant("b", on))))
            return
        if interface == CONTROL and method == "ClearSwitch":
            self.switches.pop(tuple(parameters.unpack()), None)
            invocation.return_value(None)
            return
        if method == "ReadAll":
            (namespaces,) = parameters.unpack()
            found = {namespace: values for namespace, values in self.settings().items()
                     if not namespaces or any(n == namespace or (n.endswith("*") and namespace.startswith(n[:-1]))
                                              for n in namespaces)}
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (found,)))
            return
        namespace, key = parameters.unpack()
        answered = self.settings().get(namespace, {}).get(key)
        if answered is None:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
            return
        # The older Read answers the value wrapped once more, as the real portal does.
        value = GLib.Variant("v", answered) if method == "Read" else answered
        invocation.return_value(GLib.Variant("(v)", (value,)))

    def get_property(self, connection, sender, path, interface, name):
        if name == "version":
            return GLib.Variant("u", {SHORTCUTS: 1, FILE_CHOOSER: 3}.get(interface, 2))
        return None


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--shortcuts"]
    ready_file = arguments[0]
    portal = Portal(int(arguments[1]) if len(arguments) > 1 else 0)
    loop = GLib.MainLoop()
    interfaces = list(Gio.DBusNodeInfo.new_for_xml(INTERFACES).interfaces)
    if "--shortcuts" in sys.argv[1:]:
        interfaces += Gio.DBusNodeInfo.new_for_xml(SHORTCUTS_INTERFACE).interfaces

    def on_bus(connection, name):
        for interface in interfaces:
            connection.register_object(PATH, interface, portal.call, portal.get_property, None)

    def on_name(connection, name):
        with open(ready_file, "w", encoding="utf-8") as ready:
            ready.write("ready\n")

    def on_lost(connection, name):
        print(f"fake_portal: could not own {NAME}", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
