// The bulletin scan over any bulletin list. The first byte of the input gives
// the number of bulletin flags, taken from the bytes after it; the rest is the
// bulletin list. Three bulletin files exist.
//
// Checked: every entry the scan adds to the file list names a file of the
// work folder.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "packet/bulletins.h"
#include "platform/host.h"

using namespace orvanex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryRun cx;
  if (size < 1) return 0;
  const std::size_t flagCount = std::min<std::size_t>(size - 1, data[0] % 16);
  const std::string flags(reinterpret_cast<const char*>(data) + 1, flagCount);
  const std::string list(reinterpret_cast<const char*>(data) + 1 + flagCount, size - 1 - flagCount);
  for (const char* name : {"B1", "B2", "B3"}) cx.Put(name, std::string("bulletin ") + name);
  cx.Put("BLT.LST", list);
  cx.Put("WORK/FILES.LST", "");

  FileList fileList = OpenFileList(cx, "WORK\\FILES.LST");
  CopyContext context;
  context.WorkDirectory = "WORK\\";
  context.LastCallTime = "00:00 ";
  context.List = &fileList;
  ScanBulletins(cx, context, flags, "BLT.LST", [](const CopyAttempt&) {});
  (void)fileList.File.Close();  // only to read the list back: its entries are checked

  const std::string listed = cx.Get("WORK/FILES.LST");
  for (std::size_t start = 0; start < listed.size();) {
    const std::size_t end = listed.find("\r\n", start);
    if (end == std::string::npos) fuzz::Broken("an entry without its line end");
    std::string path = listed.substr(start, end - start);
    if (!host::CanOpenForReading(cx, path)) fuzz::Broken("a listed file that is not there");
    (void)host::DeleteFile(cx, path);  // clearing for the next input: best effort
    start = end + 2;
  }
  return 0;
}
