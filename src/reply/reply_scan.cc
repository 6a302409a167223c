#include "reply/reply_scan.h"

#include <array>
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
  const host::File& File;
  std::vector<unsigned char> Pending;
  std::int64_t Offset = 0;
  bool Failed = false;
};

void Flush(BlockWriter& writer) {
  if (writer.Pending.empty()) return;
  const std::int64_t put =
      host::WriteAt(writer.File, writer.Offset, writer.Pending.data(), writer.Pending.size());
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

bool IsControlMessage(const MessageHeader& header) {
  return header.Addressee == "ORVANEX" || header.Addressee == "PCBOARD";
}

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
  host::File temp = host::CreateFile(result.TempReplyPath);
  host::TextWriter report = host::CreateTextFile(kReportFile);

  const std::int64_t size = host::FileSize(reply);
  const std::int64_t blockCount = size > 0 ? size / std::int64_t{kBlockSize} : 0;
  host::ReadWindow reader = host::MakeReadWindow(reply, kPieceSize);
  BlockWriter writer{temp, {}, 0, !temp.IsOpen()};
  writer.Pending.reserve(kPieceSize);

  // Block 1, the packet header, is carried over unchanged.
  CopyBlocks(reader, writer, 1, blockCount < 1 ? 0 : 1);

  std::uint16_t keptCount = 0;
  std::int64_t current = 2;
  while (current <= blockCount) {
    std::array<unsigned char, kBlockSize> headerBlock;
    if (host::ReadThrough(reader, BlockOffset(current), headerBlock.data(), kBlockSize) !=
        std::int64_t{kBlockSize}) {
      writer.Failed = true;
      break;
    }
    const MessageHeader header = ReadMessageHeader(headerBlock.data());

    // A damaged header gives no way to the next message: keep everything from
    // it to the end of the file as it stands.
    if (header.BlockCount < 1) {
      CopyBlocks(reader, writer, current, blockCount);
      break;
    }
    // A message that reaches past the end of the file ends the walk with the
    // blocks that exist.
    const std::int64_t last =
        header.BlockCount > blockCount - current ? blockCount : current + header.BlockCount - 1;

    if (IsControlMessage(header)) {
      result.ChangesMade = true;
      ApplyRequest(header, table, selectedBits, report);
    } else {
      ++keptCount;
      PutU16(&headerBlock[kLogicalNumberOffset], keptCount);
      Write(writer, headerBlock.data(), kBlockSize);
      CopyBlocks(reader, writer, current + 1, last);
    }
    current = last + 1;
  }

  Flush(writer);
  host::CloseTextFile(report);
  result.CopyComplete = temp.Close() && !writer.Failed;
  return result;
}

}  // namespace orvanex
