/*
 * Checks that a HostWrapper hands each call to the host it wraps and that a file opened through it
 * is closed through it. A MemoryHost is the inner host in each test: it is filled first, called
 * through the wrapper, then read directly to see the effect. An open file keeps a pointer to its
 * owner and closes through it when destroyed, so the inner host, the wrapper and the files are
 * declared in that order and destroyed in reverse.
 */
#include "platform/host_wrapper.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/memory_host.h"

namespace orvanex::host {
namespace {

using orvanex::testing::MemoryHost;

// A wrapper that counts the closes it is given.
class CountsCloses final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  // Counts first, then passes the close on; without that second step the inner host's count of
  // open files would not fall back to 0.
  Status Close(File& file) override {
    ++closes;
    return HostWrapper::Close(file);
  }
  int closes = 0;
};

TEST(HostWrapper, AFileOpenedThroughTheWrapperIsClosedThroughIt) {
  MemoryHost inner;
  inner.Put("/work/IN", "x");
  CountsCloses wrapper(inner);
  {
    // One file for each way of opening. The relative name "in" finds /work/IN, as DOS names ignore
    // case. The inner scope ends their lives, and that alone causes the three closes counted
    // below.
    const File files[] = {wrapper.Open("in", OpenMode::Read),
                          wrapper.OpenHostPathForReading(host::HostPath("/work/IN")),
                          wrapper.OpenHostPathForAppending(host::HostPath("LOG"))};
    for (const File& file : files) {
      EXPECT_TRUE(file.IsOpen());
      EXPECT_EQ(file.Owner, &wrapper);
    }
    EXPECT_EQ(inner.OpenFileCount(), 3u);
  }
  EXPECT_EQ(wrapper.closes, 3);
  EXPECT_EQ(inner.OpenFileCount(), 0u);

  // What did not open comes back as the inner host gave it.
  const File missing = wrapper.Open("NONE", OpenMode::Read);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Error, ENOENT);
  EXPECT_EQ(missing.Path.Text(), "NONE");
}

TEST(HostWrapper, AWrapperAroundAWrapperClosesThroughBoth) {
  MemoryHost inner;
  CountsCloses middle(inner);
  // Given middle itself, overload resolution would prefer the copy constructor to the one taking a
  // Host&, so outer would not wrap middle.
  Host& wrapped = middle;  // a wrapper of the same class is wrapped as a Host
  CountsCloses outer(wrapped);
  EXPECT_EQ(&outer.Inner(), &middle);
  {
    const File file = outer.Open("NEW", OpenMode::Create);
    // The outermost wrapper must be the owner: a close then runs from outer to middle to inner,
    // counting once in each.
    EXPECT_EQ(file.Owner, &outer);
  }
  EXPECT_EQ(outer.closes, 1);
  EXPECT_EQ(middle.closes, 1);
  EXPECT_EQ(inner.OpenFileCount(), 0u);
}

// Each call through the wrapper is the inner host's, with its answer and its
// effect: the inner host is set so that no call answers by chance.
TEST(HostWrapper, PassesEveryCallOn) {
  MemoryHost inner;
  inner.SetExecutablePath("/opt/bbs/orvanex");
  inner.SetEnvironment("NAME", "value");
  inner.SetNow(2023, 7, 9, 10, 11, 12);
  inner.MapDrive('C', "/board");
  inner.Put("/board/PCB/CNAMES", "conferences");
  inner.Put("/board/PCB/LOCKED", "l");
  inner.SetReadOnly("/board/PCB/LOCKED");
  inner.MakeFolder("/elsewhere");
  HostWrapper wrapper(inner);
  EXPECT_EQ(&wrapper.Inner(), &inner);

  EXPECT_EQ(wrapper.ExecutablePath().Text(), "/opt/bbs/orvanex");
  EXPECT_EQ(wrapper.EnvironmentValue("NAME").value_or(""), "value");
  EXPECT_EQ(wrapper.Today().Year, 2023);
  EXPECT_EQ(wrapper.LocalTimeNow(), "2023-07-09 10:11:12");
  EXPECT_EQ(wrapper.LineEnd(), "\n");
  EXPECT_TRUE(wrapper.MapsDrives());
  EXPECT_EQ(wrapper.SystemConfigurationFile(), inner.SystemConfigurationFile());
  EXPECT_EQ(wrapper.ErrorText(EACCES), inner.ErrorText(EACCES));
  EXPECT_TRUE(wrapper.IsAbsence(ENOENT));
  EXPECT_FALSE(wrapper.IsAbsence(EACCES));

  wrapper.WriteOutput("out");
  wrapper.FlushOutput();
  wrapper.WriteErrorLine("said");
  EXPECT_EQ(inner.Output(), "out");
  EXPECT_EQ(inner.ErrorLines(), std::vector<std::string>{"said"});

  EXPECT_EQ(wrapper.HostName("c:\\pcb\\cnames").value_or(host::HostPath()).Text(), "/board/PCB/CNAMES");
  // The answer is the letter of a drive without a folder, or 0 when the drive is mapped.
  EXPECT_EQ(wrapper.UnmappedDrive("D:\\X"), 'D');
  EXPECT_EQ(wrapper.UnmappedDrive("C:\\X"), 0);
  EXPECT_EQ(wrapper.AbsoluteHostPath(host::HostPath("X")).Text(), "/work/X");
  EXPECT_TRUE(wrapper.IsReadOnlyFile("C:\\PCB\\LOCKED"));
  EXPECT_FALSE(wrapper.IsReadOnlyFile("C:\\PCB\\CNAMES"));
  EXPECT_TRUE(wrapper.IsFolder("C:\\PCB"));
  EXPECT_FALSE(wrapper.IsFolder("C:\\PCB\\CNAMES"));

  const File from = wrapper.Open("C:\\PCB\\CNAMES", OpenMode::Read);
  EXPECT_TRUE(wrapper.IsSameFile(from, "C:\\PCB\\CNAMES"));
  EXPECT_FALSE(wrapper.IsSameFile(from, "C:\\PCB\\LOCKED"));
  EXPECT_EQ(wrapper.FileSize(from).Value(), 11);
  char bytes[4] = {};
  EXPECT_EQ(wrapper.ReadAt(from, 1, bytes, 3).Value(), 3);
  EXPECT_EQ(std::string(bytes, 3), "onf");

  const File to = wrapper.Open("C:\\PCB\\COPY", OpenMode::OpenOrMake);
  // The copy is 11 bytes long, so the write at offset 11 lands just at its end and the append
  // makes 13, the length given to StartWriteBack.
  EXPECT_EQ(wrapper.CopyContents(from, to), CopyResult::Copied);
  EXPECT_EQ(wrapper.WriteAt(to, 11, "!", 1).Value(), 1);
  EXPECT_EQ(wrapper.Append(to, "?").Value(), 1);
  EXPECT_EQ(inner.Get("/board/PCB/COPY"), "conferences!?");
  wrapper.StartWriteBack(to, 0, 13);
  EXPECT_TRUE(wrapper.SyncFile(to));
  EXPECT_EQ(wrapper.SyncFile(File()).Error, EBADF);

  FileStamp stamp = *wrapper.GetFileStamp(from);
  EXPECT_EQ(stamp.Hour, 10);
  // Only Seconds changes and Hour still says 10, so the 9 read back shows that setting a stamp
  // goes by Seconds.
  stamp.Seconds -= 3600;
  ASSERT_TRUE(wrapper.SetFileStamp(to, stamp));
  EXPECT_EQ(inner.GetFileStamp(to)->Hour, 9);

  EXPECT_TRUE(wrapper.SyncFolderOf("C:\\PCB\\COPY"));
  EXPECT_EQ(wrapper.SyncFolderOf("D:\\X").Error, ENOENT);
  ASSERT_TRUE(wrapper.ReplaceFile("C:\\PCB\\COPY", "C:\\PCB\\MOVED"));
  EXPECT_EQ(inner.Get("/board/PCB/MOVED"), "conferences!?");
  ASSERT_TRUE(wrapper.DeleteFile("C:\\PCB\\MOVED"));
  EXPECT_FALSE(inner.Exists("/board/PCB/MOVED"));

  // Comes last because it moves the folder that relative names start from; the earlier check
  // expects X under /work.
  EXPECT_TRUE(wrapper.SetCurrentFolder(host::HostPath("/elsewhere")));
  EXPECT_EQ(inner.AbsoluteHostPath(host::HostPath("X")).Text(), "/elsewhere/X");
}

}  // namespace
}  // namespace orvanex::host
