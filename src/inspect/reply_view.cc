// A reply file, message by message, and what reply mode does with each.

#include <utility>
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
  host::Status HeaderRead;  // the read of the header: done, or the system's error
};

// The next message of the walk, its header read as the door reads it.
WalkedMessage NextMessage(io::ReadWindow& window, ReplyWalk& walk) {
  WalkedMessage message;
  const HeaderGlance glance = GlanceAtHeader(window, walk.Current);
  message.Header.assign(kBlockSize, ' ');
  if (glance.Block == nullptr) {
    message.HeaderRead = window.Read;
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

// What reply mode does with the control messages, as the node's files decide.
struct ControlRule {
  const Node* Board = nullptr;  // none given: only the messages are shown
  ReplyScanMode Mode = ReplyScanMode::Filter;
};

// Reply mode's own choice of what it may do with the control messages.
ControlRule RuleOf(const host::Context& cx, const std::optional<Node>& node) {
  if (!node) return {};
  return {&*node,
          ScanModeFor(ConferenceNamesProblem(cx, node->Config, node->Names, node->Table).empty(),
                      node->User)};
}

// Why the reply keeps its control messages in `mode`, which takes none out.
std::string LeftInReplyWhy(ReplyScanMode mode) {
  return mode == ReplyScanMode::LeaveAlone ? "no conference names file"
                                           : "USERS.SYS does not fit its header";
}

// A message's kind, and what reply mode does with it.
struct Outcome {
  std::string Kind;
  std::string Action;
};

// `kept` counts the messages kept so far, this one too when it is kept.
Outcome OutcomeOf(const WalkedMessage& message, const ControlRule& rule, std::int64_t& kept) {
  const MessageHeader& header = message.Fields;
  Outcome outcome;
  if (message.Unreadable) {
    outcome = {"unreadable", "header cannot be read: the walk ends here"};
  } else if (message.Step.Damaged) {
    outcome = {"damaged", "damaged length: kept unchanged with all that follows"};
  } else if (message.Control && !TakesOutControlMessages(rule.Mode)) {
    outcome = {"control", "control: left in the reply (" + LeftInReplyWhy(rule.Mode) + ")"};
  } else if (message.Control) {
    outcome = {"control", IsRequest(header) ? "control: " + header.Request + " conference " +
                                                  std::to_string(header.Conference) +
                                                  " if the caller may use it; removed"
                                            : "control: no request; removed"};
  } else {
    outcome = {"ordinary", "kept as message " + std::to_string(++kept)};
  }
  if (message.Step.ReachesPast) outcome.Action += " (reaches past the end of the file)";
  return outcome;
}

// Why reply mode does not apply a control message of the node's caller, as
// the scan decides it: empty when it does.
std::string WhyNotApplied(const MessageHeader& header, const ControlMessageDecision& decision,
                          const ControlRule& rule) {
  const Node& node = *rule.Board;
  if (decision.TakenOut) return RefusalWords(decision.Request, header, node.Table, node.User);
  if (rule.Mode == ReplyScanMode::LeaveAlone)
    return LeftInReplyWhy(rule.Mode) + ": left in the reply";
  return LeftInReplyWhy(rule.Mode) + ": " + node.User.Misfit + ": left in the reply";
}

// A message's row: its header's fields, its kind, and with the node whether
// reply mode acts on it; then what becomes of it.
Record MessageRow(const WalkedMessage& message, const ControlRule& rule, std::int64_t& kept) {
  const MessageHeader& header = message.Fields;
  const bool control = message.Control;
  const Outcome outcome = OutcomeOf(message, rule, kept);
  Record row = {
      Number("block", message.Step.First),
      Number("conference", header.Conference),
      Text("to", FieldText(message.Header, qwk_header::kToOffset, qwk_header::kToWidth)),
      Text("subject",
           FieldText(message.Header, qwk_header::kSubjectOffset, qwk_header::kSubjectWidth)),
      Number("blocks", header.BlockCount),
      JsonOnly(Text("kind", outcome.Kind)),
      JsonOnly(control && IsRequest(header) ? Text("request", header.Request) : Null("request"))};
  if (rule.Board && control) {
    // The scan's own decision on the message, and its words.
    const ControlMessageDecision decision = DecideControlMessage(
        header, rule.Mode, rule.Board->Table, rule.Board->User.SelectedBits.size());
    const std::string why = WhyNotApplied(header, decision, rule);
    row.push_back(Flag("applies", Applies(decision)));
    row.push_back(why.empty() ? Null("why not") : Text("why not", why));
  } else if (rule.Board) {
    // Only a control message is acted on or refused.
    row.push_back(Null("applies"));
    row.push_back(Null("why not"));
  }
  row.push_back(Text("action", outcome.Action));
  return row;
}

// The reply's size and its packet header, and the bytes after its last
// block.
Record ReplySummary(std::int64_t size, const std::string& first) {
  const std::int64_t blocks = size / std::int64_t{kBlockSize};
  const std::int64_t rest = size % std::int64_t{kBlockSize};
  Record summary = {Number("bytes", size), Number("blocks", blocks),
                    Text("packet header", blocks >= 1 ? TrimRight(first.substr(0, 8)) : "")};
  if (rest != 0) summary.push_back(Number("bytes after the last block", rest));
  return summary;
}

// The first block, the packet header, of a reply of at least one block; all
// spaces for a shorter one. False when it cannot be read, which is said.
bool ReadFirstBlock(const host::Context& cx, const std::string& name, const host::File& reply,
                    std::int64_t bytes, std::string& first) {
  first.assign(kBlockSize, ' ');
  if (bytes < std::int64_t{kBlockSize}) return true;
  const host::IoResult got = host::ReadAt(reply, 0, first.data(), first.size());
  if (got) return true;
  host::ReportCannotRead(cx, name, reply, got.Error);
  return false;
}

// The messages as the door's walk meets them. False when a header cannot be
// read, which is said.
bool AddMessages(const host::Context& cx, const std::string& name, const host::File& reply,
                 std::int64_t size, const ControlRule& rule, RowList& list) {
  std::int64_t kept = 0;
  io::ReadWindow window = io::MakeReadWindow(reply, kReplyViewWindow);
  for (ReplyWalk walk = StartWalk(size); HasNextMessage(walk);) {
    const WalkedMessage message = NextMessage(window, walk);
    if (!message.HeaderRead) {
      host::ReportCannotRead(cx, name, reply, message.HeaderRead.Error);
      return false;
    }
    list.Rows.push_back(MessageRow(message, rule, kept));
  }
  return true;
}

}  // namespace

int InspectReply(const host::Context& cx, const std::string& name,
                 const std::optional<std::string>& nodeFolder, Report& report) {
  const host::File reply = host::OpenForReading(cx, name);
  if (!reply.IsOpen()) return FileError(cx, "reply file", name, reply);
  std::optional<Node> node;
  if (nodeFolder) {
    LoadedNode loaded = LoadNode(cx, nodeFolder);
    if (!loaded.Found) return loaded.ExitCode;
    node = std::move(loaded.Found);
  }
  const host::IoResult sized = host::FileSize(reply);
  // A reply that cannot be read is left as uploaded by the door: there is
  // nothing to show of it.
  if (!sized) {
    host::ReportCannotRead(cx, name, reply, sized.Error);
    return kFileError;
  }
  const std::int64_t size = *sized;
  // The door keeps those bytes at the end of the reply, and says so the same way.
  if (const std::string tail = ReplyFileMisfit(size); !tail.empty()) Warn(cx, name + " " + tail);
  std::string first;
  if (!ReadFirstBlock(cx, name, reply, size, first)) return kFileError;
  report.Summary = ReplySummary(size, first);
  RowList list{"messages", {}};
  if (!AddMessages(cx, name, reply, size, RuleOf(cx, node), list)) return kFileError;
  report.Lists.push_back(std::move(list));
  return kDone;
}

}  // namespace orvanex::inspect
