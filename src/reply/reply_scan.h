// The reply scan: walks the caller's uploaded reply file once, copies the
// ordinary messages renumbered into a temporary reply file, and takes out the
// control messages, acting on each ADD or DROP for a conference the caller
// may use.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "io/read_window.h"
#include "io/text_file.h"
#include "platform/host.h"
#include "user/conference_table.h"
#include "user/user_file.h"

namespace orvanex {

namespace qwk_header {

// A reply file is a run of 128-byte blocks: block 1 is the packet header,
// then each message is a header block followed by its text blocks.
constexpr std::size_t kBlockSize = 128;
// Fields of a message header block (offsets from the block's start).
constexpr std::size_t kMsgNumberOffset = 1;  // 7 bytes: the conference, as decimal text
constexpr std::size_t kMsgNumberWidth = 7;
constexpr std::size_t kToOffset = 21;  // 25 bytes
constexpr std::size_t kToWidth = 25;
constexpr std::size_t kSubjectOffset = 71;  // 25 bytes
constexpr std::size_t kSubjectWidth = 25;
constexpr std::size_t kBlockCountOffset = 116;  // 6 bytes: blocks of the message, header included
constexpr std::size_t kBlockCountWidth = 6;
constexpr std::size_t kLogicalNumberOffset = 125;  // u16: 1, 2, ... in the copy

static_assert(kMsgNumberOffset + kMsgNumberWidth <= kToOffset &&
                  kToOffset + kToWidth <= kSubjectOffset &&
                  kSubjectOffset + kSubjectWidth <= kBlockCountOffset &&
                  kBlockCountOffset + kBlockCountWidth <= kLogicalNumberOffset &&
                  kLogicalNumberOffset + 2 <= kBlockSize,
              "the header's fields lie in order inside its block");

}  // namespace qwk_header

/// What a message header block says, as the scan reads it.
struct MessageHeader {
  std::string Addressee;    // To, trimmed of blanks and NUL bytes at both ends, upper-cased
  std::string Request;      // Subject, the same way
  std::int64_t Conference;  // MsgNumber as a decimal number
  std::int64_t BlockCount;  // BlockCount as a decimal number
};

MessageHeader ReadMessageHeader(const unsigned char* block);

/// The block count of a header block the file does not hold whole: it ends
/// the walk.
constexpr std::int64_t kUnreadableHeader = std::numeric_limits<std::int64_t>::min();

/// What the walk needs of every header block; most are read no further.
struct HeaderGlance {
  unsigned char* Block = nullptr;  // in the window, until it moves; null when unreadable
  std::int64_t BlockCount = kUnreadableHeader;
  bool Control = false;  // addressed to ORVANEX or PCBOARD
};

/// The header block `number` (block 1 is the packet header) of the reply
/// read through `window`, as the door's walk and the inspect tool read it.
HeaderGlance GlanceAtHeader(io::ReadWindow& window, std::int64_t number);

/// An ADD or a DROP: the requests reply mode acts on.
bool IsRequest(const MessageHeader& header);

/// What reply mode does with the request of a control message, checked in
/// this order: a subject other than ADD or DROP, a conference outside the
/// table, one the caller may not use, or one outside the selection bit field
/// of `selectionBytes` bytes leave the selection as it is; else it is acted
/// on.
enum class RequestOutcome { Acted, NoRequest, UnknownConference, NotAccessible, OutsideSelection };
RequestOutcome DecideRequest(const MessageHeader& header, const ConferenceTable& table,
                             std::size_t selectionBytes);

/// The report of the changes, in the current folder (the node's).
constexpr std::string_view kReportFile = "ORVANEX.TXT";
/// The report while it is written; it becomes ORVANEX.TXT once USERS.SYS
/// holds the changes it reports.
constexpr std::string_view kReportTempFile = "ORVANEX.$$$";

/// What the scan may do with what it finds.
enum class ReplyScanMode {
  Filter,      // take the control messages out into a temporary reply file and report them
  ReadOnly,    // act on them in memory only: USERS.SYS cannot take the changes
  LeaveAlone,  // touch nothing: without the conference names file no request can be judged
};

/// What reply mode may do with the control messages: leave them all in the
/// reply without the conference names file (`namesKnown` false), act on them
/// in memory only when USERS.SYS did not fit its header as it was read (its
/// Misfit), else filter them out.
ReplyScanMode ScanModeFor(bool namesKnown, const UserDoorFile& user);

/// True when the scan in `mode` takes the control messages out of the reply
/// (Filter); in the other modes the reply keeps them as uploaded.
bool TakesOutControlMessages(ReplyScanMode mode);

/// What reply mode does with one control message: whether it leaves the
/// reply, and what its request does to the caller's selection.
struct ControlMessageDecision {
  bool TakenOut = false;  // TakesOutControlMessages
  bool Judged = false;    // its request is decided; not without the conference names file
  RequestOutcome Request = RequestOutcome::NoRequest;  // DecideRequest, when judged
};

/// The decision on the control message `header` in `mode`, for a caller
/// whose selection bit field holds `selectionBytes` bytes: the scan acts on
/// it, the log and the inspect tool show it.
ControlMessageDecision DecideControlMessage(const MessageHeader& header, ReplyScanMode mode,
                                            const ConferenceTable& table,
                                            std::size_t selectionBytes);

/// True when reply mode stores the message's request in USERS.SYS: it is
/// taken out of the reply and acted on.
bool Applies(const ControlMessageDecision& decision);

/// A control message the scan met, and what it decided for it.
struct ScannedRequest {
  MessageHeader Header;
  ControlMessageDecision Decision;
};

struct ReplyScanResult {
  bool ChangesMade = false;   // at least one control message was found
  bool CopyComplete = false;  // the temporary reply file is whole and on the disk
  std::string ReplyFilePath;
  std::string TempReplyPath;
  io::TextWriter Report;       // the report (kReportTempFile), open until it is stored
  std::int64_t KeptCount = 0;  // ordinary messages met
  // The control messages met, in order, for the log: the first
  // kRecordedRequests of them, and how many there were.
  std::vector<ScannedRequest> Requests;
  std::int64_t RequestCount = 0;
  // The reads of the reply file and its size: done, or the system's error of
  // the one that failed. Nothing the scan found may then be stored: the reply
  // stays as uploaded.
  host::Status Read;
};

/// How many control messages a scan keeps for the log; a reply may hold far
/// more, and the door's memory must not grow with the file.
constexpr std::size_t kRecordedRequests = 100;

/// The words of the warning for a reply file of `size` bytes that does not
/// end at a whole 128-byte block, or the empty text when it does.
std::string ReplyFileMisfit(std::int64_t size);

/// The caller's reply file: `workDirectory` + `packetName` + ".MSG".
std::string ReplyFilePathOf(std::string_view workDirectory, std::string_view packetName);

/// The reply file is ReplyFilePathOf(workDirectory, packetName); the
/// temporary reply file has the extension "!!!", and the report of the
/// changes goes to ORVANEX.$$$ in the current folder. `selectedBits` changes
/// in memory only. The temporary reply file is synced before the scan
/// returns; the report is left open in the result. A read of the reply file
/// that fails is said on standard error, kept in Read, and leaves no
/// temporary reply file. Prints nothing.
ReplyScanResult ScanReplyFile(const host::Context& cx, std::string_view workDirectory,
                              std::string_view packetName, const ConferenceTable& table,
                              BitField& selectedBits, ReplyScanMode mode = ReplyScanMode::Filter);

}  // namespace orvanex
