#!/usr/bin/env python3
"""Benchmarks Orvanex against the cost of moving the same bytes.

Each case runs the program and its floor (cp or cat of the same data) as
whole processes, alternately, several times, and reports the median wall time
of each, their ratio, and the program's peak resident memory. The inputs are
generated in a scratch folder first; restoring them between runs is not timed.
Then the sample board's packet mode through orvanex-bridge (this script
writing the request and looking for the answer as ORVANEX.COM does) against
the door run directly: the time the round trip adds, and the processor time
the bridge uses while it waits.

    bench/run.py [--build DIR] [--runs N] [--keep]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

TARGETS = {
    "reply, no control, 4 MiB": 1.5,
    "reply, no control, 64 MiB": 1.3,
    "reply, spread, 4 MiB": 1.2,
    "reply, spread, 64 MiB": 1.2,
    "reply, last only, 4 MiB": 1.3,
    "reply, last only, 64 MiB": 1.3,
    "packet": 1.3,
    "conference table": 1.5,
}
# A reply without control messages changes nothing: its floor is reading it.
READ_ONLY = ["cat", "WORK/BENCH.MSG"]  # its output goes to /dev/null
# A reply with control messages is replaced: its floor is the same durable
# job done by shell tools, with as many syncs as the door makes: the upload
# copied to a temporary name, a USERS.SYS-sized and a report-sized file
# copied, the three synced, the copy renamed over the upload, and the work and
# node folders synced.
SAFE_REPLACE = ["sh", "-c", "cp WORK/BENCH.MSG WORK/copy.MSG && cp USERS.SYS users.copy && "
                "cp report.orig report.copy && sync WORK/copy.MSG users.copy report.copy && "
                "mv WORK/copy.MSG WORK/BENCH.MSG && sync WORK ."]
# Packet mode's floor: the copies with their times, and CONTROL.DAT replaced
# the same durable way.
CONTROL_REPLACE = ("cp WORK/CONTROL.DAT WORK/control.copy && sync WORK/control.copy && "
                   "mv WORK/control.copy WORK/CONTROL.DAT && sync WORK")
MEMORY_LIMIT_KIB = 2048
# The round trip through orvanex-bridge, against the door run directly on the
# same board: seconds it may add, and processor seconds the bridge may use
# while it waits with nothing to do.
BRIDGE_ADDED_SECONDS = 0.5
BRIDGE_IDLE_SECONDS = 2.0
BRIDGE_IDLE_CPU_SECONDS = 0.02
# A flood: this many requests wait while the bridge runs all the doors it
# may (each of which waits), for this long; the bridge may use this many
# processor seconds in that time, and at most this much memory whatever the
# queue holds.
BRIDGE_FLOOD_REQUESTS = 2000
BRIDGE_FLOOD_SECONDS = float(os.environ.get("ORVANEX_BENCH_FLOOD_SECONDS", "60"))
BRIDGE_FLOOD_CPU_SECONDS = 1.0
BRIDGE_MEMORY_LIMIT_KIB = 4096
# ORVANEX.COM looks for its answer at each tick of the DOS clock.
DOS_TICK_SECONDS = 0.055
# Reply mode's peak memory does not grow with the file: 4 MiB and 64 MiB
# runs stay within this share of each other.
MEMORY_SPREAD = 0.10


# The board's files are built as the sample board's are.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "board"))
import board_files  # noqa: E402
from board_files import crlf, day_number, field  # noqa: E402


def users_sys(conferences, selected=()):
    caller = {"name": "BENCH CALLER", "last_call_date": day_number(2026, 12, 20),
              "last_call_time": "14:30", "security_level": 20, "expiry_date": 65535}
    return board_files.users_sys(conferences, (conferences + 7) // 8, caller,
                                 registered=range(conferences), selected=selected)


def names_file(conferences, record_size, news="", bulletins=""):
    records = [("CONF %d" % k, k % 2 == 1, k % 40) for k in range(conferences)]
    return board_files.names_file(records, record_size, news, bulletins)


def pcboard_dat(highest, packet="BENCH"):
    return board_files.pcboard_dat({31: "CNAMES", 36: "SCREENS\\WELCOME", 47: "SCREENS\\GOODBYE",
                                    108: str(highest), 251: packet})


def pcboard_sys():
    return board_files.pcboard_sys("BENCH", "BENCH CALLER")


def reply_file(blocks, rng, controls):
    """A reply of `blocks` blocks: ordinary messages of 1 to 40 blocks, with
    control messages (ADD or DROP) as `controls` says: "none"; "spread", one
    in about a thousand messages, the first within the first tenth of the file;
    or "last", a single one as the last message."""
    out = bytearray(field("BENCH", 128))
    left = blocks - 1
    count = 0
    first = rng.randint(50, 150)  # messages average 20 blocks: well inside the first tenth
    while left > 0:
        count += 1
        if controls == "spread":
            control = count == first or (count > first and rng.randrange(1000) == 0)
        elif controls == "last":
            control = left <= 2
        else:
            control = False
        length = min(left, 2 if control else rng.randint(1, 40))
        if controls == "last" and not control and left - length < 2:
            length = max(1, left - 2)
        header = bytearray(b" " * 128)
        header[1:8] = field(" %d" % rng.randint(0, 99), 7)
        header[21:46] = field("ORVANEX" if control else "ALL", 25)
        header[71:96] = field(("ADD", "DROP")[count % 20 == 0] if control else "Message %d" % count, 25)
        header[116:122] = field(str(length), 6)
        out += header
        out += bytes([0x41 + count % 26]) * (128 * (length - 1))
        left -= length
    return bytes(out)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def run_once(command, cwd, env):
    """Wall seconds of one run of `command`."""
    start = time.perf_counter()
    if subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL).returncode != 0:
        sys.exit("failed: %s" % " ".join(command))
    return time.perf_counter() - start


def peak_memory(command, cwd, env):
    """Peak resident KiB of one run, as GNU time measures it (its own small
    process starts the command, so nothing of this script is counted)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def measure(name, program, floor, prepare, cwd, env, runs):
    times, floors = [], []
    for _ in range(runs):
        prepare()
        times.append(run_once(program, cwd, env))
        prepare()
        floors.append(run_once(floor, cwd, env))
    prepare()
    memory = peak_memory(program, cwd, env)
    result = {"name": name, "program": median(times), "floor": median(floors), "memory": memory}
    result["ratio"] = result["program"] / result["floor"]
    return result


def process_cpu_seconds(pid):
    """User and system processor seconds a process has used so far."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def queue_name(folder):
    """The name of a node folder's files in the queue, as ORVANEX.COM gives
    it: the CRC-32 of the folder's DOS name, in 8 hex digits."""
    return "%08X" % zlib.crc32(folder.encode("latin-1"))


def ask(queue, folder, tail, stamp):
    """Writes a request as ORVANEX.COM does: the mark that its caller waits,
    then the request under a temporary name, renamed. Gives its name."""
    name = queue_name(folder)
    ident = "%s-%08X" % (name, stamp)
    write(os.path.join(queue, name + ".WAI"), ("ORVANEX WAITING %s\r\n" % ident).encode("latin-1"))
    request = ("ORVANEX REQUEST\r\nID %s\r\nWAIT 60\r\nFOLDER %s\r\nTAIL %s\r\n"
               % (ident, folder, tail)).encode("latin-1")
    write(os.path.join(queue, name + ".TMP"), request)
    os.rename(os.path.join(queue, name + ".TMP"), os.path.join(queue, name + ".REQ"))
    return name


def bridge_round_trip(bridge, queue, folder, tail, serial):
    """Wall seconds of one request served by the bridge, written and waited
    for as ORVANEX.COM does it: under a temporary name and renamed, then the
    answer looked for at each tick of the DOS clock."""
    start = time.perf_counter()
    name = ask(queue, folder, tail, serial)
    answer = os.path.join(queue, name + ".ANS")
    while not os.path.exists(answer):
        if bridge.poll() is not None or time.perf_counter() - start > 60:
            sys.exit("the bridge did not answer")
        time.sleep(DOS_TICK_SECONDS)
    with open(answer, "rb") as taken:
        if b"\r\nEND exit 0\r\n" not in taken.read():
            sys.exit("the bridge's answer is not a run of the door")
    os.remove(answer)
    os.remove(os.path.join(queue, name + ".WAI"))
    return time.perf_counter() - start


def peak_kib(pid):
    """A running process's peak resident memory so far, in KiB."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


# The door of the flood: it waits until its folder's "paused" is removed.
FLOOD_DOOR = """#!/bin/sh
: >paused
while [ -e paused ]; do sleep 0.5; done
echo done
"""


def measure_flood(build, scratch):
    """The bridge's processor time and peak memory while it runs as many
    doors as it may, each of which waits, with BRIDGE_FLOOD_REQUESTS more
    requests waiting their turn; then every request answered in turn."""
    board = os.path.join(scratch, "flood-board")
    queue = os.path.join(scratch, "flood-queue")
    bin_folder = os.path.join(scratch, "flood-bin")
    for folder in (queue, bin_folder):
        os.makedirs(folder)
    shutil.copy(os.path.join(build, "orvanex-bridge"), bin_folder)
    door = os.path.join(bin_folder, "orvanex")
    write(door, FLOOD_DOOR.encode())
    os.chmod(door, 0o755)
    nodes = ["N%d" % n for n in range(BRIDGE_FLOOD_REQUESTS + 32)]
    for node in nodes:
        os.makedirs(os.path.join(board, node))
    for serial, node in enumerate(nodes):
        ask(queue, "C:\\" + node, "", serial)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "ORVANEX_DRIVE_C": board}
    bridge = subprocess.Popen([os.path.join(bin_folder, "orvanex-bridge"), queue], env=env,
                              stderr=subprocess.DEVNULL)
    try:
        paused = lambda: sum(os.path.exists(os.path.join(board, node, "paused")) for node in nodes)
        deadline = time.perf_counter() + 60
        while paused() < 32:
            if bridge.poll() is not None or time.perf_counter() > deadline:
                sys.exit("the flood's doors did not start")
            time.sleep(0.1)
        before = process_cpu_seconds(bridge.pid)
        time.sleep(BRIDGE_FLOOD_SECONDS)
        cpu = process_cpu_seconds(bridge.pid) - before
        memory = peak_kib(bridge.pid)
        waiting = len([name for name in os.listdir(queue) if name.endswith(".REQ")])
    finally:
        bridge.terminate()
        for node in nodes:
            try:
                os.remove(os.path.join(board, node, "paused"))
            except FileNotFoundError:
                pass
        bridge.wait()
    return {"cpu": cpu, "memory": memory, "waiting": waiting}


def measure_bridge(build, scratch, runs):
    """The sample board's packet mode through the bridge and run directly,
    alternately; and the bridge's processor time while it idles."""
    sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "board")
    board = os.path.join(scratch, "bridge-board")
    queue = os.path.join(scratch, "bridge-queue")
    os.makedirs(queue)
    for part in ("PCB", "NODE", "BIN", "WORK"):
        shutil.copytree(os.path.join(sample, part), os.path.join(board, part))
    shutil.copytree(os.path.join(sample, "WORK"), os.path.join(scratch, "bridge-work"))
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "ORVANEX_DRIVE_C": board,
           "ORVANEX_CFG": os.path.join(board, "BIN", "orvanex.CFG")}

    def prepare():
        shutil.rmtree(os.path.join(board, "WORK"))
        shutil.copytree(os.path.join(scratch, "bridge-work"), os.path.join(board, "WORK"))

    bridge = subprocess.Popen([os.path.join(build, "orvanex-bridge"), queue], env=env)
    try:
        time.sleep(0.2)
        node = os.path.join(board, "NODE")
        direct, bridged = [], []
        for serial in range(runs):
            prepare()
            direct.append(run_once([os.path.join(build, "orvanex"), "C:\\WORK\\", "C:\\WORK\\FILES.LST"],
                                   node, env))
            prepare()
            bridged.append(bridge_round_trip(bridge, queue, "C:\\NODE", "C:\\WORK\\ C:\\WORK\\FILES.LST",
                                             serial + 1))
        before = process_cpu_seconds(bridge.pid)
        time.sleep(BRIDGE_IDLE_SECONDS)
        idle = process_cpu_seconds(bridge.pid) - before
    finally:
        bridge.terminate()
        bridge.wait()
    return {"direct": median(direct), "bridged": median(bridged), "idle": idle}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--keep", action="store_true")
    # On the disk, not in a memory file system, where a sync costs nothing.
    parser.add_argument("--scratch", default=None,
                        help="the folder to work in (default: the build folder)")
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, "orvanex"))
    rng = random.Random(1993)
    scratch = tempfile.mkdtemp(prefix="orvanex-bench-", dir=os.path.abspath(args.scratch or args.build))
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    results = []
    try:
        bin_dir = os.path.join(scratch, "bin")
        os.makedirs(bin_dir)
        shutil.copy(program, os.path.join(bin_dir, "orvanex"))
        binary = os.path.join(bin_dir, "orvanex")
        config = os.path.join(bin_dir, "orvanex.CFG")

        # Reply mode: 32767 blocks, then 64 MiB.
        node = os.path.join(scratch, "reply")
        write(os.path.join(node, "PCBOARD.DAT"), pcboard_dat(99))
        write(os.path.join(node, "PCBOARD.SYS"), pcboard_sys())
        write(os.path.join(node, "USERS.SYS.orig"), users_sys(100, selected=range(0, 100, 3)))
        write(os.path.join(node, "CNAMES.@@@"), names_file(100, 400))
        write(os.path.join(node, "report.orig"), crlf(["Added Conference 3 ", "Dropped Conference 60 "]))
        write(config, crlf(["Bench", "555", "", ""]))
        reply_cases = [("no control", "none", READ_ONLY), ("spread", "spread", SAFE_REPLACE),
                       ("last only", "last", SAFE_REPLACE)]
        for size, blocks in (("4 MiB", 32767), ("64 MiB", 64 * 1024 * 1024 // 128)):
            for label, controls, floor in reply_cases:
                original = os.path.join(node, "upload.MSG")
                write(original, reply_file(blocks, rng, controls))
                reply = os.path.join(node, "WORK", "BENCH.MSG")
                os.makedirs(os.path.dirname(reply), exist_ok=True)

                # Both sides start from the same upload, put back untimed.
                def prepare():
                    shutil.copyfile(original, reply)
                    shutil.copyfile(os.path.join(node, "USERS.SYS.orig"), os.path.join(node, "USERS.SYS"))
                    for leftover in ("WORK/copy.MSG", "ORVANEX.TXT", "users.copy", "report.copy"):
                        if os.path.exists(os.path.join(node, leftover)):
                            os.remove(os.path.join(node, leftover))

                results.append(measure("reply, %s, %s" % (label, size), [binary, "WORK", "LIST", "/I"],
                                       floor, prepare, node, env, args.runs))

        # Packet mode: every option, 4096 conferences, 200 bulletins of 64 KiB.
        node = os.path.join(scratch, "packet")
        conferences = 4096
        write(os.path.join(node, "PCBOARD.DAT"), pcboard_dat(conferences - 1))
        write(os.path.join(node, "PCBOARD.SYS"), pcboard_sys())
        write(os.path.join(node, "USERS.SYS"), users_sys(conferences))
        write(os.path.join(node, "CNAMES.@@@"), names_file(conferences, 400, "SCREENS\\NEWS", "SCREENS\\BLT.LST"))
        screens = ["WELCOME", "NEWS", "GOODBYE"]
        for screen in screens:
            write(os.path.join(node, "SCREENS", screen), bytes(rng.getrandbits(8) for _ in range(4096)))
        bulletin_list = b""
        for k in range(1, 201):
            write(os.path.join(node, "SCREENS", "BLT%d" % k), os.urandom(65536))
            bulletin_list += field("SCREENS\\BLT%d" % k, 30)
        write(os.path.join(node, "SCREENS", "BLT.LST"), bulletin_list)
        control = crlf(["BENCH BBS", "", "", "SYSOP", "0,BENCH", "12-22-2026,16:49:07", "CALLER", "", "0", "0",
                        str(conferences - 1)]
                       + [x for k in range(conferences) for x in (str(k), "CONF %d" % k)]
                       + ["WELCOME", "NEWS", "GOODBYE"])
        sources = [os.path.join("SCREENS", s) for s in screens] + \
                  [os.path.join("SCREENS", "BLT%d" % k) for k in range(1, 201)]

        def prepare_packet():
            work = os.path.join(node, "WORK")
            shutil.rmtree(work, ignore_errors=True)
            write(os.path.join(work, "CONTROL.DAT"), control)
            for k in range(1, 201):  # bulletins are newer than the last call
                os.utime(os.path.join(node, "SCREENS", "BLT%d" % k))
            os.utime(os.path.join(node, "SCREENS", "NEWS"))

        packet_config = crlf(["Bench", "555", "CDWNFGB", "FY" * 100])
        write(config, packet_config)
        results.append(measure("packet", [binary, "WORK", "WORK\\FILES.LST"],
                               ["sh", "-c", " ".join(["cp", "-p"] + sources + ["WORK"]) + " && " +
                                CONTROL_REPLACE], prepare_packet, node, env, args.runs))

        # The conference table: 32767 conferences of 700 bytes.
        node = os.path.join(scratch, "table")
        write(os.path.join(node, "PCBOARD.DAT"), pcboard_dat(32766))
        write(os.path.join(node, "PCBOARD.SYS"), pcboard_sys())
        write(os.path.join(node, "USERS.SYS"), users_sys(32767))
        write(os.path.join(node, "CNAMES.@@@"), names_file(32767, 700))
        write(config, crlf(["Bench", "555", "", ""]))
        results.append(measure("conference table", [binary],
                               ["cat", "CNAMES.@@@"], lambda: None, node, env, args.runs))

        bridge = measure_bridge(os.path.abspath(args.build), scratch, args.runs)
        flood = measure_flood(os.path.abspath(args.build), scratch)
    finally:
        if args.keep:
            print("inputs kept in", scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)

    print("%-28s %12s %12s %7s %8s %10s" % ("case", "orvanex ms", "floor ms", "ratio", "target", "peak KiB"))
    failed = False
    for r in results:
        target = TARGETS.get(r["name"])
        ok = (target is None or r["ratio"] <= target) and r["memory"] < MEMORY_LIMIT_KIB
        failed |= not ok
        print("%-28s %12.2f %12.2f %7.2f %8s %10d %s" % (
            r["name"], r["program"] * 1000, r["floor"] * 1000, r["ratio"],
            "%.2f" % target if target else "-", r["memory"], "" if ok else "OVER"))
    memory = {r["name"]: r["memory"] for r in results}
    for label in ("no control", "spread", "last only"):
        small, large = memory["reply, %s, 4 MiB" % label], memory["reply, %s, 64 MiB" % label]
        spread = abs(large - small) / small
        ok = spread <= MEMORY_SPREAD
        failed |= not ok
        print("peak memory, reply %s: 4 MiB %d KiB, 64 MiB %d KiB, %.1f%% apart %s" % (
            label, small, large, 100 * spread, "" if ok else "OVER"))
    added = bridge["bridged"] - bridge["direct"]
    ok = added <= BRIDGE_ADDED_SECONDS
    failed |= not ok
    print("bridge round trip, sample board packet mode: %.1f ms, run directly %.1f ms, %.1f ms added "
          "(at most %d ms; ORVANEX.COM's look at each DOS clock tick included) %s" % (
              bridge["bridged"] * 1000, bridge["direct"] * 1000, added * 1000,
              BRIDGE_ADDED_SECONDS * 1000, "" if ok else "OVER"))
    ok = bridge["idle"] <= BRIDGE_IDLE_CPU_SECONDS
    failed |= not ok
    print("bridge idle: %.3f processor seconds in %.0f s of waiting (at most %.2f) %s" % (
        bridge["idle"], BRIDGE_IDLE_SECONDS, BRIDGE_IDLE_CPU_SECONDS, "" if ok else "OVER"))
    ok = flood["cpu"] <= BRIDGE_FLOOD_CPU_SECONDS * BRIDGE_FLOOD_SECONDS / 60 and \
        flood["memory"] < BRIDGE_MEMORY_LIMIT_KIB
    failed |= not ok
    print("bridge flood: %d requests waiting behind 32 running doors, %.3f processor seconds in %.0f s "
          "(at most %.2f), peak memory %d KiB (under %d) %s" % (
              flood["waiting"], flood["cpu"], BRIDGE_FLOOD_SECONDS,
              BRIDGE_FLOOD_CPU_SECONDS * BRIDGE_FLOOD_SECONDS / 60, flood["memory"], BRIDGE_MEMORY_LIMIT_KIB,
              "" if ok else "OVER"))
    print("(median of %d runs each, run alternately; floors: cat > /dev/null for a reply without control "
          "messages, cp + sync + mv + sync otherwise, cp -p and CONTROL.DAT replaced so for packet mode, "
          "cat for the table; peak memory limit %d KiB)"
          % (args.runs, MEMORY_LIMIT_KIB))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
