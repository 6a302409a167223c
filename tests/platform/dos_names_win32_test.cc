// The mapping of DOS names to Windows names, a drive variable set or not.
// Plain text work: it runs on every build, and on Windows too.

#include "platform/dos_names_win32.h"

#include <gtest/gtest.h>

namespace orvanex::host {
namespace {

// An unset variable and an empty one are separate cases, although both must leave the name on the
// Windows drive of the same letter.
struct Case {
  const char* What;
  std::string DosName;
  std::optional<std::string> DriveFolder;  // the variable's value; none: unset
  std::optional<std::string> WindowsName;  // none: refers to no file
};

TEST(WindowsName, MapsADriveToTheFolderItsVariableNames) {
  // The DOS path is put below the folder, so C:\PCB under D:\DOSBOX\PCB has PCB twice. Blanks at
  // the end of a part go before ".." is worked out, which makes "..  " a step up, and steps above
  // the top are dropped: C:\..\..\PCB\X stays under D:\BBS. The folder loses its closing
  // backslashes except in E:\, since E: alone means that drive's current folder to Windows. A
  // folder that is not complete, such as BBS, \BBS or D:BBS, depends on where the program runs and
  // so gives no file.
  const Case cases[] = {
      {"a folder that is not a drive's root", "C:\\PCB\\CNAMES.@@@", "D:\\DOSBOX\\PCB",
       "D:\\DOSBOX\\PCB\\PCB\\CNAMES.@@@"},
      {"a trailing backslash", "C:\\PCB\\CNAMES.@@@", "D:\\DOSBOX\\PCB\\",
       "D:\\DOSBOX\\PCB\\PCB\\CNAMES.@@@"},
      {"forward slashes", "C:\\PCB\\CNAMES.@@@", "D:/DOSBOX/PCB/",
       "D:\\DOSBOX\\PCB\\PCB\\CNAMES.@@@"},
      {"two trailing backslashes", "C:\\X", "D:\\DOSBOX\\\\", "D:\\DOSBOX\\X"},
      {"a lower-case letter, no root: no folder per drive", "c:PCB\\X", "D:\\DOSBOX\\PCB",
       "D:\\DOSBOX\\PCB\\PCB\\X"},
      {"the drive's root", "C:\\", "D:\\DOSBOX\\PCB\\", "D:\\DOSBOX\\PCB"},
      {"the drive alone", "C:", "D:\\DOSBOX\\PCB", "D:\\DOSBOX\\PCB"},
      {"to a drive's root", "C:\\PCB\\X", "E:\\", "E:\\PCB\\X"},
      {"to a drive's root, forward", "C:\\PCB\\X", "E:/", "E:\\PCB\\X"},
      {"the root to a drive's root", "C:\\", "E:\\", "E:\\"},
      {"to a share", "C:\\PCB\\X", "\\\\SERVER\\BBS\\", "\\\\SERVER\\BBS\\PCB\\X"},
      {"to a share, forward", "C:\\PCB\\X", "//SERVER/BBS", "\\\\SERVER\\BBS\\PCB\\X"},
      {"a forward slash in the DOS name", "C:/PCB/X", "D:\\BBS", "D:\\BBS\\PCB\\X"},
      {".. stays inside the folder", "C:\\..\\..\\PCB\\X", "D:\\BBS", "D:\\BBS\\PCB\\X"},
      {".. is the folder above", "C:\\PCB\\..\\WORK\\X", "D:\\BBS", "D:\\BBS\\WORK\\X"},
      {"a padded ..", "C:\\PCB\\..  \\X", "D:\\BBS", "D:\\BBS\\X"},
      {"padding dropped", "C:\\PCB\\NEWS   ", "D:\\BBS", "D:\\BBS\\PCB\\NEWS"},
      {"padding before the dot", "C:\\WORK  \\MYBBS .MSG", "D:\\BBS", "D:\\BBS\\WORK\\MYBBS.MSG"},
      {"blanks inside a name stay", "C:\\MY BBS\\X", "D:\\BBS", "D:\\BBS\\MY BBS\\X"},
      {"unset: the Windows drive", "C:\\PCB\\NEWS  ", std::nullopt, "C:\\PCB\\NEWS"},
      {"empty: the Windows drive", "C:\\PCB\\MYBBS .MSG", "", "C:\\PCB\\MYBBS.MSG"},
      {"no drive letter: as Windows takes it", "WORK\\MYBBS .MSG", "D:\\BBS", "WORK\\MYBBS.MSG"},
      {"a rooted name without a drive", "\\PCB\\X", "D:\\BBS", "\\PCB\\X"},
      {"not a letter", "1:\\X", "D:\\BBS", "1:\\X"},
      {"a relative folder: no file", "C:\\PCB\\X", "BBS", std::nullopt},
      {"a folder of the current drive: no file", "C:\\PCB\\X", "\\BBS", std::nullopt},
      {"a drive's current folder: no file", "C:\\PCB\\X", "D:BBS", std::nullopt},
      {"a drive alone: no file", "C:\\PCB\\X", "D:", std::nullopt},
      {"a share without a server: no file", "C:\\PCB\\X", "\\\\\\BBS", std::nullopt},
      {"two backslashes alone: no file", "C:\\PCB\\X", "\\\\", std::nullopt},
      {"the empty name", "", "D:\\BBS", std::nullopt},
      {"the empty name, unset", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Both sides are optional values, so a row without a Windows name passes only if the mapping
    // returns none as well.
    EXPECT_EQ(WindowsName(c.DosName, c.DriveFolder), c.WindowsName) << c.What;
    // A drive is without a folder exactly when its names refer to no file.
    if (!c.DosName.empty() && c.DosName[1] == ':') {
      // Only names with a colon in second place are checked, because other names do not use the
      // variable. An unset variable counts as mapped here: the name still refers to a file on the
      // Windows drive. For a name of one character, index 1 reads the string's closing NUL, so the
      // test for an empty name is enough.
      EXPECT_EQ(IsUnmappedWindowsDrive(c.DriveFolder), !c.WindowsName) << c.What;
    }
  }
}

}  // namespace
}  // namespace orvanex::host
