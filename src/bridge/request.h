// The bridge's requests and answers: what ORVANEX.COM writes into the queue
// folder and what it reads back (bridge/protocol.h describes the exchange).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/protocol.h"

namespace orvanex::bridge {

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

/// True for a name of the queue's: 8 hex digits and `extension` (".REQ"),
/// either case.
bool IsQueueName(std::string_view name, std::string_view extension);

/// True for the name of a request: 8 hex digits and ".REQ", either case.
bool IsRequestName(std::string_view name);

/// True for any name the bridge or ORVANEX.COM gives a file of the queue.
bool IsProtocolName(std::string_view name);

/// The name of the node folder `folder`'s files in the queue, as ORVANEX.COM
/// derives it: the CRC-32 of its bytes, in 8 upper-case hex digits.
std::string StemOfFolder(std::string_view folder);

/// Why the request found as `stem`.REQ cannot be for the node folder
/// `folder` (its name is not the one ORVANEX.COM gives that folder's
/// requests), or the empty text when it can.
std::string NameRefusal(std::string_view stem, std::string_view folder);

/// The bytes of NAME.WAI while the caller of request `id` waits.
std::string WaitingText(std::string_view id);

/// How long an answer no one took, or a request half written by a DOS side
/// that ended, stays before the bridge removes it.
constexpr int kLeftoverSeconds = 600;

/// True for the queue's own names that may be left over: 8 hex digits and
/// ".ANS", ".TMP", ".ATM", ".WAI" or ".OUT", either case (an answer no one
/// took, a request its DOS side never finished, the waiting mark of a DOS
/// side that was ended, what a bridge ended abruptly left).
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

/// How the door's run for a request ended, for its answer.
struct DoorEnd {
  int ExitCode = 0;
  int Signal = 0;       // the signal that stopped it, else 0
  bool Cut = false;     // its console was longer than kMaxConsoleBytes
};

/// The most console bytes an answer carries; a longer console is cut.
constexpr std::size_t kMaxConsoleBytes = 1024 * 1024;

/// The answer to request `id` that the door ran for: its exit code and its
/// console output, byte for byte; a line after it when the console was cut
/// or a signal stopped the door.
std::string RanAnswer(std::string_view id, const DoorEnd& end, std::string_view console);

/// The answer to request `id` whose door was started by an earlier bridge,
/// which ended before it answered: `what` says what became of the door.
std::string LostAnswer(std::string_view id, std::string_view what);

/// The answer to request `id` whose door ended with `exitCode` but whose
/// console could not be read (for `why`): a line that says so in its place.
std::string UnreadConsoleAnswer(std::string_view id, int exitCode, std::string_view why);

/// The answer to a request the bridge did not run the door for, with `why`
/// as the one console line ORVANEX.COM prints (and, cut to fit the header's
/// limit, in the header).
std::string RefusedAnswer(std::string_view id, std::string_view why);

}  // namespace orvanex::bridge
