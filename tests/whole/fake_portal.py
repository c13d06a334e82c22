"""A stand-in for the desktop portal's settings on the test's session bus: it owns
org.freedesktop.portal.Desktop and answers org.freedesktop.portal.Settings for the settings
the checks turn: the appearance's colour scheme (0 no preference, 1 dark, 2 light), and any
Boolean a check sets (GNOME's enable-animations). The checks change them through methods of
their own on org.ostrel.WholeCheck.Appearance (Set for the scheme, SetSwitch and ClearSwitch
for a Boolean), which answer SettingChanged as the real portal does.

Run with Debian's python: fake_portal.py READY_FILE [SCHEME]. The file is written once the name
is owned, so that no application starts before the portal can answer."""

import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
CONTROL = "org.ostrel.WholeCheck.Appearance"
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
</node>
"""


class Portal:
    def __init__(self, scheme):
        self.scheme = scheme
        self.switches = {}
        self.connection = None

    def value(self):
        return GLib.Variant("u", self.scheme)

    def settings(self):
        """Every setting answered: namespace → key → variant."""
        found = {NAMESPACE: {KEY: self.value()}}
        for (namespace, key), on in self.switches.items():
            found.setdefault(namespace, {})[key] = GLib.Variant("b", on)
        return found

    def call(self, connection, sender, path, interface, method, parameters, invocation):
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
        return GLib.Variant("u", 2) if name == "version" else None


def main():
    ready_file = sys.argv[1]
    portal = Portal(int(sys.argv[2]) if len(sys.argv) > 2 else 0)
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)

    def on_bus(connection, name):
        for interface in node.interfaces:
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
