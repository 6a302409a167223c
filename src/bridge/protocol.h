// The queue protocol between ORVANEX.COM (dos/orvanex.asm) and the bridge:
// its names, texts and limits, in this one place. The DOS side states the
// same values in its own source; a test reads that source and checks it
// against these.
//
// NAME is the CRC-32 of the node's folder as DOS gives it ("C:\PCB\NODE1"),
// in 8 upper-case hex digits, so that each node has its own names. Every
// text line ends with CR LF.
//
// ORVANEX.COM, for one run of the door (each file it writes in the queue it
// makes new, after deleting whatever had the name: a link put there is
// removed, never written through; when a name cannot be made new it says it
// cannot write a request and ends):
//  1. writes NAME.WAI, the line "ORVANEX WAITING NAME-STAMP", and keeps it
//     open while it waits, writing it again through that handle (the same
//     bytes, from the start, then a commit) at least every
//     kHeartbeatSeconds, so that the file's time tells the bridge that the
//     caller still waits;
//  2. writes the request as NAME.TMP, reads it back to check that it reached
//     the disk whole, and renames it NAME.REQ:
//         ORVANEX REQUEST
//         ID NAME-STAMP          (STAMP: 8 hex digits, new for every request)
//         WAIT SECONDS           (how long ORVANEX.COM waits for the answer)
//         FOLDER X:\FOLDER       (the node's folder)
//         TAIL<command tail>     (verbatim, its leading blank included)
//  3. waits for NAME.ANS whose first line is "ORVANEX ANSWER NAME-STAMP";
//     the header ends at the first blank line, within kMaxAnswerHeaderBytes
//     of the start; the bytes after it are the console, printed as they are;
//  4. when the wait ends with no answer, deletes NAME.REQ: done, the door did
//     not run; when that fails, the bridge has taken the request and the
//     answer is waited for kTakenWaitSeconds more, at whose end it deletes
//     NAME.REQ once more: the bridge puts a request it refused back there
//     when it could not write the answer, and then the door did not run;
//  5. at the end deletes NAME.ANS, and closes and deletes NAME.WAI.
//
// The bridge takes a request by renaming NAME.REQ to NAME.RUN (and syncing
// the folder) before it reads it, so that a request taken back never runs
// and one taken never runs twice; it runs the door only while NAME.WAI is
// fresh; it writes the answer as NAME.ATM, created new, synced and renamed
// NAME.ANS, and only then deletes NAME.RUN. A door running holds its node's
// lock until it ends: a lock on the node's host folder itself, or where that
// cannot be had (Windows, some shares) the lock file NODE.LCK (NODE: the
// CRC-32 of the folder's identity),
// so that a bridge started after another one was killed starts no second
// door beside it. BRIDGE.LCK, held by the running bridge, keeps a second
// bridge off the queue.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvanex::bridge {

// Texts.
constexpr std::string_view kRequestLine = "ORVANEX REQUEST";
constexpr std::string_view kIdKeyword = "ID ";
constexpr std::string_view kWaitKeyword = "WAIT ";
constexpr std::string_view kFolderKeyword = "FOLDER ";
constexpr std::string_view kTailKeyword = "TAIL";
constexpr std::string_view kAnswerLine = "ORVANEX ANSWER ";
constexpr std::string_view kWaitingLine = "ORVANEX WAITING ";

// Names: 8 hex digits and these.
constexpr std::string_view kTemporaryRequest = ".TMP";
constexpr std::string_view kRequest = ".REQ";
constexpr std::string_view kWaiting = ".WAI";
constexpr std::string_view kTaken = ".RUN";
constexpr std::string_view kTemporaryAnswer = ".ATM";
constexpr std::string_view kAnswer = ".ANS";
constexpr std::string_view kNodeLock = ".LCK";
constexpr std::string_view kBridgeLock = "BRIDGE.LCK";

// Limits.
/// The most bytes a request may hold: its five lines with the longest node
/// folder and command tail DOS has, and room to spare.
constexpr std::size_t kMaxRequestBytes = 512;
/// The most bytes of an answer's header, its closing blank line included.
constexpr std::size_t kMaxAnswerHeaderBytes = 512;
/// DOS's limits: a command tail of 126 bytes, a folder of 64 after "X:\".
constexpr std::size_t kMaxTailBytes = 126;
constexpr std::size_t kMaxFolderBytes = 67;
/// ORVANEX.COM's wait when ORVANEX_WAIT does not give one.
constexpr int kDefaultWaitSeconds = 60;
/// How much longer ORVANEX.COM waits once the bridge took its request.
constexpr int kTakenWaitSeconds = 600;
/// ORVANEX.COM writes NAME.WAI again at least this often while it waits.
constexpr int kHeartbeatSeconds = 2;
/// A NAME.WAI unchanged this long says that its caller no longer waits.
constexpr int kAskerGoneSeconds = 10;

}  // namespace orvanex::bridge
