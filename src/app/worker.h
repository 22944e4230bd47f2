// Workers: actions on their own thread, stopped cooperatively.
//
// A worker gets a stop token and checks it between its steps (waits take it
// too, so they end early). Stop() requests the stop and waits a bounded time
// for the thread to end; it never holds a lock while waiting.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace velmora {

class Worker {
 public:
  Worker() = default;
  Worker(Worker&&) = default;
  Worker& operator=(Worker&&);
  ~Worker();

  static Worker Start(std::function<void(std::stop_token)> action);

  // Requests the stop and waits up to `bound` for the action to return. A
  // worker that has ended, or an empty handle, is accepted and nothing happens.
  // Returns true when the worker has ended.
  bool Stop(std::chrono::milliseconds bound = std::chrono::milliseconds(5000));
  bool Running() const;
  std::stop_token Token() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora
