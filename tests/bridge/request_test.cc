// The bridge's requests and answers: what is served, what is refused and why,
// and the answer's layout that ORVANEX.COM reads.

#include <gtest/gtest.h>

#include "bridge/request.h"

namespace orvanex::bridge {
namespace {

// Pins down the bridge's text formats from both ends: request bytes go through ParseRequest, which
// yields either a value or a refusal with its reason, and the answer builders are compared byte
// for byte with what the DOS side reads. The checks of folder, tail, age and file name are also
// called on their own, mostly at the edges of what they accept. The parser is given the stem of
// the request's file name besides the bytes, because the id inside must begin with that stem.
// Changing a wording or a line end here changes what the other side of the queue sees.
const std::string kId = "191DC3EC-00056B52";

// The tail is joined to its keyword with nothing between, so a caller supplies the leading blank
// itself, as in " A B"; an empty tail gives a bare TAIL line, which is still a complete request.
std::string RequestText(const std::string& id, const std::string& wait, const std::string& folder,
                        const std::string& tail) {
  return "ORVANEX REQUEST\r\nID " + id + "\r\nWAIT " + wait + "\r\nFOLDER " + folder +
         "\r\nTAIL" + tail + "\r\n";
}

TEST(BridgeRequest, ReadsWhatOrvanexComWrites) {
  // The file name's stem is passed in lower case while the id has it in upper case: the pairing
  // ignores case, but the id is returned as written.
  const ParsedRequest parsed =
      ParseRequest(RequestText(kId, "60", "C:\\NODE", " C:\\WORK\\ C:\\WORK\\FILES.LST /i"), "191dc3ec");
  ASSERT_TRUE(parsed.Value) << parsed.Refusal;
  EXPECT_EQ(parsed.Value->Id, kId);
  EXPECT_EQ(parsed.Value->WaitSeconds, 60);
  EXPECT_EQ(parsed.Value->Folder, "C:\\NODE");
  EXPECT_EQ(parsed.Value->Tail, " C:\\WORK\\ C:\\WORK\\FILES.LST /i");
  EXPECT_EQ(TailWords(parsed.Value->Tail),
            (std::vector<std::string>{"C:\\WORK\\", "C:\\WORK\\FILES.LST", "/i"}));
}

TEST(BridgeRequest, TakesTheLongestTailAndFolderDosHas) {
  // 64 characters after "C:\" are the most a folder may have; the refusal cases below use 65. The
  // tail here starts without a blank, which shows that its bytes are counted and taken from right
  // after the keyword.
  const std::string folder = "C:\\" + std::string(64, 'A');
  const std::string tail(kMaxTailBytes, 'x');
  const ParsedRequest parsed = ParseRequest(RequestText(kId, "99999", folder, tail), "191DC3EC");
  ASSERT_TRUE(parsed.Value) << parsed.Refusal;
  EXPECT_EQ(parsed.Value->WaitSeconds, 99999);
  EXPECT_TRUE(ParseRequest(RequestText(kId, "0", "C:\\", ""), "191DC3EC").Value);
  // Tabs part words; "/" and one letter is an option; names in code page 437.
  for (const std::string tail : {" A\tB /I", " /i", " C:\\W.1\\F", " C:\\\x8E\xFF"}) {
    const ParsedRequest accepted = ParseRequest(RequestText(kId, "60", "C:\\NODE\x80", tail), "191DC3EC");
    EXPECT_TRUE(accepted.Value) << tail << ": " << accepted.Refusal;
  }
}

TEST(BridgeRequest, ReadsUpToItsLimitAndNoFurther) {
  // No request is that long, but the limit is the size's alone: the bytes
  // past the tail are what is refused then.
  const std::string good = RequestText(kId, "60", "C:\\NODE", " A");
  for (const std::size_t size : {kMaxRequestBytes, kMaxRequestBytes + 1}) {
    const ParsedRequest parsed = ParseRequest(good + std::string(size - good.size(), 'x'), "191DC3EC");
    // Both reasons are compared by their first eight characters, so "bytes af" is simply the start
    // of "bytes after".
    EXPECT_EQ(parsed.Refusal.substr(0, 8), size > kMaxRequestBytes ? "too long" : "bytes af") << size;
  }
}

TEST(BridgeRequest, RefusesWhatItCannotServeAndSaysWhy) {
  // Id stays empty when parsing fails before or at the ID line, and holds the request's id for
  // each later failure, so that a refusal can still be paired with its request.
  struct Case {
    std::string Bytes;
    std::string Refusal;  // a part of the reason
    std::string Id;       // the id the refusal is paired by
  };
  const std::string good = RequestText(kId, "60", "C:\\NODE", " A B");
  // Each case spoils one thing. The first line with its CR LF is 17 bytes, so good.substr(17)
  // keeps everything from the ID line on. The oversized case expects no id although it holds a
  // good one, since the size is judged first. The explicit length 4 keeps the NUL inside the tail,
  // and "\x01" "DE" is split because a hex escape would otherwise swallow the D and E. Cutting the
  // last two bytes removes the tail's line end, without which the tail does not count as present.
  const Case cases[] = {
      {"", "not a request", ""},
      {"GET / HTTP/1.0\r\n\r\n", "not a request", ""},
      {"ORVANEX REQUESTS\r\n" + good.substr(17), "not a request", ""},
      {good + std::string(kMaxRequestBytes, ' '), "too long", ""},
      {RequestText("191DC3ED-00056B52", "60", "C:\\NODE", ""), "no id", ""},
      {RequestText("191DC3EC00056B52", "60", "C:\\NODE", ""), "no id", ""},
      {RequestText("191DC3EC-0005GB52", "60", "C:\\NODE", ""), "no id", ""},
      {RequestText(kId, "", "C:\\NODE", ""), "no wait", kId},
      {RequestText(kId, "6x", "C:\\NODE", ""), "no wait", kId},
      {RequestText(kId, "100000", "C:\\NODE", ""), "no wait", kId},
      {RequestText(kId, "060", "C:\\NODE", ""), "no wait", kId},
      {RequestText(kId, "60", "C:\\" + std::string(65, 'A'), ""), "node folder too long", kId},
      {RequestText(kId, "60", "NODE", ""), "not a drive's folder", kId},
      {RequestText(kId, "60", "C:NODE", ""), "not a drive's folder", kId},
      {RequestText(kId, "60", "1:\\NODE", ""), "not a drive's folder", kId},
      {RequestText(kId, "60", "C:\\NODE\\..\\..", ""), "not a DOS folder name", kId},
      {RequestText(kId, "60", "C:\\.\\NODE", ""), "not a DOS folder name", kId},
      {RequestText(kId, "60", "C:\\NODE\\", ""), "not a DOS folder name", kId},
      {RequestText(kId, "60", "C:\\NODE/X", ""), "not a DOS folder name", kId},
      {RequestText(kId, "60", "C:\\NODE", std::string(kMaxTailBytes + 1, 'x')), "tail too long", kId},
      {RequestText(kId, "60", "C:\\NODE", std::string(" A\0B", 4)), "control byte", kId},
      {RequestText(kId, "60", "C:\\NODE", " A\nB"), "control byte", kId},
      {RequestText(kId, "60", "C:\\NODE", " A\rB"), "control byte in the command tail", kId},
      {RequestText(kId, "60", "C:\\NODE", " A\x1F"), "control byte in the command tail", kId},
      {RequestText(kId, "60", "C:\\NODE", " A\x7F"), "control byte in the command tail", kId},
      {RequestText(kId, "60", "C:\\NO\x01" "DE", ""), "control byte in the node folder", kId},
      {RequestText(kId, "60", "C:\\NO\tDE", ""), "control byte in the node folder", kId},
      {RequestText(kId, "60", "C:\\NODE\x7F", ""), "control byte in the node folder", kId},
      {RequestText(kId, "60", "C:\\NODE", " C:\\WORK\\..\\..\\ETC"), "word \"C:\\WORK\\..\\..\\ETC\" may", kId},
      {RequestText(kId, "60", "C:\\NODE", " C:..\\F"), "word \"C:..\\F\" may name a file outside", kId},
      {RequestText(kId, "60", "C:\\NODE", " /etc/passwd /I"), "word \"/etc/passwd\" may", kId},
      {RequestText(kId, "60", "C:\\NODE", " C:\\WORK\\ \\WORK\\F"), "word \"\\WORK\\F\" may", kId},
      {RequestText(kId, "60", "C:\\NODE", " /IX"), "word \"/IX\" may", kId},
      {RequestText(kId, "60", "C:\\NODE", " /1"), "word \"/1\" may", kId},
      {RequestText(kId, "60", "C:\\NODE", " \\I"), "word \"\\I\" may", kId},
      {RequestText(kId, "60", "C:\\NODE", " /"), "word \"/\" may", kId},
      {good + "MORE\r\n", "bytes after", kId},
      {good.substr(0, good.size() - 2), "no command tail", kId},
      {"ORVANEX REQUEST\r\nID " + kId + "\r\nWAIT 60\r\nTAIL\r\n", "no node folder", kId},
  };
  for (const Case& c : cases) {
    const ParsedRequest parsed = ParseRequest(c.Bytes, "191DC3EC");
    EXPECT_FALSE(parsed.Value) << c.Bytes;
    // Only a part of the reason is looked for, which lets the table pin the cause, and for the
    // tail the offending word, without repeating whole sentences.
    EXPECT_NE(parsed.Refusal.find(c.Refusal), std::string::npos) << c.Bytes << ": " << parsed.Refusal;
    EXPECT_EQ(parsed.Id, c.Id) << c.Bytes;
  }
}

TEST(BridgeRequest, TakesAnIdOfItsNameADashAndEightHexDigitsAndNothingElse) {
  // Each check of the id on its own, and the edges of the hex digits.
  for (const char* stamp : {"9999FFFF", "aaaaffff", "00000000", "A0F9a0f9"}) {
    const ParsedRequest parsed = ParseRequest(RequestText("191DC3EC-" + std::string(stamp), "60", "C:\\N", ""),
                                              "191DC3EC");
    EXPECT_TRUE(parsed.Value) << stamp << ": " << parsed.Refusal;
  }
  // In ASCII '/' and ':' stand on either side of the digits, '@' and 'G' on either side of A to F,
  // and '`' and 'g' on either side of a to f, so a range check off by one fails here. The rest
  // have a wrong length or a wrong separator.
  for (const std::string id : {"191DC3EC-0000000:", "191DC3EC-0000000/", "191DC3EC-0000000G", "191DC3EC-0000000@",
                               "191DC3EC-0000000g", "191DC3EC-0000000`", "191DC3EC-00056B520", "191DC3EC-00056B5",
                               "191DC3EC+00056B52", "191DC3EC-", "191DC3EC 00056B52"}) {
    const ParsedRequest parsed = ParseRequest(RequestText(id, "60", "C:\\N", ""), "191DC3EC");
    EXPECT_EQ(parsed.Refusal, "no id that pairs it with its name") << id;
  }
  // A name that is no hex number is no request's, even when the id repeats it.
  EXPECT_EQ(ParseRequest(RequestText("191DC3EG-00056B52", "60", "C:\\N", ""), "191DC3EG").Refusal,
            "no id that pairs it with its name");
}

TEST(BridgeRequest, TakesADriveOfALetterFromAToZ) {
  for (const char drive : {'A', 'Z', 'a', 'z', 'M'}) {
    EXPECT_EQ(FolderRefusal(std::string(1, drive) + ":\\NODE"), "") << drive;
  }
  // The first four are the ASCII neighbours of A, Z, a and z; digits are not drives either.
  for (const char drive : {'@', '[', '`', '{', '0', '9'}) {
    EXPECT_NE(FolderRefusal(std::string(1, drive) + ":\\NODE").find("is not a drive's folder"), std::string::npos)
        << drive;
  }
}

TEST(BridgeRequest, KnowsARequestByItsName) {
  EXPECT_TRUE(IsRequestName("191DC3EC.REQ"));
  EXPECT_TRUE(IsRequestName("0123abcd.req"));
  // The stem must be exactly eight hex digits and the extension exactly REQ, in either case; 'G'
  // is the first letter past the hex digits.
  for (const char* name : {"191DC3EC.ANS", "191DC3EC.TMP", "191DC3E.REQ", "191DC3ECA.REQ",
                           "191DC3EG.REQ", "191DC3EC.REQX", ".REQ", "191DC3EC_REQ"}) {
    EXPECT_FALSE(IsRequestName(name)) << name;
  }
}

TEST(BridgeQueue, RemovesOnlyItsOwnNamesOnceTheyAreOld) {
  for (const char* name : {"0123ABCD.ANS", "0123abcd.tmp", "0123ABCD.ATM", "0123ABCD.OUT"}) {
    // The age must pass the limit, not just reach it. A negative age, as a file dated in the
    // future has, keeps the file however large it is.
    EXPECT_TRUE(IsOldLeftover(name, kLeftoverSeconds + 1)) << name;
    EXPECT_FALSE(IsOldLeftover(name, kLeftoverSeconds)) << name;
    EXPECT_FALSE(IsOldLeftover(name, -kLeftoverSeconds * 2)) << name;
  }
  // A request is not a leftover at any age, and a stem that is not eight hex digits marks a file
  // the bridge did not name, which must survive the cleaning.
  for (const char* name : {"0123ABCD.REQ", "NOTES.ANS", "REPORT.TMP", "0123ABC.ANS", "0123ABCDE.ANS",
                           "0123ABCG.OUT", "0123ABCD.ANSX", "0123ABCD.AN", "0123ABCD_ANS", "X0123ABCD.OUT"}) {
    EXPECT_FALSE(IsOldLeftover(name, 1000000)) << name;
  }
}

TEST(BridgeRequest, IsStaleOnceHalfItsWaitIsGone) {
  // Exactly half is still fresh: 30 of 60 passes and 31 does not. With a wait of 1 the half must
  // not be rounded, so age 0 passes and age 1 is already stale.
  EXPECT_EQ(StaleRefusal(30, 60), "");
  EXPECT_EQ(StaleRefusal(0, 1), "");
  EXPECT_EQ(StaleRefusal(-5, 60), "");
  EXPECT_EQ(StaleRefusal(31, 60), "stale: written 31 seconds ago, more than half its wait of 60 seconds");
  EXPECT_NE(StaleRefusal(1, 1), "");
}

TEST(BridgeRequest, SplitsTheTailAtBlanksAndTabs) {
  EXPECT_EQ(TailWords(""), std::vector<std::string>{});
  EXPECT_EQ(TailWords("  \t "), std::vector<std::string>{});
  EXPECT_EQ(TailWords("\tA  B\tC "), (std::vector<std::string>{"A", "B", "C"}));
  // Quotes do not group words, so "A B" becomes two words that keep their quote marks, and bytes
  // above 7Fh pass through unchanged.
  EXPECT_EQ(TailWords("\"A B\" \xC9X"), (std::vector<std::string>{"\"A", "B\"", "\xC9X"}));
}

TEST(BridgeAnswer, PairsTheConsoleWithTheRequestBehindAHeader) {
  // The length 13 is given because the text holds a NUL that would end it early. The console also
  // has a blank line and a 1Ah byte of its own, and all of it must come through unaltered after
  // the header.
  const std::string console = std::string("Line\r\n\r\n\x1A\0end", 13);
  EXPECT_EQ(RanAnswer(kId, DoorEnd{0, 0, false}, console),
            "ORVANEX ANSWER " + kId + "\r\nEND exit 0\r\n\r\n" + console);
  // With no signal in DoorEnd the status is reported as an exit, even at 139; above 128 is not
  // read as a signal.
  EXPECT_EQ(RanAnswer(kId, DoorEnd{139, 0, false}, ""), "ORVANEX ANSWER " + kId + "\r\nEND exit 139\r\n\r\n");
  // A door stopped, or a console cut: a line of the bridge's after it, on a line of its own.
  EXPECT_EQ(RanAnswer(kId, DoorEnd{143, 15, false}, "half"),
            "ORVANEX ANSWER " + kId + "\r\nEND signal 15\r\n\r\nhalf\r\n"
            "Orvanex bridge: the door was stopped (signal 15) before it ended.\r\n");
  // The cut flag alone brings this note, whatever the console's real size, here six bytes. These
  // end in CR LF, so the note follows directly, whereas "half" above needed a line end added
  // first.
  EXPECT_EQ(RanAnswer(kId, DoorEnd{0, 0, true}, "line\r\n"),
            "ORVANEX ANSWER " + kId + "\r\nEND exit 0\r\n\r\nline\r\n"
            "Orvanex bridge: the door's console was cut at 1048576 bytes.\r\n");
  EXPECT_EQ(LostAnswer(kId, "the door ended"),
            "ORVANEX ANSWER " + kId + "\r\nLOST the door ended\r\n\r\nOrvanex bridge: the door ended.\r\n");
  // The door did run here, so the header keeps its END line with the status and reports the unread
  // console on a line of its own, unlike LOST or REFUSED, which replace END.
  EXPECT_EQ(UnreadConsoleAnswer(kId, 3, "I/O error"),
            "ORVANEX ANSWER " + kId +
                "\r\nEND exit 3\r\nCONSOLE unread: I/O error\r\n\r\nOrvanex bridge: the door ran (exit 3)"
                " but its console could not be read: I/O error.\r\n");
  EXPECT_EQ(RefusedAnswer(kId, "stale: old"),
            "ORVANEX ANSWER " + kId +
                "\r\nREFUSED stale: old\r\n\r\nOrvanex bridge: stale: old; the door did not run.\r\n");
}

TEST(BridgeAnswer, AHeaderNeverPassesItsLimitThoughTheReasonIsLong) {
  // The header ends within kMaxAnswerHeaderBytes, however long the reason;
  // the console line keeps all of it.
  const std::string head = "ORVANEX ANSWER " + kId + "\r\nREFUSED ";
  // The 4 is the CR LF CR LF that closes the header. The second length fills the limit exactly,
  // the third is one byte too long and must lose that byte, and 2000 is far past it.
  for (const std::size_t length : {std::size_t{0}, kMaxAnswerHeaderBytes - head.size() - 4,
                                   kMaxAnswerHeaderBytes - head.size() - 3, std::size_t{2000}}) {
    const std::string why(length, 'w');
    const std::string answer = RefusedAnswer(kId, why);
    // The reason is made of 'w' alone, so the first blank line found is the header's end.
    const std::size_t end = answer.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end + 4, std::min(head.size() + length + 4, kMaxAnswerHeaderBytes)) << length;
    EXPECT_EQ(answer.substr(end + 4), "Orvanex bridge: " + why + "; the door did not run.\r\n") << length;
  }
}

TEST(BridgeQueue, NamesANodesFilesByItsFolderAsOrvanexComDoes) {
  // The CRC-32 of the folder's bytes, as zlib and ORVANEX.COM give it.
  EXPECT_EQ(StemOfFolder("C:\\NODE"), "22236C76");
  EXPECT_EQ(StemOfFolder("D:\\NODE"), "E78452F8");
  EXPECT_EQ(StemOfFolder(""), "00000000");
  // The stem is compared without regard to case, but the refusal below prints both names in upper
  // case.
  EXPECT_EQ(NameRefusal("22236c76", "C:\\NODE"), "");
  EXPECT_EQ(NameRefusal("22236C77", "C:\\NODE"),
            "named 22236C77.REQ, not 22236C76.REQ as the requests of node folder C:\\NODE are");
  EXPECT_EQ(WaitingText(kId), "ORVANEX WAITING " + kId + "\r\n");
  // This set is wider than IsRequestName's: it takes in locks, running and waiting files.
  // BRIDGE.LCK belongs to it although its stem is not hex digits, while BRIDGE.TRY does not.
  for (const char* name : {"0123ABCD.REQ", "0123abcd.run", "0123ABCD.LCK", "0123ABCD.WAI", "BRIDGE.LCK",
                           "bridge.lck", "0123ABCD.ATM", "0123ABCD.ANS", "0123ABCD.TMP", "0123ABCD.OUT"}) {
    EXPECT_TRUE(IsProtocolName(name)) << name;
  }
  for (const char* name : {"NOTES.TXT", "0123ABCG.REQ", "0123ABC.REQ", "BRIDGE.TRY", "0123ABCD.REQX"}) {
    EXPECT_FALSE(IsProtocolName(name)) << name;
  }
}

TEST(BridgeRequest, PassesTheDoorsOwnSwitches) {
  for (const char* tail : {" /?", " /I", " /i", " --help", " -h"}) EXPECT_EQ(TailRefusal(tail), "") << tail;
  for (const char* tail : {" /??", " /", " \\", " /1", " //"}) EXPECT_NE(TailRefusal(tail), "") << tail;
}

}  // namespace
}  // namespace orvanex::bridge
