# Writes through fontTools, to the file its first argument names, a face of letters of boxes for
# "Hello", "réd", "world" and a space, as its second argument says: CFF outlines keyed by
# name ("cff") or by CID, three times each glyph's number ("cid"), or CFF2 ones ("cff2").
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
glyphs = {
    ".notdef": (None, 500, [(50, 0, 450, 700)]),
    "space": (0x20, 300, []),
    "H": (0x48, 600, [(60, 0, 140, 700), (460, 0, 540, 700), (140, 310, 460, 390)]),
    "e": (0x65, 500, [(60, 0, 440, 60), (60, 60, 120, 440), (60, 440, 440, 500), (380, 280, 440, 440),
                      (120, 220, 440, 280)]),
    "eacute": (0xE9, 500, [(60, 0, 440, 60), (60, 60, 120, 440), (60, 440, 440, 500), (380, 280, 440, 440),
                           (120, 220, 440, 280), (200, 580, 340, 720)]),
    "l": (0x6C, 200, [(60, 0, 140, 720)]),
    "o": (0x6F, 500, [(60, 0, 440, 60), (60, 60, 120, 440), (60, 440, 440, 500), (380, 60, 440, 440)]),
    "w": (0x77, 560, [(40, 60, 100, 500), (250, 60, 310, 400), (460, 60, 520, 500), (40, 0, 520, 60)]),
    "r": (0x72, 380, [(60, 0, 120, 500), (120, 440, 340, 500)]),
    "d": (0x64, 500, [(60, 0, 380, 60), (60, 60, 120, 440), (60, 440, 380, 500), (380, 0, 440, 720)]),
}
cff2 = sys.argv[2] == "cff2"
fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder(list(glyphs))
fb.setupCharacterMap({c: n for n, (c, _, _) in glyphs.items() if c is not None})
strings = {}
for name, (_, advance, boxes) in glyphs.items():
    pen = T2CharStringPen(None if cff2 else advance, None, CFF2=cff2)
    for x0, y0, x1, y1 in boxes:
        pen.moveTo((x0, y0))
        pen.lineTo((x1, y0))
        pen.lineTo((x1, y1))
        pen.lineTo((x0, y1))
        pen.closePath()
    strings[name] = pen.getCharString()
if cff2:
    fb.setupCFF2(strings)
else:
    fb.setupCFF("TestCffSans-Regular", {"FullName": "Test Cff Sans"}, strings, {})
fb.setupHorizontalMetrics({n: (a, 0) for n, (_, a, _) in glyphs.items()})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Test Cff Sans " + sys.argv[2], "styleName": "Regular",
                   "psName": "TestCffSans-Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.save(sys.argv[1])
if sys.argv[2] == "cid":
    from fontTools.ttLib import TTFont
    from fontTools.cffLib import FDArrayIndex, FontDict, FDSelect
    font = TTFont(sys.argv[1])
    top = font["CFF "].cff.topDictIndex[0]
    order = font.getGlyphOrder()
    rename = {n: n if i == 0 else "cid%05d" % (i * 3) for i, n in enumerate(order)}
    top.CharStrings.charStrings = {rename[n]: i for n, i in top.CharStrings.charStrings.items()}
    top.charset = [rename[n] for n in order]
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = len(order) * 3
    fd = FontDict()
    fd.Private = top.Private
    top.FDArray = FDArrayIndex()
    top.FDArray.append(fd)
    top.FDSelect = FDSelect()
    top.FDSelect.format = 3
    top.FDSelect.gidArray = [0] * len(order)
    font["hmtx"].metrics = {rename[n]: m for n, m in font["hmtx"].metrics.items()}
    for table in font["cmap"].tables:
        table.cmap = {c: rename[n] for c, n in table.cmap.items()}
    font.setGlyphOrder([rename[n] for n in order])
    font.save(sys.argv[1])
