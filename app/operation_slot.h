// One operation at a time across the program's windows: the window that starts one holds the
// slot until the operation and its messages are over; the other windows hear when it is taken
// and freed, to disable and enable their own operation buttons meanwhile.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tolva::app {

class OperationSlot {
 public:
  // Told true when an operation begins and false when it ends, with the window that runs it.
  using Listener = std::function<void(bool busy, const void* holder)>;

  bool Busy() const { return holder_ != nullptr; }
  bool HeldBy(const void* holder) const { return holder_ == holder; }
  void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }

  // Taken by `holder`; false, and nothing happens, when another operation holds the slot.
  bool Take(const void* holder) {
    if (Busy()) return false;
    holder_ = holder;
    Tell(true, holder);
    return true;
  }
  void Free() {
    const void* holder = holder_;
    holder_ = nullptr;
    Tell(false, holder);
  }

 private:
  void Tell(bool busy, const void* holder) const {
    for (const Listener& listener : listeners_) listener(busy, holder);
  }

  const void* holder_ = nullptr;
  std::vector<Listener> listeners_;
};

}  // namespace tolva::app
