// A reply file, message by message, and what reply mode does with each.

#include <vector>

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "packet/packet_plan.h"
#include "reply/refusal.h"
#include "reply/reply_scan.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

using qwk_header::kBlockSize;

// One message as the walk meets it.
struct WalkedMessage {
  std::int64_t Block = 0;  // its header block
  std::string Header;      // the header block's bytes
  MessageHeader Fields;
  bool Damaged = false;      // a block count below 1: the walk keeps the rest as it is
  bool ReachesPast = false;  // its blocks reach past the end of the file
};

// The walk of the reply's whole blocks, from block 2: each message's header
// gives the way to the next; a damaged one, or one that reaches past the end,
// ends the walk. The one place this view walks the reply.
std::vector<WalkedMessage> WalkReply(const host::File& reply, std::int64_t blocks) {
  std::vector<WalkedMessage> messages;
  for (std::int64_t current = 2; current <= blocks;) {
    WalkedMessage message;
    message.Block = current;
    message.Header.assign(kBlockSize, ' ');
    host::ReadAt(reply, (current - 1) * std::int64_t{kBlockSize}, message.Header.data(),
                 message.Header.size());
    message.Fields = ReadMessageHeader(reinterpret_cast<const unsigned char*>(message.Header.data()));
    std::int64_t length = message.Fields.BlockCount;
    message.Damaged = length < 1;
    if (message.Damaged) length = blocks - current + 1;
    message.ReachesPast = length > blocks - current + 1;
    messages.push_back(std::move(message));
    if (length > blocks - current) break;
    current += length;
  }
  return messages;
}

std::string FieldText(const std::string& block, std::size_t offset, std::size_t width) {
  return TrimBoth(std::string_view(block).substr(offset, width));
}

}  // namespace

int InspectReply(const std::string& name, const std::optional<std::string>& nodeFolder, bool json) {
  const host::File reply = host::OpenForReading(name);
  if (!reply.IsOpen()) return FileError("reply file", name, reply);
  std::optional<Node> node;
  if (nodeFolder) {
    int code = kDone;
    node = LoadNode(nodeFolder, code);
    if (!node) return code;
  }
  // Without the conference names file reply mode leaves every control
  // message in the reply.
  const bool noNames = node && !ConferenceNamesProblem(node->Config, node->Names).empty();
  const std::int64_t size = host::FileSize(reply);
  const std::int64_t blocks = size / std::int64_t{kBlockSize};
  const std::int64_t rest = size % std::int64_t{kBlockSize};
  if (rest != 0) {
    Warn(name + ": " + std::to_string(size) + " bytes, not a whole number of " +
         std::to_string(kBlockSize) + "-byte blocks; the last " + std::to_string(rest) +
         " are not read");
  }
  std::string first(kBlockSize, ' ');
  if (blocks >= 1) host::ReadAt(reply, 0, first.data(), first.size());
  Report report;
  report.Summary = {Number("bytes", size), Number("blocks", blocks),
                    Text("packet header", blocks >= 1 ? TrimRight(first.substr(0, 8)) : "")};
  if (rest != 0) report.Summary.push_back(Number("ignored bytes", rest));

  RowList list{"messages", {}};
  std::int64_t kept = 0;
  for (const WalkedMessage& message : WalkReply(reply, blocks)) {
    const MessageHeader& header = message.Fields;
    const bool control = !message.Damaged && IsControlMessage(header);
    const bool request = header.Request == "ADD" || header.Request == "DROP";
    std::string kind = "ordinary";
    std::string action;
    if (message.Damaged) {
      kind = "damaged";
      action = "damaged length: kept unchanged with all that follows";
    } else if (control && noNames) {
      kind = "control";
      action = "control: left in the reply (no conference names file)";
    } else if (control) {
      kind = "control";
      action = request ? "control: " + header.Request + " conference " +
                             std::to_string(header.Conference) + " if the caller may use it; removed"
                       : "control: no request; removed";
    } else {
      action = "kept as message " + std::to_string(++kept);
    }
    if (message.ReachesPast) action += " (reaches past the end of the file)";
    Record row = {
        Number("block", message.Block), Number("conference", header.Conference),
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
        why = noNames ? "no conference names file: left in the reply"
                      : RequestRefusal(header, node->Table, node->User, node->Names,
                                       node->Config.HighestConference);
      }
      row.push_back(control ? Flag("applies", why.empty()) : Null("applies"));
      row.push_back(why.empty() ? Null("why not") : Text("why not", why));
    }
    row.push_back(Text("action", action));
    list.Rows.push_back(std::move(row));
  }
  report.Lists.push_back(std::move(list));
  PrintReport(report, json);
  return kDone;
}

}  // namespace orvanex::inspect
