#pragma once
// How long the window's thread keeps input waiting: a thread of its own
// posts a stamped event every 10 ms, as input comes from the display
// server, and the responder records how long each waited to be served.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/BenchTimes.h"

namespace bench {

// An event stamped when it was posted.
class StampedEvent : public QEvent {
 public:
  static QEvent::Type Type() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
  }
  StampedEvent() : QEvent(Type()), posted(Clock::now()) {}
  Clock::time_point posted;
};

// Serves the stamped events: the wait of each, by when it was served.
class Responder : public QObject {
 public:
  struct Wait {
    Clock::time_point served;
    double ms;
  };
  std::vector<Wait> waits;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != StampedEvent::Type()) return QObject::event(e);
    const Clock::time_point now = Clock::now();
    waits.push_back({now, Ms(now - static_cast<StampedEvent*>(e)->posted)});
    return true;
  }
};

// Posts to a responder between Start() and its end.
class EventPoster {
 public:
  explicit EventPoster(Responder& responder)
      : m_thread([this, &responder] {
          while (!m_posting && !m_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          while (m_posting) {
            QCoreApplication::postEvent(&responder, new StampedEvent);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }),
        m_responder(responder) {}
  ~EventPoster() {
    Stop();
    QCoreApplication::removePostedEvents(&m_responder);
  }
  void Start() { m_posting = true; }
  void Stop() {
    m_posting = false;
    m_done = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::atomic<bool> m_posting{false};
  std::atomic<bool> m_done{false};
  std::thread m_thread;
  Responder& m_responder;
};

}  // namespace bench
