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
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from board_files import (crlf, day_number, field, message_header, names_file,  # noqa: E402
                         pcboard_dat as dat_lines, pcboard_sys as door_record, users_sys as user_file)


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


def conference_names():
    # The main conference's news file and bulletin list, at their fixed offsets.
    return names_file(CONFERENCES, RECORD_SIZE, "C:\\PCB\\GEN\\NEWS", "C:\\PCB\\GEN\\BLT.LST")


# --- The caller ----------------------------------------------------------
CONFERENCE_COUNT = 16
BIT_FIELD_SIZE = 2
REGISTERED = [3, 8]
EXPIRED = [5, 8]
SELECTED = [0, 1, 7]
LAST_CALL = (2026, 12, 20, "14:30")


def users_sys():
    year, month, day, time = LAST_CALL
    caller = {
        "name": "JOHN Q PUBLIC", "city": "SPRINGFIELD, IL",
        "business_phone": "217-555-0100", "home_phone": "217-555-0199",
        "last_call_date": day_number(year, month, day), "last_call_time": time,
        "security_level": 20, "times_on": 142, "page_length": 23, "uploads": 12,
        "downloads": 85, "bytes_today": 150 * 1024,
        "expiry_date": 0,  # no expiry date
        "expired_security_level": 10, "last_conference": 7,
        "total_downloaded": 48 * 1024 * 1024, "total_uploaded": 3 * 1024 * 1024,
    }
    return user_file(CONFERENCE_COUNT, BIT_FIELD_SIZE, caller, REGISTERED, EXPIRED, SELECTED)


def pcboard_sys():
    return door_record("JOHN", "JOHN Q PUBLIC", minutes_used=-25, minutes_allowed=60, download_k=1024)


def pcboard_dat():
    return dat_lines({
        1: "*** PCBoard Version 15.0 data file ***",
        31: "C:\\PCB\\CNAMES",
        36: "C:\\PCB\\GEN\\WELCOME",
        47: "C:\\PCB\\GEN\\GOODBYE",
        81: "-1",                           # subscription mode on
        108: str(len(CONFERENCES) - 1),     # highest conference number
        251: "DEMOBBS",                     # the packet's base name
    })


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
    body = b"".join(field(block, 128) for block in blocks)
    return message_header(to, subject, conference, 1 + len(blocks)) + body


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
    "PCB/CNAMES.@@@": conference_names(),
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
