// The bridge's requests and answers: what ORVANEX.COM writes into the queue
// folder and what it reads back.
//
// A request, written as NAME.TMP and renamed to NAME.REQ (NAME: 8 hex
// digits, the CRC-32 of the node's folder, so that each node has its own),
// is lines ended with CR LF:
//     ORVANEX REQUEST
//     ID NAME-STAMP          (STAMP: 8 hex digits, new for every request)
//     WAIT SECONDS           (how long ORVANEX.COM waits for the answer)
//     FOLDER X:\FOLDER       (the node's folder, its current drive and folder)
//     TAIL<command tail>     (verbatim, its leading blank included)
// The answer, written as NAME.ATM and renamed to NAME.ANS, is the line
// "ORVANEX ANSWER ID", a line saying how the request ended, a blank line, and
// the bytes ORVANEX.COM prints on the board's console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanex::bridge {

/// The most bytes a request may hold: its five lines with the longest node
/// folder and command tail DOS has, and room to spare.
constexpr std::size_t kMaxRequestBytes = 512;

/// DOS's limits: a command tail of 126 bytes, a folder of 64 after "X:\".
constexpr std::size_t kMaxTailBytes = 126;
constexpr std::size_t kMaxFolderBytes = 67;

struct Request {
  std::string Id;
  int WaitSeconds = 0;
  std::string Folder;  // the node's folder, a DOS name
  std::string Tail;    // the command tail as DOS gave it
};

/// A request read from its file: the request, or why it cannot be served.
/// `Id` is the request's id whenever its ID line could be read, so that a
/// refusal can still be paired with it.
struct ParsedRequest {
  std::optional<Request> Value;
  std::string Id;
  std::string Refusal;
};

/// True for the name of a request: 8 hex digits and ".REQ", either case.
bool IsRequestName(std::string_view name);

/// How long an answer no one took, or a request half written by a DOS side
/// that ended, stays before the bridge removes it.
constexpr int kLeftoverSeconds = 600;

/// True for the queue's own names that may be left over: 8 hex digits and
/// ".ANS", ".TMP", ".ATM" or ".OUT", either case (an answer no one took, a
/// request its DOS side never finished, what a bridge ended abruptly left).
bool IsLeftoverName(std::string_view name);

/// True when the file `name` of the queue, last changed `ageSeconds` ago, is
/// a leftover to remove: a leftover name older than kLeftoverSeconds. Any
/// other file is never touched.
bool IsOldLeftover(std::string_view name, std::int64_t ageSeconds);

/// Reads the request in `bytes`, found as the file `stem`.REQ: its id must
/// begin with the stem.
ParsedRequest ParseRequest(std::string_view bytes, std::string_view stem);

/// Why the DOS folder `folder` cannot be a node's folder (a control byte in
/// it, not a drive, a colon and a backslash with DOS names after it, or a "."
/// or ".." in it),
/// or the empty text when it can.
std::string FolderRefusal(std::string_view folder);

/// Why the command tail `tail` cannot be given to the door, or the empty text
/// when it can: a word holding ".." (which climbs out of the folder it
/// names), or one that begins with "/" or "\" (a host path from the top, or
/// the top of a drive) but is not a DOS option, "/" and a letter such as
/// "/I". The door's names stay inside the drives this way, as the node
/// folder's do.
std::string TailRefusal(std::string_view tail);

/// Why a request written `ageSeconds` ago is stale (more than half of the
/// `waitSeconds` that ORVANEX.COM waits for it are gone, too little for the
/// door's run), or the empty text when it is not.
std::string StaleRefusal(std::int64_t ageSeconds, int waitSeconds);

/// The door's arguments: the words of the tail, split at blanks and tabs, as
/// the board's command line gives them to a DOS door.
std::vector<std::string> TailWords(std::string_view tail);

/// The answer to request `id` that the door ran for: its exit code and its
/// console output, byte for byte.
std::string RanAnswer(std::string_view id, int exitCode, std::string_view console);

/// The answer to request `id` whose door ended with `exitCode` but whose
/// console could not be read (for `why`): a line that says so in its place.
std::string UnreadConsoleAnswer(std::string_view id, int exitCode, std::string_view why);

/// The answer to a request the bridge did not run the door for, with `why`
/// as the one console line ORVANEX.COM prints.
std::string RefusedAnswer(std::string_view id, std::string_view why);

}  // namespace orvanex::bridge
