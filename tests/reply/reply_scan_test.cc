/*
 * Checks how a reply file is scanned for control messages, against a node folder held in memory.
 * Scan puts the reply in place, runs ScanReplyFile and collects the console text, the temporary
 * reply and the report, while the selection changes in the bits the test passed in. Expected
 * copies are put together from ReplyFile, which gives the bytes as uploaded, and Kept, which gives
 * them renumbered. Without a control message no copy and no report are made, so many tests place
 * one in the reply just to make the copy visible. DecideControlMessage, the judgement on a single
 * control message, is also tested by itself.
 */
#include "reply/reply_scan.h"

#include <gtest/gtest.h>

#include "io/text_file.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/conference_tables.h"
#include "support/memory_host.h"
#include "support/test_context.h"
#include "util/text.h"

namespace orvanex {
namespace {

using testing::Message;
using testing::ReplyFile;

// A reply without messages is just the packet header, one block of 128 bytes.
const std::string kPacketHeader = ReplyFile({});

// A message as the temporary reply file holds it: renumbered.
std::string Kept(const Message& message, std::uint16_t number) {
  // ReplyFile puts a packet header first; cutting 128 bytes leaves the message alone. The number
  // then goes into bytes 125 and 126 of its header, low byte first: 11001 is 0x2AF9, stored as
  // 0xF9, 0x2A.
  std::string bytes = ReplyFile({message}).substr(128);
  bytes[125] = static_cast<char>(number & 0xFF);
  bytes[126] = static_cast<char>(number >> 8);
  return bytes;
}

// Conferences 0 to 19; all accessible but 5.
ConferenceTable TwentyConferences() {
  ConferenceTable table;
  // Twenty entries are more than a selection of two bytes can hold and fewer than one of three
  // bytes can. Tests choose the size of their bits to reach the one limit or the other.
  table.Entries.resize(20);
  for (auto& entry : table.Entries) entry.Access = testing::DecidedAccess(true);
  table.Entries[5].Access = testing::DecidedAccess(false);
  return table;
}

struct Scanned {
  ReplyScanResult Result;
  std::string Console;
  std::string Temp;
  std::string Report;
};

// A node folder in memory, with its work folder, and a context over it.
struct Node {
  Node() { Memory.MakeFolder("WORK"); }
  // A missing file reads as an empty one here. Where the difference matters, the tests ask
  // Memory.Exists as well.
  std::string Read(std::string_view name) const { return Memory.Get(name).value_or(""); }
  // Declared before Cx, which is built over it: members are initialized in the order of their
  // declaration.
  testing::MemoryHost Memory;
  testing::TestContext Cx{Memory};
};

// The bits are both input and output: they hold the selection before the scan and, afterwards, the
// selection with the requests applied. A test may scan twice on one node; the second reply then
// replaces the first.
Scanned Scan(Node& node, const std::string& reply, BitField& bits,
             const ConferenceTable& table = TwentyConferences()) {
  node.Memory.Put("WORK/MYBBS.MSG", reply);
  Scanned scanned;
  // The host's output grows over the node's life, so only what is added from here on belongs to
  // this scan.
  const std::size_t printedBefore = node.Memory.Output().size();
  scanned.Result = ScanReplyFile(node.Cx, "WORK\\", "MYBBS", table, bits);
  scanned.Console = node.Memory.Output().substr(printedBefore);
  scanned.Temp = node.Read("WORK/MYBBS.!!!");
  // The report waits, open, for USERS.SYS to take the changes.
  EXPECT_TRUE(io::CloseTextFile(node.Cx, scanned.Result.Report))
      << scanned.Result.Report.FailureReason();
  scanned.Report = node.Read("ORVANEX.$$$");
  return scanned;
}

// Three blocks with the header, against two for kThanks. The different fill letters make a block
// copied from the wrong place show up in the comparison.
const Message kHello{.To = "All", .Subject = "Hello", .TextBlocks = 2, .Fill = 'a'};
const Message kThanks{.To = "Sysop", .Subject = "Thanks", .TextBlocks = 1, .Fill = 'b'};

TEST(ReplyScan, NamesItsFilesAndPrintsNothing) {
  Node node;
  BitField bits(3, 0);
  const Scanned scanned = Scan(node, kPacketHeader, bits);
  EXPECT_EQ(scanned.Result.ReplyFilePath, "WORK\\MYBBS.MSG");
  EXPECT_EQ(scanned.Result.TempReplyPath, "WORK\\MYBBS.!!!");
  EXPECT_EQ(ReplyFilePathOf("WORK\\", "MYBBS"), scanned.Result.ReplyFilePath);
  EXPECT_EQ(scanned.Console, "");  // the run prints the console
  EXPECT_FALSE(scanned.Result.ChangesMade);
  EXPECT_EQ(node.Read("WORK/MYBBS.MSG"), kPacketHeader);  // only read
  // Without a control message nothing is written at all.
  EXPECT_EQ(node.Memory.Names("."), std::vector<std::string>{"WORK"});
  EXPECT_EQ(node.Memory.Names("WORK"), std::vector<std::string>{"MYBBS.MSG"});
}

TEST(ReplyScan, KeepsOrdinaryMessagesRenumberedAndActsOnControlMessages) {
  struct Case {
    const char* What;
    std::vector<Message> Messages;
    std::vector<int> SelectedBefore;
    std::string Temp;  // after the packet header
    std::string Report;
    std::vector<int> SelectedAfter;
  };
  // Blanks around the name and lower case in both fields must not hide a control message, and the
  // number may have a blank before it.
  const Message add3{.To = "  orvanex  ", .Subject = "add   ", .MsgNumber = " 3", .Fill = 'c'};
  const Message drop0{.To = "PCBOARD", .Subject = "DROP", .MsgNumber = "0     "};
  const Message hello{.To = "ORVANEX", .Subject = "HELLO", .MsgNumber = "4"};
  const Message drop3{.To = "ORVANEX", .Subject = "DROP", .MsgNumber = "3"};
  // The addressee has to match as a whole. A name that only begins with the control name, with or
  // without a blank after it, belongs to an ordinary message, which is kept and numbered.
  const Message notControl1{.To = "ORVANEX X", .Subject = "ADD", .MsgNumber = "3"};
  const Message notControl2{.To = "ORVANEX1", .Subject = "ADD", .MsgNumber = "3"};
  const Message add12{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "12ABC"};
  const Message addBlank{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "       "};
  const Message addClosed{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "5"};
  // The lengths are given because a string built from the bare literal would end at its first NUL:
  // "\0ORVANEX\0\0" would come out empty instead of ten bytes long.
  const Message nulPadded{.To = std::string("\0ORVANEX\0\0", 10),
                          .Subject = std::string("ADD\0", 4),
                          .MsgNumber = std::string("\0 7", 3)};
  const Case cases[] = {
      {"ordinary, control, ordinary",
       {kHello, add3, kThanks},
       {},
       Kept(kHello, 1) + Kept(kThanks, 2),
       "Added Conference 3 \r\n",
       {3}},
      {"drop conference 0", {drop0}, {0, 1}, "", "Dropped Conference 0 \r\n", {1}},
      {"ordinary messages before the first control message",
       {kHello, kThanks, notControl1, add3, kHello},
       {},
       Kept(kHello, 1) + Kept(kThanks, 2) + Kept(notControl1, 3) + Kept(kHello, 4),
       "Added Conference 3 \r\n",
       {3}},
      {"other subject: removed, nothing done", {hello, kHello}, {}, Kept(kHello, 1), "", {}},
      {"add then drop",
       {add3, drop3},
       {},
       "",
       "Added Conference 3 \r\nDropped Conference 3 \r\n",
       {}},
      {"add of a set bit still reports", {add3}, {3}, "", "Added Conference 3 \r\n", {3}},
      {"not exactly the control name",
       {notControl1, notControl2},
       {},
       Kept(notControl1, 1) + Kept(notControl2, 2),
       "",
       {}},
      {"number followed by letters", {add12}, {}, "", "Added Conference 12 \r\n", {12}},
      {"blank number is conference 0", {addBlank}, {}, "", "Added Conference 0 \r\n", {0}},
      {"conference the caller may not use", {addClosed}, {}, "", "", {}},
      {"NUL bytes around the fields", {nulPadded}, {}, "", "Added Conference 7 \r\n", {7}},
  };
  for (const auto& c : cases) {
    Node node;
    BitField bits(3, 0);
    for (int k : c.SelectedBefore) SetBit(bits, k, true);
    const Scanned scanned = Scan(node, ReplyFile(c.Messages), bits);
    // Temp leaves out the packet header, so 128 is added before the sizes are compared; a
    // difference means blocks were taken out. For the subject HELLO row the reply has 1 + 2 + 3 =
    // 6 blocks and the copy 1 + 3 = 4, so a control message was there.
    const bool anyControl = c.Temp.size() + 128 != ReplyFile(c.Messages).size();
    // The temporary reply file exists only when there was a control message.
    EXPECT_EQ(node.Memory.Exists("WORK/MYBBS.!!!"), anyControl) << c.What;
    EXPECT_EQ(scanned.Temp, anyControl ? kPacketHeader + c.Temp : "") << c.What;
    EXPECT_EQ(scanned.Report, c.Report) << c.What;
    BitField expected(3, 0);
    for (int k : c.SelectedAfter) SetBit(expected, k, true);
    EXPECT_EQ(bits, expected) << c.What;
    // ChangesMade follows the removal of a message, not the selection: it is also true for a HELLO
    // subject, a refused conference and an add of a bit already set.
    EXPECT_EQ(scanned.Result.ChangesMade, anyControl) << c.What;
    // CopyComplete stays false when no copy was started, so false does not by itself mean that a
    // copy failed.
    EXPECT_EQ(scanned.Result.CopyComplete, anyControl) << c.What;
  }
}

// The block count includes the header, so 1 is the lowest count that makes a message, and the next
// header follows in the very next block. A count of 0 is treated as damage in a later test.
TEST(ReplyScan, AHeaderWithABlockCountOfOneIsAWholeMessage) {
  // A message of its header block alone, without text.
  const Message bare1{.To = "All", .Subject = "Bare", .BlockCount = "1", .TextBlocks = 0};
  const Message bare2{.To = "Sysop", .Subject = "Also bare", .BlockCount = "1", .TextBlocks = 0};
  const Message add3{
      .To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3", .BlockCount = "1", .TextBlocks = 0};
  struct Case {
    const char* What;
    std::vector<Message> Messages;
    std::string Temp;  // after the packet header
  };
  const Case cases[] = {
      // Read again when the first control message starts the output.
      {"before the control message",
       {bare1, bare2, add3, kHello},
       Kept(bare1, 1) + Kept(bare2, 2) + Kept(kHello, 3)},
      // Met by the walk once the output has started, and last in the file.
      {"after the control message",
       {kHello, add3, bare1, bare2},
       Kept(kHello, 1) + Kept(bare1, 2) + Kept(bare2, 3)},
      {"the control message alone", {add3}, ""},
  };
  for (const auto& c : cases) {
    Node node;
    BitField bits(3, 0);
    const Scanned scanned = Scan(node, ReplyFile(c.Messages), bits);
    EXPECT_EQ(scanned.Temp, kPacketHeader + c.Temp) << c.What;
    EXPECT_EQ(scanned.Report, "Added Conference 3 \r\n") << c.What;
    EXPECT_EQ(bits, (BitField{0x08, 0, 0})) << c.What;
    EXPECT_TRUE(scanned.Result.ChangesMade) << c.What;
    EXPECT_TRUE(scanned.Result.CopyComplete) << c.What;
  }
}

TEST(ReplyScan, ConferencesOutsideTheTableOrTheBitsChangeNothing) {
  // The table ends at 19 and the bits at 15, so 20 misses the table while 16 is in the table but
  // has no bit. 65539 is 65536 + 3 and would select conference 3 if it were cut to 16 bits. A sign
  // without digits reads as 0, which is a valid conference.
  for (const char* number : {"-1", "20", "99999999", "65539", "+", "-", "16"}) {
    Node node;
    BitField bits(2, 0);  // conferences 0 to 15
    const Message add{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = number};
    const Scanned scanned = Scan(node, ReplyFile({add, kHello}), bits);
    const bool isZero = std::string(number) == "+" || std::string(number) == "-";
    EXPECT_EQ(bits, (isZero ? BitField{1, 0} : BitField{0, 0})) << number;
    EXPECT_EQ(scanned.Report, isZero ? "Added Conference 0 \r\n" : "") << number;
    // The control message is gone from the copy whether or not its number could be used.
    EXPECT_EQ(scanned.Temp, kPacketHeader + Kept(kHello, 1)) << number;
    EXPECT_TRUE(scanned.Result.ChangesMade) << number;
  }
}

// One decision a control message: in which mode it leaves the reply, and
// what its request does, over the checks of DecideRequest in their order.
TEST(ReplyScan, EachControlMessageIsDecidedOnce) {
  const ConferenceTable table = TwentyConferences();
  constexpr std::size_t kSelection = 2;  // conferences 0 to 15
  const struct {
    ReplyScanMode Mode;
    const char* Subject;
    std::int64_t Conference;
    bool TakenOut, Judged;
    RequestOutcome Request;
    bool Applies;
  } cases[] = {
      {ReplyScanMode::Filter, "ADD", 3, true, true, RequestOutcome::Acted, true},
      {ReplyScanMode::Filter, "DROP", 0, true, true, RequestOutcome::Acted, true},
      {ReplyScanMode::Filter, "DROP", 15, true, true, RequestOutcome::Acted, true},
      {ReplyScanMode::Filter, "HELLO", 3, true, true, RequestOutcome::NoRequest, false},
      {ReplyScanMode::Filter, "ADD", 20, true, true, RequestOutcome::UnknownConference, false},
      {ReplyScanMode::Filter, "ADD", 19, true, true, RequestOutcome::OutsideSelection, false},
      {ReplyScanMode::Filter, "ADD", 16, true, true, RequestOutcome::OutsideSelection, false},
      {ReplyScanMode::Filter, "ADD", -1, true, true, RequestOutcome::UnknownConference, false},
      {ReplyScanMode::Filter, "ADD", 5, true, true, RequestOutcome::NotAccessible, false},
      // USERS.SYS cannot take the changes: acted on in memory, never stored.
      {ReplyScanMode::ReadOnly, "ADD", 3, false, true, RequestOutcome::Acted, false},
      {ReplyScanMode::ReadOnly, "ADD", 5, false, true, RequestOutcome::NotAccessible, false},
      // Without the names file nothing is judged.
      {ReplyScanMode::LeaveAlone, "ADD", 3, false, false, RequestOutcome::NoRequest, false},
  };
  for (const auto& c : cases) {
    const MessageHeader header{"ORVANEX", c.Subject, c.Conference, 1};
    const ControlMessageDecision decision = DecideControlMessage(header, c.Mode, table, kSelection);
    const std::string what = std::string(c.Subject) + " " + std::to_string(c.Conference) + " in " +
                             std::to_string(static_cast<int>(c.Mode));
    EXPECT_EQ(decision.TakenOut, c.TakenOut) << what;
    EXPECT_EQ(decision.Judged, c.Judged) << what;
    EXPECT_EQ(decision.Request, c.Request) << what;
    // Acted alone is not enough: in ReadOnly mode the request for conference 3 is Acted, but its
    // message stays in the reply and Applies is false.
    EXPECT_EQ(Applies(decision), c.Applies) << what;
  }
}

// The scan keeps, with each control message, the decision it acted on.
TEST(ReplyScan, KeepsTheDecisionOnEachControlMessage) {
  Node node;
  BitField bits(2, 0);
  const Message add3{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"};
  const Message add5{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "5"};
  const Message hello{.To = "ORVANEX", .Subject = "HELLO", .MsgNumber = "4"};
  const Scanned scanned = Scan(node, ReplyFile({add3, kHello, add5, hello}), bits);
  const std::vector<ScannedRequest>& requests = scanned.Result.Requests;
  // An ASSERT, because the checks below index into the list. Four messages were scanned; the
  // ordinary one leaves no entry.
  ASSERT_EQ(requests.size(), 3u);
  const RequestOutcome expected[] = {RequestOutcome::Acted, RequestOutcome::NotAccessible,
                                     RequestOutcome::NoRequest};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_TRUE(requests[i].Decision.TakenOut) << i;
    EXPECT_EQ(requests[i].Decision.Request, expected[i]) << i;
  }
  // The refused request keeps its own header, so its conference can still be told afterwards.
  EXPECT_EQ(requests[1].Header.Conference, 5);
  EXPECT_EQ(scanned.Result.RequestCount, 3);
}

TEST(ReplyScan, DamagedLengthsKeepEverythingFromThereOn) {
  const Message drop1{.To = "ORVANEX", .Subject = "DROP", .MsgNumber = "1"};
  // Each of these reads as a number below 1: blanks, letters and a lone sign give 0.
  for (const char* count : {"0", "      ", "-3", "ABC", "+"}) {
    // Addressed as a valid request for conference 3, so the test also shows that a damaged header
    // is not acted on.
    const Message damaged{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3", .BlockCount = count};
    Node node;
    BitField bits(3, 0);
    // Alone, the damaged header ends a walk that has changed nothing.
    Scanned scanned = Scan(node, ReplyFile({kHello, damaged, kThanks}), bits);
    EXPECT_FALSE(node.Memory.Exists("WORK/MYBBS.!!!")) << count;
    EXPECT_FALSE(scanned.Result.ChangesMade) << count;
    // After a control message: the damaged header and all after it, as uploaded.
    bits = BitField{0x02, 0, 0};
    const std::string reply = ReplyFile({drop1, kHello, damaged, kThanks});
    scanned = Scan(node, reply, bits);
    // The damaged header starts after the packet header, two blocks of drop1 and three of kHello,
    // at 128 + 5 * 128 = 768. From there on the copy equals the upload, with the message numbers
    // left as they were.
    EXPECT_EQ(scanned.Temp, kPacketHeader + Kept(kHello, 1) + reply.substr(128 + 5 * 128)) << count;
    EXPECT_EQ(bits, BitField(3, 0)) << count;
    EXPECT_TRUE(scanned.Result.ChangesMade) << count;
  }
}

TEST(ReplyScan, TheBlockCountIsReadInFull) {
  // 65537 cut to 16 bits would be 1: the walk would go on to the control
  // message and take it out. Read in full, the message reaches past the end.
  Node node;
  BitField bits(3, 0);
  const Message huge{.To = "All", .Subject = "Hi", .BlockCount = "65537", .TextBlocks = 0};
  const Message add{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"};
  // Four blocks in all: the packet header, one for the first message and two for the control
  // message, which begins exactly where a count of 1 would lead.
  const std::string reply = ReplyFile({huge, add});
  const Scanned scanned = Scan(node, reply, bits);
  EXPECT_EQ(bits, BitField(3, 0));
  EXPECT_FALSE(scanned.Result.ChangesMade);
}

TEST(ReplyScan, AMessageReachingPastTheEndEndsTheWalk) {
  Node node;
  BitField bits(3, 0);
  const Message longHello{.To = "All", .Subject = "Hi", .BlockCount = "999999", .TextBlocks = 2};
  const Message drop1{.To = "ORVANEX", .Subject = "DROP", .MsgNumber = "1"};
  Scanned scanned = Scan(node, ReplyFile({kHello, drop1, longHello}), bits);
  // An ordinary message that claims too many blocks is still kept with the blocks it has, and it
  // gets its number.
  EXPECT_EQ(scanned.Temp, kPacketHeader + Kept(kHello, 1) + Kept(longHello, 2));

  const Message longAdd{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3", .BlockCount = "40"};
  scanned = Scan(node, ReplyFile({kHello, longAdd}), bits);
  // A control message that claims 40 blocks but has two is acted on and taken out up to the end.
  // The copy left by the first scan is replaced, not added to.
  EXPECT_EQ(scanned.Temp, kPacketHeader + Kept(kHello, 1));
  EXPECT_EQ(bits, (BitField{0x08, 0, 0}));
  EXPECT_TRUE(scanned.Result.ChangesMade);
}

TEST(ReplyScan, BytesAfterTheLastWholeBlockEndTheCopyUnchanged) {
  const std::string reply = ReplyFile({kHello});
  struct Case {
    std::string Reply;
    std::string Temp;
  };
  // Temp is what the copy holds once a control message has been put in and taken out again. 127
  // bytes is the longest rest that does not make a block, and such a rest is not read as a header.
  const Case cases[] = {
      {"", ""},
      {std::string(1, 'x'), ""},
      {std::string(127, 'x'), ""},
      {kPacketHeader, kPacketHeader},
      {kPacketHeader + "x", kPacketHeader + "x"},
      {reply + std::string(50, 'z'), kPacketHeader + Kept(kHello, 1) + std::string(50, 'z')},
      {reply + std::string(127, 'z'), kPacketHeader + Kept(kHello, 1) + std::string(127, 'z')},
  };
  const Message drop1{.To = "ORVANEX", .Subject = "DROP", .MsgNumber = "1"};
  for (const auto& c : cases) {
    Node node;
    BitField bits(3, 0);
    const Scanned scanned = Scan(node, c.Reply, bits);
    EXPECT_FALSE(scanned.Result.ChangesMade) << c.Reply.size();
    EXPECT_EQ(node.Read("WORK/MYBBS.MSG"), c.Reply);
    // With a control message in front, the copy shows what was kept.
    if (c.Reply.size() < 128) continue;
    // The control message goes between the packet header and the rest, which is why replies
    // shorter than one block are skipped above: they have no whole packet header to put it behind.
    const std::string withControl =
        c.Reply.substr(0, 128) + ReplyFile({drop1}).substr(128) + c.Reply.substr(128);
    EXPECT_EQ(Scan(node, withControl, bits).Temp, c.Temp) << c.Reply.size();
  }
}

TEST(ReplyScan, BytesAfterTheLastWholeBlockAreKeptAfterAStop) {
  const std::string tail(30, 't');
  const Message drop1{.To = "ORVANEX", .Subject = "DROP", .MsgNumber = "1"};
  const Message damaged{.To = "All", .BlockCount = "0", .TextBlocks = 1, .Fill = 'd'};
  const Message longAdd{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3", .BlockCount = "40"};
  struct Case {
    const char* What;
    std::string Reply;
    std::string Temp;
  };
  // Both rows stop the walk early in a different way. The damaged header keeps itself and
  // everything after it, while the control message takes all whole blocks to the end with it, so
  // that only the 30 bytes remain.
  const Case cases[] = {
      {"after a damaged header", ReplyFile({drop1, kHello, damaged}) + tail,
       kPacketHeader + Kept(kHello, 1) + ReplyFile({damaged}).substr(128) + tail},
      {"after a control message that reaches past the end", ReplyFile({kHello, longAdd}) + tail,
       kPacketHeader + Kept(kHello, 1) + tail},
  };
  for (const auto& c : cases) {
    Node node;
    BitField bits(3, 0xff);
    const Scanned scanned = Scan(node, c.Reply, bits);
    EXPECT_TRUE(scanned.Result.CopyComplete) << c.What;
    EXPECT_EQ(scanned.Temp, c.Temp) << c.What;
  }
}

TEST(ReplyScan, AMissingReplyFileIsCreatedEmpty) {
  Node node;
  BitField bits(3, 0);
  // Called directly, because Scan would put a reply file in place first.
  const ReplyScanResult result =
      ScanReplyFile(node.Cx, "WORK\\", "MYBBS", TwentyConferences(), bits);
  EXPECT_FALSE(result.ChangesMade);
  EXPECT_TRUE(node.Memory.Exists("WORK/MYBBS.MSG"));
  EXPECT_EQ(node.Read("WORK/MYBBS.MSG"), "");
}

TEST(ReplyScan, HandlesFilesBeyond32767Blocks) {
  Node node;
  BitField bits(3, 0);
  // 11000 messages of three blocks are 33000 blocks, past the largest signed 16-bit number. The
  // control message behind them starts the copy late, so all of them have to be read again, and
  // kThanks is then met beyond that limit.
  std::vector<Message> messages(11000, Message{.To = "All", .TextBlocks = 2});
  messages.push_back(Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"});
  messages.push_back(kThanks);
  const Scanned scanned = Scan(node, ReplyFile(messages), bits);
  EXPECT_EQ(bits, (BitField{0x04, 0, 0}));
  // The copy has the packet header, the 33000 blocks and the two of kThanks; the control message's
  // two are gone.
  EXPECT_EQ(scanned.Temp.size(), 128u * (1 + 11000 * 3 + 2));
  EXPECT_EQ(scanned.Temp.substr(scanned.Temp.size() - 256), Kept(kThanks, 11001));
}

// Replies of random messages: ordinary and control ones, requests in and out
// of the table, and a last message that is whole, damaged (a block count
// below 1) or reaching past the end of the file, with random bytes after it.
// The copy is the reply less its control messages, renumbered, with all from
// a damaged header on kept as it stands; the selection changes as the
// requests say.
TEST(ReplyScan, RandomHeadersNeverReadOutsideTheFile) {
  // The fixed seed gives the same hundred rounds in every run, so a round number in a failure can
  // be reproduced.
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after a short
    // period.
    return (seed >> 16) % below;
  };
  const char* const addressees[] = {"ORVANEX", " orvanex", "PCBOARD", "All", "ORVANEXX"};
  const char* const subjects[] = {"ADD", "drop", "DROP", "HELLO", ""};
  int roundsWithRequests = 0;
  for (int round = 0; round < 100; ++round) {
    enum Ending { kWhole, kDamaged, kReachesPast };
    const auto ending = static_cast<Ending>(next(3));
    // Random bytes after the last message: whole blocks only where the walk
    // does not read them as messages, and a part of a block at the very end.
    std::string tail(ending == kWhole ? 0 : 128 * next(3), '\0');
    std::string part(next(3) * 50, '\0');
    for (char& c : tail) c = static_cast<char>(next(256));
    for (char& c : part) c = static_cast<char>(next(256));

    std::string reply = kPacketHeader;
    std::string expected = kPacketHeader;
    // One byte of selection with conferences 0 to 3 set, so that drops as well as adds can be
    // seen. Only conferences 0 to 7 fit.
    BitField expectedBits = {0x0F};
    bool control = false;
    std::uint16_t kept = 0;
    const int messages = static_cast<int>(next(6));
    // The bound is inclusive: a reply has one to six messages, and the last one carries the ending
    // chosen for the round.
    for (int m = 0; m <= messages; ++m) {
      const bool last = m == messages;
      Message message{.To = addressees[next(5)],
                      .Subject = subjects[next(5)],
                      .MsgNumber = std::to_string(static_cast<int>(next(26)) - 2),
                      .TextBlocks = static_cast<int>(next(3)),
                      .Fill = static_cast<char>('a' + next(26))};
      if (last && ending == kDamaged) {
        message.BlockCount = next(2) == 0 ? "0" : "-" + std::to_string(next(9));
      }
      if (last && ending == kReachesPast) {
        // One more than the whole blocks that are left, or up to nine more. With two text blocks
        // and a tail of 256 bytes, 1 + 2 + 2 = 5 blocks remain and the count is at least 6.
        message.BlockCount = std::to_string(2 + message.TextBlocks + tail.size() / 128 + next(9));
      }
      const std::string bytes = ReplyFile({message}).substr(128);
      reply += bytes;
      // Checked before the addressee, because a damaged header counts as no control message,
      // whoever it is addressed to.
      if (last && ending == kDamaged) {
        expected += bytes + tail;
        break;
      }
      const std::string to = UpperCase(TrimBoth(message.To));
      if (to == "ORVANEX" || to == "PCBOARD") {
        control = true;
        const std::string request = UpperCase(message.Subject);
        const std::int64_t k = ReadInteger(message.MsgNumber, " ");
        // The upper limit is the 8 bits of the selection, not the 20 entries of the table, and
        // conference 5 is closed. Requests that fail here still count as control messages and are
        // missing from the copy.
        if ((request == "ADD" || request == "DROP") && k >= 0 && k < 8 && k != 5) {
          SetBit(expectedBits, k, request == "ADD");
        }
      } else {
        // A last message that reaches past the end claims the tail as its own, so the tail is kept
        // with an ordinary message and goes away with a control message.
        expected += Kept(message, ++kept) + (last ? tail : "");
      }
    }
    reply += tail + part;
    // The part of a block is kept in every ending, even when a control message claimed everything
    // before it.
    expected += part;

    Node node;
    BitField bits = {0x0F};
    const Scanned scanned = Scan(node, reply, bits);
    EXPECT_EQ(scanned.Result.ChangesMade, control) << round;
    EXPECT_EQ(bits, expectedBits) << round;
    if (!control) {
      EXPECT_FALSE(node.Memory.Exists("WORK/MYBBS.!!!")) << round;
      continue;
    }
    ++roundsWithRequests;
    EXPECT_TRUE(scanned.Result.CopyComplete) << round;
    EXPECT_TRUE(scanned.Temp == expected) << round;
  }
  // Most rounds meet a control message, so the test can fail.
  EXPECT_GT(roundsWithRequests, 50);
}

}  // namespace
}  // namespace orvanex
