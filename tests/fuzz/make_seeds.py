#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/.

Run from anywhere: python3 tests/fuzz/make_seeds.py. The binary seeds come
from the rig's test bitmaps; the module seed is linked with the system's C
compiler (cc). The corpora are small on purpose: tools/fuzz.sh grows a copy.
Inputs that once broke a reader are added by hand, named after what they
found, and left alone here.
"""
import pathlib
import struct
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
CORPUS = HERE / "corpus"
BITMAPS = ROOT / "tests" / "rig" / "gauges"


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


GAINS = {
    "empty": "",
    "sample": "KprUp 1.2 defAlt 150",
    "all": "KprTurn 1 TvTurn 2 TnTurn 3 KprRight 4 TvRight 5 TnRight 6 KprForward 7 "
           "TvForward 8 TnForward 9 KprUp 10 TvUp 11 TnUp 12 defAlt 250",
    "comment": "KprUp 2 // TnUp 3 # defAlt 40 'x",
    "equals": "KprUp=1.5 TnTurn:2 defAlt=150",
    "exponents": "KprUp -1e3 TnUp .5E-2 TvUp 1e999 KprTurn 1e-999 defAlt +2e2",
    "glued": "xKprUp2KprUp3defAlt2000",
    "spaces": "TnUp \t\n\v\f\r 4 defAlt \t 12.5",
    "zero": "TnTurn 0 TnRight 0 TnForward 0 TnUp 0 KprUp 0 KprTurn -0",
}

PANELS = {
    "aircraft.cfg": "\ufeff[Window Titles]\r\nWindow00=Main Panel\r\n[VIEWS]\r\nVIEW_FORWARD_WINDOWS=MAIN_PANEL\r\n"
                    "[WINDOW00]\r\nFILE=panel.bmp\r\nfile_1024=panel_1024.bmp // wide\r\n"
                    "file_1024_night=panel_1024_night.bmp\r\nSize_MM=1024, 768\t \r\n \t\r\n"
                    "windowsize_ratio=1.000\r\nident=MAIN_PANEL\r\nwibble=3\r\n"
                    "gauge00=KingAir!Throttle Quadrant,  10, 20, 100, 80\r\n"
                    "gauge01=../../Shared Avionics/DLLs/FMGS!FMGS1, 200, 0\r\n"
                    "[Vcockpit01]\r\npixel_size=256,256\r\ntexture=$VC01\r\n"
                    "gauge00=Shared\\Gauges!Clock, 0, 0, 50, 50\r\n",
    "refused-paths.cfg": "[Window00]\ngauge00=C:Gauges\\m!b, 0, 0\n[Window01]\ngauge00=/opt/m!b, 0, 0\n",
    "sample.cfg": (ROOT / "tools" / "dist" / "panel-sample.cfg").read_text(),
    "hover.cfg": (ROOT / "docs" / "pictures" / "kestrel.cfg").read_text(),
    "rig.cfg": "[Window00]\r\nsize_mm=400,300 // size\r\nbackground_color=10,20,30\r\n"
               "gauge00=kestrel!hover, 0, 0, , , KprUp 2 // not a comment here\r\n"
               "gauge01 = tamber!tamber, 10, 20, 300, 303 // a comment\r\n"
               "[Window01]\nbackground_size=1,1\ngauge00=plumbob!plumbob,+1,-2\n"
               "[Rig]\nmodules=../modules\n[Views]\nanything goes=1\n",
    "errors.cfg": "[Window00\n",
}

SCENARIOS = {
    "pictures.scn": (ROOT / "docs" / "pictures" / "kestrel.scenario").read_text(),
    "spans.scn": "panel p.cfg\nmodules mods\nfps 30\nlang 1049\nwindow 1\nframes 90\n"
                 "clock 604\ntrace hover 5 6 7\ntrace 0 2\nwatch 604 128\n"
                 "from 1 to 2.5s ramp 128 0 16384\nfrom 3s to 4s hold 300 130\n"
                 "at 0.5s joystick x=0 y=-8192 z=100 rz=8192 buttons=2,3\n"
                 "at 10 joystick attached=0 buttons=none\nat 11 fail 21 on # failure\n"
                 "at 12 night off // night\nat 13 snapshot a.png\nat 14 click 1 2\n",
}


def dib_of(bmp):
    """A .bmp file without its 14-byte file header: what a resource holds."""
    return bmp[14:]


def res_record(type_id, name_id, language, data):
    header = struct.pack("<IIHHHHIHHII", len(data), 32, 0xFFFF, type_id, 0xFFFF, name_id,
                         0, 0x1030, language, 0, 0)
    body = data + b"\0" * (-len(data) % 4)
    return header + body


def res_file(records):
    empty = struct.pack("<IIHHHHIHHII", 0, 32, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0, 0)
    return empty + b"".join(res_record(*r) for r in records)


def main():
    for name, text in GAINS.items():
        write("gains", name + ".txt", text)
    for name, text in PANELS.items():
        write("panel_config", name, text)
    for name, text in SCENARIOS.items():
        write("scenario", name, text)

    small = {p.stem: dib_of(p.read_bytes())
             for p in sorted(BITMAPS.glob("*.bmp")) if p.stat().st_size < 400}
    for name, dib in small.items():
        write("bitmap", name + ".dib", dib)
    # The same picture stored top-down (negative height).
    marker = bytearray(small["marker"])
    struct.pack_into("<i", marker, 8, -struct.unpack_from("<i", marker, 8)[0])
    write("bitmap", "marker_topdown.dib", bytes(marker))

    records = [(2, 10, 1033, small["marker"]), (2, 2, 1033, small["lang_en"]),
               (2, 2, 1049, small["lang_ru"]), (2, 2, 2055, small["lang_dech"]),
               (2, 60, 1049, small["only_ru"]), (2, 90, 1033, small["corrupt"])]
    res = res_file(records)
    write("resources", "bitmaps.res", res)
    write("resources", "one.res", res_file(records[:1]))

    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "one.res").write_bytes(res_file(records[:3]))
        (tmp / "section.S").write_text(
            '  .section .gauge_resources,"a",@progbits\n  .balign 16\n'
            '  .incbin "one.res"\n  .section .note.GNU-stack,"",@progbits\n')
        subprocess.run(["cc", "-shared", "-nostdlib", "-Wl,--build-id=none", "-Wl,-z,noseparate-code",
                        "-Wl,-z,max-page-size=16", "-s",
                        "-o", "module.so", "section.S"], cwd=tmp, check=True)
        write("resources", "module.so", (tmp / "module.so").read_bytes())


if __name__ == "__main__":
    main()
