#!/usr/bin/python3
"""Reads the freedesktop records the suite writes as a desktop reads them.

  read_desktop_records.py entry FILE [URI|- OUT]
      GLib's key-file reader: every key of [Desktop Entry] with its value as
      the reader unescapes it.  With URI and OUT the entry is also launched
      by GLib's own launcher (Gio.DesktopAppInfo) with that document ("-"
      for none); the program it starts writes its argv to OUT, which is
      then given.
  read_desktop_records.py trashinfo FILE...
      configparser: for each file a field "\\x01file" and its path, then
      every key of [Trash Info]; Path also percent-decoded (as bytes) under
      the key "Path:decoded".  A file the reader refuses gives "\\x01error"
      and the reason instead of its keys.
  read_desktop_records.py xbel FILE
      xml.etree: the local path of every bookmark's href, percent-decoded.

Output: fields each ended by a NUL byte (key, value, key, value...; the
launched argv after a field "\\x01argv"; xbel: one field a bookmark).  A
record a reader refuses ends the script with status 1 and its reason.
"""
import configparser
import os
import sys
import time
import urllib.parse
import xml.etree.ElementTree as ET


def out(*fields):
    for f in fields:
        if isinstance(f, str):
            f = f.encode("utf-8", "surrogateescape")
        sys.stdout.buffer.write(f + b"\0")


def entry(path, uri=None, argv_out=None):
    import gi

    gi.require_version("GLib", "2.0")
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    kf = GLib.KeyFile()
    kf.load_from_file(path, GLib.KeyFileFlags.NONE)
    keys, _ = kf.get_keys("Desktop Entry")
    for k in keys:
        out(k, kf.get_string("Desktop Entry", k))
    if argv_out is None:
        return
    os.environ["ARGV_OUT"] = argv_out
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    info = Gio.DesktopAppInfo.new_from_filename(path)
    if info is None:
        raise SystemExit("the desktop does not take the entry as an application")
    if not info.launch_uris([] if uri == "-" else [uri], None):
        raise SystemExit("the launch failed")
    end = time.monotonic() + 20
    while not os.path.exists(argv_out):
        if time.monotonic() > end:
            raise SystemExit("the program never started")
        time.sleep(0.02)
    with open(argv_out, "rb") as f:
        args = f.read().split(b"\0")[:-1]
    out("\x01argv", *args)


def trashinfo(paths):
    for path in paths:
        out("\x01file", path)
        try:
            cp = configparser.RawConfigParser(delimiters=("=",), strict=True, interpolation=None)
            cp.optionxform = str
            with open(path, encoding="utf-8") as f:
                cp.read_file(f)
            if cp.sections() != ["Trash Info"]:
                raise ValueError("groups: %r" % cp.sections())
            for k, v in cp.items("Trash Info"):
                out(k, v)
            out("Path:decoded", urllib.parse.unquote_to_bytes(cp.get("Trash Info", "Path")))
        except Exception as e:  # this file's refusal; the others are read
            out("\x01error", "%s: %s" % (type(e).__name__, e))


def xbel(path):
    for b in ET.parse(path).getroot().iter("bookmark"):
        href = b.get("href")
        if not href.startswith("file://"):
            raise SystemExit("not a file URI: %r" % href)
        out(urllib.parse.unquote_to_bytes(href[len("file://"):]))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    try:
        if kind == "entry":
            entry(path, *sys.argv[3:5]) if len(sys.argv) > 4 else entry(path)
        elif kind == "trashinfo":
            trashinfo(sys.argv[2:])
        elif kind == "xbel":
            xbel(path)
        else:
            raise SystemExit("unknown kind " + kind)
    except SystemExit:
        raise
    except Exception as e:  # the reader's refusal, told to the test
        raise SystemExit("%s: %s" % (type(e).__name__, e))


main()
