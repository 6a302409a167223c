#include "reply/reply_scan.h"

#include <array>
#include <vector>

#include "platform/host.h"
#include "platform/text_file.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {
namespace {

constexpr std::size_t kBlocksPerPiece = 512;  // the file moves in 64 KiB pieces
constexpr std::string_view kReportFile = "ORVANEX.TXT";

std::string Field(const unsigned char* block, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(block) + offset, width);
}

// Reads blocks of the reply file in ascending order, a piece at a time.
struct BlockReader {
  const host::File& File;
  std::vector<unsigned char> Piece = std::vector<unsigned char>(kBlocksPerPiece * kBlockSize);
  std::int64_t FirstBlock = 0;  // block number of the piece's first block
  std::int64_t Blocks = 0;      // whole blocks in the piece
};

// Block `number` (from 1) of the file, or null when it cannot be read.
const unsigned char* ReadBlock(BlockReader& reader, std::int64_t number) {
  if (number < reader.FirstBlock || number >= reader.FirstBlock + reader.Blocks) {
    const std::int64_t got = host::ReadAt(reader.File, (number - 1) * std::int64_t{kBlockSize},
                                          reader.Piece.data(), reader.Piece.size());
    reader.FirstBlock = number;
    reader.Blocks = got > 0 ? got / std::int64_t{kBlockSize} : 0;
    if (reader.Blocks == 0) return nullptr;
  }
  return reader.Piece.data() + (number - reader.FirstBlock) * std::int64_t{kBlockSize};
}

// Appends blocks to the temporary reply file, a piece at a time.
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

void WriteBlock(BlockWriter& writer, const unsigned char* block) {
  writer.Pending.insert(writer.Pending.end(), block, block + kBlockSize);
  if (writer.Pending.size() >= kBlocksPerPiece * kBlockSize) Flush(writer);
}

// Copies blocks `first` to `last` of the reply file unchanged.
void CopyBlocks(BlockReader& reader, BlockWriter& writer, std::int64_t first, std::int64_t last) {
  for (std::int64_t number = first; number <= last; ++number) {
    const unsigned char* block = ReadBlock(reader, number);
    if (block == nullptr) {
      writer.Failed = true;
      return;
    }
    WriteBlock(writer, block);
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

  const host::File reply = host::OpenOrCreate(result.ReplyFilePath);
  host::File temp = host::CreateFile(result.TempReplyPath);
  host::TextWriter report = host::CreateTextFile(kReportFile);

  const std::int64_t size = host::FileSize(reply);
  const std::int64_t blockCount = size > 0 ? size / std::int64_t{kBlockSize} : 0;
  BlockReader reader{reply};
  BlockWriter writer{temp, {}, 0, !temp.IsOpen()};

  // Block 1, the packet header, is carried over unchanged.
  CopyBlocks(reader, writer, 1, blockCount < 1 ? 0 : 1);

  std::uint16_t keptCount = 0;
  std::int64_t current = 2;
  while (current <= blockCount) {
    const unsigned char* block = ReadBlock(reader, current);
    if (block == nullptr) {
      writer.Failed = true;
      break;
    }
    std::array<unsigned char, kBlockSize> headerBlock;
    std::copy(block, block + kBlockSize, headerBlock.begin());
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
      WriteBlock(writer, headerBlock.data());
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
