#!/usr/bin/env python3
"""Writes the sample board: one node of a PCBoard 15.0 system with a caller on
line, as Orvanex finds it. Run it to rebuild the files after changing what they
hold; `--check` compares the files on disk with what it would write.

The board's drive C: is this folder (ORVANEX_DRIVE_C points here):
  C:\\PCB\\CNAMES.@@@        the conference names file, thirteen conferences
  C:\\PCB\\GEN\\...           welcome, news and goodbye screens, bulletins
  C:\\WORK\\                 the packet's work folder: CONTROL.DAT as the board
                            leaves it, and DEMOBBS.MSG, an uploaded reply file
  NODE\\                     the node's folder, where Orvanex runs: PCBOARD.DAT,
                            PCBOARD.SYS and USERS.SYS
  BIN\\orvanex.CFG           the program's configuration, beside the program
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def day_number(year, month, day):
    """The board's day number: 01-01-1900 is day 1, every fourth year a leap year."""
    starts = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]
    l = 36525 * year
    if l % 100 == 0 and month < 3:
        l -= 1
    return starts[month - 1] + day + (l - 36525 * 1900) // 100


def crlf(lines):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def field(text, width, pad=b" "):
    data = text.encode("latin-1")[:width]
    return data + pad * (width - len(data))


# --- The conferences -----------------------------------------------------
# (name, public, level needed)
CONFERENCES = [
    ("MAIN BOARD", True, 0),     # 0: always open
    ("GENERAL", True, 10),       # 1: public
    ("PROGRAMMING", True, 10),   # 2: public, the caller adds it
    ("SYSOPS", False, 100),      # 3: private; the caller is registered, adds it
    ("HAM RADIO", True, 20),     # 4: public at the caller's level exactly
    ("ADULT", False, 0),         # 5: the caller's expired bit bars it
    ("RETRO GAMES", True, 10),   # 6: public
    ("QWK SUPPORT", True, 10),   # 7: selected; the caller drops it
    ("BETA TEST", False, 50),    # 8: private; registered, kept after expiry
    ("ELITE", True, 50),         # 9: public, level 50: closed to the caller
    ("FOR SALE", True, 10),      # 10: public
    ("NETMAIL", True, 30),       # 11: public, level 30: closed to the caller
    ("ARCHIVES", False, 0),      # 12: private, not registered: closed
]
RECORD_SIZE = 400  # bytes of each conference record


def names_file():
    data = bytearray(struct.pack("<h", RECORD_SIZE))
    for name, public, level in CONFERENCES:
        record = bytearray(RECORD_SIZE)
        record[0:14] = field(name, 14, b"\0")  # the board pads names with NULs
        record[14] = 1 if public else 0
        record[20:22] = struct.pack("<h", level)
        data += record
    # The main conference's news file and bulletin list, NUL-padded, at fixed offsets.
    data[125:157] = field("C:\\PCB\\GEN\\NEWS", 32, b"\0")
    data[360:393] = field("C:\\PCB\\GEN\\BLT.LST", 33, b"\0")
    return bytes(data)


# --- The caller ----------------------------------------------------------
CONFERENCE_COUNT = 16
BIT_FIELD_SIZE = 2
REGISTERED = [3, 8]
EXPIRED = [5, 8]
SELECTED = [0, 1, 7]
LAST_CALL = (2026, 12, 20, "14:30")


def bits(conferences):
    data = bytearray(BIT_FIELD_SIZE)
    for k in conferences:
        data[k // 8] |= 1 << (k % 8)
    return bytes(data)


def users_sys():
    header = bytearray(40)
    header[0:6] = b"\x00\x00\x00\x00\x00\x00"
    header[6:8] = struct.pack("<h", 218)               # user record size
    header[8:10] = struct.pack("<H", CONFERENCE_COUNT)
    header[12:14] = struct.pack("<H", BIT_FIELD_SIZE)
    record = bytearray(218)
    record[0:26] = field("JOHN Q PUBLIC", 26)
    record[26:51] = field("SPRINGFIELD, IL", 25)
    record[64:78] = field("217-555-0100", 14)
    record[78:92] = field("217-555-0199", 14)
    year, month, day, time = LAST_CALL
    record[92:94] = struct.pack("<H", day_number(year, month, day))
    record[94:100] = field(time, 6, b"\0")              # HH:MM, NUL-terminated
    record[105:107] = struct.pack("<h", 20)             # security level
    record[107:109] = struct.pack("<h", 142)            # times on
    record[109] = 23                                    # page length
    record[110:112] = struct.pack("<h", 12)             # uploads
    record[112:114] = struct.pack("<h", 85)             # downloads
    record[114:118] = struct.pack("<i", 150 * 1024)     # bytes downloaded today
    record[182:184] = struct.pack("<H", 0)              # no expiry date
    record[184:186] = struct.pack("<h", 10)             # security level after expiry
    record[186:188] = struct.pack("<h", 7)              # last conference
    record[188:192] = struct.pack("<i", 48 * 1024 * 1024)  # total downloaded
    record[192:196] = struct.pack("<i", 3 * 1024 * 1024)   # total uploaded
    per_conference = bytes(4 * CONFERENCE_COUNT)
    return bytes(header + record) + per_conference + bits(REGISTERED) + bits(EXPIRED) + bits(SELECTED)


def pcboard_sys():
    data = bytearray(b" " * 144)
    data[25:40] = field("JOHN", 15)
    data[54:56] = struct.pack("<h", -25)   # minutes used, held negative
    data[61:63] = struct.pack("<h", 60)    # minutes allowed
    data[63:65] = struct.pack("<h", 1024)  # download limit in K
    data[84:109] = field("JOHN Q PUBLIC", 25)
    return bytes(data)


def pcboard_dat():
    lines = ["-"] * 251
    lines[0] = "*** PCBoard Version 15.0 data file ***"
    lines[30] = "C:\\PCB\\CNAMES"
    lines[35] = "C:\\PCB\\GEN\\WELCOME"
    lines[46] = "C:\\PCB\\GEN\\GOODBYE"
    lines[80] = "-1"                        # subscription mode on
    lines[107] = str(len(CONFERENCES) - 1)   # highest conference number
    lines[250] = "DEMOBBS"                  # the packet's base name
    return crlf(lines)


def control_dat():
    lines = ["DEMO BBS", "Anytown, USA", "555-555-0000", "SYSOP", "0,DEMOBBS",
             "12-22-26,16:49:07", "JOHN Q PUBLIC", "", "0", "3", str(len(CONFERENCES) - 1)]
    for number, (name, _, _) in enumerate(CONFERENCES):
        lines += [str(number), name]
    lines += ["WELCOME", "NEWS", "GOODBYE"]
    return crlf(lines)


# --- The uploaded reply --------------------------------------------------

def message(to, subject, conference, text):
    blocks = [text[i:i + 128] for i in range(0, max(len(text), 1), 128)]
    header = bytearray(b" " * 128)
    header[1:8] = field(" %d" % conference, 7)
    header[8:21] = b"12-22-2616:49"
    header[21:46] = field(to, 25)
    header[46:71] = field("JOHN Q PUBLIC", 25)
    header[71:96] = field(subject, 25)
    header[116:122] = field(str(1 + len(blocks)), 6)
    header[122] = 0xE1
    header[123:125] = struct.pack("<H", conference)
    body = b"".join(field(block, 128) for block in blocks)
    return bytes(header) + body


def reply_file():
    hello = ("Hello all,\xe3this is my first message from the offline reader.\xe3"
             "See you in the programming conference!\xe3\xe3--- JOHN")
    return (field("DEMOBBS", 128)
            + message("ALL", "Hello everyone", 1, hello)
            + message("ORVANEX", "ADD", 2, "")
            + message("ORVANEX", "ADD", 3, "")
            + message("ORVANEX", "DROP", 7, "")
            + message("ORVANEX", "ADD", 9, "")
            + message("SYSOP", "Thanks", 0, "Thanks for the new door!\xe3"))


# --- The screens and bulletins -------------------------------------------
BULLETINS = ["Board rules", "New conferences this month", "Upcoming downtime", "Old news"]


def bulletin_list():
    return b"".join(field("C:\\PCB\\GEN\\BLT%d" % k, 30) for k in range(1, len(BULLETINS) + 1))


FILES = {
    "BIN/orvanex.CFG": crlf(["Springfield, IL", "217-555-0100", "CDWNGB", "FYNY"]),
    "NODE/PCBOARD.DAT": pcboard_dat(),
    "NODE/PCBOARD.SYS": pcboard_sys(),
    "NODE/USERS.SYS": users_sys(),
    "PCB/CNAMES.@@@": names_file(),
    "PCB/GEN/WELCOME": crlf(["Welcome to the Demo BBS!", "", "Enjoy your stay."]),
    "PCB/GEN/NEWS": crlf(["News: the Orvanex door now takes ADD and DROP from your reader."]),
    "PCB/GEN/GOODBYE": crlf(["Thanks for calling the Demo BBS."]),
    "PCB/GEN/BLT.LST": bulletin_list(),
    "WORK/CONTROL.DAT": control_dat(),
    "WORK/DEMOBBS.MSG": reply_file(),
}
for number, title in enumerate(BULLETINS, start=1):
    FILES["PCB/GEN/BLT%d" % number] = crlf(["Bulletin %d: %s" % (number, title)])


def main():
    check = "--check" in sys.argv[1:]
    target = HERE
    for arg in sys.argv[1:]:
        if arg != "--check":
            target = arg
    stale = []
    for name, data in sorted(FILES.items()):
        path = os.path.join(target, name)
        if check:
            try:
                with open(path, "rb") as existing:
                    if existing.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
    if stale:
        print("not as make_board.py writes them: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
