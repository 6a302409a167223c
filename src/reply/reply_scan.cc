#include "reply/reply_scan.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "io/read_window.h"
#include "io/text_file.h"
#include "platform/host.h"
#include "reply/reply_walk.h"
#include "util/little_endian.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {

using namespace qwk_header;
namespace {

constexpr std::size_t kPieceSize = 256 * 1024;  // the file moves in pieces of this size

constexpr std::string_view kNumberPadding(" \0", 2);  // skipped before a number

bool IsPadding(char c) { return c == ' ' || c == '\0'; }

// The field without the blanks and NUL bytes at its ends, as a view.
std::string_view TrimmedView(std::string_view field) {
  while (!field.empty() && IsPadding(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsPadding(field.back())) field.remove_suffix(1);
  return field;
}

bool IsControlAddressee(std::string_view to) {
  const std::string_view name = TrimmedView(to);
  return EqualIgnoringAsciiCase(name, "ORVANEX") || EqualIgnoringAsciiCase(name, "PCBOARD");
}

std::int64_t BlockOffset(std::int64_t number) { return (number - 1) * std::int64_t{kBlockSize}; }

// Writes the temporary reply file straight from the reply file's read window:
// blocks are handed over as bytes of the window, and while they lie one after
// another there they make one span, written in one go before the window moves
// on (see ViewBlocks). The first failure (of the file's create, a write, the
// sync or the close, or a copy found not whole) is kept; once there is one,
// nothing more is written.
class BlockWriter {
 public:
  BlockWriter() = default;
  explicit BlockWriter(const host::File& file) : file_(&file) {}

  /// Done while nothing has failed; else the first failure: the system's
  /// error, -1 when it gave none.
  host::Status Written() const { return failure_; }

  /// The first failure in the words of the cannot-write line; empty while
  /// there is none.
  const std::string& FailureReason() const { return reason_; }

  /// Keeps `failure` and its words, when it is the first.
  void Fail(host::Status failure, std::string reason);

 private:
  friend void Flush(const host::Context& cx, BlockWriter& writer);
  friend void Write(const host::Context& cx, BlockWriter& writer, const unsigned char* bytes,
                    std::size_t size);

  const host::File* file_ = nullptr;
  const unsigned char* span_ = nullptr;  // bytes of the window not yet written
  std::size_t span_size_ = 0;
  std::int64_t offset_ = 0;  // where the span goes in the temporary reply file
  host::Status failure_;     // the first failure: the system's error, -1 when it gave none
  std::string reason_;       // its words
};

void BlockWriter::Fail(host::Status failure, std::string reason) {
  if (!failure_.Ok()) return;
  failure_ = host::Status::Failed(failure.Error);  // a failure, whatever it was given as
  reason_ = std::move(reason);
}

constexpr std::string_view kChangedWhileRead = "the reply file changed while it was read";

// A copy found not whole: no failure of the system.
void FailChangedWhileRead(BlockWriter& writer) {
  writer.Fail(host::Status::Failed(-1), std::string(kChangedWhileRead));
}

// Writes out the span.
void Flush(const host::Context& cx, BlockWriter& writer) {
  if (writer.span_size_ == 0) return;
  if (writer.Written()) {
    const host::IoResult put =
        host::WriteAt(*writer.file_, writer.offset_, writer.span_, writer.span_size_);
    if (!put || *put != static_cast<std::int64_t>(writer.span_size_)) {
      writer.Fail(host::Status::Failed(put.Error),
                  host::ShortWriteText(cx, put.ValueOr(0), writer.span_size_, put.Error));
    }
  }
  // The copy is renamed over the upload at the end, and a file system may
  // write it out then: its pieces start on their way to the disk as they go.
  if (writer.Written()) host::StartWriteBack(*writer.file_, writer.offset_, writer.span_size_);
  writer.offset_ += static_cast<std::int64_t>(writer.span_size_);
  writer.span_ = nullptr;
  writer.span_size_ = 0;
}

// Hands `size` bytes of the window to the writer: they join the span when
// they follow it there, else the span is written out and they start a new one.
void Write(const host::Context& cx, BlockWriter& writer, const unsigned char* bytes,
           std::size_t size) {
  if (writer.span_size_ > 0 && writer.span_ + writer.span_size_ == bytes) {
    writer.span_size_ += size;
    return;
  }
  Flush(cx, writer);
  writer.span_ = bytes;
  writer.span_size_ = size;
}

// The bytes at `offset` through the window. When the window must read to
// give them, the writer's span of it goes out first.
unsigned char* ViewBlocks(const host::Context& cx, io::ReadWindow& reader, BlockWriter* writer,
                          std::int64_t offset, std::size_t size, std::size_t& available) {
  if (writer != nullptr && !io::Holds(reader, offset)) Flush(cx, *writer);
  return io::View(reader, offset, size, available);
}

// Copies blocks `first` to `last` of the reply file unchanged.
void CopyBlocks(const host::Context& cx, io::ReadWindow& reader, BlockWriter& writer,
                std::int64_t first, std::int64_t last) {
  std::int64_t offset = BlockOffset(first);
  const std::int64_t end = BlockOffset(last + 1);
  while (offset < end) {
    std::size_t available = 0;
    const unsigned char* bytes =
        ViewBlocks(cx, reader, &writer, offset, static_cast<std::size_t>(end - offset), available);
    available -= available % kBlockSize;
    if (bytes == nullptr || available == 0) {
      FailChangedWhileRead(writer);  // it shrank: the copy is not whole
      return;
    }
    Write(cx, writer, bytes, available);
    offset += static_cast<std::int64_t>(available);
  }
}

HeaderGlance ReadHeaderAt(const host::Context& cx, io::ReadWindow& reader, BlockWriter* writer,
                          std::int64_t number) {
  if (writer != nullptr && !io::Holds(reader, BlockOffset(number))) Flush(cx, *writer);
  return GlanceAtHeader(reader, number);
}

// Numbers a kept message's header (in the window) and hands it to the writer.
void WriteKeptHeader(const host::Context& cx, BlockWriter& writer, unsigned char* header,
                     std::uint16_t number) {
  PutU16(&header[kLogicalNumberOffset], number);
  Write(cx, writer, header, kBlockSize);
}

// Acts on an ADD or DROP that DecideRequest lets through (Acted), and
// reports the change.
void ApplyRequest(const host::Context& cx, const MessageHeader& header, BitField& selectedBits,
                  io::TextWriter* report) {
  const std::int64_t k = header.Conference;
  const bool add = header.Request == "ADD";
  if (!SetBit(selectedBits, k, add)) return;
  if (report != nullptr) {
    io::WriteLine(cx, *report,
                  (add ? "Added Conference" : "Dropped Conference") + PrintedNumber(k));
  }
}

}  // namespace

HeaderGlance GlanceAtHeader(io::ReadWindow& window, std::int64_t number) {
  std::size_t available = 0;
  unsigned char* block = io::View(window, BlockOffset(number), kBlockSize, available);
  if (block == nullptr || available < kBlockSize) return HeaderGlance{};
  HeaderGlance glance;
  glance.Block = block;
  glance.BlockCount =
      ReadInteger(FixedField(block, kBlockCountOffset, kBlockCountWidth), kNumberPadding);
  glance.Control = IsControlAddressee(FixedField(block, kToOffset, kToWidth));
  return glance;
}

MessageHeader ReadMessageHeader(const unsigned char* block) {
  MessageHeader header;
  header.Addressee = UpperCase(TrimmedView(FixedField(block, kToOffset, kToWidth)));
  header.Request = UpperCase(TrimmedView(FixedField(block, kSubjectOffset, kSubjectWidth)));
  header.Conference =
      ReadInteger(FixedField(block, kMsgNumberOffset, kMsgNumberWidth), kNumberPadding);
  header.BlockCount =
      ReadInteger(FixedField(block, kBlockCountOffset, kBlockCountWidth), kNumberPadding);
  return header;
}

bool IsRequest(const MessageHeader& header) {
  return header.Request == "ADD" || header.Request == "DROP";
}

RequestOutcome DecideRequest(const MessageHeader& header, const ConferenceTable& table,
                             std::size_t selectionBytes) {
  if (!IsRequest(header)) return RequestOutcome::NoRequest;
  const std::int64_t k = header.Conference;
  if (k < 0 || k >= static_cast<std::int64_t>(table.Entries.size())) {
    return RequestOutcome::UnknownConference;
  }
  if (!table.Entries[static_cast<std::size_t>(k)].Access.MayUse()) {
    return RequestOutcome::NotAccessible;
  }
  if (k >= static_cast<std::int64_t>(selectionBytes) * 8) return RequestOutcome::OutsideSelection;
  return RequestOutcome::Acted;
}

namespace {

// What the scan writes once it has met a control message: the temporary reply
// file and the report.
struct ScanOutput {
  host::File Temp;
  BlockWriter Writer;
  io::TextWriter Report;
};

// Starts the output at the first control message, which stands at block
// `current`: creates the temporary reply file and the report, and writes block
// 1 and the ordinary messages before it (read again), renumbered from 1.
void StartOutput(const host::Context& cx, std::optional<ScanOutput>& output, io::ReadWindow& reader,
                 const ReplyScanResult& result, std::int64_t current) {
  output.emplace();
  output->Temp = host::CreateFile(cx, result.TempReplyPath);
  output->Writer = BlockWriter(output->Temp);
  if (!output->Temp.IsOpen()) {
    output->Writer.Fail(host::Status::Failed(output->Temp.Error),
                        host::CreateFailureText(cx, result.TempReplyPath, output->Temp));
  }
  output->Report = io::CreateTextFile(cx, kReportTempFile);

  BlockWriter& writer = output->Writer;
  CopyBlocks(cx, reader, writer, 1, 1);
  // The same walk again, over the blocks before the control message.
  std::uint16_t kept = 0;
  for (ReplyWalk walk = StartWalk(BlockOffset(current));
       HasNextMessage(walk) && writer.Written();) {
    const HeaderGlance header = ReadHeaderAt(cx, reader, &writer, walk.Current);
    const WalkStep step = TakeMessage(walk, header.BlockCount);
    // Every message here was whole when it was first read: anything else
    // means the file changed under us, and the copy is not to be trusted.
    if (step.Damaged || step.ReachesPast) {
      FailChangedWhileRead(writer);
      break;
    }
    WriteKeptHeader(cx, writer, header.Block, ++kept);
    CopyBlocks(cx, reader, writer, step.First + 1, step.Last);
  }
}

// Ends the temporary reply file with the reply file's bytes after its last
// whole block, unchanged (the end of a message cut short, say), writes it
// out to the disk and closes it; a copy that is not whole is deleted.
bool FinishOutput(const host::Context& cx, ScanOutput& output, io::ReadWindow& reader,
                  const ReplyScanResult& result, std::int64_t size) {
  BlockWriter& writer = output.Writer;
  const std::int64_t whole = size - size % std::int64_t{kBlockSize};
  if (writer.Written() && size > whole) {
    std::size_t available = 0;
    const unsigned char* bytes =
        ViewBlocks(cx, reader, &writer, whole, static_cast<std::size_t>(size - whole), available);
    if (bytes == nullptr || static_cast<std::int64_t>(available) != size - whole) {
      FailChangedWhileRead(writer);
    } else {
      Write(cx, writer, bytes, available);
    }
  }
  Flush(cx, writer);
  if (writer.Written()) {
    if (const host::Status synced = host::SyncFile(output.Temp); !synced) {
      writer.Fail(synced, host::ErrorText(cx, synced.Error));
    }
  }
  if (output.Temp.IsOpen()) {
    if (const host::Status closed = output.Temp.Close(); !closed) {
      writer.Fail(closed, host::ErrorText(cx, closed.Error));
    }
  }
  if (writer.Written() && result.Read) return true;
  // A copy cut short by a failed read is no failure to write it: the read
  // is what is said.
  if (result.Read) host::ReportCannotWrite(cx, result.TempReplyPath, writer.FailureReason());
  (void)host::DeleteFile(cx, result.TempReplyPath);  // a scratch copy: best effort
  return false;
}

}  // namespace

ReplyScanMode ScanModeFor(bool namesKnown, const UserDoorFile& user) {
  if (!namesKnown) return ReplyScanMode::LeaveAlone;
  if (!user.Misfit.empty()) return ReplyScanMode::ReadOnly;
  return ReplyScanMode::Filter;
}

bool TakesOutControlMessages(ReplyScanMode mode) { return mode == ReplyScanMode::Filter; }

ControlMessageDecision DecideControlMessage(const MessageHeader& header, ReplyScanMode mode,
                                            const ConferenceTable& table,
                                            std::size_t selectionBytes) {
  ControlMessageDecision decision;
  decision.TakenOut = TakesOutControlMessages(mode);
  // Without the names file no request can be judged.
  decision.Judged = mode != ReplyScanMode::LeaveAlone;
  if (decision.Judged) decision.Request = DecideRequest(header, table, selectionBytes);
  return decision;
}

bool Applies(const ControlMessageDecision& decision) {
  return decision.TakenOut && decision.Judged && decision.Request == RequestOutcome::Acted;
}

std::string ReplyFileMisfit(std::int64_t size) {
  const std::int64_t rest = size > 0 ? size % std::int64_t{kBlockSize} : 0;
  if (rest == 0) return {};
  return "holds " + std::to_string(size) + " bytes, not a whole number of " +
         std::to_string(kBlockSize) + "-byte blocks; the last " + std::to_string(rest) +
         " bytes are kept";
}

std::string ReplyFilePathOf(std::string_view workDirectory, std::string_view packetName) {
  return std::string(workDirectory) + std::string(packetName) + ".MSG";
}

ReplyScanResult ScanReplyFile(const host::Context& cx, std::string_view workDirectory,
                              std::string_view packetName, const ConferenceTable& table,
                              BitField& selectedBits, ReplyScanMode mode) {
  ReplyScanResult result;
  result.ReplyFilePath = ReplyFilePathOf(workDirectory, packetName);
  result.TempReplyPath = ChangeExtension(result.ReplyFilePath, "!!!");
  if (mode == ReplyScanMode::LeaveAlone) return result;

  // A missing reply file is created empty, and said so.
  host::File reply = host::OpenForReadWrite(cx, result.ReplyFilePath);
  if (!reply.IsOpen()) {
    host::ReportCannotOpen(cx, result.ReplyFilePath, reply);
    reply = host::OpenOrCreate(cx, result.ReplyFilePath);
  }

  const host::IoResult fileSize = host::FileSize(reply);
  // A reply that could not be opened or made at all is sized -1.
  const std::int64_t size = fileSize.ValueOr(-1);
  if (!fileSize && reply.IsOpen()) {
    result.Read = host::Status::Failed(fileSize.Error);
    host::ReportCannotRead(cx, result.ReplyFilePath, reply, result.Read.Error);
    return result;
  }
  if (const std::string misfit = ReplyFileMisfit(size); !misfit.empty()) {
    host::Say(cx, "warning: " + result.ReplyFilePath + " (" +
                      host::AbsoluteHostPath(cx, reply.Path).Text() + ") " + misfit);
  }
  io::ReadWindow reader = io::MakeReadWindow(reply, kPieceSize);

  // Most replies hold no control message and change nothing: until the first
  // one, the scan only reads.
  std::optional<ScanOutput> output;
  std::int64_t keptCount = 0;
  ReplyWalk walk = StartWalk(size);
  while (HasNextMessage(walk)) {
    const HeaderGlance header =
        ReadHeaderAt(cx, reader, output ? &output->Writer : nullptr, walk.Current);
    if (header.BlockCount == kUnreadableHeader) {
      if (output) FailChangedWhileRead(output->Writer);
      break;
    }
    const WalkStep step = TakeMessage(walk, header.BlockCount);
    // A damaged header gives no way to the next message: keep everything from
    // it to the end of the file as it stands.
    if (step.Damaged) {
      if (output) CopyBlocks(cx, reader, output->Writer, step.First, step.Last);
      break;
    }
    if (header.Control) {
      // Read before the first one starts the output, which moves the window.
      const MessageHeader request = ReadMessageHeader(header.Block);
      const ControlMessageDecision decision =
          DecideControlMessage(request, mode, table, selectedBits.size());
      if (!output && decision.TakenOut) StartOutput(cx, output, reader, result, step.First);
      result.ChangesMade = true;
      if (decision.Request == RequestOutcome::Acted) {
        ApplyRequest(cx, request, selectedBits, output ? &output->Report : nullptr);
      }
      if (result.Requests.size() < kRecordedRequests) {
        result.Requests.push_back({request, decision});
      }
      ++result.RequestCount;
    } else {
      ++keptCount;
      if (output) {
        // The header's logical number is 16 bits wide.
        WriteKeptHeader(cx, output->Writer, header.Block, static_cast<std::uint16_t>(keptCount));
        CopyBlocks(cx, reader, output->Writer, step.First + 1, step.Last);
      }
    }
  }

  result.KeptCount = keptCount;
  if (!reader.Read) {
    result.Read = reader.Read;
    host::ReportCannotRead(cx, result.ReplyFilePath, reply, result.Read.Error);
  }
  if (output) {
    result.CopyComplete = FinishOutput(cx, *output, reader, result, size);
    result.Report = std::move(output->Report);
  }
  return result;
}

}  // namespace orvanex
