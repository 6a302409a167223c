// What the bridge's handles of the system share on every host: each is
// moved from one owner to the next and closed by the last; how a handle is
// closed is its Owner's (a bridge host that made it), else the system's
// (CloseOnSystem, ReleaseOnSystem).

#include <utility>

#include "platform/bridge_host.h"
#include "platform/folder_watch.h"
#include "platform/process.h"
#include "platform/queue_folder.h"

namespace orvanex::host {

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : Path(std::move(other.Path)),
      Handle(other.Handle),
      Device(other.Device),
      Index(other.Index),
      Owner(other.Owner) {
  other.Handle = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    Close();
    Path = std::move(other.Path);
    Handle = other.Handle;
    Device = other.Device;
    Index = other.Index;
    Owner = other.Owner;
    other.Handle = -1;
  }
  return *this;
}

HeldFolder::~HeldFolder() { Close(); }

void HeldFolder::Close() {
  if (Owner == nullptr) return CloseOnSystem();
  if (Handle != -1) Owner->Close(*this);
  Handle = -1;
}

FileLock::FileLock(FileLock&& other) noexcept
    : Handle(other.Handle), Named(other.Named), Owner(other.Owner) {
  other.Handle = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    Handle = other.Handle;
    Named = other.Named;
    Owner = other.Owner;
    other.Handle = -1;
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (Owner == nullptr) return ReleaseOnSystem();
  if (Handle != -1) Owner->Release(*this);
  Handle = -1;
}

Child::Child(Child&& other) noexcept
    : Handle(other.Handle),
      Output(other.Output),
      Errors(other.Errors),
      Ended(other.Ended),
      Owner(other.Owner) {
  other.Handle = other.Output = other.Errors = other.Ended = -1;
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Close();
    Handle = other.Handle;
    Output = other.Output;
    Errors = other.Errors;
    Ended = other.Ended;
    Owner = other.Owner;
    other.Handle = other.Output = other.Errors = other.Ended = -1;
  }
  return *this;
}

Child::~Child() { Close(); }

void Child::Close() {
  if (Owner == nullptr) return CloseOnSystem();
  if (Output != -1 || Errors != -1) Owner->Close(*this);
  Output = Errors = Ended = -1;
}

FolderWatch::~FolderWatch() {
  if (Owner == nullptr) {
    CloseOnSystem();
  } else {
    Owner->Close(*this);
  }
}

}  // namespace orvanex::host
