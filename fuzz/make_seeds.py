#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/.

Each seed is one input in the harness's own format (see the harness's
comment). Run it again after changing a format; crash inputs that were added
to a corpus by hand (files named crash-*) are left alone.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

SEPARATORS = [".", ",", "\u066b", "\u00b7", "'"]  # the order of harness::kSeparators


def write(harness, seeds):
    folder = CORPUS / harness
    if folder.exists():
        for old in folder.iterdir():
            if not old.name.startswith("crash-"):
                old.unlink()
    folder.mkdir(parents=True, exist_ok=True)
    for i, data in enumerate(seeds):
        (folder / f"seed-{i:03d}").write_bytes(data)


def read_number():
    texts = [
        " 12.5 ", "+3", "  -7.25E2  ", ".5", "5.", ".", "-.", "-0", "1E", "1e-", "1.5E-5", "1E600",
        "", " ", "-", "+", "E5", "- 5", "1,000", "1 000", "12abc", "1.2.3", "0x10", "INF", "NAN",
        "1E5000", "1E4999", "1e4932", "1.18973149535723E4932", "3.36210314311209E-4932", "1e-4951",
        "1e-4960", "0." + "0" * 130 + "1", "9" * 30, "1E0000000499", "1e+499", "\t1",
    ]
    seeds = [bytes([0]) + t.encode() for t in texts]
    seeds += [bytes([1]) + t.encode() for t in ["1,5", "1.5", "-,5", "1234,5E-2"]]
    seeds += [bytes([2]) + t.encode() for t in ["1\u066b5", "1\u066b", "\u066b5e3"]]
    seeds += [bytes([2]) + b"1\xd9", bytes([3]) + "7\u00b725".encode()]
    return seeds


def read_integer():
    texts = [
        " 360", "+360", "0360", "-12", "$1F", "x1F", "0x1F", "0X1f", "$FFFFFFFF", "-$10", "360 ", "12.5",
        "1e3", "2147483648", "2147483647", "-2147483648", "-2147483649", "$", "0x", "$100000000",
        "$000000000FFFFFFFF", "-$80000000", "", " ", "-", "-0", "00000000000000000000000001", "0x-1", "$ 1",
    ]
    return [t.encode() for t in texts]


def write_number():
    def text(value, separator=0):
        return bytes([separator * 3 + 2]) + value.encode()

    def double(value, separator=0):
        return bytes([separator * 3 + 1]) + struct.pack("<d", value)

    def raw(mantissa, exponent, negative=False, separator=0):
        sign_exponent = exponent | (0x8000 if negative else 0)
        return bytes([separator * 3]) + struct.pack("<QH", mantissa, sign_exponent)

    seeds = [text(t) for t in [
        "0", "-0", "1234.5", "12000", "-45200", "999999999999999", "999999999999999.5", "1e15",
        "1234567890123456", "9999999999999998", "0.05", "0.0001", "0.00001", "0.000012345", "1.5e300",
        "1.18973149535723176502e4932", "3.36210314311209350626e-4932", "1e-4940", "0.00009999999999999995",
        "99999999999999.99", "1e-204", "9.999999999999995e-205",
    ]]
    seeds += [text("1234.5", 1), text("1234.5", 2), text("-0.000012345", 3)]
    seeds += [double(1 / 3), double(2 / 3), double(100 / 3), double(0.1 + 0.2), double(1.7976931348623157e308),
              double(5e-324)]
    seeds += [raw(0x8000000000000000, 1), raw(0xFFFFFFFFFFFFFFFF, 0x7FFE), raw(0x0000000000000001, 0),
              raw(0x7FFFFFFFFFFFFFFF, 0, negative=True), raw(0, 0, negative=True),
              # 1.000233333333334995: its 18 leading digits round up twice
              raw(0x8007A557849324CB, 0x3FFF, separator=2)]
    return seeds


# The worksheet harness: opcode byte (op % 16: 0-7 type a piece, 8-9 set a
# text of pieces, 10-12 press Backspace 1-4 times, 13 clear, 14 reset, 15
# change the decimal separator), a cell byte, then the arguments.
PIECES = [
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "0.0", "0,0", ".", ",", "\u066b",
    "-", "+", "E", "e", " ", "a", "x", "$", "12", "360", "12.5", "1000", "0.5", "-0", "1E600", "1E4932",
    "1e-4940", "1E308", "-1E300", "99999999999999999999", "2147483648", "$FFFFFFFF", "1e", "5.", "\u00b7",
    "\udcd9", "\udcff",  # stray bytes 0xD9 and 0xFF (surrogateescape)
]
READ_ONLY = {4, 6, 7, 8, 11, 15, 20, 21, 22, 23, 28, 29, 30, 32, 33, 34,
             35, 36, 37, 38, 39, 44, 45, 46, 47, 54, 55, 56, 58, 59, 60, 62}
EDITABLE = [c for c in range(1, 72) if c not in READ_ONLY]


def cell_bytes(cell):
    if cell in EDITABLE:
        return [EDITABLE.index(cell)]
    return [224, cell - 1]


class Program:
    def __init__(self):
        self.data = bytearray()

    def type(self, cell, text):
        i = 0
        while i < len(text):
            # the longest piece that the text starts with here
            piece = max((p for p in PIECES if text.startswith(p, i)), key=len)
            self.data += bytes([0, *cell_bytes(cell), PIECES.index(piece)])
            i += len(piece)
        return self

    def set(self, cell, *pieces):
        self.data += bytes([8, *cell_bytes(cell), len(pieces)] + [PIECES.index(p) for p in pieces])
        return self

    def back(self, cell, count):
        self.data += bytes([10, *cell_bytes(cell), count - 1])
        return self

    def clear(self, cell):
        self.data += bytes([13, *cell_bytes(cell)])
        return self

    def reset(self):
        self.data += bytes([14])
        return self

    def decimal(self, index):
        self.data += bytes([15, index])
        return self


def filled():
    """The sheet of the traced keystroke, before units are typed into Edit1."""
    p = Program()
    for cell, text in [(3, "50"), (5, "1000"), (2, "5"), (10, "100"), (61, "8"), (64, "100000"), (65, "10"),
                       (66, "240")]:
        p.type(cell, text)
    return p


def worksheet():
    seeds = [
        filled().type(1, "4").data,
        filled().type(1, "4").type(12, "ax").type(1, "2").data,
        filled().type(1, "4").type(53, "x").type(1, "3").data,
        filled().type(1, "4").set(64, "0.0").type(63, "5").data,
        filled().type(1, "4").set(65, "0.0").back(65, 2).type(65, "0.5").data,
        filled().type(1, "4").type(63, "12").type(61, "9").data,
        filled().type(1, "4").decimal(1).type(3, ",5").decimal(0).type(5, "1").data,
        filled().type(1, "4").set(3, "1E600").type(12, "2").data,
        filled().type(1, "4").set(66, "2147483648").set(66, "$FFFFFFFF").data,
        filled().type(1, "4").type(71, "ax").type(68, "1").data,
        filled().type(1, "4").reset().type(1, "4").data,
        filled().type(1, "4").type(4, "9").type(62, "1").type(57, "1000").data,
        filled().type(1, "-1").type(16, "0.0").type(40, "1E308").type(61, "1e-4940").data,
        filled().type(3, "\udcd9").type(1, "4").back(3, 1).set(5, "\udcff", "1").type(1, "2").data,
        Program().set(57, "99999999999999999999").type(61, "0.5").type(63, "1000").type(65, "10").type(66, "00").data,
    ]
    return seeds


def replay_script():
    seeds = [
        b"type Edit3 50\ntype Edit5 1000\ntype Edit2 5\ntype Edit1 4\ndump\n",
        b"set Edit61 8\nset Edit57 45200\nback Edit61 1\nclear Edit57\nreset\ndump\n",
        "decimal \u066b\ntype Edit3 1\u066b5\ntype Edit1 2\ndump\n".encode(),
        b"type Edit63 abc\ntype Edit65 0.0\ntype Edit66 12.5\n",
        b"# comment\n\nbogus\n",
        b"type Edit0 1\n",
        b"back Edit1 -1\n",
        b"clear Edit1 x\n",
        b"decimal ..\n",
        b"set Edit4 1\ntype Edit72 1\n",
        b"type Edit1 \xd9\ntype Edit1 \xff\xfe\nback Edit1 3\n",
    ]
    traced = HERE.parent / "tests" / "data" / "calc" / "traced_keystroke.replay"
    if traced.exists():
        seeds.append(traced.read_bytes())
    return seeds


def csv():
    # First byte: delimiter (bits 0-1: , ; TAB |) and the stream's piece size
    # (bits 2-4, 0: all at once); the rest is the table.
    tables = sorted((HERE.parent / "tests" / "data" / "batch").glob("*.in.csv"))
    seeds = []
    for i, table in enumerate(tables):
        data = table.read_bytes()
        delimiter = 1 if b";" in data.split(b"\n")[0] else 0
        seeds.append(bytes([delimiter | ((i % 8) << 2)]) + data)
    seeds += [
        b"\x00a,b\n\"x\ny\",\"\"\"\"\n\n\r\n1,2",
        b"\x04\xef\xbb\xbf\xef\xbb\"q\"\r\n",
        b"\x02Edit3\tAddress\n50\t\"a\tb\"\n",
        b"\x03Edit1|Edit1\n",
        b"\x08\"a\"\rb\n",
        b"\x00Edit3,Edit5,Edit1,Edit61,Edit64,Edit65,Edit66\n50,1000,4,8,100000,10,240\n1e4000,0,00,0.0,-1,abc,12.\n",
    ]
    return seeds


def main():
    write("read_number", read_number())
    write("read_integer", read_integer())
    write("write_number", write_number())
    write("worksheet", worksheet())
    write("replay_script", replay_script())
    write("csv", csv())


if __name__ == "__main__":
    main()
