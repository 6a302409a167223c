// A reply file, message by message, and what reply mode does with each.

#include <vector>

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "io/read_window.h"
#include "reply/refusal.h"
#include "reply/reply_scan.h"
#include "reply/reply_walk.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

using qwk_header::kBlockSize;

// The reply's messages lie one after another: read them in pieces.
constexpr std::size_t kReplyViewWindow = 64 * 1024;

// One message as the door's walk meets it.
struct WalkedMessage {
  WalkStep Step;
  bool Unreadable = false;  // the header block cannot be read: the walk ends there
  bool Control = false;
  std::string Header;  // the header block's bytes
  MessageHeader Fields;
  int ReadError = 0;  // the header could not be read: the system's error
};

// The next message of the walk, its header read as the door reads it.
WalkedMessage NextMessage(io::ReadWindow& window, ReplyWalk& walk) {
  WalkedMessage message;
  const HeaderGlance glance = GlanceAtHeader(window, walk.Current);
  message.Header.assign(kBlockSize, ' ');
  if (glance.Block == nullptr) {
    message.ReadError = window.Error;
    message.Unreadable = true;
    message.Step.First = walk.Current;
    message.Step.Last = walk.BlockCount;
    walk.Ended = true;
  } else {
    message.Header.assign(reinterpret_cast<const char*>(glance.Block), kBlockSize);
    message.Step = TakeMessage(walk, glance.BlockCount);
    message.Control = !message.Step.Damaged && glance.Control;
  }
  message.Fields = ReadMessageHeader(reinterpret_cast<const unsigned char*>(message.Header.data()));
  return message;
}

std::string FieldText(const std::string& block, std::size_t offset, std::size_t width) {
  return TrimBoth(std::string_view(block).substr(offset, width));
}

}  // namespace

int InspectReply(const host::Context& cx, const std::string& name,
                 const std::optional<std::string>& nodeFolder, bool json) {
  const host::File reply = host::OpenForReading(cx, name);
  if (!reply.IsOpen()) return FileError(cx, "reply file", name, reply);
  std::optional<Node> node;
  if (nodeFolder) {
    int code = kDone;
    node = LoadNode(cx, nodeFolder, code);
    if (!node) return code;
  }
  // Reply mode's own choice: without the conference names file, or with a
  // USERS.SYS that cannot take the changes, every control message stays in
  // the reply.
  const ReplyScanMode mode =
      node ? ScanModeFor(ConferenceNamesProblem(cx, node->Config, node->Names, node->Table).empty(),
                         node->User)
           : ReplyScanMode::Filter;
  const bool noNames = mode == ReplyScanMode::LeaveAlone;
  const bool leftInReply = mode != ReplyScanMode::Filter;
  const std::string misfit = node ? node->User.Misfit : std::string();
  const host::IoResult size = host::FileSize(reply);
  // A reply that cannot be read is left as uploaded by the door: there is
  // nothing to show of it.
  if (size.Failed()) {
    host::ReportCannotRead(cx, name, reply, size.Error);
    return kFileError;
  }
  const std::int64_t blocks = size.Bytes / std::int64_t{kBlockSize};
  const std::int64_t rest = size.Bytes % std::int64_t{kBlockSize};
  // The door keeps those bytes at the end of the reply, and says so the same way.
  if (const std::string tail = ReplyFileMisfit(size); !tail.empty()) Warn(cx, name + " " + tail);
  std::string first(kBlockSize, ' ');
  if (blocks >= 1) {
    if (const host::IoResult got = host::ReadAt(reply, 0, first.data(), first.size());
        got.Failed()) {
      host::ReportCannotRead(cx, name, reply, got.Error);
      return kFileError;
    }
  }
  Report report;
  report.Summary = {Number("bytes", size), Number("blocks", blocks),
                    Text("packet header", blocks >= 1 ? TrimRight(first.substr(0, 8)) : "")};
  if (rest != 0) report.Summary.push_back(Number("bytes after the last block", rest));

  RowList list{"messages", {}};
  std::int64_t kept = 0;
  io::ReadWindow window = io::MakeReadWindow(reply, kReplyViewWindow);
  for (ReplyWalk walk = StartWalk(size); HasNextMessage(walk);) {
    const WalkedMessage message = NextMessage(window, walk);
    if (message.ReadError != 0) {
      host::ReportCannotRead(cx, name, reply, message.ReadError);
      return kFileError;
    }
    const MessageHeader& header = message.Fields;
    const bool control = message.Control;
    const bool request = header.Request == "ADD" || header.Request == "DROP";
    std::string kind = "ordinary";
    std::string action;
    if (message.Unreadable) {
      kind = "unreadable";
      action = "header cannot be read: the walk ends here";
    } else if (message.Step.Damaged) {
      kind = "damaged";
      action = "damaged length: kept unchanged with all that follows";
    } else if (control && leftInReply) {
      kind = "control";
      action = noNames ? "control: left in the reply (no conference names file)"
                       : "control: left in the reply (USERS.SYS does not fit its header)";
    } else if (control) {
      kind = "control";
      action = request
                   ? "control: " + header.Request + " conference " +
                         std::to_string(header.Conference) + " if the caller may use it; removed"
                   : "control: no request; removed";
    } else {
      action = "kept as message " + std::to_string(++kept);
    }
    if (message.Step.ReachesPast) action += " (reaches past the end of the file)";
    Record row = {
        Number("block", message.Step.First), Number("conference", header.Conference),
        Text("to", FieldText(message.Header, qwk_header::kToOffset, qwk_header::kToWidth)),
        Text("subject",
             FieldText(message.Header, qwk_header::kSubjectOffset, qwk_header::kSubjectWidth)),
        Number("blocks", header.BlockCount)};
    if (json) {
      row.push_back(Text("kind", kind));
      row.push_back(control && request ? Text("request", header.Request) : Null("request"));
    }
    if (node) {
      // Only a control message is acted on or refused.
      std::string why;
      if (control) {
        if (noNames) {
          why = "no conference names file: left in the reply";
        } else if (!misfit.empty()) {
          why = "USERS.SYS does not fit its header: " + misfit + ": left in the reply";
        } else {
          why = RequestRefusal(cx, header, node->Table, node->User, node->Names,
                               node->Config.HighestConference);
        }
      }
      row.push_back(control ? Flag("applies", why.empty()) : Null("applies"));
      row.push_back(why.empty() ? Null("why not") : Text("why not", why));
    }
    row.push_back(Text("action", action));
    list.Rows.push_back(std::move(row));
  }
  report.Lists.push_back(std::move(list));
  PrintReport(cx, report, json);
  return kDone;
}

}  // namespace orvanex::inspect
