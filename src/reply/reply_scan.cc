#include "reply/reply_scan.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/read_window.h"
#include "platform/text_file.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {
namespace {

constexpr std::size_t kPieceSize = 256 * 1024;  // the file moves in pieces of this size
constexpr std::string_view kReportFile = "ORVANEX.TXT";

std::string Field(const unsigned char* block, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(block) + offset, width);
}

std::int64_t BlockOffset(std::int64_t number) { return (number - 1) * std::int64_t{kBlockSize}; }

// Appends to the temporary reply file, a piece at a time.
struct BlockWriter {
  const host::File* File = nullptr;
  std::vector<unsigned char> Pending;
  std::int64_t Offset = 0;
  bool Failed = false;
};

void Flush(BlockWriter& writer) {
  if (writer.Pending.empty()) return;
  const std::int64_t put =
      host::WriteAt(*writer.File, writer.Offset, writer.Pending.data(), writer.Pending.size());
  if (put != static_cast<std::int64_t>(writer.Pending.size())) writer.Failed = true;
  writer.Offset += static_cast<std::int64_t>(writer.Pending.size());
  writer.Pending.clear();
}

void Write(BlockWriter& writer, const unsigned char* bytes, std::size_t size) {
  if (writer.Pending.size() + size > kPieceSize) Flush(writer);
  writer.Pending.insert(writer.Pending.end(), bytes, bytes + size);
}

// Copies blocks `first` to `last` of the reply file unchanged.
void CopyBlocks(host::ReadWindow& reader, BlockWriter& writer, std::int64_t first,
                std::int64_t last) {
  std::int64_t offset = BlockOffset(first);
  const std::int64_t end = BlockOffset(last + 1);
  while (offset < end) {
    std::size_t available = 0;
    const unsigned char* bytes =
        host::View(reader, offset, static_cast<std::size_t>(end - offset), available);
    available -= available % kBlockSize;
    if (bytes == nullptr || available == 0) {
      writer.Failed = true;  // the file shrank under us: the copy is not whole
      return;
    }
    Write(writer, bytes, available);
    offset += static_cast<std::int64_t>(available);
  }
}

// The block count a header that cannot be read gets: it ends the walk.
constexpr std::int64_t kUnreadable = std::numeric_limits<std::int64_t>::min();

MessageHeader ReadHeaderAt(host::ReadWindow& reader, std::int64_t number,
                           std::array<unsigned char, kBlockSize>& block);

// Acts on an ADD or DROP. A conference outside the table or outside the
// selection bit field has no flag to consult and no bit to change: nothing
// happens, and nothing is reported.
void ApplyRequest(const MessageHeader& header, const ConferenceTable& table, BitField& selectedBits,
                  host::TextWriter& report) {
  const std::int64_t k = header.Conference;
  if (k < 0 || k >= static_cast<std::int64_t>(table.Entries.size())) return;
  if (!table.Entries[static_cast<std::size_t>(k)].Accessible) return;
  const bool add = header.Request == "ADD";
  if (!add && header.Request != "DROP") return;
  if (!SetBit(selectedBits, k, add)) return;
  host::WriteLine(report, (add ? "Added Conference" : "Dropped Conference") + PrintedNumber(k));
}

}  // namespace

MessageHeader ReadMessageHeader(const unsigned char* block) {
  MessageHeader header;
  header.Addressee = UpperCase(TrimBoth(Field(block, kToOffset, kToWidth)));
  header.Request = UpperCase(TrimBoth(Field(block, kSubjectOffset, kSubjectWidth)));
  header.Conference =
      ReadInteger(Field(block, kMsgNumberOffset, kMsgNumberWidth), std::string_view(" \0", 2));
  header.BlockCount =
      ReadInteger(Field(block, kBlockCountOffset, kBlockCountWidth), std::string_view(" \0", 2));
  return header;
}

namespace {

MessageHeader ReadHeaderAt(host::ReadWindow& reader, std::int64_t number,
                           std::array<unsigned char, kBlockSize>& block) {
  if (host::ReadThrough(reader, BlockOffset(number), block.data(), kBlockSize) !=
      std::int64_t{kBlockSize}) {
    return MessageHeader{{}, {}, 0, kUnreadable};
  }
  return ReadMessageHeader(block.data());
}

}  // namespace

bool IsControlMessage(const MessageHeader& header) {
  return header.Addressee == "ORVANEX" || header.Addressee == "PCBOARD";
}

namespace {

// What the scan writes once it has met a control message: the temporary reply
// file and the report.
struct ScanOutput {
  host::File Temp;
  BlockWriter Writer;
  host::TextWriter Report;
};

// Starts the output at the first control message, which stands at block
// `current`: creates the temporary reply file and the report, and writes block
// 1 and the ordinary messages before it (read again), renumbered from 1.
void StartOutput(std::optional<ScanOutput>& output, host::ReadWindow& reader,
                 const ReplyScanResult& result, std::int64_t current) {
  output.emplace(ScanOutput{host::CreateFile(result.TempReplyPath), BlockWriter{}, {}});
  output->Writer.File = &output->Temp;
  output->Writer.Failed = !output->Temp.IsOpen();
  output->Writer.Pending.reserve(kPieceSize);
  output->Report = host::CreateTextFile(kReportFile);

  BlockWriter& writer = output->Writer;
  CopyBlocks(reader, writer, 1, 1);
  std::uint16_t kept = 0;
  for (std::int64_t block = 2; block < current && !writer.Failed;) {
    std::array<unsigned char, kBlockSize> header;
    const MessageHeader fields = ReadHeaderAt(reader, block, header);
    // Every message here was whole when it was first read: anything else
    // means the file changed under us, and the copy is not to be trusted.
    if (fields.BlockCount < 1 || fields.BlockCount > current - block) {
      writer.Failed = true;
      break;
    }
    PutU16(&header[kLogicalNumberOffset], ++kept);
    Write(writer, header.data(), kBlockSize);
    CopyBlocks(reader, writer, block + 1, block + fields.BlockCount - 1);
    block += fields.BlockCount;
  }
}

}  // namespace

ReplyScanResult ScanReplyFile(std::string_view workDirectory, std::string_view packetName,
                              const ConferenceTable& table, BitField& selectedBits) {
  ReplyScanResult result;
  result.ReplyFilePath = std::string(workDirectory) + std::string(packetName) + ".MSG";
  result.TempReplyPath = ChangeExtension(result.ReplyFilePath, "!!!");

  host::PrintLine();
  host::PrintLine("Processing " + result.ReplyFilePath + " ... ");

  // A missing reply file is created empty, and said so.
  host::File reply = host::OpenForReadWrite(result.ReplyFilePath);
  if (!reply.IsOpen()) {
    host::ReportCannotOpen(result.ReplyFilePath, reply);
    reply = host::OpenOrCreate(result.ReplyFilePath);
  }

  const std::int64_t size = host::FileSize(reply);
  const std::int64_t blockCount = size > 0 ? size / std::int64_t{kBlockSize} : 0;
  host::ReadWindow reader = host::MakeReadWindow(reply, kPieceSize);

  // Most replies hold no control message and change nothing: until the first
  // one, the scan only reads.
  std::optional<ScanOutput> output;
  std::uint16_t keptCount = 0;
  std::int64_t current = 2;
  while (current <= blockCount) {
    std::array<unsigned char, kBlockSize> headerBlock;
    const MessageHeader header = ReadHeaderAt(reader, current, headerBlock);
    if (header.BlockCount == kUnreadable) {
      if (output) output->Writer.Failed = true;
      break;
    }
    // A damaged header gives no way to the next message: keep everything from
    // it to the end of the file as it stands.
    if (header.BlockCount < 1) {
      if (output) CopyBlocks(reader, output->Writer, current, blockCount);
      break;
    }
    // A message that reaches past the end of the file ends the walk with the
    // blocks that exist.
    const std::int64_t last =
        header.BlockCount > blockCount - current ? blockCount : current + header.BlockCount - 1;

    if (IsControlMessage(header)) {
      if (!output) StartOutput(output, reader, result, current);
      result.ChangesMade = true;
      ApplyRequest(header, table, selectedBits, output->Report);
    } else {
      ++keptCount;
      if (output) {
        PutU16(&headerBlock[kLogicalNumberOffset], keptCount);
        Write(output->Writer, headerBlock.data(), kBlockSize);
        CopyBlocks(reader, output->Writer, current + 1, last);
      }
    }
    current = last + 1;
  }

  if (output) {
    Flush(output->Writer);
    host::CloseTextFile(output->Report);
    result.CopyComplete = output->Temp.Close() && !output->Writer.Failed;
  }
  return result;
}

}  // namespace orvanex
