"""The run's accessibility bus, named on a session bus of a check's own: it owns org.a11y.Bus
there and answers GetAddress with the run's bus, as at-spi-bus-launcher does on a desktop's
session bus, so that applications on that bus are read through the run's accessibility tree.

Run with Debian's python: a11y_bus.py ADDRESS. It prints "ready" once the name is owned, and
ends with its bus."""

import sys

from gi.repository import Gio, GLib

NAME = "org.a11y.Bus"
PATH = "/org/a11y/bus"
INTERFACES = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress">
      <arg type="s" name="address" direction="out"/>
    </method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="read"/>
    <property name="ScreenReaderEnabled" type="b" access="read"/>
  </interface>
</node>
"""


def main():
    address = sys.argv[1]
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)

    def called(connection, sender, path, interface, method, parameters, invocation):
        invocation.return_value(GLib.Variant("(s)", (address,)))

    def read(connection, sender, path, interface, name):
        return GLib.Variant("b", True)

    def on_bus(connection, name):
        connection.register_object(PATH, node.interfaces[0], called, None, None)
        connection.register_object(PATH, node.interfaces[1], None, read, None)

    def on_name(connection, name):
        print("ready", flush=True)

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                     lambda *_: loop.quit())
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
