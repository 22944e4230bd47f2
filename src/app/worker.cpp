#include "app/worker.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace velmora {

struct Worker::State {
  std::stop_source stop;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread thread;
};

Worker& Worker::operator=(Worker&& other) {
  if (this != &other) {
    Stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

Worker::~Worker() { Stop(); }

Worker Worker::Start(std::function<void(std::stop_token)> action) {
  Worker w;
  w.state_ = std::make_shared<State>();
  auto state = w.state_;
  state->thread = std::thread([state, action = std::move(action)] {
    action(state->stop.get_token());
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->ended.notify_all();
  });
  return w;
}

bool Worker::Stop(std::chrono::milliseconds bound) {
  if (!state_) return true;
  auto state = std::move(state_);
  state->stop.request_stop();
  if (state->thread.get_id() == std::this_thread::get_id()) {
    // A worker that stops itself ends when its action returns.
    state->thread.detach();
    return false;
  }
  bool done;
  {
    std::unique_lock lock(state->mutex);
    done = state->ended.wait_for(lock, bound, [&] { return state->done; });
  }
  if (done) {
    state->thread.join();
  } else {
    // The action still waits on something that ignores the stop; let it end
    // on its own. It checks its token before touching anything again.
    std::fprintf(stderr, "velmora: a worker did not stop within %lld ms\n", static_cast<long long>(bound.count()));
    state->thread.detach();
  }
  return done;
}

bool Worker::Running() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return !state_->done;
}

std::stop_token Worker::Token() const { return state_ ? state_->stop.get_token() : std::stop_token(); }

}  // namespace velmora
