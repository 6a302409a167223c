"""The board's files as PCBoard 15.0 writes them, built from named fields:
shared by the sample board's generator (make_board.py) and the benchmark
(bench/run.py). Text fields of the binary records are padded to their width,
with blanks or, where the board pads with them, NUL bytes."""

import struct


def day_number(year, month, day):
    """The board's day number: 01-01-1900 is day 1, every fourth year a leap year."""
    starts = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]
    l = 36525 * year
    if l % 100 == 0 and month < 3:
        l -= 1
    return starts[month - 1] + day + (l - 36525 * 1900) // 100


def crlf(lines):
    """Text lines as DOS writes them: CR LF after each."""
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def field(text, width, pad=b" "):
    """A fixed-width text field: the text cut to `width`, padded with `pad`."""
    data = text.encode("latin-1")[:width]
    return data + pad * (width - len(data))


def bits(conferences, size):
    """A conference bit field of `size` bytes with the bits of `conferences` set."""
    data = bytearray(size)
    for k in conferences:
        data[k // 8] |= 1 << (k % 8)
    return bytes(data)


def names_file(conferences, record_size, news="", bulletins=""):
    """The conference names file: the record size, then a record per
    conference (name, public, level), names padded with NULs as the board pads
    them; the main conference's news file and bulletin list at their offsets."""
    data = bytearray(struct.pack("<h", record_size))
    for name, public, level in conferences:
        record = bytearray(record_size)
        record[0:14] = field(name, 14, b"\0")
        record[14] = 1 if public else 0
        record[20:22] = struct.pack("<h", level)
        data += record
    if len(data) < 393:
        data += bytes(393 - len(data))
    data[125:157] = field(news, 32, b"\0")
    data[360:393] = field(bulletins, 33, b"\0")
    return bytes(data)


def users_sys(conference_count, bit_field_size, caller, registered=(), expired=(), selected=()):
    """USERS.SYS: the header, the caller's 218-byte record from the fields of
    `caller` (a dict; missing ones are zero or empty), 4 bytes a conference,
    then the three bit fields. The last-call time is NUL-terminated, as the
    board keeps it."""
    header = bytearray(40)
    header[6:8] = struct.pack("<h", 218)               # user record size
    header[8:10] = struct.pack("<H", conference_count)
    header[12:14] = struct.pack("<H", bit_field_size)
    record = bytearray(218)
    record[0:26] = field(caller.get("name", ""), 26)
    record[26:51] = field(caller.get("city", ""), 25)
    record[64:78] = field(caller.get("business_phone", ""), 14)
    record[78:92] = field(caller.get("home_phone", ""), 14)
    record[92:94] = struct.pack("<H", caller.get("last_call_date", 0))
    record[94:100] = field(caller.get("last_call_time", ""), 6, b"\0")
    record[105:107] = struct.pack("<h", caller.get("security_level", 0))
    record[107:109] = struct.pack("<h", caller.get("times_on", 0))
    record[109] = caller.get("page_length", 0)
    record[110:112] = struct.pack("<h", caller.get("uploads", 0))
    record[112:114] = struct.pack("<h", caller.get("downloads", 0))
    record[114:118] = struct.pack("<i", caller.get("bytes_today", 0))
    record[182:184] = struct.pack("<H", caller.get("expiry_date", 0))  # 0: no expiry date
    record[184:186] = struct.pack("<h", caller.get("expired_security_level", 0))
    record[186:188] = struct.pack("<h", caller.get("last_conference", 0))
    record[188:192] = struct.pack("<i", caller.get("total_downloaded", 0))
    record[192:196] = struct.pack("<i", caller.get("total_uploaded", 0))
    return (bytes(header + record) + bytes(4 * conference_count) + bits(registered, bit_field_size)
            + bits(expired, bit_field_size) + bits(selected, bit_field_size))


def pcboard_sys(first_name, full_name, minutes_used=0, minutes_allowed=60, download_k=0):
    """PCBOARD.SYS, the door record: 144 bytes, text fields blank-padded."""
    data = bytearray(b" " * 144)
    data[25:40] = field(first_name, 15)
    data[54:56] = struct.pack("<h", minutes_used)  # held negative
    data[61:63] = struct.pack("<h", minutes_allowed)
    data[63:65] = struct.pack("<h", download_k)
    data[84:109] = field(full_name, 25)
    return bytes(data)


def pcboard_dat(lines):
    """PCBOARD.DAT of 251 lines: the given {line number: text}, the rest "-"."""
    text = ["-"] * 251
    for number, value in lines.items():
        text[number - 1] = value
    return crlf(text)


def message_header(to, subject, conference, blocks, sender="JOHN Q PUBLIC"):
    """A QWK message header block of a reply: `blocks` counts the header too."""
    header = bytearray(b" " * 128)
    header[1:8] = field(" %d" % conference, 7)
    header[8:21] = b"12-22-2616:49"
    header[21:46] = field(to, 25)
    header[46:71] = field(sender, 25)
    header[71:96] = field(subject, 25)
    header[116:122] = field(str(blocks), 6)
    header[122] = 0xE1
    header[123:125] = struct.pack("<H", conference & 0xFFFF)
    return bytes(header)
