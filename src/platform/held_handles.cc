// What the bridge's handles of the system share on every host: each is
// moved from one owner to the next and closed by the last; how a handle is
// closed is the host's (Close, Release).

#include <utility>

#include "platform/process.h"
#include "platform/queue_folder.h"

namespace orvanex::host {

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : Path(std::move(other.Path)), Handle(other.Handle), Device(other.Device), Index(other.Index) {
  other.Handle = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    Close();
    Path = std::move(other.Path);
    Handle = other.Handle;
    Device = other.Device;
    Index = other.Index;
    other.Handle = -1;
  }
  return *this;
}

HeldFolder::~HeldFolder() { Close(); }

FileLock::FileLock(FileLock&& other) noexcept : Handle(other.Handle), Named(other.Named) { other.Handle = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    Handle = other.Handle;
    Named = other.Named;
    other.Handle = -1;
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

Child::Child(Child&& other) noexcept
    : Handle(other.Handle), Output(other.Output), Errors(other.Errors), Ended(other.Ended) {
  other.Handle = other.Output = other.Errors = other.Ended = -1;
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Close();
    Handle = other.Handle;
    Output = other.Output;
    Errors = other.Errors;
    Ended = other.Ended;
    other.Handle = other.Output = other.Errors = other.Ended = -1;
  }
  return *this;
}

Child::~Child() { Close(); }

}  // namespace orvanex::host
