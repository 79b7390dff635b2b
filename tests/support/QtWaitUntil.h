#pragma once
// WaitUntil for tests with windows: the window thread keeps handling its events while the test waits.
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "WaitUntil.h"

namespace qarnis::testing {

inline void HandleEventsBriefly() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QThread::msleep(1);
}

inline ::testing::AssertionResult QtWaitUntil(const std::function<bool()>& condition, const std::string& what,
                                              std::chrono::milliseconds timeout = kDefaultWait) {
  return WaitUntil(condition, what, timeout, HandleEventsBriefly);
}

inline ::testing::AssertionResult QtStaysFalse(const std::function<bool()>& event, const std::string& what,
                                               std::chrono::milliseconds watch = kDefaultWatch) {
  return StaysFalse(event, what, watch, HandleEventsBriefly);
}

}  // namespace qarnis::testing
