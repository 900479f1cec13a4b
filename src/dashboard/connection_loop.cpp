#include "dashboard/connection_loop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace torvalin {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the loop sleeps at most: its deadlines are looked at this often.
constexpr milliseconds kTick(100);
// How long a refused connection is read on, its bytes thrown away, so that
// its answer is not lost to a reset from a close with bytes unread.
constexpr milliseconds kLinger(2000);
// A stream whose client takes no bytes is closed past this many unsent.
constexpr std::size_t kMaxUnsent = 1 << 20;

enum class State {
  kReading,    // waiting for (the rest of) a request
  kBusy,       // a worker has its request
  kAnswering,  // writing an answer, reading on afterwards
  kStreaming,  // an event stream
  kClosing,    // writing its last answer, then reading it out to close
};

struct Connection {
  std::uint64_t id = 0;
  Socket socket;
  PeerAddress peer;
  State state = State::kReading;
  std::string input;
  std::string output;
  std::size_t written = 0;
  bool close_after = false;  // once the output is written
  bool peer_done = false;    // the client sends no more
  bool request_begun = false;
  std::size_t served = 0;
  Clock::time_point deadline;  // of the request, the keep-alive or a write
  std::size_t seen = 0;        // of a stream's events
  Clock::time_point heartbeat;
};

struct Shard;

struct Job {
  Shard* shard;
  std::uint64_t id;
  NativeSocket socket;
  std::string request;
  PeerAddress peer;
  bool last;
};

struct Done {
  std::uint64_t id;
  Answer answer;
  std::size_t written;  // by the worker already
};

// What the loops share: the listening socket, the workers' queue, the
// count of connections.
struct Shared {
  Shared(const LoopLimits& limits, RequestHandler& handler)
      : limits(limits), handler(handler) {}

  const LoopLimits limits;
  RequestHandler& handler;
  Socket listener;

  std::mutex jobs_mutex;
  std::condition_variable work_ready;
  std::deque<Job> jobs;
  bool workers_end = false;

  std::mutex count_mutex;
  std::map<std::string, std::size_t> per_peer;
  std::size_t open = 0;
};

void AppendChunk(std::string& output, std::string_view data) {
  if (data.empty()) return;
  char size[20];
  const int length = std::snprintf(size, sizeof(size), "%zx\r\n", data.size());
  output.append(size, static_cast<std::size_t>(length));
  output += data;
  output += "\r\n";
}

// One loop: a thread polling its own connections (and the listening
// socket, which every loop accepts from).
struct Shard {
  explicit Shard(Shared& shared)
      : shared(shared), limits(shared.limits), handler(shared.handler) {}

  void Run();
  void Accept(Clock::time_point now);
  void Receive(Connection& c, Clock::time_point now);
  void Frame(Connection& c, Clock::time_point now);
  void Send(Connection& c, Clock::time_point now);
  void TakeAnswers(Clock::time_point now);
  void WriteEvents(Connection& c, bool heartbeat, Clock::time_point now);
  bool Expired(Connection& c, Clock::time_point now) const;
  void BeginStopping(Clock::time_point now);
  void Forget(const Connection& c);
  void Finish(Done answer);  // from a worker

  Shared& shared;
  const LoopLimits& limits;
  RequestHandler& handler;
  Socket wake;
  std::unordered_map<std::uint64_t, Connection> connections;
  std::uint64_t next_id = 1;
  bool stopping_seen = false;
  Clock::time_point stop_deadline;

  std::atomic<bool> stopping{false};
  std::atomic<bool> streams_changed{false};

  std::mutex mutex;
  std::deque<Done> done;
  bool loop_asleep = false;  // in its poll, with no answer waiting

  std::thread loop;
};

void Work(Shared& shared) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(shared.jobs_mutex);
      shared.work_ready.wait(
          lock, [&] { return shared.workers_end || !shared.jobs.empty(); });
      if (shared.jobs.empty()) return;
      job = std::move(shared.jobs.front());
      shared.jobs.pop_front();
    }
    Answer answer = shared.handler.Serve(job.request, job.peer, job.last);
    // What the socket takes at once goes now, without the loop: while a
    // worker has the connection the loop leaves its socket alone.
    const long long sent =
        SendSome(job.socket, answer.bytes.data(), answer.bytes.size());
    const std::size_t written = sent > 0 ? static_cast<std::size_t>(sent) : 0;
    job.shard->Finish({job.id, std::move(answer), written});
  }
}

void Shard::Finish(Done answer) {
  bool wake_loop;
  {
    std::lock_guard lock(mutex);
    done.push_back(std::move(answer));
    // Only a loop asleep in its poll needs waking, and only once.
    wake_loop = std::exchange(loop_asleep, false);
  }
  if (wake_loop) SendWake(wake.get());
}

}  // namespace

struct ConnectionLoop::Impl {
  Impl(const LoopLimits& limits, RequestHandler& handler)
      : shared(limits, handler) {}

  Shared shared;
  std::vector<std::unique_ptr<Shard>> shards;
  std::vector<std::thread> workers;
};

ConnectionLoop::ConnectionLoop(const LoopLimits& limits,
                               RequestHandler& handler)
    : impl_(std::make_unique<Impl>(limits, handler)) {}

ConnectionLoop::~ConnectionLoop() { Stop(); }

ListenOutcome ConnectionLoop::Start(const std::string& host, int& port) {
  Shared& shared = impl_->shared;
  ListenOutcome outcome = ListenOutcome::kFailed;
  shared.listener = Socket(ListenOn(host, port, 128, outcome));
  if (!shared.listener.valid()) return outcome;
  std::string address;
  if (!SocketAddress(shared.listener.get(), true, address, port)) {
    return ListenOutcome::kFailed;
  }
  for (std::size_t i = 0; i < std::max<std::size_t>(1, shared.limits.loops);
       ++i) {
    auto shard = std::make_unique<Shard>(shared);
    shard->wake = Socket(OpenWakeSocket());
    if (!shard->wake.valid()) return ListenOutcome::kFailed;
    impl_->shards.push_back(std::move(shard));
  }
  for (std::size_t i = 0; i < std::max<std::size_t>(1, shared.limits.workers);
       ++i) {
    impl_->workers.emplace_back([&shared] { Work(shared); });
  }
  for (auto& shard : impl_->shards) {
    shard->loop = std::thread([loop = shard.get()] { loop->Run(); });
  }
  return ListenOutcome::kListening;
}

void ConnectionLoop::StreamsChanged() {
  for (auto& shard : impl_->shards) {
    shard->streams_changed = true;
    SendWake(shard->wake.get());
  }
}

void ConnectionLoop::Stop() {
  for (auto& shard : impl_->shards) {
    shard->stopping = true;
    SendWake(shard->wake.get());
  }
  for (auto& shard : impl_->shards) {
    if (shard->loop.joinable()) shard->loop.join();
  }
  {
    std::lock_guard lock(impl_->shared.jobs_mutex);
    impl_->shared.workers_end = true;
  }
  impl_->shared.work_ready.notify_all();
  for (std::thread& worker : impl_->workers) {
    if (worker.joinable()) worker.join();
  }
  impl_->workers.clear();
  for (auto& shard : impl_->shards) shard->connections.clear();
  impl_->shared.listener.Close();
}

namespace {

void Shard::Run() {
  std::vector<PollEntry> entries;
  std::vector<std::uint64_t> ids;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (stopping && !stopping_seen) BeginStopping(now);
    if (stopping_seen && (connections.empty() || now > stop_deadline)) return;

    entries.clear();
    ids.clear();
    entries.push_back({.socket = wake.get(), .want_read = true});
    const bool accepting = !stopping_seen;
    if (accepting) {
      entries.push_back({.socket = shared.listener.get(), .want_read = true});
    }
    for (auto& [id, c] : connections) {
      const bool unsent = c.written < c.output.size();
      const bool reading =
          !c.peer_done &&
          (c.state == State::kReading || c.state == State::kStreaming ||
           (c.state == State::kClosing && !unsent));
      if (!reading && !unsent) continue;
      entries.push_back({.socket = c.socket.get(),
                         .want_read = reading,
                         .want_write = unsent});
      ids.push_back(id);
    }
    milliseconds timeout = kTick;
    {
      std::lock_guard lock(mutex);
      if (done.empty()) {
        loop_asleep = true;
      } else {
        timeout = milliseconds(0);  // answers wait already
      }
    }
    const bool polled = PollSockets(entries.data(), entries.size(), timeout);
    {
      std::lock_guard lock(mutex);
      loop_asleep = false;
    }
    if (!polled) return;
    const Clock::time_point after = Clock::now();

    if (entries[0].readable) DrainWake(wake.get());
    TakeAnswers(after);
    const std::size_t first = accepting ? 2 : 1;
    if (accepting && entries[1].readable) Accept(after);
    for (std::size_t i = first; i < entries.size(); ++i) {
      const auto found = connections.find(ids[i - first]);
      if (found == connections.end()) continue;
      Connection& c = found->second;
      if (entries[i].writable) Send(c, after);
      if (entries[i].readable && c.socket.valid()) Receive(c, after);
    }
    const bool changed = streams_changed.exchange(false);
    for (auto& [id, c] : connections) {
      if (c.state == State::kStreaming && c.socket.valid() &&
          (changed || after >= c.heartbeat)) {
        WriteEvents(c, after >= c.heartbeat, after);
      }
    }
    for (auto it = connections.begin(); it != connections.end();) {
      Connection& c = it->second;
      if (!c.socket.valid() || Expired(c, after)) {
        Forget(c);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void Shard::Accept(Clock::time_point now) {
  for (;;) {
    Socket socket(AcceptConnection(shared.listener.get()));
    if (!socket.valid()) return;  // none, or another loop's
    Connection c;
    SocketAddress(socket.get(), false, c.peer.address, c.peer.port);
    SocketAddress(socket.get(), true, c.peer.local_address, c.peer.local_port);
    {
      // Over a limit the connection closes at once: those already open
      // are served on.
      std::lock_guard lock(shared.count_mutex);
      std::size_t& from_peer = shared.per_peer[c.peer.address];
      if (shared.open >= limits.connections ||
          from_peer >= limits.connections_per_peer) {
        if (from_peer == 0) shared.per_peer.erase(c.peer.address);
        continue;
      }
      ++from_peer;
      ++shared.open;
    }
    c.id = next_id++;
    c.socket = std::move(socket);
    c.deadline = now + limits.request_time;
    c.request_begun = true;
    const std::uint64_t id = c.id;
    connections.emplace(id, std::move(c));
  }
}

void Shard::Forget(const Connection& c) {
  std::lock_guard lock(shared.count_mutex);
  --shared.open;
  if (--shared.per_peer[c.peer.address] == 0) {
    shared.per_peer.erase(c.peer.address);
  }
}

void Shard::Receive(Connection& c, Clock::time_point now) {
  char buffer[16384];
  // A request with its body fits; a refused connection's bytes go.
  const std::size_t bound =
      limits.bounds.head_bytes + limits.bounds.body_bytes + sizeof(buffer);
  for (;;) {
    const std::size_t room =
        c.state == State::kClosing
            ? sizeof(buffer)
            : std::min(sizeof(buffer), bound - std::min(bound, c.input.size()));
    if (room == 0) break;
    const long long got = ReceiveSome(c.socket.get(), buffer, room);
    if (got == kWouldBlock) break;
    if (got <= 0) {
      c.peer_done = true;
      // What was asked is still answered; an idle or half-sent
      // connection, a stream or a closing one just closes.
      if (c.state != State::kBusy && c.state != State::kAnswering &&
          !(c.state == State::kReading && !c.input.empty())) {
        c.socket.Close();
        return;
      }
      break;
    }
    if (c.state == State::kClosing) continue;
    if (c.state == State::kStreaming) continue;  // a stream asks nothing more
    c.input.append(buffer, static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < room) break;  // all there was
  }
  if (c.state == State::kReading) Frame(c, now);
}

void Shard::Frame(Connection& c, Clock::time_point now) {
  if (c.input.empty()) {
    if (c.peer_done) c.socket.Close();
    return;
  }
  if (!c.request_begun) {
    c.request_begun = true;
    c.deadline = now + limits.request_time;
  }
  const RequestRead read = ReadRequest(c.input, limits.bounds);
  switch (read.outcome) {
    case RequestRead::Outcome::kNeedMore:
      // A client that has stopped sending will not finish it.
      if (c.peer_done) c.socket.Close();
      return;
    case RequestRead::Outcome::kRefuse:
      c.state = State::kClosing;
      c.output = handler.Refusal(read.status, read.text);
      c.written = 0;
      c.input.clear();
      c.deadline = now + limits.write_time;
      Send(c, now);
      return;
    case RequestRead::Outcome::kComplete:
      break;
  }
  Job job{.shard = this,
          .id = c.id,
          .socket = c.socket.get(),
          .request = c.input.substr(0, read.length),
          .peer = c.peer,
          .last = ++c.served >= limits.requests_per_connection ||
                  stopping_seen || c.peer_done};
  c.input.erase(0, read.length);
  c.state = State::kBusy;
  c.request_begun = false;
  {
    std::lock_guard lock(shared.jobs_mutex);
    shared.jobs.push_back(std::move(job));
  }
  shared.work_ready.notify_one();
}

void Shard::TakeAnswers(Clock::time_point now) {
  std::deque<Done> taken;
  {
    std::lock_guard lock(mutex);
    taken.swap(done);
  }
  for (Done& d : taken) {
    const auto found = connections.find(d.id);
    if (found == connections.end()) continue;
    Connection& c = found->second;
    if (!c.socket.valid()) continue;
    c.output = std::move(d.answer.bytes);
    c.written = d.written;
    c.close_after = d.answer.close || c.peer_done || stopping_seen;
    c.deadline = now + limits.write_time;
    // A stream that is to close after it still tells its events first.
    if (d.answer.stream) {
      c.state = State::kStreaming;
      c.seen = 0;
      WriteEvents(c, false, now);
    } else {
      c.state = State::kAnswering;
    }
    Send(c, now);
  }
}

void Shard::WriteEvents(Connection& c, bool heartbeat, Clock::time_point now) {
  bool ended = false;
  std::string events = handler.StreamEvents(c.seen, ended);
  if (events.empty() && heartbeat) events = ": waiting\n\n";
  c.heartbeat = now + limits.stream_heartbeat;
  if (events.empty()) return;
  if (c.written == c.output.size()) {
    c.output.clear();
    c.written = 0;
    c.deadline = now + limits.write_time;
  }
  AppendChunk(c.output, events);
  if (ended) {
    c.output += "0\r\n\r\n";
    c.state = State::kAnswering;
    if (stopping_seen) c.close_after = true;
  }
  if (c.output.size() - c.written > kMaxUnsent) {
    c.socket.Close();
    return;
  }
  Send(c, now);
}

void Shard::Send(Connection& c, Clock::time_point now) {
  while (c.written < c.output.size()) {
    const long long sent = SendSome(c.socket.get(), c.output.data() + c.written,
                                    c.output.size() - c.written);
    if (sent == kWouldBlock) return;
    if (sent <= 0) {
      c.socket.Close();
      return;
    }
    c.written += static_cast<std::size_t>(sent);
    c.deadline = now + limits.write_time;
  }
  c.output.clear();
  c.written = 0;
  if (c.state == State::kClosing) {
    if (stopping_seen) {
      c.socket.Close();
      return;
    }
    // Read on until the client has gone, so that the answer reaches it
    // instead of a reset for the bytes left unread.
    ShutdownSending(c.socket.get());
    c.deadline = now + kLinger;
    return;
  }
  if (c.state != State::kAnswering) return;
  if (c.close_after) {
    c.socket.Close();
    return;
  }
  c.state = State::kReading;
  c.deadline = now + limits.keep_alive;
  c.request_begun = false;
  Frame(c, now);  // the next request may be here already
}

bool Shard::Expired(Connection& c, Clock::time_point now) const {
  switch (c.state) {
    case State::kBusy:
      return false;
    case State::kStreaming:
      return c.written < c.output.size() && now > c.deadline;
    default:
      return now > c.deadline;
  }
}

void Shard::BeginStopping(Clock::time_point now) {
  stopping_seen = true;
  stop_deadline = now + limits.write_time;
  for (auto& [id, c] : connections) {
    switch (c.state) {
      case State::kReading:
        c.socket.Close();
        break;
      case State::kStreaming:
        // The run has ended by now: the stream tells it, then closes.
        c.close_after = true;
        WriteEvents(c, false, now);
        if (c.state == State::kStreaming && c.socket.valid()) {
          c.output += "0\r\n\r\n";
          c.state = State::kAnswering;
          Send(c, now);
        }
        break;
      case State::kClosing:
        if (c.written == c.output.size()) c.socket.Close();
        break;
      default:
        c.close_after = true;
        break;
    }
  }
}

}  // namespace

}  // namespace torvalin
